#pragma once
// Game states and scene changes. The game is always in one of three states, each bound to
// a scene: the main menu (MAIN_STATE, "MainMenu"), a match (GAME_STATE, "Game") and the menu
// after a match (GAMEOUT_STATE, "MainMenu"). StateManager keeps the state objects and
// passes the frame calls to the active one; StateTransform carries a change out as a step
// machine, one step per frame, with an asynchronous scene load in the middle.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/Event.h"

namespace engine {
class SceneLoadOperation;
}

namespace KStore {

enum class StateDefine : int { STATE_NONE = 0, MAIN_STATE = 1, GAME_STATE = 2, GAMEOUT_STATE = 3 };
const char* StateName(StateDefine s);

// The caller's parameter of a state change.
struct BaseStateParam {
    virtual ~BaseStateParam() = default;
};
struct MainStateParam : BaseStateParam {
    std::function<void()> OnUIOpenComplete;
};
struct GameStateParam : BaseStateParam {
    std::function<void()> OnUIOpenComplete;
};
struct GameOutStateParam : BaseStateParam {
    std::function<void()> OpenUI;
};
using StateParamPtr = std::shared_ptr<BaseStateParam>;

class IState {
public:
    virtual ~IState() = default;
    virtual std::string GetSceneName() = 0;
    virtual void DoLevelBefore(StateDefine preType, StateParamPtr objParam) = 0;
    virtual void DoUpdateLoad() = 0;
    virtual void DoLevelAfter() = 0;
    virtual void DoLevelWasLoaded(int level) = 0;
    virtual bool DoStart(StateDefine preType) = 0;
    virtual void DoFixedUpdate() {}
    virtual void DoUpdate(int /*_delta_time*/) {}
    virtual void DoLateUpdate() {}
    virtual void DoGUI() {}
    virtual bool DoExit(StateDefine /*nextType*/) { return true; }
};

class StateManager : public Singleton<StateManager> {
public:
    void Register(StateDefine type, std::shared_ptr<IState> state);
    void UnRegister(StateDefine type);
    bool IsHasState(StateDefine type) const;
    IState* GetState(StateDefine type) const;
    std::string GetSceneName(StateDefine stateDefine) const;

    StateDefine GetStateType() const { return m_curStateType; }
    StateDefine GetPreStateType() const { return preStateType; }
    IState* ActiveState() const { return activeState.get(); }
    void SetActiveState(StateDefine type);

    bool IsPauseUpdate() const { return is_pause_update; }
    void SetIsPauseUpdate(bool v) { is_pause_update = v; }

    void Update(int _delta_time);
    void FixedUpdate();
    void LateUpdate();
    void OnGUI();
    void OnLevelWasLoaded(int level);

    void DoLevelBefore(StateParamPtr objParam);
    void DoStateUpdateLoad();
    void DoLevelAfter();
    void DoStateStart();
    void DoStateExit(StateDefine nextType);

    void Clear();
    void ClearState();

    ~StateManager();

private:
    friend class Singleton<StateManager>;
    StateManager();

    std::map<StateDefine, std::shared_ptr<IState>> stateList;
    std::shared_ptr<IState> activeState;
    StateDefine m_curStateType = StateDefine::STATE_NONE;
    StateDefine preStateType = StateDefine::STATE_NONE;
    bool is_pause_update = false;
    engine::EventHandle sceneLoadedHandle_{};
    bool subscribed_ = false;
};

enum class TransformType { Nothing = 0, FadeInOut = 1 };
enum class TransformStep { SceneTransformStart = 0, StateExit, LoadResource, SceneTransformEnd, StateStart, Over };

class StateTransform;

// A transition effect around a change (the fade screen).
class TransformEffect {
public:
    virtual ~TransformEffect() = default;
    virtual void DoInAction() = 0;
    virtual void DoInUpdate() = 0;
    virtual void DoOutAction() = 0;
    virtual void DoOutUpdate() = 0;
    virtual void Destroy() = 0;
    void NotifyInOver();
    void NotifyOutOver();
};

class FadeInOutEffect : public TransformEffect {
public:
    FadeInOutEffect();
    void DoInAction() override;
    void DoInUpdate() override;
    void DoOutAction() override;
    void DoOutUpdate() override;
    void Destroy() override;

private:
    struct Fade;
    std::shared_ptr<Fade> fade_;
};

class StateTransform : public Singleton<StateTransform> {
public:
    static constexpr int Action_SceneTransformStart = 1;
    static constexpr int Action_StateExit = 2;
    static constexpr int Action_LoadResource = 4;
    static constexpr int Action_StateStart = 8;
    static constexpr int Action_SceneTransformEnd = 16;
    static constexpr int Action_UnLoadAsset = 1024;
    static constexpr int Action_UnLoadSuccess = 2048;
    static constexpr int Action_OnLoad = 4096;

    // The form the game uses: no effect, no activation wait, not forced.
    static void TransformState(StateDefine _state, StateParamPtr _param = nullptr);
    static void TransformState(StateDefine _state, TransformType _type, bool _isWaitForActive, bool _force,
                               StateParamPtr _param);
    void TransformState(StateDefine _state, const std::string& _scene, StateParamPtr _param, TransformType _type,
                        bool _force, bool _isWaitForActive);

    static bool IsTransform() { return HasInstance() && Instance().isTransform; }
    bool IsTransforming() const { return isTransform; }
    TransformStep Step() const { return step; }
    void SetStep(TransformStep s) { step = s; }
    StateDefine NextState() const { return nextState; }
    const std::string& NextSceneName() const { return nextSceneName; }

    void Update();
    bool CompleteLoadScene(int level);
    void NotifyLoadOver() { step = TransformStep::SceneTransformEnd; }
    void StartLoadScene(const std::string& scene, bool isAllowWait);
    void allowSceneActivation();
    void Over();

    // The scene-loaded notice: counts only when it names the scene the change waits for.
    bool IsTargetScene(const std::string& sceneName) const;

private:
    friend class Singleton<StateTransform>;
    StateTransform() = default;

    TransformType type = TransformType::Nothing;
    std::unique_ptr<TransformEffect> effect;
    TransformStep step = TransformStep::Over;
    int action = 0;
    StateParamPtr next_param;
    StateDefine nextState = StateDefine::STATE_NONE;
    std::string nextSceneName;
    std::shared_ptr<engine::SceneLoadOperation> async;
    bool isTransform = false;
    bool isWaitForActive = false;
    bool gSceneWasLoaded = false;
    int releaseSerial_ = 0;
};

}  // namespace KStore
