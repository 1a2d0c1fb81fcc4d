// Writing the board ROM end to end against the virtual board: the image layout field by
// field, what the board then runs on its own, the boundaries of both areas, bad scripts,
// maps and voice files, the name check and cancelling.
#include "board/rom_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "base/message_ids.h"
#include "base/mode_voice_table.h"
#include "base/paths.h"
#include "base/text.h"
#include "board/board_fixture.h"
#include "board/motion_encoding.h"
#include "board/playback.h"
#include "board/rom_compare.h"
#include "board/rom_image.h"
#include "files/auto_demo_script.h"
#include "files/motion_file.h"
#include "files/operation_map.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::BoardLinkTest;
using test::RunTool;
using namespace std::chrono_literals;

constexpr int kAxes = 4;       // axes 0-3 are enabled
constexpr int kVoiceAxis = 3;  // and axis 3 selects the voice

// `count` poses linked one after the other, 2 periods each.
PoseChain Sequential(int count, int16_t base) {
    PoseChain poses;
    for (int i = 0; i < count; ++i) {
        Pose pose;
        pose.time = 2;
        pose.values[0] = static_cast<int16_t>(base + i % 1000);
        pose.values[1] = static_cast<int16_t>(-base);
        pose.values[2] = static_cast<int16_t>(i % 7);
        pose.nextPose = static_cast<int16_t>(i + 1 < count ? i + 1 : -1);
        poses.push_back(pose);
    }
    return poses;
}

// 0 -> 1, then back to 0 while loops remain, else on to 2.
PoseChain Looping() {
    PoseChain poses = Sequential(3, 300);
    poses[1].nextPose = 0;
    poses[1].breakPose = 2;
    return poses;
}

class RomWriterTest : public BoardLinkTest {
protected:
    void SetUp() override {
        BoardLinkTest::SetUp();
        // The writers work offline.
        board().onlineWanted = false;
        project = dir / "robot";
        fs::create_directories(project / "motion");
        fs::create_directories(project / "voice");
        program.project.projectFolder = project;
        program.project.robotName = u"Humanoid20";
        program.project.romSettingsFile = u"tavo_rom.ini";
        program.project.modeVoiceTableFile = u"tavo_map.ini";
        for (int a = 0; a < AXIS_COUNT; ++a) {
            SliderDef& d = program.sliders.defs[a];
            if (a < kAxes) {
                d.lowerLimit = -10000;
                d.upperLimit = 10000;
            } else {
                d.flagsB |= kSliderDisabled;
            }
        }
        RomSettings& s = program.rom;
        s.masterClock = 1000;
        s.batteryAlarm = 6600;
        s.batteryShutdown = 6000;
        s.voiceVariable = kVoiceAxis;
        s.voiceOutput = 1;
        s.amplifier = 0x82;
        s.bootTimer = 0;
        s.interpolation.fill(1);
        s.interpolation[kVoiceAxis] = 3;
        for (int k = 0; k < kServoOutputCount; ++k) {
            ServoOutput& o = s.servoOutputs[k];
            o.name = u"S" + Ascii(std::to_string(k));
            o.v0 = static_cast<uint8_t>(k % kAxes);
            o.powerOnDelay = 1;
            o.base = static_cast<uint16_t>(22500 + k);
            o.upperLimit = 9000;
            o.lowerLimit = -9000;
            o.pwmCoefficient = 18000;
        }
    }

    fs::path File(std::u16string_view stored) const { return ResolveStoredPath(project, stored); }

    void WriteMotion(std::u16string_view path, const PoseChain& poses) {
        ASSERT_TRUE(WriteMotionFile(program, File(path), poses));
    }
    void WriteScript(std::u16string_view path, const AutoDemoScript& script) {
        ASSERT_TRUE(WriteAutoDemoScript(project, path, script));
    }
    void Assign(int k, int kind, std::u16string path) {
        program.modeVoice.modeSwitches[k] = {std::move(path), kind};
    }
    // A PCM WAV made by sox, grown to `size` bytes when given (the whole file counts).
    void MakeWav(std::u16string_view path, uintmax_t size = 0) {
        const fs::path file = File(path);
        ASSERT_TRUE(RunTool("sox -n -r 8000 -b 8 -c 1 -e unsigned-integer '" + file.string() +
                            "' synth 0.02 sine 440"));
        if (size != 0) fs::resize_file(file, size);
    }

    std::vector<uint8_t> Rom(uint32_t address, uint32_t length) { return Peek(address, length); }
    static uint32_t U24(const std::vector<uint8_t>& m, uint32_t at) {
        return m[at] | (m[at + 1] << 8) | (m[at + 2] << 16);
    }
    static uint32_t U32(const std::vector<uint8_t>& m, uint32_t at) {
        return U24(m, at) | (static_cast<uint32_t>(m[at + 3]) << 24);
    }
    static uint16_t U16(const std::vector<uint8_t>& m, uint32_t at) {
        return static_cast<uint16_t>(m[at] | (m[at + 1] << 8));
    }

    // The board, reset into mode switch k, until it has started `count` motions.
    std::vector<uint32_t> RunModeSwitch(int k, size_t count,
                                        const vboard::ControllerState* pad = nullptr) {
        vb->SelectModeSwitch(k);
        vb->Reset();
        if (pad) vb->SetController(*pad);
        vboard::RunningInfo info;
        for (int i = 0; i < 2000; ++i) {
            info = vb->Running();
            if (info.motionsStarted.size() >= count) break;
            std::this_thread::sleep_for(2ms);
        }
        info.motionsStarted.resize(std::min(info.motionsStarted.size(), count));
        return info.motionsStarted;
    }

