// The client program ends within 2 s of a SIGTERM or SIGINT, through its quit (which saves
// the preferences), and a data folder whose "prefs.json" is a FIFO does not block that.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Waits up to `ms` for the child to end (on its process descriptor); its status, or none.
std::optional<int> WaitFor(pid_t pid, int ms) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return std::nullopt;
    pollfd p{pidfd, POLLIN, 0};
    int ready = poll(&p, 1, ms);
    close(pidfd);
    int status = 0;
    if (ready != 1 || waitpid(pid, &status, 0) != pid) return std::nullopt;
    return status;
}

TEST(ClientStopTest, SigtermAndSigintEndTheClientWithinTwoSecondsEvenWithAFifoAsItsStore) {
    for (int sig : {SIGTERM, SIGINT}) {
        fs::path data = engine::Paths::PersistentDataDir() / ("client-stop-" + std::to_string(sig));
        fs::remove_all(data);
        fs::create_directories(data);
        ASSERT_EQ(mkfifo((data / "prefs.json").c_str(), 0644), 0);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(PAIRTABLE_CLIENT_PROGRAM, PAIRTABLE_CLIENT_PROGRAM, "--data", data.c_str(), "--frames", "100000000",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // However the test ends, the client does not outlive it.
        struct Reaper {
            pid_t pid;
            ~Reaper() {
                if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
            }
        } reaper{pid};
        // Running: its log is under way (read for 60 s at most).
        std::string log;
        char buf[4096];
        auto until = Clock::now() + std::chrono::seconds(60);
        while (log.find("pairtable: started") == std::string::npos && Clock::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) continue;
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            log.append(buf, static_cast<size_t>(n));
        }
        ASSERT_NE(log.find("pairtable: started"), std::string::npos) << log;
        auto start = Clock::now();
        ASSERT_EQ(kill(pid, sig), 0);
        auto status = WaitFor(pid, 5000);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (status) reaper.pid = -1;
        close(fds[0]);
        ASSERT_TRUE(status) << "still running 5 s after signal " << sig;
        EXPECT_LT(took, 2000) << sig;
        // The quit's save reached the store: the FIFO was refused as damaged, not waited on.
        EXPECT_TRUE(fs::exists(fs::symlink_status(data / "prefs.json.damaged"))) << sig;
        std::printf("client: signal %d ended it after %lld ms\n", sig, static_cast<long long>(took));
    }
}

}  // namespace
