/*
 * Keeps a Bullet world in step with a set of bodies and colliders, and answers ray and sphere
 * queries on it. A collider is either a child of its body's compound shape or a static collision
 * object of its own. Structural changes are queued on the body or the static collider, and Flush
 * applies them before a step or a query reads the world. Step then advances once and turns
 * Bullet's contact manifolds into enter, stay and exit events by comparing them with the pairs of
 * the last step. Serials from one counter fix the order of building, of events and of tied hits.
 */
#include "engine/physics/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btConvexHullComputer.h>

namespace engine::physics {
namespace {

// Tags in btCollisionObject::getUserIndex() telling what the user pointer is.
constexpr int kBodyTag = 1;
// Objects with neither tag, like the probe of OverlapSphere, are not colliders and are skipped
// wherever a tag is checked.
constexpr int kStaticTag = 2;

// Longest ray the world casts; "infinite" rays are cut here.
constexpr float kMaxRayLength = 100000.0f;

// Friction and bounciness of two touching colliders are their averages.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Bakes the scale into the shape's dimensions and floors them at a tiny size, so a zero size or
// scale still gives a shape with volume. The centre is left out here, since Offset applies it.
// Boxes, spheres and capsules ignore the sign of the scale; a hull keeps it, because a negative
// scale must mirror its points.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d, const btVector3& scale) {
    constexpr float kMin = 1e-4f;
    const btVector3 s = scale.absolute();
    switch (d.kind) {
    case ShapeKind::Box: {
        // Bullet takes half extents: size (2, 0, 4) at scale 1 becomes (1, 0.0001, 2) after the
        // floor below.
        btVector3 half = (d.size * s).absolute() * 0.5f;
        half.setMax(btVector3(kMin, kMin, kMin));
        return std::make_unique<btBoxShape>(half);
    }
    case ShapeKind::Sphere:
        // A sphere can't be stretched, so the largest axis scale wins: radius 0.5 at scale (1, 3,
        // 2) gives 1.5.
        return std::make_unique<btSphereShape>(std::max(kMin, d.radius * std::max(s.x(), MaxAbs(s.y(), s.z()))));
    case ShapeKind::Capsule: {
        const int axis = std::clamp(d.direction, 0, 2);
        const float along = s[axis];
        const float across = axis == 0 ? MaxAbs(s.y(), s.z()) : axis == 1 ? MaxAbs(s.x(), s.z()) : MaxAbs(s.x(), s.y());
        const float r = std::max(kMin, d.radius * across);
        // The height counts both end caps, while Bullet wants the length between the cap centres.
        // Radius 0.5 and height 2 give 1; with the radius scaled up to 1 the result is 0, and the
        // capsule is a sphere.
        const float cylinder = std::max(0.0f, d.height * along - 2.0f * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case ShapeKind::ConvexHull: {
        if (d.points.empty()) return std::make_unique<btSphereShape>(kMin);
        std::vector<float> coords;
        coords.reserve(d.points.size() * 3);
        for (const btVector3& p : d.points) {
            coords.push_back(p.x() * scale.x());
            coords.push_back(p.y() * scale.y());
            coords.push_back(p.z() * scale.z());
        }
        // The hull is shrunk by the collision margin so that margin and hull together keep
        // the object's own size.
        btConvexHullComputer hull;
        constexpr float kMargin = 0.02f;
        // The last argument limits the shrinking to a quarter of the distance from the hull's
        // centre to its nearest face. A unit cube shrinks by the full 0.02, but a cube of side
        // 0.08 by only 0.04 * 0.25 = 0.01. The amount really used comes back and becomes the
        // margin; it is negative when no hull is left.
        const float shrunk = hull.compute(coords.data(), 3 * sizeof(float), static_cast<int>(d.points.size()),
                                          kMargin, 0.25f);
        auto shape = std::make_unique<btConvexHullShape>();
        if (shrunk >= 0 && hull.vertices.size() >= 4) {
            // False puts off the bounding box, which is computed once below, after the margin it
            // includes is known.
            for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
            shape->setMargin(std::max(shrunk, 0.001f));
        } else {
            // Flat or degenerate point sets: keep the points, with a thin margin.
            for (size_t i = 0; i < d.points.size(); ++i)
                shape->addPoint(btVector3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]), false);
            shape->setMargin(0.005f);
        }
        shape->recalcLocalAabb();
        return shape;
    }
    }
    return std::make_unique<btSphereShape>(kMin);
}

// Places a child shape inside its compound. The shape has its scale baked in, so the centre needs
// the same scale here: centre (1, 0, 0) at scale (2, 1, 1) sits at (2, 0, 0).
btTransform Offset(const ColliderProxy& c) {
    return btTransform(btQuaternion::getIdentity(), c.Shape().center * c.Scale());
}

}  // namespace

