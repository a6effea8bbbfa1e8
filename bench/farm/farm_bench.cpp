// Cost of one farm frame, headless, with all 96 cells ripening (their timers stepped every
// frame) and ten produce images in flight, beside the engine's empty frame in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/DateTime.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "farm/FarmData.h"
#include "farm/GameManager.h"
#include "farm/ImgObjManager.h"
#include "farm/MapMaker.h"
#include "farm/SeedTweenAnim.h"
#include "support/Ratio.h"

namespace {

constexpr float kFrame = 1.0f / 60;

std::filesystem::path DataFolder() {
    auto dir = std::filesystem::temp_directory_path() / ("pairtable-farm-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void Prepare() {
    engine::Runtime::Reset();
    engine::Paths::SetPackageDir(PAIRTABLE_PACKAGE_DIR);
    engine::Paths::SetPersistentDataDir(DataFolder());
    engine::Application::UseFixedStep(kFrame);
    // The wall clock stands still: the plants keep ripening, none ripens.
    engine::DateTime::SetFixedNow(*engine::DateTime::Make(2026, 3, 1, 9, 0, 0));
}

// Five egg flights of two images each, started again as they land.
void KeepTenInFlight() {
    ImgObjManager* pool = ImgObjManager::Instance();
    if (!pool || pool->GetActiveItemCount() > 0) return;
    for (int i = 0; i < 5; ++i) Game::Animation::SeedTweenAnim::Instance().UICollectEggAnim({0, 0}, {80, 150, 0});
}

void BM_FarmFrame(benchmark::State& state) {
    Prepare();
    if (engine::SceneManager::LoadScene("FarmStart")->failed()) {
        state.SkipWithError("the farm start scene did not load");
        return;
    }
    engine::Application::RunFrames(10);
    auto* map = Game::Map::MapMaker::Instance();
    if (!map || engine::SceneManager::GetActiveScene().name() != "Main") {
        state.SkipWithError("the farm did not start");
        return;
    }
    for (auto& column : map->gridPoints)
        for (auto& cell : column) {
            Model::LandPlantModel::Instance().AddPlant(cell->sceneObject(), "CABBAGE");
            cell->PlaySeedAnim();
        }
    for (auto _ : state) {
        KeepTenInFlight();
        engine::Application::Frame();
    }
    state.counters["inFlight"] = ImgObjManager::Instance() ? ImgObjManager::Instance()->GetActiveItemCount() : 0;
    engine::Runtime::Reset();
}
BENCHMARK(BM_FarmFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    Prepare();
    for (auto _ : state) engine::Application::Frame();
    engine::Runtime::Reset();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv, {{"BM_FarmFrame", "BM_EmptyFrame", 0}}); }
