#pragma once
// Pictures that leave the game: saving a picture to the phone's gallery, capturing the UI's
// region of the screen, and stamping a captured screen with the share frame and logo.
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {
class Texture2D;
}

namespace Utility {

class ScreenCapture {
public:
    static constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* kFramePicture = "UI/Texture/0207share/fenxiang_image_5";
    static constexpr const char* kLogoPicture = "UI/Texture/0207share/fenxiang_image_7";

    // Saves the picture at `cookBookPath` + ".jpg" to the gallery, asking for the storage
    // permission first (the player taps again once granted); returns at once. A save the
    // gallery reports shows "保存成功", a refused one the failure toast; a picture that does
    // not load shows nothing.
    static void BaoCunTuPian(const std::string& cookBookPath);
    // The save after the picture loaded: the permission, the PNG, the gallery and the toast.
    static void SavePicture(const std::shared_ptr<engine::Texture2D>& picture);
    // The gallery file name of a save at the current local time.
    static std::string ScreenShotFileName();

    // At the end of the current frame, hands the UI's region of the frame (the front UI
    // camera's viewport, else the whole screen) to `callback`, which must copy what it keeps;
    // `rect` is not read. Without a frame to read (the headless backend) nothing is handed on.
    static void CaptureScreen(engine::Rect rect, std::function<void(engine::Texture2D*)> callback);
    static std::shared_ptr<engine::Texture2D> __CaptureScreenV1();
    static std::shared_ptr<engine::Texture2D> __CaptureScreenV2(engine::Rect rect);

    // Loads the frame and logo pictures and stamps both into `screenShot` in place; `done`
    // receives it, or none when a picture is missing ("null logo").
    static void CombineScreenShotAndLogo(std::shared_ptr<engine::Texture2D> screenShot,
                                         std::function<void(std::shared_ptr<engine::Texture2D>)> done);
    // The stamp itself: the frame along the bottom from the right, the logo scaled by the
    // screenshot's width over 768 at 15 pixels from the left and 55 from the bottom.
    static void StampFrameAndLogo(engine::Texture2D& screenShot, const engine::Texture2D& frame,
                                  const engine::Texture2D& logo);
};

}  // namespace Utility
