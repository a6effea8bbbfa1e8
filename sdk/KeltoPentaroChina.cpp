#include "sdk/KeltoPentaroChina.h"

#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "engine/DateTime.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/RunInfo.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "platform/Platform.h"
#include "platform/Publisher.h"
#include "platform/Redact.h"
#include "sdk/NativeSDKBase.h"
#include "sdk/SDKProtocol.h"

ENGINE_REGISTER_COMPONENT(KeltoPentaroChina);

namespace {

engine::Ref<KeltoPentaroChina>& cachedInstance() {
    static engine::Ref<KeltoPentaroChina> ref;
    static const bool hooked = (engine::Runtime::AddResetHook([] { ref.Reset(); }), true);
    (void)hooked;
    return ref;
}

bool& isInit() {
    static bool v = false;
    static const bool hooked = (engine::Runtime::AddResetHook([] { v = false; }), true);
    (void)hooked;
    return v;
}

// Runs `fn` on the main thread with the adapter, once the dispatcher gets to it; a result
// for an adapter that is gone is dropped.
template <typename Fn>
void OnMain(engine::Ref<KeltoPentaroChina> self, const char* what, Fn fn) {
    engine::Dispatcher::Post([self, what, fn = std::move(fn)]() mutable {
        if (KeltoPentaroChina* adapter = self.get())
            fn(*adapter);
        else
            engine::Log::Warning(std::string("[kelto_pentaro_china] adapter gone, dropped ") + what);
    });
}

// A publisher answer handler that calls `method` of `callback` with the answer on the main
// thread.
template <typename Callback, typename... Params>
auto Forward(engine::Ref<KeltoPentaroChina> self, const char* what, std::shared_ptr<Callback> callback,
             void (Callback::*method)(Params...)) {
    return [self, what, callback, method](const std::decay_t<Params>&... args) {
        OnMain(self, what, [callback, method, args...](KeltoPentaroChina&) {
            if (callback) ((*callback).*method)(args...);
        });
    };
}

KeltoUserEntity EntityOf(const platform::PublisherUser& user, int mode) {
    KeltoUserEntity e;
    e.IsAdult = user.isAdult;
    e.IsLogin = user.isLogin;
    e.IsRealNameVerified = user.isRealNameVerified;
    e.LoginInvokeMode = mode;
    e.LoginType = user.loginType;
    e.Mobile = user.mobile;
    e.NickName = user.nickName;
    e.OpenID = user.openId;
    e.Token = user.token;
    e.Avatar = user.avatar;
    return e;
}

std::string LoginModeName(int mode) {
    return platform::PublisherLoginModeName(static_cast<platform::PublisherLoginMode>(mode));
}


}  // namespace

// ---- set-up --------------------------------------------------------------------------

void KeltoPentaroChina::VisitFields(engine::FieldVisitor& v) {
    v.Field("PENTARO_APPID", PENTARO_APPID);
    v.Field("PENTARO_CHANNEL", PENTARO_CHANNEL);
    v.Field("PENTARO_REWARDID", PENTARO_REWARDID);
}

void KeltoPentaroChina::Awake() {
    KeltoPentaroChinaNetWork::Instance().Prepare();
    KStore::NativeSDKBase::RegisterEntry();
}

void KeltoPentaroChina::Start() {
    if (isInit()) return;
    isInit() = true;
    engine::DontDestroyOnLoad(sceneObject());
    engine::Log::Info("[kelto_pentaro_china] init");
}

KeltoPentaroChina* KeltoPentaroChina::GetInstance() {
    auto& ref = cachedInstance();
    if (!ref) {
        if (engine::SceneObject* go = engine::SceneObject::Find("KeltoPentaro")) ref = go->GetComponent<KeltoPentaroChina>();
    }
    return ref.get();
}

KeltoPentaroChina& KeltoPentaroChina::Require() {
    if (KeltoPentaroChina* a = GetInstance()) return *a;
    throw std::runtime_error("no KeltoPentaroChina on a scene object named KeltoPentaro");
}

