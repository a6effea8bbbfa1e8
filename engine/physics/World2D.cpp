/*
 * Wraps a Box2D world in bodies and colliders that World2D owns and hands out as plain pointers. A
 * collider turns its shape, scale and settings into fixtures on a host, which is either its
 * attached body or a static body of its own. A change of shape, scale, enabled state or attachment
 * discards the fixtures and builds them anew, after which the attached body gets its chosen mass
 * back. Queries go the other way, from a fixture's user data to its collider, and report a
 * collider once however many fixtures it has. Serials from one shared counter keep results in a
 * stable order.
 */
#include "engine/physics/World2D.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

// Also caps an infinite distance, so the end point of a ray can be computed.
constexpr float kMaxRayLength = 100000.0f;
constexpr float kPointQueryHalfSize = 1e-4f;

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a,
// zero when the three are in line.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, positive for a counter-clockwise outline: the unit square walked that way gives 1.
// An empty list gives 0.
float SignedArea(const std::vector<b2Vec2>& p) {
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const b2Vec2& a = p[i];
        const b2Vec2& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Expects a, b, c counter-clockwise. A point on an edge counts as inside, so a vertex that merely
// touches a candidate ear blocks it.
bool InTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Box2D welds points closer than this into one.
bool FarEnough(b2Vec2 p, b2Vec2 q) {
    const float weld = 0.5f * b2_linearSlop;
    return b2DistanceSquared(p, q) > weld * weld;
}

// Compares distant pairs as well as neighbours, since welding does not depend on order. The cost
// is quadratic, but Build checks the vertex limit before calling this.
bool WeldFree(const std::vector<b2Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (!FarEnough(p[i], p[j])) return false;
    return true;
}

// A triangle Box2D accepts: no two corners welded together, and some area.
bool UsableTriangle(b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    // Cross is twice the area, so the limit is an area of 5e-8. A clockwise triangle fails here
    // too.
    return FarEnough(a, b) && FarEnough(b, c) && FarEnough(c, a) && Cross(a, b, c) > 1e-7f;
}

// A straight corner fails just like an inward one, so Build sends such outlines to the
// triangulator.
bool ConvexCounterClockwise(const std::vector<b2Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) <= 0) return false;
    return true;
}

}  // namespace

// For the square (0,0), (1,0), (1,1), (0,1), the corner at (0,0) is an ear, as (1,1) lies outside
// its triangle. It is cut off first, and the other three corners form the second triangle.
std::vector<std::array<b2Vec2, 3>> TriangulatePolygon(const std::vector<b2Vec2>& input) {
    std::vector<b2Vec2> p;
    for (const b2Vec2& v : input) {
        // One infinite or NaN coordinate rejects the whole outline.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
        // The limit is squared: neighbours within 1e-6 merge. The loop below does the same across
        // the closing edge, where an outline may repeat its first point.
        if (p.empty() || b2DistanceSquared(p.back(), v) > 1e-12f) p.push_back(v);
    }
    while (p.size() > 1 && b2DistanceSquared(p.front(), p.back()) <= 1e-12f) p.pop_back();
    std::vector<std::array<b2Vec2, 3>> out;
    if (p.size() < 3) return out;
    // The ear test reads a positive Cross as a convex corner, which holds only in
    // counter-clockwise order.
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());

    // Ear clipping: cut off a convex corner with no other vertex inside, until three are left.
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    // Bounds the loop for outlines that run out of ears, such as self-crossing ones. The triangles
    // cut until then are still returned.
    size_t guard = idx.size() * idx.size() + 8;
    size_t i = 0;
    while (idx.size() > 3 && guard-- > 0) {
        const size_t n = idx.size();
        const b2Vec2 a = p[idx[(i + n - 1) % n]], b = p[idx[i % n]], c = p[idx[(i + 1) % n]];
        bool ear = Cross(a, b, c) > 0;
        for (size_t k = 0; ear && k < n; ++k) {
            const b2Vec2 q = p[idx[k]];
            if (k == (i + n - 1) % n || k == i % n || k == (i + 1) % n) continue;
            ear = !InTriangle(q, a, b, c);
        }
        if (ear) {
            // The corner is removed even if its triangle is too thin to keep; otherwise the loop
            // would find the same ear again.
            if (UsableTriangle(a, b, c)) out.push_back({a, b, c});
            // i stays put, because after the erase it already names the next corner.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i % n));
        } else if (Cross(a, b, c) == 0) {
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i % n));  // a straight corner adds nothing
        } else {
            ++i;
        }
        if (i >= idx.size()) i = 0;
    }
    // Does nothing if the guard ended the loop with more than three corners left.
    if (idx.size() == 3 && UsableTriangle(p[idx[0]], p[idx[1]], p[idx[2]])) out.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
    return out;
}

