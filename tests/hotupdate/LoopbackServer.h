#pragma once
// A small HTTP/1.1 server for the hot-update tests, on a loopback address of its choice:
// routes GET requests to a handler, serves files by single byte ranges (206 with a
// Content-Range, an end past the file clamped, a start past it 416), and injects faults.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hotupdate_test {

struct HttpRequest {
    std::string method, path, query;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::map<std::string, std::string> headers;
    std::string body;
    long cutAfter = -1;  // the connection closed after this many body bytes of this answer
};

// What a server does wrong, for the next requests.
struct Faults {
    int httpError = 0;          // every request answered with this status
    bool ignoreRange = false;   // a Range answered with a 200 and the whole file
    long resetAfter = -1;       // close the connection after this many body bytes
    long stallAfter = -1;       // send this many body bytes, then nothing until EndStalls or stopped
    bool hold = false;          // answer nothing until the faults change (then as they say)
    int throttle = 0;           // body bytes a second (in pieces of a tenth of that)
    bool corrupt = false;       // flip one byte in every body
};

class LoopbackServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit LoopbackServer(std::string address = "127.0.0.1") : address_(std::move(address)) {}
    ~LoopbackServer() { Stop(); }

    bool Start(Handler handler) {
        handler_ = std::move(handler);
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address_.c_str(), &a.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 64) != 0) return false;
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        accept_ = std::thread([this] { AcceptLoop(); });
        return true;
    }

    void Stop() {
        if (stop_.exchange(true)) return;
        { std::lock_guard lock(mutex_); }  // a waiter has either seen the stop or is waiting
        stallWake_.notify_all();
        if (accept_.joinable()) accept_.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& t : threads)
            if (t.joinable()) t.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    std::string Base() const { return "http://" + address_ + ":" + std::to_string(port_); }
    int Port() const { return port_; }

    void SetFaults(Faults f) {
        {
            std::lock_guard lock(mutex_);
            faults_ = f;
        }
        stallWake_.notify_all();
    }
    // Closes the connection of every stalled answer, as a client's own time limit ends it.
    void EndStalls() {
        {
            std::lock_guard lock(mutex_);
            ++stallEpoch_;
        }
        stallWake_.notify_all();
    }
    // Answers waiting now: held before their first byte, or stalled midway.
    int Held() const { return held_; }
    int Stalled() const { return stalled_; }
    Faults faults() {
        std::lock_guard lock(mutex_);
        return faults_;
    }
    // Requests seen so far ("METHOD path?query" and the Range header).
    std::vector<std::string> Log() {
        std::lock_guard lock(mutex_);
        return log_;
    }
    int Count(const std::string& prefix) {
        int n = 0;
        for (const auto& l : Log()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    int MaxConcurrent() const { return maxActive_; }

    // A reply for a file, honouring a single "bytes=a-b" Range.
    static HttpReply ServeFile(const std::filesystem::path& file, const HttpRequest& req, bool ignoreRange) {
        HttpReply r;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            r.status = 404;
            return r;
        }
        std::stringstream s;
        s << in.rdbuf();
        std::string all = s.str();
        auto it = req.headers.find("range");
        if (it == req.headers.end() || ignoreRange) {
            r.body = all;
            return r;
        }
        long long a = 0, b = -1;
        if (std::sscanf(it->second.c_str(), "bytes=%lld-%lld", &a, &b) < 1) {
            r.status = 416;
            return r;
        }
        const long long size = static_cast<long long>(all.size());
        if (a >= size) {
            r.status = 416;
            r.headers["Content-Range"] = "bytes */" + std::to_string(size);
            return r;
        }
        if (b < 0 || b >= size) b = size - 1;
        r.status = 206;
        r.headers["Content-Range"] = "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" + std::to_string(size);
        r.body = all.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a + 1));
        return r;
    }

