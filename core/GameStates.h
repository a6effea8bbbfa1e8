#pragma once
// The three game states: the main menu, a match and the menu after a match.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Links.h"

#include "core/StateManager.h"
#include "engine/Object.h"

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
// the client's start-up connects them. Unconnected, each is logged once and answers as
// failure: no HUD opens, and the match is not entered.
struct GameStateLinks {
    // Opens the match HUD; the callback runs once it is open (false: it did not open).
    std::function<void(std::function<void(bool)>)> openMatchHud =
        links::MissingRequest<bool>("GameStateLinks.openMatchHud", false);
    // MatchGameController.gameType
    std::function<int()> matchGameType = links::Missing<int()>("GameStateLinks.matchGameType");
    // MatchLevelManager.SetLevel(0)
    std::function<void()> resetToWarmUp = links::Missing<void()>("GameStateLinks.resetToWarmUp");
    // The object-set template once loaded: copies its GameModelCtr objects to the controller.
    std::function<void(engine::SceneObject* objectSetTemplate)> takeObjectSet =
        links::Missing<void(engine::SceneObject*)>("GameStateLinks.takeObjectSet");
    // curPVPUICtr.isInit = true
    std::function<void()> markPvpHudInit = links::Missing<void()>("GameStateLinks.markPvpHudInit");
    // PVPSystem.levelExcelId
    std::function<int()> pvpLevelId = links::Missing<int()>("GameStateLinks.pvpLevelId");
    static GameStateLinks& Get();
    // The names of the links still at their unconnected default.
    void UnconnectedLinks(std::vector<std::string>& out) const {
        links::CollectUnconnected(out, openMatchHud, matchGameType, resetToWarmUp, takeObjectSet, markPvpHudInit,
                                  pvpLevelId);
    }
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

// A component class with no behaviour.
class GameFactory : public engine::Behaviour {};
