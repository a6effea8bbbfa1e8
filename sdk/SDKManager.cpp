#include "sdk/SDKManager.h"

#include <cstdio>

#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "core/MainLoading.h"
#include "core/Utf16.h"
#include "core/NativeTool.h"
#include "net/HttpService.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/MatchGameController.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKUi.h"
#include "sdk/VeskSDKBase.h"

namespace {
std::int64_t NowTicks() { return engine::DateTime::Now().Ticks(); }

// What the framework asks of the SDK: the overlay's rewarded-video wait, the phone's
// device tool (vibration, the notch queries, the tool class by method name) and the
// network reachability.
void ConnectFramework() {
    MainLoading::isRewardAdvLoaded = [] { return OVSDKManager::IsRewardAdvLoaded(); };
    MainLoading::showADVideoSuccess = [](int advType) {
        SDKManager::Instance().ShowADVideoSuccess(static_cast<QmrAnalytics::eAdvType>(advType));
    };
    MainLoading::onRewardWaitExit = [] { SDKLinks::Get().resetResultButtons(); };
    KStore::NativeTool::SetHooks({
        [](int ms) { KTToolPlatform::Instance().KTVibration(ms); },
        [] { KTToolPlatform::Instance().KTHasNotch(); },
        [](const std::string& method) { KTToolPlatform::CallToolUtils(method); },
    });
    // The reachability the transport watches (event 101): the device's network state.
    HttpService::Instance().SetReachabilityProbe([] { return KTToolPlatform::Instance().KTGetNetworkState() != 0; });
}
}  // namespace

SDKManager& SDKManager::Instance() {
    static SDKManager* instance = nullptr;
    static const bool hooked = (engine::Runtime::AddResetHook([] {
                                    delete instance;
                                    instance = nullptr;
                                }),
                                true);
    (void)hooked;
    if (!instance) {
        instance = new SDKManager();
        ConnectFramework();
    }
    return *instance;
}

VeskSDKBase& SDKManager::CurrentVeskSDK() {
    if (!_CurrentVeskSDK) _CurrentVeskSDK = std::make_unique<VeskNewPentaroSDK>();
    return *_CurrentVeskSDK;
}

bool SDKManager::IsSDKInitSuccess() {
    SDKManager& m = Instance();
    return m._CurrentVeskSDK && m._CurrentVeskSDK->IsSdkInitialized();
}

void SDKManager::Init_Awake() { CurrentVeskSDK().Init(); }

void SDKManager::PostInit(const std::string&) { CurrentVeskSDK().PostInit(); }

void SDKManager::EnterGame() { OVSDKManager::SendV3_InitInfo(); }

void SDKManager::UIStartUserAfterInit() {
    if (uiStartUserAfterInitDone_) return;
    uiStartUserAfterInitDone_ = true;
    if (CurrentVeskSDK().currentSDK() == 1)
        CurrentVeskSDK().UIStartUserAfterInit();
    else
        CurrentVeskSDK().IsUIStartUserAfterInit = true;
}

int SDKManager::GetCurrentSDK() { return CurrentVeskSDK().currentSDK(); }

void SDKManager::ShowADVideo(QmrAnalytics::eAdvType advType, std::function<void()> callback, bool force) {
    DOVODAZIZuvurod::Instance().showADVAction = callback;
    if (SDKUi::LoadingExists()) SDKUi::StartAdWait(static_cast<int>(advType));
    if (!force) {
        std::int64_t now = NowTicks();
        if (now - adVideoClickTime < kClickDebounceTicks) return;
        adVideoClickTime = now;
    }
    if (callback) ADVCallBackEvent::videoCallBack = callback;
    if (OVSDKManager::IsRewardAdvLoaded()) {
        ShowADVideoSuccess(advType);
        return;
    }
    LoadADVideo();
    engine::Log::Info("打开mainloading");
    SDKUi::ShowLoading("", false);
}