void KeltoPentaroChina::ShowLog(const std::string& msg) {
    engine::Log::Info("[kelto_pentaro_china]" + platform::RedactText(msg));
}

// ---- initialisation and accounts -----------------------------------------------------

void KeltoPentaroChina::InitSDK(std::shared_ptr<IKeltoSdkInitCallback> initCallback,
                                std::shared_ptr<AbTestFinishCallback> abCallback) {
    mKeltoSdkInitCallback = std::move(initCallback);
    mKeltoAbTestFinishCallback = std::move(abCallback);
    engine::Ref<KeltoPentaroChina> self(this);
    platform::Publisher::Init(
        [self](const std::string& d, const std::string& i, const std::string& s, const std::string& u) {
            OnMain(self, "init success", [d, i, s, u](KeltoPentaroChina& a) {
                if (a.mKeltoSdkInitCallback) a.mKeltoSdkInitCallback->OnInitSuccess(d, i, s, u);
                if (a.mKeltoAbTestFinishCallback) a.mKeltoAbTestFinishCallback->onAbTestFinish(false, std::nullopt);
            });
        },
        [self](int code, const std::string& message) {
            OnMain(self, "init failure", [code, message](KeltoPentaroChina& a) {
                if (a.mKeltoSdkInitCallback) a.mKeltoSdkInitCallback->OnInitFail(code, message);
            });
        });
    platform::Publisher::SetLoginHandlers(
        [self](const platform::PublisherUser& user, platform::PublisherLoginMode mode) {
            KeltoUserEntity entity = EntityOf(user, static_cast<int>(mode));
            OnMain(self, "login success", [entity](KeltoPentaroChina& a) { a.OnLoginSuccess(entity, entity.LoginInvokeMode); });
        },
        [self](int code, const std::string& message, platform::PublisherLoginMode mode) {
            OnMain(self, "login failure",
                   [code, message, mode](KeltoPentaroChina& a) { a.OnLoginFailure(code, message, static_cast<int>(mode)); });
        });
}

void KeltoPentaroChina::OnLoginSuccess(const KeltoUserEntity& user, int /*mode*/) {
    ShowLog("登录成功---openID:" + user.OpenID + "---token:" + platform::RedactValue(user.Token));
    if (_loginCallback) _loginCallback->OnSuccess(user);
}

void KeltoPentaroChina::OnLoginFailure(int code, const std::string& message, int mode) {
    ShowLog("登录失败---code:" + std::to_string(code) + "---msg:" + message + "loginMode:" + LoginModeName(mode));
    if (_loginCallback) _loginCallback->OnError(code, message, mode);
}

void KeltoPentaroChina::SetAntiAddictionGlobalCallback(std::shared_ptr<IKeltoOVAntiAddiGlobalCallback> callback) {
    engine::Ref<KeltoPentaroChina> self(this);
    platform::Publisher::SetRealNameSuccessHandler([self](bool, const std::string&) {
        OnMain(self, "real-name result", [](KeltoPentaroChina&) { ShowLog("TriggerAntiAddiction 是否已经自动弹窗："); });
    });
    platform::Publisher::SetAntiAddictionHandler([self, callback] {
        OnMain(self, "anti-addiction", [callback](KeltoPentaroChina&) {
            ShowLog("AntiAddictionCallback 点击防沉迷弹框确认按钮时触发");
            if (callback) callback->onTriggerAntiAddiction(true);
        });
    });
}

void KeltoPentaroChina::Login(std::shared_ptr<IKeltoLoginCallback> callback) {
    _loginCallback = std::move(callback);
    ShowLog("Pentaro bengin Login");
    platform::Publisher::Login();
}

void KeltoPentaroChina::SwitchAccount(std::shared_ptr<IKeltoLoginCallback> callback) {
    _loginCallback = std::move(callback);
    ShowLog("Pentaro begin SwitchAccount");
    platform::Publisher::SwitchAccount();
}

void KeltoPentaroChina::VisitorBind(std::shared_ptr<IKeltoLoginCallback> callback) {
    _loginCallback = std::move(callback);
    ShowLog("Pentaro begin VisitorBind");
    platform::Publisher::VisitorBind();
}

