#include "server/PvpHub.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/Log.h"
#include "engine/Text.h"

namespace gameserver {
namespace {

constexpr size_t kMaxShowData = 256;
constexpr size_t kMaxFightData = 2048;

const char* const kRobotNames[] = {"小番茄", "爱吃饺子", "甜甜圈", "橘子汽水", "麻辣小龙虾",
                                   "芝士蛋糕", "豆浆油条", "桂花糕", "烤红薯", "酸奶草莓"};

std::string Capped(const std::string& text, size_t max) { return text.size() <= max ? text : text.substr(0, max); }

// The duel's props: the fixed immunity (slot 3) and booster-invalid (slot 4) props are used
// once a duel; the two charged ones fill a gauge of 80 with at most 6 a pair.
constexpr char kImmunityProp[] = "ImmuneInterferenceProp";
constexpr char kBoosterInvalidProp[] = "BoosterInvalidProp";
constexpr int kChargePerPair = 6;
constexpr int kChargeLimit = 80;
constexpr int kMaxCombo = 20;
constexpr int kMaxPairsLeft = 1000;
// Kept of a side's relayed prop uses (far above what a duel's charge allows).
constexpr size_t kMaxRelayedProps = 64;
// The robot's speed is the player's plus at most this many seconds a pair.
constexpr int kRobotSpeedSpread = 3;
// The most of an opponent's slower pace a loss is credited, in seconds a pair: the robot
// bands' widest spread. Paces run from the floor to the slowest honest duel's (Settle), so
// a wider gap between two players says more about a pace sample than about the duel.
constexpr int kMaxCreditedPaceGap = kRobotSpeedSpread;

// The fastest robot a player of pace `s` (seconds a pair) meets: the bands' lowest draw,
// never below 0.
double FastestRobotPace(double s) {
    const double spread = s >= 0 && s <= 7 ? 0.5 : s > 7 && s <= 12 ? 1 : s > 12 && s <= 18 ? 2 : 3;
    return std::max(0.0, s - spread);
}

// Uses of one charged prop that `cleared` pairs can pay for, one more as slack.
int ChargedUses(int cleared) { return std::max(0, cleared) * kChargePerPair / kChargeLimit + 1; }

// Every prop use of a side that cleared `cleared` pairs: both charged props and both fixed.
int AllUses(int cleared) { return 2 * ChargedUses(cleared) + 2; }

using engine::Split;

int ParseSmall(const std::string& text, int max) {
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = std::min(max, v * 10 + (c - '0'));
    }
    return v;
}

}  // namespace

bool PvpHub::Room::HasRobot() const {
    return std::any_of(sides.begin(), sides.end(), [](const Side& s) { return s.robotType != 0; });
}

PvpHub::PvpHub(const ServerTables& tables, PvpConfig config, uint64_t seed,
               std::function<void(const PvpSettlement&)> settle)
    : tables_(tables), config_(config), rng_(seed), settle_(std::move(settle)), roomActions_(config.roomActionsPerMinute) {}

PvpHub::Room* PvpHub::RoomOf(int64_t uid) {
    auto it = roomOf_.find(uid);
    if (it == roomOf_.end()) return nullptr;
    auto r = rooms_.find(it->second);
    return r == rooms_.end() ? nullptr : r->second.get();
}

const PvpHub::Room* PvpHub::RoomOf(int64_t uid) const { return const_cast<PvpHub*>(this)->RoomOf(uid); }

PvpHub::Side* PvpHub::SideOf(Room& room, int64_t uid) {
    for (auto& s : room.sides)
        if (s.robotType == 0 && s.profile.uid == uid) return &s;
    return nullptr;
}

bool PvpHub::IsQueued(int64_t uid) const {
    return std::any_of(queue_.begin(), queue_.end(), [uid](const Waiting& w) { return w.profile.uid == uid; });
}

PvpHub::Side PvpHub::MakeSide(const PvpProfile& p, const std::string& showData) const {
    Side s;
    s.profile = p;
    s.showData = Capped(showData, kMaxShowData);
    // The chosen props: an interference prop first, an assist prop second; any other name
    // chooses nothing (its uses are not relayed).
    auto parts = Split(s.showData, ';');
    auto among = [](const std::string& name, std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
    };
    if (among(parts[0], {"IceboundProp", "MetamorphosisProp", "NightFallsProp", "FallProp", "HoodwinkTheTruthProp"}))
        s.prop1 = parts[0];
    if (parts.size() > 1 && among(parts[1], {"HenshinProp", "JumpProp", "AutoFlyInProp", "GlowProp"})) s.prop2 = parts[1];
    s.scoreEnd = p.pvpScore;
    return s;
}

