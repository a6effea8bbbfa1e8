/*
 * Builds analytics events as JSON text and sends them through the SDK adapter, and wraps the
 * loading, showing and closing of rewarded video ads. An event goes from a SendV3 method through
 * BuildAndSend, which guards the building, to SendMarkPointEventV3, which guards the sending, so a
 * failure in either is logged and does not reach game code. The video type and explanation stored
 * at the tap are reused when the ad closes. Load errors are held in LoadRewardVideo until they are
 * read once.
 */
#include "sdk/OVSDKManager.h"

#include <cstdio>
#include <exception>

#include "core/AppManager.h"
#include "core/Utf16.h"
#include "engine/Dispatcher.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "match/MatchGameController.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/SDKBuryingPoint.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKUi.h"
#include "sdk/VeskSDKBase.h"

namespace {

void AppendEventText(std::string& out, std::string_view text) {
    out += '"';
    for (char16_t unit : KStore::Utf16::FromUtf8(text)) {
        switch (unit) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\b': out += "\\b"; break;
            case u'\t': out += "\\t"; break;
            case u'\n': out += "\\n"; break;
            case u'\f': out += "\\f"; break;
            case u'\r': out += "\\r"; break;
            default:
                if (unit < 0x20 || unit > 0x7E) {
                    // Six characters and the terminator need 7 bytes, as a unit has at most four
                    // hex digits.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(unit));
                    out += buf;
                } else {
                    out += static_cast<char>(unit);
                }
        }
    }
    out += '"';
}

using F = OVSDKManager::EventField;

// Several different events share this prefix, so a log line that starts with it does not tell
// which of them failed.
constexpr const char* kInitInfoFailure = "SendMarkPointEventV3(OVSDKManager.gt_init_info ERROR: ";

// A one-number event.
void SendCount(const char* eventName, const char* key, int value, const char* failurePrefix) {
    // Capturing by reference works because BuildAndSend runs the builder before it returns.
    OVSDKManager::BuildAndSend(eventName, failurePrefix,
                               [&] { return OVSDKManager::EventJson({F::I(key, value)}); });
}

}  // namespace

// Keeps the order of the fields. A number wins over a text, and a field with neither becomes null:
// I("a", 1) and S("b", "x") give {"a":1,"b":"x"}. An empty list gives {}.
std::string OVSDKManager::EventJson(const std::vector<EventField>& fields) {
    std::string out = "{";
    for (size_t i = 0; i < fields.size(); ++i) {
        const EventField& f = fields[i];
        if (i) out += ',';
        AppendEventText(out, f.key);
        out += ':';
        if (f.number) out += std::to_string(*f.number);
        else if (f.text) AppendEventText(out, *f.text);
        else out += "null";
    }
    out += '}';
    return out;
}

// The builder is passed as a function so that its exceptions are caught here. If it throws, the
// event is still sent, with empty data, so the event itself is counted even when its details are
// lost.
void OVSDKManager::BuildAndSend(const std::string& eventName, const std::string& failurePrefix,
                                const std::function<std::string()>& build) {
    std::string data;
    try {
        data = build();
    } catch (const std::exception& e) {
        engine::Log::Error(failurePrefix + e.what());
        data.clear();
    } catch (...) {
        engine::Log::Error(failurePrefix + "unknown error");
        data.clear();
    }
    Instance().SendMarkPointEventV3(eventName, data);
}

// Catches whatever the adapter lookup or the call throws, which lets callers send events without a
// guard of their own.
void OVSDKManager::SendMarkPointEventV3(const std::string& eventName, const std::string& jsonData) {
    try {
        KeltoPentaroChina::Require().OnEventV3(eventName, jsonData);
    } catch (const std::exception& e) {
        engine::Log::Error(engine::Format("[埋点异常] SendMarkPointEventV3 {0}", std::string(e.what())));
    } catch (...) {
        engine::Log::Error("[埋点异常] SendMarkPointEventV3 unknown error");
    }
}

// ---- builders ------------------------------------------------------------------------

void OVSDKManager::SendV3_Tap_reward_video() {
    // In Hell mode no tap event is sent.
    if (MatchGameController::gameType == GameType::HellMode) return;
    BuildAndSend(Tap_reward_video, kInitInfoFailure, [this] {
        return EventJson({F::I("Reward_video_type", Reward_video_type), F::S("Reward_video_explain", Reward_video_explain)});
    });
}

void OVSDKManager::SendV3_Tap_reward_video(int type, const std::string& explain) {
    // Stored before the mode check in the other overload, so in Hell mode the values are still in
    // place for SendV3_Reward_video later.
    Reward_video_type = type;
    Reward_video_explain = explain;
    SendV3_Tap_reward_video();
}