bool KeltoPentaroChina::IsVisitor() { return platform::Publisher::IsVisitor(); }

void KeltoPentaroChina::UnBind(std::shared_ptr<IUnBindCallback> callback) {
    engine::Ref<KeltoPentaroChina> self(this);
    auto done = Forward(self, "unbind", callback, &IUnBindCallback::OnSuccess);
    platform::Publisher::UnBind([done](const platform::PublisherUser&) { done(); },
                                Forward(self, "unbind", callback, &IUnBindCallback::OnFailed));
}

void KeltoPentaroChina::CloseAccount(std::shared_ptr<IKeltoCloseAccountCallback> callback) {
    engine::Ref<KeltoPentaroChina> self(this);
    platform::Publisher::CloseAccount(Forward(self, "close account", callback, &IKeltoCloseAccountCallback::OnSuccess),
                            Forward(self, "close account", callback, &IKeltoCloseAccountCallback::OnFailed));
}

void KeltoPentaroChina::QueryAccountInfo(std::shared_ptr<IQueryAccountInfoCallback> callback) {
    engine::Ref<KeltoPentaroChina> self(this);
    platform::Publisher::QueryAccountInfo(Forward(self, "account query", callback, &IQueryAccountInfoCallback::OnSuccess),
                            Forward(self, "account query", callback, &IQueryAccountInfoCallback::OnFailed));
}

void KeltoPentaroChina::CloseDeviceInfo(std::shared_ptr<ICloseDeviceInfoCallback> callback) {
    engine::Ref<KeltoPentaroChina> self(this);
    platform::Publisher::CloseDeviceInfo(Forward(self, "device info", callback, &ICloseDeviceInfoCallback::OnSuccess),
                            Forward(self, "device info", callback, &ICloseDeviceInfoCallback::OnFailed));
}

void KeltoPentaroChina::RegisterRealNameVerifiedCallback(std::shared_ptr<IKeltoRealNameVerifiedCallback> callback) {
    engine::Ref<KeltoPentaroChina> self(this);
    platform::Publisher::SetRealNameHandlers(
        [self, callback](bool isAdult, const std::string& rewardInfo) {
            OnMain(self, "real-name result", [callback, isAdult, rewardInfo](KeltoPentaroChina&) {
                ShowLog(std::string("RealNameVerified onSuc isAdult:") + SDKMsg::BoolText(isAdult));
                if (callback) callback->OnSuc(isAdult, rewardInfo);
            });
        },
        [self, callback](int code, const std::string& message) {
            OnMain(self, "real-name result", [callback, code, message](KeltoPentaroChina&) {
                ShowLog("RealNameVerified OnFail:" + std::to_string(code) + ",errMsg:" + message);
                if (callback) callback->OnFail(code, message);
            });
        });
}

void KeltoPentaroChina::GetDeviceRealNameVerifiedInfo(std::shared_ptr<IKeltoDeviceRealNameVerifiedInfoCallback> callback) {
    engine::Ref<KeltoPentaroChina> self(this);
    platform::Publisher::GetDeviceRealNameVerifiedInfo(
        [self, callback](bool verified, bool adult) {
            OnMain(self, "device real-name", [callback, verified, adult](KeltoPentaroChina&) {
                ShowLog(std::string("get device Verified onSuc isRealNameVerified:") + SDKMsg::BoolText(verified) +
                        "---isAdult:" + SDKMsg::BoolText(adult));
                if (callback) callback->OnSuc(verified, adult);
            });
        },
        [self, callback](int code, const std::string& message) {
            OnMain(self, "device real-name", [callback, code, message](KeltoPentaroChina&) {
                ShowLog("get device Verified info OnFail:" + std::to_string(code) + ",errMsg:" + message);
                if (callback) callback->OnFail(code, message);
            });
        });
}

