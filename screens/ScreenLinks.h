#pragma once
// Where the single-player screens reach services that other subsystems build (rankings, the
// topic contest, the SDK's user profile, the screen recorder). The client's start-up points
// each at its service as it lands; until then a link logs once, at warning level, its name and
// what it was asked, and answers as failure. A runtime reset restores the defaults.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

struct SdkUserInfo {
    std::string nickName;
    std::string avatarUrl;
};

struct ScreenLinks {
    using Done = std::function<void(bool ok)>;
    // RankSystem.SendMessage_RankInfo: one window of the province leaderboard (rows first..last).
    std::function<void(int first, int last, Done)> rankInfo;
    // RankSystem.SendMessage_RankList: the whole province list (updates PlayeData.provinceRank).
    std::function<void(Done)> rankList;
    // RankSystem.StopTableFills: stops every leaderboard table fill and forgets their records
    // (the main menu closes).
    std::function<void()> stopRankFills;
    // TopicSystem.SendMessage_TopicMain and SendMessage_TopicCampMain(first, last).
    std::function<void(Done)> topicMain;
    std::function<void(int first, int last, Done)> topicCampMain;
    // UnlimitedTimeRankSystem.SendMessage_GeneraldutyRankInfo(first, last).
    std::function<void(int first, int last, Done)> unlimitedRankInfo;
    // GetUserInfoComponent.GetUserInfo of the user-info component on `button`: the SDK user's
    // nickname and portrait, or none (also when the button carries no such component).
    using UserInfoDone = std::function<void(const std::optional<SdkUserInfo>&)>;
    std::function<void(engine::SceneObject* button, UserInfoDone)> userInfo;
    // GameRecorderManager.Share (the recorder in use never answers).
    std::function<void(Done)> recorderShare;

    static ScreenLinks& Get();
    static ScreenLinks Defaults();
    // Appends the names of the links still at their unconnected default.
    void UnconnectedLinks(std::vector<std::string>& out) const;
};
