/*
 * Lets client code be tested over real sockets by running an httplib server on its own thread. The
 * route stores the request and copies the current handler under one mutex, then runs the handler
 * outside it, so a test can read the list or swap handlers while a reply is pending. A held reply
 * waits on a condition variable until Release opens the gate. The destructor opens it too, since a
 * blocked handler would keep the server from finishing and the join from returning.
 */
#pragma once
// A small HTTP server on 127.0.0.1 and an ephemeral port, run by the test itself. Each
// request to /food is recorded and answered by the test's handler.
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest {
    std::string path;
    std::string sessionId;
    std::string contentType;
    std::string expect;
    std::string body;
};

class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    LoopbackServer() {
        // The pattern matches any path, but only for POST.
        server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Handler h;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({req.path, req.get_header_value("sessionId"), req.get_header_value("Content-Type"),
                                     req.get_header_value("Expect"), req.body});
                h = handler_;
            }
            if (h) h(req, res);
        });
        // Binding happens before the thread starts, so the port is known by the time the
        // constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    void SetHandler(Handler h) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(h);
    }
    std::vector<RecordedRequest> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string Url(const std::string& path = "/food") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Port() const { return port_; }

    // A handler that holds its reply until the test releases it (or the server stops).
    void HoldReplies() {
        SetHandler([this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(holdMutex_);
            holdCv_.wait(lock, [this] { return released_; });
            res.status = 200;
        });
    }
    void Release() {
        std::lock_guard lock(holdMutex_);
        released_ = true;
        holdCv_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::mutex holdMutex_;
    std::condition_variable holdCv_;
    // Stays true once set: replies held after a Release go out at once.
    bool released_ = false;
};
