// The Bullet-backed world on its own: bodies, forces, freezing, layers, trigger and
// collision events, queries and determinism.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/World.h"

using namespace engine::physics;

namespace {

constexpr float kDt = 0.02f;

// A pose with no rotation, moved to the given point.
btTransform At(float x, float y, float z) { return btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)); }

// A 20 x 1 x 20 floor whose top is at y = 0.
ColliderProxy* Floor(World& w) {
    ColliderProxy* floor = w.CreateCollider(ShapeDesc::Box({20, 1, 20}));
    floor->SetPose(At(0, -0.5f, 0));
    return floor;
}

// Makes a 1 x 1 x 1 box centred on its body's origin. The collider is attached first, so posing
// the body carries it along; pass a pointer to get the collider as well.
Body* BoxBody(World& w, btVector3 at, ColliderProxy** collider = nullptr) {
    Body* body = w.CreateBody();
    ColliderProxy* c = w.CreateCollider(ShapeDesc::Box({1, 1, 1}));
    w.Attach(c, body);
    body->SetPose(At(at.x(), at.y(), at.z()));
    if (collider) *collider = c;
    return body;
}

std::string Name(ContactKind k) {
    switch (k) {
    case ContactKind::TriggerEnter: return "enter";
    case ContactKind::TriggerStay: return "stay";
    case ContactKind::TriggerExit: return "exit";
    case ContactKind::CollisionEnter: return "collision";
    }
    // Reached only by a value that is none of the enumerators above.
    return "?";
}

// Steps once and returns the events of that step as "kind" words, space separated.
std::string StepEvents(World& w) {
    // The tests read Events() after every step and count on it to hold that step's events alone. A
    // step without events gives an empty string.
    w.Step(kDt);
    std::string out;
    for (const ContactEvent& e : w.Events()) out += (out.empty() ? "" : " ") + Name(e.kind);
    return out;
}

}  // namespace

TEST(PhysicsWorld, BoxDroppedOnStaticFloorComesToRestOnIt) {
    World w;
    Floor(w);
    Body* box = BoxBody(w, {0, 3, 0});
    // Five seconds, while the fall of 2.5 units takes about 0.7 s; the rest is time to settle.
    for (int i = 0; i < 250; ++i) w.Step(kDt);
    EXPECT_NEAR(box->Pose().getOrigin().y(), 0.5f, 0.03f);
    EXPECT_NEAR(box->Pose().getOrigin().x(), 0.0f, 1e-3f);
    EXPECT_LT(box->Velocity().length(), 0.05f);
}

TEST(PhysicsWorld, EachShapeRestsAtItsOwnHeightIncludingCentreAndScale) {
    // restY is the distance from the body's origin down to the lowest point of the shape. The box
    // off centre has its middle 0.5 above the origin and a half height of 0.5, so its origin ends
    // on the floor at 0. The capsule's height of 2 includes its caps: upright it rests at 1, lying
    // down at its radius of 0.25.
    struct Case {
        const char* what;
        ShapeDesc shape;
        btVector3 scale;
        float restY;  // height of the body's origin at rest on the floor
    } cases[] = {
        {"box", ShapeDesc::Box({1, 2, 1}), {1, 1, 1}, 1.0f},
        {"scaled box", ShapeDesc::Box({1, 1, 1}), {2, 0.5f, 2}, 0.25f},
        {"box off centre", ShapeDesc::Box({1, 1, 1}, {0, 0.5f, 0}), {1, 1, 1}, 0.0f},
        {"sphere", ShapeDesc::Sphere(0.5f), {1, 1, 1}, 0.5f},
        {"scaled sphere takes the largest axis", ShapeDesc::Sphere(0.5f), {1, 3, 1}, 1.5f},
        {"upright capsule", ShapeDesc::Capsule(0.25f, 2.0f, 1), {1, 1, 1}, 1.0f},
        {"capsule lying along z", ShapeDesc::Capsule(0.25f, 2.0f, 2), {1, 1, 1}, 0.25f},
    };
    for (const Case& c : cases) {
        World w;
        Floor(w);
        Body* body = w.CreateBody();
        ColliderProxy* collider = w.CreateCollider(c.shape);
        // Scale is set before attaching. The sphere scaled by (1, 3, 1) stays a sphere, with
        // radius 0.5 * 3 = 1.5.
        collider->SetScale(c.scale);
        w.Attach(collider, body);
        body->SetPose(At(0, 3, 0));
        body->SetConstraints(Constraints::FreezeRotation);  // keeps lying shapes from rolling
        for (int i = 0; i < 200; ++i) w.Step(kDt);
        EXPECT_NEAR(body->Pose().getOrigin().y(), c.restY, 0.03f) << c.what;
    }
}

