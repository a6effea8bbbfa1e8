#pragma once
// The client's two ways of showing what it draws.
#include <string>

#include "engine/gfx/Window.h"

namespace engine::gfx {

// Runs `frames` frames (at least one) on the fixed step with the headless backend but
// the last, which is drawn offscreen and written to `path` as a PNG. False (logged) when
// no offscreen context can be made or the file cannot be written.
bool RunForScreenshot(const std::string& path, int frames, float step);

// Opens the window (and the sound device, when there is one) and runs in real time until
// the application quits. False (logged) when no window can be opened.
bool RunInWindow(const WindowOptions& options);

}  // namespace engine::gfx
