// The pairtable-server program under siege, on loopback only, every round bounded in count
// and time; it drives whichever build of the program it is given (--server=PATH, default
// the one built beside it), so one build's figures can be set beside another's:
//   load:    200 players, one connection each, saving and reading for --load-seconds (30):
//            requests/s, errors, p50/p99, the server's resident memory before and after;
//            beside the same loop from one connection (the plain baseline).
//   kill:    --kill-rounds (10) rounds of 8 players saving while the server is killed with
//            SIGKILL at a random moment: every acknowledged save is looked for in the file.
//   garbage: one player's saves on one connection for --garbage-seconds (8), alone (the
//            baseline) and beside 32 connections posting 250 KB token requests with bad
//            signatures: saves/s and p99 of each.
//   table:   one process fills the server's connection table with silent sockets, then
//            with sockets each inside an unfinished header; a player's heartbeats on new
//            connections beside them, and alone (the baseline).
// --only=load|kill|garbage|table runs one round.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CmdCode.pb.h"
#include "Player.pb.h"
#include "User.pb.h"
#include "server/Package.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string g_server = PAIRTABLE_SERVER_PROGRAM;

fs::path BenchDir() { return bench::RunFolder("pairtable-siege-"); }

using bench::RssKb;

struct Server {
    pid_t pid = -1;
    int port = 0;
};

// The program on a free port with `db` (a development server: user-name logins).
std::optional<Server> Start(const fs::path& db) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        unsetenv("PAIRTABLE_PUBLISHER_SECRET");
        execl(g_server.c_str(), g_server.c_str(), "--port", "0", "--db", db.c_str(), "--dev",
              "--new-accounts-per-minute", "100000", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[256] = {};
    Server s{pid, 0};
    const bool up = out && fgets(line, sizeof line, out) &&
                    std::sscanf(line, "pairtable-server listening on 127.0.0.1:%d", &s.port) == 1;
    if (out) fclose(out);
    if (!up) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    return s;
}

void Stop(const Server& s, int signal = SIGTERM) {
    kill(s.pid, signal);
    waitpid(s.pid, nullptr, 0);
}

std::optional<int32_t> Cmd(const httplib::Result& res) {
    if (!res || res->status != 200) return std::nullopt;
    auto head = gameserver::ReadHead(res->body);
    if (!head) return std::nullopt;
    return head->cmd;
}

std::string Login(int port, const std::string& name) {
    httplib::Client client("127.0.0.1", port);
    PBNS::C2SUserLogin req;
    req.set_username(name);
    auto res = client.Post("/food", {{"sessionId", "2"}}, gameserver::Frame(PBNS::USER_LOGIN, req),
                           "application/x-www-form-urlencoded");
    PBNS::S2CUserLogin reply;
    if (Cmd(res) == PBNS::USER_LOGIN) reply.ParseFromString(std::string(gameserver::Body(res->body)));
    return reply.sessionid();
}

std::string Save(const std::string& key, const std::string& value) {
    PBNS::C2SPlayerDataSave save;
    save.set_datakey(key);
    save.set_datavalue(value);
    return gameserver::Frame(PBNS::PLAYER_DATA_SAVE, save);
}

// What a run of request loops answered: count, errors and each request's time.
struct Tally {
    long ok = 0, errors = 0;
    std::vector<float> us;
    void Merge(const Tally& t) {
        ok += t.ok;
        errors += t.errors;
        us.insert(us.end(), t.us.begin(), t.us.end());
    }
    double Percentile(double q) {
        if (us.empty()) return 0;
        std::sort(us.begin(), us.end());
        return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))];
    }
};

// One player's loop on one connection until `stop`: saves, and a read every other request
// when `mixed`.
Tally PlayerLoop(int port, const std::string& session, const std::atomic<bool>& stop, bool mixed) {
    Tally t;
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10, 0);
    const std::string info = gameserver::Frame(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo());
    for (long i = 0; !stop; ++i) {
        const bool read = mixed && i % 2 == 1;
        const auto start = Clock::now();
        auto res = client.Post("/food", {{"sessionId", session}},
                               read ? info : Save("k" + std::to_string(i % 20), std::to_string(i)),
                               "application/x-www-form-urlencoded");
        const float us = std::chrono::duration<float, std::micro>(Clock::now() - start).count();
        if (Cmd(res) == (read ? PBNS::PLAYER_INFO : PBNS::PLAYER_DATA_SAVE)) {
            ++t.ok;
            t.us.push_back(us);
        } else {
            ++t.errors;
        }
    }
    return t;
}

