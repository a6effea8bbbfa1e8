#include "sdk/SDKUi.h"

#include "core/MainLoading.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "sdk/AdScreens.h"
#include "ui/MessageManager.h"

namespace SDKUi {

Record& Seen() {
    static Record r;
    static const bool hooked = (engine::Runtime::AddResetHook([] { r = Record{}; }), true);
    (void)hooked;
    return r;
}

void ShowDialogBox(const std::string& title, const std::string& tip, const std::string& leftText,
                   const std::string& rightText, std::function<void()> left, std::function<void()> right) {
    Record& r = Seen();
    r.dialog = Dialog{title, tip, leftText, rightText, left, right};
    ++r.dialogsShown;
    if (MainLoading* overlay = MainLoading::Instance())
        overlay->ShowDialogBox(title, tip, leftText, rightText, std::move(left), std::move(right));
}

void HideDialogBox() {
    Seen().dialog.reset();
    if (MainLoading* overlay = MainLoading::Instance()) overlay->HideDialogBox();
}

void AddTips(const std::string& text) {
    Seen().tips.push_back(text);
    if (MessageManager* notices = MessageManager::Instance()) notices->AddTips(text);
}

void AddMessageBox(const std::string& content, std::function<void()> handle, const std::string& confirmText) {
    Seen().messageBoxes.push_back({content, confirmText, handle});
    if (MessageManager* notices = MessageManager::Instance())
        notices->AddMessageBox(content, std::move(handle), confirmText, false);
}

// The record stands in for the overlay where the scene has none (tests, tools).
bool LoadingExists() { return true; }

void ShowLoading(const std::string& tip, bool showExitBtn) {
    Record& r = Seen();
    r.loadingVisible = true;
    r.loadingTip = tip;
    r.spinnerVisible = true;
    r.exitButtonVisible = false;
    if (MainLoading* overlay = MainLoading::Instance()) overlay->ShowLoading(tip, showExitBtn);
}

void StartAdWait(int advType) {
    Record& r = Seen();
    r.adWait = true;
    r.adWaitType = advType;
    if (MainLoading* overlay = MainLoading::Instance()) overlay->BeginRewardWait(advType);
}

bool LoadingPanelVisible() {
    if (MainLoading* overlay = MainLoading::Instance()) return overlay->IsPanelActive();
    return Seen().loadingVisible;
}

void ShowAdLoadFailure(const std::string& tip) {
    Record& r = Seen();
    r.loadingTip = tip;
    r.spinnerVisible = false;
    r.exitButtonVisible = true;
    r.adWait = false;
    if (MainLoading* overlay = MainLoading::Instance()) {
        if (overlay->LoadingTip) overlay->LoadingTip->SetText(tip);
        if (overlay->LoadingImg) overlay->LoadingImg->sceneObject()->SetActive(false);
        if (overlay->ExitBtn) overlay->ExitBtn->sceneObject()->SetActive(true);
        overlay->isNeedDelayShowExitBtn = false;
    }
}

bool PausePanelOpen() { return UIPausePanel::Instance() != nullptr; }

void ShowPausePanelCloseButton() {
    if (UIPausePanel* panel = UIPausePanel::Instance()) panel->ShowCloseButton();
}

namespace {
bool Press(bool left) {
    Record& r = Seen();
    if (!r.dialog) return false;
    auto action = left ? r.dialog->left : r.dialog->right;
    if (action) action();
    return true;
}
}  // namespace

bool PressDialogLeft() { return Press(true); }
bool PressDialogRight() { return Press(false); }

}  // namespace SDKUi