PvpHub::Room& PvpHub::NewRoom(int64_t id, int64_t nowMs) {
    auto room = std::make_unique<Room>();
    room->id = id;
    room->createMs = nowMs;
    room->lastSeenMs = nowMs;
    Room& ref = *room;
    rooms_[id] = std::move(room);
    // A new room's first rule is due no sooner than the silence limit.
    Schedule(ref, nowMs + config_.silenceMs);
    return ref;
}

void PvpHub::PickLevel(Room& room) {
    const PvpLevelRow& level = tables_.PickPvpLevel(std::uniform_real_distribution<double>(0.0, 1.0)(rng_));
    room.levelId = level.level_id;
    room.modelNum = std::max(1, level.model_num);
    // The duel runs on the client's own clock, the tuning table's, not the level row's time.
    room.gameTimeSec = std::max(1, tables_.pvpGameTimeSec);
}

void PvpHub::Start(Room& room, int64_t nowMs) {
    room.status = kRoomStarted;
    room.startMs = nowMs;
    room.endLimitMs = nowMs + int64_t{room.gameTimeSec} * 1000 + config_.startGraceMs;
    room.lastSeenMs = nowMs;
    for (auto& s : room.sides) {
        s.modelCount = room.modelNum;
        s.modelUpMs = nowMs;
    }
    Schedule(room, NextDeadline(room));
}

void PvpHub::Tick(int64_t nowMs) {
    PairQueued(nowMs);
    std::vector<Waiting> due;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (nowMs - it->sinceMs >= config_.robotAfterMs) {
            due.push_back(*it);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& w : due) AssignRobot(w, nowMs);

    // Only the rooms whose deadline has come: a room's entry may be early (its members were
    // heard from since), and is then put back at its new deadline.
    while (!deadlines_.empty() && deadlines_.top().first <= nowMs) {
        const int64_t id = deadlines_.top().second;
        deadlines_.pop();
        auto it = rooms_.find(id);
        if (it == rooms_.end()) continue;
        Room& room = *it->second;
        if (NextDeadline(room) <= nowMs && !CheckRoom(room, nowMs)) continue;
        Schedule(room, std::max(NextDeadline(room), nowMs + 1));
    }
}

void PvpHub::Schedule(const Room& room, int64_t atMs) { deadlines_.emplace(atMs, room.id); }

int64_t PvpHub::NextDeadline(const Room& room) const {
    if (room.status == kRoomOver || room.status == kRoomBroken)
        return std::max(room.lastSeenMs, room.overMs) + config_.roomGraceMs;
    if (room.status == kRoomWaiting) {
        if (!room.team) return room.lastSeenMs + config_.roomGraceMs;
        int64_t first = room.lastSeenMs + config_.silenceMs + 1;
        for (const Side& s : room.sides)
            if (!s.exited) first = std::min(first, s.lastPollMs + config_.silenceMs + 1);
        return first;
    }
    if (room.HasRobot()) return room.endLimitMs + config_.roomGraceMs;
    int64_t first = room.endLimitMs;
    for (const Side& s : room.sides) first = std::min(first, std::max(s.lastUpMs, room.startMs) + config_.silenceMs + 1);
    return first;
}

