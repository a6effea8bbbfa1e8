// The pairtable-server program: starts on a free port, prints it, answers a USER_LOGIN and
// stops on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "engine/DateTime.h"
#include "engine/FileIO.h"

namespace gameserver::testing {
namespace {

// Starts the program with `args`, its output `stream` (stdout or stderr) on the pipe whose
// read end lands in `*readEnd`, and the package folder `packageDir` when given.
pid_t Spawn(std::vector<std::string> args, int stream, int* readEnd, const char* packageDir = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], stream);
        close(fds[0]);
        close(fds[1]);
        if (packageDir) setenv("PAIRTABLE_PACKAGE_DIR", packageDir, 1);
        unsetenv("PAIRTABLE_PUBLISHER_SECRET");
        std::vector<char*> argv{const_cast<char*>(PAIRTABLE_SERVER_PROGRAM)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(PAIRTABLE_SERVER_PROGRAM, argv.data());
        _exit(127);
    }
    close(fds[1]);
    *readEnd = fds[0];
    return pid;
}

// Runs the program with `args` (and the package folder `packageDir` when given) to its end:
// its exit status (-1 when it did not exit), what it wrote on its error output in `*text`.
int RunToEnd(std::vector<std::string> args, std::string* text, const char* packageDir = nullptr) {
    int err = -1;
    pid_t pid = Spawn(std::move(args), STDERR_FILENO, &err, packageDir);
    if (pid < 0) return -1;
    char buf[512];
    for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;) text->append(buf, static_cast<size_t>(n));
    close(err);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A development server on a free port with the database `db`: its process, its output and
// the port it printed.
struct Running {
    pid_t pid = -1;
    FILE* stream = nullptr;
    int port = 0;
};
void StartDevServer(const std::string& db, Running* r) {
    int out = -1;
    r->pid = Spawn({"--port", "0", "--db", db, "--dev"}, STDOUT_FILENO, &out);
    ASSERT_GE(r->pid, 0);
    r->stream = fdopen(out, "r");
    ASSERT_NE(r->stream, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, r->stream), nullptr);  // blocks until the server is up
    ASSERT_EQ(std::sscanf(line, "pairtable-server listening on 127.0.0.1:%d", &r->port), 1) << line;
    ASSERT_GT(r->port, 0);
}

