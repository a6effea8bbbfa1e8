#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/assets/Texture.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class SampleScreenTest : public engine::testing::UiTest {};

TEST_F(SampleScreenTest, TemplateInstantiatesAndAScriptedClickFiresItsHandler) {
    LogCapture log;
    // The packed copy in the package folder, as the game reads it.
    SceneObject* tpl = Template::Resolve("UI/UI_Sample");
    ASSERT_NE(tpl, nullptr);
    Screen::SetResolution(1080, 1920);  // the scaler matches 720 x 1280 by height: scale 1.5
    SceneObject* screen = Instantiate(tpl);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Warning).empty());

    auto* canvas = screen->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    auto* title = screen->transform()->Find("Title")->GetComponent<Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "示例界面");
    // Four characters at size 48 in the default font (the system font's advances, or the
    // fixed fractions where there is none).
    float advances = 0;
    for (char32_t c : std::u32string(U"示例界面")) advances += title->font()->CharacterAdvance(c, 48);
    EXPECT_FLOAT_EQ(title->preferredWidth(), advances);
    EXPECT_GT(advances, 4 * 48.0f * 0.5f);

    auto* button = screen->transform()->Find("OkButton")->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    // The button's centre: 200 canvas units (300 pixels) below the screen's centre.
    Click({540, 960 - 300});
    EXPECT_EQ(clicks, 1);
    Click({540, 960 + 450});  // the title is no raycast target: nothing is clicked
    EXPECT_EQ(clicks, 1);
    auto* label = button->transform()->Find("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(dynamic_cast<RectTransform*>(label)->rect().size(), Vector2(240, 80));
}

}  // namespace
