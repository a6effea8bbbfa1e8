/*
 * Passes device requests to replaceable hooks and holds the events on which the answers come back.
 * Hooks and events sit in one State obtained through RuntimeState, so they are reset together. A
 * query returns nothing itself: a caller subscribes to the matching event before asking.
 */
#include "core/NativeTool.h"

#include "core/RuntimeState.h"
#include "engine/Log.h"

namespace KStore {
namespace {

struct State {
    NativeTool::Hooks hooks;
    engine::Event<bool> hasNotch;
    engine::Event<float> notchScale;
};

State& state() { return RuntimeState<State>(); }

}  // namespace

// The whole set is replaced: a Hooks value with just vibrate assigned puts the other three back to
// their unconnected defaults.
void NativeTool::SetHooks(Hooks hooks) { state().hooks = std::move(hooks); }

void NativeTool::UnconnectedLinks(std::vector<std::string>& out) {
    const Hooks& h = state().hooks;
    links::CollectUnconnected(out, h.vibrate, h.askHasNotch, h.callToolUtils, h.askNotchScale);
}

void NativeTool::KTVibration(int ms) {
    // An empty std::function throws when called, hence the test before each hook.
    if (state().hooks.vibrate) {
        state().hooks.vibrate(ms);
        return;
    }
    engine::Log::Info("KTVibration " + std::to_string(ms) + " ms: no device tool");
}

void NativeTool::KTHasNotch() {
    if (state().hooks.askHasNotch) state().hooks.askHasNotch();
}

void NativeTool::KTGetNotchScale() {
    if (state().hooks.askNotchScale) state().hooks.askNotchScale();
}

void NativeTool::CallToolUtils(const std::string& method) {
    if (state().hooks.callToolUtils) state().hooks.callToolUtils(method);
}

engine::Event<bool>& NativeTool::hasNotchCallback() { return state().hasNotch; }
engine::Event<float>& NativeTool::getNotchScaleCallback() { return state().notchScale; }

}  // namespace KStore
