/*
 * Turns each text line of an older-board motion into one pose and makes the result the edited
 * motion. ImportOldMotion drives the work: settings, confirmation box and file dialog come first,
 * and the edited motion is touched only once the chosen file is open. ConvertOldPoseLine does the
 * arithmetic, using the conversion table turned round so that it can be looked up by channel.
 */
#include "files/old_motion_import.h"

#include <algorithm>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/text.h"
#include "base/text_format.h"
#include "editing/history.h"
#include "files/files_context.h"
#include "files/motion_file.h"
#include "files/motion_title.h"

namespace pelvano {

namespace {

// The older board's value for a servo at rest.
constexpr int kOldNeutral = 0x7F;

// Returns the number behind the first `marker`, or 0 when the marker is absent; a number beyond 16
// bits is clamped, so 40000 gives 32767.
int16_t LinkField(std::u16string_view line, std::u16string_view marker) {
    const size_t at = line.find(marker);
    if (at == std::u16string_view::npos) return 0;
    std::u16string field;
    TakeField(line, at + marker.size(), field);
    return static_cast<int16_t>(std::clamp<int32_t>(ParseInt(field), INT16_MIN, INT16_MAX));
}

}  // namespace

Pose ConvertOldPoseLine(std::u16string_view line, const OldMotionConversion& table) {
    Pose pose;
    pose.nextPose = 0;
    pose.breakPose = 0;

    const size_t at = line.find(u'@');
    if (at != std::u16string_view::npos) {
        // The digits are hexadecimal: "@0064" is 100 old units and becomes 120. The product is
        // formed in 32 bits, so FFFF reaches 78642 before the limit cuts it to 65535.
        const uint32_t oldTime = ParseHex4(line.substr(at + 1, 4));
        // The old unit is 1.2 times ours; the largest old times do not fit 16 bits.
        pose.time = static_cast<uint16_t>(std::min<uint32_t>(oldTime * 12 / 10, UINT16_MAX));
    }
    if (line.find(u"_N") != std::u16string_view::npos) pose.nextPose = LinkField(line, u"_N");
    if (line.find(u"_B") != std::u16string_view::npos) {
        pose.breakPose = LinkField(line, u"_B");
        // A 0 behind the marker becomes -1, because 0 already stands for a line without a break
        // marker.
        if (pose.breakPose == 0) pose.breakPose = -1;
    }

    // Channel k is the text after the (k+1)-th ":" from the second character on.
    const std::array<int, kOldMotionChannelCount> axisOf = table.AxisByChannel();
    size_t colon = line.size() > 1 ? line.find(u':', 1) : std::u16string_view::npos;
    for (int k = 0; k < kOldMotionChannelCount && colon != std::u16string_view::npos; ++k) {
        const size_t start = colon + 1;
        colon = line.find(u':', start);
        // On the last segment `colon` is npos; the count is then larger than the rest, and substr
        // stops at the end of the line.
        const std::u16string_view segment = line.substr(start, colon - start);
        const int axis = axisOf[k];
        if (axis < 0) continue;
        const size_t t = segment.find(u'T');
        if (t == std::u16string_view::npos) continue;
        const int v = ParseHex4(segment.substr(t + 1, 4));
        const OldMotionAxis& conversion = table.axes[axis];
        // One old step is 256 new ones: 7F gives 0, 80 gives -256 and 00 gives 32512. The unsigned
        // 16-bit steps make negation and offset wrap round instead of overflowing.
        uint16_t value = static_cast<uint16_t>((kOldNeutral - v) * 256);
        if (conversion.invert != 0) value = static_cast<uint16_t>(-value);
        value = static_cast<uint16_t>(value + static_cast<uint16_t>(conversion.offset));
        pose.values[axis] = static_cast<int16_t>(value);
    }
    return pose;
}

PoseChain ReadOldMotionPoses(TextFile* file, const OldMotionConversion& table) {
    PoseChain poses;
    std::u16string line;
    while (TextReadLine(line, kOldMotionLineLimit, file) != 0) {
        poses.push_back(ConvertOldPoseLine(line, table));
    }
    return poses;
}

PoseChain ReadOldMotionBytes(std::string bytes, const OldMotionConversion& table) {
    TextFilePtr file = TextOpenBytes(std::move(bytes));
    return ReadOldMotionPoses(file.get(), table);
}

bool ImportOldMotion(FilesContext& program, MsgOwner owner) {
    // The settings are the project's; without one the table in force stays.
    ReadOldMotionConversionFile(program.ProjectFolder() / kOldMotionTableFile,
                                program.oldMotionConversion);
    program.host().ShowMessageBox(kMsgConversionTable,
                                  OldMotionConfirmationText(program, program.oldMotionConversion),
                                  MsgIcon::None, MsgButtons::Ok, owner);

    FileDialogRequest request = MotionFileDialog(program, kMsgOpenTitle);
    request.mustExist = true;
    const std::optional<std::filesystem::path> path = program.host().ChooseOpenFile(request);
    if (!path) return false;
    TextFilePtr file = TextOpen(*path, "r");
    if (!file) return false;

    // Up to here a cancelled dialog or a file that does not open leaves the edited motion and its
    // name alone. The name is cleared before the refresh, so the title shows the new-motion text.
    program.edit.currentMotionFile.clear();
    RefreshMotionTitle(program);
    PoseChain poses = ReadOldMotionPoses(file.get(), program.oldMotionConversion);
    TextClose(std::move(file));
    ReplaceMotion(program, std::move(poses));
    return true;
}

}  // namespace pelvano
