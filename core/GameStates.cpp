/*
 * Carries out the entry into the main menu, a match and the menu after a match. In each state
 * DoLevelBefore clears the flags and casts the parameter, DoLevelWasLoaded reports the scene to
 * StateTransform, and DoStart opens the UI. MainState then polls in DoUpdate until it can replace
 * the start-up screen with the menu. GameState instead covers the wait with a loading overlay and
 * reaches the match only through GameStateLinks.
 */
#include "core/GameStates.h"

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/MainLoading.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "screens/UIMatchMain.h"
#include "screens/UIStartLoading.h"
#include "tables/CSVTables.h"
#include "ui/UIManager.h"
#include "ui/UIScreenAdaptive.h"

ENGINE_REGISTER_COMPONENT(GameFactory);

namespace KStore {

namespace {

// The start-up screen the start-up object holds, while it is still the live one.
UIStartLoading* LiveStartLoading(UIStartLoading* held) {
    // The order matters: held is compared with the live instance before IsClose dereferences it,
    // so a pointer to a screen that is gone is not followed.
    return held && UIStartLoading::Instance() == held && !held->IsClose() ? held : nullptr;
}

void ResetUiViewport() {
    if (UICameraViewport* viewport = UICameraViewport::Instance()) viewport->ResetViewport();
}

template <typename P>
std::shared_ptr<P> ParamAs(const StateParamPtr& p) {
    // Gives null both for a missing parameter and for one of another type, which is why users of
    // param test it first.
    return std::dynamic_pointer_cast<P>(p);
}

}  // namespace

GameStateLinks& GameStateLinks::Get() {
    static GameStateLinks links;
    // The static initializer registers the hook once, on the first call. A runtime reset puts
    // every link back to its unconnected default, so they have to be connected again afterwards.
    static const bool once = (engine::Runtime::AddResetHook([] { links = GameStateLinks{}; }), true);
    (void)once;
    return links;
}

// ---- MainState -----------------------------------------------------------------------

void MainState::DoLevelBefore(StateDefine, StateParamPtr objParam) {
    AppManager* app = AppManager::Instance();
    UIStartLoading* start = app ? LiveStartLoading(app->startLoading) : nullptr;
    // Continues from the value the start-up screen already shows, so the bar does not jump back.
    if (start) progress = start->GetProgressValue();
    isSceneLoaded = false;
    matchMainLoaded = false;
    param = ParamAs<MainStateParam>(objParam);
}

void MainState::AdvanceBar() {
    AppManager* app = AppManager::Instance();
    UIStartLoading* start = app ? LiveStartLoading(app->startLoading) : nullptr;
    if (start && start->IsLogoFinish()) {
        // Each call adds a fiftieth of the bar: starting at 0.5 it takes about 25 calls to fill.
        // Nothing is added until the logo has finished.
        progress += 0.02f;
        start->SetTargetProGress(progress);
    }
}

void MainState::DoUpdateLoad() { AdvanceBar(); }

void MainState::DoLevelWasLoaded(int level) {
    StateTransform::Instance().CompleteLoadScene(level);
    isSceneLoaded = true;
    ResetUiViewport();
}

bool MainState::DoStart(StateDefine) {
    // The callback may run after a later DoLevelBefore has replaced param, so it holds its own
    // copy of the pointer.
    auto keep = param;
    UIManager::Instance()->OpenUIAsync<UIMatchMain>([this, keep](UIMatchMain* menu) {
        if (!menu) return;
        if (AppManager* app = AppManager::Instance()) app->matchMain = menu;
        matchMainLoaded = true;
        if (keep && keep->OnUIOpenComplete) keep->OnUIOpenComplete();
    });
    return true;
}

void MainState::DoUpdate(int) {
    AppManager* app = AppManager::Instance();
    UIStartLoading* start = app ? LiveStartLoading(app->startLoading) : nullptr;
    if (!start) return;
    // Scene, logo and bar must be done before the menu is considered; if only the menu is still
    // missing, the info text changes and the wait goes on.
    if (isSceneLoaded && start->IsLogoFinish() && progress >= 1.0f) {
        UIMatchMain* menu = UIMatchMain::Instance();
        if (matchMainLoaded && menu) {
            // The overlay key the boot took at creation is released by the chain's last
            // reply; a chain that stopped early never sends it, so it goes here, before
            // the start-up screen allows the overlay again over the menu.
            if (app->bootChainOpen) {
                app->bootChainOpen = false;
                if (MainLoading* loading = MainLoading::Instance()) loading->HideLoading("");
            }
            start->CloseUI();
            menu->SetActive(true);
            menu->RefreshButton();
            // With the pointer cleared, later updates return at the top, so the handover runs
            // once.
            app->startLoading = nullptr;
            isSceneLoaded = false;
            isEnterMain = true;
            return;
        }
        start->SetInfoText("正在进入游戏...");
    }
    AdvanceBar();
}

// ---- GameState -----------------------------------------------------------------------

GameState::ObjectSet GameState::ChooseObjectSet(int gameType, int pvpLevelId) {
    constexpr const char* kCommon = "UI/Prefab/GameModelCtrObj/CommonObj";
    constexpr const char* kFruits = "UI/Prefab/GameModelCtrObj/FruitsObj";
    // Only type 6 sets the pvp flag, and its set depends on the level row: model_type 2 gives the
    // fruits set with pvp true, while type 5 gives the same path with pvp false.
    switch (gameType) {
        case 5: return {kFruits, false};
        case 7: return {"UI/Prefab/GameModelCtrObj/ShoesObj", false};
        case 8: return {"UI/Prefab/GameModelCtrObj/LipstickObj", false};
        case 9: return {"UI/Prefab/GameModelCtrObj/WFoodObj", false};
        case 6: {
            // Level 0 skips the table, so it gets the common set without an error log.
            if (pvpLevelId == 0) return {kCommon, true};
            auto row = CSVPvp_level::GetPvp_level(pvpLevelId);
            if (!row) {
                engine::Log::Error("PVP 关卡 " + std::to_string(pvpLevelId) + " 不在表中，使用普通模型组");
                return {kCommon, true};
            }
            if (row->model_type() == 2) return {kFruits, true};
            if (row->model_type() != 1)
                engine::Log::Error("PVP 关卡 " + std::to_string(pvpLevelId) + " 的 model_type " +
                                   std::to_string(row->model_type()) + " 未知，使用普通模型组");
            return {kCommon, true};
        }
        default: return {kCommon, false};
    }
}

void GameState::DoLevelBefore(StateDefine, StateParamPtr objParam) {
    // The key "GameState" must match the HideLoading calls in DoStart and LoadObjectSet, which end
    // this overlay on failure and after loading.
    if (MainLoading* loading = MainLoading::Instance()) loading->ShowLoading("GameState", "", false);
    isSceneLoaded = false;
    param = ParamAs<GameStateParam>(objParam);
}

void GameState::DoLevelWasLoaded(int level) {
    StateTransform::Instance().CompleteLoadScene(level);
    isSceneLoaded = true;
    ResetUiViewport();
}

bool GameState::DoStart(StateDefine) {
    GameStateLinks& links = GameStateLinks::Get();
    // The object set is requested only once the HUD is open; if it fails to open, the overlay is
    // hidden here because LoadObjectSet will not run.
    links.openMatchHud([this](bool open) {
        if (open) {
            LoadObjectSet();
        } else if (MainLoading* loading = MainLoading::Instance()) {
            engine::Log::Error("对局界面打开失败");
            loading->HideLoading("GameState");
        }
    });
    return true;
}

void GameState::LoadObjectSet() {
    GameStateLinks& links = GameStateLinks::Get();
    links.resetToWarmUp();
    int gameType = links.matchGameType();
    int levelId = links.pvpLevelId();
    ObjectSet set = ChooseObjectSet(gameType, levelId);
    auto keep = param;
    // The callback captures copies and not this, so it does not depend on the state object or on a
    // later change of param.
    AssetManager::Instance().LoadAssetAsync<engine::SceneObject>(
        set.path, [keep, set](engine::SceneObject* tpl) {
            GameStateLinks& l = GameStateLinks::Get();
            // A failed load skips only takeObjectSet: the completion callback still runs and the
            // overlay is still hidden, so the player is not left behind it.
            if (!tpl) engine::Log::Error("模型组加载失败: " + set.path);
            else l.takeObjectSet(tpl);
            if (keep && keep->OnUIOpenComplete) keep->OnUIOpenComplete();
            if (MainLoading* loading = MainLoading::Instance()) loading->HideLoading("GameState");
            if (set.pvp) l.markPvpHudInit();
        });
}

// ---- GameOutState --------------------------------------------------------------------

void GameOutState::DoLevelBefore(StateDefine, StateParamPtr objParam) {
    isSceneLoaded = false;
    param = ParamAs<GameOutStateParam>(objParam);
}

void GameOutState::DoLevelWasLoaded(int level) {
    StateTransform::Instance().CompleteLoadScene(level);
    isSceneLoaded = true;
    ResetUiViewport();
}

bool GameOutState::DoStart(StateDefine) {
    // Both the parameter and its callback are optional; without them the state starts and opens
    // nothing.
    if (param && param->OpenUI) param->OpenUI();
    return true;
}

}  // namespace KStore
