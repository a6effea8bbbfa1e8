#pragma once
// The native device tools: one interface, IKTTool, over the maker's native tool class
// com.kelto.tool.KTToolUtils (and its web view), reached by class and method name through
// the engine's bridge. Answers that come later arrive through proxies, possibly on the
// platform's own thread, and are moved to the main thread before any receiver runs.
//
// Nothing is thrown out of these tools: an operation the variant does not support, and a
// native call that fails, log an error, leave the error text in KTToolPlatform::LastError()
// and answer the operation's default (empty text, 0, false, no native call for "not
// supported"). A call that succeeds clears LastError().
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/codec/Bytes.h"

class IKTTool {
public:
    virtual ~IKTTool() = default;
    virtual std::string KTGetSystemVersion() = 0;
    virtual std::string KTGetMobileModel() = 0;
    virtual std::string KTGetMobileBrand() = 0;
    virtual std::string KTGetMobileManufacturer() = 0;
    virtual std::string KTGetNetworkStateName() = 0;
    virtual int KTGetNetworkState() = 0;
    virtual int KTGetOperatingSystem() = 0;
    virtual std::string KTGetDeviceID() = 0;
    virtual std::string KTGetTextFromClipboard() = 0;
    virtual void KTSetTextToClipboard(const std::string& text) = 0;
    virtual int KTGetClipboardChangeCount() = 0;
    virtual void KTGetClipboardPattern(std::function<void(int)> callback) = 0;
    virtual void KTHasNotch() = 0;
    virtual void KTGetNotchScale() = 0;
    virtual void KTSetFullScreen() = 0;
    virtual int KTGetBatteryLevel() = 0;
    virtual void KTIsEmulator() = 0;
    virtual void KTReview(const std::string& type) = 0;
    virtual void KTVibration(int param) = 0;
    virtual bool KTCheckPermission(const std::string& permission) = 0;
    virtual void KTRequestPermission(const std::string& permissions,
                                     std::function<void(bool, const std::string&)> callBack) = 0;
    virtual int KTSaveImageToGallery(const engine::Bytes& data, const std::string& fileName) = 0;
    virtual void KTOpenWebView(const std::string& url, const std::string& title) = 0;
    virtual void KTOpenWebView(const std::string& url, const std::string& title, int type) = 0;
    virtual int KTCheckObbDirRW() = 0;
    virtual void KTShowLoading(int timeout) = 0;
    virtual void KTHideLoading() = 0;
    virtual void KTShowToast(const std::string& message) = 0;
    virtual void KTShareText(const std::string& title, const std::string& content) = 0;
    virtual void KTShareImage(const std::string& imageBase64, const std::string& title, const std::string& content) = 0;
    virtual void KTRegisterScreenShotWatcher() = 0;
    virtual void KTUnregisterScreenShotWatcher() = 0;
    virtual std::string KTGetVersionName() = 0;
    virtual int KTGetVersionCode() = 0;
    virtual void KTRegisterThermalStateWatcher() = 0;
    virtual void KTUnRegisterThermalStateWatcher() = 0;
    virtual int KTGetThermalState() = 0;
    virtual void KTOpenSystemSetting() = 0;
};

// The Android variant (the one Instance makes): every operation one static call of the
// native tool class.
class KTToolPlatformAndroid : public IKTTool {
public:
    std::string AndroidId;
    bool bIsInitAndroidId = false;

    std::string KTGetSystemVersion() override;
    std::string KTGetMobileModel() override;
    std::string KTGetMobileBrand() override;
    std::string KTGetMobileManufacturer() override;
    std::string KTGetNetworkStateName() override;
    int KTGetNetworkState() override;
    int KTGetOperatingSystem() override;
    std::string KTGetDeviceID() override;
    std::string KTGetTextFromClipboard() override;
    void KTSetTextToClipboard(const std::string& text) override;
    int KTGetClipboardChangeCount() override;
    void KTGetClipboardPattern(std::function<void(int)> callback) override;
    void KTHasNotch() override;
    void KTGetNotchScale() override;
    void KTSetFullScreen() override;
    int KTGetBatteryLevel() override;
    void KTIsEmulator() override;
    void KTReview(const std::string& type) override;
    void KTVibration(int param) override;
    bool KTCheckPermission(const std::string& permission) override;
    void KTRequestPermission(const std::string& permissions,
                             std::function<void(bool, const std::string&)> callBack) override;
    int KTSaveImageToGallery(const engine::Bytes& data, const std::string& fileName) override;
    void KTOpenWebView(const std::string& url, const std::string& title) override;
    void KTOpenWebView(const std::string& url, const std::string& title, int type) override;
    int KTCheckObbDirRW() override;
    void KTShowLoading(int timeout) override;
    void KTHideLoading() override;
    void KTShowToast(const std::string& message) override;
    void KTShareText(const std::string& title, const std::string& content) override;
    void KTShareImage(const std::string& imageBase64, const std::string& title, const std::string& content) override;
    void KTRegisterScreenShotWatcher() override;
    void KTUnregisterScreenShotWatcher() override;
    std::string KTGetVersionName() override;
    int KTGetVersionCode() override;
    void KTRegisterThermalStateWatcher() override;
    void KTUnRegisterThermalStateWatcher() override;
    int KTGetThermalState() override;
    void KTOpenSystemSetting() override;
};

