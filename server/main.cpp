// pairtable-server: the stand-in game server on loopback.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/DateTime.h"
#include "engine/Paths.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/LoginToken.h"

namespace {

const char kUsage[] =
    "usage: pairtable-server [options]\n"
    "  --port N             listen on 127.0.0.1:N (0: a free port, printed; default 0)\n"
    "  --db FILE            SQLite file (default: <data folder>/server.db)\n"
    "  --dev                enable the GM command and the user-name login\n"
    "  --robot-after-ms N   wait before a lone duel applicant gets a robot (default 5000)\n"
    "  --pvp-silence-ms N   a fighting duel side silent this long loses (default 15000)\n"
    "  --publisher FILE     the publisher settings: token secret and lifetime\n"
    "                       (default: deploy/publisher.json beside this program)\n"
    "  --help               this text\n";

bool ParseInt(const char* text, long long min, long long max, long long* out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    gameserver::ServiceOptions options;
    int port = 0;
    std::filesystem::path publisherFile = gameserver::DefaultPublisherSettingsFile();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long long n = 0;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--dev") {
            options.dev = true;
        } else if (arg == "--port") {
            const char* v = value();
            if (!v || !ParseInt(v, 0, 65535, &n)) {
                std::fprintf(stderr, "pairtable-server: --port needs a number 0..65535\n");
                return 2;
            }
            port = static_cast<int>(n);
        } else if (arg == "--db") {
            const char* v = value();
            if (!v || !*v) {
                std::fprintf(stderr, "pairtable-server: --db needs a file\n");
                return 2;
            }
            options.dbFile = v;
        } else if (arg == "--robot-after-ms") {
            const char* v = value();
            if (!v || !ParseInt(v, 0, 86'400'000, &n)) {
                std::fprintf(stderr, "pairtable-server: --robot-after-ms needs a number 0..86400000\n");
                return 2;
            }
            options.robotAfterMs = n;
        } else if (arg == "--pvp-silence-ms") {
            const char* v = value();
            if (!v || !ParseInt(v, 1000, 86'400'000, &n)) {
                std::fprintf(stderr, "pairtable-server: --pvp-silence-ms needs a number 1000..86400000\n");
                return 2;
            }
            options.pvpSilenceMs = n;
        } else if (arg == "--publisher") {
            const char* v = value();
            if (!v || !*v) {
                std::fprintf(stderr, "pairtable-server: --publisher needs a file\n");
                return 2;
            }
            publisherFile = v;
        } else {
            std::fprintf(stderr, "pairtable-server: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (options.dbFile.empty()) options.dbFile = engine::Paths::PersistentDataDir() / "server.db";
    std::string tablesError;
    auto tables = gameserver::ServerTables::FromPackage(&tablesError);
    if (!tables) {
        std::fprintf(stderr, "pairtable-server: cannot start: %s (package folder %s)\n", tablesError.c_str(),
                     engine::Paths::PackageDir().string().c_str());
        return 1;
    }
    options.tables = std::move(*tables);
    std::string secretError;
    if (auto publisher = gameserver::LoadPublisherSettings(publisherFile, &secretError)) {
        options.tokenSecret = publisher->secret;
        options.tokenLifetimeMs = publisher->tokenLifetimeMs;
    } else if (!options.dev) {
        std::fprintf(stderr, "pairtable-server: no publisher token secret (%s; or set PAIRTABLE_PUBLISHER_SECRET)\n",
                     secretError.c_str());
        return 1;
    }

    // Block the stop signals before any thread starts, then wait for them here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::string error;
    auto service = gameserver::GameService::Create(options, &error);
    if (!service) {
        std::fprintf(stderr, "pairtable-server: cannot open %s: %s\n", options.dbFile.string().c_str(), error.c_str());
        return 1;
    }
    gameserver::HttpServer http(*service);
    // The publisher's token service for the stand-in SDK: the secret stays in this process.
    http.AddPost(gameserver::kTokenServicePath, [secret = options.tokenSecret](std::string_view body) {
        return gameserver::AnswerTokenRequest(secret, body, engine::DateTime::UtcNow().ToUnixMilliseconds());
    });
    if (!http.Start(port)) {
        std::fprintf(stderr, "pairtable-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("pairtable-server listening on 127.0.0.1:%d\n", http.Port());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    http.Stop();
    std::printf("pairtable-server stopped\n");
    return 0;
}
