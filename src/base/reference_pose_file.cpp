/*
 * Reads and writes the list of named poses as a line-based text file and turns it into menu items.
 * Reading works like a small state machine: a DEFPOS: line opens the next entry, and the axis and
 * value lines after it fill that entry. Within an entry the enabled axes must be known before the
 * values, because values are stored without axis numbers. The overloads taking the program context
 * settle the path and pass its shared pose list to the path versions, which open the file and
 * leave the lines to the record functions.
 */
#include "base/reference_pose_file.h"

#include "base/base_context.h"
#include "base/command_ids.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/text.h"

namespace pelvano {

namespace {

constexpr size_t kPoseNameLimit = 127;

// Flags are only switched on here, so a second AXISENABLE: line for the same pose adds to the
// first. Numbers outside the axis range are skipped, since they index the array directly.
void ReadAxisEnable(std::u16string_view line, size_t at, ReferencePose& pose) {
    std::u16string field;
    TakeField(line, at, field);
    std::u16string_view rest = field;
    while (!rest.empty()) {
        int32_t axis = ParseInt(NextListItem(rest));
        if (axis >= 0 && axis < AXIS_COUNT) pose.axisEnabled[axis] = true;
    }
}

// Pieces "0x%04x" go to the enabled axes in ascending order.
void ReadValues(std::u16string_view line, size_t at, ReferencePose& pose) {
    std::u16string field;
    TakeField(line, at, field);
    std::u16string_view rest = field;
    // With axes 1 and 3 enabled, "0x0010,0xfff0" sets values[1] to 16 and values[3] to -16. Pieces
    // left over once the enabled axes run out are dropped.
    int axis = 0;
    while (!rest.empty()) {
        std::u16string_view piece = NextListItem(rest);
        while (axis < AXIS_COUNT && !pose.axisEnabled[axis]) ++axis;
        if (axis == AXIS_COUNT) break;
        // Drops the "0x". The size test matters because removing more characters than a view holds
        // is undefined.
        piece.remove_prefix(piece.size() < 2 ? piece.size() : 2);
        pose.values[axis++] = static_cast<int16_t>(ParseHex4(piece));
    }
}

}  // namespace

void ReadReferencePoseRecords(TextFile& file, ReferencePoseList& list) {
    list = ReferencePoseList{};
    int filled = 0;
    ReferencePose* pose = nullptr;
    std::u16string line, field;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) {
        // The colon in the keys keeps them apart: neither "MAINDEFPOS_NUM:" nor "DEFPOS_VALUE:"
        // contains "DEFPOS:".
        if (size_t at = FindKey(line, u"MAINDEFPOS_NUM:"); at != std::u16string::npos) {
            TakeField(line, at, field);
            int32_t current = ParseInt(field);
            // An index outside 0 to 35 falls back to 0. Whether that entry is in use is not known
            // yet, as its record comes later in the file; currentValid() answers that.
            list.current = current >= 0 && current < kReferencePoseCount ? current : 0;
        }
        if (size_t at = FindKey(line, u"DEFPOS:"); at != std::u16string::npos) {
            // A 37th pose sets the pointer to null, so its axis and value lines are skipped
            // instead of overwriting the last entry.
            pose = filled < kReferencePoseCount ? &list.entries[filled++] : nullptr;
            if (pose) {
                TakeTextField(line, at, field);
                pose->name = CutText(field, kPoseNameLimit);
                pose->inUse = true;
            }
        }
        if (!pose) continue;
        if (size_t at = FindKey(line, u"AXISENABLE:"); at != std::u16string::npos) {
            ReadAxisEnable(line, at, *pose);
        }
        if (size_t at = FindKey(line, u"DEFPOS_VALUE:"); at != std::u16string::npos) {
            ReadValues(line, at, *pose);
        }
    }
}

bool ReadReferencePoses(const std::filesystem::path& path, ReferencePoseList& list) {
    list = ReferencePoseList{};
    TextFilePtr file = TextOpen(path, "r");
    if (!file) return false;
    ReadReferencePoseRecords(*file, list);
    TextClose(std::move(file));
    return true;
}

bool ReadReferencePoses(BaseContext& program) {
    return ReadReferencePoses(
        ResolveStoredPath(program.ProjectFolder(), program.project.referencePoseFile),
        program.referencePoses);
}

void WriteReferencePoseRecords(TextFile& file, const ReferencePoseList& list) {
    TextWrite(&file,
              FormatText(u"MAINDEFPOS_NUM:[%d]\n\n", {static_cast<long long>(list.current)}));
    for (const ReferencePose& pose : list.entries) {
        // Entries in use run unbroken from 0, so skipping the rest keeps positions in the file
        // equal to indices in the list, and the stored current index still fits after reading
        // back.
        if (!pose.inUse) continue;
        std::u16string axes, values;
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            if (!pose.axisEnabled[axis]) continue;
            if (!axes.empty()) {
                axes += u',';
                values += u',';
            }
            axes += Ascii(std::to_string(axis));
            // The cast passes a negative value on as its 16-bit pattern, -16 as 0xfff0, which the
            // reader casts back to int16_t.
            values += Hex4(static_cast<uint16_t>(pose.values[axis]));
        }
        TextWrite(&file, FormatText(u"DEFPOS:[[%s]]\n", {std::u16string_view(pose.name)}));
        TextWrite(&file, FormatText(u"AXISENABLE:[%s]\n", {std::u16string_view(axes)}));
        TextWrite(&file, FormatText(u"DEFPOS_VALUE:[%s]\n\n", {std::u16string_view(values)}));
    }
}

bool WriteReferencePoses(const std::filesystem::path& path, const ReferencePoseList& list) {
    TextFilePtr file = TextOpen(path, "w");
    if (!file) return false;
    WriteReferencePoseRecords(*file, list);
    // Closing can fail too, and success is reported only when it returns 0.
    return TextClose(std::move(file)) == 0;
}

bool WriteReferencePoses(BaseContext& program) {
    // With an empty folder the path would be the bare file name, and the file would land in the
    // working directory.
    if (program.ProjectFolder().empty()) return false;
    return WriteReferencePoses(program.ProjectFolder() / kReferencePoseName,
                               program.referencePoses);
}

MenuEntries BuildReferencePoseMenu(BaseContext& program) {
    const ReferencePoseList& list = program.referencePoses;
    MenuEntries items;
    // Entry 0 alone tells whether the list is empty, because the entries in use start there
    // without gaps.
    if (!list.entries[0].inUse) {
        items.push_back({kCmdReferencePoseFirst,
                         std::u16string(program.ResString(kMsgNoReferencePoseEntry)), true});
        return items;
    }
    for (int i = 0; i < kReferencePoseCount; ++i) {
        if (!list.entries[i].inUse) continue;
        items.push_back(
            {kCmdReferencePoseFirst + i, list.entries[i].name, false, i == list.current});
    }
    return items;
}

}  // namespace pelvano
