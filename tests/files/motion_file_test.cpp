// Motion files: the exact layout, the round trip, the reader's rules for value counts,
// ranges, disabled sliders and voices, bad input, and the load and save commands.
#include "files/motion_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <random>

#include "base/text.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion_voice.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::ReadBytes;
using test::RecordedMessage;
using test::ScriptedHost;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

// Checks the motion file format from both sides: texts put together by PoseLine and Tokens go
// through the reader, and motions built in memory go through the writer. MotionFileTest works
// mostly on bytes and pose chains, with a program whose slider limits, voice table and state flags
// steer the result. MotionCommandTest builds on it with an edited motion that can be undone, to
// see what the load and save commands replace, keep or reset. The reader may ask or warn through
// the host, so answers have to be queued before the call that needs them.
constexpr const char* kHeader = "_MOTION_FORMAT:[ POSEDEF_WORD_N ]\n_ENABLE_AXIS:[64]\n";

// 64 tokens "0x0001", or `first` for axis 0 followed by them.
std::string Tokens(const std::string& token = "0x0001", int count = 64) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + token;
    return out;
}

// Numbers are plain ints, so a test can write links and times that do not fit the pose's 16-bit
// fields. The default voice is an empty name, which the reader treats differently from an empty
// argument: that one leaves the brackets out altogether.
std::string PoseLine(int time, const std::string& values, int next, int brk,
                     const std::string& voice = "[[]]") {
    return "_POSE:[" + std::to_string(time) + "]-[" + values + "]-[" + std::to_string(next) +
           "]-[" + std::to_string(brk) + "]-" + voice + "\n";
}

class MotionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Full 16-bit limits keep the reader's clamping from altering values; the clamping test
        // narrows one slider itself.
        for (SliderDef& slider : program.sliders.defs) {
            slider.lowerLimit = INT16_MIN;
            slider.upperLimit = INT16_MAX;
        }
        // Axes run from 0 to 63, so 64 means that no axis carries the voice number and voice names
        // are ignored. Tests about voices set a real axis.
        program.rom.voiceVariable = 64;
        program.project.projectFolder = dir.path();
        program.project.robotName = u"Robo";
    }

    // On failure it records the error and returns an empty chain, so callers check the size before
    // they index. The name m.txt is what the messages are expected to quote.
    PoseChain Read(const std::string& utf8) {
        std::optional<PoseChain> poses = ReadMotionBytes(program, Utf16File(utf8), "m.txt");
        EXPECT_TRUE(poses.has_value());
        return poses ? std::move(*poses) : PoseChain{};
    }

    int CountMessages(MessageId id) const {
        int n = 0;
        for (MessageId m : host.messageIds()) n += m == id;
        return n;
    }

    // Takes voice numbers as poses hold them, counted from 1: number 1 fills entry 0 and number
    // 256 fills entry 255. The enabled flag is left as it was.
    void SetVoices(std::initializer_list<std::pair<int, std::u16string>> entries) {
        for (const auto& [number, path] : entries) program.modeVoice.voices[number - 1].path = path;
    }

    ScriptedHost host;
    TempDir dir;
    // Must stay below host and dir: it is built from both, and members are constructed in the
    // order they are declared.
    Program program{host, dir.path()};
};

PoseChain Chain(const std::vector<Pose>& poses) {
    PoseChain chain;
    for (const Pose& p : poses) chain.push_back(p);
    return chain;
}

TEST_F(MotionFileTest, WritesTheDocumentedLayout) {
    // A disabled slider's value is written with a capital X, as 0X0123 below; on loading, that
    // marker tells the reader that the slider was off when the file was saved.
    program.sliders.defs[1].flagsB |= kSliderDisabled;
    Pose pose;
    pose.time = 35;
    // Values are written as the four hex digits of their 16-bit pattern: -1 gives 0xffff and
    // INT16_MIN gives 0x8000.
    pose.values[0] = -1;
    pose.values[1] = 0x123;
    pose.values[63] = INT16_MIN;
    pose.nextPose = -1;
    pose.breakPose = 3;
    std::string values = "0xffff,0X0123";
    // Fills axes 2 to 62; axis 63 follows with its own value.
    for (int i = 2; i < 63; ++i) values += ",0x0000";
    values += ",0x8000";
    EXPECT_EQ(MotionFileBytes(program, Chain({pose})),
              Utf16File(std::string(kHeader) + "_POSE:[35]-[" + values + "]-[-1]-[3]-[[]]\n"));
}