TEST(ServerProgramTest, StartsPrintsItsPortAnswersALoginAndStopsOnSigterm) {
    std::string db = (engine::Paths::PersistentDataDir() / "program.db").string();
    Running server;
    ASSERT_NO_FATAL_FAILURE(StartDevServer(db, &server));
    const pid_t pid = server.pid;
    FILE* const stream = server.stream;
    const int port = server.port;

    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);  // held open across the stop below
    // A user-name login (a development server) and a login with a token signed by the secret
    // the server made beside its database, readable by its owner only: the deployment file
    // ships none, and a token signed with the secret it once shipped logs nobody in.
    PBNS::C2SUserLogin byName;
    byName.set_username("program");
    const std::filesystem::path deployed =
        std::filesystem::path(PAIRTABLE_SERVER_PROGRAM).parent_path() / "deploy" / "publisher.json";
    EXPECT_EQ(engine::ReadFileText(deployed)->find("token_secret"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(SecretFileOf(db).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto publisher = LoadPublisherSettings(deployed, SecretFileOf(db), nullptr);
    ASSERT_TRUE(publisher);
    const std::string* secret = &publisher->secret;
    const int64_t now = engine::DateTime::UtcNow().ToUnixMilliseconds();
    PBNS::C2SUserLogin byToken;
    byToken.set_logintype(1);
    byToken.set_platformuserid("program");
    byToken.set_sdkloginkey(SignLoginToken(*secret, "program", now));
    PBNS::C2SUserLogin byShippedSecret = byToken;
    byShippedSecret.set_sdkloginkey(SignLoginToken("pairtable-local-publisher-secret", "program", now));
    auto refused = client.Post("/food", {{"sessionId", "2"}}, Frame(PBNS::USER_LOGIN, byShippedSecret),
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    auto refusedHead = ReadHead(refused->body);
    ASSERT_TRUE(refusedHead);
    EXPECT_NE(refusedHead->cmd, PBNS::USER_LOGIN);
    for (const auto* login : {&byName, &byToken}) {
        auto res = client.Post("/food", {{"sessionId", "2"}}, Frame(PBNS::USER_LOGIN, *login),
                               "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        auto head = ReadHead(res->body);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->cmd, PBNS::USER_LOGIN);
        PBNS::S2CUserLogin reply;
        ASSERT_TRUE(reply.ParseFromString(std::string(Body(res->body))));
        EXPECT_FALSE(reply.sessionid().empty());
    }

    // A silent connection beside the kept-alive one does not hold the stop up either.
    int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(silent);
    fclose(stream);
}

// SIGTERM while one player floods the server with the largest reads and others save: the
// program ends within a second, and every save it acknowledged is in the file.
TEST(ServerProgramTest, SigtermUnderAFloodEndsWithinASecondKeepingEveryAcknowledgedSave) {
    std::string db = (engine::Paths::PersistentDataDir() / "program-flood.db").string();
    std::filesystem::remove(db);
    Running server;
    ASSERT_NO_FATAL_FAILURE(StartDevServer(db, &server));
    const pid_t pid = server.pid;
    FILE* const stream = server.stream;
    const int port = server.port;

    auto login = [port](const std::string& name) {
        httplib::Client client("127.0.0.1", port);
        PBNS::C2SUserLogin req;
        req.set_username(name);
        auto res = client.Post("/food", {{"sessionId", "2"}}, Frame(PBNS::USER_LOGIN, req), "application/x-www-form-urlencoded");
        PBNS::S2CUserLogin reply;
        if (res && res->status == 200) reply.ParseFromString(std::string(Body(res->body)));
        return reply.sessionid();
    };
    std::string flooder = login("flooder");
    ASSERT_FALSE(flooder.empty());
    PBNS::C2SPlayerDataGet get;
    for (int k = 0; k < 512; ++k) get.add_datakeys("key-" + std::to_string(k));
    const std::string maxRead = Frame(PBNS::PLAYER_DATA_GET, get);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, saves{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < 32; ++c)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            for (int i = 0; i < 400 && !stop; ++i) {
                if (!client.Post("/food", {{"sessionId", flooder}}, maxRead, "application/x-www-form-urlencoded")) break;
                ++reads;
            }
        });
    // Savers: each value acknowledged (a PLAYER_DATA_SAVE reply) is noted.
    constexpr int kSavers = 4;
    std::vector<std::vector<std::string>> acknowledged(kSavers);
    std::vector<std::string> sessions;
    for (int i = 0; i < kSavers; ++i) sessions.push_back(login("saver" + std::to_string(i)));
    for (int i = 0; i < kSavers; ++i)
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            for (int n = 0; n < 2000 && !stop; ++n) {
                PBNS::C2SPlayerDataSave save;
                save.set_datakey("n" + std::to_string(n));
                save.set_datavalue(std::to_string(n));
                auto res = client.Post("/food", {{"sessionId", sessions[i]}}, Frame(PBNS::PLAYER_DATA_SAVE, save),
                                       "application/x-www-form-urlencoded");
                if (!res) break;
                auto head = ReadHead(res->body);
                if (head && head->cmd == PBNS::PLAYER_DATA_SAVE) {
                    acknowledged[i].push_back(save.datakey());
                    ++saves;
                }
            }
        });
    // Under way: reads answered and saves acknowledged (waited for ten seconds at most).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((reads < 64 || saves < 40) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    stop = true;
    for (auto& t : threads) t.join();
    fclose(stream);
    EXPECT_LT(took.count(), 1000);
    EXPECT_TRUE(WIFEXITED(status));

    // Every acknowledged save is in the file.
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &file), SQLITE_OK);
    size_t total = 0, found = 0;
    for (int i = 0; i < kSavers; ++i)
        for (const auto& key : acknowledged[i]) {
            ++total;
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(file,
                               "SELECT count(*) FROM kv JOIN sessions USING (uid) WHERE session_id = ?1 AND key = ?2",
                               -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, sessions[i].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1) ++found;
            sqlite3_finalize(stmt);
        }
    sqlite3_close(file);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(found, total);
    std::printf("SIGTERM under flood: exit after %lld ms; %d reads answered, %zu saves acknowledged, all on disk: %s\n",
                static_cast<long long>(took.count()), reads.load(), total, found == total ? "yes" : "no");
}

