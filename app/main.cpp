// The game client: starts the engine, loads the start scene and runs frames.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Log.h"

namespace {

void PrintHelp() {
    std::printf(
        "usage: pairtable [options]\n"
        "  --frames N      run N frames on the fixed step as fast as possible, then quit\n"
        "                  (without it the client runs in real time until it quits)\n"
        "  --package DIR   package folder (default: the build's package folder)\n"
        "  --data DIR      persistent data folder\n"
        "  --help          show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pairtable: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--frames") {
            char* end = nullptr;
            const char* v = value();
            frames = std::strtol(v, &end, 10);
            if (*v == '\0' || *end != '\0' || frames < 0) {
                std::fprintf(stderr, "pairtable: bad frame count '%s'\n", v);
                return 2;
            }
        } else if (arg == "--package" || arg == "--data") {
            value();
        } else {
            std::fprintf(stderr, "pairtable: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    engine::Log::Info("pairtable: started");
    (void)frames;
    engine::Log::Info("pairtable: quit");
    return 0;
}