void KeltoPentaroChina::OpenUserProtocol() { platform::Publisher::OpenUserProtocol(); }
void KeltoPentaroChina::OpenPrivacyProtocol() { platform::Publisher::OpenPrivacyProtocol(); }
void KeltoPentaroChina::OpenIdentifyProtocol() { platform::Publisher::OpenIdentifyProtocol(); }
void KeltoPentaroChina::OpenUserFeedback() { platform::Publisher::OpenUserFeedback(); }
void KeltoPentaroChina::BlockPersonalizedAds(bool block) { platform::Publisher::BlockPersonalizedAds(block); }

std::string KeltoPentaroChina::GetSsid() {
    std::string ssid = platform::Publisher::GetSsid();
    ShowLog("获取 ssid:" + ssid);
    return ssid;
}

std::string KeltoPentaroChina::GetImei() {
    platform::Install();
    return engine::NativeClass("com.kelto.device.DeviceInfo").CallStatic("getIMEI", {engine::NativeValue()}).AsString();
}

void KeltoPentaroChina::GetOaid(AGetOaidResult result) {
    platform::Install();
    auto proxy = engine::NativeProxy::Make("com.kelto.device.helper.OaidHelper$GetOaidResult",
                                           [result](const std::string& method, const engine::NativeArgs& args) {
                                               if (method != "onResult" || !result) return;
                                               std::string oaid = engine::NativeArgText(args, 0).value_or("");
                                               engine::Dispatcher::Post([result, oaid] { result(oaid); });
                                           });
    auto r = engine::NativeClass("com.kelto.device.DeviceInfo").CallStatic("getOaid", {engine::NativeValue(), proxy});
    if (!r.ok) ShowLog("getOaid failed: " + r.error);
}

namespace {
const engine::NativeClass& PentaroTools() {
    static const engine::NativeClass tools("com.kelto.pentaro.KTPentaroToolUtils");
    return tools;
}
}  // namespace

void KeltoPentaroChina::JumpToOtherApp(const std::string& url) {
    if (url.empty()) return;
    platform::Install();
    PentaroTools().CallStatic("jumpToOtherApp", {url});
}

std::string KeltoPentaroChina::GetSchema() {
    platform::Install();
    return PentaroTools().CallStatic("getSchema").AsString();
}

void KeltoPentaroChina::BackOtherApp() {
    platform::Install();
    PentaroTools().CallStatic("backOtherApp");
}

std::string KeltoPentaroChina::GetAbConfig(const std::string& key, const std::string& defaultValue) {
    std::string value = platform::Publisher::GetAbValue(key, defaultValue);
    ShowLog("获取 AbConfig：" + value);
    return value;
}

void KeltoPentaroChina::OnEventV3(const std::string& eventName, const std::string& jsonData) {
    ShowLog("埋点 OnEventV3 eventName=" + eventName + "   data=" + platform::RedactJsonText(jsonData));
    platform::Publisher::OnEventV3(eventName, jsonData);
}

// ---- rewarded video ------------------------------------------------------------------

std::int64_t KeltoPentaroChina::GetTimeStampNow() {
    double seconds = (engine::DateTime::UtcNow() - engine::DateTime::Epoch1970()).TotalSeconds();
    return static_cast<std::int64_t>(std::nearbyint(seconds));
}

void KeltoPentaroChina::DisposeAd() {
    if (_keltoRewardAdVideo) _keltoRewardAdVideo->Dispose();
    _keltoRewardAdVideo.reset();
}

