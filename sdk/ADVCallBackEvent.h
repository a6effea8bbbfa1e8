#pragma once
// The rewarded-video result latch: an outcome reported from any thread is acted on once,
// in the next frame, on the main thread. The latch itself is atomic; the reward action is
// touched on the main thread only.
#include <atomic>
#include <functional>
#include <string>

class ADVCallBackEvent {
public:
    enum class CallBackStatus : int { None = 0, Success = 1, NotComplete = 2, Error = 3 };

    // Main thread.
    static std::function<void()> videoCallBack;

    // Any thread.
    static void videoActionInvoke();
    static void videoCloseNotComplete();
    static void videoActionError();
    static CallBackStatus Latched();
    static void DropLatched();

    // Main thread, first in every frame.
    static void DoUpdate();
    static void SetVideoCallBack(std::function<void()> ac) { videoCallBack = std::move(ac); }
    static void ShowMessage(const std::string& msg);
    static void clearVideoCallBack();
    static void ShowADVideoFailed(bool showTips);
    static void StartShowCheckError();

private:
    static std::atomic<int> callBackStatus;
};