void SDKManager::ShowADVideoSuccess(QmrAnalytics::eAdvType advType) {
    DOVODAZIZuvurod& channel = DOVODAZIZuvurod::Instance();
    SDKLinks& links = SDKLinks::Get();
    channel.lastOpenMusic = links.musicIsOn();
    channel.isLastMusic = true;
    links.setMusicIsOn(false);
    SetMusicActive(false);
    OVSDKManager::ShowRewardAd(advType);
}

void SDKManager::LoadADVideo() {
    if (OVSDKManager::IsRewardAdvLoaded()) return;
    std::int64_t now = NowTicks();
    if (CurrentVeskSDK().IsRewardAdLoading() && now - adVideoLoadTime < kLoadDebounceTicks) return;
    adVideoLoadTime = now;
    OVSDKManager::LoadRewardAdV();
}

void SDKManager::ShowADVideo_SkipIfUseTicket(QmrAnalytics::eAdvType advType, std::function<void()> callback,
                                             std::function<void()>) {
    std::int64_t now = NowTicks();
    if (now - adVideoClickTime < kClickDebounceTicks) return;
    adVideoClickTime = now;
    ShowADVideo(advType, std::move(callback), true);
}

void SDKManager::SetMusicActive(bool isOn) { SDKLinks::Get().writeMusicFlag(isOn); }

void SDKManager::OpenUserFeedback() {
    if (KeltoPentaroChina* a = KeltoPentaroChina::GetInstance())
        a->OpenUserFeedback();
    else
        engine::Log::Warning("OpenUserFeedback: no SDK adapter");
}

void SDKManager::KTSetTextToClipboard(const std::string& str) { KTToolPlatform::Instance().KTSetTextToClipboard(str); }

std::string SDKManager::KTGetTextFromClipboard() { return KTToolPlatform::Instance().KTGetTextFromClipboard(); }

void SDKManager::KTShareText(const std::string& title, const std::string& content) {
    if (content.empty()) return;
    engine::OrderedJson e;
    e["system_id"] = 400;
    e["system_name"] = title;
    e["accessory_id"] = 0;
    e["accessory_name"] = content;
    e["result1"] = "分享";
    e["result2"] = "";
    e["result3"] = "";
    e["scene_id"] = 200;
    OVSDKManager::SendEvent("gt_join_system", engine::JsonText::Write(e));
    KTToolPlatform::Instance().KTShareText(title, content);
}

std::string SDKManager::KTGetDeviceID() {
    if (deviceID.empty()) deviceID = KTToolPlatform::Instance().KTGetDeviceID();
    return deviceID;
}

// ---- the analytics manager's video wrappers --------------------------------------------

QmrAnalytics::eAdvType OVSDKManager::lastAdvType = QmrAnalytics::eAdvType::None;

namespace {
std::string& loadFailureText() {
    static std::string text = "视频加载失败，请检查网络后重试";
    return text;
}
}  // namespace

bool OVSDKManager::IsRewardAdvLoaded() { return SDKManager::Instance().CurrentVeskSDK().IsRewardAdReady(); }

void OVSDKManager::ShowRewardAd(QmrAnalytics::eAdvType advType) {
    lastAdvType = advType;
    SDKManager::Instance().CurrentVeskSDK().ShowADV();
}

void OVSDKManager::LoadRewardAdV() {
    loadFailureText() = "视频加载失败，请检查网络后重试";
    SDKManager::Instance().CurrentVeskSDK().LoadADV();
}

const std::string& OVSDKManager::GetLoadRewardVideo() { return loadFailureText(); }

void OVSDKManager::SendV3_InitInfo() {}

void OVSDKManager::SendEvent(const std::string& eventName, const std::string& jsonData) {
    if (KeltoPentaroChina* a = KeltoPentaroChina::GetInstance())
        a->OnEventV3(eventName, jsonData);
    else
        engine::Log::Warning("OnEventV3 " + eventName + ": no SDK adapter");
}

namespace {
[[maybe_unused]] const bool resetVideoFields = (engine::Runtime::AddResetHook([] {
                                                    OVSDKManager::Reward_video_type = 0;
                                                    OVSDKManager::Reward_video_explain.reset();
                                                }),
                                                true);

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
}  // namespace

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

