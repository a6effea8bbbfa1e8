// Pointer input over a busy screen: 300 widgets (30 rows of 10 buttons, each a button
// with its image and a text label) on one canvas, under a second canvas with a header.
// Measured: one raycast of a screen point, and one pointer frame with a full click (press
// and release, enter/exit, click handler); the baselines run the same over an empty canvas.
// A second baseline walks the same tree laid out in flat arrays with the same maths (each
// rect and world matrix from its parent's, the corners tested against the point), as a
// walk without any of the toolkit's bookkeeping would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "support/Ratio.h"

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

// The tree of a screen in flat arrays, parents before children.
struct FlatTree {
    struct Node {
        int parent = -1;
        Vector3 position, scale;
        Quaternion rotation;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta;
        bool rect = false, target = false;
        int sortingOrder = 0;
    };
    std::vector<Node> nodes;
    // Per walk.
    std::vector<Matrix4x4> world;
    std::vector<Rect> rects;

    void Add(SceneObject* o, int parent, int sortingOrder) {
        Node n;
        n.parent = parent;
        Transform* t = o->transform();
        n.position = t->localPosition();
        n.rotation = t->localRotation();
        n.scale = t->localScale();
        if (auto* rt = RectTransform::Of(t)) {
            n.rect = true;
            n.anchorMin = rt->anchorMin();
            n.anchorMax = rt->anchorMax();
            n.pivot = rt->pivot();
            n.sizeDelta = rt->sizeDelta();
        }
        if (auto* g = o->GetComponent<Graphic>()) n.target = g->raycastTarget();
        n.sortingOrder = sortingOrder;
        nodes.push_back(n);
        const int self = static_cast<int>(nodes.size()) - 1;
        for (auto& child : o->children()) Add(child.get(), self, sortingOrder);
    }

    explicit FlatTree() {
        for (Canvas* c : Canvas::allCanvases()) Add(c->sceneObject(), -1, c->sortingOrder());
        world.resize(nodes.size());
        rects.resize(nodes.size());
    }

    static bool Inside(const Vector2 (&q)[4], Vector2 p) {
        bool pos = false, neg = false;
        for (int i = 0; i < 4; ++i) {
            Vector2 a = q[i], b = q[(i + 1) % 4];
            float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            if (cross > 0) pos = true;
            if (cross < 0) neg = true;
        }
        return !(pos && neg);
    }

    // Indices of the nodes under the point, topmost first.
    std::vector<int> Raycast(Vector2 point) {
        struct Hit {
            int node, sortingOrder, depth;
        };
        std::vector<Hit> hits;
        int depth = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            const Matrix4x4 local = Matrix4x4::TRS(n.position, n.rotation, n.scale);
            const Vector2 parentSize = n.parent >= 0 ? rects[static_cast<size_t>(n.parent)].size() : Vector2();
            world[i] = n.parent >= 0 ? world[static_cast<size_t>(n.parent)] * local : local;
            const Vector2 size = Vector2::Scale(parentSize, n.anchorMax - n.anchorMin) + n.sizeDelta;
            rects[i] = Rect(Vector2(-n.pivot.x * size.x, -n.pivot.y * size.y), size);
            if (!n.rect || !n.target) continue;
            const Rect& r = rects[i];
            const Vector3 corners[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0},
                                        {r.xMax(), r.yMin(), 0}};
            Vector2 quad[4];
            for (int k = 0; k < 4; ++k) {
                const Vector3 w = world[i].MultiplyPoint3x4(corners[k]);
                quad[k] = {w.x, w.y};
            }
            const int d = depth++;
            if (Inside(quad, point)) hits.push_back({static_cast<int>(i), n.sortingOrder, d});
        }
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
            return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.depth > b.depth;
        });
        std::vector<int> out;
        for (const Hit& h : hits) out.push_back(h.node);
        return out;
    }
};

void BM_RaycastFlatArrays(benchmark::State& state) {
    Screen300 screen(300);
    FlatTree tree;
    size_t found = 0;
    for (auto _ : state) {
        auto hits = tree.Raycast(kPoint);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    if (found != EventSystem::RaycastAll(kPoint).size()) state.SkipWithError("the flat walk finds other widgets");
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
}

void BM_RaycastEmptyCanvas(benchmark::State& state) { Raycast(state, 0); }
void BM_Raycast300Widgets(benchmark::State& state) { Raycast(state, 300); }
void BM_ClickEmptyCanvas(benchmark::State& state) { ClickFrame(state, 0); }
void BM_Click300Widgets(benchmark::State& state) { ClickFrame(state, 300); }

BENCHMARK(BM_RaycastEmptyCanvas);
BENCHMARK(BM_Raycast300Widgets);
BENCHMARK(BM_RaycastFlatArrays);
BENCHMARK(BM_ClickEmptyCanvas);
BENCHMARK(BM_Click300Widgets);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_Raycast300Widgets", "BM_RaycastFlatArrays", 1.3}});
}
