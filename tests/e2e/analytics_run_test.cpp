// A match the bot started on the booted client and that is then won without a video: the
// match counts the win without ads, saves the counter on the server and sends it, and the
// mode's pass event goes out, both through the analytics builders the client's composition
// connects. (The bot alone does not clear a themed mode's table within its time.)
#include "BootFixture.h"
#include "app/MatchDriver.h"
#include "match/MatchGameController.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "platform/Publisher.h"
#include "server/Store.h"

namespace e2e {
namespace {

class AnalyticsRunTest : public BootedTest {};

TEST_F(AnalyticsRunTest, AWinWithoutAdsCountsSavesAndSendsAndTheModeSendsItsPass) {
    const int before = PlayeData::Instance().No_ad_pass_num;
    const size_t eventsBefore = platform::PublisherHistory().events.size();
    std::vector<std::string> lines;
    app::MatchDriver driver(GameType::FruitsMode, 3, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        return driver.started() && MatchGameController::Instance() &&
               KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAME_STATE;
    })) << (lines.empty() ? "" : lines.back());
    for (int i = 0; i < 60; ++i) {
        driver.Observe();
        Frames(1);
    }
    ASSERT_FALSE(MatchGameController::Instance()->AdvSeen);
    MatchGameController::Instance()->GameWin();

    const std::string counter = std::to_string(before + 1);
    EXPECT_EQ(PlayeData::Instance().No_ad_pass_num, before + 1);
    // The player's value on the server, found by the uid of the match's battle.
    const std::optional<std::string> battleId = GameSystem::Instance().battleId;
    ASSERT_TRUE(battleId);
    std::string saved;
    EXPECT_TRUE(FramesUntil([&] {
        service_->WithStore([&](gameserver::Store& store) {
            if (auto battle = store.Battle(*battleId)) saved = store.KvGet(battle->uid, "No_ad_pass_num");
        });
        return saved == counter;
    })) << "saved \"" << saved << "\"";
    const auto& events = platform::PublisherHistory().events;
    std::vector<std::pair<std::string, std::string>> sent(events.begin() + static_cast<long>(eventsBefore), events.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        std::pair<std::string, std::string>("No_ad_pass", R"({"No_ad_pass_num":)" + counter + "}")),
              sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        std::pair<std::string, std::string>("Fruit_condition", R"({"Fruit_condition_enter_or_pass":1})")),
              sent.end());
}

}  // namespace
}  // namespace e2e
