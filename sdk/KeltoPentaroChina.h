#pragma once
// The SDK side's adapter over the publisher SDK (component on the scene object
// "KeltoPentaro"), its link to the maker's native bridge, and the callback interfaces
// through which every publisher result reaches the SDK side's commands.
//
// Publisher results arrive on the publisher's own threads; the adapter moves each one to
// the main thread (the engine's dispatcher) before it touches any state or callback.
// Log lines go through ShowLog with the tag "[kelto_pentaro_china]"; tokens, mobile
// numbers and keys are redacted.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/NativeBridge.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/codec/Json.h"

namespace platform {
class PublisherRewardedAd;
struct PublisherUser;
}  // namespace platform

struct KeltoUserEntity {
    std::string Token;
    std::string OpenID;
    int LoginType = 0;
    std::string NickName;
    std::string Avatar;
    bool IsLogin = false;
    std::string Mobile;
    bool IsRealNameVerified = false;
    bool IsAdult = false;
    int LoginInvokeMode = 1;
};

class IKeltoSdkInitCallback {
public:
    virtual ~IKeltoSdkInitCallback() = default;
    virtual void OnInitSuccess(const std::string& deviceID, const std::string& installID, const std::string& ssID,
                               const std::string& userUniqueID) = 0;
    virtual void OnInitFail(int errorCode, const std::string& errorMessage) = 0;
};
class AbTestFinishCallback {
public:
    virtual ~AbTestFinishCallback() = default;
    // `iOSAllConfig`: every A/B value of the other mobile platform; none here.
    virtual void onAbTestFinish(bool iOSAbTestEnabled, const std::optional<std::map<std::string, std::string>>& iOSAllConfig) = 0;
};
class IKeltoLoginCallback {
public:
    virtual ~IKeltoLoginCallback() = default;
    virtual void OnError(int errorCode, const std::string& errorMsg, int mode) = 0;
    virtual void OnSuccess(const KeltoUserEntity& user) = 0;
};
class IKeltoOVAntiAddiGlobalCallback {
public:
    virtual ~IKeltoOVAntiAddiGlobalCallback() = default;
    virtual void onTriggerAntiAddiction(bool autoPopup) = 0;
};
class IKeltoCloseAccountCallback {
public:
    virtual ~IKeltoCloseAccountCallback() = default;
    virtual void OnSuccess(const std::string& message) = 0;
    virtual void OnFailed(int errorCode, const std::string& errorMsg) = 0;
};
class IUnBindCallback {
public:
    virtual ~IUnBindCallback() = default;
    virtual void OnSuccess() = 0;
    virtual void OnFailed(int code, const std::string& errorMessage) = 0;
};
class IQueryAccountInfoCallback {
public:
    virtual ~IQueryAccountInfoCallback() = default;
    virtual void OnSuccess(const std::map<std::string, std::string>& userDict) = 0;
    virtual void OnFailed(int code, const std::string& errorMessage) = 0;
};
class ICloseDeviceInfoCallback {
public:
    virtual ~ICloseDeviceInfoCallback() = default;
    virtual void OnSuccess(const std::string& message) = 0;
    virtual void OnFailed(int errorCode, const std::string& errorMessage) = 0;
};
class IKeltoRealNameVerifiedCallback {
public:
    virtual ~IKeltoRealNameVerifiedCallback() = default;
    virtual void OnFail(int errorCode, const std::string& errorMsg) = 0;
    virtual void OnSuc(bool isAdult, const std::string& rewardInfo) = 0;
};
class IKeltoDeviceRealNameVerifiedInfoCallback {
public:
    virtual ~IKeltoDeviceRealNameVerifiedInfoCallback() = default;
    virtual void OnSuc(bool isRealNameVerified, bool isAdult) = 0;
    virtual void OnFail(int errorCode, const std::string& errorMsg) = 0;
};
class IKeltoAdLoadCallback {
public:
    virtual ~IKeltoAdLoadCallback() = default;
    virtual void OnAdLoadComplete() = 0;
    virtual void OnAdLoadError(int errorCode, const std::string& errorMessage) = 0;
};
class IKeltoAdShowCallback {
public:
    virtual ~IKeltoAdShowCallback() = default;
    virtual void OnAdShowBegin() = 0;
    virtual void OnAdShowClose(bool rewardVerify, bool isComplete, bool isError) = 0;
    virtual void OnAdShowComplete() = 0;
    virtual void OnAdShowError(int code, const std::string& errorMessage) = 0;
    virtual void OnAdShowClick() = 0;
    virtual void OnAdShowVerify(bool rewardVerify, float rewardAmount, const std::string& rewardName) = 0;
};

