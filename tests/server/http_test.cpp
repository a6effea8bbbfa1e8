// The HTTP layer: thousands of idle connections beside a client that is answered at once,
// time limits on a connection's every phase, the connection cap, requests whose length can
// be read two ways, requests in a row on one connection, players served beside each other,
// and an orderly stop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <cstdio>
#include <chrono>
#include <thread>
#include <vector>

#include "Loopback.h"
#include "ServerFixture.h"

namespace gameserver::testing {
namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Raises this process's open-file limit to at least `files` (within the hard limit).
bool EnsureFiles(rlim_t files) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= files) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < files) return false;
    limit.rlim_cur = files;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

void Send(int fd, const std::string& text) { send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// What the server sends until it closes the connection (or the read bound runs out).
std::string ReadToClose(int fd, bool* closed = nullptr) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) text.append(buf, static_cast<size_t>(n));
    if (closed) *closed = n == 0 || (n < 0 && errno == ECONNRESET);
    return text;
}

// A whole game request of `session` carrying `body` (by default a player-info request).
std::string GameRequest(const std::string& session, const std::string& body = Frame(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo())) {
    return "POST /food HTTP/1.1\r\nHost: x\r\nsessionId: " + session + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

class HttpTest : public ServerFixture {};

TEST_F(HttpTest, ThousandIdleConnectionsDoNotDelayANewClient) {
    constexpr int kIdle = 1000, kTrickling = 200;
    ASSERT_TRUE(EnsureFiles(2 * (kIdle + kTrickling) + 256)) << "needs more open files than the hard limit allows";
    std::vector<int> fds;
    for (int i = 0; i < kIdle + kTrickling; ++i) {
        int fd = Connect(http_->Port());
        ASSERT_GE(fd, 0) << i;
        if (i >= kIdle) Send(fd, "P");  // a header begun and never finished
        fds.push_back(fd);
    }
    std::string s = Login("newcomer");
    auto start = Clock::now();
    Reply r = Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s);
    EXPECT_LT(MsSince(start), 100);
    EXPECT_EQ(r.cmd, PBNS::PLAYER_INFO);
    // A new connection too.
    httplib::Client fresh("127.0.0.1", http_->Port());
    start = Clock::now();
    auto res = fresh.Post("/food", {{"sessionId", s}}, Frame(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo()),
                          "application/x-www-form-urlencoded");
    EXPECT_LT(MsSince(start), 100);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    for (int fd : fds) close(fd);
}

class HttpTimeoutTest : public ServerFixture {
    void ConfigureHttp(HttpOptions& options) override {
        options.idleTimeoutMs = 150;
        options.headerTimeoutMs = 150;
        options.bodyTimeoutMs = 150;
        options.maxConnections = 20;
    }
};

// A connection that stays silent, stops inside its header or inside its body is closed at
// the phase's time limit; a whole request on it still gets its answer first.
TEST_F(HttpTimeoutTest, EveryPhaseHasATimeLimit) {
    std::string s = Login("patient");
    std::string whole = GameRequest(s);
    struct Case {
        const char* what;
        std::string sent;
        bool answered;
    };
    const Case cases[] = {
        {"silent", "", false},
        {"header cut short", "POST /food HTTP/1.1\r\nHost: x\r\n", false},
        {"body cut short", "POST /food HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc", false},
        {"idle after an answer", whole, true},
    };
    for (const auto& c : cases) {
        int fd = Connect(http_->Port());
        ASSERT_GE(fd, 0);
        auto start = Clock::now();
        Send(fd, c.sent);
        bool closed = false;
        std::string got = ReadToClose(fd, &closed);
        close(fd);
        EXPECT_TRUE(closed) << c.what;
        EXPECT_LT(MsSince(start), 3000) << c.what;
        EXPECT_EQ(got.starts_with("HTTP/1.1 200"), c.answered) << c.what << ": " << got;
    }
}

