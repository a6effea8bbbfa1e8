#pragma once
// Particle effects: the playing state and clock of the effect, and its emitter. While it
// plays, the emitter sends particles along the object's up axis (spread in a cone) at a
// rate per second and in bursts at set times of the cycle; each particle lives its life
// time, moving at its speed in world space, its size and colour going from their start to
// their end values over its life. A stopped effect emits no more; its particles live out.
// The render backend draws the live particles as quads facing the camera.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class ParticleSystem : public Behaviour {
public:
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
    };
    struct Particle {
        Vector3 position;  // world
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float Progress() const { return lifetime > 0 ? age / lifetime : 1; }
    };

    // The emitter.
    float emissionRate = 10;  // particles per second
    std::vector<Burst> bursts;
    float startLifetime = 1;
    float startSpeed = 1;
    float startSize = 0.2f;
    float endSize = 0.2f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float spreadAngle = 25;  // degrees from the up axis
    int maxParticles = 1000;

    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float SizeOf(const Particle& p) const { return startSize + (endSize - startSize) * p.Progress(); }
    Color ColorOf(const Particle& p) const { return Color::Lerp(startColor, endColor, p.Progress()); }
    // Sends `count` particles at once.
    void Emit(int count);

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
    float emitCarry_ = 0;
    std::vector<Particle> particles_;
    std::uint32_t seed_ = 0x9E3779B9u;
    float Next();  // 0..1, the effect's own sequence
};

}  // namespace engine
