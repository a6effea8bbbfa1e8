/*
 * Mixes voices into the float stereo blocks that SDL requests from its own audio thread. Start,
 * Stop and Pause edit the voice list from the caller's side while Mix reads and advances it, so
 * mutex_ guards the list and the frame counter. Open has to fix the device rate before any voice
 * starts, because Start derives each voice's step from it. Voices that run out are removed by Mix
 * itself, without waiting for Stop.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

// On a machine without a sound card the sound library prints lines of its own to stderr
// while it looks for one; they are held back while the device opens, and the client says
// what happened in one warning.
class QuietStderr {
public:
    QuietStderr() {
        // Flushing first lets text already buffered reach the real stderr. The redirection works
        // on the file descriptor, so it silences the whole process, including output from other
        // threads, while this object lives.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        // Flushes while the descriptor still points at /dev/null, so text buffered meanwhile is
        // discarded instead of appearing after the restore.
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(bool run) {
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = b.get();
    std::string failed;
    {
        // The inner block ends before the warning is logged, so stderr is restored by then. The
        // message is kept in a string, which also captures the SDL error before the subsystem is
        // shut down.
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failed = std::string("Audio: no sound device (") + SDL_GetError() + "); no sound";
        } else {
            // Only the frequency may differ from the request; SDL converts format and channels
            // itself, so Mix can rely on float stereo.
            b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (b->device_ == 0) {
                failed = std::string("Audio: the sound device did not open (") + SDL_GetError() + "); no sound";
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!failed.empty()) {
        Log::Warning(failed);
        return nullptr;
    }
    b->frequency_ = have.freq > 0 ? have.freq : 48000;
    // SDL opens devices paused, so no callback arrives until this call.
    if (run) SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_) {
        // Closing the device ends the callbacks, which hold a raw pointer to this object, before
        // the voices and the mutex are destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int len) {
    // SDL gives the length in bytes: 8192 bytes at 8 bytes per stereo frame are 1024 frames.
    static_cast<SdlAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream),
                                             len / static_cast<int>(sizeof(float) * kChannels));
}

void SdlAudioBackend::Start(const AudioVoice& voice, const AudioClip& clip, float) {
    if (clip.IsDestroyed() || clip.Channels() < 1 || clip.Frequency() < 1 || clip.Data().empty()) return;
    // The samples are copied: the clip may be released while its voice still sounds.
    Voice v{voice.id,
            std::make_shared<const std::vector<float>>(clip.Data()),
            clip.Channels(),
            static_cast<double>(clip.Frequency()) / frequency_,
            0.0,
            std::clamp(voice.volume, 0.0f, 1.0f),
            voice.loop,
            voice.mute,
            false};
    // Taken only after the samples are copied, so a long clip does not hold up the audio thread.
    std::lock_guard lock(mutex_);
    voices_.push_back(std::move(v));
}

void SdlAudioBackend::Stop(const AudioVoice& voice, float, bool) {
    std::lock_guard lock(mutex_);
    // Finds nothing when Mix has already removed the voice, which is harmless.
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice.id; });
}

void SdlAudioBackend::Pause(const AudioVoice& voice, bool paused, float) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == voice.id) v.paused = paused;
}

void SdlAudioBackend::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * kChannels);
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        if (v.paused) continue;
        const auto& d = *v.data;
        const auto length = static_cast<double>(d.size() / static_cast<size_t>(v.channels));
        // A muted voice is mixed with zero gain rather than skipped, so its position advances and
        // it ends on time.
        float gain = v.mute ? 0.0f : v.volume;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= length) {
                if (!v.loop) break;
                // Subtracting instead of resetting to 0 keeps the fraction, so the loop does not
                // drift: with length 100, position 100.4 becomes 0.4.
                v.position -= length;
            }
            // Linear interpolation between neighbouring clip frames.
            auto i = static_cast<size_t>(v.position);
            float t = static_cast<float>(v.position - static_cast<double>(i));
            // The last frame blends towards the first when looping, and otherwise with itself,
            // which avoids reading past the end.
            size_t j = i + 1 < static_cast<size_t>(length) ? i + 1 : (v.loop ? 0 : i);
            for (int c = 0; c < kChannels; ++c) {
                // A mono clip feeds its single channel to both outputs; of a clip with more than
                // two channels only the first two are heard.
                int src = std::min(c, v.channels - 1);
                float a = d[i * static_cast<size_t>(v.channels) + static_cast<size_t>(src)];
                float b = d[j * static_cast<size_t>(v.channels) + static_cast<size_t>(src)];
                out[f * kChannels + c] += (a + (b - a) * t) * gain;
            }
            // A 44100 Hz clip on a 48000 Hz device moves 0.91875 clip frames per output frame.
            v.position += v.step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.data->size() / static_cast<size_t>(v.channels));
    });
    // Clamps after all voices are summed: 0.8 and 0.7 add up to 1.5 and come out as 1.
    for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    mixed_ += frames;
}

std::int64_t SdlAudioBackend::framesMixed() const {
    std::lock_guard lock(mutex_);
    return mixed_;
}

int SdlAudioBackend::playingVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

}  // namespace engine