// A table of 16 connections with the usual time limits.
class HttpCapTest : public ServerFixture {
    void ConfigureHttp(HttpOptions& options) override { options.maxConnections = 16; }

protected:
    // Whether the server closed `fd` (within `waitMs`), leaving nothing to read.
    static bool ClosedByServer(int fd, int waitMs) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return false;
        char c;
        return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
    }
    // Waits (two seconds at most) until the table holds `open` connections, `idle` of them
    // waiting between requests.
    bool TableHolds(size_t open, size_t idle) {
        const auto until = Clock::now() + std::chrono::seconds(2);
        while ((http_->Connections() != open || http_->IdleConnections() != idle) && Clock::now() < until)
            std::this_thread::yield();
        return http_->Connections() == open && http_->IdleConnections() == idle;
    }
    // A connection on which a PLAYER_INFO of `session` was answered, kept open (its answer
    // read whole), or -1. Tried again on a new connection while the table has no room (for
    // up to two seconds), as a phone's heartbeat after it reconnected.
    int Answered(const std::string& session) {
        return Answered(session, Frame(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo()), nullptr);
    }
    // The same for any game request `body`; `answer` receives the answer's body.
    int Answered(const std::string& session, const std::string& body, std::string* answer) {
        const std::string request = GameRequest(session, body);
        const auto until = Clock::now() + std::chrono::seconds(2);
        do {
            int fd = Connect(http_->Port(), 2);
            if (fd < 0) continue;
            Send(fd, request);
            std::string got;
            char buf[4096];
            size_t end = std::string::npos, length = 0;
            for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) {
                got.append(buf, static_cast<size_t>(n));
                if (end == std::string::npos && (end = got.find("\r\n\r\n")) != std::string::npos) {
                    const size_t at = got.find("Content-Length: ");
                    length = at < end ? std::stoul(got.substr(at + 16)) : 0;
                }
                if (end != std::string::npos && got.size() >= end + 4 + length) break;
            }
            if (got.starts_with("HTTP/1.1 200") && end != std::string::npos && got.size() >= end + 4 + length) {
                if (answer) *answer = got.substr(end + 4, length);
                return fd;
            }
            close(fd);
        } while (Clock::now() < until);
        return -1;
    }
};

// A full table takes a newcomer in place of the oldest connection waiting between requests:
// first those that never sent a byte, in the order they came, then the one waiting longest
// since its answer; with every connection inside a request the newcomer is closed at once.
TEST_F(HttpCapTest, AFullTableGivesWayToANewcomerOldestSilentConnectionFirst) {
    const std::string player = Login("player");
    client_.reset();
    ASSERT_TRUE(TableHolds(0, 0));
    std::vector<int> answered{Answered(player)}, silent;
    for (int i = 0; i < 15; ++i) silent.push_back(Connect(http_->Port(), 5));
    for (int fd : silent) ASSERT_GE(fd, 0);
    ASSERT_GE(answered[0], 0);
    ASSERT_TRUE(TableHolds(16, 16));

    for (size_t i = 0; i < 3; ++i) {
        answered.push_back(Answered(player));
        ASSERT_GE(answered.back(), 0) << i;
        EXPECT_TRUE(ClosedByServer(silent[i], 2000)) << i;
    }
    EXPECT_FALSE(ClosedByServer(silent[3], 0));
    EXPECT_FALSE(ClosedByServer(answered[0], 0));

    // Only answered connections: the one idle longest gives way.
    for (size_t i = 3; i < silent.size(); ++i) close(silent[i]);
    ASSERT_TRUE(TableHolds(4, 4));
    for (int i = 0; i < 12; ++i) {
        answered.push_back(Answered(player));
        ASSERT_GE(answered.back(), 0) << i;
    }
    ASSERT_TRUE(TableHolds(16, 16));
    const int newcomer = Answered(player);
    EXPECT_GE(newcomer, 0);
    EXPECT_TRUE(ClosedByServer(answered[0], 2000));
    EXPECT_FALSE(ClosedByServer(answered[1], 0));
    close(newcomer);
    for (int fd : answered) close(fd);

    // A table of connections inside their headers: the newcomer is closed at once.
    ASSERT_TRUE(TableHolds(0, 0));
    std::vector<int> reading;
    for (int i = 0; i < 16; ++i) {
        int fd = Connect(http_->Port(), 5);
        ASSERT_GE(fd, 0);
        Send(fd, "POST /food HTTP/1.1\r\n");
        reading.push_back(fd);
    }
    ASSERT_TRUE(TableHolds(16, 0));
    int extra = Connect(http_->Port(), 2);
    ASSERT_GE(extra, 0);
    auto start = Clock::now();
    EXPECT_TRUE(ClosedByServer(extra, 1000));
    EXPECT_LT(MsSince(start), 500);  // not left to its idle time-out
    close(extra);
    for (int fd : reading) EXPECT_FALSE(ClosedByServer(fd, 0));
    for (int fd : reading) close(fd);
}