// ---------------------------------------------------------------------------------------
Shape2D Shape2D::Box(b2Vec2 size, b2Vec2 offset) {
    Shape2D s;
    s.kind = Shape2DKind::Box;
    s.size = size;
    s.offset = offset;
    return s;
}
Shape2D Shape2D::Circle(float radius, b2Vec2 offset) {
    Shape2D s;
    s.kind = Shape2DKind::Circle;
    s.radius = radius;
    s.offset = offset;
    return s;
}
Shape2D Shape2D::Polygon(std::vector<b2Vec2> points, b2Vec2 offset) {
    Shape2D s;
    s.kind = Shape2DKind::Polygon;
    s.points = std::move(points);
    s.offset = offset;
    return s;
}

// ---------------------------------------------------------------------------------------
ColliderProxy2D::ColliderProxy2D(World2D& world, uint64_t serial, Shape2D shape)
    : world_(world), serial_(serial), shape_(std::move(shape)) {}

// Depends on body_ at the moment of the call, so fixtures must be cleared before body_ changes.
b2Body* ColliderProxy2D::Host() const { return body_ ? body_->body_ : static_; }

void ColliderProxy2D::Clear() {
    b2Body* host = Host();
    for (b2Fixture* f : fixtures_) host->DestroyFixture(f);
    fixtures_.clear();
}

// Safe to repeat: it starts from no fixtures and keeps an existing static body with its pose. A
// disabled collider ends up with a host but no fixtures, so neither contacts nor queries see it.
void ColliderProxy2D::Build() {
    Clear();
    if (!body_ && !static_) {
        b2BodyDef def;
        def.type = b2_staticBody;
        static_ = world_.world_->CreateBody(&def);
    }
    if (enabled_) {
        b2FixtureDef def;
        def.friction = material_.friction;
        def.restitution = material_.bounciness;
        def.isSensor = trigger_;
        def.density = 1.0f;
        // The way back from a fixture to its collider, read by the query callbacks.
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        // Uses whatever def.shape points to at the call. Box2D clones the shape, so the local
        // shapes below may go out of scope afterwards.
        auto add = [&] { fixtures_.push_back(Host()->CreateFixture(&def)); };
        // Sizes use the absolute scale while offsets keep its sign: with scale (-3, 1), a box of
        // size (2, 1) at offset (1, 0) gets half extents 3 and 0.5 around (-3, 0).
        const b2Vec2 s{std::fabs(scale_.x), std::fabs(scale_.y)};
        const b2Vec2 offset{shape_.offset.x * scale_.x, shape_.offset.y * scale_.y};
        switch (shape_.kind) {
        case Shape2DKind::Box: {
            b2PolygonShape box;
            // The lower bound keeps a box with a zero size or scale from becoming degenerate.
            const float hx = std::max(std::fabs(shape_.size.x * s.x) * 0.5f, b2_linearSlop);
            const float hy = std::max(std::fabs(shape_.size.y * s.y) * 0.5f, b2_linearSlop);
            box.SetAsBox(hx, hy, offset, 0);
            def.shape = &box;
            add();
            break;
        }
        case Shape2DKind::Circle: {
            b2CircleShape circle;
            // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 under scale
            // (2, -3) gives 1.5.
            circle.m_radius = std::max(std::fabs(shape_.radius) * std::max(s.x, s.y), b2_linearSlop);
            circle.m_p = offset;
            def.shape = &circle;
            add();
            break;
        }
        case Shape2DKind::Polygon: {
            std::vector<b2Vec2> pts;
            pts.reserve(shape_.points.size());
            for (const b2Vec2& v : shape_.points) pts.push_back({v.x * scale_.x + offset.x, v.y * scale_.y + offset.y});
            // Mirroring by one negative scale axis flips the winding, so this has to follow the
            // scaling.
            if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
            // Box2D replaces a polygon it cannot use by a unit box, so only checked input reaches it.
            if (pts.size() >= 3 && pts.size() <= b2_maxPolygonVertices && ConvexCounterClockwise(pts) &&
                std::fabs(SignedArea(pts)) > 1e-6f && WeldFree(pts)) {
                b2PolygonShape poly;
                poly.Set(pts.data(), static_cast<int32>(pts.size()));
                def.shape = &poly;
                add();
                break;
            }
            // Takes concave outlines, straight corners and too many vertices. If no triangle comes
            // back, the collider simply has no fixtures.
            for (const auto& t : TriangulatePolygon(pts)) {
                b2PolygonShape tri;
                tri.Set(t.data(), 3);
                def.shape = &tri;
                add();
            }
            break;
        }
        }
    }
    // Adding or removing fixtures makes Box2D recompute the mass from density, so the chosen mass
    // must be applied again.
    if (body_) body_->ApplyMass();
}

