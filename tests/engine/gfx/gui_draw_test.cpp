/*
 * Draws a GUI window over a full-screen red canvas and reads the pixels back, to show that the GUI
 * list is painted after the canvas even at a high sorting order. A first frame without the window
 * proves that the red is there.
 */
#include <gtest/gtest.h>

#include "engine/Gui.h"
#include "tests/engine/gfx/GlFixture.h"

using namespace engine;

namespace {

class Boxes : public GuiBehaviour {
public:
    void OnGUI() override {
        GUI::Window(0, {10, 10, 60, 50}, [](int) { GUI::Label("FPS:1"); }, "W");
    }
};

class GuiDrawTest : public engine::testing::GlTest {};

TEST_F(GuiDrawTest, TheGuiListIsDrawnLastOverAnOverlayCanvas) {
    Canvas* canvas = MakeCanvas(100);
    auto* image = SceneObject::Create("Red", canvas->transform())->AddComponent<Image>();
    image->SetColor(Color::red());
    auto* rt = image->sceneObject()->GetComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    Render();
    EXPECT_TRUE(Near(Pixel(40, kHeight - 40), Color::red()));

    SceneObject::Create("Gui")->AddComponent<Boxes>();
    Render();
    // Inside the window (GUI y 40 is screen row kHeight - 40): the dark window over the red.
    Color inside = Pixel(65, kHeight - 55);
    // The window spans x 10 to 70 and GUI y 10 to 60. The sample at x 65, GUI y 55 is inside it
    // near the corner.
    EXPECT_LT(inside.r, 0.4f);
    EXPECT_TRUE(Near(Pixel(100, kHeight - 40), Color::red())) << "outside the window the canvas shows";
    // Some light text pixels inside the window's content.
    int light = 0;
    for (int x = 12; x < 68; ++x)
        for (int y = kHeight - 58; y < kHeight - 28; ++y)
            if (Pixel(x, y).g > 0.6f) ++light;
    EXPECT_GT(light, 5);
}

}  // namespace