bool PvpHub::CheckRoom(Room& room, int64_t nowMs) {
    if (room.status == kRoomWaiting && room.team) {
        // A member who stops polling a waiting friend room has dropped out: the room breaks up.
        for (const Side& s : room.sides)
            if (!s.exited && nowMs - s.lastPollMs > config_.silenceMs) {
                room.status = kRoomBroken;
                room.overMs = nowMs;
            }
    } else if (room.status == kRoomStarted && room.HasRobot()) {
        // The fight runs on the client; one that never sends its exit report is let go.
        if (nowMs >= room.endLimitMs + config_.roomGraceMs) {
            FreeRoom(room.id);
            return false;
        }
    } else if (room.status == kRoomStarted) {
        std::vector<int> silent;
        for (int i = 0; i < static_cast<int>(room.sides.size()); ++i) {
            const Side& s = room.sides[i];
            int64_t last = std::max(s.lastUpMs, room.startMs);
            if (nowMs - last > config_.silenceMs) silent.push_back(i);
        }
        if (silent.size() == 1 && room.sides.size() == 2) {
            Finish(room, 1 - silent[0], PBNS::WIN_BY_TIME_OUT, PBNS::LOSE_BY_TIME_OUT, nowMs);
        } else if (!silent.empty()) {
            for (auto& s : room.sides) s.result = PBNS::ROOM_TIME_OUT;
            room.status = kRoomOver;
            room.overMs = nowMs;
        } else if (nowMs >= room.endLimitMs && room.sides.size() == 2) {
            int left0 = room.modelNum - room.sides[0].cleared;
            int left1 = room.modelNum - room.sides[1].cleared;
            int winner = left0 == left1 ? -1 : (left0 < left1 ? 0 : 1);
            Finish(room, winner, PBNS::WIN, PBNS::LOSE, nowMs);
        }
    }
    // A finished room stays answerable (its result) until each side exits, or until nobody
    // has polled it for the grace.
    if ((room.status == kRoomOver || room.status == kRoomBroken) ||
        (room.status == kRoomWaiting && !room.team)) {
        if (nowMs >= std::max(room.lastSeenMs, room.overMs) + config_.roomGraceMs) {
            FreeRoom(room.id);
            return false;
        }
    }
    return true;
}

void PvpHub::FreeRoom(int64_t id) {
    auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    for (const Side& s : it->second->sides) {
        if (s.robotType != 0) continue;
        auto at = roomOf_.find(s.profile.uid);
        if (at != roomOf_.end() && at->second == id) roomOf_.erase(at);
    }
    rooms_.erase(it);
}

bool PvpHub::TakeRoomAction(int64_t uid, int64_t nowMs) { return roomActions_.Take(uid, nowMs); }

int PvpHub::ClearedAllowed(const Room& room, int64_t nowMs) const {
    const int64_t elapsed = std::max<int64_t>(0, nowMs - room.startMs);
    return static_cast<int>(std::min<int64_t>(room.modelNum, elapsed / std::max<int64_t>(1, config_.minMsPerPair)));
}

void PvpHub::RelayFightData(Side& me, const std::string& fightData) {
    auto parts = Split(Capped(fightData, kMaxFightData), '~');
    // The used-prop list is the client's whole list so far: only its new entries count, and
    // each only when it is one of this side's props and its charge allows one more use.
    auto used = Split(parts[0], ';');
    if (!used.empty() && used.back().empty()) used.pop_back();
    const bool hoodwink = me.prop1 == "HoodwinkTheTruthProp";
    for (size_t i = me.reportedProps; i < used.size(); ++i) {
        const std::string& name = used[i];
        int slot = -1;
        if (!me.prop1.empty() && (name == me.prop1 || (hoodwink && name == "IceboundProp"))) slot = 0;
        else if (!me.prop2.empty() && name == me.prop2) slot = 1;
        else if (name == kImmunityProp) slot = 2;
        else if (name == kBoosterInvalidProp) slot = 3;
        if (slot < 0) continue;
        const int allowed = slot < 2 ? ChargedUses(me.cleared) : 1;
        if (me.slotUses[slot] >= allowed || me.usedProps.size() >= kMaxRelayedProps) continue;
        ++me.slotUses[slot];
        me.usedProps.push_back(name);
    }
    me.reportedProps = std::max(me.reportedProps, used.size());
    const int elim = parts.size() > 1 ? std::min(ParseSmall(parts[1], kMaxCombo * 100), me.cleared) : 0;
    const int combo = parts.size() > 2 ? std::min({ParseSmall(parts[2], kMaxCombo), me.cleared}) : 0;
    std::string relayed;
    for (const auto& name : me.usedProps) relayed += name + ";";
    me.fightData = relayed + "~" + std::to_string(elim) + "~" + std::to_string(combo);
}

int PvpHub::UsesOf(const Room& room, const Side& side) const {
    if (side.robotType != 0) return AllUses(room.modelNum);
    if (room.HasRobot()) return AllUses(side.cleared);  // nothing relayed: what its pairs allow
    return static_cast<int>(side.usedProps.size());
}

