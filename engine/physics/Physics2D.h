#pragma once
// 2D physics components and queries. Bodies move in the x-y plane and turn about z;
// a collider on an object with a RigidBody2D is part of that body, otherwise it is static.
// The worlds step together in Physics::Simulate; 2D colliders send no callbacks.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace physics {
class Body2D;
class ColliderProxy2D;
struct Shape2D;
}  // namespace physics

class RigidBody2D;

class Collider2D : public Behaviour {
public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);
    RigidBody2D* attachedRigidbody() const;
    // Whether the world point lies inside this collider.
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& visitor) override;

protected:
    virtual physics::Shape2D Describe() const = 0;
    void ShapeChanged();

private:
    friend class RigidBody2D;
    friend struct PhysicsAccess2D;
    void Release();

    bool isTrigger_ = false;
    Vector2 offset_;
    std::shared_ptr<PhysicsMaterial2D> material_;
    physics::ColliderProxy2D* proxy_ = nullptr;
    uint64_t generation_ = 0;
    Vector2 scale_{1, 1};
    Vector3 position_;
    float angle_ = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    void VisitFields(FieldVisitor& visitor) override;

protected:
    physics::Shape2D Describe() const override;

private:
    Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    void VisitFields(FieldVisitor& visitor) override;

protected:
    physics::Shape2D Describe() const override;

private:
    float radius_ = 0.5f;
};

// A polygon from an outline of points in the object's local space; concave outlines work.
class PolygonCollider2D : public Collider2D {
public:
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);
    // Shapes the polygon like the opaque pixels of the sprite on this object's sprite
    // renderer (its traced, simplified outline). False, and the shape kept, without a
    // readable sprite with opaque pixels.
    bool ShapeFromSprite();
    void VisitFields(FieldVisitor& visitor) override;

protected:
    physics::Shape2D Describe() const override;

private:
    std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1 };

class RigidBody2D : public Behaviour {
public:
    ~RigidBody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    float mass() const { return mass_; }
    void SetMass(float mass);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    Vector2 position() const;
    float rotation() const;  // degrees
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    friend class Collider2D;
    friend struct PhysicsAccess2D;
    physics::Body2D* Live() const;
    void Release();

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    physics::Body2D* body_ = nullptr;
    uint64_t generation_ = 0;
    Vector3 position_;
    float angle_ = 0;
};

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Ref<Transform> transform;
    Ref<RigidBody2D> rigidbody;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    explicit operator bool() const { return collider.get() != nullptr; }
};

class Physics2D {
public:
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static Vector2 gravity();
    static void SetGravity(Vector2 g);

    // The nearest hit along the ray, triggers included. A ray that starts inside a
    // collider hits it at distance 0; with a zero direction or distance the ray is a point
    // query and reports the colliders under `origin`.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Infinity,
                                uint32_t layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Infinity,
                                                uint32_t layerMask = DefaultRaycastLayers);
    static Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask = AllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask = AllLayers);
};

}  // namespace engine
