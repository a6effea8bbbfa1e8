// The duel in the match: the state report and connection watch of a human duel, the duel's
// result, the PVP props on both sides with their timers and shield, and the robot opponent.
#include <functional>
#include <set>

#include "MatchFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "match/PropType.h"
#include "tables/CSVTables.h"

namespace matchtest {
namespace {

// One captured update. The reply is kept instead of being answered, so a test decides when the
// duel's result arrives and can send it more than once.
struct Report {
    int left, cleared;
    std::function<void(int)> result;
};

class PvpFightTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // Static, like the services below, so TearDown sets it back to None.
        MatchGameController::gameType = GameType::PVPMode;
        auto& s = MatchServices::Instance();
        s.pvpRobotType = 0;
        s.pvpLevelExcelId = 1;
        s.pvpUpdate = [] {};
        s.pvpUpLianji = [this](int n) { combos.push_back(n); };
        s.pvpCharge = [](int) {};
        // A fixed answer, which the state report later has to pass on as the text "4".
        s.pvpEliminationNumIn10s = [] { return 4; };
        s.pvpSendUpdateAndAction = [this](int left, int cleared, std::function<void(int)> r) {
            reports.push_back({left, cleared, std::move(r)});
        };
        // Reads the member at the moment of the call, so a test changes what the connection watch
        // sees by assigning times.
        s.pvpLastUpTimes = [this] { return times; };
        s.pvpOpponentOffline = [this](bool off) { offline.push_back(off); };
        s.pvpOpenResult = [this](int r) { results.push_back(r); };
        s.sendFightExit = [this](int r, int, int) { exits.push_back(r); };
        s.pvpSetOpponentScore = [this](int n) { opponentScore = n; };
        s.pvpOpponentPace = [](int) {};
        s.pvpRefreshProgress = [this](int add, int p1) { grown.push_back({add, p1}); };
        // Runs the effect at once, so an incoming prop has already taken hold when the call that
        // sent it returns.
        s.pvpIncomingProp = [this](int prop, std::function<void()> effect) {
            incoming.push_back(prop);
            if (effect) effect();
        };
        s.pvpCaughtPropNotice = [](int) {};
        s.pvpUsePropData.clear();
        // The times and amounts come from the game's own table, and the expectations are written
        // in terms of them, so they follow when that table changes.
        auto config = CSVGame_config::GetGame_config(1);
        immunity = config->prop_attack_immunity_time();
        booster = config->prop_booster_time();
        fallNum = config->prop_fall_num();
        standNum = config->prop_stand_num();
    }
    void TearDown() override {
        MatchGameController::gameType = GameType::None;
        MatchTest::TearDown();
    }
    // A robot duel set up as the matchmaking screen does.
    void Robot(int kind, float speed) {
        // Kind and speed are in place before RobotInit is called. The two names give the robot its
        // interference and its assist.
        MatchServices::Instance().pvpRobotType = kind;
        game->robotAbilitySpeed = speed;
        game->RobotInit("NightFallsProp", "GlowProp");
    }

    std::vector<Report> reports;
    std::vector<bool> offline;
    std::vector<int> results, exits, combos, incoming;
    // The second number tells whose pairs grew: 0 when the player's use adds to the opponent, 1
    // when the player's own table gets more.
    std::vector<std::pair<int, int>> grown;
    std::pair<int64_t, int64_t> times{0, 0};
    // Starts at a value no score can have, so a score of 0 that was sent differs from none sent.
    int opponentScore = -1;
    int immunity = 0, booster = 0, fallNum = 0, standNum = 0;
};

TEST_F(PvpFightTest, HumanDuelReportsEverySecondAndWatchesTheOpponentsReports) {
    // With no pairs generated the duel has nothing to report yet, although the connection watch
    // already runs.
    game->pairGenNumber = 0;
    Seconds(2.5f);
    EXPECT_TRUE(reports.empty()) << "no report before pairs exist";
    // A 0 report time never counts as offline; the first check runs at once.
    ASSERT_FALSE(offline.empty());
    EXPECT_FALSE(offline.back());
    game->pairGenNumber = 20;
    game->levelScore = 7;
    game->currentCancellationNum = 3;
    times = {100, 50};
    Seconds(2.1f);
    // 2.1 s holds two or three reports, depending on where the first one falls within its second.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_LE(reports.size(), 3u);
    // Left is generated less cleared: 20 - 7 = 13.
    EXPECT_EQ(reports.back().left, 13);
    EXPECT_EQ(reports.back().cleared, 7);
    auto& s = MatchServices::Instance();
    EXPECT_EQ(s.pvpPlayerlianji, "3");
    EXPECT_EQ(s.pvpPlayerEliminationNumIn10s, "4");
    // The opponent's time unchanged over a whole check: shown offline; a new one: back.
    offline.clear();
    // The times are deliberately left at {100, 50}, so a whole check passes without news from the
    // opponent.
    Seconds(2.1f);
    ASSERT_FALSE(offline.empty());
    EXPECT_TRUE(offline.back());
    times = {102, 53};
    Seconds(2.1f);
    EXPECT_FALSE(offline.back());
}