TEST_F(MotionFileTest, RoundTripKeepsEveryPoseAndEveryByte) {
    // More poses than one byte can number, links beyond 255, a disabled slider, voices.
    program.rom.voiceVariable = 5;
    SetVoices({{1, u"voice\\a.wav"}, {2, u"b.wav"}, {3, u"voice\\c.wav"}});
    program.sliders.defs[7].flagsB |= kSliderDisabled;
    std::vector<Pose> poses(300);
    for (int i = 0; i < 300; ++i) {
        Pose& p = poses[i];
        // Pose 7 takes the largest time the 16-bit field can hold.
        p.time = static_cast<uint16_t>(i == 7 ? 65535 : i % 240);
        for (int a = 0; a < AXIS_COUNT; ++a) {
            // The sum outgrows 16 bits and wraps, which spreads the values over the whole range:
            // pose 299, axis 63 gives 325942, stored as -1738.
            p.values[a] = static_cast<int16_t>(i * 977 + a * 1013 - 30000);
        }
        p.values[9] = i % 2 ? INT16_MIN : INT16_MAX;
        const int voice = i % 4;
        // Number and name have to agree, because the reader sets the number anew from the name.
        // Voices cycle through none, 1, 2 and 3.
        p.values[5] = static_cast<int16_t>(voice);
        if (voice > 0) p.voiceName = program.modeVoice.voices[voice - 1].path;
        p.nextPose = static_cast<int16_t>(i + 1 < 300 ? i + 1 : -1);
        // Every fiftieth pose gets a break link, mirrored from the end: pose 0 points to 299, pose
        // 50 to 249.
        p.breakPose = static_cast<int16_t>(i % 50 == 0 ? 299 - i : -1);
    }
    poses[10].nextPose = 280;
    poses[11].breakPose = 1000;  // dangling links are kept as they are
    poses[12].nextPose = -7;

    const std::filesystem::path file = dir / "round.txt";
    ASSERT_TRUE(WriteMotionFile(program, file, Chain(poses)));
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes, MotionFileBytes(program, Chain(poses)));
    // The very bytes this motion has always been saved as (FNV-1a of the file).
    uint64_t hash = 14695981039346656037ull;
    // The cast to an unsigned byte matters: a negative char would be sign-extended and flip the
    // upper bits of the hash.
    for (char b : bytes) hash = (hash ^ static_cast<uint8_t>(b)) * 1099511628211ull;
    // Size and hash hang on every formula above as well as on the writer, so changing the test
    // motion changes both numbers.
    EXPECT_EQ(bytes.size(), 291004u);
    EXPECT_EQ(hash, 5949217399083990677ull);

    std::optional<PoseChain> back = ReadMotionBytes(program, bytes, file);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), poses.size());
    for (size_t i = 0; i < poses.size(); ++i) EXPECT_EQ((*back)[i], poses[i]) << "pose " << i;
    // Writing what was read must give the same bytes again, including the marker of the disabled
    // slider 7.
    EXPECT_EQ(MotionFileBytes(program, *back), bytes);
    EXPECT_TRUE(host.messages().empty());

    // Opened from disk, the file is read in blocks; a block ends inside a pose line.
    ASSERT_GT(bytes.size(), kTextReadBlock);
    ASSERT_TRUE(LoadMotionFile(program, MsgOwner::Current, file));
    ASSERT_EQ(program.editing.motion.count(), 300);
    for (size_t i = 0; i < poses.size(); ++i) {
        EXPECT_EQ(program.editing.motion.pose(i), poses[i]) << "pose " << i;
    }
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(MotionFileTest, ValueCountDecidesHowManyAxesAreRead) {
    struct Case {
        std::string lines;
        std::vector<size_t> axesRead;  // per pose
    };
    // All 64 tokens hold 1, so the number of axes that come back as 1 is the number that was read.
    const std::string line = PoseLine(10, Tokens(), -1, -1);
    // The count is held between 1 and 64: 99 reads 64 axes, 0 and -4 read one. It applies to the
    // pose lines after it, so the same line reads 1 axis before the count of 3 and 3 axes after
    // it. A line with fewer tokens ends the reading early.
    const std::vector<Case> cases = {
        {"_ENABLE_AXIS:[10]\n" + line, {10}},
        {"_ENABLE_AXIS:[99]\n" + line, {64}},
        {line, {1}},  // before any count only axis 0
        {"_ENABLE_AXIS:[-4]\n" + line, {1}},
        {"_ENABLE_AXIS:[0]\n" + line, {1}},
        {line + "_ENABLE_AXIS:[3]\n" + line, {1, 3}},
        {"_ENABLE_AXIS:[64]\n" + PoseLine(10, Tokens("0x0001", 5), -1, -1), {5}},
    };
    for (const Case& c : cases) {
        PoseChain poses = Read("_MOTION_FORMAT:[POSEDEF_WORD_N]\n" + c.lines);
        ASSERT_EQ(poses.size(), c.axesRead.size()) << c.lines;
        for (size_t p = 0; p < poses.size(); ++p) {
            for (size_t a = 0; a < AXIS_COUNT; ++a) {
                EXPECT_EQ(poses[p].values[a], a < c.axesRead[p] ? 1 : 0)
                    << c.lines << " pose " << p << " axis " << a;
            }
        }
    }
}

