/*
 * Sends the game's requests to the SDK as JSON text, and turns the SDK's replies into callbacks,
 * rewards and messages on screen. A request carries its code under "type" and goes through Send
 * and SendMsgToSDK to ProcessMethod, which finds the receiving method by name. Query replies are
 * matched to their callbacks by the "get" name, while a load reply takes the single
 * LoadADV_CallBack. The class also counts play time, once the login has succeeded, into the player
 * data.
 */
#include "sdk/DOVODAZIZuvurod.h"

#include "sdk/KeltoPentaroChina.h"

#include <cmath>
#include <cstdlib>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "player/PlayeData.h"
#include "engine/NativeBridge.h"
#include "engine/Runtime.h"
#include "platform/Redact.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKUi.h"
#include "sdk/VeskSDKBase.h"

std::vector<std::pair<std::string, std::string>> DOVODAZIZuvurod::LoginData;

namespace {
// The variable exists only to register the hook during static initialisation; the comma expression
// drops the hook call's result and yields true. The static LoginData is thus emptied at each
// runtime reset.
[[maybe_unused]] const bool resetLoginData =
    (engine::Runtime::AddResetHook([] { DOVODAZIZuvurod::LoginData.clear(); }), true);

SDKMsg::Object Request(int code) {
    SDKMsg::Object o;
    o["type"] = std::to_string(code);
    return o;
}

const char* kMainModule = "pairtable";
}  // namespace

bool DOVODAZIZuvurod::IsRewardAdReady() const {
    engine::Log::Info(std::string("get isRewardAdReady:") + SDKMsg::BoolText(isRewardAdReady));
    return isRewardAdReady;
}

void DOVODAZIZuvurod::SetRewardAdReady(bool ready) {
    engine::Log::Info(std::string("set isRewardAdReady old:") + SDKMsg::BoolText(isRewardAdReady));
    isRewardAdReady = ready;
}

// ---- sending -------------------------------------------------------------------------

std::optional<std::string> DOVODAZIZuvurod::ProcessMethod(const std::string& module, const std::string& classMethod,
                                                          const std::string& parameter) {
    // Splitting at the last dot leaves the namespace with the class:
    // "KStore.NativeSDKBase.SendMsgToSDK" gives class "KStore.NativeSDKBase" and method
    // "SendMsgToSDK".
    auto dot = classMethod.rfind('.');
    if (dot == std::string::npos) {
        engine::Log::Error("ProcessMethod: no class in " + classMethod);
        return std::nullopt;
    }
    std::string className = classMethod.substr(0, dot);
    std::string method = classMethod.substr(dot + 1);
    engine::ModuleMethods::Method fn;
    auto found = engine::ModuleMethods::Find(module, className, method, &fn);
    // Any miss in another module, a missing method included, is looked up again in the main one.
    if (found != engine::ModuleMethods::Lookup::Found && module != kMainModule)
        found = engine::ModuleMethods::Find(kMainModule, className, method, &fn);
    if (found == engine::ModuleMethods::Lookup::NoModule || found == engine::ModuleMethods::Lookup::NoClass) {
        engine::Log::Error("ProcessMethod: class " + className + " not found in module " + module);
        return std::nullopt;
    }
    // A missing method is not logged here, unlike a missing class; the caller learns of it only
    // from the empty result.
    if (found == engine::ModuleMethods::Lookup::NoMethod) return std::nullopt;
    engine::Log::Info("ProcessMethod " + classMethod);
    return fn(parameter);
}

bool DOVODAZIZuvurod::SendMsgToSDK(const std::string& json) {
    auto done = ProcessMethod(kMainModule, "KStore.NativeSDKBase.SendMsgToSDK", json);
    if (!done) engine::Log::Error("SendMsgToSDK: message dropped, the SDK side is missing");
    // Tells whether a receiving method was found and run. Its returned text is ignored, so even an
    // empty answer counts as sent.
    return done.has_value();
}

void DOVODAZIZuvurod::SendSDKMessage(const SDKMsg::Object* json, int /*type*/) {
    if (!json) {
        engine::Log::Warning("SendSDKMessage: no message");
        return;
    }
    std::string text = SDKMsg::Write(*json);
    // Only the logged copy is redacted; the SDK receives the full text.
    engine::Log::Info("SendSDKMessage:" + platform::RedactJsonText(text) + " type:" + SDKMsg::Text(*json, "type"));
    SendMsgToSDK(text);
}

