#pragma once
// Throws every object of the match table up and sideways, so that the whole table is awake
// for the frames a benchmark times.
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "match/MatchGameController.h"

namespace bench {

inline void ThrowTable(MatchGameController* game) {
    for (auto& o : game->activeObjectsList) {
        if (!o) continue;
        if (auto* body = o->GetComponent<engine::RigidBody>()) {
            body->WakeUp();
            body->SetVelocity({engine::Random::Range(-3.0f, 3.0f), 6, engine::Random::Range(-3.0f, 3.0f)});
        }
    }
}

}  // namespace bench
