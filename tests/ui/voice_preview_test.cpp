// Listening to a voice (試聴): dialog 149 hands the focused row's file, resolved against the
// project folder, to the player; the player decodes it and plays it once without waiting, or
// says at once that there is no audio output (as on a build machine) or that the file does
// not decode.
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QSignalSpy>

#include "editor_dialog_fixture.h"
#include "files/ui/mode_switch_dialog.h"
#include "files/ui/voice_player.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

class VoicePreviewTest : public QObject {
    Q_OBJECT

private slots:
    void previewPlaysTheFocusedRowsFile() {
        test::EditorProject f;
        fs::create_directories(f.project / "voice");
        test::WriteBytes(f.project / "voice" / "hello.wav", test::PcmWav(2000));
        ModeSwitchDialog dialog(f.program, nullptr);
        dialog.show();
        test::SelectRows(dialog.voiceList(), {2});
        f.host.script.ChooseFile(f.project / "voice" / "hello.wav");
        test::Click(dialog, "assignVoiceButton");
        test::SelectRows(dialog.voiceList(), {2});
        test::Click(dialog, "previewVoiceButton");
        QCOMPARE(f.host.script.soundsPlayed.size(), size_t{1});
        QVERIFY(fs::equivalent(f.host.script.soundsPlayed[0], f.project / "voice" / "hello.wav"));
        QVERIFY(f.Ids().empty());
        f.host.script.defaultAnswer = MsgAnswer::Yes;
    }

    void fileThatDoesNotDecodeIsReported() {
        test::EditorProject f;
        test::WriteBytes(f.project / "noise.wav", std::string(500, '\x7f'));
        VoicePlayer player(f.program);
        QVERIFY(!player.Play(f.project / "noise.wav"));
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgCannotPlay}));
        QVERIFY(f.host.script.messages()[0].text.find(u"noise.wav") != std::u16string::npos);
    }

    // With an output the voice plays once and ends by itself; without one the message
    // comes at once. Either way Play returns without waiting for the sound.
    void playsOnceOrSaysThereIsNoOutput() {
        test::EditorProject f;
        const fs::path voice = f.project / "tone.wav";
        QVERIFY(test::RunTool("sox -n -r 8000 -c 1 -e ms-adpcm '" + voice.string() +
                              "' synth 0.3 sine 440"));
        VoicePlayer player(f.program);
        QSignalSpy finished(&player, &VoicePlayer::finished);
        QElapsedTimer clock;
        clock.start();
        const bool started = player.Play(voice);
        QVERIFY(clock.elapsed() < 2000);
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            QVERIFY(!started);
            QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgNoAudioOutput}));
            return;
        }
        if (!started) {  // an output that refused to start says so too
            QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgNoAudioOutput}));
            return;
        }
        QVERIFY(f.Ids().empty());
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 10000);
        QVERIFY(!player.playing());
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::VoicePreviewTest)
#include "voice_preview_test.moc"
