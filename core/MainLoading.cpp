/*
 * Keeps one overlay for the whole run and decides from frame to frame what it shows. Callers open
 * and close the panel through a set of keys, and Update does the work that depends on time: it
 * darkens a panel that has stayed up long enough and serves a rewarded-video wait. Such a wait
 * needs both BeginRewardWait and an active panel, and ends with a video or with the exit button.
 * The video services are static links that start out unconnected and return to that state on a
 * runtime reset.
 */
#include "core/MainLoading.h"

#include "core/AssetLoading.h"
#include "core/Links.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "screens/BottomBar.h"

ENGINE_REGISTER_COMPONENT(MainLoading);
ENGINE_REGISTER_COMPONENT(LoadingInfo);
ENGINE_REGISTER_COMPONENT(LoadingNewInfo);

namespace {

std::function<bool()> DefaultRewardAdvLoaded() { return links::Missing<bool()>("MainLoading.isRewardAdvLoaded"); }
std::function<void(int)> DefaultShowADVideoSuccess() {
    return links::Missing<void(int)>("MainLoading.showADVideoSuccess");
}
std::function<void()> DefaultRewardWaitExit() { return links::Missing<void()>("MainLoading.onRewardWaitExit"); }

// The static local registers the hook once, although both static initialisation and Awake come
// through here. A reset builds new defaults instead of reusing the old ones, so each link can log
// its warning again.
void ForgetHooksOnReset() {
    static const bool once = (engine::Runtime::AddResetHook([] {
                                  MainLoading::isRewardAdvLoaded = DefaultRewardAdvLoaded();
                                  MainLoading::showADVideoSuccess = DefaultShowADVideoSuccess();
                                  MainLoading::onRewardWaitExit = DefaultRewardWaitExit();
                              }),
                              true);
    (void)once;
}

void Show(const engine::Ref<engine::SceneObject>& go, bool on) {
    if (go) go->SetActive(on);
}

template <typename T>
void ShowComponent(const engine::Ref<T>& c, bool on) {
    if (c) c->sceneObject()->SetActive(on);
}

}  // namespace

std::function<bool()> MainLoading::isRewardAdvLoaded = DefaultRewardAdvLoaded();
std::function<void(int)> MainLoading::showADVideoSuccess = DefaultShowADVideoSuccess();
std::function<void()> MainLoading::onRewardWaitExit = DefaultRewardWaitExit();
namespace {
[[maybe_unused]] const bool forgetOnReset = (ForgetHooksOnReset(), true);
}  // namespace

void MainLoading::UnconnectedLinks(std::vector<std::string>& out) {
    links::CollectUnconnected(out, isRewardAdvLoaded, showADVideoSuccess, onRewardWaitExit);
}

MainLoading* MainLoading::Instance() { return s_instance.get(); }

void MainLoading::Awake() {
    ForgetHooksOnReset();
    // A second overlay, for example from loading the start scene again, removes its own object and
    // leaves the instance as it is.
    if (s_instance && s_instance.get() != this) {
        engine::Destroy(sceneObject());
        return;
    }
    s_instance = this;
    // The one overlay serves every scene of the run.
    engine::DontDestroyOnLoad(sceneObject());
}

void MainLoading::OnDestroy() {
    // A duplicate destroyed by Awake also ends up here, and it must not clear the reference to the
    // real instance.
    if (s_instance.get() == this) s_instance.Reset();
}

void MainLoading::Start() {
    if (ReconnectBtn) ReconnectBtn->onClick.Add([this] { OnLeftDialogButton(); });
    if (ExitLoadingBtn) ExitLoadingBtn->onClick.Add([this] { OnRightDialogButton(); });
    if (ExitBtn) ExitBtn->onClick.Add([this] { OnExitButton(); });
}

bool MainLoading::IsPanelActive() const { return LoadingPanel && LoadingPanel->activeSelf(); }

bool MainLoading::IsDarkened() const {
    auto* image = LoadingPanel ? LoadingPanel->GetComponent<engine::Image>() : nullptr;
    return IsPanelActive() && image && image->color().a > 0;
}

