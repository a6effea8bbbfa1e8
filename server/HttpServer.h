#pragma once
// The game server on HTTP: POST "/food" on 127.0.0.1 only, every game answer with status
// 200. The listener runs on its own thread from Start() until Stop().
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace gameserver {

class GameService;

class HttpServer {
public:
    static constexpr size_t kMaxBodyBytes = 256 * 1024;
    static constexpr size_t kDrainLimitBytes = 16 * 1024 * 1024;

    explicit HttpServer(GameService& service);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port) and starts listening; false when it cannot bind.
    bool Start(int port);
    int Port() const { return port_; }
    void Stop();

private:
    GameService& service_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace gameserver