// ---------------------------------------------------------------------------------------
ShapeDesc ShapeDesc::Box(btVector3 size, btVector3 center) {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.size = size;
    d.center = center;
    return d;
}
ShapeDesc ShapeDesc::Sphere(float radius, btVector3 center) {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius;
    d.center = center;
    return d;
}
ShapeDesc ShapeDesc::Capsule(float radius, float height, int direction, btVector3 center) {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    d.center = center;
    return d;
}
ShapeDesc ShapeDesc::Hull(std::vector<btVector3> points) {
    ShapeDesc d;
    d.kind = ShapeKind::ConvexHull;
    d.points = std::move(points);
    return d;
}

// ---------------------------------------------------------------------------------------
struct World::Filter : btOverlapFilterCallback {
    explicit Filter(const World& w) : world(w) {}
    // With this callback installed Bullet no longer compares collision groups and masks; the layer
    // matrix alone decides which pairs are kept. The answer is taken when a pair forms, so a
    // changed layer or matrix needs the objects inserted again.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world.ShouldCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                   static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
    const World& world;
};

// ---------------------------------------------------------------------------------------
ColliderProxy::ColliderProxy(World& world, uint64_t serial, ShapeDesc desc)
    : world_(world), serial_(serial), desc_(std::move(desc)) {
    child_ = MakeShape(desc_, scale_);
}

ColliderProxy::~ColliderProxy() = default;

// Swaps the shape after a change of description or scale. Whoever holds the old shape is queued,
// so that Flush builds a new compound or holder around the new one.
void ColliderProxy::RebuildChild() {
    // The body's compound or the static holder still points at the old shape until the
    // next flush puts the new one in its place.
    world_.Retire(std::move(child_));
    child_ = MakeShape(desc_, scale_);
    if (body_) {
        world_.MarkDirty(body_);
    } else {
        world_.QueueStatic(this);
    }
}

void ColliderProxy::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Dropping the remembered pairs means that disabling gives no exit event, and that a collider
    // enabled again while still overlapping gives a fresh enter.
    world_.ForgetPairs(serial_);
    if (body_) {
        world_.MarkDirty(body_);
    } else {
        world_.QueueStatic(this);
    }
}