TEST_F(PvpFightTest, EachOutcomeOpensItsScreenOnceAndStopsTheReports) {
    struct Case {
        int r;
        // The code expected by sendFightExit: result 1 exits with 1, and results 0, 2 and 3 all
        // exit with 2.
        int exit;
    };
    for (Case c : {Case{1, 1}, Case{0, 2}, Case{2, 2}, Case{3, 2}}) {
        SCOPED_TRACE(c.r);
        // A new duel on the same controller.
        game->isOpenJieSuan = game->stopRefresh = false;
        // The result of the row before left the match stopped. Without clearing the holds no time
        // would pass and no report would come.
        game->ClearHolds();
        reports.clear();
        results.clear();
        exits.clear();
        game->pairGenNumber = 20;
        Seconds(1.1f);
        ASSERT_FALSE(reports.empty());
        // Values outside 0 to 3 are ordinary replies and must leave the duel open, so the real
        // result can still arrive afterwards.
        reports.back().result(7);  // not an outcome: nothing
        reports.back().result(-1);
        EXPECT_TRUE(results.empty());
        reports.back().result(c.r);
        reports.back().result(c.r);
        // A later reply that contradicts the first must not win either: the first outcome stands,
        // with one screen and one exit.
        reports.back().result(1);
        EXPECT_EQ(results, std::vector<int>{c.r});
        EXPECT_EQ(exits, std::vector<int>{c.exit});
        EXPECT_TRUE(game->isStop);
        const size_t sent = reports.size();
        Seconds(3);
        EXPECT_EQ(reports.size(), sent) << "reporting stops with the result";
    }
}

TEST_F(PvpFightTest, AResultOnAPropUseReplyOpensItsScreen) {
    game->pairGenNumber = 20;
    game->ImmuneInterferenceClick();
    // No time is run in this test, so the single report comes from the prop use itself and not
    // from the one sent every second. Its reply can end the duel too.
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0].result);
    reports[0].result(0);
    EXPECT_EQ(results, std::vector<int>{0});
}

TEST_F(PvpFightTest, InterferenceUsesAgainstAPlayerAndTheRobot) {
    Table(4);
    game->pairGenNumber = 20;
    std::vector<bool> answers;
    // Collects the callback's verdict for each use: true when the prop took effect, false when it
    // was resisted.
    auto cb = [&](bool ok) { answers.push_back(ok); };
    game->HoodwinkTheTruthPropClick(cb);
    game->AnUnexpectedGladnessPropClick(cb);
    auto& s = MatchServices::Instance();
    EXPECT_EQ(s.pvpUsePropData, "IceboundProp;FallProp;") << "the frost overlay travels as the frost seal's word";
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 29), 2);
    EXPECT_EQ(game->useNum_ganrao, 2);
    EXPECT_EQ(game->successUseNum_ganrao, 2);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    // Of the two uses only the extra pairs change a count, so there is a single entry, marked 0
    // for the opponent's side.
    EXPECT_EQ(grown, (std::vector<std::pair<int, int>>{{fallNum, 0}}));
    // Against an immune opponent: still recorded and sent, counted as resisted.
    game->RobotImmuneInterferencePropEffectuate();
    game->NightFallsPropClick(cb);
    EXPECT_EQ(s.pvpUsePropData, "IceboundProp;FallProp;NightFallsProp;");
    EXPECT_EQ(game->Player2SuccessfullyResistedNum, 1);
    // The third use is sent and recorded like the others, but its callback reports the failure.
    EXPECT_FALSE(answers.back());
    EXPECT_FALSE(vibrations.empty());
    // Against the robot: it slows down and the extra pairs grow its count.
    Robot(1, 5);
    // Read after Robot(), so the growth is measured from the count the set-up left behind.
    const int before = game->robotAllModelCount;
    game->AnUnexpectedGladnessPropClick(cb);
    EXPECT_EQ(game->robotState, 2);
    EXPECT_TRUE(game->haveBeenDisturbed);
    EXPECT_EQ(game->robotAllModelCount, before + fallNum);
    // Outside a duel: counted as tried, nothing else, no callback.
    MatchGameController::gameType = GameType::Main;
    // The callback must stay silent outside a duel, so the number of answers is noted first. The
    // use counter still moves: two, one resisted, one on the robot and this one make 5.
    const size_t n = answers.size();
    game->IceboundPropClick(cb);
    EXPECT_EQ(answers.size(), n);
    EXPECT_EQ(game->useNum_ganrao, 5);
}

