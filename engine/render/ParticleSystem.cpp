#include "engine/render/ParticleSystem.h"

#include "engine/Reflection.h"
#include "engine/Time.h"

namespace engine {

template <typename Fn>
void ParticleSystem::ForTree(bool withChildren, Fn fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (!p.paused_ && !p.playing_) {
            p.time_ = 0;
            p.delayLeft_ = p.startDelay_;
        }
        p.playing_ = true;
        p.paused_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.playing_ = false;
        p.paused_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.playing_) {
            p.playing_ = false;
            p.paused_ = true;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.playing_ = p.paused_ = false;
        p.time_ = 0;
    });
}

void ParticleSystem::OnEnable() {
    // Each activation starts the effect afresh.
    if (playOnAwake_) {
        playing_ = paused_ = false;
        Play(false);
    }
}

void ParticleSystem::Update() {
    if (!playing_) return;
    float dt = (unscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed_;
    if (delayLeft_ > 0) {
        float used = dt < delayLeft_ ? dt : delayLeft_;
        delayLeft_ -= used;
        dt -= used;
    }
    time_ += dt;
    if (time_ >= duration_) {
        if (loop_) {
            while (time_ >= duration_) time_ -= duration_;
        } else {
            time_ = duration_;
            playing_ = false;
        }
    }
}

void ParticleSystem::VisitFields(FieldVisitor& v) {
    v.Field("duration", duration_);
    v.Field("loop", loop_);
    v.Field("playOnAwake", playOnAwake_);
    v.Field("startDelay", startDelay_);
    v.Field("simulationSpeed", speed_);
    v.Field("useUnscaledTime", unscaled_);
}

ENGINE_REGISTER_COMPONENT(ParticleSystem);

}  // namespace engine