// On a body the flag depends on the sibling colliders too, so Configure must decide it again. A
// static collider has an object of its own and is switched in place; one without an object yet
// gets the flag in InsertStatic.
void ColliderProxy::SetTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    if (body_) {
        world_.MarkDirty(body_);
    } else if (object_) {
        object_->setCollisionFlags(trigger ? object_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                           : object_->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
}

void ColliderProxy::SetLayer(int layer) {
    layer = std::clamp(layer, 0, kLayerCount - 1);
    if (layer == layer_) return;
    layer_ = layer;
    // Re-inserting lets the broadphase filter the object's pairs anew.
    if (body_) {
        world_.MarkDirty(body_);
    } else {
        world_.QueueStatic(this);
    }
}

void ColliderProxy::SetMaterial(Material material) {
    material_ = material;
    if (body_) {
        world_.MarkDirty(body_);
    } else if (object_) {
        object_->setFriction(material.friction);
        object_->setRestitution(material.bounciness);
    }
}

void ColliderProxy::SetShape(ShapeDesc desc) {
    desc_ = std::move(desc);
    RebuildChild();
}

void ColliderProxy::SetScale(btVector3 scale) {
    if (scale == scale_) return;
    scale_ = scale;
    RebuildChild();
}

// Moves a static collider at once, with no new insertion. While a body owns the collider the pose
// is merely stored: Pose reports the body's, and leaving the body overwrites the stored one.
void ColliderProxy::SetPose(const btTransform& pose) {
    staticPose_ = pose;
    if (!body_ && object_) {
        object_->setWorldTransform(pose);
        world_.aabbDirty_ = true;
    }
}

btTransform ColliderProxy::Pose() const { return body_ ? body_->Pose() : staticPose_; }

// ---------------------------------------------------------------------------------------
Body::Body(World& world, uint64_t serial) : world_(world), serial_(serial) {
    // A Bullet body needs a shape at every moment. This small sphere stands in while no enabled
    // collider is attached, and also gives such a body an inertia.
    placeholder_ = std::make_unique<btSphereShape>(0.05f);
    btVector3 inertia(0, 0, 0);
    placeholder_->calculateLocalInertia(mass_, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, placeholder_.get(), inertia);
    rb_ = std::make_unique<btRigidBody>(info);
    rb_->setUserIndex(kBodyTag);
    rb_->setUserPointer(this);
    // Each body sets its own gravity in ApplyMass, so the world must not hand it the common value.
    rb_->setFlags(rb_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb_->setSleepingThresholds(0.1f, 0.1f);
    Configure();
    // It enters the world at the next flush, with the colliders and pose it has by then.
    world_.MarkDirty(this);
}

// A body that has not been through a flush was never added to the world. Removal needs the Bullet
// world alive, hence the order in the World destructor.
Body::~Body() {
    if (inWorld_) world_.world_->removeRigidBody(rb_.get());
}

// Builds the compound shape, the collision flags and the surface from the colliders attached now.
// Callers that run it on a body already in the world take the body out first, as Rebuild does.
void Body::Configure() {
    auto compound = std::make_unique<btCompoundShape>(false);
    children_.clear();
    bool allTriggers = true;
    for (ColliderProxy* c : colliders_) {
        if (!c->enabled_) continue;
        // The compound and children_ grow together and skip the same disabled colliders.
        // ColliderOf relies on this: child index i of a contact or ray hit is children_[i].
        compound->addChildShape(Offset(*c), c->child_.get());
        children_.push_back(c);
        allTriggers = allTriggers && c->trigger_;
    }
    // The body must point at the new shape before the next line frees the old compound.
    rb_->setCollisionShape(children_.empty() ? static_cast<btCollisionShape*>(placeholder_.get()) : compound.get());
    compound_ = std::move(compound);

    int flags = rb_->getCollisionFlags() & ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A body whose colliders are all triggers is a trigger; with any solid collider it is solid.
    if (children_.empty() || allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb_->setCollisionFlags(flags);
    if (!children_.empty()) {
        // Bullet keeps one friction and one restitution per body, so the first enabled collider
        // speaks for the rest. ShouldCollide picks the layer the same way.
        rb_->setFriction(children_.front()->material_.friction);
        rb_->setRestitution(children_.front()->material_.bounciness);
    }
    ApplyMass();
}

// Taking the body out and adding it again makes the broadphase drop its pairs and filter them anew
// with the present shape and layer. The pose and the velocities live in the Bullet body and
// outlast this, except that a kinematic body's velocities are cleared.
void Body::Rebuild() {
    if (inWorld_) world_.world_->removeRigidBody(rb_.get());
    Configure();
    world_.world_->addRigidBody(rb_.get());
    inWorld_ = true;
    ApplyMass();  // adding to the world resets gravity and activation
    if (!kinematic_) rb_->activate(true);  // a changed shape must settle again
}

// Brings mass, inertia, gravity and axis locks in line with the settings. Mass comes before
// gravity because Bullet stores gravity as a force made from the mass it has at that time.
void Body::ApplyMass() {
    if (kinematic_) {
        rb_->setMassProps(0, btVector3(0, 0, 0));
        // Bullet works out the motion of a kinematic body only while it is not asleep, so
        // deactivation is turned off.
        rb_->setActivationState(DISABLE_DEACTIVATION);
        rb_->setLinearVelocity(btVector3(0, 0, 0));
        rb_->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = rb_->getCollisionShape();
        // Bullet takes a compound's inertia from its bounding box. A lone collider at the centre
        // can use its own exact formula: a sphere of mass 1 and radius 1 gets 0.4, where the box
        // would give about 0.67.
        if (children_.size() == 1 && children_.front()->desc_.center.isZero()) shape = children_.front()->child_.get();
        shape->calculateLocalInertia(mass_, inertia);
        rb_->setMassProps(mass_, inertia);
        // A plain setActivationState is ignored in this state, so a body that was kinematic has to
        // be forced back to one that can sleep.
        if (rb_->getActivationState() == DISABLE_DEACTIVATION) rb_->forceActivationState(ACTIVE_TAG);
    }
    rb_->updateInertiaTensor();
    rb_->setGravity(useGravity_ && !kinematic_ ? world_.gravity_ : btVector3(0, 0, 0));
    ApplyFactors();
}

// Turns the freeze flags into factors of 0 or 1 per world axis. With just FreezePositionX set the
// linear factor is (0, 1, 1), and a velocity of (3, 2, 0) drops to (0, 2, 0) at once.
void Body::ApplyFactors() {
    const uint32_t c = constraints_;
    const btVector3 linear(c & Constraints::FreezePositionX ? 0 : 1, c & Constraints::FreezePositionY ? 0 : 1,
                           c & Constraints::FreezePositionZ ? 0 : 1);
    const btVector3 angular(c & Constraints::FreezeRotationX ? 0 : 1, c & Constraints::FreezeRotationY ? 0 : 1,
                            c & Constraints::FreezeRotationZ ? 0 : 1);
    rb_->setLinearFactor(linear);
    rb_->setAngularFactor(angular);
    rb_->setLinearVelocity(rb_->getLinearVelocity() * linear);
    rb_->setAngularVelocity(rb_->getAngularVelocity() * angular);
}

void Body::ApplyDamping(float dt) {
    // The power below is worked out again only for a new step length; the drag setters store -1 in
    // dampedFor_ to force it.
    if (dt == dampedFor_ || dt <= 0) return;
    dampedFor_ = dt;
    // Drag removes drag * dt of the velocity per step; Bullet's damping d scales the
    // velocity by (1 - d)^dt, so d = 1 - f^(1/dt) for the per-step factor f.
    auto toDamping = [dt](float drag) {
        // Drag 1 at dt 0.02 gives f = 0.98 and a damping of 1 - 0.98^50, about 0.64; Bullet then
        // scales the velocity by 0.36^0.02, which is 0.98 again. From drag * dt = 1 upwards f is 0
        // and the body stops.
        const float f = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
        return f <= 0 ? 1.0f : 1.0f - std::pow(f, 1.0f / dt);
    };
    rb_->setDamping(toDamping(drag_), toDamping(angularDrag_));
}

// Appends, so the first collider attached and still enabled supplies the body's surface and layer.
// The collider's static object is not handled here; World::Attach queues it.
void Body::Attach(ColliderProxy* c) {
    colliders_.push_back(c);
    c->body_ = this;
    world_.MarkDirty(this);
}

// Leaves the collider without a body and with its old static pose, so callers set staticPose_
// themselves and queue it as a static collider.
void Body::Detach(ColliderProxy* c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    c->body_ = nullptr;
    world_.MarkDirty(this);
}

void Body::SetMass(float mass) {
    // Bullet reads a mass of 0 as immovable, so a dynamic body keeps at least a tiny one.
    mass_ = std::max(mass, 1e-7f);
    ApplyMass();
}
void Body::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    dampedFor_ = -1;
}
void Body::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    dampedFor_ = -1;
}
void Body::SetUseGravity(bool use) {
    useGravity_ = use;
    ApplyMass();
}
void Body::SetKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    // The change waits for the flush, because the flags, the mass and the broadphase entry must
    // change together.
    world_.MarkDirty(this);
}
void Body::SetConstraints(uint32_t constraints) {
    constraints_ = constraints & Constraints::FreezeAll;
    ApplyFactors();
}