void DOVODAZIZuvurod::Send(const SDKMsg::Object& json) { SendSDKMessage(&json, SDKMsg::Integer(json, "type").value_or(0)); }

void DOVODAZIZuvurod::SDKInit() {
    if (KeltoSDK::mHaveInit) return;
    // Noted before sending, so the request is already on record if the reply arrives during the
    // send. Login keeps the same order.
    KeltoSDK::NoteRequest(SDKMsg::Init);
    Send(Request(SDKMsg::Init));
}

bool DOVODAZIZuvurod::SDKLogin(LoginCallback callback) {
    _action = std::move(callback);
    // True means that the login request was sent, not that the player is logged in. Before the
    // init has succeeded nothing is sent, and the dialog's retry repeats the init alone.
    if (KeltoSDK::mHaveInit) {
        KeltoSDK::NoteRequest(SDKMsg::Login);
        Send(Request(SDKMsg::Login));
        return true;
    }
    SDKManager::Instance().CurrentVeskSDK().ShowModal("错误", "初始化游戏失败，请稍后再试!", "重试", "退出",
                                                      [](bool retry) {
                                                          if (retry)
                                                              DOVODAZIZuvurod::Instance().SDKInit();
                                                          else
                                                              SDKLinks::Get().quitApplication(0);
                                                      });
    return false;
}

void DOVODAZIZuvurod::SDKKeltoSDKLoadADV() { Send(Request(SDKMsg::LoadRewardVideo)); }

void DOVODAZIZuvurod::SDKKeltoSDKShowADVTest() { Send(Request(SDKMsg::ShowRewardVideo)); }

void DOVODAZIZuvurod::SDKKeltoSDKShowADV(std::function<void()> callBack) {
    // Showing an ad takes up to three steps: ask whether a load is running, ask whether an ad is
    // ready, then show it or load one. A successful load starts the whole chain again through
    // `again`; a failed one is logged and ends it.
    SDKKeltoSDKOtherInterfaces("isRewardAdLoading", [this, callBack](bool loading) {
        auto again = [this, callBack](bool loaded, const std::string& errStr) {
            if (loaded) SDKKeltoSDKShowADV(callBack);
            else engine::Log::Warning(engine::Format("广告加载失败: loadSuccess :{0},errStr:{1}", loaded, errStr));
        };
        // A load is already under way, so its reply is awaited instead of sending a second
        // request.
        if (loading) {
            LoadADV_CallBack = again;
            return;
        }
        SDKKeltoSDKOtherInterfaces("isRewardAdReady", [this, again](bool ready) {
            if (ready) {
                Send(Request(SDKMsg::ShowRewardVideo));
                return;
            }
            // Stored before the load request, so that even an immediate reply finds it.
            LoadADV_CallBack = again;
            SDKKeltoSDKLoadADV();
        });
    });
}

void DOVODAZIZuvurod::NetInit() {
    // Runs its body once. Until the login has succeeded it leaves isNetInited unset, so the next
    // update tries again.
    if (isNetInited || !SDKLinks::Get().isLoginSucceeded()) return;
    PlayeData& player = PlayeData::Instance();
    const std::string& text = player.playTimeString;
    char* end = nullptr;
    float value = text.empty() ? 0.0f : std::strtof(text.c_str(), &end);
    // The whole text must be one finite number: "12.5" is taken, while "12x" and "inf" are refused
    // and leave playTime unchanged. Empty text counts as 0.
    if (!text.empty() && (end != text.c_str() + text.size() || !std::isfinite(value))) {
        isErroer = true;
        engine::Log::Error("获取数值失败");
    } else {
        playTime = value;
        isOpenApprise = player.isOpenApprise;
        // A flag above 0 in the player data switches the counting off for this session.
        if (isOpenApprise > 0) isUpdate = false;
    }
    isNetInited = true;
    // The first write comes after saveMaxTime; later ones follow the 5 seconds set in
    // NetPlayTimeUpdate.
    savePeriTime = saveMaxTime;
}