TEST(PhysicsWorld, ForceModesChangeTheVelocityAsTheEngineDefinesThem) {
    // Force and Impulse are divided by the mass, the other two are not; Force and Acceleration are
    // multiplied by the step time. With these numbers the speeds are 0.1, 0.2, 5 and 10.
    struct Case {
        ForceMode mode;
        float expectedVx;  // force 10 along x on a body of mass 2, one step of 0.02 s
    } cases[] = {
        {ForceMode::Force, 10.0f / 2 * kDt},
        {ForceMode::Acceleration, 10.0f * kDt},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        World w;
        Body* body = BoxBody(w, {0, 0, 0});
        body->SetMass(2);
        // Without gravity nothing but the push under test changes the velocity.
        body->SetUseGravity(false);
        body->AddForce({10, 0, 0}, c.mode);
        w.Step(kDt);
        EXPECT_NEAR(body->Velocity().x(), c.expectedVx, 1e-4f) << static_cast<int>(c.mode);
        // A continuous force lasts one step only.
        w.Step(kDt);
        EXPECT_NEAR(body->Velocity().x(), c.expectedVx, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST(PhysicsWorld, ThrowForceMovesAUnitMassTheExpectedDistanceInOneStep) {
    World w;
    Body* body = BoxBody(w, {0, 4, 0});
    // 3000 on a mass of 1 for 0.02 s gives a speed of 60, and 60 * 0.02 moves the body 1.2 units.
    // The new velocity must be used within the same step; moving with the old one would leave the
    // body in place.
    body->AddForce({3000, 600, 3000}, ForceMode::Force);
    w.Step(kDt);
    // v = (F / m + g) * dt, then x = v * dt.
    const float vy = (600.0f - 9.81f) * kDt;
    EXPECT_NEAR(body->Velocity().x(), 60.0f, 1e-3f);
    EXPECT_NEAR(body->Velocity().y(), vy, 1e-3f);
    EXPECT_NEAR(body->Pose().getOrigin().x(), 1.2f, 1e-4f);
    EXPECT_NEAR(body->Pose().getOrigin().z(), 1.2f, 1e-4f);
    EXPECT_NEAR(body->Pose().getOrigin().y(), 4.0f + vy * kDt, 1e-4f);
}

TEST(PhysicsWorld, FrozenBodyStaysUnderForceGravityAndVelocity) {
    World w;
    Body* body = BoxBody(w, {1, 2, 3});
    body->SetConstraints(Constraints::FreezeAll);
    // Three kinds of push, so that neither a lasting force, a direct velocity change nor a turning
    // impulse gets past the freeze.
    body->AddForce({500, 500, 500});
    body->AddForce({5, 5, 5}, ForceMode::VelocityChange);
    body->AddTorque({50, 50, 50}, ForceMode::Impulse);
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    // Compared exactly: a frozen body may not drift even by a rounding error.
    EXPECT_EQ(body->Pose().getOrigin(), btVector3(1, 2, 3));
    EXPECT_EQ(body->Pose().getRotation(), btQuaternion::getIdentity());

    // Once released, the body must simply fall. Had the upward pushes been stored while it was
    // frozen, they would outweigh gravity and lift it above 2.
    body->SetConstraints(Constraints::None);
    w.Step(kDt);
    EXPECT_LT(body->Pose().getOrigin().y(), 2.0f);
}

TEST(PhysicsWorld, TriggerReportsEnterOnceStayEachStepAndExitWhenTheBodyLeaves) {
    World w;
    ColliderProxy* zone = w.CreateCollider(ShapeDesc::Box({2, 2, 2}));
    zone->SetTrigger(true);
    ColliderProxy* mover = nullptr;
    Body* body = BoxBody(w, {-3, 0, 0}, &mover);
    body->SetUseGravity(false);
    // Drag would slow the mover and change the number of steps counted below.
    body->SetDrag(0);
    body->SetVelocity({10, 0, 0});  // 0.2 per step: reaches the zone after ~10 steps

    std::vector<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        const std::string e = StepEvents(w);
        // Steps without events are skipped, so seen holds one entry for each step that reported
        // something.
        if (!e.empty()) seen.push_back(e);
        for (const ContactEvent& ev : w.Events()) {
            // The zone was created first and is side a of every event; the mover is side b.
            EXPECT_EQ(ev.a, zone->Serial());
            EXPECT_EQ(ev.b, mover->Serial());
        }
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "enter");
    EXPECT_EQ(seen.back(), "exit");
    // Writing the bound as i + 1 < size leaves out the last entry, the exit. The count below is 3
    // / 0.2 = 15 steps of overlap plus that exit, with room for two either way.
    for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], "stay") << i;
    // The box (width 1) overlaps the zone (width 2) over 3 units of travel: about 15 steps.
    EXPECT_NEAR(static_cast<int>(seen.size()), 16, 2);
}

