/*
 * Checks the tween manager: how tagged text is split into units, and how transform, scale, value
 * and text tweens run, finish and are killed. A tween is created on a transform, given its
 * options, opened where it does not start by itself, and then driven by Frames(n). Completion
 * callbacks set local flags, which tell a natural end from a kill.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/TweenManager.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "tests/support/RuntimeTest.h"

using KStore::EN_TransformTweenerType;
using KStore::EN_TweenerPlayMode;
using KStore::TweenManager;

namespace {

class FrameworkTweensTest : public engine::testing::RuntimeTest {};

// ShowLogInfo returns the typing units. A coloured run is split by character, not by byte, and
// each character gets its own pair of tags, so a partly typed text is still well-formed. Outside a
// complete colour run the angle brackets are dropped and the remaining characters become single
// units: "<b>x" gives "b" and "x".
TEST_F(FrameworkTweensTest, ColourTagsBecomeOneUnitPerCharacter) {
    struct Case {
        const char* text;
        std::vector<std::string> units;
    };
    for (const Case& c : {
             Case{"a<color=#f00>红色</color>b",
                  {"a", "<color=#f00>红</color>", "<color=#f00>色</color>", "b"}},
             // A closing tag without its opening tag and text stays plain text.
             Case{"</color>x", {"/", "c", "o", "l", "o", "r", "x"}},
             Case{"<b>x", {"b", "x"}},
         }) {
        EXPECT_EQ(TweenManager::ShowLogInfo(c.text), c.units) << c.text;
    }
}

TEST_F(FrameworkTweensTest, LimitedPingPongReturnsAndSnapsToItsTarget) {
    engine::SceneObject* go = engine::SceneObject::Create("Panel");
    std::vector<float> xs;
    bool done = false;
    TweenManager::Instance().ChangeTransform(EN_TransformTweenerType::LocalPosition,
                                             EN_TweenerPlayMode::LimitNumberPingPong, go->transform(), {0, 0, 0}, 0.1f,
                                             [&] { done = true; }, 1, 0, 0, false, false, false, {10, 0, 0});
    // Stops at completion, with 15 frames, 0.3 s, as the limit for a 0.1 s tween.
    for (int i = 0; i < 15 && !done; ++i) {
        Frames(1);
        xs.push_back(go->transform()->localPosition().x);
    }
    EXPECT_TRUE(done);
    EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 10, 1e-4);
    // Compared exactly, unlike the peak: the end value is written as such and not left to
    // interpolation rounding.
    EXPECT_EQ(go->transform()->localPosition().x, 0);
    // The tweener component is gone one frame after completion.
    Frames(1);
    EXPECT_EQ(go->GetComponent<KStore::TransformTweener>(), nullptr);
}

TEST_F(FrameworkTweensTest, RealTimeTweensRunAtTimeScaleZeroAndKillsSkipTheCompletion) {
    engine::SceneObject* go = engine::SceneObject::Create("Panel");
    engine::Time::SetTimeScale(0);
    bool done = false;
    auto* t = TweenManager::Instance().ChangeScale(go->transform(), {0, 0, 0}, {2, 2, 2}, 0.2f);
    t->SetIgnoreTimeScale(true)->SetOverCallBack([&] { done = true; });
    t->Open();
    // 0.2 s is 10 frames; two more leave room for rounding.
    Frames(12);
    EXPECT_TRUE(done);
    EXPECT_NEAR(go->transform()->localScale().x, 2, 1e-4);

    bool killed = false;
    auto* k = TweenManager::Instance().CreateValueTweener(go->transform(), 0.2f, [](float) {});
    // The flag is set by the completion callback, so false at the end means the kill suppressed
    // it. The kill comes after 0.04 s of 0.2 s, and 20 more frames would have reached the end.
    k->SetIgnoreTimeScale(true)->SetOverCallBack([&] { killed = true; });
    k->Open();
    Frames(2);
    TweenManager::Instance().KillValueTweener(go->transform());
    Frames(20);
    EXPECT_FALSE(killed);
    // Zero duration with a null callback yields no tweener, so the result has to be checked before
    // setters are chained on it.
    EXPECT_EQ(TweenManager::Instance().CreateValueTweener(go->transform(), 0, nullptr), nullptr);
}

TEST_F(FrameworkTweensTest, TextTypesOutUnitByUnit) {
    engine::SceneObject* go = engine::SceneObject::Create("Label");
    auto* text = go->AddComponent<engine::Text>();
    text->SetText("old");
    auto* t = TweenManager::Instance().TextOneByOne("ab<color=#0f0>c</color>", text, go->transform(), 0.1f);
    ASSERT_NE(t, nullptr);
    // The label is emptied on creation, before Open.
    EXPECT_EQ(text->text(), "");
    t->Open();
    // 0.4 s, more than 0.1 s for each of the three units.
    Frames(20);
    EXPECT_EQ(text->text(), "ab<color=#0f0>c</color>");
}

}  // namespace