    RomImage Build(bool withMotions = true) {
        RomImageSource source;
        source.settings = program.rom;
        source.robotName = program.project.robotName;
        source.withMotions = withMotions;
        source.switches = program.modeVoice.modeSwitches;
        source.projectFolder = project;
        source.axisCount = PlayedAxisCount(program);
        return BuildRomImage(program, source);
    }

    fs::path project;
};

// Two auto-demo scripts share a start-up motion and a list motion; an operation map uses
// another; two switches name files that cannot be used. Everything written is checked byte
// by byte, and the board then plays exactly the expected motions on its own.
class RomWriteProject : public RomWriterTest {
protected:
    void SetUp() override {
        RomWriterTest::SetUp();
        DeviceEntry& device = program.rom.devices[0];
        device.present = 1;
        device.size = 8;
        device.type = 0x0101;
        device.busAddress = 0x20;
        device.statusVariable = 40;
        device.parameters[0] = 7;
        device.parameters[1] = 9;

        MakeWav(u"voice\\hello.wav");
        ASSERT_TRUE(RunTool("sox -n -r 8000 -b 8 -c 1 -e unsigned-integer -t raw '" +
                            File(u"voice\\raw.pcm").string() + "' synth 0.01 sine 440"));
        MakeWav(u"voice\\unused.wav");
        program.modeVoice.voices[0] = {u"voice\\hello.wav", 1};
        program.modeVoice.voices[1] = {u"voice\\raw.pcm", 1};
        program.modeVoice.voices[2] = {u"voice\\gone.wav", 1};
        program.modeVoice.voices[3] = {u"voice\\unused.wav", 0};

        stand = Sequential(2, 100);
        stand[0].values[kVoiceAxis] = 1;  // plays voice 1
        stand[0].voiceName = u"voice\\hello.wav";
        wave = Looping();
        bow = Sequential(3, 500);
        walk = Sequential(4, 700);
        WriteMotion(u"motion\\stand.txt", stand);
        WriteMotion(u"motion\\wave.txt", wave);
        WriteMotion(u"motion\\bow.txt", bow);
        WriteMotion(u"motion\\walk.txt", walk);

        AutoDemoScript a;
        a.startupMotion = u"motion\\stand.txt";
        a.entries = {{u"motion\\wave.txt", 2}, {u"motion\\bow.txt", kLoopForever}};
        WriteScript(u"demo_a.rsc", a);
        AutoDemoScript b;
        b.startupMotion = u"motion\\stand.txt";
        b.entries = {
            {u"motion\\bow.txt", 1}, {u"motion\\missing.txt", 1}, {u"motion\\wave.txt", 0}};
        WriteScript(u"demo_b.rsc", b);
        OperationMap map;
        map.maps[0].enabled = 1;
        map.maps[0].rows[0].motion = u"motion\\walk.txt";
        map.maps[0].rows[9] = {u"motion\\wave.txt", 1, 1};
        map.maps[0].rows[10].motion = u"motion\\missing.txt";
        map.maps[0].conditions[0] = {10, kConditionAtOrAbove, 300};
        map.maps[2].enabled = 1;
        map.maps[2].rows[12] = {u"motion\\bow.txt", 1, 0};
        ASSERT_TRUE(WriteOperationMap(project, u"pad.rsc", map));

        Assign(0, kScriptAutoDemo, u"demo_a.rsc");
        Assign(3, kScriptAutoDemo, u"demo_b.rsc");
        Assign(5, kScriptOperationMap, u"pad.rsc");
        Assign(7, kScriptAutoDemo, u"none.rsc");
        Assign(8, kScriptAutoDemo, u"pad.rsc");  // a map, not a script

        host.Answer(MsgAnswer::Yes);  // the board carries another robot's name
        RomWriteRequest request;
        request.writeSettings = request.writeMotions = request.writeVoices = true;
        request.checkRobotName = true;
        result = RunRomWrite(program, request);
    }

    PoseChain stand, wave, bow, walk;
    int result = 0;
};

