/*
 * Connects the game to the channel SDK and the device tool, and runs the rewarded-video cycle.
 * ShowADVideo stores the reward callback, then plays a loaded ad or starts a load behind the
 * loading overlay. Playing switches the music off. The result is only latched in an atomic status;
 * DoUpdate has to be called regularly to take it, restore the music and scene, and run or drop the
 * callback. Clipboard, sharing and device queries are passed on to the device tool.
 */
#include "sdk/SDKManager.h"

#include <cstdio>

#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "core/MainLoading.h"
#include "core/Utf16.h"
#include "core/NativeTool.h"
#include "core/SafeWebRequest.h"
#include "net/HttpService.h"
#include "net/socket/MsgHandler.h"
#include "engine/DateTime.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Base64.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "match/MatchGameController.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKBuryingPoint.h"
#include "sdk/SDKLinks.h"
#include "sdk/SDKUi.h"
#include "sdk/VeskSDKBase.h"

namespace {
std::int64_t NowTicks() { return engine::DateTime::Now().Ticks(); }
// A press this soon after the last one is a repeat. A clock set back (a time-zone or manual
// change) is no repeat: its negative gap would otherwise hold every video button dead until
// the clock caught up again.
bool Within(std::int64_t now, std::int64_t last, std::int64_t window) {
    // With last 1000 and window 500, a press at 1200 is a repeat (gap 200), one at 1500 is not
    // (gap 500), and neither is one at 900 (gap -100).
    const std::int64_t gap = now - last;
    return gap >= 0 && gap < window;
}
}  // namespace

// What the framework asks of the SDK: the overlay's rewarded-video wait, the phone's
// device tool (vibration, the notch queries, the tool class by method name), the network
// reachability, and the download failure's dialog and quit (the SDK wrapper's modal and
// ExitGame).
void SDKManager::Install() {
    // The hooks look up their singletons when they run instead of capturing them, so they keep
    // working after a reset has replaced an instance.
    MainLoading::isRewardAdvLoaded = [] { return OVSDKManager::Instance().IsRewardAdvLoaded(); };
    MainLoading::showADVideoSuccess = [](int advType) {
        SDKManager::Instance().ShowADVideoSuccess(static_cast<QmrAnalytics::eAdvType>(advType));
    };
    MainLoading::onRewardWaitExit = [] { SDKLinks::Get().resetResultButtons(); };
    KStore::NativeTool::SetHooks({
        [](int ms) { KTToolPlatform::Instance().KTVibration(ms); },
        [] { KTToolPlatform::Instance().KTHasNotch(); },
        [](const std::string& method) { KTToolPlatform::CallToolUtils(method); },
        [] { KTToolPlatform::Instance().KTGetNotchScale(); },
    });
    // The reachability the transport watches (event 101): the device's network state.
    HttpService::Instance().SetReachabilityProbe([] { return KTToolPlatform::Instance().KTGetNetworkState() != 0; });
    // The two probes differ in type: the HTTP one reduces the state to reachable or not, with 0 as
    // unreachable, while this one passes the state number on.
    MsgHandler::Instance().SetReachabilityProbe([] { return KTToolPlatform::Instance().KTGetNetworkState(); });
    KStore::SafeWebRequestManager::SetDialog([](const std::string& title, const std::string& text,
                                                const std::string& confirm, const std::string& cancel,
                                                std::function<void(bool)> answer) {
        SDKManager::Instance().CurrentVeskSDK().ShowModal(title, text, confirm, cancel, std::move(answer));
    });
    KStore::SafeWebRequestManager::SetQuit([] { SDKManager::Instance().CurrentVeskSDK().ExitGame(); });
}

SDKManager& SDKManager::Instance() {
    static SDKManager* instance = nullptr;
    // The comma expression exists to run the registration once, as the initialiser of a static.
    // The instance is a plain pointer so that the hook can delete it and the next call can build a
    // fresh one.
    static const bool hooked = (engine::Runtime::AddResetHook([] {
                                    delete instance;
                                    instance = nullptr;
                                }),
                                true);
    (void)hooked;
    if (!instance) {
        // Set before Install() runs, so a call back into Instance() from there finds this object
        // instead of building a second one. After a reset, the next call installs the hooks again.
        instance = new SDKManager();
        Install();
    }
    return *instance;
}

// Creates the default wrapper on first use, so the result is always a live object unless its
// construction throws.
VeskSDKBase& SDKManager::CurrentVeskSDK() {
    if (!_CurrentVeskSDK) _CurrentVeskSDK = std::make_unique<VeskNewPentaroSDK>();
    return *_CurrentVeskSDK;
}

