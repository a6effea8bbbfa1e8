// The fight's own rules: reading the opponent's fight data and counting its prop uses, the
// result values, and the PVP header's pace window, charge sharing and charge curve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "match/MatchGameController.h"
#include "pvp/PVPSystem.h"
#include "player/PlayeData.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchPVPResults.h"
#include "tests/support/RuntimeTest.h"

namespace {

using Fight = engine::testing::RuntimeTest;

TEST(FightSync, UsesAreCountedIntoTheFirstSlotTheyMatchByNameOrFallback) {
    struct Case {
        const char* record;
        const char* p1;
        const char* p2;
        int n[4];
    };
    const Case cases[] = {
        {"", "NightFallsProp", "GlowProp", {0, 0, 0, 0}},
        {"NightFallsProp;GlowProp;GlowProp;", "NightFallsProp", "GlowProp", {1, 2, 0, 0}},
        // The frost overlay travels as "IceboundProp"; an unknown assist as "HenshinProp".
        {"IceboundProp;HenshinProp;ImmuneInterferenceProp;BoosterInvalidProp;", "HoodwinkTheTruthProp", "JumpProp",
         {1, 1, 1, 1}},
        // Words of no slot, and the empty text after the last ";", count nothing.
        {"FrozenProp;;NightFallsProp;x;", "FallProp", "GlowProp", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const PVPSystem::SlotCounts got = PVPSystem::CountUses(c.record, c.p1, c.p2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got.n[i], c.n[i]) << "slot " << i + 1;
    }
    // A record far beyond its bound is cut before it is split.
    std::string flood;
    for (int i = 0; i < 10000; ++i) flood += "IceboundProp;";
    EXPECT_LE(PVPSystem::CountUses(flood, "IceboundProp", "GlowProp").n[0], 256);
}

TEST(FightSync, OwnFightResultsMapToTheOutcomeValues) {
    EXPECT_EQ(PVPSystem::FightResultValue(PBNS::WIN), 1);
    EXPECT_EQ(PVPSystem::FightResultValue(PBNS::WIN_BY_TIME_OUT), 1);
    EXPECT_EQ(PVPSystem::FightResultValue(PBNS::WIN_BY_EXIT), 1);
    EXPECT_EQ(PVPSystem::FightResultValue(PBNS::LOSE), 0);
    EXPECT_EQ(PVPSystem::FightResultValue(PBNS::LOSE_BY_EXIT), 0);
    EXPECT_EQ(PVPSystem::FightResultValue(PBNS::LOSE_BY_TIME_OUT), 3);
    EXPECT_EQ(PVPSystem::FightResultValue(PBNS::DOGFALL), 2);
    for (int other : {20, 21, 22, 99, -1}) EXPECT_EQ(PVPSystem::FightResultValue(other), -1);
}

TEST_F(Fight, FightDataOfFewerThanThreePartsIsIgnoredAndNumbersReadSafely) {
    PVPSystem& s = PVPSystem::Instance();
    s.player2SelectProp1Name = "NightFallsProp";
    s.player2SelectProp2Name = "GlowProp";
    s.player2lianji = 5;
    s.player2FightData = "NightFallsProp;~3";
    s.AnalisiPlayer2FightData();
    EXPECT_EQ(s.player2lianji, 5);
    EXPECT_EQ(s.player2UseProp1Num, 0);
    s.player2FightData = "NightFallsProp;NightFallsProp;GlowProp;~abc~99999999999999";
    s.AnalisiPlayer2FightData();
    EXPECT_EQ(s.player2EliminationNumIn10s, 0) << "a non-number reads 0";
    EXPECT_EQ(s.player2lianji, 0);
    // Two uses of one slot in one reply: replayed once, the counter jumps.
    EXPECT_EQ(s.player2UseProp1Num, 2);
    EXPECT_EQ(s.player2UseProp2Num, 1);
    s.player2FightData = "NightFallsProp;NightFallsProp;GlowProp;~4~7";
    s.AnalisiPlayer2FightData();
    EXPECT_EQ(s.player2UseProp1Num, 2);
    EXPECT_EQ(s.player2EliminationNumIn10s, 4);
    EXPECT_EQ(s.player2lianji, 7);
}

class Header : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        auto* root = engine::SceneObject::Create("PVPCtrRoot");
        ctr = root->AddComponent<PVPUICtr>();
        ctr->pvpPropCharginglimit = 80;
        ctr->RefreshData();
    }
    // Frames with the header's per-frame part, as the match's step runs it.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            ctr->DoUpdate();
        }
    }
    PVPUICtr* ctr = nullptr;
};

