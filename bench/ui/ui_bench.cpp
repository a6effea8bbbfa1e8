// Pointer input over a busy screen: 300 widgets (30 rows of 10 buttons, each a button
// with its image and a text label) on one canvas, under a second canvas with a header.
// Measured: one raycast of a screen point, and one pointer frame with a full click (press
// and release, enter/exit, click handler); the baselines run the same over an empty canvas.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

using namespace engine;

namespace {

struct Screen300 {
    EventSystem* events = nullptr;
    int clicks = 0;

    explicit Screen300(int widgets) {
        Runtime::Reset();
        events = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
        auto* canvasObject = SceneObject::Create("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<GraphicRaycaster>();
        auto* header = SceneObject::Create("Header");
        header->AddComponent<Canvas>()->SetSortingOrder(10);
        header->AddComponent<GraphicRaycaster>();
        auto* bar = SceneObject::Create("Bar", header->transform());
        EnsureRectTransform(bar)->SetSizeDelta({720, 100});
        EnsureRectTransform(bar)->SetAnchoredPosition({0, 590});
        bar->AddComponent<Image>();
        for (int i = 0; i < widgets; ++i) {
            auto* go = SceneObject::Create("Button" + std::to_string(i), canvasObject->transform());
            auto* rt = EnsureRectTransform(go);
            rt->SetSizeDelta({64, 36});
            rt->SetAnchoredPosition({-324.0f + 72 * static_cast<float>(i % 10), 580.0f - 40 * static_cast<float>(i / 10)});
            go->AddComponent<Image>();
            go->AddComponent<Button>()->onClick.Add([this] { ++clicks; });
            auto* label = SceneObject::Create("Label", go->transform());
            EnsureRectTransform(label)->SetSizeDelta({60, 30});
            auto* text = label->AddComponent<Text>();
            text->SetText("Item " + std::to_string(i));
            text->SetRaycastTarget(false);
        }
        Canvas::ForceUpdateCanvases();
    }
    ~Screen300() { Runtime::Reset(); }
};

// A point over the 155th button (row 15, column 5), in screen pixels.
constexpr Vector2 kPoint{360 + -324.0f + 72 * 5, 640 + 580.0f - 40 * 15};

void Raycast(benchmark::State& state, int widgets) {
    Screen300 screen(widgets);
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::RaycastAll(kPoint));
}

void ClickFrame(benchmark::State& state, int widgets) {
    Screen300 screen(widgets);
    int taps = 0;
    for (auto _ : state) {
        // A finger taps: enter, down, potential drag, up, click, exit.
        screen.events->ProcessPointer(0, kPoint, true, false);
        screen.events->ProcessPointer(0, kPoint, false, true);
        ++taps;
    }
    if (widgets > 0 && screen.clicks != taps) state.SkipWithError("clicks were lost");
    state.counters["widgets"] = widgets;
}

void BM_RaycastEmptyCanvas(benchmark::State& state) { Raycast(state, 0); }
void BM_Raycast300Widgets(benchmark::State& state) { Raycast(state, 300); }
void BM_ClickEmptyCanvas(benchmark::State& state) { ClickFrame(state, 0); }
void BM_Click300Widgets(benchmark::State& state) { ClickFrame(state, 300); }

BENCHMARK(BM_RaycastEmptyCanvas);
BENCHMARK(BM_Raycast300Widgets);
BENCHMARK(BM_ClickEmptyCanvas);
BENCHMARK(BM_Click300Widgets);

}  // namespace

BENCHMARK_MAIN();
