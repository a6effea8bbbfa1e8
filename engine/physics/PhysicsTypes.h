#pragma once
// Small value types shared by the physics components and the worlds behind them.
#include <cstdint>
#include <string>

namespace engine {

// How AddForce and AddTorque apply their vector.
enum class ForceMode {
    Force = 0,           // over the next step, scaled by the inverse mass
    Impulse = 1,         // at once, scaled by the inverse mass
    VelocityChange = 2,  // at once, mass ignored
    Acceleration = 5,    // over the next step, mass ignored
};

enum class ForceMode2D { Force = 0, Impulse = 1 };

// Freeze flags of a rigid body.
struct RigidbodyConstraints {
    static constexpr uint32_t None = 0;
    static constexpr uint32_t FreezePositionX = 2;
    static constexpr uint32_t FreezePositionY = 4;
    static constexpr uint32_t FreezePositionZ = 8;
    static constexpr uint32_t FreezeRotationX = 16;
    static constexpr uint32_t FreezeRotationY = 32;
    static constexpr uint32_t FreezeRotationZ = 64;
    static constexpr uint32_t FreezePosition = 14;
    static constexpr uint32_t FreezeRotation = 112;
    static constexpr uint32_t FreezeAll = 126;
};

// Surface of a 3D collider. Touching colliders use the average of their values.
struct PhysicMaterial {
    std::string name;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
};

// Surface of a 2D collider.
struct PhysicsMaterial2D {
    std::string name;
    float friction = 0.4f;
    float bounciness = 0.0f;
};

}  // namespace engine
