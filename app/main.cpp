// The game client: starts the engine, loads the start scene and runs frames.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/BootProgress.h"
#include "core/SettingManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/gfx/Play.h"

namespace {

constexpr const char* kStartScene = "Start";
constexpr float kHeadlessStep = 1.0f / 60.0f;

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
    if (!packageGiven && !std::getenv("PAIRTABLE_PACKAGE_DIR")) engine::Paths::SetPackageDir(PAIRTABLE_PACKAGE_DIR);

    engine::Log::Info("pairtable: started");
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
    engine::Application::AddFrameHook(engine::FrameStage::Render, [&progress](float) {
        if (g_interrupted) engine::Application::Quit();
        if (progress.Observe()) engine::Application::Quit();
    });

    bool ok = true;
    if (!screenshot.empty()) {
        ok = engine::gfx::RunForScreenshot(screenshot, frames >= 0 ? static_cast<int>(frames) : 1, kHeadlessStep);
    } else if (window) {
        ok = engine::gfx::RunInWindow({});
    } else if (frames >= 0 || (until && !window)) {
        engine::Application::UseFixedStep(kHeadlessStep);
        if (frames >= 0) engine::Application::RunFrames(static_cast<int>(frames));
        else engine::Application::Run();
    } else {
        engine::Application::UseRealTime();
        engine::Application::Run();
    }
    engine::Application::Quit();
    int ran = engine::Time::frameCount();
    engine::Runtime::Reset();
    engine::Log::Info("pairtable: quit after " + std::to_string(ran) + " frames");
    if (until) {
        std::printf("%s %s after %d frames\n", progress.reached() ? "reached" : "did not reach",
                    KStore::StateName(*until), ran);
        return ok && progress.reached() ? 0 : 1;
    }
    return ok ? 0 : 1;
}