TEST_F(PvpFightTest, ImmunityEndsOneSecondAfterItsTimeLaterWhenPausedAndAReuseRunsItsFullTime) {
    game->ImmuneInterferencePropEffectuate();
    // D + 0.9 s and D + 1.1 s after the use bracket the end at D + 1 s.
    Seconds(static_cast<float>(immunity) + 0.9f);
    EXPECT_TRUE(game->ImmuneInterferenceing);
    Seconds(0.2f);
    EXPECT_FALSE(game->ImmuneInterferenceing) << "ends D + 1 s after the use";
    // Paused seconds do not count.
    game->ImmuneInterferencePropEffectuate();
    // The flag is set directly to stop the match for 3 s. Were those seconds counted, the shield
    // would be gone well before the first check below.
    game->isStop = true;
    Seconds(3);
    game->isStop = false;
    Seconds(static_cast<float>(immunity) + 0.9f);
    EXPECT_TRUE(game->ImmuneInterferenceing);
    Seconds(3.2f);
    EXPECT_FALSE(game->ImmuneInterferenceing);
    // A re-use half-way sets the one timer back to full: it never ends sooner.
    game->BoosterInvalidEffectuate();
    // The second use comes halfway through the first. If the first timer kept running, it would
    // end the block at D + 1 s from the first use, half of D before the timer that was set anew.
    Seconds(static_cast<float>(booster) / 2);
    game->BoosterInvalidEffectuate();
    Seconds(static_cast<float>(booster) + 0.9f);
    EXPECT_TRUE(game->boosterInvaliding);
    Seconds(0.3f);
    EXPECT_FALSE(game->boosterInvaliding);
}

TEST_F(PvpFightTest, TheShieldResistsEveryInterferenceAndTheFrostSealTakesOneObjectPerModel) {
    Table(4);
    // Gives one model three objects, so that taking one per model can be told apart from taking
    // one per pair.
    Spawn(0, {1, 1, 0});  // a third object of model 0
    game->ImmuneInterferencePropEffectuate();
    game->IceboundPropEffectuate();
    game->HoodwinkTheTruthPropEffectuate();
    // Resisted uses are still counted as the opponent's uses, so both counters reach 2 while the
    // table and the overlay stay untouched.
    EXPECT_EQ(game->player2UseNum_ganrao, 2);
    EXPECT_EQ(game->successfullyResistedNum, 2);
    for (auto& o : game->activeObjectsList) EXPECT_EQ(o->GetComponent<SelectObject>()->iceboundLayer, 0);
    EXPECT_FALSE(hud->WidgetShown("frostFlakes"));
    // Longer than D + 1 s, so the shield is over and the same prop now lands.
    Seconds(static_cast<float>(immunity) + 1.5f);
    game->IceboundPropEffectuate();
    std::set<int> frozenModels;
    int frozen = 0;
    for (auto& o : game->activeObjectsList) {
        auto* so = o->GetComponent<SelectObject>();
        if (so->iceboundLayer > 0) {
            ++frozen;
            // The insert fails for a model that already has a frozen object, which makes a second
            // one visible at once.
            EXPECT_TRUE(frozenModels.insert(so->objectId).second) << "one object of each model";
        }
    }
    // The table has four models, so a larger standNum cannot freeze more than four objects.
    EXPECT_EQ(frozen, std::min(standNum, 4));
}