TEST(PhysicsWorld, DisabledOrDestroyedColliderLeavesTriggerWithoutExitAndReEntersWhenEnabled) {
    World w;
    ColliderProxy* zone = w.CreateCollider(ShapeDesc::Box({4, 4, 4}));
    zone->SetTrigger(true);
    ColliderProxy* inside = nullptr;
    Body* body = BoxBody(w, {0, 0, 0}, &inside);
    body->SetUseGravity(false);
    EXPECT_EQ(StepEvents(w), "enter");
    EXPECT_EQ(StepEvents(w), "stay");

    // Disabling drops the pair silently: the next step reports no exit.
    inside->SetEnabled(false);
    EXPECT_EQ(StepEvents(w), "");
    inside->SetEnabled(true);
    // The pair was forgotten, so the collider enters afresh, though it never moved.
    EXPECT_EQ(StepEvents(w), "enter");
    EXPECT_EQ(StepEvents(w), "stay");

    // From here on the pointer must not be used. The second empty step shows that no late exit
    // follows.
    w.DestroyCollider(inside);
    EXPECT_EQ(StepEvents(w), "");
    EXPECT_EQ(StepEvents(w), "");
}

TEST(PhysicsWorld, SwitchingTheTriggerFlagKeepsPairsAndReportsTheirNewKind) {
    World w;
    ColliderProxy* zone = w.CreateCollider(ShapeDesc::Box({4, 4, 4}));
    zone->SetTrigger(true);
    ColliderProxy* c = nullptr;
    Body* body = BoxBody(w, {0, 0, 0}, &c);
    body->SetUseGravity(false);
    ColliderProxy* floor = w.CreateCollider(ShapeDesc::Box({4, 1, 4}));
    floor->SetPose(At(0, -1, 0));  // the box rests on it
    // The floor also overlaps the zone, but neither has a body and no event is expected for that
    // pair.
    EXPECT_EQ(StepEvents(w), "enter collision");  // zone (trigger), floor (solid)

    c->SetTrigger(true);  // both pairs are trigger pairs now
    // The zone pair was a trigger pair already and goes on with stay. The floor pair becomes one
    // now, so it starts with enter.
    EXPECT_EQ(StepEvents(w), "stay enter");
    c->SetTrigger(false);  // the floor pair turns solid again
    // The floor pair gives two events, an exit as a trigger pair and a collision as a solid one,
    // with the zone's stay between them.
    EXPECT_EQ(StepEvents(w), "exit stay collision");  // exits come first
}

TEST(PhysicsWorld, CollisionEnterIsReportedOnceWhenABoxLands) {
    World w;
    ColliderProxy* floor = Floor(w);
    ColliderProxy* boxCollider = nullptr;
    BoxBody(w, {0, 1, 0}, &boxCollider);
    int enters = 0;
    // The box has half a unit to fall and lands at about 3 units per second. The remaining steps
    // let it lie there, which must not report the contact again.
    for (int i = 0; i < 100; ++i) {
        w.Step(kDt);
        for (const ContactEvent& e : w.Events()) {
            // Any other kind ends the test here, since the checks below only make sense for a
            // collision.
            ASSERT_EQ(e.kind, ContactKind::CollisionEnter);
            ++enters;
            EXPECT_EQ(e.a, floor->Serial());
            EXPECT_EQ(e.b, boxCollider->Serial());
            // Velocity of a minus velocity of b: the floor is at rest and the box moves down, so y
            // is positive.
            EXPECT_GT(e.relativeVelocity.y(), 1.0f);  // the floor, seen from the falling box, comes up
            ASSERT_FALSE(e.contacts.empty());
            EXPECT_NEAR(e.contacts.front().normal.y(), -1.0f, 1e-3f);  // from the box towards the floor
        }
    }
    EXPECT_EQ(enters, 1);
}