// `players` players, one connection each, for `seconds`.
Tally Load(int port, int players, int seconds, bool mixed) {
    std::vector<std::string> sessions;
    for (int i = 0; i < players; ++i) sessions.push_back(Login(port, "load" + std::to_string(i)));
    std::atomic<bool> stop{false};
    std::vector<Tally> tallies(static_cast<size_t>(players));
    std::vector<std::thread> threads;
    for (int i = 0; i < players; ++i)
        threads.emplace_back([&, i] { tallies[static_cast<size_t>(i)] = PlayerLoop(port, sessions[static_cast<size_t>(i)], stop, mixed); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    Tally all;
    for (auto& t : tallies) all.Merge(t);
    return all;
}

bool LoadRound(int seconds) {
    auto server = Start(BenchDir() / "load.db");
    if (!server) return false;
    const long rssBefore = RssKb(server->pid);
    Tally one = Load(server->port, 1, std::max(1, seconds / 6), true);
    Tally many = Load(server->port, 200, seconds, true);
    const long rssAfter = RssKb(server->pid);
    Stop(*server);
    std::printf("load   1 connection  (baseline): %8.0f requests/s, %ld errors, p50 %6.2f ms, p99 %6.2f ms\n",
                static_cast<double>(one.ok) / std::max(1, seconds / 6), one.errors, one.Percentile(0.5) / 1000,
                one.Percentile(0.99) / 1000);
    std::printf("load 200 connections x %d s:     %8.0f requests/s, %ld errors, p50 %6.2f ms, p99 %6.2f ms; RSS %.1f -> %.1f MB\n",
                seconds, static_cast<double>(many.ok) / seconds, many.errors, many.Percentile(0.5) / 1000,
                many.Percentile(0.99) / 1000, rssBefore / 1024.0, rssAfter / 1024.0);
    return true;
}

// The value stored under `key` for the account of `session`, read from the file itself.
std::map<std::string, std::string> StoredValues(const fs::path& db, const std::string& session) {
    std::map<std::string, std::string> out;
    sqlite3* file = nullptr;
    if (sqlite3_open(db.c_str(), &file) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(file, "SELECT key, value FROM kv JOIN sessions USING (uid) WHERE session_id = ?1", -1, &stmt,
                           nullptr);
        sqlite3_bind_text(stmt, 1, session.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(file);
    return out;
}

bool KillRounds(int rounds) {
    const fs::path db = BenchDir() / "kill.db";
    std::mt19937 random(12345);
    long acknowledged = 0, lost = 0;
    for (int round = 0; round < rounds; ++round) {
        auto server = Start(db);
        if (!server) return false;
        constexpr int kSavers = 8;
        std::vector<std::string> sessions;
        for (int i = 0; i < kSavers; ++i) sessions.push_back(Login(server->port, "saver" + std::to_string(i)));
        // Each saver's newest acknowledged value of each key (keys are written again and again).
        std::vector<std::map<std::string, std::string>> acked(kSavers);
        std::vector<long> counts(kSavers, 0);
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kSavers; ++i)
            threads.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", server->port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                client.set_read_timeout(5, 0);
                for (long n = 0; !stop && n < 200'000; ++n) {
                    const std::string key = "r" + std::to_string(n % 50), value = std::to_string(round) + ":" + std::to_string(n);
                    auto res = client.Post("/food", {{"sessionId", sessions[static_cast<size_t>(i)]}}, Save(key, value),
                                           "application/x-www-form-urlencoded");
                    if (!res) break;  // the server is gone
                    if (Cmd(res) == PBNS::PLAYER_DATA_SAVE) {
                        acked[static_cast<size_t>(i)][key] = value;
                        ++counts[static_cast<size_t>(i)];
                    }
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 500));
        Stop(*server, SIGKILL);
        stop = true;
        for (auto& t : threads) t.join();
        for (int i = 0; i < kSavers; ++i) {
            auto stored = StoredValues(db, sessions[static_cast<size_t>(i)]);
            acknowledged += counts[static_cast<size_t>(i)];
            for (const auto& [key, value] : acked[static_cast<size_t>(i)]) {
                // The newest acknowledged value, or a later one whose answer the kill cut off.
                auto it = stored.find(key);
                const bool kept = it != stored.end() && (it->second == value ||
                                                          std::stol(it->second.substr(it->second.find(':') + 1)) >
                                                              std::stol(value.substr(value.find(':') + 1)));
                if (!kept) ++lost;
            }
        }
    }
    std::printf("kill   %d rounds of SIGKILL during 8 players' saves: %ld saves acknowledged, %ld lost\n", rounds,
                acknowledged, lost);
    return lost == 0;
}

// Posts 250 KB token requests with bad signatures until `stop`.
void GarbagePoster(int port, const std::atomic<bool>& stop, std::atomic<long>& posted) {
    const std::string body = "{\"openId\":\"kt_0000000000000000000000000000000000000000\",\"publicKey\":\"" +
                             std::string(64, 'a') + "\",\"requestMs\":1,\"signature\":\"" + std::string(128, '0') +
                             "\",\"padding\":\"" + std::string(250 * 1024 - 400, 'x') + "\"}";
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10, 0);
    while (!stop)
        if (client.Post("/publisher/token", body, "application/json")) ++posted;
}

bool GarbageRound(int seconds) {
    auto server = Start(BenchDir() / "garbage.db");
    if (!server) return false;
    const std::string session = Login(server->port, "player");
    auto measure = [&](int posters) {
        std::atomic<bool> stop{false};
        std::atomic<long> posted{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < posters; ++i) threads.emplace_back([&] { GarbagePoster(server->port, stop, posted); });
        std::atomic<bool> playerStop{false};
        Tally t;
        std::thread player([&] { t = PlayerLoop(server->port, session, playerStop, false); });
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        playerStop = true;
        player.join();
        stop = true;
        for (auto& th : threads) th.join();
        std::printf("garbage one player's saves beside %2d token posters: %8.0f saves/s (%ld in %d s), p99 %7.2f ms; %ld "
                    "garbage posts answered\n",
                    posters, static_cast<double>(t.ok) / seconds, t.ok, seconds, t.Percentile(0.99) / 1000, posted.load());
    };
    measure(0);
    measure(32);
    Stop(*server);
    return true;
}

// Heartbeats of `session`, each a PLAYER_INFO on a connection of its own: answered, and the
// median time of those answered.
std::pair<int, double> Heartbeats(int port, const std::string& session, int count) {
    int answered = 0;
    std::vector<double> ms;
    const std::string info = gameserver::Frame(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo());
    for (int i = 0; i < count; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_tcp_nodelay(true);
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(2, 0);
        const auto start = Clock::now();
        if (Cmd(client.Post("/food", {{"sessionId", session}}, info, "application/x-www-form-urlencoded")) ==
            PBNS::PLAYER_INFO) {
            ++answered;
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    return {answered, ms.empty() ? 0 : ms[ms.size() / 2]};
}

// One process holds as many sockets as the server's table takes (up to 19,940, within this
// process's open-file limit), silent or each with a header begun (`trickle`), then a player's
// heartbeats come on new connections.
bool TableRound(bool trickle) {
    auto server = Start(BenchDir() / "table.db");
    if (!server) return false;
    const std::string session = Login(server->port, "player");
    auto [alone, aloneMs] = Heartbeats(server->port, session, 20);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server->port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> fds;
    for (int i = 0; i < 19'940; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) break;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            break;
        }
        if (trickle) send(fd, "POST /food HTTP/1.1\r\n", 21, MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    // The server takes them in; a header begun gives way once it began 2 s ago.
    std::this_thread::sleep_for(std::chrono::milliseconds(trickle ? 2500 : 500));
    const long rss = RssKb(server->pid);
    auto [beside, besideMs] = Heartbeats(server->port, session, 20);
    for (int fd : fds) close(fd);
    Stop(*server);
    std::printf("table  heartbeats on new connections, alone (baseline): %d of 20 answered, median %.2f ms\n", alone,
                aloneMs);
    std::printf("table  heartbeats beside %zu %s %d of 20 answered, median %.2f ms; RSS %.1f MB\n", fds.size(),
                trickle ? "sockets inside their headers:" : "silent sockets:          ", beside, besideMs, rss / 1024.0);
    return true;
}

std::optional<int> IntOption(std::string_view arg, std::string_view name) {
    if (!arg.starts_with(name)) return std::nullopt;
    arg.remove_prefix(name.size());
    int v = 0;
    auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), v);
    if (ec != std::errc() || p != arg.data() + arg.size() || v < 1 || v > 600) return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    int loadSeconds = 30, killRounds = 10, garbageSeconds = 8;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (auto v = IntOption(arg, "--load-seconds=")) loadSeconds = *v;
        else if (auto v = IntOption(arg, "--kill-rounds=")) killRounds = *v;
        else if (auto v = IntOption(arg, "--garbage-seconds=")) garbageSeconds = *v;
        else if (arg.starts_with("--server=")) g_server = std::string(arg.substr(9));
        else if (arg == "--only=load" || arg == "--only=kill" || arg == "--only=garbage" || arg == "--only=table")
            only = std::string(arg.substr(7));
        else {
            std::fprintf(stderr, "siege_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("server program: %s\n", g_server.c_str());
    bool ok = true;
    if (only.empty() || only == "load") ok = LoadRound(loadSeconds) && ok;
    if (only.empty() || only == "kill") ok = KillRounds(killRounds) && ok;
    if (only.empty() || only == "garbage") ok = GarbageRound(garbageSeconds) && ok;
    if (only.empty() || only == "table") ok = TableRound(false) && TableRound(true) && ok;
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
    return ok ? 0 : 1;
}
