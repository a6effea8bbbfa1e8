// Dragging a table object, the door's slots, the fusion of a pair and the rejection of a mismatch.
#include <cmath>

#include "MatchFixture.h"
#include "engine/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "match/PortalCtr.h"
#include "match/HighlightEffect.h"

namespace matchtest {
namespace {

using engine::Vector2;
using engine::Vector3;

// Lets the object fall to rest on the table.
void Settle(MatchTest& t) { t.RunUntil([] { return false; }, 100); }

Vector2 ScreenPointOf(engine::SceneObject* o) {
    // The z of the projected point is dropped; input positions are two-dimensional.
    Vector3 p = engine::Camera::main()->WorldToScreenPoint(o->transform()->position());
    return {p.x, p.y};
}

// Queues mouse and touch alike, so the press is seen through either kind of input. The tests run
// frames after it before they look at the result.
void Press(Vector2 at) {
    engine::Input::QueueMousePosition(at);
    engine::Input::QueueTouch(0, engine::TouchPhase::Began, at);
    engine::Input::QueueMouseButton(0, true);
}

// Leaves the mouse button as it is: after Press this is a drag with the button still held.
void MoveTo(Vector2 at) {
    engine::Input::QueueMousePosition(at);
    engine::Input::QueueTouch(0, engine::TouchPhase::Moved, at);
}

// Sends no mouse position, so pass the point of the last MoveTo to keep mouse and touch in
// agreement.
void Release(Vector2 at) {
    engine::Input::QueueTouch(0, engine::TouchPhase::Ended, at);
    engine::Input::QueueMouseButton(0, false);
}

TEST_F(MatchTest, ADragLiftsTheObjectToHeightFourInsideTheWallBand) {
    SelectObject* so = Spawn(0, {0, 1, 2});
    Settle(*this);
    auto* drag = so->GetComponent<DragObject>();
    // The band is inset from the walls: 3.5 from the left one and 6 from the upper one. A left
    // wall at x = -5 would give xMin = -1.5.
    const float xMin = engine::SceneObject::Find("Wall_Left")->transform()->position().x + 3.5f;
    const float zMax = engine::SceneObject::Find("Wall_Up")->transform()->position().z - 6;
    EXPECT_FLOAT_EQ(drag->xMin, xMin);
    EXPECT_FLOAT_EQ(drag->zMax, zMax);

    // The screen point is computed only after the object has settled; taken earlier, the press
    // could miss it.
    Press(ScreenPointOf(so->sceneObject()));
    Frames(2);
    ASSERT_TRUE(drag->IsSelect());
    EXPECT_TRUE(DragObject::haveCatch);
    EXPECT_EQ(game->targetDragObject.get(), drag);
    EXPECT_TRUE(so->suctionForce);
    // Far beyond the upper left corner of the screen: the object stops at the band's corner.
    MoveTo({-2000, 5000});
    Frames(30);
    Vector3 p = so->transform()->position();
    EXPECT_FLOAT_EQ(p.y, 4);
    EXPECT_FLOAT_EQ(p.x, xMin);
    EXPECT_FLOAT_EQ(p.z, zMax);
    // A held object is shown at 1.2 times its default size.
    EXPECT_NEAR(so->transform()->localScale().x, drag->defaultSize * 1.2f, 1e-4f);

    Release({-2000, 5000});
    Frames(2);
    EXPECT_FALSE(drag->IsSelect());
    // haveCatch is static and shared by the drag objects, so a release has to clear it along with
    // the object's own flag and the controller's reference.
    EXPECT_FALSE(DragObject::haveCatch);
    EXPECT_FALSE(game->targetDragObject);
}

// A plain TEST, since ReleaseForce is static and computes from two positions without a scene.
TEST(DragRelease, ForceRule) {
    struct Case {
        Vector3 last, now, force;
    };
    // x and z are scaled by 3000, y by 2500: a step of (0.1, 0.1, -0.1) gives (300, 250, -300). A
    // y step of -0.1 would give -250, which is below -50 and becomes +600, while -0.01 gives -25
    // and is kept. In the last row y would be 25, but the last x of 0 makes it 600.
    const Case cases[] = {
        {{1, 4, 1}, {1.1f, 4.1f, 0.9f}, {300, 250, -300}},   // within the band: d.y x 2500
        {{1, 4, 1}, {1, 4.3f, 1}, {0, 600, 0}},               // flick up: fixed 600
        {{1, 4, 1}, {1, 3.9f, 1}, {0, 600, 0}},               // drop below -50: fixed 600
        {{1, 4, 1}, {1, 3.99f, 1}, {0, -25, 0}},              // small drop: d.y x 2500
        {{0, 4, 1}, {0.1f, 4.01f, 1}, {300, 600, 0}},         // never left the start line
    };
    for (const auto& c : cases) {
        // The tolerance of 0.5 absorbs float rounding in the position differences, which the
        // scaling multiplies by thousands.
        Vector3 f = DragObject::ReleaseForce(c.last, c.now);
        EXPECT_NEAR(f.x, c.force.x, 0.5f);
        EXPECT_NEAR(f.y, c.force.y, 0.5f);
        EXPECT_NEAR(f.z, c.force.z, 0.5f);
    }
}

TEST_F(MatchTest, AMatchingPairFillsSlotOneThenSlotTwoAndFusesOnItsTimeline) {
    const Vector3 overDoor = game->selectObjpos1->position() + Vector3{0, 2, 0};
    SelectObject* a = Spawn(3, overDoor);
    // Set by hand in place of a drag, which sets it on catching the object. Without it an empty
    // door does not take the object in.
    a->suctionForce = true;
    // RunUntil gives up quietly at its frame limit, so the assertions that follow are what detect
    // a slot that was never filled.
    RunUntil([&] { return a->isSelected; });
    ASSERT_EQ(game->selectedObj.get(), a);
    ASSERT_FALSE(game->selectedObj2);
    ASSERT_EQ(vibrations, std::vector<int>{30});

    SelectObject* b = Spawn(3, game->selectObjpos2->position() + Vector3{0, 2, 0});
    b->suctionForce = true;
    RunUntil([&] { return game->haveobj2 || game->selectedObj2; });
    EXPECT_EQ(game->haveobj2.get(), b);
    RunUntil([&] { return game->kaishibianxiao; });
    ASSERT_TRUE(game->kaishibianxiao);
    EXPECT_FALSE(game->selectedObj || game->selectedObj2);  // the door is free at once
    // Already advanced to 1 while "door 0", the clip of the first fusion, is still playing.
    EXPECT_EQ(game->animatornum, 1);
    EXPECT_EQ(game->boorAnimator->GetCurrentAnimatorStateInfo().name, "door 0");
    EXPECT_EQ(vibrations.back(), 50);
    EXPECT_EQ(sounds.front(), 2);
    EXPECT_FALSE(a->GetComponent<engine::RigidBody>());

    // These references turn empty once the objects are destroyed, so they can be tested to the end
    // of the timeline, when the raw pointers a and b may no longer be used.
    engine::Ref<engine::SceneObject> ra(a->sceneObject()), rb(b->sceneObject());
    const float t0 = engine::Time::time();
    // Steps are 0.02 s, so the score is due about 10 frames after the fusion starts; the tolerance
    // of 0.03 s allows for one frame either way.
    const int scoredAfter = RunUntil([&] { return game->levelScore == 1; });
    EXPECT_NEAR(engine::Time::time() - t0, 0.2f, 0.03f) << scoredAfter;
    EXPECT_TRUE(ra->activeSelf());
    RunUntil([&] { return !game->kaishibianxiao; });
    EXPECT_NEAR(engine::Time::time() - t0, 0.3f, 0.03f);
    EXPECT_FALSE(ra->activeSelf());
    EXPECT_FALSE(rb->activeSelf());
    // Hidden at 0.3 s, destroyed 0.5 s later: 0.8 s after the start.
    RunUntil([&] { return !ra && !rb; });
    EXPECT_NEAR(engine::Time::time() - t0, 0.8f, 0.05f);
    // A further 0.6 s, so that a second score for the same pair would show.
    Frames(30);
    EXPECT_EQ(game->levelScore, 1);  // scored once
    EXPECT_EQ(game->currentCancellationNum, 1);
    EXPECT_TRUE(game->activeObjectsList.empty());
}

TEST_F(MatchTest, AMismatchIsThrownBackAsATriggerForOneSecond) {
    SelectObject* a = Spawn(3, game->selectObjpos1->position() + Vector3{0, 2, 0});
    a->suctionForce = true;
    RunUntil([&] { return a->isSelected; });
    // Drops the vibration from the first object's arrival, leaving only that of the rejection to
    // compare.
    vibrations.clear();

    // suctionForce is not set here: with slot one filled, the door also reacts to an object
    // without the pull.
    SelectObject* c = Spawn(4, game->selectObjpos2->position() + Vector3{0, 2, 0});
    ASSERT_NE(c->objectId, a->objectId);
    auto* collider = c->GetComponent<engine::Collider>();
    auto* body = c->GetComponent<engine::RigidBody>();
    RunUntil([&] { return collider->isTrigger(); }, 100);
    ASSERT_TRUE(collider->isTrigger());
    EXPECT_EQ(vibrations, std::vector<int>{75});
    EXPECT_TRUE(PortalCtr::qBullet);
    Frames(1);
    // The push (0, 750, 1200) over one step of 0.02 s on a body of mass 1.
    Vector3 v = body->velocity();
    // 750 x 0.02 / 1 = 15 upwards and 1200 x 0.02 / 1 = 24 along z.
    EXPECT_NEAR(v.x, 0, 0.5f);
    EXPECT_NEAR(v.y, 15, 1.0f);
    EXPECT_NEAR(v.z, 24, 1.0f);
    EXPECT_EQ(game->selectedObj.get(), a);
    // Solid again once the second has passed (or earlier, on leaving the door's volume).
    Frames(55);
    EXPECT_FALSE(collider->isTrigger());
}

TEST_F(MatchTest, ARejectedColliderPassesThroughOthersForOneSecond) {
    auto* o = engine::SceneObject::Create("Piece");
    auto* box = o->AddComponent<engine::BoxCollider>();
    engine::Ref<engine::Collider> ref(box);
    // Runs the routine by itself, away from the door, so that only the elapsed second can make the
    // collider solid again.
    game->StartRoutine(PortalCtr::IsTriggerTrue(ref));
    EXPECT_TRUE(box->isTrigger());
    // 48 frames are 0.96 s, just short of the second; the 4 after them bring it to 1.04 s.
    Frames(48);
    EXPECT_TRUE(box->isTrigger());
    Frames(4);
    EXPECT_FALSE(box->isTrigger());
    // A collider destroyed within the second is left alone.
    auto* gone = engine::SceneObject::Create("Gone")->AddComponent<engine::BoxCollider>();
    game->StartRoutine(PortalCtr::IsTriggerTrue(engine::Ref<engine::Collider>(gone)));
    engine::Destroy(gone->sceneObject());
    // 1.2 s carry the routine past its wait with the collider gone. There is nothing to expect
    // here; resuming without touching the dead collider is the test.
    Frames(60);
}

TEST_F(MatchTest, AnObjectWithoutDoorPullStaysOutOfAnEmptyDoor) {
    SelectObject* a = Spawn(3, game->selectObjpos1->position() + Vector3{0, 2, 0});
    // 1.2 s above slot one, the same place from which an object with suctionForce is taken in.
    Frames(60);
    EXPECT_FALSE(game->selectedObj);
    EXPECT_FALSE(a->isSelected);
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, AutoFlyInSendsAMarkedPairIntoTheSlotsAndThrowsOutALoneObject) {
    SelectObject* lone = Spawn(5, game->selectObjpos1->position() + engine::Vector3{0, 2, 0});
    lone->suctionForce = true;
    RunUntil([&] { return lone->isSelected; });
    SelectObject* a = Spawn(3, {-2, 1, 3});
    SelectObject* other = Spawn(4, {0, 1, 3});
    SelectObject* b = Spawn(3, {2, 1, 3});
    Frames(30);
    // Set directly in place of using the prop, so the calls below act as picks for the flight.
    game->autoFlyIning = true;
    a->GetComponent<DragObject>()->autoFlyInPropInForce();
    other->GetComponent<DragObject>()->autoFlyInPropInForce();  // the mark moves to it
    EXPECT_EQ(game->autoFlyInObj1.get(), other->GetComponent<DragObject>());
    EXPECT_FALSE(a->GetComponent<HighlightableObject>()->flashing);
    // Takes the mark back from the other model. The next call then finds a partner of the same
    // model, and the two fly in as a pair.
    a->GetComponent<DragObject>()->autoFlyInPropInForce();
    b->GetComponent<DragObject>()->autoFlyInPropInForce();
    // Not the same model as the mark: the mark moved to a, then b completes the pair.
    EXPECT_FALSE(game->selectedObj);
    // Slot one was occupied by the lone object; it is freed as the pair is completed, before any
    // further frame runs.
    EXPECT_FALSE(lone->isSelected);
    RunUntil([&] { return game->kaishibianxiao; }, 200);
    EXPECT_TRUE(game->kaishibianxiao);
    EXPECT_FALSE(a->GetComponent<engine::RigidBody>());
}

TEST_F(MatchTest, AutoFlyInOfAPairWhosePartnerVanishesGivesTheOtherItsPhysicsBack) {
    SelectObject* a = Spawn(3, {-2, 1, 3});
    SelectObject* b = Spawn(3, {2, 1, 3});
    Frames(30);
    game->autoFlyIning = true;
    a->GetComponent<DragObject>()->autoFlyInPropInForce();
    b->GetComponent<DragObject>()->autoFlyInPropInForce();
    // Only 0.1 s, so the partner is destroyed while the pair is still on its way.
    Frames(5);
    engine::Destroy(a->sceneObject());
    Frames(100);
    EXPECT_FALSE(game->selectedObj || game->selectedObj2);
    // The survivor must be playable again: body present, collider enabled, flyIn cleared, and
    // neither slot left holding it.
    EXPECT_TRUE(b->GetComponent<engine::RigidBody>());
    EXPECT_TRUE(b->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(b->GetComponent<DragObject>()->flyIn);
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, ARemovalOutlivesTheMatchSceneWithoutTouchingItsObject) {
    SelectObject* a = Spawn(3, {0, 1, 2});
    engine::Ref<engine::SceneObject> ra(a->sceneObject());
    // Hides the object and takes it off the list at once; the destruction itself follows later.
    game->Delete(a->sceneObject());
    EXPECT_FALSE(ra->activeSelf());
    EXPECT_TRUE(game->activeObjectsList.empty());
    engine::SceneManager::LoadScene("Game");  // the match scene is replaced before the 0.5 s pass
    // 0.8 s, past the delay of 0.5 s, so a removal still pending from the former scene would have
    // come due. game belongs to that scene and is not used after the load.
    Frames(40);
    EXPECT_FALSE(ra);
}

}  // namespace
}  // namespace matchtest
