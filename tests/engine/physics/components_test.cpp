// The physics components inside the running engine: callbacks on the behaviours of both
// objects, transform sync, forces, freezing, queries, run-time switches, 2D physics and
// the fixed step on the scaled clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

// A layer index: SetLayer takes it as it is, while query masks need it shifted, as in 1u <<
// kTableLayer.
constexpr int kTableLayer = 19;

// Writes every physics callback it hears as "<callback> <other object>".
struct Recorder : Behaviour {
    std::vector<std::string> heard;
    // Copies, so that a test can read contacts after the frame that reported them. Take does not
    // clear this list.
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { heard.push_back("enter " + other.name()); }
    void OnTriggerStay(Collider& other) override { heard.push_back("stay " + other.name()); }
    void OnTriggerExit(Collider& other) override { heard.push_back("exit " + other.name()); }
    void OnCollisionEnter(Collision& c) override {
        heard.push_back("collision " + c.collider->name());
        collisions.push_back(c);
    }
    // Hands over the entries and leaves an empty list, so the next call returns just what was
    // heard in between.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
};

class PhysicsComponents : public engine::testing::RuntimeTest {
protected:
    // The size goes to the collider and the transform's scale stays 1, so positions and half sizes
    // can be added directly. A 1 m box rests on the floor with its centre at y = 0.5.
    static SceneObject* Box(const std::string& name, Vector3 at, Vector3 size = {1, 1, 1}) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // A 20 x 1 x 20 static floor whose top is at y = 0.
    static SceneObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    // A body with default settings: it falls under gravity and is not kinematic. Tests change what
    // they need on the returned pointer.
    static RigidBody* Dynamic(SceneObject* o) { return o->AddComponent<RigidBody>(); }
};

TEST_F(PhysicsComponents, BoxDroppedOnFloorRestsAndBothObjectsHearTheCollision) {
    auto* floorEar = Floor()->AddComponent<Recorder>();
    SceneObject* box = Box("Box", {0, 2, 0});
    Dynamic(box);
    auto* boxEar = box->AddComponent<Recorder>();
    // 150 frames of 0.02 s are 3 s; the 1.5 m fall takes about 0.55 s, which leaves time to
    // settle.
    Application::RunFrames(150);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    // The contact lasts for many steps, yet just one enter may be heard.
    EXPECT_EQ(boxEar->Take(), std::vector<std::string>{"collision Floor"});
    EXPECT_EQ(floorEar->Take(), std::vector<std::string>{"collision Box"});
    // An assertion, because front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(boxEar->collisions.front().contacts.empty());
    EXPECT_NEAR(boxEar->collisions.front().contacts.front().normal.y, 1.0f, 1e-3f);   // from the floor to the box
    EXPECT_NEAR(floorEar->collisions.front().contacts.front().normal.y, -1.0f, 1e-3f);
    // Each side's record describes the other object: the box is told of the floor, the floor of
    // the box's body.
    EXPECT_EQ(boxEar->collisions.front().sceneObject.get()->name(), "Floor");
    EXPECT_EQ(floorEar->collisions.front().rigidbody.get(), box->GetComponent<RigidBody>());
}

TEST_F(PhysicsComponents, ThrowForceMovesTheTransformTheExpectedDistanceInOneStep) {
    SceneObject* o = Box("Thrown", {0, 4, 0});
    RigidBody* rb = Dynamic(o);
    // The distances below hold for a mass of 1, so the test stops here if the default differs.
    ASSERT_FLOAT_EQ(rb->mass(), 1.0f);
    rb->AddForce({3000, 600, 3000});
    Application::Frame();
    // 3000 for 0.02 s on a mass of 1 gives 60 m/s, and 60 * 0.02 = 1.2 m. The move happens in the
    // same step as the push, so velocity is updated before position.
    EXPECT_NEAR(o->transform()->position().x, 1.2f, 1e-4f);
    EXPECT_NEAR(o->transform()->position().z, 1.2f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 60.0f, 1e-3f);
}

