/*
 * Keeps the lists of enabled renderers, lights and particle systems and turns them into one
 * sorted, culled view per camera each frame. RendererEnabled maintains the lists, EnsureStage
 * hooks RenderNow into the frame loop, and RenderNow gathers and draws if the backend wants it.
 * All of it shares one state object, which also tracks whether visible marks from an earlier
 * gather still need clearing.
 */
#include "engine/render/RenderBackend.h"

#include <algorithm>
#include <tuple>

#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

struct RenderState {
    std::unique_ptr<RenderBackend> backend = std::make_unique<HeadlessBackend>();
    int hook = 0;
    int frames = 0;
    bool markedVisible = false;  // some renderer may still read as visible
    Event<> willRender;
    // Renderers, lights and particle systems enabled on active scene objects, in the
    // order they were enabled.
    std::vector<Renderer*> enabled;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> particleSystems;
};

// The state is allocated once and not freed here. A runtime reset assigns a fresh one in place,
// which brings back the headless backend and zeroes `hook`, so EnsureStage can hook again.
RenderState& state() {
    static RenderState* s = [] {
        Runtime::AddResetHook([] { *s = RenderState(); });
        return new RenderState();
    }();
    return *s;
}

}  // namespace

namespace {

template <typename T>
void Keep(std::vector<T*>& list, T* item, bool enabled) {
    if (enabled)
        list.push_back(item);
    else
        std::erase(list, item);
}

}  // namespace

namespace detail {
void RendererEnabled(Component* component, bool enabled) {
    auto& s = state();
    if (auto* r = dynamic_cast<Renderer*>(component)) {
        Keep(s.enabled, r, enabled);
        // ClearVisibleMarks walks only the enabled list, so a renderer leaving it must drop its
        // mark here or it would keep reading as visible.
        if (!enabled) r->SetVisibleForFrame(false);
    } else if (auto* light = dynamic_cast<Light*>(component)) {
        Keep(s.lights, light, enabled);
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(component)) {
        Keep(s.particleSystems, ps, enabled);
    }
}
}  // namespace detail

const std::vector<Light*>& Rendering::lights() { return state().lights; }
const std::vector<ParticleSystem*>& Rendering::particleSystems() { return state().particleSystems; }

void Rendering::SetBackend(std::unique_ptr<RenderBackend> backend) {
    state().backend = backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
}

RenderBackend& Rendering::backend() { return *state().backend; }

// Null when another kind of backend is installed.
HeadlessBackend* HeadlessBackend::Current() { return dynamic_cast<HeadlessBackend*>(&Rendering::backend()); }

void Rendering::EnsureStage() {
    auto& s = state();
    if (s.hook) return;
    s.hook = Application::AddFrameHook(FrameStage::Render, [](float) { RenderNow(); });
}

Event<>& Rendering::willRender() { return state().willRender; }

namespace {

void ClearVisibleMarks(RenderState& s) {
    if (!s.markedVisible) return;
    for (Renderer* r : s.enabled) r->SetVisibleForFrame(false);
    s.markedVisible = false;
}

}  // namespace

RenderFrame Rendering::Gather() {
    RenderFrame frame;
    frame.frame = Time::frameCount();
    std::vector<Camera*> cameras = Camera::allCameras();
    auto& s = state();
    // Comes before the camera test, so that without cameras the old marks still go away.
    ClearVisibleMarks(s);
    if (cameras.empty()) return frame;  // nothing sees anything
    const std::vector<Renderer*>& all = s.enabled;
    // Each renderer's sort key once a frame, not once per comparison.
    struct Keyed {
        std::tuple<int, int, int> key;
        Renderer* renderer;
    };
    std::vector<Keyed> seen;
    for (Camera* cam : cameras) {
        const detail::Frustum frustum(*cam);
        const int mask = cam->cullingMask();
        seen.clear();
        for (Renderer* r : all) {
            // One mask bit per layer: layer 3 is tested against the value 8.
            if (!(mask & (1 << r->sceneObject()->layer()))) continue;
            if (!frustum.Sees(r->bounds())) continue;
            // One camera is enough to mark a renderer visible; a later camera that misses it does
            // not take the mark back.
            r->SetVisibleForFrame(true);
            s.markedVisible = true;
            const auto m = r->sharedMaterial();
            // Tuples compare left to right, so the sorting order counts only within the same queue
            // and layer. A renderer without a material sorts as queue 2000.
            seen.push_back({{m ? m->renderQueue() : 2000, SortingLayer::GetLayerValueFromName(r->sortingLayerName()),
                             r->sortingOrder()},
                            r});
        }
        // Stable, so renderers with equal keys keep the order in which they were enabled.
        std::stable_sort(seen.begin(), seen.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        CameraView view{cam, {}};
        view.renderers.reserve(seen.size());
        for (const Keyed& k : seen) view.renderers.push_back(k.renderer);
        frame.views.push_back(std::move(view));
    }
    return frame;
}

void Rendering::RenderNow() {
    auto& s = state();
    // Listeners run first, so that what they change is part of the frame gathered below.
    s.willRender.Invoke();
    if (s.backend->Draws()) {
        RenderFrame frame = Gather();
        s.backend->Draw(frame);
    } else {
        ClearVisibleMarks(s);
    }
    ++s.frames;
}

int Rendering::framesRendered() { return state().frames; }

}  // namespace engine
