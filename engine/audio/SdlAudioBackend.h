#pragma once
// The sound device backend: mixes the voices the audio sources start (volume, mute,
// loop, pause, one-shots) into an SDL audio device, 32-bit float stereo. A voice starts
// at the next block the device asks for and ends with its clip (unless it loops) or
// when it is stopped. Clips are resampled to the device rate and spread to both channels.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    // Opens the default output device of the SDL audio driver in use (SDL_AUDIODRIVER
    // chooses, e.g. "dummy"); none (a warning) when there is no device. With `run` false the
    // device stays paused and only Mix produces sound (for tests).
    static std::unique_ptr<SdlAudioBackend> Open(bool run = true);
    ~SdlAudioBackend() override;

    void Start(const AudioVoice& voice, const AudioClip& clip, float time) override;
    void Stop(const AudioVoice& voice, float time, bool ended) override;
    void Pause(const AudioVoice& voice, bool paused, float time) override;

    int frequency() const { return frequency_; }
    static constexpr int kChannels = 2;
    // Writes the next `frames` frames of the mix (interleaved stereo) and moves the
    // playing voices on; the device's callback calls it.
    void Mix(float* out, int frames);
    // Frames mixed since the device opened.
    std::int64_t framesMixed() const;
    int playingVoices() const;

private:
    SdlAudioBackend() = default;
    struct Voice {
        int id;
        std::shared_ptr<const std::vector<float>> data;  // interleaved, the clip's channels
        int channels;
        double step;      // clip frames per device frame
        double position;  // in clip frames
        float volume;
        bool loop;
        bool mute;
        bool paused;
    };
    static void Callback(void* self, std::uint8_t* stream, int len);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::int64_t mixed_ = 0;
    std::uint32_t device_ = 0;
    int frequency_ = 48000;
};

}  // namespace engine
