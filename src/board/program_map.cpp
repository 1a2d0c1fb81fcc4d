/*
 * Walks from the mode switches to the script or map each one names, on to the motions those play
 * and to the voices in their poses, and gathers the findings and a list of problems in one
 * ProgramMap. A motion is read the first time something plays it and is shared by index
 * afterwards. The flash figures come last, since their addresses are attached to motions the walk
 * has already registered. A missing motion or voice file becomes a problem entry and the walk goes
 * on.
 */
#include "board/program_map.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "base/paths.h"
#include "base/text.h"
#include "board/board_context.h"
#include "board/playback.h"
#include "board/rom_compare.h"
#include "board/rom_image.h"
#include "board/rom_motions.h"
#include "board/rom_voices.h"
#include "editing/motion_voice.h"
#include "files/auto_demo_script.h"
#include "files/motion_file.h"
#include "files/operation_map.h"

namespace pelvano {

namespace {

namespace fs = std::filesystem;

std::string U8(std::u16string_view text) { return ToUtf8(text); }

// Good for one map: Build moves map_ out at the end, so each map needs a fresh builder. Problems
// are listed in the order the checks run.
class MapBuilder {
public:
    explicit MapBuilder(BoardContext& program)
        : program_(program), folder_(program.ProjectFolder()) {}

    ProgramMap Build() {
        for (int k = 0; k < kModeSwitchCount; ++k) ReadSwitch(k);
        CheckVoiceFiles();
        MeasureFlash();
        // The list has one number per voiced pose, duplicates included. unique drops equal
        // neighbours, so the sort must come first: 7, 3, 7 becomes 3, 7, 7 and then 3, 7.
        std::sort(map_.voicesUsed.begin(), map_.voicesUsed.end());
        map_.voicesUsed.erase(std::unique(map_.voicesUsed.begin(), map_.voicesUsed.end()),
                              map_.voicesUsed.end());
        return std::move(map_);
    }

private:
    void Add(MapSeverity severity, MapCheck check, std::u16string file, std::string text,
             int pose = -1, int modeSwitch = -1) {
        map_.problems.push_back(
            {severity, check, std::move(file), pose, modeSwitch, std::move(text)});
    }

    // Fills switch k step by step and leaves at the first step that fails, so the fields set by
    // then show how far it got. Motions are looked up once the file has the right kind and its
    // reader accepts it.
    void ReadSwitch(int k) {
        const ModeSwitchEntry& entry = program_.modeVoice.modeSwitches[k];
        MapSwitch& sw = map_.switches[k];
        sw.path = entry.path;
        sw.kind = entry.kind;
        if (entry.path.empty()) return;
        const std::string where = "mode switch " + std::to_string(k) + ": ";
        TextFilePtr in = OpenScriptFile(folder_, entry.path);
        if (!in) {
            Add(MapSeverity::Error, MapCheck::MissingFile, entry.path,
                where + "cannot read " + U8(entry.path), -1, k);
            return;
        }
        // The kind is taken from the contents and checked against the table before a reader that
        // expects one format gets the file. The readers below are given the path, not this handle,
        // so it is closed here.
        sw.fileKind = DetectScriptKindFrom(*in);
        TextClose(std::move(in));
        if (sw.fileKind != entry.kind) {
            const char* want =
                entry.kind == kScriptAutoDemo ? "an auto-demo script" : "an operation map";
            Add(MapSeverity::Error, MapCheck::WrongKind, entry.path,
                where + U8(entry.path) + " is not " + want, -1, k);
            return;
        }
        if (entry.kind == kScriptAutoDemo) {
            AutoDemoScript script;
            sw.readable = ReadAutoDemoScript(folder_, entry.path, script);
            if (!sw.readable) return;
            // Start-up lines carry no loop count and are entered as played once. The script
            // therefore waits for each of them, and one that may not end is worth a warning.
            for (const std::u16string& motion : script.startupLines) {
                MapUse use;
                use.startup = true;
                use.loops = 1;
                Use(k, motion, use, true);
            }
            for (const AutoDemoEntry& line : script.entries) {
                MapUse use;
                use.loops = line.loops;
                // A script waits for every entry that plays a counted number of times.
                Use(k, line.motion, use, line.loops != kLoopForever);
            }
        } else {
            OperationMap ops;
            sw.readable = ReadOperationMap(folder_, entry.path, ops);
            if (!sw.readable) return;
            for (int m = 0; m < kMapCount; ++m) {
                for (int r = 0; r < kMapRowCount; ++r) {
                    MapUse use;
                    use.map = m;
                    use.row = r;
                    Use(k, ops.maps[m].rows[r].motion, use, false);
                }
            }
        }
    }

    void Use(int k, const std::u16string& motion, MapUse use, bool mustEnd) {
        if (motion.empty()) return;
        use.motion = MotionIndex(motion);
        map_.switches[k].uses.push_back(use);
        // Taken after MotionIndex, which may append to map_.motions and move its elements; a
        // reference from before that call could dangle.
        const MapMotion& m = map_.motions[use.motion];
        // A link outside the motion is an error of its own already.
        if (mustEnd && m.readable && m.mayLoopForever && !m.linkOutside &&
            warnedEndless_.insert({k, use.motion}).second) {
            Add(MapSeverity::Warning, MapCheck::MayNotEnd, m.path,
                "mode switch " + std::to_string(k) + ": the script waits for " + U8(m.path) +
                    ", which may never end",
                -1, k);
        }
    }

