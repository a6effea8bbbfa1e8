/*
 * Passes SDK operations to the adapter and turns the adapter's answers back into game calls.
 * Login, account-switch and bind answers go to the caller's callback, ad events to OVSDKManager,
 * and real-name and anti-addiction results to AntiAddiction through the main-thread dispatcher.
 * Init comes first: its success marks the SDK initialised, and its A/B callback then selects the
 * group and the ad unit id kept on the adapter. Results of real-name verification need the
 * callback that PostInit registers.
 */
#include "sdk/VeskPentaroSDK.h"

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "sdk/AntiAddiction.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKSettings.h"

namespace {

// Looks the adapter up on every call instead of keeping a pointer. On null the operation named by
// `what` is logged and skipped: the yes/no queries then answer false, and a callback given to
// LogOn, SwitchLogin or Bind is not called.
KeltoPentaroChina* Adapter(const char* what) {
    KeltoPentaroChina* a = KeltoPentaroChina::GetInstance();
    if (!a) engine::Log::Error(std::string("VeskPentaroSDK ") + what + ": no SDK adapter");
    return a;
}

// Cuts blanks at both ends only: " 1\n" has b = 1 and e = 1 and gives "1". A text of blanks alone
// has no b and gives an empty string, which is tested before the length is computed.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The posted function runs after the SDK's callback may have returned, so callers capture by
// value; a captured reference to an error text could dangle by then.
template <typename Fn>
void OnMain(Fn fn) {
    engine::Dispatcher::Post(std::move(fn));
}

// Holds a plain pointer, so the VeskPentaroSDK object must outlive the adapter's use of this
// callback; the same goes for AbCallback and LoginCallbackOf.
struct InitCallback : IKeltoSdkInitCallback {
    VeskPentaroSDK* sdk;
    explicit InitCallback(VeskPentaroSDK* s) : sdk(s) {}
    void OnInitSuccess(const std::string&, const std::string&, const std::string&, const std::string&) override {
        engine::Log::Info("VeskPentaroSDK init ok, ad units " + sdk->rewardIdA_ios + "," + sdk->rewardIdA_android + "," +
                          sdk->rewardIdB_ios + "," + sdk->rewardIdB_android);
        // The only step here that sets the initialised flag; after a failed init the flag stays as
        // it was.
        sdk->ForceInit();
    }
    void OnInitFail(int errorCode, const std::string& errorMessage) override {
        engine::Log::Error("VeskPentaroSDK init failed " + std::to_string(errorCode) + " " + errorMessage);
    }
};

// Ignores both the outcome and the delivered map: ReadAbConfig asks the adapter for the value
// itself, with abConfigDefault as the fallback it passes.
struct AbCallback : AbTestFinishCallback {
    VeskPentaroSDK* sdk;
    explicit AbCallback(VeskPentaroSDK* s) : sdk(s) {}
    void onAbTestFinish(bool, const std::optional<std::map<std::string, std::string>>&) override { sdk->ReadAbConfig(); }
};

// Shared by login, account switch and visitor binding. Only LogOn passes clearsStop as true, so a
// switch or a bind leaves StopLogin alone, and so does any error. The code list is empty on
// success and holds just the error code on failure.
struct LoginCallbackOf : IKeltoLoginCallback {
    VeskSDKBase::LoginCallback callback;
    VeskSDKBase* sdk;
    bool clearsStop;
    LoginCallbackOf(VeskSDKBase::LoginCallback cb, VeskSDKBase* s, bool clear)
        : callback(std::move(cb)), sdk(s), clearsStop(clear) {}
    void OnSuccess(const KeltoUserEntity& user) override {
        // Lives on the stack: the pointer given to the callback is valid only during that call,
        // and a receiver that needs the data later must copy it.
        LoginData account(user.Token, user.OpenID, user.NickName, user.Mobile, user.IsRealNameVerified, user.IsAdult);
        account.loginType = 0;
        // Cleared before the callback runs, so the callback already sees the login as no longer
        // stopped.
        if (clearsStop) sdk->StopLogin = false;
        if (callback) callback(true, &account, {});
    }
    void OnError(int errorCode, const std::string&, int) override {
        if (callback) callback(false, nullptr, {errorCode});
    }
};

struct AdLoad : IKeltoAdLoadCallback {
    void OnAdLoadComplete() override { OVSDKManager::Instance().OnOVSDKAdLoadSuccess(); }
    void OnAdLoadError(int errorCode, const std::string& errorMessage) override {
        OVSDKManager::Instance().OnOVSDKAdLoadError(errorCode, errorMessage);
    }
};

// Keeps no state, so ShowADV can make a fresh one for each video. The reward verdict may arrive
// twice, by the verify event and again with the close event, and both are forwarded.
struct AdShow : IKeltoAdShowCallback {
    void OnAdShowBegin() override { OVSDKManager::Instance().OnOVSDKAdShow(); }
    void OnAdShowClose(bool rewardVerify, bool isComplete, bool isError) override {
        OVSDKManager::Instance().OnOVSDKAdClose(rewardVerify, isComplete, isError);
    }
    void OnAdShowComplete() override { OVSDKManager::Instance().OnOVSDKVideoComplete(); }
    void OnAdShowError(int code, const std::string& errorMessage) override {
        OVSDKManager::Instance().OnOVSDKVideoError(code, errorMessage);
    }
    void OnAdShowClick() override {}
    void OnAdShowVerify(bool rewardVerify, float, const std::string&) override {
        OVSDKManager::Instance().OnAdShowVerify(rewardVerify);
    }
};

struct AntiAddictionCallback : IKeltoOVAntiAddiGlobalCallback {
    void onTriggerAntiAddiction(bool autoPopup) override {
        OnMain([autoPopup] { AntiAddiction::Instance().onTriggerAntiAddiction(autoPopup); });
    }
};

struct DeviceVerified : IKeltoDeviceRealNameVerifiedInfoCallback {
    void OnSuc(bool verified, bool adult) override {
        OnMain([verified, adult] { AntiAddiction::Instance().GetDeviceRealNameVerifiedInfo_OnSuc(verified, adult); });
    }
    void OnFail(int code, const std::string& msg) override {
        OnMain([code, msg] { AntiAddiction::Instance().GetDeviceRealNameVerifiedInfo_OnFail(code, msg); });
    }
};

}  // namespace