TEST_F(RomWriteProject, LaysOutTheSettingsAreaFieldByField) {
    ASSERT_EQ(result, 1);
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgOtherRobotName, kMsgMotionNotFound, kMsgScriptNotOpened,
                                      kMsgScriptUnsupported, kMsgUnsupportedVoice,
                                      kMsgRomVoiceMissing, kMsgRomWriteDone}));
    EXPECT_EQ(
        host.messages()[1].text,
        u"「demo_b.rsc」に含まれる\r\n'motion\\missing.txt'\r\nこのモーションファイルが見つかり"
        u"ません。このモーションファイルは書き込みされません\r\n");
    const std::vector<uint8_t> rom = Rom(0, 0x18000);

    EXPECT_EQ(U32(rom, 0x000), 0x100u);
    EXPECT_EQ(U32(rom, 0x004), 0x400u);
    EXPECT_EQ(U32(rom, 0x124), 0x10000u);
    EXPECT_EQ(U32(rom, 0x138), 0x500u);
    // Basic block: alarm, shutdown, voice variable, boot timer, period, voice, amplifier.
    EXPECT_EQ(U16(rom, 0x128), 6600);
    EXPECT_EQ(U16(rom, 0x12A), 6000);
    EXPECT_EQ(U16(rom, 0x12C), kVoiceAxis);
    EXPECT_EQ(U16(rom, 0x12E), 0);
    EXPECT_EQ(U32(rom, 0x130), 1000u);
    EXPECT_EQ(rom[0x134], 1);
    EXPECT_EQ(rom[0x135], 0x82);
    EXPECT_EQ(rom[0x2C0], 1);
    EXPECT_EQ(rom[0x2C0 + kVoiceAxis], 3);
    // Servo record 5: delay, v0-v2, base, PWM and x coefficients, limits.
    EXPECT_EQ(rom[0x350], 1);
    EXPECT_EQ(rom[0x351], 1);
    EXPECT_EQ(U16(rom, 0x354), 22505);
    EXPECT_EQ(U16(rom, 0x356), 18000);
    EXPECT_EQ(U16(rom, 0x358), 0);
    EXPECT_EQ(static_cast<int16_t>(U16(rom, 0x35A)), -9000);
    EXPECT_EQ(U16(rom, 0x35C), 9000);
    // One device record of 8 bytes, the end word, then the name 2 bytes later.
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 0x500, rom.begin() + 0x50A),
              (std::vector<uint8_t>{8, 0, 0x01, 0x01, 0x20, 40, 7, 9, 0, 0}));
    ASSERT_EQ(U32(rom, 0x120), 0x50Cu);
    std::vector<uint8_t> name(18, 0);
    std::string text = "Humanoid20";
    std::copy(text.begin(), text.end(), name.begin());
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 0x50C, rom.begin() + 0x51E), name);

    // The motions from the byte after the name, each once, in the order of first use.
    uint32_t at = 0x51E;
    std::vector<uint32_t> address;
    for (const PoseChain* motion : {&stand, &wave, &bow, &walk}) {
        EncodedMotion encoded = EncodeMotion(at, *motion, kAxes, 100);
        ASSERT_TRUE(encoded);
        EXPECT_TRUE(std::equal(encoded.bytes.begin(), encoded.bytes.end(), rom.begin() + at));
        address.push_back(at);
        at += static_cast<uint32_t>(encoded.bytes.size());
    }
    const auto entry = [](uint8_t loops, uint32_t a) {
        return std::vector<uint8_t>{0xFB, loops, static_cast<uint8_t>(a),
                                    static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a >> 16)};
    };
    const auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Switch 0: start-up, list with loop counts (-1 as 0xFF); switch 3 skips the lost motion.
    const std::vector<uint8_t> scriptA = join({entry(0, address[0]),
                                               {0xFD},
                                               entry(2, address[1]),
                                               entry(0xFF, address[2]),
                                               {0xFC, 0xFF}});
    const std::vector<uint8_t> scriptB = join(
        {entry(0, address[0]), {0xFD}, entry(1, address[2]), entry(0, address[1]), {0xFC, 0xFF}});
    EXPECT_EQ(rom[0x140], 2);
    EXPECT_EQ(U24(rom, 0x141), at);
    EXPECT_TRUE(std::equal(scriptA.begin(), scriptA.end(), rom.begin() + at));
    at += static_cast<uint32_t>(scriptA.size());
    EXPECT_EQ(rom[0x14C], 2);
    EXPECT_EQ(U24(rom, 0x14D), at);
    EXPECT_TRUE(std::equal(scriptB.begin(), scriptB.end(), rom.begin() + at));
    at += static_cast<uint32_t>(scriptB.size());
    // Switch 5: four maps of 128 bytes.
    EXPECT_EQ(rom[0x154], 1);
    EXPECT_EQ(U24(rom, 0x155), at);
    std::vector<uint8_t> maps(512, 0);
    maps[0] = 1;
    maps[4] = 0;  // the idle row: no flags, its motion
    maps[5] = static_cast<uint8_t>(address[3]);
    maps[6] = static_cast<uint8_t>(address[3] >> 8);
    std::copy_n(entry(0xC0, address[1]).begin() + 1, 4, maps.begin() + 4 + 4 * 9);
    // Row 10's motion is lost: four zero bytes.
    std::copy_n(std::vector<uint8_t>{1, 10, 0x2C, 0x01}.begin(), 4, maps.begin() + 4 + 4 * 27);
    maps[256] = 1;
    std::copy_n(entry(0x80, address[2]).begin() + 1, 4, maps.begin() + 256 + 4 + 4 * 12);
    EXPECT_EQ(std::vector<uint8_t>(rom.begin() + at, rom.begin() + at + 512), maps);
    at += 512;
    // Switches 7 and 8 and the unassigned ones start nothing.
    for (int k : {1, 2, 4, 6, 7, 8, 9}) EXPECT_EQ(U32(rom, 0x140 + 4 * k), 0u) << k;

    // Zero up to the end of the programmed pages (end + 1280), erased beyond.
    const uint32_t programmed = (at + 1280 + 511) / 512 * 512;
    EXPECT_TRUE(
        std::all_of(rom.begin() + at, rom.begin() + programmed, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(rom.begin() + programmed, rom.begin() + 0x8000,
                            [](uint8_t b) { return b == 0xFF; }));

    // The voice area: voice 1 only (the raw file, the lost one and the unused one are not).
    const std::vector<uint8_t> voices = Rom(0x10000, 1028);
    EXPECT_EQ(U32(voices, 0), 256u);
    EXPECT_EQ(U32(voices, 4), 0x10000u + 1028);
    for (int i = 1; i < 256; ++i) EXPECT_EQ(U32(voices, 4 + 4 * i), 0u) << i;
    const std::string wav = test::ReadBytes(File(u"voice\\hello.wav"));
    const std::vector<uint8_t> stored = Rom(0x10000 + 1028, static_cast<uint32_t>(wav.size()));
    EXPECT_TRUE(std::equal(wav.begin(), wav.end(), stored.begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));

    // The board was told, and the project keeps the settings and the table as they were.
    EXPECT_EQ(PeekU16(board::kRomWrittenWord), 1);
    RomSettings saved;
    ASSERT_TRUE(ReadRomSettingsFile(project / "tavo_rom.ini", saved));
    EXPECT_EQ(saved.servoOutputs[5].base, 22505);
    ModeVoiceTable table;
    ASSERT_TRUE(ReadModeVoiceTable(project / "tavo_map.ini", table));
    EXPECT_EQ(table.modeSwitches[7].path, u"none.rsc");
    EXPECT_EQ(table.voices[1].path, u"voice\\raw.pcm");
    EXPECT_FALSE(board().linkBusy.test());
    EXPECT_FALSE(board().writerRunning.load());
}