TEST_F(MotionFileTest, ValuesAreClampedToTheSlidersRangeAndShortTokensReadZero) {
    program.sliders.defs[0] = {};
    program.sliders.defs[0].lowerLimit = -100;
    program.sliders.defs[0].upperLimit = 100;
    // Two tokens below carry the capital-X marker or sit beside it in meaning; keeping such values
    // lets the clamping show. With flags 0, a marked value would be replaced before it could be
    // compared.
    program.edit.flags = kStateDisabledKeep;
    struct Case {
        std::string token;
        int16_t expected;
    };
    // 0x00c8 is 200 and comes down to 100; 0xff00 is -256 and comes up to -100; 0x0032 is 50 and
    // passes. A token without its four digits reads as 0, and the next axis still gets its own
    // token.
    const std::vector<Case> cases = {{"0x00c8", 100}, {"0xff00", -100}, {"0x0032", 50},
                                     {"0X00C8", 100}, {"0x12", 0},      {"", 0}};
    for (const Case& c : cases) {
        PoseChain poses = Read(kHeader + PoseLine(1, c.token + ",0x0004", -1, -1));
        ASSERT_EQ(poses.size(), 1u);
        EXPECT_EQ(poses[0].values[0], c.expected) << c.token;
        EXPECT_EQ(poses[0].values[1], 4) << c.token;
    }
}

TEST_F(MotionFileTest, DisabledAtSaveTimeFollowsThePolicy) {
    struct Case {
        const char* name;
        int32_t flags;
        bool enabledNow;
        bool referenceValid;
        MsgAnswer answer;
        int16_t expected;
        int questions;
    };
    // The policy applies only where a slider marked as disabled in the file is enabled now. Then
    // the value is replaced by the reference pose, or by 0 if that is not in use, unless the keep
    // flag is set or the question is answered No. Both flags together act like neither: replace
    // without asking.
    const std::vector<Case> cases = {
        {"replace", 0, true, true, MsgAnswer::Yes, 0x0555, 0},
        {"both bits replace", kStateDisabledAsk | kStateDisabledKeep, true, true, MsgAnswer::Yes,
         0x0555, 0},
        {"replace without reference pose", 0, true, false, MsgAnswer::Yes, 0, 0},
        {"keep", kStateDisabledKeep, true, true, MsgAnswer::Yes, 0x0123, 0},
        {"ask yes", kStateDisabledAsk, true, true, MsgAnswer::Yes, 0x0555, 1},
        {"ask no", kStateDisabledAsk, true, true, MsgAnswer::No, 0x0123, 1},
        {"ask, disabled now", kStateDisabledAsk, false, true, MsgAnswer::Yes, 0x0123, 0},
        {"replace, disabled now", 0, false, true, MsgAnswer::Yes, 0x0123, 0},
    };
    // Many poses carry the marker on two axes; the question still comes once per file.
    std::string file = kHeader;
    for (int i = 0; i < 5; ++i) {
        // Axes 2 and 3 carry the marker; 1 and 4 beside them do not and must come through
        // unchanged.
        file += PoseLine(1, "0x0001,0x0002,0X0123,0X0123,0x0007", -1, -1);
    }
    for (const Case& c : cases) {
        host.ClearMessages();
        program.edit.flags = c.flags;
        ReferencePose& ref = program.referencePoses.entries[0];
        ref.inUse = c.referenceValid;
        ref.axisEnabled[2] = ref.axisEnabled[3] = true;
        ref.values[2] = ref.values[3] = 0x0555;
        for (int axis : {2, 3}) {
            program.sliders.defs[axis].flagsB = c.enabledNow ? 0 : kSliderDisabled;
        }
        // Queued only for the cases that ask, so that no answer is left over for a later case.
        if (c.questions > 0) host.Answer(c.answer);
        PoseChain poses = Read(file);
        ASSERT_EQ(poses.size(), 5u);
        for (const auto& node : poses) {
            EXPECT_EQ(node.values[1], 2) << c.name;
            EXPECT_EQ(node.values[2], c.expected) << c.name;
            EXPECT_EQ(node.values[3], c.expected) << c.name;
            EXPECT_EQ(node.values[4], 7) << c.name;
        }
        EXPECT_EQ(CountMessages(kMsgDisabledSliders), c.questions) << c.name;
    }
}

