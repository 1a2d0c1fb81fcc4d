/*
 * Decodes a sound file to interleaved 16-bit samples by letting libsndfile pull its bytes from
 * memory. DecodeVoiceFile loads the file under a size limit and passes the bytes to DecodeVoice,
 * which opens a virtual file over a MemoryReader. The callbacks share that reader through their
 * user pointer. Channel count and rate are checked before the block buffer is sized from them.
 */
#include "files/voice_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <string>

#include "fileio/read_file.h"

namespace pelvano {

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384000;
constexpr sf_count_t kFramesPerRead = 4096;

// libsndfile reads the bytes through these callbacks, so nothing touches the disk twice.
struct MemoryReader {
    std::string_view bytes;
    // Stays between 0 and bytes.size(): Seek refuses targets outside that range, and Read moves on
    // by no more than what is left.
    sf_count_t position = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    sf_count_t target = offset;
    // SEEK_SET passes both tests with the offset itself as target. A target equal to the size is
    // allowed, and the next Read then gives 0.
    if (whence == SEEK_CUR) target = r->position + offset;
    if (whence == SEEK_END) target = size + offset;
    if (target < 0 || target > size) return -1;
    r->position = target;
    return target;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    const sf_count_t n =
        std::clamp<sf_count_t>(size - r->position, 0, std::max<sf_count_t>(count, 0));
    std::copy_n(r->bytes.data() + r->position, n, static_cast<char*>(out));
    r->position += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryReader*>(user)->position; }

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

std::optional<DecodedVoice> DecodeVoice(std::string_view bytes) {
    // Declared before the handle, so it is destroyed after sf_close has run.
    MemoryReader reader{bytes};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &reader));
    if (!file) return std::nullopt;
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 ||
        info.samplerate > kMaxRate) {
        return std::nullopt;
    }
    DecodedVoice voice;
    voice.channels = info.channels;
    voice.sampleRate = info.samplerate;
    // The frame count in the header is not trusted: reading goes on until the data ends.
    std::vector<int16_t> block(static_cast<size_t>(kFramesPerRead * info.channels));
    while (voice.samples.size() < kVoiceDecodeSampleLimit) {
        const sf_count_t frames = sf_readf_short(file.get(), block.data(), kFramesPerRead);
        if (frames <= 0) break;
        const auto channels = static_cast<size_t>(info.channels);
        // Room is counted in whole frames. With 3 channels the limit of 33554432 samples takes
        // 11184810 frames, or 33554430 samples; the next round then has room for 0 frames and the
        // loop ends below.
        const size_t room = (kVoiceDecodeSampleLimit - voice.samples.size()) / channels;
        const size_t samples = std::min(static_cast<size_t>(frames), room) * channels;
        if (samples == 0) break;
        voice.samples.insert(voice.samples.end(), block.begin(), block.begin() + samples);
    }
    if (voice.samples.empty()) return std::nullopt;
    return voice;
}

std::optional<DecodedVoice> DecodeVoiceFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = fileio::ReadFileBytes(file, kVoiceDecodeFileLimit);
    if (!bytes) return std::nullopt;
    return DecodeVoice(*bytes);
}

}  // namespace pelvano