int PvpHub::BoundedChange(const Room& room, const Side& me, bool won, int change) const {
    const Side* other = nullptr;
    for (const Side& s : room.sides)
        if (&s != &me) other = &s;
    const int combo = std::min(kMaxCombo, me.cleared);
    const int mine = UsesOf(room, me);
    const int theirs = other ? UsesOf(room, *other) : 0;
    int upper = 0;
    if (won) {
        // best combo / 2 + 10 + 2 x own uses + 5 x (resisted + intercepted), less a speed gap
        upper = combo / 2 + 10 + 2 * mine + 5 * theirs;
    } else {
        // best combo + own uses + 2 x (resisted + intercepted) - 10, plus the opponent's pace
        int pace = kRobotSpeedSpread;
        if (other && other->robotType == 0)
            pace = static_cast<int>(std::ceil(std::clamp(static_cast<double>(other->profile.abilitySpeed) -
                                                             static_cast<double>(me.profile.abilitySpeed),
                                                         0.0, static_cast<double>(kMaxCreditedPaceGap))));
        upper = combo + mine + 2 * theirs - 10 + pace + 1;
    }
    return std::min(ClampChange(change), std::min(upper, config_.maxTrophyChange));
}

int PvpHub::BookedChange(const Room& room, const Side& me, bool won, int change, int64_t nowMs) const {
    const int bounded = BoundedChange(room, me, won, change);
    // A duel over before its pairs could be cleared at the floor's pace, or a side with no
    // pair the server believes cleared, gains nothing; a loss books as it is.
    const bool played = nowMs - room.startMs >= int64_t{room.modelNum} * config_.minMsPerPair && me.cleared > 0;
    return played ? bounded : std::min(bounded, 0);
}

void PvpHub::PairQueued(int64_t nowMs) {
    while (queue_.size() >= 2) {
        Waiting a = queue_[0], b = queue_[1];
        queue_.erase(queue_.begin(), queue_.begin() + 2);
        Room& room = NewRoom(nextRoomId_++, nowMs);
        room.sides.push_back(MakeSide(a.profile, a.showData));
        room.sides.push_back(MakeSide(b.profile, b.showData));
        PickLevel(room);
        // A paired room starts at once, well inside the client's decision window.
        Start(room, nowMs);
        roomOf_[a.profile.uid] = room.id;
        roomOf_[b.profile.uid] = room.id;
    }
}

void PvpHub::AssignRobot(const Waiting& w, int64_t nowMs) {
    Room& room = NewRoom(nextRoomId_++, nowMs);
    room.sides.push_back(MakeSide(w.profile, w.showData));
    Side robot;
    robot.profile.uid = nextRobotUid_++;
    robot.profile.name = kRobotNames[std::uniform_int_distribution<size_t>(0, std::size(kRobotNames) - 1)(rng_)];
    robot.profile.iconUrl = std::to_string(std::uniform_int_distribution<int>(1, 6)(rng_));
    robot.profile.provinceId = std::uniform_int_distribution<int>(1, std::max(1, tables_.regionCount - 1))(rng_);
    robot.profile.abilitySpeed = w.profile.abilitySpeed;
    robot.profile.pvpScore = w.profile.pvpScore;
    robot.robotType = std::uniform_int_distribution<int>(1, 2)(rng_);
    robot.scoreEnd = robot.profile.pvpScore;
    room.sides.push_back(robot);
    PickLevel(room);
    Start(room, nowMs);
    roomOf_[w.profile.uid] = room.id;
}

int PvpHub::ClampChange(int change) const {
    return std::clamp(change, -config_.maxTrophyChange, config_.maxTrophyChange);
}

int PvpHub::ClampScore(int64_t score) { return static_cast<int>(std::clamp<int64_t>(score, 0, kMaxTrophyScore)); }

void PvpHub::Finish(Room& room, int winner, int winResult, int loseResult, int64_t nowMs) {
    room.status = kRoomOver;
    room.overMs = nowMs;
    for (int i = 0; i < static_cast<int>(room.sides.size()); ++i) {
        Side& s = room.sides[i];
        bool draw = winner < 0;
        bool won = i == winner;
        s.result = draw ? PBNS::DOGFALL : (won ? winResult : loseResult);
        int start = s.profile.pvpScore;
        if (room.team || draw)
            s.scoreEnd = start;
        else
            s.scoreEnd =
                ClampScore(int64_t{start} + BookedChange(room, s, won, won ? s.scoreOnWin : s.scoreOnLost, nowMs));
        if (s.robotType != 0) continue;
        PvpSettlement out;
        out.uid = s.profile.uid;
        out.won = won;
        out.draw = draw;
        out.friendRoom = room.team;
        out.scoreEnd = s.scoreEnd;
        out.clearedPairs = s.cleared;
        out.pairs = room.modelNum;
        out.fightMs = nowMs - room.startMs;
        if (settle_) settle_(out);
    }
}

