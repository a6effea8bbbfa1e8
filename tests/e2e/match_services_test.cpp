// The match on the booted client reaches the services around it: the bot's match is started
// on the server and its report finishes the server's battle, a pause switch lands in the
// player's record and the local save, and giving up leaves for the menu scene.
#include <nlohmann/json.hpp>

#include "BootFixture.h"
#include "app/MatchDriver.h"
#include "core/AudioCtr.h"
#include "engine/Prefs.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/RecordDataTools.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"
#include "sdk/AdScreens.h"
#include "server/Store.h"
#include "ui/NoticeScreens.h"
#include "ui/UIManager.h"

namespace e2e {
namespace {

class MatchServicesTest : public BootedTest {
protected:
    // The driver's match of its mode entered and set up; the last line it printed when not.
    ::testing::AssertionResult Entered(app::MatchDriver& driver) {
        const bool in = FramesUntil([&] {
            driver.Observe();
            return driver.started() && InState(KStore::StateDefine::GAME_STATE);
        });
        if (in) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (lines.empty() ? "" : lines.back());
    }
    std::function<void(const std::string&)> Print() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    std::vector<std::string> lines;
};

TEST_F(MatchServicesTest, ABotMatchIsStartedOnTheServerAndGivingUpReportsItAndLeavesForTheMenu) {
    app::MatchDriver driver(GameType::Main, 3, Print());
    ASSERT_TRUE(Entered(driver));
    for (int i = 0; i < 30; ++i) {
        ASSERT_FALSE(driver.Observe());
        Frames(1);
    }
    const std::optional<std::string> battleId = GameSystem::Instance().battleId;
    ASSERT_TRUE(battleId);
    std::optional<gameserver::BattleRow> battle = ServerBattle(*battleId);
    ASSERT_TRUE(battle);
    EXPECT_EQ(battle->playType, 1);
    EXPECT_FALSE(battle->finished);

    // The match's record is the player's: a switch of the pause popup lands there at once.
    auto* pause = UIManager::Instance()->OpenUI<UIMatchPause>();
    ASSERT_TRUE(pause && pause->SoundEffectToggle && pause->GiveUpBtn);
    ASSERT_TRUE(PlayeData::Instance().SoundIsOn);
    pause->SoundEffectToggle->SetIsOn(false);
    EXPECT_FALSE(PlayeData::Instance().SoundIsOn);

    // Before a revive the give-up asks first; its give-up reports the loss and leaves.
    pause->GiveUpBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchResurrectionTip::Instance() != nullptr; }));
    UIMatchResurrectionTip::Instance()->GiveUpBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([&] {
        battle = ServerBattle(*battleId);
        return InState(KStore::StateDefine::GAMEOUT_STATE) && UIMatchMain::Instance() && battle && battle->finished;
    })) << "state " << KStore::StateName(KStore::StateManager::Instance().GetStateType());
    EXPECT_EQ(MatchGameController::Instance(), nullptr);
    EXPECT_EQ(UIMatchPause::Instance(), nullptr);
    EXPECT_EQ(LocalSave().value("SoundIsOn", true), false) << "the pause popup's close saves the switch";
    EXPECT_FALSE(Logged("挑战结果未上报"));
}

// After its revive a hell match given up from the pause popup comes back to the menu's own
// music in the more-modes screen; the popup stays until that screen is open.
TEST_F(MatchServicesTest, AHellMatchGivenUpAfterItsReviveComesBackToTheMenusMusic) {
    app::MatchDriver driver(GameType::HellMode, 3, Print());
    ASSERT_TRUE(Entered(driver));
    AudioCtr* audio = AudioCtr::Instance();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->MusicIndex, 1) << "the match's track";
    MatchGameController* game = MatchGameController::Instance();
    ASSERT_NE(game, nullptr);
    game->resurrectionUsed = true;
    auto* pause = UIManager::Instance()->OpenUI<UIMatchPause>();
    ASSERT_TRUE(pause && pause->GiveUpBtn);
    pause->GiveUpBtn->onClick.Invoke();
    EXPECT_NE(UIMatchPause::Instance(), nullptr) << "closed once the menu screen is open";
    ASSERT_TRUE(FramesUntil([] { return InState(KStore::StateDefine::GAMEOUT_STATE) && UIMatchMoreMode::Instance(); }));
    EXPECT_EQ(audio->MusicIndex, 0);
    EXPECT_EQ(UIMatchPause::Instance(), nullptr);
}

TEST_F(MatchServicesTest, TheRewardWindowWithoutStaminaOffersItForAVideo) {
    auto* reward = UIManager::Instance()->OpenUI<UIReward>();
    ASSERT_NE(reward, nullptr);
    reward->tempEnergy = 0;
    auto* again = reward->GetWidgetBinds() ? reward->GetWidgetBinds()->Widget<engine::Button>("AgainBtn") : nullptr;
    ASSERT_NE(again, nullptr);
    again->onClick.Invoke();
    UIAdvTv* tv = UIAdvTv::Instance();
    ASSERT_NE(tv, nullptr) << "opened at once";
    ASSERT_TRUE(tv->advInfo);
    EXPECT_EQ(tv->advInfo->text(), "体力不足，是否观看视频获得 1 点体力");
}

TEST_F(MatchServicesTest, WithoutABattleIdTheDriverNeverEntersTheMatch) {
    http_->Stop();
    app::MatchDriver driver(GameType::Main, 3, Print());
    ASSERT_TRUE(FramesUntil([&] { return driver.Observe(); }));
    EXPECT_TRUE(driver.startFailed());
    EXPECT_FALSE(driver.started());
    EXPECT_EQ(KStore::StateManager::Instance().GetStateType(), KStore::StateDefine::MAIN_STATE);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("error: the server gave no battle id"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace e2e
