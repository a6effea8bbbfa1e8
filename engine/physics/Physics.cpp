/*
 * Ties collider and rigid body components to a Bullet-based world kept in one lazily made state. A
 * step pushes transforms moved by code into the world, advances it, writes the poses of moving
 * bodies back and then steps the 2D part; contact events go out to behaviours in a separate frame
 * stage. Queries sync the transforms first, so they see moves made since the last step. The
 * components keep the settings and replay them when enabled. Their world pointers count only for
 * the generation that made them: a runtime reset frees the state and raises that number.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Application.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace physics {
namespace {
// Null until first use and again after each reset.
std::unique_ptr<SceneState> g_state;
// A component stamps its handle with this number; after a reset the stamp no longer matches, and
// the stale pointer is left alone.
uint64_t g_generation = 1;
// Declared early because State installs both as frame hooks, while their bodies need the code
// further down.
void StepWorlds(float dt);
void DispatchEvents();
}  // namespace

// Gives the current state, making it on first use and after a reset. Code that must not bring a
// state back, such as a late destructor, asks Live first.
SceneState& State() {
    if (!g_state) {
        // A static, so the reset hook is added once although the state may be made many times.
        static const bool hooked = (Runtime::AddResetHook([] {
                                        g_state.reset();
                                        ++g_generation;
                                    }),
                                    true);
        (void)hooked;
        g_state = std::make_unique<SceneState>();
        // The application drops its hooks on reset; a fresh state installs them again.
        Application::AddFrameHook(FrameStage::PhysicsStep, [](float dt) { StepWorlds(dt); });
        Application::AddFrameHook(FrameStage::PhysicsCallbacks, [](float) { DispatchEvents(); });
    }
    return *g_state;
}

uint64_t Generation() { return g_generation; }
// Only compares and never creates, so tearing components down after a reset does not start a new
// world.
bool Live(uint64_t generation) { return g_state && generation == g_generation; }
}  // namespace physics

using physics::FromBt;
using physics::Live;
using physics::Same;
using physics::ToBt;

// Reaches the private state of the components for the step code below.
struct PhysicsAccess {
    // Pushes the transform's pose into the body only if it differs from the last one seen.
    // WriteBack stores what it wrote, so a difference means that code moved the object; the
    // simulation's own motion is not fed back as a move.
    static void SyncBody(RigidBody& rb) {
        Transform* t = rb.transform();
        const Vector3 p = t->position();
        const Quaternion q = t->rotation();
        if (Same(p, rb.position_) && Same(q, rb.rotation_)) return;
        rb.body_->SetPose(btTransform(ToBt(q), ToBt(p)));
        rb.position_ = p;
        rb.rotation_ = q;
    }

    // Brings scale, layer and, for a static collider, the pose up to date. The layer is passed on
    // each time because no earlier value is kept to compare with.
    static void SyncCollider(Collider& c) {
        Transform* t = c.transform();
        const Vector3 scale = t->lossyScale();
        if (!Same(scale, c.scale_)) {
            c.scale_ = scale;
            c.proxy_->SetScale(ToBt(scale));
        }
        c.proxy_->SetLayer(c.sceneObject()->layer());
        // A collider on a body moves with that body, so its own transform pose is not used.
        if (c.proxy_->AttachedBody()) return;
        const Vector3 p = t->position();
        const Quaternion q = t->rotation();
        if (Same(p, c.position_) && Same(q, c.rotation_)) return;
        c.proxy_->SetPose(btTransform(ToBt(q), ToBt(p)));
        c.position_ = p;
        c.rotation_ = q;
    }

    static void WriteBack(RigidBody& rb) {
        // A kinematic body is led by its transform, not the other way round, and a sleeping one
        // has not moved.
        if (rb.isKinematic_ || rb.body_->IsSleeping()) return;
        const btTransform pose = rb.body_->Pose();
        Transform* t = rb.transform();
        t->SetPosition(FromBt(pose.getOrigin()));
        t->SetRotation(FromBt(pose.getRotation()));
        // What the transform reads back, so that only moves by code count as moves.
        rb.position_ = t->position();
        rb.rotation_ = t->rotation();
    }

    static void Attach(Collider& c, RigidBody* rb) {
        // A missing or dead rigid body detaches the collider and makes it static.
        physics::State().world.Attach(c.proxy_, rb && rb->Live() ? rb->body_ : nullptr);
        if (!c.proxy_->AttachedBody()) {
            c.position_ = Vector3(std::nanf(""), 0, 0);  // static again: take the transform's pose next sync
            SyncCollider(c);
        }
    }

    // Null for a collider without a handle or with one from before a reset. Setters then just
    // store their value, and OnEnable applies it later.
    static physics::ColliderProxy* Proxy(const Collider& c) { return Live(c.generation_) ? c.proxy_ : nullptr; }
};

namespace {

// Events name colliders by serial number, not by pointer, so one destroyed since the step gives
// null instead of a dangling address.
Collider* Resolve(physics::SceneState& s, uint64_t serial) {
    physics::ColliderProxy* p = s.world.FindCollider(serial);
    return p ? static_cast<Collider*>(p->userData) : nullptr;
}

// Calls `fn` on every behaviour of `self`'s object while both colliders live.
template <typename Fn>
void Tell(const Ref<Collider>& self, const Ref<Collider>& other, Fn&& fn) {
    if (!self || !other) return;
    SceneObject* object = self->sceneObject();
    if (!object->activeInHierarchy()) return;
    // The receivers are collected as weak-style references first, because a callback may add or
    // destroy behaviours while the calls go on.
    std::vector<Ref<Behaviour>> receivers;
    for (Behaviour* b : object->GetComponents<Behaviour>()) receivers.emplace_back(b);
    for (const Ref<Behaviour>& b : receivers) {
        // Tested again before each call, since the previous behaviour may have destroyed either
        // collider.
        if (!self || !other) return;
        if (b) fn(*b, *other);
    }
}

// Describes a contact from one side; `other` is the collider on the opposite side. The event's
// velocity and normals are given for its first collider, so the second gets them negated: a normal
// of (0, 1, 0) becomes (0, -1, 0).
Collision CollisionFor(const physics::ContactEvent& e, Collider& other, bool flip) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.transform = other.transform();
    c.sceneObject = other.sceneObject();
    c.relativeVelocity = FromBt(flip ? -e.relativeVelocity : e.relativeVelocity);
    for (const physics::ContactPoint& p : e.contacts)
        c.contacts.push_back({FromBt(p.point), FromBt(flip ? -p.normal : p.normal)});
    return c;
}

void Dispatch(physics::SceneState& s) {
    // A copy, because a callback may simulate again and so change the world's own list.
    const std::vector<physics::ContactEvent> events = s.world.Events();
    for (const physics::ContactEvent& e : events) {
        const Ref<Collider> a = Resolve(s, e.a);
        const Ref<Collider> b = Resolve(s, e.b);
        // If either side is gone since the step, the event is dropped, exits included.
        if (!a || !b) continue;
        switch (e.kind) {
        case physics::ContactKind::TriggerEnter:
            // Both sides are told, the event's first collider before the second. If the first
            // round destroys one of them, the second round does nothing.
            Tell(a, b, [](Behaviour& r, Collider& o) { r.OnTriggerEnter(o); });
            Tell(b, a, [](Behaviour& r, Collider& o) { r.OnTriggerEnter(o); });
            break;
        case physics::ContactKind::TriggerStay:
            Tell(a, b, [](Behaviour& r, Collider& o) { r.OnTriggerStay(o); });
            Tell(b, a, [](Behaviour& r, Collider& o) { r.OnTriggerStay(o); });
            break;
        case physics::ContactKind::TriggerExit:
            Tell(a, b, [](Behaviour& r, Collider& o) { r.OnTriggerExit(o); });
            Tell(b, a, [](Behaviour& r, Collider& o) { r.OnTriggerExit(o); });
            break;
        case physics::ContactKind::CollisionEnter: {
            Collision forA = CollisionFor(e, *b, false);
            Tell(a, b, [&](Behaviour& r, Collider&) { r.OnCollisionEnter(forA); });
            // The callbacks above may have destroyed a collider, and the next line dereferences
            // one.
            if (!a || !b) break;
            Collision forB = CollisionFor(e, *a, true);
            Tell(b, a, [&](Behaviour& r, Collider&) { r.OnCollisionEnter(forB); });
            break;
        }
        }
    }
}

}  // namespace

// ---- Physics -----------------------------------------------------------------------------

Vector3 Physics::gravity() { return FromBt(physics::State().world.Gravity()); }
// Kept in the world, not in a component, so the setting is lost with a runtime reset. The same
// goes for ignored layer pairs.
void Physics::SetGravity(Vector3 g) { physics::State().world.SetGravity(ToBt(g)); }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    physics::State().world.IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return physics::State().world.GetIgnoreLayerCollision(layer1, layer2);
}

// Carries changes made by code into the world: poses of bodies, then scale, layer and static poses
// of colliders, then the 2D part. Without it a query would answer for where things stood at the
// last sync.
void Physics::SyncTransforms() {
    auto& s = physics::State();
    for (RigidBody* rb : s.bodies) PhysicsAccess::SyncBody(*rb);
    for (Collider* c : s.colliders) PhysicsAccess::SyncCollider(*c);
    physics::Sync2D(s);
}

// Steps and delivers the events in one call, for code that drives the simulation itself; the frame
// loop runs the same two halves from separate hooks.
void Physics::Simulate(float dt) {
    physics::StepWorlds(dt);
    physics::DispatchEvents();
}

namespace physics {
namespace {
void StepWorlds(float dt) {
    auto& s = State();
    // Comes before the step, so moves made by code count in it and are not overwritten by the
    // write-back.
    Physics::SyncTransforms();
    s.world.Step(dt);
    // Goes through a copy of the list, so the iteration stays valid if the original changes
    // meanwhile.
    for (RigidBody* rb : std::vector<RigidBody*>(s.bodies)) PhysicsAccess::WriteBack(*rb);
    Step2D(s, dt);
}
void DispatchEvents() { Dispatch(State()); }
}  // namespace
}  // namespace physics

namespace {
// Relies on userData, which Collider::OnEnable sets right after it creates the proxy.
RaycastHit ToHit(const physics::RayHit& h) {
    RaycastHit hit;
    auto* c = static_cast<Collider*>(h.collider->userData);
    hit.collider = c;
    hit.transform = c->transform();
    hit.rigidbody = c->attachedRigidbody();
    hit.point = FromBt(h.point);
    hit.normal = FromBt(h.normal);
    hit.distance = h.distance;
    return hit;
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    SyncTransforms();
    auto found = physics::State().world.Raycast(ToBt(origin), ToBt(direction), maxDistance, layerMask);
    // A miss also overwrites `hit`, with an empty one, so no earlier result remains.
    hit = found ? ToHit(*found) : RaycastHit{};
    return found.has_value();
}

// The hits keep the order in which the world returns them.
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
    SyncTransforms();
    std::vector<RaycastHit> out;
    for (const auto& h : physics::State().world.RaycastAll(ToBt(ray.origin), ToBt(ray.direction), maxDistance, layerMask))
        out.push_back(ToHit(h));
    return out;
}

// The pointers are plain ones and hold only while the colliders exist, so do not keep them across
// frames.
std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask) {
    SyncTransforms();
    std::vector<Collider*> out;
    for (physics::ColliderProxy* p : physics::State().world.OverlapSphere(ToBt(center), radius, layerMask))
        out.push_back(static_cast<Collider*>(p->userData));
    return out;
}

// ---- Collider ----------------------------------------------------------------------------

Collider::~Collider() { Release(); }

// Makes the proxy on the first enable or after a reset, otherwise takes up the one kept while
// disabled. It then applies settings and pose, switches the proxy on and joins the object's rigid
// body.
void Collider::OnEnable() {
    auto& s = physics::State();
    // The old proxy went with the state it belonged to, so the pointer is dropped, not destroyed.
    if (!Live(generation_)) proxy_ = nullptr;
    if (!proxy_) {
        proxy_ = s.world.CreateCollider(Describe());
        proxy_->userData = this;
        generation_ = physics::Generation();
        // NaN equals no number, so the next comparison fails and the scale is pushed for certain.
        scale_ = Vector3(std::nanf(""), 0, 0);
    }
    // SetIsTrigger may have been called before there was a proxy to tell.
    proxy_->SetTrigger(isTrigger_);
    if (material_) proxy_->SetMaterial({material_->dynamicFriction, material_->bounciness});
    // Forces the pose in the same way; the object may have moved while the collider was disabled
    // and out of the sync list.
    position_ = Vector3(std::nanf(""), 0, 0);
    // Done before enabling, so the collider does not enter the world at an outdated place.
    PhysicsAccess::SyncCollider(*this);
    proxy_->SetEnabled(true);
    // Looks only on the collider's own object. If the rigid body is not enabled yet, the collider
    // starts as static and is taken over in RigidBody::OnEnable.
    RigidBody* rb = GetComponent<RigidBody>();
    PhysicsAccess::Attach(*this, rb);
    s.colliders.push_back(this);
}

// Switches the proxy off but keeps it, so enabling again need not rebuild the shape. Off the list,
// it is no longer synced.
void Collider::OnDisable() {
    if (!Live(generation_) || !proxy_) return;
    proxy_->SetEnabled(false);
    physics::Unlist(physics::State().colliders, this);
}

void Collider::OnDestroy() { Release(); }

// Runs from both OnDestroy and the destructor; the second call finds a null pointer and does
// nothing. The world is touched only when the proxy belongs to the current generation.
void Collider::Release() {
    if (proxy_ && Live(generation_)) {
        auto& s = physics::State();
        physics::Unlist(s.colliders, this);
        s.world.DestroyCollider(proxy_);
    }
    proxy_ = nullptr;
}

void Collider::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    if (auto* p = PhysicsAccess::Proxy(*this)) p->SetTrigger(trigger);
}

// Null for a static collider, and for one without a live proxy.
RigidBody* Collider::attachedRigidbody() const {
    auto* p = PhysicsAccess::Proxy(*this);
    return p && p->AttachedBody() ? static_cast<RigidBody*>(p->AttachedBody()->userData) : nullptr;
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) {
    material_ = std::move(material);
    // The two numbers are read out here, so later edits of the shared material reach the proxy
    // only through another call or a new enable. No material means the default values.
    if (auto* p = PhysicsAccess::Proxy(*this))
        p->SetMaterial(material_ ? physics::Material{material_->dynamicFriction, material_->bounciness} : physics::Material{});
}

// The shape setters end here: the whole shape is described anew from the fields and replaced.
// Without a live proxy nothing happens, because OnEnable describes the shape itself.
void Collider::ShapeChanged() {
    if (auto* p = PhysicsAccess::Proxy(*this)) p->SetShape(Describe());
}

void BoxCollider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}
void BoxCollider::SetSize(Vector3 s) {
    size_ = s;
    ShapeChanged();
}
physics::ShapeDesc BoxCollider::Describe() const { return physics::ShapeDesc::Box(ToBt(size_), ToBt(center_)); }

void SphereCollider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
physics::ShapeDesc SphereCollider::Describe() const { return physics::ShapeDesc::Sphere(radius_, ToBt(center_)); }

void CapsuleCollider::SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int d) {
    direction_ = d;
    ShapeChanged();
}
physics::ShapeDesc CapsuleCollider::Describe() const {
    return physics::ShapeDesc::Capsule(radius_, height_, direction_, ToBt(center_));
}

void MeshCollider::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    ShapeChanged();
}
void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // The vertices are copied, so later changes to the mesh do not alter the collider. A null mesh
    // empties them.
    SetVertices(mesh_ ? mesh_->vertices : std::vector<Vector3>{});
}
void MeshCollider::OnEnable() {
    // Falls back to the object's mesh filter only when neither a mesh nor vertices were given. It
    // must come before the base call, which creates the shape from vertices_.
    if (!mesh_ && vertices_.empty())
        if (auto* filter = GetComponent<MeshFilter>()) SetSharedMesh(filter->sharedMesh());
    Collider::OnEnable();
}
// The hull is built from the points alone; the mesh's triangles play no part.
physics::ShapeDesc MeshCollider::Describe() const {
    std::vector<btVector3> points;
    points.reserve(vertices_.size());
    for (Vector3 v : vertices_) points.push_back(ToBt(v));
    return physics::ShapeDesc::Hull(std::move(points));
}

// ---- RigidBody ---------------------------------------------------------------------------

RigidBody::~RigidBody() { Release(); }

// The body if it belongs to the current generation, else null. Methods here go through it and do
// not use body_ directly, which may be stale after a reset.
physics::Body* RigidBody::Live() const { return physics::Live(generation_) ? body_ : nullptr; }

// Makes a new body each time, unlike a collider, which keeps its proxy. Settings are replayed from
// the fields, but velocity has no field and so does not survive a disable.
void RigidBody::OnEnable() {
    auto& s = physics::State();
    body_ = s.world.CreateBody();
    generation_ = physics::Generation();
    body_->userData = this;
    body_->SetMass(mass_);
    body_->SetDrag(drag_);
    body_->SetAngularDrag(angularDrag_);
    body_->SetUseGravity(useGravity_);
    body_->SetKinematic(isKinematic_);
    body_->SetConstraints(constraints_);
    // Remembered along with the pose set below, so the first sync does not take it for a move.
    position_ = transform()->position();
    rotation_ = transform()->rotation();
    body_->SetPose(btTransform(ToBt(rotation_), ToBt(position_)));
    // Takes over colliders that were enabled before this body. Those enabled later attach
    // themselves, so either order gives the same result.
    for (Collider* c : GetComponents<Collider>())
        if (PhysicsAccess::Proxy(*c)) PhysicsAccess::Attach(*c, this);
    s.bodies.push_back(this);
}

void RigidBody::OnDisable() { Release(); }
void RigidBody::OnDestroy() { Release(); }

// Destroys the body and leaves its colliders in the world as static ones. It may be called
// repeatedly, as OnDisable, OnDestroy and the destructor all end here.
void RigidBody::Release() {
    if (physics::Body* b = Live()) {
        auto& s = physics::State();
        physics::Unlist(s.bodies, this);
        // Collected before the body is destroyed, because its collider list goes with it.
        std::vector<Collider*> attached;
        for (physics::ColliderProxy* p : b->Colliders()) attached.push_back(static_cast<Collider*>(p->userData));
        s.world.DestroyBody(b);
        body_ = nullptr;
        // Each collider is detached and takes its pose from its own transform again.
        for (Collider* c : attached) PhysicsAccess::Attach(*c, nullptr);
    }
    // Also reached when the body died with a reset; only the pointer is cleared then.
    body_ = nullptr;
}

// Like the other setters of settings, stores the value first and passes it on if there is a live
// body. The stored value is what OnEnable applies to the next one.
void RigidBody::SetMass(float mass) {
    mass_ = mass;
    if (auto* b = Live()) b->SetMass(mass);
}
void RigidBody::SetDrag(float drag) {
    drag_ = drag;
    if (auto* b = Live()) b->SetDrag(drag);
}
void RigidBody::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (auto* b = Live()) b->SetAngularDrag(drag);
}
void RigidBody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (auto* b = Live()) b->SetUseGravity(use);
}
void RigidBody::SetIsKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    if (auto* b = Live()) b->SetKinematic(kinematic);
}
void RigidBody::SetConstraints(uint32_t constraints) {
    constraints_ = constraints;
    if (auto* b = Live()) b->SetConstraints(constraints);
}

Vector3 RigidBody::velocity() const {
    auto* b = Live();
    return b ? FromBt(b->Velocity()) : Vector3::zero();
}
// Not stored: without a live body the call has no effect, and the getter reports zero.
void RigidBody::SetVelocity(Vector3 v) {
    if (auto* b = Live()) b->SetVelocity(ToBt(v));
}
Vector3 RigidBody::angularVelocity() const {
    auto* b = Live();
    return b ? FromBt(b->AngularVelocity()) : Vector3::zero();
}
void RigidBody::SetAngularVelocity(Vector3 w) {
    if (auto* b = Live()) b->SetAngularVelocity(ToBt(w));
}
// Reads the body's own pose, so a transform just moved by code shows here only after the next
// sync. Without a body the transform answers.
Vector3 RigidBody::position() const {
    auto* b = Live();
    return b ? FromBt(b->Pose().getOrigin()) : transform()->position();
}
Quaternion RigidBody::rotation() const {
    auto* b = Live();
    return b ? FromBt(b->Pose().getRotation()) : transform()->rotation();
}
// Acts on the live body only; a force given while disabled is dropped, not saved up.
void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    if (auto* b = Live()) b->AddForce(ToBt(force), mode);
}
void RigidBody::AddTorque(Vector3 torque, ForceMode mode) {
    if (auto* b = Live()) b->AddTorque(ToBt(torque), mode);
}
void RigidBody::Sleep() {
    if (auto* b = Live()) b->Sleep();
}
void RigidBody::WakeUp() {
    if (auto* b = Live()) b->WakeUp();
}
bool RigidBody::IsSleeping() const {
    auto* b = Live();
    return b && b->IsSleeping();
}

// ---- fields and registration -------------------------------------------------------------


void Collider::VisitFields(FieldVisitor& v) {
    // The new value goes through the setter, not straight into the field, so a live proxy follows
    // it. The other components do the same.
    physics::VisitVia(v, "isTrigger", isTrigger_, [this](bool t) { SetIsTrigger(t); });
}
void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    physics::VisitVia(v, "center", center_, [this](Vector3 c) { SetCenter(c); });
    physics::VisitVia(v, "size", size_, [this](Vector3 s) { SetSize(s); });
}
void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    physics::VisitVia(v, "center", center_, [this](Vector3 c) { SetCenter(c); });
    physics::VisitVia(v, "radius", radius_, [this](float r) { SetRadius(r); });
}
void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    physics::VisitVia(v, "center", center_, [this](Vector3 c) { SetCenter(c); });
    physics::VisitVia(v, "radius", radius_, [this](float r) { SetRadius(r); });
    physics::VisitVia(v, "height", height_, [this](float h) { SetHeight(h); });
    physics::VisitVia(v, "direction", direction_, [this](int d) { SetDirection(d); });
}
void MeshCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v.Field("convex", convex_);
    // The visitor works on a copy, so a change can be noticed and sent through SetVertices.
    // Unchanged vertices skip the rebuilding of the hull.
    std::vector<Vector3> vertices = vertices_;
    v.Field("vertices", vertices);
    // The sizes are compared first because std::equal reads as many elements from the second list
    // as the first one has.
    if (vertices.size() != vertices_.size() ||
        !std::equal(vertices.begin(), vertices.end(), vertices_.begin(), [](Vector3 a, Vector3 b) { return Same(a, b); }))
        SetVertices(std::move(vertices));
}
void RigidBody::VisitFields(FieldVisitor& v) {
    physics::VisitVia(v, "mass", mass_, [this](float m) { SetMass(m); });
    physics::VisitVia(v, "drag", drag_, [this](float d) { SetDrag(d); });
    physics::VisitVia(v, "angularDrag", angularDrag_, [this](float d) { SetAngularDrag(d); });
    physics::VisitVia(v, "useGravity", useGravity_, [this](bool g) { SetUseGravity(g); });
    physics::VisitVia(v, "isKinematic", isKinematic_, [this](bool k) { SetIsKinematic(k); });
    // Visited as an int and cast back afterwards; the setter runs only when the bits have changed.
    int constraints = static_cast<int>(constraints_);
    v.Field("constraints", constraints);
    if (static_cast<uint32_t>(constraints) != constraints_) SetConstraints(static_cast<uint32_t>(constraints));
}

ENGINE_REGISTER_COMPONENT(RigidBody);
ENGINE_REGISTER_COMPONENT(BoxCollider);
ENGINE_REGISTER_COMPONENT(SphereCollider);
ENGINE_REGISTER_COMPONENT(CapsuleCollider);
ENGINE_REGISTER_COMPONENT(MeshCollider);

}  // namespace engine
