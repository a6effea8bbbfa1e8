// The game client: starts the engine, loads the start scene and runs frames.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/BootProgress.h"
#include "app/DuelDriver.h"
#include "app/MatchDriver.h"
#include "core/SettingManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/gfx/Play.h"
#include "match/MatchStateLinks.h"
#include "pvp/PvpLinks.h"

namespace {

constexpr const char* kStartScene = "Start";
constexpr float kHeadlessStep = 1.0f / 60.0f;
// A bot match that never ends (a boot that never reaches the menu) stops after 30 minutes
// of game time (on the 0.02 s physics step).
constexpr int kMatchFrameCap = 30 * 60 * 50;

std::atomic<bool> g_interrupted{false};

void OnInterrupt(int) { g_interrupted = true; }

void PrintHelp() {
    std::printf(
        "usage: pairtable [options]\n"
        "  --frames N      run N frames on a fixed step of 1/60 s as fast as possible, then quit\n"
        "                  (without it the client runs in real time until it quits)\n"
        "  --window        play in a window (720x1280 scaled to fit the desktop)\n"
        "  --screenshot FILE.png  draw the last of the frames (--frames N, default 1) offscreen\n"
        "                  and write it as a PNG, then quit\n"
        "  --until STATE   quit as soon as the game state STATE (MAIN_STATE, GAME_STATE,\n"
        "                  GAMEOUT_STATE) is reached; the exit status is 0 only when it was\n"
        "                  (with --frames N, at most N frames)\n"
        "  --server URL    game-server address in place of the one of setup.xml\n"
        "  --play-match MODE  after the boot, let the match bot play a match of MODE (Main,\n"
        "                  TodayTopic, HellMode, UnlimitedTime, FruitsMode, ShoesMode,\n"
        "                  LipstickMode, WFoodMode) on the fixed step and print its result;\n"
        "                  the exit status is 0 only when the match came to an outcome\n"
        "  --seed N        the match's random seed for --play-match or --play-duel (default 1)\n"
        "  --use-props     with --play-match: the bot also uses each of the five props (through\n"
        "                  the HUD's buttons and the get-prop popup) and every gift (the\n"
        "                  firecracker earned before the match included) and prints them\n"
        "  --play-duel     after the boot, open the PVP entry screen, choose the two props by their\n"
        "                  tiles and start a duel by the real buttons; prints the pairing and the\n"
        "                  hand-over into the game state (exit status 0 only when it was reached)\n"
        "  --props A,B     with --play-duel: the interference and assist props by server name\n"
        "                  (default NightFallsProp,GlowProp)\n"
        "  --room create | --room join N  with --play-duel: create a friend room (its number is\n"
        "                  printed) and start it once the friend is in, or join room N\n"
        "  --quiet         no boot progress lines on stdout\n"
        "  --package DIR   package folder (default: the build's package folder)\n"
        "  --data DIR      persistent data folder\n"
        "  --help          show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
    long frames = -1;
    bool packageGiven = false;
    bool window = false;
    std::string screenshot;
    std::optional<KStore::StateDefine> until;
    bool quiet = false;
    std::optional<GameType> playMatch;
    unsigned seed = 1;
    bool useProps = false;
    bool playDuel = false, duelProps = false, duelRoom = false;
    app::DuelDriver::Options duel;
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
            if (*v == '\0' || *end != '\0' || frames < 0 || frames > 1000000000L) {
                std::fprintf(stderr, "pairtable: bad frame count '%s'\n", v);
                return 2;
            }
        } else if (arg == "--window") {
            window = true;
        } else if (arg == "--screenshot") {
            screenshot = value();
        } else if (arg == "--until") {
            const char* v = value();
            until = app::BootProgress::ParseState(v);
            if (!until) {
                std::fprintf(stderr, "pairtable: unknown state '%s'\n", v);
                return 2;
            }
        } else if (arg == "--server") {
            std::string url = value();
            bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
            if (!http || url.size() > 2048 || url.find_first_of(" \t\r\n") != std::string::npos) {
                std::fprintf(stderr, "pairtable: --server needs an http:// or https:// address\n");
                return 2;
            }
            SettingManager::serverURLOverride = url;
        } else if (arg == "--play-match") {
            const char* v = value();
            playMatch = app::MatchBot::ParseMode(v);
            if (!playMatch) {
                std::fprintf(stderr, "pairtable: unknown match mode '%s'\n", v);
                return 2;
            }
        } else if (arg == "--seed") {
            char* end = nullptr;
            const char* v = value();
            const unsigned long n = std::strtoul(v, &end, 10);
            if (*v == '\0' || *v == '-' || *end != '\0' || n > 2147483647UL) {
                std::fprintf(stderr, "pairtable: bad seed '%s'\n", v);
                return 2;
            }
            seed = static_cast<unsigned>(n);
        } else if (arg == "--play-duel") {
            playDuel = true;
        } else if (arg == "--props") {
            const char* v = value();
            if (!app::DuelDriver::ParseProps(v, duel)) {
                std::fprintf(stderr, "pairtable: --props needs INTERFERENCE,ASSIST server names, not '%s'\n", v);
                return 2;
            }
            duelProps = true;
        } else if (arg == "--room") {
            const std::string v = value();
            duelRoom = true;
            if (v == "create") {
                duel.room = app::DuelDriver::Room::Create;
            } else if (v == "join") {
                const char* n = value();
                char* end = nullptr;
                const long long number = std::strtoll(n, &end, 10);
                if (*n == '\0' || *n == '-' || *end != '\0' || number <= 0) {
                    std::fprintf(stderr, "pairtable: bad room number '%s'\n", n);
                    return 2;
                }
                duel.room = app::DuelDriver::Room::Join;
                duel.roomNumber = number;
            } else {
                std::fprintf(stderr, "pairtable: --room takes create or join N\n");
                return 2;
            }
        } else if (arg == "--use-props") {
            useProps = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--package") {
            engine::Paths::SetPackageDir(value());
            packageGiven = true;
        } else if (arg == "--data") {
            engine::Paths::SetPersistentDataDir(value());
        } else {
            std::fprintf(stderr, "pairtable: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    if (useProps && !playMatch) {
        std::fprintf(stderr, "pairtable: --use-props goes with --play-match\n");
        return 2;
    }
    if ((duelProps || duelRoom) && !playDuel) {
        std::fprintf(stderr, "pairtable: --props and --room go with --play-duel\n");
        return 2;
    }
    if (playDuel && playMatch) {
        std::fprintf(stderr, "pairtable: --play-duel and --play-match are two runs\n");
        return 2;
    }
    duel.seed = seed;
    if (!packageGiven && !std::getenv("PAIRTABLE_PACKAGE_DIR")) engine::Paths::SetPackageDir(PAIRTABLE_PACKAGE_DIR);

    engine::Log::Info("pairtable: started");
    MatchStateLinks::Install();
    PvpLinksInstall::Install();
    auto load = engine::SceneManager::LoadScene(kStartScene);
    if (load->failed()) {
        engine::Log::Error(std::string("pairtable: the start scene '") + kStartScene + "' could not be loaded from " +
                           engine::Paths::PackageDir().string());
        engine::Runtime::Reset();
        return 1;
    }

    // Ctrl-C quits through the engine, so every object is shut down in order.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    app::BootProgress progress(
        [quiet](const std::string& line) {
            if (quiet) return;
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        },
        until);
    std::optional<app::MatchDriver> match;
    if (playMatch)
        match.emplace(
            *playMatch, seed,
            [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            },
            useProps);
    std::optional<app::DuelDriver> duelRun;
    if (playDuel)
        duelRun.emplace(duel, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    engine::Application::AddFrameHook(engine::FrameStage::Render, [&progress, &match, &duelRun](float) {
        if (g_interrupted) engine::Application::Quit();
        if (progress.Observe()) engine::Application::Quit();
        if (match && match->Observe()) engine::Application::Quit();
        if (duelRun && duelRun->Observe()) engine::Application::Quit();
    });

    bool ok = true;
    if (!screenshot.empty()) {
        ok = engine::gfx::RunForScreenshot(screenshot, frames >= 0 ? static_cast<int>(frames) : 1, kHeadlessStep);
    } else if (window) {
        ok = engine::gfx::RunInWindow({});
    } else if (duelRun && frames < 0 && !window) {
        // A duel meets another process and the server on their clocks: it runs in real time,
        // as on the phone, until the driver is done.
        engine::Application::UseRealTime();
        engine::Application::Run();
    } else if (frames >= 0 || ((until || match || duelRun) && !window)) {
        // A bot match runs on the physics step itself, one physics step a frame, so that the
        // frame on which the boot happens to finish cannot shift the match's physics.
        engine::Application::UseFixedStep(match ? engine::Time::fixedDeltaTime() : kHeadlessStep);
        if (frames >= 0) engine::Application::RunFrames(static_cast<int>(frames));
        else if (match || duelRun) engine::Application::RunFrames(kMatchFrameCap);
        else engine::Application::Run();
    } else {
        engine::Application::UseRealTime();
        engine::Application::Run();
    }
    if (match) match->Finish();
    if (duelRun) duelRun->Finish();
    engine::Application::Quit();
    int ran = engine::Time::frameCount();
    engine::Runtime::Reset();
    engine::Log::Info("pairtable: quit after " + std::to_string(ran) + " frames");
    if (match) return ok && match->decided() ? 0 : 1;
    if (duelRun) return ok && duelRun->handedOver() ? 0 : 1;
    if (until) {
        std::printf("%s %s after %d frames\n", progress.reached() ? "reached" : "did not reach",
                    KStore::StateName(*until), ran);
        return ok && progress.reached() ? 0 : 1;
    }
    return ok ? 0 : 1;
}
