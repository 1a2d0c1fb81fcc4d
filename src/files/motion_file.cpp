#include "files/motion_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <system_error>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/mode_voice_table.h"
#include "base/paths.h"
#include "base/text.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion_analysis.h"
#include "editing/motion_voice.h"
#include "files/files_context.h"
#include "files/motion_title.h"

namespace pelvano {

namespace {

// "'%s': %d links point past pose 32767, the last one a link can name; they now point there."

constexpr size_t kHeaderLineLimit = 1024;

int16_t ClampToInt16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

int16_t ParseAxisToken(std::u16string_view token) {
    // "0x" or "0X", then four hexadecimal digits of the 16-bit pattern.
    return static_cast<int16_t>(ParseHex4(token.size() > 2 ? token.substr(2, 4) : u""));
}

// Everything one call of ReadMotionPoses decides once for the whole file.
class PoseLineReader {
public:
    PoseLineReader(FilesContext& program, MsgOwner owner, const std::filesystem::path& shownPath)
        : program_(program),
          owner_(owner),
          shownPath_(PathToText(shownPath)),
          policy_(GetDisabledSliderPolicy(GetStateFlags(program))),
          voiceAxis_(VoiceAxis(program.rom)) {}

    void SetValueCount(std::u16string_view line, size_t keyPos) {
        std::u16string field;
        TakeField(line, keyPos, field);
        valueCount_ = std::clamp(ParseInt(field), 0, AXIS_COUNT);
    }

    void ReadPose(std::u16string_view line, size_t keyPos, Pose& pose) {
        std::u16string& field = field_;  // kept from line to line: no allocation per pose
        size_t pos = TakeField(line, keyPos, field);
        pose.time = static_cast<uint16_t>(ParseInt(field));
        pos = TakeField(line, pos, field);
        ReadValues(field, pose);
        pos = TakeField(line, pos, field);
        pose.nextPose = Link(ParseInt(field), false);
        pos = TakeField(line, pos, field);
        pose.breakPose = Link(ParseInt(field), true);
        if (voiceAxis_ >= 0) ReadVoice(line, pos, pose);
        ++poseIndex_;
    }

    const std::vector<ClippedLink>& clipped() const { return clipped_; }

private:
    int16_t Link(int32_t value, bool breakLink) {
        // Every negative link means "none", however far below; only a link past the last
        // pose number changes what it names.
        if (value > INT16_MAX) clipped_.push_back({poseIndex_, breakLink, value});
        return ClampToInt16(value);
    }

    void ReadValues(std::u16string_view text, Pose& pose) {
        const auto& sliders = program_.sliders.defs;
        size_t start = 0;
        // The first token is always taken, so a line reads at least axis 0.
        const int wanted = std::max(valueCount_, 1);
        for (int axis = 0; axis < wanted; ++axis) {
            // Nearly every token is "0x" and four digits: its comma is looked for there first.
            const bool usual = start + 6 < text.size() && text[start + 6] == u',' &&
                               std::find(text.begin() + start, text.begin() + start + 6, u',') ==
                                   text.begin() + start + 6;
            const size_t comma = usual ? start + 6 : FindUnit(text, u',', start);
            const std::u16string_view token = text.substr(start, comma - start);
            const SliderDef& slider = sliders[axis];
            int16_t value;
            if (token.size() > 1 && token[1] == u'X' && slider.enabled() &&
                ResolvePolicy() == DisabledSliderPolicy::Replace) {
                value = ReferenceValue(axis);
            } else {
                value = ParseAxisToken(token);
            }
            // One test after the other: a definition with crossed limits gives its lower one.
            if (value > slider.upperLimit) value = slider.upperLimit;
            if (value < slider.lowerLimit) value = slider.lowerLimit;
            pose.values[axis] = value;
            if (comma == std::u16string_view::npos) break;
            start = comma + 1;
        }
    }

    // Ask turns into Replace or Keep at the first value that needs it.
    DisabledSliderPolicy ResolvePolicy() {
        if (policy_ == DisabledSliderPolicy::Ask) {
            const MsgAnswer answer = ShowMessage(program_, kMsgDisabledSliders, MsgIcon::Warning,
                                                 MsgButtons::YesNo, {shownPath_}, owner_);
            policy_ = answer == MsgAnswer::Yes ? DisabledSliderPolicy::Replace
                                               : DisabledSliderPolicy::Keep;
        }
        return policy_;
    }

