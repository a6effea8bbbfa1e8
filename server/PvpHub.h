#pragma once
// Duels: the matchmaking queue, robot opponents, random and friend rooms and the fight's
// end. Pure state kept in memory and driven by the caller's clock: every entry point takes
// the server time, and Tick() runs the waits (robot assignment, time limit, silence, freeing
// rooms nobody polls any more) from a queue of room deadlines, so a request costs the rooms
// that are due, not every room. Not locked: GameService serialises every call.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "Pvp.pb.h"
#include "server/RateRing.h"
#include "server/ServerTables.h"

namespace gameserver {

// What a side shows of its player, taken from the player record when it enters a duel.
struct PvpProfile {
    int64_t uid = 0;
    std::string name;
    std::string iconUrl;
    int provinceId = 0;
    float abilitySpeed = 0;
    int pvpScore = 0;
    int numAllPlay = 0;
    int numAllWin = 0;
};

// The outcome of one duel for one human side, for the caller to book.
struct PvpSettlement {
    int64_t uid = 0;
    bool won = false;
    bool draw = false;
    bool friendRoom = false;
    int scoreEnd = 0;
    int clearedPairs = 0;  // pairs the server believes cleared
    int pairs = 0;         // the level's pairs
    int64_t fightMs = 0;   // on the server's clock
};

struct PvpConfig {
    int64_t robotAfterMs = 5000;    // wait in the queue before a robot is assigned
    int64_t silenceMs = 15000;      // a fighting side with no report for this long loses
    int64_t startGraceMs = 5000;    // added to the duel clock for the hand-over
    int maxTrophyChange = 200;      // bound of a client's proposed trophy change
    // The fastest pace the server believes, in milliseconds a pair: well below the fastest
    // honest player (about three pairs a second at best) and the duel bot.
    int64_t minMsPerPair = 250;
    // A finished or broken room that nobody polls is freed this long after its end; a robot
    // room, whose fight runs on the client alone, this long after its time limit.
    int64_t roomGraceMs = 60'000;
    // Room searches, ready-joins and joins one account may make in a minute.
    int roomActionsPerMinute = 20;
};

class PvpHub {
public:
    static constexpr int kMaxTrophyScore = 5000;
    static constexpr int kRoomWaiting = 0, kRoomStarted = 1, kRoomOver = 2, kRoomBroken = 4;

    PvpHub(const ServerTables& tables, PvpConfig config, uint64_t seed,
           std::function<void(const PvpSettlement&)> settle);

    // Runs the timed rules up to `nowMs`.
    void Tick(int64_t nowMs);

    // 0 queued, 1 the player still has an unfinished duel.
    int Apply(const PvpProfile& me, const std::string& showData, int64_t nowMs, PBNS::PvpPlayer* myData);
    int ApplyCancel(int64_t uid);
    void Poll(int64_t uid, int64_t nowMs, PBNS::S2CUpdateAndAction* reply);
    void Report(int64_t uid, const PBNS::C2SUpdateAndAction& report, int64_t nowMs, PBNS::S2CUpdateAndAction* reply);
    // Returns the trophy score booked for a robot duel's result (-1 when none was booked).
    int Exit(int64_t uid, const PBNS::C2SFightExit& exit, int64_t nowMs);

    // Friend rooms. CreateOrJoin: 0 done, 1 unfinished duel, -1 no such room or no place.
    int CreateOrJoin(const PvpProfile& me, int64_t roomOwnerUid, const std::string& showData, int64_t nowMs,
                     PBNS::PvpPlayer* myData);
    void Search(int64_t roomOwnerUid, PBNS::S2CTeamSearch* reply) const;
    // The invited friend gets ready before joining: the owner sees "preparing"; nothing is
    // reserved (the first join with props takes the place). 0 done, 1 no such waiting room.
    int ReadyJoin(int64_t uid, int64_t roomOwnerUid, int64_t nowMs);
    // Counts one room search, ready-join or join of the account; false once the account has
    // made its minute's share.
    bool TakeRoomAction(int64_t uid, int64_t nowMs);
    int StartFight(int64_t uid, int64_t nowMs);
    int TeamCancel(int64_t uid, int64_t nowMs);

