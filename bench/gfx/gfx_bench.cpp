// Frame submission over a busy frame: 200 lit meshes (cubes and spheres, four materials)
// seen by one perspective camera, under a 300-widget canvas (150 images and 150 text
// labels). Measured: the CPU cost of rendering the frame through the OpenGL backend
// (offscreen, Mesa), beside the headless render stage and the gather of the same frame;
// the draw calls of the GPU frame are reported as counters (one canvas of 300 widgets must
// not take 300 draws). On Mesa's software rasteriser most of the GPU frame is the driver's
// own vertex and pixel work on the CPU, so the backend's own share, building the canvas's
// triangles and draws, is measured on its own as well.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <string>

#include "engine/Application.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/assets/FontFace.h"
#include "engine/gfx/GlyphAtlas.h"
#include "engine/gfx/Offscreen.h"
#include "engine/gfx/UiGeometry.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/Ratio.h"

using namespace engine;

namespace {

void BuildScene() {
    Runtime::Reset();
    Screen::SetResolution(360, 640);
    auto* cam = SceneObject::Create("Camera")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -30});
    SceneObject::Create("Light")->AddComponent<Light>()->transform()->SetRotation(Quaternion::Euler(40, 20, 0));
    std::shared_ptr<Material> materials[4];
    for (int m = 0; m < 4; ++m) {
        materials[m] = std::make_shared<Material>("Standard", "M" + std::to_string(m));
        materials[m]->SetColor({0.2f * m, 0.8f, 1 - 0.2f * m});
    }
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = CreatePrimitive(i % 2 ? PrimitiveType::Sphere : PrimitiveType::Cube);
        o->transform()->SetPosition({static_cast<float>(i % 10) * 2 - 9, static_cast<float>(i / 10) * 1.5f - 15, 0});
        o->GetComponent<MeshRenderer>()->SetSharedMaterial(materials[i % 4]);
    }
    auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    for (int i = 0; i < 150; ++i) {
        Vector2 at{static_cast<float>(i % 10) * 34 - 153, static_cast<float>(i / 10) * 40 - 280};
        auto* image = SceneObject::Create("Image", canvas->transform());
        EnsureRectTransform(image)->SetSizeDelta({30, 30});
        EnsureRectTransform(image)->SetAnchoredPosition(at);
        image->AddComponent<Image>()->SetColor({1, 1, 1, 0.5f});
        auto* label = SceneObject::Create("Label", canvas->transform());
        EnsureRectTransform(label)->SetSizeDelta({34, 20});
        EnsureRectTransform(label)->SetAnchoredPosition(at);
        auto* text = label->AddComponent<Text>();
        text->SetText("金" + std::to_string(i));
        text->SetFontSize(12);
    }
    Application::RunFrames(1);  // Start, layouts
}

// The render stage under the headless backend, which draws nothing and so gathers nothing.
void BM_HeadlessRenderStage(benchmark::State& state) {
    BuildScene();
    for (auto _ : state) Rendering::RenderNow();
    Runtime::Reset();
}
BENCHMARK(BM_HeadlessRenderStage)->Unit(benchmark::kMicrosecond);

// What a drawing backend is handed: each camera's renderers culled and sorted.
void BM_Gather(benchmark::State& state) {
    BuildScene();
    for (auto _ : state) benchmark::DoNotOptimize(Rendering::Gather());
    state.counters["renderers"] = static_cast<double>(Rendering::Gather().views.at(0).renderers.size());
    Runtime::Reset();
}
BENCHMARK(BM_Gather)->Unit(benchmark::kMicrosecond);

// The GPU frame with the opaque meshes batched (one instanced draw per mesh and material),
// beside the same frame drawn one renderer per draw.
void GlBackendFrame(benchmark::State& state, bool instancing) {
    BuildScene();
    std::string why;
    auto backend = gfx::OffscreenBackend::Create(&why);
    if (!backend) {
        state.SkipWithError(("no OpenGL context: " + why).c_str());
        return;
    }
    gfx::OffscreenBackend* gl = backend.get();
    gl->renderer().SetInstancing(instancing);
    state.SetLabel(gl->rendererName());
    Rendering::SetBackend(std::move(backend));
    Rendering::RenderNow();  // uploads meshes and glyphs once
    glFinish();
    for (auto _ : state) Rendering::RenderNow();
    glFinish();
    state.counters["drawCalls"] = gl->stats().drawCalls;
    state.counters["meshDraws"] = gl->stats().meshDraws;
    state.counters["uiDraws"] = gl->stats().uiDraws;
    state.counters["instances"] = gl->stats().instances;
    Runtime::Reset();
}
void BM_GlBackendFrame(benchmark::State& state) { GlBackendFrame(state, true); }
void BM_GlBackendFrame_OneDrawEach(benchmark::State& state) { GlBackendFrame(state, false); }
BENCHMARK(BM_GlBackendFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlBackendFrame_OneDrawEach)->Unit(benchmark::kMicrosecond);

void BM_CanvasGeometry(benchmark::State& state) {
    BuildScene();
    gfx::GlyphAtlas atlas(FontFace::System());
    gfx::UiGeometry ui(atlas);
    size_t draws = 0, vertices = 0;
    for (auto _ : state) {
        auto lists = ui.Build();
        draws = lists.empty() ? 0 : lists[0].draws.size();
        vertices = lists.empty() ? 0 : lists[0].vertices.size();
        benchmark::DoNotOptimize(lists);
    }
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["vertices"] = static_cast<double>(vertices);
    Runtime::Reset();
}
BENCHMARK(BM_CanvasGeometry)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_GlBackendFrame", "BM_GlBackendFrame_OneDrawEach", 0}});
}