void KeltoPentaroChina::LoadRewardAd(int orientation, std::shared_ptr<IKeltoAdLoadCallback> callback) {
    _rewardAdLoadCallback = std::move(callback);
    if (_isRewardAdLoadedComplete) {
        ShowLog("skip loading ad，because ad is load complete");
        if (_rewardAdLoadCallback) _rewardAdLoadCallback->OnAdLoadComplete();
        return;
    }
    if (_isRewardAdLoading) {
        std::int64_t elapsed = GetTimeStampNow() - _rewardAdLastLoadedTime;
        if (elapsed < AD_LOAD_TIMEOUT) {
            ShowLog("skip loading ad, ad is loading..., coat time:" + std::to_string(elapsed));
            if (_rewardAdLoadCallback) _rewardAdLoadCallback->OnAdLoadError(PENTARO_LOAD_REWARD_AD_LOADING, "ad is loading");
            return;
        }
        ShowLog("loading ad timeout，reload ad");
    }
    if (_keltoRewardAdVideo) {
        engine::Log::Info(
            "LoadPentaroRewardAd() when create _keltoRewardAdVideo why _keltoRewardAdVideo is not null !!!???  "
            "_keltoRewardAdVideo.Dispose");
        DisposeAd();
    }
    _keltoRewardAdVideo = platform::Publisher::CreateRewardedAd();
    engine::Ref<KeltoPentaroChina> self(this);
    int ad = ++_adSerial;
    _keltoRewardAdVideo->onLoadError = [self, ad](int code, const std::string& message) {
        OnMain(self, "ad load error", [ad, code, message](KeltoPentaroChina& a) {
            if (a.IsCurrentAd(ad)) a.LoadRewardVideoOnError(code, message);
        });
    };
    _keltoRewardAdVideo->onLoaded = [self, ad] {
        OnMain(self, "ad loaded", [ad](KeltoPentaroChina& a) {
            if (a.IsCurrentAd(ad)) a.RewardVideoOnLoaded();
        });
    };
    _keltoRewardAdVideo->onCached = [self] {
        OnMain(self, "ad cached", [](KeltoPentaroChina&) { ShowLog("OnRewardAdCached callBack"); });
    };
    ShowLog("begin to load ad");
    _isRewardAdLoading = true;
    _isRewardAdLoadedComplete = false;
    _rewardAdLastLoadedTime = GetTimeStampNow();
    platform::RewardedAdRequest request;
    request.androidUnitId = PENTARO_REWARDID;
    request.iosUnitId = PENTARO_REWARDID;
    request.orientation = orientation;
    request.userId = engine::RunInfo::DeviceUniqueIdentifier();
    request.rewardName = "AD Reward";
    request.rewardAmount = 1;
    _keltoRewardAdVideo->Load(request);
}

void KeltoPentaroChina::LoadRewardVideoOnError(int code, const std::string& message) {
    ShowLog("RewardedAd OnLoadError， code=" + std::to_string(code) + "  message=" + message);
    _isRewardAdLoading = false;
    _rewardAdLastLoadedTime = 0;
    if (_rewardAdLoadCallback) _rewardAdLoadCallback->OnAdLoadError(code, message);
}

void KeltoPentaroChina::RewardVideoOnLoaded() {
    ShowLog("RewardedAd did load");
    _isRewardAdLoading = false;
    _rewardAdLastLoadedTime = 0;
    _isRewardAdLoadedComplete = true;
    if (_rewardAdLoadCallback) _rewardAdLoadCallback->OnAdLoadComplete();
    AttachShowHandlers();
}

void KeltoPentaroChina::AttachShowHandlers() {
    if (!_keltoRewardAdVideo) return;
    engine::Ref<KeltoPentaroChina> self(this);
    int ad = _adSerial;
    // Each event acts only for the ad object of the running show: a late or repeated
    // event of a closed (disposed) ad changes nothing.
    auto on = [self, ad](const char* what, auto fn) {
        return [self, ad, what, fn](auto... args) {
            OnMain(self, what, [ad, what, fn, args...](KeltoPentaroChina& a) {
                if (!a.IsCurrentAd(ad)) {
                    ShowLog(std::string("ignored ") + what + " of a closed ad");
                    return;
                }
                fn(a, args...);
            });
        };
    };
    _keltoRewardAdVideo->onShown = on("RewardedAd will show", [](KeltoPentaroChina& a) { a.RewardVideoOnShow(); });
    _keltoRewardAdVideo->onVideoError =
        on("RewardedAd show error", [](KeltoPentaroChina& a) { a.RewardVideoOnError(); });
    _keltoRewardAdVideo->onSkipped = on("RewardedAd did skip", [](KeltoPentaroChina& a) { a.RewardVideoOnSkipped(); });
    _keltoRewardAdVideo->onClicked = on("RewardedAd did click", [](KeltoPentaroChina& a) { a.RewardVideoOnClick(); });
    _keltoRewardAdVideo->onCompleted =
        on("RewardedAd did completed", [](KeltoPentaroChina& a) { a.RewardVideoOnComplete(); });
    _keltoRewardAdVideo->onVerify = on("RewardedAd did Verify",
                                       [](KeltoPentaroChina& a, bool v, float amount, std::string name) {
                                           a.RewardVideoOnVerify(v, amount, std::move(name));
                                       });
    _keltoRewardAdVideo->onClosed = on("RewardedAd did close", [](KeltoPentaroChina& a) { a.RewardVideoOnClose(); });
}

