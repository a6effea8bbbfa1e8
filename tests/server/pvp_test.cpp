// Duels over loopback: pairing, robots, the fight's end, trophies and friend rooms, with the
// server clock moved by hand.
#include <cstdio>

#include "ServerFixture.h"

namespace gameserver::testing {
namespace {

class PvpTest : public ServerFixture {
protected:
    PBNS::S2CApply Apply(const std::string& s) {
        PBNS::C2SApply req;
        req.set_showdata("NightFallsProp;JumpProp;12");
        return Expect<PBNS::S2CApply>(PBNS::PVP_APPLY, req, s);
    }
    PBNS::S2CUpdateAndAction Poll(const std::string& s) {
        return Expect<PBNS::S2CUpdateAndAction>(PBNS::PVP_UPDATE_AND_ACTION, PBNS::C2SUpdateAndAction(), s);
    }
    PBNS::S2CUpdateAndAction Report(const std::string& s, int cleared, int onWin = 11, int onLost = -10,
                                    const std::string& fightData = "JumpProp;~2~3", int pairsLeft = 0) {
        PBNS::C2SUpdateAndAction req;
        req.set_uptype(1);
        req.set_clearmodelcounttotal(cleared);
        req.set_modelcount(pairsLeft);
        req.set_fightdata(fightData);
        req.mutable_pvpscorechangebyclient()->set_scoreonwin(onWin);
        req.mutable_pvpscorechangebyclient()->set_scoreonlost(onLost);
        return Expect<PBNS::S2CUpdateAndAction>(PBNS::PVP_UPDATE_AND_ACTION, req, s);
    }
    int Exit(const std::string& s, const PBNS::C2SFightExit& req = PBNS::C2SFightExit()) {
        return Expect<PBNS::S2CFightExit>(PBNS::PVP_FIGHT_EXIT, req, s).rs();
    }
    int PvpScore(const std::string& s) {
        return Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().pvpscore();
    }
    static const PBNS::PvpPlayer& Side(const PBNS::S2CUpdateAndAction& r, int64_t uid) {
        const auto& players = r.pvproom().players();
        return players[0].uid() == uid ? players[0] : players[1];
    }
    int Pairs(const PBNS::S2CUpdateAndAction& r) {
        const PvpLevelRow* level = PackageTables().PvpLevel(r.pvproom().excelid());
        EXPECT_NE(level, nullptr);
        return level ? level->model_num : 0;
    }
    void Advance(int64_t ms) { service_->Clock().Advance(ms); }
    // Two players paired in a started room; the room as the first one sees it.
    PBNS::S2CUpdateAndAction Pair(const std::string& a, const std::string& b) {
        Apply(a);
        Apply(b);
        return Poll(a);
    }
    // A robot duel of `s`, paired; the room.
    PBNS::S2CUpdateAndAction PairWithRobot(const std::string& s) {
        Apply(s);
        Advance(3000);
        auto room = Poll(s);
        EXPECT_EQ(room.pvpstatus(), PBNS::FIGHT_ROBOT);
        return room;
    }
    PBNS::S2CFightExit RobotExit(const std::string& s, int result, int cleared, int seconds, int change) {
        PBNS::C2SFightExit exit;
        exit.set_fightwithrobotresult(result);
        exit.set_fightwithrobotclearmodelcounttotal(cleared);
        exit.set_fightwithrobotplaytimesec(seconds);
        exit.mutable_fightwithrobotpvpscorechangebyclient()->set_scoreonwin(change);
        exit.mutable_fightwithrobotpvpscorechangebyclient()->set_scoreonlost(-change);
        return Expect<PBNS::S2CFightExit>(PBNS::PVP_FIGHT_EXIT, exit, s);
    }
    int Plays(const std::string& s) {
        return Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().pvpnumallplay();
    }
    static constexpr int64_t kMsPerPair = 250;  // the server's fastest believed pace
    // A robot duel's exit report that proposes `onWin` and `onLost` as they stand.
    PBNS::S2CFightExit RobotExitProposing(const std::string& s, int result, int cleared, int seconds, int onWin,
                                          int onLost) {
        PBNS::C2SFightExit exit;
        exit.set_fightwithrobotresult(result);
        exit.set_fightwithrobotclearmodelcounttotal(cleared);
        exit.set_fightwithrobotplaytimesec(seconds);
        exit.mutable_fightwithrobotpvpscorechangebyclient()->set_scoreonwin(onWin);
        exit.mutable_fightwithrobotpvpscorechangebyclient()->set_scoreonlost(onLost);
        return Expect<PBNS::S2CFightExit>(PBNS::PVP_FIGHT_EXIT, exit, s);
    }
    void SetPvpScore(const std::string& s, int score) {
        EditPlayer(s, [&](PlayerRow& p) { p.pvpScore = score; });
    }
    float Pace(const std::string& s) {
        return Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().pvpabilityspeed();
    }
};

TEST_F(PvpTest, TwoApplicantsArePairedAndALoneApplicantGetsARobot) {
    std::string a = Login("a"), b = Login("b"), c = Login("c");
    EXPECT_EQ(Apply(a).rs(), 0);
    EXPECT_EQ(Poll(a).pvpstatus(), PBNS::APPLY);
    auto mine = Apply(b);
    EXPECT_EQ(mine.rs(), 0);
    EXPECT_EQ(mine.mydata().uid(), Uid(b));
    EXPECT_EQ(mine.mydata().showdata(), "NightFallsProp;JumpProp;12");
    auto pa = Poll(a), pb = Poll(b);
    EXPECT_EQ(pa.pvpstatus(), PBNS::FIGHT);
    EXPECT_EQ(pb.pvpstatus(), PBNS::FIGHT);
    ASSERT_EQ(pa.pvproom().players_size(), 2);
    EXPECT_EQ(pa.pvproom().roomstatus(), 1);  // the paired room has started at once
    EXPECT_EQ(pa.pvproom().excelid(), pb.pvproom().excelid());
    EXPECT_EQ(Side(pa, Uid(b)).showdata(), "NightFallsProp;JumpProp;12");
    EXPECT_EQ(Side(pa, Uid(b)).robottype(), 0);

    EXPECT_EQ(Apply(c).rs(), 0);
    Advance(2999);
    EXPECT_EQ(Poll(c).pvpstatus(), PBNS::APPLY);
    Advance(1);
    auto pc = Poll(c);
    EXPECT_EQ(pc.pvpstatus(), PBNS::FIGHT_ROBOT);
    ASSERT_EQ(pc.pvproom().players_size(), 2);
    const auto& robot = pc.pvproom().players(1);
    EXPECT_NE(robot.uid(), Uid(c));
    EXPECT_FALSE(robot.showname().empty());
    EXPECT_TRUE(robot.robottype() == 1 || robot.robottype() == 2);
    EXPECT_EQ(pc.pvproom().roomstatus(), 1);
}

TEST_F(PvpTest, UnfinishedDuelsAndCancels) {
    std::string a = Login("a"), b = Login("b");
    Apply(a);
    EXPECT_EQ(Expect<PBNS::S2CApplyCancel>(PBNS::PVP_APPLY_CANCEL, PBNS::C2SApplyCancel(), a).rs(), 0);
    EXPECT_EQ(Poll(a).pvpstatus(), PBNS::UNKNOWN_PVP_STATUS);
    EXPECT_FALSE(Poll(a).has_pvproom());
    Apply(a);
    Apply(b);
    EXPECT_EQ(Expect<PBNS::S2CApplyCancel>(PBNS::PVP_APPLY_CANCEL, PBNS::C2SApplyCancel(), a).rs(), 1);
    EXPECT_EQ(Apply(a).rs(), 1);  // still in the duel
    EXPECT_EQ(Exit(a), 0);
    EXPECT_EQ(Exit(b), 0);
    EXPECT_EQ(Apply(a).rs(), 0);
}

TEST_F(PvpTest, FightEndsByClearTimeLimitSilenceOrExit) {
    enum How { kClear, kTimeAhead, kTimeEven, kSilence, kExit };
    struct Case {
        How how;
        int resultA, resultB;
        int scoreA, scoreB;
    };
    const Case cases[] = {
        {kClear, PBNS::WIN, PBNS::LOSE, 11, 0},
        {kTimeAhead, PBNS::WIN, PBNS::LOSE, 11, 0},
        {kTimeEven, PBNS::DOGFALL, PBNS::DOGFALL, 0, 0},
        {kSilence, PBNS::WIN_BY_TIME_OUT, PBNS::LOSE_BY_TIME_OUT, 11, 0},
        {kExit, PBNS::WIN_BY_EXIT, PBNS::LOSE_BY_EXIT, 11, 0},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(round);
        std::string a = Login("fa" + std::to_string(round)), b = Login("fb" + std::to_string(round));
        ++round;
        Apply(a);
        Apply(b);
        auto room = Poll(a);
        int pairs = Pairs(room);
        int64_t ua = Uid(a), ub = Uid(b);
        PBNS::S2CUpdateAndAction last;
        switch (c.how) {
            case kClear:
                Advance(pairs * kMsPerPair);
                Report(b, pairs - 1);
                last = Report(a, pairs);
                break;
            case kTimeAhead:
            case kTimeEven:
                Report(a, 5);
                Report(b, c.how == kTimeEven ? 5 : 3);
                for (int64_t t = 0; t < room.pvproom().endtimelimitms() - room.pvproom().nowservertimems(); t += 5000) {
                    Advance(5000);
                    Report(a, 5);
                    last = Report(b, c.how == kTimeEven ? 5 : 3);
                }
                last = Poll(a);
                break;
            case kSilence:
                for (int i = 0; i < 20; ++i) {
                    Advance(1000);
                    last = Report(a, 2);
                }
                break;
            case kExit:
                Advance(pairs * kMsPerPair);
                Report(a, 2);
                Exit(b);
                last = Poll(a);
                break;
        }
        ASSERT_TRUE(last.has_pvproom());
        EXPECT_EQ(last.pvproom().roomstatus(), 2);
        EXPECT_EQ(Side(last, ua).fightresult(), c.resultA);
        if (c.how != kExit) {
            EXPECT_EQ(Side(last, ub).fightresult(), c.resultB);
        }
        EXPECT_EQ(Side(last, ua).pvpscoreend(), c.scoreA);
        EXPECT_EQ(Exit(a), 0);
        if (c.how != kExit) {
            EXPECT_EQ(Exit(b), 0);
        }
        EXPECT_EQ(PvpScore(a), c.scoreA);
        EXPECT_EQ(PvpScore(b), c.scoreB);
        auto info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), a).playerinfo();
        EXPECT_EQ(info.pvpnumallplay(), 1);
        EXPECT_EQ(info.pvpnumallwin(), c.resultA == PBNS::DOGFALL ? 0 : 1);
    }
}

