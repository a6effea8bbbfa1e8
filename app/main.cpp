// The game client: starts the engine, loads the start scene and runs frames.
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/BootProgress.h"
#include "app/DuelDriver.h"
#include "app/MatchDriver.h"
#include "app/MenuRoad.h"
#include "app/ScreenTaps.h"
#include "app/ScreenTargets.h"
#include "app/SideGames.h"
#include "platform/Device.h"
#include "platform/Publisher.h"
#include "core/AppManager.h"
#include "core/StateManager.h"
#include "core/SettingManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/gfx/Offscreen.h"
#include "engine/gfx/Play.h"
#include "engine/render/RenderBackend.h"
#include "app/Composition.h"
#include "hotupdate/HotUpdateLinks.h"
#ifdef PAIRTABLE_DEVTOOLS
#include "devtools/DevEntry.h"
#endif

namespace {

constexpr const char* kStartScene = "Start";
constexpr float kHeadlessStep = 1.0f / 60.0f;
// A bot match that never ends (a boot that never reaches the menu) stops after 30 minutes
// of game time (on the 0.02 s physics step).
constexpr int kMatchFrameCap = 30 * 60 * 50;

// Set by the signal handler and polled by the render hook in main, so an interrupted run quits at
// its next rendered frame, through the engine rather than inside the handler.
std::atomic<bool> g_interrupted{false};
sem_t g_stopSignal;

// Runs in signal context, where locks, allocation and printing are not allowed, so it does only
// two things: the flag is for the frame loop and the semaphore post for the watchdog thread, which
// sleeps outside the loop and notices even when no frame is being run.
void OnInterrupt(int) {
    g_interrupted = true;
    sem_post(&g_stopSignal);  // async-signal-safe
}

// SIGTERM and SIGINT end the client within 2 s wherever it is: the frame loop quits through
// the engine (saving as a quit does); should it not have ended 1.5 s after the signal (the
// main thread waiting on something), the preferences are saved from here as far as they
// can be in a further 0.3 s and the process ends.
class StopWatchdog {
public:
    // The semaphore is made before the handlers are installed, because a signal arriving in
    // between would post to one that does not exist yet. It starts at 0, so the watcher blocks
    // until the first post.
    StopWatchdog() {
        sem_init(&g_stopSignal, 0, 0);
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
        thread_ = std::thread([this] { Watch(); });
    }
    // The ordinary end of main. The watcher may be asleep on the semaphore (no signal came) or on
    // the condition variable (one did), so ended_ is set first and then both are woken; either way
    // it sees ended_ and returns, and the join does not wait out the 1.5 s.
    ~StopWatchdog() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        sem_post(&g_stopSignal);
        thread_.join();
    }

private:
    void Watch() {
        // A wait that a signal handler interrupts returns non-zero with nothing taken from the
        // semaphore, so it is simply tried again.
        while (sem_wait(&g_stopSignal) != 0) {
        }
        std::unique_lock lock(mutex_);
        // A post from the destructor finds ended_ already set and returns at once. After a signal,
        // wait_for gives the destructor 1500 ms to run and returns the predicate's value, so false
        // here means the main thread has not come to its end in time.
        if (ended_ || changed_.wait_for(lock, std::chrono::milliseconds(1500), [this] { return ended_; })) return;
        lock.unlock();
        std::fprintf(stderr, "pairtable: stopped by a signal while busy; saving what can be saved\n");
        // The flag is owned by both this thread and the detached one, so neither depends on the
        // other's stack for it.
        auto saved = std::make_shared<std::atomic<bool>>(false);
        // Saving gets a thread of its own because it could block on something the stuck main
        // thread holds. The loop below looks 30 times, 10 ms apart, and goes on after 0.3 s at the
        // latest, so a blocked save cannot keep the process alive.
        std::thread([saved] {
            engine::Prefs::Save();
            *saved = true;
        }).detach();
        for (int i = 0; i < 30 && !*saved; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // _Exit skips static destructors and exit handlers, which would otherwise run under a main
        // thread that is still working. 130 is the shell's 128 + 2 for SIGINT; a SIGTERM that ends
        // here gives the same status.
        std::_Exit(130);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    std::thread thread_;
};

// The window's title: the game's name as its start-up splash shows it.
std::string GameTitle() {
    if (engine::SceneObject* start = engine::Template::Resolve("UI/Prefab/UI_StartLoading"))
        if (engine::Transform* title = start->transform()->Find("Splash/SplashLogo/Title"))
            if (auto* text = title->GetComponent<engine::Text>(); text && !text->text().empty()) return text->text();
    return "pairtable";
}

void PrintHelp() {
    // The text is itself printf's format string, so a percent sign added to it has to be written
    // twice. An option added to the loop in main needs its lines here too, since nothing ties the
    // two together.
    std::printf(
        "usage: pairtable [options]\n"
        "  --frames N      run N frames on a fixed step of 1/60 s as fast as possible, then quit\n"
        "                  (without it the client runs in real time until it quits)\n"
        "  --window        play in a window (720x1280 scaled to fit the desktop)\n"
        "  --screenshot FILE.png  draw the frames (--frames N, default 1) offscreen and write the\n"
        "                  last as a PNG, then quit\n"
        "  --until STATE   quit as soon as the game state STATE (MAIN_STATE, GAME_STATE,\n"
        "                  GAMEOUT_STATE) is reached; the exit status is 0 only when it was\n"
        "                  (with --frames N, at most N frames)\n"
        "  --server URL    game-server address in place of the one of setup.xml\n"
        "  --play-match MODE  after the boot, let the match bot play a match of MODE (Main,\n"
        "                  TodayTopic, HellMode, UnlimitedTime, FruitsMode, ShoesMode,\n"
        "                  LipstickMode, WFoodMode) on the fixed step and print its result;\n"
        "                  the exit status is 0 only when the match came to an outcome\n"
        "  --draw-every-frame  draw every frame with OpenGL as a player sees it (offscreen on EGL\n"
        "                  when there is no window), as --screenshot does\n"
        "  --stats N       with --draw-every-frame, --screenshot or --window: every N frames, print what the\n"
        "                  frame drew (draws, batches, triangles) and its GPU and CPU time\n"
        "  --at SECONDS    with --screenshot and --play-match or --play-duel: draw the match (the\n"
        "                  duel) when it has run for SECONDS of game time and quit (default: the\n"
        "                  last frame before its outcome, after which the run goes on as without\n"
        "                  a picture)\n"
        "  --seed N        the match's random seed for --play-match or --play-duel (default 1)\n"
        "  --use-props     with --play-match: the bot also uses each of the five props (through\n"
        "                  the HUD's buttons and the get-prop popup) and every gift (the\n"
        "                  firecracker earned before the match included) and prints them\n"
        "  --farm          start the farm side game instead of the main game\n"
        "  --cooking       start the cooking side game instead of the main game\n"
        "  --via-menu      with --play-match: start the match from the main menu (and the\n"
        "                  hell popup or the more-modes card, and the level-start popup) by\n"
        "                  their buttons, claim the gold on the result screen and come back\n"
        "                  to the menu (exit status 0 only then)\n"
        "  --claim single|video  with --via-menu or --play-duel: the gold claim (default single)\n"
        "  --video ok|fail the rewarded video stand-in's answer (default ok)\n"
        "  --lose-then-retry  with --via-menu: let the first match run out of time, decline the\n"
        "                  revive and retry in place from the failure screen, after its gold\n"
        "                  claim where it pays (Main, HellMode, FruitsMode, ShoesMode, WFoodMode)\n"
        "  --hot-update on|off  hot-update mode in place of setup.xml's updateMode\n"
        "  --update-only   run the boot up to the end of the hot update on the fixed step,\n"
        "                  printing its progress; the exit status is 0 only when it finished\n"
        "  --play-duel     after the boot, open the PVP entry screen, choose the two props by their\n"
        "                  tiles and start a duel by the real buttons; prints the pairing and the\n"
        "                  hand-over into the game state (exit status 0 only when it was reached)\n"
        "  --props A,B     with --play-duel: the interference and assist props by server name\n"
        "                  (default NightFallsProp,GlowProp)\n"
        "  --room create | --room join N  with --play-duel: create a friend room (its number is\n"
        "                  printed) and start it once the friend is in, or join room N\n"
        "  --apply-again   with --play-duel: back on the entry screen, apply once more and print\n"
        "                  when the server has taken the new application\n"
        "  --tap A,B,...   after the boot, press the buttons of these names on the open screens in\n"
        "                  turn, each once it is shown (to reach a screen for --screenshot)\n"
        "  --print-targets print what a person would aim at, as it changes: the screen's size,\n"
        "                  the usable buttons and input fields by name with their screen points,\n"
        "                  and during a match two identical free models and the door (for a\n"
        "                  program driving the window with a mouse)\n"
        "  --dev           developer tools: the debugger window over the game; F10 opens the GM panel\n"
        "  --gm            with --dev: open the GM panel once the main menu is reached\n"
        "  --quiet         no boot progress lines on stdout\n"
        "  --package DIR   package folder (default: the build's package folder)\n"
        "  --data DIR      persistent data folder\n"
        "  --help          show this text\n");
}

}  // namespace

// Works in phases whose order matters: read the options, refuse combinations that make no sense,
// set the folders, load the start scene, create the drivers the options ask for, hook them into
// the render stage, run frames in one of several ways, then shut the engine down and turn what the
// drivers saw into the exit status.
int main(int argc, char** argv) {
    // Declared first so that it is destroyed last: the watcher covers everything main does, and
    // each return, even the early one of --help, wakes and joins its thread.
    StopWatchdog watchdog;
    // -1 stands for no --frames option. It differs from --frames 0, which is accepted and asks for
    // no frames.
    long frames = -1;
    bool packageGiven = false;
    bool window = false;
    std::string screenshot;
    std::optional<double> pictureAt;
    std::optional<KStore::StateDefine> until;
    bool quiet = false;
    [[maybe_unused]] bool dev = false;
    bool gm = false;
    std::optional<GameType> playMatch;
    unsigned seed = 1;
    bool useProps = false;
    const char* startScene = kStartScene;
    bool sideGame = false;
    bool viaMenu = false;
    bool loseThenRetry = false;
    app::MenuRoad::Claim claim = app::MenuRoad::Claim::Single;
    bool updateOnly = false;
    bool playDuel = false, duelProps = false, duelRoom = false;
    app::DuelDriver::Options duel;
    std::vector<std::string> taps;
    bool drawEveryFrame = false;
    bool printTargets = false;
    long statsEvery = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the following argument as the option's value by moving i, which it holds by
        // reference, so the loop does not look at that argument again. Whatever comes next is
        // taken, even if it looks like an option: --seed --quiet is refused as the bad seed
        // '--quiet'. With nothing left the process exits with 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pairtable: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        // Asked before the other options; null means the argument is not a side game and the chain
        // below goes on. When both side games are named, the later one gives the start scene.
        if (const char* side = app::SideGameStartScene(arg)) {
            startScene = side;
            sideGame = true;
        } else if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--frames") {
            char* end = nullptr;
            const char* v = value();
            frames = std::strtol(v, &end, 10);
            // The first test refuses an empty value and the second one with trailing characters,
            // such as 60x. A number too large for strtol comes back as the largest long, which the
            // upper bound refuses. That bound also keeps the later cast to int in range.
            if (*v == '\0' || *end != '\0' || frames < 0 || frames > 1000000000L) {
                std::fprintf(stderr, "pairtable: bad frame count '%s'\n", v);
                return 2;
            }
        } else if (arg == "--window") {
            window = true;
        } else if (arg == "--draw-every-frame") {
            drawEveryFrame = true;
        } else if (arg == "--stats") {
            char* end = nullptr;
            const char* v = value();
            statsEvery = std::strtol(v, &end, 10);
            // Starts at 1, not 0, because the hook divides the frame number by this value and
            // takes 0 to mean that no statistics were asked for.
            if (*v == '\0' || *end != '\0' || statsEvery < 1 || statsEvery > 1000000000L) {
                std::fprintf(stderr, "pairtable: bad frame count for --stats '%s'\n", v);
                return 2;
            }
        } else if (arg == "--screenshot") {
            screenshot = value();
        } else if (arg == "--at") {
            char* end = nullptr;
            const char* v = value();
            const double at = std::strtod(v, &end);
            // The range is written as a negated 'inside' test on purpose: strtod also reads nan,
            // for which both comparisons are false, so it is refused along with negative times and
            // those over 86400 s.
            if (*v == '\0' || *end != '\0' || !(at >= 0 && at <= 24 * 3600)) {
                std::fprintf(stderr, "pairtable: bad match time '%s' (seconds)\n", v);
                return 2;
            }
            pictureAt = at;
        } else if (arg == "--until") {
            const char* v = value();
            until = app::BootProgress::ParseState(v);
            if (!until) {
                std::fprintf(stderr, "pairtable: unknown state '%s'\n", v);
                return 2;
            }
        } else if (arg == "--server") {
            std::string url = value();
            // With a start position of 0, rfind can match only at the very beginning, which makes
            // it a prefix test. The length limit and the ban on spaces and line breaks are checked
            // together with it below.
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
                std::fprintf(stderr, "pairtable: unknown match mode '%s' (modes: %s)\n", v,
                             app::MatchBot::ModeNames().c_str());
                return 2;
            }
        } else if (arg == "--seed") {
            char* end = nullptr;
            const char* v = value();
            const unsigned long n = std::strtoul(v, &end, 10);
            // strtoul accepts a minus sign and wraps the result to a large positive number, so a
            // leading one is refused by itself. The limit is the largest 32-bit signed value; an
            // overflowing number becomes the largest unsigned long and fails it too.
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
            // Takes one value for create and two for join: in --room join 42 the first call
            // returns join and the second 42, leaving i on the number.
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
        } else if (arg == "--apply-again") {
            duel.applyAgain = true;
        } else if (arg == "--use-props") {
            useProps = true;
        } else if (arg == "--via-menu") {
            viaMenu = true;
        } else if (arg == "--lose-then-retry") {
            loseThenRetry = true;
        } else if (arg == "--claim") {
            const std::string_view v = value();
            if (v != "single" && v != "video") {
                std::fprintf(stderr, "pairtable: --claim takes single or video\n");
                return 2;
            }
            claim = v == "video" ? app::MenuRoad::Claim::Video : app::MenuRoad::Claim::Single;
        } else if (arg == "--video") {
            const std::string_view v = value();
            if (v != "ok" && v != "fail") {
                std::fprintf(stderr, "pairtable: --video takes ok or fail\n");
                return 2;
            }
            // Only fail changes anything; ok leaves the publisher's setting as it is. So --video
            // fail --video ok still answers with a failure.
            if (v == "fail") platform::PublisherScripting().adPlay = platform::PublisherAdPlay::Skip;
        } else if (arg == "--hot-update") {
            const std::string_view v = value();
            if (v != "on" && v != "off") {
                std::fprintf(stderr, "pairtable: --hot-update takes on or off\n");
                return 2;
            }
            SettingManager::hotUpdateOverride = v == "on";
        } else if (arg == "--update-only") {
            updateOnly = true;
        } else if (arg == "--tap") {
            std::string list = value();
            // Splits at commas and drops empty names. For A,,B (size 4) start goes 0, 2, 3: A is
            // taken, the empty piece between the commas is skipped, and for B find returns npos,
            // which min turns into 4. Then start is 5 and the loop ends.
            for (size_t start = 0; start <= list.size();) {
                const size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start) taps.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (arg == "--dev") {
#ifdef PAIRTABLE_DEVTOOLS
            dev = true;
#else
            std::fprintf(stderr, "pairtable: --dev: this build has no developer tools (release package)\n");
            return 2;
#endif
        } else if (arg == "--print-targets") {
            printTargets = true;
        } else if (arg == "--gm") {
            gm = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--package") {
            engine::Paths::SetPackageDir(value());
            // Remembered so that the build's default, set after the loop, does not replace the
            // folder given here.
            packageGiven = true;
        } else if (arg == "--data") {
            engine::Paths::SetPersistentDataDir(value());
        } else {
            std::fprintf(stderr, "pairtable: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    // The data folder is where everything is saved: one that cannot be a folder ends the run
    // here rather than in a game that saves nothing.
    {
        // These calls take an error code instead of throwing. create_directories sets it anew and
        // treats a folder that already exists as success, so the test after it sees that call's
        // result alone.
        const std::filesystem::path data = engine::Paths::PersistentDataDirAsSet();
        std::error_code ec;
        if (std::filesystem::exists(data, ec) && !std::filesystem::is_directory(data, ec)) {
            std::fprintf(stderr, "pairtable: the data folder '%s' is a file, not a folder\n", data.c_str());
            return 2;
        }
        std::filesystem::create_directories(data, ec);
        if (ec) {
            std::fprintf(stderr, "pairtable: the data folder '%s' cannot be made: %s\n", data.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    // The device is this install's: its own data folder is its own account.
    platform::SetInstallFolder(engine::Paths::PersistentDataDirAsSet());
    // Checked before any engine start, so that the user gets a plain message. It ends with 1, as a
    // start scene that fails to load does, while bad options and option combinations end with 2.
    if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "pairtable: --window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }
    // The combinations are checked only now, after the whole command line has been read, so the
    // order in which options are given does not matter.
    if (loseThenRetry && !viaMenu) {
        std::fprintf(stderr, "pairtable: --lose-then-retry goes with --via-menu\n");
        return 2;
    }
    // In a build without developer tools --dev ends the run during parsing, so dev stays false
    // there and --gm is refused here.
    if (gm && !dev) {
        std::fprintf(stderr, "pairtable: --gm goes with --dev\n");
        return 2;
    }
    // With --via-menu a MenuRoad is created in place of a MatchDriver, and only the latter is told
    // about props.
    if (viaMenu && (!playMatch || useProps)) {
        std::fprintf(stderr, "pairtable: --via-menu goes with --play-match and without --use-props\n");
        return 2;
    }
    // The picture time is compared with playingFor() of the match or duel driver. A MenuRoad run
    // has no such clock here, so --via-menu is refused as well.
    if (pictureAt && (screenshot.empty() || !(playMatch || playDuel) || viaMenu)) {
        std::fprintf(stderr, "pairtable: --at goes with --screenshot and --play-match or --play-duel\n");
        return 2;
    }
    if (statsEvery && !drawEveryFrame && screenshot.empty() && !window) {
        std::fprintf(stderr, "pairtable: --stats goes with --draw-every-frame, --screenshot or --window\n");
        return 2;
    }
    if (useProps && !playMatch) {
        std::fprintf(stderr, "pairtable: --use-props goes with --play-match\n");
        return 2;
    }
    if ((duelProps || duelRoom || duel.applyAgain) && !playDuel) {
        std::fprintf(stderr, "pairtable: --props, --room and --apply-again go with --play-duel\n");
        return 2;
    }
    // The exit status and the picture code look at the match before the duel, so they rely on at
    // most one of the two being there.
    if (playDuel && playMatch) {
        std::fprintf(stderr, "pairtable: --play-duel and --play-match are two runs\n");
        return 2;
    }
    // Copied here rather than in the loop, because --seed and --claim may stand after --play-duel
    // on the command line. The video claim of the menu run is the triple claim of the duel.
    duel.seed = seed;
    duel.tripleClaim = claim == app::MenuRoad::Claim::Video;
    // The --package option wins, then the environment variable; the folder built in is set only
    // when neither is there. This has to come before the start scene is loaded from it.
    if (!packageGiven && !std::getenv("PAIRTABLE_PACKAGE_DIR")) engine::Paths::SetPackageDir(PAIRTABLE_PACKAGE_DIR);

    engine::Log::Info("pairtable: started");
    app::ConnectLinks();
    if (sideGame) app::PrepareSideGame(window);
    auto load = engine::SceneManager::LoadScene(startScene);
    if (load->failed()) {
        engine::Log::Error(std::string("pairtable: the start scene '") + startScene + "' could not be loaded from " +
                           engine::Paths::PackageDir().string());
        engine::Runtime::Reset();
        return 1;
    }
#ifdef PAIRTABLE_DEVTOOLS
    if (dev) devtools::EnterDevMode(gm);
#endif

    // --update-only: the update's lines on stdout, and the run ends with the update. Without
    // a window, the update's failure dialog waits for a person who is not there.
    std::optional<bool> updateOutcome;
    // Holds the text of an update failure dialog until the render hook below reads it; used only
    // when there is no window and the run is not --update-only.
    std::optional<std::string> updateDialog;
    if (updateOnly || !window) {
        // Installed for --update-only or when no window is open. In an ordinary windowed run the
        // link is left alone, since a person can answer the dialog there.
        KStore::HotUpdate::HotUpdateLinks::report = [&updateOutcome, &updateDialog, updateOnly](const std::string& line) {
            // A line with this prefix announces a dialog and carries its text after it. Prefix and
            // length are both counted in bytes, 11 in UTF-8 (three characters of 3 bytes, a colon
            // and a space), so the substr below cuts exactly behind it.
            const bool dialog = line.rfind("对话框: ", 0) == 0;
            if (updateOnly) {
                std::printf("update: %s\n", line.c_str());
                std::fflush(stdout);
                // updateOutcome has three states: empty while the update runs, false after a
                // failure dialog, true once the step reports that it is done.
                if (dialog) updateOutcome = false;  // a failure dialog waits for a player
            } else if (dialog) {
                updateDialog = line.substr(std::string_view("对话框: ").size());
            }
        };
    }
    if (updateOnly) {
        auto& step = AppManager::Links::Get().hotUpdateStep;
        // Wraps the step that is installed at this moment and keeps a copy of it as inner, so this
        // must come after ConnectLinks and before the first frame. With no step installed, the
        // update counts as finished. The result is passed on unchanged, so the boot goes on as it
        // would without the wrapper.
        step = [inner = step, &updateOutcome]() {
            bool done = inner ? inner() : true;
            if (done) updateOutcome = true;
            return done;
        };
    }

    // Ctrl-C and SIGTERM quit through the engine, so every object is shut down in order
    // (the watchdog above ends a client that cannot).
    app::BootProgress progress(
        [quiet](const std::string& line) {
            // --quiet silences the boot progress only; the lines of the drivers, the statistics
            // and the final result are still printed.
            if (quiet) return;
            std::printf("%s\n", line.c_str());
            // Output to a pipe is held back in a buffer, so each line is flushed for a program
            // that reads along while the run goes on.
            std::fflush(stdout);
        },
        until);
    // At most one of match, road and duelRun is filled, as the checks above make sure. They are
    // locals of main that the render hook holds by reference, so they have to stay until the last
    // frame has run.
    std::optional<app::MatchDriver> match;
    std::optional<app::MenuRoad> road;
    if (playMatch && viaMenu)
        road.emplace(
            *playMatch, seed, claim,
            [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            },
            loseThenRetry);
    else if (playMatch)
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
    std::optional<app::ScreenTaps> tapRun;
    if (!taps.empty())
        tapRun.emplace(taps, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    std::optional<app::ScreenTargets> targets;
    if (printTargets)
        targets.emplace([](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    // A picture of a bot match (or duel) is drawn at its match time, or on every frame of the
    // match keeping the last before the outcome, whatever frame the boot ended on.
    // --draw-every-frame and --screenshot: the GPU backend draws the whole run, so a picture
    // shows what a player would see at that frame (the window draws every frame anyway). The
    // render stage is hooked before the hook below, which reads what it drew.
    engine::gfx::OffscreenBackend* drawing = nullptr;
    // With a window the backend stays null here, because the window does its own drawing.
    if ((drawEveryFrame || !screenshot.empty()) && !window) {
        drawing = engine::gfx::DrawEveryFrame();
        if (!drawing) return 1;
    }
    engine::Rendering::EnsureStage();
    std::unique_ptr<engine::gfx::PictureTaker> picture;
    // drawnOnce means some frame of the match has been drawn for the picture; pictured means one
    // has been kept. The two differ while the match runs without --at, when each new frame
    // replaces the one before.
    bool pictured = false, drawnOnce = false;
    // Only a match or duel run gets a PictureTaker. A screenshot of anything else, a --via-menu
    // run included, is made by RunForScreenshot further down.
    if ((match || duelRun) && !screenshot.empty()) {
        picture = engine::gfx::PictureTaker::Create(drawing);
        if (!picture) return 1;
    }
    // A headless run has nobody to answer a question box: it ends, naming the question.
    std::optional<std::string> unanswered;
    // Runs once in each frame's render stage and is where the drivers get their turn. Quit returns
    // to its caller, so a check that ends the run does not keep the later ones from looking at the
    // same frame. The state is held by reference and changes here; statsEvery and window are plain
    // copies.
    engine::Application::AddFrameHook(engine::FrameStage::Render, [&progress, &match, &road, &updateOutcome, &duelRun,
                                                                    &tapRun, &picture, &pictureAt, &pictured,
                                                                    &drawnOnce, statsEvery, window, &unanswered,
                                                                    &updateDialog, &targets](float) {
        if (targets) targets->Observe();
        // statsEvery is tested first, since 0 would make the remainder a division by zero. With
        // --stats 60 a line is printed on frames 60, 120 and so on.
        if (statsEvery && engine::Time::frameCount() % statsEvery == 0) {
            if (const engine::FrameStats* stats = engine::Rendering::backend().frameStats())
                std::printf("stats: frame %d: %s\n", engine::Time::frameCount(),
                            engine::gfx::DescribeFrame(*stats).c_str());
            else
                std::printf("stats: frame %d: nothing drawn\n", engine::Time::frameCount());
            std::fflush(stdout);
        }
        // Names are pressed only in the main menu state and not during a change of state. If a
        // press leads into a match, the remaining names wait until the menu state is back. Once
        // all are pressed the run simply goes on.
        if (tapRun && KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::MAIN_STATE &&
            !KStore::StateTransform::IsTransform())
            tapRun->Observe();
        if (tapRun && tapRun->failed()) engine::Application::Quit();
        // Looks for a question only until the first one is found, so the message is printed once.
        // It is skipped in a window, where a person can answer, and for a duel driver that says it
        // answers dialogs itself.
        if (!window && !unanswered && !(duelRun && duelRun->AnswersDialogs())) {
            unanswered = app::BootProgress::OpenDialog();
            if (!unanswered && updateDialog) unanswered = *updateDialog;
            if (unanswered) {
                std::fprintf(stderr, "pairtable: stopped: the dialog \"%s\" waits for a person's answer\n",
                             unanswered->c_str());
                std::fflush(stderr);
                engine::Application::Quit();
            }
        }
        if (g_interrupted) engine::Application::Quit();
        // Tests whether there is an outcome, not which one: a failed update, holding false, ends
        // the run just as a finished one does.
        if (updateOutcome) engine::Application::Quit();
        if (progress.Observe()) engine::Application::Quit();
        // Each driver is looked at in every frame, because some of them spread an action over
        // several looks. A MenuRoad press, for example, puts the mouse button down in one look and
        // lets it go in the next.
        if (match && match->Observe()) engine::Application::Quit();
        if (road && road->Observe()) engine::Application::Quit();
        if (duelRun && duelRun->Observe()) engine::Application::Quit();
        if (picture && !pictured) {
            // Each frame of the match is drawn; the one drawn last before the outcome is read back.
            const std::optional<double> playing = match ? match->playingFor() : duelRun->playingFor();
            // playing is empty outside the match. Without --at the limit is 0, so each frame of
            // the match is drawn; with --at 5, the first one drawn is the first at 5 s or later.
            if (playing && *playing >= pictureAt.value_or(0)) {
                picture->Draw();
                drawnOnce = true;
            }
            // With --at the first drawn frame is kept straight away. Without it nothing is kept
            // until playing is empty again, and then it is the frame drawn last. Reading playing
            // below is sound, because with --at the drawing and keeping happen in the same frame,
            // when it has a value.
            if (pictureAt ? drawnOnce : drawnOnce && !playing) {
                picture->Keep();
                pictured = true;
                if (pictureAt) {
                    std::printf("%s: drawn at %.1f s of the %s\n", match ? "match" : "duel", *playing,
                                match ? "match" : "duel");
                    std::fflush(stdout);
                    // Only a timed picture ends the run early; without --at the match goes on
                    // after its outcome until its driver is done.
                    engine::Application::Quit();
                }
            }
        }
    });

    bool ok = true;
    // The order of these branches decides which option wins. A screenshot without a PictureTaker
    // comes first, even before --window, and draws a single frame unless --frames says otherwise.
    if (!screenshot.empty() && !picture) {
        ok = engine::gfx::RunForScreenshot(screenshot, frames >= 0 ? static_cast<int>(frames) : 1, kHeadlessStep,
                                           drawing);
    } else if (window) {
        engine::gfx::WindowOptions options;
        options.title = GameTitle();
        // While a bot plays, the window's mouse would share its touch.
        options.acceptInput = !(match || road || duelRun);
        ok = engine::gfx::RunInWindow(options);
    } else if (updateOnly) {
        engine::Application::UseFixedStep(kHeadlessStep);
        // The cap is 90000 frames, which at this step of 1/60 s is 1500 s, or 25 minutes of game
        // time. Normally the hook quits long before, as soon as there is an outcome.
        engine::Application::RunFrames(frames >= 0 ? static_cast<int>(frames) : kMatchFrameCap);
        } else if (duelRun && frames < 0 && !window) {
        // A duel meets another process and the server on their clocks: it runs in real time,
        // as on the phone, until the driver is done.
        engine::Application::UseRealTime();
        engine::Application::Run();
    } else if (frames >= 0 || ((until || match || road || duelRun) && !window)) {
        // A bot match runs on the physics step itself, one physics step a frame, so that the
        // frame on which the boot happens to finish cannot shift the match's physics.
        engine::Application::UseFixedStep(match || road ? engine::Time::fixedDeltaTime() : kHeadlessStep);
        // A given frame count wins over everything else. A bot run without one stops at the cap,
        // 90000 frames of 0.02 s or 1800 s. --until alone has no cap and ends when the hook sees
        // the state reached.
        if (frames >= 0) engine::Application::RunFrames(static_cast<int>(frames));
        else if (match || road || duelRun) engine::Application::RunFrames(kMatchFrameCap);
        else engine::Application::Run();
    } else {
        engine::Application::UseRealTime();
        engine::Application::Run();
    }
    // The drivers are finished and the picture written before Runtime::Reset, while the game and
    // the drawing backend are still there.
    if (match) match->Finish();
    if (picture && drawnOnce && !pictured) picture->Keep();  // the run ended before the match did
    // Write stands on the left so that the file is written even if ok is already false; the other
    // way round, && would skip it.
    if (picture) ok = picture->Write(screenshot) && ok;
    if (road) road->Finish();
    if (duelRun) duelRun->Finish();
    // Covers runs that used up their frames without anything asking to quit; for the others it is
    // a repeat.
    engine::Application::Quit();
    // Read before the reset, so that the number reported does not depend on what the reset does to
    // the clock.
    int ran = engine::Time::frameCount();
    engine::Runtime::Reset();
    engine::Log::Info("pairtable: quit after " + std::to_string(ran) + " frames");
    // A tap that failed has already printed its own line, so only a run that ended too early is
    // reported here. Both count as a failure in the next check.
    if (tapRun && !tapRun->done() && !tapRun->failed())
        std::fprintf(stderr, "pairtable: --tap: %s was not pressed before the run ended\n", tapRun->pending().c_str());
    if (tapRun && !tapRun->done()) ok = false;
    if (unanswered) ok = false;
    // From here on the first kind of run that applies decides the exit status. A match stopped for
    // a timed picture usually has no outcome yet, so this test must come before the one for
    // decided() and asks for the picture instead.
    if (match && pictureAt) return ok && pictured ? 0 : 1;
    if (match) return ok && match->decided() ? 0 : 1;
    // Being back in the menu is not enough with --lose-then-retry: the lost match must really have
    // been restarted, or the run would pass without having tried the retry.
    if (road) return ok && road->backInMenu() && (!loseThenRetry || road->retried()) ? 0 : 1;
    if (updateOnly) {
        // An outcome that is still empty, as when the cap or --frames ended the run first, counts
        // as not finished. The line is printed with --quiet too.
        std::printf("update %s after %d frames\n", updateOutcome.value_or(false) ? "finished" : "did not finish", ran);
        return updateOutcome.value_or(false) ? 0 : 1;
    }
    // The same order as for a match: a duel cut short for its picture is judged by the picture,
    // any other by whether the driver finished.
    if (duelRun && pictureAt) return ok && pictured ? 0 : 1;
    if (duelRun) return ok && duelRun->finished() ? 0 : 1;
    // Reached only when no bot match, menu run, duel or --update-only has returned above, so
    // --until together with one of those can end the run but does not set the status.
    if (until) {
        std::printf("%s %s after %d frames\n", progress.reached() ? "reached" : "did not reach",
                    KStore::StateName(*until), ran);
        return ok && progress.reached() ? 0 : 1;
    }
    // A plain run succeeds unless a picture, the window, a tap or an unanswered dialog has cleared
    // ok on the way.
    return ok ? 0 : 1;
}
