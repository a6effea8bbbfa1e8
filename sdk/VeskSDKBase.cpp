/*
 * Supplies the default behaviour of the SDK interface and the two variants built on it. The
 * message-channel variant hands login and videos to DOVODAZIZuvurod, and its Init must put the
 * KeltoSDK receiver on the "Main" object before the channel starts. The stand-alone variant
 * answers by itself: login, account switch and binding through a zero-delay timer, videos and
 * real-name checks at once. The sharing and game-club helpers end in virtual overloads that report
 * failure here, so a variant adds either feature by overriding those.
 */
#include "sdk/VeskSDKBase.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/AppManager.h"
#include "core/AssetPathDefine.h"
#include "core/RoutineRunner.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "net/account/Login.h"
#include "sdk/UtilityTools.h"
#include "tables/CSVTables.h"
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
    // The default for variants without such a callback: it leaves a log line and registers
    // nothing.
    engine::Log::Info("没注册实名认证回调 RegisterRealNameVerifiedCallback");
}

void VeskSDKBase::ExitGame() { SDKLinks::Get().quitApplication(0); }

namespace {
bool OnIosChannel() { return AppManager::channelID == static_cast<int>(channelEnum::ios); }
}  // namespace

bool VeskSDKBase::NeedShowATT() {
    if (OnIosChannel()) return true;
    engine::Log::Info("===========不需要ATT=============");
    return false;
}

bool VeskSDKBase::NeedShowATTBtn() {
    if (OnIosChannel()) return true;
    engine::Log::Info("===========不需要ATT按钮=============");
    return false;
}

bool VeskSDKBase::GoToATTSetting() {
    engine::Log::Info("GoToATTSetting");
    // Flips the flag that the base IsATTEnabled returns, so a first call turns false into true and
    // a second turns it back. The return value is false either way and does not tell the new
    // state.
    IsEnableAtt = !IsEnableAtt;
    return false;
}

void VeskSDKBase::ATTRequestTracking() { engine::Log::Info("ATTRequestTracking"); }

void VeskSDKBase::ShowModal(const std::string& title, const std::string& content, const std::string& confirm,
                            const std::string& cancel, std::function<void(bool)> callback) {
    // One answer per dialog: the first press wins, later presses of the same box do nothing.
    auto answered = std::make_shared<bool>(false);
    // Both buttons get their own copy of this function, so the flag sits behind a shared pointer;
    // a plain captured bool would let each button answer once. It is set before the callback runs,
    // so a press that arrives during the callback is ignored too.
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
    // Answers at once with false. The overload taking a table row ends here unless a variant
    // overrides this one.
    if (callback) callback(false);
}

void VeskSDKBase::ShowInterstitialAD() { engine::Log::Info("展示插屏广告!"); }

// ---- the variant in use: the message channel -----------------------------------------

void VeskNewPentaroSDK::Init() {
    engine::SceneObject* main = MainObj.get();
    // The kept reference is tried first, then an object of that name in the scene; a new one is
    // made only when both fail, so repeated calls do not pile up objects. Only an object made here
    // is marked to survive scene loads.
    if (!main) main = engine::SceneObject::Find("Main");
    if (!main) {
        main = engine::SceneObject::Create("Main");
        engine::DontDestroyOnLoad(main);
    }
    // A "Main" without the receiver would swallow every reply.
    main->GetOrAddComponent<KeltoSDK>();
    MainObj = main;
    // Comes last, so the receiver is in place before the channel can send any reply.
    DOVODAZIZuvurod::Instance().SDKInit();
}

void VeskNewPentaroSDK::LogOn(LoginCallback callback) {
    // Set before the request goes out, so it already holds if an answer arrives during the call.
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
    // A missing preference and an empty one are treated alike: both fall back to the device id.
    std::string id = engine::Prefs::GetString(kSwitchAccountKey, "");
    return id.empty() ? KTToolPlatform::Instance().KTGetDeviceID() : id;
}