void DOVODAZIZuvurod::NetPlayTimeUpdate() {
    NetInit();
    if (!isNetInited || !isUpdate) return;
    playTime += engine::Time::deltaTime();
    savePeriTime -= engine::Time::deltaTime();
    if (savePeriTime > 0) return;
    // The overshoot is not carried over, so the gap between writes is 5 seconds plus up to about a
    // frame.
    savePeriTime = 5;
    SaveData();
}

// Only fills the player data field that NetInit reads; no save is requested here.
void DOVODAZIZuvurod::SaveData() { PlayeData::Instance().playTimeString = engine::Format("{0}", playTime); }

void DOVODAZIZuvurod::SDKKeltoSDKOtherInterfaces(const std::string& getName, std::function<void(bool)> callBack) {
    // One callback per name: asking the same thing again before the reply replaces the earlier
    // callback. A null one suits requests that need no answer, as the reply handler checks before
    // calling.
    OtherInterfacesCB_Dic[getName] = std::move(callBack);
    SDKMsg::Object o = Request(SDKMsg::OtherInterfaces);
    o["get"] = getName;
    Send(o);
}

void DOVODAZIZuvurod::SDKKeltoSDKOpenUserFeedback() { SDKKeltoSDKOtherInterfaces("openUserFeedback", nullptr); }
void DOVODAZIZuvurod::SDKKeltoSDKOpenUserProtocol() { SDKKeltoSDKOtherInterfaces("openUserProtocol", nullptr); }
void DOVODAZIZuvurod::SDKKeltoSDKOpenPrivacyProtocol() { SDKKeltoSDKOtherInterfaces("openPrivacyProtocol", nullptr); }
void DOVODAZIZuvurod::SDKKeltoSDKOpenIdentifyProtocol() { SDKKeltoSDKOtherInterfaces("openIdentifyProtocol", nullptr); }

void DOVODAZIZuvurod::SDKKeltoSDKGetOther(OtherInterfacesEnum name, std::function<void(bool)> callBack) {
    SDKKeltoSDKOtherInterfaces(OtherInterfacesName(name), std::move(callBack));
}

void DOVODAZIZuvurod::SendEnterGame() { Send(Request(SDKMsg::LevelEnter)); }
void DOVODAZIZuvurod::SendOutGame() { Send(Request(SDKMsg::LevelLeave)); }

void DOVODAZIZuvurod::SDKKeltoSDKAttRequestTracking() {
    engine::Log::Info("SDKKeltoSDKAttRequestTracking: the tracking prompt exists only on the other mobile platform");
}

void DOVODAZIZuvurod::PassOpen() {
    isUpdate = false;
    isOpenApprise = 1;
    // The flag is handed over before the save is requested, so that the save can include it.
    SDKLinks::Get().setPlayerOpenApprise(1);
    SDKLinks::Get().saveGameNow();
}

// ---- replies -------------------------------------------------------------------------

void DOVODAZIZuvurod::SDKKeltoSDKLoadADV_CallBack(const SDKMsg::Object& json) {
    std::string status = SDKMsg::Text(json, "status");
    std::string errorCode = SDKMsg::Text(json, "errorCode");
    std::string errorMsg = SDKMsg::Text(json, "errorMsg");
    std::string message = "Load Error code:" + errorCode + " message:" + errorMsg;
    // "ad is loading": a load is already running; it will answer for itself, so this is
    // no failure of the wait.
    bool stillLoading = status == "-1" && errorCode == "-1011";
    // Returns before LoadADV_CallBack is touched, so the waiting callback is kept for the reply of
    // the load that is running.
    if (stillLoading) {
        isRewardAdLoading = true;
        SetRewardAdReady(false);
        engine::Log::Info("激励视频正在加载: " + message);
        return;
    }
    if (LoadADV_CallBack) {
        // Taken out and cleared before the call, because the callback may restart the show chain
        // and store a new one, which a later clear would wipe.
        auto cb = std::move(LoadADV_CallBack);
        LoadADV_CallBack = nullptr;
        cb(status == "0", message);
    }
    if (status == "0" || status == "-1") isRewardAdLoading = false;
    // Only "0" makes the ad ready. Any other status that gets here clears the flag, and only "-1"
    // goes on to the error handling.
    SetRewardAdReady(status == "0");
    if (status != "-1") return;
    engine::Log::Error(message);
    // The waiting panel takes precedence and just gets its close button. The message with the
    // error code needs the loading panel to be visible; with neither, the failure is only logged.
    if (SDKUi::PausePanelOpen())
        SDKUi::ShowPausePanelCloseButton();
    else if (SDKUi::LoadingPanelVisible())
        SDKUi::ShowAdLoadFailure("广告加载失败errorCode=" + errorCode + "，请检查网络后再试");
}

