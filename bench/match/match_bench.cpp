// One frame of a running match with the largest real stage of the tuning table on the table,
// every body awake after a throw, beside the physics step of the same table alone: the mean
// (the table) and the 99th percentile of single frames (printed after it), each as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "match/GameModelCtr.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "support/Ratio.h"
#include "support/TableThrow.h"
#include "tables/CSVTables.h"

namespace {

int LargestStage() {
    auto c = CSVGame_config::GetGame_config(1);
    if (!c) return 40;
    return std::max({c->model_num(), c->hell_modelv2_num(), c->UnlimitedTimeV2_num(), c->fruitsMode_modelNum(),
                     c->shoesMode_modelNum(), c->lipstickMode_modelNum(), c->WFoodMode_modelNum(), c->pvpModel_num()});
}

// A match of the main mode in its real stage with every pair on the table.
MatchGameController* FullTable(int& pairs) {
    engine::Runtime::Reset();
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::Random::InitState(1);
    MatchGameController::gameType = GameType::Main;
    engine::SceneManager::LoadScene("Game");
    auto* game = engine::SceneObject::Find("Controller")->GetComponent<MatchGameController>();
    auto* set = engine::Template::Resolve("UI/Prefab/GameModelCtrObj/CommonObj");
    game->objects = set->GetComponent<GameModelCtr>()->objects;
    engine::Application::Frame();
    game->SetUpMatch();
    game->lman->levelNumber = 1;
    pairs = LargestStage();
    game->GeneratePairs(pairs);
    engine::Application::RunFrames(150);  // the pairs land
    return game;
}

// The 99th percentile of single iterations, in microseconds, by benchmark name.
std::map<std::string, double>& P99s() {
    static std::map<std::string, double> p;
    return p;
}

// Times each call of `step` and keeps the 99th percentile under `name`.
template <typename Step>
void TimeEach(benchmark::State& state, const std::string& name, Step step) {
    std::vector<double> us;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        step();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    double p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    P99s()[name] = p99;
    state.counters["p99_us"] = p99;
}

void BM_MatchFrame(benchmark::State& state) {
    int pairs = 0;
    MatchGameController* game = FullTable(pairs);
    int frame = 0;
    TimeEach(state, "BM_MatchFrame", [&] {
        if (frame++ % 30 == 0) bench::ThrowTable(game);
        engine::Application::Frame();
    });
    state.SetLabel(std::to_string(2 * pairs) + " objects, whole frame (budget 16.7 ms)");
    engine::Runtime::Reset();
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepAlone(benchmark::State& state) {
    int pairs = 0;
    MatchGameController* game = FullTable(pairs);
    int frame = 0;
    TimeEach(state, "BM_PhysicsStepAlone", [&] {
        if (frame++ % 30 == 0) bench::ThrowTable(game);
        engine::Physics::Simulate(engine::Application::fixedStep());
    });
    state.SetLabel(std::to_string(2 * pairs) + " objects, physics step only (baseline)");
    engine::Runtime::Reset();
}
BENCHMARK(BM_PhysicsStepAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) setenv("PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR, 1);
    int status = bench::RunWithRatios(argc, argv, {{"BM_MatchFrame", "BM_PhysicsStepAlone", 1.5}});
    auto& p = P99s();
    if (p.count("BM_MatchFrame") && p.count("BM_PhysicsStepAlone") && p["BM_PhysicsStepAlone"] > 0) {
        double ratio = p["BM_MatchFrame"] / p["BM_PhysicsStepAlone"];
        std::printf("%-44s %-36s %7.2fx %6.2fx%s   (p99 %.0f us beside %.0f us)\n", "BM_MatchFrame p99",
                    "BM_PhysicsStepAlone p99", ratio, 1.5, ratio <= 1.5 ? "" : "  over", p["BM_MatchFrame"],
                    p["BM_PhysicsStepAlone"]);
        if (ratio > 1.5) status = 1;
    }
    return status;
}