void OVSDKManager::SendV3_Tap_reward_video() {
    if (MatchGameController::gameType == GameType::HellMode) return;
    SendEvent("Tap_reward_video", EventJson({{"Reward_video_type", Reward_video_type, std::nullopt},
                                             {"Reward_video_explain", std::nullopt, Reward_video_explain}}));
}

// ---- the result latch ----------------------------------------------------------------

std::function<void()> ADVCallBackEvent::videoCallBack;
std::atomic<int> ADVCallBackEvent::callBackStatus{0};

namespace {
[[maybe_unused]] const bool resetLatch = (engine::Runtime::AddResetHook([] {
                                              ADVCallBackEvent::videoCallBack = nullptr;
                                              ADVCallBackEvent::DropLatched();
                                          }),
                                          true);
}  // namespace

void ADVCallBackEvent::videoActionInvoke() { callBackStatus.store(static_cast<int>(CallBackStatus::Success)); }
void ADVCallBackEvent::videoCloseNotComplete() { callBackStatus.store(static_cast<int>(CallBackStatus::NotComplete)); }
void ADVCallBackEvent::videoActionError() { callBackStatus.store(static_cast<int>(CallBackStatus::Error)); }
void ADVCallBackEvent::DropLatched() { callBackStatus.store(static_cast<int>(CallBackStatus::None)); }
ADVCallBackEvent::CallBackStatus ADVCallBackEvent::Latched() {
    return static_cast<CallBackStatus>(callBackStatus.load());
}

void ADVCallBackEvent::ShowMessage(const std::string& msg) { SDKUi::AddTips(msg); }

void ADVCallBackEvent::clearVideoCallBack() {
    videoCallBack = nullptr;
    if (DOVODAZIZuvurod::HasInstance()) DOVODAZIZuvurod::Instance().showADVAction = nullptr;
}

void ADVCallBackEvent::DoUpdate() {
    auto status = static_cast<CallBackStatus>(callBackStatus.exchange(static_cast<int>(CallBackStatus::None)));
    if (status == CallBackStatus::None) return;
    SDKManager& sdk = SDKManager::Instance();
    auto notRewarded = [&](const char* tip) {
        sdk.SetMusicActive(true);
        sdk.HideAllSceneObjects(false);
        ShowMessage(tip);
        SDKLinks::Get().resetResultButtons();
        clearVideoCallBack();
    };
    try {
        switch (status) {
            case CallBackStatus::Success:
                engine::Log::Info("视频回调：videoActionInvoke() !");
                sdk.SetMusicActive(true);
                sdk.HideAllSceneObjects(false);
                if (videoCallBack) {
                    auto action = std::move(videoCallBack);
                    videoCallBack = nullptr;
                    action();
                    KStore::EventManager::Instance().NotifyEvent(EventDefine::OnADVFinish);
                } else {
                    engine::Log::Error("视频回调：videoActionInvoke() why videoCallBack is null!!!");
                }
                sdk.LoadADVideo();
                break;
            case CallBackStatus::NotComplete: notRewarded("跳过视频，没有奖励！"); break;
            case CallBackStatus::Error:
                notRewarded("视频播放失败！");
                sdk.LoadADVideo();
                break;
            case CallBackStatus::None: break;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("ADVCallBackEvent: ") + e.what());
    } catch (...) {
        engine::Log::Error("ADVCallBackEvent: the video handler failed");
    }
}

void ADVCallBackEvent::ShowADVideoFailed(bool showTips) {
    SDKManager& sdk = SDKManager::Instance();
    sdk.SetMusicActive(true);
    sdk.HideAllSceneObjects(false);
    if (showTips) ShowMessage(OVSDKManager::GetLoadRewardVideo());
    clearVideoCallBack();
    sdk.LoadADVideo();
}

void ADVCallBackEvent::StartShowCheckError() {
    SDKManager& sdk = SDKManager::Instance();
    sdk.SetMusicActive(true);
    sdk.HideAllSceneObjects(false);
    ShowMessage("上次播放异常，重新加载视频，请稍后！");
    clearVideoCallBack();
    sdk.LoadADVideo();
}