TEST(PhysicsWorld, LayerMatrixDecidesWhoCollides) {
    World w;
    ColliderProxy* floor = Floor(w);
    floor->SetLayer(8);
    ColliderProxy* c = nullptr;
    Body* box = BoxBody(w, {0, 1, 0}, &c);
    c->SetLayer(19);
    w.IgnoreLayerCollision(19, 8);
    // Asked with the layers swapped: the setting belongs to the pair, not to an order.
    EXPECT_TRUE(w.GetIgnoreLayerCollision(8, 19));
    // One second of free fall covers about 4.9 units, far below the floor's underside at -1.
    for (int i = 0; i < 50; ++i) w.Step(kDt);
    EXPECT_LT(box->Pose().getOrigin().y(), -1.0f);  // fell through

    w.IgnoreLayerCollision(19, 8, false);
    box->SetPose(At(0, 1, 0));
    // The fall left a downward speed of nearly 10, which a new pose alone is not assumed to clear.
    // The second drop has to start from rest.
    box->SetVelocity({0, 0, 0});
    for (int i = 0; i < 100; ++i) w.Step(kDt);
    EXPECT_NEAR(box->Pose().getOrigin().y(), 0.5f, 0.03f);
}

TEST(PhysicsWorld, RaycastFindsNearestOrAllWithinMaskAndDistance) {
    World w;
    ColliderProxy* near = w.CreateCollider(ShapeDesc::Box({1, 1, 1}));
    near->SetPose(At(0, 0, 5));
    near->SetLayer(19);
    ColliderProxy* far = w.CreateCollider(ShapeDesc::Sphere(0.5f));
    far->SetPose(At(0, 0, 10));
    far->SetLayer(3);
    ColliderProxy* trigger = w.CreateCollider(ShapeDesc::Box({1, 1, 1}));
    trigger->SetPose(At(0, 0, 7));
    trigger->SetTrigger(true);
    trigger->SetLayer(3);

    // The faces towards the origin are at 4.5 for near, 6.5 for the trigger and 9.5 for far.
    auto hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 1000);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z(), 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z(), -1.0f, 1e-3f);

    hit = w.Raycast({0, 0, 0}, {0, 0, 1}, 1000, 1u << 3);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, trigger);  // queries see triggers
    // Three ways to miss: a limit short of the first face at 4.5, a mask for a layer nobody is on,
    // and a direction of zero length.
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 1000, 1u << 5));
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 0}, 1000));

    // The direction has length 2, but distances stay in world units. The order is by distance: the
    // trigger was created last and still comes second.
    auto all = w.RaycastAll({0, 0, 0}, {0, 0, 2}, 1000);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, near);
    EXPECT_EQ(all[1].collider, trigger);
    EXPECT_EQ(all[2].collider, far);
    EXPECT_NEAR(all[2].distance, 9.5f, 1e-3f);

    near->SetEnabled(false);
    EXPECT_EQ(w.Raycast({0, 0, 0}, {0, 0, 1}, 1000)->collider, trigger);
}

TEST(PhysicsWorld, RaycastSeesBodiesWhereTheyWereMovedTo) {
    World w;
    Body* body = BoxBody(w, {0, 0, 0});
    body->SetUseGravity(false);
    w.Step(kDt);
    // No step follows the move, so the ray has to find the box at its new pose. Its top is at 0.5,
    // hence 9.5 from a start at 10.
    body->SetPose(At(5, 0, 0));
    auto hit = w.Raycast({5, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->AttachedBody(), body);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
}

TEST(PhysicsWorld, OverlapSphereListsTouchedCollidersInCreationOrder) {
    World w;
    ColliderProxy* a = w.CreateCollider(ShapeDesc::Box({1, 1, 1}));
    a->SetPose(At(2, 0, 0));
    ColliderProxy* b = w.CreateCollider(ShapeDesc::Sphere(0.5f));
    b->SetPose(At(-1.2f, 0, 0));
    b->SetLayer(4);
    ColliderProxy* c = w.CreateCollider(ShapeDesc::Box({1, 1, 1}));
    c->SetPose(At(0, 5, 0));
    // The nearest points lie at 1.5 for a, 0.7 for b, 4.5 for c and 0.7 for this box. Radius 1
    // therefore touches two colliders and radius 1.6 three.
    Body* body = BoxBody(w, {0, 0, 1.2f});

    auto got = w.OverlapSphere({0, 0, 0}, 1.0f);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], b);
    EXPECT_EQ(got[1]->AttachedBody(), body);
    EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 1.0f, 1u << 4), std::vector<ColliderProxy*>{b});
    EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 1.6f).size(), 3u);
    // An empty mask matches no layer, whatever the sphere touches.
    EXPECT_TRUE(w.OverlapSphere({0, 0, 0}, 1.6f, 0).empty());
}

