#pragma once
// The render stage: once per frame (after LateUpdate) the engine gathers what each camera
// sees and hands it to the render backend. The headless backend, the default, draws
// nothing (it can record what would be drawn); an interactive front end installs a backend
// that draws.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Event.h"
#include "engine/render/DrawList.h"

namespace engine {

class Camera;
class Light;
class ParticleSystem;
class Renderer;
class Texture2D;

struct CameraView {
    Camera* camera = nullptr;
    // Enabled renderers on active objects whose layer the camera draws and whose bounds
    // it sees, in drawing order: render queue, then sorting layer, then sorting order.
    std::vector<Renderer*> renderers;
};

struct RenderFrame {
    int frame = 0;
    std::vector<CameraView> views;  // cameras by depth
};

// What a drawing backend did in its last frame.
struct FrameStats {
    int drawCalls = 0;  // every draw issued in the frame
    int meshDraws = 0;
    int instancedDraws = 0;  // mesh draws of a batch (one mesh, one material)
    int instances = 0;       // renderers those draws drew
    int uiDraws = 0;
    int uiLists = 0;  // canvases (and sorting-overriding sub-canvases) drawn
    long long triangles = 0;
    double cpuMs = 0;   // the backend's own time on the calling thread to issue the frame
    double gpuMs = -1;  // the GPU's time for the latest frame it has answered for; -1: none yet
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Draw(const RenderFrame& frame) = 0;
    // False for a backend that draws nothing: the render stage then gathers, culls and
    // sorts nothing for it.
    virtual bool Draws() const { return true; }
    // What the last frame drew; none from a backend that does not draw.
    virtual const FrameStats* frameStats() const { return nullptr; }
    // The pixels of a rectangle of the last frame drawn (screen pixels, origin bottom left),
    // as a new readable texture of the rectangle's size; none when the backend keeps no
    // pixels (the headless one) or nothing was drawn yet. Parts outside the frame read clear.
    virtual std::shared_ptr<Texture2D> ReadFramePixels(int x, int y, int width, int height) {
        (void)x, (void)y, (void)width, (void)height;
        return nullptr;
    }
};

class HeadlessBackend final : public RenderBackend {
public:
    void Draw(const RenderFrame& frame) override {
        if (recording_) last_ = RecordDrawList(frame);
    }
    // Only a recording backend needs the frame gathered.
    bool Draws() const override { return recording_; }
    // While on, each frame's draw list is kept (off by default: it walks the effects).
    void SetRecording(bool on) {
        recording_ = on;
        if (!on) last_ = DrawList();
    }
    const DrawList& lastDrawList() const { return last_; }
    // The installed backend when it is the headless one.
    static HeadlessBackend* Current();

private:
    bool recording_ = false;
    DrawList last_;
};

class Rendering {
public:
    // Replaces the backend (null restores the headless one). A runtime reset restores it too.
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    static RenderBackend& backend();

    // Hooks the render stage into the frame loop (once per runtime; cameras and canvases
    // call it when they wake).
    static void EnsureStage();
    // Runs before what is drawn is gathered (the UI rebuilds its layouts here).
    static Event<>& willRender();

    // Gathers the frame (marking renderers visible or not) and draws it; with a backend
    // that draws nothing, only clears the visible marks.
    static void RenderNow();
    static RenderFrame Gather();
    static int framesRendered();
    // The lights and particle systems enabled on active scene objects, in the order they
    // were enabled (kept as they change: a drawn frame walks no scene to find them).
    static const std::vector<Light*>& lights();
    static const std::vector<ParticleSystem*>& particleSystems();
};

}  // namespace engine
