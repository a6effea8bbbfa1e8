#include "sdk/SDKUi.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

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
    r.dialog = Dialog{title, tip, leftText, rightText, std::move(left), std::move(right)};
    ++r.dialogsShown;
}

void HideDialogBox() { Seen().dialog.reset(); }

void AddTips(const std::string& text) { Seen().tips.push_back(text); }

void AddMessageBox(const std::string& content, std::function<void()> handle, const std::string& confirmText) {
    Seen().messageBoxes.push_back({content, confirmText, std::move(handle)});
}

bool LoadingExists() { return true; }

void ShowLoading(const std::string& tip, bool showExitBtn) {
    Record& r = Seen();
    r.loadingVisible = true;
    r.loadingTip = tip;
    r.spinnerVisible = true;
    r.exitButtonVisible = false;
    (void)showExitBtn;  // the exit button may appear only after the overlay's delay
}

void StartAdWait(int advType) {
    Record& r = Seen();
    r.adWait = true;
    r.adWaitType = advType;
}

bool LoadingPanelVisible() { return Seen().loadingVisible; }

void ShowAdLoadFailure(const std::string& tip) {
    Record& r = Seen();
    r.loadingTip = tip;
    r.spinnerVisible = false;
    r.exitButtonVisible = true;
    r.adWait = false;
}

bool PausePanelOpen() { return false; }

void ShowPausePanelCloseButton() {}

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