TEST_F(PvpTest, RobotDuelTrophiesStayWithinBounds) {
    std::string a = Login("robo");
    // A duel won at a believable pace: every pair cleared, no faster than the floor.
    auto duel = [&](int result, int change) {
        int pairs = Pairs(PairWithRobot(a));
        Advance(pairs * kMsPerPair);
        return RobotExit(a, result, pairs, static_cast<int>(pairs * kMsPerPair / 1000), change).fightwithrobotpvpscoreend();
    };
    EXPECT_EQ(duel(1, 31), 31);
    EXPECT_EQ(duel(2, 50), 0);  // a loss never goes below zero
    // A proposal is held to the largest win the formulas give: best combo 20 / 2 + 10, and
    // at most 8 prop uses a side for 30 pairs (2 x 8 own, 5 x 8 the robot's).
    for (int i = 0; i < 25; ++i) {
        int before = PvpScore(a);
        int after = duel(1, 1'000'000);
        EXPECT_GT(after, before);
        EXPECT_LE(after - before, 20 + 2 * 8 + 5 * 8);
    }
    EXPECT_LT(PvpScore(a), 2000);
    auto info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), a).playerinfo();
    EXPECT_EQ(info.pvpnumallplay(), 27);
    EXPECT_EQ(info.pvpnumallwin(), 26);
}

