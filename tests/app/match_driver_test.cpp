// The headless match run enters each mode with the level set-up of the screen a player
// starts it from: the hell popup's HUD (badge, no stage marks, no gold) and its play count,
// the level-start popup's plain panel (no mode count) or prop panel (the mode's play count
// saved), the unlimited-time entry's layout, the topic's play count.
#include "../e2e/BootFixture.h"
#include "app/MatchDriver.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/UIMatchGame.h"
#include "player/PlayeData.h"

namespace e2e {
namespace {

struct SetUpCase {
    const char* name;
    GameType mode;
    bool useProps;
    bool hellBadge, stageMarks, gold;
    // The play counter the start raises (none: nullptr) and the firecracker taken.
    int PlayeData::*counter;
    bool firecracker;
};

std::ostream& operator<<(std::ostream& os, const SetUpCase& c) { return os << c.name; }

bool Shown(engine::Component* c) { return c && c->sceneObject()->activeInHierarchy(); }
bool ParentShown(engine::Component* c) {
    engine::Transform* parent = c ? c->sceneObject()->transform()->parent() : nullptr;
    return parent && parent->sceneObject()->activeInHierarchy();
}

class MatchDriverSetUp : public BootedTest, public testing::WithParamInterface<SetUpCase> {};

TEST_P(MatchDriverSetUp, TheModeStartsAsItsOwnScreenStartsIt) {
    const SetUpCase& c = GetParam();
    PlayeData& record = PlayeData::Instance();
    const int before = c.counter ? record.*c.counter : 0;
    std::vector<std::string> lines;
    app::MatchDriver driver(c.mode, 3, [&](const std::string& line) { lines.push_back(line); }, c.useProps);
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        return driver.started() || driver.startFailed();
    })) << (lines.empty() ? "" : lines.back());
    ASSERT_TRUE(driver.started());
    MatchGameController* game = MatchGameController::Instance();
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_TRUE(game && hud);

    EXPECT_EQ(Shown(hud->hellMode.get()), c.hellBadge);
    EXPECT_EQ(ParentShown(hud->level1.get()), c.stageMarks);
    EXPECT_EQ(ParentShown(hud->goldCoinsNum.get()), c.gold);
    if (c.counter) {
        EXPECT_EQ(record.*c.counter, before + 1);
    }
    EXPECT_EQ(game->haveBaoZhuProp, c.firecracker);
    EXPECT_EQ(record.HaveBaoZhuProp, 0);
    // The first stage is running on its clock.
    EXPECT_EQ(game->lman->levelNumber, 0);
    EXPECT_GT(game->currentTime, 0);
    EXPECT_EQ(game->activeObjectsList.size(), static_cast<size_t>(2 * game->pairGenNumber));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MatchDriverSetUp,
    testing::Values(
        SetUpCase{"Main", GameType::Main, false, false, true, true, nullptr, false},
        SetUpCase{"TodayTopic", GameType::TodayTopic, false, false, true, true, &PlayeData::TodayPlayCountTopic, false},
        SetUpCase{"HellMode", GameType::HellMode, true, true, false, false, &PlayeData::TodayPlayCountHellMode, false},
        SetUpCase{"FruitsPlainPanel", GameType::FruitsMode, false, false, true, true, nullptr, false},
        SetUpCase{"LipstickPropPanel", GameType::LipstickMode, true, false, true, true,
                  &PlayeData::lipstickModePlayCount, true},
        SetUpCase{"UnlimitedTime", GameType::UnlimitedTime, true, false, false, false, nullptr, true}),
    [](const testing::TestParamInfo<SetUpCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
