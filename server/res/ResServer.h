#pragma once
// The resource server stand-in: serves the files of one folder (the content build's web
// delivery folder) over HTTP GET and HEAD on 127.0.0.1, on the game server's event-driven
// HTTP layer (server/HttpServer.h): the same header, idle and write time limits and the same
// connection cap; files streamed from disk in chunks; single byte ranges answered with 206
// (a range past the end with 416), as the hot update's block downloads ask for.
//
// Only regular files inside the folder are served: paths that climb out, hidden names,
// links leading outside, FIFOs and devices answer 404; links that stay inside serve. Every
// file is opened beneath a descriptor of the folder held from the start, so a folder of it
// swapped for a link while a request runs never leads out. A query ("?v=3") is ignored.
//
// To serve more beside the files (the hot update's own answers), give `Options::posts`.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/HttpServer.h"

namespace resserver {

class ResServer {
public:
    struct Options {
        gameserver::HttpOptions http;
        std::map<std::string, gameserver::HttpRoutes::PostHandler, std::less<>> posts;
        // Asked once per file answer (HttpServer.h); unset: nothing goes wrong.
        std::function<gameserver::FileFaults()> faults;
    };

    explicit ResServer(std::filesystem::path root);
    ResServer(std::filesystem::path root, Options options);
    ~ResServer();
    ResServer(const ResServer&) = delete;
    ResServer& operator=(const ResServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port); false when it cannot.
    bool Start(int port);
    void Stop();
    int Port() const { return port_; }
    size_t Connections() const;

    // The file a request target names, opened for reading (the caller closes it), or -1
    // when it is not served.
    int Open(std::string_view target) const;

private:
    std::filesystem::path root_;
    int rootFd_ = -1;
    std::unique_ptr<gameserver::HttpServer> http_;
    int port_ = 0;
};

}  // namespace resserver
