/*
 * Runs the application loop. Frame advances the clocks, then takes input, pending work and loads,
 * the fixed steps, updates, routines, tweens and rendering, and finally destroys objects. One
 * AppState holds the loop's settings, hooks and flags, and is replaced whole on a reset. Time is
 * either a fixed amount per frame or measured from the wall clock. A quit asked for during a frame
 * is delivered once that frame's work is done.
 */
#include "engine/Application.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "engine/Dispatcher.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct Hook {
    int id;
    FrameStage stage;
    std::function<void(float)> fn;
};

struct AppState {
    bool fixedMode = true;
    float step = 0.02f;
    int targetFps = -1;
    bool inFrame = false;
    bool quitRequested = false;
    bool quit = false;
    bool focused = true;
    bool paused = false;
    std::function<void()> minimiser;
    // Game time not yet used up by fixed steps, carried from one frame to the next.
    double fixedAccumulator = 0;
    std::vector<Hook> hooks;
    struct Gate {
        int id;
        std::function<void()> wait;
    };
    std::vector<Gate> gates;
    // Hooks and gates draw ids from this one counter. It starts at 1, so 0 can mean that nothing
    // was added.
    int nextHook = 1;
    bool haveLastFrame = false;
    SteadyClock::time_point lastFrame;
};

AppState& app() {
    static AppState s;
    return s;
}

void RunHooks(FrameStage stage, float dt) {
    // A snapshot: hooks may add or remove hooks.
    std::vector<std::function<void(float)>> due;
    for (auto& h : app().hooks)
        if (h.stage == stage) due.push_back(h.fn);
    for (auto& fn : due) detail::RunGuarded("a frame hook", [&] { fn(dt); });
}

double MeasureFrame() {
    auto& s = app();
    auto now = SteadyClock::now();
    // The first measured frame has no predecessor, so it takes the nominal length, 1/60 second
    // when no target rate is set.
    double dt = s.haveLastFrame ? std::chrono::duration<double>(now - s.lastFrame).count()
                                : 1.0 / (s.targetFps > 0 ? s.targetFps : 60);
    s.lastFrame = now;
    s.haveLastFrame = true;
    return dt;
}

void DeliverQuit() {
    auto& s = app();
    if (s.quit) return;
    // Set before the callbacks run, so a Quit called from one of them does not deliver the notice
    // a second time.
    s.quit = true;
    detail::World::Get().ForEachActiveBehaviour([](Behaviour* b) {
        detail::World::Invoke(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
    });
}

}  // namespace

void Application::Frame() {
    auto& s = app();
    if (s.inFrame) {
        Log::Error("Application::Frame called from inside a frame");
        return;
    }
    if (s.quit) return;
    s.inFrame = true;
    // Clears inFrame on every way out, an exception included. Otherwise each later Frame call
    // would be refused as nested.
    struct EndOfFrame {
        ~EndOfFrame() { app().inFrame = false; }
    } endOfFrame;
    auto& world = detail::World::Get();

    if (s.fixedMode) {
        // A snapshot: a gate may add or remove gates.
        std::vector<std::function<void()>> gates;
        for (auto& g : s.gates) gates.push_back(g.wait);
        for (auto& wait : gates) detail::RunGuarded("a fixed-step gate", wait);
    }
    // In real time a paused application (the phone's background: a hidden or minimised
    // window) runs its frames without game time, so nothing timed moves on until it returns.
    const double measured = s.fixedMode ? s.step : MeasureFrame();
    detail::AdvanceClocks(!s.fixedMode && s.paused ? 0.0 : measured, !s.fixedMode);
    Input::BeginFrame();
    Dispatcher::RunPending(Time::realtimeSinceStartupAsDouble());
    AsyncOperation::UpdateAll();
    SceneManager::ProcessLoads();
    world.RunStart();

    s.fixedAccumulator += Time::deltaTime();
    const double fixedDelta = Time::fixedDeltaTime();
    // A 0.05 s frame with a 0.02 s step runs two steps and carries 0.01 s over. The small slack
    // lets a sum that rounding left just short of a step still count as one.
    while (s.fixedAccumulator + 1e-7 >= fixedDelta) {
        s.fixedAccumulator -= fixedDelta;
        detail::BeginFixedStep();
        world.RunFixedUpdate();
        RunHooks(FrameStage::PhysicsStep, static_cast<float>(fixedDelta));
        RunHooks(FrameStage::PhysicsCallbacks, static_cast<float>(fixedDelta));
        detail::EndFixedStep();
    }
    // The slack can leave a tiny negative rest, which is dropped here.
    if (s.fixedAccumulator < 0) s.fixedAccumulator = 0;

    world.RunUpdate();
    Routines::ResumeFramePhase();
    RunHooks(FrameStage::Tweens, Time::deltaTime());
    world.RunLateUpdate();
    RunHooks(FrameStage::Render, Time::deltaTime());
    Routines::ResumeEndOfFramePhase();
    // Destroys come after the end-of-frame routines, so those still find the objects marked during
    // this frame.
    world.ProcessDestroys();
    world.EmptyGraveyard();

    if (s.quitRequested) {
        // Cleared ahead of the guard, so the quit callbacks run as code outside a frame.
        s.inFrame = false;
        DeliverQuit();
    }
}

