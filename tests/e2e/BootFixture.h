#pragma once
// The client's start scene booted headless on the fixed step against the game server
// running in-process on an ephemeral loopback port (fresh SQLite file, the publisher's
// signed tokens checked). Each frame records what the boot showed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/AppManager.h"
#include "core/MainLoading.h"
#include "core/SettingManager.h"
#include "core/StateManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "match/MatchStateLinks.h"
#include "pvp/PvpLinks.h"
#include "platform/Platform.h"
#include "player/SaveGameController.h"
#include "screens/UIStartLoading.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/ServerTables.h"
#include "tests/support/RuntimeTest.h"

namespace e2e {

constexpr const char* kSecret = "e2e-publisher-secret";

class BootTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        setenv("PAIRTABLE_PUBLISHER_SECRET", kSecret, 1);
        platform::Install();
        MatchStateLinks::Install();  // as the client does before its start scene
        PvpLinksInstall::Install();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = engine::Paths::PersistentDataDir() / (std::string("e2e.") + info->test_suite_name() + "." + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "data");
        engine::Paths::SetPersistentDataDir(root_ / "data");

        gameserver::ServiceOptions options;
        options.dbFile = root_ / "server.db";
        options.tokenSecret = kSecret;
        options.seed = 7;
        std::string error;
        auto tables = gameserver::ServerTables::FromPackage(&error);
        ASSERT_TRUE(tables) << error;
        options.tables = *tables;
        service_ = gameserver::GameService::Create(options, &error);
        ASSERT_TRUE(service_) << error;
        http_ = std::make_unique<gameserver::HttpServer>(*service_);
        ASSERT_TRUE(http_->Start(0));
        SettingManager::serverURLOverride = "http://127.0.0.1:" + std::to_string(http_->Port());
        SaveGameController::monotonicTicks = [this] { return ticks; };
        log.emplace();
    }

    void TearDown() override {
        log.reset();
        engine::Application::Quit();
        engine::Runtime::Reset();
        SaveGameController::monotonicTicks = nullptr;
        if (http_) http_->Stop();
        http_.reset();
        service_.reset();
        unsetenv("PAIRTABLE_PUBLISHER_SECRET");
        engine::Paths::ResetOverrides();
        RuntimeTest::TearDown();
    }

    void Boot() {
        auto load = engine::SceneManager::LoadScene("Start");
        ASSERT_FALSE(load->failed());
        Record();
    }

    // Frames until `done` holds; the loopback replies take real time, so a frame budget and
    // a wall-clock guard bound the wait (no sleeping).
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 4000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            Frames(1);
            ++frame;
            Record();
            std::this_thread::yield();
        }
        return done();
    }

    static AppManager& App() { return *AppManager::Instance(); }
    static bool InMain() {
        return KStore::StateManager::HasInstance() &&
               KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::MAIN_STATE &&
               !KStore::StateTransform::IsTransform();
    }
    bool Logged(const std::string& part) const { return log->HasSubstring(part); }
    int CountLogged(const std::string& part) const {
        int n = 0;
        for (const auto& e : log->Entries()) n += e.text.find(part) != std::string::npos;
        return n;
    }

    // What each frame left on screen: counters and the start-up bar (whole percent), each
    // value once when it changed, and the frame each second-counter value was first seen.
    void Record() {
        AppManager* app = AppManager::Instance();
        if (!app) return;
        auto push = [](std::vector<int>& v, int x) {
            if (v.empty() || v.back() != x) v.push_back(x);
        };
        push(first, AppManager::loadOnceCounter);
        push(second, app->loadCounter);
        if (app->loadCounter >= 0 && secondFrame.size() <= static_cast<size_t>(app->loadCounter))
            secondFrame.resize(app->loadCounter + 1, -1);
        if (app->loadCounter >= 0 && secondFrame[app->loadCounter] < 0) secondFrame[app->loadCounter] = frame;
        if (UIStartLoading* s = UIStartLoading::Instance())
            push(percents, static_cast<int>(std::lround(s->GetProgressValue() * 100)));
    }

    int frame = 0;
    int64_t ticks = 0;
    std::vector<int> first, second, percents, secondFrame;
    std::filesystem::path root_;
    std::unique_ptr<gameserver::GameService> service_;
    std::unique_ptr<gameserver::HttpServer> http_;
    std::optional<engine::LogCapture> log;
};

// Booted to the main menu before the test body runs.
class BootedTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        Boot();
        ASSERT_TRUE(FramesUntil(InMain));
    }
};

}  // namespace e2e
