#pragma once
// The game's calls into the phone's native device tool (vibration and the notch queries),
// in one place. The SDK's install points the hooks at the platform bridge; until it does,
// each hook logs once that it is not connected, and no answer comes back.
#include <functional>
#include <string>
#include <vector>

#include "core/Links.h"
#include "engine/Event.h"

namespace KStore {

class NativeTool {
public:
    struct Hooks {
        // IKTTool.KTVibration
        std::function<void(int ms)> vibrate = links::Missing<void(int)>("NativeTool.Hooks.vibrate");
        // IKTTool.KTHasNotch
        std::function<void()> askHasNotch = links::Missing<void()>("NativeTool.Hooks.askHasNotch");
        // static methods of the tool class
        std::function<void(const std::string& method)> callToolUtils =
            links::Missing<void(const std::string&)>("NativeTool.Hooks.callToolUtils");
        // IKTTool.KTGetNotchScale
        std::function<void()> askNotchScale = links::Missing<void()>("NativeTool.Hooks.askNotchScale");
    };
    // Replaces the hooks (an empty one is a logged no-op); Runtime::Reset restores the
    // unconnected defaults and clears the answer events.
    static void SetHooks(Hooks hooks);
    // The names of the hooks still at their unconnected default.
    static void UnconnectedLinks(std::vector<std::string>& out);

    static void KTVibration(int ms);
    static void KTHasNotch();
    static void KTGetNotchScale();
    // A static method of the native tool class, called without arguments ("hasNotch", "getScale").
    static void CallToolUtils(const std::string& method);

    // The native answers, delivered on the main thread.
    static engine::Event<bool>& hasNotchCallback();
    static engine::Event<float>& getNotchScaleCallback();
};

}  // namespace KStore