TEST(PhysicsWorld, ConvexHullFromPointsRestsAtItsOwnHeight) {
    World w;
    Floor(w);
    // A 2 x 1 x 2 block given as corners plus interior points the hull ignores.
    std::vector<btVector3> points;
    // The eight corners, with a half height of 0.5 that gives the resting height below.
    for (float x : {-1.0f, 1.0f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-1.0f, 1.0f}) points.emplace_back(x, y, z);
    points.emplace_back(0, 0, 0);
    points.emplace_back(0.3f, 0.1f, -0.2f);
    Body* body = w.CreateBody();
    w.Attach(w.CreateCollider(ShapeDesc::Hull(points)), body);
    body->SetPose(At(0, 2, 0));
    for (int i = 0; i < 200; ++i) w.Step(kDt);
    EXPECT_NEAR(body->Pose().getOrigin().y(), 0.5f, 0.03f);

    // Scaling the object scales the hull.
    body->Colliders().front()->SetScale({1, 2, 1});
    // Doubling the height in place sinks the hull half a unit into the floor. These steps give the
    // solver time to push it out, up to its new half height of 1.
    for (int i = 0; i < 200; ++i) w.Step(kDt);
    EXPECT_NEAR(body->Pose().getOrigin().y(), 1.0f, 0.03f);
}

TEST(PhysicsWorld, KinematicBodyFollowsItsPoseAndEntersStaticTriggers) {
    World w;
    ColliderProxy* zone = w.CreateCollider(ShapeDesc::Box({2, 2, 2}));
    zone->SetTrigger(true);
    Body* body = BoxBody(w, {0, 5, 0});
    // A kinematic body goes where SetPose puts it. At y = 5 the box is clear of the zone, which
    // spans -1..1.
    body->SetKinematic(true);
    EXPECT_EQ(StepEvents(w), "");
    EXPECT_EQ(body->Pose().getOrigin().y(), 5.0f);  // no gravity on a kinematic body
    // The box now spans 0..1, inside the zone, and the next step must report it although no force
    // moved it.
    body->SetPose(At(0, 0.5f, 0));
    EXPECT_EQ(StepEvents(w), "enter");
}

TEST(PhysicsWorld, DestroyingABodyLeavesItsCollidersAsStaticOnes) {
    World w;
    ColliderProxy* c = nullptr;
    Body* body = BoxBody(w, {3, 0, 0}, &c);
    body->SetUseGravity(false);
    w.DestroyBody(body);
    // The body pointer is dead after DestroyBody; the collider lives on without a body and is
    // still found by the ray at its old place.
    EXPECT_EQ(c->AttachedBody(), nullptr);
    EXPECT_EQ(w.BodyCount(), 0u);
    auto hit = w.Raycast({3, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c);
}

TEST(PhysicsWorld, SameScriptedSceneRunTwiceGivesTheSamePositions) {
    // Each run builds its own world, so nothing can carry over from the first to the second.
    auto run = [] {
        World w;
        Floor(w);
        std::vector<Body*> bodies;
        for (int i = 0; i < 12; ++i) {
            // Boxes are 1.1 apart in height, so none overlap at the start. The sideways shifts
            // repeat every 4 and every 3 boxes, which makes the pile topple in a tangle of
            // contacts.
            Body* b = BoxBody(w, {0.3f * static_cast<float>(i % 4), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 3)});
            b->SetAngularVelocity({0.1f * static_cast<float>(i), 0, 0.2f});
            bodies.push_back(b);
        }
        std::vector<float> out;
        for (int step = 0; step < 150; ++step) {
            // Forces and a collider that vanishes for one step disturb the pile midway, so
            // contacts are also dropped and rebuilt.
            if (step == 40) bodies[3]->AddForce({3000, 600, 3000});
            if (step == 60) bodies[5]->Colliders().front()->SetEnabled(false);
            if (step == 61) bodies[5]->Colliders().front()->SetEnabled(true);
            w.Step(kDt);
        }
        for (Body* b : bodies) {
            const btVector3 p = b->Pose().getOrigin();
            out.insert(out.end(), {p.x(), p.y(), p.z()});
        }
        return out;
    };
    // All 36 coordinates are compared exactly. A result that hung on memory addresses or on
    // leftover state could differ in the last bits and fail.
    EXPECT_EQ(run(), run());
}
