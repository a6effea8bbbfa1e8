#include "engine/render/RenderBackend.h"

#include <algorithm>
#include <tuple>

#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

struct RenderState {
    std::unique_ptr<RenderBackend> backend = std::make_unique<HeadlessBackend>();
    int hook = 0;
    int frames = 0;
    bool markedVisible = false;  // some renderer may still read as visible
    Event<> willRender;
};

RenderState& state() {
    static RenderState* s = [] {
        Runtime::AddResetHook([] { *s = RenderState(); });
        return new RenderState();
    }();
    return *s;
}

}  // namespace

void Rendering::SetBackend(std::unique_ptr<RenderBackend> backend) {
    state().backend = backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
}

RenderBackend& Rendering::backend() { return *state().backend; }

HeadlessBackend* HeadlessBackend::Current() { return dynamic_cast<HeadlessBackend*>(&Rendering::backend()); }

void Rendering::EnsureStage() {
    auto& s = state();
    if (s.hook) return;
    s.hook = Application::AddFrameHook(FrameStage::Render, [](float) { RenderNow(); });
}

Event<>& Rendering::willRender() { return state().willRender; }

RenderFrame Rendering::Gather() {
    RenderFrame frame;
    frame.frame = Time::frameCount();
    std::vector<Camera*> cameras = Camera::allCameras();
    auto& s = state();
    if (cameras.empty() && !s.markedVisible) return frame;  // nothing sees anything
    std::vector<Renderer*> all = FindObjectsOfType<Renderer>();
    for (Renderer* r : all) r->SetVisibleForFrame(false);
    std::erase_if(all, [](Renderer* r) { return !r->enabled(); });
    s.markedVisible = false;
    for (Camera* cam : cameras) {
        CameraView view{cam, {}};
        for (Renderer* r : all) {
            if (!(cam->cullingMask() & (1 << r->sceneObject()->layer()))) continue;
            if (!cam->Sees(r->bounds())) continue;
            r->SetVisibleForFrame(true);
            s.markedVisible = true;
            view.renderers.push_back(r);
        }
        std::stable_sort(view.renderers.begin(), view.renderers.end(), [](Renderer* a, Renderer* b) {
            auto key = [](Renderer* r) {
                auto m = r->sharedMaterial();
                return std::tuple(m ? m->renderQueue() : 2000, SortingLayer::GetLayerValueFromName(r->sortingLayerName()),
                                  r->sortingOrder());
            };
            return key(a) < key(b);
        });
        frame.views.push_back(std::move(view));
    }
    return frame;
}

void Rendering::RenderNow() {
    auto& s = state();
    s.willRender.Invoke();
    RenderFrame frame = Gather();
    s.backend->Draw(frame);
    ++s.frames;
}

int Rendering::framesRendered() { return state().frames; }

}  // namespace engine
