#pragma once
// The game server on HTTP: POST "/food" on 127.0.0.1 only, every game answer with status
// 200. Event-driven: a few I/O threads, each with its own share of the connections, wait on
// all of them at once (an idle connection costs a socket and a small buffer, no thread), and
// a pool of workers runs the requests, so a request that waits on the database holds up no
// other connection.
//
// Each connection goes through: idle wait (the first byte of a request, at most
// `idleTimeoutMs`), the header (complete within `headerTimeoutMs` of its first byte), the
// body (within `bodyTimeoutMs`), the answer (within `writeTimeoutMs`). A connection that
// misses a time limit is closed. Beyond `maxConnections` a new connection is closed at once.
// A request with more than one Content-Length, or a list or a conflict of them, is refused
// with 400; another method or path gets 404 before its body is read.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gameserver {

class GameService;

struct HttpOptions {
    int ioThreads = 2;
    int workers = 8;
    int idleTimeoutMs = 30'000;
    int headerTimeoutMs = 10'000;
    int bodyTimeoutMs = 10'000;
    int writeTimeoutMs = 10'000;
    // Also held below the process's open-file limit, with room for the database and logs.
    size_t maxConnections = 20'000;
};

class HttpServer {
public:
    static constexpr size_t kMaxHeaderBytes = 16 * 1024;
    static constexpr size_t kMaxBodyBytes = 256 * 1024;
    static constexpr size_t kDrainLimitBytes = 16 * 1024 * 1024;

    // The answer to one request body and its "sessionId" header; runs on a worker thread.
    using Handler = std::function<std::string(std::string_view body, std::string_view sessionId)>;

    explicit HttpServer(GameService& service, HttpOptions options = {});
    HttpServer(Handler handler, HttpOptions options = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port) and starts serving; false when it cannot bind.
    bool Start(int port);
    int Port() const { return port_; }
    // Stops in order: no new connections, idle ones closed, requests in progress answered
    // (waited for a little under a second), then the threads end.
    void Stop();

    // Connections open right now (tests, the benchmark).
    size_t Connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace gameserver
