#include "sdk/VeskSDKBase.h"

#include "core/RoutineRunner.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/AntiAddiction.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKSettings.h"
#include "sdk/SDKUi.h"

// ---- base ----------------------------------------------------------------------------

void VeskSDKBase::RegisterRealNameVerifiedCallback() {
    engine::Log::Info("没注册实名认证回调 RegisterRealNameVerifiedCallback");
}

void VeskSDKBase::ExitGame() { SDKLinks::Get().quitApplication(0); }

bool VeskSDKBase::NeedShowATT() {
    engine::Log::Info("===========不需要ATT=============");
    return false;
}

bool VeskSDKBase::NeedShowATTBtn() {
    engine::Log::Info("===========不需要ATT按钮=============");
    return false;
}

bool VeskSDKBase::GoToATTSetting() {
    engine::Log::Info("GoToATTSetting");
    IsEnableAtt = !IsEnableAtt;
    return false;
}

void VeskSDKBase::ATTRequestTracking() { engine::Log::Info("ATTRequestTracking"); }

void VeskSDKBase::ShowModal(const std::string& title, const std::string& content, const std::string& confirm,
                            const std::string& cancel, std::function<void(bool)> callback) {
    // One answer per dialog: the first press wins, later presses of the same box do nothing.
    auto answered = std::make_shared<bool>(false);
    auto answer = [callback, answered](bool value) {
        if (*answered) return;
        *answered = true;
        if (callback) callback(value);
        SDKUi::HideDialogBox();
    };
    SDKUi::ShowDialogBox(title, content, confirm, cancel, [answer] { answer(true); }, [answer] { answer(false); });
}

void VeskSDKBase::ShareMessage(const std::string&, const std::string&, const std::string&, const std::string&,
                               std::function<void(bool)> callback, float) {
    if (callback) callback(false);
}

void VeskSDKBase::ShowInterstitialAD() { engine::Log::Info("展示插屏广告!"); }

// ---- the variant in use: the message channel -----------------------------------------

void VeskNewPentaroSDK::Init() {
    engine::SceneObject* main = MainObj.get();
    if (!main) main = engine::SceneObject::Find("Main");
    if (!main) {
        main = engine::SceneObject::Create("Main");
        engine::DontDestroyOnLoad(main);
    }
    // A "Main" without the receiver would swallow every reply.
    main->GetOrAddComponent<KeltoSDK>();
    MainObj = main;
    DOVODAZIZuvurod::Instance().SDKInit();
}

void VeskNewPentaroSDK::LogOn(LoginCallback callback) {
    StopLogin = true;
    DOVODAZIZuvurod::Instance().SDKLogin(std::move(callback));
}

void VeskNewPentaroSDK::LoadADV() {
    SDKMsg::Object o;
    o["type"] = "5505";
    DOVODAZIZuvurod::Instance().SendSDKMessage(&o, SDKMsg::LoadRewardVideo);
}

void VeskNewPentaroSDK::ShowADV() {
    DOVODAZIZuvurod& channel = DOVODAZIZuvurod::Instance();
    engine::Log::Info(std::string("ShowADV isRewardAdLoading:") + SDKMsg::BoolText(channel.IsRewardAdLoading()) +
                      " isRewardAdReady:" + SDKMsg::BoolText(channel.IsRewardAdReady()));
    SDKMsg::Object o;
    o["type"] = "5402";
    channel.SendSDKMessage(&o, SDKMsg::ShowRewardVideo);
}

bool VeskNewPentaroSDK::IsRewardAdReady() { return DOVODAZIZuvurod::Instance().IsRewardAdReady(); }
bool VeskNewPentaroSDK::IsRewardAdLoading() { return DOVODAZIZuvurod::Instance().IsRewardAdLoading(); }

// ---- the stand-alone variant ---------------------------------------------------------

std::string VeskNoneSDK::Identity() {
    std::string id = engine::Prefs::GetString(kSwitchAccountKey, "");
    return id.empty() ? KTToolPlatform::Instance().KTGetDeviceID() : id;
}

namespace {
// Deferred results arrive on the main thread in the next frame; a failure is logged.
void Later(std::function<void()> fn) {
    KStore::RoutineRunner::SetTimeout(
        [fn = std::move(fn)] {
            try {
                fn();
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("thread ") + e.what());
            }
        },
        0);
}
}  // namespace

void VeskNoneSDK::LogOn(LoginCallback callback) {
    std::string identity = Identity();
    Later([callback, identity] {
        LoginData account(identity);
        account.loginType = 0;
        account.token = SDKSettings::Get().visitorToken;
        if (callback) callback(true, &account, {-1});
    });
}

void VeskNoneSDK::SwitchLogin(SwitchCallback callback) {
    std::string identity = Identity();
    Later([callback, identity] {
        if (callback) callback(true, {identity, "-1"});
    });
}

void VeskNoneSDK::Bind(LoginCallback callback) {
    Later([callback] {
        if (callback) callback(false, nullptr, {-1});
    });
}

void VeskNoneSDK::ShowADV() { ADVCallBackEvent::videoActionInvoke(); }

void VeskNoneSDK::RealNameVerified(std::function<void()>) { AntiAddiction::Instance().RealNameVerified_OnSuc(true); }

void VeskNoneSDK::GetDeviceRealNameVerifiedInfo(std::function<void(bool)>) {
    AntiAddiction::Instance().GetDeviceRealNameVerifiedInfo_OnSuc(true, true);
}
