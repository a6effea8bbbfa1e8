#include "server/HttpServer.h"

#include <sys/resource.h>

#include <utility>  // before Asio, whose coroutine header uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <limits>
#include <list>
#include <optional>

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

size_t ConnectionCap(size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    size_t files = static_cast<size_t>(limit.rlim_cur);
    return std::min(wanted, files > kReservedFiles ? files - kReservedFiles : 1);
}

}  // namespace

struct HttpServer::Impl {
    class Session;

    Impl(Handler h, HttpOptions o)
        : handler(std::move(h)), options(o), cap(ConnectionCap(o.maxConnections)), contexts(MakeContexts(o.ioThreads)),
          acceptor(*contexts[0]), retryTimer(*contexts[0]), workers(static_cast<size_t>(std::max(1, o.workers))) {}

    static std::vector<std::unique_ptr<net::io_context>> MakeContexts(int threads) {
        std::vector<std::unique_ptr<net::io_context>> out;
        for (int i = 0; i < std::max(1, threads); ++i) out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }

    Handler handler;
    HttpOptions options;
    size_t cap;
    std::atomic<bool> stopping{false};
    // Live sessions, for the stop; guarded by `mutex`. Declared before the I/O context: the
    // sessions its destruction releases still find them.
    mutable std::mutex mutex;
    std::condition_variable allClosed;
    std::list<std::weak_ptr<Session>> sessions;
    size_t live = 0;

    // One I/O context per I/O thread; each connection stays on one of them.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    // Keeps each context's thread running while its context has nothing to do.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    size_t nextContext = 0;
    tcp::acceptor acceptor;
    net::steady_timer retryTimer;
    std::vector<std::thread> ioThreads;
    net::thread_pool workers;

    void Accept();
    void Register(const std::shared_ptr<Session>& s);
    void Unregister(std::list<std::weak_ptr<Session>>::iterator it);
};

class HttpServer::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
    ~Session() { server_.Unregister(self_); }

    void SetHandle(std::list<std::weak_ptr<Session>>::iterator it) { self_ = it; }
    void Begin() { WaitForRequest(); }

    // On the stop: an idle or reading connection closes now; one whose request is running
    // closes after its answer.
    void Shutdown() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            self->closeAfterAnswer_ = true;
            if (!self->busy_) self->Close();
        });
    }

private:
    void WaitForRequest() {
        if (server_.stopping) return Close();
        if (buffer_.size() > 0) return ReadHeader();
        // Idle: wait for the first byte of the next request.
        stream_.expires_after(milliseconds(server_.options.idleTimeoutMs));
        stream_.async_read_some(buffer_.prepare(kIdleReadBytes),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadHeader();
                                });
    }

    void ReadHeader() {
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
        // Only POST /food reads its body: any other request is answered before its body is
        // read, so an upload elsewhere is never waited for or kept.
        if (req.method() != http::verb::post || req.target() != "/food") return AnswerStatus(http::status::not_found);
        keepAlive_ = req.keep_alive();
        auto length = parser_->content_length();
        if (length && *length > kMaxBodyBytes) {
            if (*length > kDrainLimitBytes) return AnswerBody(Refusal(0, "请求过大"), false);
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

    void Drain() {
        if (drainLeft_ == 0) return AnswerBody(Refusal(0, "请求过大"), false);
        size_t want = static_cast<size_t>(std::min<uint64_t>(drainLeft_, 64 * 1024));
        stream_.async_read_some(buffer_.prepare(want), [self = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec) return self->Close();
            self->drainLeft_ -= std::min<uint64_t>(self->drainLeft_, n);
            self->Drain();
        });
    }

    void OnBody(beast::error_code ec) {
        if (ec == http::error::body_limit) return AnswerBody(Refusal(0, "请求过大"), false);
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset)
            return Close();
        if (ec) return AnswerStatus(http::status::bad_request);
        stream_.expires_never();
        busy_ = true;
        auto req = parser_->release();
        std::string session(req["sessionId"]);
        net::post(server_.workers, [self = shared_from_this(), body = std::move(req.body()), session = std::move(session)] {
            std::string reply = self->server_.handler(body, session);
            net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
                self->busy_ = false;
                self->AnswerBody(std::move(reply), self->keepAlive_);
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

    void AnswerBody(std::string body, bool keepAlive) {
        response_ = {};
        response_.version(11);
        response_.result(http::status::ok);
        response_.set(http::field::content_type, "application/octet-stream");
        response_.body() = std::move(body);
        keepAlive = keepAlive && !closeAfterAnswer_ && !server_.stopping;
        response_.keep_alive(keepAlive);
        response_.prepare_payload();
        Write(keepAlive);
    }

    void Write(bool keepAlive) {
        stream_.expires_after(milliseconds(server_.options.writeTimeoutMs));
        http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
            if (ec || !keepAlive) return self->Close();
            self->WaitForRequest();
        });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::list<std::weak_ptr<Session>>::iterator self_;
    uint64_t drainLeft_ = 0;
    bool keepAlive_ = true;
    bool busy_ = false;
    bool closeAfterAnswer_ = false;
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
        bool full;
        {
            std::lock_guard lock(mutex);
            full = live >= cap;
        }
        if (full) {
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
}

void HttpServer::Impl::Unregister(std::list<std::weak_ptr<Session>>::iterator it) {
    std::lock_guard lock(mutex);
    sessions.erase(it);
    if (--live == 0) allClosed.notify_all();
}

HttpServer::HttpServer(GameService& service, HttpOptions options)
    : HttpServer([&service](std::string_view body, std::string_view session) { return service.Handle(body, session); },
                 options) {}

HttpServer::HttpServer(Handler handler, HttpOptions options)
    : impl_(std::make_unique<Impl>(std::move(handler), options)) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(int port) {
    if (!impl_->ioThreads.empty() || impl_->stopping) return false;
    beast::error_code ec;
    tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
        return false;
    }
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->Accept();
    for (auto& context : impl_->contexts) {
        impl_->keepRunning.push_back(net::make_work_guard(*context));
        impl_->ioThreads.emplace_back([&context] { context->run(); });
    }
    return true;
}

void HttpServer::Stop() {
    if (impl_->ioThreads.empty() || impl_->stopping.exchange(true)) return;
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
    {
        // Requests in progress get their answers; a client that stops reading does not hold
        // the stop up for long.
        std::unique_lock lock(impl_->mutex);
        impl_->allClosed.wait_for(lock, milliseconds(800), [this] { return impl_->live == 0; });
    }
    for (auto& guard : impl_->keepRunning) guard.reset();
    for (auto& context : impl_->contexts) context->stop();
    for (auto& t : impl_->ioThreads) t.join();
    impl_->workers.join();
}

size_t HttpServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->live;
}

}  // namespace gameserver
