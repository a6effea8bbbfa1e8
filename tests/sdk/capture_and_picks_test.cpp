// Pictures that leave the game (the frame-and-logo stamp, the gallery save) and the weighted
// random picks.
#include <map>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Offscreen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Screen.h"
#include "platform/Device.h"
#include "sdk/ScreenCapture.h"
#include "sdk/UtilityTools.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

using engine::Color;
using engine::Texture2D;
using Utility::ScreenCapture;

class CaptureTest : public SdkTest {
protected:
    static std::shared_ptr<Texture2D> Filled(int w, int h, Color c) {
        auto t = std::make_shared<Texture2D>(w, h);
        t->SetPixels(std::vector<Color>(static_cast<size_t>(w) * h, c));
        return t;
    }
    static void ExpectColor(const Texture2D& t, int x, int y, Color c) {
        Color p = t.GetPixel(x, y);
        EXPECT_NEAR(p.r, c.r, 0.01f) << x << "," << y;
        EXPECT_NEAR(p.g, c.g, 0.01f) << x << "," << y;
        EXPECT_NEAR(p.b, c.b, 0.01f) << x << "," << y;
        EXPECT_NEAR(p.a, c.a, 0.01f) << x << "," << y;
    }
};

TEST_F(CaptureTest, TheFrameRunsFromTheRightAndTheLogoScalesWithTheWidth) {
    const Color base(0, 0, 1, 1);
    auto shot = Filled(96, 64, base);
    // A frame of 4 columns by 2 rows, each column its own red level, half transparent.
    Texture2D frame(4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) frame.SetPixel(x, y, Color(0.2f * static_cast<float>(x + 1), 0, 0, 0.5f));
    auto logo = Filled(16, 16, Color(0, 1, 0, 1));
    ScreenCapture::StampFrameAndLogo(*shot, frame, *logo);
    auto blended = [&](float red) { return Color(red * 0.5f, 0, 0.5f, 1); };
    ExpectColor(*shot, 95, 0, blended(0.8f));  // the rightmost columns pair up
    ExpectColor(*shot, 93, 1, blended(0.4f));
    ExpectColor(*shot, 92, 0, blended(0.2f));
    ExpectColor(*shot, 10, 1, blended(0.2f));  // the frame's column 0 fills the rest
    ExpectColor(*shot, 10, 2, base);           // above the frame nothing changed
    // Scale 96 / 768: the 16-pixel logo covers 2 x 2 pixels at 15, 55.
    for (auto [x, y] : {std::pair{15, 55}, {16, 55}, {15, 56}, {16, 56}}) ExpectColor(*shot, x, y, Color(0, 1, 0, 1));
    for (auto [x, y] : {std::pair{14, 55}, {17, 55}, {15, 54}, {15, 57}}) ExpectColor(*shot, x, y, base);

    // Too narrow a screenshot for one logo pixel: no logo at all.
    auto narrow = Filled(40, 64, base);
    ScreenCapture::StampFrameAndLogo(*narrow, frame, *logo);
    ExpectColor(*narrow, 15, 55, base);

    // The logo is sampled bilinearly.
    Texture2D ramp(2, 1);
    ramp.SetPixel(0, 0, Color(0, 0, 0, 1));
    ramp.SetPixel(1, 0, Color(1, 1, 1, 1));
    EXPECT_NEAR(ramp.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-5f);
    EXPECT_NEAR(ramp.GetPixelBilinear(0.0f, 0.0f).r, 0.0f, 1e-5f);
    EXPECT_NEAR(ramp.GetPixelBilinear(0.375f, 0.0f).r, 0.25f, 1e-5f);
    EXPECT_NEAR(ramp.GetPixelBilinear(1.0f, 1.0f).r, 1.0f, 1e-5f);
}

TEST_F(CaptureTest, ASaveNeedsThePermissionAndTheGallerysSuccess) {
    engine::DateTime::SetLocalZone(engine::TimeSpan::FromHours(8));
    auto& d = platform::Device();
    auto picture = Filled(4, 4, Color(1, 0, 0, 1));

    d.grantPermissions = false;
    ScreenCapture::SavePicture(picture);
    Frames(2);
    EXPECT_TRUE(d.gallerySaves.empty());
    EXPECT_TRUE(SDKUi::Seen().tips.empty());
    EXPECT_EQ(d.permissionRequests, std::vector<std::string>{"android.permission.WRITE_EXTERNAL_STORAGE"});

    d.grantPermissions = true;
    ScreenCapture::SavePicture(picture);
    EXPECT_EQ(d.gallerySaves, std::vector<std::string>{"ScreenShot26-03-10-17-00-00.png"});
    d.galleryResult = 0;
    ScreenCapture::SavePicture(picture);
    d.galleryResult = 1;
    d.galleryFails = true;
    ScreenCapture::SavePicture(picture);
    EXPECT_EQ(SDKUi::Seen().tips, (std::vector<std::string>{"保存成功", "保存失败", "保存失败"}));
    ScreenCapture::SavePicture(nullptr);  // a picture that did not load: nothing at all
    EXPECT_EQ(SDKUi::Seen().tips.size(), 3u);
}

