#include "server/HttpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>  // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>
#include <limits>
#include <list>
#include <unordered_map>

#include "engine/Log.h"
#include "server/GameService.h"
#include "server/Package.h"

namespace gameserver {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using std::chrono::milliseconds;

constexpr size_t kIdleReadBytes = 1024;
// Open files kept free beside the connections: the database, its journal, logs, pipes.
constexpr size_t kReservedFiles = 64;
const char kStopping[] = "服务器繁忙，请稍后再试";

size_t ConnectionCap(size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    size_t files = static_cast<size_t>(limit.rlim_cur);
    return std::min(wanted, files > kReservedFiles ? files - kReservedFiles : 1);
}

// Workers over per-key queues: a key's jobs run one at a time and in order, and a worker
// takes the keys that have work in turn, so no key holds more than one worker. A job is
// called with true to run, or with false when the queue closed before it began.
class FairQueue {
public:
    using Job = std::function<void(bool run)>;

    explicit FairQueue(int workers) : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { Work(); });
    }
    ~FairQueue() {
        Close();
        if (wakeFd_ >= 0) ::close(wakeFd_);
    }

    // Readable when work came while no worker was waiting for it, or the queue closed: a
    // job that lingers on its connection polls it and goes back to the queue.
    int WakeFd() const { return wakeFd_; }
    // Whether a job may stay on: every player waiting has an idle worker to take it, and
    // `key` has nothing queued.
    bool Quiet(const std::string& key) {
        std::lock_guard lock(mutex_);
        if (closed_ || ready_.size() > static_cast<size_t>(idle_)) return false;
        auto it = queues_.find(key);
        return it == queues_.end() || it->second.empty();
    }

    void Push(std::string key, Job job) {
        bool queued = false, wake = false;
        {
            std::lock_guard lock(mutex_);
            if (!closed_) {
                auto [it, added] = queues_.try_emplace(std::move(key));
                it->second.push_back(std::move(job));
                queued = true;
                // A key already present is either waiting in `ready_` or running.
                if (added) {
                    ready_.push_back(it->first);
                    wake = true;
                }
            }
            // No worker waits: one that lingers on its connection gives way.
            if (wake && idle_ == 0) Signal();
        }
        // Woken after the lock is let go, so the worker does not wake only to wait for it.
        if (wake) wake_.notify_one();
        if (!queued) job(false);
    }

    // Refuses what has not begun, lets what runs finish, ends the workers.
    void Close() {
        std::vector<Job> refused;
        {
            std::lock_guard lock(mutex_);
            if (closed_ && threads_.empty()) return;
            closed_ = true;
            for (auto& [key, jobs] : queues_)
                for (auto& job : jobs) refused.push_back(std::move(job));
            for (auto& [key, jobs] : queues_) jobs.clear();
            ready_.clear();
            wake_.notify_all();
            Signal();
        }
        for (auto& job : refused) job(false);
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return closed_ || !ready_.empty(); });
            --idle_;
            if (closed_) return;
            std::string key = std::move(ready_.front());
            ready_.pop_front();
            auto it = queues_.find(key);
            Job job = std::move(it->second.front());
            it->second.pop_front();
            lock.unlock();
            job(true);
            job = nullptr;
            lock.lock();
            it = queues_.find(key);
            if (it->second.empty()) {
                queues_.erase(it);
            } else if (!closed_) {
                ready_.push_back(std::move(key));  // to the back: the other keys come first
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool closed_ = false;
    std::unordered_map<std::string, std::deque<Job>> queues_;  // a key is here while it has work
    std::deque<std::string> ready_;                           // keys with work, none running
    std::vector<std::thread> threads_;
    int idle_ = 0;  // workers waiting for work
    int wakeFd_;

    void Signal() {
        const uint64_t one = 1;
        // A full counter (never reached) already wakes every poll: nothing to do on failure.
        if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) return;
    }
};

// By the name the target asks for (its query left out).
std::string_view ContentType(std::string_view target) {
    target = target.substr(0, target.find('?'));
    return target.ends_with(".json") ? "application/json" : "application/octet-stream";
}