// One process that keeps the table full of silent sockets, opening new ones as fast as it
// can (at most `limit` in all), keeping every one the server keeps.
class SocketFlood {
public:
    SocketFlood(int port, int limit) : thread_([this, port, limit] {
        std::vector<int> fds;
        while (!stop_ && opened_ < limit) {
            int fd = Connect(port, 1);
            if (fd >= 0) {
                fds.push_back(fd);
                ++opened_;
            }
            if (fds.size() < 64) continue;
            std::erase_if(fds, [](int held) {
                pollfd p{held, POLLIN, 0};
                if (poll(&p, 1, 0) <= 0) return false;
                close(held);  // closed by the server
                return true;
            });
        }
        for (int fd : fds) close(fd);
    }) {}
    ~SocketFlood() { Stop(); }
    // Waits (five seconds at most) until `count` sockets were opened.
    bool Opened(int count) const {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (opened_ < count && Clock::now() < until) std::this_thread::yield();
        return opened_ >= count;
    }
    int Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return opened_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread thread_;
};

// A flood of silent sockets does not keep a player out: each heartbeat on a fresh
// connection is answered.
TEST_F(HttpCapTest, APlayersHeartbeatGetsThroughWhileAnAttackerRefillsTheTable) {
    ASSERT_TRUE(EnsureFiles(4096)) << "needs more open files than the hard limit allows";
    const std::string player = Login("player");
    SocketFlood flood(http_->Port(), 200'000);
    EXPECT_TRUE(flood.Opened(64));
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        const int fd = Answered(player);
        answered += fd >= 0 ? 1 : 0;
        if (fd >= 0) close(fd);
    }
    const int opened = flood.Stop();
    EXPECT_EQ(answered, 20);
    std::printf("%d silent sockets opened beside 20 heartbeats, %d answered\n", opened, answered);
}

// Players gaining gold on fresh connections beside a flood of newcomers: a connection the
// table gives up never has its request run, so every gain booked was answered (a player who
// sends again after a lost answer is not paid twice).
TEST_F(HttpCapTest, UnderAFloodOfNewcomersEveryBookedGainWasAnswered) {
    ASSERT_TRUE(EnsureFiles(4096)) << "needs more open files than the hard limit allows";
    constexpr int kPlayers = 4, kGains = 40;
    std::vector<std::string> players;
    for (int i = 0; i < kPlayers; ++i) players.push_back(Login("gainer" + std::to_string(i)));
    PBNS::C2SPlayerEdit gain;
    gain.set_edittype(7);
    gain.set_valuestring("1_1");
    const std::string body = Frame(PBNS::PLAYER_EDIT, gain);
    SocketFlood flood(http_->Port(), 200'000);
    ASSERT_TRUE(flood.Opened(64));
    std::vector<int> answered(kPlayers, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i)
        threads.emplace_back([&, i] {
            for (int g = 0; g < kGains; ++g) {
                std::string answer;
                const int fd = Answered(players[i], body, &answer);
                if (fd < 0) continue;
                close(fd);
                auto head = ReadHead(answer);
                if (head && head->cmd == PBNS::PLAYER_EDIT) ++answered[i];
            }
        });
    for (auto& t : threads) t.join();
    const int opened = flood.Stop();
    int booked = 0, total = 0;
    for (int i = 0; i < kPlayers; ++i) {
        const int gold = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), players[i]).playerinfo().gold();
        EXPECT_EQ(gold, answered[i]) << "player " << i;
        booked += gold;
        total += answered[i];
    }
    EXPECT_GT(total, kPlayers * kGains / 2);
    std::printf("%d sockets flooded beside %d gains: %d answered, %d booked\n", opened, kPlayers * kGains, total, booked);
}