void KeltoPentaroChina::RewardVideoOnShow() {
    ShowLog("RewardedAd will show");
    if (_rewardAdShowCallback) _rewardAdShowCallback->OnAdShowBegin();
}

void KeltoPentaroChina::RewardVideoOnError() {
    ShowLog("RewardedAd show error");
    if (_rewardAdShowCallback) _rewardAdShowCallback->OnAdShowError(PENTARO_SHOW_REWARD_AD_ERROR, "unknow reason");
    _isRewardAdShowing = false;
    _rewardAdLastShowedTime = 0;
    _isRewardAdShowError = true;
}

void KeltoPentaroChina::RewardVideoOnSkipped() {
    ShowLog("RewardedAd did skip");
    _isRewardAdShowing = false;
    _rewardAdLastShowedTime = 0;
}

void KeltoPentaroChina::RewardVideoOnClick() {
    ShowLog("RewardedAd did click");
    if (_rewardAdShowCallback) _rewardAdShowCallback->OnAdShowClick();
}

void KeltoPentaroChina::RewardVideoOnComplete() {
    ShowLog("RewardedAd did completed");
    if (_rewardAdShowCallback) _rewardAdShowCallback->OnAdShowComplete();
    _isRewardAdShowing = false;
    _isRewardAdShowComplete = true;
    _rewardAdLastShowedTime = 0;
}

void KeltoPentaroChina::RewardVideoOnVerify(bool v, float amount, std::string name) {
    ShowLog(std::string("RewardedAd did Verify, rewardVerify=") + SDKMsg::BoolText(v) +
            " rewardAmount=" + SDKMsg::FloatText(amount) + " rewardName=" + name);
    if (_rewardAdShowCallback) _rewardAdShowCallback->OnAdShowVerify(v, amount, name);
    _isRewardAdShowing = false;
    // The publisher's verdict decides the reward: a refused verification grants nothing.
    _isRewardAdShowRewardVerify = v;
    _rewardAdLastShowedTime = 0;
}

void KeltoPentaroChina::RewardVideoOnClose() {
    ShowLog(std::string("RewardedAd did close ShowComplete=") + SDKMsg::BoolText(_isRewardAdShowComplete) +
            "  ShowError=" + SDKMsg::BoolText(_isRewardAdShowError) +
            " isRewardAdShowRewardVerify=" + SDKMsg::BoolText(_isRewardAdShowRewardVerify));
    DisposeAd();
    _isRewardAdLoadedComplete = false;
    if (_rewardAdShowCallback)
        _rewardAdShowCallback->OnAdShowClose(_isRewardAdShowRewardVerify, _isRewardAdShowComplete, _isRewardAdShowError);
    _rewardAdLastShowedTime = 0;
    _isRewardAdShowing = false;
    _isRewardAdShowComplete = false;
    _isRewardAdShowError = false;
    _isRewardAdShowRewardVerify = false;
}