    int16_t ReferenceValue(int axis) const {
        const ReferencePoseList& list = program_.referencePoses;
        if (!list.currentValid()) return 0;
        const ReferencePose& reference = list.entries[list.current];
        return reference.axisEnabled[axis] ? reference.values[axis] : 0;
    }

    void ReadVoice(std::u16string_view line, size_t pos, Pose& pose) {
        std::u16string name;
        const bool bracketed = TakeTextField(line, pos, name) != std::u16string_view::npos;
        pose.voiceName = CutText(name, kVoiceNameMax);
        const ModeVoiceTable& table = program_.modeVoice;
        int16_t& number = pose.values[voiceAxis_];
        if (bracketed && pose.voiceName.empty()) {
            // An empty name stands for "no voice": a number naming a voice file goes.
            if (number >= 1 && number <= kVoiceCount && !table.voices[number - 1].path.empty()) {
                number = 0;
            }
            return;
        }
        if (pose.voiceName.empty()) return;
        const int found = FindVoiceNumber(table, pose.voiceName);
        MessageId message = kMsgNone;
        if (found == 0) {
            message = kMsgVoiceNotFound;
        } else if (table.voices[found - 1].enabled == 0) {
            message = kMsgVoiceUnused;
        }
        // One warning per voice name and file: a long motion that uses a missing voice in
        // every pose must not bury the user in identical boxes.
        if (message != kMsgNone && warnedNames_.insert(pose.voiceName).second) {
            ShowMessage(program_, message, MsgIcon::Warning, MsgButtons::Ok,
                        {shownPath_, pose.voiceName}, owner_);
        }
    }

    FilesContext& program_;
    MsgOwner owner_;
    std::u16string shownPath_;
    DisabledSliderPolicy policy_;
    int voiceAxis_;
    int poseIndex_ = 0;
    std::vector<ClippedLink> clipped_;
    int valueCount_ = 0;
    std::u16string field_;
    std::set<std::u16string> warnedNames_;
};

// The reason a write failed, from the error the system reported.
// The system's own words for why a file could not be written ("No space left on device").
std::u16string WriteFailureReason(const std::error_code& error) {
    return FromUtf8(error ? error.message() : std::generic_category().message(EIO));
}

// The decimal digits of a value that is not negative, the last one first; returns how many.
int ReversedDigits(long value, char16_t (&digits)[24]) {
    int n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return n;
}

void AppendDecimal(std::u16string& out, long value) {
    if (value < 0) {
        out += u'-';
        value = -value;
    }
    char16_t digits[24];
    for (int n = ReversedDigits(value, digits); n > 0;) out += digits[--n];
}

// The longest pose line without its voice name: the keys and brackets, a time, two links,
// 64 values.
constexpr size_t kLongestPoseLine = 32 + 3 * 12 + 7 * AXIS_COUNT;

// One pose line, composed through a pointer into a buffer that holds the longest line: a
// long motion has hundreds of thousands of lines of 64 values each.
class PoseLineWriter {
public:
    std::u16string_view Line(const Pose& pose, std::u16string_view voice,
                             const std::array<bool, AXIS_COUNT>& inUse) {
        buffer_.resize(kLongestPoseLine + voice.size());
        at_ = buffer_.data();
        Put(u"_POSE:[");
        Decimal(pose.time);
        Put(u"]-[");
        static constexpr char16_t kDigits[] = u"0123456789abcdef";
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            if (axis > 0) *at_++ = u',';
            // The upper-case prefix records that the slider was not in use.
            at_[0] = u'0';
            at_[1] = inUse[axis] ? u'x' : u'X';
            const auto v = static_cast<uint16_t>(pose.values[axis]);
            at_[2] = kDigits[v >> 12];
            at_[3] = kDigits[(v >> 8) & 0xF];
            at_[4] = kDigits[(v >> 4) & 0xF];
            at_[5] = kDigits[v & 0xF];
            at_ += 6;
        }
        Put(u"]-[");
        Decimal(pose.nextPose);
        Put(u"]-[");
        Decimal(pose.breakPose);
        Put(u"]-[[");
        Put(voice);
        Put(u"]]\n");
        return {buffer_.data(), static_cast<size_t>(at_ - buffer_.data())};
    }

private:
    void Put(std::u16string_view text) {
        std::copy(text.begin(), text.end(), at_);
        at_ += text.size();
    }
    void Decimal(long value) {
        if (value < 0) {
            *at_++ = u'-';
            value = -value;
        }
        char16_t digits[24];
        for (int n = ReversedDigits(value, digits); n > 0;) *at_++ = digits[--n];
    }

