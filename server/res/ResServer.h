#pragma once
// The resource server stand-in: serves the files of one folder (the content build's web
// delivery folder) over HTTP GET on 127.0.0.1. Only regular files inside the folder are
// served: paths that climb out, hidden names and links leading outside answer 404.
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace resserver {

class ResServer {
public:
    explicit ResServer(std::filesystem::path root);
    ~ResServer();
    ResServer(const ResServer&) = delete;
    ResServer& operator=(const ResServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) on a thread of its own; false when it cannot.
    bool Start(int port);
    void Stop();
    int Port() const { return port_; }

    // The file a request path names, or empty when it is not served.
    std::filesystem::path Resolve(const std::string& requestPath) const;

private:
    std::filesystem::path root_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace resserver