std::optional<uint64_t> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<ByteRange> ParseRange(std::string_view header, uint64_t size) {
    header = Trim(header);
    constexpr std::string_view kUnit = "bytes=";
    if (header.size() < kUnit.size() || !std::equal(kUnit.begin(), kUnit.end(), header.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return std::nullopt;
    std::string_view set = Trim(header.substr(kUnit.size()));
    if (set.find(',') != std::string_view::npos) return std::nullopt;  // several ranges: the whole file
    size_t dash = set.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view a = Trim(set.substr(0, dash)), b = Trim(set.substr(dash + 1));
    ByteRange r;
    if (a.empty()) {  // the last n bytes
        auto n = ParseNumber(b);
        if (!n) return std::nullopt;
        if (*n == 0 || size == 0) return ByteRange{0, 0, true};
        r.first = size - std::min(*n, size);
        r.last = size - 1;
        return r;
    }
    auto first = ParseNumber(a);
    if (!first) return std::nullopt;
    std::optional<uint64_t> last;
    if (!b.empty()) {
        last = ParseNumber(b);
        if (!last || *last < *first) return std::nullopt;
    }
    if (*first >= size) return ByteRange{0, 0, true};
    r.first = *first;
    r.last = last ? std::min(*last, size - 1) : size - 1;
    return r;
}

struct HttpServer::Impl {
    class Session;

    Impl(HttpRoutes r, HttpOptions o)
        : routes(std::move(r)), options(o), cap(ConnectionCap(o.maxConnections)), contexts(MakeContexts(o.ioThreads)),
          acceptor(*contexts[0]), retryTimer(*contexts[0]) {}

    static std::vector<std::unique_ptr<net::io_context>> MakeContexts(int threads) {
        std::vector<std::unique_ptr<net::io_context>> out;
        for (int i = 0; i < std::max(1, threads); ++i) out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }

    HttpRoutes routes;
    HttpOptions options;
    size_t cap;
    std::atomic<bool> stopping{false};
    // Live sessions, for the stop; guarded by `mutex`. Declared before the I/O context: the
    // sessions its destruction releases still find them.
    mutable std::mutex mutex;
    std::condition_variable allClosed;
    std::list<std::weak_ptr<Session>> sessions;
    size_t live = 0;
    // Connections waiting between requests, each list oldest first: those that never sent a
    // byte, and those that were answered and wait for their next request. When the table is
    // full the first of them gives way to a newcomer.
    using IdleList = std::list<std::weak_ptr<Session>>;
    IdleList idleUnused, idleAnswered;
    // Connections inside a request's header or body, in the order their requests began: with
    // no idle one, the first of them that began `slowRequestMs` ago gives way.
    struct Reading {
        std::chrono::steady_clock::time_point since;
        std::weak_ptr<Session> session;
    };
    using ReadingList = std::list<Reading>;
    ReadingList reading;

    // One I/O context per I/O thread; each connection stays on one of them.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    // Keeps each context's thread running while its context has nothing to do.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    size_t nextContext = 0;
    tcp::acceptor acceptor;
    net::steady_timer retryTimer;
    std::vector<std::thread> ioThreads;
    std::unique_ptr<FairQueue> workers;

    void Accept();
    void Register(const std::shared_ptr<Session>& s);
    void Unregister(Session& s);
    // The connection that gives way to a newcomer, taken off its list and marked evicted
    // (under `mutex`): the oldest idle one, else the oldest request begun `slowRequestMs` ago
    // and not in yet; none when there is neither.
    std::shared_ptr<Session> TakeOldestIdle();
    bool Listen(int port);
};

class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
    ~Session() {
        if (fileFd_ >= 0) ::close(fileFd_);
        server_.Unregister(*this);
    }

    void SetHandle(std::list<std::weak_ptr<Session>>::iterator it) { self_ = it; }
    void Begin() { WaitForRequest(); }

    // The table's bookkeeping, under the server's `mutex`.
    std::list<std::weak_ptr<Session>>::iterator self_;
    std::optional<IdleList::iterator> idle_;  // in idleUnused or idleAnswered
    IdleList* idleList_ = nullptr;
    std::optional<ReadingList::iterator> reading_;
    bool evicted_ = false;  // taken to make room: nothing more of it runs

    // Closes a connection the table gave up (`evicted_` set when it was taken): bytes it
    // sent meanwhile are dropped unread, so no request of it runs without its answer.
    void Evict() {
        net::post(stream_.get_executor(), [self = shared_from_this()] { self->Close(); });
    }

    // On the stop: an idle or reading connection closes now; one whose request is queued or
    // running closes after its answer; a file answer ends.
    void Shutdown() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            self->closeAfterAnswer_ = true;
            // A file answer is cut off (a slow reader could hold it for long).
            if (!self->busy_ || self->fileFd_ >= 0) self->Close();
        });
    }