btVector3 Body::Velocity() const { return rb_->getLinearVelocity(); }
void Body::SetVelocity(const btVector3& v) {
    if (kinematic_) return;
    rb_->setLinearVelocity(v * rb_->getLinearFactor());
    // A zero velocity doesn't wake a sleeping body, so clearing velocities leaves it at rest.
    if (!v.isZero()) rb_->activate(true);
}
btVector3 Body::AngularVelocity() const { return rb_->getAngularVelocity(); }
void Body::SetAngularVelocity(const btVector3& w) {
    if (kinematic_) return;
    rb_->setAngularVelocity(w * rb_->getAngularFactor());
    if (!w.isZero()) rb_->activate(true);
}

// A kinematic body ignores forces. For mass 2, a step of 0.02 and a vector of length 10, the speed
// changes by 0.1 with Force, 0.2 with Acceleration, 5 with Impulse and 10 with VelocityChange. The
// first two gather in Bullet until the next step, the others act at once.
void Body::AddForce(const btVector3& f, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
    case ForceMode::Force: rb_->applyCentralForce(f); break;
    // Multiplying by the mass cancels the division Bullet does later.
    case ForceMode::Acceleration: rb_->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: rb_->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb_->setLinearVelocity(rb_->getLinearVelocity() + f * rb_->getLinearFactor()); break;
    }
    rb_->activate(true);
}

void Body::AddTorque(const btVector3& t, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
    case ForceMode::Force: rb_->applyTorque(t); break;
    case ForceMode::Acceleration: {
        // torque = I * alpha with the world inertia tensor R * diag(I local) * R^T
        const btMatrix3x3 r = rb_->getWorldTransform().getBasis();
        const btVector3 local = rb_->getLocalInertia();
        // The inertia is diagonal only along the body's own axes, so the vector is turned into
        // them, multiplied per component and turned back. For an unrotated body with inertia (1,
        // 2, 3), asking for (0, 1, 0) applies a torque of (0, 2, 0).
        const btVector3 alpha = r.transpose() * t;
        rb_->applyTorque(r * (alpha * local));
        break;
    }
    case ForceMode::Impulse: rb_->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb_->setAngularVelocity(rb_->getAngularVelocity() + t * rb_->getAngularFactor()); break;
    }
    rb_->activate(true);
}

btTransform Body::Pose() const { return rb_->getWorldTransform(); }

void Body::SetPose(const btTransform& pose) {
    rb_->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation transform
    // and its world transform. Leaving the former alone makes a move of 0.1 in a 0.02 step push
    // others at speed 5. A dynamic body is teleported instead: both transforms move, and its
    // velocity stays as it was.
    if (!kinematic_) {
        rb_->setInterpolationWorldTransform(pose);
        rb_->activate(true);
    }
    world_.aabbDirty_ = true;
}

void Body::Sleep() {
    if (kinematic_) return;
    // Without this the old velocity would return as soon as something woke the body.
    rb_->setLinearVelocity(btVector3(0, 0, 0));
    rb_->setAngularVelocity(btVector3(0, 0, 0));
    rb_->setActivationState(ISLAND_SLEEPING);
}
void Body::WakeUp() {
    if (!kinematic_) rb_->activate(true);
}
bool Body::IsSleeping() const { return rb_->getActivationState() == ISLAND_SLEEPING; }