    std::u16string buffer_;
    char16_t* at_ = nullptr;
};

}  // namespace

DisabledSliderPolicy GetDisabledSliderPolicy(int32_t stateFlags) {
    const bool ask = (stateFlags & kStateDisabledAsk) != 0;
    const bool keep = (stateFlags & kStateDisabledKeep) != 0;
    if (ask && !keep) return DisabledSliderPolicy::Ask;
    if (keep && !ask) return DisabledSliderPolicy::Keep;
    return DisabledSliderPolicy::Replace;
}

MotionHeader CheckMotionHeader(TextFile* file) {
    std::u16string line;
    TextReadLine(line, kHeaderLineLimit, file);
    const size_t key = FindKey(line, u"_MOTION_FORMAT:");
    if (key == std::u16string::npos) return MotionHeader::Missing;
    std::u16string format;
    TakeField(line, key, format);
    if (format.find(kMotionFormatName) == std::u16string::npos) return MotionHeader::Unsupported;
    return MotionHeader::Valid;
}

PoseChain ReadMotionPoses(FilesContext& program, TextFile* file, MsgOwner owner,
                          const std::filesystem::path& shownPath,
                          std::vector<ClippedLink>* clipped) {
    PoseLineReader reader(program, owner, shownPath);
    PoseChain poses;
    std::u16string line;
    while (TextReadLine(line, kLineLimitMotion, file) != 0) {
        const size_t countKey = FindKey(line, u"_ENABLE_AXIS:");
        if (countKey != std::u16string::npos) reader.SetValueCount(line, countKey);
        const size_t poseKey = FindKey(line, u"_POSE:");
        if (poseKey != std::u16string::npos) reader.ReadPose(line, poseKey, poses.emplace_back());
    }
    if (!reader.clipped().empty()) {
        ShowMessage(program, kMsgLinksClipped, MsgIcon::Warning, MsgButtons::Ok,
                    {PathToText(shownPath), static_cast<long long>(reader.clipped().size())},
                    owner);
    }
    if (clipped) *clipped = reader.clipped();
    ApplyVoiceNumbers(program, poses);
    return poses;
}

std::optional<PoseChain> ReadMotionBytes(FilesContext& program, std::string bytes,
                                         const std::filesystem::path& shownPath,
                                         MotionHeader* header) {
    TextFilePtr file = TextOpenBytes(std::move(bytes));
    const MotionHeader result = CheckMotionHeader(file.get());
    if (header) *header = result;
    if (result != MotionHeader::Valid) return std::nullopt;
    return ReadMotionPoses(program, file.get(), MsgOwner::Current, shownPath);
}

void WriteMotionPoses(FilesContext& program, TextFile* file, PoseView poses) {
    std::u16string text = u"_MOTION_FORMAT:[ ";
    text += kMotionFormatName;
    text += u" ]\n_ENABLE_AXIS:[";
    AppendDecimal(text, AXIS_COUNT);
    text += u"]\n";
    TextWrite(file, text);
    std::array<bool, AXIS_COUNT> inUse{};
    for (int axis = 0; axis < AXIS_COUNT; ++axis)
        inUse[axis] = program.sliders.defs[axis].enabled();
    const int voiceAxis = VoiceAxis(program.rom);
    PoseLineWriter writer;
    for (size_t i = 0; i < poses.size(); ++i) {
        const Pose& pose = poses[i];
        std::u16string_view voice;
        std::optional<std::u16string> named;
        if (pose.voiceName.empty()) {
            if (voiceAxis >= 0) {
                named = GetVoiceName(program.modeVoice, pose.values[voiceAxis]);
                if (named) voice = *named;
            }
        } else if (FindVoiceNumber(program.modeVoice, pose.voiceName) > 0) {
            voice = pose.voiceName;
        }
        TextWrite(file, writer.Line(pose, voice, inUse));
    }
}

std::string MotionFileBytes(FilesContext& program, PoseView poses) {
    TextFilePtr file = TextOpenMemory();
    // Room for the longest line (and its CR) of every pose, two bytes a character: a
    // buffer that has to grow near the end copies everything written so far. Reserving
    // touches no memory, so what is not used costs nothing.
    TextReserve(file.get(), 256 + poses.size() * 2 * (kLongestPoseLine + 1));
    WriteMotionPoses(program, file.get(), poses);
    std::string bytes = file->TakeBytes();
    TextClose(std::move(file));
    return bytes;
}

