#pragma once
// Particle effects. The stand-in simulates no particles: it keeps the playing state and
// the clock of the effect, so code can play, stop and wait for an effect to end.
#include "engine/Object.h"

namespace engine {

class ParticleSystem : public Behaviour {
public:
    // With `withChildren`, the particle systems below this object as well.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Back to time 0, stopped.
    void Clear(bool withChildren = true);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    // Seconds into the current cycle.
    float time() const { return time_; }

    float duration() const { return duration_; }
    void SetDuration(float seconds) { duration_ = seconds > 0.05f ? seconds : 0.05f; }
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
    float startDelay() const { return startDelay_; }
    void SetStartDelay(float seconds) { startDelay_ = seconds < 0 ? 0 : seconds; }
    float simulationSpeed() const { return speed_; }
    void SetSimulationSpeed(float s) { speed_ = s < 0 ? 0 : s; }
    bool useUnscaledTime() const { return unscaled_; }
    void SetUseUnscaledTime(bool on) { unscaled_ = on; }

    void OnEnable() override;
    void Update() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    template <typename Fn>
    void ForTree(bool withChildren, Fn fn);

    float duration_ = 5;
    bool loop_ = true;
    bool playOnAwake_ = true;
    float startDelay_ = 0;
    float speed_ = 1;
    bool unscaled_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    float delayLeft_ = 0;
};

}  // namespace engine