int PvpHub::Apply(const PvpProfile& me, const std::string& showData, int64_t nowMs, PBNS::PvpPlayer* myData) {
    Tick(nowMs);
    if (Unfinished(me.uid)) return 1;
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Waiting& w) { return w.profile.uid == me.uid; });
    if (it != queue_.end()) {
        it->showData = Capped(showData, kMaxShowData);
        it->profile = me;
    } else {
        queue_.push_back({me, Capped(showData, kMaxShowData), nowMs});
    }
    PairQueued(nowMs);
    Fill(MakeSide(me, showData), myData);
    return 0;
}

int PvpHub::ApplyCancel(int64_t uid) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Waiting& w) { return w.profile.uid == uid; });
    if (it != queue_.end()) {
        queue_.erase(it);
        return 0;
    }
    return InRoom(uid) ? 1 : 0;
}

void PvpHub::Poll(int64_t uid, int64_t nowMs, PBNS::S2CUpdateAndAction* reply) {
    Tick(nowMs);
    if (IsQueued(uid)) {
        reply->set_pvpstatus(PBNS::APPLY);
        return;
    }
    Room* room = RoomOf(uid);
    if (!room) {
        reply->set_pvpstatus(PBNS::UNKNOWN_PVP_STATUS);
        return;
    }
    room->lastSeenMs = std::max(room->lastSeenMs, nowMs);
    if (room->team) {
        if (Side* me = SideOf(*room, uid)) me->lastPollMs = nowMs;
        reply->set_pvpstatus(room->sides.size() >= 2 ? PBNS::FIGHT : PBNS::TEAM_WAIT);
        reply->set_teammemberready(room->guestReady);
    } else {
        reply->set_pvpstatus(room->HasRobot() ? PBNS::FIGHT_ROBOT : PBNS::FIGHT);
    }
    Fill(*room, nowMs, reply->mutable_pvproom());
}

void PvpHub::Report(int64_t uid, const PBNS::C2SUpdateAndAction& report, int64_t nowMs,
                    PBNS::S2CUpdateAndAction* reply) {
    Tick(nowMs);
    Room* room = RoomOf(uid);
    if (room && room->status == kRoomStarted) {
        if (Side* me = SideOf(*room, uid)) {
            // Cleared pairs only go up, and no faster than the fastest pace; pairs left may
            // go up too (the opponent's extra-pairs prop), so they are only kept in range.
            me->cleared = std::max(me->cleared, std::min(std::clamp(report.clearmodelcounttotal(), 0, room->modelNum),
                                                         ClearedAllowed(*room, nowMs)));
            me->modelCount = std::clamp(report.modelcount(), 0, kMaxPairsLeft);
            RelayFightData(*me, report.fightdata());
            me->lastUpMs = nowMs;
            me->modelUpMs = nowMs;
            if (report.has_pvpscorechangebyclient()) {
                me->scoreOnWin = ClampChange(report.pvpscorechangebyclient().scoreonwin());
                me->scoreOnLost = ClampChange(report.pvpscorechangebyclient().scoreonlost());
            }
            if (me->cleared >= room->modelNum) {
                int winner = static_cast<int>(me - room->sides.data());
                Finish(*room, winner, PBNS::WIN, PBNS::LOSE, nowMs);
            }
        }
    }
    Poll(uid, nowMs, reply);
}

