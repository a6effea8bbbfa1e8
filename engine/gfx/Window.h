#pragma once
// Playing on a desktop: an SDL2 window with an OpenGL 3.3 core context. The screen takes
// the window's drawable size (also after a resize); closing the window quits. Window
// input is queued like any other: the left mouse button and motion as touch 0 and mouse
// button 0, the wheel as scroll input, Escape as the back key, Backspace as itself and as
// the back key while no text field has the keyboard, Return as itself (for text fields),
// typed text as text input, focus changes as application focus, minimising as pause.
// Screen's full-screen switch switches the window.
#include <memory>
#include <string>

#include "engine/gfx/GlRenderer.h"
#include "engine/render/RenderBackend.h"

namespace engine::gfx {

struct WindowOptions {
    int width = 720;  // scaled down to fit the desktop, keeping the aspect
    int height = 1280;
    std::string title = "pairtable";
    bool vsync = true;
    // False: the mouse and keys of the window are not passed on (a bot plays); closing,
    // focus and hiding still are.
    bool acceptInput = true;
};

class WindowBackend final : public RenderBackend {
public:
    // None (logged) when no window can be opened (no display, no OpenGL 3.3).
    static std::unique_ptr<WindowBackend> Open(const WindowOptions& options);
    ~WindowBackend() override;

    // Draws, presents, then takes the window's events (seen from the next frame on).
    void Draw(const RenderFrame& frame) override;
    void PumpEvents();
    const FrameStats& stats() const { return renderer_->stats(); }
    const FrameStats* frameStats() const override { return &renderer_->stats(); }

private:
    struct Handles;
    WindowBackend();
    void SyncScreen();

    std::unique_ptr<Handles> sdl_;
    std::unique_ptr<GlRenderer> renderer_;
    bool pressed_ = false;
    bool acceptInput_ = true;
    bool hidden_ = false, minimised_ = false;
};

}  // namespace engine::gfx
