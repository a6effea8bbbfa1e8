#pragma once
// The screens that SDK replies drive, each reached through one function here: the
// loading overlay's dialog box (the SDK modal), its loading panel and ad wait, and the
// toasts and message boxes. The calls go to the UI framework's overlay (MainLoading, when
// the scene has one) and notice queue (MessageManager), and each is also kept in a small
// record of what is on screen, through which tests read it and press the dialog's buttons.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SDKUi {

struct Dialog {
    std::string title;
    std::string tip;
    std::string leftText;
    std::string rightText;
    std::function<void()> left;
    std::function<void()> right;
};

struct Record {
    std::optional<Dialog> dialog;   // the dialog box on screen
    int dialogsShown = 0;
    std::vector<std::string> tips;  // every toast, in order
    struct MessageBox {
        std::string content;
        std::string confirmText;
        std::function<void()> handle;
    };
    std::vector<MessageBox> messageBoxes;  // queued one-button boxes
    bool loadingVisible = false;    // the overlay's loading panel
    std::string loadingTip;
    bool exitButtonVisible = false;
    bool spinnerVisible = true;
    bool adWait = false;            // isNeedDelayShowExitBtn
    int adWaitType = 0;             // the stored placement
};

// MainLoading.ShowDialogBox / HideDialogBox.
void ShowDialogBox(const std::string& title, const std::string& tip, const std::string& leftText,
                   const std::string& rightText, std::function<void()> left, std::function<void()> right);
void HideDialogBox();
// MessageManager.AddTips.
void AddTips(const std::string& text);
// MessageManager.AddMessageBox: a one-button box, shown one at a time in queue order.
void AddMessageBox(const std::string& content, std::function<void()> handle, const std::string& confirmText);
// Whether the loading overlay exists; MainLoading.ShowLoading(tip, showExitBtn).
bool LoadingExists();
void ShowLoading(const std::string& tip, bool showExitBtn);
// The overlay's ad wait: isNeedDelayShowExitBtn on, with the placement.
void StartAdWait(int advType);
// The overlay's panel is visible.
bool LoadingPanelVisible();
// A failed video load while the overlay waits: tip, spinner hidden, exit button shown,
// ad wait stopped.
void ShowAdLoadFailure(const std::string& tip);
// The ad-waiting panel UIPausePanel is open / show its close button.
bool PausePanelOpen();
void ShowPausePanelCloseButton();

// What is on screen (and was), for tests and the debug tools.
Record& Seen();
// Presses a button of the dialog on screen; false when there is none.
bool PressDialogLeft();
bool PressDialogRight();

}  // namespace SDKUi