private:
    void AcceptLoop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard lock(mutex_);
            threads_.emplace_back([this, c] { Serve(c); });
        }
    }

    bool SendAll(int c, const char* data, std::size_t n) {
        while (n > 0) {
            ssize_t w = send(c, data, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            data += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }

    void Serve(int c) {
        std::string buf;
        char chunk[4096];
        while (!stop_) {
            std::size_t end = buf.find("\r\n\r\n");
            if (end == std::string::npos) {
                pollfd p{c, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                ssize_t n = recv(c, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                buf.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            HttpRequest req;
            std::istringstream head(buf.substr(0, end));
            std::string line, target;
            std::getline(head, line);
            std::istringstream first(line);
            first >> req.method >> target;
            auto q = target.find('?');
            req.path = target.substr(0, q);
            if (q != std::string::npos) req.query = target.substr(q + 1);
            while (std::getline(head, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                auto colon = line.find(':');
                if (colon == std::string::npos) continue;
                std::string name = line.substr(0, colon), value = line.substr(colon + 1);
                for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                value.erase(0, value.find_first_not_of(' '));
                req.headers[name] = value;
            }
            buf.erase(0, end + 4);
            std::size_t length = req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
            while (buf.size() < length && !stop_) {
                ssize_t n = recv(c, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                buf.append(chunk, static_cast<std::size_t>(n));
            }
            req.body = buf.substr(0, length);
            buf.erase(0, std::min(length, buf.size()));
            int active = ++active_;
            for (int seen = maxActive_; active > seen && !maxActive_.compare_exchange_weak(seen, active);) {
            }
            {
                std::lock_guard lock(mutex_);
                log_.push_back(req.method + " " + target + (req.headers.count("range") ? " " + req.headers["range"] : ""));
            }
            bool ended = false;
            bool keep = Answer(c, req, ended);
            if (!ended) --active_;
            if (!keep) break;
        }
        close(c);
    }

    // `ended` is set once the answer counts as no longer active: before its last piece goes
    // out, since the client may send its next request the moment that piece arrives.
    bool Answer(int c, const HttpRequest& req, bool& ended) {
        Faults f = faults();
        if (f.hold) {
            std::unique_lock lock(mutex_);
            ++held_;
            stallWake_.wait_for(lock, std::chrono::seconds(60), [this] { return stop_.load() || !faults_.hold; });
            --held_;
            if (stop_) return false;
            f = faults_;
        }
        HttpReply r;
        if (f.httpError) {
            r.status = f.httpError;
            r.body = "error";
        } else {
            HttpRequest shown = req;
            if (f.ignoreRange) shown.headers.erase("range");
            r = handler_(shown);
        }
        if (f.corrupt && !r.body.empty()) r.body[r.body.size() / 2] ^= 0x5A;
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " + std::to_string(r.body.size()) +
                           "\r\n";
        for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
        head += "\r\n";
        if (!SendAll(c, head.data(), head.size())) return false;
        std::size_t limit = r.body.size();
        if (f.resetAfter >= 0) limit = std::min(limit, static_cast<std::size_t>(f.resetAfter));
        if (f.stallAfter >= 0) limit = std::min(limit, static_cast<std::size_t>(f.stallAfter));
        if (r.cutAfter >= 0) limit = std::min(limit, static_cast<std::size_t>(r.cutAfter));
        std::size_t sent = 0;
        const std::size_t piece = f.throttle > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(f.throttle) / 10) : limit;
        while (sent < limit && !stop_) {
            std::size_t n = std::min(piece, limit - sent);
            if (sent + n == r.body.size() && !ended) {
                --active_;
                ended = true;
            }
            if (!SendAll(c, r.body.data() + sent, n)) return false;
            sent += n;
            if (f.throttle > 0 && sent < limit) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (f.stallAfter >= 0) {
            std::unique_lock lock(mutex_);
            const int epoch = stallEpoch_;
            ++stalled_;
            stallWake_.wait_for(lock, std::chrono::seconds(60), [&] { return stop_.load() || stallEpoch_ != epoch; });
            --stalled_;
            return false;
        }
        return sent == r.body.size();
    }

    std::string address_;
    int fd_ = -1;
    int port_ = 0;
    Handler handler_;
    std::atomic<bool> stop_{false};
    std::thread accept_;
    std::mutex mutex_;
    std::condition_variable stallWake_;
    std::vector<std::thread> threads_;
    Faults faults_;
    int stallEpoch_ = 0;
    std::atomic<int> held_{0};
    std::atomic<int> stalled_{0};
    std::vector<std::string> log_;
    std::atomic<int> active_{0};
    std::atomic<int> maxActive_{0};
};

}  // namespace hotupdate_test
