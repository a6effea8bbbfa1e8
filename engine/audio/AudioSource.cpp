/*
 * Tracks which voices of a source are sounding by comparing the unscaled clock with each voice's
 * start time, and reports every change to the current backend. Play and PlayOneShot add voices,
 * Update reaps those whose clip has run out, and Stop or disabling drops them all. The backend
 * never reports back, so the end of a clip is worked out here from its length alone.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <mutex>

#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace engine {
namespace {

float& listenerVolume() {
    static float v = 1;
    static std::once_flag hook;
    // Restores full volume on a runtime reset, so a value set in one run does not carry into the
    // next.
    std::call_once(hook, [] { Runtime::AddResetHook([] { listenerVolume() = 1; }); });
    return v;
}

float Now() { return Time::unscaledTime(); }

}  // namespace

ENGINE_REGISTER_COMPONENT(AudioSource);
ENGINE_REGISTER_COMPONENT(AudioListener);

float AudioListener::volume() { return listenerVolume(); }
void AudioListener::SetVolume(float volume) { listenerVolume() = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::VisitFields(FieldVisitor& v) {
    v.Field("clip", clip_);
    v.Field("loop", loop_);
    v.Field("mute", mute_);
    v.Field("volume", volume_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    for (auto& p : voices_)
        if (!p.voice.oneShot) p.voice.loop = loop;
}

void AudioSource::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::StopVoice(Playing& p) { Audio::Backend().Stop(p.voice, Now(), false); }

void AudioSource::Play() {
    if (!clip_ || !isActiveAndEnabled()) return;
    // At most one voice has oneShot false, so finding the first is enough; it is stopped before
    // its replacement starts.
    auto own = std::find_if(voices_.begin(), voices_.end(), [](const Playing& p) { return !p.voice.oneShot; });
    if (own != voices_.end()) {
        StopVoice(*own);
        voices_.erase(own);
    }
    if (paused_) {
        // Play ends a pause: the one-shots carry on from where they were.
        for (auto& p : voices_) {
            p.started += Now() - pausedAt_;
            Audio::Backend().Pause(p.voice, false, Now());
        }
        paused_ = false;
    }
    // Volume and mute are copied into the voice at this moment, so later SetVolume or SetMute
    // calls affect only voices started after them.
    AudioVoice voice{Audio::NextVoiceId(), clip_->Name(), volume_ * AudioListener::volume(), loop_, false, mute_};
    Audio::Backend().Start(voice, *clip_, Now());
    voices_.insert(voices_.begin(), Playing{voice, clip_, Now()});
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    AudioVoice voice{Audio::NextVoiceId(), clip->Name(), volume_ * volumeScale * AudioListener::volume(), false, true,
                     mute_};
    Audio::Backend().Start(voice, *clip, Now());
    voices_.push_back(Playing{voice, clip, Now()});
    if (paused_) Audio::Backend().Pause(voice, true, Now());
}

void AudioSource::Stop() {
    for (auto& p : voices_) StopVoice(p);
    voices_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    if (paused_ || voices_.empty()) return;
    // Must come before paused_ is set, because Reap does nothing while paused. Voices that already
    // ran out are thus reported as ended rather than paused.
    Reap();
    paused_ = true;
    pausedAt_ = Now();
    for (auto& p : voices_) Audio::Backend().Pause(p.voice, true, Now());
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    for (auto& p : voices_) {
        // Moving the start forward by the length of the pause keeps the elapsed time unchanged:
        // started at 2, paused at 3 and resumed at 7 gives a start of 6, still 1 second in.
        p.started += Now() - pausedAt_;
        Audio::Backend().Pause(p.voice, false, Now());
    }
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    float now = Now();
    // Checks the time itself because finished voices stay in the list until the next Reap.
    for (const auto& p : voices_)
        if (p.voice.loop || now - p.started < p.clip->Length()) return true;
    return false;
}

void AudioSource::Reap() {
    if (paused_) return;
    float now = Now();
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->voice.loop && now - it->started >= it->clip->Length()) {
            // Reports the computed end, not the moment it was noticed: a 0.5 second clip started
            // at 2.0 ends at 2.5 even if this update runs at 2.52.
            Audio::Backend().Stop(it->voice, it->started + it->clip->Length(), true);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioSource::Update() { Reap(); }

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