// ---------------------------------------------------------------------------------------
World::World() {
    std::fill(std::begin(matrix_), std::end(matrix_), kAllLayers);
    // These two hooks are globals of Bullet, shared by the worlds in the process. Its defaults
    // multiply the values, so bounciness 1 against 0 would give 0 rather than 0.5.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(gravity_);
    filter_ = std::make_unique<Filter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

World::~World() {
    // Bodies go first: their destructors take them out of the Bullet world, and their compounds
    // point at shapes the colliders own. The Bullet world goes before the solver, broadphase and
    // dispatcher it was built on.
    bodies_.clear();
    for (auto& c : colliders_)
        if (c->InWorld()) world_->removeCollisionObject(c->object_.get());
    colliders_.clear();
    world_.reset();
}

void World::SetGravity(const btVector3& g) {
    gravity_ = g;
    world_->setGravity(g);
    // Bodies carry their own gravity, so each has to take over the new value.
    for (auto& b : bodies_) b->ApplyMass();
}

void World::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    if (ignore) {
        // Both rows change so that the matrix stays symmetric and a lookup needs one row. Ignoring
        // layers 8 and 9 clears bit 9 of row 8 and bit 8 of row 9.
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    } else {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    }
    // Every object goes through the broadphase filter again.
    for (auto& body : bodies_) MarkDirty(body.get());
    for (auto& c : colliders_)
        if (!c->body_) QueueStatic(c.get());
}

bool World::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return (matrix_[a] & (1u << b)) == 0;
}

// The world owns the body; the pointer is good until DestroyBody or the end of the world. The body
// queues itself on construction and enters Bullet at the next flush.
Body* World::CreateBody() {
    bodies_.push_back(std::unique_ptr<Body>(new Body(*this, nextSerial_++)));
    return bodies_.back().get();
}

void World::DestroyBody(Body* body) {
    if (!body) return;
    const btTransform pose = body->Pose();
    // Detach edits the body's list, so the loop runs over a copy. The colliders live on as static
    // ones where the body stood.
    for (ColliderProxy* c : std::vector<ColliderProxy*>(body->colliders_)) {
        body->Detach(c);
        c->staticPose_ = pose;
        QueueStatic(c);
    }
    // Detaching has queued the body, and Flush would otherwise reach a deleted one.
    dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), body), dirty_.end());
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [&](auto& b) { return b.get() == body; }), bodies_.end());
}

ColliderProxy* World::CreateCollider(ShapeDesc desc) {
    // Serials only grow and new colliders go to the end, so colliders_ stays sorted by serial, as
    // FindCollider needs.
    colliders_.push_back(std::unique_ptr<ColliderProxy>(new ColliderProxy(*this, nextSerial_++, std::move(desc))));
    ColliderProxy* c = colliders_.back().get();
    QueueStatic(c);
    return c;
}

// Takes the collider out at once. Its remembered pairs are dropped, so no exit event follows.
void World::DestroyCollider(ColliderProxy* c) {
    if (!c) return;
    ForgetPairs(c->serial_);
    if (c->body_) {
        // The body's compound still points at this shape until the flush rebuilds it, so the shape
        // must outlive the collider.
        Retire(std::move(c->child_));
        c->body_->Detach(c);
    }
    RemoveNow(c);
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [&](auto& p) { return p.get() == c; }),
                     colliders_.end());
}

// A null body makes the collider static again, at the pose of the body it leaves. The pose is read
// before Detach, which clears the link to that body.
void World::Attach(ColliderProxy* c, Body* body) {
    if (!c || c->body_ == body) return;
    if (c->body_) {
        c->staticPose_ = c->body_->Pose();
        c->body_->Detach(c);
    }
    if (body) body->Attach(c);
    QueueStatic(c);  // leaves the broadphase as a static collider, or enters it as one
}

// Binary search over the creation order. Null for a serial whose collider is gone, which lets
// events be handled by serial instead of by pointer.
ColliderProxy* World::FindCollider(uint64_t serial) const {
    auto it = std::lower_bound(colliders_.begin(), colliders_.end(), serial,
                               [](const auto& c, uint64_t s) { return c->serial_ < s; });
    return it != colliders_.end() && (*it)->serial_ == serial ? it->get() : nullptr;
}

// The flag keeps a collider in the queue once, however many setters run. Flush looks at its state
// at that time, so several changes cost one insertion.
void World::QueueStatic(ColliderProxy* c) {
    if (c->queued_) return;
    c->queued_ = true;
    queuedStatics_.push_back(c);
}

