#pragma once
// A loopback HTTP server for web tests: GET serves the files of a folder (or a handler's
// answer), POST echoes; counts requests per path.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class FileServer {
public:
    using Handler = std::function<bool(const httplib::Request&, httplib::Response&)>;

    explicit FileServer(std::filesystem::path root = {}) : root_(std::move(root)) {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Handler h;
            {
                // Copying the handler here lets it run with the mutex released, so it may itself
                // call Hits or SetHandler without a deadlock.
                std::lock_guard lock(mutex_);
                ++hits_[req.path];
                h = handler_;
            }
            // A handler that returns false leaves the request to the folder; its hit is already
            // counted.
            if (h && h(req, res)) return;
            std::filesystem::path file = root_ / req.path.substr(1);
            std::ifstream in(file, std::ios::binary);
            if (root_.empty() || req.path.find("..") != std::string::npos || !in) {
                res.status = 404;
                return;
            }
            res.set_content(std::string((std::istreambuf_iterator<char>(in)), {}), "application/octet-stream");
        });
        server_.Post(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, req.get_header_value("Content-Type"));
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~FileServer() {
        server_.stop();
        thread_.join();
    }
    void SetHandler(Handler h) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(h);
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        // A path not yet asked for gets an entry of 0.
        return hits_[path];
    }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::filesystem::path root_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    Handler handler_;
    std::map<std::string, int> hits_;
};
