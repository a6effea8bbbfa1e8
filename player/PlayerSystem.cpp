/*
 * Signs the player in, loads the player's record from the server and writes changes back. Login is
 * a chain: SignInAgain obtains login data, SendMessage_UserLogin trades it for a session id, and
 * SendMessage_login then copies the base counters; a failed step opens a dialog that can start
 * over. The rest works on a key-value store of texts, read singly or in batches, parsed strictly
 * and put into PlayeData or a member list. Many reads save a default when the stored text is
 * empty. Replies come through callbacks, so what those refer to must live until then.
 */
#include "player/PlayerSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/AppManager.h"
#include "core/Utils.h"
#include "engine/Dispatcher.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/SystemInfo.h"
#include "engine/Text.h"
#include "net/HttpService.h"
#include "platform/Device.h"
#include "player/CommonSystem.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/LoginData.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"

namespace {

using PlayerNet::As;
using PlayerNet::Push;

// The text made here is saved as well as logged: the shake expiry and the target score go to the
// server in this form and come back through ParseDouble, so the format must stay one that strtod
// accepts whole.
std::string Decimal(double v) { return engine::Format("{0}", v); }

// Returns the piece at a zero-based index: index 1 of "a_5_b" is "5". With too few separators the
// result is empty, which ParseInt then turns down, so the caller needs no check of its own.
std::string SplitPiece(const std::string& text, char sep, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = text.find(sep, start);
        if (start == std::string::npos) return {};
        ++start;
    }
    size_t end = text.find(sep, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

using engine::Split;

std::string LoginValue(const char* name) {
    for (const auto& [k, v] : DOVODAZIZuvurod::LoginData)
        if (k == name) return v;
    return {};
}

}  // namespace

std::string PlayerSystem::httpServerUrl() { return PlayerNet::ServerUrl(); }

// Takes the whole text or nothing. from_chars accepts no leading blank or plus sign and stops at
// the first odd character, so "12a" fails on the end check; "2147483648" fails on the range error
// instead of wrapping. Callers can thus tell bad text from a stored 0.
std::optional<int> PlayerSystem::ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// strtod skips leading blanks by itself, hence the test of the first character. The end check
// refuses trailing text, and the finite check refuses "inf", "nan" and numbers too large for a
// double, such as "1e999", which strtod returns as infinity.
std::optional<double> PlayerSystem::ParseDouble(const std::string& text) {
    if (text.empty() || text.size() > 64 || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> PlayerSystem::ParseFloatTruncated(const std::string& text) {
    auto v = ParseDouble(text);
    // Converting a double outside int's range is undefined in C++, so the bounds are tested first.
    // They lie one past the range because truncation goes toward zero: 2147483647.9 still becomes
    // 2147483647, and -2147483648.5 becomes -2147483648.
    if (!v || *v >= 2147483648.0 || *v <= -2147483649.0) return std::nullopt;
    return static_cast<int>(*v);
}

void PlayerSystem::Post(const Message& request, std::function<void(Reply)> onReply) {
    PlayerNet::Post(request, std::move(onReply));
}

// Repeats a request until accept returns true, with no upper limit on attempts, so accept must
// return true for every reply that should end the loop. make builds a new message for each try,
// and the callbacks are captured by copy because they are needed after the caller has returned.
void PlayerSystem::PostWithRetry(std::function<std::unique_ptr<Message>()> make, std::function<bool(Reply)> accept,
                                 int attempt) {
    auto request = make();
    Post(*request, [this, make, accept, attempt](Reply reply) {
        if (accept(reply)) return;
        // The wait doubles with each try up to kRetryMaxDelay: attempt 0 waits kRetryFirstDelay,
        // attempt 3 eight times that. Capping the exponent at 16 keeps the factor at 65536 or less
        // however long the server stays away.
        double delay = std::min(kRetryMaxDelay, kRetryFirstDelay * std::pow(2.0, std::min(attempt, 16)));
        engine::Dispatcher::Post([this, make, accept, attempt] { PostWithRetry(make, accept, attempt + 1); }, delay);
    });
}

// Keeps the first two characters and adds at most eight stars: "abcdef" becomes "ab****", and an
// id of 30 characters looks as long as one of 10. An id of two characters or fewer is hidden in
// full, since its start would be all of it.
std::string PlayerSystem::Mask(const std::string& id) {
    if (id.size() <= 2) return std::string(id.size(), '*');
    return id.substr(0, 2) + std::string(std::min<size_t>(id.size() - 2, 8), '*');
}

void PlayerSystem::ExitGame() {
    if (hooks.exitGame) hooks.exitGame();
    else SDKManager::Instance().CurrentVeskSDK().ExitGame();
}

void PlayerSystem::ShowLoginDialog(const std::string& text, Action retry) {
    SDKManager::Instance().CurrentVeskSDK().ShowModal("错误", text, "重试", "退出", [this, retry](bool ok) {
        if (ok) {
            if (retry) retry();
        } else {
            ExitGame();
        }
    });
}

// ---- login ---------------------------------------------------------------------------

void PlayerSystem::SendMessage_UserLogin(PBNS::C2SUserLogin msg, std::function<void(bool)> action) {
    auto* client = msg.mutable_clientinfo();
    client->set_channel(AppManager::channelID);
    client->set_language(0);
    client->set_terminaltype(1);
    // The device type and operating system as the platform reports them; the name stays
    // neutral (a desktop's host name often carries its owner's name).
    const engine::DevicePlatform kind = engine::Platform::current();
    const char* system = kind == engine::DevicePlatform::Android ? "Android OS "
                         : kind == engine::DevicePlatform::IOS   ? "iOS "
                                                                 : "Linux ";
    client->set_terminalinfo(kind == engine::DevicePlatform::Desktop ? "Desktop" : "Handheld");
    client->set_devicename("pairtable-host");
    client->set_deviceid(SDKManager::Instance().KTGetDeviceID());
    client->set_operatingsystem(system + platform::Device().systemVersion);
    client->set_clientversion(KStore::Utils::GetVersionInt2());
    int64_t version = hooks.resourceVersion ? hooks.resourceVersion() : 0;
    // The message field takes 32 bits, so just the low half of the 64-bit version is sent:
    // 4294967301 goes out as 5.
    client->set_resourceversion(static_cast<int32_t>(static_cast<uint32_t>(version)));
    client->set_clientpackageid(0);
    // What the failure line may show: never a token, the ids only masked.
    std::string failLine = engine::Format("登录验证失败，请重新登录 0 {0} {1} {2} {3} {4}", msg.logintype(),
                                          Mask(msg.platformuserid()), Mask(msg.platformusername()), msg.sdkgameid(),
                                          msg.sdkplatfromid());
    Post(msg, [this, action, failLine](Reply reply) {
        if (const auto* ok = As<PBNS::S2CUserLogin>(reply)) {
            engine::Log::Info("登录成功的令牌,后续所有http协议都需要携带(添加到http的headers里),具有一定的有效期");
            // The session id has to be in place before action runs: the callback from SignInAgain
            // posts C2SPlayerLogin at once, and that request belongs to the new session.
            HttpService::Instance().SetSessionId(ok->sessionid());
            AppManager::isloginSucceeded = true;
            if (ok->sessionid().empty()) {
                ShowLoginDialog("登录验证失败，请重新登录!", [this] { SignInAgain(); });
            } else if (action) {
                action(true);
            }
            return;
        }
        if (action) action(false);
        if (const auto* push = Push(reply)) PlayerNet::Toast(push->resultinfo());
        engine::Log::Error(failLine);
    });
}

// Second login step, posted once the session id is known. playerLoginSuccess is raised last, so
// code that sees the flag finds the counters and client settings filled. No reply, or one of
// another type, leads through the dialog to a fresh sign-in.
void PlayerSystem::SendMessage_login() {
    Post(PBNS::C2SPlayerLogin(), [this](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerLogin>(reply);
        if (!ok) {
            ShowLoginDialog("登录验证失败，请检查网络后重试!", [this] { SignInAgain(); });
            return;
        }
        auto& p = PlayeData::Instance();
        CopyBaseCounters(ok->playerinfobase(), true);
        p.gameMainIconType = ok->gamemainicontype();
        p.isMustCleanCache = ok->ismustcleancache();
        p.IOSClientStatus = ok->clientstatus();
        AppManager::playerLoginSuccess = true;
    });
}

// Runs the loginInit hook, asks the runLogin hook for login data and lets onLogin handle the
// result. Without a runLogin hook onLogin gets null, which takes the same path as a failed sign-in
// and shows the dialog.
void PlayerSystem::SignInAgain() {
    auto backToLogin = [this] {
        if (hooks.loginInit) hooks.loginInit();
        AppManager::loadOnceCounter = 11;
    };
    if (hooks.loginInit) hooks.loginInit();
    auto onLogin = [this, backToLogin](const LoginData* data) {
        if (!data) {
            ShowLoginDialog("登陆失败，请稍后再试!", backToLogin);
            return;
        }
        PBNS::C2SUserLogin msg;
        msg.set_logintype(data->loginType);
        // The login type decides where the credentials come from: types 2 and 3 send openID and
        // token as the mini-game fields, type 1 takes its values from the SDK's login table
        // instead of data, and type 0 sends openID and token as user name and password. Another
        // type goes out with none of these fields.
        if (data->loginType == 2 || data->loginType == 3) {
            msg.set_minigame_openid(data->openID);
            msg.set_minigame_token(data->token);
        } else if (data->loginType == 1) {
            msg.set_sdkloginkey(LoginValue("token"));
            msg.set_platformuserid(LoginValue("userId"));
            msg.set_platformusername(LoginValue("username"));
            msg.set_sdkgameid(sdkGameId);
            msg.set_sdkplatfromid(sdkPlatfromId);
        } else if (data->loginType == 0) {
            msg.set_username(data->openID);
            msg.set_password(data->token);
        }
        SendMessage_UserLogin(msg, [this, backToLogin](bool ok) {
            if (ok) SendMessage_login();
            else ShowLoginDialog("登陆游戏失败，请检查网络后重试!", backToLogin);
        });
        // Set as soon as the request is handed over, without waiting for its answer. If the login
        // is refused, the dialog's retry puts the counter back to 11.
        AppManager::loadOnceCounter = 13;
    };
    if (hooks.runLogin) {
        hooks.runLogin(onLogin);
    } else {
        engine::Log::Error("账号登录未接入");
        onLogin(nullptr);
    }
}

// ---- player info and edits -----------------------------------------------------------

void PlayerSystem::CopyBaseCounters(const PBNS::PlayerInfoBase& base, bool unlimitedTime) {
    auto& p = PlayeData::Instance();
    p.provinceId = base.provinceid();
    p.TodayPlayCountCommon = base.todayplaycountcommon();
    p.TodayPassCountCommon = base.todaypasscountcommon();
    p.TodayPlayCountTopic = base.todayplaycounttopic();
    p.TodayPassCountTopic = base.todaypasscounttopic();
    if (!unlimitedTime) return;
    p.todayPlayCountUnlimitedTime = base.todayplaycountunlimitedtime();
    p.todayPassCountUnlimitedTime = base.todaypasscountunlimitedtime();
}

void PlayerSystem::CopyPlayerInfo(const PBNS::PlayerInfo& info) {
    auto& p = PlayeData::Instance();
    const auto& base = info.playerinfobase();
    // playerId keeps the low 32 bits of the account number and settingID the whole number, so two
    // large numbers could share a playerId but not a settingID.
    p.playerId = static_cast<int>(static_cast<uint32_t>(base.uid()));
    p.settingID = base.uid();
    CopyBaseCounters(base, true);
    p.playerSkinId = info.showinfo().skinid();
    p.canChangeProvince = info.canchangeprovince();
    p.nickName = info.showinfo().showname();
    p.showIconUrl = info.showinfo().showiconurl();
    p.showIconUrlRead = true;
    p.gold = info.gold();
    p.diamond = info.diamond();
    p.passCountCommon = info.passcountcommon();
    p.passCountTopic = info.passcounttopic();
    p.passCountHell = info.passcounthell();
    p.passCountFruits = info.passcountfruits();
    p.passCountShoes = info.passcountshoes();
    p.passCountLipstick = info.passcountlipstick();
    // Looked up with find, because a key that was not sent is absent from the map; a missing entry
    // counts as 0 passes.
    auto wfood = info.passcountother().find(9);
    p.passCountWFood = wfood == info.passcountother().end() ? 0 : wfood->second;
    p.passCountUnlimitedTime = info.passcountunlimitedtime();
    p.unlimitedTimeInRankCount = info.unlimitedtimeinrankcount();
    p.unlimitedTimeMaxScore = info.unlimitedtimemaxscore();
    p.pvpNumAllPlay = info.pvpnumallplay();
    p.pvpNumAllWin = info.pvpnumallwin();
    p.pvpAbilitySpeed = info.pvpabilityspeed();
    p.pvpScore = info.pvpscore();
}

// accept reports whether the reply was a player info message. With retry that answer drives
// PostWithRetry, so action runs after the first good reply; without retry a bad reply is dropped
// and action does not run.
void PlayerSystem::SendMessage_PlayerInfo(Action action, bool retry) {
    auto accept = [this, action](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerInfo>(reply);
        if (!ok) return false;
        CopyPlayerInfo(ok->playerinfo());
        if (action) action();
        return true;
    };
    if (retry) {
        PostWithRetry([] { return std::make_unique<PBNS::C2SPlayerInfo>(); }, accept, 0);
    } else {
        Post(PBNS::C2SPlayerInfo(), [accept](Reply reply) { accept(reply); });
    }
}

// refused receives the server's message when the reply is a push, and empty text when there was no
// reply or one of another type, so it must be ready to supply its own wording.
void PlayerSystem::SendMessage_PlayerEdit(int editType, const std::string& valueString, int valueInt, Action action,
                                          std::function<void(const std::string&)> refused) {
    PBNS::C2SPlayerEdit edit;
    edit.set_edittype(editType);
    edit.set_valuestring(valueString);
    edit.set_valueint(valueInt);
    Post(edit, [action, refused](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerEdit>(reply);
        if (!ok) {
            if (refused) refused(Push(reply) ? Push(reply)->resultinfo() : std::string());
            return;
        }
        // The server's gold replaces the local figure. GetItem adds gold locally before its edit
        // is answered, so this assignment settles the final amount.
        PlayeData::Instance().gold = ok->playerinfo().gold();
        if (action) action();
    });
}

// ---- key-value store -----------------------------------------------------------------

void PlayerSystem::SendMessage_PlayerDataSave(const std::string& dataKey, const std::string& dataValue,
                                              bool showEditorDebug, const StringMap* keyValueMap, Action action,
                                              bool retry) {
    // The pairs of keyValueMap are copied into the request before posting, because a retry may run
    // after the caller's map has changed or gone. Batch writers pass an empty key and value and
    // put their pairs in the map.
    auto request = std::make_shared<PBNS::C2SPlayerDataSave>();
    request->set_datakey(dataKey);
    request->set_datavalue(dataValue);
    if (keyValueMap)
        for (const auto& [k, v] : *keyValueMap) {
            auto* e = request->add_keyvaluemap();
            e->set_key(k);
            e->set_value(v);
        }
    auto accept = [dataKey, dataValue, showEditorDebug, action](Reply reply) {
        if (!As<PBNS::S2CPlayerDataSave>(reply)) return false;
        if (showEditorDebug)
            engine::Log::Error("<color=green>editor:sendServerData: " + dataKey + " : " + dataValue + "</color>");
        if (action) action();
        return true;
    };
    if (retry) {
        PostWithRetry([request] { return std::make_unique<PBNS::C2SPlayerDataSave>(*request); }, accept, 0);
    } else {
        Post(*request, [accept](Reply reply) { accept(reply); });
    }
}

// Separates two outcomes that callers treat differently: nullopt means that no proper answer came,
// while an empty string means that the server answered without a value for the key. done runs in
// both cases.
void PlayerSystem::ReadKey(const std::string& key, std::function<void(std::optional<std::string>)> done) {
    PBNS::C2SPlayerDataGet get;
    get.set_datakey(key);
    Post(get, [done](Reply reply) {
        if (const auto* ok = As<PBNS::S2CPlayerDataGet>(reply)) done(ok->datavalue());
        else done(std::nullopt);
    });
}

// Without an answer, field and action are left alone. Empty text gives emptyValue, bad text keeps
// the old value, and action runs after either. field is held by reference until the reply comes,
// so it must belong to a long-lived object, as PlayeData's fields do.
void PlayerSystem::ReadIntField(const char* key, int& field, int emptyValue, Action action) {
    std::string name = key;
    ReadKey(name, [&field, emptyValue, action, name](std::optional<std::string> value) {
        if (!value) return;
        if (value->empty()) {
            field = emptyValue;
        } else if (auto v = ParseInt(*value)) {
            field = *v;
        } else {
            engine::Log::Error("key:" + name + ",value" + *value + "  错误！！！");
        }
        if (action) action();
    });
}

void PlayerSystem::SendMessage_PlayerDataGetPassCountCommon(const std::string& dataKey, Action action) {
    auto& p = PlayeData::Instance();
    ReadKey(dataKey, [&p, action, dataKey](std::optional<std::string> value) {
        if (!value) return;
        if (value->empty()) p.PassCountCommon = 0;
        else if (auto v = ParseInt(*value)) p.PassCountCommon = *v;
        else engine::Log::Error("key:" + dataKey + ",value" + *value + "  错误！！！");
        if (action) action();
    });
}

// Each use below defines one reader without parameters that ties a key to a PlayeData field. A
// reader made here is not called by itself; SendStartupReads has to list it.
#define PLAYER_INT_READ(Fn, Key, Field, Empty) \
    void PlayerSystem::Fn() { ReadIntField(Key, PlayeData::Instance().Field, Empty, nullptr); }
PLAYER_INT_READ(SendMessage_GetTodayPlayCountHellMode, "TodayPlayCountHellMode", TodayPlayCountHellMode, 0)
PLAYER_INT_READ(SendMessage_GetPVPModePlayCount, PVPModePlayCount_Name, PVPModePlayCount, 0)
PLAYER_INT_READ(SendMessage_GetFruitsModePlayCount, FruitsModePlayCount_Name, fruitsModePlayCount, 0)
PLAYER_INT_READ(SendMessage_GetLipstickModePlayCount, LipstickModePlayCount_Name, lipstickModePlayCount, 0)
PLAYER_INT_READ(SendMessage_GetShoesModePlayCount, ShoesModePlayCount_Name, shoesModePlayCount, 0)
PLAYER_INT_READ(SendMessage_GetShoesModePassCount, ShoesModePassCount_Name, shoesModePassCount, 0)
PLAYER_INT_READ(SendMessage_GetLipstickModePassCount, LipstickModePassCount_Name, lipstickModePassCount, 0)
PLAYER_INT_READ(SendMessage_GetWFoodModePassCount, WFoodModePassCount_Name, WFoodModePassCount, 0)
PLAYER_INT_READ(SendMessage_GetWFoodModePlayCount, WFoodModePlayCount_Name, WFoodModePlayCount, 0)
PLAYER_INT_READ(SendMessage_GetFruitsModePassCount, FruitsModePassCount_Name, fruitsModePassCount, 0)
PLAYER_INT_READ(SendMessage_GetAllPassCountHellMode, "AllPassCountHellMode", AllPassCountHellMode, 0)
PLAYER_INT_READ(SendMessage_HaveBaoZhuProp, "HaveBaoZhuProp", HaveBaoZhuProp, 0)
PLAYER_INT_READ(SendMessage_No_ad_pass_num, "No_ad_pass_num", No_ad_pass_num, 0)
#undef PLAYER_INT_READ

void PlayerSystem::SendMessage_PlayerShowIconId_Name() {
    // The flag goes up for an empty value and for bad text too, so it means that the server has
    // answered, not that the number is valid. Without an answer it stays as it was.
    ReadIntField(playerShowIconId_Name, PlayeData::Instance().playerShowIconId, 0,
                 [] { PlayeData::Instance().playerShowIconIdRead = true; });
}

void PlayerSystem::SendMessage_GetPhysicalStrength(Action action) {
    ReadIntField("PhysicalStrength", PlayeData::Instance().physicalStrength, 1, std::move(action));
}

void PlayerSystem::SendMessage_GetAdvGetPhysicalStrengthNum(Action action) {
    ReadIntField("AdvGetPhysicalStrengthNum", PlayeData::Instance().AdvGetPhysicalStrengthNum, 0, std::move(action));
}

namespace {

// A day-index key read as a number (the stored text is an integer); none for bad text.
void ReadDayKey(std::optional<std::string> value, double& field, std::optional<double> emptyValue, const char* key) {
    if (!value) return;
    if (value->empty()) {
        // Without an emptyValue the field keeps what it had. DayZeroServer is read that way, while
        // an empty LastRefreshDay becomes 100; neither outcome is saved back.
        if (emptyValue) field = *emptyValue;
    } else if (auto v = PlayerSystem::ParseDouble(*value)) {
        // The fraction is dropped so that day indexes compare as whole numbers: "19876.5" is kept
        // as 19876.
        field = std::trunc(*v);
    } else {
        engine::Log::Error(std::string("key:") + key + ",value" + *value + "  错误！！！");
    }
    engine::Log::Error("次日0点时间" + Decimal(field));
}

}  // namespace

void PlayerSystem::SendMessage_DayZeroServer() {
    ReadKey("DayZeroServer", [](std::optional<std::string> v) {
        ReadDayKey(std::move(v), PlayeData::Instance().DayZeroServer, std::nullopt, "DayZeroServer");
    });
}

void PlayerSystem::SendMessage_LastRefreshDay() {
    ReadKey("LastRefreshDay", [](std::optional<std::string> v) {
        ReadDayKey(std::move(v), PlayeData::Instance().LastRefreshDay, 100.0, "LastRefreshDay");
    });
}

// The expiry keeps its fraction, unlike the day keys above. Empty text means that no shake time is
// stored, so the field goes to 0 and the hook is told that the time is over.
void PlayerSystem::SendMessage_ShakeRemainingTime() {
    ReadKey("ShakeRemainingTime", [](std::optional<std::string> value) {
        if (!value) return;
        auto& p = PlayeData::Instance();
        if (value->empty()) {
            p.ShakeRemainingTime = 0;
            PlayerSystem::Instance().hooks.shakeTimeGone();
        } else if (auto v = ParseDouble(*value)) p.ShakeRemainingTime = *v;
        else engine::Log::Error("key:ShakeRemainingTime,value" + *value + "  错误！！！");
    });
}

// The reads go out one after another without waiting, and their replies may come in any order;
// that works because each fills a field of its own. There is no retry here, so a read without an
// answer leaves its field at the earlier value.
void PlayerSystem::SendStartupReads() {
    SendMessage_PlayerDataGetPassCountCommon("PassCountCommon", nullptr);
    SendMessage_GetTodayPlayCountHellMode();
    SendMessage_GetPVPModePlayCount();
    SendMessage_GetFruitsModePlayCount();
    SendMessage_GetLipstickModePlayCount();
    SendMessage_GetShoesModePlayCount();
    SendMessage_GetShoesModePassCount();
    SendMessage_GetLipstickModePassCount();
    SendMessage_GetWFoodModePassCount();
    SendMessage_GetWFoodModePlayCount();
    SendMessage_GetFruitsModePassCount();
    SendMessage_GetAllPassCountHellMode();
    SendMessage_HaveBaoZhuProp();
    SendMessage_GetPhysicalStrength(nullptr);
    SendMessage_GetAdvGetPhysicalStrengthNum(nullptr);
    SendMessage_DayZeroServer();
    SendMessage_LastRefreshDay();
    SendMessage_No_ad_pass_num();
    SendMessage_ShakeRemainingTime();
    SendMessage_PlayerShowIconId_Name();
}

void PlayerSystem::SendMessage_PlayerDataGetAutoFlyInTipNum(const std::string& dataKey, Action action) {
    ReadKey(dataKey, [action, dataKey](std::optional<std::string> value) {
        if (!value) return;
        auto& p = PlayeData::Instance();
        if (value->empty()) p.autoFlyInTipNum = 0;
        else if (auto v = ParseInt(*value)) p.autoFlyInTipNum = *v;
        else engine::Log::Error("key:" + dataKey + ",value" + *value + "  错误！！！");
        if (action) action();
    });
}

void PlayerSystem::SendMessage_PlayerDataGetUseProp(const std::string& dataKey, Action action) {
    ReadKey(dataKey, [action](std::optional<std::string> value) {
        if (!value) return;
        // The exact text "true" raises the flag and other text does not lower it, so a guide
        // already marked as done in this run stays done.
        if (*value == "true") PlayeData::Instance().usePropNoviceGuide = true;
        if (action) action();
    });
}

void PlayerSystem::SendMessage_PlayerDataGetSkin(const std::string& dataKey,
                                                 std::function<void(std::optional<int>)> action) {
    PBNS::C2SPlayerDataGet get;
    get.set_datakey(dataKey);
    Post(get, [this, action](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerDataGet>(reply);
        if (!ok) return;
        engine::Log::Info("玩家扩展数据:查询DataKey" + ok->datakey());
        engine::Log::Info("玩家扩展数据:查询DataValue" + ok->datavalue());
        // count stays empty both for an empty value and for bad text, and advSkinNum then keeps
        // its old number. action still runs with the empty count, but not when the reply is
        // missing.
        std::optional<int> count;
        if (!ok->datavalue().empty()) {
            count = ParseInt(ok->datavalue());
            if (count) advSkinNum = *count;
            else engine::Log::Error("key:" + ok->datakey() + ",value" + ok->datavalue() + "  错误！！！");
        }
        if (action) action(count);
    });
}

void PlayerSystem::SendMessage_PlayerDataGet(const std::string& dataKey, Action action) {
    PBNS::C2SPlayerDataGet get;
    get.set_datakey(dataKey);
    Post(get, [action](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerDataGet>(reply);
        if (!ok) return;
        engine::Log::Info("玩家扩展数据:查询DataKey" + ok->datakey());
        engine::Log::Info("玩家扩展数据:查询DataValue" + ok->datavalue());
        if (action) action();
    });
}

// The common read for values with a default. No answer sets field to failed and saves nothing, so
// a lost connection cannot overwrite the stored value. Empty text sets field to missing and saves
// that, so the next read finds a number. Bad text is logged and field stays. callOn then judges
// the final field to decide whether callBack runs.
void PlayerSystem::ReadWithDefault(const char* key, int& field, int missing, int failed,
                                   std::function<bool(int)> callOn, Action callBack) {
    std::string name = key;
    ReadKey(name, [this, name, &field, missing, failed, callOn, callBack](std::optional<std::string> value) {
        if (!value) {
            field = failed;
        } else if (value->empty()) {
            field = missing;
            Save(name, std::to_string(missing));
        } else if (auto v = ParseInt(*value)) {
            field = *v;
        } else {
            engine::Log::Error("key:" + name + ",value" + *value + "  错误！！！");
        }
        // The condition runs (and logs) with or without a callback.
        const bool call = !callOn || callOn(field);
        if (callBack && call) callBack();
    });
}

void PlayerSystem::GetServerUnlimitedTimePlayCount(Action callBack) {
    ReadWithDefault(UnlimitedTimePlayCount_Name, PlayeData::Instance().unlimitedStrength, 0, 0, nullptr,
                    std::move(callBack));
}

void PlayerSystem::GetServerUnlimitedTimeScoreRecord(Action callBack) {
    ReadKey(UnlimitedTimeScoreRecord_Name, [this, callBack](std::optional<std::string> value) {
        auto& p = PlayeData::Instance();
        if (!value) {
            p.UnlimitedTimeScoreRecord = 0;
        } else if (value->empty()) {
            p.UnlimitedTimeScoreRecord = 0;
            Save(UnlimitedTimeScoreRecord_Name, "0");
        } else if (auto v = ParseDouble(*value)) {
            // Parsed as a double but stored as a float, so whole scores are exact up to 16777216;
            // 16777217 comes back as 16777216.
            p.UnlimitedTimeScoreRecord = static_cast<float>(*v);
        } else {
            engine::Log::Error(std::string("key:") + UnlimitedTimeScoreRecord_Name + ",value" + *value + "  错误！！！");
        }
        if (callBack) callBack();
    });
}

// callBack runs when the stored number is 0 or less, meaning that the guide is still due. A failed
// read also sets 0, so the guide runs without an answer too.
void PlayerSystem::GetServerPassForceGuide(Action callBack) {
    ReadWithDefault(strongGuidance_Name, PlayeData::Instance().strongGuidanceNum, 0, 0,
                    [](int v) {
                        if (v > 0) {
                            engine::Log::Error("已经打开过强引导");
                            return false;
                        }
                        engine::Log::Error("执行 强引导");
                        return true;
                    },
                    std::move(callBack));
}

// An empty key is set to 1 and saved, and callBack runs; a failed read gives 0 and callBack does
// not run. The three methods below follow the same rule for their own keys.
void PlayerSystem::GetShareveryDayCount(Action callBack) {
    ReadWithDefault(wx_canShareInGameCount_Name, PlayeData::Instance().wx_canShareInGameCount, 1, 0,
                    [](int v) { return v > 0; }, std::move(callBack));
}
void PlayerSystem::GetShareveryDayCount2(Action callBack) {
    ReadWithDefault(wx_canShareInGameCount_Name2, PlayeData::Instance().wx_canShareInGameCount2, 1, 0,
                    [](int v) { return v > 0; }, std::move(callBack));
}
void PlayerSystem::GetShareveryDayCount3(Action callBack) {
    ReadWithDefault(wx_canShareInGameCount_Name3, PlayeData::Instance().wx_canShareInGameCount3, 1, 0,
                    [](int v) { return v > 0; }, std::move(callBack));
}
void PlayerSystem::GetShareveryDayCount4(Action callBack) {
    ReadWithDefault(wx_canShareInGameCount_Name4, PlayeData::Instance().wx_canShareInGameCount4, 1, 0,
                    [](int v) { return v > 0; }, std::move(callBack));
}

// A failed read and an empty value both give "1-0", but it is saved just for the empty value. The
// callback's argument tells whether the server answered, which the text alone cannot show.
void PlayerSystem::GetPVPFirstEnter(std::function<void(bool)> callBack) {
    ReadKey(firstPlayPVP_Name, [this, callBack](std::optional<std::string> value) {
        auto& p = PlayeData::Instance();
        if (!value) {
            p.firstPlayPVP = "1-0";
        } else if (value->empty()) {
            p.firstPlayPVP = "1-0";
            Save(firstPlayPVP_Name, "1-0");
        } else {
            p.firstPlayPVP = *value;
        }
        if (callBack) callBack(value.has_value());
    });
}

void PlayerSystem::GetPVPDefeatEveryDay(Action callBack) {
    ReadWithDefault(pvpDefeatEveryDay_Name, PlayeData::Instance().pvpDefeatEveryDay, 0, 0, nullptr, std::move(callBack));
}

void PlayerSystem::GetPVPDefeatSendProp(Action callBack) {
    ReadWithDefault(pvpDefeat1SendProp_Name, PlayeData::Instance().pvpDefeat1SendProp, 0, 0, nullptr,
                    std::move(callBack));
}

void PlayerSystem::GetUnLimitTargetScore(std::function<void(bool)> callBack) {
    ReadKey(unlimitTime_targetScoreName, [this, callBack](std::optional<std::string> value) {
        auto& p = PlayeData::Instance();
        auto config = CSVGame_config::GetGame_config(1);
        float base = config ? config->UnlimitedTimeScore() : 0.0f;
        if (!value) {
            p.UnlimitedTimeTargetScore = base;
        } else if (value->empty()) {
            p.UnlimitedTimeTargetScore = base;
            Save(unlimitTime_targetScoreName, Decimal(base));
        } else if (auto v = ParseFloatTruncated(*value)) {
            // A stored fraction is cut off, so "120.7" gives 120. Bad text leaves the earlier
            // target in place, and the callback then judges that one.
            p.UnlimitedTimeTargetScore = static_cast<float>(*v);
        } else {
            engine::Log::Error(std::string("key:") + unlimitTime_targetScoreName + ",value" + *value + "  错误！！！");
        }
        if (callBack) callBack(p.UnlimitedTimeTargetScore > 0);
    });
}

void PlayerSystem::GetSegmentUIScore(Action callBack) {
    ReadWithDefault(segmentUIScore_Name, PlayeData::Instance().segmentUIScore, 0, 0, nullptr, std::move(callBack));
}

void PlayerSystem::GetSegmentUIMaxScore(Action callBack) {
    // The default is the score held at the moment of the call. For the stored score to serve as
    // the starting maximum, wait for GetSegmentUIScore's callback before calling this.
    int current = PlayeData::Instance().segmentUIScore;
    ReadWithDefault(segmentUIMaxScore_Name, PlayeData::Instance().segmentUIMaxScore, current, current, nullptr,
                    std::move(callBack));
}

// The callback's argument says whether the day count can be built on: true for a stored number and
// for a fresh 0 that is being saved, false without an answer. ReadWithDefault does not pass this
// on, so the cases are spelled out here.
void PlayerSystem::GetServer_CumulativeLoginDays(std::function<void(bool)> callBack) {
    ReadKey(CumulativeLoginDays_Name, [this, callBack](std::optional<std::string> value) {
        auto& p = PlayeData::Instance();
        bool read = value.has_value();
        if (!value) {
            p.CumulativeLoginDays = 0;
        } else if (value->empty()) {
            p.CumulativeLoginDays = 0;
            Save(CumulativeLoginDays_Name, "0");
        } else if (auto v = ParseInt(*value)) {
            p.CumulativeLoginDays = *v;
        } else {
            engine::Log::Error(std::string("key:") + CumulativeLoginDays_Name + ",value" + *value + "  错误！！！");
            read = false;  // the stored text is unknown: nothing may be derived from it
        }
        if (callBack) callBack(read);
    });
}

void PlayerSystem::GetServer_isNewPlayer(Action callBack) {
    ReadWithDefault(isSpecialNewPlayer_Name, PlayeData::Instance().isSpecialNewPlayer, 0, 0, nullptr,
                    std::move(callBack));
}

// ---- batch reads ---------------------------------------------------------------------

PBNS::C2SPlayerDataGet PlayerSystem::BatchRequest(const std::vector<std::string>& dataKeys) {
    // Keys go in from last to first, so {"a", "b"} is sent as "b", "a". The reply handlers find
    // their target by key and not by position, so they do not depend on this order.
    PBNS::C2SPlayerDataGet get;
    for (auto it = dataKeys.rbegin(); it != dataKeys.rend(); ++it) get.add_datakeys(*it);
    return get;
}

void PlayerSystem::GetPVPPropData(const std::vector<std::string>& dataKeys, Action callBack) {
    auto request = BatchRequest(dataKeys);
    // Gathers the keys that the server has no value for. They go back as "0" in one save after the
    // loop, and that save copies the pairs, so a later Clear cannot change what is sent.
    pvpPropNewKeys.Clear();
    Post(request, [this, callBack](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerDataGet>(reply);
        if (!ok) {
            engine::Log::Error("GetPVPPropData is null");
            if (callBack) callBack();
            return;
        }
        for (const auto& e : ok->keyvaluemap()) {
            if (e.value().empty()) {
                pvpPropNewKeys.Set(e.key(), "0");
                continue;
            }
            if (!pvpPropList) {
                engine::Log::Error("UIMatchPVPPlay 刷新道具数量失败");
                return;
            }
            auto tile = std::find_if(pvpPropList->begin(), pvpPropList->end(),
                                     [&](const PvpPropTile& t) { return t.pvpPropServerName == e.key(); });
            if (tile == pvpPropList->end()) {
                engine::Log::Error("pvpprop：未找到目标道具:" + e.key());
                continue;
            }
            auto count = ParseInt(e.value());
            if (!count) {
                engine::Log::Error("key:" + e.key() + ",value" + e.value() + "  错误！！！");
                continue;
            }
            tile->propCount = *count;
            if (tile->propCountText) tile->propCountText(std::to_string(*count));
        }
        if (pvpPropNewKeys.Size() > 0) SendMessage_PlayerDataSave("", "", false, &pvpPropNewKeys, [] {}, false);
        if (callBack) callBack();
    });
}

// Integer keys are matched against a table of fields, so a new one needs a row there and a place
// in the caller's key list. callBack runs with or without an answer, so it is no proof that the
// fields are fresh.
void PlayerSystem::SendMessage_PlayerDataBatchGetPVPSpecialData(const std::vector<std::string>& dataKeys,
                                                                Action callBack) {
    auto request = BatchRequest(dataKeys);
    pvpSpecialNewKeys.Clear();
    Post(request, [this, callBack](Reply reply) {
        if (const auto* ok = As<PBNS::S2CPlayerDataGet>(reply)) {
            auto& p = PlayeData::Instance();
            struct Special {
                const char* key;
                int* field;
                const char* missing;
            };
            const Special specials[] = {
                {pvpDefeatEveryDay_Name, &p.pvpDefeatEveryDay, "0"},
                {pvpDefeat1SendProp_Name, &p.pvpDefeat1SendProp, "0"},
                {pvpDefeat2SendProp_Name, &p.pvpDefeat2SendProp, "0"},
                {firstPlayPVP_sendProp_Name, &p.firstPlayPVPSendProp, "0"},
                {pvp_wx_PropShareEveryday_Name, &p.pvp_wx_PropShareEverydayNum, "0"},
            };
            for (const auto& e : ok->keyvaluemap()) {
                // This value is text such as "1-0" and not a number, so it is handled before the
                // integer table is searched.
                if (e.key() == firstPlayPVP_Name) {
                    if (e.value().empty()) pvpSpecialNewKeys.Set(e.key(), "1-0");
                    else p.firstPlayPVP = e.value();
                    continue;
                }
                for (const auto& s : specials) {
                    if (e.key() != s.key) continue;
                    if (e.value().empty()) pvpSpecialNewKeys.Set(e.key(), s.missing);
                    else if (auto v = ParseInt(e.value())) *s.field = *v;
                    else engine::Log::Error("key:" + e.key() + ",value" + e.value() + "  错误！！！");
                }
            }
            if (pvpSpecialNewKeys.Size() > 0)
                SendMessage_PlayerDataSave("", "", false, &pvpSpecialNewKeys, [] {}, false);
        }
        if (callBack) callBack();
    });
}

void PlayerSystem::SendMessage_PlayerDataBatchGet(const std::vector<std::string>& dataKeys) {
    Post(BatchRequest(dataKeys), [](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerDataGet>(reply);
        if (!ok) return;
        for (const auto& e : ok->keyvaluemap()) {
            engine::Log::Error("map.Key:" + e.key());
            engine::Log::Error("map.Value:" + e.value());
        }
    });
}

// ---- segment reward keys -------------------------------------------------------------

namespace {

std::optional<int> ClassScoreOf(const std::string& key) {
    // The score is the second piece of the key, so "x_1200" and "x_1200_3" both give 1200. A key
    // without an underscore, or without a number there, gives none.
    if (key.find('_') == std::string::npos) return std::nullopt;
    return PlayerSystem::ParseInt(SplitPiece(key, '_', 1));
}

}  // namespace

// Builds the starting value of a score row from its items, each marked 0: items 5 and 8 give
// "5-0~8-0". The value is queued in segmentRewardNewKeys, and GetSegmentRewardNum sends the queue
// when its loop is done. The returned text describes the entry and is empty when nothing was
// queued.
std::string PlayerSystem::AddSegmentNewKey(const std::string& map_key, const std::string&,
                                           const std::vector<SegmentRewardTotalData>& dataList) {
    auto score = ClassScoreOf(map_key);
    if (!score || segmentRewardNewKeys.Find(map_key)) {
        engine::Log::Error("GetSegmentRewardNum获取数据错误2");
        return {};
    }
    auto row = std::find_if(dataList.begin(), dataList.end(),
                            [&](const SegmentRewardTotalData& d) { return d.classScore_ID == *score; });
    if (row == dataList.end()) {
        engine::Log::Error("GetSegmentRewardNum获取数据错误1");
        return {};
    }
    std::string value;
    for (size_t i = 0; i < row->data.size(); ++i) {
        if (i) value += "~";
        value += engine::Format("{0}-0", row->data[i].itemID);
    }
    segmentRewardNewKeys.Set(map_key, value);
    return map_key + ":r:" + value + " --- ";
}

// Replaces the entry at position num and marks it 0, keeping the others: position 1 of "5-1~8-1"
// with new id 9 gives "5-1~9-0". Text with a single entry has nothing else to keep, so the new
// entry alone is returned, whatever num is.
std::string PlayerSystem::ModifyTargetSegmentReward(int num, const std::string& mapKeyValue, int newItemID) {
    auto entries = Split(mapKeyValue, '~');
    if (entries.size() <= 1) return engine::Format("{0}-{1}", newItemID, 0);
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out += "~";
        out += static_cast<int>(i) == num ? engine::Format("{0}-0", newItemID) : entries[i];
    }
    return out;
}

// Brings the stored reward marks in line with the item lists. dataList is captured by reference
// and filled when the reply comes, so the caller must keep it alive until then. On failure the
// loading screen is closed and a toast shown, and callBack does not run.
void PlayerSystem::GetSegmentRewardNum(std::vector<SegmentRewardTotalData>& dataList,
                                       const std::vector<std::string>& dataKeys,
                                       std::function<void(std::vector<SegmentRewardTotalData>&)> callBack) {
    segmentRewardNewKeys.Clear();
    Post(BatchRequest(dataKeys), [this, &dataList, callBack](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerDataGet>(reply);
        if (!ok) {
            engine::Log::Error("获取段位奖励数据失败！！！！！！");
            PlayerNet::HideLoading();
            PlayerNet::Toast("获取数据失败");
            return;
        }
        for (const auto& e : ok->keyvaluemap()) {
            const std::string& key = e.key();
            const std::string& stored = e.value();
            if (stored.empty()) {
                AddSegmentNewKey(key, stored, dataList);
                continue;
            }
            auto score = ClassScoreOf(key);
            auto row = score ? std::find_if(dataList.begin(), dataList.end(),
                                            [&](const SegmentRewardTotalData& d) { return d.classScore_ID == *score; })
                             : dataList.end();
            if (row == dataList.end()) {
                engine::Log::Error("GetSegmentRewardNum获取数据错误0");
                continue;
            }
            // entries is split once from the stored text, while current collects the changes.
            // Positions match between the two, since a repair replaces an entry in place and
            // additions go to the end.
            auto entries = Split(stored, '~');
            std::string current = stored;
            for (size_t i = 0; i < row->data.size(); ++i) {
                auto& item = row->data[i];
                if (i < entries.size()) {
                    // An entry without "-" or with a bad id reads as a different item and is repaired.
                    size_t dash = entries[i].find('-');
                    std::string storedId = entries[i].substr(0, dash);
                    if (dash == std::string::npos || ParseInt(storedId) != item.itemID) {
                        engine::Log::Error(engine::Format("A[0]:{0} , {1}", storedId, item.itemID));
                        // With items 5 and 8 and the stored text "5-1~7-1", position 1 holds 7
                        // instead of 8, so the text becomes "5-1~8-0": the old item's mark is not
                        // carried over to the new one.
                        current = ModifyTargetSegmentReward(static_cast<int>(i), current, item.itemID);
                        segmentRewardNewKeys.Set(key, current);
                        engine::Log::Error("------------------" + key + ":old:" + stored + ",new:" + current +
                                           "-------------------");
                        item.isGet = false;
                    } else {
                        item.isGet = entries[i].substr(dash + 1) == "1";
                    }
                } else {
                    // The row has more items than the stored text has entries: "5-1" with items 5
                    // and 8 grows to "5-1~8-0". The full text is queued each time, so the last
                    // call carries the earlier changes as well.
                    current += engine::Format("~{0}-0", item.itemID);
                    segmentRewardNewKeys.Set(key, current);
                    engine::Log::Error(key + ":old:" + stored + ",new:" + current);
                }
            }
        }
        if (segmentRewardNewKeys.Size() > 0)
            SendMessage_PlayerDataSave("", "", false, &segmentRewardNewKeys, [] {}, false);
        if (callBack) callBack(dataList);
    });
}

// ---- items, shop and gift codes ------------------------------------------------------

void PlayerSystem::SendMessage_ItemData(std::vector<ItemServerData> dataKeys,
                                        std::function<void(std::vector<ItemServerData>&, bool)> callBack) {
    PBNS::C2SPlayerDataGet get;
    // Items 10001 and 80001 are left out of the request, since GetItem keeps them as gold and as a
    // shake expiry and not as an item count. They stay in the list with the _num the caller gave.
    for (auto it = dataKeys.rbegin(); it != dataKeys.rend(); ++it)
        if (it->id != 10001 && it->id != 80001) get.add_datakeys(it->serverName);
    itemNewKeys.Clear();
    // Moved after the request is built, because the loop above still reads dataKeys. The callback
    // gets a reference to this member, so a later call replaces what an earlier receiver may still
    // hold.
    ItemServerDataList = std::move(dataKeys);
    Post(get, [this, callBack](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerDataGet>(reply);
        if (!ok) {
            if (callBack) callBack(ItemServerDataList, false);
            return;
        }
        for (const auto& e : ok->keyvaluemap()) {
            if (e.value().empty()) {
                itemNewKeys.Set(e.key(), "0");
                continue;
            }
            auto v = ParseInt(e.value());
            if (!v) {
                engine::Log::Error("key:" + e.key() + ",value" + e.value() + "  错误！！！");
                continue;
            }
            auto item = std::find_if(ItemServerDataList.begin(), ItemServerDataList.end(),
                                     [&](const ItemServerData& d) { return d.serverName == e.key(); });
            if (item == ItemServerDataList.end()) engine::Log::Error("ItemServerDataList[" + e.key() + "]不存在");
            else item->_num = *v;
        }
        if (itemNewKeys.Size() > 0) SendMessage_PlayerDataSave("", "", false, &itemNewKeys, [] {}, false);
        if (callBack) callBack(ItemServerDataList, true);
    });
}

int PlayerSystem::GetShopGiftBuyTimes(int csvshopId) const {
    const auto& times = PlayeData::Instance().ShopGiftDailyBuyTimes;
    // find is used so that asking about an unknown item does not add an entry to the map, as
    // operator[] would.
    auto it = times.find(PlayeData::ShopDailyKey + std::to_string(csvshopId));
    return it == times.end() ? 0 : it->second;
}

void PlayerSystem::AddShopGiftBuyTimes(int csvshopId, int value) {
    std::string key = PlayeData::ShopDailyKey + std::to_string(csvshopId);
    // operator[] starts a missing key at 0, so adding 1 for item 12 stores 1 under
    // "ShopDailyKey_12". The local count is raised at once and does not wait for the save.
    int& count = PlayeData::Instance().ShopGiftDailyBuyTimes[key];
    count += value;
    SendMessage_PlayerDataSave(key, std::to_string(count), true, nullptr, nullptr, false);
}

void PlayerSystem::SendMessage_ShopItemData(const std::vector<std::string>& dataKeys) {
    Post(BatchRequest(dataKeys), [this](Reply reply) {
        const auto* ok = As<PBNS::S2CPlayerDataGet>(reply);
        if (!ok) return;
        for (const auto& e : ok->keyvaluemap()) {
            // The server's count replaces the local one. Empty and bad text both become 0, so a
            // key without a value needs no default saved first.
            PlayeData::Instance().ShopGiftDailyBuyTimes[e.key()] = ParseInt(e.value()).value_or(0);
            if (shopRefresh) shopRefresh();
        }
    });
}

void PlayerSystem::SendMessage_PlayerCdkUse(const std::string& cdkCode, Action action) {
    PBNS::C2SPlayerCdkUse use;
    use.set_cdkcode(cdkCode);
    Post(use, [this, action](Reply reply) {
        if (const auto* ok = As<PBNS::S2CPlayerCdkUse>(reply)) {
            engine::Log::Error("服务器返回" + ok->cdkaward());
            AnalyzeRewards(ok->cdkaward());
            if (action) action();
        } else if (const auto* push = Push(reply)) {
            PlayerNet::Toast(push->resultinfo());
        }
    });
}

// Turns "10001=50,80001=2,10001=30" into 10001 at 80 and 80001 at 2, since repeated ids are added
// up. A malformed pair is logged and skipped, and the other pairs still count.
void PlayerSystem::AnalyzeRewards(const std::string& rewards) {
    auto& dic = ItemManager::Instance().testRewardDic;
    // The dictionary belongs to ItemManager and outlives this call, so it is emptied first;
    // otherwise the rewards of an earlier code would be given again.
    dic.Clear();
    for (const auto& pair : Split(rewards, ',')) {
        auto parts = Split(pair, '=');
        auto id = parts.size() == 2 ? ParseInt(parts[0]) : std::nullopt;
        auto num = parts.size() == 2 ? ParseInt(parts[1]) : std::nullopt;
        if (!id || !num) {
            engine::Log::Error("礼包码奖励格式错误:" + pair);
            continue;
        }
        if (int* existing = dic.Find(*id)) *existing = PlayeData::ClampedAdd(*existing, *num);
        else dic.Set(*id, *num);
    }
    ItemManager::Instance().ShowRewardAndGet(dic, true, nullptr, nullptr);
    if (hideCdkPanel) hideCdkPanel();
}

// Gives gold or shake time; other ids do nothing here. Either one is applied to the local record
// first and then sent to the server without waiting for the answer.
void PlayerSystem::GetItem(int itemId, int itemNum) {
    auto& p = PlayeData::Instance();
    if (itemId == 10001) {
        p.gold = PlayeData::ClampedAdd(p.gold, itemNum);
        // The amount travels in the text, so 50 gold is sent as "50_1" while the integer value
        // stays 0.
        SendMessage_PlayerEdit(7, engine::Format("{0}_1", itemNum), 0, nullptr);
        ItemManager::Instance().ShowGetItem({{10001, itemNum, "金币"}});
    } else if (itemId == 80001) {
        auto config = CSVGame_config::GetGame_config(1);
        int shakeTime = config ? config->shake_time() : 0;
        bool fromStored = false;
        double now = PlayeData::ServerNowSeconds();
        // ExtendShake adds to the stored expiry while that still runs and to the present time
        // otherwise, so a second reward lengthens the first instead of restarting it. The cast
        // makes the product a double, so a large itemNum cannot overflow int.
        double expiry = p.ExtendShake(static_cast<double>(shakeTime) * itemNum, &fromStored);
        engine::Log::Error((fromStored ? "1当前时间戳" : "2当前时间戳") + Decimal(now));
        engine::Log::Error((fromStored ? "1过期时间戳" : "2过期时间戳") + Decimal(expiry));
        p.ShakeRemainingTime = expiry;
        // The tip shows whole hours: at 600 seconds per item, 6 items make an hour, so 12 items
        // show 2 and 7 show 1. The two zero checks prevent a division by zero when shakeTime is 0
        // or above 3600.
        int perHour = shakeTime > 0 ? 3600 / shakeTime : 0;
        int hours = perHour == 0 ? 0 : itemNum / perHour;
        if (settingItemTip) settingItemTip(engine::Format("获得奖励：摇一摇*{0}（{1}小时）", itemNum, hours));
        // The end time is saved and not the time added, so sending the same value twice does not
        // lengthen the shake time.
        Save("ShakeRemainingTime", Decimal(expiry));
    }
}
