// Frame-loop cost with idle behaviours, and instantiation of a 50-object template, each
// next to a baseline in the same process (an empty loop; the same objects made by code).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace {

// Times two engine costs with Google Benchmark, each beside a cheaper or hand-written counterpart.
// The frame loop runs with 0 and then 1000 behaviours that override nothing, so the difference is
// the cost of carrying them. The other pair builds the same tree of 50 objects, once by copying a
// loaded template and once by direct calls. Every benchmark resets the shared runtime before and
// after itself, so objects left by one don't weigh on the next.
class Idle : public engine::Behaviour {};

class Holder : public engine::Behaviour {
public:
    int count = 0;
    float speed = 0;
    engine::Vector3 offset;
    engine::Ref<engine::SceneObject> target;
    // The names passed here are the keys that the template text uses under "fields"; renaming one
    // means changing both.
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("offset", offset);
        v.Field("target", target);
    }
};
ENGINE_REGISTER_COMPONENT(Holder);

void BM_FrameLoop(benchmark::State& state) {
    engine::Runtime::Reset();
    for (int i = 0; i < state.range(0); ++i)
        engine::SceneObject::Create("Idle")->AddComponent<Idle>();
    // Run outside the timed loop, so first-frame work stays out of the figure.
    engine::Application::Frame();  // their Start
    for (auto _ : state) engine::Application::Frame();
    state.SetLabel(std::to_string(state.range(0)) + " idle behaviours");
    engine::Runtime::Reset();
}
BENCHMARK(BM_FrameLoop)->Arg(0)->Arg(1000);

// A root with 49 children, each with a component whose reference points at the root.
std::string FiftyObjectTemplate() {
    // The root's own Holder lists no fields; its id 1 is what each child's {"ref": 1} names.
    std::string text = R"({"name": "Set", "id": 1, "components": [{"type": "Holder"}], "children": [)";
    for (int i = 0; i < 49; ++i) {
        if (i) text += ",";
        text += R"({"name": "Item)" + std::to_string(i) +
                R"(", "components": [{"type": "Holder", "fields": {"count": 3, "speed": 1.5, "offset": [1, 2, 3], "target": {"ref": 1}}}]})";
    }
    return text + "]}";
}

void BM_InstantiateTemplate50(benchmark::State& state) {
    engine::Runtime::Reset();
    // The text is parsed once, before timing; the loop measures only copying and destroying.
    engine::SceneObject* set = engine::Template::LoadFromText(FiftyObjectTemplate(), "bench");
    for (auto _ : state) {
        engine::SceneObject* copy = engine::Instantiate(set);
        benchmark::DoNotOptimize(copy);
        engine::DestroyImmediate(copy);
    }
    engine::Runtime::Reset();
}
BENCHMARK(BM_InstantiateTemplate50);

void BM_Create50ByCode(benchmark::State& state) {
    engine::Runtime::Reset();
    for (auto _ : state) {
        engine::SceneObject* root = engine::SceneObject::Create("Set");
        root->AddComponent<Holder>();
        for (int i = 0; i < 49; ++i) {
            auto* h = engine::SceneObject::Create("Item", root->transform())->AddComponent<Holder>();
            h->count = 3;
            h->speed = 1.5f;
            h->offset = {1, 2, 3};
            // Matches the template's reference from each child to the root.
            h->target = root;
        }
        engine::DestroyImmediate(root);
    }
    engine::Runtime::Reset();
}
BENCHMARK(BM_Create50ByCode);

}  // namespace

BENCHMARK_MAIN();