// A table of 16 where a request that has taken 300 ms to arrive may give way.
class HttpSlowRequestTest : public HttpCapTest {
    void ConfigureHttp(HttpOptions& options) override {
        options.maxConnections = 16;
        options.slowRequestMs = 300;
    }
};

// A table full of sockets each inside an unfinished header lets a player's heartbeat in, in
// place of the socket whose request began first; a request sent in pieces at an honest pace
// beside them, for longer than that socket's, is still answered.
TEST_F(HttpSlowRequestTest, SocketsTricklingTheirHeadersGiveWayOldestFirst) {
    const std::string player = Login("player");
    client_.reset();
    ASSERT_TRUE(TableHolds(0, 0));
    std::vector<int> tricklers;
    for (size_t i = 0; i < 15; ++i) {
        int fd = Connect(http_->Port(), 5);
        ASSERT_GE(fd, 0);
        Send(fd, "POST /food HTTP/1.1\r\nHost: x\r\n");
        tricklers.push_back(fd);
        ASSERT_TRUE(TableHolds(i + 1, 0));  // its request has begun: the next one's begins later
    }
    const std::string request = GameRequest(player);
    const int honest = Connect(http_->Port(), 5);
    ASSERT_GE(honest, 0);
    Send(honest, request.substr(0, 20));
    ASSERT_TRUE(TableHolds(16, 0));

    // In only once the first trickler's request began 300 ms ago, and the honest one's soon after.
    const int heartbeat = Answered(player);
    EXPECT_GE(heartbeat, 0);
    EXPECT_TRUE(ClosedByServer(tricklers[0], 2000));
    EXPECT_FALSE(ClosedByServer(tricklers[1], 0));
    for (int fd : tricklers) Send(fd, "x");  // one more byte of each header
    Send(honest, request.substr(20, 20));
    Send(honest, request.substr(40));
    std::string got;
    char buf[4096];
    for (ssize_t n; got.find("\r\n\r\n") == std::string::npos && (n = recv(honest, buf, sizeof buf, 0)) > 0;)
        got.append(buf, static_cast<size_t>(n));
    EXPECT_TRUE(got.starts_with("HTTP/1.1 200")) << got;
    close(honest);
    if (heartbeat >= 0) close(heartbeat);
    for (int fd : tricklers) close(fd);
}

// A body length that two readers could take two ways is refused before any body is read.
TEST_F(HttpTest, AmbiguousContentLengthIsRefused) {
    const char* cases[] = {
        "Content-Length: 5\r\nContent-Length: 5\r\n",
        "Content-Length: 5\r\nContent-Length: 6\r\n",
        "Content-Length: 5, 5\r\n",
        "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
        "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n",
        "Content-Length: -5\r\n",
    };
    for (const char* lengths : cases) {
        int fd = Connect(http_->Port());
        ASSERT_GE(fd, 0);
        Send(fd, std::string("POST /food HTTP/1.1\r\nHost: x\r\n") + lengths + "\r\nhello");
        std::string got = ReadToClose(fd);
        close(fd);
        EXPECT_TRUE(got.starts_with("HTTP/1.1 400")) << lengths << ": " << got;
    }
    EXPECT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), Login("after")).cmd, PBNS::PLAYER_INFO);
}

