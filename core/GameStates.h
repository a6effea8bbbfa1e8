#pragma once
// The three game states: the main menu, a match and the menu after a match.
#include <functional>
#include <memory>
#include <string>

#include "core/StateManager.h"

class UIStartLoading;
namespace engine {
class SceneObject;
}

namespace KStore {

class MainState : public IState {
public:
    static inline bool isEnterMain = false;

    std::string GetSceneName() override { return "MainMenu"; }
    void DoLevelBefore(StateDefine preType, StateParamPtr objParam) override;
    void DoUpdateLoad() override;
    void DoLevelAfter() override { StateTransform::Instance().NotifyLoadOver(); }
    void DoLevelWasLoaded(int level) override;
    bool DoStart(StateDefine preType) override;
    void DoUpdate(int _delta_time) override;

    float progress = 0;
    bool isSceneLoaded = false;
    bool matchMainLoaded = false;

private:
    void AdvanceBar();
    std::shared_ptr<MainStateParam> param;
};

// Where the match state reaches the match (the HUD, the controller and its level manager);
// the match subsystem fills these when it is built. Without them the state only loads
// the scene and runs the caller's set-up.
struct GameStateLinks {
    // Opens the match HUD; the callback runs once it is open (false: it did not open).
    std::function<void(std::function<void(bool)>)> openMatchHud;
    std::function<int()> matchGameType;            // MatchGameController.gameType
    std::function<void()> resetToWarmUp;            // MatchLevelManager.SetLevel(0)
    // The object-set template once loaded: copies its GameModelCtr objects to the controller.
    std::function<void(engine::SceneObject* objectSetTemplate)> takeObjectSet;
    std::function<void()> markPvpHudInit;           // curPVPUICtr.isInit = true
    std::function<int()> pvpLevelId;                // PVPSystem.levelExcelId
    static GameStateLinks& Get();
};

class GameState : public IState {
public:
    std::string GetSceneName() override { return "Game"; }
    void DoLevelBefore(StateDefine preType, StateParamPtr objParam) override;
    void DoUpdateLoad() override {}
    void DoLevelAfter() override { StateTransform::Instance().NotifyLoadOver(); }
    void DoLevelWasLoaded(int level) override;
    bool DoStart(StateDefine preType) override;

    // The object-set template of a mode, and whether the PVP part of the HUD takes over.
    struct ObjectSet {
        std::string path;
        bool pvp = false;
    };
    static ObjectSet ChooseObjectSet(int gameType, int pvpLevelId);

    bool isSceneLoaded = false;

private:
    void LoadObjectSet();
    std::shared_ptr<GameStateParam> param;
};

class GameOutState : public IState {
public:
    std::string GetSceneName() override { return "MainMenu"; }
    void DoLevelBefore(StateDefine preType, StateParamPtr objParam) override;
    void DoUpdateLoad() override {}
    void DoLevelAfter() override { StateTransform::Instance().NotifyLoadOver(); }
    void DoLevelWasLoaded(int level) override;
    bool DoStart(StateDefine preType) override;

    bool isSceneLoaded = false;

private:
    std::shared_ptr<GameOutStateParam> param;
};

}  // namespace KStore
