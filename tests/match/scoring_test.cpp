// Combos and their gold, the end of a match and the result latch.
#include "MatchFixture.h"

namespace matchtest {
namespace {

// AddScore is called 22 times with no frame in between, so the combo window never runs down and
// the count depends on the calls alone. The count stops at 20. The window is 11 minus half the
// combo, so it falls from 10.5 s at combo 1 to 1 s at combo 20 and stays there.
TEST_F(MatchTest, ComboWindowShrinksWithTheComboAndGoldComesInBands) {
    int gold = hud->localGoldNum;
    for (int combo = 1; combo <= 22; ++combo) {
        SCOPED_TRACE(combo);
        game->AddScore(0);
        const int expected = std::min(combo, 20);
        EXPECT_EQ(game->currentCancellationNum, expected);
        EXPECT_FLOAT_EQ(game->countDownContinuity, 11 - 0.5f * expected);
        EXPECT_FLOAT_EQ(game->allCountDown, game->countDownContinuity);
        // Gold per pair by band: combo 1 pays 0, 2 to 5 pay 1, 6 to 10 pay 2, 11 to 15 pay 3, 16
        // and up pay 4. Pairs 21 and 22 are looked up as combo 20 and still pay 4.
        const int band = expected >= 16 ? 4 : expected >= 11 ? 3 : expected >= 6 ? 2 : expected >= 2 ? 1 : 0;
        EXPECT_EQ(hud->localGoldNum - gold, band);
        gold = hud->localGoldNum;
        EXPECT_EQ(hud->comboText, "x" + std::to_string(expected));
    }
    // The cap applies to the combo, not to the score: 22 pairs count toward the level while the
    // best combo stays at 20.
    EXPECT_EQ(game->levelScore, 22);
    EXPECT_EQ(game->player1lianjiMax, 20);
    // One reward per threshold and set-up.
    EXPECT_EQ(game->grantedProps.size(), 3u);
}

// The first pair leaves the clock at 100 and the next two add a second each, giving 102. No frame
// runs here, so the countdown takes nothing off in between.
TEST_F(MatchTest, NoComboGoldInTheHellModeButASecondPerFollowingPair) {
    MatchGameController::gameType = GameType::HellMode;
    game->currentTime = 100;
    game->AddScore(0);
    EXPECT_EQ(game->currentTime, 100);
    game->AddScore(0);
    game->AddScore(0);
    EXPECT_EQ(game->currentTime, 102);
    EXPECT_EQ(hud->localGoldNum, 0);
    EXPECT_TRUE(game->grantedProps.empty());
}

TEST_F(MatchTest, AnExpiredWindowBreaksTheComboAndTheNextPairRestartsIt) {
    engine::LogCapture log;
    game->AddScore(0);
    game->AddScore(0);
    ASSERT_EQ(game->currentCancellationNum, 2);
    // Combo 2 has a window of 11 - 0.5 * 2 = 10 s. At 0.02 s a frame that is 500 frames, and two
    // more carry it past the end.
    Frames(static_cast<int>(10.0f / 0.02f) + 2);  // the 10 s window of combo 2
    EXPECT_EQ(game->currentCancellationNum, 0);
    EXPECT_TRUE(log.Has("连击中断"));
    EXPECT_EQ(hud->comboText, "");
    // The window paused keeps the combo.
    game->AddScore(0);
    // 600 frames are 12 s, longer than the 10.5 s window of combo 1, so it is this flag that keeps
    // the combo alive. The count of 1 afterwards also shows that the broken combo restarted
    // instead of going on from 2.
    game->isStopcaroming = true;
    Frames(600);
    EXPECT_EQ(game->currentCancellationNum, 1);
}

TEST_F(MatchTest, UnlimitedTimeTipsAddTheirValueToTheScore) {
    MatchGameController::gameType = GameType::UnlimitedTime;
    for (int i = 0; i < 3; ++i) game->AddScore(0);
    // A pair is worth 1 plus half a point for each combo step after the first: 1 + 1.5 + 2 = 4.5.
    // The HUD shows the single values, not the running sum.
    EXPECT_FLOAT_EQ(game->unlimitedTimeTotalScore, 1 + 1.5f + 2);
    EXPECT_EQ(hud->tips, (std::vector<std::string>{"1", "1.5", "2"}));
    EXPECT_EQ(hud->localGoldNum, 0);
}

TEST_F(MatchTest, AWinReportsItsDurationOnceAndOpensTheVictory) {
    // Stage 1 is the real stage. Clearing stage 0 leads on to stage 1 instead of ending the match.
    game->lman->levelNumber = 1;
    game->pairGenNumber = 30;
    game->allTime = 180;
    game->currentTime = 40;
    game->additionalTime = 15;
    game->GameWin();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(passes[0].isWin);
    // Time played is the full time plus the revive seconds less what is left on the clock: 15 +
    // 180 - 40 = 155 s, reported as 155000 ms.
    EXPECT_EQ(passes[0].useTimeMs, (15 + 180 - 40) * 1000);
    EXPECT_EQ(screens, std::vector<std::string>{"UIMatchVictory"});
    EXPECT_EQ(MatchServices::Instance().record.No_ad_pass_num, 1);
    EXPECT_EQ(MatchServices::Instance().record.PassCountCommon, 1);
    // The other win path, and the removal path again, open nothing more.
    game->levelScore = game->pairGenNumber;
    // The frames let the controller notice by itself that levelScore has reached pairGenNumber,
    // and the direct call then repeats the removal path. Both must find the match already ended,
    // or the pass would be reported twice.
    Frames(2);
    game->GameWin();
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_EQ(screens.size(), 1u);
}

TEST_F(MatchTest, ATimeOutOffersTheReviveThenFails) {
    game->SetUpMatch();
    game->currentTime = 1;
    RunUntil([&] { return !screens.empty(); }, 200);
    ASSERT_EQ(screens, std::vector<std::string>{"UIMatchResurrection"});
    // The offer stops both the clock and the combo window, and marks the revive as used, which is
    // why the second time-out leads to the failure screen.
    EXPECT_TRUE(game->isStop && game->isStopcaroming && game->resurrectionUsed);
    // The revive adds its seconds and resumes the match.
    game->AddTime(2);
    // AddTime feeds the clock, while additionalTime feeds the reported duration, so a revive has
    // to raise both.
    game->additionalTime += 2;
    game->isStop = game->isStopcaroming = false;
    RunUntil([&] { return screens.size() > 1; }, 300);
    ASSERT_EQ(screens, (std::vector<std::string>{"UIMatchResurrection", "UIMatchFailure"}));
    EXPECT_TRUE(game->isGameFailure);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_FALSE(passes[0].isWin);
    EXPECT_EQ(MatchServices::Instance().record.TodayPlayCountCommon, 1);
    // A table cleared after the failure does not run it again, nor shows a victory.
    game->lman->levelNumber = 1;
    game->levelScore = game->pairGenNumber;
    // With time back on the clock, a second failure can't come from the countdown, and the cleared
    // table is the one thing left to react to.
    game->currentTime = 5;
    Frames(2);
    EXPECT_EQ(screens.size(), 2u);
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(MatchTest, ARecordingShorterThanTheClipStartsItAtZero) {
    std::vector<std::pair<int, int>> clips;
    MatchServices::Instance().recorderStop = [&](int b, int e) { clips.emplace_back(b, e); };
    game->recorderTime = 12;
    game->JieShuLuPing();
    game->recorderTime = 120;
    game->highlightTime = 5;
    game->JieShuLuPing();
    game->recorderTime = 120;
    game->JieShuLuPing();
    // Without a highlight the clip is the 20 s ending one second before the recording does: 120
    // gives 99000 to 119000, and 12 would start at -9 s, so it starts at 0. The third call sets no
    // highlight and gets the tail again, so the second call must have used its highlight up.
    EXPECT_EQ(clips, (std::vector<std::pair<int, int>>{{0, 11000}, {0, 15000}, {99000, 119000}}));
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, ARobotDuelTimeOutIsDecidedByThePairsLeftOnce) {
    struct Case {
        int robotLeft, playerLeft;
        int opened;  // the result screens' outcome: 1 win, 0 loss, 2 the failure screen's draw layout
        // The code passed to sendFightExit, numbered differently from the screens' outcome: 1 for
        // a win, 2 for a loss and for a draw.
        int result;
    };
    // Fewer pairs left wins. With 2 left for the robot and 5 for the player, the player loses:
    // screen 0, exit 2.
    const Case cases[] = {{2, 5, 0, 2}, {5, 2, 1, 1}, {3, 3, 2, 2}};
    auto& services = MatchServices::Instance();
    services.pvpRobotType = 1;
    services.pvpLevelExcelId = 1;
    std::vector<int> exits;
    services.sendFightExit = [&](int result, int, int) { exits.push_back(result); };
    std::vector<int> opened;
    services.pvpOpenResult = [&](int r) { opened.push_back(r); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.robotLeft * 10 + c.playerLeft);
        opened.clear();
        exits.clear();
        MatchGameController::gameType = GameType::PVPMode;
        // The previous case left VSRobotgameOver set, so each case begins with a new set-up. The
        // scores are written after it, from the pairGenNumber it leaves behind.
        game->SetUpMatch();
        game->robotAllModelCount = 20;
        game->robotLevelScore = 20 - c.robotLeft;
        game->levelScore = game->pairGenNumber - c.playerLeft;
        game->currentTime = 0;
        game->robotNextSpeed = 1e6f;  // the robot clears nothing more before the verdict
        // One second is 50 frames, so 52 let the countdown tick once at zero and give the verdict.
        Frames(52);
        EXPECT_EQ(opened, std::vector<int>{c.opened});
        EXPECT_EQ(exits, std::vector<int>{c.result});
        EXPECT_TRUE(game->VSRobotgameOver);
        // A pair fused after the verdict opens no victory.
        game->currentTime = 5;
        game->levelScore = game->pairGenNumber;
        Frames(2);
        EXPECT_EQ(opened.size(), 1u);
    }
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, AnUnlimitedTimeTableEmptiedByRemovalEndsByItsScore) {
    struct Case {
        float score;
        const char* screen;
        bool win;
    };
    const Case cases[] = {{487.6f, "UIMatchVictory", true}, {100, "UIMatchFailure", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        screens.clear();
        passes.clear();
        MatchGameController::gameType = GameType::UnlimitedTime;
        // Starts the level afresh so that the result of the previous case doesn't block this one.
        // It comes before the values below because it sets the stage and the clock itself.
        game->StartLevel_Num(0);
        game->lman->levelNumber = 1;
        game->pairGenNumber = 40;
        game->currentTime = 100;
        game->UnlimitTimeTargetScore = 450;
        game->unlimitedTimeTotalScore = c.score;
        // The same call ends both cases. In this mode GameWin compares the score with the target
        // of 450, so 487.6 wins and 100 fails.
        game->GameWin();  // the path of a removal that empties the table
        EXPECT_EQ(screens, std::vector<std::string>{c.screen});
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].isWin, c.win);
        EXPECT_EQ(passes[0].useTimeMs, 0);
        // The score is sent as tenths in an integer: 487.6 becomes 4876. The duration stays 0 in
        // this mode, even with 100 s on the clock.
        EXPECT_EQ(passes[0].score, static_cast<int>(c.score * 10));
    }
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, ThemedModeWinsCountTheirPassesUnderTheirKeys) {
    struct Case {
        GameType mode;
        const char *event, *saved;
    };
    const Case cases[] = {{GameType::FruitsMode, "Fruit_condition", "FruitsModePassCount=1"},
                          {GameType::ShoesMode, "Shoes_condition", "ShoesModePassCount=1"},
                          {GameType::LipstickMode, "Rough_condition", "LipstickModePassCount=1"},
                          {GameType::WFoodMode, "WFood_condition", "WFoodModePassCount=1"}};
    std::vector<std::string> events;
    MatchServices::Instance().sendAnalytics = [&](const std::string& e, int) { events.push_back(e); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        screens.clear();
        saved.clear();
        events.clear();
        MatchGameController::gameType = c.mode;
        game->StartLevel_Num(0);
        game->AdvSeen = true;  // helped: no no-help count
        game->lman->levelNumber = 1;
        game->GameWin();
        // The lists are cleared for each mode and compared whole, so an extra screen, event or
        // saved key fails the case as well as a missing one.
        EXPECT_EQ(screens, std::vector<std::string>{"UIMatchVictory"});
        EXPECT_EQ(events, std::vector<std::string>{c.event});
        EXPECT_EQ(saved, std::vector<std::string>{c.saved});
    }
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, TheRobotsPropMomentsAreDrawnBelowWhatItHasLeftAndZeroWhenNothingIs) {
    auto& services = MatchServices::Instance();
    services.pvpRobotType = 1;
    const struct {
        // What the robot has left is robotAllModelCount less robotLevelScore. At -3 it has cleared
        // 23 of 20, and the range must still be [0, 1), which leaves 0 as the one possible draw.
        int left;
        int below;  // the draws fall in [0, below)
    } cases[] = {{6, 6}, {1, 1}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        for (int seed = 0; seed < 8; ++seed) {
            engine::Random::InitState(seed);
            game->robotAllModelCount = 20;
            game->robotLevelScore = 20 - c.left;
            game->robotModelTime = 59;  // the 60th tick draws them
            // 99 lies above every bound in the table, so a tick that draws nothing fails the upper
            // check.
            game->useBoosterInvalidPropNum = game->useImmuneInterferencePropNum = 99;
            game->isStop = false;
            game->currentTime = 100;
            // Adding zero seconds starts the countdown without changing the clock. The 51 frames
            // after it hold exactly one tick, which takes robotModelTime from 59 to 60.
            game->AddTime(0);
            Frames(51);
            EXPECT_EQ(game->robotModelTime, 60);
            EXPECT_GE(game->useBoosterInvalidPropNum, 0);
            EXPECT_LT(game->useBoosterInvalidPropNum, c.below);
            EXPECT_GE(game->useImmuneInterferencePropNum, 0);
            EXPECT_LT(game->useImmuneInterferencePropNum, c.below);
        }
    }
    // The services are a shared instance, so the robot setting is taken back at the end.
    services.pvpRobotType = 0;
}

}  // namespace
}  // namespace matchtest
