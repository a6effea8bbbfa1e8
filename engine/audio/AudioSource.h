#pragma once
// Audio sources and the listener. A source plays its clip (once or looping) and any
// number of overlapping one-shots; every start, stop and natural end goes to the audio
// backend with the clip's name and the unscaled time. Sounds run on the unscaled clock:
// a time scale of 0 does not stop them. Disabling or destroying the source stops it.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Changing the clip does not stop what plays; the next Play uses the new clip.
    void SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    float volume() const { return volume_; }
    void SetVolume(float volume);

    // Restarts the clip from its beginning (nothing without a clip, or while inactive).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays the clip once beside whatever already plays; the source's own clip is untouched.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // The clip or a one-shot is sounding (false while paused).
    bool isPlaying() const;

    void Update() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    struct Playing {
        AudioVoice voice;
        std::shared_ptr<AudioClip> clip;
        float started;   // unscaled time the voice began, moved on by pauses
    };
    void StopVoice(Playing& p);
    void Reap();
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1;
    bool paused_ = false;
    float pausedAt_ = 0;
    std::vector<Playing> voices_;  // the clip's voice (oneShot false) first when present
};

// The ears of the scene; its static volume scales every source started afterwards.
class AudioListener : public Behaviour {
public:
    static float volume();
    static void SetVolume(float volume);
};

}  // namespace engine
