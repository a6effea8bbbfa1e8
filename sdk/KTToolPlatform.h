#pragma once
// The native device tools: one interface, IKTTool, over the maker's native tool class
// com.kelto.tool.KTToolUtils (and its web view), reached by class and method name through
// the engine's bridge. Answers that come later arrive through proxies on the platform's
// thread and are moved to the main thread before any receiver runs.
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"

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
    virtual void KTHasNotch() = 0;
    virtual void KTGetNotchScale() = 0;
    virtual void KTSetFullScreen() = 0;
    virtual int KTGetBatteryLevel() = 0;
    virtual void KTReview(const std::string& type) = 0;
    virtual void KTVibration(int param) = 0;
    virtual bool KTCheckPermission(const std::string& permission) = 0;
    virtual void KTRequestPermission(const std::string& permissions,
                                     std::function<void(bool, const std::string&)> callBack) = 0;
    virtual void KTOpenWebView(const std::string& url, const std::string& title) = 0;
    virtual void KTShowLoading(int timeout) = 0;
    virtual void KTHideLoading() = 0;
    virtual void KTShowToast(const std::string& message) = 0;
    virtual void KTShareText(const std::string& title, const std::string& content) = 0;
    virtual void KTShareImage(const std::string& imageBase64, const std::string& title, const std::string& content) = 0;
    virtual std::string KTGetVersionName() = 0;
    virtual int KTGetVersionCode() = 0;
    virtual void KTOpenSystemSetting() = 0;
};

// The Android variant: every operation one static call of the native tool class.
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
    void KTHasNotch() override;
    void KTGetNotchScale() override;
    void KTSetFullScreen() override;
    int KTGetBatteryLevel() override;
    void KTReview(const std::string& type) override;
    void KTVibration(int param) override;
    bool KTCheckPermission(const std::string& permission) override;
    void KTRequestPermission(const std::string& permissions,
                             std::function<void(bool, const std::string&)> callBack) override;
    void KTOpenWebView(const std::string& url, const std::string& title) override;
    void KTShowLoading(int timeout) override;
    void KTHideLoading() override;
    void KTShowToast(const std::string& message) override;
    void KTShareText(const std::string& title, const std::string& content) override;
    void KTShareImage(const std::string& imageBase64, const std::string& title, const std::string& content) override;
    std::string KTGetVersionName() override;
    int KTGetVersionCode() override;
    void KTOpenSystemSetting() override;
};

class KTToolPlatform {
public:
    static IKTTool& Instance();

    // Receivers of the native answers, run on the main thread (the notch answers are the
    // framework's own events, KStore::NativeTool).
    static engine::Event<bool>& hasNotchCallback();
    static engine::Event<float>& getNotchScaleCallback();
    static engine::Event<>& closeWebViewCallback();
    // A static method of the tool class called without arguments, its result unread.
    static void CallToolUtils(const std::string& method);
};