TEST_F(Header, ThePaceWindowClosesOneBucketAFrameOnUnscaledTime) {
    engine::Application::UseFixedStep(0.1f);
    for (int i = 0; i < 10; ++i) ctr->CurTimeAddCount(1);  // ten pairs in the first second
    Run(11);
    EXPECT_EQ(ctr->playerEliminationNumIn10s, 10);
    EXPECT_EQ(ctr->player1Color.r, PVPUICtr::kPace[6].r);
    // The colour holds until the tick that closes bucket 12, when bucket 1 leaves the window.
    Run(100);
    EXPECT_EQ(ctr->playerEliminationNumIn10s, 10);
    Run(15);
    EXPECT_EQ(ctr->playerEliminationNumIn10s, 0);
    EXPECT_EQ(ctr->player1Color.g, PVPUICtr::kPace[0].g);
    EXPECT_EQ(PVPUICtr::CheckColor(-3).g, PVPUICtr::kPace[0].g);
    EXPECT_EQ(PVPUICtr::CheckColor(40).r, PVPUICtr::kPace[6].r);
}

TEST_F(Header, ChargeIsSharedByTheSelectionAndLandsWhenItsFlightArrives) {
    engine::Application::UseFixedStep(0.02f);
    // No selection: half each.
    ctr->SetPlayerChargingValue(0, 1);
    Frames(50);
    EXPECT_EQ(ctr->pvpLChargingData.curChargingNum, 0) << "still in flight";
    Frames(30);
    EXPECT_FLOAT_EQ(ctr->pvpLChargingData.curChargingNum, 0.5f);
    EXPECT_FLOAT_EQ(ctr->pvpRChargingData.curChargingNum, 0.5f);
    // Left selected but full: the right gets it all; both full: the left, and it is lost.
    ctr->pvpLChargingData.curChargingNum = 80;
    ctr->SetPlayerChargingValue(1, 6);
    Frames(80);
    EXPECT_FLOAT_EQ(ctr->pvpRChargingData.curChargingNum, 6.5f);
    // The sides are tested when the pair scores: a charge sent to a gauge one step from full
    // is cut at the limit on landing.
    ctr->pvpRChargingData.curChargingNum = 79;
    ctr->SetPlayerChargingValue(2, 6);
    Frames(80);
    EXPECT_FLOAT_EQ(ctr->pvpRChargingData.curChargingNum, 80);
    EXPECT_TRUE(ctr->pvpRChargingData.isFull);
}

TEST(HeaderCurve, PointCountFollowsTheCurvesLength) {
    EXPECT_EQ(PVPUICtr::CalculateBezierPoints({0, 0, 0}, {0, 0, 0}, {400, 0, 0}).size(), 11u);
    EXPECT_EQ(PVPUICtr::CalculateBezierPoints({0, 0, 0}, {100, 0, 0}, {280, 0, 0}).size(), 8u);
    const auto pts = PVPUICtr::CalculateBezierPoints({0, 0, 0}, {0, 100, 0}, {200, 0, 5});
    EXPECT_FLOAT_EQ(pts.front().x, 0);
    EXPECT_FLOAT_EQ(pts.back().z, 5) << "the end point keeps its own z";
}