void VeskPentaroSDK::KeltoRealNameVerifiedCallback::OnFail(int errorCode, const std::string& errorMsg) {
    OnMain([errorCode, errorMsg] { AntiAddiction::Instance().RealNameVerified_OnFail(errorCode, errorMsg); });
}

void VeskPentaroSDK::KeltoRealNameVerifiedCallback::OnSuc(bool isAdult, const std::string&) {
    OnMain([isAdult] { AntiAddiction::Instance().RealNameVerified_OnSuc(isAdult); });
}

// Copies the ad unit ids once; later changes to the settings do not reach this object.
VeskPentaroSDK::VeskPentaroSDK() {
    const SDKSettings& settings = SDKSettings::Get();
    rewardIdA_ios = settings.rewardIdA_ios;
    rewardIdA_android = settings.rewardIdA_android;
    rewardIdB_ios = settings.rewardIdB_ios;
    rewardIdB_android = settings.rewardIdB_android;
}

void VeskPentaroSDK::Init() {
    if (KeltoPentaroChina* a = Adapter("Init"))
        a->InitSDK(std::make_shared<InitCallback>(this), std::make_shared<AbCallback>(this));
}

void VeskPentaroSDK::ReadAbConfig() {
    KeltoPentaroChina* a = Adapter("ReadAbConfig");
    if (!a) return;
    // Trimmed because the comparisons below are exact: "1 " would otherwise match neither group.
    const std::string value = Trim(a->GetAbConfig(abConfigKey, abConfigDefault));
    // Any channel other than "ios" takes the Android ids. With value "1" on channel "ios", for
    // example, the flag becomes true and the adapter gets rewardIdB_ios.
    const bool ios = a->PENTARO_CHANNEL == "ios";
    if (value == "0") {
        PENTARO_abConfig_Is_1 = false;
        a->PENTARO_REWARDID = ios ? rewardIdA_ios : rewardIdA_android;
    } else if (value == "1") {
        PENTARO_abConfig_Is_1 = true;
        a->PENTARO_REWARDID = ios ? rewardIdB_ios : rewardIdB_android;
    } else {
        // Any other value, an empty one included, counts as not group B and leaves the adapter's
        // ad unit id unchanged.
        PENTARO_abConfig_Is_1 = false;
    }
}