// Expects the collider to be out of the Bullet world, enabled and without a body; Flush sees to
// that. The collision object is kept between insertions, while the holder is built anew around the
// current shape.
void World::InsertStatic(ColliderProxy* c) {
    if (!c->object_) {
        c->object_ = std::make_unique<btCollisionObject>();
        c->object_->setUserIndex(kStaticTag);
        c->object_->setUserPointer(c);
    }
    // The compound exists to carry the centre offset, so the object's transform can be the
    // collider's own pose.
    c->holder_ = std::make_unique<btCompoundShape>(false);
    c->holder_->addChildShape(Offset(*c), c->child_.get());
    c->object_->setCollisionShape(c->holder_.get());
    c->object_->setWorldTransform(c->staticPose_);
    c->object_->setFriction(c->material_.friction);
    c->object_->setRestitution(c->material_.bounciness);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c->object_->setCollisionFlags(flags);
    world_->addCollisionObject(c->object_.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
}

// Acts without waiting for a flush, since the collider is about to be deleted and neither Bullet
// nor the queue may keep a pointer to it.
void World::RemoveNow(ColliderProxy* c) {
    if (c->InWorld()) world_->removeCollisionObject(c->object_.get());
    if (c->queued_) {
        queuedStatics_.erase(std::remove(queuedStatics_.begin(), queuedStatics_.end(), c), queuedStatics_.end());
        c->queued_ = false;
    }
}

void World::Retire(std::unique_ptr<btCollisionShape> shape) {
    if (shape) retired_.push_back(std::move(shape));
}

void World::MarkDirty(Body* body) {
    if (body->queued_) return;
    body->queued_ = true;
    dirty_.push_back(body);
}

void World::ForgetPairs(uint64_t serial) {
    // remove_if keeps the order of the rest, so pairs_ stays sorted for the binary searches in
    // CollectEvents.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [&](const PairKey& k) { return k.a == serial || k.b == serial; }),
                 pairs_.end());
}

void World::Flush() {
    // Both in creation order, so that two runs of one scene build the same world. Static
    // colliders first: one that joined a body leaves before the body comes in.
    if (!queuedStatics_.empty()) {
        std::sort(queuedStatics_.begin(), queuedStatics_.end(),
                  [](const ColliderProxy* a, const ColliderProxy* b) { return a->serial_ < b->serial_; });
        for (ColliderProxy* c : queuedStatics_) {
            c->queued_ = false;
            // A queued collider leaves in every case and returns only if it is enabled and static.
            // This covers moving to a body, disabling and plain refreshes alike.
            if (c->InWorld()) world_->removeCollisionObject(c->object_.get());
            if (c->enabled_ && !c->body_) InsertStatic(c);
        }
        queuedStatics_.clear();
    }
    if (!dirty_.empty()) {
        std::sort(dirty_.begin(), dirty_.end(), [](Body* a, Body* b) { return a->serial_ < b->serial_; });
        for (Body* b : dirty_) {
            b->queued_ = false;
            b->Rebuild();
        }
        dirty_.clear();
        aabbDirty_ = true;
    }
    // The holders and compounds that used these shapes have now been rebuilt, so the shapes can be
    // freed; any earlier and Bullet would hold dangling pointers.
    retired_.clear();
    if (aabbDirty_) {
        // Poses set between steps don't move Bullet's bounding boxes, and a query would search at
        // the old places.
        world_->updateAabbs();
        aabbDirty_ = false;
    }
}

// Looks up the two layers in the matrix. A body counts with the layer of its first enabled
// collider, whatever the layers of the others. An object without a layer, such as a body with no
// enabled collider, passes the filter.
bool World::ShouldCollide(const btCollisionObject* a, const btCollisionObject* b) const {
    auto layerOf = [](const btCollisionObject* o, int& layer) {
        if (o->getUserIndex() == kBodyTag) {
            const Body* body = static_cast<const Body*>(o->getUserPointer());
            if (body->children_.empty()) return false;
            layer = body->children_.front()->layer_;
            return true;
        }
        if (o->getUserIndex() == kStaticTag) {
            layer = static_cast<const ColliderProxy*>(o->getUserPointer())->layer_;
            return true;
        }
        return false;  // query objects of the world itself
    };
    int la = 0, lb = 0;
    if (!layerOf(a, la) || !layerOf(b, lb)) return true;
    return (matrix_[la] & (1u << lb)) != 0;
}

// Finds the collider behind a Bullet object and child index. An index outside the compound, such
// as -1 when Bullet gives none, falls back to the first child; a body on its placeholder shape has
// no collider.
ColliderProxy* World::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kStaticTag) return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    const Body* body = static_cast<const Body*>(o->getUserPointer());
    if (body->children_.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children_.size())) childIndex = 0;
    return body->children_[static_cast<size_t>(childIndex)];
}

bool World::Visible(const ColliderProxy* c, uint32_t layerMask) const {
    return c && c->enabled_ && (layerMask & (1u << c->layer_)) != 0;
}