TEST_F(MotionFileTest, AskComesAgainForTheNextFile) {
    program.edit.flags = kStateDisabledAsk;
    const std::string file = kHeader + PoseLine(1, "0X0123", -1, -1);
    // Answers are used in the order they are queued: the first reading keeps 0x0123, the second
    // replaces it. The answer is not remembered from one file to the next.
    host.Answer(MsgAnswer::No);
    host.Answer(MsgAnswer::Yes);
    EXPECT_EQ(Read(file)[0].values[0], 0x0123);
    EXPECT_EQ(Read(file)[0].values[0], 0);
    ASSERT_EQ(CountMessages(kMsgDisabledSliders), 2);
    const RecordedMessage m = host.messages()[0];
    EXPECT_EQ(m.buttons, MsgButtons::YesNo);
    EXPECT_EQ(m.icon, MsgIcon::Warning);
    EXPECT_NE(m.text.find(u"m.txt"), std::u16string::npos);
}

TEST(VoiceTable, NumbersAndNamesBothWays) {
    // Entry index plus one is the voice number. a.wav stands in entries 2 and 3 to show that the
    // first match wins, and A.wav before them to show that case counts.
    ModeVoiceTable table;
    table.voices[1].path = u"A.wav";
    table.voices[2].path = u"a.wav";
    table.voices[3].path = u"a.wav";
    table.voices[4].path = u"off.wav";
    table.voices[4].enabled = 0;
    table.voices[254].path = u"last.wav";
    table.voices[255].path = u"beyond.wav";
    struct Find {
        std::u16string name;
        int number;
    };
    for (const Find& f : std::vector<Find>{{u"a.wav", 3},
                                           {u"A.wav", 2},
                                           {u"off.wav", 5},  // the enabled flag is not consulted
                                           {u"", 0},         // empty entries never match
                                           {u"b.wav", 0},
                                           {u"beyond.wav", 256}}) {
        EXPECT_EQ(FindVoiceNumber(table, f.name), f.number) << ToUtf8(f.name);
    }
    struct Get {
        int number;
        std::optional<std::u16string> name;
    };
    // Looking up by number stops at 255, although FindVoiceNumber can return 256 for the last
    // entry. An entry without a file yields an empty name, while a number out of range yields no
    // value.
    for (const Get& g : std::vector<Get>{{1, u""},
                                         {2, u"A.wav"},
                                         {255, u"last.wav"},
                                         {256, std::nullopt},
                                         {0, std::nullopt},
                                         {-1, std::nullopt}}) {
        EXPECT_EQ(GetVoiceName(table, g.number), g.name) << g.number;
    }
}

TEST_F(MotionFileTest, VoiceTextWrittenFromNameOrNumber) {
    program.rom.voiceVariable = 2;
    SetVoices({{1, u"a.wav"}, {3, u"c.wav"}, {256, u"z.wav"}});
    struct Case {
        std::u16string name;
        int16_t number;
        std::u16string written;
    };
    // A name in the pose takes precedence: gone.wav is written as empty even though number 1 is a
    // valid voice. Without a name, the number is looked up, so 3 gives c.wav, while 0, 256 and the
    // unfilled 2 give nothing.
    const std::vector<Case> cases = {
        {u"", 3, u"c.wav"},      {u"", 256, u""},       {u"", 0, u""}, {u"", 2, u""},
        {u"a.wav", 0, u"a.wav"}, {u"gone.wav", 1, u""},  // no longer in the table
    };
    for (const Case& c : cases) {
        Pose pose;
        pose.voiceName = c.name;
        pose.values[2] = c.number;
        TextFilePtr file = TextOpenBytes(MotionFileBytes(program, Chain({pose})));
        std::u16string line;
        // The pose is the third line, after the format and the axis count.
        for (int i = 0; i < 3; ++i) TextReadLine(line, kLineLimitMotion, file.get());
        // The line read back still ends in its carriage return.
        const std::u16string tail = u"-[[" + c.written + u"]]\r";
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << ToUtf8(c.name) << c.number;
    }
}