TEST_F(PhysicsComponents, FrozenBodyDoesNotMoveUnderForceUntilFreed) {
    SceneObject* o = Box("Iced", {1, 3, 1});
    RigidBody* rb = Dynamic(o);
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    rb->AddForce({0, 750, 1200});
    Application::RunFrames(10);
    // Exact equality: the frozen body must not be moved at all, not even moved and pulled back.
    EXPECT_EQ(o->transform()->position(), Vector3(1, 3, 1));
    rb->SetConstraints(RigidbodyConstraints::None);
    Application::RunFrames(5);
    // Also shows that the force is not stored while frozen: 750 upwards for one step would give 15
    // m/s and lift the body above 3.
    EXPECT_LT(o->transform()->position().y, 3.0f);
}

TEST_F(PhysicsComponents, TriggerTellsBothObjectsEnterOnceStayEachStepAndExit) {
    SceneObject* door = Box("Door", {0, 0, 0}, {2, 2, 2});
    door->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* doorEar = door->AddComponent<Recorder>();
    SceneObject* mover = Box("Mover", {-3, 0, 0});
    RigidBody* rb = Dynamic(mover);
    // Without gravity the mover crosses the door in a straight line at 0.2 m a step. The boxes
    // overlap while |x| < 1.5, so it enters after about 8 steps, leaves after about 23, and 60
    // frames cover the whole passage.
    rb->SetUseGravity(false);
    rb->SetVelocity({10, 0, 0});
    auto* moverEar = mover->AddComponent<Recorder>();
    Application::RunFrames(60);

    const auto heard = doorEar->Take();
    // Makes sure there is at least one stay between enter and exit, and guards front() and back().
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front(), "enter Mover");
    EXPECT_EQ(heard.back(), "exit Mover");
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty list.
    for (size_t i = 1; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i], "stay Mover");
    EXPECT_EQ(moverEar->Take().size(), heard.size());
}

TEST_F(PhysicsComponents, ColliderBlinkInsideATriggerReportsAFreshEnterAndNoExit) {
    SceneObject* door = Box("Door", {0, 0, 0}, {4, 4, 4});
    door->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* ear = door->AddComponent<Recorder>();
    SceneObject* item = Box("Item", {0, 0, 0});
    Dynamic(item)->SetUseGravity(false);
    Application::RunFrames(2);
    EXPECT_EQ(ear->Take(), (std::vector<std::string>{"enter Item", "stay Item"}));

    auto* collider = item->GetComponent<BoxCollider>();
    // Switching off drops the pair without a word, so the trigger hears neither stay nor exit in
    // the next frame.
    collider->SetEnabled(false);  // disabled now, enabled again on the next frame
    Application::Frame();
    EXPECT_TRUE(ear->Take().empty());
    collider->SetEnabled(true);
    Application::Frame();
    // An enter and not a stay: the overlap was forgotten while the collider was off, although the
    // item never moved.
    EXPECT_EQ(ear->Take(), std::vector<std::string>{"enter Item"});

    // Deactivating or destroying the object inside leaves without an exit as well.
    item->SetActive(false);
    Application::Frame();
    EXPECT_TRUE(ear->Take().empty());
    item->SetActive(true);
    Application::Frame();
    EXPECT_EQ(ear->Take(), std::vector<std::string>{"enter Item"});
    Destroy(item);
    // The second frame runs after the item is gone and would reveal an exit sent late.
    Application::RunFrames(2);
    EXPECT_EQ(ear->Take(), std::vector<std::string>{"stay Item"});  // the frame before the end-of-frame destroy
}