void ColliderProxy2D::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Build();
}
// Changes the fixtures in place; trigger_ is kept for the next Build.
void ColliderProxy2D::SetTrigger(bool trigger) {
    trigger_ = trigger;
    for (b2Fixture* f : fixtures_) f->SetSensor(trigger);
}
// Queries shift 1u by the layer, so it must stay within 0 to 31. Only their masks use it: the
// Box2D collision filter is not set from it.
void ColliderProxy2D::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }
void ColliderProxy2D::SetMaterial(Material2D material) {
    material_ = material;
    for (b2Fixture* f : fixtures_) {
        f->SetFriction(material.friction);
        f->SetRestitution(material.bounciness);
    }
}
void ColliderProxy2D::SetShape(Shape2D shape) {
    shape_ = std::move(shape);
    Build();
}
void ColliderProxy2D::SetScale(b2Vec2 scale) {
    if (scale.x == scale_.x && scale.y == scale_.y) return;
    scale_ = scale;
    Build();
}
// An attached collider follows its body, so only the collider's own static body is moved.
void ColliderProxy2D::SetPose(b2Vec2 position, float angle) {
    if (static_ && !body_) static_->SetTransform(position, angle);
}

// ---------------------------------------------------------------------------------------
Body2D::Body2D(World2D& world, uint64_t serial) : world_(world), serial_(serial) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.angularDamping = 0.05f;
    body_ = world.world_->CreateBody(&def);
    ApplyMass();
}

// Scales what the fixtures give at density 1 to the chosen mass. A 2 by 1 box weighs 2 there, so
// mass 10 multiplies its inertia by 5 and leaves the centre where it is.
void Body2D::ApplyMass() {
    if (type_ != Type::Dynamic) return;
    body_->ResetMassData();  // mass, centre and inertia of the fixtures at density 1
    b2MassData md;
    body_->GetMassData(&md);
    if (md.mass > 0) {
        const float factor = mass_ / md.mass;
        md.I *= factor;
    } else {
        // Without fixtures there is nothing to scale, so a small inertia is made up to let the
        // body still turn.
        md.center.SetZero();
        md.I = mass_ * 0.01f;
    }
    md.mass = mass_;
    body_->SetMassData(&md);
}

