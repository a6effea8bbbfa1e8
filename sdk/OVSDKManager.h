#pragma once
// The game's analytics sender: one builder per game event turns a few numbers and texts into
// the event's data and hands name and data straight to the adapter's event log, on the main
// thread. A build that fails sends the event with empty data; a failing event log is caught
// and logged, so neither reaches the caller. The same class holds the rewarded-video
// wrappers the facade uses, the last load failure shown to the player, and the ad-callback
// handlers of the direct publisher variant.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "sdk/QmrAnalytics.h"

class OVSDKManager : public KStore::Singleton<OVSDKManager> {
public:
    static constexpr const char* LOAD_REWARD_VIDEO_ERROR_MESSAGE = "视频加载失败，请检查网络后重试";

    // Event names (each holds its own name).
    static constexpr const char* Reward_video = "Reward_video";
    static constexpr const char* Tap_reward_video = "Tap_reward_video";
    static constexpr const char* Hell_reward_video = "Hell_reward_video";
    static constexpr const char* Hell_condition = "Hell_condition";
    static constexpr const char* No_ad_pass = "No_ad_pass";
    static constexpr const char* TimeFree_reward_video = "TimeFree_reward_video";
    static constexpr const char* TimeFree_condition = "TimeFree_condition";
    static constexpr const char* Fruit_reward_video = "Fruit_reward_video";
    static constexpr const char* Fruit_condition = "Fruit_condition";
    static constexpr const char* PK_different_robot_condition = "PK_different_robot_condition";
    static constexpr const char* PK_different_prop_choice = "PK_different_prop_choice";
    static constexpr const char* PK_different_reward_video = "PK_different_reward_video";
    static constexpr const char* Shoes_reward_video = "Shoes_reward_video";
    static constexpr const char* Shoes_condition = "Shoes_condition";
    static constexpr const char* Rough_reward_video = "Rough_reward_video";
    static constexpr const char* Rough_condition = "Rough_condition";
    static constexpr const char* WFood_reward_video = "WFood_reward_video";
    static constexpr const char* WFood_condition = "WFood_condition";
    static constexpr const char* gt_ad_request = "gt_ad_request";
    static constexpr const char* gt_ad_send = "gt_ad_send";
    static constexpr const char* gt_ad_button_show = "gt_ad_button_show";
    static constexpr const char* gt_ad_button_click = "gt_ad_button_click";
    static constexpr const char* gt_ad_show = "gt_ad_show";
    static constexpr const char* gt_ad_show_end = "gt_ad_show_end";
    static constexpr const char* gt_init_info = "gt_init_info";

    // The last rewarded-video load failure (the default until a load fails).
    std::string LoadRewardVideo = LOAD_REWARD_VIDEO_ERROR_MESSAGE;
    // Placement of the last video ShowRewardAd asked for.
    QmrAnalytics::eAdvType curAdvType = QmrAnalytics::eAdvType::None;
    // The rewarded video the player last asked for, as the screens that offer one set it just
    // before asking; never cleared (the explanation is absent until a screen sets it).
    int Reward_video_type = 0;
    std::optional<std::string> Reward_video_explain;

    // ---- the event data ----
    // A compact JSON object, keys in the given order, integers as numbers; texts escape the
    // quotation mark, backslash and \b \t \n \f \r short, every other character outside
    // printable ASCII as \uXXXX (upper-case hexadecimal); an absent text is null.
    struct EventField {
        std::string key;
        std::optional<long long> number;
        std::optional<std::string> text;  // used when number is empty
        static EventField I(std::string key, long long v) { return {std::move(key), v, std::nullopt}; }
        static EventField S(std::string key, std::optional<std::string> v) {
            return {std::move(key), std::nullopt, std::move(v)};
        }
    };
    static std::string EventJson(const std::vector<EventField>& fields);

    // Builds the data with `build` and sends the event; when the build throws, logs
    // `failurePrefix` with the error and sends the event with empty data.
    static void BuildAndSend(const std::string& eventName, const std::string& failurePrefix,
                             const std::function<std::string()>& build);

    // ---- sender ----
    // Hands the event to the adapter's event log; any failure there is caught and logged.
    void SendMarkPointEventV3(const std::string& eventName, const std::string& jsonData);

    // ---- builders ----
    void SendV3_Tap_reward_video();
    // Names the next rewarded video (`Reward_video_type`, `Reward_video_explain`), then sends
    // Tap_reward_video.
    void SendV3_Tap_reward_video(int type, const std::string& explain);
    void SendV3_Hell_condition(int Hell_condition_enter_or_pass);
    void SendV3_TimeFree_condition(int num);
    void SendV3_Fruit_condition(int num);
    void SendV3_Shoes_condition(int num);
    void SendV3_Rough_condition(int num);
    void SendV3_WFood_condition(int num);
    void SendV3_No_ad_pass(int No_ad_pass_num);
    void SendV3_PK_different_robot_condition(int win, int robotType);
    void SendV3_PK_different_prop_choice(int prop1, int prop2);
    // The video closed (a 1 when the reward was earned): the mode's video event, then
    // Reward_video, which also clears the advertised mode.
    void SendV3_Reward_video(int a);
    // Hooks that send nothing.
    void SendV3_InitInfo() {}
    void SendV3_LoadAD() {}
    void SendV3_LoadADCallBack(int) {}
    void SendV3_ad_show() {}
    void SendV3_ad_show_end(bool, bool, bool) {}

    // ---- rewarded-video wrappers (over the facade's variant) ----
    bool IsRewardAdvLoaded();
    bool IsAdvLoading();
    void LoadRewardAdV();
    bool ShowRewardAd(QmrAnalytics::eAdvType advType);
    // The failure text for the player; resets the stored failure to the default.
    std::string GetLoadRewardVideo();
    void SetLoadRewardVideo(const std::string& message) { LoadRewardVideo = message; }
    // The rewarded-video placement id configured in the adapter (empty without one).
    std::string getPentaroAdvCodeID();
    std::string GetAbConfig(const std::string& key, const std::string& defaultValue);
    // Placement descriptions for the legacy ad-button events.
    static std::string Get_ad_position(int adtype);
    static std::string Get_ad_position_type(int adtype);
    static int Get_rit_scene_describe(int adtype) { return adtype; }

    // ---- ad callbacks of the direct publisher variant ----
    void OnOVSDKAdLoadSuccess() {}
    void OnOVSDKAdShow() {}
    void OnAdShowVerify(bool) {}
    void OnOVSDKVideoComplete() {}
    void OnOVSDKAdLoadError(int errorCode, const std::string& message);
    void OnOVSDKAdClose(bool isGetReward, bool isComplete, bool isError);
    void OnOVSDKVideoError(int code, const std::string& message);
};