TEST_F(RomWriteProject, BoardRunsEachModeSwitchOnItsOwn) {
    ASSERT_EQ(result, 1);
    const uint32_t standAt = 0x51E;
    const uint32_t waveAt =
        standAt + static_cast<uint32_t>(EncodeMotion(0, stand, kAxes, 100).bytes.size());
    const uint32_t bowAt =
        waveAt + static_cast<uint32_t>(EncodeMotion(0, wave, kAxes, 100).bytes.size());
    const uint32_t walkAt =
        bowAt + static_cast<uint32_t>(EncodeMotion(0, bow, kAxes, 100).bytes.size());

    // The start-up motion once, then the list over and over.
    EXPECT_EQ(RunModeSwitch(0, 6),
              (std::vector<uint32_t>{standAt, waveAt, bowAt, waveAt, bowAt, waveAt}));
    const std::vector<int> voices = vb->Running().voicesPlayed;
    ASSERT_FALSE(voices.empty());
    EXPECT_EQ(voices.front(), 1);
    EXPECT_EQ(RunModeSwitch(3, 5), (std::vector<uint32_t>{standAt, bowAt, waveAt, bowAt, waveAt}));
    // The map idles with its row 0 and answers the × button (row 9) with its motion.
    std::vector<uint32_t> idle = RunModeSwitch(5, 2);
    EXPECT_EQ(idle, (std::vector<uint32_t>{walkAt, walkAt}));
    vboard::ControllerState pad;
    pad.buttons = 1 << 8;
    vb->SetController(pad);
    std::vector<uint32_t> started;
    for (int i = 0; i < 2000; ++i) {
        started = vb->Running().motionsStarted;
        if (std::find(started.begin(), started.end(), waveAt) != started.end()) break;
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_NE(std::find(started.begin(), started.end(), waveAt), started.end());
    EXPECT_EQ(vb->Running().modeSwitch, 5);
    // Switches that were left out start nothing.
    vb->SelectModeSwitch(7);
    vb->Reset();
    EXPECT_EQ(vb->Running().modeSwitch, -1);
    EXPECT_EQ(vb->Running().errorCode, 0);
}

// Scripts and maps that name the same motions in other spellings (case, "." and ".."), a
// lost motion, a motion too large for its distances and settings with two devices: the built
// image must keep the very bytes and places it always has, as the board reads nothing else.
TEST_F(RomWriterTest, ImageKeepsItsExactBytes) {
    DeviceEntry& device = program.rom.devices[1];
    device.present = 1;
    device.size = 12;
    device.type = 0x0400;
    device.busAddress = 0x24;
    device.parameters = {1, 2, 3, 4, 5, 6};
    program.rom.devices[0].present = 1;
    program.rom.devices[0].size = 6;
    WriteMotion(u"motion\\stand.txt", Sequential(5, 100));
    WriteMotion(u"motion\\wave.txt", Looping());
    PoseChain far = Sequential(9000, 1);
    far[0].nextPose = 8999;
    WriteMotion(u"motion\\far.txt", far);
    WriteMotion(u"motion\\Walk.txt", Sequential(40, 900));
    AutoDemoScript a;
    a.startupMotion = u"motion\\stand.txt";
    a.entries = {{u"MOTION\\WAVE.TXT", 3},
                 {u"motion\\far.txt", 1},
                 {u"motion\\gone.txt", 1},
                 {u"motion\\walk.txt", kLoopForever}};
    WriteScript(u"a.rsc", a);
    AutoDemoScript b;
    b.startupMotion = u".\\motion\\..\\motion\\wave.txt";
    b.entries = {{u"motion\\Stand.txt", 0}, {u"motion\\wave.txt", 2}};
    WriteScript(u"b.rsc", b);
    OperationMap map;
    for (int n = 0; n < kMapCount; ++n) {
        map.maps[n].enabled = static_cast<uint8_t>(n % 2);
        for (int r = 0; r < kMapRowCount; r += 1 + n) {
            const char16_t* names[] = {u"motion\\walk.txt", u"MOTION\\stand.TXT",
                                       u"motion\\gone.txt", u"motion/wave.txt"};
            map.maps[n].rows[r] = {names[(r + n) % 4], static_cast<uint8_t>(r % 2),
                                   static_cast<uint8_t>(r % 3 == 0)};
        }
        map.maps[n].conditions[n] = {static_cast<uint8_t>(10 + n), kConditionAtOrAbove,
                                     static_cast<int16_t>(-300 * n)};
    }
    ASSERT_TRUE(WriteOperationMap(project, u"pad.rsc", map));
    Assign(1, kScriptAutoDemo, u"a.rsc");
    Assign(2, kScriptOperationMap, u"PAD.rsc");
    Assign(4, kScriptAutoDemo, u"b.rsc");
    Assign(6, kScriptOperationMap, u"pad.rsc");

    const RomImage image = Build();
    ASSERT_FALSE(image.overflow);
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k)
            hash = (hash ^ ((value >> (8 * k)) & 0xFF)) * 1099511628211ull;
    };
    for (uint8_t byte : image.bytes) mix(byte, 1);
    mix(image.end, 4);
    for (const RomMotionPlace& place : image.motions) {
        for (char16_t c : place.path) mix(c, 2);
        mix(place.address, 4);
        mix(place.size, 4);
    }
    for (const RomSwitchPlace& place : image.switches) {
        mix(place.kind, 1);
        mix(place.address, 4);
        mix(place.size, 4);
    }
    EXPECT_EQ(image.bytes.size(), board::kRomImageBuffer);
    EXPECT_EQ(image.motions.size(), 3u);
    EXPECT_EQ(image.devices, 2);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgJumpTooFar, kMsgMotionNotFound}));
    EXPECT_EQ(hash, 12354536240705442005ull) << image.end;
}