void MainLoading::SetPanelColor(engine::Color c) {
    if (!LoadingPanel) return;
    if (auto* image = LoadingPanel->GetComponent<engine::Image>()) image->SetColor(c);
}

void MainLoading::SetSpinnerShown(bool shown) {
    ShowComponent(LoadingImg, shown);
    ShowComponent(LoadingTip, shown);
}

void MainLoading::ShowLoading(const std::string& key, const std::string& loadingTip, bool showExitbtn) {
    LoadingKeys.insert(key);
    if (!IsPanelActive()) {
        delay = DELAY_TIME;
        SetPanelColor(hideColor);
        SetSpinnerShown(false);
    }
    Show(LoadingPanel, canShowLoading);
    if (LoadingTip) LoadingTip->SetText(loadingTip);
    isdelayShowExit = showExitbtn;
    loadingTime = loadingStarttime;
}

void MainLoading::HideLoading(const std::string& key) {
    LoadingKeys.erase(key);
    Show(LoadingPanel, !LoadingKeys.empty() && canShowLoading);
}

// Switching off hides the panel but keeps the keys, so switching on again brings it back if a key
// is still held. Update also holds the delay while this is off.
void MainLoading::SetCanShowLoading(bool value) {
    canShowLoading = value;
    Show(LoadingPanel, value && !LoadingKeys.empty());
}

void MainLoading::ShowMask() {
    Show(LoadingPanel, true);
    SetPanelColor(showColor);
}

void MainLoading::HideMask() {
    Show(LoadingPanel, false);
    SetPanelColor(hideColor);
}

void MainLoading::ShowDialogBox(const std::string& title, const std::string& tip, const std::string& leftBtnText,
                                const std::string& rightBtnText, std::function<void()> actionBtn1,
                                std::function<void()> actionBtn2) {
    if (DialogBoxTitle) DialogBoxTitle->SetText(title);
    if (DialogBoxTip) DialogBoxTip->SetText(tip);
    if (LeftBtnText) LeftBtnText->SetText(leftBtnText);
    if (RightBtnText) RightBtnText->SetText(rightBtnText);
    ReconnectBtn_handle = std::move(actionBtn1);
    ExitLoadingBtn_handle = std::move(actionBtn2);
    Show(DialogBox, true);
}

void MainLoading::HideDialogBox() { Show(DialogBox, false); }

// The handle is emptied before the call, so a second press does not run the action again.
void MainLoading::OnLeftDialogButton() {
    auto handle = std::move(ReconnectBtn_handle);
    ReconnectBtn_handle = nullptr;
    if (handle) handle();
    HideDialogBox();
}

// Unlike the left button this leaves the box open, so an action that should close it has to call
// HideDialogBox.
void MainLoading::OnRightDialogButton() {
    auto handle = std::move(ExitLoadingBtn_handle);
    ExitLoadingBtn_handle = nullptr;
    if (handle) handle();
}

// Does not open the panel or restart loadingTime; ShowLoading does both, and Update ignores the
// wait while the panel is inactive.
void MainLoading::BeginRewardWait(int placement) {
    advType = placement;
    isNeedDelayShowExitBtn = true;
}

void MainLoading::OnExitButton() {
    // Releases only the empty key, which the ShowLoading overload without a key uses; the panel
    // stays up if another key holds it.
    HideLoading("");
    loadingTime = loadingStarttime;
    isNeedDelayShowExitBtn = false;
    ShowComponent(ExitBtn, false);
    if (onRewardWaitExit) onRewardWaitExit();
}