// A second server on a port in use stops before it makes or opens any file: no database, no
// secret, no published folder of its own; given the first one's database, it leaves its
// files as they were, and the first one goes on serving.
TEST(ServerProgramTest, ASecondServerOnATakenPortTouchesNoFile) {
    namespace fs = std::filesystem;
    const fs::path dir = engine::Paths::PersistentDataDir() / "taken-port";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "first.db").string();
    Running first;
    ASSERT_NO_FATAL_FAILURE(StartDevServer(db, &first));
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();
    const auto secret = engine::ReadFileText(SecretFileOf(db));
    ASSERT_TRUE(secret);
    for (const std::string& second : {(dir / "second.db").string(), db}) {
        std::string text;
        EXPECT_EQ(RunToEnd({"--port", std::to_string(first.port), "--db", second, "--published",
                            (dir / "published").string()},
                           &text),
                  1)
            << second;
        EXPECT_NE(text.find("cannot listen on 127.0.0.1:" + std::to_string(first.port)), std::string::npos) << text;
        EXPECT_EQ(listing(), before) << second;
        EXPECT_EQ(engine::ReadFileText(SecretFileOf(db)), secret) << second;
    }
    httplib::Client client("127.0.0.1", first.port);
    PBNS::C2SUserLogin byName;
    byName.set_username("still-there");
    auto res = client.Post("/food", {{"sessionId", "2"}}, Frame(PBNS::USER_LOGIN, byName), "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    auto head = ReadHead(res->body);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->cmd, PBNS::USER_LOGIN);
    ASSERT_EQ(kill(first.pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(first.pid, &status, 0), first.pid);
    fclose(first.stream);
}

TEST(ServerProgramTest, RejectsBadOptions) {
    for (const char* bad : {"--port=x", "--nope"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            freopen("/dev/null", "w", stderr);
            execl(PAIRTABLE_SERVER_PROGRAM, PAIRTABLE_SERVER_PROGRAM, bad, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    }
}

// A package without one of the server's tables stops the server at start, naming the table.
TEST(ServerProgramTest, RefusesToStartWithoutItsTables) {
    namespace fs = std::filesystem;
    const fs::path package = engine::Paths::PackageDir();
    for (const char* table : {"item", "region", "pvp_level", "Topic", "Skin"}) {
        fs::path copy = engine::Paths::PersistentDataDir() / (std::string("package-without-") + table);
        fs::create_directories(copy / "Data" / "Table");
        fs::copy(package / "deploy", copy / "deploy", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const auto& entry : fs::directory_iterator(package / "Data" / "Table"))
            if (entry.path().filename() != std::string(table) + ".bytes")
                fs::copy_file(entry.path(), copy / "Data" / "Table" / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        std::string db = (engine::Paths::PersistentDataDir() / "no-tables.db").string();
        std::string text;
        EXPECT_EQ(RunToEnd({"--db", db}, &text, copy.c_str()), 1) << table;
        EXPECT_NE(text.find(std::string("lacks the table ") + table + " (Data/Table/" + table + ".bytes"),
                  std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace gameserver::testing