// The settings-and-motion area ends before 0x10000: a map must end short of it, an auto-demo
// entry needs 6 or 7 bytes of headroom, a motion must not reach it.
TEST_F(RomWriterTest, OverflowsAt0x10000) {
    struct Case {
        int kind;
        int deviceBytes;  // in records of at most 264 bytes
        int poses;
        bool startup;  // the script has a start-up line before its list line
        bool overflow;
        uint32_t end;  // when it fits
    };
    // All 64 axes: motions start at 0x516 + device bytes, one of n poses takes 134n + 2 bytes;
    // a script with a start-up and a list line takes 13 bytes, one with a list line 8.
    const Case cases[] = {
        {kScriptOperationMap, 69, 475, false, false, 0xFFFF},
        {kScriptOperationMap, 70, 475, false, true, 0},
        {kScriptAutoDemo, 32, 479, true, false, 0xFFFF},
        {kScriptAutoDemo, 38, 479, true, true, 0},
        {kScriptAutoDemo, 37, 479, false, false, 0xFFFF},
        // A list entry needs 7 bytes of headroom: here it would end the script at 0x10000.
        {kScriptAutoDemo, 38, 479, false, true, 0},
        {kScriptAutoDemo, 0, 489, true, true, 0},  // the motion itself reaches 0x10000
    };
    for (SliderDef& d : program.sliders.defs) {
        d.flagsB = 0;
        d.lowerLimit = -10000;
        d.upperLimit = 10000;
    }
    WriteMotion(u"motion\\long_a.txt", Sequential(475, 10));
    WriteMotion(u"motion\\long_b.txt", Sequential(479, 10));
    WriteMotion(u"motion\\long_c.txt", Sequential(489, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.kind << " " << c.deviceBytes << " " << c.poses << " " << c.startup);
        const std::u16string motion = c.poses == 475   ? u"motion\\long_a.txt"
                                      : c.poses == 479 ? u"motion\\long_b.txt"
                                                       : u"motion\\long_c.txt";
        program.rom.devices = {};
        for (int left = c.deviceBytes, j = 0; left > 0; ++j) {
            program.rom.devices[j].present = 1;
            program.rom.devices[j].size = static_cast<uint16_t>(std::min(left, 264));
            left -= program.rom.devices[j].size;
        }
        if (c.kind == kScriptOperationMap) {
            OperationMap map;
            map.maps[0].enabled = 1;
            map.maps[0].rows[0].motion = motion;
            ASSERT_TRUE(WriteOperationMap(project, u"big.rsc", map));
        } else {
            AutoDemoScript script;
            if (c.startup) script.startupMotion = motion;
            script.entries = {{motion, 1}};
            WriteScript(u"big.rsc", script);
        }
        Assign(0, c.kind, u"big.rsc");
        const RomImage image = Build();
        EXPECT_EQ(image.overflow, c.overflow);
        if (!c.overflow) {
            EXPECT_EQ(image.end, c.end);
            EXPECT_EQ(image.WriteLength(), 0x10000u);
        }
        ASSERT_EQ(image.bytes.size(), 0x20000u);
        EXPECT_TRUE(std::all_of(image.bytes.begin() + 0x10000, image.bytes.end(),
                                [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(host.messages().empty());
    }

    // Written, an overflow stops before anything is erased and nothing is saved.
    const std::vector<uint8_t> before = Rom(0, 0x10000);
    RomWriteRequest request;
    request.writeSettings = request.writeMotions = true;
    EXPECT_EQ(RunRomWrite(program, request), 0);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgRomOverflow, kMsgRomWriteAborted}));
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(Rom(0, 0x10000), before);
    EXPECT_FALSE(fs::exists(project / "tavo_rom.ini"));
    EXPECT_FALSE(fs::exists(project / "tavo_map.ini"));
}

