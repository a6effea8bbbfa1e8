// The match bot plays whole matches on the match scene through the input queue: a main
// match ends in victory and reports its duration; the same seed plays the same match.
#include "../match/MatchFixture.h"
#include "app/MatchBot.h"
#include "engine/Application.h"
#include "engine/Format.h"
#include "engine/Runtime.h"

namespace matchtest {
namespace {

class MatchBotTest : public MatchTest {
protected:
    app::MatchBot::Report PlayMain(int seed) {
        engine::Random::InitState(seed);
        game->SetUpMatch();
        app::MatchBot bot;
        return bot.Play(60 * 60 * 5);
    }
};

TEST_F(MatchBotTest, AMainMatchEndsInVictoryReportsItsDurationAndReplaysBySeed) {
    const app::MatchBot::Report r = PlayMain(3);
    EXPECT_EQ(r.outcome, "victory");
    EXPECT_EQ(r.score, game->pairGenNumber);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(passes[0].isWin);
    EXPECT_EQ(passes[0].useTimeMs, (game->additionalTime + game->allTime - game->currentTime) * 1000);
    EXPECT_EQ(passes[0].useTimeMs, r.useTimeMs);
    EXPECT_GT(r.useTimeMs, 0);
    EXPECT_EQ(screens.back(), "UIMatchVictory");
    EXPECT_EQ(app::MatchBot::Format(GameType::Main, 3, r),
              engine::Format("match Main seed 3: victory score {0} combos {1} useTimeMs {2} frames {3}", r.score,
                             r.combos, r.useTimeMs, r.frames));

    // The same seed on a fresh runtime plays the same match.
    engine::Runtime::Reset();
    Boot();
    const app::MatchBot::Report again = PlayMain(3);
    EXPECT_EQ(again.outcome, r.outcome);
    EXPECT_EQ(again.score, r.score);
    EXPECT_EQ(again.combos, r.combos);
    EXPECT_EQ(again.useTimeMs, r.useTimeMs);
    EXPECT_EQ(again.frames, r.frames);
}

// Hell's 40 pairs pile up: an object in the door whose partner lies under others has the
// top of that pile moved off it, so the bot clears the table in time.
TEST_F(MatchBotTest, AHellMatchWithoutPropsDigsOutTheDoorsPartners) {
    for (int seed : {1, 2, 3}) {
        engine::Runtime::Reset();
        Boot();
        MatchGameController::gameType = GameType::HellMode;
        engine::Random::InitState(seed);
        game->SetUpMatch();
        app::MatchBot bot;
        const app::MatchBot::Report r = bot.Play(60 * 60 * 5);
        EXPECT_EQ(r.outcome, "victory") << "seed " << seed << ": " << app::MatchBot::Format(GameType::HellMode, seed, r);
    }
}

TEST(MatchBotModes, EveryModeByItsOwnName) {
    for (const char* name :
         {"Main", "TodayTopic", "HellMode", "UnlimitedTime", "FruitsMode", "ShoesMode", "LipstickMode", "WFoodMode"}) {
        auto mode = app::MatchBot::ParseMode(name);
        ASSERT_TRUE(mode) << name;
        EXPECT_STREQ(app::MatchBot::ModeName(*mode), name);
    }
    for (const char* bad : {"", "main", "PVPMode", "None", "Main "}) EXPECT_FALSE(app::MatchBot::ParseMode(bad)) << bad;
}

}  // namespace
}  // namespace matchtest
