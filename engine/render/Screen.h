#pragma once
// The device screen: size in pixels, density and the safe area (the part not covered by
// a notch or rounded corners). Headless runs and tests set them; the default is a
// 720 x 1280 portrait phone at 320 dpi with the whole screen safe.
#include <functional>

#include "engine/Math.h"

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // In pixels, origin bottom left.
    static Rect safeArea();

    // A size below 1 pixel is refused (logged). The safe area follows a size change
    // when it was the whole screen; otherwise it is clipped to the new size.
    static void SetResolution(int width, int height);
    // The same, and the window switched to full screen or back. Headless, only the state
    // changes; the window backend carries the switch out (SetFullScreenSwitch).
    static void SetResolution(int width, int height, bool fullScreen);
    static bool fullScreen();
    // Set by the window backend while it is open; none otherwise.
    static void SetFullScreenSwitch(std::function<void(bool)> apply);
    static void SetDpi(float dpi);
    static void SetSafeArea(Rect area);
    // Seconds of inactivity before the device dims the screen; NeverSleep keeps it on,
    // SystemSetting uses the device's own setting (the default).
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
};

}  // namespace engine
