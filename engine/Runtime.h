#pragma once
// Process-wide runtime state that tests reset between cases: every singleton the game
// created, and every engine service that registered a reset hook.
#include <functional>

namespace engine {

class Runtime {
public:
    // Called by a singleton base when it creates its instance; Reset() runs `destroy`
    // in reverse order of registration and forgets it.
    static void RegisterSingleton(std::function<void()> destroy);

    // Engine services (scenes, clocks, input, dispatcher, ...) register how they return
    // to their start-up state. Hooks run after the singletons are gone, newest first.
    static void AddResetHook(std::function<void()> hook);

    // In this order: destroys every scene object (with OnDisable/OnDestroy), routine,
    // loaded template and pending scene load; destroys all singletons (and objects their
    // destruction made); resets the clocks, the frame loop's settings and hooks and the
    // scene notices; runs the reset hooks.
    static void Reset();
};

}  // namespace engine
