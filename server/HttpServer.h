#pragma once
// The stand-in servers' HTTP layer, on 127.0.0.1 only. Event-driven: a few I/O threads, each
// with its own share of the connections, wait on all of them at once (an idle connection
// costs a socket and a small buffer, no thread), and a pool of workers runs the requests, so
// a request that waits on the database holds up no other connection.
//
// What it answers (HttpRoutes):
//   - POST "/food": the game server's packages (`game`), every game answer with status 200.
//     Requests wait in one queue per player (keyed by the "sessionId" header; a request
//     without a session has a queue of its own per connection) and hold no worker while they
//     wait: a worker takes the next player that has work, runs one request of it and goes
//     on to the next player, so one player's requests run in order and one player's flood
//     holds at most one worker. The worker writes the answer itself; while no other
//     player waits for a worker and the player has nothing else queued, it stays on the
//     connection for a moment and answers a next request that arrives whole there, so a
//     client sending requests one after another is served without a hand-over between
//     threads (anything else goes back to the I/O thread).
//   - POST to a path of `posts`: a small text answer (the publisher's token service); queued
//     like a request without a session.
//   - GET of a path of `gets`: a small text answer computed on an I/O thread (the resource
//     list); the query is handed to the handler.
//   - GET and HEAD of files (`files`): the file a request target names is streamed from disk
//     in chunks (a connection holds one chunk buffer, whatever the file's size). A single
//     "Range: bytes=a-b" (also "a-" and "-n") is answered with 206 and "Content-Range"; a
//     range that starts at or beyond the end with 416 and "Content-Range: bytes */<size>";
//     several ranges or a malformed one with the whole file (200). Every answer carries
//     "Accept-Ranges: bytes" and a "Content-Length". `faults`, when set, is asked once per
//     file answer for what to do wrong (FileFaults): the stand-in content-delivery servers'
//     failures for the hot update's tests and for runs started with fault options.
//   Anything else gets 404 before its body is read.
//
// Each connection goes through: idle wait (the first byte of a request, at most
// `idleTimeoutMs`), the header (complete within `headerTimeoutMs` of its first byte), the
// body (within `bodyTimeoutMs`), the answer (each write, a file's every chunk included,
// within `writeTimeoutMs`). A connection that misses a time limit is closed. At
// `maxConnections` a new connection takes the place of the oldest one waiting between
// requests (those that never sent a byte go first, then those waiting longest since their
// last answer), so a table filled by idle sockets never keeps a player out; with none
// waiting, the one whose request began first gives way when it began `slowRequestMs` ago (a
// socket that trickles its requests a byte at a time holds no place for long), else the new
// one is closed at once. A connection given way is closed and what it sent is dropped unread:
// no request runs whose answer could not be written. A request with more than one
// Content-Length, or a list or a conflict of them, is refused with 400.
//
// Stop(): no new connections; idle and reading connections close at once; requests queued
// and not yet begun are answered with a refusal (the game's 501 "server busy"; 503 for other
// posts), requests running finish and are answered, file answers end; all within a second.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gameserver {

class GameService;

struct HttpOptions {
    // The loopback address to listen on (127.0.0.1, or another 127.x.y.z so that several
    // servers are told apart by host); anything outside 127.0.0.0/8 is refused.
    std::string address = "127.0.0.1";
    int ioThreads = 2;
    int workers = 8;
    int idleTimeoutMs = 30'000;
    int headerTimeoutMs = 10'000;
    int bodyTimeoutMs = 10'000;
    int writeTimeoutMs = 10'000;
    // With the table full, a connection inside a request's header or body for this long gives
    // way to a newcomer once no idle one is left.
    int slowRequestMs = 2'000;
    // Also held below the process's open-file limit, with room for the database and logs.
    size_t maxConnections = 20'000;
};

struct HttpTextReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

// What a file answer does wrong. Every fault but `httpError` leaves alone an answer whose
// range starts at byte 0 (a pack's header), so it falls on the block downloads.
struct FileFaults {
    int httpError = 0;         // every file request answered with this status
    bool ignoreRange = false;  // a Range answered with 200 and the whole file
    int64_t resetAfter = -1;   // the connection reset after this many body bytes
    int64_t stallAfter = -1;   // this many body bytes, then nothing until the server stops
    int64_t throttle = 0;      // body bytes a second, in tenths every 100 ms
    bool corrupt = false;      // one byte in the middle of the body flipped

    bool Any() const { return httpError || ignoreRange || resetAfter >= 0 || stallAfter >= 0 || throttle > 0 || corrupt; }
};

// Parses one fault as "http=503", "ignore-range", "reset=N", "stall=N", "throttle=N" or
// "corrupt" into `faults`; false for anything else.
bool ParseFileFault(std::string_view text, FileFaults& faults);

struct HttpRoutes {
    // The answer to one "/food" body and its "sessionId" header; runs on a worker thread.
    using GameHandler = std::function<std::string(std::string_view body, std::string_view sessionId)>;
    // The answer to a body posted to a path; runs on a worker thread.
    using PostHandler = std::function<HttpTextReply(std::string_view body)>;
    // The file a GET target (path and query as sent) names, opened for reading (the answer
    // owns and closes it), or -1 for 404. Runs on an I/O thread: keep it to an open.
    using FileResolver = std::function<int(std::string_view target)>;

    // The answer to a GET of a path (the target's query as sent); runs on an I/O thread.
    using GetHandler = std::function<HttpTextReply(std::string_view query)>;

    GameHandler game;
    std::map<std::string, PostHandler, std::less<>> posts;
    FileResolver files;
    std::map<std::string, GetHandler, std::less<>> gets;
    std::function<FileFaults()> faults;
};

class HttpServer {
public:
    static constexpr size_t kMaxHeaderBytes = 16 * 1024;
    static constexpr size_t kMaxBodyBytes = 256 * 1024;
    static constexpr size_t kDrainLimitBytes = 16 * 1024 * 1024;
    static constexpr size_t kFileChunkBytes = 64 * 1024;

    using Handler = HttpRoutes::GameHandler;

    explicit HttpServer(GameService& service, HttpOptions options = {});
    HttpServer(Handler handler, HttpOptions options = {});
    HttpServer(HttpRoutes routes, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Adds a POST path before Start() (the token service beside the game).
    void AddPost(std::string path, HttpRoutes::PostHandler handler);
    // Adds a GET path before Start() (the resource list beside the game).
    void AddGet(std::string path, HttpRoutes::GetHandler handler);

    // Binds the options' address and `port` (0: a free port) and listens, serving nothing
    // yet (connections wait in the backlog until Start); false when it cannot bind.
    bool Listen(int port);
    // Starts serving, after binding as Listen does unless Listen did (then `port` is not
    // looked at); false when it cannot bind.
    bool Start(int port);
    int Port() const { return port_; }
    // Stops as the header describes.
    void Stop();

    // Connections open right now (tests, the benchmark), and of them those waiting between
    // requests (or for their first byte).
    size_t Connections() const;
    size_t IdleConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// One "Range" header against a file of `size` bytes: the first and last byte wanted, or
// `unsatisfiable`, or none for the whole file (no header, several ranges, malformed).
struct ByteRange {
    uint64_t first = 0;
    uint64_t last = 0;
    bool unsatisfiable = false;
};
std::optional<ByteRange> ParseRange(std::string_view header, uint64_t size);

}  // namespace gameserver
