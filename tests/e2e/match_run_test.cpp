// A whole main match played by the bot on the booted client, with every prop and gift: the
// prop buttons of the HUD and the get-prop popup's video, gift pairs fused at the door and
// the gift popup's video, the firecracker the player held. The match ends with an outcome,
// every prop and gift was used, the counts are spent, nothing holds the match any more,
// its result report reaches the server, and the same seed plays the same match again.
#include "BootFixture.h"
#include "app/MatchDriver.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "engine/Time.h"
#include "player/GameSystem.h"
#include "server/Store.h"

namespace e2e {
namespace {

class MatchRunTest : public BootTest {
protected:
    struct Run {
        app::MatchBot::Report report;
        std::vector<std::string> lines;
        int counts[5] = {};
        bool held = true, touchHeld = true, reportBooked = false;
        std::string firecrackerKept;
    };

    // Boots to the menu and lets the driver play one match of `mode` with props.
    Run Play(GameType mode, unsigned seed) {
        Run run;
        Boot();
        EXPECT_TRUE(FramesUntil(InMain));
        app::MatchDriver driver(mode, seed, [&run](const std::string& line) { run.lines.push_back(line); }, true);
        // The server's clock follows the game clock, so the play time the match reports is
        // what the server saw pass.
        gameserver::ServerClock& clock = service_->Clock();
        const int64_t serverAtStart = clock.NowMs() - clock.OffsetMs();
        const double gameAtStart = engine::Time::realtimeSinceStartupAsDouble();
        auto followGame = [&] {
            const double elapsed = engine::Time::realtimeSinceStartupAsDouble() - gameAtStart;
            clock.SetFixedNow(serverAtStart + static_cast<int64_t>(elapsed * 1000));
        };
        // The props' counts and the holds as the match ends, before it leaves for the menu.
        bool seenEnd = false;
        const bool over = FramesUntil(
            [&] {
                followGame();
                MatchGameController* g = MatchGameController::Instance();
                if (g && g->outcome() != 0 && !seenEnd) {
                    seenEnd = true;
                    const int counts[5] = {g->frozenItemNum, g->jumpItemNum, g->autoFlyInItemNum,
                                           g->glowPropItemNum, g->henshinItemNum};
                    std::copy(std::begin(counts), std::end(counts), run.counts);
                    run.held = g->stopHolds.Any() || g->caromingHolds.Any();
                    run.touchHeld = g->touchHolds.Any();
                }
                return driver.Observe();
            },
            600);
        EXPECT_TRUE(over && seenEnd) << "the match did not end";
        run.firecrackerKept = std::to_string(MatchServices::Instance().record.HaveBaoZhuProp);
        driver.Finish();
        run.report = driver.report();
        // The match was started on the server, and its result report closes the battle there.
        const std::optional<std::string> battleId = GameSystem::Instance().battleId;
        EXPECT_TRUE(battleId) << "no battle id from the start request";
        run.reportBooked = battleId && FramesUntil([&] {
            std::optional<gameserver::BattleRow> battle;
            service_->WithStore([&](gameserver::Store& store) { battle = store.Battle(*battleId); });
            return battle && battle->finished;
        });
        return run;
    }
};

TEST_F(MatchRunTest, AMainMatchWithEveryPropAndGiftEndsAndReplaysBySeed) {
    const Run first = Play(GameType::Main, 3);
    const app::MatchBot::Report& r = first.report;
    EXPECT_TRUE(r.outcome == "victory" || r.outcome == "failure") << r.outcome;
    for (int p = 1; p <= app::MatchBot::kProps; ++p)
        EXPECT_TRUE(r.propsUsed[static_cast<size_t>(p - 1)]) << app::MatchBot::PropName(p);
    for (int g = 0; g < app::MatchBot::kGifts; ++g)
        EXPECT_TRUE(r.giftsUsed[static_cast<size_t>(g)]) << app::MatchBot::GiftName(g);
    for (int c : first.counts) EXPECT_EQ(c, 0);
    EXPECT_FALSE(first.held);
    EXPECT_FALSE(first.touchHeld);
    EXPECT_TRUE(first.reportBooked) << "the result report did not reach the server";
    EXPECT_EQ(first.firecrackerKept, "0");  // the match took the player's firecracker
    ASSERT_FALSE(first.lines.empty());
    EXPECT_NE(first.lines.back().find(" props freeze,jump,autoFlyIn,glow,henshin gifts "
                                      "littleFlash,bigFlash,firecracker,tornado,alarmClock"),
              std::string::npos)
        << first.lines.back();

    // A fresh client and server, the same seed: the same match.
    TearDown();
    SetUp();
    const Run again = Play(GameType::Main, 3);
    EXPECT_EQ(again.lines, first.lines);
    EXPECT_EQ(again.report.frames, r.frames);
}

}  // namespace
}  // namespace e2e