// Scripts, maps and motions that cannot be used are reported and left out; the switch then
// starts nothing (or its entry is skipped), and nothing lands past the area.
TEST_F(RomWriterTest, BadScriptsMapsAndMotionsAreReportedAndLeftOut) {
    WriteMotion(u"motion\\ok.txt", Sequential(2, 5));
    test::WriteBytes(File(u"motion\\nohead.txt"), test::Utf16File("_POSE:[1]-[0]-[-1]-[-1]\n"));
    test::WriteBytes(File(u"motion\\other.txt"),
                     test::Utf16File("_MOTION_FORMAT:[OTHER_FORMAT]\n_POSE:[1]-[0]-[-1]-[-1]\n"));
    test::WriteBytes(File(u"motion\\huge.txt"),
                     test::Utf16File("_MOTION_FORMAT:[POSEDEF_WORD_N]\n"));
    fs::resize_file(File(u"motion\\huge.txt"), 65u << 20);
    AutoDemoScript good;
    good.startupMotion = u"motion\\ok.txt";
    WriteScript(u"good.rsc", good);
    std::string truncated = AutoDemoScriptBytes(AutoDemoScript{
        {}, u"motion\\ok.txt", {}, {{u"motion\\ok.txt", 3}, {u"motion\\ok.txt", 4}}});
    truncated.resize(truncated.size() - 20);  // the last line loses its end
    test::WriteBytes(File(u"cut.rsc"), truncated);
    test::WriteBytes(File(u"nokind.rsc"),
                     test::Utf16File("AUTODEMO_FILE:[1]-[[motion\\ok.txt]]\n"));
    test::WriteBytes(File(u"huge.rsc"), test::Utf16File("SCRIPT:[[AUTODEMO_V1]]\n"));
    fs::resize_file(File(u"huge.rsc"), 17u << 20);
    AutoDemoScript motions;
    motions.entries = {{u"motion\\nohead.txt", 1},
                       {u"motion\\other.txt", 1},
                       {u"motion\\huge.txt", 1},
                       {u"motion\\ok.txt", 1}};
    WriteScript(u"motions.rsc", motions);

    struct Case {
        int kind;
        std::u16string path;
        std::vector<MessageId> messages;
        uint8_t kindByte;
    };
    const Case cases[] = {
        {kScriptAutoDemo, u"absent.rsc", {kMsgScriptNotOpened}, 0},
        {kScriptOperationMap,
         u"good.rsc",
         {kMsgScriptUnsupported},
         0},  // a script where a map should be
        {kScriptAutoDemo, u"nokind.rsc", {kMsgScriptUnsupported}, 0},
        {kScriptAutoDemo, u"huge.rsc", {kMsgScriptNotOpened}, 0},
        {5, u"good.rsc", {kMsgScriptUnsupported}, 0},  // a kind the table cannot have
        {kScriptAutoDemo, u"cut.rsc", {}, 2},
        {kScriptAutoDemo,
         u"motions.rsc",
         {kMsgNoFormat, kMsgMotionNotFound, kMsgMotionUnsupported, kMsgMotionNotFound,
          kMsgMotionNotFound},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path));
        host.ClearMessages();
        program.modeVoice.modeSwitches = {};
        Assign(2, c.kind, c.path);
        RomImageSource source;
        source.settings = program.rom;
        source.withMotions = true;
        source.switches = program.modeVoice.modeSwitches;
        source.projectFolder = project;
        source.axisCount = kAxes;
        const RomImage image = BuildRomImage(program, source);
        EXPECT_EQ(host.messageIds(), c.messages);
        EXPECT_EQ(image.bytes[0x148], c.kindByte);
        EXPECT_EQ(source.switches[2].path.empty(), c.kindByte == 0);
        EXPECT_FALSE(image.overflow);
        if (c.kindByte == 0) continue;
        // The one good motion is stored once and each usable line refers to it.
        ASSERT_EQ(image.motions.size(), 1u);
        const uint32_t a = image.motions[0].address;
        const std::vector<uint8_t>& m = image.bytes;
        const uint32_t script = U24(m, 0x149);
        const std::vector<uint8_t> cut = {0xFB, 0,    uint8_t(a), uint8_t(a >> 8), 0,
                                          0xFD, 0xFB, 3,          uint8_t(a),      uint8_t(a >> 8),
                                          0,    0xFC, 0xFF};
        const std::vector<uint8_t> list = {0xFD, 0xFB, 1,   uint8_t(a), uint8_t(a >> 8),
                                           0,    0xFC, 0xFF};
        const std::vector<uint8_t>& expected = c.path == u"cut.rsc" ? cut : list;
        EXPECT_EQ(std::vector<uint8_t>(m.begin() + script, m.begin() + script + expected.size()),
                  expected);
    }
}

// 256 voices: all absent the area is its table alone; the block may not reach 0x58000 bytes.
TEST_F(RomWriterTest, VoiceAreaBoundaries) {
    RomWriteRequest voicesOnly;
    voicesOnly.writeVoices = true;
    ASSERT_EQ(RunRomWrite(program, voicesOnly), 1);
    std::vector<uint8_t> area = Rom(0x10000, 0x600);
    EXPECT_EQ(U32(area, 0), 256u);
    EXPECT_TRUE(
        std::all_of(area.begin() + 4, area.begin() + 1028, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(area.begin() + 1028, area.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgRomWriteDone});

    // One voice grown to 359,419 bytes makes a block of 360,447: written whole.
    MakeWav(u"voice\\long.wav", 359419);
    program.modeVoice.voices[200] = {u"voice\\long.wav", 1};
    host.ClearMessages();
    ASSERT_EQ(RunRomWrite(program, voicesOnly), 1);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgRomWriteDone});
    area = Rom(0x10000, 1028);
    EXPECT_EQ(U32(area, 4 + 4 * 200), 0x10000u + 1028);
    const std::string wav = test::ReadBytes(File(u"voice\\long.wav"));
    const std::vector<uint8_t> tail = Rom(0x10000 + 1028 + 359419 - 16, 16);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), wav.end() - 16,
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));

    // One byte more is refused before anything is erased; the result is a failure.
    fs::resize_file(File(u"voice\\long.wav"), 359420);
    fs::remove(project / "tavo_map.ini");
    host.ClearMessages();
    const std::vector<uint8_t> before = Rom(0x10000, 0x1000);
    EXPECT_EQ(RunRomWrite(program, voicesOnly), 0);
    ASSERT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgRomVoicesTooLarge, kMsgRomWriteDone}));
    EXPECT_EQ(
        host.messages()[0].text,
        u"指定された音声ファイルの合計サイズが大きすぎます。\r\n音声データの書き込みは行ないません"
        u"\r\n\r\nファイルの合計サイズ\t360448byte\r\nCPUボードの音声データ書き込み領域のサイズ"
        u"\t359424byte\r\n(1024byteのオーバー)");
    EXPECT_EQ(Rom(0x10000, 0x1000), before);
    EXPECT_FALSE(fs::exists(project / "tavo_map.ini"));
}

