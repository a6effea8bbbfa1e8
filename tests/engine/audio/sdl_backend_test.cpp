/*
 * Checks the sound that SdlAudioBackend actually mixes for an AudioSource, without a sound card.
 * Audio takes ownership of the backend, while the tests keep a raw pointer to call Mix and read
 * its counters. Most tests hold the device paused and pull blocks of 1/50 s by hand, so the peak
 * of a given block is predictable. The last test lets the device run and therefore waits on the
 * counters instead of counting blocks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioBackend.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

// The SDL backend on SDL's dummy driver (no sound card needed), its device held paused so
// the test mixes block by block itself.
class SdlAudioTest : public engine::testing::RuntimeTest {
protected:
    // The driver variable has to be set before Open, because SDL looks at it when it starts its
    // audio. The raw pointer has to be taken before the backend is moved into Audio.
    void SetUp() override {
        RuntimeTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto backend = SdlAudioBackend::Open(false);
        ASSERT_NE(backend, nullptr);
        sdl = backend.get();
        Audio::SetBackend(std::move(backend));
        source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
        // A 0.1 s tone at the device rate: a block of 1/50 s is 1/5 of it.
        int n = sdl->frequency() / 10;
        std::vector<float> samples(static_cast<size_t>(n));
        // One wave takes about 126 samples (2 pi / 0.05), so a block, 882 frames at 44100 Hz for
        // example, holds several whole waves and its peak comes close to 0.5.
        for (int i = 0; i < n; ++i) samples[static_cast<size_t>(i)] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
        tone = std::make_shared<AudioClip>("tone", n, 1, sdl->frequency(), samples);
    }

    // The loudest sample of the next block of 1/50 s.
    float NextBlockPeak() {
        // Mix counts in frames, while the buffer needs room for one float per channel in each
        // frame.
        std::vector<float> out(static_cast<size_t>(sdl->frequency() / 50) * SdlAudioBackend::kChannels);
        sdl->Mix(out.data(), sdl->frequency() / 50);
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::abs(s));
        return peak;
    }

    // Borrowed from Audio, so it is valid only while this backend stays installed.
    SdlAudioBackend* sdl = nullptr;
    AudioSource* source = nullptr;
    std::shared_ptr<AudioClip> tone;
};

TEST_F(SdlAudioTest, ClipSoundsFromItsStartUntilItsEnd) {
    EXPECT_EQ(NextBlockPeak(), 0.0f);
    source->SetClip(tone);
    source->Play();
    for (int block = 0; block < 5; ++block) EXPECT_NEAR(NextBlockPeak(), 0.5f, 0.01f) << "block " << block;
    EXPECT_EQ(NextBlockPeak(), 0.0f) << "the clip has ended";
    EXPECT_EQ(sdl->playingVoices(), 0);
    // One silent block before the start, five of the tone and one after its end make seven. Silent
    // blocks count too.
    EXPECT_EQ(sdl->framesMixed(), 7 * (sdl->frequency() / 50));
}

TEST_F(SdlAudioTest, VolumeMutePauseLoopAndOneShots) {
    struct Case {
        const char* what;
        void (*setup)(AudioSource&, const std::shared_ptr<AudioClip>&);
        float peak;  // of the sixth block (after the clip's own length)
        float firstPeak;
    };
    // The third value belongs to the sixth block, the last one to the first. Half volume turns the
    // 0.5 tone into 0.25, and two one-shots add up to 1.0. Only the loop still sounds in the sixth
    // block.
    const Case cases[] = {
        {"half volume", [](AudioSource& s, const auto& c) { s.SetVolume(0.5f), s.SetClip(c), s.Play(); }, 0, 0.25f},
        {"muted", [](AudioSource& s, const auto& c) { s.SetMute(true), s.SetClip(c), s.Play(); }, 0, 0},
        {"looping", [](AudioSource& s, const auto& c) { s.SetLoop(true), s.SetClip(c), s.Play(); }, 0.5f, 0.5f},
        {"paused", [](AudioSource& s, const auto& c) { s.SetClip(c), s.Play(), s.Pause(); }, 0, 0},
        {"two one-shots", [](AudioSource& s, const auto& c) { s.PlayOneShot(c), s.PlayOneShot(c); }, 0, 1.0f},
    };
    for (const Case& c : cases) {
        c.setup(*source, tone);
        EXPECT_NEAR(NextBlockPeak(), c.firstPeak, 0.01f) << c.what;
        // Four more blocks use up the rest of the 0.1 s clip, so the next one lies wholly past its
        // end.
        for (int block = 1; block < 5; ++block) NextBlockPeak();
        EXPECT_NEAR(NextBlockPeak(), c.peak, 0.01f) << c.what;
        // All cases share one source, so its voices and settings have to be put back before the
        // next case.
        source->Stop();
        source->SetVolume(1);
        source->SetMute(false);
        source->SetLoop(false);
        EXPECT_EQ(NextBlockPeak(), 0.0f) << c.what << ": stopped";
    }
}

// The running device: SDL's audio thread asks for the blocks through the callback, so a
// clip started from the game ends by itself, mixed by the device alone.
TEST(SdlAudioDeviceTest, TheDeviceThreadMixesAStartedClipToItsEnd) {
    // This test does not use the fixture, so it resets the runtime itself at both ends.
    engine::Runtime::Reset();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = SdlAudioBackend::Open(true);
    ASSERT_NE(backend, nullptr);
    SdlAudioBackend* sdl = backend.get();
    Audio::SetBackend(std::move(backend));
    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    int n = sdl->frequency() / 10;
    std::vector<float> samples(static_cast<size_t>(n), 0.25f);
    source->SetClip(std::make_shared<AudioClip>("tone", n, 1, sdl->frequency(), samples));
    // Polls until the condition holds or ten seconds pass. The condition is asked once more at the
    // end, so one met just at the deadline still counts.
    auto waitFor = [&](auto done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    };
    std::int64_t before = sdl->framesMixed();
    // A moving frame counter shows that the audio thread is running before anything is played.
    ASSERT_TRUE(waitFor([&] { return sdl->framesMixed() > before; })) << "the device never asked for sound";
    source->Play();
    // The voice has to be seen first: the count is also zero before the start, so zero alone would
    // not show that the clip played.
    ASSERT_TRUE(waitFor([&] { return sdl->playingVoices() == 1; }));
    ASSERT_TRUE(waitFor([&] { return sdl->playingVoices() == 0; })) << "the clip did not play to its end";
    EXPECT_GE(sdl->framesMixed() - before, n);
    // Audio gives up the backend here, so sdl must not be used from this line on.
    Audio::SetBackend(nullptr);
    engine::Runtime::Reset();
}

}  // namespace
