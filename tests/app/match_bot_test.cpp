// The match bot plays whole matches on the match scene through the input queue: a main
// match ends in victory and reports its duration; the same seed plays the same match.
#include "../match/MatchFixture.h"
#include "app/MatchBot.h"
#include "engine/Application.h"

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

TEST_F(MatchBotTest, AMainMatchEndsInVictoryAndReportsItsDuration) {
    const app::MatchBot::Report r = PlayMain(3);
    std::printf("%s\n", app::MatchBot::Format(GameType::Main, 3, r).c_str());
    EXPECT_EQ(r.outcome, "victory");
    EXPECT_EQ(r.score, game->pairGenNumber);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(passes[0].isWin);
    EXPECT_EQ(passes[0].useTimeMs, (game->additionalTime + game->allTime - game->currentTime) * 1000);
    EXPECT_EQ(passes[0].useTimeMs, r.useTimeMs);
    EXPECT_GT(r.useTimeMs, 0);
    EXPECT_EQ(screens.back(), "UIMatchVictory");
}

}  // namespace
}  // namespace matchtest