private:
    void WaitForRequest() {
        if (server_.stopping) return Close();
        if (buffer_.size() > 0) return ReadHeader();
        // Idle: wait for the first byte of the next request.
        if (sentAByte_ && !MarkIdle()) return Close();
        stream_.expires_after(milliseconds(server_.options.idleTimeoutMs));
        stream_.async_read_some(buffer_.prepare(kIdleReadBytes),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec) return self->Close();
                                    self->sentAByte_ = true;  // from now on among the answered ones when idle
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
        // Evicted while its bytes came in: they are dropped.
        if (!StartRequest()) return Close();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        // The declared length is judged once the header is in (OnHeader), the body's bytes
        // while they are read.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        stream_.expires_after(milliseconds(server_.options.headerTimeoutMs));
        http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->OnHeader(ec);
        });
    }

    void OnHeader(beast::error_code ec) {
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset)
            return Close();
        if (ec) return AnswerStatus(http::status::bad_request);
        const auto& req = parser_->get();
        // One Content-Length, one number: anything else could frame the body two ways.
        auto lengths = req.equal_range(http::field::content_length);
        if (lengths.first != lengths.second &&
            (std::next(lengths.first) != lengths.second || lengths.first->value().find(',') != beast::string_view::npos))
            return AnswerStatus(http::status::bad_request);
        keepAlive_ = req.keep_alive();
        std::string_view target(req.target().data(), req.target().size());
        if (req.method() == http::verb::get) {
            const size_t q = target.find('?');
            if (auto it = server_.routes.gets.find(target.substr(0, q)); it != server_.routes.gets.end()) {
                if (parser_->content_length().value_or(0) > 0 || parser_->chunked()) keepAlive_ = false;
                return AnswerText(it->second(q == std::string_view::npos ? std::string_view() : target.substr(q + 1)),
                                  keepAlive_);
            }
        }
        if ((req.method() == http::verb::get || req.method() == http::verb::head) && server_.routes.files) {
            // A body on a GET is never read: answer and close.
            if (parser_->content_length().value_or(0) > 0 || parser_->chunked()) keepAlive_ = false;
            return AnswerFile(target, req.method() == http::verb::head);
        }
        // Only the posted paths read their bodies: any other request is answered before its
        // body is read, so an upload elsewhere is never waited for or kept.
        if (req.method() != http::verb::post) return AnswerStatus(http::status::not_found);
        if (target == "/food" && server_.routes.game) {
            post_ = nullptr;
        } else if (auto it = server_.routes.posts.find(target); it != server_.routes.posts.end()) {
            post_ = &it->second;
        } else {
            return AnswerStatus(http::status::not_found);
        }
        auto length = parser_->content_length();
        if (length && *length > kMaxBodyBytes) {
            if (*length > kDrainLimitBytes) return AnswerTooLarge();
            // Read the body to its end without keeping it, so the client reads the refusal.
            drainLeft_ = *length - std::min<uint64_t>(*length, buffer_.size());
            buffer_.consume(buffer_.size());
            stream_.expires_after(milliseconds(server_.options.bodyTimeoutMs));
            return Drain();
        }
        parser_->body_limit(kMaxBodyBytes);
        stream_.expires_after(milliseconds(server_.options.bodyTimeoutMs));
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->OnBody(ec);
        });
    }

    void AnswerTooLarge() {
        EndRequest();
        if (post_) return AnswerText({413, "text/plain", "request too large"}, false);
        AnswerBody(Refusal(0, "请求过大"), false);
    }

    void Drain() {
        if (drainLeft_ == 0) return AnswerTooLarge();
        size_t want = static_cast<size_t>(std::min<uint64_t>(drainLeft_, 64 * 1024));
        stream_.async_read_some(buffer_.prepare(want), [self = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) return self->Close();
            self->drainLeft_ -= std::min<uint64_t>(self->drainLeft_, n);
            self->Drain();
        });
    }

    void OnBody(beast::error_code ec) {
        if (ec == http::error::body_limit) return AnswerTooLarge();
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset)
            return Close();
        if (ec) return AnswerStatus(http::status::bad_request);
        // Given up by the table while the last bytes came in: it never runs.
        if (!EndRequest()) return Close();
        stream_.expires_never();
        busy_ = true;
        auto req = parser_->release();
        std::string session(req["sessionId"]);
        // A player's requests share a queue; one without a session (a login) has its
        // connection's own.
        std::string key = !post_ && !session.empty() && session != "2"
                              ? "s:" + session
                              : "c:" + std::to_string(reinterpret_cast<uintptr_t>(this));
        server_.workers->Push(key, [self = shared_from_this(), body = std::move(req.body()), session = std::move(session),
                                    key](bool run) mutable {
            if (self->post_) {
                HttpTextReply reply = run ? (*self->post_)(body) : HttpTextReply{503, "text/plain", "stopping"};
                net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
                    self->busy_ = false;
                    self->AnswerText(std::move(reply), self->keepAlive_);
                });
                return;
            }
            if (!run) {
                auto head = ReadHead(body);
                std::string reply = Refusal(head ? head->cmd : 0, kStopping);
                net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
                    self->busy_ = false;
                    self->AnswerBody(std::move(reply), self->keepAlive_);
                });
                return;
            }
            self->ServeOnWorker(std::move(body), std::move(session), key);
        });
    }

    // ---- the game's requests on the worker ----
    //
    // The worker that runs a game request writes its answer itself, and while nobody else
    // waits for a worker and the player has nothing else queued, it stays on the connection
    // for a moment: a next request that arrives whole meanwhile is read and answered here
    // too, so a client sending one request after another is served without a hand-over
    // between threads. Anything else (a request that arrives in pieces or is not a plain
    // game post, an answer the socket cannot take at once, the stop) goes back to the I/O
    // thread, which carries on exactly as for any request it reads itself. While the worker
    // holds the connection the I/O thread leaves it alone (`busy_`).

    static constexpr int kLingerMs = 20;

    void ServeOnWorker(std::string body, std::string session, const std::string& key) {
        const int fd = stream_.socket().native_handle();
        for (;;) {
            std::string reply = server_.routes.game(body, session);
            const bool keep = keepAlive_ && !server_.stopping;
            std::string out = Serialized(std::move(reply), keep);
            size_t sent = SendNow(fd, out);
            if (sent == kSendFailed) return BackToIo({}, false);
            if (sent < out.size()) return BackToIo(out.substr(sent), keep);
            if (!keep) return BackToIo({}, false);
            if (!NextWholeRequest(fd, key, body, session)) return BackToIo({}, true);
        }
    }

    static constexpr size_t kSendFailed = std::numeric_limits<size_t>::max();

    // What the I/O thread would write for the answer, as the library writes it.
    static std::string Serialized(std::string body, bool keepAlive) {
        http::response<http::string_body> response;
        response.version(11);
        response.result(http::status::ok);
        response.set(http::field::content_type, "application/octet-stream");
        response.body() = std::move(body);
        response.keep_alive(keepAlive);
        response.prepare_payload();
        std::string out;
        out.reserve(response.body().size() + 128);
        http::response_serializer<http::string_body> serializer(response);
        beast::error_code ec;
        while (!serializer.is_done() && !ec) {
            size_t taken = 0;
            serializer.next(ec, [&](beast::error_code&, const auto& buffers) {
                for (auto b : beast::buffers_range_ref(buffers)) {
                    out.append(static_cast<const char*>(b.data()), b.size());
                    taken += b.size();
                }
            });
            serializer.consume(taken);
        }
        return out;
    }

    // Writes what the socket takes at once; kSendFailed when the connection broke.
    static size_t SendNow(int fd, std::string_view data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return sent;
            } else {
                return kSendFailed;
            }
        }
        return sent;
    }

    // Waits a moment for the next request on the connection while the worker is not
    // needed elsewhere; true with its body and session when a whole plain game post came
    // (a client may send its header and its body apart). What arrives stays in `buffer_`
    // for the I/O thread otherwise.
    bool NextWholeRequest(int fd, const std::string& key, std::string& body, std::string& session) {
        FairQueue& queue = *server_.workers;
        const auto until = std::chrono::steady_clock::now() + milliseconds(kLingerMs);
        bool fresh = buffer_.size() > 0;  // bytes of the next request came with the last
        for (;;) {
            if (server_.stopping || !queue.Quiet(key)) return false;
            if (fresh) {
                fresh = false;
                switch (TakeWholeRequest(key, body, session)) {
                    case Take::Taken: return true;
                    case Take::Refused: return false;
                    case Take::Incomplete: break;
                }
                if (buffer_.size() >= kMaxHeaderBytes + kMaxBodyBytes) return false;
            }
            const auto left = std::chrono::duration_cast<milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fds[2] = {{fd, POLLIN, 0}, {queue.WakeFd(), POLLIN, 0}};
            const int ready = ::poll(fds, queue.WakeFd() >= 0 ? 2 : 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                // Someone else may have taken the signal: then stay on.
                if (::read(queue.WakeFd(), &count, sizeof count) == sizeof count) return false;
                continue;
            }
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const size_t room = buffer_.size() == 0 ? kIdleReadBytes : 64 * 1024;
            const ssize_t n = ::recv(fd, buffer_.prepare(room).data(), room, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return false;  // the I/O thread's own read sees the end or the error
            buffer_.commit(static_cast<size_t>(n));
            fresh = true;
        }
    }

    // Parses the buffered bytes; only a whole POST of the game's path with one plain length
    // within bounds, from the same player, is taken (and its bytes consumed).
    enum class Take { Taken, Incomplete, Refused };
    Take TakeWholeRequest(const std::string& key, std::string& body, std::string& session) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        parser.body_limit(kMaxBodyBytes);
        parser.eager(true);
        beast::error_code ec;
        const auto data = buffer_.data();
        size_t used = 0;
        while (!parser.is_done()) {
            const size_t n = parser.put(net::buffer(static_cast<const char*>(data.data()) + used, data.size() - used), ec);
            used += n;
            if (ec == http::error::need_more || (!ec && n == 0)) return Take::Incomplete;
            if (ec) return Take::Refused;
        }
        const auto& req = parser.get();
        if (req.method() != http::verb::post || req.target() != "/food" || !server_.routes.game) return Take::Refused;
        auto lengths = req.equal_range(http::field::content_length);
        if (lengths.first == lengths.second || std::next(lengths.first) != lengths.second ||
            lengths.first->value().find(',') != beast::string_view::npos || parser.chunked())
            return Take::Refused;
        const auto sessionField = req["sessionId"];
        std::string nextSession(sessionField.data(), sessionField.size());
        const std::string nextKey = !nextSession.empty() && nextSession != "2"
                                        ? "s:" + nextSession
                                        : "c:" + std::to_string(reinterpret_cast<uintptr_t>(this));
        if (nextKey != key) return Take::Refused;
        keepAlive_ = req.keep_alive();
        buffer_.consume(used);
        auto message = parser.release();
        body = std::move(message.body());
        session = std::move(nextSession);
        return Take::Taken;
    }

    // Gives the connection back to its I/O thread: `rest` of the answer written there,
    // then the next request waited for, or the connection closed.
    void BackToIo(std::string rest, bool keepAlive) {
        net::post(stream_.get_executor(), [self = shared_from_this(), rest = std::move(rest), keepAlive]() mutable {
            self->busy_ = false;
            const bool keep = self->KeepAlive(keepAlive);
            if (rest.empty()) {
                if (!keep) return self->Close();
                return self->WaitForRequest();
            }
            self->pending_ = std::move(rest);
            self->stream_.expires_after(milliseconds(self->server_.options.writeTimeoutMs));
            net::async_write(self->stream_, net::buffer(self->pending_),
                             [self, keep](beast::error_code ec, size_t) {
                                 if (ec || !keep) return self->Close();
                                 self->WaitForRequest();
                             });
        });
    }

    void AnswerStatus(http::status status) {
        response_ = {};
        response_.version(11);
        response_.result(status);
        response_.keep_alive(false);
        response_.prepare_payload();
        Write(false);
    }

    bool KeepAlive(bool wanted) const { return wanted && !closeAfterAnswer_ && !server_.stopping; }

    void AnswerBody(std::string body, bool keepAlive) {
        AnswerText({200, "application/octet-stream", std::move(body)}, keepAlive);
    }

    void AnswerText(HttpTextReply reply, bool keepAlive) {
        response_ = {};
        response_.version(11);
        response_.result(static_cast<unsigned>(reply.status));
        response_.set(http::field::content_type, reply.contentType);
        response_.body() = std::move(reply.body);
        keepAlive = KeepAlive(keepAlive);
        response_.keep_alive(keepAlive);
        response_.prepare_payload();
        Write(keepAlive);
    }

    void Write(bool keepAlive) {
        EndRequest();
        stream_.expires_after(milliseconds(server_.options.writeTimeoutMs));
        http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
            if (ec || !keepAlive) return self->Close();
            self->WaitForRequest();
        });
    }

    // ---- files ----

    void AnswerFile(std::string_view target, bool headOnly) {
        EndRequest();
        faults_ = server_.routes.faults ? server_.routes.faults() : FileFaults{};
        if (faults_.httpError) return AnswerText({faults_.httpError, "text/plain", "injected failure"}, keepAlive_);
        int fd = server_.routes.files(target);
        struct stat st{};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            // The body of a 404 is empty; the connection may stay.
            response_ = {};
            response_.version(11);
            response_.result(http::status::not_found);
            bool keep = KeepAlive(keepAlive_);
            response_.keep_alive(keep);
            response_.prepare_payload();
            return Write(keep);
        }
        const auto size = static_cast<uint64_t>(st.st_size);
        const auto& req = parser_->get();
        std::optional<ByteRange> range;
        if (auto it = req.find(http::field::range); it != req.end())
            range = ParseRange(std::string_view(it->value().data(), it->value().size()), size);
        // The injected faults fall on block requests only (a range past the pack's start).
        if (!(range && !range->unsatisfiable && range->first > 0)) faults_ = FileFaults{};
        if (faults_.ignoreRange) range.reset();
        bool keep = KeepAlive(keepAlive_);
        std::string head;
        if (range && range->unsatisfiable) {
            ::close(fd);
            head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(size) +
                   "\r\nContent-Length: 0\r\n";
            fileLeft_ = 0;
        } else {
            fileFd_ = fd;
            fileOffset_ = range ? range->first : 0;
            uint64_t length = range ? range->last - range->first + 1 : size;
            fileLeft_ = headOnly ? 0 : length;
            fileLength_ = length;
            fileSent_ = 0;
            head = range ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(range->first) + "-" +
                               std::to_string(range->last) + "/" + std::to_string(size) + "\r\n"
                         : std::string("HTTP/1.1 200 OK\r\n");
            head += "Content-Type: " + std::string(ContentType(target)) + "\r\nContent-Length: " +
                    std::to_string(length) + "\r\n";
        }
        head += "Accept-Ranges: bytes\r\n";
        head += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        fileHead_ = std::move(head);
        busy_ = true;
        stream_.expires_after(milliseconds(server_.options.writeTimeoutMs));
        net::async_write(stream_, net::buffer(fileHead_), [self = shared_from_this(), keep](beast::error_code ec, size_t) {
            if (ec) return self->EndFile(false);
            self->SendChunk(keep);
        });
    }

    void SendChunk(bool keep) {
        if (fileLeft_ == 0 || closeAfterAnswer_) return EndFile(keep && fileLeft_ == 0);
        if (chunk_.empty()) chunk_.resize(kFileChunkBytes);
        uint64_t want64 = std::min<uint64_t>(fileLeft_, chunk_.size());
        if (faults_.throttle > 0) want64 = std::min<uint64_t>(want64, std::max<int64_t>(1, faults_.throttle / 10));
        if (faults_.resetAfter >= 0) {
            if (fileSent_ >= static_cast<uint64_t>(faults_.resetAfter)) return Reset();
            want64 = std::min<uint64_t>(want64, static_cast<uint64_t>(faults_.resetAfter) - fileSent_);
        }
        if (faults_.stallAfter >= 0) {
            if (fileSent_ >= static_cast<uint64_t>(faults_.stallAfter)) {
                // Nothing more until the server stops (Close cancels the wait) or a minute passed.
                timer_.expires_after(std::chrono::seconds(60));
                return timer_.async_wait([self = shared_from_this()](beast::error_code) { self->EndFile(false); });
            }
            want64 = std::min<uint64_t>(want64, static_cast<uint64_t>(faults_.stallAfter) - fileSent_);
        }
        size_t want = static_cast<size_t>(want64);
        ssize_t n;
        do {
            n = ::pread(fileFd_, chunk_.data(), want, static_cast<off_t>(fileOffset_));
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            // The file shrank or failed under the answer: the client sees a short body.
            engine::Log::Warning("[http] file read ended early; connection closed");
            return EndFile(false);
        }
        if (faults_.corrupt) {
            const uint64_t middle = fileLength_ / 2;
            if (middle >= fileSent_ && middle < fileSent_ + static_cast<uint64_t>(n)) chunk_[middle - fileSent_] ^= 0x5A;
        }
        fileOffset_ += static_cast<uint64_t>(n);
        fileLeft_ -= static_cast<uint64_t>(n);
        fileSent_ += static_cast<uint64_t>(n);
        stream_.expires_after(milliseconds(server_.options.writeTimeoutMs));
        net::async_write(stream_, net::buffer(chunk_.data(), static_cast<size_t>(n)),
                         [self = shared_from_this(), keep](beast::error_code ec, size_t) {
                             if (ec) return self->EndFile(false);
                             if (self->faults_.throttle <= 0) return self->SendChunk(keep);
                             self->timer_.expires_after(milliseconds(100));
                             self->timer_.async_wait([self, keep](beast::error_code wait) {
                                 if (wait) return self->EndFile(false);
                                 self->SendChunk(keep);
                             });
                         });
    }

    // An injected reset: the connection ends with RST in the middle of the body.
    void Reset() {
        beast::error_code ignored;
        stream_.socket().set_option(net::socket_base::linger(true, 0), ignored);
        stream_.close();
        EndFile(false);
    }

    void EndFile(bool keep) {
        if (fileFd_ >= 0) ::close(fileFd_);
        fileFd_ = -1;
        fileLeft_ = 0;
        busy_ = false;
        if (!keep || closeAfterAnswer_ || server_.stopping) return Close();
        WaitForRequest();
    }

    // Puts the connection on the answered idle list; false when the table evicted it.
    bool MarkIdle() {
        std::lock_guard lock(server_.mutex);
        if (evicted_) return false;
        idleList_ = &server_.idleAnswered;
        idle_ = idleList_->insert(idleList_->end(), *self_);
        return true;
    }

    // A request's first bytes are in: off the idle list, onto the reading one; false when
    // the table evicted the connection.
    bool StartRequest() {
        std::lock_guard lock(server_.mutex);
        if (evicted_) return false;
        if (idle_) {
            idleList_->erase(*idle_);
            idle_.reset();
        }
        if (!reading_) reading_ = server_.reading.insert(server_.reading.end(), {std::chrono::steady_clock::now(), *self_});
        return true;
    }

    // The request is read (or answered unread): off the reading list; false when the table
    // evicted the connection.
    bool EndRequest() {
        std::lock_guard lock(server_.mutex);
        if (reading_) {
            server_.reading.erase(*reading_);
            reading_.reset();
        }
        return !evicted_;
    }

    void Close() {
        timer_.cancel();
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    bool sentAByte_ = false;  // sent a request once
    const HttpRoutes::PostHandler* post_ = nullptr;  // the posted path's handler; none: the game
    uint64_t drainLeft_ = 0;
    bool keepAlive_ = true;
    bool busy_ = false;
    bool closeAfterAnswer_ = false;
    // A file answer in progress.
    int fileFd_ = -1;
    uint64_t fileOffset_ = 0;
    uint64_t fileLeft_ = 0;
    std::string fileHead_;
    std::string pending_;  // the rest of an answer a worker began
    std::vector<char> chunk_;
    uint64_t fileLength_ = 0;  // of the body being sent
    uint64_t fileSent_ = 0;
    FileFaults faults_;
    net::steady_timer timer_{stream_.get_executor()};
};

