#pragma once
// The global loading overlay: a keyed loading panel (input blocked at once, darkened with a
// spinner and a tip after 0.5 s of real time, up while any key holds it), a plain mask, a
// two-button dialog box, the pause picture, and the rewarded-video wait with its exit
// button. One component in the start scene; the first one created is the instance.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Button;
class Font;
class Image;
class Text;
}  // namespace engine

class MainLoading : public engine::Behaviour {
public:
    static constexpr float DELAY_TIME = 0.5f;
    static constexpr float loadingStarttime = 10.0f;

    engine::Ref<engine::SceneObject> LoadingPanel;
    engine::Ref<engine::SceneObject> DialogBox;
    engine::Ref<engine::Button> ReconnectBtn;
    engine::Ref<engine::Button> ExitLoadingBtn;
    engine::Ref<engine::Text> DialogBoxTitle;
    engine::Ref<engine::Text> DialogBoxTip;
    engine::Ref<engine::Text> LoadingTip;
    engine::Ref<engine::Image> LoadingImg;
    engine::Ref<engine::Text> LeftBtnText;
    engine::Ref<engine::Text> RightBtnText;
    std::function<void()> ReconnectBtn_handle;
    std::function<void()> ExitLoadingBtn_handle;
    engine::Ref<engine::Button> ExitBtn;
    engine::Ref<engine::Image> PauseView;
    engine::Ref<engine::SceneObject> Bottonmenu;

    engine::Color hideColor{0, 0, 0, 0};
    engine::Color showColor{0, 0, 0, 0.78431374f};
    float delay = 0;
    float loadingTime = loadingStarttime;
    bool isNeedDelayShowExitBtn = false;
    bool isdelayShowExit = false;
    int advType = 0;
    std::set<std::string> LoadingKeys;
    bool canShowLoading = true;

    // The SDK services the rewarded-video wait uses (connected by the SDK's install):
    // whether a video is ready, and showing it for a placement. Unconnected, each logs once
    // and no video is ready, so the wait ends at its exit button.
    static std::function<bool()> isRewardAdvLoaded;
    static std::function<void(int advType)> showADVideoSuccess;
    // Run when the player gives up a rewarded-video wait (the result screens re-enable
    // their reward buttons).
    static std::function<void()> onRewardWaitExit;
    // The names of those still at their unconnected default.
    static void UnconnectedLinks(std::vector<std::string>& out);

    static MainLoading* Instance();

    void ShowLoading(const std::string& key, const std::string& loadingTip, bool showExitbtn);
    void ShowLoading(const std::string& loadingTip, bool showExitbtn) { ShowLoading("", loadingTip, showExitbtn); }
    void HideLoading(const std::string& key);
    void SetCanShowLoading(bool value);
    void ShowMask();
    void HideMask();
    void ShowDialogBox(const std::string& title, const std::string& tip, const std::string& leftBtnText,
                       const std::string& rightBtnText, std::function<void()> actionBtn1,
                       std::function<void()> actionBtn2);
    void HideDialogBox();
    void SetRemoteRes(const std::shared_ptr<engine::Font>& font);
    // Starts a rewarded-video wait for the placement (the SDK layer calls it).
    void BeginRewardWait(int placement);

    bool IsPanelActive() const;
    bool IsDarkened() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnLeftDialogButton();
    void OnRightDialogButton();
    void OnExitButton();
    void SetPanelColor(engine::Color c);
    void SetSpinnerShown(bool shown);

    static inline engine::Ref<MainLoading> s_instance;
};

// A loading screen's tip that changes when loading takes long: after 8 s and 15 s more of
// game time. The two classes behave the same.
class LoadingInfo : public engine::Behaviour {
public:
    engine::Ref<engine::Text> mytext;
    std::string info = "首次进入游戏需要较长时间加载，请耐心等待";
    engine::Ref<engine::Button> clearBufferBtn;
    bool succed = true;

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine ChangeTips();
};

class LoadingNewInfo : public LoadingInfo {};
