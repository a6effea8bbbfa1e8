// One frame of a duel against the robot on the booted client, beside one frame of a main
// match on the same client: the duel's share of a frame shows as their ratio. In the duel the
// robot clears pairs and uses its props, the pace window closes its buckets, charge flights
// travel to the gauges and floating texts rise; in both, the table is thrown awake every half
// second. The server runs in process on loopback.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Composition.h"
#include "app/MatchDriver.h"
#include "core/SettingManager.h"
#include "core/StateManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/Physics.h"
#include "match/GameType.h"
#include "match/MatchGameController.h"
#include "platform/Platform.h"
#include "pvp/PVPSystem.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchPVPMarry.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/ServerTables.h"
#include "support/Ratio.h"
#include "support/TableThrow.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kSecret = "pvp-bench-secret";
constexpr int kIterations = 3000;  // 50 s of game time: inside both matches' time limits

// The client booted to the main menu against its own in-process server.
struct Client {
    std::unique_ptr<gameserver::GameService> service;
    std::unique_ptr<gameserver::HttpServer> http;
    std::filesystem::path root;

    bool Boot(const std::string& name) {
        engine::Runtime::Reset();
        root = std::filesystem::temp_directory_path() / ("pairtable-pvp-bench-" + std::to_string(::getpid()) + name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        gameserver::ServiceOptions options;
        options.dbFile = root / "server.db";
        options.tokenSecret = kSecret;
        options.seed = 1;
        std::string error;
        auto tables = gameserver::ServerTables::FromPackage(&error);
        if (!tables) return false;
        options.tables = *tables;
        service = gameserver::GameService::Create(options, &error);
        if (!service) return false;
        http = std::make_unique<gameserver::HttpServer>(*service);
        if (!http->Start(0)) return false;
        platform::Install();
        app::ConnectLinks();
        engine::Paths::SetPersistentDataDir(root / "data");
        SettingManager::serverURLOverride = "http://127.0.0.1:" + std::to_string(http->Port());
        engine::Application::UseFixedStep(1.0f / 60.0f);
        engine::Random::InitState(1);
        if (engine::SceneManager::LoadScene("Start")->failed()) return false;
        return RunUntil([] { return InState(KStore::StateDefine::MAIN_STATE); });
    }
    ~Client() {
        engine::Runtime::Reset();
        if (http) http->Stop();
        http.reset();
        service.reset();
        SettingManager::serverURLOverride.clear();
        engine::Paths::ResetOverrides();
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    static bool InState(KStore::StateDefine s) {
        return KStore::StateManager::HasInstance() && KStore::StateManager::Instance().GetStateType() == s &&
               !KStore::StateTransform::IsTransform();
    }
    static bool RunUntil(const std::function<bool()>& done, int frames = 20000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine::Application::Frame();
        }
        return done();
    }
};

bool InMatch(GameType mode) {
    MatchGameController* g = MatchGameController::Instance();
    return Client::InState(KStore::StateDefine::GAME_STATE) && g && MatchGameController::gameType == mode &&
           !g->activeObjectsList.empty() && !UIManager::Instance()->IsHasUI(EUIType::UIMatchMain);
}

void BM_DuelFrame(benchmark::State& state) {
    Client client;
    if (!client.Boot("duel")) {
        state.SkipWithError("the client did not boot");
        return;
    }
    // A duel against a kind-1 robot handed over as the matchmaking screen does it.
    UIManager::Instance()->OpenUIAsync<UIMatchPVPMarry>([](UIMatchPVPMarry* m) {
        if (!m) return;
        PVPSystem& s = PVPSystem::Instance();
        s.levelExcelId = 10001;
        s.robotType = 1;
        s.isGmRobot = true;  // no exit report when the bench leaves
        s.GetRobotSelectProp();
        m->SetPlayerSelectProp(1005, 1003, 1009, 1010);
        m->refreshPvpStatus = -1;
        m->currentPvpStatus = PBNS::FIGHT_ROBOT;
        m->robotType = 1;
        m->robotAbilitySpeed = 1.0f;
        m->player2SelectProp1Name = s.player2SelectProp1Name;
        m->player2SelectProp2Name = s.player2SelectProp2Name;
        m->PlayGame();
    });
    if (!Client::RunUntil([] { return InMatch(GameType::PVPMode) && PVPUICtr::Instance(); })) {
        state.SkipWithError("the duel did not start");
        return;
    }
    MatchGameController* game = MatchGameController::Instance();
    PVPUICtr* ctr = PVPUICtr::Instance();
    game->robotAllModelCount = 1'000'000;  // the robot plays on for the whole run
    int frame = 0;
    for (auto _ : state) {
        if (frame % 30 == 0) bench::ThrowTable(game);
        if (frame % 20 == 0) ctr->SetPlayerChargingValue(0, 1.0f);  // a pair's charge, both gauges
        if (frame % 60 == 0) ctr->displayPiaoziInfo(1003, 1, nullptr, false);
        ++frame;
        engine::Application::Frame();
    }
    state.SetLabel("duel against the robot, whole frame");
    state.counters["robot_pairs"] = game->robotLevelScore;
}
BENCHMARK(BM_DuelFrame)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

void BM_MainMatchFrame(benchmark::State& state) {
    Client client;
    if (!client.Boot("main")) {
        state.SkipWithError("the client did not boot");
        return;
    }
    app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
    if (!Client::RunUntil([&driver] {
            driver.Observe();
            return driver.started() && InMatch(GameType::Main);
        })) {
        state.SkipWithError("the main match did not start");
        return;
    }
    MatchGameController* game = MatchGameController::Instance();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) bench::ThrowTable(game);
        engine::Application::Frame();
    }
    state.SetLabel("main match on the same client, whole frame (baseline)");
}
BENCHMARK(BM_MainMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

}  // namespace

int main(int argc, char** argv) {
    setenv("PAIRTABLE_PUBLISHER_SECRET", kSecret, 1);
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) setenv("PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR, 1);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::Log::SetConsoleEnabled(false);
    return bench::RunWithRatios(argc, argv,
                                {{"BM_DuelFrame/iterations:3000", "BM_MainMatchFrame/iterations:3000", 0}});
}
