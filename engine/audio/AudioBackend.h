#pragma once
// Where sounds go. A backend is told when a voice starts and stops; it mixes and plays
// them (a device backend) or only writes them down (the null backend, the default here:
// tests assert what sounded through it).
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

struct AudioVoice {
    int id = 0;
    std::string clip;
    float volume = 1;  // after the listener's volume
    bool loop = false;
    bool oneShot = false;
    bool mute = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // `time`: unscaled seconds since start-up.
    virtual void Start(const AudioVoice& voice, const AudioClip& clip, float time) = 0;
    // `ended`: the clip ran out by itself; otherwise it was stopped.
    virtual void Stop(const AudioVoice& voice, float time, bool ended) = 0;
    virtual void Pause(const AudioVoice& voice, bool paused, float time) = 0;
};

struct AudioRecord {
    enum class Kind { Start, Stop, End, Pause, Unpause };
    Kind kind;
    std::string clip;
    float time;
    int voice;
    bool loop;
    bool oneShot;
    bool mute;
    float volume;
};

class NullAudioBackend : public AudioBackend {
public:
    void Start(const AudioVoice& voice, const AudioClip& clip, float time) override;
    void Stop(const AudioVoice& voice, float time, bool ended) override;
    void Pause(const AudioVoice& voice, bool paused, float time) override;

    const std::vector<AudioRecord>& Records() const { return records_; }
    // Names of the clips started, in order (muted ones included).
    std::vector<std::string> Started() const;
    int StartCount(const std::string& clip) const;
    void Clear() { records_.clear(); }

private:
    void Add(AudioRecord::Kind kind, const AudioVoice& voice, float time);
    std::vector<AudioRecord> records_;
};

class Audio {
public:
    // The backend every source talks to; a null backend until another is set.
    static AudioBackend& Backend();
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    // The null backend in use, or none when another backend is set.
    static NullAudioBackend* Recorder();
    static int NextVoiceId();
};

}  // namespace engine
