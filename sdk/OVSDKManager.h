#pragma once
// The analytics manager's video wrappers (what the facade and the loading overlay ask of
// it) and the direct event path to the adapter's event log.
#include <optional>
#include <string>
#include <vector>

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

    // The rewarded video the player last asked for, as the screens that offer one set it just
    // before asking; never cleared (the explanation is absent until a screen sets it).
    static inline int Reward_video_type = 0;
    static inline std::optional<std::string> Reward_video_explain;
    // The event Tap_reward_video with the two fields above; nothing in a hell-mode match.
    static void SendV3_Tap_reward_video();
    // The event data: a compact JSON object whose texts escape every character outside
    // printable ASCII as \uXXXX (upper-case hexadecimal); an absent text is null.
    struct EventField {
        std::string key;
        std::optional<long long> number;
        std::optional<std::string> text;  // used when number is empty
    };
    static std::string EventJson(const std::vector<EventField>& fields);
};