void HttpServer::Impl::Accept() {
    net::io_context& home = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(home, [this, &home](beast::error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (ec) {
            // Out of files or a passing network error: try again shortly instead of spinning.
            if (ec != net::error::operation_aborted) {
                engine::Log::Warning("[server] accept failed: " + ec.message());
                retryTimer.expires_after(milliseconds(50));
                retryTimer.async_wait([this](beast::error_code) {
                    if (!stopping) Accept();
                });
            }
            return;
        }
        // A full table: the oldest connection waiting between requests gives way (one that
        // never sent a byte first), else a request long in coming; with none, or too many
        // closes under way, the newcomer.
        std::shared_ptr<Session> victim;
        bool refused = false;
        {
            std::lock_guard lock(mutex);
            if (live >= cap) {
                if (live < cap + kReservedFiles / 2) victim = TakeOldestIdle();
                refused = !victim;
            }
        }
        if (victim) victim->Evict();
        victim.reset();
        if (refused) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            auto session = std::make_shared<Session>(*this, std::move(socket));
            Register(session);
            net::post(home, [session] { session->Begin(); });
        }
        Accept();
    });
}

void HttpServer::Impl::Register(const std::shared_ptr<Session>& s) {
    std::lock_guard lock(mutex);
    ++live;
    s->SetHandle(sessions.insert(sessions.end(), s));
    // In the order of arrival: it has sent nothing yet.
    s->idleList_ = &idleUnused;
    s->idle_ = idleUnused.insert(idleUnused.end(), s);
}