void KeltoPentaroChina::ShowRewardAd(std::shared_ptr<IKeltoAdShowCallback> callback) {
    if (!_isRewardAdLoadedComplete) {
        ShowLog("rewarded ad is empty");
        if (callback) callback->OnAdShowError(PENTARO_SHOW_REWARD_AD_EMPTY, "ad is empty");
        return;
    }
    if (_isRewardAdShowing) {
        std::int64_t elapsed = GetTimeStampNow() - _rewardAdLastShowedTime;
        if (elapsed < AD_SHOW_TIMEOUT) {
            ShowLog("skip show ad, ad is showing..., coat time:" + std::to_string(elapsed));
            if (callback) callback->OnAdShowError(PENTARO_SHOW_REWARD_AD_SHOWING, "ad is showing");
            return;
        }
        ShowLog("showing ad timeout，please reload ad");
        _isRewardAdShowing = false;
        _rewardAdLastShowedTime = 0;
        DisposeAd();
        _isRewardAdLoadedComplete = false;
        _isRewardAdLoading = false;
        _rewardAdLastLoadedTime = 0;
        if (callback) callback->OnAdShowError(PENTARO_SHOW_REWARD_AD_TIMEOUT, "ad showing timeout");
        return;
    }
    _rewardAdShowCallback = std::move(callback);
    _isRewardAdShowComplete = false;
    _isRewardAdShowError = false;
    _isRewardAdShowRewardVerify = false;
    ShowLog("begin show reward ad");
    _isRewardAdShowing = true;
    _rewardAdLastShowedTime = GetTimeStampNow();
    if (_keltoRewardAdVideo) _keltoRewardAdVideo->Show();
}

// ---- the native bridge ---------------------------------------------------------------

KeltoPentaroChinaNetWork& KeltoPentaroChinaNetWork::Instance() {
    static KeltoPentaroChinaNetWork* instance = new KeltoPentaroChinaNetWork();
    static const bool hooked = (engine::Runtime::AddResetHook([] { instance->keltoUserEntity.reset(); }), true);
    (void)hooked;
    return *instance;
}

void KeltoPentaroChinaNetWork::Prepare() {
    platform::Install();
    if (!m_KTBridgeSDKClass) m_KTBridgeSDKClass = std::make_unique<engine::NativeClass>("com.kelto.bridge.KTBridgeSDK");
}

void KeltoPentaroChinaNetWork::InitSDKServer() {
    Prepare();
    KeltoPentaroChina::ShowLog("InitSDKServer start");
    auto r = m_KTBridgeSDKClass->CallStatic("init");
    if (!r.ok) throw std::runtime_error(r.error);
    KeltoPentaroChina::ShowLog("InitSDKServer end");
}

void KeltoPentaroChinaNetWork::InitSdk() {
    KeltoPentaroChina::Require().InitSDK(std::make_shared<KeltoSdkInitCallback>(),
                                         std::make_shared<KeltoAbTestFinishCallback>());
}

void KeltoPentaroChinaNetWork::Login() { KeltoPentaroChina::Require().Login(std::make_shared<KeltoLoginCallback>()); }

void KeltoPentaroChinaNetWork::SendMsgToGame(const std::string& sendData) {
    Prepare();
    KeltoPentaroChina::ShowLog("回传给游戏数据:" + platform::RedactJsonText(sendData));
    auto r = m_KTBridgeSDKClass->CallStatic("sendMsgToGame", {sendData});
    if (!r.ok) engine::Log::Error("[kelto_pentaro_china] sendMsgToGame failed: " + r.error);
}

void KeltoPentaroChinaNetWork::PostClientLoginParameToSvr(const std::string& jsonData) {
    Prepare();
    KeltoPentaroChina::ShowLog("sending login result to android");
    auto r = m_KTBridgeSDKClass->CallStatic("postClientLoginParame", {jsonData});
    if (!r.ok) engine::Log::Error("[kelto_pentaro_china] postClientLoginParame failed: " + r.error);
}

// ---- callbacks -----------------------------------------------------------------------

void KeltoSdkInitCallback::OnInitSuccess(const std::string& deviceID, const std::string& installID,
                                         const std::string& ssID, const std::string& userUniqueID) {
    KeltoPentaroChina::ShowLog("KeltoSdkInitCallback OnInitSuccess");
    SDKMsg::Object m_InitData;
    m_InitData["type"] = "1000";
    m_InitData["status"] = "0";
    m_InitData["deviceID"] = deviceID;
    m_InitData["installID"] = installID;
    m_InitData["ssID"] = ssID;
    m_InitData["userUniqueID"] = userUniqueID;
    KeltoPentaroChinaNetWork::Instance().SendMsgToGame(SDKMsg::Write(m_InitData));
    if (KeltoPentaroChina* a = KeltoPentaroChina::GetInstance())
        a->SetAntiAddictionGlobalCallback(std::make_shared<KeltoOVAntiAddiGlobalCallback>());
}

