/*
 * Runs the application in one of three ways: drawing every frame offscreen, drawing offscreen only
 * when a picture is wanted, or in a window. Offscreen drawing for every frame hands the backend to
 * Rendering and keeps a plain pointer to it for reading pixels. PictureTaker either borrows such a
 * backend or owns one that it installs just for the length of a render. Each way of starting first
 * checks for a usable font, and failures are logged here and returned as null or false.
 */
#include "engine/gfx/Play.h"

#include <algorithm>
#include <cstdio>

#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/assets/FontFace.h"
#include "engine/assets/Texture.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/gfx/Offscreen.h"

namespace engine::gfx {

namespace {

// Lends the taker's offscreen backend to one render of the frame.
class LentBackend final : public RenderBackend {
public:
    // Holds a reference only, so the inner backend must outlive it; destroying this object leaves
    // the inner one alone.
    explicit LentBackend(RenderBackend& inner) : inner_(inner) {}
    void Draw(const RenderFrame& frame) override { inner_.Draw(frame); }

private:
    RenderBackend& inner_;
};

// Success is logged only after the file is in place; a missing picture, or a failed write with its
// reason, is logged as an error and gives false.
bool WritePicture(const std::string& path, const std::shared_ptr<Texture2D>& picture) {
    if (!picture) {
        Log::Error("screenshot: nothing was drawn, so " + path + " was not written");
        return false;
    }
    std::string why;
    Bytes png = picture->EncodeToPng();
    if (!WriteFileAtomically(path, ToString(png), why)) {
        Log::Error("screenshot: " + path + " was not written: " + why);
        return false;
    }
    Log::Info("screenshot: wrote " + path + " (" + std::to_string(picture->Width()) + "x" +
              std::to_string(picture->Height()) + ")");
    return true;
}

}  // namespace

bool HasTextFont() { return HasTextFont(FontFace::System()); }

bool HasTextFont(const std::shared_ptr<FontFace>& face) {
    if (face) return true;
    Log::Error(std::string("no font with Chinese characters is installed, so no text can be drawn: install the "
                           "Debian package ") +
               kCjkFontPackage + " (scripts/setup installs it)");
    return false;
}

OffscreenBackend* DrawEveryFrame() {
    if (!HasTextFont()) return nullptr;
    std::string why;
    auto backend = OffscreenBackend::Create(&why);
    if (!backend) {
        Log::Error("drawing every frame: no offscreen OpenGL context: " + why);
        return nullptr;
    }
    // The pointer is taken before the move. Rendering owns the backend from then on, so the
    // pointer is good only while that backend stays installed.
    OffscreenBackend* offscreen = backend.get();
    Rendering::SetBackend(std::move(backend));
    Rendering::EnsureStage();
    Log::Info("drawing every frame offscreen with " + offscreen->rendererName());
    return offscreen;
}

// A negative gpuMs means there is no measurement and prints as "-"; 1.5 prints as "1.50". snprintf
// cuts the line to the buffer should it ever be too long.
std::string DescribeFrame(const FrameStats& s) {
    char gpu[32] = "-";
    if (s.gpuMs >= 0) std::snprintf(gpu, sizeof gpu, "%.2f", s.gpuMs);
    char line[256];
    std::snprintf(line, sizeof line,
                  "%d draws (%d mesh, %d instanced of %d instances, %d ui in %d canvases), %lld triangles, "
                  "gpu %s ms, cpu %.2f ms",
                  s.drawCalls, s.meshDraws, s.instancedDraws, s.instances, s.uiDraws, s.uiLists, s.triangles, gpu,
                  s.cpuMs);
    return line;
}

// Installs a backend if none is passed in, advances the application by fixed steps and saves the
// last frame drawn. A count of zero or less still runs one frame, as there would be nothing to
// read otherwise.
bool RunForScreenshot(const std::string& path, int frames, float step, OffscreenBackend* drawing) {
    if (!drawing) drawing = DrawEveryFrame();
    if (!drawing) return false;
    Application::UseFixedStep(step);
    Application::RunFrames(std::max(1, frames));
    // The addresses are compared before `drawing` is used, because the run may have replaced the
    // backend and destroyed the one it points to.
    auto picture = &Rendering::backend() == drawing ? drawing->ReadPixels() : nullptr;
    if (!picture) {
        Log::Error("screenshot: nothing was drawn (the application quit before its first frame)");
        return false;
    }
    return WritePicture(path, picture);
}

// With a backend passed in, own_ stays empty and the taker only reads from it, so that backend
// must outlive the taker. Otherwise the taker makes its own, and offscreen_ points into own_.
std::unique_ptr<PictureTaker> PictureTaker::Create(OffscreenBackend* drawing) {
    if (drawing) {
        std::unique_ptr<PictureTaker> taker(new PictureTaker());
        taker->offscreen_ = drawing;
        return taker;
    }
    if (!HasTextFont()) return nullptr;
    std::string why;
    auto backend = OffscreenBackend::Create(&why);
    if (!backend) {
        Log::Error("screenshot: no offscreen OpenGL context: " + why);
        return nullptr;
    }
    std::unique_ptr<PictureTaker> taker(new PictureTaker());
    taker->own_ = std::move(backend);
    taker->offscreen_ = taker->own_.get();
    return taker;
}

PictureTaker::~PictureTaker() = default;

void PictureTaker::Draw() {
    if (!own_) return;  // the installed backend draws every frame
    // SetBackend takes ownership, so a throwaway wrapper is handed over; clearing it after the
    // render leaves own_ intact for Keep and for later pictures.
    Rendering::SetBackend(std::make_unique<LentBackend>(*offscreen_));
    Rendering::RenderNow();
    Rendering::SetBackend(nullptr);
}

// A failed read leaves the previously kept picture in place.
void PictureTaker::Keep() {
    if (auto picture = offscreen_->ReadPixels()) picture_ = std::move(picture);
}

// Writes what Keep last stored, not the current frame; before any successful Keep it logs an error
// and returns false.
bool PictureTaker::Write(const std::string& path) const { return WritePicture(path, picture_); }

bool RunInWindow(const WindowOptions& options) {
    if (!HasTextFont()) return false;
    auto window = WindowBackend::Open(options);
    if (!window) return false;
    Rendering::SetBackend(std::move(window));
    // Sound is optional: if no audio backend opens, the application still runs, whereas a missing
    // window ends the start above.
    if (auto audio = SdlAudioBackend::Open()) Audio::SetBackend(std::move(audio));
    Application::UseRealTime();
    Application::Run();
    Rendering::SetBackend(nullptr);
    return true;
}

}  // namespace engine::gfx
