#pragma once
// The daily two-camp topic contest: today's topic and the player's camp, the join, and both
// camps' statistics and dish lists. What it learns goes into the player record and the two
// dish lists here; the topic screens read them.
#include <cstdint>
#include <functional>
#include <vector>

#include "Skin.pb.h"
#include "Topic.pb.h"
#include "core/Singleton.h"

class TopicSystem : public KStore::Singleton<TopicSystem> {
public:
    using Action = std::function<void()>;
    using Done = std::function<void(bool)>;

    // The dishes of camp 1 and camp 2 of the last camp-statistics reply, in reply order,
    // without skin 0 and the starter skin 20001.
    std::vector<PBNS::SkinInfo> teamASkinInfo, teamBSkinInfo;

    // Today's topic id and the player's camp; `action(false)` on no reply.
    void SendMessage_TopicMain(Done action);
    // Joins camp `myTram` (1 or 2); the server's answer decides the camp. `action` is not
    // called on no reply; `failed` (optional) is, so a caller can release its button.
    void SendMessage_TopicJion(int myTram, Action action, Action failed = nullptr);
    // Both camps' counts and dish lists; as the join on no reply.
    void SendMessage_TopicCampMain(int form, int to, Action action, Action failed = nullptr);
    // The light refresh when a topic match ends: the two pass counts only.
    void SendMessage_TeamPass(Done action);

    // What a camp-statistics reply holds for camp `index` (0 or 1): a reply with fewer camps
    // reads the missing ones as zero counts and empty lists.
    static const PBNS::TopicCampInfo& Camp(const PBNS::S2CTopicCampMain& reply, int index);
    // A camp-statistics reply taken whole (counts and dish lists), or for the pass counts only.
    void TakeCampMain(const PBNS::S2CTopicCampMain& reply);
    static void TakeTeamPass(const PBNS::S2CTopicCampMain& reply);

    void InitServer() {}
    void AddMessages() {}
    void RemoveMessages() {}
};

// Today's topic by the topic table's time windows and the server's clock. The screens take
// today's topic from the topic reply; this is the table's own reckoning of it.
class TodayTopicSystem : public KStore::Singleton<TodayTopicSystem> {
public:
    // The server's milliseconds since 1970 of the last time reply, as it carried them.
    int64_t curServerTime() const;
    // Asks for a fresh server time (for the next call) and sets `TodayTopicExcelId` to the
    // last row whose window holds the current one strictly; no row leaves it as it was.
    void GetTodayTopicID();
    // The row whose window strictly holds `seconds` since 1970 (the last of several), or 0.
    static int TopicAt(int64_t seconds);
};
