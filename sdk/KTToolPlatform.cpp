/*
 * Carries the game's device requests to the platform: on Android by static calls of native
 * classes, elsewhere by an engine answer, a log line or a not-supported report. Native calls pass
 * through Call, which keeps the last error up to date. Results that come later arrive as text
 * through a proxy, move to the main thread and are handed to receiver events or to the caller's
 * callback. The tool object, the last error and the events not owned by NativeTool share one
 * state, which an engine reset empties.
 */
#include "sdk/KTToolPlatform.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "core/NativeTool.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/RunInfo.h"
#include "engine/NativeBridge.h"
#include "engine/Runtime.h"
#include "platform/Device.h"
#include "platform/Platform.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKProtocol.h"

namespace {

// What must be empty again after an engine reset: the tool object, the receivers of native answers
// and the last error. A field added here also needs its line in the reset hook below, or its
// content outlives the reset.
struct ToolState {
    std::unique_ptr<KTToolPlatformAndroid> instance;
    engine::Event<> closeWebView;
    engine::Event<int> isEmulator;
    engine::Event<int> clipboardPattern;
    engine::Event<> screenShotWatcher;
    engine::Event<int> thermalState;
    std::string lastError;
};

// Registers the reset hook once, on the first call, as part of initialising a static bool. The
// hook empties the members one by one instead of replacing the struct, so references to the events
// handed out earlier stay valid, while a reference to the tool object does not.
ToolState& state() {
    static ToolState s;
    static const bool hooked = (engine::Runtime::AddResetHook([] {
                                    s.instance.reset();
                                    s.closeWebView.Clear();
                                    s.isEmulator.Clear();
                                    s.clipboardPattern.Clear();
                                    s.screenShotWatcher.Clear();
                                    s.thermalState.Clear();
                                    s.lastError.clear();
                                }),
                                true);
    (void)hooked;
    return s;
}

const engine::NativeClass& Tool() {
    static const engine::NativeClass tool("com.kelto.tool.KTToolUtils");
    return tool;
}

const engine::NativeClass& WebView() {
    static const engine::NativeClass webView("com.kelto.tool.KTWebView");
    return webView;
}

// Runs a static native method and keeps the last error in step with it: a success wipes it, a
// failure replaces it with the method name and the reason. LastError must therefore be read before
// another tool is called.
engine::NativeResult Call(const engine::NativeClass& cls, const std::string& method, const engine::NativeArgs& args = {}) {
    platform::Install();
    engine::NativeResult r = cls.CallStatic(method, args);
    if (r.ok) KTToolPlatform::Succeeded();
    else KTToolPlatform::Fail(method, r.error);
    return r;
}

engine::NativeResult CallTool(const std::string& method, const engine::NativeArgs& args = {}) {
    return Call(Tool(), method, args);
}

// A proxy of a native callback interface whose answer runs `handle` on the main thread,
// whichever thread the native side answers from.
std::shared_ptr<engine::NativeProxy> Callback(const char* interfaceName, std::function<void(const std::string&)> handle) {
    return engine::NativeProxy::Make(interfaceName, [handle](const std::string& method, const engine::NativeArgs& args) {
        if (method != "onCallback") return;
        // The text is copied out now because the posted handler may run after this call has
        // returned. An answer without arguments becomes an empty text and is still handed on.
        std::string msg = engine::NativeArgText(args, 0).value_or("");
        engine::Dispatcher::Post([handle, msg] { handle(msg); });
    });
}

std::shared_ptr<engine::NativeProxy> ToolCallback(std::function<void(const std::string&)> handle) {
    return Callback("com.kelto.tool.OnKTToolCallback", std::move(handle));
}

// The "status" text of an answer record; none (logged) when the answer is no JSON object.
std::optional<std::string> Status(const std::string& msg, const char* what) {
    auto data = SDKMsg::Parse(msg);
    if (!data) {
        engine::Log::Error(std::string(what) + ": answer is not JSON");
        return std::nullopt;
    }
    return SDKMsg::Text(*data, "status");
}

// Reads a number only when it fills the whole text: for int, "12" gives 12, while "", " 12",
// "+12", "12px" and "1.5" give none, as does a value too large for the type. from_chars ignores
// the locale, so the decimal mark is a point on every device.
template <typename T>
std::optional<T> ParseNumber(const std::string& text) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Answers carrying one number in "status": a status that is no number reaches no receiver.
template <typename T>
std::function<void(const std::string&)> NumberAnswer(engine::Event<T>& (*receivers)(), const char* what) {
    // Only the address of the event getter is captured, so the receivers are looked up when the
    // answer arrives and those added after the request still hear it.
    return [receivers, what](const std::string& msg) {
        auto& r = receivers();
        // With no receivers the answer is dropped unread, so a malformed one is not logged either.
        if (r.Empty()) return;
        auto status = Status(msg, what);
        if (!status) return;
        auto value = ParseNumber<T>(*status);
        if (!value) {
            engine::Log::Error(std::string(what) + ": status is not a number: " + *status);
            return;
        }
        r.Invoke(*value);
    };
}

void OnWebViewClosed(const std::string&) {
    auto& r = KTToolPlatform::closeWebViewCallback();
    if (!r.Empty()) r.Invoke();
}

}  // namespace

