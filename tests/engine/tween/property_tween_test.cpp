/*
 * Runs the ready-made tweens on transforms and lights through the real frame loop, with objects
 * that live, move and get destroyed. Frames(n) advances the runtime by n frames of 0.02 s, so the
 * expected values follow from frame counts. These tweens take the object they animate as their
 * target without being told, which is what killing by target and ending with a destroyed object
 * depend on. The timing rules of tweens themselves are tested without a scene in the tween tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/ComponentTweens.h"
#include "engine/tween/TransformTweens.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;
using namespace engine::tween;

namespace {
// Allows for the rounding that builds up when positions are summed over many frames.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

using PropertyTweenTest = engine::testing::RuntimeTest;

// On the sequence's own time line the move fills 0 to 0.2 s, the interval lasts until 0.3 s, the
// callback fires there, and the scale ends at 0.5 s.
TEST_F(PropertyTweenTest, SequenceRunsInOrderOnTheUnscaledClockWhileTimeStands) {
    Transform* badge = SceneObject::Create("Badge")->transform();
    Transform* frozen = SceneObject::Create("Frozen")->transform();
    std::vector<std::string> log;
    auto seq = Tweens::NewSequence();
    seq->Append(LocalMoveX(badge, 5, 0.2f)->OnComplete([&] { log.push_back("moved"); }))
        ->AppendInterval(0.1f)
        ->AppendCallback([&] { log.push_back("callback at " + std::to_string(Time::unscaledTime())); })
        ->Append(Scale(badge, 2, 0.2f)->OnComplete([&] { log.push_back("scaled"); }));
    // Set on the sequence, the unscaled clock also applies to the tweens inside it, none of which
    // asks for it.
    seq->SetUpdate(true)->OnComplete([&] { log.push_back("done"); });
    // The control: same move and same length, but left on the scaled clock.
    LocalMoveX(frozen, 5, 0.2f);

    Time::SetTimeScale(0);
    Frames(12);  // 0.24 s of unscaled time
    EXPECT_EQ(log, (std::vector<std::string>{"moved"}));
    EXPECT_FLOAT_EQ(badge->localPosition().x, 5);
    EXPECT_EQ(badge->localScale(), Vector3::one()) << "the scale waits for the interval";
    // 42 frames make 0.84 s, well past the end at 0.5 s.
    Frames(30);
    // Stops the test here on a wrong count, since the lines below index into the log.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "moved");
    // Searching from position 0 alone makes this a starts-with test. Only the first decimal is
    // compared, because the callback fires on whichever frame reaches 0.3 s.
    EXPECT_EQ(log[1].rfind("callback at 0.3", 0), 0u) << log[1];
    EXPECT_EQ(log[2], "scaled");
    EXPECT_EQ(log[3], "done");
    ExpectNear(badge->localScale(), {2, 2, 2});
    EXPECT_EQ(frozen->localPosition().x, 0) << "scaled-clock tweens stand while the time scale is 0";
}

TEST_F(PropertyTweenTest, TheFrameLoopDrivesTweensAgainAfterAReset) {
    // A reset drops the loop's frame hooks; the tweens of the next run need theirs back.
    for (int run = 0; run < 2; ++run) {
        Runtime::Reset();
        Transform* badge = SceneObject::Create("Badge")->transform();
        Move(badge, {10, 0, 0}, 1.0f)->SetEase(Ease::Linear);
        // 25 frames are 0.5 s, half of a linear move to x = 10, hence 5.
        Frames(25);
        EXPECT_NEAR(badge->position().x, 5.0f, 1e-3f) << "run " << run;
    }
}

TEST_F(PropertyTweenTest, KillByTargetStopsAllTweensOfAnObject) {
    Transform* a = SceneObject::Create("A")->transform();
    Transform* b = SceneObject::Create("B")->transform();
    LocalMove(a, {3, 0, 0}, 1);
    Scale(a, 3, 1);
    LocalRotate(a, {0, 0, 90}, 1);
    LocalMoveY(b, 4, 1);
    Frames(10);
    Vector3 pos = a->localPosition(), scale = a->localScale(), euler = a->localEulerAngles();
    // The count covers the move, the scale and the rotation, none of which had its target set by
    // hand.
    EXPECT_EQ(Tweens::Kill(a), 3);
    EXPECT_FALSE(Tweens::IsTweening(a));
    Frames(10);
    EXPECT_EQ(a->localPosition(), pos);
    EXPECT_EQ(a->localScale(), scale);
    ExpectNear(a->localEulerAngles(), euler);
    // No ease was set, so the bound is loose; it shows movement rather than an exact value.
    EXPECT_GT(b->localPosition().y, 1) << "other objects keep moving";
    EXPECT_TRUE(Tweens::IsTweening(b));
}

// Time along a path is shared out by length, not by number of points. From the origin the length
// is 1 + 1 + 2 = 4 in 0.8 s, so ten frames cover one unit, and the last piece takes twice as long
// as the others.
TEST_F(PropertyTweenTest, PathTweenPassesThroughItsPoints) {
    Transform* icon = SceneObject::Create("Icon")->transform();
    std::vector<Vector3> points = {{1, 0, 0}, {1, 1, 0}, {1, 1, 2}};  // pieces of 1, 1 and 2
    Path(icon, points, 0.8f)->SetEase(Ease::Linear);
    Frames(10);  // 0.2 s: a quarter of the length
    ExpectNear(icon->position(), points[0]);
    Frames(10);
    ExpectNear(icon->position(), points[1]);
    Frames(10);
    // Three units along the way: halfway through the last piece, which has no point there.
    ExpectNear(icon->position(), {1, 1, 1});
    Frames(10);
    ExpectNear(icon->position(), points[2]);
    EXPECT_FALSE(Tweens::IsTweening(icon));

    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    Transform* child = SceneObject::Create("Child", parent->transform())->transform();
    LocalPath(child, {{0, 2, 0}}, 0.2f)->SetEase(Ease::Linear);
    Frames(10);
    ExpectNear(child->localPosition(), {0, 2, 0});
    // The path was walked in local space, so the parent's x of 10 is added to the world position.
    ExpectNear(child->position(), {10, 2, 0});
}

TEST_F(PropertyTweenTest, OneAxisMovesAndDestroyedTargets) {
    Transform* t = SceneObject::Create("T")->transform();
    t->SetLocalPosition({7, 0, 0});
    LocalMoveY(t, 10, 0.2f)->SetEase(Ease::Linear);
    ScaleY(t, 0.5f, 0.2f);
    Frames(5);
    // A move on one axis must leave the others to whoever else writes them. Had the tween stored
    // the whole vector, x would jump back to 7 on the next frame.
    t->SetLocalPosition({-1, t->localPosition().y, 0});  // other code moves x meanwhile
    Frames(5);
    ExpectNear(t->localPosition(), {-1, 10, 0});
    ExpectNear(t->localScale(), {1, 0.5f, 1});

    SceneObject* doomed = SceneObject::Create("Doomed");
    bool killed = false;
    auto tween = Move(doomed->transform(), {5, 5, 5}, 1)->OnKill([&] { killed = true; });
    Frames(2);
    // Only 0.04 s of the 1 s tween have run, so the end seen below comes from the lost transform
    // and not from running out.
    DestroyImmediate(doomed);
    Frames(2);
    EXPECT_TRUE(killed) << "the tween ends itself once its transform is gone";
    EXPECT_FALSE(tween->IsActive());

    // Tweens still waiting out a delay when their object goes lose it as their target: a
    // new object made at the freed address is not taken for it.
    SceneObject* waiting = SceneObject::Create("Waiting");
    // Kept as a bare address to look up later; it is compared and not dereferenced once the object
    // is gone.
    const Transform* freed = waiting->transform();
    auto delayed = Move(waiting->transform(), {1, 0, 0}, 1)->SetDelay(10);
    auto path = Path(waiting->transform(), {{1, 0, 0}}, 1)->SetDelay(10);
    Destroy(waiting);
    // Destroy takes effect with the frame, so one has to pass before the targets are checked.
    Frames(1);
    // The delay of 10 s is far from over, so the tweens remain alive, but they can no longer be
    // found or killed through the old address.
    EXPECT_TRUE(delayed->IsActive());
    EXPECT_EQ(delayed->Target(), nullptr);
    EXPECT_EQ(path->Target(), nullptr);
    EXPECT_FALSE(Tweens::IsTweening(freed));
    EXPECT_EQ(Tweens::Kill(freed), 0);
}

TEST_F(PropertyTweenTest, LightColourTweensAndEndsWithItsLight) {
    Light* light = SceneObject::Create("Sun")->AddComponent<Light>();
    light->SetColor(Color::red());
    LightColor(light, Color::blue(), 0.2f)->SetEase(Ease::Linear);
    Frames(5);
    // Five frames are 0.1 s of 0.2 s: halfway from red (1, 0, 0) to blue (0, 0, 1), both channels
    // are 0.5.
    EXPECT_NEAR(light->color().r, 0.5f, 1e-4f);
    EXPECT_NEAR(light->color().b, 0.5f, 1e-4f);
    EXPECT_TRUE(Tweens::IsTweening(light));
    // Destroys the component and not its object, so the tween must watch the light itself.
    DestroyImmediate(light);
    Frames(1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}
