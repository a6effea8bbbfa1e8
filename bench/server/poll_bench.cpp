// What strangers' accounts cost the duel hub and the database:
// 1. The duel poll (PVP_UPDATE_AND_ACTION) of one player over loopback HTTP while 100, then
//    60,000 other accounts sit silent in robot duels they never finish (the account rate
//    raised by its option), beside a minimal HTTP server that answers a fixed body of the
//    reply's size on the same client. Median and 99th percentile of 2,000 polls each.
// 2. The database after a minute of account creation as fast as the client can ask (each
//    new account saving 64 KiB), at the server's default account rate, beside a plain SQLite
//    file holding the same accounts' rows.
// Usage: poll_bench [--accounts=N] (default 60000)
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CmdCode.pb.h"
#include "Player.pb.h"
#include "Pvp.pb.h"
#include "User.pb.h"
#include "engine/Log.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/LoginToken.h"
#include "server/Package.h"
#include "support/Process.h"

namespace {

using namespace gameserver;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kSecret[] = "poll-bench-secret";
constexpr int64_t kNow = 1'798'344'000'000;  // a fixed server time
constexpr int kPolls = 2000;
constexpr int kValueBytes = 16 * 1024;
constexpr int kValuesPerAccount = 4;

fs::path BenchDir() { return bench::RunFolder("pairtable-poll-bench-"); }

const ServerTables& Tables() {
    static const ServerTables tables = [] {
        std::string error;
        auto t = ServerTables::FromPackage(&error);
        if (!t) {
            std::fprintf(stderr, "poll_bench: %s\n", error.c_str());
            std::exit(1);
        }
        return *t;
    }();
    return tables;
}

std::unique_ptr<GameService> MakeService(const std::string& name, int accountsPerMinute) {
    ServiceOptions options;
    options.dbFile = BenchDir() / (name + ".db");
    options.tokenSecret = kSecret;
    options.tables = Tables();
    options.seed = 1;
    options.robotAfterMs = 0;  // a lone applicant gets its robot at the next request
    if (accountsPerMinute > 0) options.newAccountsPerMinute = accountsPerMinute;
    std::string error;
    auto service = GameService::Create(options, &error);
    if (!service) {
        std::fprintf(stderr, "poll_bench: %s\n", error.c_str());
        std::exit(1);
    }
    service->Clock().SetFixedNow(kNow);
    return service;
}

// Logs `openId` in through the service itself; the session, or "" when refused.
std::string Login(GameService& service, const std::string& openId) {
    PBNS::C2SUserLogin req;
    req.set_logintype(1);
    req.set_platformuserid(openId);
    req.set_sdkloginkey(SignLoginToken(kSecret, openId, kNow - 1000));
    std::string reply = service.Handle(Frame(PBNS::USER_LOGIN, req), "");
    auto head = ReadHead(reply);
    if (!head || head->cmd != PBNS::USER_LOGIN) return {};
    PBNS::S2CUserLogin out;
    std::string_view body = Body(reply);
    out.ParseFromArray(body.data(), static_cast<int>(body.size()));
    return out.sessionid();
}

struct Latency {
    double p50Us = 0, p99Us = 0;
};

Latency Measure(httplib::Client& client, const std::string& body, const std::string& session) {
    std::vector<double> us;
    us.reserve(kPolls);
    httplib::Headers headers{{"sessionId", session}};
    for (int i = 0; i < kPolls + 100; ++i) {
        auto t0 = Clock::now();
        auto res = client.Post("/food", headers, body, "application/x-www-form-urlencoded");
        auto t1 = Clock::now();
        if (!res || res->status != 200) {
            std::fprintf(stderr, "poll_bench: a request failed\n");
            std::exit(1);
        }
        if (i >= 100) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// The poll of one player in a robot duel while `silent` other accounts sit in theirs.
Latency PollBeside(int silent, std::string* replyBody) {
    auto service = MakeService("poll" + std::to_string(silent), silent + 10);
    PBNS::C2SApply apply;
    apply.set_showdata("NightFallsProp;JumpProp;1");
    const std::string applyReq = Frame(PBNS::PVP_APPLY, apply);
    const std::string pollReq = Frame(PBNS::PVP_UPDATE_AND_ACTION, PBNS::C2SUpdateAndAction());
    for (int i = 0; i <= silent; ++i) {
        std::string s = Login(*service, "silent" + std::to_string(i));
        service->Handle(applyReq, s);
        service->Handle(pollReq, s);
    }
    std::string me = Login(*service, "poller");
    service->Handle(applyReq, me);
    service->Handle(pollReq, me);
    HttpServer http(*service);
    if (!http.Start(0)) std::exit(1);
    httplib::Client client("127.0.0.1", http.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    Latency l = Measure(client, pollReq, me);
    if (replyBody) *replyBody = service->Handle(pollReq, me);
    http.Stop();
    return l;
}

// A minimal HTTP server that answers every request with `body`.
Latency FixedBeside(const std::string& body) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Post("/food", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    Latency l = Measure(client, "x", "");
    server.stop();
    thread.join();
    return l;
}

int64_t FileBytes(const fs::path& db) {
    std::error_code ec;
    int64_t total = 0;
    for (const char* suffix : {"", "-wal"}) {
        auto n = fs::file_size(db.string() + suffix, ec);
        if (!ec) total += static_cast<int64_t>(n);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    int accounts = 60'000;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.rfind("--accounts=", 0) == 0) accounts = std::max(100, std::atoi(argv[i] + 11));
        else {
            std::fprintf(stderr, "poll_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::string reply;
    Latency small = PollBeside(100, &reply);
    Latency large = PollBeside(accounts, nullptr);
    Latency fixed = FixedBeside(std::string(Body(reply)));
    std::printf("duel poll beside 100 silent duels:    p50 %7.1f us  p99 %7.1f us\n", small.p50Us, small.p99Us);
    std::printf("duel poll beside %d silent duels: p50 %7.1f us  p99 %7.1f us  (%.2fx the p50 beside 100)\n", accounts,
                large.p50Us, large.p99Us, large.p50Us / small.p50Us);
    std::printf("fixed-body HTTP server (baseline):    p50 %7.1f us  p99 %7.1f us\n", fixed.p50Us, fixed.p99Us);

    // A minute of account creation at the default rate, each new account saving 64 KiB; the
    // refusals' log lines are counted, not printed.
    auto service = MakeService("growth", 0);
    std::atomic<int> refusals{0};
    const int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string& line) {
        if (line.find("new account refused") != std::string::npos) ++refusals;
    });
    engine::Log::SetConsoleEnabled(false);
    PBNS::C2SPlayerDataSave save;
    for (int k = 0; k < kValuesPerAccount; ++k) {
        auto* e = save.add_keyvaluemap();
        e->set_key("bulk" + std::to_string(k));
        e->set_value(std::string(kValueBytes, 'x'));
    }
    const std::string saveReq = Frame(PBNS::PLAYER_DATA_SAVE, save);
    constexpr int kAttempts = 20'000;
    int made = 0;
    for (int i = 0; i < kAttempts; ++i) {
        service->Clock().SetFixedNow(kNow + int64_t{60'000} * i / kAttempts);
        std::string s = Login(*service, "grow" + std::to_string(i));
        if (s.empty()) continue;
        ++made;
        service->Handle(saveReq, s);
    }
    const int64_t gameBytes = FileBytes(BenchDir() / "growth.db");
    service.reset();
    engine::Log::SetConsoleEnabled(true);
    engine::Log::RemoveSink(sink);
    // The same accounts' rows in a plain SQLite file.
    const fs::path plain = BenchDir() / "plain.db";
    sqlite3* db = nullptr;
    sqlite3_open(plain.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE kv (uid INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                 " PRIMARY KEY (uid, key)) WITHOUT ROWID; BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kv VALUES (?1, ?2, ?3)", -1, &put, nullptr);
    const std::string value(kValueBytes, 'x');
    for (int u = 0; u < made; ++u)
        for (int k = 0; k < kValuesPerAccount; ++k) {
            std::string key = "bulk" + std::to_string(k);
            sqlite3_bind_int(put, 1, u);
            sqlite3_bind_text(put, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(put, 3, value.c_str(), static_cast<int>(value.size()), SQLITE_STATIC);
            sqlite3_step(put);
            sqlite3_reset(put);
        }
    sqlite3_finalize(put);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::printf("a minute of account creation (%d asked): %d accounts made, %d refusals logged, database %.1f MB\n",
                kAttempts, made, refusals.load(), gameBytes / 1e6);
    std::printf("plain SQLite file of the same rows (baseline):  %.1f MB\n", FileBytes(plain) / 1e6);
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
    return 0;
}
