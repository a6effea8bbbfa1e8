/*
 * Takes a single-player match from a chosen mode to a running level. EnterGame records the mode
 * and hands a set-up to the state change, which calls it back once the UI is open. The set-ups
 * share one core order: sync the record, initialise the stage and the properties, set the clock,
 * start the level, reset the per-match flags, preload the result screens and close the menus. They
 * differ in the HUD parts they change, the plays they count and the analytics they send. Without a
 * match controller a set-up logs an error and does nothing.
 */
#include "screens/MatchSetUps.h"

#include <memory>

#include "core/AppManager.h"
#include "core/RoutineRunner.h"
#include "core/StateManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/PropGuides.h"
#include "match/UIMatchGame.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "screens/ScreenUtil.h"
#include "sdk/OVSDKManager.h"
#include "tables/CSVTables.h"
#include "ui/UIManager.h"

namespace MatchSetUps {

// The number 8 has no mode and gives none, like any other unlisted number, so callers must test
// the result.
std::optional<GameType> GameTypeOf(int playType) {
    switch (playType) {
        case 1: return GameType::Main;
        case 2: return GameType::TodayTopic;
        case 3: return GameType::UnlimitedTime;
        case 4: return GameType::FruitsMode;
        case 5: return GameType::HellMode;
        case 6: return GameType::ShoesMode;
        case 7: return GameType::LipstickMode;
        case 9: return GameType::WFoodMode;
        default: return std::nullopt;
    }
}

// Searches GameTypeOf instead of keeping a second table, so the two directions cannot disagree.
// For HellMode the numbers 1 to 4 fail and 5 is returned. A play type added to GameTypeOf has to
// be added to this list as well.
std::optional<int> PlayTypeOf(GameType mode) {
    for (int t : {1, 2, 3, 4, 5, 6, 7, 9})
        if (GameTypeOf(t) == mode) return t;
    return std::nullopt;
}

// Unlike PlayTypeOf this always gives a number: Main comes out as 4 here but as 1 there, so it
// suits only the object modes.
int OtherModePlayType(GameType mode) {
    switch (mode) {
        case GameType::ShoesMode: return 6;
        case GameType::LipstickMode: return 7;
        case GameType::WFoodMode: return 9;
        default: return 4;
    }
}

bool HasBattleId(const std::optional<std::string>& battleId) { return battleId && !battleId->empty(); }

void EnterGame(GameType mode, std::function<void()> setUp) {
    ScreenUtil::Music(1);
    // Set before the state change, so code that runs during the change already sees the new mode.
    MatchGameController::gameType = mode;
    auto param = std::make_shared<KStore::GameStateParam>();
    param->OnUIOpenComplete = std::move(setUp);
    KStore::StateTransform::TransformState(KStore::StateDefine::GAME_STATE, param);
}

namespace {
MatchGameController* Game() {
    MatchGameController* game = MatchGameController::Instance();
    if (!game) engine::Log::Error("没有对局控制器 Controller");
    return game;
}
// Dereferences the service's hud without a test, so it may be used only once the match HUD has
// been registered there.
MatchHud& Hud() { return *MatchServices::Instance().hud; }
// Does nothing when there is no UI manager or the screen is not open, so a set-up can name every
// menu it might have been started from.
void CloseIfOpen(EUIType type) {
    if (UIManager* ui = UIManager::Instance(); ui && ui->IsHasUI(type)) ui->CloseUI(type);
}
}  // namespace

// The clock from 0, the level started, the per-match flags reset, the result screens
// preloaded and the main menu closed.
void StartFromZero(MatchGameController& game) {
    game.currentTime = 0;
    game.StartLevel();
    ResetMatchFlags(game);
    PreloadResultScreens();
    CloseIfOpen(EUIType::UIMatchMain);
}

// Uses up the stored item for this match: a value of 1 sets the match flag, and the stored value
// is zeroed and saved so that the next match does not get it again. The record is synced last,
// after both have changed.
void TakeFirecracker(MatchGameController& game) {
    PlayeData& p = PlayeData::Instance();
    if (p.HaveBaoZhuProp == 1) {
        game.haveBaoZhuProp = true;
        p.HaveBaoZhuProp = 0;
        PlayerSystem::Instance().Save("HaveBaoZhuProp", "0");
    } else {
        // Written out because the controller may still hold true from an earlier match.
        game.haveBaoZhuProp = false;
    }
    MatchServices::Instance().syncRecord();
}

// The set-ups call this after StartLevel, so a level begins without the combo, revive or removal
// count of the match before.
void ResetMatchFlags(MatchGameController& game) {
    game.kaishibianxiao = false;
    game.resurrectionUsed = false;
    game.currentCancellationNum = 0;
    game.LianJiShow(0);
    game.caroming = false;
}

void PreloadResultScreens() {
    if (UIManager* ui = UIManager::Instance()) {
        ui->PreloadUIBundle(EUIType::UIMatchFailure);
        ui->PreloadUIBundle(EUIType::UIMatchVictory);
    }
}

// The switch picks the counter and its save key together, so a count cannot be saved under another
// mode's key. Other modes return before the pointer is used. A count of 4 becomes 5 and is saved
// as "5".
void CountModePlay(GameType mode) {
    PlayeData& p = PlayeData::Instance();
    int* count = nullptr;
    const char* key = nullptr;
    switch (mode) {
        case GameType::FruitsMode: count = &p.fruitsModePlayCount, key = PlayerSystem::FruitsModePlayCount_Name; break;
        case GameType::ShoesMode: count = &p.shoesModePlayCount, key = PlayerSystem::ShoesModePlayCount_Name; break;
        case GameType::LipstickMode:
            count = &p.lipstickModePlayCount, key = PlayerSystem::LipstickModePlayCount_Name;
            break;
        case GameType::WFoodMode: count = &p.WFoodModePlayCount, key = PlayerSystem::WFoodModePlayCount_Name; break;
        default: return;
    }
    ++*count;
    PlayerSystem::Instance().Save(key, std::to_string(*count));
}

// Other modes send nothing. `n` is passed on as the event's value; SetUpB sends 0 on entering.
void SendModeCondition(GameType mode, int n) {
    const char* event = nullptr;
    switch (mode) {
        case GameType::FruitsMode: event = "Fruit_condition"; break;
        case GameType::ShoesMode: event = "Shoes_condition"; break;
        case GameType::LipstickMode: event = "Rough_condition"; break;
        case GameType::WFoodMode: event = "WFood_condition"; break;
        default: return;
    }
    MatchServices::Instance().sendAnalytics(event, n);
}

void HellHud() {
    Hud().RefreshLevel(1);
    if (UIMatchGame* hud = UIMatchGame::Instance()) {
        ScreenUtil::Show(hud->hellMode.get(), true);
        // Hides the parent of level1 rather than level1 itself, so everything under that parent
        // disappears with it.
        if (hud->level1 && hud->level1->sceneObject()->transform()->parent())
            hud->level1->sceneObject()->transform()->parent()->sceneObject()->SetActive(false);
    }
}

// The clock, level start and flag reset are written out here instead of calling StartFromZero,
// because the beginner's guide is started between them and the preloading. Only play type 2 is
// counted, as a topic play of the day.
void SetUpA(int playType) {
    MatchGameController* game = Game();
    if (!game) return;
    MatchServices::Instance().syncRecord();
    game->StageInitialization();
    Hud().RefreshLevel(1);
    game->InitializeProperties();
    TakeFirecracker(*game);
    game->currentTime = 0;
    game->StartLevel();
    ResetMatchFlags(*game);
    // A new player's first match: the finger shows how an object goes into the door.
    if (!PlayeData::Instance().CompleteTheNoviceGuide && !Hud().SeenTouch() && !SkinSystem::hasSkin20001)
        KStore::RoutineRunner::Run(NoviceGuide());
    PreloadResultScreens();
    CloseIfOpen(EUIType::UIMatchMain);
    CloseIfOpen(EUIType::UIMatchPlay);
    if (playType == 2) ++PlayeData::Instance().TodayPlayCountTopic;
}

// The event and the play count act on the object modes only, so another mode would be set up
// without either. The firecracker is taken before InitializeProperties here, whereas SetUpA takes
// it afterwards.
void SetUpB(GameType mode) {
    MatchGameController* game = Game();
    if (!game) return;
    MatchServices::Instance().syncRecord();
    SendModeCondition(mode, 0);
    game->StageInitialization();
    TakeFirecracker(*game);
    CountModePlay(mode);
    Hud().RefreshLevel(1);
    game->InitializeProperties();
    StartFromZero(*game);
    CloseIfOpen(EUIType::UIMatchPlay);
}

// Counts and saves the day's hell play before the level starts. TakeFirecracker is not called, so
// a stored firecracker is not used up by this mode.
void SetUpHell() {
    MatchGameController* game = Game();
    if (!game) return;
    MatchServices::Instance().syncRecord();
    game->StageInitialization();
    PlayeData& p = PlayeData::Instance();
    ++p.TodayPlayCountHellMode;
    PlayerSystem::Instance().Save("TodayPlayCountHellMode", std::to_string(p.TodayPlayCountHellMode));
    MatchServices::Instance().sendAnalytics("Hell_condition", 0);
    HellHud();
    game->InitializeProperties();
    if (UIMatchGame* hud = UIMatchGame::Instance(); hud && hud->goldCoinsNum) {
        // The counter's parent is switched off, which takes the whole gold display away and not
        // just the number.
        if (auto* parent = hud->goldCoinsNum->sceneObject()->transform()->parent())
            parent->sceneObject()->SetActive(false);
    }
    StartFromZero(*game);
    CloseIfOpen(EUIType::UIMatchHellModePlay);
    CloseIfOpen(EUIType::UIMatchMoreMode);
}

void SetUpUnlimitedTime() {
    MatchGameController* game = Game();
    if (!game) return;
    MatchServices::Instance().syncRecord();
    game->StageInitialization();
    Hud().RefreshUpUIByUnlimitedTime();
    game->InitializeProperties();
    TakeFirecracker(*game);
    // The clock starts from the game_time of configuration row 1 instead of 0. If that row is
    // missing, currentTime keeps the value it had. It has to be set before StartLevel.
    if (auto config = CSVGame_config::GetGame_config(1)) game->currentTime = config->game_time();
    game->StartLevel();
    ResetMatchFlags(*game);
    PreloadResultScreens();
    CloseIfOpen(EUIType::UIMatchMain);
    CloseIfOpen(EUIType::UIMatchPlay);
    CloseIfOpen(EUIType::UIMatchMoreMode);
}

void EnterUnlimitedTimeGame() {
    PlayerSystem::Instance().Save(PlayerSystem::UnlimitedTimePlayCount_Name, "0");
    ScreenUtil::Sound(3);
    // EnterGame sets only the match controller's mode, so the application-wide one is set here.
    AppManager::curGameType = GameType::UnlimitedTime;
    MatchServices::Instance().sendAnalytics("TimeFree_condition", 0);
    EnterGame(GameType::UnlimitedTime, [] { SetUpUnlimitedTime(); });
}

}  // namespace MatchSetUps
