// Requests per second for PLAYER_DATA_GET batches of 20 keys: over loopback HTTP with one
// and with eight clients, against the same request handled in-process (no HTTP) as baseline.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CmdCode.pb.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/Package.h"

namespace {

using namespace gameserver;

struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<GameService> service;
    std::unique_ptr<HttpServer> http;
    std::vector<std::string> sessions;  // one player per client thread
    std::string request;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("pairtable-server-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        ServiceOptions options;
        options.dbFile = dir / "bench.db";
        options.dev = true;
        std::string error;
        service = GameService::Create(options, &error);
        if (!service) std::abort();
        http = std::make_unique<HttpServer>(*service);
        if (!http->Start(0)) std::abort();

        PBNS::C2SPlayerDataSave save;
        PBNS::C2SPlayerDataGet get;
        for (int k = 0; k < 20; ++k) {
            std::string key = "BenchKey" + std::to_string(k);
            auto* e = save.add_keyvaluemap();
            e->set_key(key);
            e->set_value(std::to_string(k * 37));
            get.add_datakeys(key);
        }
        request = Frame(PBNS::PLAYER_DATA_GET, get);
        for (int t = 0; t < 8; ++t) {
            PBNS::C2SUserLogin login;
            login.set_username("bench" + std::to_string(t));
            PBNS::S2CUserLogin reply;
            reply.ParseFromString(std::string(Body(service->Handle(Frame(PBNS::USER_LOGIN, login), "2"))));
            sessions.push_back(reply.sessionid());
            service->Handle(Frame(PBNS::PLAYER_DATA_SAVE, save), sessions.back());
        }
    }
    ~Fixture() {
        http->Stop();
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_DataGetBatch20_InProcess(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string& session = f.sessions[state.thread_index() % f.sessions.size()];
    for (auto _ : state) benchmark::DoNotOptimize(f.service->Handle(f.request, session));
    state.SetItemsProcessed(state.iterations());
}

void BM_DataGetBatch20_Loopback(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string& session = f.sessions[state.thread_index() % f.sessions.size()];
    httplib::Client client("127.0.0.1", f.http->Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    httplib::Headers headers{{"sessionId", session}};
    for (auto _ : state) {
        auto res = client.Post("/food", headers, f.request, "application/x-www-form-urlencoded");
        if (!res || res->status != 200 || res->body.size() < 12) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_DataGetBatch20_InProcess)->Threads(1)->UseRealTime();
BENCHMARK(BM_DataGetBatch20_Loopback)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_MAIN();