// The robot trophy farm: wins claimed right after pairing, or with pairs left before the
// duel's time is up, are answered rs 0 and book nothing; a win at the pace floor, or once the
// time has run out, is booked.
TEST_F(PvpTest, ARobotDuelWinNeedsAPlausiblePaceOnTheServersClock) {
    struct Case {
        const char* what;
        int64_t elapsedPerPair;  // ms per pair of the level before the exit
        int missing;             // pairs short of the level's
        int64_t extraMs;         // more time after that
        bool booked;
    };
    const Case cases[] = {
        {"at once", 0, 0, 0, false},
        {"just under the floor", kMsPerPair, 0, -1, false},
        {"at the floor", kMsPerPair, 0, 0, true},
        {"pairs left, time not up", 1000, 3, 0, false},
        {"pairs left, time up", 0, 3, 180'000, true},  // the tuning table's 180 s duel
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string s = Login("farm" + std::to_string(n++));
        auto room = PairWithRobot(s);
        int pairs = Pairs(room);
        Advance(pairs * c.elapsedPerPair + c.extraMs);
        auto reply = RobotExit(s, 1, pairs - c.missing, 30, 40);
        EXPECT_EQ(reply.rs(), 0);
        EXPECT_EQ(reply.fightwithrobotpvpscoreend(), c.booked ? 40 : 0);
        EXPECT_EQ(PvpScore(s), c.booked ? 40 : 0);
        EXPECT_EQ(Plays(s), c.booked ? 1 : 0);
        EXPECT_EQ(Apply(s).rs(), 0) << "the refused duel is closed";
        Expect<PBNS::S2CApplyCancel>(PBNS::PVP_APPLY_CANCEL, PBNS::C2SApplyCancel(), s);
    }
    // Twenty-five instant claims book nothing at all.
    std::string farmer = Login("farmer");
    for (int i = 0; i < 25; ++i) {
        PairWithRobot(farmer);
        RobotExit(farmer, 1, 30, 1, 200);
    }
    EXPECT_EQ(PvpScore(farmer), 0);
}

// A player without a finished duel enters with the starting pace, not 0 (which would match
// them with a robot clearing a pair in no time); the first duel's sample then takes over.
TEST_F(PvpTest, ANewPlayerDuelsAtTheStartingPaceUntilAFinishedDuelGivesItsOwn) {
    std::string a = Login("newcomer");
    EXPECT_FLOAT_EQ(Apply(a).mydata().abilityspeed(), 5.0f);
    Advance(3000);
    auto room = Poll(a);
    ASSERT_EQ(room.pvpstatus(), PBNS::FIGHT_ROBOT);
    EXPECT_FLOAT_EQ(Side(room, Uid(a)).abilityspeed(), 5.0f);
    auto info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), a).playerinfo();
    EXPECT_FLOAT_EQ(info.pvpabilityspeed(), 0.0f) << "the statistics show no pace yet";
    PBNS::C2SFightExit exit;
    exit.set_fightwithrobotresult(2);
    exit.set_fightwithrobotclearmodelcounttotal(20);
    exit.set_fightwithrobotplaytimesec(50);
    Advance(50'000);
    EXPECT_EQ(Exit(a, exit), 0);
    EXPECT_FLOAT_EQ(Apply(a).mydata().abilityspeed(), 2.5f) << "50 s for 20 pairs";
}

