// Decoding voice files for listening: files made by sox in each form the board takes (and
// IMA ADPCM, which libsndfile also reads) decode to the samples sox itself decodes them to,
// within one step; what is no sound file decodes to nothing.
#include "files/voice_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunTool;

struct SoxForm {
    const char* name;
    const char* options;  // sox's output options
    int channels;
};

class VoiceDecoderTest : public ::testing::TestWithParam<SoxForm> {
protected:
    test::TempDir dir;
};

TEST_P(VoiceDecoderTest, DecodesAsSoxDoesWithinOneStep) {
    const SoxForm& form = GetParam();
    const fs::path source = dir / "source.wav";
    const fs::path voice = dir / "voice.wav";
    const fs::path raw = dir / "sox.raw";
    // Half a second of two tones with a sweep, so that the ADPCM coders have work to do.
    ASSERT_TRUE(RunTool("sox -n -r 11025 -c " + std::to_string(form.channels) + " -b 16 '" +
                        source.string() + "' synth 0.5 sine 300-3000 sine 440 vol 0.7"));
    ASSERT_TRUE(
        RunTool("sox '" + source.string() + "' " + form.options + " '" + voice.string() + "'"));
    ASSERT_TRUE(
        RunTool("sox '" + voice.string() + "' -t raw -e signed -b 16 -L '" + raw.string() + "'"));

    const std::optional<DecodedVoice> decoded = DecodeVoiceFile(voice);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->channels, form.channels);
    EXPECT_EQ(decoded->sampleRate, 11025);
    const std::string expected = ReadBytes(raw);
    ASSERT_EQ(decoded->samples.size(), expected.size() / 2);
    int worst = 0;
    for (size_t i = 0; i < decoded->samples.size(); ++i) {
        const auto sox = static_cast<int16_t>(static_cast<uint8_t>(expected[2 * i]) |
                                              static_cast<uint8_t>(expected[2 * i + 1]) << 8);
        worst = std::max(worst, std::abs(decoded->samples[i] - sox));
    }
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Forms, VoiceDecoderTest,
                         ::testing::Values(SoxForm{"Pcm16", "-e signed -b 16", 1},
                                           SoxForm{"Pcm8", "-e unsigned -b 8", 1},
                                           SoxForm{"Pcm16Stereo", "-e signed -b 16", 2},
                                           SoxForm{"ImaAdpcm", "-e ima-adpcm", 1},
                                           SoxForm{"MsAdpcm", "-e ms-adpcm", 1},
                                           SoxForm{"MsAdpcmStereo", "-e ms-adpcm", 2}),
                         [](const auto& form) { return std::string(form.param.name); });

TEST(VoiceDecoder, WhatIsNoSoundFileDecodesToNothing) {
    EXPECT_FALSE(DecodeVoice(""));
    EXPECT_FALSE(DecodeVoice("RIFF\x10\0\0\0WAVEfmt "));
    EXPECT_FALSE(DecodeVoice(std::string(300, '\x55')));
    // A header with no samples after it.
    std::string empty = "RIFF";
    empty += std::string(
        "\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0",
        40);
    EXPECT_FALSE(DecodeVoice(empty));
    test::TempDir dir;
    EXPECT_FALSE(DecodeVoiceFile(dir / "missing.wav"));
    EXPECT_FALSE(DecodeVoiceFile(dir.path()));
}

}  // namespace
}  // namespace pelvano