class KeltoPentaroChina : public engine::Behaviour {
public:
    // Deployment settings, set on the scene object.
    std::string PENTARO_APPID;
    std::string PENTARO_CHANNEL;
    std::string PENTARO_REWARDID;

    static constexpr int AD_LOAD_TIMEOUT = 60;
    static constexpr int AD_SHOW_TIMEOUT = 60;
    static constexpr int PENTARO_LOAD_REWARD_AD_LOADING = -1011;
    static constexpr int PENTARO_SHOW_REWARD_AD_EMPTY = -2011;
    static constexpr int PENTARO_SHOW_REWARD_AD_SHOWING = -2012;
    static constexpr int PENTARO_SHOW_REWARD_AD_ERROR = -2013;
    static constexpr int PENTARO_SHOW_REWARD_AD_TIMEOUT = -2014;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    // The adapter on "KeltoPentaro", or null (logged) when there is none.
    static KeltoPentaroChina* GetInstance();
    // The adapter, or a thrown error for the dispatcher's guard.
    static KeltoPentaroChina& Require();
    static void ShowLog(const std::string& msg);

    void InitSDK(std::shared_ptr<IKeltoSdkInitCallback> initCallback, std::shared_ptr<AbTestFinishCallback> abCallback);
    void SetAntiAddictionGlobalCallback(std::shared_ptr<IKeltoOVAntiAddiGlobalCallback> callback);
    void Login(std::shared_ptr<IKeltoLoginCallback> callback);
    void SwitchAccount(std::shared_ptr<IKeltoLoginCallback> callback);
    void VisitorBind(std::shared_ptr<IKeltoLoginCallback> callback);
    bool IsVisitor();
    void UnBind(std::shared_ptr<IUnBindCallback> callback);
    void CloseAccount(std::shared_ptr<IKeltoCloseAccountCallback> callback);
    void QueryAccountInfo(std::shared_ptr<IQueryAccountInfoCallback> callback);
    void CloseDeviceInfo(std::shared_ptr<ICloseDeviceInfoCallback> callback);
    void RegisterRealNameVerifiedCallback(std::shared_ptr<IKeltoRealNameVerifiedCallback> callback);
    void GetDeviceRealNameVerifiedInfo(std::shared_ptr<IKeltoDeviceRealNameVerifiedInfoCallback> callback);
    void OpenUserProtocol();
    void OpenPrivacyProtocol();
    void OpenIdentifyProtocol();
    void OpenUserFeedback();
    void BlockPersonalizedAds(bool block);
    std::string GetSsid();
    // The maker's device and tool classes.
    using AGetOaidResult = std::function<void(const std::string& oaid)>;
    std::string GetImei();
    void GetOaid(AGetOaidResult result);
    void JumpToOtherApp(const std::string& url);
    std::string GetSchema();
    void BackOtherApp();
    static void registerApplinksCallback(std::function<void(const std::string&)>) {}
    std::string GetAbConfig(const std::string& key, const std::string& defaultValue);
    void OnEventV3(const std::string& eventName, const std::string& jsonData);

    // Compliance checks against the publisher's backend, whose base address and access token
    // are deployment settings (SDKSettings). Each check runs as a routine of the adapter and
    // answers its stored callback once: area 1 forbidden, 0 allowed; age popup 1 on, 0 off;
    // age and address (allow login, allow pay) each 1 or 0; -1 (or -1, -1) when the check
    // failed. A new check of a kind replaces the stored callback of that kind.
    static std::string AREA_SECURITY_URL();
    static std::string AGE_CONFIG_URL();
    static std::string AGE_ANTI_URL();
    void CheckAreaSecurity(std::function<void(int)> callback);
    void CheckAgeConfig(std::function<void(int)> callback);
    void CheckAgeAnti(int age, std::function<void(int, int)> callback);

