/*
 * Opens and closes panels with the UIUtility animations and checks the callbacks, the positions on
 * the way and the final state. Each call starts an animation and returns; frames of 0.02 s then
 * move it on, and the callback marks its end. The last test covers the small helpers for colours,
 * aspect ratio, paths and lookup by name, which need no frames.
 */
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Screen.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIUtility.h"

namespace {

class UIUtilityTest : public engine::testing::RuntimeTest {};

TEST_F(UIUtilityTest, EveryKindOpensAndClosesAtTimeScaleZero) {
    // At scale 0 an animation driven by scaled time would stand still and its callback would not
    // come, so this shows that every listed kind runs on unscaled time.
    engine::Time::SetTimeScale(0);
    for (EUIOpenType kind : {EUIOpenType::PopLeft, EUIOpenType::PopRight, EUIOpenType::PopUp, EUIOpenType::PopDown,
                             EUIOpenType::TransformBig, EUIOpenType::FadeIn, EUIOpenType::Expand,
                             EUIOpenType::OpenWindow}) {
        engine::SceneObject* go = engine::SceneObject::Create("Panel");
        int opened = 0, closed = 0;
        UIUtility::OpenUI(go->transform(), kind, true, [&] { ++opened; }, 0.3f, 0.2f, 1);
        // 40 frames are 0.8 s, longer than the 0.3 and 0.2 passed in put together.
        Frames(40);
        // Counted rather than flagged, so a callback that ran twice would also fail.
        EXPECT_EQ(opened, 1) << static_cast<int>(kind);
        EXPECT_NEAR(go->transform()->localPosition().x, 0, 1e-3) << static_cast<int>(kind);
        UIUtility::OpenUI(go->transform(), kind, false, [&] { ++closed; }, 0.3f, 0.2f, 1);
        Frames(40);
        EXPECT_EQ(closed, 1) << static_cast<int>(kind);
        // The next kind begins with a new panel and cannot inherit a leftover position or scale.
        engine::DestroyImmediate(go);
    }
}

TEST_F(UIUtilityTest, PopLeftStartsToTheRightAndOvershootsLeft) {
    engine::SceneObject* go = engine::SceneObject::Create("Panel");
    bool done = false;
    UIUtility::OpenUI(go->transform(), EUIOpenType::PopLeft, true, [&] { done = true; }, 0.3f, 0.2f, 1);
    // No frame has run yet: the start position is set by the call itself, so the panel does not
    // flash at its resting place.
    EXPECT_EQ(go->transform()->localPosition().x, 640);
    // Tracks the furthest point to the left. The panel travels from 640 past its rest to -100 and
    // then settles at exactly 0.
    float least = 640;
    for (int i = 0; i < 40 && !done; ++i) {
        Frames(1);
        least = std::min(least, go->transform()->localPosition().x);
    }
    EXPECT_TRUE(done);
    EXPECT_NEAR(least, -100, 1e-3);
    EXPECT_EQ(go->transform()->localPosition().x, 0);

    bool closed = false;
    UIUtility::OpenUI(go->transform(), EUIOpenType::PopLeft, false, [&] { closed = true; }, 0.3f, 0.2f, 1);
    Frames(20);
    EXPECT_TRUE(closed);
    // Closing ends where opening began, so the panel can be opened again from the same side.
    EXPECT_EQ(go->transform()->localPosition().x, 640);
}

TEST_F(UIUtilityTest, OpenWindowClosesToAFlatScaleInAboutAFifthOfASecond) {
    engine::SceneObject* go = engine::SceneObject::Create("Panel");
    bool closed = false;
    // The two times of 5 s have no influence on this kind: it is still running after 0.14 s and
    // done by 0.24 s.
    UIUtility::OpenUI(go->transform(), EUIOpenType::OpenWindow, false, [&] { closed = true; }, 5, 5, 1);
    Frames(7);  // 0.14 s
    EXPECT_FALSE(closed);
    Frames(5);
    EXPECT_TRUE(closed);
    // Only x and y go to zero; z stays 1.
    EXPECT_EQ(go->transform()->localScale(), engine::Vector3(0, 0, 1));
    bool now = false;
    // FadeOut has nothing to play when opening, so the callback runs inside the call, before
    // OpenUI returns. Code that calls it must be ready for that.
    UIUtility::OpenUI(go->transform(), EUIOpenType::FadeOut, true, [&] { now = true; }, 0.3f, 0.2f, 1);
    EXPECT_TRUE(now);
}

TEST_F(UIUtilityTest, SmallHelpers) {
    // The digits are red, green, blue, alpha; the final 80 is hexadecimal for 128, hence 128 /
    // 255.
    engine::Color c = UIUtility::HexToColor("FF000080");
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    engine::Color bad = UIUtility::HexToColor("FF00");  // logged, a visible default
    EXPECT_EQ(bad, engine::Color(1, 0, 1, 1));
    engine::Screen::SetResolution(1024, 768);
    // 1024 / 768 is 1.33, the 4:3 shape, while 1920 / 1080 is 1.78.
    EXPECT_TRUE(UIUtility::Check4x3());
    engine::Screen::SetResolution(1920, 1080);
    EXPECT_FALSE(UIUtility::Check4x3());
    EXPECT_EQ(UIUtility::GetUIUrl("UI_Tips"), "UI/Prefab/GUI/UI_Tips");
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    engine::SceneObject* deep = engine::SceneObject::Create("Deep", engine::SceneObject::Create("Mid", root->transform())->transform());
    // The search has to go below the direct children and include inactive objects, so the target
    // is both two levels down and switched off.
    deep->SetActive(false);
    EXPECT_EQ(UIUtility::FindByName(root->transform(), "Deep"), deep->transform());
    EXPECT_EQ(UIUtility::FindByName(root->transform(), "None"), nullptr);
}

}  // namespace