bool WriteMotionFile(FilesContext& program, const std::filesystem::path& path, PoseView poses,
                     std::u16string* reason) {
    std::error_code error;
    TextFilePtr file = TextOpen(path, "w", error);
    if (!file) {
        if (reason) *reason = WriteFailureReason(error);
        return false;
    }
    WriteMotionPoses(program, file.get(), poses);
    if (TextClose(std::move(file), error) != 0) {
        if (reason) *reason = WriteFailureReason(error);
        return false;
    }
    return true;
}

FileDialogRequest MotionFileDialog(FilesContext& program, MessageId titleMessage) {
    FileDialogRequest request;
    request.title = program.ResString(titleMessage);
    request.filterName = u"txt";
    request.pattern = u"*.txt";
    request.defaultExtension = u"txt";
    request.folder = program.ProjectFolder();
    return request;
}

bool LoadMotionFile(FilesContext& program, MsgOwner owner,
                    std::optional<std::filesystem::path> path) {
    if (!path) {
        FileDialogRequest request = MotionFileDialog(program, kMsgOpenTitle);
        request.mustExist = true;
        path = program.host().ChooseOpenFile(request);
        if (!path) return false;
    }
    if (path->is_relative() && !program.ProjectFolder().empty()) {
        path = program.ProjectFolder() / *path;
    }
    // A long motion's file is read block by block as its lines are taken.
    std::error_code openError;
    TextFilePtr file = TextOpenStreamed(*path, openError);
    if (!file) return false;
    switch (CheckMotionHeader(file.get())) {
        case MotionHeader::Missing:
            ShowMessage(program, kMsgNoFormat, MsgIcon::Warning, MsgButtons::Ok, {}, owner);
            return false;
        case MotionHeader::Unsupported:
            ShowMessage(program, kMsgMotionUnsupported, MsgIcon::Warning, MsgButtons::Ok, {},
                        owner);
            return false;
        case MotionHeader::Valid:
            break;
    }
    const std::filesystem::path previous = program.edit.currentMotionFile;
    program.edit.currentMotionFile = *path;
    RefreshMotionTitle(program);

    PoseChain poses = ReadMotionPoses(program, file.get(), owner, *path);
    // A file that could not be read to its end leaves the edited motion and its name alone.
    if (TextClose(std::move(file)) != 0) {
        program.edit.currentMotionFile = previous;
        RefreshMotionTitle(program);
        return false;
    }
    ReplaceMotion(program, std::move(poses));
    return true;
}

bool SaveMotionFile(FilesContext& program, MsgOwner owner, bool overwrite) {
    if (MayLoopForever(program.editing.motion) &&
        ShowMessage(program, kMsgSaveQuestionLoop, MsgIcon::Warning, MsgButtons::YesNo, {},
                    owner) != MsgAnswer::Yes) {
        return false;
    }
    std::filesystem::path path = program.edit.currentMotionFile;
    if (!overwrite || path.empty()) {
        FileDialogRequest request = MotionFileDialog(program, kMsgSaveTitle);
        // The dialog opens where the motion was read from, so that Enter writes over it
        // rather than beside the project.
        if (!path.empty()) {
            std::filesystem::path absolute = path;
            if (absolute.is_relative() && !program.ProjectFolder().empty()) {
                absolute = program.ProjectFolder() / absolute;
            }
            request.folder = absolute.parent_path();
        }
        request.fileName = PathToText(path.filename());
        request.confirmOverwrite = true;
        std::optional<std::filesystem::path> chosen = program.host().ChooseSaveFile(request);
        if (!chosen) return false;
        path = *chosen;
    }
    if (path.is_relative() && !program.ProjectFolder().empty()) {
        path = program.ProjectFolder() / path;
    }
    std::u16string reason;
    if (!WriteMotionFile(program, path, program.editing.motion, &reason)) {
        // The motion stays marked as modified under its old name, so nothing is lost
        // silently.
        ShowMessage(program, kMsgMotionSaveFailed, MsgIcon::Error, MsgButtons::Ok,
                    {PathToText(path), reason}, owner);
        return false;
    }
    ClearHistory(program);
    program.edit.currentMotionFile = path;
    RefreshMotionTitle(program);
    return true;
}

}  // namespace pelvano
