// Voice files decoded to 16-bit PCM for listening to them on the computer (試聴): linear
// PCM, IMA ADPCM and Microsoft ADPCM WAV files and whatever else libsndfile reads. The
// board's own acceptance test is CheckVoiceHeader; this only turns a file into samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pelvano {

// Voice files larger than this are not read for listening (the board holds 351 KB).
inline constexpr uint64_t kVoiceDecodeFileLimit = 64u << 20;
// Nor are more samples than this decoded from one file, whatever its header claims.
inline constexpr size_t kVoiceDecodeSampleLimit = 32u << 20;

struct DecodedVoice {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved frames
};

// The samples of a file held in memory; nothing when it is no sound file libsndfile reads,
// has no frames, or an unusable channel count or rate.
std::optional<DecodedVoice> DecodeVoice(std::string_view bytes);
// The same for a regular file of at most kVoiceDecodeFileLimit bytes.
std::optional<DecodedVoice> DecodeVoiceFile(const std::filesystem::path& file);

}  // namespace pelvano
