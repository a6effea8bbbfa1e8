/*
 * Runs position, alpha and fill tweens side by side on one badge, while the test itself edits the
 * same values halfway through. It shows that a tween writes back just the component it drives.
 */
#include <gtest/gtest.h>

#include "engine/tween/UiTweens.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using namespace engine::tween;

using UiTweenTest = engine::testing::UiTest;

TEST_F(UiTweenTest, WidgetPropertiesTweenAndKeepWhatOthersChange) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rect = MakeRect("Badge", canvas, {10, 20});
    Image* image = rect->sceneObject()->AddComponent<Image>();
    image->SetColor(Color::red());
    auto* group = rect->sceneObject()->AddComponent<CanvasGroup>();
    AnchorPosX(rect, 120, 0.2f)->SetEase(Ease::Linear);
    Fade(image, 0, 0.2f)->SetEase(Ease::Linear);
    FillAmount(image, 0.25f, 0.2f)->SetEase(Ease::Linear);
    Fade(group, 0.5f, 0.2f)->SetEase(Ease::Linear);
    Frames(5);
    // Five frames are half of the 0.2 s: 10 + (120 - 10) / 2 = 65.
    EXPECT_NEAR(rect->anchoredPosition().x, 65, 1e-3f);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-4f);
    EXPECT_EQ(image->color().r, 1) << "only the alpha moves";
    // Passes x back as read and moves y, which the x tween must leave at 30.
    rect->SetAnchoredPosition({rect->anchoredPosition().x, 30});
    image->SetColor(Color(0, 1, 0, image->color().a));  // other code recolours meanwhile
    Frames(5);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(120, 30));
    EXPECT_EQ(image->color(), Color(0, 1, 0, 0));
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);

    Text* text = MakeRect("Label", canvas)->sceneObject()->AddComponent<Text>();
    ColorTo(text, Color::blue(), 0.2f);
    Fade(text, 0, 0.2f);
    // No frame has run since both tweens started, so both still count.
    EXPECT_EQ(Tweens::Kill(text), 2);
}