// The floor keeps the mass positive. On a kinematic body the value is only stored, until SetType
// makes it dynamic.
void Body2D::SetMass(float mass) {
    mass_ = std::max(mass, 1e-4f);
    ApplyMass();
}
void Body2D::SetType(Type type) {
    type_ = type;
    // Box2D resets the mass data on a type change, hence the ApplyMass after it, which reads the
    // new type_.
    body_->SetType(type == Type::Dynamic ? b2_dynamicBody : b2_kinematicBody);
    ApplyMass();
}
float Body2D::GravityScale() const { return body_->GetGravityScale(); }
void Body2D::SetGravityScale(float scale) { body_->SetGravityScale(scale); }
float Body2D::Drag() const { return body_->GetLinearDamping(); }
void Body2D::SetDrag(float drag) { body_->SetLinearDamping(std::max(drag, 0.0f)); }
float Body2D::AngularDrag() const { return body_->GetAngularDamping(); }
void Body2D::SetAngularDrag(float drag) { body_->SetAngularDamping(std::max(drag, 0.0f)); }
b2Vec2 Body2D::Velocity() const { return body_->GetLinearVelocity(); }
void Body2D::SetVelocity(b2Vec2 v) { body_->SetLinearVelocity(v); }
float Body2D::AngularVelocity() const { return body_->GetAngularVelocity(); }
void Body2D::SetAngularVelocity(float w) { body_->SetAngularVelocity(w); }
// A force acts over the next step, while an impulse changes the velocity at once. Both act at the
// centre of mass, so they add no spin, and both wake the body.
void Body2D::AddForce(b2Vec2 f, ForceMode2D mode) {
    if (mode == ForceMode2D::Force) body_->ApplyForceToCenter(f, true);
    else body_->ApplyLinearImpulseToCenter(f, true);
}
b2Vec2 Body2D::Position() const { return body_->GetPosition(); }
float Body2D::Angle() const { return body_->GetAngle(); }
void Body2D::SetPose(b2Vec2 position, float angle) { body_->SetTransform(position, angle); }
bool Body2D::IsSleeping() const { return !body_->IsAwake(); }

// ---------------------------------------------------------------------------------------
World2D::World2D() : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {}

World2D::~World2D() {
    // The wrappers hold raw pointers into the Box2D world, so they go first.
    colliders_.clear();
    bodies_.clear();
    world_.reset();  // frees every Box2D body and fixture
}

void World2D::SetGravity(b2Vec2 g) { world_->SetGravity(g); }
b2Vec2 World2D::Gravity() const { return world_->GetGravity(); }

Body2D* World2D::CreateBody() {
    bodies_.push_back(std::unique_ptr<Body2D>(new Body2D(*this, nextSerial_++)));
    return bodies_.back().get();
}

void World2D::DestroyBody(Body2D* body) {
    if (!body) return;
    const b2Vec2 pos = body->Position();
    const float angle = body->Angle();
    // Iterates over a copy, because Attach removes the collider from the body's own list.
    // Detaching must come before the Box2D body is destroyed, since that would free the fixtures
    // the colliders still point to.
    for (ColliderProxy2D* c : std::vector<ColliderProxy2D*>(body->colliders_)) {
        Attach(c, nullptr);
        c->SetPose(pos, angle);
    }
    world_->DestroyBody(body->body_);
    bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [&](auto& b) { return b.get() == body; }), bodies_.end());
}

// The new collider stands at the origin, on its own static body, until it is posed or attached.
ColliderProxy2D* World2D::CreateCollider(Shape2D shape) {
    colliders_.push_back(std::unique_ptr<ColliderProxy2D>(new ColliderProxy2D(*this, nextSerial_++, std::move(shape))));
    ColliderProxy2D* c = colliders_.back().get();
    c->Build();
    return c;
}

void World2D::DestroyCollider(ColliderProxy2D* c) {
    if (!c) return;
    c->Clear();
    if (c->body_) {
        auto& list = c->body_->colliders_;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
        c->body_->ApplyMass();
    }
    if (c->static_) world_->DestroyBody(c->static_);
    // Frees the collider, so it must be the last use of c.
    colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [&](auto& p) { return p.get() == c; }),
                     colliders_.end());
}

// Moves a collider between hosts. Its shape is then read in the new body's local space, and the
// pose of its former static body is lost.
void World2D::Attach(ColliderProxy2D* c, Body2D* body) {
    if (!c || c->body_ == body) return;
    // Must run while body_ still names the old host, which owns these fixtures.
    c->Clear();
    if (Body2D* old = c->body_) {
        old->colliders_.erase(std::remove(old->colliders_.begin(), old->colliders_.end(), c), old->colliders_.end());
        old->ApplyMass();
        c->body_ = nullptr;
        // The collider stays where its old body was. When it goes straight to another body, this
        // static body is destroyed again below.
        if (!c->static_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = old->Position();
            def.angle = old->Angle();
            c->static_ = world_->CreateBody(&def);
        }
    }
    if (body) {
        if (c->static_) world_->DestroyBody(c->static_);
        c->static_ = nullptr;
        c->body_ = body;
        body->colliders_.push_back(c);
    }
    c->Build();
}

