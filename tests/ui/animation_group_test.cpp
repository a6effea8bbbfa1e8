/*
 * Plays animation groups over real scene objects and advances time with Frames, checking which
 * tweens a group starts, with what delay, and how often it reports its finish. MakeGroup builds
 * the objects, tweens and takes, and the tests then look at the tweens through the shared probes
 * list. Delays can be read right after a play call, but finishes and deactivation need enough
 * frames for the longest delay plus the 0.1 s tween.
 */
#include <gtest/gtest.h>

#include "tests/support/RuntimeTest.h"
#include "ui/UIAnimationGroup.h"

using namespace engine;
using TweenAni::Tweener;

namespace {

// A tween that moves nothing, so the tests can watch its delay, direction and enabled state alone.
class Probe : public Tweener {
public:
    int samples = 0;

protected:
    void OnUpdate(float, bool) override { ++samples; }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(Probe);

class AnimationGroupTest : public engine::testing::RuntimeTest {
protected:
    // A group on "Group" with one take per part; each part carries a forward tween (group 0)
    // of 0.1 s with a template delay of `ownDelay`.
    UIAnimationGroup* MakeGroup(int parts, float ownDelay = 0) {
        auto* root = SceneObject::Create("Group");
        auto* group = root->AddComponent<UIAnimationGroup>();
        for (int i = 0; i < parts; ++i) {
            auto* part = SceneObject::Create("Part" + std::to_string(i), root->transform());
            auto* probe = part->AddComponent<Probe>();
            probe->duration = 0.1f;
            probe->delay = ownDelay;
            // Starts disabled, so a probe found enabled later was started by the group.
            probe->SetEnabled(false);
            probes.push_back(probe);
            auto take = std::make_shared<UITweenTake>();
            take->target_go = part;
            take->play_target_type = UITweenTake::EPlayTargetType::Tweens;
            group->tween_takes.push_back(take);
        }
        return group;
    }
    // Filled in part order, so probes[i] belongs to take i of the group that MakeGroup built.
    std::vector<Probe*> probes;
};

TEST_F(AnimationGroupTest, DelaysSpreadForwardAndBackwardAndTheFinishComesOnce) {
    UIAnimationGroup* group = MakeGroup(3, 0.05f);
    group->SetFixForwardDelay(0.1f);
    group->SetFixReverseDelay(0.1f);
    int finishes = 0;
    group->on_finish.Add([&](UIAnimationGroup* g) {
        ++finishes;
        EXPECT_EQ(g, group);
    });
    group->PlayForward();
    // Part i waits its own 0.05 plus i * 0.1, so the last one ends at 0.25 + 0.1 = 0.35 s. The
    // finish must come once for the group, not once for each of the three parts.
    const float forward[] = {0.05f, 0.15f, 0.25f};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(probes[i]->delay, forward[i]) << i;
    EXPECT_TRUE(group->isPlaying());
    Frames(40);
    EXPECT_EQ(finishes, 1);

    group->PlayReverse();
    // In reverse the last part leads: part i waits 0.05 + (2 - i) * 0.1. Adding to the forward
    // delays instead would give 0.25 for all three.
    const float backward[] = {0.25f, 0.15f, 0.05f};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(probes[i]->delay, backward[i]) << "rebuilt from the template delay";
    EXPECT_EQ(probes[0]->direction(), Tweener::Direction::Reverse) << "forward tweens play backward";
    Frames(40);
    EXPECT_EQ(finishes, 2);
}

TEST_F(AnimationGroupTest, LoopingTweensAndOtherGroupNumbersTakeNoPart) {
    UIAnimationGroup* group = MakeGroup(1);
    auto* part = probes[0]->sceneObject();
    // Both extra tweens sit on the same object as the probe that plays, so only their style or
    // group number can keep them out.
    auto* looping = part->AddComponent<Probe>();
    looping->style = Tweener::Style::Loop;
    looping->SetEnabled(false);
    auto* stranger = part->AddComponent<Probe>();
    stranger->tweenGroup = 7;
    stranger->SetEnabled(false);
    group->PlayForward();
    EXPECT_TRUE(probes[0]->enabled());
    EXPECT_FALSE(looping->enabled());
    EXPECT_FALSE(stranger->enabled());
}

TEST_F(AnimationGroupTest, DisableAfterReverseDeactivatesThePlayedObjects) {
    UIAnimationGroup* group = MakeGroup(2);
    group->disableWhenFinished = AnimationOrTween::DisableCondition::DisableAfterReverse;
    // The forward run comes first to show that finishing in this direction leaves the objects
    // active.
    group->PlayForward();
    Frames(20);
    EXPECT_TRUE(probes[0]->sceneObject()->activeSelf());
    group->PlayReverse();
    Frames(20);
    EXPECT_FALSE(probes[0]->sceneObject()->activeSelf());
    EXPECT_FALSE(probes[1]->sceneObject()->activeSelf());
}

TEST_F(AnimationGroupTest, ReinitialisingANestedTakeAddsItsDelayOnce) {
    UIAnimationGroup* inner = MakeGroup(1);
    inner->tween_takes[0]->forward_delay = 0.3f;
    auto* outerGo = SceneObject::Create("Outer");
    auto* outer = outerGo->AddComponent<UIAnimationGroup>();
    auto take = std::make_shared<UITweenTake>();
    take->target_go = inner->sceneObject();
    // The delay of the outer take is pushed down into the take of the inner group: 0.3 + 0.2 =
    // 0.5. Adding it again on a second ReInit would give 0.7.
    take->forward_delay = 0.2f;
    outer->tween_takes.push_back(take);
    int finishes = 0;
    outer->on_finish.Add([&](UIAnimationGroup*) { ++finishes; });

    outer->ReInit();
    outer->ReInit();
    outer->RefreshActiveTweens();
    EXPECT_FLOAT_EQ(inner->tween_takes[0]->forward_delay, 0.5f);
    outer->PlayForward();
    EXPECT_FLOAT_EQ(probes[0]->delay, 0.5f);
    // The nested tween ends at 0.5 + 0.1 = 0.6 s, so this wait is longer than in the other tests.
    Frames(50);
    EXPECT_EQ(finishes, 1) << "one finish listener on the nested group";
}

TEST_F(AnimationGroupTest, SelfContainmentIsRefusedAndCyclesEnd) {
    auto* a = SceneObject::Create("A")->AddComponent<UIAnimationGroup>();
    auto* b = SceneObject::Create("B")->AddComponent<UIAnimationGroup>();
    auto* c = SceneObject::Create("C")->AddComponent<UIAnimationGroup>();
    auto link = [](UIAnimationGroup* from, UIAnimationGroup* to) {
        auto take = std::make_shared<UITweenTake>();
        take->target_go = to->sceneObject();
        from->tween_takes.push_back(take);
    };
    link(a, b);
    link(b, a);
    // The search follows takes through nested groups: B leads to A, and A leads back to B.
    EXPECT_TRUE(UITweenTake::CheckContainAnimationGroupSelf(b->sceneObject(), b, b->tween_takes));
    a->PlayForward();  // A's take on B stays inert
    EXPECT_FALSE(a->tween_takes[0]->isPlaying());

    // A cycle that does not pass through the group under test: B -> C -> B.
    a->tween_takes.clear();
    b->tween_takes.clear();
    link(a, b);
    link(b, c);
    link(c, b);
    // A is not reached again, so the answer is false. The search also has to notice that it is
    // going round between B and C, or this call would not return.
    EXPECT_FALSE(UITweenTake::CheckContainAnimationGroupSelf(a->sceneObject(), a, a->tween_takes));
}
