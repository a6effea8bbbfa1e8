// The developer tools in the client a tester runs: with the developer switch the debugger
// window is drawn over a bot match where its rectangle says and takes the presses on it;
// without the switch nothing is drawn and no log subscription exists. In the match the GM
// panel's prop and clock buttons act on the running match.
#ifdef PAIRTABLE_DEVTOOLS
#include "app/MatchDriver.h"
#include "devtools/DevEntry.h"
#include "devtools/Debugger.h"
#include "devtools/UIMatchGM.h"
#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/LogMessages.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Offscreen.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/UIMatchGame.h"
#include "match/Wipe.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "tables/CSVTables.h"
#include "tests/e2e/BootFixture.h"
#include "ui/UIManager.h"

namespace e2e {
namespace {

class DevToolsTest : public BootTest {
protected:
    // Boots to the menu (with the developer switch when asked), then lets the bot start a
    // main match and play it for `frames` frames.
    void BootIntoMatch(bool dev, int frames) {
        Boot();
        ASSERT_TRUE(FramesUntil(InMain));
        if (dev) {
            ASSERT_TRUE(devtools::EnterDevMode());
        }
        driver.emplace(GameType::Main, 1, [](const std::string&) {});
        ASSERT_TRUE(FramesUntil([&] {
            driver->Observe();
            return InState(KStore::StateDefine::GAME_STATE) && MatchGameController::Instance() && UIMatchGame::Instance();
        }));
        for (int i = 0; i < frames; ++i) {
            driver->Observe();
            Frames(1);
        }
    }
    std::optional<app::MatchDriver> driver;
};

TEST_F(DevToolsTest, TheDebuggerIsDrawnOverTheMatchWhereItsRectangleSays) {
    std::string why;
    auto backend = engine::gfx::OffscreenBackend::Create(&why);
    if (!backend) GTEST_SKIP() << "no OpenGL context: " << why;
    auto* gl = backend.get();
    engine::Rendering::SetBackend(std::move(backend));
    BootIntoMatch(true, 30);
    Debugger* debugger = AppManager::Instance()->sceneObject()->GetComponent<Debugger>();
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(engine::LogMessages::subscriberCount(), 1);
    const engine::Rect r = debugger->_windowRect;
    EXPECT_EQ(r, (engine::Rect{30, 200, 100, 60}));
    const engine::GuiCommand* fps = engine::GUI::drawList().FindText("FPS:");
    ASSERT_NE(fps, nullptr);
    EXPECT_TRUE(r.Contains(fps->rect.center()));

    auto picture = gl->ReadPixels();
    ASSERT_NE(picture, nullptr);
    const int H = engine::Screen::height();
    // The window's box: dark grey inside its rectangle (rows from the bottom), and the
    // figure's light text pixels inside it.
    engine::Color inside = picture->GetPixel(static_cast<int>(r.x + r.width - 6), H - static_cast<int>(r.y + r.height - 4));
    EXPECT_LT(std::max({inside.r, inside.g, inside.b}), 0.35f);
    int light = 0;
    for (int x = static_cast<int>(fps->rect.xMin()); x < static_cast<int>(fps->rect.xMax()); ++x)
        for (int y = static_cast<int>(fps->rect.yMin()); y < static_cast<int>(fps->rect.yMax()); ++y) {
            engine::Color c = picture->GetPixel(x, H - 1 - y);
            if (c.r > 0.6f) ++light;
        }
    EXPECT_GT(light, 10);

    // A press on the window is the GUI's: it reaches neither Input nor the table.
    engine::Vector2 at{r.center().x, static_cast<float>(H) - r.center().y};
    engine::Input::QueueTouch(7, engine::TouchPhase::Began, at);
    Frames(1);
    for (const engine::Touch& t : engine::Input::Touches()) EXPECT_NE(t.fingerId, 7);
    engine::Input::QueueTouch(7, engine::TouchPhase::Ended, at);
    Frames(2);
    EXPECT_TRUE(debugger->_expansion) << "the press went to the window's button";
}

TEST_F(DevToolsTest, WithoutTheSwitchNothingIsDrawnAndNoLogSubscriptionExists) {
    BootIntoMatch(false, 30);
    EXPECT_EQ(AppManager::Instance()->sceneObject()->GetComponent<Debugger>(), nullptr);
    EXPECT_TRUE(engine::GUI::drawList().commands.empty());
    EXPECT_TRUE(engine::GUI::windows().empty());
    EXPECT_EQ(engine::LogMessages::subscriberCount(), 0);
    EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));
}

