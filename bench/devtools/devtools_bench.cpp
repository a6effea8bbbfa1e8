// The debugger's GUI pass: the expanded console holding 5,000 entries and the scene page over
// a 2,000-object hierarchy, each beside the same pass with 50 entries or 50 objects (its
// baseline): the rows are built only for what lies in the scroll view, so the pass does not
// grow with the log or the scene.
#include <benchmark/benchmark.h>

#include <string>

#include "devtools/Debugger.h"
#include "engine/Gui.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/render/Screen.h"
#include "support/Ratio.h"

using namespace engine;

namespace {

Debugger* MakeDebugger(DebugType page) {
    Runtime::Reset();
    Screen::SetResolution(720, 1280);
    auto* d = SceneObject::Create("Debugger")->AddComponent<Debugger>();
    d->_expansion = true;
    d->_windowRect = {30, 200, 660, 640};
    d->_debugType = page;
    return d;
}

void ConsolePass(benchmark::State& state) {
    Debugger* d = MakeDebugger(DebugType::Console);
    for (int i = 0; i < state.range(0); ++i)
        d->LogHandler("[match] a line of the log, number " + std::to_string(i), "", i % 7 ? LogType::Log : LogType::Warning);
    d->_scrollLogView = {0, 1e6f};  // at the newest entries
    GUI::RunPass();
    for (auto _ : state) GUI::RunPass();
    benchmark::DoNotOptimize(GUI::drawList().commands.size());
    Runtime::Reset();
}

void ScenePass(benchmark::State& state) {
    Debugger* d = MakeDebugger(DebugType::Scene);
    for (int i = 0; i < state.range(0); ++i) SceneObject::Create("Object " + std::to_string(i));
    d->_debuggerScene->CollectNow();
    d->_scrollSceneView = {0, 400};
    GUI::RunPass();
    for (auto _ : state) GUI::RunPass();
    benchmark::DoNotOptimize(GUI::drawList().commands.size());
    Runtime::Reset();
}

void BM_ConsolePass5000(benchmark::State& state) { ConsolePass(state); }
void BM_ConsolePass50(benchmark::State& state) { ConsolePass(state); }
void BM_ScenePass2000(benchmark::State& state) { ScenePass(state); }
void BM_ScenePass50(benchmark::State& state) { ScenePass(state); }

}  // namespace

BENCHMARK(BM_ConsolePass5000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConsolePass50)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePass2000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePass50)->Arg(50)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_ConsolePass5000/5000", "BM_ConsolePass50/50", 1.5},
                                             {"BM_ScenePass2000/2000", "BM_ScenePass50/50", 1.5}});
}
