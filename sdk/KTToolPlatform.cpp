#include "sdk/KTToolPlatform.h"

#include <charconv>
#include <cstdlib>

#include "core/NativeTool.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/NativeBridge.h"
#include "engine/Runtime.h"
#include "platform/Platform.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKProtocol.h"

namespace {

struct ToolState {
    std::unique_ptr<KTToolPlatformAndroid> instance;
    engine::Event<> closeWebView;
};

ToolState& state() {
    static ToolState s;
    static const bool hooked = (engine::Runtime::AddResetHook([] {
                                    s.instance.reset();
                                    s.closeWebView.Clear();
                                }),
                                true);
    (void)hooked;
    return s;
}

const engine::NativeClass& Tool() {
    static const engine::NativeClass tool("com.kelto.tool.KTToolUtils");
    return tool;
}

engine::NativeResult Call(const engine::NativeClass& cls, const std::string& method, const engine::NativeArgs& args = {}) {
    platform::Install();
    engine::NativeResult r = cls.CallStatic(method, args);
    if (!r.ok) engine::Log::Error("KTTool " + method + " failed: " + r.error);
    return r;
}

engine::NativeResult CallTool(const std::string& method, const engine::NativeArgs& args = {}) {
    return Call(Tool(), method, args);
}

// A proxy of com.kelto.tool.OnKTToolCallback whose answer runs `handle` on the main thread.
std::shared_ptr<engine::NativeProxy> ToolCallback(const char* interfaceName, std::function<void(const std::string&)> handle) {
    return engine::NativeProxy::Make(interfaceName, [handle](const std::string& method, const engine::NativeArgs& args) {
        if (method != "onCallback") return;
        std::string msg = engine::NativeArgText(args, 0).value_or("");
        engine::Dispatcher::Post([handle, msg] { handle(msg); });
    });
}

std::optional<std::string> Status(const std::string& msg, const char* what) {
    auto data = SDKMsg::Parse(msg);
    if (!data) {
        engine::Log::Error(std::string(what) + ": answer is not JSON");
        return std::nullopt;
    }
    return SDKMsg::Text(*data, "status");
}

}  // namespace

IKTTool& KTToolPlatform::Instance() {
    auto& s = state();
    if (!s.instance) {
        s.instance = std::make_unique<KTToolPlatformAndroid>();
        SDKManager::Instance();  // connects the framework's phone calls to these tools
    }
    return *s.instance;
}

engine::Event<bool>& KTToolPlatform::hasNotchCallback() { return KStore::NativeTool::hasNotchCallback(); }
engine::Event<float>& KTToolPlatform::getNotchScaleCallback() { return KStore::NativeTool::getNotchScaleCallback(); }
void KTToolPlatform::CallToolUtils(const std::string& method) { CallTool(method); }
engine::Event<>& KTToolPlatform::closeWebViewCallback() { return state().closeWebView; }

std::string KTToolPlatformAndroid::KTGetSystemVersion() { return CallTool("getSystemVersion").AsString(); }
std::string KTToolPlatformAndroid::KTGetMobileModel() { return CallTool("getMobileModel").AsString(); }
std::string KTToolPlatformAndroid::KTGetMobileBrand() { return CallTool("getMobileBrand").AsString(); }
std::string KTToolPlatformAndroid::KTGetMobileManufacturer() { return CallTool("getMobileManufacturer").AsString(); }
std::string KTToolPlatformAndroid::KTGetNetworkStateName() { return CallTool("getNetworkStateName").AsString(); }
int KTToolPlatformAndroid::KTGetNetworkState() { return CallTool("getNetworkState").AsInt(); }
int KTToolPlatformAndroid::KTGetOperatingSystem() { return CallTool("getOperatingSystem").AsInt(); }

std::string KTToolPlatformAndroid::KTGetDeviceID() {
    if (!AndroidId.empty() || bIsInitAndroidId) return AndroidId;
    AndroidId = CallTool("getDeviceID").AsString();
    bIsInitAndroidId = true;
    return AndroidId;
}