TEST_F(PvpFightTest, NightFallsDarkensTheTableForItsTimeAndThenRestoresIt) {
    Table(2);
    // The test provides its own light and dish material, as these are what the effect recolours.
    game->light = engine::SceneObject::Create("Directional Light")->AddComponent<engine::Light>();
    auto material = std::make_shared<engine::Material>("Standard", "dish");
    game->sharedMaterials = {material};
    const int night = CSVGame_config::GetGame_config(1)->prop_night_time();
    ASSERT_GT(night, 0);
    // The starting colour is also the one expected back at the end, where blue must return to 214
    // / 255.
    game->light->SetColor(engine::Color{1, 244 / 255.0f, 214 / 255.0f, 1});
    game->NightFallsEffectuate();
    EXPECT_EQ(game->player2UseNum_ganrao, 1);
    // The flag, both widgets and the material's colour switch together and at once; the light is
    // checked apart from them because it fades over 2 s.
    auto dark = [&](bool yes) {
        EXPECT_EQ(game->NightFallsning, yes);
        EXPECT_EQ(hud->WidgetShown("yueliang"), yes);
        EXPECT_EQ(hud->WidgetShown("BaoZhuPanel"), yes);
        EXPECT_NEAR(material->GetColor("_Color").r, yes ? 49 / 255.0f : 1.0f, 1e-4f);
    };
    auto lightIs = [&](float r, float b) {
        EXPECT_NEAR(game->light->color().r, r, 1e-3f);
        EXPECT_NEAR(game->light->color().b, b, 1e-3f);
    };
    dark(true);
    Seconds(1);  // the light darkens over 2 s
    // Halfway through the fade the light must have left its full value without having reached the
    // dark one, 82 / 255 or about 0.32.
    EXPECT_LT(game->light->color().r, 0.95f);
    EXPECT_GT(game->light->color().r, 0.4f);
    Seconds(1.02f);
    lightIs(82 / 255.0f, 82 / 255.0f);
    // Adds up to night - 0.28 s since the use. With about 0.3 s to go the bar stands near 0.3 /
    // night, which for a night of 10 s is 0.03.
    Seconds(static_cast<float>(night) - 2.3f);
    dark(true);
    EXPECT_NEAR(hud->baoZhuBar, 0.3f / static_cast<float>(night), 0.01f);
    // This passes the end by about 0.3 s: the table is bright again while the light is still on
    // its way back.
    Seconds(0.6f);
    dark(false);
    EXPECT_LT(game->light->color().r, 0.95f) << "the light returns over the following 2 s";
    Seconds(2.02f);
    lightIs(1, 214 / 255.0f);
}

TEST_F(PvpFightTest, ExtraPairsComeWithNewModelsAndAClearedTableCancelsThoseStillToFall) {
    Table(2);
    game->pairGenNumber = 2;
    game->AnUnexpectedGladnessEffectuate();
    // The pairs are counted at the use, before any of them has fallen.
    EXPECT_EQ(game->pairGenNumber, 2 + fallNum);
    EXPECT_EQ(grown, (std::vector<std::pair<int, int>>{{fallNum, 1}}));
    Seconds(2.2f);
    // The two pairs laid at the start are 4 objects, and each extra pair brings 2 more.
    ASSERT_EQ(game->activeObjectsList.size(), static_cast<size_t>(4 + 2 * fallNum));
    std::set<int> first;
    // The first four entries are the objects laid at the start, so the extra ones are those from
    // index 4 on.
    for (size_t i = 0; i < 4; ++i) first.insert(At(i)->objectId);
    for (size_t i = 4; i < game->activeObjectsList.size(); ++i)
        EXPECT_FALSE(first.count(At(i)->objectId)) << "new models first";
    // Each falls as a trigger and turns solid where it lands.
    Seconds(4);
    for (size_t i = 4; i < game->activeObjectsList.size(); ++i) {
        EXPECT_FALSE(At(i)->isAdd) << i;
        auto* drag = game->activeObjectsList[i]->GetComponent<DragObject>();
        ASSERT_TRUE(drag && drag->Collider());
        EXPECT_FALSE(drag->Collider()->isTrigger()) << i;
        EXPECT_LT(game->activeObjectsList[i]->transform()->position().y, 3) << i;
    }
    game->AnUnexpectedGladnessEffectuate();
    // Clears the table before any time has passed, while this use's pairs are still waiting to
    // fall. The same 2.2 s that brought them all down before must now bring none.
    game->DeletePairs();
    Seconds(2.2f);
    EXPECT_TRUE(game->activeObjectsList.empty()) << "no extra pair falls onto a cleared table";
}