    // The key is the resolved path in lexically normal form, so demo/../walk and walk in one
    // folder share an entry. The motion keeps the spelling that was met first, and links on disk
    // are not followed by the normalising.
    int MotionIndex(const std::u16string& stored) {
        const fs::path file = ResolveStoredPath(folder_, stored);
        const fs::path key = file.lexically_normal();
        if (auto it = known_.find(key); it != known_.end()) return it->second;
        // The index is the size before the push, so a fourth motion gets 3. That holds because
        // ReadMotion does not append to map_.motions itself. An unreadable motion is registered
        // too, which keeps its error to one entry however many lines name it.
        const int index = static_cast<int>(map_.motions.size());
        known_[key] = index;
        map_.motions.push_back(ReadMotion(stored, file));
        return index;
    }

    MapMotion ReadMotion(const std::u16string& stored, const fs::path& file) {
        MapMotion m;
        m.path = stored;
        std::error_code ec;
        TextFilePtr in;
        if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) <= kRomMotionFileLimit &&
            !ec) {
            in = TextOpen(file, "r");
        }
        if (!in || CheckMotionHeader(in.get()) != MotionHeader::Valid) {
            if (in) TextClose(std::move(in));
            Add(MapSeverity::Error, MapCheck::MissingFile, stored,
                "cannot read the motion " + U8(stored));
            return m;
        }
        PoseChain chain = ReadMotionPoses(program_, in.get(), MsgOwner::Current, file);
        TextClose(std::move(in));
        m.readable = true;
        CheckMotion(m, chain);
        return m;
    }

    void CheckMotion(MapMotion& m, const PoseChain& chain) {
        const int count = static_cast<int>(chain.size());
        const int voiceAxis = VoiceAxis(program_.rom);
        std::vector<PoseLinks> links;
        links.reserve(chain.size());
        std::set<int> silentVoices;
        std::array<int, AXIS_COUNT> disabledValues{};
        disabledValues.fill(-1);
        for (int i = 0; i < count; ++i) {
            const Pose& pose = chain[i];
            MapPose mp;
            mp.links = {pose.nextPose, pose.breakPose};
            links.push_back(mp.links);
            // Tests the upper bound alone, so a negative link counts as no link. In a motion of 5
            // poses the last valid target is 4, and a link to 5 is reported. One pose can add two
            // problems, one for each link.
            for (int target : {int{pose.nextPose}, int{pose.breakPose}}) {
                if (target >= count) {
                    m.linkOutside = true;
                    Add(MapSeverity::Error, MapCheck::LinkOutsideMotion, m.path,
                        U8(m.path) + ": pose " + std::to_string(i) + " links to pose " +
                            std::to_string(target) + ", which the motion does not have",
                        i);
                }
            }
            if (voiceAxis >= 0) {
                mp.voice = pose.values[voiceAxis];
                if (mp.voice > 0) {
                    map_.voicesUsed.push_back(mp.voice);
                    const auto name = GetVoiceName(program_.modeVoice, mp.voice);
                    if ((!name || name->empty()) && silentVoices.insert(mp.voice).second) {
                        Add(MapSeverity::Warning, MapCheck::VoiceWithoutFile, m.path,
                            U8(m.path) + ": pose " + std::to_string(i) + " plays voice " +
                                std::to_string(mp.voice) + ", which names no file",
                            i);
                    }
                }
            }
            for (int axis = 0; axis < AXIS_COUNT; ++axis) {
                if (axis == voiceAxis || program_.sliders.defs[axis].enabled()) continue;
                // Keeps the first pose with a nonzero value for each disabled axis, -1 meaning
                // none. A slider with values in poses 2, 5 and 9 thus gives one warning, which
                // names pose 2. The voice axis is left out because it holds a voice number,
                // handled above.
                if (pose.values[axis] != 0 && disabledValues[axis] < 0) disabledValues[axis] = i;
            }
            m.poses.push_back(mp);
        }
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            if (disabledValues[axis] < 0) continue;
            Add(MapSeverity::Warning, MapCheck::DisabledSliderValues, m.path,
                U8(m.path) + ": slider " + std::to_string(axis) + " is switched off but pose " +
                    std::to_string(disabledValues[axis]) + " holds a value for it",
                disabledValues[axis]);
        }
        m.mayLoopForever = MayLoopForever(links);
        m.unreachable = UnreachablePoses(links);
        if (!m.unreachable.empty()) {
            Add(MapSeverity::Warning, MapCheck::UnreachablePoses, m.path,
                U8(m.path) + ": " + std::to_string(m.unreachable.size()) +
                    " pose(s) no link reaches, the first is pose " +
                    std::to_string(m.unreachable.front()),
                m.unreachable.front());
        }
    }

    // Goes through the voice table, not voicesUsed, so an enabled voice whose file is missing is
    // an error even if no pose plays it. Voice numbers start at 1: table slot 0 is voice 1.
    void CheckVoiceFiles() {
        for (int i = 0; i < kVoiceCount; ++i) {
            const VoiceEntry& v = program_.modeVoice.voices[i];
            if (v.path.empty() || !v.enabled) continue;
            std::error_code ec;
            if (!fs::is_regular_file(ResolveStoredPath(folder_, v.path), ec)) {
                Add(MapSeverity::Error, MapCheck::MissingFile, v.path,
                    "voice " + std::to_string(i + 1) + ": cannot read " + U8(v.path));
            }
        }
    }

    void MeasureFlash() {
        RomImageSource source = ProjectRomSource(program_, true);
        const RomImage image = BuildRomImage(program_, source);
        MapFlash& flash = map_.flash;
        flash.settingsUsed = image.end;
        flash.settingsCapacity = board::kRomSettingsAreaEnd;
        flash.settingsOverflow = image.overflow;
        for (const RomMotionPlace& place : image.motions) {
            // The image names motions by stored path, so the key is formed exactly as in
            // MotionIndex; the two must stay alike. A motion the image leaves out keeps address
            // and size 0.
            auto it = known_.find(ResolveStoredPath(folder_, place.path).lexically_normal());
            if (it == known_.end()) continue;
            map_.motions[it->second].romAddress = place.address;
            map_.motions[it->second].romBytes = place.size;
        }
        for (int k = 0; k < kModeSwitchCount; ++k) {
            map_.switches[k].romAddress = image.switches[k].address;
            map_.switches[k].romBytes = image.switches[k].size;
        }
        if (image.overflow) {
            Add(MapSeverity::Error, MapCheck::SettingsAreaOverflow, {},
                "the motions, scripts and maps need " + std::to_string(image.end) +
                    " bytes of the " + std::to_string(flash.settingsCapacity) +
                    "-byte settings area");
        }
        const VoiceBlock voices = BuildVoiceBlock(program_, program_.modeVoice, folder_);
        flash.voiceUsed = voices.size;
        flash.voiceCapacity = kVoiceBlockLimit;
        flash.voiceOverflow = voices.tooLarge;
        if (voices.tooLarge) {
            Add(MapSeverity::Error, MapCheck::VoiceAreaOverflow, {},
                "the voices need " + std::to_string(voices.size) + " bytes; the voice area holds " +
                    std::to_string(kVoiceBlockLimit - 1));
        }
    }

    BoardContext& program_;
    fs::path folder_;
    ProgramMap map_;
    std::map<fs::path, int> known_;
    // Pairs of mode switch and motion index already warned about. A script that plays a motion on
    // ten lines gets one warning, while another switch playing it gets its own.
    std::set<std::pair<int, int>> warnedEndless_;
};

}  // namespace