TEST_F(MotionFileTest, VoiceNamesDecideTheVoiceNumberOnLoading) {
    program.rom.voiceVariable = 1;
    SetVoices({{1, u"a.wav"}, {3, u"c.wav"}, {4, u"d.wav"}});
    // Entry 3 is voice number 4, d.wav.
    program.modeVoice.voices[3].enabled = 0;
    struct Case {
        std::string voice;
        int16_t stored;
        std::u16string name;
        int16_t number;
        MessageId message;
    };
    // A name found in the table overrides the stored number; an unknown name is kept in the pose,
    // but its number becomes 0. A disabled voice still gets its number, along with a warning.
    const std::vector<Case> cases = {
        {"[[a.wav]]", 0, u"a.wav", 1, kMsgNone},
        {"[[gone.wav]]", 7, u"gone.wav", 0, kMsgVoiceNotFound},
        {"[[d.wav]]", 0, u"d.wav", 4, kMsgVoiceUnused},
        {"[[]]", 3, u"", 0, kMsgNone},  // an empty name means no voice
        {"[[]]", 2, u"", 2, kMsgNone},  // entry 2 has no file: nothing to take away
        {"", 3, u"", 3, kMsgNone},      // no name at all: the number stands
    };
    for (const Case& c : cases) {
        host.ClearMessages();
        // The stored number must be a single digit, since three zeros are put before it to make
        // the four digits a token needs. It lands on axis 1, the voice axis.
        const std::string values = "0x0000,0x" + std::string(3, '0') + std::to_string(c.stored);
        PoseChain poses = Read(kHeader + PoseLine(5, values, -1, -1, c.voice));
        ASSERT_EQ(poses.size(), 1u);
        EXPECT_EQ(poses[0].voiceName, c.name) << c.voice;
        EXPECT_EQ(poses[0].values[1], c.number) << c.voice;
        const std::vector<RecordedMessage> messages = host.messages();
        if (c.message == kMsgNone) {
            EXPECT_TRUE(messages.empty()) << c.voice;
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.voice;
            EXPECT_EQ(messages[0].id, c.message);
            EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
            EXPECT_NE(messages[0].text.find(c.name), std::u16string::npos);
            EXPECT_NE(messages[0].text.find(u"m.txt"), std::u16string::npos);
        }
    }
}

TEST_F(MotionFileTest, WithoutVoiceAxisNamesAreIgnored) {
    SetVoices({{1, u"a.wav"}});
    // Neither name changes axis 0 or the pose's voice name, and the unknown one raises no warning.
    PoseChain poses = Read(kHeader + PoseLine(5, "0x0009", -1, -1, "[[gone.wav]]") +
                           PoseLine(5, "0x0009", -1, -1, "[[a.wav]]"));
    ASSERT_EQ(poses.size(), 2u);
    for (const auto& node : poses) {
        EXPECT_EQ(node.voiceName, u"");
        EXPECT_EQ(node.values[0], 9);
    }
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(MotionFileTest, MissingVoiceIsReportedOncePerNamePerFile) {
    program.rom.voiceVariable = 0;
    std::string file = kHeader;
    for (int i = 0; i < 200; ++i) file += PoseLine(5, "0x0000", -1, -1, "[[gone.wav]]");
    file += PoseLine(5, "0x0000", -1, -1, "[[other.wav]]");
    EXPECT_EQ(Read(file).size(), 201u);
    // One message for the 200 poses with gone.wav and one for other.wav.
    EXPECT_EQ(CountMessages(kMsgVoiceNotFound), 2);
}

TEST_F(MotionFileTest, BadInputLoadsWithoutHarm) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 20000; ++i) noise += static_cast<char>(random() & 0xFF);
    // Raw noise, noise after a byte order mark, noise after a proper header, and a header followed
    // by pose lines that are broken off or malformed.
    const std::vector<std::string> inputs = {
        noise,
        "\xFF\xFE" + noise,
        Utf16File(kHeader) + noise,
        Utf16File(std::string(kHeader) + "_POSE:[" + "\n_POSE:]]]][[[[\n_POSE:[1]-[0x"),
    };
    for (const std::string& bytes : inputs) {
        MotionHeader header;
        std::optional<PoseChain> poses = ReadMotionBytes(program, bytes, "bad.txt", &header);
        // Whether noise loads is left open; if poses do come back, the header must have been
        // reported as valid.
        if (poses) {
            EXPECT_EQ(header, MotionHeader::Valid);
        }
    }

    // Huge numbers saturate the links (still pointing nowhere) and wrap the 16-bit time.
    PoseChain huge = Read(kHeader + PoseLine(70000, "0x1", 99999999, -99999999, "[[x"));
    ASSERT_EQ(huge.size(), 1u);
    // 70000 - 65536 = 4464. The time wraps, whereas the links stop at the ends of their range.
    EXPECT_EQ(huge[0].time, 70000 & 0xFFFF);
    EXPECT_EQ(huge[0].nextPose, INT16_MAX);
    EXPECT_EQ(huge[0].breakPose, INT16_MIN);
    // 0x1 is too short for a token and reads as 0.
    EXPECT_EQ(huge[0].values[0], 0);

    // A line beyond the limit is cut; the next line is read as usual.
    const std::string longLine = std::string(5000, 'x') + PoseLine(9, "0x0001", 0, 0);
    PoseChain cut = Read(kHeader + longLine + PoseLine(8, "0x0002", 4, -1));
    // The pose text behind the 5000 filler characters must not turn up as a line of its own, which
    // would make two poses.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].time, 8);
    EXPECT_EQ(cut[0].nextPose, 4);

    std::string many = kHeader;
    for (int i = 0; i < 5000; ++i) many += PoseLine(i % 240, Tokens(), -5, i + 10);
    PoseChain poses = Read(many);
    ASSERT_EQ(poses.size(), 5000u);
    // 4999 + 10.
    EXPECT_EQ(poses[4999].breakPose, 5009);
    EXPECT_EQ(poses[4999].nextPose, -5);
}

