#pragma once
// Runs the game server in-process on an ephemeral loopback port with a fresh SQLite file,
// and talks to it over HTTP the way the client does.
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CmdCode.pb.h"
#include "engine/Paths.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/LoginToken.h"
#include "server/Package.h"

namespace gameserver::testing {

// Tests start at noon UTC+8 and step across midnight at will.
constexpr int64_t kMidnightUtc8 = 1'798'300'800'000;  // 2026-12-27 00:00:00 UTC+8
constexpr int64_t kNoonUtc8 = kMidnightUtc8 + 12 * 3'600'000;
constexpr char kTestSecret[] = "test-publisher-secret";

struct Reply {
    int32_t cmd = 0;
    std::string body;
    bool ok = false;  // HTTP 200 with at least a head
    template <class T>
    T As() const {
        T msg;
        EXPECT_TRUE(msg.ParseFromString(body));
        return msg;
    }
    std::string RefusalText() const { return As<PBNS::S2CCommonMsgPush>().resultinfo(); }
};

// The package's tables, read once per test program.
inline const ServerTables& PackageTables() {
    static const ServerTables tables = [] {
        std::string error;
        auto t = ServerTables::FromPackage(&error);
        EXPECT_TRUE(t) << error;
        return t ? *t : ServerTables();
    }();
    return tables;
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A client that sends past the point where the server stopped reading gets an error,
        // not the signal.
        std::signal(SIGPIPE, SIG_IGN);
        dbFile_ = engine::Paths::PersistentDataDir() /
                  (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".db");
        std::filesystem::remove(dbFile_);
        StartServer();
    }

    void TearDown() override { StopServer(); }

    virtual void Configure(ServiceOptions& options) { (void)options; }
    virtual void ConfigureHttp(HttpOptions& options) { (void)options; }

    void StartServer() {
        ServiceOptions options;
        options.dbFile = dbFile_;
        options.seed = 7;
        options.robotAfterMs = 3000;
        options.tokenSecret = kTestSecret;
        options.tables = PackageTables();
        Configure(options);
        std::string error;
        service_ = GameService::Create(options, &error);
        ASSERT_TRUE(service_) << error;
        service_->Clock().SetFixedNow(kNoonUtc8);
        HttpOptions httpOptions;
        ConfigureHttp(httpOptions);
        http_ = std::make_unique<HttpServer>(*service_, httpOptions);
        GameService* service = service_.get();
        AddTokenService(*http_, *service_, kTestSecret, [service] { return service->Clock().NowMs() - service->Clock().OffsetMs(); });
        ASSERT_TRUE(http_->Start(0));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", http_->Port());
        client_->set_keep_alive(true);
        client_->set_tcp_nodelay(true);
    }

    void StopServer() {
        client_.reset();
        if (http_) http_->Stop();
        http_.reset();
        service_.reset();
    }

    void RestartServer() {
        StopServer();
        StartServer();
    }

    Reply Post(const std::string& body, const std::string& session) {
        httplib::Headers headers{{"sessionId", session}};
        auto res = client_->Post("/food", headers, body, "application/x-www-form-urlencoded");
        Reply r;
        if (!res || res->status != 200) return r;
        auto head = ReadHead(res->body);
        if (!head) return r;
        r.ok = true;
        r.cmd = head->cmd;
        r.body = std::string(Body(res->body));
        return r;
    }

    Reply Call(int cmd, const google::protobuf::MessageLite& request, const std::string& session) {
        return Post(Frame(cmd, request), session);
    }

    template <class Resp>
    Resp Expect(int cmd, const google::protobuf::MessageLite& request, const std::string& session) {
        Reply r = Call(cmd, request, session);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.cmd, cmd) << (r.cmd == kCommonResultCmd ? r.RefusalText() : std::string());
        return r.As<Resp>();
    }

    // The publisher's login of `openId` (login type 1 with a token signed by the test secret),
    // each with a fresh token, issued a millisecond after the one before, around noon.
    static PBNS::C2SUserLogin SignedLogin(const std::string& openId) {
        static std::atomic<int64_t> issued{kNoonUtc8 - 60'000};
        PBNS::C2SUserLogin req;
        req.set_logintype(1);
        req.set_platformuserid(openId);
        req.set_sdkloginkey(SignLoginToken(kTestSecret, openId, issued++));
        req.set_sdkgameid(7);
        req.set_sdkplatfromid(9);
        return req;
    }

    // A fresh login of the named account.
    std::string Login(const std::string& name) {
        auto reply = Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, SignedLogin(name), "2");
        EXPECT_FALSE(reply.sessionid().empty());
        return reply.sessionid();
    }

    // One match of a minute from start to result report; the reply's base record.
    PBNS::PlayerInfoBase PlayMatch(const std::string& session, int playType, bool win, int score = 0) {
        PBNS::C2SGameStart start;
        start.set_type(playType);
        PBNS::C2SGamePass pass;
        pass.set_battleid(Expect<PBNS::S2CGameStart>(PBNS::GAME_START, start, session).battleid());
        service_->Clock().Advance(60'000);
        pass.set_iswin(win);
        pass.set_score(score);
        pass.set_usetimems(60'000);
        return Expect<PBNS::S2CGamePass>(PBNS::GAME_PASS, pass, session).playerinfobase();
    }

    // A player of long standing, from the test's set-up: the play the server believes of
    // half an hour, on three server days, past the account's young stage.
    void Grow(const std::string& session) {
        EditPlayer(session, [](PlayerRow& p) {
            p.playedMs = std::max<int64_t>(p.playedMs, 31 * 60'000);
            p.playDays = std::max(p.playDays, 3);
        });
    }

    // Changes the player's row in the store (a test's set-up).
    void EditPlayer(const std::string& session, const std::function<void(PlayerRow&)>& edit) {
        const int64_t uid = Uid(session);
        ASSERT_TRUE(service_->WithStore([&](Store& store) {
            auto p = store.LoadPlayer(uid, 0);
            ASSERT_TRUE(p);
            edit(*p);
            store.SavePlayer(*p);
        }));
    }

    int64_t Uid(const std::string& session) {
        return Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), session)
            .playerinfo()
            .playerinfobase()
            .uid();
    }

    std::filesystem::path dbFile_;
    std::unique_ptr<GameService> service_;
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace gameserver::testing
