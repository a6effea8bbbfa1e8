// The gift effects and the holds they share with the popups: the alarm clock's seconds,
// the tornado's sweep, the firecracker mode, the flashes, and holds that overlap.
#include <algorithm>
#include <cmath>

#include "MatchFixture.h"
#include "engine/Log.h"
#include "tables/CSVTables.h"
#include "tests/support/TableOverride.h"

namespace matchtest {
namespace {

using engine::Vector3;

// These tests drive the match controller directly, let time run with Seconds or Frames, then read
// its public state. The game type is static and would leak into the next test, so the teardown
// puts it back to None before the base fixture cleans up.
class GiftsTest : public MatchTest {
protected:
    void TearDown() override {
        MatchGameController::gameType = GameType::None;
        MatchTest::TearDown();
    }
};

TEST_F(GiftsTest, AlarmClockAddsTheModesSecondsOverThreeSeconds) {
    auto config = CSVGame_config::GetGame_config(1);
    const struct {
        GameType mode;
        int added;
    } cases[] = {{GameType::Main, config->common_gift_time()},
                 {GameType::HellMode, config->hellmode_gift_time()},
                 {GameType::UnlimitedTime, 0},
                 {GameType::PVPMode, 0}};
    // All four modes run on one controller. Each pass ends with both hold flags clear, so the next
    // click starts from a match that runs and from a clock set back to 50.
    for (const auto& c : cases) {
        MatchGameController::gameType = c.mode;
        game->currentTime = 50;
        game->NaoZhongPropClick();
        EXPECT_TRUE(game->isStop && game->isStopcaroming);
        Seconds(2.4f);  // halfway through the count-up
        // Modes that add nothing skip these strict bounds, since no value lies both above and
        // below 50; the final check covers them.
        if (c.added > 0) {
            EXPECT_GT(game->currentTime, 50);
            EXPECT_LT(game->currentTime, 50 + c.added);
        }
        // The hold outlasts 3.85 s and is gone by 3.95 s. That fits a lead-in of 0.9 s followed by
        // the three seconds of counting, which also puts the halfway look at 2.4 s.
        Seconds(1.45f);
        EXPECT_TRUE(game->isStop);
        Seconds(0.1f);
        EXPECT_FALSE(game->isStop || game->isStopcaroming);
        EXPECT_EQ(game->currentTime, 50 + c.added);
    }
}

TEST_F(GiftsTest, HellModeDropsItsGiftPairOnceInsideItsWindowAtItsStartForEqualEndsAndNeverForAnInvertedOne) {
    MatchGameController::gameType = GameType::HellMode;
    const struct {
        int start, end;
        bool drops;
    } cases[] = {{100, 40, true}, {60, 60, true}, {40, 100, false}};
    // The clock counts down, so a proper window has its start above its end: 100 down to 40 drops,
    // 60 to 60 still drops, and 40 to 100 can never be entered.
    for (const auto& c : cases) {
        engine::testing::OverrideTableCells<CSVGame_config>(
            "1", {{"gift_start", std::to_string(c.start)}, {"gift_end", std::to_string(c.end)}});
        engine::LogCapture log;
        // Both marks are cleared for each case, because a drop recorded by an earlier case would
        // otherwise keep the next one from dropping.
        game->countdownTriggered = game->giftBagDropped = false;
        game->isStop = false;
        game->currentTime = 101;
        game->AddTime(0);  // the clock runs from 101 s
        // After 71 s the clock stands near 30, below the lower end of each window, so a drop that
        // was going to happen has happened.
        Seconds(101 - 30);
        game->isGameWin = true;  // which stops it at its next tick
        // A little more than one second lets the next tick see the win before the flag is cleared,
        // so this case's clock does not run on into the next case.
        Seconds(1.1f);
        game->isGameWin = false;
        int drops = 0;
        // The drop is counted by its exact log text, so a second drop in the same window would
        // show as 2 and fail.
        for (const auto& e : log.Entries()) drops += e.text == "掉落礼包模型";
        EXPECT_EQ(drops, c.drops ? 1 : 0) << c.start << "/" << c.end;
        EXPECT_EQ(log.HasSubstring("几秒后出现："), c.drops) << c.start << "/" << c.end;
        if (c.start == c.end) {
            EXPECT_TRUE(log.HasSubstring("几秒后出现：0")) << "equal ends drop at gift_start";
        }
    }
}

TEST_F(GiftsTest, TheFireworksAreDrawnMidLife) {
    std::string why;
    engine::gfx::OffscreenBackend* gl = DrawOffscreen(why);
    if (!gl) GTEST_SKIP() << "no OpenGL context can be created here: " << why;
    auto before = Shot(gl, "match_before_fireworks");
    game->YanHuaShow();
    Seconds(1.3f);  // the three bursts have gone up, the first half through its life
    auto during = Shot(gl, "match_fireworks");
    ASSERT_TRUE(before && during);
    int changed = 0;
    for (int y = 0; y < kShotHeight; ++y)
        for (int x = 0; x < kShotWidth; ++x) {
            engine::Color a = before->GetPixel(x, y), b = during->GetPixel(x, y);
            // The differences of the three channels are summed before the comparison: 0.05 in each
            // gives 0.15 and does not count, 0.07 in each gives 0.21 and does.
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.2f ? 1 : 0;
        }
    EXPECT_GT(changed, 200);
}

TEST_F(GiftsTest, TornadoSweepsAPairEveryThreeQuartersOfASecondAndScoresIt) {
    Table(8);
    const int n = CSVGame_config::GetGame_config(1)->tornado_num();
    game->LongJuanPropClick();
    EXPECT_TRUE(game->isStop);
    ASSERT_EQ(game->longJuanItems.size(), static_cast<size_t>(2 * n));
    const float sweep = 2;  // the tornado's flight in
    // The first sweep lands 0.75 s after the flight in, at 2.75 s, so the score is still 0 at 2.7
    // s and 1 at 2.8 s.
    Seconds(sweep + 0.7f);
    EXPECT_EQ(game->levelScore, 0);
    Seconds(0.1f);
    EXPECT_EQ(game->levelScore, 1);
    // The remaining sweeps follow at the same spacing. With n = 3 the last is due at 4.25 s and
    // this wait ends at 4.3 s.
    Seconds(0.75f * static_cast<float>(n - 1));
    EXPECT_EQ(game->levelScore, n);
    EXPECT_FALSE(game->isStop);
    EXPECT_EQ(game->activeObjectsList.size(), static_cast<size_t>(16 - 2 * n));
}

TEST_F(GiftsTest, FirecrackerModeReplacesClearsTheDoorAndRestores) {
    Table(6);
    SelectObject* held1 = At(0);
    SelectObject* held2 = At(3);
    // Two held objects and all three references to them are set up, so the checks below can tell
    // that the mode lets go of each one.
    held1->isSelected = held2->isSelected = true;
    game->selectedObj = held1;
    game->selectedObj2 = held2;
    game->haveobj2 = held2;
    game->TriggerBaoZhu();
    EXPECT_EQ(game->baoZhuObjs.size(), 12u);
    EXPECT_FALSE(game->selectedObj || game->selectedObj2 || game->haveobj2);
    EXPECT_FALSE(held1->isSelected || held2->isSelected);
    for (auto& o : game->activeObjectsList) EXPECT_FALSE(o->activeSelf());
    EXPECT_TRUE(game->isStop);
    Seconds(1.65f);
    EXPECT_TRUE(game->isStop);
    Seconds(0.1f);
    EXPECT_FALSE(game->isStop);
    EXPECT_GT(game->baoZhuTime, 0);
    // Four firecracker pairs cleared take the first eight hidden objects with them.
    const std::vector<MatchGameController::ObjRef> firecrackers = game->baoZhuObjs;
    // The firecrackers are deleted through the copied list, which still holds all twelve
    // references after ModelRestore has emptied the controller's own.
    for (size_t i = 0; i < 8; ++i) game->Delete(firecrackers[i].get());
    Frames(40);
    ASSERT_EQ(game->activeObjectsList.size(), 4u);
    game->ModelRestore();
    for (auto& o : game->activeObjectsList) EXPECT_TRUE(o->activeSelf());
    EXPECT_TRUE(game->baoZhuObjs.empty());
    // The restored match drops its last four firecrackers; a frame passes before the copied
    // references are expected to read as null.
    Frames(1);
    for (size_t i = 8; i < 12; ++i) EXPECT_FALSE(firecrackers[i]);
}

TEST_F(GiftsTest, FlashStrikesPairsSkipsTheDoorAndCopesWithAnOddTable) {
    const struct {
        int pairs;
        bool odd;          // one object more without a partner at the end
        int slotObjects;   // objects in door slots (never struck)
        int num;
        int scored;
        size_t left;
    } cases[] = {
        {5, false, 0, 3, 3, 4},
        {2, false, 0, 5, 2, 0},
        {2, true, 0, 5, 3, 0},
        {4, false, 2, 9, 3, 2},
    };
    // With 5 pairs and 3 strikes, 10 - 6 = 4 objects stay. The odd table of 5 objects scores 3, as
    // the single one counts as a strike. With 2 of 8 objects in slots, 6 are free, giving 3.
    for (const auto& c : cases) {
        game->DeletePairs();
        game->levelScore = 0;
        Frames(1);
        Table(c.pairs);
        if (c.odd) Spawn(20, Vector3(2, 1, 0));
        for (int i = 0; i < c.slotObjects; ++i) At(static_cast<size_t>(i))->isSelected = true;
        game->StartRoutine(game->FlashShow(c.num));
        EXPECT_TRUE(game->isStop);
        // The hold lasts for the number of strikes asked for, even when the table runs out first:
        // 9 strikes are waited out for 6.85 s though only 3 can score.
        Seconds(static_cast<float>(c.num) * 0.75f + 0.1f);
        EXPECT_FALSE(game->isStop || game->isStopcaroming);
        Seconds(2);
        EXPECT_EQ(game->levelScore, c.scored);
        EXPECT_EQ(game->activeObjectsList.size(), c.left);
        if (c.slotObjects > 0) {
            for (auto& o : game->activeObjectsList) EXPECT_TRUE(o->GetComponent<SelectObject>()->isSelected);
        }
    }
}

TEST_F(GiftsTest, HoldsOverlapWithoutReleasingOneAnother) {
    game->SetUpMatch();
    Frames(1);
    const int start = game->currentTime;
    // A pause during a freeze stops both; the freeze runs on after it.
    game->freezingDuration = 2;
    game->frozenItemNum = 1;
    game->FrozenPropClick();
    Seconds(1);
    game->HoldMatch("pause");
    // Six seconds would outlast the freeze if the pause did not stop it. Afterwards it still has
    // between 1.9 and 2.1 s to run.
    Seconds(6);
    EXPECT_TRUE(game->freezing);
    game->ReleaseMatch("pause");
    Seconds(1.9f);
    EXPECT_TRUE(game->freezing);
    Seconds(0.2f);
    EXPECT_FALSE(game->freezing);
    EXPECT_EQ(game->currentTime, start);
    Seconds(2);
    EXPECT_LT(game->currentTime, start);
    // An alarm clock that ends behind an open pause popup leaves the clock stopped; a
    // release of a reason that holds nothing changes nothing.
    game->NaoZhongPropClick();
    Seconds(1);
    game->HoldMatch("pause");
    // The alarm would be over about 3.9 s after its click. At 5 s only the pause can still be
    // holding the match.
    Seconds(4);
    EXPECT_TRUE(game->isStop && game->isStopcaroming);
    const int paused = game->currentTime;
    Seconds(2);
    EXPECT_EQ(game->currentTime, paused);
    game->ReleaseMatch("alarm");
    EXPECT_TRUE(game->isStop);
    game->ReleaseMatch("pause");
    EXPECT_FALSE(game->isStop || game->isStopcaroming);
    // Touch holds likewise.
    game->HoldTouch("guide");
    // The two reasons are released in a different order than they were taken, and touch returns
    // only with the last one.
    game->HoldTouch("gift");
    game->ReleaseTouch("gift");
    EXPECT_FALSE(game->isCanTouch);
    game->ReleaseTouch("guide");
    EXPECT_TRUE(game->isCanTouch);
}

}  // namespace
}  // namespace matchtest
