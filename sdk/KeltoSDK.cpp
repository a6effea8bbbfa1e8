/*
 * Takes the SDK's JSON replies on the game side and drives initialisation and login from them.
 * KeltoSDKtoGameMessage parses each reply and hands it on by its type: init and login are handled
 * here, ad replies go to the channel object. A failed init or login is requested again at once
 * until retryTime reaches retryMaxTime, after which a dialog offers retry or quit. NoteRequest and
 * Update cover the case where no reply comes at all. Init and login share one retry clock, and the
 * login state is static, so the reset hook has to clear it.
 */
#include "engine/Log.h"
#include "engine/NativeBridge.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "platform/Redact.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKSettings.h"
#include "sdk/SDKUi.h"
#include "sdk/VeskSDKBase.h"

ENGINE_REGISTER_COMPONENT(KeltoSDK);
ENGINE_REGISTER_COMPONENT(KeltoSDKCallback);

bool KeltoSDK::mHaveInit = false;
bool KeltoSDK::isLogin = false;
bool KeltoSDK::isAdult = false;
SDKMsg::Object KeltoSDK::mInitInfoJsonData;

namespace {

// Requests waiting for any reply, in unscaled seconds.
struct ReplyWaits {
    bool init = false;
    float initTime = 0;
    bool login = false;
    float loginTime = 0;
};
// One record shared by NoteRequest, Update and the reply handlers; a local static, so it is built
// on first use.
ReplyWaits& waits() {
    static ReplyWaits w;
    return w;
}

// Runs during static initialisation, before any component exists. The reset hook puts the static
// state back to its starting values; a new static field that must not survive a reset belongs in
// it too.
[[maybe_unused]] const bool registered = [] {
    engine::SceneMessages::Register<KeltoSDK>("KeltoSDKtoGameMessage", &KeltoSDK::KeltoSDKtoGameMessage);
    engine::SceneMessages::Register<KeltoSDKCallback>("KeltoSDKtoGameMessage", &KeltoSDKCallback::KeltoSDKtoGameMessage);
    engine::Runtime::AddResetHook([] {
        KeltoSDK::mHaveInit = false;
        KeltoSDK::isLogin = false;
        KeltoSDK::isAdult = false;
        KeltoSDK::mInitInfoJsonData = SDKMsg::Object();
        waits() = ReplyWaits{};
    });
    return true;
}();

std::string ErrorText(const SDKMsg::Object& msg) {
    return "errorCode:" + SDKMsg::Text(msg, "errorCode") + " errorMsg:" + SDKMsg::Text(msg, "errorMsg");
}

VeskSDKBase& Variant() { return SDKManager::Instance().CurrentVeskSDK(); }

// Drops the trailing zeros of the six decimals to_string prints: 2.5 goes from "2.500000" to
// "2.5", and 10 from "10.000000" through "10." to "10". The point stops the loop, so zeros of the
// whole part stay.
std::string FloatText(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

void KeltoSDKCallback::Awake() {
    // Find looks the object up by this name.
    sceneObject()->SetName("Main");
    engine::DontDestroyOnLoad(sceneObject());
}

// This component only logs the message; KeltoSDK's method of the same name acts on it.
void KeltoSDKCallback::KeltoSDKtoGameMessage(const std::string& json) {
    engine::Log::Info("KeltoSDKCallback:" + platform::RedactJsonText(json));
}

bool KeltoSDKCallback::SendMsgToSDK(const std::string& json) { return DOVODAZIZuvurod::SendMsgToSDK(json); }

void KeltoSDK::Awake() {
    sceneObject()->SetName("Main");
    engine::DontDestroyOnLoad(sceneObject());
}

KeltoSDK* KeltoSDK::Find() {
    engine::SceneObject* main = engine::SceneObject::Find("Main");
    return main ? main->GetComponent<KeltoSDK>() : nullptr;
}

// Starts the wait for a reply. A second request of the same kind restarts its clock from zero, and
// other codes are not timed.
void KeltoSDK::NoteRequest(int code) {
    if (code == SDKMsg::Init) waits().init = true, waits().initTime = 0;
    if (code == SDKMsg::Login) waits().login = true, waits().loginTime = 0;
}

void KeltoSDK::Update() {
    float dt = engine::Time::unscaledDeltaTime();
    // Grows only while a retry run is on, in unscaled time, so a changed time scale doesn't
    // stretch the retry window.
    if (isRetring) retryTime += dt;
    ReplyWaits& w = waits();
    if (w.init) {
        w.initTime += dt;
        if (w.initTime >= kReplyTimeout) {
            // Cleared before the dialog opens, so one unanswered request raises it once and not on
            // every later frame.
            w.init = false;
            if (!mHaveInit) {
                engine::Log::Error("初始化暂未成功 : no reply from the SDK");
                ShowInitModal();
            }
        }
    }
    if (w.login) {
        w.loginTime += dt;
        if (w.loginTime >= kReplyTimeout) {
            w.login = false;
            // A player who is already logged in or in the game isn't interrupted by the dialog.
            if (!isLogin && !SDKLinks::Get().isEnterGame()) {
                engine::Log::Error("Login error : no reply from the SDK");
                ShowLoginModal();
            }
        }
    }
}

void KeltoSDK::KeltoSDKtoGameMessage(const std::string& json) {
    std::string shown = platform::RedactJsonText(json);
    if (shown.size() <= 800) {
        engine::Log::Info(shown);
    } else {
        // Long messages are logged in pieces of 800 bytes; 1700 bytes give 800, 800 and 100.
        for (size_t i = 0; i < shown.size(); i += 800) engine::Log::Info(shown.substr(i, 800));
    }
    // Parses the original text, since the redacted copy is meant for the log and HandleLogin needs
    // the real token.
    auto msg = SDKMsg::Parse(json);
    if (!msg || msg->empty()) {
        engine::Log::Error("返回json为空!!!");
        return;
    }
    int code = SDKMsg::Integer(*msg, "type").value_or(0);
    bool success = SDKMsg::Text(*msg, "status") == "0";
    DOVODAZIZuvurod& channel = DOVODAZIZuvurod::Instance();
    switch (code) {
        case SDKMsg::Init: HandleInit(*msg, success); break;
        case SDKMsg::Login: HandleLogin(*msg, success); break;
        case SDKMsg::Event: engine::Log::Info("1020:" + shown); break;
        case SDKMsg::LoadRewardVideo: channel.SDKKeltoSDKLoadADV_CallBack(*msg); break;
        case SDKMsg::ShowRewardVideo: channel.SDKKeltoSDKShowADV_CallBack(*msg); break;
        case SDKMsg::OtherInterfaces: channel.SDKKeltoSDKOtherInterfaces_CallBack(*msg); break;
        case SDKMsg::RealName:
            if (success) {
                // A missing or unreadable value counts as not adult.
                isAdult = SDKMsg::ParseBool(SDKMsg::Text(*msg, "isAdult")).value_or(false);
                engine::Log::Info(std::string("实名认证 isAdult:") + SDKMsg::BoolText(isAdult));
            } else {
                engine::Log::Error("实名认证失败 : " + ErrorText(*msg));
            }
            break;
        case SDKMsg::AntiAddictionConfirmed: SDKLinks::Get().quitApplication(0); break;
        default: break;
    }
}

void KeltoSDK::HandleInit(const SDKMsg::Object& msg, bool success) {
    // Any init reply ends the wait, a failed one included; from here on the retry logic takes
    // over.
    waits().init = false;
    if (SDKMsg::Has(msg, "deviceID")) {
        isLogin = false;
        // Already initialised: a repeated success only closes the dialog and doesn't run ForceInit
        // again, and a failure is logged without a retry.
        if (mHaveInit) {
            SDKUi::HideDialogBox();
            if (success) return;
            engine::Log::Error("初始化暂未成功 : " + ErrorText(msg));
        } else if (success) {
            mHaveInit = true;
            // The clock is shared, so clearing it here gives login its full retry window.
            retryTime = 0;
            isRetring = false;
            Variant().ForceInit();
            mInitInfoJsonData = msg;
            SDKUi::HideDialogBox();
            return;
        } else {
            engine::Log::Error("初始化暂未成功 : " + ErrorText(msg));
        }
    }
    if (!success && !mHaveInit) {
        isRetring = true;
        RetryInit();
    } else if (mHaveInit) {
        SDKUi::HideDialogBox();
    }
}

void KeltoSDK::RetryInit() {
    // The window limits time, not attempts: each failed reply sends the next request at once, and
    // isRetring keeps the clock running in between.
    if (retryTime < retryMaxTime) {
        engine::Log::Info("初始化失败，正在重试,retryTime:" + FloatText(retryTime));
        Variant().Init();
        return;
    }
    if (!mHaveInit) ShowInitModal();
}

void KeltoSDK::ShowInitModal() {
    ShowRetryModal("初始化失败!请检查网络后重试", "重新开始重试初始化sdk", [] { Variant().Init(); });
}

void KeltoSDK::ShowLoginModal() {
    // The login action is read when the button is pressed, not when the dialog opens.
    ShowRetryModal("登录失败!请重试", "重新开始重试登录sdk",
                   [] { Variant().LogOn(DOVODAZIZuvurod::Instance()._action); });
}

// The dialog's callback keeps the retryLog pointer, not a copy of the text, so pass a string
// literal.
void KeltoSDK::ShowRetryModal(const char* tip, const char* retryLog, std::function<void()> retry) {
    // A press makes one attempt: the retry window stays spent, so its failure asks again
    // rather than starting another run of immediate retries.
    Variant().ShowModal("错误", tip, "重试", "退出", [retryLog, retry](bool again) {
        if (!again) {
            SDKLinks::Get().quitApplication(0);
            return;
        }
        engine::Log::Info(retryLog);
        retry();
    });
}

void KeltoSDK::HandleLogin(const SDKMsg::Object& msg, bool success) {
    waits().login = false;
    DOVODAZIZuvurod& channel = DOVODAZIZuvurod::Instance();
    if (success) {
        retryTime = 0;
        isRetring = false;
        isLogin = true;
        std::string userId = SDKMsg::Text(msg, "userId");
        std::string token = SDKMsg::Text(msg, "token");
        std::string username = SDKMsg::Text(msg, "username");
        // Filled before the action runs, so code called from it can already read the new login.
        DOVODAZIZuvurod::LoginData = {
            {"userId", userId}, {"token", token}, {"status", SDKMsg::Text(msg, "status")}, {"username", username}};
        if (channel._action) {
            const SDKSettings& settings = SDKSettings::Get();
            ::LoginData account(1, token, userId, username, settings.sdkGameId, settings.sdkPlatformId);
            // Called through a copy, so the action may replace _action while it runs. The account
            // is a local, and its pointer is valid only during the call.
            auto action = channel._action;
            action(true, &account, {});
        }
        return;
    }
    engine::Log::Info("Login error : " + ErrorText(msg));
    isLogin = false;
    isRetring = true;
    RetryLogin();
}

void KeltoSDK::RetryLogin() {
    // Once the player is in the game, a failed login is neither retried nor shown.
    if (SDKLinks::Get().isEnterGame()) return;
    DOVODAZIZuvurod& channel = DOVODAZIZuvurod::Instance();
    if (retryTime < retryMaxTime) {
        engine::Log::Info("登录失败，正在重试,retryTime:" + FloatText(retryTime));
        Variant().LogOn(channel._action);
        return;
    }
    if (!isLogin) ShowLoginModal();
}