TEST_F(PvpTest, FriendRoomIsCreatedSearchedJoinedReadiedStartedAndLeft) {
    std::string owner = Login("owner"), guest = Login("guest"), third = Login("third");
    int64_t room = Uid(owner), ug = Uid(guest);
    auto createOrJoin = [&](const std::string& s, int64_t number) {
        PBNS::C2STeamCreateOrJoin req;
        req.set_roomowneruid(number);
        req.set_showdata("IceboundProp;GlowProp;3");
        return Call(PBNS::PVP_TEAM_CREATE_OR_JOIN, req, s);
    };
    auto search = [&](const std::string& s) {
        PBNS::C2STeamSearch req;
        req.set_roomowneruid(room);
        return Expect<PBNS::S2CTeamSearch>(PBNS::PVP_TEAM_SEARCH, req, s).pvproomowners_size();
    };
    ASSERT_EQ(createOrJoin(owner, 0).As<PBNS::S2CTeamCreateOrJoin>().rs(), 0);
    EXPECT_EQ(search(guest), 1);
    EXPECT_EQ(Poll(owner).pvpstatus(), PBNS::TEAM_WAIT);
    EXPECT_FALSE(Poll(owner).teammemberready());

    PBNS::C2STeamReadyJoin ready;
    ready.set_roomowneruid(room);
    EXPECT_EQ(Expect<PBNS::S2CTeamReadyJoin>(PBNS::PVP_TEAM_READY_JOIN, ready, guest).rs(), 0);
    EXPECT_TRUE(Poll(owner).teammemberready());
    EXPECT_NE(Expect<PBNS::S2CTeamStartFight>(PBNS::PVP_TEAM_START_FIGHT, PBNS::C2STeamStartFight(), owner).rs(), 0);

    Reply joined = createOrJoin(guest, room);
    ASSERT_EQ(joined.cmd, PBNS::PVP_TEAM_CREATE_OR_JOIN);
    EXPECT_EQ(joined.As<PBNS::S2CTeamCreateOrJoin>().mydata().uid(), ug);
    EXPECT_EQ(search(third), 2);  // full
    EXPECT_EQ(createOrJoin(third, room).cmd, kCommonResultCmd);
    EXPECT_EQ(createOrJoin(third, 12345).cmd, kCommonResultCmd);
    auto waiting = Poll(owner);
    EXPECT_EQ(waiting.pvpstatus(), PBNS::FIGHT);
    EXPECT_EQ(waiting.pvproom().roomstatus(), 0);
    EXPECT_EQ(waiting.pvproom().roomowneruid(), room);
    EXPECT_NE(Expect<PBNS::S2CTeamStartFight>(PBNS::PVP_TEAM_START_FIGHT, PBNS::C2STeamStartFight(), guest).rs(), 0);
    EXPECT_EQ(Expect<PBNS::S2CTeamStartFight>(PBNS::PVP_TEAM_START_FIGHT, PBNS::C2STeamStartFight(), owner).rs(), 0);
    auto started = Poll(guest);
    EXPECT_EQ(started.pvproom().roomstatus(), 1);
    EXPECT_EQ(Expect<PBNS::S2CTeamCancel>(PBNS::PVP_TEAM_CANCEL, PBNS::C2STeamCancel(), guest).rs(), 1);

    Advance(Pairs(started) * kMsPerPair);
    auto over = Report(guest, Pairs(started), 40, -40);
    EXPECT_EQ(over.pvproom().roomstatus(), 2);
    EXPECT_EQ(Side(over, ug).fightresult(), PBNS::WIN);
    EXPECT_EQ(Side(over, ug).pvpscoreend(), 0);  // friend rooms book no trophies
    Exit(guest);
    Exit(owner);
    EXPECT_EQ(PvpScore(guest), 0);
    EXPECT_EQ(search(third), 0);

    // A second room that the guest leaves before the fight breaks up for the owner.
    createOrJoin(owner, 0);
    createOrJoin(guest, room);
    EXPECT_EQ(Expect<PBNS::S2CTeamCancel>(PBNS::PVP_TEAM_CANCEL, PBNS::C2STeamCancel(), guest).rs(), 0);
    EXPECT_EQ(Poll(owner).pvproom().roomstatus(), 4);
    EXPECT_EQ(Exit(owner), 0);
    EXPECT_EQ(search(third), 0);
    EXPECT_EQ(Poll(owner).pvpstatus(), PBNS::UNKNOWN_PVP_STATUS);
}

// Getting ready only shows "preparing": a stranger's ready-join reserves nothing, and the
// invited friend who takes 30 s to pick props still joins; the first join takes the place.
TEST_F(PvpTest, AStrangersReadyJoinDoesNotKeepTheInvitedFriendOut) {
    std::string owner = Login("host"), friend_ = Login("friend"), stranger = Login("stranger");
    int64_t room = Uid(owner);
    auto readyJoin = [&](const std::string& s) {
        PBNS::C2STeamReadyJoin req;
        req.set_roomowneruid(room);
        return Expect<PBNS::S2CTeamReadyJoin>(PBNS::PVP_TEAM_READY_JOIN, req, s).rs();
    };
    auto join = [&](const std::string& s) {
        PBNS::C2STeamCreateOrJoin req;
        req.set_roomowneruid(room);
        req.set_showdata("IceboundProp;GlowProp;3");
        return Call(PBNS::PVP_TEAM_CREATE_OR_JOIN, req, s).cmd;
    };
    PBNS::C2STeamCreateOrJoin create;
    ASSERT_EQ(Expect<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner).rs(), 0);
    EXPECT_EQ(readyJoin(stranger), 0);
    EXPECT_EQ(readyJoin(friend_), 0);
    EXPECT_TRUE(Poll(owner).teammemberready());
    for (int i = 0; i < 3; ++i) {  // the friend picks props for 30 s while the owner waits
        Advance(10'000);
        EXPECT_EQ(Poll(owner).pvproom().roomstatus(), 0);
    }
    EXPECT_EQ(join(friend_), PBNS::PVP_TEAM_CREATE_OR_JOIN);
    EXPECT_NE(readyJoin(stranger), 0);
    EXPECT_EQ(join(stranger), kCommonResultCmd);
    EXPECT_EQ(Expect<PBNS::S2CTeamStartFight>(PBNS::PVP_TEAM_START_FIGHT, PBNS::C2STeamStartFight(), owner).rs(), 0);
    auto started = Poll(friend_);
    EXPECT_EQ(started.pvproom().roomstatus(), 1);
    ASSERT_EQ(started.pvproom().players_size(), 2);
    EXPECT_EQ(Side(started, Uid(friend_)).uid(), Uid(friend_));
}

