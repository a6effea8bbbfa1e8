// The resource server: byte ranges as block downloads ask for them, only regular files of
// its folder, silent and trickling connections beside a new GET, and a huge file streamed
// to slow readers without holding it in memory.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>
#include <nlohmann/json.hpp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Loopback.h"
#include "engine/Paths.h"
#include "server/res/ResServer.h"
#include "server/res/ResourceSite.h"

namespace resserver {
namespace {

using gameserver::testing::Connect;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Reads `bytes` bytes (or until the connection ends or the read bound runs out).
size_t ReadSome(int fd, size_t bytes) {
    std::vector<char> buf(16 * 1024);
    size_t got = 0;
    while (got < bytes) {
        ssize_t n = recv(fd, buf.data(), std::min(buf.size(), bytes - got), 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// This process's resident memory, in kilobytes.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class ResServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);
        root_ = engine::Paths::PersistentDataDir() /
                ("res." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bundles");
        std::ofstream(root_ / "bundles" / "digits.bin") << "0123456789";
        std::ofstream(root_ / "Version.json") << R"({"v":1})";
        std::ofstream(root_ / ".hidden") << "secret";
        std::ofstream(root_.parent_path() / "outside.txt") << "outside";
        fs::create_symlink(root_.parent_path() / "outside.txt", root_ / "out-link");
        mkfifo((root_ / "pipe").c_str(), 0644);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(root_);
    }
    void Start(ResServer::Options options = {}) {
        server_ = std::make_unique<ResServer>(root_, options);
        ASSERT_TRUE(server_->Start(0));
    }

    fs::path root_;
    std::unique_ptr<ResServer> server_;
};

TEST_F(ResServerTest, SingleRangesWholeFilesAndOnlyTheFolderRegularFiles) {
    Start();
    httplib::Client client("127.0.0.1", server_->Port());
    struct Case {
        const char* range;
        int status;
        const char* body;
        const char* contentRange;
    };
    const Case cases[] = {
        {nullptr, 200, "0123456789", nullptr},
        {"bytes=2-4", 206, "234", "bytes 2-4/10"},
        {"bytes=7-", 206, "789", "bytes 7-9/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},
        {"bytes=5-100", 206, "56789", "bytes 5-9/10"},
        {"bytes=0-0", 206, "0", "bytes 0-0/10"},
        {"bytes=10-", 416, "", "bytes */10"},
        {"bytes=-0", 416, "", "bytes */10"},
        {"bytes=1-2,4-5", 200, "0123456789", nullptr},  // several ranges: the whole file
        {"bytes=4-2", 200, "0123456789", nullptr},
        {"bytes=x-", 200, "0123456789", nullptr},
        {"lines=1-2", 200, "0123456789", nullptr},
    };
    for (const auto& c : cases) {
        httplib::Headers headers;
        if (c.range) headers.emplace("Range", c.range);
        auto res = client.Get("/bundles/digits.bin?v=3", headers);
        ASSERT_TRUE(res) << (c.range ? c.range : "none");
        EXPECT_EQ(res->status, c.status) << (c.range ? c.range : "none");
        EXPECT_EQ(res->body, c.body) << (c.range ? c.range : "none");
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange ? c.contentRange : "")
            << (c.range ? c.range : "none");
        EXPECT_EQ(res->get_header_value("Accept-Ranges"), "bytes");
    }
    auto head = client.Head("/Version.json");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "7");
    EXPECT_EQ(head->get_header_value("Content-Type"), "application/json");
    EXPECT_TRUE(head->body.empty());
    EXPECT_EQ(client.Get("/%62undles/digits.bin")->body, "0123456789");  // escapes are decoded
    for (const char* refused : {"/.hidden", "/out-link", "/pipe", "/../outside.txt", "/bundles/%2e%2e/%2e%2e/outside.txt",
                                "/bundles", "/nothing", "/bad%zzescape", "/bad%"}) {
        auto res = client.Get(refused);
        ASSERT_TRUE(res) << refused;
        EXPECT_EQ(res->status, 404) << refused;
    }
    auto post = client.Post("/Version.json", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 404);
}

// A folder of the web root traded for a link to a folder outside, over and over while its
// file is asked for, never serves the outside file; links that stay inside serve.
TEST_F(ResServerTest, AFolderSwappedForALinkMidRequestNeverLeadsOut) {
    const fs::path outside = root_.parent_path() / "res.swap-outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "file.txt") << "outside";
    fs::create_directories(root_ / "pub");
    std::ofstream(root_ / "pub" / "file.txt") << "inside";
    fs::create_directory_symlink(outside, root_ / "swap");
    fs::create_symlink("bundles/digits.bin", root_ / "relative-link");
    fs::create_symlink(root_ / "bundles" / "digits.bin", root_ / "absolute-link");
    fs::create_directory_symlink("bundles", root_ / "folder-link");
    Start();
    httplib::Client client("127.0.0.1", server_->Port());
    for (const char* link : {"/relative-link", "/absolute-link", "/folder-link/digits.bin"}) {
        auto res = client.Get(link);
        ASSERT_TRUE(res) << link;
        EXPECT_EQ(res->status, 200) << link;
        EXPECT_EQ(res->body, "0123456789") << link;
    }

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string a = (root_ / "pub").string(), b = (root_ / "swap").string();
        for (long i = 0; i < 5'000'000 && !stop; ++i)
            if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    });
    int inside = 0, leaked = 0, refused = 0;
    const auto until = Clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 3000 && Clock::now() < until; ++i) {
        auto res = client.Get("/pub/file.txt");
        ASSERT_TRUE(res);
        if (res->body == "outside") ++leaked;
        else if (res->status == 200 && res->body == "inside") ++inside;
        else ++refused;
    }
    stop = true;
    swapper.join();
    if (swaps % 2 == 1) {
        ASSERT_EQ(renameat2(AT_FDCWD, (root_ / "pub").c_str(), AT_FDCWD, (root_ / "swap").c_str(), RENAME_EXCHANGE), 0);
    }
    std::printf("folder swapped %ld times: %d answers from inside, %d refused, %d from outside\n", swaps.load(), inside,
                refused, leaked);
    EXPECT_EQ(leaked, 0);
    EXPECT_EQ(client.Get("/pub/file.txt")->body, "inside");
    fs::remove_all(outside);
}

