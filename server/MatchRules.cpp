// The rules of matches and duels: match starts and duel applications in any minute, what a
// match's score may be for the time it ran and the play it is believed, the pace a duel
// enters with and what a finished duel books, and the room actions' share.
#include <algorithm>

#include "engine/Log.h"
#include "server/ServiceContext.h"

namespace gameserver {
namespace {

// Matches started and not yet reported, per player: the game runs one at a time; a few more
// cover a report lost on the way.
constexpr int kMaxOpenBattles = 4;
// Ended battles kept per player (a repeated report of one is refused as ended).
constexpr int kKeptEndedBattles = 8;
constexpr int kMaxScore = 100'000'000;
// A match report is held against what the server saw of the match. Its play time may run
// past the time since GAME_START by this grace (the start's round trip, the client's clock).
constexpr int64_t kPlayTimeGraceMs = 5000;
// Scoring: a fused pair scores 0.5 × combo + 0.5, and the combo tops out at 20, so the best
// pair is worth 10.5. Each pair takes two drags into the door; a player fuses no more than
// three pairs a second. A run of t seconds therefore scores at most 31.5 × t; one best pair
// more covers rounding.
constexpr double kBestPairScore = 0.5 * 20 + 0.5;
constexpr double kMaxPairsPerSecond = 3.0;
// The most of believed play one match report credits: a long honest match; and per point of
// its score (an honest player scores a point every few seconds).
constexpr int64_t kMaxCreditedMatchMs = 10 * 60'000;
constexpr int64_t kCreditedMsPerPoint = 20'000;
// Duel paces (seconds a pair) the server keeps: the fastest it believes, and the slowest
// honest duel's that gives a sample (half of a 20-pair level in the 180 s duel).
constexpr double kFastestPvpPace = 0.25;
constexpr double kSlowestPvpPace = 18.0;

}  // namespace

std::string GameService::AdmitMatchStart(Context& ctx) {
    if (!matchStarts_.Take(ctx.uid, clock_.RateNowMs())) {
        engine::Log::Warning("[server] match start refused: uid " + std::to_string(ctx.uid) + " started " +
                             std::to_string(options_.battleStartsPerMinute) + " matches in the last minute");
        return kTooOften;
    }
    // A start beyond the open battles' bound ends the oldest open one as abandoned.
    ctx.store->AbandonBattles(ctx.uid, kMaxOpenBattles - 1, kKeptEndedBattles);
    return {};
}

std::string GameService::AdmitDuelApply(Context& ctx) {
    // Answered with the match start's text, never with rs 1 (which the client takes for a
    // duel still running and answers with an exit report).
    if (duelApplies_.Take(ctx.uid, clock_.RateNowMs())) return {};
    engine::Log::Warning("[server] duel application refused: uid " + std::to_string(ctx.uid) + " applied " +
                         std::to_string(options_.duelAppliesPerMinute) + " times in the last minute");
    return kTooOften;
}

void GameService::CreditPlay(PlayerRow& p, int64_t startMs, int64_t nowMs, int64_t atMostMs) {
    // Each stretch of time once, however many matches were open over it.
    const int64_t credit = std::clamp<int64_t>(nowMs - std::max(startMs, p.creditedUntilMs), 0, atMostMs);
    if (credit <= 0) return;
    p.playedMs += credit;
    p.creditedUntilMs = nowMs;
    if (const int64_t day = ServerClock::DayIndex(nowMs); day != p.lastPlayDay) {
        p.playDays += 1;
        p.lastPlayDay = day;
    }
}

void GameService::CreditMatch(PlayerRow& p, const BattleRow& battle, int score, int64_t nowMs) {
    CreditPlay(p, battle.startedMs, nowMs, std::min(kMaxCreditedMatchMs, std::max(0, score) * kCreditedMsPerPoint));
}

bool GameService::ScoreBelievable(Context& ctx, const BattleRow& battle, int score) {
    if (score > kMaxScore) return false;
    // The score is held to what the time since the start allows at the best combo. The reported
    // use time is not: a longer one gains a player nothing, and a client on a fixed step (the
    // bots, the replay tests) plays its minutes faster than the clock.
    int64_t playedMs = std::max<int64_t>(0, ctx.nowMs - battle.startedMs) + kPlayTimeGraceMs;
    double bestScore = static_cast<double>(playedMs) / 1000.0 * kMaxPairsPerSecond * kBestPairScore + kBestPairScore;
    return score <= bestScore;
}

namespace {

// A player who has not finished a duel has no pace yet (stored as 0). A pace of 0 seconds a
// pair would read as the fastest player there is and match them with a robot that clears the
// table in seconds, so the duels take this starting pace until the first finished duel gives
// a sample of the player's own (Settle). The statistics keep showing the stored figure.
constexpr double kStartingPvpSpeed = 5.0;

}  // namespace

PvpProfile GameService::ProfileOf(const PlayerRow& p) {
    PvpProfile out;
    out.uid = p.uid;
    out.name = p.name.empty() ? "玩家" + std::to_string(p.uid) : p.name;
    out.iconUrl = p.iconUrl;
    out.provinceId = p.provinceId;
    out.abilitySpeed = static_cast<float>(p.pvpSpeed > 0 ? p.pvpSpeed : kStartingPvpSpeed);
    out.pvpScore = p.pvpScore;
    out.numAllPlay = p.pvpPlay;
    out.numAllWin = p.pvpWin;
    return out;
}

void GameService::Settle(Store& store, const PvpSettlement& s, int64_t nowMs) {
    auto p = store.LoadPlayer(s.uid, clock_.Today());
    if (!p) return;
    if (!s.friendRoom) {
        p->pvpScore = s.scoreEnd;
        p->bestPvpScore = std::max(p->bestPvpScore, s.scoreEnd);
    }
    p->pvpPlay += 1;
    if (s.won) p->pvpWin += 1;
    // A duel with no pair cleared is no play.
    if (s.clearedPairs > 0) CreditPlay(*p, nowMs - s.fightMs, nowMs, s.fightMs);
    // A pace sample needs half the level's pairs believed cleared, timed on the server's clock.
    if (s.pairs > 0 && s.clearedPairs * 2 >= s.pairs && s.fightMs > 0) {
        double sample = std::clamp(static_cast<double>(s.fightMs) / 1000.0 / s.clearedPairs, kFastestPvpPace, kSlowestPvpPace);
        p->pvpSpeed = std::clamp(p->pvpSpeed > 0 ? (p->pvpSpeed + sample) / 2 : sample, kFastestPvpPace, kSlowestPvpPace);
    }
    store.SavePlayer(*p);
}

std::string GameService::RoomActionsRefused(int64_t uid) {
    engine::Log::Warning("[server] room search or join refused: uid " + std::to_string(uid) +
                         " made its share of the last minute");
    return kTooOften;
}

}  // namespace gameserver
