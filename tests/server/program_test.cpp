// The pairtable-server program: starts on a free port, prints it, answers a USER_LOGIN and
// stops on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ServerFixture.h"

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

TEST(ServerProgramTest, StartsPrintsItsPortAnswersALoginAndStopsOnSigterm) {
    std::string db = (engine::Paths::PersistentDataDir() / "program.db").string();
    int out = -1;
    pid_t pid = Spawn({"--port", "0", "--db", db, "--dev"}, STDOUT_FILENO, &out);
    ASSERT_GE(pid, 0);
    FILE* stream = fdopen(out, "r");
    ASSERT_NE(stream, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr);  // blocks until the server is up
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "pairtable-server listening on 127.0.0.1:%d", &port), 1) << line;
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);  // held open across the stop below
    // A user-name login (a development server) and a login with a token signed by the
    // package's deployment secret.
    PBNS::C2SUserLogin byName;
    byName.set_username("program");
    auto secret = LoadPublisherSecret(engine::Paths::PackageDir(), nullptr);
    ASSERT_TRUE(secret);
    PBNS::C2SUserLogin byToken;
    byToken.set_logintype(1);
    byToken.set_platformuserid("program");
    byToken.set_sdkloginkey(SignLoginToken(*secret, "program", 1));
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
        int err = -1;
        pid_t pid = Spawn({"--db", db}, STDERR_FILENO, &err, copy.c_str());
        ASSERT_GE(pid, 0);
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(err);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << table;
        EXPECT_EQ(WEXITSTATUS(status), 1) << table;
        EXPECT_NE(text.find(std::string("lacks the table ") + table + " (Data/Table/" + table + ".bytes"),
                  std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace gameserver::testing
