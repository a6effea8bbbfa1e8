// pairtable-res-server --root <folder> [--port N]: serves the folder's files on 127.0.0.1
// until interrupted; prints the port it took.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/res/ResServer.h"

int main(int argc, char** argv) {
    std::string root;
    int port = 18081;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--root") == 0) {
            root = argv[i + 1];
        } else if (std::strcmp(argv[i], "--port") == 0) {
            char* end = nullptr;
            long n = std::strtol(argv[i + 1], &end, 10);
            if (!end || *end || n < 0 || n > 65535) {
                std::fprintf(stderr, "pairtable-res-server: --port needs a number 0..65535\n");
                return 2;
            }
            port = static_cast<int>(n);
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "usage: pairtable-res-server --root <folder> [--port N (default 18081, 0: any)]\n");
        return 2;
    }
    // Block the stop signals before any thread starts, then wait for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    resserver::ResServer server(root);
    if (!server.Start(port)) {
        std::fprintf(stderr, "pairtable-res-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%d\n", server.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
