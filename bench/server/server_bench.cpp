// The game server over loopback HTTP: PLAYER_DATA_GET and PLAYER_DATA_SAVE of 20 keys with
// one and with eight clients, each beside baselines driven by the same client threads in
// interleaved rounds of the same run:
//   "plain": a minimal server written here on the same HTTP library (a thread per
//            connection, each reading a request, doing the same SQLite work and writing the
//            answer), sharing none of the project's code: its own package framing, its own
//            SQLite work (the session row and the same 20 rows read, or written in one
//            transaction; WAL, synchronous NORMAL, a connection and its prepared statements
//            per worker, one writer at a time), the same request decoding and reply encoding;
//   "hand":  the same SQLite handler behind the project's HTTP layer (the older baseline);
//   "fixed": the project's HTTP layer answering a fixed body of the reply's size (its ceiling).
// Each figure is the median of the per-round ratios, printed with their range and the load
// average; every game/plain figure is held to at least 0.8x (exit status 1 when missed).
// Then 10,000 idle connections held by a server in a child process: the memory they cost
// and how fast a new client is answered beside them.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <utility>  // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "CmdCode.pb.h"
#include "Common.pb.h"
#include "Player.pb.h"
#include "User.pb.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/Package.h"
#include "support/Process.h"

namespace {

using namespace gameserver;
namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

constexpr int kKeys = 20;
constexpr int kClients = 8;

fs::path BenchDir() { return bench::RunFolder("pairtable-server-bench-"); }

std::string Key(int k) { return "BenchKey" + std::to_string(k); }

// ---- the package framing, written out for the baselines ------------------------------
//
// A 12-byte head of three little-endian int32 values (command, package id, reply package
// id), then one serialised message.
namespace wire {

constexpr size_t kHead = 12;

std::optional<int32_t> Cmd(std::string_view package) {
    if (package.size() < kHead) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(package.data());
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

std::string_view Body(std::string_view package) {
    return package.size() < kHead ? std::string_view() : package.substr(kHead);
}

std::string Frame(int32_t cmd, const google::protobuf::MessageLite& message) {
    std::string out(kHead, '\0');
    const auto c = static_cast<uint32_t>(cmd);
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
    message.AppendToString(&out);
    return out;
}

// A refusal as the game frames one: command 501 with the command refused and a text.
std::string Refusal(int32_t cmd, const std::string& text) {
    PBNS::S2CCommonMsgPush push;
    push.set_upcmdcode(cmd);
    push.set_result(1);
    push.set_resultinfo(text);
    return Frame(501, push);
}

}  // namespace wire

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
        auto cmd = wire::Cmd(package);
        if (!cmd) return wire::Refusal(0, "bad");
        std::string_view body = wire::Body(package);
        Conn& c = ThreadConn();
        auto uidOf = [&]() -> int64_t {
            sqlite3_bind_text(c.session, 1, sessionId.data(), static_cast<int>(sessionId.size()), SQLITE_STATIC);
            int64_t uid = sqlite3_step(c.session) == SQLITE_ROW ? sqlite3_column_int64(c.session, 0) : 0;
            sqlite3_reset(c.session);
            return uid;
        };
        if (*cmd == PBNS::PLAYER_DATA_GET) {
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
            return wire::Frame(*cmd, reply);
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
        return ok ? wire::Frame(*cmd, PBNS::S2CPlayerDataSave()) : wire::Refusal(*cmd, "busy");
    }

private:
    fs::path file_;
    std::mutex writeMutex_;
};

// ---- the minimal server ----------------------------------------------------------------
//
// The plain form of an HTTP server on the same library: one thread per connection, which
// reads a request, has the handler answer it and writes the answer, until the client goes.
class PlainServer {
public:
    using Handler = std::function<std::string(std::string_view body, std::string_view session)>;

    explicit PlainServer(Handler handler) : handler_(std::move(handler)) {}
    ~PlainServer() { Stop(); }

    bool Start() {
        boost::system::error_code ec;
        tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), 0);
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
        if (ec) return false;
        port_ = acceptor_.local_endpoint().port();
        acceptThread_ = std::thread([this] { AcceptLoop(); });
        return true;
    }
    int Port() const { return port_; }

    void Stop() {
        if (!acceptThread_.joinable()) return;
        stopping_ = true;
        boost::system::error_code ignored;
        // Wakes the accept with a connection of its own, then shuts every connection.
        tcp::socket poke(io_);
        poke.connect(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port_)),
                     ignored);
        acceptThread_.join();
        acceptor_.close(ignored);
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            for (auto* socket : sockets_) socket->shutdown(tcp::socket::shutdown_both, ignored);
            threads = std::move(threads_);
        }
        for (auto& t : threads) t.join();
    }