void HttpServer::Impl::Unregister(Session& s) {
    std::lock_guard lock(mutex);
    if (s.idle_) s.idleList_->erase(*s.idle_);
    if (s.reading_) reading.erase(*s.reading_);
    sessions.erase(s.self_);
    if (--live == 0) allClosed.notify_all();
}

std::shared_ptr<HttpServer::Impl::Session> HttpServer::Impl::TakeOldestIdle() {
    for (IdleList* list : {&idleUnused, &idleAnswered})
        for (auto it = list->begin(); it != list->end(); ++it)
            // One that is going away already (its destructor takes it off) is passed over.
            if (auto s = it->lock()) {
                list->erase(it);
                s->idle_.reset();
                s->evicted_ = true;
                return s;
            }
    // None idle: a request that has taken long to arrive (a socket sending a byte now and
    // then) gives way, the oldest first; an honest one sends in well under that.
    const auto begun = std::chrono::steady_clock::now() - milliseconds(options.slowRequestMs);
    for (auto& r : reading) {
        if (r.since > begun) break;
        if (auto s = r.session.lock()) {
            reading.erase(*s->reading_);
            s->reading_.reset();
            s->evicted_ = true;
            return s;
        }
    }
    return nullptr;
}

HttpServer::HttpServer(GameService& service, HttpOptions options)
    : HttpServer([&service](std::string_view body, std::string_view session) { return service.Handle(body, session); },
                 options) {}

