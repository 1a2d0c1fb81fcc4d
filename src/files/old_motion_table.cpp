/*
 * Holds the channel-to-axis table of the older-board import: its built-in form, its reading from a
 * settings file and its display as text. The table is stored by axis, as the settings lines are,
 * while the import walks a line by channel and therefore asks AxisByChannel for the reverse.
 * Reading replaces the table as a whole and does not merge with the one before.
 */
#include "files/old_motion_table.h"

#include "base/messages.h"
#include "base/text.h"
#include "base/text_format.h"
#include "files/files_context.h"

namespace pelvano {

OldMotionConversion OldMotionConversion::BuiltIn() {
    OldMotionConversion table;
    auto range = [&](int firstAxis, int firstChannel) {
        for (int k = 0; k < 6; ++k) table.axes[firstAxis + k].oldChannel = firstChannel + k;
    };
    // Axes 0-5 take channels 14-19, and so on in runs of six. With the single entries below, each
    // of the 28 channels feeds one axis, and axes 26 and 27 stay unfed.
    range(0, 14);
    range(6, 0);
    range(12, 21);
    range(18, 7);
    table.axes[24].oldChannel = 6;
    table.axes[25].oldChannel = 13;
    table.axes[28].oldChannel = 20;
    table.axes[29].oldChannel = 27;
    return table;
}

// An axis that loses a shared channel gets no value in the import: with axes 3 and 9 both on
// channel 5, the entry for 5 ends as 3.
std::array<int, kOldMotionChannelCount> OldMotionConversion::AxisByChannel() const {
    std::array<int, kOldMotionChannelCount> axisOf;
    axisOf.fill(-1);
    // Searching downwards leaves the lowest axis when two name the same channel.
    for (int j = kOldMotionAxisCount - 1; j >= 0; --j) {
        int channel = axes[j].oldChannel;
        if (channel >= 0 && channel < kOldMotionChannelCount) axisOf[channel] = j;
    }
    return axisOf;
}

void ReadOldMotionConversion(TextFile* file, OldMotionConversion& table) {
    // Axes that the file does not mention stay unfed.
    table = OldMotionConversion{};
    std::u16string line;
    std::u16string field;
    while (TextReadLine(line, kLineLimitDefault, file) != 0) {
        size_t comment = line.find(u'#');
        // The cut comes before the key search, so a commented-out setting is not found.
        if (comment != std::u16string::npos) line.resize(comment);
        size_t pos = FindKey(line, u"_AXIS_CNVSETTING");
        if (pos == std::u16string::npos) continue;
        int32_t values[4] = {0, 0, 0, 0};
        for (int32_t& value : values) {
            pos = TakeField(line, pos, field);
            value = ParseInt(field);
        }
        const int32_t axis = values[0];
        if (axis < 0 || axis >= kOldMotionAxisCount) continue;
        OldMotionAxis& entry = table.axes[axis];
        // Channels the older board does not have feed nothing.
        entry.oldChannel = values[1] >= 0 && values[1] < kOldMotionChannelCount ? values[1] : -1;
        // Only the low 16 bits count: 65535 is stored as -1.
        entry.offset = static_cast<int16_t>(static_cast<uint16_t>(values[2]));
        entry.invert = values[3];
    }
}

bool ReadOldMotionConversionFile(const std::filesystem::path& file, OldMotionConversion& table) {
    TextFilePtr in = TextOpen(file, "r");
    if (!in) return false;
    ReadOldMotionConversion(in.get(), table);
    TextClose(std::move(in));
    return true;
}

std::u16string OldMotionConfirmationText(FilesContext& program, const OldMotionConversion& table) {
    const std::u16string cellFormat(program.ResString(kMsgConversionCell));
    // Axes are shown as connector and place, both from 1: axis 13 appears as 3 and 2.
    auto cell = [&](int axis) {
        const OldMotionAxis& a = table.axes[axis];
        return FormatText(
            cellFormat, {static_cast<long long>(axis / 6 + 1), static_cast<long long>(axis % 6 + 1),
                         static_cast<long long>(a.oldChannel), static_cast<long long>(a.offset),
                         static_cast<long long>(a.invert)});
    };
    std::u16string text(program.ResString(kMsgConversionTable));
    text += u"\r\n";
    // Axes 24-29 stand alone on top; below them come 0-5 beside 6-11, then 12-17 beside 18-23.
    for (int p = 0; p < 6; ++p) text += u"\t\t" + cell(24 + p) + u"\r\n";
    text += u"\r\n";
    for (int p = 0; p < 6; ++p) text += cell(p) + u"\t" + cell(6 + p) + u"\r\n";
    text += u"\r\n";
    for (int p = 0; p < 6; ++p) text += cell(12 + p) + u"\t" + cell(18 + p) + u"\r\n";
    text += u"\r\n";
    text += program.ResString(kMsgConversionNotes);
    return text;
}

}  // namespace pelvano