private:
    using tcp = net::ip::tcp;

    void AcceptLoop() {
        for (;;) {
            boost::system::error_code ec;
            tcp::socket socket(io_);
            acceptor_.accept(socket, ec);
            if (stopping_) return;
            if (ec) continue;
            socket.set_option(tcp::no_delay(true), ec);
            std::lock_guard lock(mutex_);
            threads_.emplace_back([this, s = std::move(socket)]() mutable { Serve(std::move(s)); });
        }
    }

    void Serve(tcp::socket socket) {
        {
            std::lock_guard lock(mutex_);
            sockets_.push_back(&socket);
        }
        beast::flat_buffer buffer;
        for (;;) {
            http::request<http::string_body> req;
            boost::system::error_code ec;
            http::read(socket, buffer, req, ec);
            if (ec) break;
            http::response<http::string_body> res{http::status::ok, req.version()};
            res.set(http::field::content_type, "application/octet-stream");
            res.keep_alive(req.keep_alive());
            const auto session = req["sessionId"];
            res.body() = handler_(req.body(), std::string_view(session.data(), session.size()));
            res.prepare_payload();
            http::write(socket, res, ec);
            if (ec || !res.keep_alive()) break;
        }
        std::lock_guard lock(mutex_);
        sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), &socket), sockets_.end());
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
    }

    Handler handler_;
    net::io_context io_;
    tcp::acceptor acceptor_{io_};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::vector<tcp::socket*> sockets_;
};

// ---- the servers ---------------------------------------------------------------------