int ProgramMap::Worst() const {
    // Relies on the numeric values of MapSeverity rising with gravity; an empty list leaves 0.
    int worst = 0;
    for (const MapProblem& p : problems) worst = std::max(worst, static_cast<int>(p.severity));
    return worst;
}

ProgramMap BuildProgramMap(BoardContext& program) { return MapBuilder(program).Build(); }

const char* MapCheckName(MapCheck check) {
    switch (check) {
        case MapCheck::LinkOutsideMotion:
            return "link-outside-motion";
        case MapCheck::UnreachablePoses:
            return "unreachable-poses";
        case MapCheck::MayNotEnd:
            return "may-not-end";
        case MapCheck::MissingFile:
            return "missing-file";
        case MapCheck::WrongKind:
            return "wrong-kind";
        case MapCheck::VoiceWithoutFile:
            return "voice-without-file";
        case MapCheck::DisabledSliderValues:
            return "disabled-slider-values";
        case MapCheck::SettingsAreaOverflow:
            return "settings-area-overflow";
        case MapCheck::VoiceAreaOverflow:
            return "voice-area-overflow";
    }
    return "unknown";
}

// Depth-first search from pose 0 along both links, with an explicit stack so that long chains cost
// no call depth. With links 0 to 1, 1 to 0 and 2 to 1 it sees 0 and 1 and returns {2}: pose 2
// leads into the loop, but nothing leads to it. No poses give an empty result.
std::vector<int> UnreachablePoses(const std::vector<PoseLinks>& links) {
    const int count = static_cast<int>(links.size());
    std::vector<char> seen(links.size(), 0);
    std::vector<int> stack;
    if (count > 0) {
        seen[0] = 1;
        stack.push_back(0);
    }
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        for (int target : {links[i].nextPose, links[i].breakPose}) {
            if (target < 0 || target >= count || seen[target]) continue;
            // Marked when pushed, not when popped, so a pose enters the stack at most once and
            // loops of links come to an end.
            seen[target] = 1;
            stack.push_back(target);
        }
    }
    std::vector<int> out;
    // Counting up keeps the result ascending, which lets CheckMotion name front() as the first
    // unreachable pose.
    for (int i = 0; i < count; ++i) {
        if (!seen[i]) out.push_back(i);
    }
    return out;
}

}  // namespace pelvano
