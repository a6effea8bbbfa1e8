/*
 * Checks that AudioClip turns WAV bytes built by MakeWav into interleaved float samples, and that
 * malformed or unsupported input gives an empty pointer.
 */
#include <gtest/gtest.h>

#include "WavFile.h"
#include "engine/audio/AudioClip.h"

using namespace engine;

TEST(AudioClip, DecodesWavFormats) {
    struct Case {
        int channels, rate, bits;
        std::vector<int> samples;
        int frames;
        float first;
    };
    // Signed samples are divided by half their range: 16384 / 32768 and 0x400000 / 0x800000 both
    // give 0.5. Eight-bit samples are unsigned around 128, so 255 becomes 127 / 128. Four samples
    // in two channels make two frames.
    const Case cases[] = {
        {2, 44100, 16, {16384, -32768, 0, 0}, 2, 0.5f},
        {1, 8000, 8, {255, 128, 0}, 3, 127 / 128.0f},
        {1, 22050, 24, {0x400000, 0}, 2, 0.5f},
    };
    for (const auto& c : cases) {
        auto clip = AudioClip::DecodeWav("click", MakeWav(c.channels, c.rate, c.bits, c.samples));
        ASSERT_TRUE(clip) << c.bits;
        EXPECT_EQ(clip->Name(), "click");
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Samples(), c.frames);
        EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(c.frames) / c.rate);
        EXPECT_NEAR(clip->Data()[0], c.first, 1e-4f);
    }
    auto stereo = AudioClip::DecodeWav("s", MakeWav(2, 44100, 16, {16384, -32768}));
    EXPECT_FLOAT_EQ(stereo->Data()[1], -1.0f);

    Bytes good = MakeWav(1, 8000, 16, {1, 2, 3, 4});
    // Four 16-bit samples take 8 bytes; cutting 3 leaves 5, which hold two whole samples, and the
    // odd byte is dropped.
    EXPECT_EQ(AudioClip::DecodeWav("cut", Bytes(good.begin(), good.end() - 3))->Samples(), 2) << "short data chunk";
    EXPECT_FALSE(AudioClip::DecodeWav("junk", ToBytes("RIFF....WAVEjunk")));
    EXPECT_FALSE(AudioClip::DecodeWav("adpcm", MakeWav(1, 8000, 4, {1, 2}, 2)));
    // Twelve bytes reach just past the WAVE tag, before the first chunk.
    EXPECT_FALSE(AudioClip::DecodeWav("nofmt", Bytes(good.begin(), good.begin() + 12)));
    EXPECT_FALSE(AudioClip::DecodeWav("empty", {}));
    EXPECT_FLOAT_EQ(AudioClip::Create("gen", 44100, 1, 44100)->Length(), 1.0f);
    EXPECT_FALSE(AudioClip::Create("bad", 10, 0, 44100));
}
