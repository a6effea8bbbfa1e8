#include "sdk/ScreenCapture.h"

#include "core/AssetManager.h"
#include "core/RoutineRunner.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Screen.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/SDKUi.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

namespace Utility {
namespace {

using engine::Color;
using engine::Texture2D;

// `over` with its alpha on `under`; the result is opaque.
Color Blend(Color over, Color under) {
    const float a = over.a;
    return Color(over.r * a + under.r * (1 - a), over.g * a + under.g * (1 - a), over.b * a + under.b * (1 - a), 1);
}

}  // namespace

void ScreenCapture::SavePicture(const std::shared_ptr<Texture2D>& picture) {
    if (!picture) {
        engine::Log::Error("保存图片: the picture did not load");
        return;
    }
    IKTTool& tool = KTToolPlatform::Instance();
    if (!tool.KTCheckPermission(ScreenCapture::kStoragePermission)) {
        tool.KTRequestPermission(ScreenCapture::kStoragePermission, nullptr);
        return;
    }
    Texture2D copy(picture->Width(), picture->Height(), "ScreenShot");
    copy.SetPixels(picture->GetPixels());
    const std::string name = ScreenCapture::ScreenShotFileName();
    engine::Log::Error("保存图片111");
    const int result = tool.KTSaveImageToGallery(copy.EncodeToPng(), name);
    // Only a save the gallery reports counts as saved.
    if (KTToolPlatform::LastError().empty() && result == 1) SDKUi::AddTips("保存成功");
    else SDKUi::AddTips(LanguageHelper::GetText("保存失败"));
}

namespace {

engine::Routine CaptureAtEndOfFrame(std::function<void(Texture2D*)> callback) {
    co_await engine::WaitForEndOfFrame{};
    engine::Rect region(0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    UIManager* ui = UIManager::Instance();
    if (engine::Camera* front = ui ? ui->UICamera_MainFront() : nullptr) {
        const engine::Rect viewport = front->rect();
        region.x = static_cast<float>(static_cast<int>(viewport.x * engine::Screen::width()));
        region.width = static_cast<float>(static_cast<int>(viewport.width * engine::Screen::width()));
    }
    auto shot = ScreenCapture::__CaptureScreenV2(region);
    if (!shot) co_return;
    if (callback) callback(shot.get());
    shot->Release();
}

}  // namespace

void ScreenCapture::BaoCunTuPian(const std::string& cookBookPath) {
    KStore::AssetManager::Instance().LoadAssetAsync<Texture2D>(
        cookBookPath, [](std::shared_ptr<Texture2D> picture) { SavePicture(picture); }, ".jpg");
}

std::string ScreenCapture::ScreenShotFileName() {
    return "ScreenShot" + engine::DateTime::Now().ToString("yy-MM-dd-HH-mm-ss") + ".png";
}

void ScreenCapture::CaptureScreen(engine::Rect, std::function<void(Texture2D*)> callback) {
    KStore::RoutineRunner::Run(CaptureAtEndOfFrame(std::move(callback)));
}

std::shared_ptr<Texture2D> ScreenCapture::__CaptureScreenV1() {
    return __CaptureScreenV2(
        engine::Rect(0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())));
}

std::shared_ptr<Texture2D> ScreenCapture::__CaptureScreenV2(engine::Rect rect) {
    const int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
    auto shot = engine::Rendering::backend().ReadFramePixels(static_cast<int>(rect.x), static_cast<int>(rect.y), w, h);
    if (!shot) {
        engine::Log::Warning("CaptureScreen: the render backend keeps no frame to read");
        return nullptr;
    }
    // 24-bit RGB: every pixel opaque.
    std::vector<Color> pixels = shot->GetPixels();
    for (Color& c : pixels) c.a = 1;
    shot->SetPixels(pixels);
    return shot;
}

void ScreenCapture::CombineScreenShotAndLogo(std::shared_ptr<Texture2D> screenShot,
                                             std::function<void(std::shared_ptr<Texture2D>)> done) {
    auto& assets = KStore::AssetManager::Instance();
    assets.LoadAssetAsync<Texture2D>(
        kFramePicture,
        [screenShot, done](std::shared_ptr<Texture2D> frame) {
            KStore::AssetManager::Instance().LoadAssetAsync<Texture2D>(
                kLogoPicture,
                [screenShot, done, frame](std::shared_ptr<Texture2D> logo) {
                    if (!frame || !logo || !screenShot) {
                        engine::Log::Error("null logo");
                        if (done) done(nullptr);
                        return;
                    }
                    StampFrameAndLogo(*screenShot, *frame, *logo);
                    if (done) done(screenShot);
                },
                ".png");
        },
        ".png");
}

void ScreenCapture::StampFrameAndLogo(Texture2D& shot, const Texture2D& frame, const Texture2D& logo) {
    const int sw = shot.Width(), sh = shot.Height();
    // The frame, column by column from the right; its column 0 fills what is left.
    int fx = frame.Width() - 1;
    const int rows = std::min(frame.Height(), sh);
    for (int x = sw - 1; x >= 0 && frame.Width() > 0; --x) {
        const int col = fx < 0 ? 0 : fx;
        for (int y = 0; y < rows; ++y) shot.SetPixel(x, y, Blend(frame.GetPixel(col, y), shot.GetPixel(x, y)));
        --fx;
    }
    // The logo, scaled with the screenshot's width.
    const float scale = static_cast<float>(sw) / 768.0f;
    const int cols = static_cast<int>(scale * static_cast<float>(logo.Width()));
    const int lrows = static_cast<int>(scale * static_cast<float>(logo.Height()));
    if (cols < 1 || lrows < 1) return;
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < lrows; ++j) {
            const int x = 15 + i, y = 55 + j;
            if (x >= sw || y >= sh) continue;
            Color c = logo.GetPixelBilinear(static_cast<float>(i) / static_cast<float>(cols),
                                            static_cast<float>(j) / static_cast<float>(lrows));
            shot.SetPixel(x, y, Blend(c, shot.GetPixel(x, y)));
        }
}

}  // namespace Utility
