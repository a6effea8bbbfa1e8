// com.kelto.tool.KTToolUtils, com.kelto.tool.KTWebView and the vibrator, answered from
// the device state of Device.h.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/FileIO.h"
#include "engine/Application.h"
#include "engine/NativeBridge.h"
#include "engine/Paths.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "platform/Device.h"
#include "platform/Platform.h"
#include "platform/Tools.h"

namespace platform {
namespace {

// The data folder of this install, as handed over by SetInstallFolder (absolute); empty
// when none was.
std::filesystem::path& installFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The machine's id alone without an install folder; with one, the machine's id and the
// folder together, so each folder on a machine is an install (an account) of its own and
// keeps it from run to run.
std::string InstallDeviceId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    if (id.empty()) id = "pairtable-desktop";
    if (!installFolder().empty()) id += "\n" + installFolder().string();
    return engine::Digest::Md5Hex(engine::AsBytes(id)).substr(0, 16);
}

DeviceState Defaults() {
    DeviceState d;
    d.deviceId = InstallDeviceId();
    return d;
}

struct WebViewState {
    std::shared_ptr<engine::NativeProxy> onClose;
    std::shared_ptr<engine::NativeProxy> screenShotWatcher;
};
WebViewState& webViews() {
    static WebViewState w;
    return w;
}

// Later, from the platform's own thread, as a phone answers.
void AnswerLater(std::shared_ptr<engine::NativeProxy> proxy, std::string msg) {
    if (!proxy) return;
    engine::Dispatcher::Post([proxy, msg] { RunOnForeignThread([&] { proxy->Call("onCallback", {msg}); }); });
}

std::string NotchAnswer(const char* function, std::string status) {
    engine::OrderedJson j;
    j["function"] = function;
    j["status"] = std::move(status);
    return engine::JsonText::Write(j);
}

std::string FloatText(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string NetworkName(int state) {
    switch (state) {
        case 0: return "NotReachable";
        case 1: return "4G";
        case 2: return "WIFI";
        default: return "UnKnown";
    }
}

// A name below `root` as the game gives it: relative, without "..". None otherwise.
std::optional<std::filesystem::path> Below(const std::filesystem::path& root, const std::string& name) {
    std::filesystem::path rel(name);
    if (name.empty() || rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return root / rel;
}

// The package's files as the phone's application assets: the streaming-assets folder.
engine::NativeResult PackageFiles(const std::string& method, const engine::NativeArgs& args) {
    using engine::NativeResult;
    namespace fs = std::filesystem;
    auto text = [&](size_t i) { return engine::NativeArgText(args, i).value_or(""); };
    const fs::path assets = engine::Paths::StreamingAssetsDir();
    std::error_code ec;
    if (method == "getFreeStorage") {
        auto space = fs::space(engine::Paths::PersistentDataDir(), ec);
        return NativeResult::Ok(static_cast<std::int64_t>(ec ? 0 : space.available));
    }
    if (method == "FileExists") {
        auto folder = Below(assets, text(0));
        auto file = folder ? Below(*folder, text(1)) : std::nullopt;
        return NativeResult::Ok(file && fs::is_regular_file(*file, ec));
    }
    if (method == "LoadFromAssets") {
        auto file = Below(assets, text(0));
        auto bytes = file ? engine::ReadFileBytes(*file) : std::nullopt;
        if (!bytes) return NativeResult::Fail("no asset " + text(0));
        return NativeResult::Ok(std::move(*bytes));
    }
    if (method == "GetFileList") {
        auto folder = Below(assets, text(0));
        engine::Json names = engine::Json::array();
        if (folder && fs::is_directory(*folder, ec))
            for (const auto& entry : fs::directory_iterator(*folder, ec))
                if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
        return NativeResult::Ok(engine::JsonText::Write(names));
    }
    if (method == "CopyAssetFilesToSDCard") {
        // Only into the data folder, only from the package.
        std::string dest = text(0);
        fs::path data = engine::Paths::PersistentDataDir();
        fs::path destPath(dest);
        fs::path relative = destPath.is_absolute() ? destPath.lexically_relative(data) : destPath;
        auto source = Below(assets, text(1));
        auto target = Below(data, relative.string());
        if (!source || !target || relative.empty() || *relative.begin() == "..")
            return NativeResult::Fail("refused copy " + text(1) + " -> " + dest);
        auto bytes = engine::ReadFileBytes(*source);
        std::string why;
        if (!bytes || !engine::WriteFileBeneath(data, relative, engine::ToString(*bytes), why))
            return NativeResult::Fail("copy failed: " + (why.empty() ? text(1) : why));
        return NativeResult::Ok();
    }
    return NativeResult::Fail("KTToolUtils has no method " + method);
}

engine::NativeResult Tool(const std::string& method, const engine::NativeArgs& args) {
    using engine::NativeResult;
    DeviceState& d = Device();
    d.calls.push_back("KTToolUtils." + method);
    auto text = [&](size_t i) { return engine::NativeArgText(args, i).value_or(""); };
    if (method == "getSystemVersion") return NativeResult::Ok(d.systemVersion);
    if (method == "getMobileModel") return NativeResult::Ok(d.model);
    if (method == "getMobileBrand") return NativeResult::Ok(d.brand);
    if (method == "getMobileManufacturer") return NativeResult::Ok(d.manufacturer);
    if (method == "getNetworkStateName") return NativeResult::Ok(NetworkName(d.networkState));
    if (method == "getNetworkState") return NativeResult::Ok(std::int32_t{d.networkState});
    if (method == "getOperatingSystem") return NativeResult::Ok(std::int32_t{1});
    if (method == "getDeviceID") {
        ++d.deviceIdQueries;
        return NativeResult::Ok(d.deviceId);
    }
    if (method == "getTextFromClipboard") return NativeResult::Ok(d.clipboard);
    if (method == "setTextToClipboard") {
        d.clipboard = text(0);
        return NativeResult::Ok();
    }
    if (method == "hasNotch") {
        AnswerLater(engine::NativeArgProxy(args, 0), NotchAnswer("hasNotch", !d.notchStatus.empty() ? d.notchStatus : d.hasNotch ? "1" : "0"));
        return NativeResult::Ok();
    }
    if (method == "getNotchScale") {
        AnswerLater(engine::NativeArgProxy(args, 0), NotchAnswer("getNotchScale", FloatText(d.notchScale)));
        return NativeResult::Ok();
    }
    if (method == "getScale") return NativeResult::Ok(static_cast<double>(d.notchScale));
    if (method == "setFullScreen") {
        d.fullScreen = true;
        ++d.fullScreenRequests;
        return NativeResult::Ok();
    }
    if (method == "getBatteryLevel") return NativeResult::Ok(std::int32_t{d.batteryLevel});
    if (method == "Review" || method == "ReviewOnGooglePlay" || method == "showLoading" || method == "hideLoading" ||
        method == "openAppSettings" || method == "unregisterScreenShotWatcher")
        return NativeResult::Ok();
    if (method == "checkPermission") return NativeResult::Ok(d.grantPermissions);
    if (method == "requestPermission") {
        d.permissionRequests.push_back(text(0));
        engine::OrderedJson j;
        j["status"] = d.grantPermissions;
        j["deniedPermissions"] = d.grantPermissions ? "" : text(0);
        AnswerLater(engine::NativeArgProxy(args, 1), engine::JsonText::Write(j));
        return NativeResult::Ok();
    }
    if (method == "saveImageToGallery") {
        if (d.galleryFails) return NativeResult::Fail("saveImageToGallery: the gallery refused the picture");
        if (d.galleryResult == 1) d.gallerySaves.push_back(text(1));
        return NativeResult::Ok(std::int32_t{d.galleryResult});
    }
    if (method == "checkObbDirRW") return NativeResult::Ok(std::int32_t{1});
    if (method == "showToast") {
        d.toasts.push_back(text(args.size() > 1 ? 1 : 0));
        return NativeResult::Ok();
    }
    if (method == "shareText") {
        d.shares.push_back("text:" + text(0) + "|" + text(1));
        return NativeResult::Ok();
    }
    if (method == "shareImage") {
        d.shares.push_back("image:" + text(1) + "|" + text(2));
        d.sharedImages.push_back(text(0));
        return NativeResult::Ok();
    }
    if (method == "registerScreenShotWatcher") {
        webViews().screenShotWatcher = engine::NativeArgProxy(args, 0);
        return NativeResult::Ok();
    }
    if (method == "getVersionName") return NativeResult::Ok(d.versionName);
    if (method == "getVersionCode") return NativeResult::Ok(std::int32_t{d.versionCode});
    return PackageFiles(method, args);
}

engine::NativeResult WebView(const std::string& method, const engine::NativeArgs& args) {
    if (method != "OpenWebView") return engine::NativeResult::Fail("KTWebView has no method " + method);
    Device().webViews.push_back(engine::NativeArgText(args, 0).value_or(""));
    Device().webViewTypes.push_back(args.size() > 3 ? static_cast<int>(engine::NativeArgInteger(args, 2).value_or(-1)) : -1);
    webViews().onClose = engine::NativeArgProxy(args, args.empty() ? 0 : args.size() - 1);
    return engine::NativeResult::Ok();
}

engine::NativeResult Vibrator(const std::string& method, const engine::NativeArgs& args) {
    if (method != "vibrate") return engine::NativeResult::Fail("Vibrator has no method " + method);
    auto ms = engine::NativeArgInteger(args, 0);
    if (!ms) return engine::NativeResult::Fail("vibrate needs a duration");
    Device().vibrations.push_back(*ms);
    return engine::NativeResult::Ok();
}

// The current activity: it starts the home screen for the home intent (the program goes to
// the background: the play window minimises); other intents have no activity to answer.
engine::NativeResult Activity(const std::string& method, const engine::NativeArgs& args) {
    if (method != "startActivity") return engine::NativeResult::Fail("Activity has no method " + method);
    std::string action = engine::NativeArgText(args, 0).value_or("");
    std::string category = engine::NativeArgText(args, 1).value_or("");
    if (action != "android.intent.action.MAIN" || category != "android.intent.category.HOME")
        return engine::NativeResult::Fail("no activity answers the intent " + action + " " + category);
    ++Device().homeScreens;
    engine::Application::Minimise();
    return engine::NativeResult::Ok();
}

// com.kelto.device.DeviceInfo: the IMEI at once, the advertising id later through its proxy.
engine::NativeResult DeviceInfo(const std::string& method, const engine::NativeArgs& args) {
    DeviceState& d = Device();
    d.calls.push_back("DeviceInfo." + method);
    if (method == "getIMEI") return engine::NativeResult::Ok(d.imei);
    if (method == "getOaid") {
        auto proxy = engine::NativeArgProxy(args, 1);
        if (!proxy) return engine::NativeResult::Fail("getOaid needs a result");
        std::string oaid = d.oaid;
        engine::Dispatcher::Post([proxy, oaid] { RunOnForeignThread([&] { proxy->Call("onResult", {oaid}); }); });
        return engine::NativeResult::Ok();
    }
    return engine::NativeResult::Fail("DeviceInfo has no method " + method);
}

// com.kelto.pentaro.KTPentaroToolUtils: app links.
engine::NativeResult PentaroTools(const std::string& method, const engine::NativeArgs& args) {
    DeviceState& d = Device();
    d.calls.push_back("KTPentaroToolUtils." + method);
    if (method == "jumpToOtherApp") {
        d.appJumps.push_back(engine::NativeArgText(args, 0).value_or(""));
        return engine::NativeResult::Ok(std::int32_t{0});
    }
    if (method == "getSchema") return engine::NativeResult::Ok(d.schema);
    if (method == "backOtherApp") {
        ++d.backToOtherApp;
        return engine::NativeResult::Ok();
    }
    return engine::NativeResult::Fail("KTPentaroToolUtils has no method " + method);
}

}  // namespace

DeviceState& Device() {
    static DeviceState d = Defaults();
    return d;
}

bool NetworkReachable() { return Device().networkState != 0; }

void SetInstallFolder(const std::filesystem::path& dataDir) {
    std::filesystem::path folder;
    if (!dataDir.empty()) {
        // One folder however it is spelt: absolute, without "." and "..", links resolved
        // as far as the folder exists.
        std::error_code ec;
        folder = std::filesystem::weakly_canonical(std::filesystem::absolute(dataDir, ec), ec);
        if (ec) folder = std::filesystem::absolute(dataDir, ec).lexically_normal();
        if (ec) folder = dataDir.lexically_normal();
        if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
    }
    installFolder() = std::move(folder);
    Device().deviceId = InstallDeviceId();
}

std::filesystem::path InstallFolder() { return installFolder(); }

void CloseWebView() {
    if (auto p = std::move(webViews().onClose)) AnswerLater(p, "");
}

void TakeScreenShot() {
    if (auto p = webViews().screenShotWatcher) AnswerLater(p, "");
}

namespace detail {
void InstallTools() {
    engine::NativeClass::Register("com.kelto.tool.KTToolUtils", &Tool);
    engine::NativeClass::Register("com.kelto.tool.KTWebView", &WebView);
    engine::NativeClass::Register("android.os.Vibrator", &Vibrator);
    engine::NativeClass::Register("android.app.Activity", &Activity);
    engine::NativeClass::Register("com.kelto.device.DeviceInfo", &DeviceInfo);
    engine::NativeClass::Register("com.kelto.pentaro.KTPentaroToolUtils", &PentaroTools);
    AddStandInReset([] {
        Device() = Defaults();
        webViews() = WebViewState{};
    });
}
}  // namespace detail

}  // namespace platform