void VeskPentaroSDK::PostInit() {
    if (KeltoPentaroChina* a = Adapter("PostInit")) a->SetAntiAddictionGlobalCallback(std::make_shared<AntiAddictionCallback>());
    RegisterRealNameVerifiedCallback();
}

void VeskPentaroSDK::RegisterRealNameVerifiedCallback() {
    if (KeltoPentaroChina* a = Adapter("RegisterRealNameVerifiedCallback"))
        a->RegisterRealNameVerifiedCallback(std::make_shared<KeltoRealNameVerifiedCallback>());
}

void VeskPentaroSDK::LogOn(LoginCallback callback) {
    if (KeltoPentaroChina* a = Adapter("LogOn")) a->Login(std::make_shared<LoginCallbackOf>(std::move(callback), this, true));
}

void VeskPentaroSDK::SwitchLogin(SwitchCallback callback) {
    KeltoPentaroChina* a = Adapter("SwitchLogin");
    if (!a) return;
    a->SwitchAccount(std::make_shared<LoginCallbackOf>(
        [callback](bool ok, const LoginData* account, const std::vector<int>& extra) {
            // The check belongs here because this wrapper is itself never empty, so
            // LoginCallbackOf always calls it. Success gives the open id and "-1"; failure gives
            // one text, so error code 7 arrives as {"7"}.
            if (!callback) return;
            if (ok && account) callback(true, {account->openID, "-1"});
            else callback(false, {extra.empty() ? "-1" : std::to_string(extra[0])});
        },
        this, false));
}

void VeskPentaroSDK::Bind(LoginCallback callback) {
    if (KeltoPentaroChina* a = Adapter("Bind"))
        a->VisitorBind(std::make_shared<LoginCallbackOf>(std::move(callback), this, false));
}

void VeskPentaroSDK::LoadADV() {
    if (KeltoPentaroChina* a = Adapter("LoadADV")) a->LoadRewardAd(std::make_shared<AdLoad>());
}

void VeskPentaroSDK::ShowADV() {
    if (KeltoPentaroChina* a = Adapter("ShowADV")) a->ShowRewardAd(std::make_shared<AdShow>());
}

bool VeskPentaroSDK::IsRewardAdReady() {
    KeltoPentaroChina* a = Adapter("IsRewardAdReady");
    return a && a->IsRewardAdReady();
}

bool VeskPentaroSDK::IsRewardAdLoading() {
    KeltoPentaroChina* a = Adapter("IsRewardAdLoading");
    return a && a->IsRewardAdLoading();
}

bool VeskPentaroSDK::IsVisitor() {
    KeltoPentaroChina* a = Adapter("IsVisitor");
    return a && a->IsVisitor();
}

// The result comes through the real-name callback registered at PostInit.
void VeskPentaroSDK::RealNameVerified(std::function<void()>) {}

// The function argument is not used: the answer goes to AntiAddiction by way of DeviceVerified.
void VeskPentaroSDK::GetDeviceRealNameVerifiedInfo(std::function<void(bool)>) {
    if (KeltoPentaroChina* a = Adapter("GetDeviceRealNameVerifiedInfo"))
        a->GetDeviceRealNameVerifiedInfo(std::make_shared<DeviceVerified>());
}

bool VeskPentaroSDK::IsATTEnabled() {
    engine::Log::Info("IsATTEnabled: no tracking prompt here");
    return false;
}

bool VeskPentaroSDK::GoToATTSetting() {
    engine::Log::Info("GoToATTSetting: no tracking prompt here");
    return false;
}
