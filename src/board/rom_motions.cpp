/*
 * Loads the mode switches' scripts and maps and gives each motion they name a place in ROM.
 * LoadModeSwitches passes each motion name to Collect, which reads and encodes a new file at the
 * current end and returns its slot; AddressAt later turns that slot into an address. A motion is
 * encoded for the address it will take, so the order of collecting is the order in ROM and cannot
 * change afterwards. Failures are remembered as slot -1, so a bad motion is reported once however
 * often it is named.
 */
#include "board/rom_motions.h"

#include <system_error>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/text_format.h"
#include "board/board_context.h"
#include "board/motion_encoding.h"
#include "fileio/read_file.h"
#include "files/motion_file.h"

namespace pelvano {

namespace {

void Warn(BoardContext& program, MessageId id, std::initializer_list<FormatArg> args) {
    ShowMessage(program, id, MsgIcon::Warning, MsgButtons::Ok, args, MsgOwner::Current);
}

// Reads the script or map from the lines of its file, which the kind check has read already.
void LoadContent(SwitchContent& content) {
    // The kind check has already moved through the lines, so reading has to start again from the
    // first.
    content.lines.Rewind();
    if (content.kind == kScriptAutoDemo) {
        AutoDemoScript script;
        ReadAutoDemoScriptFrom(content.lines, script);
        content.script = std::move(script);
    } else {
        OperationMapView map;
        ReadOperationMapFrom(content.lines, map);
        content.map = map;
    }
}

}  // namespace

MotionCollector::MotionCollector(BoardContext& program, std::filesystem::path projectFolder,
                                 int axisCount, uint32_t start, uint32_t areaEnd)
    : program_(program),
      projectFolder_(std::move(projectFolder)),
      axisCount_(axisCount),
      end_(start),
      areaEnd_(areaEnd) {}

std::filesystem::path MotionCollector::Resolve(std::u16string_view motionPath) const {
    // Folding `a\..\b.txt` into `b.txt` gives different spellings one key in `byFile_`; otherwise
    // the same motion would be stored twice.
    return ResolveStoredPath(projectFolder_, motionPath).lexically_normal();
}

std::optional<uint32_t> MotionCollector::AddressAt(int slot) const {
    if (slot < 0) return std::nullopt;
    return motions_[static_cast<size_t>(slot)].address;
}

// Looks the motion up by its text first, then by its resolved file, and reads it only when both
// are new. Each outcome is entered in both maps, -1 included.
int MotionCollector::Collect(std::u16string_view scriptPath, std::u16string_view motionPath) {
    if (motionPath.empty()) return -1;
    if (auto known = byText_.find(motionPath); known != byText_.end()) return known->second;
    const std::filesystem::path file = Resolve(motionPath);
    int& slot = byText_[std::u16string(motionPath)];
    if (auto known = byFile_.find(file); known != byFile_.end()) {
        slot = known->second;
        return slot;
    }
    // A new map entry starts as 0, which is a valid slot, so it is set to -1 until the motion is
    // really kept.
    slot = -1;
    if (end_ >= areaEnd_) {
        // Every motion takes at least a byte: this one would lie past the area.
        overflow_ = true;
        byFile_[file] = -1;
        return -1;
    }
    // Uses `end_` as the motion's address, so `end_` must not move before the result is stored.
    std::optional<std::vector<uint8_t>> data = ReadAndEncode(file, scriptPath, motionPath);
    if (data) {
        slot = static_cast<int>(motions_.size());
        const auto size = static_cast<uint32_t>(data->size());
        // The motion gets the old `end_`, then `end_` moves on by its size: 0x100 bytes at 0x53E
        // put the next motion at 0x63E. One left out moves nothing, so the next takes its address.
        motions_.push_back({std::u16string(motionPath), std::move(*data), end_});
        end_ += size;
    }
    byFile_[file] = slot;
    return slot;
}

std::optional<std::vector<uint8_t>> MotionCollector::ReadAndEncode(
    const std::filesystem::path& file, std::u16string_view scriptPath,
    std::u16string_view motionPath) {
    // One open and read: only a regular file within the limit.
    TextFilePtr in;
    if (std::optional<std::string> bytes = fileio::ReadFileBytes(file, kRomMotionFileLimit)) {
        in = TextOpenBytes(std::move(*bytes));
    }
    MotionHeader header = MotionHeader::Missing;
    if (in) {
        header = CheckMotionHeader(in.get());
        if (header == MotionHeader::Missing) Warn(program_, kMsgNoFormat, {});
        if (header == MotionHeader::Unsupported) Warn(program_, kMsgMotionUnsupported, {});
    }
    // A file with a bad header gets two messages, the one about its header and then this one
    // naming script and motion; a file that could not be read gets only this one.
    if (!in || header != MotionHeader::Valid) {
        if (in) TextClose(std::move(in));
        Warn(program_, kMsgMotionNotFound, {scriptPath, motionPath});
        return std::nullopt;
    }
    PoseChain poses = ReadMotionPoses(program_, in.get(), MsgOwner::Current, file);
    TextClose(std::move(in));
    // The encoded bytes are made for address `end_`, so they belong there and nowhere else.
    EncodedMotion encoded = EncodeMotion(end_, poses, axisCount_, 100);
    if (!encoded) {
        ShowEncodingRefusal(program_, encoded);
        return std::nullopt;
    }
    return std::vector<uint8_t>(encoded.bytes.begin(), encoded.bytes.end());
}

// Every switch ends either with content and a slot for each motion named, or cleared. Warnings do
// not stop the loop, so one bad file leaves the other switches working.
std::array<SwitchContent, kModeSwitchCount> LoadModeSwitches(
    BoardContext& program, const std::filesystem::path& projectFolder,
    std::array<ModeSwitchEntry, kModeSwitchCount>& switches, MotionCollector& collector) {
    std::array<SwitchContent, kModeSwitchCount> contents;
    for (int k = 0; k < kModeSwitchCount; ++k) {
        ModeSwitchEntry& entry = switches[k];
        if (entry.path.empty()) continue;
        SwitchContent& content = contents[k];
        content.path = entry.path;
        content.kind = entry.kind;
        // The file of a switch with an unknown kind is not opened at all; it goes straight to the
        // unsupported message.
        const bool knownKind = entry.kind == kScriptAutoDemo || entry.kind == kScriptOperationMap;
        int fileKind = kScriptUnknown;
        bool opened = false;
        if (knownKind) {
            if (std::optional<std::string> bytes = ReadScriptFileBytes(projectFolder, entry.path)) {
                opened = true;
                content.lines = TextLines(*bytes);
                fileKind = DetectScriptKindFrom(content.lines);
            }
        }
        // A script of another kind than the switch says would be read as nothing at all.
        if (knownKind && !opened) {
            Warn(program, kMsgScriptNotOpened, {entry.path});
        } else if (!knownKind || fileKind != entry.kind) {
            Warn(program, kMsgScriptUnsupported, {entry.path});
        } else {
            LoadContent(content);
        }
        // Resetting `content` also drops the path and kind set above, so the switch looks the same
        // as one that never had a path.
        if (!content.script && !content.map) {
            entry.path.clear();
            content = SwitchContent{};
            continue;
        }
        // Left-out motions and empty names are stored as -1 instead of skipped, because PutScript
        // and PutMaps find their slots by position.
        std::vector<int>& slots = content.slots;
        if (content.script) {
            for (const std::u16string& motion : content.script->startupLines) {
                slots.push_back(collector.Collect(entry.path, motion));
            }
            for (const AutoDemoEntry& line : content.script->entries) {
                slots.push_back(collector.Collect(entry.path, line.motion));
            }
        } else {
            // One slot for each row of each map, so PutMaps can reach row `r` of map `k` at `k *
            // kMapRowCount + r`.
            slots.reserve(kMapCount * kMapRowCount);
            for (const auto& map : content.map->maps) {
                for (const auto& row : map.rows) {
                    slots.push_back(collector.Collect(entry.path, row.motion));
                }
            }
        }
    }
    return contents;
}

}  // namespace pelvano