void World2D::Step(float dt) {
    // The numbers are the velocity and position iterations. A zero, negative or NaN dt leaves the
    // world unchanged.
    if (dt > 0) world_->Step(dt, 8, 3);
}

std::vector<ColliderProxy2D*> World2D::OverlapPointAll(b2Vec2 point, uint32_t layerMask) {
    struct Query : b2QueryCallback {
        b2Vec2 point;
        uint32_t mask;
        std::vector<ColliderProxy2D*> out;
        bool ReportFixture(b2Fixture* f) override {
            auto* c = reinterpret_cast<ColliderProxy2D*>(f->GetUserData().pointer);
            // The box query only finds candidates, so TestPoint decides. The search keeps a
            // polygon made of several triangles from being listed twice.
            if (c && (mask & (1u << c->Layer())) && f->TestPoint(point) &&
                std::find(out.begin(), out.end(), c) == out.end())
                out.push_back(c);
            return true;
        }
    } q;
    q.point = point;
    q.mask = layerMask;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return {};
    b2AABB box;
    box.lowerBound = point - b2Vec2(kPointQueryHalfSize, kPointQueryHalfSize);
    box.upperBound = point + b2Vec2(kPointQueryHalfSize, kPointQueryHalfSize);
    world_->QueryAABB(&q, box);
    std::sort(q.out.begin(), q.out.end(), [](const ColliderProxy2D* a, const ColliderProxy2D* b) { return a->Serial() < b->Serial(); });
    return q.out;
}

ColliderProxy2D* World2D::OverlapPoint(b2Vec2 point, uint32_t layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

// Combines a point query at the origin with a ray cast, since Box2D reports no hit for a convex
// shape the ray starts in.
std::vector<RayHit2D> World2D::RaycastAll(b2Vec2 origin, b2Vec2 direction, float distance, uint32_t layerMask) {
    std::vector<RayHit2D> hits;
    for (ColliderProxy2D* c : OverlapPointAll(origin, layerMask)) hits.push_back({c, origin, b2Vec2(0, 0), 0.0f, 0.0f});
    const float dirLength = direction.Length();
    // Written as negated comparisons so that NaN also ends here, leaving just the point query's
    // hits.
    if (!(dirLength > 0) || !(distance > 0) || !std::isfinite(dirLength)) return hits;
    const float length = std::min(distance, kMaxRayLength);
    // The direction need not have unit length: (0, 5) with distance 10 is scaled by 2.
    const b2Vec2 to = origin + (length / dirLength) * direction;

    struct Cast : b2RayCastCallback {
        uint32_t mask;
        float length;
        std::vector<RayHit2D>* out;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            auto* c = reinterpret_cast<ColliderProxy2D*>(f->GetUserData().pointer);
            if (!c || !(mask & (1u << c->Layer()))) return -1;  // filtered: go on as if not there
            // The fraction refers to the capped length, not to the distance asked for.
            out->push_back({c, point, normal, fraction * length, fraction});
            return 1;  // keep going: every hit is wanted
        }
    } cast;
    cast.mask = layerMask;
    cast.length = length;
    cast.out = &hits;
    world_->RayCast(&cast, origin, to);

    // Ties go to the lower serial, as Box2D reports fixtures in no fixed order.
    std::stable_sort(hits.begin(), hits.end(), [](const RayHit2D& a, const RayHit2D& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->Serial() < b.collider->Serial();
    });
    std::vector<RayHit2D> unique;
    // Works on sorted hits, so the nearest one per collider survives. A ray that starts in one
    // triangle of a polygon and enters another keeps its hit at distance 0.
    for (const RayHit2D& h : hits)
        if (std::none_of(unique.begin(), unique.end(), [&](const RayHit2D& u) { return u.collider == h.collider; }))
            unique.push_back(h);
    return unique;
}

std::optional<RayHit2D> World2D::Raycast(b2Vec2 origin, b2Vec2 direction, float distance, uint32_t layerMask) {
    auto hits = RaycastAll(origin, direction, distance, layerMask);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

}  // namespace engine::physics