// Events of the previous step are gone after this call, even for a step of zero length. Such a
// step still applies queued changes but leaves the remembered pairs alone, so no enter or exit is
// lost.
void World::Step(float dt) {
    events_.clear();
    Flush();
    if (dt <= 0) return;
    for (auto& b : bodies_) {
        b->ApplyDamping(dt);
        // Frozen axes never drift, whatever set the velocity.
        b->rb_->setLinearVelocity(b->rb_->getLinearVelocity() * b->rb_->getLinearFactor());
        b->rb_->setAngularVelocity(b->rb_->getAngularVelocity() * b->rb_->getAngularFactor());
        // The solver changes velocities on impact, so the speed to report for a collision is saved
        // beforehand.
        b->preStepVelocity_ = b->rb_->getLinearVelocity();
    }
    // With 0 substeps Bullet takes a single step of exactly dt, without saving leftover time or
    // interpolating.
    world_->stepSimulation(dt, 0, dt);
    CollectEvents();
}

// Gathers the touching pairs from Bullet's manifolds, sorts them by key, and compares them with
// pairs_ from the previous step to choose the events.
void World::CollectEvents() {
    struct Found {
        PairKey key;
        const btPersistentManifold* manifold;
        bool swapped;  // manifold body0 is key.b
    };
    std::vector<Found> found;
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (o0->getUserIndex() != kBodyTag && o1->getUserIndex() != kBodyTag) continue;
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        if (trigger) {
            bool touching = false;
            // A manifold also holds points where the surfaces are still slightly apart. A trigger
            // needs a real touch, while a solid pair counts from its first contact point.
            for (int p = 0; p < points && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0;
            if (!touching) continue;
        }
        const btManifoldPoint& pt = m->getContactPoint(0);
        ColliderProxy* c0 = ColliderOf(o0, pt.m_index0);
        ColliderProxy* c1 = ColliderOf(o1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        // Keys put the lower serial first, whichever way round Bullet stores the pair. If body0
        // has serial 7 and body1 serial 3, the key is (3, 7) and swapped is true, which later
        // flips the normal.
        const bool swapped = c0->serial_ > c1->serial_;
        found.push_back({{std::min(c0->serial_, c1->serial_), std::max(c0->serial_, c1->serial_), trigger}, m, swapped});
    }
    // One pair can own several manifolds when a body has more than one shape. Sorting puts equal
    // keys side by side, so the loop below can drop repeats, and it readies the list for binary
    // search.
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });

    std::vector<PairKey> current;
    current.reserve(found.size());
    for (const Found& f : found)
        if (current.empty() || current.back() != f.key) current.push_back(f.key);

    auto dynamicBody = [this](uint64_t serial) {
        const ColliderProxy* c = FindCollider(serial);
        return c && c->body_ && !c->body_->kinematic_;
    };
    auto velocityOf = [this](uint64_t serial) {
        const ColliderProxy* c = FindCollider(serial);
        return c && c->body_ ? c->body_->preStepVelocity_ : btVector3(0, 0, 0);
    };
    auto emitEnter = [&](const PairKey& k) {
        if (k.trigger) {
            events_.push_back({ContactKind::TriggerEnter, k.a, k.b, {0, 0, 0}, {}});
            return;
        }
        // Solid contacts without a dynamic body, such as kinematic against static, are remembered
        // in pairs_ but give no event.
        if (!dynamicBody(k.a) && !dynamicBody(k.b)) return;
        // The velocity is that of a relative to b: a falling at (0, -5, 0) onto a static b gives
        // (0, -5, 0).
        ContactEvent e{ContactKind::CollisionEnter, k.a, k.b, velocityOf(k.a) - velocityOf(k.b), {}};
        for (const Found& f : found) {
            if (f.key != k) continue;
            for (int p = 0; p < f.manifold->getNumContacts(); ++p) {
                const btManifoldPoint& mp = f.manifold->getContactPoint(p);
                // Bullet's normal points from body1 to body0.
                const btVector3 normal = f.swapped ? -mp.m_normalWorldOnB : mp.m_normalWorldOnB;
                // The point lies midway between the two surfaces, and after the flip the normal
                // points towards collider a.
                e.contacts.push_back({(mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * 0.5f, normal});
            }
        }
        events_.push_back(std::move(e));
    };

    // Exits first, then enters and stays, each in pair order.
    for (const PairKey& k : pairs_)
        if (k.trigger && !std::binary_search(current.begin(), current.end(), k))
            events_.push_back({ContactKind::TriggerExit, k.a, k.b, {0, 0, 0}, {}});
    // A solid pair gives an event only when it is new; staying in touch or parting is reported for
    // triggers alone.
    for (const PairKey& k : current) {
        if (!std::binary_search(pairs_.begin(), pairs_.end(), k)) {
            emitEnter(k);
        } else if (k.trigger) {
            events_.push_back({ContactKind::TriggerStay, k.a, k.b, {0, 0, 0}, {}});
        }
    }
    pairs_ = std::move(current);
}