// Room numbers are player ids, so searches and joins are limited per account and minute: a
// walk over the numbers is refused with a text, never answered as an empty room.
TEST_F(PvpTest, RoomSearchesAndJoinsAreLimitedPerMinute) {
    std::string owner = Login("roomowner"), walker = Login("walker");
    PBNS::C2STeamCreateOrJoin create;
    ASSERT_EQ(Expect<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner).rs(), 0);
    int64_t first = Uid(owner) - 10;
    int found = 0;
    for (int i = 0; i < 20; ++i) {
        PBNS::C2STeamSearch req;
        req.set_roomowneruid(first + i);
        found += Expect<PBNS::S2CTeamSearch>(PBNS::PVP_TEAM_SEARCH, req, walker).pvproomowners_size();
    }
    EXPECT_EQ(found, 1);
    PBNS::C2STeamSearch req;
    req.set_roomowneruid(Uid(owner));
    Reply refused = Call(PBNS::PVP_TEAM_SEARCH, req, walker);
    ASSERT_EQ(refused.cmd, kCommonResultCmd);
    EXPECT_EQ(refused.RefusalText(), "操作过于频繁，请稍后再试");
    PBNS::C2STeamCreateOrJoin join;
    join.set_roomowneruid(Uid(owner));
    EXPECT_EQ(Call(PBNS::PVP_TEAM_CREATE_OR_JOIN, join, walker).RefusalText(), "操作过于频繁，请稍后再试");
    PBNS::C2STeamReadyJoin ready;
    ready.set_roomowneruid(Uid(owner));
    EXPECT_EQ(Call(PBNS::PVP_TEAM_READY_JOIN, ready, walker).RefusalText(), "操作过于频繁，请稍后再试");
    for (int i = 0; i < 6; ++i) {
        Advance(10'000);
        Poll(owner);
    }
    EXPECT_EQ(Expect<PBNS::S2CTeamSearch>(PBNS::PVP_TEAM_SEARCH, req, walker).pvproomowners_size(), 1);
}

