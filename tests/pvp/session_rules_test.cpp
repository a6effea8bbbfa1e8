// The duel session's own rules: the trophy formulas, the robot opponent, the opponent's show
// data, the side indexes, what the reset keeps, and the parsing of what others send.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "player/PlayeData.h"
#include "match/MatchServices.h"
#include "pvp/PVPSystem.h"
#include "pvp/PvpLinks.h"
#include "pvp/UIMatchPVPMarry.h"
#include "tests/support/RuntimeTest.h"

namespace {

using Rules = engine::testing::RuntimeTest;

// On a win, the best combo gives 7 / 2 = 3, the base 10, the five uses 2 each, and interceptions
// and resistances 10, which makes 33. The speed gap of 1.7 rounds up to 2 and leaves 31. On a
// loss, the leads in best combo, assists and interference give 2 + 1 + 1 = 4, less 10, plus 2 for
// speed: -4.
PvpMatchCounters WorkedExample() {
    PvpMatchCounters c;
    c.p1max = 7, c.assist = 2, c.interf = 3, c.resisted = 1, c.intercepted = 1, c.intercepted2 = 0;
    c.p2resisted = 2, c.p2max = 5, c.p2assist = 1, c.p2interf = 2;
    return c;
}

// Checks both formulas on the same inputs. The results are raw changes that may take either sign;
// keeping the stored score in range is a separate step, tested below.
TEST(Trophies, WinAndLossChangesFollowTheirFormulasUnbounded) {
    PvpMatchCounters same;  // both sides alike: same combo, uses, interceptions, resistances
    same.p1max = same.p2max = 6, same.assist = same.p2assist = 2, same.interf = same.p2interf = 1;
    same.resisted = same.p2resisted = 1, same.intercepted = same.intercepted2 = 1;
    PvpMatchCounters odd;
    odd.p1max = 9;
    PvpMatchCounters base12;  // win base 12: 4 / 2 + 10
    base12.p1max = 4;
    PvpMatchCounters better;  // loss base 20 + 5 - 10 = 15
    better.p1max = 20, better.assist = 5;
    // A null counter pointer stands for no match, which leaves the bases of 10 and -10 and the
    // speed term. The other pointers refer to locals of this test, which outlive the loop.
    struct Case {
        const char* what;
        const PvpMatchCounters* c;
        float mySpeed, p2Speed;
        int win, loss;
    };
    const PvpMatchCounters worked = WorkedExample();
    for (const Case& k : std::vector<Case>{
             {"worked example", &worked, 3.2f, 4.9f, 31, -4},
             {"no match, equal speeds", nullptr, 2.0f, 2.0f, 10, -10},
             {"both sides alike", &same, 3.0f, 3.0f, 3 + 10 + 6 + 10, -10},
             {"odd best combo", &odd, 1, 1, 14, -1},
             {"far slower opponent: a negative win", &base12, 1.0f, 14.2f, -2, 4 - 10 + 14},
             {"much better game: a positive loss", &better, 1.0f, 9.0f, 30 - 8, 15 + 8},
             {"faster opponent lowers a loss", nullptr, 5.0f, 2.5f, 10 - 3, -12},
         }) {
        // A win loses the rounded-up gap whichever side is faster, but a loss adds the signed gap.
        // At 5.0 against 2.5 the win is 10 - 3 = 7, while the loss is -10 + ceil(-2.5) = -12.
        EXPECT_EQ(PVPSystem::ScoreOnWin(k.c, k.mySpeed, k.p2Speed), k.win) << k.what;
        EXPECT_EQ(PVPSystem::ScoreOnLost(k.c, k.mySpeed, k.p2Speed), k.loss) << k.what;
    }
}

TEST(Trophies, StoredScoresStayWithinTheirRange) {
    for (auto [start, change, stored] : std::vector<std::tuple<int, int, int>>{
             {4990, 31, 5000}, {3, -10, 0}, {2000, 31, 2031}, {0, 0, 0}, {5000, -4, 4996}})
        EXPECT_EQ(PVPSystem::ClampScore(int64_t{start} + change), stored) << start << " + " << change;
}

// A fight given up from the pause popup, after its exit report: the stored score takes the
// loss through the client's link, clamped; a friend room changes nothing.
TEST_F(Rules, AGiveUpStoresTheLossOutsideAFriendRoom) {
    PvpLinksInstall::Install();
    PVPSystem& pvp = PVPSystem::Instance();
    // Equal speeds remove the speed term, so the loss is exactly 10.
    pvp.myPVPData.abilitySpeed = pvp.player2PVPData.abilitySpeed = 2.0f;
    for (auto [start, team, stored] : std::vector<std::tuple<int, bool, int>>{{100, false, 90}, {3, false, 0}, {100, true, 77}}) {
        pvp.myPVPData.pvpStartScore = start;
        pvp.isTeam = team;
        // 77 differs from every start score and every clamped result. It therefore shows whether
        // the score was written at all, and that a written score comes from the start score and
        // not from the current one.
        PlayeData::Instance().pvpScore = 77;
        MatchServices::Instance().pvpGaveUp(0);
        EXPECT_EQ(PlayeData::Instance().pvpScore, stored) << start << (team ? " in a room" : "");
    }
}

// Kind 1 may give a robot on either side of the player's own speed, while kind 2 never goes below
// it. The bands change with the own speed, so values at and just past the edges are tried, such as
// 18.0 and 18.5. The fixed seed makes the draws repeatable.
TEST_F(Rules, RobotSpeedBandsAtTheirEdgesForBothKinds) {
    engine::Random::InitState(5);
    // own speed, kind, lowest and highest speed the band can give
    const std::vector<std::tuple<float, int, float, float>> bands = {
        {3.0f, 1, 2.5f, 3.5f},   {3.0f, 2, 3.0f, 3.5f},   {0.2f, 1, 0.0f, 0.7f},  {7.0f, 1, 6.5f, 8.0f},
        {7.0f, 2, 7.0f, 8.0f},   {12.0f, 1, 11.0f, 13.5f}, {12.0f, 2, 12.0f, 13.5f}, {18.0f, 1, 16.0f, 20.0f},
        {18.5f, 1, 15.5f, 21.5f}, {18.5f, 2, 18.5f, 21.5f}, {-1.0f, 2, 0.0f, 2.0f},
    };
    for (auto [own, kind, lo, hi] : bands) {
        float seenLo = 1e9f, seenHi = -1e9f;
        for (int i = 0; i < 400; ++i) {
            const float v = PVPSystem::RobotSpeed(kind, own);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // The small slack allows for float rounding at the ends of the band.
        EXPECT_GE(seenLo, lo - 1e-4f) << own << " kind " << kind;
        EXPECT_LE(seenHi, hi + 1e-4f) << own << " kind " << kind;
        // The bounds alone would accept a constant. For own speed 3.0 and kind 1, the 400 draws
        // must spread over more than half of the band from 2.5 to 3.5.
        EXPECT_GT(seenHi - seenLo, (hi - lo) * 0.5f) << "the band's spread is used: " << own << " kind " << kind;
    }
    // A negative own speed never gives a negative robot (kind 1 included).
    for (int i = 0; i < 200; ++i) EXPECT_GE(PVPSystem::RobotSpeed(1, -1.0f), 0.0f);
}

TEST_F(Rules, RobotPropsComeFromTheFourOfEachSideAndItsScoreAndCountFromTheirRanges) {
    engine::Random::InitState(11);
    PVPSystem& s = PVPSystem::Instance();
    std::set<std::string> interference, assist;
    for (int i = 0; i < 200; ++i) {
        // One call sets both the prop names and their ids, and the two must agree, so they are
        // compared after every draw.
        s.GetRobotSelectProp();
        interference.insert(s.player2SelectProp1Name);
        assist.insert(s.player2SelectProp2Name);
        EXPECT_EQ(PvpPropIdOfServerName(s.player2SelectProp1Name), s.player2PVPData.selectProp1Id);
        EXPECT_EQ(PvpPropIdOfServerName(s.player2SelectProp2Name), s.player2PVPData.selectProp2Id);
    }
    // Comparing whole sets proves two things: no prop outside the four is drawn, and each of the
    // four does turn up within the 200 draws.
    EXPECT_EQ(interference, (std::set<std::string>{"IceboundProp", "MetamorphosisProp", "NightFallsProp", "FallProp"}));
    EXPECT_EQ(assist, (std::set<std::string>{"HenshinProp", "JumpProp", "AutoFlyInProp", "GlowProp"}));

    PlayeData& p = PlayeData::Instance();
    p.PVPModePlayCount = 50;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(p.GetPlayer2PVPScore(0), 0);
        // A robot's score is drawn near the player's but not above 5000, the top of the stored
        // range.
        const int top = p.GetPlayer2PVPScore(5000);
        EXPECT_TRUE(top >= 4000 && top <= 5000) << top;
        const int plays = p.GetPlayer2PVPModePlayCount();
        EXPECT_TRUE(plays >= 40 && plays <= 60) << plays;
    }
}

// The text holds up to three parts separated by semicolons: first prop, second prop, play count. A
// missing part leaves its field at the default, and bad text must not get through unchanged.
TEST_F(Rules, ShowDataOfOneTwoAndThreePartsAndHostileText) {
    PVPSystem& s = PVPSystem::Instance();
    engine::LogCapture log;
    s.GetPlayer2SelectProp("NightFallsProp;JumpProp;12");
    EXPECT_EQ(s.player2SelectProp1Name, "NightFallsProp");
    EXPECT_EQ(s.player2SelectProp2Name, "JumpProp");
    EXPECT_EQ(s.player2PVPModePlayCount, "12");
    // The message says that the opponent's match info was not uploaded. Its absence has to be
    // checked before the two-part text below, because the same capture goes on collecting.
    EXPECT_FALSE(log.HasSubstring("对方匹配信息未上传"));

    // The variable is a reference to the shared instance, so this assignment resets the instance
    // in place and no value from the previous text can carry over.
    s = PVPSystem();
    s.GetPlayer2SelectProp("FallProp;GlowProp");
    EXPECT_EQ(s.player2SelectProp2Name, "GlowProp");
    EXPECT_EQ(s.player2PVPModePlayCount, "?") << "the play count keeps its text";
    EXPECT_TRUE(log.HasSubstring("对方匹配信息未上传"));

    s = PVPSystem();
    s.GetPlayer2SelectProp("IceboundProp");
    EXPECT_EQ(s.player2SelectProp1Name, "IceboundProp");
    EXPECT_EQ(s.player2SelectProp2Name, "");

    // Another player's text: a non-number play count reads "?", every part is capped.
    s = PVPSystem();
    s.GetPlayer2SelectProp(std::string(500, 'x') + ";JumpProp;12abc");
    EXPECT_LE(s.player2SelectProp1Name.size(), PvpText::kMaxPart);
    EXPECT_EQ(s.player2PVPModePlayCount, "?");
    // ParseWhole accepts negative numbers, so a play count of -3 has to be refused separately.
    s.GetPlayer2SelectProp("a;b;-3");
    EXPECT_EQ(s.player2PVPModePlayCount, "?");
    // Unknown names get the fallbacks of each slot.
    EXPECT_EQ(UIMatchPVPMarry::GetPropId("", true), 1001);
    // An unmatched name becomes the slot's default id, 1001 for the first slot and 1006 for the
    // second, so the received text itself goes no further here.
    EXPECT_EQ(UIMatchPVPMarry::GetPropId("<b>evil</b>", false), 1006);
    EXPECT_EQ(UIMatchPVPMarry::GetPropId("HoodwinkTheTruthProp", true), 1011);
    EXPECT_EQ(UIMatchPVPMarry::GetPropId("GlowProp", false), 1009);
    EXPECT_EQ(UIMatchPVPMarry::GetPropId("ImmuneInterferenceProp", false), 1006);
}

// Only the first player's id decides: if it is ours we are side 0, otherwise side 1.
TEST_F(Rules, SideIndexesFollowTheFirstPlayersId) {
    PVPSystem& s = PVPSystem::Instance();
    PlayeData::Instance().playerId = 77;
    PBNS::PvpRoom room;
    room.add_players()->set_uid(77);
    room.add_players()->set_uid(78);
    s.SetSideIndexes(room);
    EXPECT_EQ(std::make_pair(s.myKey, s.player2Key), std::make_pair(0, 1));
    // Cut to 32 bits, this id would be 77 again and we would wrongly be side 0. The ids must be
    // compared at full width. The second player is 78, so side 1 follows from the first id not
    // matching, not from finding ours.
    room.mutable_players(0)->set_uid(int64_t{77} + (int64_t{1} << 32));  // not the 32-bit id
    s.SetSideIndexes(room);
    EXPECT_EQ(std::make_pair(s.myKey, s.player2Key), std::make_pair(1, 0));
}

// Every field gets a value other than its default before the reset, so a field that was cleared
// can be told from one that was kept.
TEST_F(Rules, TheResetClearsTheDuelAndKeepsWhatLaterTrophiesRead) {
    PVPSystem& s = PVPSystem::Instance();
    s.usePropData = "JumpProp;";
    s.player2FightData = "x~1~2";
    s.player2UsePropData = "x";
    s.player2SelectProp1Name = "IceboundProp";
    s.player2SelectProp2Name = "GlowProp";
    s.currentPvpStatus = PBNS::FIGHT;
    s.robotType = 2;
    s.player2UseProp1Num = s.player2UseProp2Num = s.player2UseProp3Num = s.player2UseProp4Num = 3;
    s.isGmRobot = true;
    s.myKey = 1, s.player2Key = 0, s.levelExcelId = 4, s.isTeam = true, s.isOver = true;
    s.myPVPData.abilitySpeed = 3.2f;
    s.player2PVPData.abilitySpeed = 4.9f;
    s.player2PVPData.pvpStartScore = 900;
    s.player2PVPModePlayCount = "8";
    s.player2EliminationNumIn10s = 5, s.player2lianji = 6;
    s.RoomResetting();
    EXPECT_TRUE(s.usePropData.empty() && s.player2FightData.empty() && s.player2UsePropData.empty());
    EXPECT_TRUE(s.player2SelectProp1Name.empty() && s.player2SelectProp2Name.empty());
    EXPECT_EQ(s.currentPvpStatus, PBNS::UNKNOWN_PVP_STATUS);
    EXPECT_EQ(s.robotType, 0);
    EXPECT_EQ(s.player2UseProp1Num + s.player2UseProp2Num + s.player2UseProp3Num + s.player2UseProp4Num, 0);
    EXPECT_FALSE(s.isGmRobot);
    // Kept: a trophy change computed after the exit report still sees both speeds.
    EXPECT_EQ(std::make_tuple(s.myKey, s.player2Key, s.levelExcelId, s.isTeam, s.isOver), std::make_tuple(1, 0, 4, true, true));
    // If the reset had cleared the two speeds, the gap would be 0 and the result 10 instead of 8.
    EXPECT_EQ(s.SetScoreOnWin(), 8);  // no match: 10 - ceil(1.7)
    EXPECT_EQ(s.player2PVPData.pvpStartScore, 900);
    EXPECT_EQ(s.player2PVPModePlayCount, "8");
    EXPECT_EQ(s.player2EliminationNumIn10s + s.player2lianji, 11);
}

// The whole text must be a number: an optional sign and then digits, with no spaces, fraction or
// trailing letters. A lone sign fails, and so does a value too large for 64 bits.
TEST(PvpText, StrictWholeNumbersAndCappedTexts) {
    for (auto [text, ok, value] : std::vector<std::tuple<std::string, bool, int64_t>>{
             {"123", true, 123}, {"+7", true, 7}, {"-5", true, -5}, {"", false, 0}, {"12a", false, 0}, {" 12", false, 0},
             {"1.5", false, 0}, {"99999999999999999999", false, 0}, {"+", false, 0}}) {
        int64_t out = 0;
        EXPECT_EQ(PvpText::ParseWhole(text, out), ok) << text;
        // The output is compared only after a success; what it holds after a failure is not part
        // of the rule.
        if (ok) {
            EXPECT_EQ(out, value) << text;
        }
    }
    // Never cut inside a character: "对" is three bytes.
    EXPECT_EQ(PvpText::Capped("对对", 4), "对");
    EXPECT_EQ(PvpText::Capped("abc", 10), "abc");
    // 3.25 is exact in binary, so this is a true tie, and it must round up to 3.3. Rounding ties
    // to even would give 3.2. The suffix means seconds per pair.
    EXPECT_EQ(PvpText::Speed(3.25f), "3.3秒/对");
}

}  // namespace