TEST_F(PvpFightTest, RobotIntervalsByBandKindAndState) {
    struct Case {
        int kind;
        float speed;
        int state;
        float low, high;
    };
    // Rows sit on both sides of a band edge: speed 3 spreads by 2 (1 to 5) and 3.5 by 3 (0.5 to
    // 6.5); 25 spreads by 8 and 25.5 by 10. A speed of -2 takes the spread of 10 as well, giving
    // -12 to 8. States 1 and 2 have ranges of their own.
    const Case cases[] = {
        {1, 3, 0, 1, 5},        {1, 3.5f, 0, 0.5f, 6.5f}, {1, 25, 0, 17, 33}, {1, 25.5f, 0, 15.5f, 35.5f},
        {1, 1, 0, -1, 3},       {1, -2, 0, -12, 8},       {1, 5, 1, 2, 7.5f}, {2, 12, 2, 12, 17},
        {2, 12.5f, 2, 12.5f, 20.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.speed << " " << c.state);
        float low = 0, high = 0;
        // The bounds come back through low and high; the return value tells whether the kind is
        // known, and kind 3 is not.
        ASSERT_TRUE(MatchGameController::RobotInterval(c.kind, c.speed, c.state, low, high));
        EXPECT_FLOAT_EQ(low, c.low);
        EXPECT_FLOAT_EQ(high, c.high);
    }
    float low, high;
    EXPECT_FALSE(MatchGameController::RobotInterval(3, 5, 0, low, high));
    // Negative draws of kind 1 are raised to 0.
    Robot(1, 0.5f);
    // The draw is random, so it is repeated often enough for the part of the range below 0 to come
    // up.
    for (int i = 0; i < 50; ++i) {
        game->SetRobotNextSpeed();
        EXPECT_GE(game->robotNextSpeed, 0);
    }
}

TEST_F(PvpFightTest, TheRobotChargesPerPairUsesItsPropsAndWins) {
    Robot(1, 5);
    // Puts the robot's own next clear far away, so the score moves only through the calls made
    // here.
    game->robotNextSpeed = 9999;
    // A steady combo of 11 or more adds 3 a pair to both charges.
    game->robotCurrentCancellationNum = 12;
    // Keeps the combo alive. It is set again before each pair so that the combo never lapses and
    // every pair stays worth 3.
    game->robotCountDownContinuity = 5;
    const float limit = game->robotPropRequiredEnergy;
    // Far more pairs than will be cleared, so the robot cannot win before its props are charged.
    game->robotAllModelCount = 1000;
    // The number of pairs that first reaches the limit. For a limit of 100 it is 34: 33 pairs give
    // 99, so nothing may fire until the last one.
    const int pairs = static_cast<int>(std::ceil(limit / 3));
    for (int i = 0; i < pairs - 1; ++i) {
        game->robotCountDownContinuity = 5;
        game->RobotAddScore();
    }
    EXPECT_TRUE(incoming.empty());
    game->robotCountDownContinuity = 5;
    game->RobotAddScore();
    EXPECT_EQ(incoming, std::vector<int>{1003}) << "its interference flies in as the player's would";
    // Already true here because the stub for incoming props runs the effect straight away.
    EXPECT_TRUE(game->NightFallsning);
    EXPECT_EQ(game->robotState, 1) << "helped by its assist";
    EXPECT_EQ(game->remainningRobotProp2Time, 40);
    EXPECT_EQ(opponentScore, pairs);
    EXPECT_EQ(combos.back(), 20);
    // Its final pair fires the booster block and immunity drawn as 0, then it wins.
    game->robotAllModelCount = game->robotLevelScore + 1;
    // One pair is left to clear, so the next call is the winning one.
    game->robotCountDownContinuity = 5;
    game->RobotAddScore();
    EXPECT_TRUE(game->boosterInvaliding);
    EXPECT_TRUE(game->RobotImmuneInterferenceing);
    EXPECT_TRUE(game->VSRobotgameOver);
    // The robot's win reaches the player as result 0 with exit code 2, the same pair that a human
    // duel gives.
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(exits, std::vector<int>{2});
    EXPECT_EQ(game->outcome(), 2);
}

TEST_F(PvpFightTest, TheRobotClearsAtItsPaceThroughTheStep) {
    Robot(2, 1);
    game->robotAllModelCount = 1000;
    Seconds(20);
    // Kind 2 at speed 1, state 0: intervals within [1, 3].
    EXPECT_GE(game->robotLevelScore, 6);
    // Intervals of 1 to 3 s over 20 s allow at most 20 clears at the shortest and about 6 at the
    // longest.
    EXPECT_LE(game->robotLevelScore, 20);
    EXPECT_TRUE(reports.empty()) << "nothing is reported in a robot duel";
}

}  // namespace
}  // namespace matchtest