class MotionCommandTest : public MotionFileTest {
protected:
    // Leaves a motion of two poses, one undo step, the modified mark and a current file name, so
    // that the tests can tell whether a command kept or cleared each of them.
    void SetUp() override {
        MotionFileTest::SetUp();
        NewMotion(program);
        Pose second;
        second.time = 20;
        PoseChain chain;
        chain.push_back(second);
        // Inserted without history, so the step recorded below is the one that makes undo
        // possible.
        InsertPoses(program, std::move(chain), 1, HistoryMode::None);
        program.edit.currentMotionFile = dir / "keep.txt";
        // Records pose 0 with its own values: the motion stays the same but now counts as
        // modified.
        RecordPoseChange(program, 0, program.editing.motion.node(0)->pose(), HistoryMode::Record);
        ASSERT_TRUE(CanUndo(program));
        // If the mark were absent from the start, the later checks that saving or loading clears
        // it would prove nothing.
        ASSERT_NE(GetStateFlags(program) & kStateModified, 0);
    }
};

TEST_F(MotionCommandTest, FailedHeaderTestLeavesTheMotionAlone) {
    struct Case {
        std::string firstLine;
        MessageId message;
    };
    // A first line that is not a format line gets one message; a format line with another or no
    // format name gets the other.
    const std::vector<Case> cases = {{PoseLine(1, "0x0001", -1, -1), kMsgNoFormat},
                                     {"_MOTION_FORMAT:[ POSEDEF_BYTE ]\n", kMsgMotionUnsupported},
                                     {"_MOTION_FORMAT:\n", kMsgMotionUnsupported}};
    for (const Case& c : cases) {
        host.ClearMessages();
        // A readable pose line follows each bad first line, so it is the header alone that stops
        // the load.
        WriteBytes(dir / "bad.txt", Utf16File(c.firstLine + PoseLine(1, "0x0001", -1, -1)));
        EXPECT_FALSE(LoadMotionFile(program, MsgOwner::MainWindow, dir / "bad.txt"));
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{c.message});
        EXPECT_EQ(host.messages()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(program.editing.motion.count(), 2);
        EXPECT_EQ(program.edit.currentMotionFile, dir / "keep.txt");
        EXPECT_TRUE(CanUndo(program));
    }
    EXPECT_FALSE(LoadMotionFile(program, MsgOwner::MainWindow, dir / "missing.txt"));
    // Without a path the command opens the file dialog, and with no choice scripted the dialog
    // returns nothing.
    EXPECT_FALSE(LoadMotionFile(program, MsgOwner::MainWindow));  // dialog cancelled
    // Still the one message from the last round of the loop: neither a file that does not exist
    // nor a cancelled dialog adds any.
    EXPECT_EQ(host.messageIds().size(), 1u);
    EXPECT_EQ(program.editing.motion.count(), 2);
}