// A member who stops polling a waiting friend room breaks it up (status 4) for the other,
// as long as both keep away only past the silence limit.
TEST_F(PvpTest, AFriendRoomMemberWhoStopsPollingBreaksTheWaitingRoom) {
    std::string owner = Login("host"), guest = Login("guest");
    PBNS::C2STeamCreateOrJoin create;
    ASSERT_EQ(Expect<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner).rs(), 0);
    PBNS::C2STeamCreateOrJoin join;
    join.set_roomowneruid(Uid(owner));
    ASSERT_EQ(Expect<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, join, guest).rs(), 0);
    for (int i = 0; i < 3; ++i) {  // both polling: the room keeps waiting
        Advance(10'000);
        EXPECT_EQ(Poll(owner).pvproom().roomstatus(), 0);
        EXPECT_EQ(Poll(guest).pvproom().roomstatus(), 0);
    }
    for (int i = 0; i < 2; ++i) {  // the guest is gone; the owner still polls
        Advance(10'000);
        Poll(owner);
    }
    EXPECT_EQ(Poll(owner).pvproom().roomstatus(), 4);
    EXPECT_NE(Expect<PBNS::S2CTeamStartFight>(PBNS::PVP_TEAM_START_FIGHT, PBNS::C2STeamStartFight(), owner).rs(), 0);
    EXPECT_EQ(Exit(owner), 0);
    EXPECT_EQ(Poll(owner).pvpstatus(), PBNS::UNKNOWN_PVP_STATUS);
}

// A report of every pair cleared at 0 s does not win: the cleared count is held to what the
// pace floor allows since the start, and it never goes down again.
TEST_F(PvpTest, AHumanDuelsClearedPairsFollowThePaceFloorAndOnlyGoUp) {
    std::string a = Login("quick"), b = Login("honest");
    int pairs = Pairs(Pair(a, b));
    int64_t ua = Uid(a);
    auto r = Report(a, pairs);
    EXPECT_EQ(r.pvproom().roomstatus(), 1);
    EXPECT_EQ(Side(r, ua).pvpplayerserverdata().serverclearmodelcounttotal(), 0);
    Advance(4 * kMsPerPair);
    EXPECT_EQ(Side(Report(a, pairs), ua).pvpplayerserverdata().serverclearmodelcounttotal(), 4);
    Report(b, 1);
    Advance(1000);
    EXPECT_EQ(Side(Report(a, 2), ua).pvpplayerserverdata().serverclearmodelcounttotal(), 4) << "never down";
    Advance(pairs * kMsPerPair);
    Report(b, 2);
    auto over = Report(a, pairs);
    EXPECT_EQ(over.pvproom().roomstatus(), 2);
    EXPECT_EQ(Side(over, ua).fightresult(), PBNS::WIN);
}

// A player hit by the extra-pairs prop has more pairs left than the level's: that count is
// relayed as it stands, and the cleared pairs go on rising.
TEST_F(PvpTest, PairsLeftMayRiseAboveTheLevelsCount) {
    std::string a = Login("hit"), b = Login("hitter");
    int pairs = Pairs(Pair(a, b));
    int64_t ua = Uid(a);
    Advance(10'000);
    Report(a, 5, 11, -10, "~1~2", pairs - 5);
    Advance(1000);
    auto r = Report(a, 6, 11, -10, "~1~2", pairs + 4);
    EXPECT_EQ(Side(r, ua).modelcount(), pairs + 4);
    EXPECT_EQ(Side(r, ua).pvpplayerserverdata().serverclearmodelcounttotal(), 6);
    EXPECT_EQ(Side(Poll(b), ua).modelcount(), pairs + 4);
}

// The trophy change a client proposes is booked only up to what the formulas give from what
// the server saw: a loss that proposes +200 gains nothing.
TEST_F(PvpTest, AProposedTrophyChangeIsHeldToTheFormulasBound) {
    std::string a = Login("greedy"), b = Login("winner");
    int pairs = Pairs(Pair(a, b));
    int64_t ua = Uid(a), ub = Uid(b);
    Advance(pairs * kMsPerPair);
    Report(a, 3, 200, 200, "~1~1");
    auto over = Report(b, pairs, 500, -10, "~3~20");
    ASSERT_EQ(over.pvproom().roomstatus(), 2);
    EXPECT_EQ(Side(over, ua).fightresult(), PBNS::LOSE);
    EXPECT_EQ(Side(over, ua).pvpscoreend(), 0);
    // The winner: best combo 20 / 2 + 10, no prop uses on either side.
    EXPECT_EQ(Side(over, ub).pvpscoreend(), 20);
    Exit(a);
    Exit(b);
    EXPECT_EQ(PvpScore(a), 0);
    EXPECT_EQ(PvpScore(b), 20);
}

// Relayed props keep to the side's two chosen props and the two fixed ones, no more uses
// than the charge pays for, and the relayed list only grows.
TEST_F(PvpTest, RelayedPropsKeepToTheChosenPropsAndTheirCharge) {
    std::string a = Login("caster"), b = Login("target");
    Pair(a, b);  // both chose NightFallsProp and JumpProp
    int64_t ua = Uid(a);
    Advance(5000);
    const std::string burst =
        "FallProp;NightFallsProp;NightFallsProp;NightFallsProp;JumpProp;JumpProp;ImmuneInterferenceProp;"
        "ImmuneInterferenceProp;BoosterInvalidProp;HenshinProp;";
    Report(a, 5, 11, -10, burst + "~2~3");
    Report(b, 1, 11, -10, "~0~1");
    EXPECT_EQ(Side(Poll(b), ua).fightdata(), "NightFallsProp;JumpProp;ImmuneInterferenceProp;BoosterInvalidProp;~2~3");
    // A shorter list takes nothing back; new entries count once the charge allows them
    // (19 pairs at 6 a pair pay for one more use of each charged prop).
    Advance(10'000);
    Report(a, 6, 11, -10, "NightFallsProp;~1~1");
    EXPECT_EQ(Side(Poll(b), ua).fightdata(), "NightFallsProp;JumpProp;ImmuneInterferenceProp;BoosterInvalidProp;~1~1");
    Report(a, 19, 11, -10, burst + "NightFallsProp;NightFallsProp;NightFallsProp;~1~15");
    EXPECT_EQ(Side(Poll(b), ua).fightdata(),
              "NightFallsProp;JumpProp;ImmuneInterferenceProp;BoosterInvalidProp;NightFallsProp;~1~15");

    // A fixed prop named as a chosen one gets no second slot.
    std::string c = Login("chooser"), d = Login("chosen");
    PBNS::C2SApply apply;
    apply.set_showdata("BoosterInvalidProp;ImmuneInterferenceProp;1");
    Expect<PBNS::S2CApply>(PBNS::PVP_APPLY, apply, c);
    Apply(d);
    Advance(5000);
    Report(c, 5, 11, -10, "BoosterInvalidProp;BoosterInvalidProp;ImmuneInterferenceProp;ImmuneInterferenceProp;~0~1");
    EXPECT_EQ(Side(Poll(d), Uid(c)).fightdata(), "BoosterInvalidProp;ImmuneInterferenceProp;~0~1");
}

// A finished room stays answerable until each side exits, or until nobody has polled it for
// the grace; a robot room whose player never exits is let go after its end and the grace.
TEST_F(PvpTest, FinishedAndAbandonedRoomsAreFreedAfterTheirGrace) {
    std::string a = Login("late"), b = Login("gone");
    int pairs = Pairs(Pair(a, b));
    Advance(pairs * kMsPerPair);
    Report(b, 1);
    ASSERT_EQ(Report(a, pairs).pvproom().roomstatus(), 2);
    Exit(a);
    Advance(30'000);
    auto late = Poll(b);
    ASSERT_TRUE(late.has_pvproom()) << "a late poll still gets its result";
    EXPECT_EQ(Side(late, Uid(b)).fightresult(), PBNS::LOSE);
    Advance(61'000);
    EXPECT_FALSE(Poll(b).has_pvproom());
    EXPECT_EQ(Apply(b).rs(), 0);
    Expect<PBNS::S2CApplyCancel>(PBNS::PVP_APPLY_CANCEL, PBNS::C2SApplyCancel(), b);

    std::string c = Login("vanished");
    PairWithRobot(c);
    Advance(180'000 + 5000 + 59'000);
    EXPECT_EQ(Apply(c).rs(), 1) << "the robot duel still runs";
    Advance(2000);
    EXPECT_EQ(Apply(c).rs(), 0) << "the robot room timed out";
}

// The duel ends at the client's own clock (the tuning table's duel time, 900 s without its
// row) plus the hand-over grace, whatever time the level row names.
class PvpClockTest : public PvpTest {
protected:
    void Configure(ServiceOptions& options) override {
        if (gameTimeSec_ > 0) {
            options.tables.pvpGameTimeSec = gameTimeSec_;
        } else {
            options.tables.pvpGameTimeSec = ServerTables::kDefaultPvpGameTimeSec;
        }
        for (auto& level : options.tables.pvpLevels) level.game_time = 77;
    }
    int gameTimeSec_ = 0;
};

TEST_F(PvpClockTest, DuelEndsAtTheTuningClockPlusTheGrace) {
    for (int seconds : {42, 0}) {
        SCOPED_TRACE(seconds);
        gameTimeSec_ = seconds;
        RestartServer();
        int64_t limitMs = int64_t{seconds > 0 ? seconds : 900} * 1000 + 5000;
        std::string a = Login("ca" + std::to_string(seconds)), b = Login("cb" + std::to_string(seconds));
        Apply(a);
        Apply(b);
        auto room = Poll(a);
        EXPECT_EQ(room.pvproom().endtimelimitms() - room.pvproom().starttimems(), limitMs);
        // Both sides keep reporting, so only the clock can end the duel.
        for (int64_t t = 0; t + 10'000 < limitMs; t += 10'000) {
            Advance(10'000);
            Report(a, 2);
            Report(b, 1);
        }
        Advance(limitMs % 10'000 == 0 ? 9'999 : limitMs % 10'000 - 1);
        Report(b, 1);
        EXPECT_EQ(Report(a, 2).pvproom().roomstatus(), 1);
        Advance(1);
        auto over = Poll(a);
        EXPECT_EQ(over.pvproom().roomstatus(), 2);
        EXPECT_EQ(Side(over, Uid(a)).fightresult(), PBNS::WIN);
        Exit(a);
        Exit(b);
    }
}

// The collusion script: two accounts apply at once and are paired with each other; one
// reports +200, the other exits, then the first exits. Ended before its pairs could be
// cleared at the floor, such a duel gains nothing for either side, and the applications run
// into their rate, refused with the match start's text (never rs 1). Waiting out the floor,
// the winner books only what its play at the floor books, the one who left nothing.
TEST_F(PvpTest, ColludingAccountsGainNoTrophiesWithoutPlay) {
    std::string a = Login("colluder"), b = Login("accomplice");
    PBNS::C2SApply apply;
    apply.set_showdata("NightFallsProp;JumpProp;12");
    int duels = 0, refused = 0;
    for (int i = 0; i < 200; ++i) {  // 200 rounds in 10 s of the server's clock
        Advance(50);
        Reply ra = Call(PBNS::PVP_APPLY, apply, a);
        ASSERT_TRUE(ra.ok);
        if (ra.cmd == kCommonResultCmd) {
            EXPECT_EQ(ra.RefusalText(), "操作过于频繁，请稍后再试");
            ++refused;
            continue;
        }
        ASSERT_EQ(ra.As<PBNS::S2CApply>().rs(), 0);
        Reply rb = Call(PBNS::PVP_APPLY, apply, b);
        ASSERT_EQ(rb.cmd, PBNS::PVP_APPLY);
        Report(a, 0, 200, 200, "~20~20");
        Exit(b);
        Exit(a);
        ++duels;
    }
    std::printf("[ figure ] collusion at once: %d duels, %d applications refused in 10 s; trophies %d and %d "
                "(baseline: an honest duel's +10 each, %d)\n",
                duels, refused, PvpScore(a), PvpScore(b), 10 * duels);
    EXPECT_EQ(PvpScore(a), 0);
    EXPECT_EQ(PvpScore(b), 0);
    EXPECT_EQ(duels, 60);
    EXPECT_GT(refused, 0);

    // Waiting out the floor: the winner's pairs cleared at the floor book their combo and
    // no prop use (none was relayed); the side that left stays at 0.
    Advance(60'000);
    int gained = 0, rounds = 0;
    for (int i = 0; i < 10; ++i) {
        const int before = PvpScore(a);
        int pairs = Pairs(Pair(a, b));
        Advance(pairs * kMsPerPair);
        Report(a, pairs - 1, 200, 200, "~20~20");
        Exit(b);
        Exit(a);
        const int gain = PvpScore(a) - before;
        EXPECT_LE(gain, std::min(20, pairs - 1) / 2 + 10);
        gained += gain;
        ++rounds;
    }
    std::printf("[ figure ] collusion waiting out the floor: %d duels, +%d for the one who stayed, %d for the one "
                "who left\n",
                rounds, gained, PvpScore(b));
    EXPECT_EQ(PvpScore(b), 0);
}

// The instant-loss script: leaving a robot duel at once with no pair cleared, as a loss that
// proposes +200, books no gain; nor does the same after waiting out the floor.
TEST_F(PvpTest, ALossWithNoPairClearedGainsNothing) {
    std::string s = Login("quitter");
    SetPvpScore(s, 100);
    for (bool waitOut : {false, true}) {
        for (int i = 0; i < 3; ++i) {
            int pairs = Pairs(PairWithRobot(s));
            if (waitOut) Advance(pairs * kMsPerPair);
            auto reply = RobotExitProposing(s, 2, 0, 0, 200, 200);
            EXPECT_EQ(reply.rs(), 0);
            EXPECT_EQ(reply.fightwithrobotpvpscoreend(), 100) << (waitOut ? "after the floor" : "at once");
        }
    }
    std::printf("[ figure ] instant losses: 6 robot duels, trophies 100 -> %d (baseline before: +10 to +14 a duel)\n",
                PvpScore(s));
    EXPECT_EQ(PvpScore(s), 100);
}

// A robot-duel loss the robot could not have won gains nothing: reported before the level's
// pairs at the fastest robot pace of the player's band (the player's pace less the band's
// widest step down, never below 0), with the time not run out, or with every pair claimed.
// A loss after a duel that ran that long may gain, as the formulas allow.
TEST_F(PvpTest, ARobotDuelLossBeforeTheFastestRobotCouldWinGainsNothing) {
    struct Case {
        const char* what;
        double pace;        // the player's, seconds a pair
        double robotPace;   // the fastest robot's of that band
        int64_t extraMs;    // past the level's pairs at that pace
        bool allClaimed;
        bool gains;
    };
    const Case cases[] = {
        {"before the fastest robot", 5.0, 4.5, -1000, false, false},
        {"after the fastest robot", 5.0, 4.5, 1000, false, true},
        {"every pair claimed", 5.0, 4.5, 1000, true, false},
        {"a fast band, before", 1.0, 0.5, -1000, false, false},
        {"a slower player, before", 6.0, 5.5, -1000, false, false},
        {"the band's floor of 0 at the believed pace", 0.25, 0.0, 0, false, true},
        {"a slow band whose duel ran out of time", 18.0, 16.0, 0, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string s = Login("loser" + std::to_string(n++));
        EditPlayer(s, [&](PlayerRow& p) {
            p.pvpScore = 100;
            p.pvpSpeed = c.pace;
        });
        const int pairs = Pairs(PairWithRobot(s));
        // The duel's time runs out at 180 s (the tuning table's); the believed pace floor holds.
        const int64_t ms = std::max<int64_t>(pairs * kMsPerPair,
                                             std::min<int64_t>(180'000, static_cast<int64_t>(pairs * c.robotPace * 1000) + c.extraMs));
        Advance(ms);
        const int claimed = c.allClaimed ? pairs : pairs / 2;
        auto reply = RobotExitProposing(s, 2, claimed, static_cast<int>(ms / 1000), 38, 38);
        EXPECT_EQ(reply.rs(), 0);
        if (c.gains) {
            EXPECT_GT(reply.fightwithrobotpvpscoreend(), 100);
        } else {
            EXPECT_EQ(reply.fightwithrobotpvpscoreend(), 100);
        }
    }
}

// The pace script: one slow robot duel with a single pair gives no pace sample (a sample
// needs half the pairs), and an opponent who then leaves a duel against that player at once,
// or after the floor with a pair, books no gain from the pace gap.
TEST_F(PvpTest, APaceSampleNeedsPlayAndAPaceGapBuysNoTrophies) {
    std::string slow = Login("slow"), quick = Login("quick");
    PairWithRobot(slow);
    Advance(60'000);
    RobotExitProposing(slow, 2, 1, 60, 10, -10);
    EXPECT_FLOAT_EQ(Pace(slow), 0.0f) << "one pair in 60 s is no sample";

    for (bool waitOut : {false, true}) {
        SCOPED_TRACE(waitOut ? "after the floor" : "at once");
        int pairs = Pairs(Pair(slow, quick));
        if (waitOut) {
            Advance(pairs * kMsPerPair);
            Report(quick, 1, 200, 200, "~1~1");
        } else {
            Report(quick, 0, 200, 200, "~1~1");
        }
        Exit(quick);
        Exit(slow);
        EXPECT_EQ(PvpScore(quick), 0);
    }
    std::printf("[ figure ] pace script: 2 duels, the leaver's trophies %d (baseline before: +46 a duel)\n",
                PvpScore(quick));
}

TEST_F(PvpClockTest, APaceSampleIsTimedOnTheServersClockAndClampedToTheSlowestHonestDuel) {
    gameTimeSec_ = 0;  // the 900 s duel of the tuning table's default
    RestartServer();
    std::string s = Login("dawdler");
    int pairs = Pairs(PairWithRobot(s));
    Advance(900'000);
    RobotExitProposing(s, 2, (pairs + 1) / 2, 900, 10, -10);
    EXPECT_FLOAT_EQ(Pace(s), 18.0f) << "900 s for half the pairs is clamped";
    std::string t = Login("claimer");
    pairs = Pairs(PairWithRobot(t));
    Advance(20'000);
    RobotExitProposing(t, 2, pairs, 1, 10, -10);  // claims 1 s of play after 20 s
    EXPECT_FLOAT_EQ(Pace(t), 20.0f / static_cast<float>(pairs));
}

// A segment reward skin needs the best trophy score a duel booked to have reached the row
// whose reward holds it (20010 at 300, 20011 at 1000); losing trophies later keeps it.
TEST_F(PvpTest, ASegmentSkinNeedsTheBestBookedTrophyScore) {
    std::string s = Login("climber");
    auto skinNew = [&](int id) {
        PBNS::C2SSkinNew req;
        req.mutable_skininfo()->set_id(id);
        req.mutable_skininfo()->set_getway(5);
        Reply r = Call(PBNS::SKIN_NEW, req, s);
        return r.cmd == kCommonResultCmd ? r.RefusalText() : std::string();
    };
    EXPECT_EQ(skinNew(20010), "皮肤无效");
    // Wins at the floor up to 300, then losses.
    while (PvpScore(s) < 300) {
        int pairs = Pairs(PairWithRobot(s));
        Advance(pairs * kMsPerPair);
        RobotExit(s, 1, pairs, static_cast<int>(pairs * kMsPerPair / 1000), 1'000'000);
    }
    int pairs = Pairs(PairWithRobot(s));
    Advance(pairs * kMsPerPair);
    RobotExitProposing(s, 2, pairs / 2, 10, 10, -200);
    ASSERT_LT(PvpScore(s), 300);
    EXPECT_EQ(skinNew(20010), "");
    EXPECT_EQ(skinNew(20011), "皮肤无效");
}

}  // namespace
}  // namespace gameserver::testing