void OVSDKManager::SendV3_Hell_condition(int v) {
    SendCount(Hell_condition, "Hell_condition_enter_or_pass", v, kInitInfoFailure);
}
void OVSDKManager::SendV3_TimeFree_condition(int num) {
    SendCount(TimeFree_condition, "TimeFree_condition_enter_or_pass", num,
              "SendMarkPointEventV3(OVSDKManager.TimeFree_condition ERROR: ");
}
void OVSDKManager::SendV3_Fruit_condition(int num) {
    SendCount(Fruit_condition, "Fruit_condition_enter_or_pass", num,
              "SendMarkPointEventV3(OVSDKManager.Fruit_condition ERROR: ");
}
void OVSDKManager::SendV3_Shoes_condition(int num) {
    SendCount(Shoes_condition, "Shoes_condition_enter_or_pass", num,
              "SendMarkPointEventV3(OVSDKManager.Shoes_condition ERROR: ");
}
void OVSDKManager::SendV3_Rough_condition(int num) {
    SendCount(Rough_condition, "Rough_condition_enter_or_pass", num,
              "SendMarkPointEventV3(OVSDKManager.Rough_condition ERROR: ");
}
// The western-food event carries its value under the lipstick event's key.
void OVSDKManager::SendV3_WFood_condition(int num) {
    SendCount(WFood_condition, "Rough_condition_enter_or_pass", num,
              "SendMarkPointEventV3(OVSDKManager.Rough_condition ERROR: ");
}
void OVSDKManager::SendV3_No_ad_pass(int n) {
    SendCount(No_ad_pass, "No_ad_pass_num", n, "SendMarkPointEventV3(OVSDKManager.No_ad_pass ERROR: ");
}

void OVSDKManager::SendV3_PK_different_robot_condition(int win, int robotType) {
    BuildAndSend(PK_different_robot_condition, "SendMarkPointEventV3(OVSDKManager.PK_different_robot_condition ERROR: ",
                 [&] {
                     // The data is built once and both logged and returned, so the log shows
                     // exactly what is sent.
                     std::string data =
                         EventJson({F::I("PK_different_robot_win", win), F::I("PK_different_robot_type", robotType)});
                     engine::Log::Error("机器人参与情况:" + data);
                     return data;
                 });
}

void OVSDKManager::SendV3_PK_different_prop_choice(int prop1, int prop2) {
    BuildAndSend(PK_different_prop_choice, "SendMarkPointEventV3(OVSDKManager.PK_different_prop_choice ERROR: ", [&] {
        std::string data =
            EventJson({F::I("PK_different_prop_choice_attack", prop1), F::I("PK_different_prop_choice_help", prop2)});
        engine::Log::Error("玩家道具选择:" + data);
        return data;
    });
}

// Sends up to two events for one finished ad: one specific to the mode, if the table has a row for
// it, and then the general one. The argument is 1 when the reward was granted and 0 otherwise, as
// OnOVSDKAdClose passes it.
void OVSDKManager::SendV3_Reward_video(int a) {
    struct ModeEvent {
        GameType mode;
        const char* prefix;
        const char* failure;
    };
    // The order of the rows matters, because the loop stops at the first match. The prefix forms
    // both the event name and its keys: "Hell" gives Hell_reward_video with Hell_reward_video_type
    // and so on.
    static const ModeEvent kModes[] = {
        {GameType::HellMode, "Hell", kInitInfoFailure},
        {GameType::UnlimitedTime, "TimeFree", kInitInfoFailure},
        {GameType::FruitsMode, "Fruit", kInitInfoFailure},
        {GameType::PVPMode, "PK_different", "SendMarkPointEventV3(OVSDKManager.PVP_reward_video ERROR: "},
        {GameType::ShoesMode, "Shoes", "SendMarkPointEventV3(OVSDKManager.Shoes_reward_video ERROR: "},
        {GameType::LipstickMode, "Rough", "SendMarkPointEventV3(OVSDKManager.Rough_reward_video ERROR: "},
        {GameType::WFoodMode, "WFood", "SendMarkPointEventV3(OVSDKManager.Rough_reward_video ERROR: "},
    };
    for (const ModeEvent& m : kModes) {
        // A row matches either the current mode or the advertised one. If they differ, the earlier
        // row wins: with ShoesMode running and FruitsMode advertised, the Fruit event is sent.
        if (m.mode != MatchGameController::gameType && m.mode != AppManager::AdvGameType) continue;
        const std::string p = m.prefix;
        BuildAndSend(p + "_reward_video", m.failure, [&] {
            return EventJson({F::I(p + "_reward_video_type", Reward_video_type),
                              F::S(p + "_reward_video_explain", Reward_video_explain),
                              F::I(p + "_reward_video_isFinish", a)});
        });
        // Without this, two differing modes would produce two mode events for one ad.
        break;
    }
    // The advertised mode is spent with this event (its data does not carry it).
    AppManager::AdvGameType = GameType::None;
    BuildAndSend(Reward_video, kInitInfoFailure, [&] {
        return EventJson({F::I("Reward_video_type", Reward_video_type), F::S("Reward_video_explain", Reward_video_explain),
                          F::I("Reward_video_isFinish", a)});
    });
}

