// Start-up to the main state: the client's start scene booted on the fixed step against the
// game server in-process on loopback, frames and wall time per boot, beside the plain
// baseline of the boot's own server round trips (user login with a signed token, game
// login, server time, player info) posted directly. The first boot of the process also
// prints the time since process start and the peak memory.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CmdCode.pb.h"
#include "Common.pb.h"
#include "Player.pb.h"
#include "User.pb.h"
#include "core/AppManager.h"
#include "core/SettingManager.h"
#include "core/StateManager.h"
#include "engine/Application.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/Platform.h"
#include "platform/Publisher.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/Package.h"
#include "server/ServerTables.h"
#include "support/Ratio.h"

namespace {

// Runs the game server and the client in one process and times the client's way from the start
// scene to the main state. Where a server is needed, a fresh folder holds its database and its
// port goes to BootOnce, or to a plain HTTP client for the baseline. BootOnce resets the runtime,
// points the client at that port and steps frames until the main state stands. main does one boot
// before the registered benchmarks run, so its figures come from a cold process, counted from the
// static initialisation of this clock.
const auto g_processStart = std::chrono::steady_clock::now();
// Given to the server as its token secret and, in main, to the environment for the publisher side;
// the two must be equal for signed logins to pass.
constexpr const char* kSecret = "boot-bench-secret";

// http holds a reference to *service, so it is declared later and destroyed first. Moving the
// struct leaves the service at its heap address. A port of 0 means the start failed, and callers
// test that.
struct Server {
    std::unique_ptr<gameserver::GameService> service;
    std::unique_ptr<gameserver::HttpServer> http;
    int port = 0;
};

Server StartServer(const std::filesystem::path& db) {
    Server s;
    gameserver::ServiceOptions options;
    options.dbFile = db;
    options.tokenSecret = kSecret;
    std::string error;
    auto tables = gameserver::ServerTables::FromPackage(&error);
    if (!tables) return s;
    options.tables = *tables;
    s.service = gameserver::GameService::Create(options, &error);
    if (!s.service) return s;
    s.http = std::make_unique<gameserver::HttpServer>(*s.service);
    // Port 0 asks for any free port, and the one obtained is read back afterwards, so parallel
    // runs do not collide.
    if (!s.http->Start(0)) return s;
    s.port = s.http->Port();
    return s;
}

std::filesystem::path FreshFolder(const std::string& name) {
    static int serial = 0;
    // The pid separates processes and the serial separates calls: the folder made first in main
    // ends in "first1", the next call's in 2. remove_all clears what an earlier process with the
    // same pid left.
    auto dir = std::filesystem::temp_directory_path() /
               ("pairtable-boot-bench-" + std::to_string(::getpid()) + "-" + name + std::to_string(++serial));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// One boot from the start scene to the main state; the frames it took (-1: not reached).
int BootOnce(int port, const std::filesystem::path& data) {
    engine::Runtime::Reset();
    platform::Install();
    engine::Paths::SetPersistentDataDir(data);
    SettingManager::serverURLOverride = "http://127.0.0.1:" + std::to_string(port);
    engine::Application::UseFixedStep(1.0f / 60.0f);
    auto load = engine::SceneManager::LoadScene("Start");
    if (load->failed()) return -1;
    // The bound ends a boot that hangs: 20000 steps of 1/60 s are about 333 s of game time.
    for (int frame = 1; frame <= 20000; ++frame) {
        engine::Application::Frame();
        // HasInstance comes first, as the manager may not exist in early frames. The state type
        // alone is not enough: a transition still running does not count as arrival.
        if (KStore::StateManager::HasInstance() &&
            KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::MAIN_STATE &&
            !KStore::StateTransform::IsTransform())
            return frame;
    }
    return -1;
}

void BM_BootToMainState(benchmark::State& state) {
    auto root = FreshFolder("boot");
    Server server = StartServer(root / "server.db");
    if (!server.port) {
        state.SkipWithError("the server did not start");
        return;
    }
    int frames = 0, n = 0;
    for (auto _ : state) {
        // A new data folder per boot (data0, data1, ...) keeps saved client data from shortening
        // later boots; the server and its database are shared.
        int f = BootOnce(server.port, root / ("data" + std::to_string(n++)));
        if (f < 0) {
            state.SkipWithError("the boot did not reach the main state");
            break;
        }
        frames = f;
    }
    // The client goes down before the server it talks to, and the folder with the open database is
    // removed last.
    engine::Runtime::Reset();
    state.counters["frames"] = frames;
    server.http->Stop();
    std::filesystem::remove_all(root);
}
// The fixed count also becomes part of the benchmark's name, which main has to repeat.
BENCHMARK(BM_BootToMainState)->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of the main menu standing idle after the boot (budget 0.05 ms), beside a frame of
// an empty scene.
void BM_IdleMenuFrame(benchmark::State& state) {
    auto root = FreshFolder("menu");
    Server server = StartServer(root / "server.db");
    if (!server.port || BootOnce(server.port, root / "data") < 0) {
        state.SkipWithError("the boot did not reach the main state");
        return;
    }
    // 600 steps of 1/60 s are ten seconds of game time, spent outside the timed loop.
    engine::Application::RunFrames(600);  // what the menu opens with settles
    for (auto _ : state) engine::Application::Frame();
    state.SetLabel("main menu, idle (budget 0.05 ms)");
    engine::Runtime::Reset();
    server.http->Stop();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    engine::Runtime::Reset();
    // The same step as in BootOnce, so both frame benchmarks advance time equally.
    engine::Application::UseFixedStep(1.0f / 60.0f);
    for (auto _ : state) engine::Application::Frame();
    state.SetLabel("empty scene (baseline)");
    engine::Runtime::Reset();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The same server work without the client: the four requests the boot waits on or chains.
void BM_PlainBootRoundTrips(benchmark::State& state) {
    auto root = FreshFolder("plain");
    Server server = StartServer(root / "server.db");
    if (!server.port) {
        state.SkipWithError("the server did not start");
        return;
    }
    httplib::Client client("127.0.0.1", server.port);
    // One connection serves all the requests, so repeated TCP handshakes stay out of the baseline;
    // no-delay keeps small writes from being held back.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    auto post = [&client](int cmd, const google::protobuf::MessageLite& msg, const std::string& session) {
        auto res = client.Post("/food", {{"sessionId", session}}, gameserver::Frame(cmd, msg),
                               "application/x-www-form-urlencoded");
        // A failed request or a status other than 200 gives an empty string. For the login that
        // parses to a reply without a session id, which ends the loop below.
        return res && res->status == 200 ? std::string(gameserver::Body(res->body)) : std::string();
    };
    int n = 0;
    for (auto _ : state) {
        std::string openId = "bench_" + std::to_string(n++);
        PBNS::C2SUserLogin login;
        login.set_logintype(1);
        login.set_platformuserid(openId);
        login.set_sdkloginkey(platform::SignPublisherToken(openId, engine::DateTime::UtcNow().MillisecondsSince1970()));
        PBNS::S2CUserLogin reply;
        reply.ParseFromString(post(PBNS::USER_LOGIN, login, "2"));
        if (reply.sessionid().empty()) {
            state.SkipWithError("the server refused the login");
            break;
        }
        // These need the session id from the login, so the order is fixed; their replies are
        // dropped, as only the round trip counts.
        post(PBNS::PLAYER_LOGIN, PBNS::C2SPlayerLogin(), reply.sessionid());
        post(PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME, PBNS::C2SGetServerTime(), reply.sessionid());
        post(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), reply.sessionid());
    }
    server.http->Stop();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_PlainBootRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    setenv("PAIRTABLE_PUBLISHER_SECRET", kSecret, 1);
    // A value already in the environment wins over the compiled-in default.
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) setenv("PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR, 1);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::Log::SetConsoleEnabled(false);
    {
        auto root = FreshFolder("first");
        Server server = StartServer(root / "server.db");
        int frames = server.port ? BootOnce(server.port, root / "data") : -1;
        // Taken before the teardown, so it covers static initialisation, server start and boot.
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart).count();
        engine::Runtime::Reset();
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // On Linux ru_maxrss is in KiB, so 204800 prints as 200.0 MiB. It is a high-water mark for
        // the whole process, server included, which the reset before it does not lower.
        std::printf("first boot: main state after %d frames, %.1f ms after process start, peak memory %.1f MiB\n",
                    frames, ms, usage.ru_maxrss / 1024.0);
        if (server.http) server.http->Stop();
        std::filesystem::remove_all(root);
    }
    // Names must match the registered ones exactly, including the suffix that Iterations(20) adds.
    return bench::RunWithRatios(argc, argv, {{"BM_BootToMainState/iterations:20", "BM_PlainBootRoundTrips/iterations:20", 0},
                                             {"BM_IdleMenuFrame", "BM_EmptyFrame", 0}});
}