HttpServer::HttpServer(Handler handler, HttpOptions options) : HttpServer(HttpRoutes{std::move(handler), {}, {}, {}, {}}, options) {}

HttpServer::HttpServer(HttpRoutes routes, HttpOptions options)
    : impl_(std::make_unique<Impl>(std::move(routes), options)) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::AddPost(std::string path, HttpRoutes::PostHandler handler) {
    if (impl_->ioThreads.empty()) impl_->routes.posts[std::move(path)] = std::move(handler);
}

void HttpServer::AddGet(std::string path, HttpRoutes::GetHandler handler) {
    if (impl_->ioThreads.empty()) impl_->routes.gets[std::move(path)] = std::move(handler);
}

bool ParseFileFault(std::string_view text, FileFaults& faults) {
    const size_t eq = text.find('=');
    const std::string_view name = text.substr(0, eq);
    std::optional<uint64_t> n;
    if (eq != std::string_view::npos) n = ParseNumber(text.substr(eq + 1));
    const bool flag = eq == std::string_view::npos;
    if (name == "ignore-range" && flag) faults.ignoreRange = true;
    else if (name == "corrupt" && flag) faults.corrupt = true;
    else if (name == "http" && n && *n >= 400 && *n <= 599) faults.httpError = static_cast<int>(*n);
    else if (name == "reset" && n && *n <= (1ull << 40)) faults.resetAfter = static_cast<int64_t>(*n);
    else if (name == "stall" && n && *n <= (1ull << 40)) faults.stallAfter = static_cast<int64_t>(*n);
    else if (name == "throttle" && n && *n > 0 && *n <= (1ull << 40)) faults.throttle = static_cast<int64_t>(*n);
    else return false;
    return true;
}