TEST_F(Header, ChargeAmountByCombo) {
    engine::Application::UseFixedStep(0.02f);
    struct Case {
        int combo;
        float each;
    };
    for (Case c : {Case{1, 0.5f}, Case{2, 0.75f}, Case{11, 3}, Case{20, 3}}) {
        ctr->pvpLChargingData.curChargingNum = ctr->pvpRChargingData.curChargingNum = 0;
        ctr->CurTimeAddCount(c.combo);
        Frames(80);
        EXPECT_FLOAT_EQ(ctr->pvpLChargingData.curChargingNum, c.each) << c.combo;
    }
}

}  // namespace

namespace {

// A human defeat takes the server's end score only from a reply of this duel; otherwise the
// client's own bounded loss, as for a robot. A friend room stores nothing.
TEST_F(Fight, TheFailureScreenStoresTheServersScoreOnlyWhenThisDuelsReplyCarriedIt) {
    PVPSystem& s = PVPSystem::Instance();
    PlayeData& p = PlayeData::Instance();
    auto screen = std::make_shared<UIMatchPVPFailure>();
    s.robotType = 0;
    s.isTeam = false;
    s.myPVPData.pvpStartScore = 100;
    s.myPVPData.pvpEndScore = 0;  // left from nothing: no reply carried it
    s.pvpEndScoreFromReply = false;
    screen->SetMyData();
    EXPECT_EQ(p.pvpScore, PVPSystem::ClampScore(100 + s.SetScoreOnLost()));
    s.myPVPData.pvpEndScore = 88;
    s.pvpEndScoreFromReply = true;
    screen->SetMyData();
    EXPECT_EQ(p.pvpScore, 88);
    s.isTeam = true;
    p.pvpScore = 5;
    screen->SetMyData();
    EXPECT_EQ(p.pvpScore, 5);
}

// A fight given up, or a robot duel lost, with no pair cleared takes no gain, whatever the
// formula gives (a far slower opponent): judged by the match's own count, as the server
// books it. With a pair cleared, the formula's own result stands.
TEST_F(Fight, ALossWithNoPairClearedTakesNoGain) {
    PVPSystem& s = PVPSystem::Instance();
    PlayeData& p = PlayeData::Instance();
    s.isTeam = false;
    s.robotType = 1;
    s.pvpEndScoreFromReply = false;
    s.myPVPData.pvpStartScore = 100;
    s.myPVPData.abilitySpeed = 2;
    s.player2PVPData.abilitySpeed = 40;
    auto* game = engine::SceneObject::Create("Match")->AddComponent<MatchGameController>();
    ASSERT_EQ(MatchGameController::Instance(), game);
    const int formula = s.SetScoreOnLost();
    ASSERT_GT(formula, 0);
    auto failure = std::make_shared<UIMatchPVPFailure>();
    for (int cleared : {0, 1}) {
        SCOPED_TRACE(cleared);
        game->levelScore = cleared;
        const int expected = cleared > 0 ? 100 + formula : 100;
        p.pvpScore = 0;
        s.TakeGiveUpLoss(cleared);
        EXPECT_EQ(p.pvpScore, expected) << "given up";
        p.pvpScore = 0;
        failure->SetMyData();
        EXPECT_EQ(p.pvpScore, expected) << "the robot duel's failure screen";
    }
}

// The tripled claim pays once: a plain claim pressed while its video played has paid.
TEST_F(Fight, ATripledClaimAfterAPlainOnePaysNothingMore) {
    auto screen = std::make_shared<UIMatchPVPVictory>();
    PlayeData& p = PlayeData::Instance();
    p.gold = 0;
    screen->curCoin = 40;
    screen->claimsOpen = true;
    screen->GetBtnClick();
    EXPECT_EQ(p.gold, 40);
    screen->TripledReward();
    screen->GetBtnClick();
    EXPECT_EQ(p.gold, 40);
    auto fresh = std::make_shared<UIMatchPVPVictory>();
    fresh->curCoin = 40;
    fresh->claimsOpen = true;
    fresh->TripledReward();
    EXPECT_EQ(p.gold, 160);
}

}  // namespace
