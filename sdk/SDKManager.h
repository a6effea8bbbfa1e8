#pragma once
// The one place through which the game reaches the SDK: start-up initialises it here,
// screens ask for rewarded videos here (with a 0.2 s debounce between accepted requests
// and a 3 s debounce between loads while one runs), and a few screens use the thin
// wrappers over the device tools (clipboard, sharing, device id).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/QmrAnalytics.h"

class VeskSDKBase;
namespace engine {
class SceneObject;
class Texture2D;
}  // namespace engine

class SDKManager {
public:
    static SDKManager& Instance();
    // Connects what the framework asks of the SDK (the rewarded-video wait, the device
    // tool, the reachability, the download failure's dialog and quit). The client's
    // composition calls it; the first Instance() repeats it for the SDK's own tests.
    static void Install();

    std::string deviceID;
    std::int64_t adVideoLoadTime = 0;
    std::vector<std::string> needHideObj{"Scene room", "acd (1)", "Objects"};
    std::map<engine::SceneObject*, bool> needHideGo;
    std::int64_t adVideoClickTime = 0;

    static constexpr std::int64_t kClickDebounceTicks = 2'000'000;   // 0.2 s
    static constexpr std::int64_t kLoadDebounceTicks = 30'000'000;   // 3 s

    VeskSDKBase& CurrentVeskSDK();
    // Puts another variant in place of the one in use (a test scripts the SDK's answers so).
    void SetCurrentVeskSDK(std::unique_ptr<VeskSDKBase> sdk);
    static bool IsSDKInitSuccess();

    void Init_Awake();
    void PostInit(const std::string& gameVersion);
    void EnterGame();
    void UIStartUserAfterInit();
    int GetCurrentSDK();

    void ShowADVideo(QmrAnalytics::eAdvType advType, std::function<void()> callback, bool force);
    void ShowADVideoSuccess(QmrAnalytics::eAdvType advType);
    void LoadADVideo();
    void ShowADVideo_SkipIfUseTicket(QmrAnalytics::eAdvType advType, std::function<void()> callback,
                                     std::function<void()> closeCallback);
    void SetMusicActive(bool isOn);
    void HideAllSceneObjects(bool) {}
    void OpenUserFeedback();
    void IOS_ATTRequestTracking() {}
    void KTReview() {}
    void GotoStore() {}
    void SDKOutGame() {}
    static bool IsOppLeisure() { return false; }
    static void JumpOppoLeisureSubject() {}
    static int CurMapID() { return 0; }
    static int CurMapLevelID() { return 0; }
    static int MaxMapID() { return 0; }
    static int MaxMapLevelID() { return 0; }

    void KTSetTextToClipboard(const std::string& str);
    std::string KTGetTextFromClipboard();
    int KTGetClipboardChangeCount();
    void KTGetClipboardPattern(std::function<void(int)> callback);
    void KTShareText(const std::string& title, const std::string& content);
    // The texture as Base64 of PNG, after the same sharing event as KTShareText.
    void KTShareImage(const engine::Texture2D& texture, const std::string& title, const std::string& content);
    std::string KTGetDeviceID();

private:
    std::unique_ptr<VeskSDKBase> _CurrentVeskSDK;
    bool uiStartUserAfterInitDone_ = false;
};
