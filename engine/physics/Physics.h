#pragma once
// 3D physics components: rigid bodies, colliders and the physics queries.
//
// A collider on an object with a RigidBody becomes part of that body's shape; a collider
// without one is static (it follows its transform when moved, but reports contacts only
// against bodies). Colliders on child objects do not join a parent's body: they are
// static colliders of their own.
//
// After each physics step the behaviours of both objects of a pair are told, in this
// order: OnTriggerEnter on the first step two colliders overlap where one is a trigger,
// OnTriggerStay on every further step, OnTriggerExit on the first step they no longer
// overlap; OnCollisionEnter on the first step two solid colliders touch. A pair reports
// only when one of the two has a rigid body (a kinematic one is enough for triggers;
// collisions need a dynamic body).
//
// Within one step, exits come first, then enters and stays. Every behaviour of the object
// hears them, a disabled one too (so that it can switch itself on in response), as long as
// the object is active and both colliders still exist.
//
// Leaving without an exit: when a collider inside a trigger is disabled, destroyed or its
// object is deactivated, neither side hears an exit. The pair is simply forgotten, so that
// enabling it again (even on the very next step) reports a fresh OnTriggerEnter. The game
// relies on this: a released object's collider blinks off and on so that the door it
// already lies in judges it anew. Switching isTrigger keeps the pairs: inside a trigger
// the stays go on; two objects touching turn from a trigger pair (exit) to a solid one
// (OnCollisionEnter), or the other way (OnTriggerEnter).
//
// Transforms and bodies: before each step, a body whose transform was moved by code is
// moved there (a kinematic body follows its transform every step), static colliders follow
// their transforms, and every collider takes its object's layer and world scale. After the
// step, the transforms of moving dynamic bodies take the bodies' poses.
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
class Body;
class ColliderProxy;
struct ShapeDesc;
}  // namespace physics

class RigidBody;
class Mesh;

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // The body this collider is part of, or null for a static collider.
    RigidBody* attachedRigidbody() const;
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& visitor) override;

protected:
    // The shape in the object's local space, before its scale.
    virtual physics::ShapeDesc Describe() const = 0;
    // Derived colliders call this when a field of their shape changes.
    void ShapeChanged();

private:
    friend class RigidBody;
    friend struct PhysicsAccess;
    void Release();

    bool isTrigger_ = false;
    std::shared_ptr<PhysicMaterial> material_;
    physics::ColliderProxy* proxy_ = nullptr;
    uint64_t generation_ = 0;
    Vector3 scale_{1, 1, 1};
    Vector3 position_;
    Quaternion rotation_;
};

class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s);
    void VisitFields(FieldVisitor& visitor) override;

protected:
    physics::ShapeDesc Describe() const override;

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    void VisitFields(FieldVisitor& visitor) override;

protected:
    physics::ShapeDesc Describe() const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    int direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void SetDirection(int d);
    void VisitFields(FieldVisitor& visitor) override;

protected:
    physics::ShapeDesc Describe() const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A convex collider around a mesh's vertices (the convex hull; a non-convex mesh is
// wrapped by its hull as well). Without a mesh of its own it takes the mesh its object's
// MeshFilter shows when it is enabled, as a collider added at run time expects.
class MeshCollider : public Collider {
public:
    bool convex() const { return convex_; }
    void SetConvex(bool convex) { convex_ = convex; }
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    // The mesh's vertices as they are now; later edits of the mesh need another call.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    void SetVertices(std::vector<Vector3> vertices);

    void OnEnable() override;
    void VisitFields(FieldVisitor& visitor) override;

protected:
    physics::ShapeDesc Describe() const override;

private:
    bool convex_ = true;
    std::shared_ptr<Mesh> mesh_;
    std::vector<Vector3> vertices_;
};

class RigidBody : public Behaviour {
public:
    ~RigidBody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t constraints);

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 w);
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    friend class Collider;
    friend struct PhysicsAccess;
    physics::Body* Live() const;
    void Release();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    uint32_t constraints_ = RigidbodyConstraints::None;
    physics::Body* body_ = nullptr;
    uint64_t generation_ = 0;
    Vector3 position_;  // the pose last written to or read from the transform
    Quaternion rotation_;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // from the other collider towards this one
};

// What OnCollisionEnter tells about the other side of a contact.
struct Collision {
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;
    Ref<Transform> transform;
    Ref<SceneObject> sceneObject;
    Vector3 relativeVelocity;  // this object's velocity relative to the other's, as the step began
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Ref<Collider> collider;
    Ref<Transform> transform;
    Ref<RigidBody> rigidbody;
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
};

class Physics {
public:
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr uint32_t IgnoreRaycastLayer = 1u << 2;
    static constexpr uint32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Queries see triggers as well as solid colliders; a ray starting inside a collider
    // does not hit that collider.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        uint32_t layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        uint32_t layerMask = DefaultRaycastLayers);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              uint32_t layerMask = DefaultRaycastLayers);
    // Colliders overlapping the sphere, in the order they were made.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask = AllLayers);

    // One physics step of `dt` seconds (3D and 2D): transforms to bodies, the step, bodies
    // to transforms, then the trigger and collision callbacks. The application calls it in
    // each fixed step.
    static void Simulate(float dt);
    // Hands moved transforms, layers and scales to the physics worlds now.
    static void SyncTransforms();
};

}  // namespace engine
