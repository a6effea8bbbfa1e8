// The game server over loopback HTTP: PLAYER_DATA_GET and PLAYER_DATA_SAVE of 20 keys with
// one and with eight clients, each beside two baselines on the same HTTP layer measured in
// the same run:
//   "Hand":  a handler that does the same SQLite work written out by hand (the session row
//            and the same 20 rows read, or written in one transaction; WAL, synchronous
//            NORMAL, a connection and its prepared statements per worker, one writer at a
//            time), with the same request decoding and reply encoding;
//   "Fixed": a handler that answers a fixed body of the reply's size (the HTTP ceiling).
// Then 10,000 idle connections held by a server in a child process: the memory they cost
// and how fast a new client is answered beside them. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "CmdCode.pb.h"
#include "Player.pb.h"
#include "User.pb.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/Package.h"

namespace {

using namespace gameserver;
namespace fs = std::filesystem;

constexpr int kKeys = 20;
constexpr int kClients = 8;

fs::path BenchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("pairtable-server-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Key(int k) { return "BenchKey" + std::to_string(k); }

// ---- the hand-written baseline -------------------------------------------------------

class HandStore {
public:
    explicit HandStore(fs::path file) : file_(std::move(file)) {}

    // One connection and its statements per calling thread.
    struct Conn {
        sqlite3* db = nullptr;
        sqlite3_stmt* session = nullptr;
        sqlite3_stmt* get = nullptr;
        sqlite3_stmt* put = nullptr;
        ~Conn() {
            sqlite3_finalize(session);
            sqlite3_finalize(get);
            sqlite3_finalize(put);
            sqlite3_close(db);
        }
    };

    Conn& ThreadConn() {
        thread_local std::map<const HandStore*, std::unique_ptr<Conn>> conns;
        auto& c = conns[this];
        if (!c) {
            c = std::make_unique<Conn>();
            sqlite3_open_v2(file_.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr);
            sqlite3_busy_timeout(c->db, 2000);
            sqlite3_exec(c->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            sqlite3_prepare_v2(c->db, "SELECT uid FROM sessions WHERE session_id = ?1", -1, &c->session, nullptr);
            sqlite3_prepare_v2(c->db, "SELECT value FROM kv WHERE uid = ?1 AND key = ?2", -1, &c->get, nullptr);
            sqlite3_prepare_v2(c->db,
                               "INSERT INTO kv (uid, key, value) VALUES (?1, ?2, ?3)"
                               " ON CONFLICT (uid, key) DO UPDATE SET value = ?3",
                               -1, &c->put, nullptr);
        }
        return *c;
    }

    void Create(const std::vector<std::string>& sessions) {
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE sessions (session_id TEXT PRIMARY KEY, uid INTEGER NOT NULL UNIQUE);"
                     "CREATE TABLE kv (uid INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                     " PRIMARY KEY (uid, key)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (size_t i = 0; i < sessions.size(); ++i) {
            std::string sql = "INSERT INTO sessions VALUES ('" + sessions[i] + "', " + std::to_string(i + 1) + ")";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            for (int k = 0; k < kKeys; ++k) {
                sql = "INSERT INTO kv VALUES (" + std::to_string(i + 1) + ", '" + Key(k) + "', '" +
                      std::to_string(k * 37) + "')";
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::string Handle(std::string_view package, std::string_view sessionId) {
        auto head = ReadHead(package);
        if (!head) return Refusal(0, "bad");
        std::string_view body = Body(package);
        Conn& c = ThreadConn();
        auto uidOf = [&]() -> int64_t {
            sqlite3_bind_text(c.session, 1, sessionId.data(), static_cast<int>(sessionId.size()), SQLITE_STATIC);
            int64_t uid = sqlite3_step(c.session) == SQLITE_ROW ? sqlite3_column_int64(c.session, 0) : 0;
            sqlite3_reset(c.session);
            return uid;
        };
        if (head->cmd == PBNS::PLAYER_DATA_GET) {
            PBNS::C2SPlayerDataGet req;
            req.ParseFromArray(body.data(), static_cast<int>(body.size()));
            PBNS::S2CPlayerDataGet reply;
            sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr);
            int64_t uid = uidOf();
            for (const auto& key : req.datakeys()) {
                sqlite3_bind_int64(c.get, 1, uid);
                sqlite3_bind_text(c.get, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                auto* e = reply.add_keyvaluemap();
                e->set_key(key);
                if (sqlite3_step(c.get) == SQLITE_ROW)
                    e->set_value(reinterpret_cast<const char*>(sqlite3_column_text(c.get, 0)));
                sqlite3_reset(c.get);
            }
            sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
            return Frame(head->cmd, reply);
        }
        PBNS::C2SPlayerDataSave req;
        req.ParseFromArray(body.data(), static_cast<int>(body.size()));
        std::lock_guard lock(writeMutex_);
        sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        int64_t uid = uidOf();
        bool ok = true;
        for (const auto& e : req.keyvaluemap()) {
            sqlite3_bind_int64(c.put, 1, uid);
            sqlite3_bind_text(c.put, 2, e.key().data(), static_cast<int>(e.key().size()), SQLITE_STATIC);
            sqlite3_bind_text(c.put, 3, e.value().data(), static_cast<int>(e.value().size()), SQLITE_STATIC);
            ok = ok && sqlite3_step(c.put) == SQLITE_DONE;
            sqlite3_reset(c.put);
        }
        ok = ok && sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return ok ? Frame(head->cmd, PBNS::S2CPlayerDataSave()) : Refusal(head->cmd, "busy");
    }

private:
    fs::path file_;
    std::mutex writeMutex_;
};

// ---- the servers ---------------------------------------------------------------------

struct Servers {
    std::unique_ptr<GameService> service;
    std::unique_ptr<HttpServer> game;
    std::unique_ptr<HandStore> hand;
    std::unique_ptr<HttpServer> handHttp;
    std::unique_ptr<HttpServer> fixedGet;
    std::unique_ptr<HttpServer> fixedSave;
    std::vector<std::string> sessions;  // one player per client thread
    std::string get, save;               // the two requests

    Servers() {
        ServiceOptions options;
        options.dbFile = BenchDir() / "game.db";
        options.dev = true;
        std::string error;
        auto tables = ServerTables::FromPackage(&error);
        if (!tables) {
            std::fprintf(stderr, "server_bench: %s\n", error.c_str());
            std::abort();
        }
        options.tables = *tables;
        service = GameService::Create(options, &error);
        if (!service) std::abort();

        PBNS::C2SPlayerDataSave saveReq;
        PBNS::C2SPlayerDataGet getReq;
        for (int k = 0; k < kKeys; ++k) {
            auto* e = saveReq.add_keyvaluemap();
            e->set_key(Key(k));
            e->set_value(std::to_string(k * 37));
            getReq.add_datakeys(Key(k));
        }
        get = Frame(PBNS::PLAYER_DATA_GET, getReq);
        save = Frame(PBNS::PLAYER_DATA_SAVE, saveReq);
        for (int t = 0; t < kClients; ++t) {
            PBNS::C2SUserLogin login;
            login.set_username("bench" + std::to_string(t));
            PBNS::S2CUserLogin reply;
            reply.ParseFromString(std::string(Body(service->Handle(Frame(PBNS::USER_LOGIN, login), "2"))));
            sessions.push_back(reply.sessionid());
            service->Handle(save, sessions.back());
        }
        hand = std::make_unique<HandStore>(BenchDir() / "hand.db");
        hand->Create(sessions);

        std::string getReply = service->Handle(get, sessions[0]);
        std::string saveReply = service->Handle(save, sessions[0]);
        game = std::make_unique<HttpServer>(*service);
        handHttp = std::make_unique<HttpServer>(
            [this](std::string_view body, std::string_view session) { return hand->Handle(body, session); });
        fixedGet = std::make_unique<HttpServer>([getReply](std::string_view, std::string_view) { return getReply; });
        fixedSave = std::make_unique<HttpServer>([saveReply](std::string_view, std::string_view) { return saveReply; });
        for (auto* s : {game.get(), handHttp.get(), fixedGet.get(), fixedSave.get()})
            if (!s->Start(0)) std::abort();
    }
};

Servers& Shared() {
    static Servers s;
    return s;
}

enum Target { kGame, kHand, kFixed };

void Run(benchmark::State& state, Target target, bool isSave) {
    Servers& s = Shared();
    HttpServer* server = target == kGame ? s.game.get()
                         : target == kHand ? s.handHttp.get()
                                           : (isSave ? s.fixedSave.get() : s.fixedGet.get());
    const std::string& request = isSave ? s.save : s.get;
    const std::string& session = s.sessions[static_cast<size_t>(state.thread_index()) % s.sessions.size()];
    httplib::Client client("127.0.0.1", server->Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    httplib::Headers headers{{"sessionId", session}};
    int32_t want = isSave ? PBNS::PLAYER_DATA_SAVE : PBNS::PLAYER_DATA_GET;
    for (auto _ : state) {
        auto res = client.Post("/food", headers, request, "application/x-www-form-urlencoded");
        auto head = res && res->status == 200 ? ReadHead(res->body) : std::nullopt;
        if (!head || head->cmd != want) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Get_Game(benchmark::State& st) { Run(st, kGame, false); }
void BM_Get_Hand(benchmark::State& st) { Run(st, kHand, false); }
void BM_Get_Fixed(benchmark::State& st) { Run(st, kFixed, false); }
void BM_Save_Game(benchmark::State& st) { Run(st, kGame, true); }
void BM_Save_Hand(benchmark::State& st) { Run(st, kHand, true); }
void BM_Save_Fixed(benchmark::State& st) { Run(st, kFixed, true); }

// Interleaved so that the machine's drift touches each figure and its baselines alike; each
// figure is the median of its repetitions (the machine is shared and noisy).
constexpr int kRepetitions = 5;
BENCHMARK(BM_Get_Game)->Threads(1)->Threads(kClients)->UseRealTime()->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(BM_Get_Hand)->Threads(1)->Threads(kClients)->UseRealTime()->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(BM_Get_Fixed)->Threads(1)->Threads(kClients)->UseRealTime()->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(BM_Save_Game)->Threads(1)->Threads(kClients)->UseRealTime()->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(BM_Save_Hand)->Threads(1)->Threads(kClients)->UseRealTime()->MinTime(0.5)->Repetitions(kRepetitions);
BENCHMARK(BM_Save_Fixed)->Threads(1)->Threads(kClients)->UseRealTime()->MinTime(0.5)->Repetitions(kRepetitions);

// ---- idle connections ----------------------------------------------------------------

void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A server in a child process (its own file table), `count` idle connections to it from
// here, then one request on a new connection.
void BM_IdleConnections(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        int toParent[2], toChild[2];
        if (pipe(toParent) != 0 || pipe(toChild) != 0) return state.SkipWithError("pipe");
        pid_t pid = fork();
        if (pid == 0) {
            close(toParent[0]);
            close(toChild[1]);
            RaiseFileLimit();
            HttpServer server([](std::string_view, std::string_view) { return std::string("ok"); });
            int port = server.Start(0) ? server.Port() : 0;
            if (write(toParent[1], &port, sizeof port) != sizeof port) _exit(1);
            char c;
            while (read(toChild[0], &c, 1) > 0) {
                size_t n = server.Connections();
                if (write(toParent[1], &n, sizeof n) != sizeof n) break;
            }
            server.Stop();
            _exit(0);
        }
        close(toParent[1]);
        close(toChild[0]);
        int port = 0;
        if (read(toParent[0], &port, sizeof port) != sizeof port || port == 0) return state.SkipWithError("child");
        auto served = [&] {
            char c = 'n';
            size_t n = 0;
            return write(toChild[1], &c, 1) == 1 && read(toParent[0], &n, sizeof n) == sizeof n ? n : size_t{0};
        };
        served();
        long before = RssKb(pid);
        std::vector<int> fds;
        for (int i = 0; i < count; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
            fds.push_back(fd);
        }
        size_t held = 0;
        for (int tries = 0; tries < 1000 && held < fds.size(); ++tries) held = served();
        long after = RssKb(pid);
        httplib::Client fresh("127.0.0.1", port);
        auto start = std::chrono::steady_clock::now();
        auto res = fresh.Post("/food", "x", "application/octet-stream");
        double answerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        for (int fd : fds) close(fd);
        close(toChild[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        close(toParent[0]);
        state.counters["held"] = static_cast<double>(held);
        state.counters["rss_kb_before"] = static_cast<double>(before);
        state.counters["rss_kb_after"] = static_cast<double>(after);
        state.counters["bytes_per_conn"] = held ? (after - before) * 1024.0 / static_cast<double>(held) : 0;
        state.counters["new_client_ms"] = res && res->status == 200 ? answerMs : -1;
    }
}
BENCHMARK(BM_IdleConnections)->Arg(10'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- the ratios ----------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The median of a figure's repetitions, or its one run when it ran once.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it == run.counters.end() || run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = it->second;
            } else if (!singles_.count(name)) {
                singles_[name] = it->second;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (requests per second of the game server over each baseline, same run):\n");
        for (const char* op : {"Get", "Save"}) {
            for (int threads : {1, kClients}) {
                auto rate = [&](const char* target) {
                    std::string prefix = std::string("BM_") + op + "_" + target + "/";
                    std::string suffix = "/threads:" + std::to_string(threads);
                    for (const auto* rates : {&medians_, &singles_})
                        for (const auto& [name, value] : *rates)
                            if (name.starts_with(prefix) && name.ends_with(suffix)) return value;
                    return 0.0;
                };
                double game = rate("Game"), hand = rate("Hand"), fixed = rate("Fixed");
                std::printf("  %-4s %d client%s: %8.0f/s  vs hand-written SQLite %8.0f/s = %.2fx"
                            "  vs fixed body %8.0f/s = %.2fx\n",
                            op, threads, threads == 1 ? " " : "s", game, hand, hand > 0 ? game / hand : 0, fixed,
                            fixed > 0 ? game / fixed : 0);
            }
        }
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    RaiseFileLimit();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
    return 0;
}