    // For tests and the benchmark: whether the player waits in the queue or sits in a room.
    bool IsQueued(int64_t uid) const;
    bool InRoom(int64_t uid) const { return roomOf_.count(uid) != 0; }
    size_t RoomCount() const { return rooms_.size(); }

private:
    struct Side {
        PvpProfile profile;
        int robotType = 0;  // 0 human
        std::string showData;
        int modelCount = 0;
        std::string fightData;
        std::string prop1, prop2;     // the chosen interference and assist props (show data)
        std::vector<std::string> usedProps;  // relayed prop uses, in order; only grows
        size_t reportedProps = 0;     // entries of the client's own list already looked at
        int slotUses[4] = {0, 0, 0, 0};
        int cleared = 0;
        int64_t lastUpMs = 0;
        int64_t modelUpMs = 0;
        int64_t lastPollMs = 0;  // a friend room's member polls while the room waits
        bool exited = false;
        int result = -1;  // FightResult once over
        int scoreOnWin = 0;
        int scoreOnLost = 0;
        int scoreEnd = 0;
    };
    struct Room {
        int64_t id = 0;
        bool team = false;
        int64_t ownerUid = 0;
        int status = kRoomWaiting;
        int levelId = 0;
        int modelNum = 0;
        int gameTimeSec = 0;
        int64_t createMs = 0;
        int64_t startMs = 0;
        int64_t endLimitMs = 0;
        int64_t overMs = 0;      // when the fight ended or the room broke up
        int64_t lastSeenMs = 0;  // the last request of any member
        bool guestReady = false;
        std::vector<Side> sides;
        bool HasRobot() const;
    };
    struct Waiting {
        PvpProfile profile;
        std::string showData;
        int64_t sinceMs = 0;
    };

    Room* RoomOf(int64_t uid);
    const Room* RoomOf(int64_t uid) const;
    Side* SideOf(Room& room, int64_t uid);
    Side MakeSide(const PvpProfile& p, const std::string& showData) const;
    Room& NewRoom(int64_t id, int64_t nowMs);
    void PickLevel(Room& room);
    void Start(Room& room, int64_t nowMs);
    void PairQueued(int64_t nowMs);
    void AssignRobot(const Waiting& w, int64_t nowMs);
    // Ends a started room: `winner` is a side index, or -1 for a draw.
    void Finish(Room& room, int winner, int winResult, int loseResult, int64_t nowMs);
    void Leave(int64_t uid);
    void Fill(const Room& room, int64_t nowMs, PBNS::PvpRoom* out) const;
    static void Fill(const Side& side, PBNS::PvpPlayer* out);
    int ClampChange(int change) const;
    // The client's proposed change, held to the largest value the trophy formulas give from
    // what this room saw of both sides.
    int BoundedChange(const Room& room, const Side& me, bool won, int change) const;
    // What the duel books of that change, ending at `nowMs`.
    int BookedChange(const Room& room, const Side& me, bool won, int change, int64_t nowMs) const;
    int UsesOf(const Room& room, const Side& side) const;
    int ClearedAllowed(const Room& room, int64_t nowMs) const;
    void RelayFightData(Side& me, const std::string& fightData);
    void Schedule(const Room& room, int64_t atMs);
    int64_t NextDeadline(const Room& room) const;
    // Runs the timed rules of one room; false when the room was freed.
    bool CheckRoom(Room& room, int64_t nowMs);
    void FreeRoom(int64_t id);
    static int ClampScore(int64_t score);
    bool Unfinished(int64_t uid) const { return InRoom(uid); }

    const ServerTables& tables_;
    PvpConfig config_;
    std::mt19937_64 rng_;
    std::function<void(const PvpSettlement&)> settle_;
    std::vector<Waiting> queue_;
    std::map<int64_t, std::unique_ptr<Room>> rooms_;
    std::map<int64_t, int64_t> roomOf_;  // uid -> room id
    using Deadline = std::pair<int64_t, int64_t>;  // when, room id
    std::priority_queue<Deadline, std::vector<Deadline>, std::greater<>> deadlines_;
    RateRings roomActions_;  // room actions per account
    int64_t nextRoomId_ = int64_t{1} << 40;  // random rooms; friend rooms use the owner's id
    int64_t nextRobotUid_ = int64_t{1} << 33;
};

}  // namespace gameserver