TEST_F(MotionCommandTest, LoadingReplacesMotionNameAndHistory) {
    WriteBytes(dir / "walk.txt",
               Utf16File(kHeader + PoseLine(30, Tokens(), 1, -1) + PoseLine(40, Tokens(), 0, 5)));
    host.ChooseFile(dir / "walk.txt");
    ASSERT_TRUE(LoadMotionFile(program, MsgOwner::MainWindow));
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests[0].title, program.ResString(kMsgOpenTitle));
    EXPECT_EQ(host.fileRequests[0].pattern, u"*.txt");
    EXPECT_EQ(host.fileRequests[0].folder, dir.path());
    // The reference stays good across the second load below, because loading changes the motion
    // object in place.
    const Motion& motion = program.editing.motion;
    ASSERT_EQ(motion.count(), 2);
    EXPECT_EQ(motion.node(1)->pose().time, 40);
    EXPECT_EQ(motion.node(1)->pose().breakPose, 5);  // kept as read
    EXPECT_EQ(motion.currentIndex, 0);
    EXPECT_EQ(program.edit.currentMotionFile, dir / "walk.txt");
    EXPECT_NE(host.WindowTitle().find(u"[walk.txt]"), std::u16string::npos);
    EXPECT_EQ(GetStateFlags(program) & kStateModified, 0);
    // The undo step from SetUp belonged to the replaced motion and has to go with it.
    EXPECT_FALSE(CanUndo(program));

    // A header-only file gives the one-pose default motion.
    WriteBytes(dir / "empty.txt", Utf16File(kHeader));
    ASSERT_TRUE(LoadMotionFile(program, MsgOwner::MainWindow, dir / "empty.txt"));
    // A motion keeps at least one pose, so a file without any gets a default one with time 50 and
    // no links.
    ASSERT_EQ(motion.count(), 1);
    EXPECT_EQ(motion.node(0)->pose().time, 50);
    EXPECT_EQ(motion.node(0)->pose().nextPose, -1);
    EXPECT_EQ(motion.node(0)->pose().breakPose, -1);
}

TEST_F(MotionCommandTest, SavingAsksBeforeALoopAndUsesTheDialog) {
    Motion& motion = program.editing.motion;
    // Pose 0 leads to 1 and 1 back to 0, so playback would not end.
    motion.SetNextPose(0, 1);
    motion.SetNextPose(1, 0);

    // No ends the save before the file dialog, so no file request is recorded.
    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(SaveMotionFile(program, MsgOwner::MainWindow, false));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgSaveQuestionLoop});
    EXPECT_TRUE(host.fileRequests.empty());

    host.Answer(MsgAnswer::Yes);
    host.ChooseFile(dir / "loop.txt");
    ASSERT_TRUE(SaveMotionFile(program, MsgOwner::MainWindow, false));
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests[0].title, program.ResString(kMsgSaveTitle));
    EXPECT_EQ(host.fileRequests[0].fileName, u"keep.txt");
    EXPECT_TRUE(host.fileRequests[0].confirmOverwrite);
    EXPECT_EQ(ReadBytes(dir / "loop.txt"), MotionFileBytes(program, motion));
    EXPECT_EQ(program.edit.currentMotionFile, dir / "loop.txt");
    EXPECT_EQ(GetStateFlags(program) & kStateModified, 0);
    EXPECT_FALSE(CanUndo(program));

    // Overwriting goes straight to the current file.
    motion.SetNextPose(1, -1);
    ASSERT_TRUE(SaveMotionFile(program, MsgOwner::MainWindow, true));
    // Still the single request from the first save: overwriting does not open the dialog.
    EXPECT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(ReadBytes(dir / "loop.txt"), MotionFileBytes(program, motion));
}

// Save As starts in the open motion's own folder with its name, so that Enter writes over
// it; a motion never saved starts in the project folder.
TEST_F(MotionCommandTest, SaveAsStartsAtTheMotionsOwnFile) {
    struct Case {
        std::filesystem::path current;
        std::filesystem::path folder;
        std::u16string name;
    };
    // A full path is split into folder and name; a relative one is taken from the project folder.
    // The motion folder is not created here, so the dialog's start does not depend on its
    // existence.
    const std::vector<Case> cases = {
        {dir / "motion" / "walk.txt", dir / "motion", u"walk.txt"},
        {"motion/run.txt", program.ProjectFolder() / "motion", u"run.txt"},
        {{}, program.ProjectFolder(), u""},
    };
    for (const Case& c : cases) {
        program.edit.currentMotionFile = c.current;
        host.fileRequests.clear();
        EXPECT_FALSE(SaveMotionFile(program, MsgOwner::MainWindow, false));  // cancelled
        ASSERT_EQ(host.fileRequests.size(), 1u);
        EXPECT_EQ(host.fileRequests[0].folder, c.folder) << c.current;
        EXPECT_EQ(host.fileRequests[0].fileName, c.name) << c.current;
    }
}

