/*
 * Moves and ages the living particles on each update, then lets the cycle's clock decide how many
 * new ones to emit. Play, Stop, Pause and Clear change only the flags, clock and particle list;
 * Update acts on them when it next runs. The playing and paused flags are never set together, and
 * stopped means neither is. Rate emission and bursts both go through Emit, which draws directions
 * from the system's own sequence.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Mathf.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"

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
        // Only a stopped effect rewinds and waits out its delay again; a paused one resumes where
        // it was.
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
        p.emitCarry_ = 0;
        p.particles_.clear();
    });
}

float ParticleSystem::Next() {
    // The unsigned product wraps. The top 24 bits are kept because a float holds them exactly, so
    // the result stays below 1.
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
    Transform* t = transform();
    Vector3 up = t->up(), right = t->right(), forward = t->forward();
    float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    // A full list drops the rest of the request; a negative maxParticles counts as 0.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
        // Tilt leans away from up and turn goes around it: with spread 25, a draw of 0.5 sends the
        // particle 12.5 degrees off the axis.
        float tilt = spread * Next(), turn = 2 * Mathf::PI * Next();
        Vector3 dir = up * std::cos(tilt) + (right * std::cos(turn) + forward * std::sin(turn)) * std::sin(tilt);
        particles_.push_back({t->position(), dir * startSpeed, 0, startLifetime > 0 ? startLifetime : 0.01f});
    }
}

void ParticleSystem::OnEnable() {
    // Each activation starts the effect afresh.
    if (playOnAwake_) {
        // With both flags off, Play takes its restart path even if the effect was playing or
        // paused before.
        playing_ = paused_ = false;
        Play(false);
    }
}

void ParticleSystem::Update() {
    float dt = (unscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed_;
    if (paused_) return;
    // The living particles move on and age, whether or not the effect still emits.
    for (auto& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    if (delayLeft_ > 0) {
        // The delay takes only its share of the step: 0.02 s left in a 0.05 s step leaves 0.03 s
        // for the clock.
        float used = dt < delayLeft_ ? dt : delayLeft_;
        delayLeft_ -= used;
        dt -= used;
    }
    float from = time_;
    time_ += dt;
    // Bursts whose time this step passed (the cycle's start included).
    auto burstsIn = [this](float a, float b, bool withStart) {
        for (const Burst& burst : bursts)
            if ((burst.time > a || (withStart && burst.time >= a)) && burst.time <= b) Emit(burst.count);
    };
    if (dt > 0) {
        burstsIn(from, std::min(time_, duration_), from == 0);
        // Fractions carry over: at 10 per second and 0.016 s steps, the seventh step reaches 1.12,
        // emits one and keeps 0.12.
        emitCarry_ += std::max(0.0f, emissionRate) * dt;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
    }
    if (time_ >= duration_) {
        if (loop_) {
            // A step may span several cycles, so each pass takes one off and fires the new cycle's
            // bursts: with duration 5, 5.2 becomes 0.2.
            while (time_ >= duration_) {
                time_ -= duration_;
                burstsIn(0, std::min(time_, duration_), true);
            }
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
    v.Field("emissionRate", emissionRate);
    // Bursts pass through the visitor as two parallel lists and are rebuilt from them afterwards;
    // a time without a count gets 0.
    std::vector<float> burstTimes, burstCounts;
    for (const Burst& b : bursts) {
        burstTimes.push_back(b.time);
        burstCounts.push_back(static_cast<float>(b.count));
    }
    v.Field("burstTimes", burstTimes);
    v.Field("burstCounts", burstCounts);
    bursts.clear();
    for (std::size_t i = 0; i < burstTimes.size(); ++i)
        bursts.push_back({burstTimes[i], i < burstCounts.size() ? static_cast<int>(burstCounts[i]) : 0});
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("endSize", endSize);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
    v.Field("spreadAngle", spreadAngle);
    v.Field("maxParticles", maxParticles);
}

ENGINE_REGISTER_COMPONENT(ParticleSystem);

}  // namespace engine