// ---- rewarded-video wrappers ---------------------------------------------------------

bool OVSDKManager::IsRewardAdvLoaded() { return SDKManager::Instance().CurrentVeskSDK().IsRewardAdReady(); }

bool OVSDKManager::IsAdvLoading() { return SDKManager::Instance().CurrentVeskSDK().IsRewardAdLoading(); }

void OVSDKManager::LoadRewardAdV() {
    // Put back to the default before loading starts, so that an old error is dropped and one
    // reported by this load is kept.
    LoadRewardVideo = LOAD_REWARD_VIDEO_ERROR_MESSAGE;
    SDKManager::Instance().CurrentVeskSDK().LoadADV();
}

// Records the ad type before the ad is shown. The result is true in every case and does not tell
// whether an ad appeared.
bool OVSDKManager::ShowRewardAd(QmrAnalytics::eAdvType advType) {
    curAdvType = advType;
    SDKManager::Instance().CurrentVeskSDK().ShowADV();
    return true;
}

// Reading consumes the error. After a load error with code 3 and message "x" the stored text is
// "3,x"; the first call returns it behind the failure label, and the next returns the default
// message.
std::string OVSDKManager::GetLoadRewardVideo() {
    std::string text = LoadRewardVideo == LOAD_REWARD_VIDEO_ERROR_MESSAGE
                           ? std::string(LOAD_REWARD_VIDEO_ERROR_MESSAGE)
                           : engine::Format("视频加载失败:{0}", LoadRewardVideo);
    LoadRewardVideo = LOAD_REWARD_VIDEO_ERROR_MESSAGE;
    return text;
}

std::string OVSDKManager::getPentaroAdvCodeID() {
    KeltoPentaroChina* adapter = KeltoPentaroChina::GetInstance();
    // Without an adapter the id is empty, so callers must be ready for an empty string.
    return adapter ? adapter->PENTARO_REWARDID : std::string();
}

// Falls back to the caller's default when there is no adapter, so a configuration lookup can be
// made before the SDK is set up.
std::string OVSDKManager::GetAbConfig(const std::string& key, const std::string& defaultValue) {
    KeltoPentaroChina* adapter = KeltoPentaroChina::GetInstance();
    if (!adapter) {
        engine::Log::Warning("GetAbConfig " + key + ": no SDK adapter");
        return defaultValue;
    }
    return adapter->GetAbConfig(key, defaultValue);
}

std::string OVSDKManager::Get_ad_position(int adtype) { return SDKBuryingPoint::Placement(adtype).position; }
std::string OVSDKManager::Get_ad_position_type(int adtype) { return SDKBuryingPoint::Placement(adtype).kind; }

// ---- ad callbacks of the direct publisher variant --------------------------------------

void OVSDKManager::OnOVSDKAdLoadError(int errorCode, const std::string& message) {
    // Kept as "code,message" for GetLoadRewardVideo; a later error replaces an earlier one that
    // was not read.
    LoadRewardVideo = engine::Format("{0},{1}", errorCode, message);
}

void OVSDKManager::OnOVSDKAdClose(bool isGetReward, bool isComplete, bool isError) {
    // A granted reward takes precedence over the other two flags, so isError is not looked at in
    // that case.
    if (isGetReward) {
        ADVCallBackEvent::videoActionInvoke();
        SendV3_Reward_video(1);
        return;
    }
    SendV3_Reward_video(0);
    // Without a reward, an error is checked before completion. A video that completed still
    // invokes the normal action although its event was sent with 0; one closed early goes to the
    // not-complete callback.
    if (isError) ADVCallBackEvent::videoActionError();
    else if (isComplete) ADVCallBackEvent::videoActionInvoke();
    else ADVCallBackEvent::videoCloseNotComplete();
}

void OVSDKManager::OnOVSDKVideoError(int code, const std::string& message) {
    std::string tip = engine::Format("视频展示失败{0}，{1}", code, message);
    // The tip is captured by value because the posted function can run after this method has
    // returned.
    engine::Dispatcher::Post([tip] { SDKUi::AddTips(tip); });
}
