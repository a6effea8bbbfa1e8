// The Box2D-backed 2D world: bodies under gravity, box, circle and polygon colliders,
// materials, and ray and point queries.
#include <gtest/gtest.h>

#include "engine/physics/World2D.h"

using namespace engine::physics;

namespace {

// Seconds per step: 50 steps make one second of simulated time.
constexpr float kDt = 0.02f;

// A collider with no body attached, which keeps it fixed. The box is placed by its centre, hence
// the pose half its height below zero.
ColliderProxy2D* Ground(World2D& w) {
    ColliderProxy2D* ground = w.CreateCollider(Shape2D::Box({20, 1}));
    ground->SetPose({0, -0.5f}, 0);  // top at y = 0
    return ground;
}

// An L: a 2 x 2 square with its upper right quarter cut away.
std::vector<b2Vec2> LShape() { return {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}; }

}  // namespace

TEST(PhysicsWorld2D, BodyFallsUnderGravityAndRestsOnGround) {
    World2D w;
    Ground(w);
    Body2D* body = w.CreateBody();
    w.Attach(w.CreateCollider(Shape2D::Box({1, 1})), body);
    body->SetPose({0, 3}, 0);
    w.Step(kDt);
    // One step from rest adds g * dt, about -0.196, before anything is touched.
    EXPECT_NEAR(body->Velocity().y, -9.81f * kDt, 1e-4f);
    // Four seconds, ample for the 2.5 unit drop. The unit box then rests with its centre half a
    // unit above the ground.
    for (int i = 0; i < 200; ++i) w.Step(kDt);
    EXPECT_NEAR(body->Position().y, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(body->Mass(), 1.0f);
}

TEST(PhysicsWorld2D, BouncinessDecidesHowHighABallComesBack) {
    // Drops a ball in a world of its own and returns the greatest height its centre reaches after
    // landing. The first upward velocity marks the landing, so the starting height of 2 never
    // counts.
    auto apex = [](float bounciness) {
        World2D w;
        Ground(w);
        Body2D* body = w.CreateBody();
        ColliderProxy2D* ball = w.CreateCollider(Shape2D::Circle(0.25f));
        ball->SetMaterial({0.6f, bounciness});
        w.Attach(ball, body);
        body->SetPose({0, 2}, 0);
        float best = 0;
        bool landed = false;
        // Three seconds: the fall of 1.75 units takes about 0.6 s, which leaves time for the first
        // rebound to peak.
        for (int i = 0; i < 150; ++i) {
            w.Step(kDt);
            if (body->Velocity().y > 0) landed = true;
            if (landed) best = std::max(best, body->Position().y);
        }
        return best;
    };
    // A resting ball has its centre at 0.25, so 0.35 allows a rebound of less than 0.1. At 0.9 the
    // ideal rebound is 0.81 * 1.75, about 1.42 units, well clear of the limit of 1.
    EXPECT_LT(apex(0.0f), 0.35f);
    EXPECT_GT(apex(0.9f), 1.0f);
}

TEST(PhysicsWorld2D, ConcavePolygonCoversItsOutlineOnly) {
    World2D w;
    ColliderProxy2D* l = w.CreateCollider(Shape2D::Polygon(LShape()));
    // A Box2D polygon fixture is convex, so a concave outline needs at least two.
    EXPECT_GE(l->FixtureCount(), 2u);
    struct Case {
        b2Vec2 point;
        bool inside;
    } cases[] = {{{0.5f, 0.5f}, true}, {{1.5f, 0.5f}, true}, {{0.5f, 1.5f}, true}, {{1.5f, 1.5f}, false}, {{3, 3}, false}};
    // The point (1.5, 1.5) lies in the notch; a collider built from the convex hull or the
    // bounding box would wrongly contain it.
    for (const Case& c : cases) EXPECT_EQ(w.OverlapPoint(c.point) == l, c.inside) << c.point.x << "," << c.point.y;

    // The same outline clockwise, and degenerate outlines, which make no fixture.
    auto reversed = LShape();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(w.CreateCollider(Shape2D::Polygon(reversed))->FixtureCount(), l->FixtureCount());
    // Three points on one line enclose no area, and the two points below are too few for a
    // polygon. Both still yield a collider, only one without fixtures.
    EXPECT_EQ(w.CreateCollider(Shape2D::Polygon({{0, 0}, {1, 1}, {2, 2}}))->FixtureCount(), 0u);
    EXPECT_EQ(w.CreateCollider(Shape2D::Polygon({{0, 0}, {1, 0}}))->FixtureCount(), 0u);
}

TEST(PhysicsWorld2D, ZeroLengthRayReportsTheCollidersUnderThePoint) {
    World2D w;
    // Spans -2..2, so it lies under both the L and its notch.
    ColliderProxy2D* back = w.CreateCollider(Shape2D::Box({4, 4}));
    ColliderProxy2D* piece = w.CreateCollider(Shape2D::Polygon(LShape()));
    piece->SetLayer(13);
    ColliderProxy2D* trigger = w.CreateCollider(Shape2D::Circle(0.5f));
    trigger->SetTrigger(true);
    trigger->SetPose({0.5f, 0.5f}, 0);

    // With zero direction and zero distance the ray acts as a point query. All hits tie at
    // distance 0, and the expected order is that of creation: back, piece, trigger.
    auto first = w.Raycast({0.5f, 0.5f}, {0, 0}, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->collider, back);
    EXPECT_EQ(first->distance, 0.0f);
    auto all = w.RaycastAll({0.5f, 0.5f}, {0, 0}, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].collider, piece);
    EXPECT_EQ(all[2].collider, trigger);

    // The mask has one bit per layer; bit 13 leaves only the piece, although back comes first
    // without a mask.
    EXPECT_EQ(w.Raycast({0.5f, 0.5f}, {0, 0}, 0, 1u << 13)->collider, piece);
    EXPECT_EQ(w.RaycastAll({1.5f, 1.5f}, {0, 0}, 0).size(), 1u);  // in the L's notch: the back only
    EXPECT_FALSE(w.Raycast({10, 10}, {0, 0}, 0));

    piece->SetEnabled(false);
    EXPECT_EQ(w.RaycastAll({0.5f, 0.5f}, {0, 0}, 0).size(), 2u);
}

