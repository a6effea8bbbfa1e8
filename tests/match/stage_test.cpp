// Stage settings, the set-up, pair generation, the clock and the countdown.
#include <set>
#include <string>
#include <tuple>

#include "MatchFixture.h"
#include "tables/CSVTables.h"
#include "tables/CSVTables.h"

namespace matchtest {
namespace {

using engine::Vector3;

// SetLevel is called for stage 0 and then stage 1 in each mode, and the expected sizes and times
// are read from the same tables the game uses. Retuning a table therefore doesn't break the test,
// but swapping two columns or modes does.
TEST_F(MatchTest, StageSizesAndClocksPerMode) {
    auto config = CSVGame_config::GetGame_config(1);
    ASSERT_TRUE(config);
    const int realTime = game->lman->levelSet[1].LevelTime;
    const int allTime = game->lman->levelSet[0].LevelTime;
    struct Case {
        GameType mode;
        // Pairs and clock of the warm-up stage, then the pairs of the real stage. The unlimited
        // mode warms up with a clock of 0.
        int warmPairs, warmTime, realPairs;
    };
    const Case cases[] = {
        {GameType::Main, 5, config->game_time(), config->model_num()},
        {GameType::TodayTopic, 5, config->game_time(), config->model_num()},
        {GameType::HellMode, config->hell_modelv1_num(), config->hell_mode_time(), config->hell_modelv2_num()},
        {GameType::UnlimitedTime, config->UnlimitedTimeV1_num(), 0, config->UnlimitedTimeV2_num()},
        {GameType::FruitsMode, 5, config->fruitsMode_gameTime(), config->fruitsMode_modelNum()},
        {GameType::ShoesMode, 5, config->shoesMode_gameTime(), config->shoesMode_modelNum()},
        {GameType::LipstickMode, 5, config->lipstickMode_gameTime(), config->lipstickMode_modelNum()},
        {GameType::WFoodMode, 5, config->WFoodMode_gameTime(), config->WFoodMode_modelNum()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        MatchGameController::gameType = c.mode;
        // SetLevel adds to the clock, so the time left by the previous mode has to go first, or it
        // would count into this warm-up.
        game->currentTime = 0;
        game->lman->SetLevel(0);
        EXPECT_EQ(game->pairGenNumber, c.warmPairs);
        EXPECT_EQ(game->currentTime, c.warmTime);
        EXPECT_EQ(game->levelTime, c.warmTime);
        // The clock is added to: 12 s left over carry into the real stage.
        game->currentTime = 12;
        game->lman->SetLevel(1);
        EXPECT_EQ(game->pairGenNumber, c.realPairs);
        EXPECT_EQ(game->currentTime, 12 + realTime);
        // allTime comes from the first entry of levelSet even after stage 1 was set, whereas the
        // clock took its seconds from the second entry.
        EXPECT_EQ(game->allTime, allTime);
        EXPECT_FALSE(game->noNeedToGen);
    }

    // PVP plays its own time, set rather than added, and keeps the pair count at stage 0.
    MatchGameController::gameType = GameType::PVPMode;
    MatchServices::Instance().pvpLevelExcelId = 1;
    // Both values are chosen to show through: 77 must survive stage 0, and 50 must be replaced,
    // since adding would give 50 more than the table's time.
    game->pairGenNumber = 77;
    game->currentTime = 50;
    game->lman->SetLevel(0);
    EXPECT_EQ(game->pairGenNumber, 77);
    EXPECT_EQ(game->currentTime, config->pvpMode_gameTime());
    EXPECT_EQ(game->allTime, game->currentTime);
    game->lman->SetLevel(1);
    EXPECT_EQ(game->pairGenNumber, CSVPvp_level::GetPvp_level(1)->model_num());
}

// SetUpMatch has to clear what an earlier match left, take the stored firecracker and fill the
// table for stage 0. The HUD counts stages from 1, so stage 0 is shown as 1.
TEST_F(MatchTest, SetUpStartsTheWarmUpStageWithItsClockAndPairs) {
    auto config = CSVGame_config::GetGame_config(1);
    auto& services = MatchServices::Instance();
    services.record.HaveBaoZhuProp = 1;
    game->additionalTime = 30;  // revive seconds of an earlier match
    game->SetUpMatch();
    EXPECT_EQ(hud->levels, std::vector<int>{1});
    EXPECT_EQ(game->additionalTime, 0);
    EXPECT_TRUE(game->haveBaoZhuProp);
    // The firecracker moves from the record into the match: the record drops to 0 and is saved at
    // once, while haveBaoZhuProp keeps it for this match.
    EXPECT_EQ(services.record.HaveBaoZhuProp, 0);
    EXPECT_EQ(saved, std::vector<std::string>{"HaveBaoZhuProp=0"});
    EXPECT_EQ(game->lman->levelNumber, 0);
    EXPECT_EQ(game->pairGenNumber, 5);
    // Five pairs make ten objects.
    EXPECT_EQ(game->activeObjectsList.size(), 10u);
    EXPECT_EQ(game->currentTime, config->game_time());
    EXPECT_TRUE(game->liBaoObjectsList.empty());  // no flashes in the warm-up stage
    EXPECT_EQ(game->currentCancellationNum, 0);
    EXPECT_FALSE(game->resurrectionUsed);
}

TEST_F(MatchTest, PairsUseEveryTemplateOnceBeforeRepeatingInsideTheSpawnOffsets) {
    // With five templates, 12 pairs take two full rounds and two pairs of a third, so repeats are
    // certain and their order can be checked.
    game->objects.resize(5);
    const Vector3 origin = game->generatorArea->position();
    // Stage and the largest sideways offset from the generator: the area widens by 0.5 a stage,
    // while height and depth stay the same.
    const std::pair<int, float> stages[] = {{0, 3.0f}, {1, 3.5f}, {2, 4.0f}};
    for (auto [stage, r] : stages) {
        SCOPED_TRACE(stage);
        game->DeletePairs();
        game->lman->levelNumber = stage;
        game->GeneratePairs(12);
        ASSERT_EQ(game->activeObjectsList.size(), 24u);
        std::set<int> firstFive;
        // The two objects of a pair stand next to each other in the list, so an odd index must
        // match the one before it. The first ten objects are the first five pairs, and five
        // different ids among them mean that no template came twice in the first round.
        for (size_t i = 0; i < 24; ++i) {
            auto* o = game->activeObjectsList[i].get();
            if (i < 10) firstFive.insert(o->GetComponent<SelectObject>()->objectId);
            if (i % 2 == 1) {
                EXPECT_EQ(o->GetComponent<SelectObject>()->objectId,
                          game->activeObjectsList[i - 1]->GetComponent<SelectObject>()->objectId);
            }
            Vector3 d = o->transform()->position() - origin;
            EXPECT_LE(std::fabs(d.x), r + 1e-4f);
            // Objects appear level with the generator or up to 3 below it, never above. The small
            // tolerance absorbs float rounding.
            EXPECT_TRUE(d.y >= -3 - 1e-4f && d.y <= 1e-4f) << d.y;
            EXPECT_LE(std::fabs(d.z), 3 + 1e-4f);
        }
        EXPECT_EQ(firstFive.size(), 5u);
    }
    // Stage 1 of the main mode adds the flash gifts, alternating left and right.
    game->DeletePairs();
    game->lman->levelNumber = 1;
    game->GeneratePairs(1);
    // One pair was asked for and four gifts came, so their number doesn't follow the pair count.
    ASSERT_EQ(game->liBaoObjectsList.size(), 4u);
    EXPECT_FLOAT_EQ(game->liBaoObjectsList[0]->transform()->position().x, origin.x - 2);
    EXPECT_FLOAT_EQ(game->liBaoObjectsList[1]->transform()->position().x, origin.x + 2);
    // The table clearing takes every kind of object off, firecracker gifts included.
    game->baoZhuObjectsList.push_back(game->liBaoObjectsList[0]);
    // The first gift now stands in two lists, so the clearing also meets the same object twice.
    game->DeletePairs();
    EXPECT_TRUE(game->liBaoObjectsList.empty() && game->baoZhuObjectsList.empty() && game->activeObjectsList.empty());
}

TEST_F(MatchTest, AnEmptyObjectSetIsRefusedWithALog) {
    engine::LogCapture log;
    game->objects.clear();
    // There is no template to pick from here, so the call must leave before choosing one and put
    // nothing on the table.
    game->GeneratePairs(3);
    EXPECT_TRUE(game->activeObjectsList.empty());
    EXPECT_TRUE(log.HasSubstring("object set holds no templates"));
}

TEST_F(MatchTest, ClockText) {
    // Minutes are padded to two digits but not cut or turned into hours: 99999 s is 1666 * 60 +
    // 39.
    const std::pair<int, const char*> cases[] = {{125, "02:05"}, {59, "00:59"}, {0, "00:00"}, {99999, "1666:39"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(MatchGameController::ClockText(seconds), text);
    game->currentTime = 125;
    Frames(1);
    EXPECT_EQ(hud->timeText, "02:05");
}

TEST_F(MatchTest, CountdownTicksOnceASecondWithOnePendingRun) {
    game->SetUpMatch();
    const int start = game->currentTime;
    // Restarts of the chain while a run is pending leave one run.
    game->AddTime(0);
    game->AddTime(0);
    // 151 frames are just over 3 s, so a single run takes off 3. A second run left pending by the
    // AddTime calls would take off 3 more.
    Frames(50 * 3 + 1);
    EXPECT_EQ(game->currentTime, start - 3);
    EXPECT_EQ(game->gameDurationTime, 3);
    // A pause counts nothing, and the chain goes on.
    game->isStop = true;
    Frames(100);
    EXPECT_EQ(game->currentTime, start - 3);
    game->isStop = false;
    // The countdown kept its rhythm through the pause, so these 60 frames, 1.2 s, hold one tick.
    Frames(60);
    EXPECT_EQ(game->currentTime, start - 4);
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

// Reaching the pair count in stage 0 first raises the stage number and sets inZhuanChang; the
// clock, the new pairs and the recording are checked once that flag has dropped.
TEST_F(MatchTest, ClearingTheWarmUpStartsTheRealStageAfterTheStageChange) {
    std::vector<std::pair<int, int>> skins;
    int recordings = 0;
    auto& services = MatchServices::Instance();
    std::vector<std::tuple<int, std::string, int>> edits;
    services.sendSkinNew = [&](int id, int way, std::function<void()> booked) {
        skins.emplace_back(id, way);
        // Calls back at once, as if the skin had been booked. The edit that puts it on depends on
        // this callback.
        if (booked) booked();
    };
    services.sendPlayerEdit = [&](int type, const std::string& text, int value) { edits.emplace_back(type, text, value); };
    services.recorderStart = [&] { ++recordings; };
    game->SetUpMatch();
    Frames(100);
    const int left = game->currentTime;
    const int warmUpObjects = static_cast<int>(game->activeObjectsList.size());  // not fused here
    // Setting the score stands in for real fusions, so the warm-up objects stay on the table and
    // are counted again below.
    game->levelScore = game->pairGenNumber;
    Frames(1);
    EXPECT_EQ(game->lman->levelNumber, 1);
    EXPECT_TRUE(game->inZhuanChang);
    EXPECT_EQ(skins, (std::vector<std::pair<int, int>>{{20001, 0}}));
    // Booked, the novice skin is put on.
    EXPECT_EQ(edits, (std::vector<std::tuple<int, std::string, int>>{{3, "", 20001}}));
    RunUntil([&] { return !game->inZhuanChang; }, 200);
    // The seconds left carry over into the real stage. The margin of 1 allows for whether the
    // clock ticks once more around the stage change.
    EXPECT_NEAR(game->currentTime, left - 1 + game->lman->levelSet[1].LevelTime, 1);
    EXPECT_EQ(hud->levels, (std::vector<int>{1, 2}));
    EXPECT_TRUE(game->pingbi);
    EXPECT_TRUE(game->startRecorder);
    EXPECT_EQ(recordings, 1);
    EXPECT_EQ(game->pairGenNumber, CSVGame_config::GetGame_config(1)->model_num());
    EXPECT_EQ(static_cast<int>(game->activeObjectsList.size()), warmUpObjects + 2 * game->pairGenNumber);
    EXPECT_EQ(game->liBaoObjectsList.size(), 4u);  // the flash gifts of the real stage
    // The score must go back to 0, or the warm-up pairs would count toward the real stage's total.
    EXPECT_EQ(game->levelScore, 0);

    // A restart in place plays the warm-up again; the novice skin is reported only once.
    game->StartLevel_Num(0);
    EXPECT_EQ(game->lman->levelNumber, 0);
    // The clock is exactly the warm-up time, so a restart drops the seconds left instead of adding
    // to them as a stage change does.
    EXPECT_EQ(game->currentTime, CSVGame_config::GetGame_config(1)->game_time());
    game->levelScore = game->pairGenNumber;
    Frames(1);
    EXPECT_EQ(skins.size(), 1u);
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, TheIdleTipPointsAtTheUnusedPropOnceAMatch) {
    struct Case {
        bool glowUsed, jumpUsed;
        // The number in the middle tells the tips apart: 2 when the jump prop is unused, 4 when
        // the glow prop is.
        const char* tip;  // empty: none
    };
    const Case cases[] = {{true, true, ""}, {true, false, "xiaoChuTip30s:2:XiaoChuTip30s"},
                          {false, true, "xiaoChuTip30s:4:XiaoChuTip30s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        hud->propTips.clear();
        // The previous case ends with XiaoChuTip set, which holds back further tips, so each case
        // needs a fresh stage.
        game->StageInitialization();
        game->isUsedGlowProp = c.glowUsed;
        game->isUsedJumpProp = c.jumpUsed;
        game->XiaoChuOne = true;
        // 1490 frames are 29.8 s, just short of the 30 s wait; the 20 after them reach 30.2 s.
        Frames(1490);
        EXPECT_TRUE(hud->propTips.empty());
        Frames(20);
        EXPECT_EQ(hud->propTips, std::string(c.tip).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.tip});
        // Set even when both props were used and no tip appeared, so the match's one chance is
        // spent either way.
        EXPECT_TRUE(game->XiaoChuTip);
        game->XiaoChuOne = true;  // a later fusion: the tip of this match was shown
        // 32 s, long enough for a second wait to run out if the new fusion had started one.
        Frames(1600);
        EXPECT_LE(hud->propTips.size(), 1u);
    }
}

TEST_F(MatchTest, ClockTipsAtSixtyAndAHundredTwentySeconds) {
    game->SetUpMatch();
    game->currentTime = 121;
    game->lman->levelNumber = 1;
    game->GeneratePairs(15);  // 30 objects on the table (+10 of the warm-up)
    // One tick takes the clock from 121 to 120, where the tip is due.
    Frames(52);
    EXPECT_EQ(hud->propTips, std::vector<std::string>{"useAutoFlyPropTip:3:UseAutoFlyPropTip"});
    // With the frozen prop already used, passing 60 s adds no tip, and the list keeps its single
    // entry.
    game->isUsedFrozenProp = true;
    game->currentTime = 61;
    Frames(52);
    EXPECT_EQ(hud->propTips.size(), 1u);
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

TEST_F(MatchTest, TheFirecrackerTimeRunsDownByTheFrameAndTheGlowEndsWithItsObjects) {
    int restores = 0, recoveries = 0;
    auto& services = MatchServices::Instance();
    services.modelRestore = [&] { ++restores; };
    services.recoveryTexture = [&] { ++recoveries; };
    game->baoZhuInForce = true;
    game->baoZhuTime = 1;
    Frames(25);
    // 25 frames use 0.5 s of the 1 s, and the bar shows the rest as a share of the full
    // firecracker time in the table.
    EXPECT_NEAR(hud->baoZhuBar, 0.5f / CSVGame_config::GetGame_config(1)->baozhu_time(), 0.01f);
    game->isStop = true;  // a popup holds the time
    // 2 s, four times what is left, so the firecracker would have ended here if the stop didn't
    // hold it.
    Frames(100);
    EXPECT_TRUE(game->baoZhuInForce);
    game->isStop = false;
    Frames(30);
    EXPECT_FALSE(game->baoZhuInForce);
    EXPECT_EQ(restores, 1);
    // The end is told to the HUD as -1, distinct from an empty bar at 0.
    EXPECT_EQ(hud->baoZhuBar, -1);

    SelectObject* glowing = Spawn(0, {0, 1, 2});
    game->glowing = true;
    game->glowItems.emplace_back(glowing->sceneObject());
    // While the glowing object exists, the textures must stay as they are. Its destruction below
    // is what ends the glow, and the recovery then runs once, not on each later frame.
    Frames(5);
    EXPECT_EQ(recoveries, 0);
    engine::Destroy(glowing->sceneObject());
    Frames(2);
    EXPECT_EQ(recoveries, 1);
    EXPECT_FALSE(game->glowing);
}

}  // namespace
}  // namespace matchtest
