// One frame of a running match with the largest real stage of the tuning table on the table,
// every body awake after a throw, beside the physics step of the same table alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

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

// Throws every object up and sideways so that the whole table is awake.
void Throw(MatchGameController* game) {
    for (auto& o : game->activeObjectsList) {
        if (!o) continue;
        if (auto* body = o->GetComponent<engine::RigidBody>()) {
            body->WakeUp();
            body->SetVelocity({engine::Random::Range(-3.0f, 3.0f), 6, engine::Random::Range(-3.0f, 3.0f)});
        }
    }
}

void BM_MatchFrame(benchmark::State& state) {
    int pairs = 0;
    MatchGameController* game = FullTable(pairs);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) Throw(game);
        engine::Application::Frame();
    }
    state.SetLabel(std::to_string(2 * pairs) + " objects, whole frame (budget 16.7 ms)");
    engine::Runtime::Reset();
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepAlone(benchmark::State& state) {
    int pairs = 0;
    MatchGameController* game = FullTable(pairs);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) Throw(game);
        engine::Physics::Simulate(engine::Application::fixedStep());
    }
    state.SetLabel(std::to_string(2 * pairs) + " objects, physics step only (baseline)");
    engine::Runtime::Reset();
}
BENCHMARK(BM_PhysicsStepAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) setenv("PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
