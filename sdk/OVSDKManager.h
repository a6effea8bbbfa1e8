#pragma once
// The analytics manager's video wrappers (what the facade and the loading overlay ask of
// it) and the direct event path to the adapter's event log.
#include <string>

#include "sdk/QmrAnalytics.h"

class OVSDKManager {
public:
    static bool IsRewardAdvLoaded();
    static void ShowRewardAd(QmrAnalytics::eAdvType advType);
    static void LoadRewardAdV();
    // The load-failure text of the last load request.
    static const std::string& GetLoadRewardVideo();
    // The game-entry hook: sends nothing.
    static void SendV3_InitInfo();
    // Hands an event straight to the adapter's event log, on the main thread.
    static void SendEvent(const std::string& eventName, const std::string& jsonData);

    static QmrAnalytics::eAdvType lastAdvType;
};
