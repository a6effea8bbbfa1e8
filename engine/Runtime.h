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

    // Destroys all singletons and resets every registered service.
    static void Reset();
};

}  // namespace engine
