/*
 * Works out the bytes a ROM write would place in flash and checks a board against them in two
 * ways. Verification compares the planned bytes one to one. The comparison for the user follows
 * the board's own tables and addresses instead, so a motion, script or map that merely sits
 * elsewhere is no difference. Both begin with a plan, made before the link is opened. The
 * comparison then reads the flash into a buffer that starts at address 0, which makes a flash
 * address its own index there.
 */
#include "board/rom_compare.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <span>

#include "base/messages.h"
#include "base/text.h"
#include "board/board_context.h"
#include "board/board_state.h"
#include "board/memory_map.h"
#include "board/motion_encoding.h"
#include "board/playback.h"
#include "board/rom_work.h"
#include "board/rom_writer.h"
#include "board/worker_thread.h"
#include "files/operation_map.h"

namespace pelvano {

using namespace board;

namespace {

constexpr uint32_t kSwitchTableBytes = 4 * kModeSwitchCount;
constexpr uint32_t kProgramPage = 512;

// Low byte first: 34 12 01 gives 0x011234. Nothing checks the bounds, so the caller must make sure
// that at + 2 lies inside the span.
uint32_t U24(std::span<const uint8_t> bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (static_cast<uint32_t>(bytes[at + 2]) << 16);
}

uint32_t U32(std::span<const uint8_t> bytes, size_t at) {
    return U24(bytes, at) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

const char* SwitchKindName(uint8_t kind) {
    switch (kind) {
        case kSwitchNothing:
            return "nothing";
        case kSwitchAutoDemo:
            return "an auto-demo script";
        case kSwitchOperationMap:
            return "an operation map";
        default:
            return "no valid entry";
    }
}

// Whether the motion the project puts at `projectBase` equals the board's at `boardBase`.
// Pose entries hold the absolute address of their value block, so those are compared relative
// to each motion's start; everything else must be equal byte for byte.
bool SameMotion(std::span<const uint8_t> project, uint32_t projectBase,
                std::span<const uint8_t> board, uint32_t boardBase) {
    const size_t size = project.size();
    // boardBase comes from the board's own tables and may point anywhere. A motion that would run
    // past the span counts as different, which also keeps the reads below in range.
    if (static_cast<size_t>(boardBase) + size > board.size()) return false;
    std::span<const uint8_t> theirs = board.subspan(boardBase, size);
    size_t streamEnd = size;
    // The address in the first pose entry marks where the value blocks begin and the item stream
    // ends: base 0x2000 and address 0x2010 give streamEnd 16. An address below the base wraps to a
    // huge unsigned number, which min cuts back to size. A motion that does not open with a pose
    // entry is walked as stream to its end.
    if (size >= 4 && project[0] < 0xF0) {
        streamEnd = std::min<size_t>(U24(project, 1) - projectBase, size);
    }
    size_t at = 0;
    while (at < streamEnd) {
        const uint8_t b = project[at];
        if (b < 0xF0 && at + 4 <= streamEnd) {
            if (theirs[at] != b) return false;
            // Compares offsets: 0x2010 in a motion at 0x2000 matches 0x3010 in one at 0x3000,
            // since both are 0x10 from the start.
            if (U24(project, at + 1) - projectBase != U24(theirs, at + 1) - boardBase) return false;
            at += 4;
        } else if ((b == kBreakItem || b == kJumpItem) && at + 3 <= streamEnd) {
            // Taken three bytes at a time, so that the two bytes after the mark are not mistaken
            // for items of their own, such as the start of a pose entry.
            if (!std::equal(project.begin() + at, project.begin() + at + 3, theirs.begin() + at))
                return false;
            at += 3;
        } else {
            if (theirs[at] != b) return false;
            ++at;
        }
    }
    return std::equal(project.begin() + streamEnd, project.end(), theirs.begin() + streamEnd);
}

struct ScriptItem {
    uint8_t type = 0;
    uint8_t loops = 0;
    uint32_t motion = 0;
    // Leaves out motion, because the same motion may have another address on the board.
    // CompareSwitch compares the contents behind the addresses afterwards.
    bool operator==(const ScriptItem& other) const {
        return type == other.type && loops == other.loops;
    }
};

// The items of an auto-demo encoding up to its end mark; nothing when it runs off the area.
std::optional<std::vector<ScriptItem>> ParseScript(std::span<const uint8_t> rom, uint32_t at) {
    std::vector<ScriptItem> items;
    const size_t end = std::min<size_t>(rom.size(), kRomSettingsAreaEnd);
    while (at < end) {
        const uint8_t type = rom[at];
        if (type == kScriptMotionItem) {
            // A motion item takes five bytes: type, loop count and a 24-bit address. An unknown
            // type ends the parsing below, since without its length the next item cannot be found.
            if (at + 5 > end) return std::nullopt;
            items.push_back({type, rom[at + 1], U24(rom, at + 2)});
            at += 5;
        } else if (type == kScriptListItem) {
            items.push_back({type, 0, 0});
            ++at;
        } else if (type == kScriptEndItem) {
            return items;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

class Comparer {
public:
    Comparer(const RomPlan& plan, std::span<const uint8_t> board) : plan_(plan), board_(board) {}

    // Overflow and board size are tested first because the settings and switch comparisons index
    // both buffers directly. The voices are compared even if the settings area could not be. The
    // result is moved out, so a Comparer runs once.
    std::vector<RomDifference> Run() {
        if (plan_.settingsArea) {
            if (plan_.image.overflow) {
                Add("settings area", "the project does not fit the 64 KB area; nothing to compare");
            } else if (board_.size() < kRomSettingsAreaEnd) {
                Add("settings area", "the board's settings area could not be read");
            } else {
                CompareSettings();
                for (int k = 0; k < kModeSwitchCount; ++k) CompareSwitch(k);
            }
        }
        if (plan_.voiceArea) CompareVoices();
        return std::move(out_);
    }

private:
    void Add(std::string item, std::string detail) {
        out_.push_back({std::move(item), std::move(detail)});
    }

    std::span<const uint8_t> Project() const { return plan_.image.bytes; }

    void CompareSettings() {
        const RomImage& image = plan_.image;
        auto differsIn = [&](uint32_t from, uint32_t to) -> std::optional<uint32_t> {
            for (uint32_t a = from; a < to; ++a) {
                if (Project()[a] != board_[a]) return a;
            }
            return std::nullopt;
        };
        const uint32_t nameAt = std::min(image.nameAddress, kRomSettingsAreaEnd - kRomNameField);
        // The gap between the two ranges is the mode switch table; it holds addresses and is left
        // to CompareSwitch. The test below asks whether the optional is set, not for its value, so
        // a difference at address 0 counts too.
        std::optional<uint32_t> first = differsIn(0, kRomModeSwitches);
        if (!first) first = differsIn(kRomModeSwitches + kSwitchTableBytes, nameAt);
        if (first) {
            Add("CPU settings",
                "the settings or the device table differ from " + HexAddress(*first) + " on");
        }
        if (differsIn(nameAt, nameAt + kRomNameField)) {
            auto name = [](std::span<const uint8_t> field) {
                const auto zero = std::find(field.begin(), field.end(), 0);
                return ToUtf8(FromAnsi(std::string(field.begin(), zero)));
            };
            Add("robot name", "the board holds \"" + name(board_.subspan(nameAt, kRomNameBytes)) +
                                  "\", the project \"" +
                                  name(Project().subspan(nameAt, kRomNameBytes)) + "\"");
        }
    }

    const RomMotionPlace* ProjectMotionAt(uint32_t address) const {
        for (const RomMotionPlace& m : plan_.image.motions) {
            if (m.address == address) return &m;
        }
        return nullptr;
    }

    // Compares one motion reference; false when the board's differs (and says so once).
    void CompareMotion(int k, uint32_t projectAddress, uint32_t boardAddress) {
        const RomMotionPlace* m = ProjectMotionAt(projectAddress);
        if (!m) return;
        const bool same = SameMotion(
            Project().subspan(m->address, m->size), m->address,
            board_.first(std::min<size_t>(board_.size(), kRomSettingsAreaEnd)), boardAddress);
        // The path is recorded just when the motion differs, so a motion four switches use is
        // listed once, under the first of them.
        if (!same && reported_.insert(m->path).second) {
            Add("motion " + ToUtf8(m->path),
                "differs on the board (first at mode switch " + std::to_string(k) + ")");
        }
    }

    void CompareSwitch(int k) {
        const RomSwitchPlace& mine = plan_.image.switches[k];
        const uint32_t entry = kRomModeSwitches + 4 * k;
        const uint8_t theirKind = board_[entry];
        const uint32_t theirs = U24(board_, entry + 1);
        const std::string item = "mode switch " + std::to_string(k);
        // With nothing to start on either side, the address bytes of the entry do not matter and
        // are not compared.
        if (mine.kind == kSwitchNothing && theirKind == kSwitchNothing) return;
        if (mine.kind != theirKind) {
            Add(item, std::string("the board starts ") + SwitchKindName(theirKind) +
                          ", the project " + SwitchKindName(mine.kind) +
                          (mine.path.empty() ? "" : " " + ToUtf8(mine.path)));
            return;
        }
        const std::string what = ToUtf8(mine.path);
        if (mine.kind == kSwitchAutoDemo) {
            const auto a = ParseScript(Project(), mine.address);
            const auto b = ParseScript(board_, theirs);
            if (!a || !b || *a != *b) {
                Add(item, "the auto-demo script " + what + " differs on the board");
                return;
            }
            for (size_t i = 0; i < a->size(); ++i) {
                if ((*a)[i].type == kScriptMotionItem)
                    CompareMotion(k, (*a)[i].motion, (*b)[i].motion);
            }
            return;
        }
        if (theirs + kMapCount * kRomMapBytes > kRomSettingsAreaEnd) {
            Add(item, "the board's operation map lies outside the settings area");
            return;
        }
        bool mapDiffers = false;
        std::vector<std::pair<uint32_t, uint32_t>> motions;
        for (uint32_t m = 0; m < kMapCount; ++m) {
            const uint32_t p = mine.address + m * kRomMapBytes;
            const uint32_t q = theirs + m * kRomMapBytes;
            for (uint32_t at = 0; at < kRomMapBytes; ++at) {
                // A map is four leading bytes, then rows of four: one plain byte and a 24-bit
                // motion address. Offsets 0 to 3 get row kMapRowCount and are compared, 4 is the
                // plain byte of row 0, 5 to 7 are its address and are skipped, and 8 begins row 1.
                const uint32_t row = at >= 4 ? (at - 4) / 4 : kMapRowCount;
                const bool addressByte = row < kMapRowCount && (at - 4) % 4 != 0;
                if (!addressByte && Project()[p + at] != board_[q + at]) mapDiffers = true;
            }
            for (uint32_t r = 0; r < kMapRowCount; ++r) {
                const uint32_t pa = U24(Project(), p + 4 + 4 * r + 1);
                const uint32_t qa = U24(board_, q + 4 + 4 * r + 1);
                // Addresses may differ, but a motion on one side and none on the other changes the
                // map itself. Pairs with both set are kept back, so the line about the map comes
                // before those about its motions.
                if ((pa == 0) != (qa == 0)) mapDiffers = true;
                if (pa != 0 && qa != 0) motions.emplace_back(pa, qa);
            }
        }
        if (mapDiffers) Add(item, "the operation map " + what + " differs on the board");
        for (const auto& [pa, qa] : motions) CompareMotion(k, pa, qa);
    }

    void CompareVoices() {
        const VoiceBlock& mine = plan_.voices;
        if (mine.tooLarge) {
            Add("voice area", "the project's voices do not fit the voice area; nothing to compare");
            return;
        }
        // The size test must come first, as U32 does not check bounds. The table opens with the
        // voice count; another number there means the rest cannot be read as a table.
        if (board_.size() < kRomVoiceArea + kVoiceTableBytes ||
            U32(board_, kRomVoiceArea) != static_cast<uint32_t>(kVoiceCount)) {
            Add("voice area", "the board holds no voice table");
            return;
        }
        const size_t blockEnd = kRomVoiceArea + static_cast<size_t>(kVoiceBlockLimit);
        for (int i = 0; i < kVoiceCount; ++i) {
            const uint32_t pa = mine.addresses[i];
            const uint32_t qa = U32(board_, kRomVoiceArea + 4 + 4 * i);
            const std::string item = "voice " + std::to_string(i + 1);
            if (pa == 0 && qa == 0) continue;
            if (pa == 0) {
                Add(item, "on the board, not in the project");
                continue;
            }
            if (qa == 0) {
                Add(item, "in the project, not on the board");
                continue;
            }
            const uint32_t size = mine.sizes[i];
            const size_t from = pa - kRomVoiceArea;
            // The length comes from the project, as the board's table gives just a start address.
            // Subtracting kRomVoiceArea turns pa into an index into the block, while qa indexes
            // board_ directly. inside is tested before the bytes are, so a stray qa is reported
            // and not read.
            const bool inside = qa >= kRomVoiceArea && qa + static_cast<size_t>(size) <= blockEnd &&
                                qa + static_cast<size_t>(size) <= board_.size();
            if (!inside || !std::equal(mine.bytes.begin() + from, mine.bytes.begin() + from + size,
                                       board_.begin() + qa)) {
                Add(item, "differs on the board");
            }
        }
    }

    const RomPlan& plan_;
    std::span<const uint8_t> board_;
    std::vector<RomDifference> out_;
    std::set<std::u16string> reported_;
};

}  // namespace

// BuildProgramMap takes its flash figures from this source too, so a change here moves both the
// map and the planned write.
RomImageSource ProjectRomSource(BoardContext& program, bool withMotions) {
    RomImageSource source;
    source.settings = program.rom;
    source.robotName = program.project.robotName;
    source.withMotions = withMotions;
    source.switches = program.modeVoice.modeSwitches;
    source.projectFolder = program.ProjectFolder();
    source.axisCount = PlayedAxisCount(program);
    return source;
}

RomPlan PlanRomWrite(BoardContext& program, const RomWriteRequest& request) {
    RomPlan plan;
    // Settings and motions share one image, so a request for either plans the area; writeMotions
    // alone decides whether the motions go into it.
    plan.settingsArea = request.writeSettings || request.writeMotions;
    if (plan.settingsArea) {
        RomImageSource source = ProjectRomSource(program, request.writeMotions);
        plan.image = BuildRomImage(program, source);
    }
    plan.voiceArea = request.writeVoices;
    if (plan.voiceArea) {
        plan.voices = BuildVoiceBlock(program, program.modeVoice, program.ProjectFolder());
        if (!plan.voices.tooLarge) {
            plan.voiceBytes = plan.voices.bytes;
            // Rounds up to whole pages: 1000 bytes need (1000 + 511) / 512 = 2 pages, so 24 bytes
            // of 0xFF are added. plan.voices keeps the unpadded block, and voiceBytes stays empty
            // if the voices are too large.
            const size_t pages = (plan.voiceBytes.size() + kProgramPage - 1) / kProgramPage;
            plan.voiceBytes.resize(pages * kProgramPage, 0xFF);
        }
    }
    return plan;
}

std::optional<VerifyResult> VerifyRomWrite(BoardContext& program, const RomWriteRequest& request) {
    const RomPlan plan = PlanRomWrite(program, request);
    BoardState& board = program.board;
    LinkGuard guard;
    WorkerStage stage;
    if (!OpenBoardForRomWork(program, guard, stage)) return std::nullopt;
    // Created once the link is open and last of the three, so on each way out its destructor runs
    // before those of stage and guard.
    LinkCloser closer(board);
    VerifyResult total;
    // A part that does not fit its area is skipped without a trace in the result; a caller who
    // needs to know must look at the plan.
    if (plan.settingsArea && !plan.image.overflow) {
        MergeVerify(
            total,
            VerifyFlash(board, 0, std::span(plan.image.bytes).first(plan.image.WriteLength())));
    }
    if (plan.voiceArea && !plan.voices.tooLarge) {
        MergeVerify(total, VerifyFlash(board, kRomVoiceArea, plan.voiceBytes));
    }
    return total;
}

RomDiff DiffRomWithProject(BoardContext& program) {
    RomWriteRequest request;
    request.writeSettings = request.writeMotions = request.writeVoices = true;
    const RomPlan plan = PlanRomWrite(program, request);
    RomDiff diff;
    BoardState& board = program.board;
    LinkGuard guard;
    WorkerStage stage;
    if (!OpenBoardForRomWork(program, guard, stage)) return diff;
    diff.opened = true;
    LinkCloser closer(board);
    auto rom = ReadFlash(board, 0, kRomSettingsAreaEnd + kVoiceTableBytes);
    if (!rom) {
        diff.readFailed = true;
        return diff;
    }
    // The voice data as far as the board's table and the project's voices reach.
    size_t reach = rom->size();
    if (U32(*rom, kRomVoiceArea) == static_cast<uint32_t>(kVoiceCount)) {
        for (int i = 0; i < kVoiceCount; ++i) {
            const uint32_t at = U32(*rom, kRomVoiceArea + 4 + 4 * i);
            // An entry below the end of the table, 0 included, points at no voice data. The cap
            // two lines down keeps a wild address from stretching the read beyond the voice area.
            if (at < kRomVoiceArea + kVoiceTableBytes) continue;
            const size_t end = static_cast<size_t>(at) + plan.voices.sizes[i];
            reach = std::max(reach, std::min<size_t>(end, kRomVoiceArea + kVoiceBlockLimit));
        }
    }
    // Starts where the first read ended, so the buffer has no gap after the append and index and
    // flash address still agree.
    if (reach > rom->size()) {
        const auto rest = ReadFlash(board, static_cast<uint32_t>(rom->size()),
                                    static_cast<uint32_t>(reach - rom->size()));
        if (!rest) {
            diff.readFailed = true;
            return diff;
        }
        rom->insert(rom->end(), rest->begin(), rest->end());
    }
    diff.differences = CompareRom(plan, *rom);
    return diff;
}

// True means the comparison took place, with or without differences; false means the board could
// not be opened or read. The unopened case shows no message here, the unread one does.
bool CompareRomWithBoard(BoardContext& program) {
    GoOfflineForRomWork(program);
    RomDiff diff;
    WorkerThread worker;
    RunBehindProgress(
        program, worker,
        [&] {
            // Reading is short and leaves nothing half done: it runs to its end.
            program.host().ProgressCancelEnabled(false);
            program.host().ProgressText(program.ResString(kMsgReadingBoard));
            diff = DiffRomWithProject(program);
        },
        [] {});
    if (!diff.opened) return false;
    if (diff.readFailed) {
        ShowMessage(program, kMsgVerifyUnread, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return false;
    }
    if (diff.differences.empty()) {
        ShowMessage(program, kMsgCompareSame, MsgIcon::Information, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return true;
    }
    std::string list;
    for (const RomDifference& d : diff.differences) list += d.item + ": " + d.detail + "\r\n";
    // Kept in a variable because the message takes a view of it: the text has to live until
    // ShowMessage returns.
    const std::u16string text = FromUtf8(list);
    ShowMessage(program, kMsgCompareDiffers, MsgIcon::Information, MsgButtons::Ok,
                {std::u16string_view(text)}, MsgOwner::Current);
    return true;
}

// Needs no link. The buffer must start at flash address 0, and the Comparer borrows both arguments
// for the length of this call.
std::vector<RomDifference> CompareRom(const RomPlan& plan, const std::vector<uint8_t>& board) {
    return Comparer(plan, board).Run();
}

}  // namespace pelvano