TEST_F(PhysicsComponents, TriggerSwitchedToSolidAtRunTimeCatchesAFallingBody) {
    SceneObject* floor = Floor();
    auto* floorCollider = floor->GetComponent<BoxCollider>();
    floorCollider->SetIsTrigger(true);
    // Placed exactly at the resting height, so any drop below 0.5 means the trigger did not hold
    // it.
    SceneObject* box = Box("Box", {0, 0.5f, 0});
    auto* rb = Dynamic(box);
    Application::RunFrames(10);
    EXPECT_LT(box->transform()->position().y, 0.5f);  // falls through the trigger

    box->transform()->SetPosition({0, 2, 0});
    // Removes the speed gained while falling through, so the second drop starts from rest.
    rb->SetVelocity({0, 0, 0});
    floorCollider->SetIsTrigger(false);
    Application::RunFrames(100);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsComponents, ConvexMeshColliderAddedAtRunTimeTakesTheMeshNowShown) {
    Floor();
    SceneObject* o = Box("Food", {0, 1, 0});
    auto* filter = o->AddComponent<MeshFilter>();
    filter->SetSharedMesh(Mesh::Primitive(PrimitiveType::Cube));
    // Keeps the object upright, so that the capsule later stands on its end and the height of its
    // centre is a fair measure.
    Dynamic(o)->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Application::RunFrames(80);
    ASSERT_NEAR(o->transform()->position().y, 0.5f, 0.03f);

    // Dressed as another model: the mesh filter shows a capsule (2 high), the own collider
    // goes off and a convex collider is added from the mesh now shown.
    o->GetComponent<BoxCollider>()->SetEnabled(false);
    filter->SetSharedMesh(Mesh::Primitive(PrimitiveType::Capsule));
    // Added after the filter's mesh was changed, because the collider takes the mesh shown at the
    // moment it is added.
    auto* hull = o->AddComponent<MeshCollider>();
    EXPECT_EQ(hull->sharedMesh(), Mesh::Primitive(PrimitiveType::Capsule));
    // The new collider joins the body already on the object; no second body is needed.
    EXPECT_EQ(hull->attachedRigidbody(), o->GetComponent<RigidBody>());
    Application::RunFrames(100);
    // The capsule starts 0.5 m deep in the floor, its centre at 0.5 with a half height of 1, and
    // has to be pushed out to 1.0.
    EXPECT_NEAR(o->transform()->position().y, 1.0f, 0.03f);

    // Taking the disguise off again.
    Destroy(hull);
    // The hull goes at the end of the next frame, so both colliders exist for a moment; after that
    // the box drops from 1.0 back to 0.5.
    o->GetComponent<BoxCollider>()->SetEnabled(true);
    Application::RunFrames(100);
    EXPECT_NEAR(o->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsComponents, RayFromTheMainCameraThroughTheScreenCentreHitsTheObjectUnderIt) {
    Screen::SetResolution(1080, 1920);
    SceneObject* eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform()->SetPosition({0, 10, 0});
    eye->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // looking straight down
    eye->AddComponent<Camera>();
    SceneObject* item = Box("Item", {0, 0.5f, 0});
    item->SetLayer(kTableLayer);
    Box("Lamp", {0, 3, 0})->SetLayer(5);  // between the camera and the item, on another layer

    // Half of 1080 x 1920, so the ray runs straight down through both boxes.
    const Ray ray = Camera::main()->ScreenPointToRay({540, 960, 0});
    RaycastHit hit;
    // The mask lets the ray pass the lamp, which is nearer, and reach the item's top face at y =
    // 0.5 + 0.5 = 1.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 1000, 1u << kTableLayer));
    EXPECT_EQ(hit.collider.get(), item->GetComponent<Collider>());
    EXPECT_EQ(hit.transform.get(), item->transform());
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, Vector3::Distance(ray.origin, hit.point), 1e-3f);
    // Without a mask the nearest collider wins, and RaycastAll reports both.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 1000));
    EXPECT_EQ(hit.transform->name(), "Lamp");
    EXPECT_EQ(Physics::RaycastAll(ray, 1000).size(), 2u);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 1000, 1u << 3));
    // The hit still held the lamp from the earlier query; a miss has to clear it.
    EXPECT_FALSE(hit.collider);
    // The item's top is about 9 m below the camera, beyond the 5 m limit.
    EXPECT_FALSE(Physics::Raycast(ray, hit, 5.0f, 1u << kTableLayer));  // out of reach

    // A press at the screen's edge misses; a transform moved by code is seen by the next
    // query, without a step between.
    const Ray edge = Camera::main()->ScreenPointToRay({0, 960, 0});
    EXPECT_FALSE(Physics::Raycast(edge, hit, 1000, 1u << kTableLayer));
    // Solves origin.y + t * direction.y = 1 for t. The direction points down, so its y is negated
    // to make the distance positive. The item is then placed with its top face at that very point.
    const Vector3 under = edge.GetPoint((edge.origin.y - 1.0f) / -edge.direction.y);
    item->transform()->SetPosition({under.x, 0.5f, under.z});
    ASSERT_TRUE(Physics::Raycast(edge, hit, 1000, 1u << kTableLayer));
    EXPECT_EQ(hit.transform.get(), item->transform());
    EXPECT_EQ(Physics::OverlapSphere({under.x, 0.5f, under.z}, 0.1f).size(), 1u);
}

