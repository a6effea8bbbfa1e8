#pragma once
// Draws a gathered frame with OpenGL 3.3 core into the framebuffer bound when Draw is
// called (the window's or an offscreen one). Cameras draw in depth order into their
// viewport rects, cleared as their clear flags say, with the renderers their culling
// masks let through: opaque queues in order, each front to back, then transparent
// renderers blended back to front together with the canvases drawn by that camera (by
// sorting layer and order); overlay canvases come last, over everything. Renderers
// sharing a mesh and a material are drawn together, instanced, where the order allows.
// Meshes are uploaded once per `Mesh` and textures once per change; UI is drawn in the
// batches the UI geometry makes; a program or texture already bound is not bound again.
#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine::gfx {

using engine::FrameStats;

class GlRenderer {
public:
    // Needs a current OpenGL 3.3 core context; ok() tells whether the shaders built.
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool ok() const;
    // `width` x `height`: the framebuffer in pixels (the screen's size).
    void Draw(const RenderFrame& frame, int width, int height);
    const FrameStats& stats() const;
    // On (the default): opaque mesh renderers sharing a mesh and a material draw as one
    // instanced draw, front to back, and so do transparent ones that follow one another in
    // the drawing order. Off: one draw per renderer in the gathered order, for comparison.
    void SetInstancing(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::gfx
