// Firmware update end to end against the virtual board: the image staged from 0x10000, the
// restart, the version the board comes back with, and the ROM content written again.
#include "board/firmware_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/message_ids.h"
#include "base/paths.h"
#include "board/board_fixture.h"
#include "vboard/firmware_image.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::BoardLinkTest;
using namespace std::chrono_literals;

class FirmwareTest : public BoardLinkTest {
protected:
    void Configure(vboard::BoardConfig& config) override { config.restartTime = restartTime; }

    void SetUp() override {
        BoardLinkTest::SetUp();
        board().onlineWanted = false;
        program.project.projectFolder = dir.path();
        program.project.robotName = u"Bot";
        for (SliderDef& d : program.sliders.defs) d.flagsB |= kSliderDisabled;
        program.sliders.defs[0].flagsB = 0;
        program.rom.masterClock = 1000;
    }

    fs::path MakeImage(uint16_t version, uint32_t build, size_t codeSize, bool damaged = false) {
        std::vector<uint8_t> code(codeSize);
        for (size_t k = 0; k < codeSize; ++k) code[k] = static_cast<uint8_t>(k * 13 + 5);
        std::vector<uint8_t> image = vboard::MakeFirmwareImage(version, build, code);
        if (damaged) image.back() ^= 0x40;
        const fs::path file = dir / "firmware.bin";
        test::WriteBytes(file, std::string(image.begin(), image.end()));
        return file;
    }

    std::chrono::milliseconds restartTime{100ms};
};

TEST_F(FirmwareTest, UpdateRestartsTheBoardAndWritesTheRomAgain) {
    const fs::path file = MakeImage(0x0280, 42, 3000);
    host.Answer(MsgAnswer::Yes);
    ASSERT_EQ(FirmwareUpdateCommand(program, file), 1);
    ASSERT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgFirmwareQuestion, kMsgFirmwareDone, kMsgRomWriteDone}));
    EXPECT_EQ(host.messages()[0].text,
              u"現在CPUボードのファームウェアのバージョンはver 1.000 (1)です。\r\n"
              u"CPUボードのファームウェアを書き換えますか？");
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Question);
    EXPECT_NE(host.messages()[1].text.find(u"ver 2.500 (42)"), std::u16string::npos);
    EXPECT_EQ(host.messages()[1].icon, MsgIcon::None);
    EXPECT_EQ(vb->Firmware().version, 0x0280);
    EXPECT_EQ(vb->Firmware().build, 42u);
    EXPECT_EQ(program.rom.firmwareVersion, 0x0280);
    // Both areas the update erased were written again afterwards.
    EXPECT_EQ(PeekU32(0), 0x100u);
    EXPECT_EQ(PeekU32(0x10000), 256u);
    EXPECT_FALSE(board().linkBusy.test());
}

// The board cannot tell us it kept its old firmware, but it comes back unchanged: that is no
// completed update. The settings the update erased are written back, then the failure is
// reported with the version still running.
TEST_F(FirmwareTest, DamagedImageBringsTheOldFirmwareBack) {
    const fs::path file = MakeImage(0x0300, 7, 100, true);
    host.Answer(MsgAnswer::Yes);
    bool keptOld = false;
    EXPECT_EQ(RunFirmwareUpdate(program, file, &keptOld), 1);
    EXPECT_TRUE(keptOld);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgFirmwareQuestion});
    EXPECT_EQ(vb->Firmware().version, 0x0100);

    host.ClearMessages();
    EXPECT_EQ(FirmwareUpdateCommand(program, file), 0);
    ASSERT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgFirmwareQuestion, kMsgRomWriteDone,
                                                         kMsgFirmwareKeptOld}));
    EXPECT_EQ(host.messages()[2].icon, MsgIcon::Error);
    EXPECT_NE(host.messages()[2].text.find(u"ver 1.000 (1)"), std::u16string::npos);
    EXPECT_EQ(PeekU32(0), 0x100u);  // the settings area is back
}

// A one-byte image: blocks 0, 0x8000 and 0x10000 are erased and pages up to 0x10200 written.
TEST_F(FirmwareTest, OneByteImageCoversPagesUpTo0x10200) {
    const fs::path file = dir / "one.bin";
    test::WriteBytes(file, std::string(1, '\x5A'));
    host.Answer(MsgAnswer::Yes);
    EXPECT_EQ(RunFirmwareUpdate(program, file), 1);
    const std::vector<uint8_t> flash = Peek(0, 0x18000);
    EXPECT_EQ(flash[0x10000], 0x5A);
    EXPECT_TRUE(
        std::all_of(flash.begin() + 0x10200, flash.end(), [](uint8_t b) { return b == 0xFF; }));
    // Below 0x10000 the pages got what the library's image held there.
    std::span<uint8_t> image = Image(board());
    EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + 0x10000, image.begin()));
}

class FirmwareAtOnceTest : public FirmwareTest {
protected:
    FirmwareAtOnceTest() { restartTime = 0ms; }
};