TEST_F(PhysicsComponents, LayerMatrixKeepsTableObjectsOffIgnoredLayers) {
    SceneObject* floor = Floor();
    floor->SetLayer(8);
    SceneObject* box = Box("Box", {0, 1, 0});
    box->SetLayer(kTableLayer);
    Dynamic(box);
    Physics::IgnoreLayerCollision(kTableLayer, 8);
    Application::RunFrames(50);
    // In 1 s of free fall the box drops nearly 5 m from y = 1, well past -1; a floor that still
    // collided would hold it at 0.5.
    EXPECT_LT(box->transform()->position().y, -1.0f);
}

TEST_F(PhysicsComponents, KinematicBodyFollowsItsTransformIntoATrigger) {
    SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* ear = zone->AddComponent<Recorder>();
    SceneObject* held = Box("Held", {0, 5, 0});
    Dynamic(held)->SetIsKinematic(true);
    Application::RunFrames(3);
    // Three frames with no fall and no event: gravity does not act on a kinematic body.
    EXPECT_TRUE(ear->Take().empty());
    EXPECT_EQ(held->transform()->position(), Vector3(0, 5, 0));
    // The box now reaches from y = 0 to 1, inside the zone's -1 to 1. A single frame must carry
    // the new pose to physics and report the overlap.
    held->transform()->SetPosition({0, 0.5f, 0});
    Application::Frame();
    EXPECT_EQ(ear->Take(), std::vector<std::string>{"enter Held"});
}

TEST_F(PhysicsComponents, TimeScaleZeroStopsThePhysicsStep) {
    SceneObject* o = Box("Box", {0, 5, 0});
    Dynamic(o);
    Time::SetTimeScale(0);
    Application::RunFrames(10);
    // Compared exactly, because at scale zero no step may run at all, and gravity would show after
    // a single one.
    EXPECT_EQ(o->transform()->position(), Vector3(0, 5, 0));
    Time::SetTimeScale(1);
    Application::RunFrames(10);
    EXPECT_LT(o->transform()->position().y, 5.0f);
}