void DOVODAZIZuvurod::SDKKeltoSDKShowADV_CallBack(const SDKMsg::Object& json) {
    std::string status = SDKMsg::Text(json, "status");
    // A missing or unreadable flag counts as false, so the reward needs an explicit confirmation.
    auto flag = [&](const char* key) { return SDKMsg::ParseBool(SDKMsg::Text(json, key)).value_or(false); };
    bool isRewardVerify = flag("isRewardVerify");
    SDKLinks& links = SDKLinks::Get();
    auto restoreMusic = [&] {
        // The music comes back only when it was on before the video; the pause flag ends
        // with every close either way.
        bool wasOn = lastOpenMusic;
        isLastMusic = false;
        if (wasOn) links.setMusicIsOn(true);
    };
    if (status == "2") {
        if (!isRewardVerify) {
            SDKUi::AddTips("广告奖励获取失败!");
            links.resetResultButtons();
        } else if (showADVAction) {
            // Cleared before it runs, so a repeated close reply finds no action and cannot pay out
            // twice.
            auto action = std::move(showADVAction);
            showADVAction = nullptr;
            action();
        }
        restoreMusic();
    } else if (status == "4") {
        // Playback failed: no reward. A show error during playback (-2013) is followed by
        // the ad's close "2", which tells the player and releases the music and the result
        // screen; the refusals that come without a close (empty, already showing, timed
        // out) do that here.
        const std::string errorCode = SDKMsg::Text(json, "errorCode");
        engine::Log::Error("激励视频播放失败 errorCode:" + errorCode + " errorMsg:" + SDKMsg::Text(json, "errorMsg"));
        ADVCallBackEvent::clearVideoCallBack();
        if (errorCode != std::to_string(KeltoPentaroChina::PENTARO_SHOW_REWARD_AD_ERROR)) {
            restoreMusic();
            SDKUi::AddTips("视频播放失败！");
            links.resetResultButtons();
        }
    } else if (status == "6") {
        engine::Log::Info("激励视频奖励验证");
    }
    // Both flags drop after every show reply, whatever its status.
    isRewardAdLoading = false;
    SetRewardAdReady(false);
}

void DOVODAZIZuvurod::SDKKeltoSDKOtherInterfaces_CallBack(const SDKMsg::Object& json) {
    std::string get = SDKMsg::Text(json, "get");
    // An empty name maps to none, which reaches the default branch and calls nothing; an unknown
    // name is logged and dropped.
    auto name = get.empty() ? std::optional<OtherInterfacesEnum>(OtherInterfacesEnum::none) : ParseOtherInterfaces(get);
    if (!name) {
        engine::Log::Error("转化出错 otherInterfacesEnum: " + get);
        return;
    }
    if (!SDKMsg::Has(json, "result")) {
        engine::Log::Error("转化出错：no result for " + get);
        return;
    }
    std::string result = SDKMsg::Text(json, "result");
    auto it = OtherInterfacesCB_Dic.find(get);
    // Works on a copy, so a callback that sends the same query again can replace its map entry
    // while it is still running.
    std::function<void(bool)> cb = it != OtherInterfacesCB_Dic.end() ? it->second : nullptr;
    switch (*name) {
        case OtherInterfacesEnum::isVisitor:
        case OtherInterfacesEnum::isRewardAdLoading:
        case OtherInterfacesEnum::isRewardAdReady:
            // The comparison is exact: "True" gives true, while "true" or "1" gives false.
            if (cb) cb(result == "True");
            return;
        case OtherInterfacesEnum::closeDeviceInfo: {
            // The result is itself JSON text inside the reply: {"status":"0"} calls back with
            // true, another status with false. Unreadable text is logged and the callback is not
            // called.
            auto inner = SDKMsg::Parse(result);
            if (!inner) {
                engine::Log::Error("转化出错：closeDeviceInfo result is not JSON");
                return;
            }
            if (cb) cb(SDKMsg::Text(*inner, "status") == "0");
            return;
        }
        default:
            return;
    }
}
