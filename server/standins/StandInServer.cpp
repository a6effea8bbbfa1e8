#include "server/standins/StandInServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace standins {

StandInServer::StandInServer() : http_(std::make_unique<httplib::Server>()) {}

StandInServer::~StandInServer() { Stop(); }

void StandInServer::Route(const std::string& method, const std::string& path, Answer answer) {
    {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        auto q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        r.body = req.body;
        for (const auto& [name, value] : req.headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            r.headers[lower] = value;
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(r);
        }
        Answer a = AnswerFor(req.path);
        {
            std::lock_guard lock(mutex_);
            auto need = required_.find(req.path);
            if (need != required_.end()) {
                auto have = r.headers.find(need->second.first);
                if (have == r.headers.end() || have->second != need->second.second)
                    a = Answer{401, R"({"code":401,"msg":"unauthorized"})", 0};
            }
        }
        if (a.holdMs > 0) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, std::chrono::milliseconds(a.holdMs), [this] { return stopping_; });
        }
        res.status = a.status;
        res.set_content(a.body, "application/json");
    };
    if (method == "POST") http_->Post(path, handle);
    else http_->Get(path, handle);
}

void StandInServer::Script(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

void StandInServer::RequireHeader(const std::string& path, const std::string& name, const std::string& value) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::lock_guard lock(mutex_);
    required_[path] = {lower, value};
}

Answer StandInServer::AnswerFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(path);
    return it == answers_.end() ? Answer{404, "", 0} : it->second;
}

bool StandInServer::Start(int port) {
    if (port == 0) port_ = http_->bind_to_any_port("127.0.0.1");
    else port_ = http_->bind_to_port("127.0.0.1", port) ? port : -1;
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running()) std::this_thread::yield();
    return true;
}

void StandInServer::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

std::vector<RecordedRequest> StandInServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace standins