// The start: no board (message 274), another robot's name (message 300), each answered No,
// ends the run before anything is written.
TEST_F(RomWriterTest, RefusedStartWritesNothing) {
    struct Case {
        bool plugged;
        std::vector<MessageId> messages;
    };
    for (const Case& c : {Case{false, {kMsgBoardNotFound}}, Case{true, {kMsgOtherRobotName}}}) {
        host.ClearMessages();
        vb->SetPlugged(c.plugged);
        host.Answer(MsgAnswer::No);
        RomWriteRequest request;
        request.writeSettings = request.writeMotions = true;
        request.checkRobotName = true;
        EXPECT_EQ(RunRomWrite(program, request), 0);
        EXPECT_EQ(host.messageIds(), c.messages);
        EXPECT_EQ(PeekU32(0), 0xFFFFFFFFu);
        EXPECT_FALSE(board().linkBusy.test());
    }
}

// A project may name its settings file outside its folder (a shared project, or a planted
// one): it is written there only when the user says yes.
TEST_F(RomWriterTest, SettingsFileOutsideTheProjectIsWrittenOnlyWhenTheUserAgrees) {
    program.project.romSettingsFile = u"..\\elsewhere.ini";
    const fs::path outside = dir / "elsewhere.ini";
    RomWriteRequest request;
    request.writeSettings = true;
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(static_cast<int>(answer));
        host.ClearMessages();
        host.Answer(answer);
        EXPECT_EQ(RunRomWrite(program, request), 1);
        ASSERT_EQ(host.messageIds(),
                  (std::vector<MessageId>{kMsgWriteOutsideProject, kMsgRomWriteDone}));
        EXPECT_NE(host.messages()[0].text.find(PathToText(outside.lexically_normal())),
                  std::u16string::npos);
        EXPECT_EQ(fs::exists(outside), answer == MsgAnswer::Yes);
    }
    // A file inside the project is written without a question.
    program.project.romSettingsFile = u"sub\\..\\tavo_rom.ini";
    host.ClearMessages();
    EXPECT_EQ(RunRomWrite(program, request), 1);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgRomWriteDone});
    EXPECT_TRUE(fs::exists(project / "tavo_rom.ini"));
}

// Board initialisation: the settings come from the given file (the program takes them), the
// switches stay empty and the board boots with them.
TEST_F(RomWriterTest, SettingsOnlyFromAFileBootsTheBoardWithThem) {
    RomSettings file = program.rom;
    file.masterClock = 2500;
    file.batteryAlarm = 7100;
    file.servoOutputs[2].base = 20000;
    fs::create_directories(dir / "new");
    ASSERT_TRUE(WriteRomSettingsFile(dir / "new" / "tavo_rom.ini", file));
    Assign(0, kScriptAutoDemo, u"anything.rsc");
    const int written =
        RunRomWrite(program, BoardInitialisationRequest(dir / "new" / "tavo_rom.ini", u"NewBot"));
    ASSERT_EQ(written, 1);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgRomWriteDone});
    EXPECT_EQ(program.rom.masterClock, 2500u);
    EXPECT_EQ(PeekU32(0x140), 0u);
    vb->Reset();
    EXPECT_EQ(PeekU32(board::kBasicSettings + 8), 2500u);
    EXPECT_EQ(PeekU16(board::kBasicSettings), 7100);
    EXPECT_EQ(PeekU16(board::ServoRecordAddress(2) + 4), 20000);
    std::vector<uint8_t> name = Peek(PeekU32(board::kNamePointer), 7);
    EXPECT_EQ(std::string(name.begin(), name.end() - 1), "NewBot");
    EXPECT_FALSE(fs::exists(project / "tavo_map.ini"));
}

// A host that does something when a given status text shows; its "中止" is `cancel`.
class HookHost : public test::ScriptedHost {
public:
    void ProgressText(std::u16string_view text) override {
        ScriptedHost::ProgressText(text);
        if (text == at && action) action();
    }
    bool ProgressCancelled() override { return cancel.load(); }
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override {
        if (onMessage) onMessage(id);
        return ScriptedHost::ShowMessageBox(id, text, icon, buttons, owner);
    }
    std::u16string at;
    std::function<void()> action;
    std::function<void(MessageId id)> onMessage;
    std::atomic<bool> cancel{false};
};

class RomWriterHookTest : public RomWriterTest {
protected:
    void SetUp() override {
        RomWriterTest::SetUp();
        tq::TqOptions options;
        options.replyTimeout = 20ms;
        options.sendAttempts = 1;
        other.board.UseLink(std::make_unique<tq::TqLink>(options, vb));
        other.board.pause = [](std::chrono::milliseconds) {};
        other.project = program.project;
        other.sliders = program.sliders;
        other.rom = program.rom;
        request.writeSettings = true;
    }
    // Pressing "中止" when `text` shows; the worker goes on once `handled` says the dialog
    // has acted on it.
    void CancelAt(MessageId text, std::function<bool()> handled) {
        hook.at = std::u16string(other.ResString(text));
        hook.action = [this, handled] {
            hook.cancel = true;
            for (int i = 0; i < 5000 && !handled(); ++i) std::this_thread::sleep_for(1ms);
        };
    }