TEST_F(MotionCommandTest, FailedWriteKeepsNameAndModifiedMarkAndSaysWhy) {
    // The parent folder does not exist, so the file cannot be created.
    const std::filesystem::path target = dir / "no-such-folder" / "walk.txt";
    host.ChooseFile(target);
    EXPECT_FALSE(SaveMotionFile(program, MsgOwner::MainWindow, false));
    ASSERT_EQ(host.messageIds(), std::vector<MessageId>{kMsgMotionSaveFailed});
    const RecordedMessage m = host.messages()[0];
    EXPECT_EQ(m.icon, MsgIcon::Error);
    EXPECT_NE(m.text.find(FromUtf8(target.string())), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(program.edit.currentMotionFile, dir / "keep.txt");
    EXPECT_NE(GetStateFlags(program) & kStateModified, 0);
    EXPECT_TRUE(CanUndo(program));

    std::u16string reason;
    // Here the target is itself a folder, which cannot be written as a file either, and a reason
    // must still be given.
    EXPECT_FALSE(WriteMotionFile(program, dir.path(), program.editing.motion, &reason));
    EXPECT_FALSE(reason.empty());
}

// A link past pose 32767 cannot be held: it is clipped, once said per file, and listed.
TEST_F(MotionFileTest, LinksPastTheLastPoseNumberAreClippedAndReported) {
    std::vector<ClippedLink> clipped;
    TextFilePtr file = TextOpenBytes(
        Utf16File(std::string(kHeader) + PoseLine(10, Tokens(), 40000, -1) +
                  PoseLine(10, Tokens(), -70000, 99999) + PoseLine(10, Tokens(), 0, 32767)));
    // The header check comes first and moves the stream past the format line; ReadMotionPoses
    // continues from there.
    ASSERT_EQ(CheckMotionHeader(file.get()), MotionHeader::Valid);
    PoseChain poses = ReadMotionPoses(program, file.get(), MsgOwner::None, "big.txt", &clipped);
    ASSERT_EQ(poses.size(), 3u);
    EXPECT_EQ(poses[0].nextPose, 32767);
    EXPECT_EQ(poses[1].nextPose, -32768);
    EXPECT_EQ(poses[1].breakPose, 32767);
    // 40000 and 99999 lie above 32767 and are listed with the link they came from. -70000 is
    // limited to -32768 but not listed, and 32767 itself fits.
    ASSERT_EQ(clipped.size(), 2u);
    EXPECT_EQ(clipped[0].pose, 0);
    EXPECT_FALSE(clipped[0].breakLink);
    EXPECT_EQ(clipped[0].value, 40000);
    EXPECT_EQ(clipped[1].pose, 1);
    EXPECT_TRUE(clipped[1].breakLink);
    EXPECT_EQ(CountMessages(kMsgLinksClipped), 1);
}

// The reason is the system's own for the step that failed, not a generic input/output error:
// a file size limit stands in for a full disk (both fail the write itself).
TEST_F(MotionCommandTest, FailedWriteReasonIsTheFailingStepsOwn) {
    std::u16string reason;
    EXPECT_FALSE(WriteMotionFile(program, dir / "no-such-folder" / "walk.txt",
                                 program.editing.motion, &reason));
    EXPECT_EQ(reason, u"No such file or directory");

    // Each pose takes 64 tokens of UTF-16 text, so 2000 of them go far beyond the 4096 bytes
    // allowed below.
    const PoseChain many = Chain(std::vector<Pose>(2000, Pose{}));
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered; with the hard limit untouched, the process may raise it
    // again afterwards.
    small.rlim_cur = 4096;
    // By default this signal ends the process when a write crosses the limit. Ignored, it lets the
    // write fail with an error code that the writer can report.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the signal handling are restored, so the
    // checks run under normal conditions.
    const bool written = WriteMotionFile(program, dir / "big.txt", many, &reason);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, u"File too large");
    // The part already written must not stay behind as a broken motion file.
    EXPECT_FALSE(std::filesystem::exists(dir / "big.txt"));
}

TEST_F(MotionCommandTest, DanglingLinksSurviveLoadAndSave) {
    WriteBytes(dir / "dangling.txt",
               Utf16File(kHeader + PoseLine(30, "0x0001", 500, -7) + PoseLine(40, "0x0002", 1, 2)));
    ASSERT_TRUE(LoadMotionFile(program, MsgOwner::MainWindow, dir / "dangling.txt"));
    host.Answer(MsgAnswer::Yes);  // a link outside the motion may loop forever
    ASSERT_TRUE(SaveMotionFile(program, MsgOwner::MainWindow, true));
    // The load before it asked nothing about the links 500 and -7; the question comes with the
    // save, even when it overwrites.
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgSaveQuestionLoop});
    ASSERT_TRUE(LoadMotionFile(program, MsgOwner::MainWindow, dir / "dangling.txt"));
    // Read from the newly saved file, so both the writer and the reader kept the links that point
    // outside the two poses.
    EXPECT_EQ(program.editing.motion.node(0)->pose().nextPose, 500);
    EXPECT_EQ(program.editing.motion.node(0)->pose().breakPose, -7);
    EXPECT_EQ(program.editing.motion.node(1)->pose().nextPose, 1);
}

}  // namespace
}  // namespace pelvano