// A board that answers at the first attempt never went away: it did not take the image.
TEST_F(FirmwareAtOnceTest, BoardAnsweringAtOnceIsAFailure) {
    host.Answer(MsgAnswer::Yes);
    EXPECT_EQ(FirmwareUpdateCommand(program, MakeImage(0x0200, 2, 64)), 0);
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgFirmwareQuestion, kMsgFirmwareFailed}));
    EXPECT_EQ(host.messages()[1].icon, MsgIcon::Error);
}

// Declining, cancelling the file dialog or a file that cannot be read ends the run before
// anything is erased.
TEST_F(FirmwareTest, NothingIsErasedWithoutAUsableImage) {
    test::WriteBytes(dir / "empty.bin", "");
    struct Case {
        MsgAnswer answer;
        std::optional<fs::path> chosen;  // what the open dialog gives
        std::vector<MessageId> messages;
    };
    const Case cases[] = {
        {MsgAnswer::No, std::nullopt, {kMsgFirmwareQuestion}},
        {MsgAnswer::Yes, std::nullopt, {kMsgFirmwareQuestion}},
        {MsgAnswer::Yes, dir / "absent.bin", {kMsgFirmwareQuestion, kMsgFirmwareNotOpened}},
        {MsgAnswer::Yes, dir / "empty.bin", {kMsgFirmwareQuestion, kMsgFirmwareNotOpened}},
    };
    for (const Case& c : cases) {
        host.ClearMessages();
        host.Answer(c.answer);
        if (c.chosen) host.ChooseFile(*c.chosen);
        EXPECT_EQ(RunFirmwareUpdate(program), 0);
        EXPECT_EQ(host.messageIds(), c.messages);
        EXPECT_EQ(PeekU32(0x10000), 0xFFFFFFFFu);
    }
    // The open dialog asks for a .bin in the project folder.
    ASSERT_FALSE(host.fileRequests.empty());
    EXPECT_EQ(host.fileRequests[0].pattern, u"*.bin");
    EXPECT_EQ(host.fileRequests[0].folder, dir.path());
    EXPECT_EQ(host.messages()[1].text,
              u"'" + PathToText(dir / "empty.bin") + u"'\r\nこのファイルは開くことができません");
}

// A host whose "中止" is pressed once the firmware is being written.
class CancellingHost : public test::ScriptedHost {
public:
    void ProgressText(std::u16string_view text) override {
        ScriptedHost::ProgressText(text);
        if (text != cancelAt) return;
        cancel = true;
        for (int i = 0; i < 5000 && writerRunning && writerRunning->load(); ++i) {
            std::this_thread::sleep_for(1ms);
        }
    }
    bool ProgressCancelled() override { return cancel.load(); }
    std::u16string cancelAt;
    std::atomic<bool>* writerRunning = nullptr;
    std::atomic<bool> cancel{false};
};

TEST_F(FirmwareTest, CancelSkipsTheRestartSilently) {
    CancellingHost cancelling;
    Program other(cancelling, dir.path());
    tq::TqOptions options;
    options.replyTimeout = 20ms;
    other.board.UseLink(std::make_unique<tq::TqLink>(options, vb));
    cancelling.cancelAt = std::u16string(other.ResString(kMsgFirmwareWriting));
    cancelling.writerRunning = &other.board.writerRunning;
    cancelling.Answer(MsgAnswer::Yes);
    EXPECT_EQ(FirmwareUpdateCommand(other, MakeImage(0x0200, 9, 40000)), 0);
    EXPECT_EQ(cancelling.messageIds(), std::vector<MessageId>{kMsgFirmwareQuestion});
    EXPECT_TRUE(vb->Running().present);
    EXPECT_EQ(vb->Firmware().version, 0x0100);
    EXPECT_EQ(PeekU32(0x10000), 0xFFFFFFFFu);  // nothing was programmed
}

// The restart wait runs on the wall clock: attempt n is due n + 1 seconds after the start,
// and an open that spent its own time-out shortens the next pause instead of adding to it.
TEST(RestartWait, AttemptsAreDueOnTheWallClock) {
    const auto start = std::chrono::steady_clock::time_point{} + 50s;
    struct Case {
        int attempt;
        std::chrono::milliseconds elapsed;  // since the start, when the pause is asked for
        std::chrono::milliseconds pause;
    };
    const Case cases[] = {
        {0, 0ms, 1000ms},     // the first attempt a second after the restart command
        {1, 1000ms, 1000ms},  // an open that failed at once
        {2, 2600ms, 400ms},   // an open that waited 600 ms for its time-out
        {3, 4200ms, 0ms},     // one that took longer than the interval: at once
        {15, 15999ms, 1ms},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RestartPause(start, c.attempt, start + c.elapsed), c.pause) << c.attempt;
    }
    // Sixteen attempts each taking a 600 ms time-out still end after 16 s.
    auto now = start;
    for (int n = 0; n < kRestartAttempts; ++n) now += RestartPause(start, n, now) + 600ms;
    EXPECT_EQ(now - start, 16600ms);
}

}  // namespace
}  // namespace pelvano