// Destroys the wrapper used until now, so references obtained earlier from CurrentVeskSDK() must
// not be kept across this call.
void SDKManager::SetCurrentVeskSDK(std::unique_ptr<VeskSDKBase> sdk) { _CurrentVeskSDK = std::move(sdk); }

bool SDKManager::IsSDKInitSuccess() {
    SDKManager& m = Instance();
    // Tests the pointer directly instead of calling CurrentVeskSDK(), so merely asking does not
    // create a wrapper.
    return m._CurrentVeskSDK && m._CurrentVeskSDK->IsSdkInitialized();
}

void SDKManager::Init_Awake() { CurrentVeskSDK().Init(); }

void SDKManager::PostInit(const std::string&) { CurrentVeskSDK().PostInit(); }

void SDKManager::EnterGame() { OVSDKManager::Instance().SendV3_InitInfo(); }

void SDKManager::UIStartUserAfterInit() {
    // Runs once per manager instance; later calls do nothing. When currentSDK() is not 1, the
    // request is only noted on the wrapper.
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
    // A forced call skips the repeat check because its caller has already made it and recorded the
    // press.
    if (!force) {
        std::int64_t now = NowTicks();
        if (Within(now, adVideoClickTime, kClickDebounceTicks)) return;
        adVideoClickTime = now;
    }
    if (callback) ADVCallBackEvent::videoCallBack = callback;
    // A loaded ad plays at once. Otherwise the overlay covers the wait, and the hooks set in
    // Install() let it ask whether the ad has arrived and then start it.
    if (OVSDKManager::Instance().IsRewardAdvLoaded()) {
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
    // Must be read before the music is switched off below, or the remembered setting would always
    // be off.
    channel.lastOpenMusic = links.musicIsOn();
    channel.isLastMusic = true;
    links.setMusicIsOn(false);
    SetMusicActive(false);
    OVSDKManager::Instance().ShowRewardAd(advType);
}

void SDKManager::LoadADVideo() {
    if (OVSDKManager::Instance().IsRewardAdvLoaded()) return;
    std::int64_t now = NowTicks();
    // Both conditions are needed to skip: a load that is still running after the window has passed
    // is requested again, so a stuck one does not block later loads.
    if (CurrentVeskSDK().IsRewardAdLoading() && Within(now, adVideoLoadTime, kLoadDebounceTicks)) return;
    adVideoLoadTime = now;
    OVSDKManager::Instance().LoadRewardAdV();
}

void SDKManager::ShowADVideo_SkipIfUseTicket(QmrAnalytics::eAdvType advType, std::function<void()> callback,
                                             std::function<void()>) {
    std::int64_t now = NowTicks();
    if (Within(now, adVideoClickTime, kClickDebounceTicks)) return;
    adVideoClickTime = now;
    // The press time was stored just above, so without the force flag ShowADVideo would see a gap
    // near zero and drop this very press as a repeat.
    ShowADVideo(advType, std::move(callback), true);
}

void SDKManager::SetMusicActive(bool isOn) { SDKLinks::Get().writeMusicFlag(isOn); }

void SDKManager::OpenUserFeedback() {
    // The adapter may not exist yet; the request is then logged and dropped.
    if (KeltoPentaroChina* a = KeltoPentaroChina::GetInstance())
        a->OpenUserFeedback();
    else
        engine::Log::Warning("OpenUserFeedback: no SDK adapter");
}

void SDKManager::KTSetTextToClipboard(const std::string& str) { KTToolPlatform::Instance().KTSetTextToClipboard(str); }

std::string SDKManager::KTGetTextFromClipboard() { return KTToolPlatform::Instance().KTGetTextFromClipboard(); }

int SDKManager::KTGetClipboardChangeCount() { return KTToolPlatform::Instance().KTGetClipboardChangeCount(); }

void SDKManager::KTGetClipboardPattern(std::function<void(int)> callback) {
    KTToolPlatform::Instance().KTGetClipboardPattern(std::move(callback));
}

namespace {
// Both share calls send this event before they open the share, so it counts attempts, not
// completed shares.
void SendShareEvent(const std::string& title, const std::string& content) {
    SDKBuryingPoint::Send_gt_join_system(400, title, 0, content, "分享", "", "",
                                         static_cast<int>(SDKBuryingPoint::BuryingPointScenceID::Activity));
}
}  // namespace

void SDKManager::KTShareText(const std::string& title, const std::string& content) {
    // Empty text leaves before the event, so nothing is counted. The image share has no such check
    // and goes ahead with empty content.
    if (content.empty()) return;
    SendShareEvent(title, content);
    KTToolPlatform::Instance().KTShareText(title, content);
}

void SDKManager::KTShareImage(const engine::Texture2D& texture, const std::string& title, const std::string& content) {
    // The device call takes text, so the PNG bytes are encoded. Base64 turns 3 bytes into 4
    // characters: a 300 KB image becomes about 400 KB of text.
    const std::string base64 = engine::Base64::Encode(texture.EncodeToPng());
    SendShareEvent(title, content);
    KTToolPlatform::Instance().KTShareImage(base64, title, content);
}

std::string SDKManager::KTGetDeviceID() {
    // Only a non-empty id is kept; after an empty answer the next call asks the device again.
    if (deviceID.empty()) deviceID = KTToolPlatform::Instance().KTGetDeviceID();
    return deviceID;
}

// ---- the result latch ----------------------------------------------------------------

std::function<void()> ADVCallBackEvent::videoCallBack;
// A single slot, not a queue: a result stored before DoUpdate has taken the previous one replaces
// it.
std::atomic<int> ADVCallBackEvent::callBackStatus{0};

namespace {
// Registers the hook during static initialisation. Clearing both the callback and the status keeps
// a video from before a reset from paying out after it.
[[maybe_unused]] const bool resetLatch = (engine::Runtime::AddResetHook([] {
                                              ADVCallBackEvent::videoCallBack = nullptr;
                                              ADVCallBackEvent::DropLatched();
                                          }),
                                          true);
}  // namespace

// The three setters only store a number, so they can be called from another thread; the callback
// and the screen work wait for DoUpdate.
void ADVCallBackEvent::videoActionInvoke() { callBackStatus.store(static_cast<int>(CallBackStatus::Success)); }
void ADVCallBackEvent::videoCloseNotComplete() { callBackStatus.store(static_cast<int>(CallBackStatus::NotComplete)); }
void ADVCallBackEvent::videoActionError() { callBackStatus.store(static_cast<int>(CallBackStatus::Error)); }
void ADVCallBackEvent::DropLatched() { callBackStatus.store(static_cast<int>(CallBackStatus::None)); }
// Looks at the status without taking it, unlike DoUpdate.
ADVCallBackEvent::CallBackStatus ADVCallBackEvent::Latched() {
    return static_cast<CallBackStatus>(callBackStatus.load());
}

void ADVCallBackEvent::ShowMessage(const std::string& msg) { SDKUi::AddTips(msg); }

void ADVCallBackEvent::clearVideoCallBack() {
    videoCallBack = nullptr;
    // Asks first whether the channel object exists, so that clearing does not create it.
    if (DOVODAZIZuvurod::HasInstance()) DOVODAZIZuvurod::Instance().showADVAction = nullptr;
}

void ADVCallBackEvent::DoUpdate() {
    // Takes and clears the status in one atomic step. With a separate read and write, a result
    // stored between the two would be lost.
    auto status = static_cast<CallBackStatus>(callBackStatus.exchange(static_cast<int>(CallBackStatus::None)));
    if (status == CallBackStatus::None) return;
    SDKManager& sdk = SDKManager::Instance();
    // The common ending of a video without reward. Dropping the callback matters: otherwise a
    // later success could run the reward of this one.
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
                    // The callback is moved out and the slot cleared before it runs, because it
                    // may start another video and store a new callback there. Clearing afterwards
                    // would erase that one.
                    auto action = std::move(videoCallBack);
                    videoCallBack = nullptr;
                    action();
                    // Sent only after the reward callback has returned; if that throws, listeners
                    // are not told and the next load below is skipped too.
                    KStore::EventManager::Instance().NotifyEvent(EventDefine::OnADVFinish, KStore::ObjectArray{});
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
        // A failing callback ends here and does not reach the caller of DoUpdate. The status is
        // already cleared, so the reward is not tried again.
        engine::Log::Error(std::string("ADVCallBackEvent: ") + e.what());
    } catch (...) {
        engine::Log::Error("ADVCallBackEvent: the video handler failed");
    }
}

// Acts at once instead of going through the latch. The callback is dropped before the new load
// starts, so the freshly loaded ad does not inherit the old reward.
void ADVCallBackEvent::ShowADVideoFailed(bool showTips) {
    SDKManager& sdk = SDKManager::Instance();
    sdk.SetMusicActive(true);
    sdk.HideAllSceneObjects(false);
    if (showTips) ShowMessage(OVSDKManager::Instance().GetLoadRewardVideo());
    clearVideoCallBack();
    sdk.LoadADVideo();
}

// The same recovery as ShowADVideoFailed, but with a fixed text that is always shown.
void ADVCallBackEvent::StartShowCheckError() {
    SDKManager& sdk = SDKManager::Instance();
    sdk.SetMusicActive(true);
    sdk.HideAllSceneObjects(false);
    ShowMessage("上次播放异常，重新加载视频，请稍后！");
    clearVideoCallBack();
    sdk.LoadADVideo();
}