// One answer read off a raw connection: its status line and headers, and its body by its
// Content-Length; empty when none came whole.
struct RawAnswer {
    std::string head, body;
};
RawAnswer ReadAnswer(int fd, std::string& pending) {
    char buf[4096];
    for (;;) {
        const size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            RawAnswer a{pending.substr(0, end + 4), {}};
            size_t length = 0;
            if (size_t at = a.head.find("Content-Length: "); at != std::string::npos)
                length = std::stoul(a.head.substr(at + 16));
            while (pending.size() < end + 4 + length) {
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0) return {};
                pending.append(buf, static_cast<size_t>(n));
            }
            a.body = pending.substr(end + 4, length);
            pending.erase(0, end + 4 + length);
            return a;
        }
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return {};
        pending.append(buf, static_cast<size_t>(n));
    }
}

// Requests one after another on one kept-alive connection, in the shapes a client may send
// them (whole, header and body apart, two in one write, then requests the game does not
// take): each is answered as it would be on a connection of its own, in order.
TEST_F(HttpTest, RequestsInARowOnOneConnectionAreEachAnswered) {
    const std::string session = Login("row");
    const std::string body = Frame(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo());
    const std::string head = "POST /food HTTP/1.1\r\nHost: x\r\nsessionId: " + session +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    int fd = Connect(http_->Port());
    ASSERT_GE(fd, 0);
    std::string pending;
    auto expectGame = [&](const char* what) {
        RawAnswer a = ReadAnswer(fd, pending);
        EXPECT_TRUE(a.head.starts_with("HTTP/1.1 200")) << what << ": " << a.head;
        auto got = ReadHead(a.body);
        EXPECT_TRUE(got && got->cmd == PBNS::PLAYER_INFO) << what;
    };
    for (int i = 0; i < 3; ++i) {
        Send(fd, head + body);
        expectGame("whole");
        Send(fd, head);
        Send(fd, body);
        expectGame("header and body apart");
        Send(fd, head + body + head + body);
        expectGame("first of two");
        expectGame("second of two");
    }
    Send(fd, "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(ReadAnswer(fd, pending).head.starts_with("HTTP/1.1 404"));
    close(fd);

    fd = Connect(http_->Port());
    ASSERT_GE(fd, 0);
    pending.clear();
    Send(fd, head + body);
    expectGame("before the refusal");
    Send(fd, "POST /food HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello");
    EXPECT_TRUE(ReadAnswer(fd, pending).head.starts_with("HTTP/1.1 400"));
    close(fd);
}

class HttpParallelTest : public ServerFixture {
    void Configure(ServiceOptions& options) override { options.busyTimeoutMs = 10'000; }
};

// While one player's save waits for another program's lock on the file, another player is
// answered; once the lock is gone the save lands.
TEST_F(HttpParallelTest, PlayersAreServedBesideEachOther) {
    std::string waiting = Login("waiting"), other = Login("other");
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile_.c_str(), &outside), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> saved{false};
    int savedCmd = 0;
    std::thread saver([&] {
        httplib::Client client("127.0.0.1", http_->Port());
        client.set_read_timeout(30, 0);
        PBNS::C2SPlayerDataSave req;
        req.set_datakey("k");
        req.set_datavalue("v");
        auto res = client.Post("/food", {{"sessionId", waiting}}, Frame(PBNS::PLAYER_DATA_SAVE, req),
                               "application/x-www-form-urlencoded");
        if (res) savedCmd = ReadHead(res->body) ? ReadHead(res->body)->cmd : 0;
        saved = true;
    });
    PBNS::C2SPlayerDataGet get;
    get.set_datakey("k");
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        EXPECT_EQ(Call(PBNS::PLAYER_DATA_GET, get, other).cmd, PBNS::PLAYER_DATA_GET);
        EXPECT_LT(MsSince(start), 100);
    }
    EXPECT_FALSE(saved.load());
    ASSERT_EQ(sqlite3_exec(outside, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    saver.join();
    sqlite3_close(outside);
    EXPECT_EQ(savedCmd, PBNS::PLAYER_DATA_SAVE);
    EXPECT_EQ(Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, get, waiting).datavalue(), "v");
}

// One player's flood: `connections` kept-alive clients sending the largest key read the
// server takes, until `stop` or a bound of requests each.
struct Flood {
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;

    static std::string MaxRead() {
        PBNS::C2SPlayerDataGet get;
        for (int k = 0; k < 512; ++k) get.add_datakeys("flood-key-" + std::to_string(k) + std::string(100, 'x'));
        return Frame(PBNS::PLAYER_DATA_GET, get);
    }

    Flood(int port, const std::string& session, int connections, int perConnection = 400) {
        std::string body = MaxRead();
        for (int c = 0; c < connections; ++c)
            threads.emplace_back([this, port, session, body, perConnection] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_read_timeout(10, 0);
                for (int i = 0; i < perConnection && !stop; ++i) {
                    auto res = client.Post("/food", {{"sessionId", session}}, body, "application/x-www-form-urlencoded");
                    if (!res) break;
                    ++answered;
                }
            });
    }
    ~Flood() { End(); }
    // Until `count` answers came (ten seconds at most).
    void WaitForAnswers(int count) {
        auto until = Clock::now() + std::chrono::seconds(10);
        while (answered < count && Clock::now() < until) std::this_thread::yield();
    }
    void End() {
        stop = true;
        for (auto& t : threads) t.join();
        threads.clear();
    }
};

