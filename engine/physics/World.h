#pragma once
// The 3D physics world behind the engine's rigid bodies and colliders, on Bullet.
//
// Plain C++ without scene objects: a `Body` is a rigid body (dynamic or kinematic), a
// `ColliderProxy` is one collider, either attached to a body (it becomes part of the
// body's shape) or standing alone as a static collider. After each `Step` the world lists
// the contact events of that step (trigger enter/stay/exit, collision enter), computed
// from Bullet's contact pairs.
//
// Event rules, as the game expects them:
// - A pair reports only when at least one side is a body; two static colliders never do.
// - A pair is a trigger pair when either side is a trigger: enter on the first step the
//   two overlap, stay on every further step, exit on the first step they no longer do.
// - A solid pair reports collision enter on its first step of contact, and only when one
//   side is a dynamic (not kinematic) body.
// - Disabling or destroying a collider forgets its pairs without an exit; when it is
//   enabled again, the pairs it is in report a fresh enter.
// - Switching a trigger flag keeps the pairs: a pair that stays a trigger pair goes on
//   with stay; a pair that turns from trigger to solid exits and reports collision enter,
//   one that turns from solid to trigger reports trigger enter.
//
// Queries (raycasts, sphere overlaps) see triggers as well as solid colliders, filtered
// by a layer mask; a disabled collider is invisible to them.
//
// Changes reach Bullet at the next step or query: a new body or static collider enters
// the broadphase once, with its real shape and pose, and however many changes a collider
// or body goes through in between, it leaves and re-enters at most once.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

using engine::ForceMode;
using Constraints = engine::RigidbodyConstraints;

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

enum class ShapeKind { Box, Sphere, Capsule, ConvexHull };

// A collider's shape in its object's local space, before the object's scale.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    btVector3 center{0, 0, 0};
    btVector3 size{1, 1, 1};  // box: full edge lengths
    float radius = 0.5f;      // sphere and capsule
    float height = 2.0f;      // capsule: full height, caps included
    int direction = 1;        // capsule axis: 0 x, 1 y, 2 z
    std::vector<btVector3> points;  // convex hull: any points, the hull is computed

    static ShapeDesc Box(btVector3 size, btVector3 center = {0, 0, 0});
    static ShapeDesc Sphere(float radius, btVector3 center = {0, 0, 0});
    static ShapeDesc Capsule(float radius, float height, int direction = 1, btVector3 center = {0, 0, 0});
    static ShapeDesc Hull(std::vector<btVector3> points);
};

struct Material {
    float friction = 0.6f;
    float bounciness = 0.0f;
};

class World;
class Body;

class ColliderProxy {
public:
    uint64_t Serial() const { return serial_; }
    Body* AttachedBody() const { return body_; }
    bool Enabled() const { return enabled_; }
    bool IsTrigger() const { return trigger_; }
    int Layer() const { return layer_; }
    const ShapeDesc& Shape() const { return desc_; }
    const Material& GetMaterial() const { return material_; }
    btVector3 Scale() const { return scale_; }

    void SetEnabled(bool enabled);
    void SetTrigger(bool trigger);
    void SetLayer(int layer);
    void SetMaterial(Material material);
    void SetShape(ShapeDesc desc);
    // The object's world scale; the shape is rebuilt when it changes.
    void SetScale(btVector3 scale);
    // Pose of a static collider (one without a body); ignored while attached.
    void SetPose(const btTransform& pose);
    btTransform Pose() const;

    void* userData = nullptr;
    ~ColliderProxy();

private:
    friend class World;
    friend class Body;
    ColliderProxy(World& world, uint64_t serial, ShapeDesc desc);
    void RebuildChild();
    bool InWorld() const { return object_ && object_->getBroadphaseHandle(); }

    World& world_;
    uint64_t serial_;
    ShapeDesc desc_;
    Material material_;
    btVector3 scale_{1, 1, 1};
    bool enabled_ = true;
    bool trigger_ = false;
    int layer_ = 0;
    Body* body_ = nullptr;
    btTransform staticPose_ = btTransform::getIdentity();
    std::unique_ptr<btCollisionShape> child_;  // the scaled shape, centre excluded
    std::unique_ptr<btCompoundShape> holder_;  // static colliders: centre offset
    std::unique_ptr<btCollisionObject> object_;  // static colliders only
    bool queued_ = false;  // static: to be (re-)inserted or removed at the next flush
};

class Body {
public:
    uint64_t Serial() const { return serial_; }
    float Mass() const { return mass_; }
    float Drag() const { return drag_; }
    float AngularDrag() const { return angularDrag_; }
    bool UseGravity() const { return useGravity_; }
    bool IsKinematic() const { return kinematic_; }
    uint32_t GetConstraints() const { return constraints_; }

    void SetMass(float mass);
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetUseGravity(bool use);
    void SetKinematic(bool kinematic);
    void SetConstraints(uint32_t constraints);

    btVector3 Velocity() const;
    void SetVelocity(const btVector3& v);
    btVector3 AngularVelocity() const;
    void SetAngularVelocity(const btVector3& w);
    void AddForce(const btVector3& f, ForceMode mode = ForceMode::Force);
    void AddTorque(const btVector3& t, ForceMode mode = ForceMode::Force);

