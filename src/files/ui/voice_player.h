// Listening to a voice file (試聴): the file is decoded to PCM and played once on the
// system's audio output, asynchronously; starting another stops the one playing. Without an
// audio output, or with a file that does not decode, a message says so at once.
#pragma once

#include <QByteArray>
#include <QObject>
#include <filesystem>
#include <memory>

class QAudioSink;
class QBuffer;

namespace pelvano {

class Program;
struct DecodedVoice;

class VoicePlayer : public QObject {
    Q_OBJECT
public:
    VoicePlayer(Program& program, QObject* parent = nullptr);
    ~VoicePlayer() override;

    // Plays `file` once; an empty path only stops what plays. False when nothing plays
    // (message 960 without an output device, 961 when the file cannot be decoded).
    bool Play(const std::filesystem::path& file);
    void Stop();
    bool playing() const;

signals:
    void finished();

private:
    Program& program_;
    QByteArray pcm_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace pelvano