// ---- the holder ----------------------------------------------------------------------

IKTTool& KTToolPlatform::Instance() {
    // Makes the Android tool on first use and again after an engine reset, which deletes the old
    // one, so callers should fetch it here each time instead of keeping the reference.
    auto& s = state();
    if (!s.instance) {
        // Stored before SDKManager is touched, so that a call back into Instance() during its
        // set-up finds this tool instead of making another.
        s.instance = std::make_unique<KTToolPlatformAndroid>();
        SDKManager::Instance();  // connects the framework's phone calls to these tools
    }
    return *s.instance;
}

// The two notch events belong to NativeTool and not to the state above, so the reset hook here
// does not clear them.
engine::Event<bool>& KTToolPlatform::hasNotchCallback() { return KStore::NativeTool::hasNotchCallback(); }
engine::Event<float>& KTToolPlatform::getNotchScaleCallback() { return KStore::NativeTool::getNotchScaleCallback(); }
engine::Event<int>& KTToolPlatform::isEmulatorCallback() { return state().isEmulator; }
engine::Event<>& KTToolPlatform::closeWebViewCallback() { return state().closeWebView; }
engine::Event<int>& KTToolPlatform::getClipboardPatternCallback() { return state().clipboardPattern; }
engine::Event<>& KTToolPlatform::screenShotWatcherCallback() { return state().screenShotWatcher; }
engine::Event<int>& KTToolPlatform::thermalStateWatcherCallback() { return state().thermalState; }

const std::string& KTToolPlatform::LastError() { return state().lastError; }

// Stores and logs the reason: a refused page gives "OpenWebView: refused a non-web address" here
// and the same text after "KTTool " in the log.
void KTToolPlatform::Fail(const std::string& operation, const std::string& why) {
    state().lastError = operation + ": " + why;
    engine::Log::Error("KTTool " + state().lastError);
}

void KTToolPlatform::Succeeded() { state().lastError.clear(); }

void KTToolPlatform::CallToolUtils(const std::string& method) { CallTool(method); }

