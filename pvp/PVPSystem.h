#pragma once
// The one duel the player can be in and every request of it: apply, cancel, the polls
// before and during the fight, the exit report and the friend rooms. The session keeps both
// sides' records, reads the opponent's show data, sets up a robot opponent and computes the
// trophy changes; the matchmaking screen drives its polls and takes the start decision.
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Pvp.pb.h"
#include "core/Singleton.h"

namespace engine {
class Sprite;
}
class MatchGameController;

// The PVP props, by id.
enum class PVPPropType {
    None = -1,
    FrostSeal = 1001,
    Hide = 1002,
    NightFalls = 1003,
    suprise = 1004,
    InvalidAuxiliaryElimination = 1005,
    ChangeInPlace = 1006,
    surface = 1007,
    autoFlying = 1008,
    highlight = 1009,
    InterferenceImmunity = 1010,
    HoodwinkTheTruth = 1011,
};

namespace PvpText {
// Longest text kept or shown of what another player sent: names, portrait addresses, the
// show data and its parts.
constexpr size_t kMaxName = 48;
constexpr size_t kMaxUrl = 512;
constexpr size_t kMaxShowData = 160;
constexpr size_t kMaxPart = 40;
// `text` cut to at most `max` bytes, never inside a UTF-8 character.
std::string Capped(const std::string& text, size_t max);
// A strict whole number (optional sign, digits only, within 64 bits); none otherwise.
bool ParseWhole(const std::string& text, int64_t& out);
// The leading whole number of a text, 0 when it has none.
int LenientInt(const std::string& text);
// The speed text of a card: "#0.0" + "秒/对".
std::string Speed(float secondsPerPair);
}  // namespace PvpText

// The server name of a PVP prop ("" for any other id), and the id of a name (-1 for none).
std::string PvpPropServerName(int propId);
int PvpPropIdOfServerName(const std::string& name);

// What the trophy formulas read of the running match.
struct PvpMatchCounters {
    int p1max = 0, p2max = 0, assist = 0, interf = 0, p2assist = 0, p2interf = 0;
    int resisted = 0, intercepted = 0, intercepted2 = 0, p2resisted = 0;
};

class PVPSystem : public KStore::Singleton<PVPSystem> {
public:
    struct PVPPlayerData {
        int provinceId = 0;
        std::string playerName;
        std::string showIconUrl;
        float abilitySpeed = 0;
        std::shared_ptr<engine::Sprite> sprite;
        int selectProp1Id = 0, selectProp2Id = 0;
        int64_t lastUpTimeMs = 0;
        int pvpStartScore = 0;
        int pvpEndScore = 0;
    };

    static std::string httpServerUrl();

    int myKey = 0;
    int player2Key = 0;
    int levelExcelId = 0;
    PVPPlayerData myPVPData;
    PVPPlayerData player2PVPData;
    std::string usePropData;
    std::string playerEliminationNumIn10s;
    std::string playerlianji;
    PBNS::PvpStatus currentPvpStatus = PBNS::UNKNOWN_PVP_STATUS;
    int robotType = 0;
    bool isGmRobot = false;
    bool isTeam = false;
    std::string player2FightData;
    std::string player2UsePropData;
    int player2EliminationNumIn10s = 0;
    int player2lianji = 0;
    std::string player2SelectProp1Name;
    std::string player2SelectProp2Name;
    std::string player2PVPModePlayCount = "?";
    int player2UseProp1Num = 0, player2UseProp2Num = 0, player2UseProp3Num = 0, player2UseProp4Num = 0;
    bool isOver = false;
    // A reply of this duel carried the player's end score.
    bool pvpEndScoreFromReply = false;
    // The trophy score the server holds after the exit report of a robot duel's result (what
    // it booked, or the score it kept when it booked nothing); none until that reply came.
    std::optional<int> robotScoreBooked;

    using Action = std::function<void()>;

    // ---- the nine requests ----
    void SendMessage_Apply(const std::string& selectProp, Action action);
    void SendMessage_ApplyCancel(Action action);
    void SendMessage_UpdateAndActionInMate(Action action = nullptr);
    void SendMessage_UpdateAndActionInMateAgain(Action action = nullptr);
    void SendMessage_UpdateAndActionTeam(Action action = nullptr);
    // The exit report; `failed` runs when the server did not confirm it (no reply, another
    // reply, or `rs` not 0), so a caller waiting on it can send it again.
    void SendMessage_FightExit(int result, int clearedPairs, int seconds, Action action, Action failed = nullptr);
    void SendMessage_TeamCreateOrJion(const std::string& showData, int64_t roomOwnerUid, Action action);
    void SendMessage_TeamSearch(int64_t roomOwnerUid, std::function<void(bool)> action);
    void SendMessage_TeamCancel(Action action);
    void SendMessage_TeamStartFight(Action action);
    void SendMessage_TeamReadyJoin(int64_t roomOwnerUid, Action action);

