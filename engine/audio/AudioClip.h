#pragma once
// Audio clips: PCM sound decoded from WAV files (8, 16, 24 or 32-bit integer, 32-bit float).
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    // A silent clip of the length (used by tests and generated sounds).
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
    // None for bytes that are not a WAV file this decoder understands.
    static std::shared_ptr<AudioClip> DecodeWav(std::string name, ByteView bytes);

    int Samples() const { return samplesPerChannel_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    // Seconds.
    float Length() const {
        return frequency_ > 0 ? static_cast<float>(samplesPerChannel_) / static_cast<float>(frequency_) : 0.0f;
    }
    // Interleaved samples in [-1, 1].
    const std::vector<float>& Data() const { return data_; }

    AudioClip(std::string name, int samplesPerChannel, int channels, int frequency, std::vector<float> data);

protected:
    void OnRelease() override { std::vector<float>().swap(data_); }

private:
    int samplesPerChannel_;
    int channels_;
    int frequency_;
    std::vector<float> data_;
};

}  // namespace engine