namespace {
// Deferred results arrive on the main thread in the next frame; a failure is logged.
void Later(std::function<void()> fn) {
    // The function is moved into the timer's own closure, so whatever it captured lives until it
    // runs. Only exceptions derived from std::exception are caught here.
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
    // Read now and captured by value, so a change of the stored identity before the timer fires
    // does not affect this login. The deferred part does not touch this object, which may be gone
    // by then.
    std::string identity = Identity();
    Later([callback, identity] {
        // Runs before the callback, so the callback finds Login already set up; the switch and
        // bind paths keep the same order.
        Login::Instance().Init();
        LoginData account(identity);
        account.loginType = 0;
        account.token = SDKSettings::Get().visitorToken;
        if (callback) callback(true, &account, {-1});
    });
}

void VeskNoneSDK::SwitchLogin(SwitchCallback callback) {
    std::string identity = Identity();
    Later([callback, identity] {
        Login::Instance().InitSwitchAccount();
        if (callback) callback(true, {identity, "-1"});
    });
}

void VeskNoneSDK::Bind(LoginCallback callback) {
    Later([callback] {
        Login::Instance().InitBind();
        // Binding has no account to offer here, so the answer is false with a null account;
        // receivers must test the flag before using the pointer.
        if (callback) callback(false, nullptr, {-1});
    });
}

// Pays out without showing anything: the video action runs inside this call, not in a later frame.
void VeskNoneSDK::ShowADV() { ADVCallBackEvent::videoActionInvoke(); }

// Reports a verified adult straight to AntiAddiction; the function argument is not called.
void VeskNoneSDK::RealNameVerified(std::function<void()>) { AntiAddiction::Instance().RealNameVerified_OnSuc(true); }

void VeskNoneSDK::GetDeviceRealNameVerifiedInfo(std::function<void(bool)>) {
    AntiAddiction::Instance().GetDeviceRealNameVerifiedInfo_OnSuc(true, true);
}

std::string VeskNoneSDK::EditorOpenId() { return engine::Prefs::GetString("openId" + UtilityTools::GetProjectKey()); }

// ---- base helpers --------------------------------------------------------------------

std::string VeskSDKBase::ConvertShareImgUrl(const std::string& url) {
    std::string escaped;
    // Works on bytes, not characters. The unsigned type matters: a UTF-8 byte such as E5 stays
    // positive and prints as %E5, where a negative char would widen to more digits than the buffer
    // holds.
    for (unsigned char c : url) {
        // The percent sign is among the kept characters, so a url that is already escaped is not
        // escaped twice: "a%20b" stays as it is, while "a b" becomes "a%20b".
        if (std::isalnum(c) || std::strchr("-_.~:/?#[]@!$&'()*+,;=%", c)) {
            escaped += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            escaped += buf;
        }
    }
    // The test looks at the url as given, and "https" passes it as well. An empty url stays empty
    // instead of turning into the bare folder path. In "a b.png" only the name is escaped; the
    // folder is put in front unchanged.
    if (url.empty() || url.rfind("http", 0) == 0) return escaped;
    return KStore::AssetPathDefine::sharePath() + escaped;
}

std::shared_ptr<CSVShare> VeskSDKBase::GetRandomShareConfig() {
    // An unreadable table and an empty one end the same way, before any index is drawn, since an
    // empty table has no row to draw. ShareMessage turns the null into a false answer.
    auto all = CSVShare::GetAllDic(false);
    if (!all || all->Size() == 0) {
        engine::Log::Error("GetRandomShareConfig: the share table cannot be read");
        return nullptr;
    }
    const int index = engine::Random::Range(0, static_cast<int>(all->Size()));
    return all->At(static_cast<size_t>(index)).second;
}

void VeskSDKBase::CleanCacheFiles() {
    namespace fs = std::filesystem;
    // With an error code, a folder that cannot be opened gives an empty loop and a failed removal
    // does not throw, so the preferences are still cleared.
    std::error_code ec;
    const fs::path data = engine::Paths::PersistentDataDir();
    for (const auto& entry : fs::directory_iterator(data, ec)) fs::remove_all(entry.path(), ec);
    engine::Prefs::DeleteAll();
}

void VeskSDKBase::GetGameClubData(GameClubDataType type, std::function<void(std::optional<GameClubData>)> success,
                                  std::function<void(const std::string&)> fail) {
    // Goes through the virtual list overload, so a variant that overrides only that one serves
    // single requests too.
    GetGameClubData(
        std::vector<GameClubDataType>{type},
        [type, success](const std::vector<GameClubData>& records) {
            if (!success) return;
            for (const GameClubData& r : records)
                if (r.type == type) return success(r);
            // A successful reply without a record of the wanted type is still a success, with no
            // value; `fail` is kept for the request itself.
            success(std::nullopt);
        },
        std::move(fail));
}

void VeskSDKBase::GetGameClubData(const std::vector<GameClubDataType>&,
                                  std::function<void(const std::vector<GameClubData>&)>,
                                  std::function<void(const std::string&)> fail) {
    if (fail) fail("不支持 GetGameClubData");
}

void VeskSDKBase::ShareMessage(std::shared_ptr<CSVShare> config, const std::string& query,
                               std::function<void(bool)> callback, float successTime) {
    if (!config) config = GetRandomShareConfig();
    if (!config) {
        if (callback) callback(false);
        return;
    }
    // The image url is converted here, so an override of the virtual overload receives it ready
    // for use.
    ShareMessage(config->title(), config->content(), ConvertShareImgUrl(config->imgUrl()), query, std::move(callback),
                 successTime);
}
