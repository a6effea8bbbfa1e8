/*
 * Ties the 2D collider and rigid body components to proxies and bodies in a shared 2D world. A
 * component keeps a raw pointer with the generation it was made in, and uses the pointer only
 * while that generation is live; until then its setters just store fields, which OnEnable hands
 * over. Transforms are pushed into the world before a step or query, and after a step the awake
 * dynamic bodies write their poses back. Both directions record the last exchanged pose in the
 * component, so only a transform moved by other code counts as a change.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SpriteOutline.h"
#include "engine/render/Renderer.h"

namespace engine {

using physics::FromB2;
using physics::Live;
using physics::ToB2;

namespace {
// Only the turn about z counts in 2D: a transform at 90 degrees gives about 1.571 radians.
float AngleOf(const Transform& t) { return t.rotation().eulerAngles().z * kDeg2Rad; }
}  // namespace

struct PhysicsAccess2D {
    // Uses body_ unchecked, so it is meant for bodies in bodies2d: OnEnable lists a body after
    // creating it, and Release unlists it before destroying it.
    static void SyncBody(RigidBody2D& rb) {
        Transform* t = rb.transform();
        const Vector3 p = t->position();
        const float angle = AngleOf(*t);
        // An unchanged transform must not reset the pose, or it would override where the
        // simulation has the body.
        if (physics::Same(p, rb.position_) && angle == rb.angle_) return;
        rb.body_->SetPose(b2Vec2(p.x, p.y), angle);
        rb.position_ = p;
        rb.angle_ = angle;
    }

    static void SyncCollider(Collider2D& c) {
        Transform* t = c.transform();
        const Vector3 s3 = t->lossyScale();
        const Vector2 scale(s3.x, s3.y);
        // Compared with != so that a NaN in scale_ always counts as a change; OnEnable relies on
        // this.
        if (scale.x != c.scale_.x || scale.y != c.scale_.y) {
            c.scale_ = scale;
            c.proxy_->SetScale(ToB2(scale));
        }
        // Stands before the early returns so that colliders attached to a body get layer changes
        // too.
        c.proxy_->SetLayer(c.sceneObject()->layer());
        // An attached collider is carried by its body; only a static one follows its own
        // transform.
        if (c.proxy_->AttachedBody()) return;
        const Vector3 p = t->position();
        const float angle = AngleOf(*t);
        if (physics::Same(p, c.position_) && angle == c.angle_) return;
        c.proxy_->SetPose(b2Vec2(p.x, p.y), angle);
        c.position_ = p;
        c.angle_ = angle;
    }

    static void WriteBack(RigidBody2D& rb) {
        // Kinematic bodies are led by their transforms, so nothing is copied back from them.
        if (rb.bodyType_ != RigidbodyType2D::Dynamic || rb.body_->IsSleeping()) return;
        Transform* t = rb.transform();
        const b2Vec2 p = rb.body_->Position();
        const Vector3 euler = t->rotation().eulerAngles();
        // The 2D world knows neither depth nor tilt, so z and the x and y angles are kept: a body
        // at (3, 4) on a transform with z = -2 gives (3, 4, -2).
        t->SetPosition(Vector3(p.x, p.y, t->position().z));
        t->SetRotation(Quaternion::Euler(euler.x, euler.y, rb.body_->Angle() * kRad2Deg));
        // Read back from the transform, not taken from the body: the trip through a quaternion
        // drops whole turns and rounds, so a body at 450 degrees can read as 90. Storing the
        // body's own angle would make the next SyncBody see a move and set the pose again.
        rb.position_ = t->position();
        rb.angle_ = AngleOf(*t);
    }

    // Joins the collider to the body, or makes it static when rb is null or has no live body yet.
    static void Attach(Collider2D& c, RigidBody2D* rb) {
        physics::State().world2d.Attach(c.proxy_, rb && rb->Live() ? rb->body_ : nullptr);
        if (!c.proxy_->AttachedBody()) {
            // NaN equals nothing, so SyncCollider cannot take its early return and the now static
            // proxy gets the transform's pose, even if the transform has not moved since the
            // cached one.
            c.position_ = Vector3(std::nanf(""), 0, 0);
            SyncCollider(c);
        }
    }

    // Null before the first enable, after Release, or when the generation is stale. A merely
    // disabled collider still has its proxy, so setters keep reaching it.
    static physics::ColliderProxy2D* Proxy(const Collider2D& c) { return Live(c.generation_) ? c.proxy_ : nullptr; }
};

namespace physics {
void Sync2D(SceneState& s) {
    for (RigidBody2D* rb : s.bodies2d) PhysicsAccess2D::SyncBody(*rb);
    for (Collider2D* c : s.colliders2d) PhysicsAccess2D::SyncCollider(*c);
}

void Step2D(SceneState& s, float dt) {
    s.world2d.Step(dt);
    // Loops over a copy, so that a change to bodies2d while transforms are written cannot
    // invalidate the iterators.
    for (RigidBody2D* rb : std::vector<RigidBody2D*>(s.bodies2d)) PhysicsAccess2D::WriteBack(*rb);
}
}  // namespace physics

// ---- Physics2D ---------------------------------------------------------------------------

Vector2 Physics2D::gravity() { return FromB2(physics::State().world2d.Gravity()); }
void Physics2D::SetGravity(Vector2 g) { physics::State().world2d.SetGravity(ToB2(g)); }

namespace {
RaycastHit2D ToHit(const physics::RayHit2D& h) {
    RaycastHit2D hit;
    // userData was set from a Collider2D pointer in OnEnable, so the cast must name that same
    // type, not a derived one.
    auto* c = static_cast<Collider2D*>(h.collider->userData);
    hit.collider = c;
    hit.transform = c->transform();
    hit.rigidbody = c->attachedRigidbody();
    hit.point = FromB2(h.point);
    hit.normal = FromB2(h.normal);
    hit.distance = h.distance;
    hit.fraction = h.fraction;
    return hit;
}

// Run ahead of the queries so that they see transforms moved since the last step.
void Sync() {
    auto& s = physics::State();
    physics::Sync2D(s);
}
}  // namespace

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    Sync();
    auto found = physics::State().world2d.Raycast(ToB2(origin), ToB2(direction), distance, layerMask);
    // A miss returns a default-constructed hit.
    return found ? ToHit(*found) : RaycastHit2D{};
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
    Sync();
    std::vector<RaycastHit2D> out;
    for (const auto& h : physics::State().world2d.RaycastAll(ToB2(origin), ToB2(direction), distance, layerMask))
        out.push_back(ToHit(h));
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, uint32_t layerMask) {
    Sync();
    physics::ColliderProxy2D* c = physics::State().world2d.OverlapPoint(ToB2(point), layerMask);
    return c ? static_cast<Collider2D*>(c->userData) : nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, uint32_t layerMask) {
    Sync();
    std::vector<Collider2D*> out;
    for (physics::ColliderProxy2D* c : physics::State().world2d.OverlapPointAll(ToB2(point), layerMask))
        out.push_back(static_cast<Collider2D*>(c->userData));
    return out;
}

// ---- Collider2D --------------------------------------------------------------------------

Collider2D::~Collider2D() { Release(); }

// Reuses the proxy that OnDisable left behind, or makes one from the current fields. Scale, layer
// and pose are synced before SetEnabled, so the collider does not become active at an outdated
// place.
void Collider2D::OnEnable() {
    auto& s = physics::State();
    // A pointer from an older generation is dropped without being destroyed, as it must no longer
    // be followed.
    if (!Live(generation_)) proxy_ = nullptr;
    if (!proxy_) {
        proxy_ = s.world2d.CreateCollider(Describe());
        proxy_->userData = this;
        generation_ = physics::Generation();
        // Forces the first SetScale, since Describe gives the shape before scaling.
        scale_ = Vector2(std::nanf(""), 0);
    }
    proxy_->SetTrigger(isTrigger_);
    if (material_) proxy_->SetMaterial({material_->friction, material_->bounciness});
    // A disabled collider is not in colliders2d and misses syncs, so the cached pose is discarded
    // to force a fresh one.
    position_ = Vector3(std::nanf(""), 0, 0);
    PhysicsAccess2D::SyncCollider(*this);
    proxy_->SetEnabled(true);
    // If the body is not enabled yet, the collider stays static for now and RigidBody2D::OnEnable
    // attaches it later; either order of enabling works.
    PhysicsAccess2D::Attach(*this, GetComponent<RigidBody2D>());
    s.colliders2d.push_back(this);
}

// Keeps the proxy for the next OnEnable; only Release destroys it.
void Collider2D::OnDisable() {
    if (!Live(generation_) || !proxy_) return;
    proxy_->SetEnabled(false);
    physics::Unlist(physics::State().colliders2d, this);
}

void Collider2D::OnDestroy() { Release(); }

// Can run twice, from OnDestroy and then the destructor: the second call finds proxy_ null and
// does nothing.
void Collider2D::Release() {
    if (proxy_ && Live(generation_)) {
        auto& s = physics::State();
        physics::Unlist(s.colliders2d, this);
        s.world2d.DestroyCollider(proxy_);
    }
    proxy_ = nullptr;
}

void Collider2D::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    if (auto* p = PhysicsAccess2D::Proxy(*this)) p->SetTrigger(trigger);
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    material_ = std::move(material);
    // Clearing the material sets the defaults, so the old friction and bounciness do not linger.
    if (auto* p = PhysicsAccess2D::Proxy(*this))
        p->SetMaterial(material_ ? physics::Material2D{material_->friction, material_->bounciness} : physics::Material2D{});
}

// Asks the proxy instead of the object's components, so the result is null while the collider has
// no proxy, even beside a RigidBody2D.
RigidBody2D* Collider2D::attachedRigidbody() const {
    auto* p = PhysicsAccess2D::Proxy(*this);
    return p && p->AttachedBody() ? static_cast<RigidBody2D*>(p->AttachedBody()->userData) : nullptr;
}

// Tests through the world's point query and looks for its own proxy among the results; a disabled
// collider contains no point.
bool Collider2D::OverlapPoint(Vector2 point) const {
    auto* p = PhysicsAccess2D::Proxy(*this);
    if (!p || !p->Enabled()) return false;
    Sync();
    for (physics::ColliderProxy2D* c : physics::State().world2d.OverlapPointAll(ToB2(point)))
        if (c == p) return true;
    return false;
}

// Without a proxy there is nothing to update: OnEnable calls Describe when it makes one.
void Collider2D::ShapeChanged() {
    if (auto* p = PhysicsAccess2D::Proxy(*this)) p->SetShape(Describe());
}

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    ShapeChanged();
}
physics::Shape2D BoxCollider2D::Describe() const { return physics::Shape2D::Box(ToB2(size_), ToB2(offset())); }

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}
physics::Shape2D CircleCollider2D::Describe() const { return physics::Shape2D::Circle(radius_, ToB2(offset())); }

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    ShapeChanged();
}
// Returns false and leaves the present points alone if there is no renderer or sprite, or if the
// outline has fewer than 3 points, too few to enclose an area.
bool PolygonCollider2D::ShapeFromSprite() {
    auto* renderer = GetComponent<SpriteRenderer>();
    std::shared_ptr<Sprite> sprite = renderer ? renderer->sprite() : nullptr;
    if (!sprite) return false;
    std::vector<Vector2> outline = TraceOpaqueOutline(*sprite);
    if (outline.size() < 3) return false;
    SetPoints(std::move(outline));
    return true;
}
physics::Shape2D PolygonCollider2D::Describe() const {
    std::vector<b2Vec2> pts;
    pts.reserve(points_.size());
    for (Vector2 v : points_) pts.push_back(ToB2(v));
    return physics::Shape2D::Polygon(std::move(pts), ToB2(offset()));
}

// ---- RigidBody2D -------------------------------------------------------------------------

RigidBody2D::~RigidBody2D() { Release(); }

physics::Body2D* RigidBody2D::Live() const { return physics::Live(generation_) ? body_ : nullptr; }

// Builds a new body from the stored fields on each enable.
void RigidBody2D::OnEnable() {
    auto& s = physics::State();
    body_ = s.world2d.CreateBody();
    generation_ = physics::Generation();
    body_->userData = this;
    body_->SetType(bodyType_ == RigidbodyType2D::Dynamic ? physics::Body2D::Type::Dynamic : physics::Body2D::Type::Kinematic);
    body_->SetMass(mass_);
    body_->SetGravityScale(gravityScale_);
    body_->SetDrag(drag_);
    body_->SetAngularDrag(angularDrag_);
    // Recording the pose that is set below lets the next SyncBody see no change.
    position_ = transform()->position();
    angle_ = AngleOf(*transform());
    body_->SetPose(b2Vec2(position_.x, position_.y), angle_);
    // Takes over colliders enabled before this body, which were static until now.
    for (Collider2D* c : GetComponents<Collider2D>())
        if (PhysicsAccess2D::Proxy(*c)) PhysicsAccess2D::Attach(*c, this);
    s.bodies2d.push_back(this);
}

// Unlike a collider's proxy, the body does not outlive disabling, so its velocity is not carried
// over to the next enable.
void RigidBody2D::OnDisable() { Release(); }
void RigidBody2D::OnDestroy() { Release(); }

void RigidBody2D::Release() {
    if (physics::Body2D* b = Live()) {
        auto& s = physics::State();
        physics::Unlist(s.bodies2d, this);
        // Collected before DestroyBody, while the proxies can still be matched to b; afterwards
        // they become static at their own transforms.
        std::vector<Collider2D*> attached;
        for (Collider2D* c : GetComponents<Collider2D>())
            if (PhysicsAccess2D::Proxy(*c) && c->proxy_->AttachedBody() == b) attached.push_back(c);
        s.world2d.DestroyBody(b);
        body_ = nullptr;
        for (Collider2D* c : attached) PhysicsAccess2D::Attach(*c, nullptr);
    }
    // Also forgets a pointer from a stale generation, which the block above skips.
    body_ = nullptr;
}

void RigidBody2D::SetBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    // Types other than Dynamic are simulated as kinematic.
    if (auto* b = Live())
        b->SetType(type == RigidbodyType2D::Dynamic ? physics::Body2D::Type::Dynamic : physics::Body2D::Type::Kinematic);
}
void RigidBody2D::SetMass(float mass) {
    mass_ = mass;
    if (auto* b = Live()) b->SetMass(mass);
}
void RigidBody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (auto* b = Live()) b->SetGravityScale(scale);
}
void RigidBody2D::SetDrag(float drag) {
    drag_ = drag;
    if (auto* b = Live()) b->SetDrag(drag);
}
void RigidBody2D::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (auto* b = Live()) b->SetAngularDrag(drag);
}
Vector2 RigidBody2D::velocity() const {
    auto* b = Live();
    return b ? FromB2(b->Velocity()) : Vector2::zero();
}
// Velocity is held by the body alone, with no field behind it, so a call without a live body has
// no effect.
void RigidBody2D::SetVelocity(Vector2 v) {
    if (auto* b = Live()) b->SetVelocity(ToB2(v));
}
float RigidBody2D::angularVelocity() const {
    auto* b = Live();
    return b ? b->AngularVelocity() * kRad2Deg : 0.0f;
}
// Degrees here, radians in the body: 180 degrees per second becomes about 3.142.
void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
    if (auto* b = Live()) b->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}
// Gives the body's pose when there is one, so a transform moved since the last sync does not show
// here yet.
Vector2 RigidBody2D::position() const {
    auto* b = Live();
    if (b) return FromB2(b->Position());
    const Vector3 p = transform()->position();
    return Vector2(p.x, p.y);
}
float RigidBody2D::rotation() const {
    auto* b = Live();
    return b ? b->Angle() * kRad2Deg : transform()->rotation().eulerAngles().z;
}
void RigidBody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (auto* b = Live()) b->AddForce(ToB2(force), mode);
}

// ---- fields and registration -------------------------------------------------------------

namespace {
bool SameVector2(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void Collider2D::VisitFields(FieldVisitor& v) {
    physics::VisitVia(v, "isTrigger", isTrigger_, [this](bool t) { SetIsTrigger(t); });
    // The visitor works on a copy, and the setter runs only if the value changed: a visitor that
    // merely reads does not rebuild the shape, while one that writes still reaches the proxy.
    Vector2 offset = offset_;
    v.Field("offset", offset);
    if (!SameVector2(offset, offset_)) SetOffset(offset);
}
void BoxCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    Vector2 size = size_;
    v.Field("size", size);
    if (!SameVector2(size, size_)) SetSize(size);
}
void CircleCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    physics::VisitVia(v, "radius", radius_, [this](float r) { SetRadius(r); });
}
void PolygonCollider2D::VisitFields(FieldVisitor& v) {
    Collider2D::VisitFields(v);
    std::vector<Vector2> points = points_;
    v.Field("points", points);
    // Sizes are compared first because this form of std::equal trusts the second range to be as
    // long: with 5 new points against 4 stored it would read past the end.
    if (points.size() != points_.size() || !std::equal(points.begin(), points.end(), points_.begin(), SameVector2))
        SetPoints(std::move(points));
}
void RigidBody2D::VisitFields(FieldVisitor& v) {
    // Passing the setters along lets edited values reach a live body as well as the fields.
    physics::VisitVia(v, "bodyType", bodyType_, [this](RigidbodyType2D t) { SetBodyType(t); });
    physics::VisitVia(v, "mass", mass_, [this](float m) { SetMass(m); });
    physics::VisitVia(v, "gravityScale", gravityScale_, [this](float g) { SetGravityScale(g); });
    physics::VisitVia(v, "drag", drag_, [this](float d) { SetDrag(d); });
    physics::VisitVia(v, "angularDrag", angularDrag_, [this](float d) { SetAngularDrag(d); });
}

ENGINE_REGISTER_COMPONENT(RigidBody2D);
ENGINE_REGISTER_COMPONENT(BoxCollider2D);
ENGINE_REGISTER_COMPONENT(CircleCollider2D);
ENGINE_REGISTER_COMPONENT(PolygonCollider2D);

}  // namespace engine
