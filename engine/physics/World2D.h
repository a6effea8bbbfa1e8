#pragma once
// The 2D physics world behind the engine's 2D rigid bodies and colliders, on Box2D.
//
// A `Body2D` is a dynamic or kinematic body; a `ColliderProxy2D` is a box, circle or polygon,
// attached to a body or standing alone as a static collider. Polygons may be concave:
// they are cut into triangles, since Box2D takes only small convex polygons.
//
// Queries see triggers too. A ray that starts inside a collider hits it at distance 0;
// a ray of zero length (or zero direction) is a point query: it reports the colliders
// under the point.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <box2d/box2d.h>

#include "engine/physics/PhysicsTypes.h"

namespace engine::physics {

using engine::ForceMode2D;

enum class Shape2DKind { Box, Circle, Polygon };

struct Shape2D {
    Shape2DKind kind = Shape2DKind::Box;
    b2Vec2 offset{0, 0};
    b2Vec2 size{1, 1};           // box: full edge lengths
    float radius = 0.5f;         // circle
    std::vector<b2Vec2> points;  // polygon outline, either winding

    static Shape2D Box(b2Vec2 size, b2Vec2 offset = {0, 0});
    static Shape2D Circle(float radius, b2Vec2 offset = {0, 0});
    static Shape2D Polygon(std::vector<b2Vec2> points, b2Vec2 offset = {0, 0});
};

struct Material2D {
    float friction = 0.4f;
    float bounciness = 0.0f;
};

class World2D;
class Body2D;

class ColliderProxy2D {
public:
    uint64_t Serial() const { return serial_; }
    Body2D* AttachedBody() const { return body_; }
    bool Enabled() const { return enabled_; }
    bool IsTrigger() const { return trigger_; }
    int Layer() const { return layer_; }
    const Shape2D& Shape() const { return shape_; }
    const Material2D& GetMaterial() const { return material_; }
    size_t FixtureCount() const { return fixtures_.size(); }

    void SetEnabled(bool enabled);
    void SetTrigger(bool trigger);
    void SetLayer(int layer);
    void SetMaterial(Material2D material);
    void SetShape(Shape2D shape);
    void SetScale(b2Vec2 scale);
    // Pose of a static collider; ignored while attached to a body.
    void SetPose(b2Vec2 position, float angleRadians);

    void* userData = nullptr;

private:
    friend class World2D;
    friend class Body2D;
    ColliderProxy2D(World2D& world, uint64_t serial, Shape2D shape);
    void Build();
    void Clear();
    b2Body* Host() const;

    World2D& world_;
    uint64_t serial_;
    Shape2D shape_;
    Material2D material_;
    b2Vec2 scale_{1, 1};
    bool enabled_ = true;
    bool trigger_ = false;
    int layer_ = 0;
    Body2D* body_ = nullptr;
    b2Body* static_ = nullptr;  // own static body while not attached
    std::vector<b2Fixture*> fixtures_;
};

class Body2D {
public:
    enum class Type { Dynamic, Kinematic };

    uint64_t Serial() const { return serial_; }
    float Mass() const { return mass_; }
    void SetMass(float mass);
    Type GetType() const { return type_; }
    void SetType(Type type);
    float GravityScale() const;
    void SetGravityScale(float scale);
    float Drag() const;
    void SetDrag(float drag);
    float AngularDrag() const;
    void SetAngularDrag(float drag);

    b2Vec2 Velocity() const;
    void SetVelocity(b2Vec2 v);
    float AngularVelocity() const;  // radians per second
    void SetAngularVelocity(float w);
    void AddForce(b2Vec2 f, ForceMode2D mode = ForceMode2D::Force);

    b2Vec2 Position() const;
    float Angle() const;  // radians
    void SetPose(b2Vec2 position, float angleRadians);

    bool IsSleeping() const;

    void* userData = nullptr;

private:
    friend class World2D;
    friend class ColliderProxy2D;
    Body2D(World2D& world, uint64_t serial);
    void ApplyMass();

    World2D& world_;
    uint64_t serial_;
    float mass_ = 1.0f;
    Type type_ = Type::Dynamic;
    b2Body* body_ = nullptr;
    std::vector<ColliderProxy2D*> colliders_;
};

struct RayHit2D {
    ColliderProxy2D* collider = nullptr;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
    float distance = 0.0f;
    float fraction = 0.0f;
};

class World2D {
public:
    World2D();
    ~World2D();
    World2D(const World2D&) = delete;
    World2D& operator=(const World2D&) = delete;

    void SetGravity(b2Vec2 g);
    b2Vec2 Gravity() const;

    Body2D* CreateBody();
    void DestroyBody(Body2D* body);  // its colliders become static ones
    ColliderProxy2D* CreateCollider(Shape2D shape);
    void DestroyCollider(ColliderProxy2D* collider);
    void Attach(ColliderProxy2D* collider, Body2D* body);  // nullptr: static

    void Step(float dt);

    // Nearest hit first; see the header comment for rays of zero length.
    std::optional<RayHit2D> Raycast(b2Vec2 origin, b2Vec2 direction, float distance, uint32_t layerMask = 0xFFFFFFFFu);
    std::vector<RayHit2D> RaycastAll(b2Vec2 origin, b2Vec2 direction, float distance, uint32_t layerMask = 0xFFFFFFFFu);
    // Colliders under the point, in creation order.
    std::vector<ColliderProxy2D*> OverlapPointAll(b2Vec2 point, uint32_t layerMask = 0xFFFFFFFFu);
    ColliderProxy2D* OverlapPoint(b2Vec2 point, uint32_t layerMask = 0xFFFFFFFFu);

    size_t BodyCount() const { return bodies_.size(); }

private:
    friend class ColliderProxy2D;
    friend class Body2D;
    std::unique_ptr<b2World> world_;
    uint64_t nextSerial_ = 1;
    std::vector<std::unique_ptr<Body2D>> bodies_;
    std::vector<std::unique_ptr<ColliderProxy2D>> colliders_;
};

// Splits a simple polygon (either winding) into triangles, counter-clockwise each.
// Degenerate input (fewer than three distinct points, zero area) gives none.
std::vector<std::array<b2Vec2, 3>> TriangulatePolygon(const std::vector<b2Vec2>& points);

}  // namespace engine::physics
