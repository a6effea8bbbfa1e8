// The start-up object's focus and pause handlers in the booted game: the pause picture over
// a running match, the match's background time, and a pause before the save was loaded.
#include <optional>

#include "core/GameStates.h"
#include "engine/DateTime.h"
#include "match/MatchGameController.h"
#include "match/UIMatchGame.h"
#include "platform/Notifications.h"
#include "tests/e2e/BootFixture.h"
#include "ui/UIManager.h"

namespace e2e {
namespace {

using KStore::StateDefine;
using KStore::StateTransform;

// Reads only the picture's own active flag, not its parents'. While the loading object or its
// PauseView is unset it answers false, so a false means "no picture up" and only the true answers
// during the match prove that the picture exists.
bool PausePictureShown() {
    MainLoading* loading = MainLoading::Instance();
    return loading && loading->PauseView && loading->PauseView->sceneObject()->activeSelf();
}

TEST_F(BootedTest, ARunningMatchShowsThePausePictureAndCountsAtMostThirtySecondsAway) {
    // The main menu: neither a pause nor a focus loss shows the picture.
    engine::Application::SetPause(true);
    EXPECT_FALSE(PausePictureShown());
    engine::Application::SetPause(false);
    engine::Application::SetFocus(false);
    EXPECT_FALSE(PausePictureShown());
    engine::Application::SetFocus(true);

    MatchGameController::gameType = GameType::Main;
    bool open = false;
    auto param = std::make_shared<KStore::GameStateParam>();
    // The callback is set before the state change starts, so an opening that completes at once is
    // still noticed. It holds `open` by reference, so that local has to outlive the transition.
    param->OnUIOpenComplete = [&open] { open = true; };
    StateTransform::TransformState(StateDefine::GAME_STATE, param);
    ASSERT_TRUE(FramesUntil([&open] { return open && UIMatchGame::Instance() != nullptr; }));
    UIMatchGame* hud = UIMatchGame::Instance();
    // The starting conditions of the counted case: the HUD is on top and the match is not stopped.
    // The stopped match at the end of this test gives a different result.
    ASSERT_EQ(UIManager::Instance()->GetTopUIActived(), hud);
    ASSERT_NE(MatchGameController::Instance(), nullptr);
    ASSERT_FALSE(MatchGameController::Instance()->isStop);

    const auto noon = *engine::DateTime::Make(2026, 12, 27, 12, 0, 0, 0, engine::DateTimeKind::Utc);
    const int noonSeconds = static_cast<int>(noon.SecondsSince1970());
    struct Case {
        int awaySeconds, counted;
    };
    // Away 50 seconds counts as 30, the cap; away 12 counts as 12. Each round starts again from
    // noon, and the second expects 12 rather than 42, so a new absence replaces the last count
    // instead of adding to it.
    for (Case c : {Case{50, 30}, Case{12, 12}}) {
        engine::DateTime::SetFixedNow(noon);
        engine::Application::SetFocus(false);
        EXPECT_TRUE(PausePictureShown());
        EXPECT_EQ(hud->startHouTai, noonSeconds);
        engine::DateTime::SetFixedNow(*noon.AddSeconds(c.awaySeconds));
        engine::Application::SetFocus(true);
        EXPECT_FALSE(PausePictureShown());
        EXPECT_EQ(hud->houTaiTime, c.counted) << c.awaySeconds;
    }
    // Unpins the clock, which would otherwise stay at the last case's time for the rest of the
    // test.
    engine::DateTime::SetFixedNow(std::nullopt);

    engine::Application::SetPause(true);
    EXPECT_TRUE(PausePictureShown());
    engine::Application::SetPause(false);
    EXPECT_FALSE(PausePictureShown());

    // A stopped match keeps its background time.
    MatchGameController::Instance()->isStop = true;
    // The loop left 12 here; zeroing it makes any write by the stopped match visible.
    hud->houTaiTime = 0;
    engine::Application::SetFocus(false);
    engine::Application::SetFocus(true);
    EXPECT_EQ(hud->houTaiTime, 0);
    MatchGameController::Instance()->isStop = false;
}

// Boots by hand so that it can stop between Initialized and IsEnterGame, the stretch in which the
// app runs but the game is not entered.
TEST_F(BootTest, APauseBeforeTheSaveIsLoadedSavesNothingButSchedulesTheReminders) {
    Boot();
    ASSERT_TRUE(FramesUntil([] { return AppManager::Instance() && App().Initialized; }));
    ASSERT_FALSE(App().IsEnterGame);
    const std::string saved = "保存记录时间戳";
    // The log may already hold this line, so the pause is judged by the count not growing.
    int before = CountLogged(saved);
    engine::Application::SetPause(true);
    EXPECT_EQ(CountLogged(saved), before);
    EXPECT_EQ(platform::LocalNotifications::Scheduled().size(), 2u);
    engine::Application::SetPause(false);
    EXPECT_TRUE(platform::LocalNotifications::Scheduled().empty());
    // The early pause and resume must not keep the boot from reaching the menu.
    ASSERT_TRUE(FramesUntil(InMain));
}

}  // namespace
}  // namespace e2e
