#include <gtest/gtest.h>

#include <filesystem>

#include "engine/FileIO.h"
#include "engine/Template.h"
#include "engine/assets/FontFace.h"
#include "engine/codec/Bytes.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/gfx/GlFixture.h"

using namespace engine;

namespace {

class SampleScreenPictureTest : public engine::testing::GlTest {};

// Needs the system font for the label's glyphs.
TEST_F(SampleScreenPictureTest, ScreenshotShowsTheButtonAndItsLabel) {
    if (!FontFace::System()) GTEST_SKIP() << "needs a CJK system font (Debian: fonts-wqy-microhei)";
    Screen::SetResolution(360, 640);  // the scaler matches 720 x 1280 by height: scale 0.5
    SceneObject* tpl = Template::Resolve("UI/UI_Sample");
    ASSERT_NE(tpl, nullptr);
    SceneObject* screen = Instantiate(tpl);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->transform()->Find("OkButton")->GetComponent<Button>(), nullptr);
    Render();

    // The button: 240 x 80 canvas units, 200 below the centre: 120 x 40 pixels around (180, 220).
    const Color green = Color::FromBytes(0x3C, 0xB3, 0x71);
    EXPECT_TRUE(Near(Pixel(180 - 55, 220), green));
    EXPECT_TRUE(Near(Pixel(180 + 55, 220 + 18), green));
    EXPECT_TRUE(Near(Pixel(180 + 65, 220), Color::black())) << "beside the button";
    int labelInk = 0, titleInk = 0;
    for (int y = 200; y < 240; ++y)
        for (int x = 120; x < 240; ++x)
            if (Pixel(x, y).g > 0.9f && Pixel(x, y).r > 0.9f) ++labelInk;  // white on green
    for (int y = 450; y < 490; ++y)
        for (int x = 30; x < 330; ++x)
            if (Pixel(x, y).r > 0.1f) ++titleInk;  // dark grey on the black clear colour
    EXPECT_GT(labelInk, 30);
    EXPECT_GT(titleInk, 30);

    // The picture as a file, for a person to look at.
    auto dir = std::filesystem::path(::testing::TempDir()) / "pairtable-gfx";
    std::filesystem::create_directories(dir);
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(dir / "sample_screen.png", ToString(picture->EncodeToPng()), why)) << why;
    auto back = Texture2D::DecodePng("back", *ReadFileBytes(dir / "sample_screen.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixel(180 - 55, 220), picture->GetPixel(180 - 55, 220));
}

}  // namespace