TEST_F(DevToolsTest, InAMatchThePropButtonsAddPropsAndTheClockKeepsItsFloor) {
    BootIntoMatch(true, 10);
    UIMatchGM* panel = nullptr;
    UIManager::Instance()->OpenUIAsync<UIMatchGM>([&panel](UIMatchGM* p) { panel = p; });
    ASSERT_TRUE(FramesUntil([&] { return panel != nullptr; }, 20));
    Frames(1);
    MatchGameController* game = MatchGameController::Instance();
    ASSERT_EQ(panel->game.get(), game) << "started in a match, the panel keeps its controller";
    const int henshin = game->henshinItemNum;
    panel->ButtonOf("HenshinBtn")->onClick.Invoke();
    FramesUntil([&] { return game->henshinItemNum > henshin; }, 10);
    EXPECT_EQ(game->henshinItemNum, henshin + 1);

    game->currentTime = 30;
    panel->ButtonOf("SubCurTimeBtn")->onClick.Invoke();
    EXPECT_EQ(game->currentTime, 0) << "a main match's clock stops at 0";
    panel->ButtonOf("AddCurTimeBtn")->onClick.Invoke();
    EXPECT_EQ(game->currentTime, 60);
    EXPECT_TRUE(Logged("关卡时长加1分钟,当前剩余时间 : 60秒"));
    MatchGameController::gameType = GameType::UnlimitedTime;
    game->currentTime = 30;
    panel->ButtonOf("SubCurTimeBtn")->onClick.Invoke();
    EXPECT_EQ(game->currentTime, 1) << "an unlimited-time match's clock stops at 1";
    MatchGameController::gameType = GameType::Main;

    // The brush of the HUD's frost overlay, through the panel's field.
    auto* wipe = UIMatchGame::Instance()->frostFlakes->GetComponent<Wipe>();
    ASSERT_NE(wipe, nullptr);
    panel->FieldOf("InputFieldBrush")->SetText("12");
    panel->ButtonOf("ChangeBrush")->onClick.Invoke();
    EXPECT_EQ(wipe->brushSize, 12);
    EXPECT_FALSE(Logged("GMLinks.setBrushSize not connected"));
}

TEST_F(DevToolsTest, TheBotRubsTheFrostOverlayTheWipeButtonLaysAwayAndPlaysOn) {
    BootIntoMatch(true, 10);
    UIMatchGM* panel = nullptr;
    UIManager::Instance()->OpenUIAsync<UIMatchGM>([&panel](UIMatchGM* p) { panel = p; });
    ASSERT_TRUE(FramesUntil([&] { return panel != nullptr; }, 20));
    MatchGameController* game = MatchGameController::Instance();
    engine::SceneObject* overlay = UIMatchGame::Instance()->frostFlakes.get();
    auto* wipe = overlay->GetComponent<Wipe>();
    ASSERT_NE(wipe, nullptr);
    panel->ButtonOf("WipePropBtn")->onClick.Invoke();
    UIManager::Instance()->CloseUI(EUIType::UIMatchGM);  // the panel would cover the overlay
    ASSERT_TRUE(FramesUntil([&] { return overlay->activeInHierarchy(); }, 10)) << "the frost prop landed";
    bool locked = false;
    // Through the input only: the bot's finger rubs until the overlay closes.
    ASSERT_TRUE(FramesUntil(
        [&] {
            driver->Observe();
            locked = locked || game->touchHolds.Count("frost overlay") > 0;
            return !overlay->activeInHierarchy();
        },
        30));
    EXPECT_TRUE(wipe->isEndEraser);
    EXPECT_GE(wipe->fate, wipe->rate);
    EXPECT_TRUE(locked) << "the table was locked while the finger rubbed";
    EXPECT_EQ(game->touchHolds.Count("frost overlay"), 0) << "and free again once it closed";
    const int scoreAtThaw = game->levelScore;
    ASSERT_TRUE(FramesUntil(
        [&] {
            driver->Observe();
            return game->levelScore > scoreAtThaw;
        },
        30))
        << "the bot plays on";
}

