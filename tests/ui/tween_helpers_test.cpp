/*
 * Checks the helpers built on top of tweens by running frames and reading the scene back at known
 * times: the squash effect, tweens that survive their target, the typewriter text and the splash
 * logo. The last test drives a press into a scrolled input line and checks the caret. Frames last
 * 0.02 s unless a test sets its own step, so expected values are worked out from frame counts.
 */
#include <gtest/gtest.h>

#include "core/Logo.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tween.h"
#include "tests/engine/ui/UiFixture.h"
#include "ui/TextComponents.h"
#include "ui/TweenHelpers.h"

using namespace engine;

using TweenHelpersTest = engine::testing::UiTest;

TEST_F(TweenHelpersTest, SquashSequencePassesItsStepsAndEndsAtTheStartScale) {
    Application::UseFixedStep(0.05f);  // every step ends on a frame
    auto* go = SceneObject::Create("Jelly");
    go->transform()->SetLocalScale({2, 2, 1});
    // The marks scale with the size passed in: the first step is 1.1 by 0.8 of it, which for 2
    // gives 2.2 by 1.6. Z is not touched.
    auto seq = TweenEffectManager::QTanFunc(go, {2, 2, 1});
    EXPECT_NEAR(seq->Duration(), 1.05f, 1e-5f);
    // The end of each step, in time order.
    const std::pair<float, Vector3> marks[] = {{0.05f, {2.2f, 1.6f, 1}},  {0.15f, {1.6f, 2.2f, 1}},
                                               {0.25f, {2.14f, 1.7f, 1}}, {0.40f, {1.7f, 2.14f, 1}},
                                               {0.60f, {2.1f, 1.8f, 1}},  {0.80f, {1.9f, 2.07f, 1}}};
    float t = 0;
    for (auto [at, scale] : marks) {
        // The slack keeps rounding in the summed t from running one frame too many, which would
        // read the scale inside the next step.
        while (t + 1e-4f < at) {
            Frames(1);
            t += 0.05f;
        }
        Vector3 s = go->transform()->localScale();
        EXPECT_NEAR(s.x, scale.x, 1e-3f) << at;
        EXPECT_NEAR(s.y, scale.y, 1e-3f) << at;
        EXPECT_EQ(s.z, 1);
    }
    // The last step needs 0.25 s from the 0.80 mark; 20 frames are 1 s. The scale must then be
    // exactly the start scale, so repeated effects do not drift.
    Frames(20);
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 1));
}

TEST_F(TweenHelpersTest, CheckedTweensOutliveTheirObjectQuietly) {
    auto* go = SceneObject::Create("Gone");
    auto tween = TweenCheckNull::DoScaleCheckNull(go->transform(), {3, 3, 3}, 0.2f);
    Frames(5);
    // Half of the 0.2 s has run when the target goes. The tween must carry on to its end without
    // touching the destroyed transform.
    Destroy(go);
    Frames(10);
    EXPECT_FALSE(tween->IsActive()) << "it ran to its normal end";
}

TEST_F(TweenHelpersTest, TypewriterWritesTwentyCharactersASecond) {
    Canvas* canvas = MakeCanvas("C");
    RectTransform* box = MakeRect("Box", canvas);
    auto* text = box->sceneObject()->AddComponent<Text>();
    text->SetFontSize(30);
    bool done = false;
    // The size goes to the box and 0 stands for the font size. 40 characters at 20 a second take 2
    // s, so the first check falls halfway.
    TextManager::Instance()->TextSetting(box, text, std::string(40, 'a'), {300, 60}, 0, [&] { done = true; });
    EXPECT_EQ(box->sizeDelta(), Vector2(300, 60));
    EXPECT_EQ(text->fontSize(), 30) << "font size 0 keeps the widget's";
    Frames(50);  // 1 s
    EXPECT_EQ(text->text().size(), 20u);
    EXPECT_FALSE(done);
    // One frame more than the second half needs, so the last character and the callback do not
    // depend on rounding at exactly 2 s.
    Frames(51);
    EXPECT_EQ(text->text(), std::string(40, 'a'));
    EXPECT_TRUE(done);
}

TEST_F(TweenHelpersTest, SplashReportsOverOnlyAtItsEndAndFitsPicturesToTheScreen) {
    bool reported = false;
    // The callback is static and captures a local by reference, so it has to be cleared again
    // before this test returns.
    KStore::Logo::LogoManager::LogoPlayOver = [&] { reported = true; };
    KStore::Logo::LogoManager::StartLogo();
    EXPECT_FALSE(KStore::Logo::LogoManager::IsOver) << "not over while the splash has yet to play";
    KStore::Logo::LogoManager::NotifyLogoPlayOver();
    EXPECT_TRUE(KStore::Logo::LogoManager::IsOver);
    EXPECT_TRUE(reported);
    KStore::Logo::LogoManager::LogoPlayOver = nullptr;

    Screen::SetResolution(1000, 2000);
    Image* image = MakeWidget<Image>("Logo", MakeCanvas("C"));
    auto texture = std::make_shared<Texture2D>(2000, 500);
    // The picture is twice as wide as the screen, so it shrinks to a width of 1000 and keeps its
    // shape: 500 * 1000 / 2000 = 250.
    KStore::Logo::Logo::SetImageSprite(image, Sprite::Create(texture, Rect(0, 0, 2000, 500), {0.5f, 0.5f}));
    EXPECT_EQ(image->rectTransform()->sizeDelta(), Vector2(1000, 250));
}

TEST_F(TweenHelpersTest, APressInAScrolledInputLinePlacesTheCaretUnderIt) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* field = MakeWidget<X2InputField>("Field", canvas, {}, {300, 60});
    RectTransform* labelRect = MakeRect("Text", field, {}, {40, 40});  // four letters, from x = -20
    auto* label = labelRect->sceneObject()->AddComponent<Text>();
    // An advance of 0.5 at size 20 makes each letter 10 units wide, so the 40-unit label holds
    // four of the eight.
    label->SetFont(std::make_shared<Font>("Test", 0.5f, 1.0f, 1.2f));
    label->SetFontSize(20);
    field->SetTextComponent(label);
    field->SetText("abcdefgh");
    Click(Screen({0, 0}));
    ASSERT_TRUE(field->isFocused());
    // Moving the caret to the end scrolls the line, so the first visible letter is now index 4.
    field->SetCaretPosition(8);
    ASSERT_EQ(label->text(), "efgh");
    // From the left edge this is (-6 + 20) / 10 = 1.4 letters, nearest to the boundary before "f".
    // Adding the 4 letters scrolled away gives 5; without them the caret would land at 1.
    Press(Screen({-6, 0}));  // on the "f"
    Release(Screen({-6, 0}));
    EXPECT_EQ(field->caretPosition(), 5);
    // Anchor and caret coincide, so a plain press selects nothing.
    EXPECT_EQ(field->selectionAnchorPosition(), 5);
}