TEST_F(CaptureTest, WithoutAFrameToReadTheCaptureHandsNothingOn) {
    bool called = false;
    ScreenCapture::CaptureScreen(engine::Rect(), [&](Texture2D*) { called = true; });
    Frames(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(ScreenCapture::__CaptureScreenV1(), nullptr);
}

// A drawn frame: the bottom half cleared red by one camera, the top half blue by another
// (on a 9:16 screen, where the UI camera's column is the whole width).
TEST_F(CaptureTest, TheCaptureHandsOnTheDrawnFrameTheRightWayUp) {
    engine::Screen::SetResolution(36, 64);
    std::string why;
    auto backend = engine::gfx::OffscreenBackend::Create(&why);
    if (!backend) GTEST_SKIP() << "no OpenGL context can be created here: " << why;
    engine::Rendering::SetBackend(std::move(backend));
    auto camera = [](engine::Rect viewport, Color color) {
        auto* cam = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        cam->SetClearFlags(engine::CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(color);
        cam->SetRect(viewport);
    };
    camera({0, 0, 1, 0.5f}, Color(1, 0, 0, 1));
    camera({0, 0.5f, 1, 0.5f}, Color(0, 0, 1, 1));
    std::shared_ptr<Texture2D> copy;
    ScreenCapture::CaptureScreen(engine::Rect(), [&](Texture2D* shot) {
        copy = std::make_shared<Texture2D>(shot->Width(), shot->Height());
        copy->SetPixels(shot->GetPixels());
    });
    Frames(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), 36);
    EXPECT_EQ(copy->Height(), 64);
    ExpectColor(*copy, 10, 2, Color(1, 0, 0, 1));   // row 0 is the bottom of the screen
    ExpectColor(*copy, 30, 61, Color(0, 0, 1, 1));
}

class PicksTest : public SdkTest {};

TEST_F(PicksTest, SeededDrawsFollowTheWeightsAndNeverPickAZeroWeight) {
    engine::Random::InitState(11);
    std::map<int, int> counts;
    const int n = 40000;
    for (int i = 0; i < n; ++i) ++counts[UtilityTools::GetRandomId({7, 8, 9}, {1, 0, 3}).value_or(-1)];
    EXPECT_EQ(counts.count(8), 0u);
    EXPECT_EQ(counts.count(-1), 0u);
    EXPECT_NEAR(counts[7] / static_cast<double>(n), 0.25, 0.015);
    EXPECT_NEAR(counts[9] / static_cast<double>(n), 0.75, 0.015);

    // Equal weights of 1 share evenly (the draw stops below the sum).
    int first = 0;
    for (int i = 0; i < n; ++i) first += UtilityTools::GetRandomId(std::vector<int>{1, 1}) == 0;
    EXPECT_NEAR(first / static_cast<double>(n), 0.5, 0.015);

    // The index-range form draws only inside its range.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(UtilityTools::GetRandomId({5, 0, 5, 1}, 1, 3), 2);
    EXPECT_EQ(UtilityTools::GetRandomId({5, 5}, 2, 2), 2);
    EXPECT_EQ(UtilityTools::GetRandomIds({4}, {5}, 3), (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(UtilityTools::GetRandomIds({4}, {5}, 0), std::vector<int>{});
}

TEST_F(PicksTest, RemovalListsAndListsThatGiveNoPick) {
    std::vector<int> ids{1, 2, 2, 3}, weights{1, 5, 5, 1};
    for (int i = 0; i < 100; ++i) {
        std::vector<int> a = ids, w = weights;
        auto id = UtilityTools::GetRandomId(a, w, {2, 2});
        EXPECT_TRUE(id == 1 || id == 3);
        EXPECT_EQ(a, (std::vector<int>{1, 3}));
        EXPECT_EQ(w, (std::vector<int>{1, 1}));
    }
    engine::LogCapture log;
    EXPECT_FALSE(UtilityTools::GetRandomId({}, {}));
    EXPECT_FALSE(UtilityTools::GetRandomId({1, 2}, {1}));
    EXPECT_FALSE(UtilityTools::GetRandomId({1, 2}, {0, 0}));
    EXPECT_FALSE(UtilityTools::GetRandomId({1, 2}, {3, -1}));
    EXPECT_FALSE(UtilityTools::GetRandomId({1, 1}, 0, 5));
    EXPECT_FALSE(UtilityTools::GetRandomIds({1}, {0}, 2));
    EXPECT_TRUE(log.HasSubstring("UtilityTools: 2 ids but 1 weights"));
}

}  // namespace
}  // namespace sdktest
