#include "core/NativeTool.h"

#include "core/RuntimeState.h"
#include "engine/NativeBridge.h"
#include "sdk/KTToolPlatform.h"

namespace KStore {
namespace {

NativeTool::Hooks& hooks() { return RuntimeState<NativeTool::Hooks>(); }

}  // namespace

void NativeTool::SetHooks(Hooks h) { hooks() = std::move(h); }

void NativeTool::KTVibration(int ms) {
    if (hooks().vibrate) {
        hooks().vibrate(ms);
        return;
    }
    KTToolPlatform::Instance().KTVibration(ms);
}

void NativeTool::KTHasNotch() {
    if (hooks().askHasNotch) {
        hooks().askHasNotch();
        return;
    }
    KTToolPlatform::Instance().KTHasNotch();
}

void NativeTool::CallToolUtils(const std::string& method) {
    if (hooks().callToolUtils) {
        hooks().callToolUtils(method);
        return;
    }
    engine::NativeClass("com.kelto.tool.KTToolUtils").CallStatic(method);
}

engine::Event<bool>& NativeTool::hasNotchCallback() { return KTToolPlatform::hasNotchCallback(); }
engine::Event<float>& NativeTool::getNotchScaleCallback() { return KTToolPlatform::getNotchScaleCallback(); }

}  // namespace KStore