// While one player keeps 32 connections busy with the largest reads, another player is
// answered at once: the flood waits in its own player's queue and holds one worker.
TEST_F(HttpTest, OnePlayersFloodDoesNotStarveAnother) {
    std::string flooder = Login("flooder"), other = Login("bystander");
    Flood flood(http_->Port(), flooder, 32);
    // The flood is under way before the bystander asks.
    flood.WaitForAnswers(32);
    std::vector<int64_t> times;
    PBNS::C2SPlayerDataGet get;
    get.set_datakey("k");
    for (int i = 0; i < 7; ++i) {
        auto start = Clock::now();
        EXPECT_EQ(Call(PBNS::PLAYER_DATA_GET, get, other).cmd, PBNS::PLAYER_DATA_GET);
        times.push_back(MsSince(start));
    }
    int answeredDuring = flood.answered;
    flood.End();
    std::sort(times.begin(), times.end());
    // The median, so one scheduling hiccup of a loaded machine does not decide.
    EXPECT_LT(times[times.size() / 2], 100) << "slowest " << times.back() << " ms";
    EXPECT_GE(answeredDuring, 32);
    std::printf("flood: bystander median %lld ms, slowest %lld ms; flood answered %d\n",
                static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.back()), answeredDuring);
}

// Stopping under that flood: the queued requests are refused, the running ones answered,
// and the stop takes less than a second.
TEST_F(HttpTest, StopsWithinASecondUnderAFlood) {
    std::string flooder = Login("flooder");
    Flood flood(http_->Port(), flooder, 32);
    flood.WaitForAnswers(64);
    auto start = Clock::now();
    http_->Stop();
    int64_t took = MsSince(start);
    EXPECT_LT(took, 1000);
    flood.End();
    std::printf("stop under flood: %lld ms\n", static_cast<long long>(took));
}

TEST_F(HttpTest, StopsWithinASecondWhileClientsHoldIdleConnections) {
    std::string s = Login("lingering");
    ASSERT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).cmd, PBNS::PLAYER_INFO);  // a kept-alive connection
    std::vector<int> idle;
    for (int i = 0; i < 50; ++i) idle.push_back(Connect(http_->Port()));
    auto start = Clock::now();
    http_->Stop();
    EXPECT_LT(MsSince(start), 1000);
    for (int fd : idle) {
        bool closed = false;
        ReadToClose(fd, &closed);
        EXPECT_TRUE(closed);
        close(fd);
    }
}

}  // namespace
}  // namespace gameserver::testing
