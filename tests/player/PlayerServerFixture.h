/*
 * Runs each test against a real game server inside the test process, so client calls travel over
 * HTTP on loopback and end in a database file of the test's own. SetUp builds the server first and
 * then points the client at its port; TearDown resets the client before it stops the server. A
 * test waits by running frames: the helpers send a request, then pump until its callback sets a
 * flag or the time limit passes. Login comes first in tests that store data, because the keys
 * belong to the logged-in player.
 */
#pragma once
// The game server in-process on an ephemeral loopback port (fresh SQLite file, dev mode so
// login type 0 works), with the client's player systems pointed at it and logged in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "User.pb.h"
#include "core/AppManager.h"
#include "engine/Application.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "net/HttpService.h"
#include "net/NetworkManager.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/ServerTables.h"

namespace playertest {

// Milliseconds since the Unix epoch: the first term is midnight at UTC+8 (16:00 UTC), and twelve
// hours are added to it.
constexpr int64_t kNoonUtc8 = 1'798'300'800'000 + 12 * 3'600'000;

class PlayerServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Reset();
        AppManager::ResetStatics();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Read before SetPersistentDataDir moves that directory. Suite and test name are part of
        // the path so that tests do not share a database, and leftovers of an earlier run are
        // deleted next.
        root_ = engine::Paths::PersistentDataDir() / (std::string("player.") + info->test_suite_name() + "." + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "data");
        engine::Paths::SetPersistentDataDir(root_ / "data");
        gameserver::ServiceOptions options;
        options.dbFile = root_ / "server.db";
        options.dev = true;
        options.seed = 7;
        std::string error;
        auto tables = gameserver::ServerTables::FromPackage(&error);
        ASSERT_TRUE(tables) << error;
        options.tables = std::move(*tables);
        service_ = gameserver::GameService::Create(options, &error);
        ASSERT_TRUE(service_) << error;
        service_->Clock().SetFixedNow(kNoonUtc8);
        http_ = std::make_unique<gameserver::HttpServer>(*service_);
        ASSERT_TRUE(http_->Start(0));
        // Port 0 lets the system choose a free port, so the address can be built only once Start
        // has succeeded.
        PlayerNet::serverOverride = "http://127.0.0.1:" + std::to_string(http_->Port());
        NetworkManager::Instance();
    }

    void TearDown() override {
        PlayerNet::serverOverride.clear();
        engine::Runtime::Reset();
        AppManager::ResetStatics();
        // A failed ASSERT can end SetUp before the server exists, hence the null check. The server
        // was built on the service, so it goes first.
        if (http_) http_->Stop();
        http_.reset();
        service_.reset();
        engine::Paths::ResetOverrides();
    }

    // One frame of the engine and of the transport.
    static void Frame() {
        engine::Application::RunFrames(1);
        HttpService::Instance().Update(engine::Time::deltaTime(), engine::Time::frameCount());
    }
    // Frames until `done` holds (waiting on loopback replies, not on time); false after 5 s.
    static bool PumpUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            std::this_thread::yield();
        }
        return true;
    }
    // Frames until every request sent so far has been answered.
    static bool Settle() {
        // A failed answer ends the wait too. Requests sent by the handler of a reply may still be
        // open afterwards, so a read that leads to a write can need two calls.
        bool done = false;
        PBNS::C2SPlayerDataGet probe;
        probe.set_datakey("probe");
        NetworkManager::Instance().HttpPost(PlayerNet::ServerUrl(), &probe, [&done](auto) { done = true; }, 10);
        return PumpUntil([&] { return done; });
    }

    void Login(const std::string& name = "player-one") {
        PBNS::C2SUserLogin msg;
        msg.set_logintype(0);
        msg.set_username(name);
        msg.set_password("token");
        bool answered = false, ok = false;
        PlayerSystem::Instance().SendMessage_UserLogin(msg, [&](bool r) {
            answered = true;
            ok = r;
        });
        ASSERT_TRUE(PumpUntil([&] { return answered; }));
        ASSERT_TRUE(ok);
        PlayerSystem::Instance().SendMessage_login();
        ASSERT_TRUE(PumpUntil([] { return AppManager::playerLoginSuccess; }));
    }

    // Stored value of a key of the logged-in player ("" when never written).
    std::string Stored(const std::string& key) {
        // Stays empty until an answer arrives, which keeps a stored empty text apart from a
        // missing reply or one of another type; those two return marker texts.
        std::optional<std::string> value;
        PBNS::C2SPlayerDataGet get;
        get.set_datakey(key);
        NetworkManager::Instance().HttpPost(PlayerNet::ServerUrl(), &get, [&value](std::shared_ptr<google::protobuf::Message> m) {
            auto* r = dynamic_cast<PBNS::S2CPlayerDataGet*>(m.get());
            value = r ? r->datavalue() : std::string("<failed>");
        }, 10);
        EXPECT_TRUE(PumpUntil([&] { return value.has_value(); }));
        return value.value_or("<none>");
    }
    void Store(const std::string& key, const std::string& value) {
        bool done = false;
        PlayerSystem::Instance().SendMessage_PlayerDataSave(key, value, false, nullptr, [&done] { done = true; }, false);
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }

    std::filesystem::path root_;
    std::unique_ptr<gameserver::GameService> service_;
    std::unique_ptr<gameserver::HttpServer> http_;
};

}  // namespace playertest