int PvpHub::Exit(int64_t uid, const PBNS::C2SFightExit& exit, int64_t nowMs) {
    Tick(nowMs);
    auto q = std::find_if(queue_.begin(), queue_.end(), [&](const Waiting& w) { return w.profile.uid == uid; });
    if (q != queue_.end()) queue_.erase(q);
    Room* room = RoomOf(uid);
    if (!room) return 0;
    int booked = 0;
    Side* me = SideOf(*room, uid);
    if (room->status == kRoomStarted && me) {
        if (room->HasRobot()) {
            int result = exit.fightwithrobotresult();
            if (result == 1 || result == 2) {
                const auto& change = exit.fightwithrobotpvpscorechangebyclient();
                bool won = result == 1;
                const int64_t elapsed = std::max<int64_t>(0, nowMs - room->startMs);
                const int claimed = std::clamp(exit.fightwithrobotclearmodelcounttotal(), 0, room->modelNum);
                // A win needs every pair cleared at a pace the server believes, or the duel's
                // time run out (the side with more pairs cleared wins on the client).
                const bool timeUp = elapsed >= int64_t{room->gameTimeSec} * 1000;
                if (won && !timeUp && (claimed < room->modelNum || claimed > ClearedAllowed(*room, nowMs))) {
                    engine::Log::Warning("[server] robot duel win of uid " + std::to_string(uid) + " refused: " +
                                         std::to_string(claimed) + " of " + std::to_string(room->modelNum) +
                                         " pairs in " + std::to_string(elapsed) + " ms");
                    room->status = kRoomOver;
                    room->overMs = nowMs;
                    Leave(uid);
                    return 0;
                }
                me->cleared = timeUp ? claimed : std::min(claimed, ClearedAllowed(*room, nowMs));
                me->scoreOnWin = BookedChange(*room, *me, true, change.scoreonwin(), nowMs);
                me->scoreOnLost = BookedChange(*room, *me, false, change.scoreonlost(), nowMs);
                // A loss the robot could not have won: over before it cleared the level at the
                // fastest pace of the player's band (the time not run out), or with every pair
                // claimed, gains nothing.
                const double robotMs = room->modelNum * FastestRobotPace(me->profile.abilitySpeed) * 1000;
                if (!won && ((!timeUp && static_cast<double>(elapsed) < robotMs) || claimed >= room->modelNum))
                    me->scoreOnLost = std::min(me->scoreOnLost, 0);
                // The duel's time on the server's clock, up to its time limit.
                const int64_t fightMs = std::min<int64_t>(elapsed, int64_t{room->gameTimeSec} * 1000);
                room->status = kRoomOver;
                room->overMs = nowMs;
                me->result = won ? PBNS::WIN : PBNS::LOSE;
                me->scoreEnd = room->team ? me->profile.pvpScore
                                          : ClampScore(int64_t{me->profile.pvpScore} + (won ? me->scoreOnWin : me->scoreOnLost));
                booked = me->scoreEnd;
                PvpSettlement out{uid, won, false, room->team, me->scoreEnd, me->cleared, room->modelNum, fightMs};
                if (settle_) settle_(out);
            }
        } else if (room->sides.size() == 2) {
            int winner = 1 - static_cast<int>(me - room->sides.data());
            Finish(*room, winner, PBNS::WIN_BY_EXIT, PBNS::LOSE_BY_EXIT, nowMs);
        }
    } else if (room->status == kRoomWaiting) {
        room->status = kRoomBroken;
        room->overMs = nowMs;
    }
    Leave(uid);
    return booked;
}

void PvpHub::Leave(int64_t uid) {
    Room* room = RoomOf(uid);
    roomOf_.erase(uid);
    if (!room) return;
    if (Side* me = SideOf(*room, uid)) me->exited = true;
    bool anyoneLeft = std::any_of(room->sides.begin(), room->sides.end(), [&](const Side& s) {
        return s.robotType == 0 && !s.exited && roomOf_.count(s.profile.uid) && roomOf_.at(s.profile.uid) == room->id;
    });
    if (!anyoneLeft) FreeRoom(room->id);
}

int PvpHub::CreateOrJoin(const PvpProfile& me, int64_t roomOwnerUid, const std::string& showData, int64_t nowMs,
                         PBNS::PvpPlayer* myData) {
    Tick(nowMs);
    if (Unfinished(me.uid)) return 1;
    if (roomOwnerUid == 0) {
        ApplyCancel(me.uid);
        auto old = rooms_.find(me.uid);
        if (old != rooms_.end()) {
            // A room of an earlier duel still held by its other member: move it aside.
            auto moved = std::move(old->second);
            rooms_.erase(old);
            moved->id = nextRoomId_++;
            for (auto& [uid, id] : roomOf_)
                if (id == me.uid) id = moved->id;
            Room& aside = *moved;
            rooms_[moved->id] = std::move(moved);
            Schedule(aside, nowMs + 1);
        }
        Room& room = NewRoom(me.uid, nowMs);
        room.team = true;
        room.ownerUid = me.uid;
        room.sides.push_back(MakeSide(me, showData));
        room.sides.back().lastPollMs = nowMs;
        roomOf_[me.uid] = room.id;
    } else {
        auto it = rooms_.find(roomOwnerUid);
        if (it == rooms_.end()) return -1;
        Room& room = *it->second;
        // The first join with props takes the place.
        if (!room.team || room.status != kRoomWaiting || room.sides.size() != 1 || roomOwnerUid == me.uid) return -1;
        ApplyCancel(me.uid);
        room.lastSeenMs = nowMs;
        room.sides.push_back(MakeSide(me, showData));
        room.sides.back().lastPollMs = nowMs;
        PickLevel(room);
        roomOf_[me.uid] = room.id;
    }
    Fill(MakeSide(me, showData), myData);
    return 0;
}