std::string KTToolPlatformAndroid::KTGetTextFromClipboard() { return CallTool("getTextFromClipboard").AsString(); }
void KTToolPlatformAndroid::KTSetTextToClipboard(const std::string& text) { CallTool("setTextToClipboard", {text}); }

void KTToolPlatformAndroid::KTHasNotch() {
    CallTool("hasNotch", {ToolCallback("com.kelto.tool.OnKTToolCallback", [](const std::string& msg) {
                 auto& receivers = KTToolPlatform::hasNotchCallback();
                 if (receivers.Empty()) return;
                 auto status = Status(msg, "hasNotch");
                 if (status) receivers.Invoke(*status == "1");
             })});
}

void KTToolPlatformAndroid::KTGetNotchScale() {
    CallTool("getNotchScale", {ToolCallback("com.kelto.tool.OnKTToolCallback", [](const std::string& msg) {
                 auto& receivers = KTToolPlatform::getNotchScaleCallback();
                 if (receivers.Empty()) return;
                 auto status = Status(msg, "getNotchScale");
                 if (!status) return;
                 char* end = nullptr;
                 float scale = std::strtof(status->c_str(), &end);
                 if (status->empty() || end != status->c_str() + status->size()) {
                     engine::Log::Error("getNotchScale: status is not a number: " + *status);
                     return;
                 }
                 receivers.Invoke(scale);
             })});
}

void KTToolPlatformAndroid::KTSetFullScreen() { CallTool("setFullScreen"); }
int KTToolPlatformAndroid::KTGetBatteryLevel() { return CallTool("getBatteryLevel").AsInt(); }
void KTToolPlatformAndroid::KTReview(const std::string& type) { CallTool(type == "1" ? "ReviewOnGooglePlay" : "Review"); }

void KTToolPlatformAndroid::KTVibration(int param) {
    static const engine::NativeClass vibrator("android.os.Vibrator");
    Call(vibrator, "vibrate", {static_cast<std::int64_t>(param)});
}

bool KTToolPlatformAndroid::KTCheckPermission(const std::string& permission) {
    return CallTool("checkPermission", {permission}).AsBool();
}

void KTToolPlatformAndroid::KTRequestPermission(const std::string& permissions,
                                                std::function<void(bool, const std::string&)> callBack) {
    CallTool("requestPermission", {permissions, ToolCallback("com.kelto.tool.OnKTToolCallback", [callBack](const std::string& msg) {
                                       if (!callBack) return;
                                       auto data = SDKMsg::Parse(msg);
                                       if (!data) return;
                                       callBack(SDKMsg::ParseBool(SDKMsg::Text(*data, "status")).value_or(false),
                                                SDKMsg::Text(*data, "deniedPermissions"));
                                   })});
}

void KTToolPlatformAndroid::KTOpenWebView(const std::string& url, const std::string& title) {
    static const engine::NativeClass webView("com.kelto.tool.KTWebView");
    Call(webView, "OpenWebView", {url, title, ToolCallback("com.kelto.tool.OnKTWebViewCallback", [](const std::string&) {
                                      KTToolPlatform::closeWebViewCallback().Invoke();
                                  })});
}

void KTToolPlatformAndroid::KTShowLoading(int timeout) { CallTool("showLoading", {timeout}); }
void KTToolPlatformAndroid::KTHideLoading() { CallTool("hideLoading"); }
void KTToolPlatformAndroid::KTShowToast(const std::string& message) { CallTool("showToast", {engine::NativeValue(), message}); }
void KTToolPlatformAndroid::KTShareText(const std::string& title, const std::string& content) {
    CallTool("shareText", {title, content});
}
void KTToolPlatformAndroid::KTShareImage(const std::string& imageBase64, const std::string& title,
                                         const std::string& content) {
    CallTool("shareImage", {imageBase64, title, content});
}
std::string KTToolPlatformAndroid::KTGetVersionName() { return CallTool("getVersionName").AsString(); }
int KTToolPlatformAndroid::KTGetVersionCode() { return CallTool("getVersionCode").AsInt(); }
void KTToolPlatformAndroid::KTOpenSystemSetting() { CallTool("openAppSettings"); }