    // World pose of the body's origin. Setting it teleports a dynamic body and is the
    // target of a kinematic body for the next step.
    btTransform Pose() const;
    void SetPose(const btTransform& pose);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    const std::vector<ColliderProxy*>& Colliders() const { return colliders_; }

    void* userData = nullptr;
    ~Body();

private:
    friend class World;
    friend class ColliderProxy;
    Body(World& world, uint64_t serial);
    void Configure();
    void Rebuild();
    void ApplyMass();
    void ApplyFactors();
    void ApplyDamping(float dt);
    void Attach(ColliderProxy* c);
    void Detach(ColliderProxy* c);

    World& world_;
    uint64_t serial_;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    uint32_t constraints_ = Constraints::None;
    float dampedFor_ = -1.0f;  // step length the damping was computed for
    btVector3 preStepVelocity_{0, 0, 0};  // velocity as the last step began
    std::vector<ColliderProxy*> colliders_;  // attached, in attach order
    std::vector<ColliderProxy*> children_;   // enabled ones, in compound order
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btSphereShape> placeholder_;  // the shape while no collider is enabled
    std::unique_ptr<btRigidBody> rb_;
    bool inWorld_ = false;
    bool queued_ = false;  // in the world's list of bodies to rebuild
};

enum class ContactKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct ContactPoint {
    btVector3 point;
    btVector3 normal;  // points from b towards a
};

struct ContactEvent {
    ContactKind kind;
    uint64_t a;  // collider serials, a < b
    uint64_t b;
    btVector3 relativeVelocity{0, 0, 0};  // a's velocity relative to b's as the step began (collision enter)
    std::vector<ContactPoint> contacts;   // collision enter
};

struct RayHit {
    ColliderProxy* collider = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    float distance = 0.0f;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void SetGravity(const btVector3& g);
    btVector3 Gravity() const { return gravity_; }

    // The layer collision matrix: all pairs of layers collide until told otherwise.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    Body* CreateBody();
    void DestroyBody(Body* body);  // its colliders become static ones
    ColliderProxy* CreateCollider(ShapeDesc desc);
    void DestroyCollider(ColliderProxy* collider);
    void Attach(ColliderProxy* collider, Body* body);  // nullptr: static

    ColliderProxy* FindCollider(uint64_t serial) const;

    // Advances by dt and fills Events() with what this step produced.
    void Step(float dt);
    const std::vector<ContactEvent>& Events() const { return events_; }

    std::optional<RayHit> Raycast(const btVector3& origin, const btVector3& direction, float maxDistance,
                                  uint32_t layerMask = kAllLayers);
    // Every collider along the ray, nearest first, one hit each.
    std::vector<RayHit> RaycastAll(const btVector3& origin, const btVector3& direction, float maxDistance,
                                   uint32_t layerMask = kAllLayers);
    // Colliders overlapping the sphere, in creation order.
    std::vector<ColliderProxy*> OverlapSphere(const btVector3& center, float radius,
                                              uint32_t layerMask = kAllLayers);

    size_t BodyCount() const { return bodies_.size(); }
    size_t ColliderCount() const { return colliders_.size(); }

private:
    friend class Body;
    friend class ColliderProxy;
    struct Filter;
    struct PairKey {
        uint64_t a, b;
        bool trigger;
        auto operator<=>(const PairKey&) const = default;
    };

    bool ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const;
    bool Visible(const ColliderProxy* c, uint32_t layerMask) const;
    ColliderProxy* ColliderOf(const btCollisionObject* o, int childIndex) const;
    void MarkDirty(Body* body);
    // Queues a static collider to leave and (if enabled and still static) re-enter the
    // broadphase at the next flush.
    void QueueStatic(ColliderProxy* c);
    void InsertStatic(ColliderProxy* c);
    void RemoveNow(ColliderProxy* c);
    // Keeps a shape that Bullet may still point at until the next flush.
    void Retire(std::unique_ptr<btCollisionShape> shape);
    void ForgetPairs(uint64_t serial);
    void Flush();
    void CollectEvents();
    std::vector<RayHit> RayQuery(const btVector3& origin, const btVector3& direction, float maxDistance,
                                 uint32_t layerMask, bool all);

    btVector3 gravity_{0, -9.81f, 0};
    uint32_t matrix_[kLayerCount];
    uint64_t nextSerial_ = 1;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<Filter> filter_;
    std::vector<std::unique_ptr<Body>> bodies_;  // creation order
    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<Body*> dirty_;  // bodies whose shape must be rebuilt before the next step
    std::vector<ColliderProxy*> queuedStatics_;  // static colliders to (re-)insert or remove
    std::vector<std::unique_ptr<btCollisionShape>> retired_;  // released at the end of the next flush
    bool aabbDirty_ = false;
    std::vector<PairKey> pairs_;  // sorted, pairs in contact after the last step
    std::vector<ContactEvent> events_;
};

}  // namespace engine::physics
