/*
 * Answers pings, name lookups and free-space queries, asking the matching NetworkScript callback
 * first and the system when there is none. A real ping connects on a detached thread that shares
 * just its result object with the Ping, so the caller polls isDone instead of waiting. Lookups and
 * free-space queries answer in the calling thread.
 */
#include "platform/Network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/Paths.h"
#include "platform/Platform.h"

namespace platform {

// Owned jointly by the Ping and its thread, so a Ping may be destroyed while the connection is
// still being tried. The fields are atomic because one thread writes them and another reads.
struct Ping::Shared {
    std::atomic<bool> done{false};
    std::atomic<int> time{-1};
};

namespace {

// Connects to host:port, waiting at most timeoutMs; the time taken, or -1.
int ConnectTime(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The lookup comes before the clock starts, so the result measures the connection alone, to
    // the first address found.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
    auto begin = std::chrono::steady_clock::now();
    int result = -1;
    int fd = socket(found->ai_family, SOCK_STREAM, 0);
    if (fd >= 0) {
        // Non-blocking mode makes connect return at once with EINPROGRESS, which lets poll bound
        // the wait.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int rc = connect(fd, found->ai_addr, found->ai_addrlen);
        // A refusal is the host's own answer: it is up, only nothing listens on the port.
        if (rc != 0 && errno == ECONNREFUSED) rc = 0;
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, timeoutMs) == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                // A socket turns writable after a failed connect too, so the real outcome has to
                // be read from SO_ERROR.
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                rc = err == 0 || err == ECONNREFUSED ? 0 : -1;
            } else {
                rc = -1;
            }
        }
        if (rc == 0)
            result = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());
        close(fd);
    }
    freeaddrinfo(found);
    return result;
}

const bool resetHook = (AddStandInReset([] { Network() = NetworkScript{}; }), true);

}  // namespace

NetworkScript& Network() {
    (void)resetHook;
    static NetworkScript script;
    return script;
}

Ping::Ping(std::string host) : host_(std::move(host)), shared_(std::make_shared<Shared>()) {
    // A scripted 35 is done at once with 35, a scripted -1 stays unanswered for good, and no value
    // falls through to a real ping.
    if (Network().pingTime) {
        if (auto t = Network().pingTime(host_)) {
            if (*t >= 0) {
                shared_->time = *t;
                shared_->done = true;
            }
            return;  // a scripted silence never answers
        }
    }
    // A real ping runs on a thread of its own; the thread holds only the shared result.
    std::thread([shared = shared_, host = host_, port = Network().pingPort] {
        // The time is stored before done is set, so whoever sees done also sees the final time.
        shared->time = ConnectTime(host, port, 2000);
        shared->done = true;
    }).detach();
}

Ping::~Ping() = default;

bool Ping::isDone() const { return shared_->done; }
int Ping::time() const { return shared_->done ? shared_->time.load() : -1; }

std::optional<std::string> ResolveHost(const std::string& host, std::string* error) {
    if (Network().resolve) {
        auto r = Network().resolve(host);
        if (!r && error) *error = "scripted lookup failure";
        return r;
    }
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        if (error) *error = gai_strerror(rc);
        return std::nullopt;
    }
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return std::string(text);
}

std::int64_t FreeDiskSpaceMiB() {
    if (Network().freeSpaceMiB) return Network().freeSpaceMiB();
    std::error_code ec;
    auto info = std::filesystem::space(engine::Paths::PersistentDataDir(), ec);
    if (ec) return -1;
    // Integer division rounds down: one byte short of 10 MiB answers 9.
    return static_cast<std::int64_t>(info.available / (1024 * 1024));
}

}  // namespace platform