// ---------------------------------------------------------------------------------------
std::vector<RayHit> World::RayQuery(const btVector3& origin, const btVector3& direction, float maxDistance,
                                    uint32_t layerMask, bool all) {
    // Queries may come between steps, so pending changes are applied before the ray is cast.
    Flush();
    std::vector<RayHit> hits;
    // Written as a negation, the distance test also turns away NaN. An infinite distance passes
    // and is cut to the longest ray below.
    if (direction.length2() <= 0 || !(maxDistance > 0) || !std::isfinite(direction.length2()) ||
        !std::isfinite(origin.length2()))
        return hits;
    const float length = std::min(maxDistance, kMaxRayLength);
    const btVector3 to = origin + direction.normalized() * length;

    struct Callback : btCollisionWorld::RayResultCallback {
        Callback(const World& w, uint32_t mask, bool all, std::vector<RayHit>& out)
            : world(w), mask(mask), all(all), out(out) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kStaticTag) return world.Visible(static_cast<const ColliderProxy*>(o->getUserPointer()), mask);
            // A body may hold colliders on several layers, so the mask can't be judged yet;
            // addSingleResult tests the child that was hit.
            if (o->getUserIndex() == kBodyTag) return !static_cast<const Body*>(o->getUserPointer())->children_.empty();
            return false;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            ColliderProxy* c = world.ColliderOf(r.m_collisionObject, child);
            // Returning the old fraction leaves the ray at its length, so a collider outside the
            // mask doesn't hide what lies behind it.
            if (!world.Visible(c, mask)) return m_closestHitFraction;
            btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // The distance field holds the fraction of the ray for now; the point and the true
            // distance are filled in after the cast.
            out.push_back({c, btVector3(0, 0, 0), normal.normalized(), r.m_hitFraction});
            m_collisionObject = r.m_collisionObject;
            // Shortening the ray lets Bullet skip anything farther away. Hits recorded before a
            // nearer one stay in the list, and the sort puts the nearest first.
            if (!all) m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
        }
        const World& world;
        uint32_t mask;
        bool all;
        std::vector<RayHit>& out;
    };
    Callback cb(*this, layerMask, all, hits);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    world_->rayTest(origin, to, cb);
    for (RayHit& h : hits) {
        // The point needs the fraction, so it comes before the scaling: on a ray of length 20,
        // fraction 0.25 is a quarter of the way and becomes distance 5.
        h.point = origin.lerp(to, h.distance);
        h.distance *= length;
    }
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        // Equal distances fall back to creation order, so a tie gives the same answer each time.
        return a.distance != b.distance ? a.distance < b.distance : a.collider->serial_ < b.collider->serial_;
    });
    // One hit per collider, the nearest.
    std::vector<RayHit> unique;
    for (const RayHit& h : hits)
        if (std::none_of(unique.begin(), unique.end(), [&](const RayHit& u) { return u.collider == h.collider; }))
            unique.push_back(h);
    return unique;
}

std::optional<RayHit> World::Raycast(const btVector3& origin, const btVector3& direction, float maxDistance,
                                     uint32_t layerMask) {
    auto hits = RayQuery(origin, direction, maxDistance, layerMask, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> World::RaycastAll(const btVector3& origin, const btVector3& direction, float maxDistance,
                                      uint32_t layerMask) {
    return RayQuery(origin, direction, maxDistance, layerMask, true);
}

// Returns the colliders touching the sphere, triggers included, in creation order. A negative or
// NaN radius finds nothing; a radius of 0 is tested as a tiny sphere.
std::vector<ColliderProxy*> World::OverlapSphere(const btVector3& center, float radius, uint32_t layerMask) {
    Flush();
    std::vector<ColliderProxy*> out;
    if (!(radius >= 0) || !std::isfinite(center.length2())) return out;
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives on the stack and is not added to the world; contactTest just compares it
    // with what is there.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));

    struct Callback : btCollisionWorld::ContactResultCallback {
        Callback(const World& w, uint32_t mask, const btCollisionObject* probe, std::vector<ColliderProxy*>& out)
            : world(w), mask(mask), probe(probe), out(out) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o->getUserIndex() == kBodyTag || o->getUserIndex() == kStaticTag;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Positive distances are near misses that Bullet reports as well.
            if (cp.getDistance() > 0) return 0;
            // Bullet may hand over the two objects in either order, so the other one and its child
            // index are picked by comparing with the probe.
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            ColliderProxy* c = world.ColliderOf(firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject(),
                                                firstIsProbe ? index1 : index0);
            // One collider can yield several contact points, but is listed once.
            if (world.Visible(c, mask) && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
            return 0;
        }
        const World& world;
        uint32_t mask;
        const btCollisionObject* probe;
        std::vector<ColliderProxy*>& out;
    };
    Callback cb(*this, layerMask, &probe, out);
    world_->contactTest(&probe, cb);
    std::sort(out.begin(), out.end(), [](const ColliderProxy* a, const ColliderProxy* b) { return a->serial_ < b->serial_; });
    return out;
}

}  // namespace engine::physics
