#pragma once
// The physics state of the running game: the 3D and 2D worlds and the components that
// live in them. Made on first use; Runtime::Reset throws it away, and components made
// before a reset leave the new state alone (their generation no longer matches).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/physics/World.h"
#include "engine/physics/World2D.h"

namespace engine {
class RigidBody;
class Collider;
class RigidBody2D;
class Collider2D;
}  // namespace engine

namespace engine::physics {

struct SceneState {
    World world;
    World2D world2d;
    // Enabled components, in the order they were enabled.
    std::vector<engine::RigidBody*> bodies;
    std::vector<engine::Collider*> colliders;
    std::vector<engine::RigidBody2D*> bodies2d;
    std::vector<engine::Collider2D*> colliders2d;
};

SceneState& State();
uint64_t Generation();
// Whether something made in `generation` still belongs to the live state.
bool Live(uint64_t generation);

template <typename T>
void Unlist(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.x, v.y); }
inline Vector2 FromB2(const b2Vec2& v) { return Vector2(v.x, v.y); }

// Exact comparisons: the engine's own == forgives small differences, but a transform
// moved by a small step must still reach the body.
inline bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool Same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Visits a copy of a field, so that a changed value goes through its setter (and so
// reaches the world).
template <typename T, typename Set>
void VisitVia(FieldVisitor& v, std::string_view name, const T& current, Set&& set) {
    T value = current;
    v.Field(name, value);
    if (!(value == current)) set(value);
}

// The 2D part of a step; see Physics::Simulate.
void Step2D(SceneState& s, float dt);
void Sync2D(SceneState& s);

}  // namespace engine::physics
