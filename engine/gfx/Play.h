#pragma once
// The client's two ways of showing what it draws.
#include <memory>
#include <string>

#include "engine/gfx/Window.h"
#include "engine/render/RenderBackend.h"

namespace engine {
class FontFace;
class Texture2D;
}

namespace engine::gfx {

class OffscreenBackend;

// The Debian package of the font the texts are drawn with.
inline constexpr const char* kCjkFontPackage = "fonts-wqy-microhei";
// True when a font with Chinese characters (by default the system's) is there to draw the
// texts; otherwise logs, as an error, which package to install. Drawing runs stop at once
// without one.
bool HasTextFont(const std::shared_ptr<FontFace>& face);
bool HasTextFont();

// Installs the offscreen GPU backend for the rest of the run (until the runtime resets):
// every frame is drawn as a player sees it, so a run can be measured and pictured. None
// (logged) when no offscreen context can be made or no text font exists.
OffscreenBackend* DrawEveryFrame();

// Runs `frames` frames (at least one) on the fixed step, each drawn offscreen by `drawing`
// (the backend DrawEveryFrame installed; installed here without one), then writes the last
// as a PNG to `path`. False (logged) when no offscreen context can be made, the file cannot
// be written or no text font exists.
bool RunForScreenshot(const std::string& path, int frames, float step, OffscreenBackend* drawing = nullptr);

// One line of what the backend drew in its last frame: draws, batches, triangles, GPU and
// CPU time.
std::string DescribeFrame(const FrameStats& stats);

// Draws chosen frames offscreen while the run itself stays on the headless backend: a run
// that picks its moment (a match at a match time) pays for drawing only the frames it keeps.
class PictureTaker {
public:
    // None (logged) when no offscreen context can be made or no text font exists. With
    // `drawing` (the backend DrawEveryFrame installed), which draws every frame anyway, it
    // draws nothing itself and keeps that backend's pictures.
    static std::unique_ptr<PictureTaker> Create(OffscreenBackend* drawing = nullptr);
    ~PictureTaker();
    // Draws what the cameras and canvases show now (offscreen, not read back yet).
    void Draw();
    // Reads the frame drawn last back and keeps it as the picture.
    void Keep();
    // Both at once.
    void Capture() {
        Draw();
        Keep();
    }
    const std::shared_ptr<Texture2D>& Picture() const { return picture_; }
    // Writes the kept picture as a PNG; false (logged) without one or when it cannot be written.
    bool Write(const std::string& path) const;

private:
    PictureTaker() = default;
    std::unique_ptr<OffscreenBackend> own_;
    OffscreenBackend* offscreen_ = nullptr;
    std::shared_ptr<Texture2D> picture_;
};

// Opens the window (and the sound device, when there is one) and runs in real time until
// the application quits. False (logged) when no window can be opened or no text font exists.
bool RunInWindow(const WindowOptions& options);

}  // namespace engine::gfx