TEST(PhysicsWorld2D, RayAlongADirectionHitsNearestFirstAndStopsAtItsDistance) {
    World2D w;
    ColliderProxy2D* a = w.CreateCollider(Shape2D::Box({1, 1}));
    a->SetPose({3, 0}, 0);
    ColliderProxy2D* b = w.CreateCollider(Shape2D::Circle(0.5f));
    b->SetPose({6, 0}, 0);
    // The direction has length 2, yet the distance comes out in world units: the box at x = 3
    // begins at 2.5.
    auto hit = w.Raycast({0, 0}, {2, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, a);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
    auto all = w.RaycastAll({0, 0}, {1, 0}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider, b);
    // The circle begins at 5.5, beyond the limit of 4, so only the box is left.
    EXPECT_EQ(w.RaycastAll({0, 0}, {1, 0}, 4).size(), 1u);
    // A ray that starts inside a collider hits it at distance 0.
    EXPECT_EQ(w.Raycast({3, 0}, {1, 0}, 100)->distance, 0.0f);
}

TEST(PhysicsWorld2D, DestroyedBodyLeavesItsColliderWhereItWas) {
    World2D w;
    Body2D* body = w.CreateBody();
    ColliderProxy2D* c = w.CreateCollider(Shape2D::Box({1, 1}));
    w.Attach(c, body);
    body->SetPose({5, 5}, 0);
    w.DestroyBody(body);
    // No step runs between the move and this query, so the collider must already stand at the
    // body's last pose and keep it.
    EXPECT_EQ(w.OverlapPoint({5, 5}), c);
    w.DestroyCollider(c);
    EXPECT_EQ(w.OverlapPoint({5, 5}), nullptr);
}
