#include "engine/Runtime.h"

#include <mutex>
#include <vector>

namespace engine {
namespace detail {
// The engine core (Application.cpp).
void ResetEngineObjects();
void ResetEngineState();
}  // namespace detail

namespace {

struct State {
    std::recursive_mutex mutex;
    std::vector<std::function<void()>> singletons;
    std::vector<std::function<void()>> hooks;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Runtime::RegisterSingleton(std::function<void()> destroy) {
    std::lock_guard lock(state().mutex);
    state().singletons.push_back(std::move(destroy));
}

void Runtime::AddResetHook(std::function<void()> hook) {
    std::lock_guard lock(state().mutex);
    state().hooks.push_back(std::move(hook));
}

void Runtime::Reset() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Scene objects go first: their OnDisable/OnDestroy may still use singletons.
    detail::ResetEngineObjects();
    // A destroyer may create or register further singletons; drain until none are left.
    while (!s.singletons.empty()) {
        auto destroy = std::move(s.singletons.back());
        s.singletons.pop_back();
        destroy();
    }
    // Objects a destroyer made go as well.
    detail::ResetEngineObjects();
    // Before the hooks: a service a hook sets up again keeps its frame hooks.
    detail::ResetEngineState();
    auto hooks = s.hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

}  // namespace engine