    HookHost hook;
    Program other{hook, dir.path()};
    RomWriteRequest request;
};

TEST_F(RomWriterHookTest, CancelWhileStartingEndsAtOnceWithoutWriting) {
    CancelAt(kMsgReadingBoard, [this] { return !hook.messageIds().empty(); });
    EXPECT_EQ(RunRomWrite(other, request), 0);
    EXPECT_EQ(hook.messageIds(), std::vector<MessageId>{kMsgStartTimedOut});
    EXPECT_EQ(hook.messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(PeekU32(0), 0xFFFFFFFFu);
    EXPECT_FALSE(other.board.linkBusy.test());
}

TEST_F(RomWriterHookTest, CancelWhileErasingBreaksOffAndSavesNothing) {
    CancelAt(kMsgErasingRom, [this] { return !other.board.writerRunning.load(); });
    const RomWriteOutcome outcome = RunRomWriteWithOutcome(other, request);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(hook.messageIds(), std::vector<MessageId>{kMsgRomWriteAborted});
    EXPECT_EQ(PeekU32(0), 0xFFFFFFFFu);
    EXPECT_FALSE(fs::exists(project / "tavo_rom.ini"));
    EXPECT_FALSE(other.board.writerRunning.load());
    EXPECT_FALSE(other.board.linkBusy.test());
}

// A failed flash step ends its loop only: the later stages run, the settings are saved and
// the write counts, but message 268 asks for it to be done again.
TEST_F(RomWriterHookTest, FailedFlashStepStillSavesAndEndsWith268) {
    other.board.flashStateLimit = 100ms;
    hook.at = std::u16string(other.ResString(kMsgWritingSwitches));
    hook.action = [this] {
        vboard::FaultConfig faults;
        faults.dropChance = 1.0;  // silent from the first page's flash-state clear...
        vb->SetFaults(faults);
    };
    hook.onMessage = [this](MessageId id) {
        if (id == kMsgClearFlashState) vb->SetFaults({});  // ...until that step has failed
    };
    request.writeVoices = true;
    const RomWriteOutcome outcome = RunRomWriteWithOutcome(other, request);
    EXPECT_EQ(outcome.result, 1);
    // ...and callers that must not report it as done learn that it was not.
    EXPECT_TRUE(outcome.stepFailed);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(hook.messageIds(),
              (std::vector<MessageId>{kMsgClearFlashState, kMsgRomWriteAborted}));
    EXPECT_EQ(hook.messages()[0].text, u"Error(Clear flash state)");
    EXPECT_EQ(PeekU32(0), 0xFFFFFFFFu);  // no page of the settings area was programmed
    EXPECT_EQ(PeekU32(0x10000), 256u);   // the voices were
    EXPECT_TRUE(fs::exists(project / "tavo_rom.ini"));
    EXPECT_TRUE(fs::exists(project / "tavo_map.ini"));
}

// A dead flash cell changes one byte of what was programmed: only reading the flash back
// finds it, and the write is then not called a success.
TEST_F(RomWriterTest, ReadBackCatchesADeadFlashCell) {
    vboard::FaultConfig faults;
    faults.deadCell = 0x000001;  // the header word 0x100 has 0x01 there
    vb->SetFaults(faults);
    RomWriteRequest request;
    request.writeSettings = request.writeMotions = true;
    RunRomWrite(program, request);
    ASSERT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgVerifyDiffers, kMsgRomWriteAborted}));
    const std::u16string text = host.messages()[0].text;
    EXPECT_NE(text.find(u"0x000001"), std::u16string::npos) << ToUtf8(text);
    EXPECT_NE(text.find(u": 1"), std::u16string::npos) << ToUtf8(text);

    // Without the fault the same write reads back equal.
    host.ClearMessages();
    vb->SetFaults({});
    RunRomWrite(program, request);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgRomWriteDone}));
}

// The mode-switch dialog's comparison: nothing differs right after a write; a changed loop
// count shows as its mode switch, and a changed motion as that motion.
TEST_F(RomWriterTest, CompareTellsWhatAWriteWouldChange) {
    WriteMotion(u"motion\\a.txt", Sequential(3, 100));
    AutoDemoScript script;
    script.entries = {{u"motion\\a.txt", 2}};
    WriteScript(u"demo.rsc", script);
    Assign(0, kScriptAutoDemo, u"demo.rsc");
    RomWriteRequest request;
    request.writeSettings = request.writeMotions = request.writeVoices = true;
    ASSERT_EQ(RunRomWrite(program, request), 1);
    host.ClearMessages();

    EXPECT_TRUE(CompareRomWithBoard(program));
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgCompareSame}));

    host.ClearMessages();
    script.entries[0].loops = 3;
    WriteScript(u"demo.rsc", script);
    EXPECT_TRUE(CompareRomWithBoard(program));
    ASSERT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgCompareDiffers}));
    EXPECT_NE(host.messages()[0].text.find(u"mode switch 0"), std::u16string::npos);

    host.ClearMessages();
    script.entries[0].loops = 2;
    WriteScript(u"demo.rsc", script);
    WriteMotion(u"motion\\a.txt", Sequential(3, 200));
    EXPECT_TRUE(CompareRomWithBoard(program));
    ASSERT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgCompareDiffers}));
    const std::u16string text = host.messages()[0].text;
    EXPECT_NE(text.find(u"motion motion\\a.txt"), std::u16string::npos) << ToUtf8(text);
    EXPECT_EQ(text.find(u"\nmode switch"), std::u16string::npos) << ToUtf8(text);
}

}  // namespace
}  // namespace pelvano