bool KTToolPlatform::IsWebAddress(const std::string& url) {
    auto starts = [&](const char* prefix) {
        std::string p = prefix;
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// ---- Android -------------------------------------------------------------------------

std::string KTToolPlatformAndroid::KTGetSystemVersion() { return CallTool("getSystemVersion").AsString(); }
std::string KTToolPlatformAndroid::KTGetMobileModel() { return CallTool("getMobileModel").AsString(); }
std::string KTToolPlatformAndroid::KTGetMobileBrand() { return CallTool("getMobileBrand").AsString(); }
std::string KTToolPlatformAndroid::KTGetMobileManufacturer() { return CallTool("getMobileManufacturer").AsString(); }
std::string KTToolPlatformAndroid::KTGetNetworkStateName() { return CallTool("getNetworkStateName").AsString(); }
int KTToolPlatformAndroid::KTGetNetworkState() { return CallTool("getNetworkState").AsInt(); }
int KTToolPlatformAndroid::KTGetOperatingSystem() { return CallTool("getOperatingSystem").AsInt(); }

// Asks the native side once per tool object. The flag marks the question as asked, so an empty
// answer is kept as well and later calls return it without another native call.
std::string KTToolPlatformAndroid::KTGetDeviceID() {
    if (!AndroidId.empty() || bIsInitAndroidId) return AndroidId;
    AndroidId = CallTool("getDeviceID").AsString();
    bIsInitAndroidId = true;
    return AndroidId;
}

std::string KTToolPlatformAndroid::KTGetTextFromClipboard() { return CallTool("getTextFromClipboard").AsString(); }
void KTToolPlatformAndroid::KTSetTextToClipboard(const std::string& text) { CallTool("setTextToClipboard", {text}); }

int KTToolPlatformAndroid::KTGetClipboardChangeCount() {
    KTToolPlatform::NotSupported("KTGetClipboardChangeCount");
    return 0;
}

// The callback is dropped without being run, so no caller may wait for it.
void KTToolPlatformAndroid::KTGetClipboardPattern(std::function<void(int)>) {
    KTToolPlatform::NotSupported("KTGetClipboardPattern");
}

// The result comes through hasNotchCallback, not from this call. Only the status text "1" means a
// notch; "0", "true" or any other text reports false, and an answer that is no JSON object reports
// nothing.
void KTToolPlatformAndroid::KTHasNotch() {
    CallTool("hasNotch", {ToolCallback([](const std::string& msg) {
                 auto& receivers = KTToolPlatform::hasNotchCallback();
                 if (receivers.Empty()) return;
                 auto status = Status(msg, "hasNotch");
                 if (status) receivers.Invoke(*status == "1");
             })});
}

void KTToolPlatformAndroid::KTGetNotchScale() {
    CallTool("getNotchScale", {ToolCallback(NumberAnswer<float>(&KTToolPlatform::getNotchScaleCallback, "getNotchScale"))});
}

void KTToolPlatformAndroid::KTSetFullScreen() { CallTool("setFullScreen"); }
int KTToolPlatformAndroid::KTGetBatteryLevel() { return CallTool("getBatteryLevel").AsInt(); }
void KTToolPlatformAndroid::KTIsEmulator() { KTToolPlatform::NotSupported("KTIsEmulator"); }
// Type "1" asks for the Google Play review; every other text, the empty one included, takes the
// general one.
void KTToolPlatformAndroid::KTReview(const std::string& type) { CallTool(type == "1" ? "ReviewOnGooglePlay" : "Review"); }

void KTToolPlatformAndroid::KTVibration(int param) {
    static const engine::NativeClass vibrator("android.os.Vibrator");
    Call(vibrator, "vibrate", {static_cast<std::int64_t>(param)});
}

bool KTToolPlatformAndroid::KTCheckPermission(const std::string& permission) {
    return CallTool("checkPermission", {permission}).AsBool();
}

// Hands the permission text on as it stands and answers through callBack. An answer that cannot be
// parsed is only logged, so callBack is not certain to run.
void KTToolPlatformAndroid::KTRequestPermission(const std::string& permissions,
                                                std::function<void(bool, const std::string&)> callBack) {
    CallTool("requestPermission", {permissions, ToolCallback([callBack](const std::string& msg) {
                                       if (!callBack) return;
                                       auto data = SDKMsg::Parse(msg);
                                       if (!data) {
                                           engine::Log::Error("requestPermission: answer is not JSON");
                                           return;
                                       }
                                       // A status that is no readable bool counts as not granted;
                                       // the denied permissions are passed on as the text
                                       // received.
                                       callBack(SDKMsg::ParseBool(SDKMsg::Text(*data, "status")).value_or(false),
                                                SDKMsg::Text(*data, "deniedPermissions"));
                                   })});
}

int KTToolPlatformAndroid::KTSaveImageToGallery(const engine::Bytes& data, const std::string& fileName) {
    return CallTool("saveImageToGallery", {data, fileName}).AsInt();
}

// Anything but an http or https address is refused before the native call: the reason goes to
// LastError, no page opens and so no close event follows. For an opened page the close is told
// through closeWebViewCallback.
void KTToolPlatformAndroid::KTOpenWebView(const std::string& url, const std::string& title) {
    if (!KTToolPlatform::IsWebAddress(url)) return KTToolPlatform::Fail("OpenWebView", "refused a non-web address");
    Call(WebView(), "OpenWebView", {url, title, Callback("com.kelto.tool.OnKTWebViewCallback", &OnWebViewClosed)});
}

void KTToolPlatformAndroid::KTOpenWebView(const std::string& url, const std::string& title, int type) {
    if (!KTToolPlatform::IsWebAddress(url)) return KTToolPlatform::Fail("OpenWebView", "refused a non-web address");
    Call(WebView(), "OpenWebView",
         {url, title, std::int32_t{type}, Callback("com.kelto.tool.OnKTWebViewCallback", &OnWebViewClosed)});
}

int KTToolPlatformAndroid::KTCheckObbDirRW() { return CallTool("checkObbDirRW").AsInt(); }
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

// Each answer raises screenShotWatcherCallback without its text. The receivers are fetched at that
// moment, so they may be added before or after registering.
void KTToolPlatformAndroid::KTRegisterScreenShotWatcher() {
    CallTool("registerScreenShotWatcher", {ToolCallback([](const std::string&) {
                 auto& r = KTToolPlatform::screenShotWatcherCallback();
                 if (!r.Empty()) r.Invoke();
             })});
}

void KTToolPlatformAndroid::KTUnregisterScreenShotWatcher() { CallTool("unregisterScreenShotWatcher"); }
std::string KTToolPlatformAndroid::KTGetVersionName() { return CallTool("getVersionName").AsString(); }
int KTToolPlatformAndroid::KTGetVersionCode() { return CallTool("getVersionCode").AsInt(); }
void KTToolPlatformAndroid::KTRegisterThermalStateWatcher() { KTToolPlatform::NotSupported("KTRegisterThermalStateWatcher"); }
void KTToolPlatformAndroid::KTUnRegisterThermalStateWatcher() {
    KTToolPlatform::NotSupported("KTUnRegisterThermalStateWatcher");
}
int KTToolPlatformAndroid::KTGetThermalState() {
    KTToolPlatform::NotSupported("KTGetThermalState");
    return 0;
}
void KTToolPlatformAndroid::KTOpenSystemSetting() { CallTool("openAppSettings"); }

// ---- iOS -----------------------------------------------------------------------------

void KTToolPlatformIOS::KTSetFullScreen() { KTToolPlatform::NotSupported("KTSetFullScreen"); }
// The answer is false without asking the system, so it does not show that the user denied the
// permission.
bool KTToolPlatformIOS::KTCheckPermission(const std::string&) {
    KTToolPlatform::NotSupported("KTCheckPermission");
    return false;
}
// Unlike on Android, the callback is never run here, so a flow shared by both platforms must not
// depend on its answer.
void KTToolPlatformIOS::KTRequestPermission(const std::string&, std::function<void(bool, const std::string&)>) {
    KTToolPlatform::NotSupported("KTRequestPermission");
}
void KTToolPlatformIOS::KTOpenWebView(const std::string&, const std::string&) {
    KTToolPlatform::NotSupported("KTOpenWebView");
}
int KTToolPlatformIOS::KTCheckObbDirRW() {
    KTToolPlatform::NotSupported("KTCheckObbDirRW");
    return 0;
}
std::string KTToolPlatformIOS::KTGetVersionName() {
    KTToolPlatform::NotSupported("KTGetVersionName");
    return {};
}
int KTToolPlatformIOS::KTGetVersionCode() {
    KTToolPlatform::NotSupported("KTGetVersionCode");
    return 0;
}
int KTToolPlatformIOS::KTGetThermalState() {
    KTToolPlatform::NotSupported("KTGetThermalState");
    return 0;
}

// ---- desktop -------------------------------------------------------------------------

// The platform's own answers, as the engine reports them.
std::string KTToolPlatformPC::KTGetSystemVersion() { return engine::RunInfo::OperatingSystem(); }

std::string KTToolPlatformPC::KTGetMobileModel() { return engine::RunInfo::DeviceModel(); }

// Names the state number: 0, 1 and 2 have fixed names, and any other, such as 3, gives "UnKnown".
// The spelling is part of the result, so code comparing it must match the letter case.
std::string KTToolPlatformPC::KTGetNetworkStateName() {
    switch (platform::Device().networkState) {
        case 0: return "NotReachable";
        case 2: return "WIFI";
        case 1: return "4G";
        default: return "UnKnown";
    }
}

std::string KTToolPlatformPC::KTGetDeviceID() { return engine::RunInfo::DeviceUniqueIdentifier(); }

std::string KTToolPlatformPC::KTGetTextFromClipboard() {
    KTToolPlatform::NotSupported("KTGetTextFromClipboard");
    return {};
}
void KTToolPlatformPC::KTSetTextToClipboard(const std::string&) { KTToolPlatform::NotSupported("KTSetTextToClipboard"); }
int KTToolPlatformPC::KTGetClipboardChangeCount() {
    KTToolPlatform::NotSupported("KTGetClipboardChangeCount");
    return 0;
}
void KTToolPlatformPC::KTGetClipboardPattern(std::function<void(int)>) { KTToolPlatform::NotSupported("KTGetClipboardPattern"); }
void KTToolPlatformPC::KTHasNotch() { KTToolPlatform::NotSupported("KTHasNotch"); }
void KTToolPlatformPC::KTGetNotchScale() { KTToolPlatform::NotSupported("KTGetNotchScale"); }
void KTToolPlatformPC::KTSetFullScreen() { KTToolPlatform::NotSupported("KTSetFullScreen"); }
void KTToolPlatformPC::KTReview(const std::string&) { KTToolPlatform::NotSupported("KTReview"); }
// Logged as plain information, so asking for a vibration on desktop is no error and leaves
// LastError as it was.
void KTToolPlatformPC::KTVibration(int) { engine::Log::Info("PC平台不能使用震动"); }
void KTToolPlatformPC::KTRequestPermission(const std::string&, std::function<void(bool, const std::string&)>) {
    KTToolPlatform::NotSupported("KTRequestPermission");
}
int KTToolPlatformPC::KTSaveImageToGallery(const engine::Bytes&, const std::string&) {
    KTToolPlatform::NotSupported("KTSaveImageToGallery");
    return 0;
}
// Leaves a log line in place of a page: the address is not checked and closeWebViewCallback is not
// raised, so a flow that waits for the close gets no signal on desktop.
void KTToolPlatformPC::KTOpenWebView(const std::string&, const std::string&) { engine::Log::Info("打开webview"); }
void KTToolPlatformPC::KTOpenWebView(const std::string&, const std::string&, int type) {
    engine::Log::Info("打开webview" + std::to_string(type));
}
int KTToolPlatformPC::KTCheckObbDirRW() {
    KTToolPlatform::NotSupported("KTCheckObbDirRW");
    return 0;
}
void KTToolPlatformPC::KTShowLoading(int) { KTToolPlatform::NotSupported("KTShowLoading"); }
void KTToolPlatformPC::KTHideLoading() { KTToolPlatform::NotSupported("KTHideLoading"); }
void KTToolPlatformPC::KTShowToast(const std::string&) { KTToolPlatform::NotSupported("KTShowToast"); }
void KTToolPlatformPC::KTShareText(const std::string&, const std::string&) { KTToolPlatform::NotSupported("KTShareText"); }
void KTToolPlatformPC::KTShareImage(const std::string&, const std::string&, const std::string&) {
    KTToolPlatform::NotSupported("KTShareImage");
}
void KTToolPlatformPC::KTRegisterScreenShotWatcher() { KTToolPlatform::NotSupported("KTRegisterScreenShotWatcher"); }
void KTToolPlatformPC::KTUnregisterScreenShotWatcher() { KTToolPlatform::NotSupported("KTUnregisterScreenShotWatcher"); }
// Version queries give an empty name and code 0 on desktop, neither of which describes the running
// build.
std::string KTToolPlatformPC::KTGetVersionName() {
    KTToolPlatform::NotSupported("KTGetVersionName");
    return {};
}
int KTToolPlatformPC::KTGetVersionCode() {
    KTToolPlatform::NotSupported("KTGetVersionCode");
    return 0;
}
void KTToolPlatformPC::KTRegisterThermalStateWatcher() { KTToolPlatform::NotSupported("KTRegisterThermalStateWatcher"); }
void KTToolPlatformPC::KTUnRegisterThermalStateWatcher() { KTToolPlatform::NotSupported("KTUnRegisterThermalStateWatcher"); }
// The 0 is a fixed filler, as on Android and iOS, and not a reading.
int KTToolPlatformPC::KTGetThermalState() {
    KTToolPlatform::NotSupported("KTGetThermalState");
    return 0;
}
void KTToolPlatformPC::KTOpenSystemSetting() { KTToolPlatform::NotSupported("KTOpenSystemSetting"); }
