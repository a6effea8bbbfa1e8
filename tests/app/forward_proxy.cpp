// A forwarding proxy on loopback for the duel tests: every request to it goes on to the
// target server and its reply comes back, except while the pause file exists, when requests
// are answered 502 without reaching the server (the client's side of a dead connection).
// Usage: forward_proxy TARGET_PORT PAUSE_FILE; prints "forward proxy listening on PORT".
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: forward_proxy TARGET_PORT PAUSE_FILE\n");
        return 2;
    }
    const int target = std::atoi(argv[1]);
    const std::filesystem::path pause = argv[2];
    httplib::Server server;
    auto forward = [target, pause](const httplib::Request& req, httplib::Response& res) {
        std::error_code ec;
        if (std::filesystem::exists(pause, ec)) {
            res.status = 502;
            return;
        }
        httplib::Client client("127.0.0.1", target);
        client.set_read_timeout(15, 0);
        httplib::Headers headers;
        for (const auto& [k, v] : req.headers)
            if (k == "sessionId") headers.emplace(k, v);
        const std::string type = req.get_header_value("Content-Type");
        auto reply = req.method == "POST" ? client.Post(req.target, headers, req.body, type)
                                          : client.Get(req.target, headers);
        if (!reply) {
            res.status = 502;
            return;
        }
        res.status = reply->status;
        res.set_content(reply->body, reply->get_header_value("Content-Type"));
    };
    server.Post(".*", forward);
    server.Get(".*", forward);
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    std::printf("forward proxy listening on %d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