void Application::RunFrames(int count) {
    for (int i = 0; i < count && !app().quit; ++i) Frame();
}

void Application::Run() {
    while (!app().quit) {
        auto start = SteadyClock::now();
        Frame();
        if (!app().fixedMode) {
            int fps = app().targetFps > 0 ? app().targetFps : 60;
            // Counted from the frame's start, so the frame's own work is part of the interval: at
            // 50 fps, 5 ms of work leaves 15 ms of sleep, and an overrun leaves none. Fixed mode
            // does not sleep here.
            std::this_thread::sleep_until(start + std::chrono::duration<double>(1.0 / fps));
        }
    }
}

void Application::UseFixedStep(float frameSeconds) {
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with zero and negatives.
    if (!(frameSeconds > 0)) {
        Log::Error("the fixed frame step must be positive");
        return;
    }
    app().fixedMode = true;
    app().step = frameSeconds;
}

void Application::UseRealTime() {
    app().fixedMode = false;
    // Forgets the last frame's time, so the period spent in fixed mode is not measured as one long
    // frame.
    app().haveLastFrame = false;
}

bool Application::fixedStepMode() { return app().fixedMode; }
float Application::fixedStep() { return app().step; }
int Application::targetFrameRate() { return app().targetFps; }
void Application::SetTargetFrameRate(int fps) { app().targetFps = fps; }

void Application::Quit() {
    app().quitRequested = true;
    // Inside a frame only the request is noted, and Frame delivers it at the end. Outside one
    // there is nothing to wait for.
    if (!app().inFrame) DeliverQuit();
}

void Application::Minimise() {
    if (app().minimiser) app().minimiser();
}

void Application::SetMinimiser(std::function<void()> minimise) { app().minimiser = std::move(minimise); }

bool Application::isQuitting() { return app().quitRequested || app().quit; }
bool Application::isPlaying() { return !app().quit; }

#ifndef PAIRTABLE_APP_VERSION
#define PAIRTABLE_APP_VERSION "0.0.0"
#endif

namespace {
std::string& VersionText() {
    static std::string* text = [] {
        // The hook needs no capture because text is static. It restores the built-in version after
        // SetVersion has changed it.
        Runtime::AddResetHook([] { *text = PAIRTABLE_APP_VERSION; });
        return new std::string(PAIRTABLE_APP_VERSION);
    }();
    return *text;
}
}  // namespace

const std::string& Application::version() { return VersionText(); }
void Application::SetVersion(std::string version) { VersionText() = std::move(version); }
bool Application::inFrame() { return app().inFrame; }

void Application::SetFocus(bool hasFocus) {
    // Stored before the callbacks, so one that asks isFocused gets the new state. SetPause keeps
    // the same order.
    app().focused = hasFocus;
    detail::World::Get().ForEachActiveBehaviour([hasFocus](Behaviour* b) {
        detail::World::Invoke(b, "OnApplicationFocus", [b, hasFocus] { b->OnApplicationFocus(hasFocus); });
    });
}

void Application::SetPause(bool paused) {
    app().paused = paused;
    detail::World::Get().ForEachActiveBehaviour([paused](Behaviour* b) {
        detail::World::Invoke(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
    });
}

bool Application::isFocused() { return app().focused; }
bool Application::isPaused() { return app().paused; }

int Application::AddFrameHook(FrameStage stage, std::function<void(float)> hook) {
    if (!hook) return 0;
    int id = app().nextHook++;
    app().hooks.push_back({id, stage, std::move(hook)});
    return id;
}

void Application::RemoveFrameHook(int id) {
    std::erase_if(app().hooks, [id](const Hook& h) { return h.id == id; });
}

int Application::AddFixedStepGate(std::function<void()> wait) {
    if (!wait) return 0;
    int id = app().nextHook++;
    app().gates.push_back({id, std::move(wait)});
    return id;
}

void Application::RemoveFixedStepGate(int id) {
    std::erase_if(app().gates, [id](const AppState::Gate& g) { return g.id == id; });
}

namespace detail {

// Confines an exception to the callback that threw it: it is logged, and the caller goes on with
// the next hook or gate.
void RunGuarded(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("exception in ") + what);
    }
}

void ResetTemplates();
void ResetSceneLoads();

// Called first by Runtime::Reset: every object, routine, template and pending load.
void ResetEngineObjects() {
    ResetRoutines();
    ResetSceneLoads();
    World::Get().Reset();
    // A second pass, for routines that tearing down the world may have started.
    ResetRoutines();
    ResetTemplates();
}

// Called by Runtime::Reset before the reset hooks: clocks, loop settings, frame hooks and
// scene notices.
void ResetEngineState() {
    // Drops the hooks, gates and minimiser too, and restarts ids at 1. An id kept from before must
    // not be used for removal, since it may now belong to a new hook.
    app() = AppState();
    ResetClocks();
    SceneManager::sceneLoaded().Clear();
    SceneManager::sceneLoadedWithMode().Clear();
    SceneManager::sceneUnloaded().Clear();
}

}  // namespace detail
}  // namespace engine
