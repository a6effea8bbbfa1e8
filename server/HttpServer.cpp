#include "server/HttpServer.h"

#include <httplib.h>

#include <limits>

#include "server/GameService.h"
#include "server/Package.h"

namespace gameserver {

HttpServer::HttpServer(GameService& service) : service_(service), http_(std::make_unique<httplib::Server>()) {
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    http_->set_keep_alive_timeout(30);
    http_->set_tcp_nodelay(true);
    // Bodies are read through a content reader: one over the cap is drained without being
    // kept and refused with 501; past kDrainLimitBytes the reading stops and the connection
    // is closed.
    http_->set_payload_max_length(std::numeric_limits<size_t>::max());
    // Only POST /food reads its body through the capped reader above; any other request is
    // answered before its body is read, so an unlimited upload elsewhere is never buffered.
    http_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "POST" && req.path == "/food") return httplib::Server::HandlerResponse::Unhandled;
        res.status = 404;
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    http_->Post("/food", [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
        std::string body;
        size_t total = 0;
        bool tooLong = false;
        reader([&](const char* data, size_t length) {
            total += length;
            if (total > kMaxBodyBytes) {
                tooLong = true;
                body.clear();
                return total <= kDrainLimitBytes;
            }
            body.append(data, length);
            return true;
        });
        if (tooLong) {
            res.set_header("Connection", "close");
            res.set_content(Refusal(0, "请求过大"), "application/octet-stream");
            return;
        }
        res.set_content(service_.Handle(body, req.get_header_value("sessionId")), "application/octet-stream");
    });
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(int port) {
    if (thread_.joinable()) return false;
    port_ = port == 0 ? http_->bind_to_any_port("127.0.0.1") : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        port_ = 0;
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Stop() only reaches a listener that runs; the bound socket already queues connections.
    while (!http_->is_running()) std::this_thread::yield();
    return true;
}

void HttpServer::Stop() {
    if (!thread_.joinable()) return;
    http_->stop();
    thread_.join();
}

}  // namespace gameserver