TEST_F(PhysicsComponents, DestroyedRigidBodyLeavesAStaticColliderThatFollowsItsTransform) {
    SceneObject* o = Box("Fused", {0, 2, 0});
    RigidBody* rb = Dynamic(o);
    Application::Frame();
    Destroy(rb);
    // The body lives until the end of this frame and still falls in it, so the height is read
    // afterwards.
    Application::Frame();
    EXPECT_EQ(o->GetComponent<RigidBody>(), nullptr);
    const float y = o->transform()->position().y;
    Application::RunFrames(5);
    EXPECT_EQ(o->transform()->position().y, y);  // no longer falls
    o->transform()->SetPosition({3, 0, 0});
    RaycastHit hit;
    // The ray goes down at the new x = 3, so it hits only if the static collider has followed the
    // transform.
    EXPECT_TRUE(Physics::Raycast(Vector3(3, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
}

TEST_F(PhysicsComponents, ComponentsAreRegisteredByName) {
    for (const char* name : {"RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                             "RigidBody2D", "BoxCollider2D", "CircleCollider2D", "PolygonCollider2D"})
        EXPECT_TRUE(ComponentRegistry::IsRegistered(name)) << name;
}

TEST_F(PhysicsComponents, SameScriptedSceneRunTwiceGivesTheSamePositions) {
    auto run = [] {
        // Each run has to start from the same empty state, or objects left over from the first
        // would disturb the second.
        Runtime::Reset();
        Floor();
        std::vector<SceneObject*> items;
        for (int i = 0; i < 10; ++i) {
            // Heights are 1.2 m apart for 1 m boxes, so they start in a loose stack; x repeats 0,
            // 0.3, 0.6, so they land off centre and tumble, which makes small differences grow.
            SceneObject* o = Box("Item" + std::to_string(i), {0.3f * static_cast<float>(i % 3), 1.0f + 1.2f * static_cast<float>(i), 0});
            o->transform()->SetRotation(Quaternion::Euler(10.0f * static_cast<float>(i), 5, 0));
            Dynamic(o);
            items.push_back(o);
        }
        Application::RunFrames(30);
        items[2]->GetComponent<RigidBody>()->AddForce({3000, 600, 3000});
        // Takes a collider out for one frame and puts it back, because re-adding it in the middle
        // of a scene must not depend on anything that varies between runs.
        items[4]->GetComponent<BoxCollider>()->SetEnabled(false);
        Application::Frame();
        items[4]->GetComponent<BoxCollider>()->SetEnabled(true);
        Application::RunFrames(100);
        std::vector<float> out;
        for (SceneObject* o : items) {
            const Vector3 p = o->transform()->position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    // Floats are compared exactly: a difference in the last bit already counts as a failure.
    EXPECT_EQ(run(), run());
}

// ---- 2D --------------------------------------------------------------------------------

TEST_F(PhysicsComponents, PolygonPieceFallsOntoGroundUnder2DGravity) {
    SceneObject* ground = SceneObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    // Centred at y = -0.5 and 1 high, so the ground's top is at y = 0.
    ground->AddComponent<BoxCollider2D>()->SetSize({20, 1});
    SceneObject* piece = SceneObject::Create("sprite");
    piece->transform()->SetPosition({0, 2, 0});
    auto* poly = piece->AddComponent<PolygonCollider2D>();
    // A right-angled triangle with its flat side at y = -0.5, so it rests with the transform at
    // 0.5. Its centre of mass, at x = 0.17, lies above that side, so it does not tip over.
    poly->SetPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}});
    poly->SetSharedMaterial(std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{"m", 0.6f, 0.3f}));
    // Added after the polygon, so the body has to pick up a collider that is already there.
    auto* rb = piece->AddComponent<RigidBody2D>();
    Application::Frame();
    EXPECT_LT(rb->velocity().y, 0.0f);
    Application::RunFrames(150);
    EXPECT_NEAR(piece->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsComponents, ZeroLength2DRayReportsTheColliderUnderAPoint) {
    SceneObject* cell = SceneObject::Create("Cell");
    cell->transform()->SetPosition({2, 2, 0});
    cell->AddComponent<BoxCollider2D>();
    SceneObject* piece = SceneObject::Create("Piece");
    // The circle covers x from 1.95 to 2.45 at y = 2, so the point at 2.3 lies in both shapes and
    // the one at 1.7 in the cell alone.
    piece->transform()->SetPosition({2.2f, 2, 0});
    piece->AddComponent<CircleCollider2D>()->SetRadius(0.25f);

    RaycastHit2D first = Physics2D::Raycast({2.3f, 2}, Vector2::zero());
    // Stops the test on a miss, because the lines below go through the hit's transform.
    ASSERT_TRUE(first);
    EXPECT_EQ(first.transform->name(), "Cell");
    EXPECT_EQ(first.distance, 0.0f);
    auto all = Physics2D::RaycastAll({2.3f, 2}, Vector2::zero());
    ASSERT_EQ(all.size(), 2u);
    // Both hits are at distance 0, so distance cannot rank them; the expected order is the one in
    // which the objects were made.
    EXPECT_EQ(all[1].transform->name(), "Piece");
    EXPECT_FALSE(Physics2D::Raycast({5, 5}, Vector2::zero()));
    EXPECT_EQ(Physics2D::OverlapPoint({1.7f, 2}), cell->GetComponent<Collider2D>());
    // The point is 0.1 above the circle's centre, within its radius of 0.25.
    EXPECT_TRUE(piece->GetComponent<Collider2D>()->OverlapPoint({2.2f, 2.1f}));
}

}  // namespace