using GMOnTheMenuTest = BootedTest;

TEST_F(GMOnTheMenuTest, AddCoinRaisesTheCoinsAtOnceThenShowsTheServersFigure) {
    const int server = PlayeData::Instance().gold;  // the boot took it from the server
    PlayeData::Instance().gold = server + 7;        // a local figure that drifted
    UIMatchGM* panel = nullptr;
    devtools::OpenGMPanel();
    ASSERT_TRUE(FramesUntil([&] { return (panel = UIMatchGM::Instance()) && panel->ButtonOf("AddCoinBtn"); }, 20));
    panel->ButtonOf("AddCoinBtn")->onClick.Invoke();
    EXPECT_EQ(PlayeData::Instance().gold, server + 1007);
    ASSERT_TRUE(FramesUntil([&] { return PlayeData::Instance().gold == server + 1000; }, 20))
        << "the reply's figure replaces the local one; gold " << PlayeData::Instance().gold;
}

TEST_F(GMOnTheMenuTest, TheUnlimitedTimeEntryStartsAMatchWithoutAStartRequestAndReportsNoResult) {
    // The player's own target, kept on the server.
    bool saved = false;
    PlayerSystem::Instance().SendMessage_PlayerDataSave("unlimitTime_targetScore", "320", false, nullptr,
                                                         [&saved] { saved = true; }, false);
    ASSERT_TRUE(FramesUntil([&saved] { return saved; }));
    UIMatchGM* panel = nullptr;
    devtools::OpenGMPanel();
    ASSERT_TRUE(FramesUntil([&] { return (panel = UIMatchGM::Instance()) && panel->ButtonOf("enterUnlimitedTimeBtn"); }, 20));
    panel->ButtonOf("enterUnlimitedTimeBtn")->onClick.Invoke();
    MatchGameController* game = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        game = MatchGameController::Instance();
        return InState(KStore::StateDefine::GAME_STATE) && game && UIMatchGame::Instance() &&
               UIMatchGame::Instance()->isPlayByGM && !UIManager::Instance()->IsHasUI(EUIType::UIMatchGM);
    }));
    EXPECT_EQ(MatchGameController::gameType, GameType::UnlimitedTime);
    EXPECT_EQ(AppManager::curGameType, GameType::UnlimitedTime);
    EXPECT_EQ(game->currentTime, CSVGame_config::GetGame_config(1)->game_time());
    // The target is the server's once its answer is in.
    ASSERT_TRUE(FramesUntil([&] { return game->UnlimitTimeTargetScore == 320; }))
        << "target " << game->UnlimitTimeTargetScore;
    EXPECT_EQ(UIMatchGame::Instance()->unlimitTarget->text(), "目标\r\n320");
    EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchMain));
    EXPECT_FALSE(Logged("协议对:挑战开始")) << "no game-start request";
    EXPECT_FALSE(GameSystem::Instance().battleId);

    // The clock of this mode never runs out (it stays at 1); the match ends when its pairs
    // do. The result screen opens and nothing is reported to the server.
    game->currentTime = 1;
    Frames(120);
    EXPECT_EQ(game->currentTime, 1);
    game->GameWin();
    ASSERT_TRUE(FramesUntil([&] {
        return UIManager::Instance()->IsHasUI(EUIType::UIMatchFailure) ||
               UIManager::Instance()->IsHasUI(EUIType::UIMatchVictory);
    }));
    Frames(30);
    EXPECT_EQ(GameSystem::Instance().passesInFlight, 0);
    EXPECT_FALSE(Logged("挑战结果未上报")) << "the result report is not even tried";
    EXPECT_FALSE(GameSystem::Instance().lastPassAccepted);
}

}  // namespace
}  // namespace e2e
#endif