void PvpHub::Search(int64_t roomOwnerUid, PBNS::S2CTeamSearch* reply) const {
    auto it = rooms_.find(roomOwnerUid);
    if (it == rooms_.end()) return;
    const Room& room = *it->second;
    if (!room.team || (room.status != kRoomWaiting && room.status != kRoomStarted)) return;
    for (const auto& s : room.sides) Fill(s, reply->add_pvproomowners());
}

int PvpHub::ReadyJoin(int64_t uid, int64_t roomOwnerUid, int64_t nowMs) {
    Tick(nowMs);
    auto it = rooms_.find(roomOwnerUid);
    if (it == rooms_.end()) return 1;
    Room& room = *it->second;
    if (!room.team || room.status != kRoomWaiting || roomOwnerUid == uid || room.sides.size() != 1) return 1;
    room.guestReady = true;
    return 0;
}

int PvpHub::StartFight(int64_t uid, int64_t nowMs) {
    Tick(nowMs);
    Room* room = RoomOf(uid);
    if (!room || !room->team || room->ownerUid != uid || room->status != kRoomWaiting || room->sides.size() != 2)
        return 1;
    Start(*room, nowMs);
    return 0;
}

int PvpHub::TeamCancel(int64_t uid, int64_t nowMs) {
    Room* room = RoomOf(uid);
    if (!room || !room->team) return 0;
    if (room->status == kRoomStarted || room->status == kRoomOver) return 1;
    if (room->status != kRoomBroken) room->overMs = nowMs;
    room->status = kRoomBroken;
    Leave(uid);
    return 0;
}

void PvpHub::Fill(const Side& side, PBNS::PvpPlayer* out) {
    out->set_uid(side.profile.uid);
    out->set_showname(side.profile.name);
    out->set_showiconurl(side.profile.iconUrl);
    out->set_provinceid(side.profile.provinceId);
    out->set_abilityspeed(side.profile.abilitySpeed);
    out->set_robottype(side.robotType);
    out->set_showdata(side.showData);
    out->set_modelcount(side.modelCount);
    out->set_fightdata(side.fightData);
    out->set_lastuptimems(side.lastUpMs);
    out->set_isexit(side.exited);
    if (side.result >= 0) out->set_fightresult(static_cast<PBNS::FightResult>(side.result));
    auto* server = out->mutable_pvpplayerserverdata();
    server->set_servermodelcountuptimems(side.modelUpMs);
    server->set_serverclearmodelcounttotal(side.cleared);
    server->mutable_pvpscorechangebyclient()->set_scoreonwin(side.scoreOnWin);
    server->mutable_pvpscorechangebyclient()->set_scoreonlost(side.scoreOnLost);
    out->set_numallplay(side.profile.numAllPlay);
    out->set_numallwin(side.profile.numAllWin);
    out->set_pvpscorestart(side.profile.pvpScore);
    out->set_pvpscoreend(side.scoreEnd);
}

void PvpHub::Fill(const Room& room, int64_t nowMs, PBNS::PvpRoom* out) const {
    out->set_nowservertimems(nowMs);
    out->set_createtimems(room.createMs);
    out->set_starttimems(room.startMs);
    out->set_endtimelimitms(room.endLimitMs);
    out->set_roomstatus(room.status);
    for (const auto& s : room.sides) Fill(s, out->add_players());
    out->set_excelid(room.levelId);
    out->set_roomowneruid(room.ownerUid);
    out->set_roomtype(room.team ? PBNS::TEAM_ROOM : PBNS::RANDOM_ROOM);
}

}  // namespace gameserver