// A thousand connections that stay silent or send a header a byte at a time do not delay a
// new client's GET.
TEST_F(ResServerTest, SilentAndTricklingConnectionsDoNotDelayANewGet) {
    constexpr int kSilent = 800, kTrickling = 200;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 2 * (kSilent + kTrickling) + 256) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2 * (kSilent + kTrickling) + 256);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ASSERT_GE(limit.rlim_cur, static_cast<rlim_t>(2 * (kSilent + kTrickling) + 256)) << "needs more open files";
    Start();
    std::vector<int> fds;
    for (int i = 0; i < kSilent + kTrickling; ++i) {
        int fd = Connect(server_->Port(), 10);
        ASSERT_GE(fd, 0) << i;
        fds.push_back(fd);
    }
    const std::string header = "GET /Version.json HTTP/1.1\r\nHost: x\r\n";
    for (size_t b = 0; b < 3; ++b)
        for (int i = kSilent; i < kSilent + kTrickling; ++i) send(fds[i], header.data() + b, 1, MSG_NOSIGNAL);
    std::vector<int64_t> times;
    for (int i = 0; i < 5; ++i) {
        httplib::Client fresh("127.0.0.1", server_->Port());
        auto start = Clock::now();
        auto res = fresh.Get("/Version.json");
        times.push_back(MsSince(start));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    std::sort(times.begin(), times.end());
    EXPECT_LT(times[times.size() / 2], 100) << "slowest " << times.back() << " ms";
    std::printf("res server: new GET beside %d silent and %d trickling connections: median %lld ms, slowest %lld ms\n",
                kSilent, kTrickling, static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(times.back()));
    for (int fd : fds) close(fd);
}

