/*
 * Decodes a voice file to 16-bit samples and plays them once through a QAudioSink, converting them
 * when the device does not take their format. The sink reads from buffer_, which reads from pcm_,
 * so they are built in the reverse of that order and released in this one. Play starts with Stop,
 * so at most one file plays. When playback ends by itself, a queued call cleans up and emits
 * finished; Stop alone does not emit it.
 */
#include "files/ui/voice_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

#include "base/host.h"
#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "files/voice_decoder.h"
#include "shell/program.h"

namespace pelvano {

namespace {


// The samples in the output's own format when it does not take the file's: frames taken at
// the output's rate (nearest frame), channels mapped (mono to all, extra ones dropped).
QByteArray Convert(const DecodedVoice& voice, const QAudioFormat& out) {
    const int channels = std::max(1, out.channelCount());
    const int rate = std::max(1, out.sampleRate());
    const size_t inFrames = voice.samples.size() / static_cast<size_t>(voice.channels);
    // Keeps the duration: 22050 frames at 22050 Hz become 48000 frames at 48000 Hz. Without input
    // frames this is 0, and the loop that uses inFrames - 1 never runs.
    const auto outFrames = static_cast<size_t>(static_cast<double>(inFrames) * rate /
                                               static_cast<double>(voice.sampleRate));
    const bool asFloat = out.sampleFormat() == QAudioFormat::Float;
    const size_t bytes = asFloat ? sizeof(float) : sizeof(int16_t);
    QByteArray pcm(static_cast<qsizetype>(outFrames * channels * bytes), '\0');
    for (size_t f = 0; f < outFrames; ++f) {
        // With those rates, output frame 47999 takes input frame 22049, the last one; the min
        // keeps rounding from going past it.
        const size_t from = std::min(
            inFrames - 1, f * static_cast<size_t>(voice.sampleRate) / static_cast<size_t>(rate));
        for (int c = 0; c < channels; ++c) {
            // An output channel beyond the file's last repeats that last one, so mono reaches them
            // all.
            const int source = std::min(c, voice.channels - 1);
            const int16_t s = voice.samples[from * voice.channels + source];
            char* at = pcm.data() + (f * channels + c) * bytes;
            if (asFloat) {
                // Dividing by 32768 maps -32768 to exactly -1.0 and keeps 32767 just below 1.0.
                const float v = s / 32768.0f;
                std::memcpy(at, &v, sizeof v);
            } else {
                std::memcpy(at, &s, sizeof s);
            }
        }
    }
    return pcm;
}

}  // namespace

VoicePlayer::VoicePlayer(Program& program, QObject* parent) : QObject(parent), program_(program) {}

VoicePlayer::~VoicePlayer() { Stop(); }

bool VoicePlayer::playing() const { return sink_ && sink_->state() == QAudio::ActiveState; }

// Disconnects first, because stopping the sink changes its state and would otherwise queue the
// end-of-playback call. Does nothing audible when nothing plays.
void VoicePlayer::Stop() {
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
    }
    sink_.reset();
    buffer_.reset();
    pcm_.clear();
}

bool VoicePlayer::Play(const std::filesystem::path& file) {
    Stop();
    if (file.empty()) return false;
    std::optional<DecodedVoice> voice = DecodeVoiceFile(file);
    if (!voice) {
        const std::u16string name = PathToText(file.filename());
        ShowMessage(program_, kMsgCannotPlay, MsgIcon::Warning, MsgButtons::Ok,
                    {std::u16string_view(name)}, MsgOwner::Current);
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        ShowMessage(program_, kMsgNoAudioOutput, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(voice->sampleRate);
    format.setChannelCount(voice->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(format)) {
        pcm_ = QByteArray(reinterpret_cast<const char*>(voice->samples.data()),
                          static_cast<qsizetype>(voice->samples.size() * sizeof(int16_t)));
    } else {
        format = device.preferredFormat();
        pcm_ = Convert(*voice, format);
    }
    // The buffer points at pcm_ and does not copy it, so pcm_ must be complete here and stay
    // unchanged until Stop.
    buffer_ = std::make_unique<QBuffer>(&pcm_);
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = sink_.get();
    connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        // Played to its end (or the output went away): once is enough.
        if (state != QAudio::IdleState && state != QAudio::StoppedState) return;
        // Queued, because Stop destroys the sink and must not do so while the sink is still
        // emitting this signal. `sink` is only compared, never dereferenced, since it may be gone
        // by then.
        QMetaObject::invokeMethod(
            this,
            [this, sink] {
                if (sink_.get() != sink) return;  // another file plays by now
                Stop();
                emit finished();
            },
            Qt::QueuedConnection);
    });
    sink_->start(buffer_.get());
    // start returns nothing, so a failure to open the device shows up only in error().
    if (sink_->error() != QAudio::NoError) {
        Stop();
        ShowMessage(program_, kMsgNoAudioOutput, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return false;
    }
    return true;
}

}  // namespace pelvano
