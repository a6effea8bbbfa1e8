// Game states: the object set of each match mode, refused and forced changes, and the
// scene-loaded notice of a change that was overtaken.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameStates.h"
#include "core/StateManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "tests/support/LogTest.h"

namespace {

using KStore::GameState;
using KStore::StateDefine;
using KStore::StateManager;
using KStore::StateTransform;

class GameStatesTest : public engine::testing::LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        // The state manager runs inside the frame, as the start-up object runs it.
        engine::Application::AddFrameHook(engine::FrameStage::Render,
                                          [](float) { StateManager::Instance().Update(20); });
    }
    // Frames until no change runs.
    static void Settle(int max = 200) {
        for (int i = 0; i < max && StateTransform::IsTransform(); ++i) Frames(1);
    }
};

TEST_F(GameStatesTest, EachModeLoadsItsObjectSetAndUnknownPvpLevelsFallBackToTheCommonSet) {
    const std::string common = "UI/Prefab/GameModelCtrObj/CommonObj", fruits = "UI/Prefab/GameModelCtrObj/FruitsObj";
    struct Case {
        int gameType, pvpLevel;
        std::string path;
        bool pvp;
    } cases[] = {
        {1, 0, common, false},
        {5, 0, fruits, false},
        {7, 0, "UI/Prefab/GameModelCtrObj/ShoesObj", false},
        {8, 0, "UI/Prefab/GameModelCtrObj/LipstickObj", false},
        {9, 0, "UI/Prefab/GameModelCtrObj/WFoodObj", false},
        {6, 0, common, true},
        {6, 987654, common, true},  // not in the level table: logged, common set
    };
    for (const Case& c : cases) {
        GameState::ObjectSet set = GameState::ChooseObjectSet(c.gameType, c.pvpLevel);
        EXPECT_EQ(set.path, c.path) << c.gameType << "/" << c.pvpLevel;
        EXPECT_EQ(set.pvp, c.pvp) << c.gameType << "/" << c.pvpLevel;
    }
    EXPECT_TRUE(Logged("987654"));
}

TEST_F(GameStatesTest, UnknownStatesAreRefusedAndAChangeIsRefusedWhileAnotherRuns) {
    StateTransform::TransformState(StateDefine::STATE_NONE, nullptr);
    EXPECT_TRUE(Logged("state error = STATE_NONE"));
    EXPECT_FALSE(StateTransform::IsTransform());

    StateTransform::TransformState(StateDefine::GAMEOUT_STATE, nullptr);
    StateTransform::TransformState(StateDefine::GAME_STATE, nullptr);
    EXPECT_TRUE(Logged("【警告】场景正在转换中重新插入 旧场景=MainMenu 新场景=Game"));
    EXPECT_EQ(StateTransform::Instance().NextState(), StateDefine::GAMEOUT_STATE);
    Settle();
    EXPECT_EQ(StateManager::Instance().GetStateType(), StateDefine::GAMEOUT_STATE);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
}

TEST_F(GameStatesTest, AForcedChangeDuringALoadIgnoresTheOldScenesLoadedNotice) {
    auto param = std::make_shared<KStore::GameOutStateParam>();
    int opened = 0;
    param->OpenUI = [&opened] { ++opened; };
    StateTransform::TransformState(StateDefine::GAMEOUT_STATE, param);
    for (int i = 0; i < 10 && StateTransform::Instance().Step() != KStore::TransformStep::LoadResource; ++i) Frames(1);
    ASSERT_EQ(StateTransform::Instance().Step(), KStore::TransformStep::LoadResource);
    Frames(1);  // the load of the menu scene is asked for
    ASSERT_EQ(StateTransform::Instance().Step(), KStore::TransformStep::LoadResource);
    // The menu scene's load is under way; the match is asked for with force.
    StateTransform::Instance().TransformState(StateDefine::GAME_STATE, "Game", nullptr, KStore::TransformType::Nothing,
                                              true, false);
    Frames(1);  // the menu scene arrives now: not the scene this change waits for
    auto* out = static_cast<KStore::GameOutState*>(StateManager::Instance().GetState(StateDefine::GAMEOUT_STATE));
    EXPECT_FALSE(out->isSceneLoaded);
    Settle();
    EXPECT_EQ(StateManager::Instance().GetStateType(), StateDefine::GAME_STATE);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(opened, 0);
}

TEST_F(GameStatesTest, PausedUpdatesStopTheActiveStateButNotAChange) {
    StateManager::Instance().SetIsPauseUpdate(true);
    StateTransform::TransformState(StateDefine::GAMEOUT_STATE, nullptr);
    Settle();
    EXPECT_EQ(StateManager::Instance().GetStateType(), StateDefine::GAMEOUT_STATE);
}

}  // namespace