void MainLoading::SetRemoteRes(const std::shared_ptr<engine::Font>& font) {
    for (auto* text : {DialogBoxTitle.get(), DialogBoxTip.get(), LoadingTip.get(), LeftBtnText.get(), RightBtnText.get()})
        if (text) text->SetFont(font);
    // The bottom bar's labels take the same font.
    if (Bottonmenu)
        if (auto* bar = Bottonmenu->GetComponentInChildren<BtnSelected>(true)) bar->SetFont(font);
    // The sprite may arrive after this object is gone, so the callback holds a Ref and tests it
    // rather than capturing this.
    engine::Ref<MainLoading> self(this);
    KStore::AssetLoading::LoadAssetAsync<engine::Sprite>(
        "UI/Texture/Match/GiftAndLoading/ms_pic_loading",
        [self](std::shared_ptr<engine::Sprite> sprite) {
            if (self && sprite && self->PauseView) self->PauseView->SetSprite(sprite);
        },
        ".png");
}

void MainLoading::Update() {
    if (delay > 0 && canShowLoading) {
        // Real time: a frozen game clock must not keep the panel transparent for ever.
        delay -= engine::Time::unscaledDeltaTime();
        if (delay <= 0 && IsPanelActive()) {
            SetPanelColor(showColor);
            SetSpinnerShown(true);
            if (isdelayShowExit) ShowComponent(ExitBtn, true);
        }
    }
    bool exitShown = ExitBtn && ExitBtn->sceneObject()->activeSelf();
    // Once the exit button is visible, both the polling for a video and the countdown stop.
    if (IsPanelActive() && isNeedDelayShowExitBtn && !exitShown) {
        if (isRewardAdvLoaded && isRewardAdvLoaded()) {
            // Shown once: the wait is over, so the video is not asked for again next frame.
            isNeedDelayShowExitBtn = false;
            if (showADVideoSuccess) showADVideoSuccess(advType);
            HideLoading("");
        } else {
            // Counts down in real time from the 10 s set by ShowLoading, alongside the 0.5 s
            // delay. With a wait begun at the same time and no video ready, the exit button is up
            // after about 10 s at the latest.
            loadingTime -= engine::Time::unscaledDeltaTime();
            if (loadingTime <= 0) {
                ShowComponent(ExitBtn, true);
                if (LoadingTip) LoadingTip->SetText("广告加载时间过长，请稍后再试");
            }
        }
    }
}

void MainLoading::VisitFields(engine::FieldVisitor& v) {
    v.Field("LoadingPanel", LoadingPanel);
    v.Field("DialogBox", DialogBox);
    v.Field("ReconnectBtn", ReconnectBtn);
    v.Field("ExitLoadingBtn", ExitLoadingBtn);
    v.Field("DialogBoxTitle", DialogBoxTitle);
    v.Field("DialogBoxTip", DialogBoxTip);
    v.Field("LoadingTip", LoadingTip);
    v.Field("LoadingImg", LoadingImg);
    v.Field("LeftBtnText", LeftBtnText);
    v.Field("RightBtnText", RightBtnText);
    v.Field("ExitBtn", ExitBtn);
    v.Field("PauseView", PauseView);
    v.Field("Bottonmenu", Bottonmenu);
}

// ---- loading tips ----------------------------------------------------------------------

void LoadingInfo::Start() {
    if (!mytext) mytext = GetComponent<engine::Text>();
    if (clearBufferBtn)
        clearBufferBtn->onClick.Add([] { engine::Log::Info("<color=green>清理缓存按钮点击</color>"); });
    if (!mytext) return;
    mytext->SetText(info);
    StartRoutine(ChangeTips());
}

// The waits add up: the tip changes 8 s after Start and again at 23 s, when the button appears as
// well. The info field is updated along with the text so that it matches what is shown.
engine::Routine LoadingInfo::ChangeTips() {
    co_await engine::WaitForSeconds(8);
    info = "加载时间过长，可能是网速比较慢";
    if (mytext) mytext->SetText(info);
    co_await engine::WaitForSeconds(15);
    info = "若无法进入游戏，请尝试重启启动";
    if (mytext) mytext->SetText(info);
    if (clearBufferBtn) clearBufferBtn->sceneObject()->SetActive(true);
}

void LoadingInfo::VisitFields(engine::FieldVisitor& v) {
    v.Field("mytext", mytext);
    v.Field("info", info);
    v.Field("clearBufferBtn", clearBufferBtn);
}