    // ---- in the fight ----
    // The in-fight report (pairs left, pairs cleared); `action` gets the duel's outcome
    // (1 win, 0 loss, 2 draw, 3 lost by time-out) once the room is over. Nothing once over.
    void SendMessage_UpdateAndAction(int modelCount, int clearModelCountTotal, std::function<void(int)> action);
    void OnFightReply(const PBNS::S2CUpdateAndAction& reply, const std::function<void(int)>& action);
    void AnalisiPlayer2FightData();
    void AnalisiPlayer2UseProp();
    // The outcome value of an own fight result (-1: no result screen).
    static int FightResultValue(int fightResult);
    // Counts of the opponent's uses by slot (interference, assist, immunity, booster block)
    // in a record of words each followed by ";".
    struct SlotCounts {
        int n[4] = {0, 0, 0, 0};
    };
    static SlotCounts CountUses(const std::string& record, const std::string& prop1Name, const std::string& prop2Name);
    // Longest fight data taken from the opponent, and of its record part.
    static constexpr size_t kMaxFightData = 2048;

    // ---- the duel's clock ----
    // Notes the server's clock of a paired room (its start and the server's time of the
    // reply) from a matchmaking or room reply.
    void NoteRoomClock(const PBNS::PvpRoom& room);
    // Whole seconds the server's duel clock has run by now: the room's age at the last reply
    // carrying it plus the real time since; 0 before a started room was seen.
    int ServerDuelSeconds() const;
    // Sets the match's clock to what the server's duel clock has left, so both run out
    // together (the hand-over to the match takes its seconds of the duel).
    void AlignMatchClock(MatchGameController& game) const;

    // ---- state ----
    void RoomResetting();
    // Side indexes from a room's players: the own entry and the opponent's.
    void SetSideIndexes(const PBNS::PvpRoom& room);
    // Reads the opponent's show data ("interference;assist;play count").
    void GetPlayer2SelectProp(const std::string& showData);
    // Draws the robot's two props.
    void GetRobotSelectProp();
    // The robot's speed from the player's own speed by the bands of its kind (1 or 2); never
    // below 0.
    static float RobotSpeed(int kind, float ownSpeed);
    // Copies one side of a reply into a record (texts capped).
    static void CopySide(const PBNS::PvpPlayer& from, PVPPlayerData& to);

    // ---- trophies ----
    int SetScoreOnWin() const;
    int SetScoreOnLost() const;
    // The formulas on given counters (none: no match running) and speeds.
    static int ScoreOnWin(const PvpMatchCounters* counters, float mySpeed, float p2Speed);
    static int ScoreOnLost(const PvpMatchCounters* counters, float mySpeed, float p2Speed);
    static int ClampScore(int64_t score);
    // The loss of a robot duel or a given-up fight as the server books it: the formula's, but
    // never a gain when the match cleared no pair (`clearedPairs`, the match's own count).
    int LossAsBooked(int clearedPairs) const;
    // The match's own count of cleared pairs, 0 with no match running.
    static int ClearedPairs();
    // A fight left without its result screen (given up, or abandoned for an invite): outside
    // a friend room the stored trophy score takes the loss, clamped.
    void TakeGiveUpLoss(int clearedPairs) const;

    // ---- invites ----
    void CheckTeamInvite(const std::string& code);

private:
    int64_t roomAgeMs_ = -1;     // the room's age on the server's clock at the noted reply
    double roomNotedAt_ = 0;     // real time of that reply
    // A new duel: no room clock seen, no robot result booked.
    void ForgetRoomClock();
    void ApplyStaleDuel();
    void OnMatePoll(const google::protobuf::Message* reply);
    void OnTeamPoll(const google::protobuf::Message* reply, Action action);
    // Fills the opponent from a room's entry once per duel; true when it did. A pairing or a
    // room poll brings the opponent only with a name; a search's owner comes as it is.
    bool FillOpponentOnce(const PBNS::PvpPlayer& p2, bool needName = true);
};