bool HttpServer::Impl::Listen(int port) {
    beast::error_code ec;
    auto address = net::ip::make_address_v4(options.address, ec);
    if (ec || !address.is_loopback()) {
        engine::Log::Error("[server] not a loopback address: " + options.address);
        return false;
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        beast::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    return true;
}

bool HttpServer::Listen(int port) {
    if (!impl_->ioThreads.empty() || impl_->stopping) return false;
    if (impl_->acceptor.is_open()) return true;
    if (!impl_->Listen(port)) return false;
    port_ = impl_->acceptor.local_endpoint().port();
    return true;
}

bool HttpServer::Start(int port) {
    if (!impl_->ioThreads.empty() || impl_->stopping) return false;
    if (!Listen(port)) return false;
    impl_->workers = std::make_unique<FairQueue>(impl_->options.workers);
    impl_->Accept();
    for (auto& context : impl_->contexts) {
        impl_->keepRunning.push_back(net::make_work_guard(*context));
        impl_->ioThreads.emplace_back([&context] { context->run(); });
    }
    return true;
}

void HttpServer::Stop() {
    if (impl_->ioThreads.empty() || impl_->stopping.exchange(true)) return;
    auto deadline = std::chrono::steady_clock::now() + milliseconds(800);
    net::post(*impl_->contexts[0], [this] {
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
        impl_->retryTimer.cancel();
    });
    std::vector<std::shared_ptr<Impl::Session>> open;
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& weak : impl_->sessions)
            if (auto s = weak.lock()) open.push_back(std::move(s));
    }
    for (auto& s : open) s->Shutdown();
    open.clear();
    // Queued requests are refused at once; the running ones finish.
    impl_->workers->Close();
    {
        // The answers go out; a client that stops reading does not hold the stop up for long.
        std::unique_lock lock(impl_->mutex);
        impl_->allClosed.wait_until(lock, deadline, [this] { return impl_->live == 0; });
    }
    for (auto& guard : impl_->keepRunning) guard.reset();
    for (auto& context : impl_->contexts) context->stop();
    for (auto& t : impl_->ioThreads) t.join();
}

size_t HttpServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->live;
}

size_t HttpServer::IdleConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->idleUnused.size() + impl_->idleAnswered.size();
}

}  // namespace gameserver
