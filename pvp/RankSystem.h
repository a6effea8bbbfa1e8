#pragma once
// The two rankings the server keeps: the provinces by the day's main-level passes, with each
// province's dishes and top players (`RankSystem`), and the best unlimited-time scores with
// the player's own entry (`UnlimitedTimeRankSystem`).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneraldutyRank.pb.h"
#include "Rank.pb.h"
#include "core/Singleton.h"
#include "engine/Routine.h"

class RankSystem : public KStore::Singleton<RankSystem> {
public:
    using Action = std::function<void()>;
    using Done = std::function<void(bool)>;
    struct CorState {
        bool isOver = false;
    };

    // The whole province list of the last successful list reply, in reply order.
    std::vector<PBNS::RankInfoBase> rankInfoBases;
    // The running table fills in start order, and the state of each.
    static std::vector<engine::RoutineHandle> tableCoroutine;
    static std::map<int, std::shared_ptr<CorState>> corStates;

    void SendMessage_RankList(Done action);
    // One window of provinces `start`..`end` (ranks, 1 = first), used only while the main
    // menu is open.
    void SendMessage_RankInfo(int start, int end, Action action);
    // Stops every table fill still listed and forgets them and their states.
    static void StopTableFills();
    static engine::Routine DealS2CRankInfo(std::shared_ptr<const PBNS::S2CRankInfo> ddd,
                                           std::shared_ptr<CorState> state);
};

class UnlimitedTimeRankSystem : public KStore::Singleton<UnlimitedTimeRankSystem> {
public:
    using Action = std::function<void()>;
    struct UnlimitedTimeRankData {
        int32_t rankIndex = 0;
        int32_t score = 0;  // ten times the shown score
        int32_t uid = 0;
        std::string playerName;
        std::string showIconUrl;
    };

    std::vector<UnlimitedTimeRankData> unlimitedTimeRankDatas;
    UnlimitedTimeRankData MyUnlimitedTimeRankData;

    void SendMessage_GeneraldutyRankInfo(int start, int end, Action action);
    // Applies one reply: the first 50 entries and every further one tying with the 50th.
    void TakeReply(const PBNS::S2CGeneraldutyRankInfo& reply);
    // An entry of the reply; one without a player reads as no name and no picture.
    static UnlimitedTimeRankData Record(const PBNS::GeneraldutyRankInfo& info);
};
