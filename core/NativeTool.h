#pragma once
// The framework's calls into the phone's native device tool (vibration and the notch
// queries), in one place: by default the SDK layer's device-tool interface and the native
// tool class through the engine's bridge; tests may replace the calls with hooks.
#include <functional>
#include <string>

#include "engine/Event.h"

namespace KStore {

class NativeTool {
public:
    struct Hooks {
        std::function<void(int ms)> vibrate;                           // IKTTool.KTVibration
        std::function<void()> askHasNotch;                             // IKTTool.KTHasNotch
        std::function<void(const std::string& method)> callToolUtils;  // static methods of the tool class
    };
    // Replaces the calls (an empty hook keeps the device tool's); Runtime::Reset clears them.
    static void SetHooks(Hooks hooks);

    static void KTVibration(int ms);
    static void KTHasNotch();
    // A static method of the native tool class, called without arguments ("hasNotch", "getScale").
    static void CallToolUtils(const std::string& method);

    // The native answers, delivered on the main thread.
    static engine::Event<bool>& hasNotchCallback();
    static engine::Event<float>& getNotchScaleCallback();
};

}  // namespace KStore