    // Rewarded video.
    void LoadRewardAd(std::shared_ptr<IKeltoAdLoadCallback> callback) { LoadRewardAd(2, std::move(callback)); }
    void LoadRewardAd(int orientation, std::shared_ptr<IKeltoAdLoadCallback> callback);
    void ShowRewardAd(std::shared_ptr<IKeltoAdShowCallback> callback);
    bool IsRewardAdLoading() const { return _isRewardAdLoading; }
    bool IsRewardAdReady() const { return _isRewardAdLoadedComplete; }
    static std::int64_t GetTimeStampNow();

private:
    engine::Routine StartCheckAreaSecurity();
    engine::Routine StartCheckAgeConfig();
    engine::Routine StartCheckAgAnti(int age);
    std::function<void(int)> _checkAreaSecurityCallback;
    std::function<void(int)> _checkAgeConfigCallback;
    std::function<void(int, int)> _checkAgeAntiCallback;

    void OnLoginSuccess(const KeltoUserEntity& user, int mode);
    void OnLoginFailure(int code, const std::string& message, int mode);
    void LoadRewardVideoOnError(int code, const std::string& message);
    void RewardVideoOnLoaded();
    void AttachShowHandlers();
    // The running show's events, each on the main thread for the current ad only.
    void RewardVideoOnShow();
    void RewardVideoOnError();
    void RewardVideoOnSkipped();
    void RewardVideoOnClick();
    void RewardVideoOnComplete();
    void RewardVideoOnVerify(bool rewardVerify, float rewardAmount, std::string rewardName);
    void RewardVideoOnClose();
    void DisposeAd();
    // Events name their ad object by the serial it was made with.
    bool IsCurrentAd(int serial) const { return _keltoRewardAdVideo && serial == _adSerial; }
    int _adSerial = 0;

    std::shared_ptr<IKeltoSdkInitCallback> mKeltoSdkInitCallback;
    std::shared_ptr<AbTestFinishCallback> mKeltoAbTestFinishCallback;
    std::shared_ptr<IKeltoLoginCallback> _loginCallback;

    bool _isRewardAdLoading = false;
    std::int64_t _rewardAdLastLoadedTime = 0;
    bool _isRewardAdLoadedComplete = false;
    bool _isRewardAdShowing = false;
    std::int64_t _rewardAdLastShowedTime = 0;
    bool _isRewardAdShowComplete = false;
    bool _isRewardAdShowError = false;
    bool _isRewardAdShowRewardVerify = false;
    std::shared_ptr<IKeltoAdLoadCallback> _rewardAdLoadCallback;
    std::shared_ptr<IKeltoAdShowCallback> _rewardAdShowCallback;
    std::shared_ptr<platform::PublisherRewardedAd> _keltoRewardAdVideo;
};

// The link to the maker's native Android support library.
class KeltoPentaroChinaNetWork {
public:
    static KeltoPentaroChinaNetWork& Instance();

    void Prepare();
    void InitSDKServer();
    void InitSdk();
    void Login();
    void SendMsgToGame(const std::string& sendData);
    void PostClientLoginParameToSvr(const std::string& jsonData);
    void C_ATTRequestTracking() {}

    std::optional<KeltoUserEntity> keltoUserEntity;

private:
    std::unique_ptr<engine::NativeClass> m_KTBridgeSDKClass;
};

// The callbacks of initialisation, A/B test, login and anti-addiction; each builds the
// reply of the protocol and sends it to the game. Every report builds a fresh object.
class KeltoSdkInitCallback : public IKeltoSdkInitCallback {
public:
    void OnInitSuccess(const std::string& deviceID, const std::string& installID, const std::string& ssID,
                       const std::string& userUniqueID) override;
    void OnInitFail(int errorCode, const std::string& errorMessage) override;
};
class KeltoAbTestFinishCallback : public AbTestFinishCallback {
public:
    void onAbTestFinish(bool iOSAbTestEnabled,
                        const std::optional<std::map<std::string, std::string>>& iOSAllConfig) override;
};
class KeltoLoginCallback : public IKeltoLoginCallback {
public:
    void OnError(int errorCode, const std::string& errorMsg, int mode) override;
    void OnSuccess(const KeltoUserEntity& user) override;
};
class KeltoOVAntiAddiGlobalCallback : public IKeltoOVAntiAddiGlobalCallback {
public:
    void onTriggerAntiAddiction(bool autoPopup) override;
};
