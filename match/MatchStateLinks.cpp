#include "match/MatchStateLinks.h"

#include "core/AppManager.h"
#include "core/GameStates.h"
#include "engine/Log.h"
#include "match/GameModelCtr.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/UIMatchGame.h"
#include "ui/UIManager.h"

void MatchStateLinks::Install() {
    auto& links = KStore::GameStateLinks::Get();
    links.openMatchHud = [](std::function<void(bool)> done) {
        UIManager::Instance()->OpenUIAsync<UIMatchGame>([done](UIMatchGame* ui) {
            if (done) done(ui != nullptr);
        });
    };
    links.matchGameType = [] { return static_cast<int>(MatchGameController::gameType); };
    links.resetToWarmUp = [] {
        MatchGameController* game = MatchGameController::Instance();
        if (game && game->lman) game->lman->SetLevel(0);
    };
    links.takeObjectSet = [](engine::SceneObject* set) {
        MatchGameController* game = MatchGameController::Instance();
        auto* models = set ? set->GetComponent<GameModelCtr>() : nullptr;
        if (!game || !models) {
            engine::Log::Error("模型组没有 GameModelCtr 或没有对局控制器");
            return;
        }
        game->objects = models->objects;
    };
    links.pvpLevelId = [] { return MatchServices::Instance().pvpLevelExcelId; };
    AppManager::Links::Get().matchFocusChanged = [](bool focus, int nowSeconds) {
        if (UIMatchGame* hud = UIMatchGame::Instance()) hud->OnApplicationFocusChanged(focus, nowSeconds);
    };
}