// Fixed answers for a build without the Android tools (never made by Instance).
class KTToolPlatformIOS : public IKTTool {
public:
    std::string KTGetSystemVersion() override { return {}; }
    std::string KTGetMobileModel() override { return {}; }
    std::string KTGetMobileBrand() override { return "iPhone"; }
    std::string KTGetMobileManufacturer() override { return "iPhone"; }
    std::string KTGetNetworkStateName() override { return {}; }
    int KTGetNetworkState() override { return -1; }
    int KTGetOperatingSystem() override { return -1; }
    std::string KTGetDeviceID() override { return {}; }
    std::string KTGetTextFromClipboard() override { return {}; }
    void KTSetTextToClipboard(const std::string&) override {}
    int KTGetClipboardChangeCount() override { return 0; }
    void KTGetClipboardPattern(std::function<void(int)>) override {}
    void KTHasNotch() override {}
    void KTGetNotchScale() override {}
    void KTSetFullScreen() override;
    int KTGetBatteryLevel() override { return -1; }
    void KTIsEmulator() override {}
    void KTReview(const std::string&) override {}
    void KTVibration(int) override {}
    bool KTCheckPermission(const std::string& permission) override;
    void KTRequestPermission(const std::string& permissions, std::function<void(bool, const std::string&)>) override;
    int KTSaveImageToGallery(const engine::Bytes&, const std::string&) override { return 1; }
    void KTOpenWebView(const std::string& url, const std::string& title) override;
    void KTOpenWebView(const std::string&, const std::string&, int) override {}
    int KTCheckObbDirRW() override;
    void KTShowLoading(int) override {}
    void KTHideLoading() override {}
    void KTShowToast(const std::string&) override {}
    void KTShareText(const std::string&, const std::string&) override {}
    void KTShareImage(const std::string&, const std::string&, const std::string&) override {}
    void KTRegisterScreenShotWatcher() override {}
    void KTUnregisterScreenShotWatcher() override {}
    std::string KTGetVersionName() override;
    int KTGetVersionCode() override;
    void KTRegisterThermalStateWatcher() override {}
    void KTUnRegisterThermalStateWatcher() override {}
    int KTGetThermalState() override;
    void KTOpenSystemSetting() override {}
};

class KTToolPlatformPC : public IKTTool {
public:
    static constexpr int KT_OPERATING_SYSTEM_ANDROID = 1;
    static constexpr int KT_OPERATING_SYSTEM_IOS = 2;

    std::string KTGetSystemVersion() override;
    std::string KTGetMobileModel() override;
    std::string KTGetMobileBrand() override { return {}; }
    std::string KTGetMobileManufacturer() override { return {}; }
    std::string KTGetNetworkStateName() override;
    int KTGetNetworkState() override { return -1; }
    int KTGetOperatingSystem() override { return KT_OPERATING_SYSTEM_ANDROID; }
    std::string KTGetDeviceID() override;
    std::string KTGetTextFromClipboard() override;
    void KTSetTextToClipboard(const std::string& text) override;
    int KTGetClipboardChangeCount() override;
    void KTGetClipboardPattern(std::function<void(int)> callback) override;
    void KTHasNotch() override;
    void KTGetNotchScale() override;
    void KTSetFullScreen() override;
    int KTGetBatteryLevel() override { return -1; }
    void KTIsEmulator() override {}
    void KTReview(const std::string& type) override;
    void KTVibration(int param) override;
    bool KTCheckPermission(const std::string&) override { return true; }
    void KTRequestPermission(const std::string& permissions, std::function<void(bool, const std::string&)>) override;
    int KTSaveImageToGallery(const engine::Bytes& data, const std::string& fileName) override;
    void KTOpenWebView(const std::string& url, const std::string& title) override;
    void KTOpenWebView(const std::string& url, const std::string& title, int type) override;
    int KTCheckObbDirRW() override;
    void KTShowLoading(int timeout) override;
    void KTHideLoading() override;
    void KTShowToast(const std::string& message) override;
    void KTShareText(const std::string& title, const std::string& content) override;
    void KTShareImage(const std::string& imageBase64, const std::string& title, const std::string& content) override;
    void KTRegisterScreenShotWatcher() override;
    void KTUnregisterScreenShotWatcher() override;
    std::string KTGetVersionName() override;
    int KTGetVersionCode() override;
    void KTRegisterThermalStateWatcher() override;
    void KTUnRegisterThermalStateWatcher() override;
    int KTGetThermalState() override;
    void KTOpenSystemSetting() override;
};

class KTToolPlatform {
public:
    using requestPermissionCallback = std::function<void(bool status, const std::string& deniedPermissions)>;

    // The Android variant, made on first use.
    static IKTTool& Instance();

    // Receivers of the native answers, run on the main thread (the notch answers are the
    // framework's own events, KStore::NativeTool).
    static engine::Event<bool>& hasNotchCallback();
    static engine::Event<float>& getNotchScaleCallback();
    static engine::Event<int>& isEmulatorCallback();
    static engine::Event<>& closeWebViewCallback();
    static engine::Event<int>& getClipboardPatternCallback();
    static engine::Event<>& screenShotWatcherCallback();
    static engine::Event<int>& thermalStateWatcherCallback();

    // The error of the last tool operation ("" when it succeeded).
    static const std::string& LastError();
    // Records a failed operation: logs it and keeps it as LastError().
    static void Fail(const std::string& operation, const std::string& why);
    static void NotSupported(const std::string& operation) { Fail(operation, "not supported"); }
    static void Succeeded();

    // A static method of the tool class called without arguments, its result unread.
    static void CallToolUtils(const std::string& method);
    // Only http and https addresses are opened in a page or web view.
    static bool IsWebAddress(const std::string& url);
};