void KeltoSdkInitCallback::OnInitFail(int errorCode, const std::string& errorMessage) {
    KeltoPentaroChina::ShowLog("KeltoSdkInitCallback OnInitFail");
    SDKMsg::Object m_InitData;
    m_InitData["type"] = "1000";
    m_InitData["status"] = "-1";
    m_InitData["errorCode"] = errorCode;
    m_InitData["errorMsg"] = errorMessage;
    KeltoPentaroChinaNetWork::Instance().SendMsgToGame(SDKMsg::Write(m_InitData));
}

void KeltoAbTestFinishCallback::onAbTestFinish(bool iOSAbTestEnabled,
                                               const std::optional<std::map<std::string, std::string>>&) {
    KeltoPentaroChina::ShowLog("KeltoSdkInitCallback onAbTestFinish");
    SDKMsg::Object m_InitData;
    m_InitData["type"] = "1000";
    m_InitData["status"] = "2";
    m_InitData["iOSAbTestEnabled"] = iOSAbTestEnabled;
    KeltoPentaroChinaNetWork::Instance().SendMsgToGame(SDKMsg::Write(m_InitData));
}

void KeltoLoginCallback::OnSuccess(const KeltoUserEntity& user) {
    KeltoPentaroChinaNetWork::Instance().keltoUserEntity = user;
    KeltoPentaroChina::ShowLog("登录成功 token：" + platform::RedactValue(user.Token) + " 用户ID：" + user.OpenID +
                               " 昵称：" + user.NickName + " 手机号：" + platform::RedactValue(user.Mobile) +
                               " 是否实名：" + SDKMsg::BoolText(user.IsRealNameVerified) +
                               " 是否成年：" + SDKMsg::BoolText(user.IsAdult) + "\n");
    KeltoPentaroChina* adapter = KeltoPentaroChina::GetInstance();
    SDKMsg::Object m_LoginData;
    m_LoginData["token"] = user.Token;
    m_LoginData["openId"] = user.OpenID;
    m_LoginData["nick_name"] = user.NickName;
    m_LoginData["is_realname_verified"] = user.IsRealNameVerified;
    m_LoginData["is_adult"] = user.IsAdult;
    m_LoginData["mobile"] = user.Mobile;
    m_LoginData["type"] = "1001";
    m_LoginData["thirdChannel"] = adapter ? adapter->PENTARO_CHANNEL : std::string();
    KeltoPentaroChinaNetWork::Instance().PostClientLoginParameToSvr(SDKMsg::Write(m_LoginData));
}

void KeltoLoginCallback::OnError(int errorCode, const std::string& errorMsg, int mode) {
    KeltoPentaroChina::ShowLog("登录失败 错误码：" + std::to_string(errorCode) + " 错误信息：" + errorMsg +
                               "mode = " + std::to_string(mode) + "\n");
    SDKMsg::Object m_LoginData;
    m_LoginData["type"] = "1001";
    m_LoginData["status"] = "-1";
    m_LoginData["errorCode"] = errorCode;
    m_LoginData["errorMsg"] = errorMsg;
    KeltoPentaroChinaNetWork::Instance().SendMsgToGame(SDKMsg::Write(m_LoginData));
}

void KeltoOVAntiAddiGlobalCallback::onTriggerAntiAddiction(bool autoPopup) {
    KeltoPentaroChina::ShowLog(std::string("防沉迷回调：防沉迷弹窗是否已弹出 :") + SDKMsg::BoolText(autoPopup) + " \n");
    if (!autoPopup) return;
    KeltoPentaroChina::ShowLog("防沉迷弹窗已自动弹出，游戏可关闭应用！");
    SDKMsg::Object m_JsonData;
    m_JsonData["type"] = "7404";
    KeltoPentaroChinaNetWork::Instance().SendMsgToGame(SDKMsg::Write(m_JsonData));
}