struct Servers {
    std::unique_ptr<GameService> service;
    std::unique_ptr<HttpServer> game;
    std::unique_ptr<HandStore> hand;
    std::unique_ptr<HttpServer> handHttp;
    std::unique_ptr<PlainServer> plain;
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
        plain = std::make_unique<PlainServer>(
            [this](std::string_view body, std::string_view session) { return hand->Handle(body, session); });
        if (!plain->Start()) std::abort();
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

// ---- the client driver ---------------------------------------------------------------
//
// Every server is measured by the same driver: `clients` threads, each on its own
// keep-alive connection (made before the first round), sending one request after another.
// A round gives each server the same number of short slices, the servers taking turns slice
// by slice (the order turning each round), so that the machine's load, which changes from
// one moment to the next on a shared machine, falls on each server and its baselines alike;
// each ratio is taken between the servers' totals of the same round.

enum Target { kGame, kPlain, kHand, kFixed, kTargets };
constexpr const char* kTargetNames[kTargets] = {"game", "plain", "hand", "fixed"};

// What one server answered in a stretch of time.
struct Sample {
    double requests = 0;
    double seconds = 0;     // wall clock, from the clients' start to the last one's end
    double cpuSeconds = 0;  // of the whole process (clients and servers) meanwhile
    Sample& operator+=(const Sample& o) {
        requests += o.requests;
        seconds += o.seconds;
        cpuSeconds += o.cpuSeconds;
        return *this;
    }
    double Rate() const { return seconds > 0 ? requests / seconds : 0; }
    double CpuPerRequest() const { return requests > 0 ? cpuSeconds / requests : 0; }
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class Driver {
public:
    explicit Driver(Servers& servers) : servers_(servers) {}

    // `clients` threads sending to `target` for `ms` milliseconds; none when a request failed.
    std::optional<Sample> Measure(Target target, bool isSave, int clients, int ms) {
        const int port = PortOf(target, isSave);
        auto& pool = clients_[port];
        while (pool.size() < static_cast<size_t>(clients)) {
            auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
            client->set_keep_alive(true);
            client->set_tcp_nodelay(true);
            pool.push_back(std::move(client));
        }
        const std::string& request = isSave ? servers_.save : servers_.get;
        const int32_t want = isSave ? PBNS::PLAYER_DATA_SAVE : PBNS::PLAYER_DATA_GET;
        std::latch ready(clients), start(1);
        std::atomic<bool> failed{false};
        std::chrono::steady_clock::time_point deadline;
        std::vector<uint64_t> done(static_cast<size_t>(clients));
        std::vector<std::thread> threads;
        for (int t = 0; t < clients; ++t) {
            threads.emplace_back([&, t] {
                httplib::Client& client = *pool[static_cast<size_t>(t)];
                const httplib::Headers headers{
                    {"sessionId", servers_.sessions[static_cast<size_t>(t) % servers_.sessions.size()]}};
                ready.count_down();
                start.wait();
                uint64_t n = 0;
                while (!failed.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline) {
                    auto res = client.Post("/food", headers, request, "application/x-www-form-urlencoded");
                    auto cmd = res && res->status == 200 ? wire::Cmd(res->body) : std::nullopt;
                    if (!cmd || *cmd != want) failed = true;
                    ++n;
                }
                done[static_cast<size_t>(t)] = n;
            });
        }
        ready.wait();
        const double cpuBegin = ProcessCpuSeconds();
        const auto begin = std::chrono::steady_clock::now();
        deadline = begin + std::chrono::milliseconds(ms);
        start.count_down();
        for (auto& thread : threads) thread.join();
        Sample sample;
        sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        sample.cpuSeconds = ProcessCpuSeconds() - cpuBegin;
        for (uint64_t n : done) sample.requests += static_cast<double>(n);
        if (failed) return std::nullopt;
        return sample;
    }

private:
    int PortOf(Target target, bool isSave) {
        switch (target) {
            case kGame: return servers_.game->Port();
            case kPlain: return servers_.plain->Port();
            case kHand: return servers_.handHttp->Port();
            default: return (isSave ? servers_.fixedSave : servers_.fixedGet)->Port();
        }
    }

    Servers& servers_;
    std::map<int, std::vector<std::unique_ptr<httplib::Client>>> clients_;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// "median [least-most]" of per-round ratios.
std::string MedianAndRange(const std::vector<double>& v) {
    if (v.empty()) return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.2fx [%.2f-%.2f]", Median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

std::string LoadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

struct Scenario {
    const char* op;
    bool isSave;
    int clients;
    double target;  // the least game/plain ratio wanted; 0: none
};
// Every figure is held to at least 0.8 of the minimal server's requests a second.
constexpr Scenario kScenarios[] = {
    {"Get", false, 1, 0.8},
    {"Get", false, kClients, 0.8},
    {"Save", true, 1, 0.8},
    {"Save", true, kClients, 0.8},
};

struct RoundOptions {
    int rounds = 15;
    int slices = 5;    // per server and round
    int sliceMs = 40;
};

// Runs every scenario's rounds and prints its figures; false when a held ratio is missed
// or a request failed.
bool RunRounds(Driver& driver, const RoundOptions& options) {
    std::printf("Interleaved rounds: %d per figure, each giving every server %d slices of %d ms in turn.\n"
                "Load average before: %s\n\n",
                options.rounds, options.slices, options.sliceMs, LoadAverage().c_str());
    std::printf("%-4s %-9s %8s %8s %8s %8s  %-24s %-24s %-24s %-24s\n", "", "", "game/s", "plain/s", "hand/s",
                "fixed/s", "game/plain, median [range]", "game/hand", "game/fixed", "CPU a request, game/plain");
    bool ok = true;
    for (const Scenario& sc : kScenarios) {
        for (int t = 0; t < kTargets; ++t) driver.Measure(static_cast<Target>(t), sc.isSave, sc.clients, 50);  // warm-up
        std::vector<double> rates[kTargets], overPlain, overHand, overFixed, cpuOverPlain;
        bool failed = false;
        for (int r = 0; r < options.rounds && !failed; ++r) {
            Sample round[kTargets];
            for (int slice = 0; slice < options.slices && !failed; ++slice) {
                for (int i = 0; i < kTargets && !failed; ++i) {
                    const int t = (i + r + slice) % kTargets;
                    auto sample = driver.Measure(static_cast<Target>(t), sc.isSave, sc.clients, options.sliceMs);
                    if (sample) round[t] += *sample;
                    failed = !sample;
                }
            }
            if (failed) break;
            for (int t = 0; t < kTargets; ++t) rates[t].push_back(round[t].Rate());
            overPlain.push_back(round[kGame].Rate() / round[kPlain].Rate());
            overHand.push_back(round[kGame].Rate() / round[kHand].Rate());
            overFixed.push_back(round[kGame].Rate() / round[kFixed].Rate());
            cpuOverPlain.push_back(round[kGame].CpuPerRequest() / round[kPlain].CpuPerRequest());
        }
        char clients[16];
        std::snprintf(clients, sizeof clients, "%d client%s", sc.clients, sc.clients == 1 ? "" : "s");
        if (failed) {
            std::printf("%-4s %-9s a request failed\n", sc.op, clients);
            ok = false;
            continue;
        }
        const bool met = sc.target <= 0 || Median(overPlain) >= sc.target;
        ok = ok && met;
        std::printf("%-4s %-9s %8.0f %8.0f %8.0f %8.0f  %-24s %-24s %-24s %-24s", sc.op, clients,
                    Median(rates[kGame]), Median(rates[kPlain]), Median(rates[kHand]), Median(rates[kFixed]),
                    MedianAndRange(overPlain).c_str(), MedianAndRange(overHand).c_str(),
                    MedianAndRange(overFixed).c_str(), MedianAndRange(cpuOverPlain).c_str());
        if (sc.target > 0) std::printf(" target >= %.2fx%s", sc.target, met ? "" : "  missed");
        std::printf("\n");
    }
    std::printf("\nLoad average after: %s\n\n", LoadAverage().c_str());
    std::fflush(stdout);
    return ok;
}

// ---- idle connections ----------------------------------------------------------------

void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

using bench::RssKb;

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
        // The child accepts the backlog at its own pace (slower on a busy machine): wait for
        // it, up to ten seconds, before the new client is timed.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((held = served()) < fds.size() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
        state.counters["made"] = static_cast<double>(fds.size());
        state.counters["held"] = static_cast<double>(held);
        state.counters["rss_kb_before"] = static_cast<double>(before);
        state.counters["rss_kb_after"] = static_cast<double>(after);
        state.counters["bytes_per_conn"] = held ? (after - before) * 1024.0 / static_cast<double>(held) : 0;
        state.counters["new_client_ms"] = res && res->status == 200 ? answerMs : -1;
    }
}
BENCHMARK(BM_IdleConnections)->Arg(10'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- main ----------------------------------------------------------------------------
//
// Besides Google Benchmark's own flags (which select among the idle-connection runs):
//   --rounds=N, --slices=K, --slice-ms=M   the interleaved rounds (default 15 rounds, each
//       of 5 slices of 40 ms per server; 0 rounds: none)
//   --drive=game|plain|hand|fixed [--op=get|save] [--clients=N] [--seconds=S]
//       only that one load (default GET, 8 clients, 10 s) and its rate, nothing else: for a
//       profiler or tracer attached to this process.

std::optional<int> IntOption(std::string_view arg, std::string_view name) {
    if (!arg.starts_with(name)) return std::nullopt;
    arg.remove_prefix(name.size());
    int v = 0;
    auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
    if (ec != std::errc() || p != arg.data() + arg.size() || v < 0) return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    RaiseFileLimit();
    benchmark::Initialize(&argc, argv);
    RoundOptions rounds;
    std::optional<Target> drive;
    bool driveSave = false;
    int driveClients = kClients, driveSeconds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (auto v = IntOption(arg, "--rounds=")) rounds.rounds = *v;
        else if (auto v = IntOption(arg, "--slices=")) rounds.slices = std::max(1, *v);
        else if (auto v = IntOption(arg, "--slice-ms=")) rounds.sliceMs = std::max(1, *v);
        else if (auto v = IntOption(arg, "--clients=")) driveClients = std::max(1, *v);
        else if (auto v = IntOption(arg, "--seconds=")) driveSeconds = std::max(1, *v);
        else if (arg == "--op=get" || arg == "--op=save") driveSave = arg == "--op=save";
        else if (arg == "--drive=game") drive = kGame;
        else if (arg == "--drive=hand") drive = kHand;
        else if (arg == "--drive=plain") drive = kPlain;
        else if (arg == "--drive=fixed") drive = kFixed;
        else {
            std::fprintf(stderr, "server_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    int status = 0;
    {
        Driver driver(Shared());
        if (drive) {
            auto sample = driver.Measure(*drive, driveSave, driveClients, driveSeconds * 1000);
            std::printf("%s %s, %d clients: %.0f requests/s, %.1f us of CPU a request\n", kTargetNames[*drive],
                        driveSave ? "save" : "get", driveClients, sample ? sample->Rate() : 0,
                        sample ? sample->CpuPerRequest() * 1e6 : 0);
            status = sample ? 0 : 1;
        } else {
            if (rounds.rounds > 0 && !RunRounds(driver, rounds)) status = 1;
            benchmark::RunSpecifiedBenchmarks();
        }
    }
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
    return status;
}
