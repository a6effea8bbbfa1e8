// pairtable-server: the stand-in game server on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string>

#include "engine/DateTime.h"
#include "engine/Paths.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/LoginToken.h"
#include "server/res/ResourceSite.h"

namespace {

// Goes to stdout with exit code 0 for --help, and to stderr with exit code 2 after an unknown
// option. The defaults and units in it are plain text, not built from the option fields, so a
// changed default or a new branch in main's option loop has to be repeated here by hand.
const char kUsage[] =
    "usage: pairtable-server [options]\n"
    "  --port N             listen on 127.0.0.1:N (0: a free port, printed; default 0)\n"
    "  --db FILE            SQLite file (default: <data folder>/server.db)\n"
    "  --dev                enable the GM command and the user-name login\n"
    "  --gm-tester OPENID   with --dev, the account of that open id may use the GM command too\n"
    "                       (the user-name login's accounts always may); repeatable\n"
    "  --robot-after-ms N   wait before a lone duel applicant gets a robot (default 5000)\n"
    "  --pvp-silence-ms N   a fighting duel side silent this long loses (default 15000)\n"
    "  --new-accounts-per-minute N\n"
    "                       new accounts this server makes in a minute, at most (default 1200)\n"
    "  --max-db-bytes N     no new account or young account's value once the database holds\n"
    "                       N bytes; older accounts' saves go on to N and a quarter more\n"
    "                       (default 5368709120)\n"
    "  --match-starts-per-minute N\n"
    "                       match starts of one account in a minute, at most (default 60)\n"
    "  --region-passes-per-day N\n"
    "                       main-level passes of one account a day that count for its region\n"
    "                       in the ranking (default 300)\n"
    "  --room-actions-per-minute N\n"
    "                       friend-room searches and joins of one account in a minute (default 20)\n"
    "  --publisher FILE     the publisher settings: token lifetime, a configured token\n"
    "                       secret (default: deploy/publisher.json beside this program;\n"
    "                       without a secret there the server keeps its own in\n"
    "                       <db>.secret, made at first start, owner-only)\n"
    "  --published DIR      serve the hot update from the versions published in DIR\n"
    "                       (rpktool publish): the JSON channel's command 21 and\n"
    "                       resList.do here, the packs on two CDNs at 127.0.0.2 and\n"
    "                       127.0.0.3 (their port is printed)\n"
    "  --cdn-port N         the CDNs' port (default 0: a free one)\n"
    "  --cdn-fault A|B:F    CDN A or B fails: F is http=STATUS, reset=BYTES, stall=BYTES,\n"
    "                       throttle=BYTES_PER_S, corrupt or ignore-range (on block\n"
    "                       requests; http on every request); may be repeated\n"
    "  --resources FILE     the resource-address settings (review switch, new-client\n"
    "                       address, forced version, announcement; default:\n"
    "                       deploy/resources.json beside this program)\n"
    "  --help               this text\n";

// Accepts a whole decimal number from min to max, both ends included, and writes *out only on
// success. An empty text fails because strtoll then leaves end at text, and "80x" fails because
// end stops at the x. Leading blanks and a sign pass, as strtoll skips them: "+80" gives 80.
bool ParseInt(const char* text, long long min, long long max, long long* out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older error would reject a good
    // number. The errno check matters most where max is the largest long long: an overflowing text
    // is clamped to exactly that value and would pass the range test.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

// Why the loopback port cannot be listened on: the same bind and listen, for its error.
std::string ListenFailure(int port) {
    // A second, short-lived socket, used only to learn the error text. main calls this after
    // HttpServer::Listen has returned false, which by itself carries no reason.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::strerror(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The cast loses nothing, since --port admits only 0..65535. The port goes into the address in
    // network byte order: 8080 is 0x1F90 and is stored as the bytes 1F 90.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Stays the answer when this second try succeeds, for example because the port was freed in
    // between; there is no errno to report then.
    std::string why = "the address cannot be used";
    // listen runs only if bind succeeded, so errno belongs to whichever call failed. It is turned
    // into text before close, which may set errno itself.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        why = std::strerror(errno);
    ::close(fd);
    return why;
}

}  // namespace

// Returns 2 for a bad command line, 1 when some part cannot start, and 0 after --help or an
// orderly stop. The start order matters: options, tables, port, publisher secret, signal mask,
// service, routes, and only then serving. Each step uses what an earlier one settled, and a
// failure returns before the later ones run.
int main(int argc, char** argv) {
    gameserver::ServiceOptions options;
    int port = 0;
    std::filesystem::path publisherFile = gameserver::DefaultPublisherSettingsFile();
    // published stays empty unless --published is given, and that emptiness is what later leaves
    // the resource site and the CDNs out.
    std::filesystem::path published, resourcesFile = resserver::DefaultAddressSettingsFile();
    int cdnPort = 0;
    // Slot 0 belongs to CDN A and slot 1 to CDN B.
    gameserver::FileFaults cdnFaults[2];
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read the value as an option. Gives nullptr at the end of the line. It must be called
        // once per option, since each call consumes an argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long long n = 0;
        // Takes effect when the loop reaches it: a wrong option before it still ends with 2, and
        // whatever follows it is not read.
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--dev") {
            options.dev = true;
        } else if (arg == "--gm-tester") {
            const char* v = value();
            if (!v || !*v) {
                std::fprintf(stderr, "pairtable-server: --gm-tester needs an open id\n");
                return 2;
            }
            options.gmTesters.emplace_back(v);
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
            // The upper limit is one day: 24 * 60 * 60 * 1000 = 86400000 ms. Zero is allowed here,
            // while --pvp-silence-ms starts at one second.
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
        } else if (arg == "--new-accounts-per-minute" || arg == "--match-starts-per-minute" ||
                   arg == "--region-passes-per-day" || arg == "--room-actions-per-minute") {
            const char* v = value();
            if (!v || !ParseInt(v, 1, 100'000'000, &n)) {
                std::fprintf(stderr, "pairtable-server: %s needs a number 1..100000000\n", arg.c_str());
                return 2;
            }
            // Binds to the field named by the option. The last arm has no test of its own, so a
            // name added to the condition above without an arm here would overwrite the room
            // action limit. The parsed maximum of 100000000 fits an int, which keeps the cast
            // exact.
            int& target = arg == "--new-accounts-per-minute"   ? options.newAccountsPerMinute
                          : arg == "--match-starts-per-minute" ? options.battleStartsPerMinute
                          : arg == "--region-passes-per-day"   ? options.regionPassesPerDay
                                                               : options.roomActionsPerMinute;
            target = static_cast<int>(n);
        } else if (arg == "--max-db-bytes") {
            const char* v = value();
            // 1 << 20 is 1048576, the minimum named in the message. There is no upper limit beyond
            // the type's own.
            if (!v || !ParseInt(v, 1 << 20, std::numeric_limits<long long>::max(), &n)) {
                std::fprintf(stderr, "pairtable-server: --max-db-bytes needs a number of at least 1048576\n");
                return 2;
            }
            options.maxDatabaseBytes = n;
        } else if (arg == "--publisher") {
            const char* v = value();
            if (!v || !*v) {
                std::fprintf(stderr, "pairtable-server: --publisher needs a file\n");
                return 2;
            }
            publisherFile = v;
        } else if (arg == "--published" || arg == "--resources") {
            const char* v = value();
            if (!v || !*v) {
                std::fprintf(stderr, "pairtable-server: %s needs a folder or file\n", arg.c_str());
                return 2;
            }
            (arg == "--published" ? published : resourcesFile) = v;
        } else if (arg == "--cdn-port") {
            const char* v = value();
            if (!v || !ParseInt(v, 0, 65535, &n)) {
                std::fprintf(stderr, "pairtable-server: --cdn-port needs a number 0..65535\n");
                return 2;
            }
            cdnPort = static_cast<int>(n);
        } else if (arg == "--cdn-fault") {
            const char* v = value();
            std::string fault = v ? v : "";
            // The length test comes first, so both characters exist when they are looked at and at
            // least one character follows the colon. For "B:http=503" the slot is 'B' - 'A' = 1
            // and the text parsed is "http=503". Without a valid name the || below stops before
            // the index is formed, which keeps it at 0 or 1.
            const bool named = fault.size() > 2 && (fault[0] == 'A' || fault[0] == 'B') && fault[1] == ':';
            if (!named || !gameserver::ParseFileFault(std::string_view(fault).substr(2), cdnFaults[fault[0] - 'A'])) {
                std::fprintf(stderr, "pairtable-server: --cdn-fault needs A:FAULT or B:FAULT (see --help)\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "pairtable-server: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // Settled before the publisher settings are loaded, because the path of the secret file is
    // derived from this one.
    if (options.dbFile.empty()) options.dbFile = engine::Paths::PersistentDataDir() / "server.db";
    std::string tablesError;
    auto tables = gameserver::ServerTables::FromPackage(&tablesError);
    if (!tables) {
        std::fprintf(stderr, "pairtable-server: cannot start: %s (package folder %s)\n", tablesError.c_str(),
                     engine::Paths::PackageDir().string().c_str());
        return 1;
    }
    options.tables = std::move(*tables);

    // The port first: a second server on a port in use stops here, before it makes or opens
    // any file (it may have been given the first one's database).
    std::unique_ptr<gameserver::GameService> service;
    // The handler holds a reference to the pointer, which is still null here, so no request may be
    // served before Create has filled it; http.Start comes after that. service is declared before
    // http and is therefore destroyed after it.
    gameserver::HttpServer http(
        [&service](std::string_view body, std::string_view session) { return service->Handle(body, session); });
    if (!http.Listen(port)) {
        std::fprintf(stderr, "pairtable-server: cannot listen on 127.0.0.1:%d: %s\n", port, ListenFailure(port).c_str());
        return 1;
    }

    std::string secretError;
    auto publisher = gameserver::LoadPublisherSettings(publisherFile, gameserver::SecretFileOf(options.dbFile), &secretError);
    if (!publisher) {
        std::fprintf(stderr, "pairtable-server: no publisher token secret: %s\n", secretError.c_str());
        return 1;
    }
    options.tokenSecret = publisher->secret;
    options.tokenLifetimeMs = publisher->tokenLifetimeMs;

    // Block the stop signals before any thread starts, then wait for them here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads inherit the mask of the thread that makes them. One started before this line could
    // receive SIGTERM with its default action, which ends the process at once instead of reaching
    // the stop calls below. sigwait also needs the signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::string error;
    // The options must be complete by now, tables and token secret included.
    service = gameserver::GameService::Create(options, &error);
    if (!service) {
        std::fprintf(stderr, "pairtable-server: cannot open %s: %s\n", options.dbFile.string().c_str(), error.c_str());
        return 1;
    }
    // The publisher's token service for the stand-in SDK: the secret stays in this process,
    // the installs' public keys in the store.
    gameserver::AddTokenService(http, *service, options.tokenSecret,
                                [] { return engine::DateTime::UtcNow().ToUnixMilliseconds(); });
    std::unique_ptr<resserver::ResourceSite> resources;
    // --resources, --cdn-port and --cdn-fault are checked while parsing but matter only together
    // with --published.
    if (!published.empty()) {
        std::string settingsError;
        auto settings = resserver::LoadAddressSettings(resourcesFile, &settingsError);
        if (!settings) {
            std::fprintf(stderr, "pairtable-server: %s\n", settingsError.c_str());
            return 1;
        }
        std::error_code ec;
        // A folder that is already there is no error, and the error_code form reports a failure
        // without throwing.
        std::filesystem::create_directories(published, ec);
        resserver::ResourceSite::Options o;
        o.published = published;
        o.settings = *settings;
        o.cdnPort = cdnPort;
        // o is given away here. published was copied into it and stays usable for the message
        // printed at the end.
        resources = std::make_unique<resserver::ResourceSite>(std::move(o));
        for (size_t i = 0; i < 2; ++i) resources->SetFaults(i, cdnFaults[i]);
        resources->AddRoutes(http);
    }
    if (!http.Start(port)) {
        std::fprintf(stderr, "pairtable-server: cannot serve on 127.0.0.1:%d\n", http.Port());
        return 1;
    }
    // Takes the port from http, not the variable: with --port 0 the latter is still 0, while
    // http.Port() names the one in use.
    if (resources && !resources->Start(http.Port())) {
        std::fprintf(stderr, "pairtable-server: cannot start the CDNs on 127.0.0.2 and 127.0.0.3\n");
        return 1;
    }
    std::printf("pairtable-server listening on 127.0.0.1:%d\n", http.Port());
    if (resources) std::printf("pairtable-server CDNs on port %d: %s\n", resources->CdnPort(), published.c_str());
    // stdout is fully buffered when it is a pipe or a file, and the next step blocks. Without the
    // flush a program that started this server would not get to read the chosen ports.
    std::fflush(stdout);

    int signal = 0;
    // A stop signal that came during the start was held pending by the mask and is taken here at
    // once. Both signals lead to the same orderly end.
    sigwait(&stopSignals, &signal);
    // http stops first, while the resource site whose routes it carries still exists; resources,
    // declared later, would otherwise be destroyed before http.
    http.Stop();
    if (resources) resources->Stop();
    std::printf("pairtable-server stopped\n");
    return 0;
}
