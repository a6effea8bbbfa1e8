/*
 * Keeps the simulated screen's figures and the full-screen flag in two process-wide states that
 * Runtime resets put back to their defaults. Size changes and safe-area changes both go through
 * Clip, so a stored safe area stays inside the screen.
 */
#include "engine/render/Screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

struct ScreenState {
    int width = 720;
    int height = 1280;
    float dpi = 320;
    Rect safeArea{0, 0, 720, 1280};
    int sleepTimeout = Screen::SystemSetting;
};

ScreenState& state() {
    // Allocated once and not deleted, so code running during static destruction can still read it.
    // The reset assigns in place, which keeps references valid.
    static ScreenState* s = [] {
        Runtime::AddResetHook([] { *s = ScreenState(); });
        return new ScreenState();
    }();
    return *s;
}

// The window's full-screen switch, apart from the screen's figures.
struct FullScreenState {
    bool on = false;
    std::function<void(bool)> apply;
};

FullScreenState& fullScreenState() {
    static FullScreenState* s = [] {
        // A reset clears only the flag; the installed `apply` stays.
        Runtime::AddResetHook([] { s->on = false; });
        return new FullScreenState();
    }();
    return *s;
}

// The far edges are clamped from x0 and y0 up, so the size is never negative: on a 720 wide
// screen, 700..800 becomes 700..720 and 800..900 an empty 720..720.
Rect Clip(Rect r, int w, int h) {
    float x0 = std::clamp(r.xMin(), 0.0f, static_cast<float>(w));
    float y0 = std::clamp(r.yMin(), 0.0f, static_cast<float>(h));
    float x1 = std::clamp(r.xMax(), x0, static_cast<float>(w));
    float y1 = std::clamp(r.yMax(), y0, static_cast<float>(h));
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }
float Screen::dpi() { return state().dpi; }
Rect Screen::safeArea() { return state().safeArea; }
int Screen::sleepTimeout() { return state().sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { state().sleepTimeout = timeout; }

void Screen::SetResolution(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("Screen: refused resolution " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    auto& s = state();
    // Must be worked out before the old size is overwritten below.
    bool whole = s.safeArea == Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
    s.width = width;
    s.height = height;
    s.safeArea = whole ? Rect(0, 0, static_cast<float>(width), static_cast<float>(height)) : Clip(s.safeArea, width, height);
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    // Checked before the switch, so a refused size leaves the window mode alone too.
    if (width < 1 || height < 1) {
        SetResolution(width, height);  // refused, logged
        return;
    }
    auto& f = fullScreenState();
    if (f.on != fullScreen) {
        // Set before the call, so `apply` already sees the new value in fullScreen().
        f.on = fullScreen;
        if (f.apply) f.apply(fullScreen);
    }
    SetResolution(width, height);
}

bool Screen::fullScreen() { return fullScreenState().on; }

void Screen::SetFullScreenSwitch(std::function<void(bool)> apply) { fullScreenState().apply = std::move(apply); }

void Screen::SetDpi(float dpi) { state().dpi = dpi > 0 ? dpi : 0; }

void Screen::SetSafeArea(Rect area) {
    auto& s = state();
    s.safeArea = Clip(area, s.width, s.height);
}

}  // namespace engine
