#pragma once
// Drawing without a display: an OpenGL 3.3 core context on EGL (Mesa: surfaceless, or a
// small pbuffer where surfaceless is missing) rendering into a framebuffer object of the
// screen's size, with pixels read back as a texture. Screenshots and tests use it.
#include <memory>
#include <string>

#include "engine/gfx/GlRenderer.h"
#include "engine/render/RenderBackend.h"

namespace engine {
class Texture2D;
}

namespace engine::gfx {

class OffscreenBackend final : public RenderBackend {
public:
    // None when no context can be made; `why` says what failed (also logged).
    static std::unique_ptr<OffscreenBackend> Create(std::string* why = nullptr);
    ~OffscreenBackend() override;

    void Draw(const RenderFrame& frame) override;
    // The last frame drawn, bottom row first (none before the first frame).
    std::shared_ptr<Texture2D> ReadPixels();
    std::shared_ptr<Texture2D> ReadFramePixels(int x, int y, int width, int height) override;
    const FrameStats& stats() const { return renderer_->stats(); }
    const FrameStats* frameStats() const override { return &renderer_->stats(); }
    GlRenderer& renderer() { return *renderer_; }
    // The driver's name ("llvmpipe ..." on Mesa's software rasteriser).
    const std::string& rendererName() const { return rendererName_; }

private:
    struct Context;
    OffscreenBackend();
    bool MakeCurrent();
    void EnsureTarget(int width, int height);

    std::unique_ptr<Context> context_;
    std::unique_ptr<GlRenderer> renderer_;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool drawn_ = false;
    std::string rendererName_;
};

}  // namespace engine::gfx
