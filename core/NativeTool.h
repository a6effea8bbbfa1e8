#pragma once
// The game's calls into the phone's native device tool (vibration and the notch queries),
// in one place. The SDK layer points the hooks at the platform bridge; until it does, every
// call is a logged no-op and no answer comes back.
#include <functional>
#include <string>

#include "engine/Event.h"

namespace KStore {

class NativeTool {
public:
    struct Hooks {
        std::function<void(int ms)> vibrate;                          // IKTTool.KTVibration
        std::function<void()> askHasNotch;                            // IKTTool.KTHasNotch
        std::function<void(const std::string& method)> callToolUtils;  // static methods of the tool class
        std::function<void()> askNotchScale;                          // IKTTool.KTGetNotchScale
    };
    // Replaces the hooks; Runtime::Reset clears them and the answer events.
    static void SetHooks(Hooks hooks);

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
