/*
 * Keeps one object per game state, forwards the frame calls to the active one and moves between
 * states with a step machine driven from StateManager::Update. TransformState only records a
 * change; later updates run the optional fade in, exit the old state, activate the new one, load
 * its scene, release unused assets, then run the optional fade out and start the state. The load
 * step does not end by itself: NotifyLoadOver or SetStep has to move it on. While isTransform is
 * set, the active state gets no update, fixed update or late update.
 */
#include "core/StateManager.h"

#include "core/AssetManager.h"
#include "core/GameStates.h"
#include "core/RoutineRunner.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/assets/Resources.h"
#include "ui/NoticeScreens.h"
#include "ui/UIManager.h"

namespace KStore {

const char* StateName(StateDefine s) {
    switch (s) {
        case StateDefine::STATE_NONE: return "STATE_NONE";
        case StateDefine::MAIN_STATE: return "MAIN_STATE";
        case StateDefine::GAME_STATE: return "GAME_STATE";
        case StateDefine::GAMEOUT_STATE: return "GAMEOUT_STATE";
    }
    return "STATE_UNKNOWN";
}

// ---- StateManager --------------------------------------------------------------------

StateManager::StateManager() {
    Register(StateDefine::MAIN_STATE, std::make_shared<MainState>());
    Register(StateDefine::GAME_STATE, std::make_shared<GameState>());
    Register(StateDefine::GAMEOUT_STATE, std::make_shared<GameOutState>());
    sceneLoadedHandle_ = engine::SceneManager::sceneLoaded().Add([this](engine::Scene scene) {
        // Only the scene a running change waits for counts as its loaded scene.
        if (!StateTransform::HasInstance() || !StateTransform::Instance().IsTargetScene(scene.name())) return;
        OnLevelWasLoaded(scene.buildIndex());
    });
    subscribed_ = true;
}

StateManager::~StateManager() {
    if (subscribed_) engine::SceneManager::sceneLoaded().Remove(sceneLoadedHandle_);
}

void StateManager::Register(StateDefine type, std::shared_ptr<IState> state) {
    if (static_cast<int>(type) <= 0 || !state) return;
    stateList[type] = std::move(state);
}

void StateManager::UnRegister(StateDefine type) {
    if (static_cast<int>(type) > 0) stateList.erase(type);
}

bool StateManager::IsHasState(StateDefine type) const { return stateList.count(type) > 0; }

IState* StateManager::GetState(StateDefine type) const {
    auto it = stateList.find(type);
    return it == stateList.end() ? nullptr : it->second.get();
}

std::string StateManager::GetSceneName(StateDefine stateDefine) const {
    if (IState* s = GetState(stateDefine)) return s->GetSceneName();
    engine::Log::Error(std::string("状态没有注册场景：stateDefine=") + StateName(stateDefine));
    return {};
}

void StateManager::SetActiveState(StateDefine type) {
    auto it = stateList.find(type);
    if (it == stateList.end()) return;
    activeState = it->second;
    m_curStateType = type;
}

void StateManager::Update(int _delta_time) {
    // The change moves on first, so the same call in which Over() clears isTransform already gives
    // the new state its first DoUpdate, unless updates are paused. The pause flag holds back
    // DoUpdate alone, not the change or the fixed and late updates.
    StateTransform::Instance().Update();
    if (!is_pause_update && activeState && !StateTransform::IsTransform()) activeState->DoUpdate(_delta_time);
}

void StateManager::FixedUpdate() {
    if (activeState && !StateTransform::IsTransform()) activeState->DoFixedUpdate();
}

void StateManager::LateUpdate() {
    if (activeState && !StateTransform::IsTransform()) activeState->DoLateUpdate();
}

void StateManager::OnGUI() {
    if (activeState) activeState->DoGUI();
}

void StateManager::OnLevelWasLoaded(int level) {
    if (activeState) activeState->DoLevelWasLoaded(level);
}

void StateManager::DoLevelBefore(StateParamPtr objParam) {
    if (activeState) activeState->DoLevelBefore(preStateType, std::move(objParam));
}
void StateManager::DoStateUpdateLoad() {
    if (activeState) activeState->DoUpdateLoad();
}
void StateManager::DoLevelAfter() {
    if (activeState) activeState->DoLevelAfter();
}
void StateManager::DoStateStart() {
    if (activeState) activeState->DoStart(preStateType);
}

void StateManager::DoStateExit(StateDefine nextType) {
    // Going from MAIN_STATE to GAME_STATE, preStateType becomes MAIN_STATE and the current type
    // stays STATE_NONE until SetActiveState. activeState still points to the old state here, so
    // DoExit reaches that one.
    preStateType = m_curStateType;
    m_curStateType = StateDefine::STATE_NONE;
    if (activeState) activeState->DoExit(nextType);
}

void StateManager::Clear() {
    stateList.clear();
    activeState.reset();
    m_curStateType = preStateType = StateDefine::STATE_NONE;
    // The flag keeps the destructor, or a second Clear, from removing the same handle again.
    if (subscribed_) engine::SceneManager::sceneLoaded().Remove(sceneLoadedHandle_);
    subscribed_ = false;
}

void StateManager::ClearState() {
    activeState.reset();
    m_curStateType = preStateType = StateDefine::STATE_NONE;
}

// ---- effects -------------------------------------------------------------------------

void TransformEffect::NotifyInOver() { StateTransform::Instance().SetStep(TransformStep::StateExit); }
void TransformEffect::NotifyOutOver() { StateTransform::Instance().SetStep(TransformStep::StateStart); }

struct FadeInOutEffect::Fade {
    UITransitionsFade* ui = nullptr;
    bool asked = false;
};

FadeInOutEffect::FadeInOutEffect() : fade_(std::make_shared<Fade>()) {
    // The screen may open after this effect is gone, so the callback holds the shared record
    // weakly and gives up when it no longer locks.
    std::weak_ptr<Fade> weak = fade_;
    UIManager::Instance()->OpenUIAsync<UITransitionsFade>([weak](UITransitionsFade* ui) {
        auto f = weak.lock();
        if (!f) return;
        if (!ui) engine::Log::Error("");
        f->ui = ui;
    });
}

void FadeInOutEffect::DoInAction() {
    if (fade_->ui && UITransitionsFade::Instance() == fade_->ui) fade_->ui->ActionIn();
}
void FadeInOutEffect::DoInUpdate() {
    // The stored pointer is used only while it is still the live screen. A screen that has not
    // opened, or has been replaced or closed, counts as finished, so a change never waits on it.
    UITransitionsFade* ui = UITransitionsFade::Instance() == fade_->ui ? fade_->ui : nullptr;
    if (!ui || ui->IsOver()) NotifyInOver();
}
void FadeInOutEffect::DoOutAction() {
    if (fade_->ui && UITransitionsFade::Instance() == fade_->ui) fade_->ui->ActionOut();
}
void FadeInOutEffect::DoOutUpdate() {
    UITransitionsFade* ui = UITransitionsFade::Instance() == fade_->ui ? fade_->ui : nullptr;
    if (!ui || ui->IsOver()) NotifyOutOver();
}
void FadeInOutEffect::Destroy() {
    if (fade_->ui && UITransitionsFade::Instance() == fade_->ui) fade_->ui->Close();
    fade_->ui = nullptr;
}

// ---- StateTransform ------------------------------------------------------------------

void StateTransform::TransformState(StateDefine _state, StateParamPtr _param) {
    TransformState(_state, TransformType::Nothing, false, false, std::move(_param));
}

void StateTransform::TransformState(StateDefine _state, TransformType _type, bool _isWaitForActive, bool _force,
                                    StateParamPtr _param) {
    std::string scene = StateManager::Instance().GetSceneName(_state);
    // The two bools change places here: this overload takes wait before force, the member takes
    // force before wait. The compiler would not notice a swap. For an unregistered state the scene
    // name is empty, and the member then refuses the change.
    Instance().TransformState(_state, scene, std::move(_param), _type, _force, _isWaitForActive);
}

void StateTransform::TransformState(StateDefine _state, const std::string& _scene, StateParamPtr _param,
                                    TransformType _type, bool _force, bool _isWaitForActive) {
    engine::Log::Info(std::string("场景转换：state=") + StateName(_state) + " scene=" + _scene +
                      " type=" + std::to_string(static_cast<int>(_type)) + " force=" + (_force ? "True" : "False"));
    if (isTransform) {
        engine::Log::Warning("【警告】场景正在转换中重新插入 旧场景=" + nextSceneName + " 新场景=" + _scene);
        if (!_force) return;
    }
    if (!StateManager::Instance().IsHasState(_state)) {
        engine::Log::Error(std::string("state error = ") + StateName(_state));
        return;
    }
    step = TransformStep::SceneTransformStart;
    // Clearing every bit lets each one-time action run again, which is what makes a forced change
    // start over from the first step.
    action = 0;
    nextState = _state;
    isWaitForActive = _isWaitForActive;
    nextSceneName = _scene;
    next_param = std::move(_param);
    type = _type;
    gSceneWasLoaded = false;
    ++releaseSerial_;  // a release routine of an overtaken change no longer counts
    isTransform = true;
}

bool StateTransform::IsTargetScene(const std::string& sceneName) const {
    return isTransform && step == TransformStep::LoadResource && sceneName == nextSceneName;
}

void StateTransform::Update() {
    if (!isTransform) return;
    // Each bit in `action` marks work already done in this change, since a step can be visited for
    // many frames. After the load has begun the value is 1 + 2 + 4 = 7; asking for the asset
    // release makes it 1031, and its completion 3079.
    auto once = [this](int bit) {
        if (action & bit) return false;
        action |= bit;
        return true;
    };
    switch (step) {
        case TransformStep::SceneTransformStart:
            if (once(Action_SceneTransformStart)) {
                if (type == TransformType::Nothing) {
                    step = TransformStep::StateExit;
                } else {
                    effect = std::make_unique<FadeInOutEffect>();
                    effect->DoInAction();
                }
            }
            if (effect && step == TransformStep::SceneTransformStart) effect->DoInUpdate();
            break;
        case TransformStep::StateExit:
            if (once(Action_StateExit)) {
                // Exit comes before SetActiveState: it saves the current type as the previous one
                // and must still find the old state active. The new state is then active before
                // its scene loads, so the load calls and the scene-loaded notice go to it.
                StateManager::Instance().DoStateExit(nextState);
                AssetManager::Instance().DoExitScene();
            }
            StateManager::Instance().SetActiveState(nextState);
            step = TransformStep::LoadResource;
            break;
        case TransformStep::LoadResource: {
            if (once(Action_LoadResource)) {
                // Taken out before the call, so this object keeps no share in the parameter once
                // the state has been given it.
                StateParamPtr param = std::move(next_param);
                next_param.reset();
                StateManager::Instance().DoLevelBefore(std::move(param));
                StartLoadScene(nextSceneName, false);
            }
            StateManager::Instance().DoStateUpdateLoad();
            // DoUpdateLoad may itself have moved the step on, in which case the rest of this step
            // is skipped. Otherwise nothing below runs until CompleteLoadScene has set the flag.
            if (step != TransformStep::LoadResource || !gSceneWasLoaded) break;
            if (once(Action_UnLoadAsset)) {
                // If this change has serial 1 and a forced one raises it to 2, the routine still
                // carries 1 and leaves the newer change's bits alone.
                int serial = releaseSerial_;
                // The serial is a parameter, not a capture: the lambda object dies at the end of
                // this statement, while parameters are copied into the routine's own frame.
                // HasInstance is asked after the wait because Instance() would make a new object
                // after a runtime reset.
                RoutineRunner::Run([](int serial) -> engine::Routine {
                    engine::Resources::UnloadUnusedAssets();
                    co_await engine::NextFrame{};
                    if (StateTransform::HasInstance()) {
                        StateTransform& t = StateTransform::Instance();
                        if (t.releaseSerial_ == serial) t.action |= Action_UnLoadSuccess;
                    }
                    co_await engine::NextFrame{};
                }(serial));
            }
            if ((action & Action_UnLoadSuccess) && once(Action_OnLoad)) StateManager::Instance().DoLevelAfter();
            break;
        }
        case TransformStep::SceneTransformEnd:
            if (once(Action_SceneTransformEnd)) {
                // Without an effect there is nothing to poll, so the step moves on at once;
                // otherwise it lasts until DoOutUpdate reports the fade as over.
                if (type == TransformType::Nothing || !effect) step = TransformStep::StateStart;
                else effect->DoOutAction();
            }
            if (effect && step == TransformStep::SceneTransformEnd) effect->DoOutUpdate();
            break;
        case TransformStep::StateStart:
            if (once(Action_StateStart)) StateManager::Instance().DoStateStart();
            step = TransformStep::Over;
            break;
        case TransformStep::Over: Over(); break;
    }
}

bool StateTransform::CompleteLoadScene(int) {
    // Opens the second half of the LoadResource step, the asset release and DoLevelAfter; the step
    // itself does not change.
    gSceneWasLoaded = true;
    return true;
}

void StateTransform::StartLoadScene(const std::string& scene, bool) {
    gSceneWasLoaded = false;
    AssetManager::Instance().LoadSceneBundle(scene);
    async = engine::SceneManager::LoadSceneAsync(scene);
    // A held scene stays inactive until allowSceneActivation() releases it.
    if (async && isWaitForActive) async->SetAllowSceneActivation(false);
}

void StateTransform::allowSceneActivation() {
    if (async) async->SetAllowSceneActivation(true);
    isWaitForActive = false;
    // The old effect closes its screen before the new one asks for its own; the new effect is then
    // destroyed by Over().
    if (effect) effect->Destroy();
    effect = std::make_unique<FadeInOutEffect>();
    effect->DoOutAction();
}

void StateTransform::Over() {
    if (effect) effect->Destroy();
    effect.reset();
    isTransform = false;
}

}  // namespace KStore