// With the table full of connections each inside an unfinished header, a download gets in (a
// client that tries again on a new connection, as the hot update does) in place of one of
// them, once its request began the slow-request limit ago.
TEST_F(ResServerTest, ADownloadGetsThroughATableFullOfTricklingHeaders) {
    ResServer::Options options;
    options.http.maxConnections = 16;
    options.http.slowRequestMs = 300;
    Start(options);
    std::vector<int> fds;
    for (int i = 0; i < 16; ++i) {
        int fd = Connect(server_->Port(), 5);
        ASSERT_GE(fd, 0) << i;
        send(fd, "GET /Version.json HTTP/1.1\r\n", 28, MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    std::string body;
    const auto until = Clock::now() + std::chrono::seconds(3);
    do {
        httplib::Client fresh("127.0.0.1", server_->Port());
        fresh.set_connection_timeout(1, 0);
        fresh.set_read_timeout(1, 0);
        if (auto res = fresh.Get("/bundles/digits.bin"); res && res->status == 200) body = res->body;
    } while (body.empty() && Clock::now() < until);
    EXPECT_EQ(body, "0123456789");
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back({fd, POLLIN, 0});
    EXPECT_GT(poll(polled.data(), polled.size(), 2000), 0) << "a header begun gave way";
    for (int fd : fds) close(fd);
}

// A 1 GB file to four readers that read slowly: each connection holds one chunk, never the
// file, and each reader gets its bytes in order.
TEST_F(ResServerTest, AHugeFileStreamsToSlowReadersInLittleMemory) {
    constexpr off_t kSize = off_t{1} << 30;
    {
        int fd = ::open((root_ / "huge.rpk").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, kSize), 0);  // sparse: no disk is used
        ASSERT_EQ(pwrite(fd, "END", 3, kSize - 3), 3);
        ::close(fd);
    }
    Start();
    const long before = ResidentKb();
    std::vector<int> readers;
    const std::string get = "GET /huge.rpk HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 4; ++i) {
        int fd = Connect(server_->Port(), 10, 64 * 1024);
        ASSERT_GE(fd, 0);
        send(fd, get.data(), get.size(), MSG_NOSIGNAL);
        readers.push_back(fd);
    }
    // Each reads a little now and then: the server's writes wait on them.
    long peak = before;
    for (int round = 0; round < 8; ++round)
        for (int fd : readers) {
            EXPECT_EQ(ReadSome(fd, 256 * 1024), 256u * 1024);
            peak = std::max(peak, ResidentKb());
        }
    EXPECT_LT(peak - before, 50 * 1024) << "resident memory grew by " << (peak - before) << " kB";
    std::printf("res server: 1 GB file to 4 slow readers: resident memory %ld kB before, %ld kB at most (+%ld kB)\n",
                before, peak, peak - before);
    // One reader takes the last bytes by range on a connection of its own.
    httplib::Client client("127.0.0.1", server_->Port());
    auto tail = client.Get("/huge.rpk", {{"Range", "bytes=-3"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, "END");
    EXPECT_EQ(tail->get_header_value("Content-Range"), "bytes 1073741821-1073741823/1073741824");
    for (int fd : readers) close(fd);
    // A stop with readers still attached ends at once.
    auto start = Clock::now();
    server_->Stop();
    EXPECT_LT(MsSince(start), 1000);
}

// The injected faults of a CDN fall on block requests (a range past byte 0); an HTTP error
// on every request.
TEST_F(ResServerTest, InjectedFaultsFallOnBlockRequests) {
    gameserver::FileFaults faults;
    std::mutex lock;
    ResServer::Options o;
    o.faults = [&] {
        std::lock_guard l(lock);
        return faults;
    };
    Start(o);
    httplib::Client client("127.0.0.1", server_->Port());
    auto get = [&](const char* range) {
        httplib::Headers headers;
        if (range) headers.emplace("Range", range);
        return client.Get("/bundles/digits.bin", headers);
    };
    struct Case {
        const char* fault;
        const char* range;
        int status;  // 0: the transfer fails
        const char* body;
    };
    const Case cases[] = {
        {"http=503", "bytes=0-3", 503, nullptr},
        {"ignore-range", "bytes=2-4", 200, "0123456789"},
        {"ignore-range", "bytes=0-3", 206, "0123"},  // a header load is left alone
        {"corrupt", "bytes=2-5", 206, "23\x6e" "5"},  // the middle byte, '4' ^ 0x5A
        {"corrupt", nullptr, 200, "0123456789"},
        {"reset=2", "bytes=2-9", 0, nullptr},
        {"throttle=10", "bytes=6-9", 206, "6789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        {
            std::lock_guard l(lock);
            faults = {};
            ASSERT_TRUE(gameserver::ParseFileFault(c.fault, faults));
        }
        auto start = Clock::now();
        auto res = get(c.range);
        if (c.status == 0) {
            EXPECT_FALSE(res && res->status == 206 && res->body.size() == 8);
            continue;
        }
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.body) {
            EXPECT_EQ(res->body, c.body);
        }
        if (std::string(c.fault).rfind("throttle", 0) == 0) {
            EXPECT_GE(MsSince(start), 250);  // a byte a tenth of a second
        }
    }
    for (const char* bad : {"http=200", "reset", "stall=x", "throttle=0", "fast", "corrupt=1"}) {
        gameserver::FileFaults f;
        EXPECT_FALSE(gameserver::ParseFileFault(bad, f)) << bad;
    }
    // A stalled block sends its first bytes and then nothing; the stop ends it at once.
    {
        std::lock_guard l(lock);
        faults = {};
        faults.stallAfter = 3;
    }
    int fd = Connect(server_->Port(), 10);
    const std::string req = "GET /bundles/digits.bin HTTP/1.1\r\nHost: x\r\nRange: bytes=1-9\r\n\r\n";
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[512];
    pollfd p{fd, POLLIN, 0};
    while (got.find("\r\n\r\n123") == std::string::npos && poll(&p, 1, 2000) == 1) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_NE(got.find("\r\n\r\n123"), std::string::npos) << got;
    EXPECT_EQ(poll(&p, 1, 300), 0) << "more bytes after the stall point";
    auto stop = Clock::now();
    server_->Stop();
    EXPECT_LT(MsSince(stop), 1000);
    close(fd);
}

// The hot update's answers: the resource addresses of command 21 with the newest pack's
// header digest, other commands refused, and the resource list from the published versions.
TEST_F(ResServerTest, ResourceSiteNamesItsServersAndTheNewestPublishedVersion) {
    const fs::path published = root_ / "published";
    auto publish = [&](int v, const std::string& json) {
        fs::create_directories(published / std::to_string(v));
        std::ofstream(published / std::to_string(v) / "version.json") << json;
    };
    ResourceSite::Options o;
    o.published = published;
    o.settings.announceTexts = "公告";
    ResourceSite site(o);
    auto list = [&](std::string_view query) { return nlohmann::json::parse(site.AnswerResList(query).body); };
    // Nothing published: the client's own version is the newest.
    EXPECT_EQ(list("lang=LANG_ZH_HANS&version=7&phone=Android")["version"], 7);
    publish(2, R"({"version":2,"relative_path":"2/res.rpk","updateType":0,"headerDigest":"d2"})");
    publish(10, R"({"version":10,"relative_path":"10/res.rpk","updateType":2,"headerDigest":"d10"})");
    publish(11, R"({"version":11,"relative_path":"../etc/passwd","headerDigest":"x"})");  // refused
    publish(12, R"({"version":13,"relative_path":"12/res.rpk"})");                       // number differs
    fs::create_directories(published / "13");                                           // unfinished
    auto newest = list("version=2");
    EXPECT_EQ(newest["version"], 10);
    EXPECT_EQ(newest["relative_path"], "10/res.rpk");
    EXPECT_EQ(newest["updateType"], 2);
    EXPECT_EQ(newest["headerDigest"], "d10");
    EXPECT_TRUE(newest["forceUpdateResPackageUrl"].is_null());

    ASSERT_TRUE(site.Start(4321));
    auto reply = site.AnswerJson(R"({"cmd":21,"data":{}})");
    EXPECT_EQ(reply.status, 200);
    auto vo = nlohmann::json::parse(reply.body)["outVO"];
    EXPECT_EQ(vo["resourceClientGameAddress"], "http://127.0.0.1:4321/");
    const std::string port = std::to_string(site.CdnPort());
    EXPECT_EQ(vo["resourceCdnAddress"], "http://127.0.0.2:" + port + ";http://127.0.0.3:" + port);
    EXPECT_EQ(vo["resourceHeaderDigest"], "d10");
    EXPECT_EQ(vo["announceTexts"], "公告");
    for (const char* refused : {R"({"cmd":2000,"data":{}})", R"({"data":{}})", "not json"})
        EXPECT_EQ(site.AnswerJson(refused).status, 400) << refused;
    // The CDNs serve the published files on both hosts, one port.
    for (const char* host : {"127.0.0.2", "127.0.0.3"}) {
        httplib::Client cdn(host, site.CdnPort());
        auto res = cdn.Get("/10/version.json");
        ASSERT_TRUE(res) << host;
        EXPECT_EQ(res->status, 200) << host;
    }
    site.SetFaults(0, gameserver::FileFaults{503});
    EXPECT_EQ(httplib::Client("127.0.0.2", site.CdnPort()).Get("/10/version.json")->status, 503);
    EXPECT_EQ(httplib::Client("127.0.0.3", site.CdnPort()).Get("/10/version.json")->status, 200);
}

}  // namespace
}  // namespace resserver
