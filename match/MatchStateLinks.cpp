/*
 * Connects the match to the running client: its service links get calls into the player record,
 * server messages, analytics, recorder and screens, and the state machine and app get links back
 * into the match. The lambdas look up their singletons when they are called, so installing needs
 * neither a match nor a HUD. The synced record ties them together: saving, reporting a pass and
 * leaving first push the match's changes to the player's record, so what follows works on current
 * values.
 */
#include "match/MatchStateLinks.h"

#include <memory>

#include "core/AppManager.h"
#include "core/GameStates.h"
#include "core/StateManager.h"
#include "engine/Log.h"
#include "match/GameModelCtr.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchMain.h"
#include "sdk/GameRecorderManager.h"
#include "sdk/OVSDKManager.h"
#include "ui/UIManager.h"

namespace {

// Every field the match record shares with the player's record, as (match, last synced, player).
template <typename F>
void EachSharedField(MatchPlayerRecord& m, MatchPlayerRecord& last, PlayeData& p, F&& f) {
    // The three references on a line must name the same field, because the callback may write to
    // any of them. A field that has no line here is never synced in either direction.
    f(m.VibrationIsOn, last.VibrationIsOn, p.VibrationIsOn);
    f(m.SoundIsOn, last.SoundIsOn, p.SoundIsOn);
    f(m.HaveBaoZhuProp, last.HaveBaoZhuProp, p.HaveBaoZhuProp);
    f(m.autoFlyInTipNum, last.autoFlyInTipNum, p.autoFlyInTipNum);
    f(m.CompleteTheNoviceGuide, last.CompleteTheNoviceGuide, p.CompleteTheNoviceGuide);
    f(m.usePropNoviceGuide, last.usePropNoviceGuide, p.usePropNoviceGuide);
    f(m.No_ad_pass_num, last.No_ad_pass_num, p.No_ad_pass_num);
    f(m.PassCountCommon, last.PassCountCommon, p.PassCountCommon);
    f(m.TodayPlayCountCommon, last.TodayPlayCountCommon, p.TodayPlayCountCommon);
    f(m.TodayPlayCountTopic, last.TodayPlayCountTopic, p.TodayPlayCountTopic);
    f(m.fruitsModePassCount, last.fruitsModePassCount, p.fruitsModePassCount);
    f(m.shoesModePassCount, last.shoesModePassCount, p.shoesModePassCount);
    f(m.lipstickModePassCount, last.lipstickModePassCount, p.lipstickModePassCount);
    f(m.WFoodModePassCount, last.WFoodModePassCount, p.WFoodModePassCount);
    f(m.wx_canShareInGameCount, last.wx_canShareInGameCount, p.wx_canShareInGameCount);
    f(m.wx_canShareInGameCount2, last.wx_canShareInGameCount2, p.wx_canShareInGameCount2);
    f(m.wx_canShareInGameCount3, last.wx_canShareInGameCount3, p.wx_canShareInGameCount3);
    f(m.wx_canShareInGameCount4, last.wx_canShareInGameCount4, p.wx_canShareInGameCount4);
}

// A field the match changed since the last sync goes to the player's record; any other field
// takes the player's value (a server reply or the daily reset may have changed it meanwhile).
struct SyncedRecord {
    // The values both sides agreed on at the end of the previous sync; comparing against them
    // tells who changed a field. With last 3, match 2 and player 5, the match has changed it and
    // the player gets 2; with last 3, match 3 and player 5, the match takes 5. When both changed,
    // the match wins.
    MatchPlayerRecord last;
    bool lastMusic = true;
    void Sync(MatchServices& s) {
        PlayeData& p = PlayeData::Instance();
        const bool vibrationBefore = p.VibrationIsOn;
        EachSharedField(s.record, last, p, [](auto& match, auto& synced, auto& player) {
            if (match != synced) player = match;
            else match = player;
            // In both branches match now holds the agreed value. Without this step a single change
            // by the match would count as new on every later sync and keep overwriting what the
            // player's record receives.
            synced = match;
        });
        // The vibration switch also switches the vibration service.
        if (p.VibrationIsOn != vibrationBefore) p.SetVibrationIsOn(p.VibrationIsOn);
        // The music switch goes through its setter, which starts or stops the music.
        if (s.MusicIsOn == lastMusic) s.MusicIsOn = p.MusicIsOn;
        else if (s.MusicIsOn != p.MusicIsOn) p.SetMusicIsOn(s.MusicIsOn);
        // Taken after both branches, so one switch reaches the setter once: with last true, match
        // false and player true the setter gets false, and the next sync finds no change and reads
        // the player's value again.
        lastMusic = s.MusicIsOn;
    }
};

// The analytics builder of a count the match reports.
void SendMatchAnalytics(const std::string& eventName, int n) {
    // The name picks the builder by comparison with the event constants; an unknown name is logged
    // and nothing is sent.
    OVSDKManager& ov = OVSDKManager::Instance();
    if (eventName == OVSDKManager::No_ad_pass) ov.SendV3_No_ad_pass(n);
    else if (eventName == OVSDKManager::Hell_condition) ov.SendV3_Hell_condition(n);
    else if (eventName == OVSDKManager::TimeFree_condition) ov.SendV3_TimeFree_condition(n);
    else if (eventName == OVSDKManager::Fruit_condition) ov.SendV3_Fruit_condition(n);
    else if (eventName == OVSDKManager::Shoes_condition) ov.SendV3_Shoes_condition(n);
    else if (eventName == OVSDKManager::Rough_condition) ov.SendV3_Rough_condition(n);
    else if (eventName == OVSDKManager::WFood_condition) ov.SendV3_WFood_condition(n);
    else engine::Log::Error("sendAnalytics: no builder for the event " + eventName);
}

void InstallServices() {
    MatchServices& s = MatchServices::Instance();
    // Shared ownership keeps one baseline alive for as long as the link exists, and copies of the
    // function use the same one.
    auto synced = std::make_shared<SyncedRecord>();
    // Seeding from the match's current values makes the first sync see no match changes, so the
    // player's record wins: a count of 0 here and 12 there becomes 12.
    synced->last = s.record;
    synced->lastMusic = s.MusicIsOn;
    s.syncRecord = [synced] { synced->Sync(MatchServices::Instance()); };
    s.savePlayerData = [](const std::string& key, const std::string& value) {
        // Must come before the save, so that the player's record already holds what the match
        // changed.
        MatchServices::Instance().syncRecord();
        PlayerSystem::Instance().Save(key, value);
    };
    s.refreshPlayerInfo = [] { PlayerSystem::Instance().SendMessage_PlayerInfo(nullptr, false); };
    s.sendGamePass = [](bool isWin, int useTimeMs, int score) {
        MatchServices::Instance().syncRecord();
        GameSystem::Instance().SendMessage_GamePass(isWin, useTimeMs, score, nullptr);
    };
    s.sendAnalytics = SendMatchAnalytics;
    s.recorderStart = [] { GameRecorderManager::Instance().Start(); };
    s.recorderStop = [](int beginMs, int endMs) {
        GameRecorderManager::Instance().Stop({GameRecorderSDK::TimeRange(beginMs, endMs)},
                                             [](int errorCode, const std::string&) {
                                                 if (errorCode == 0) engine::Log::Info("录制成功");
                                             });
    };
    s.setSetting = [](const std::string& setting, bool on) {
        PlayeData& p = PlayeData::Instance();
        if (setting == "SoundIsOn") p.SetSoundIsOn(on);
        else if (setting == "MusicIsOn") p.SetMusicIsOn(on);
        else if (setting == "VibrationIsOn") p.SetVibrationIsOn(on);
        else engine::Log::Error("未知的设置: " + setting);
        // Runs after the setter, so the match's unchanged copy picks up the new value at once
        // instead of at its next sync.
        MatchServices::Instance().syncRecord();
    };
    // Leaving goes through the after-match state, which opens the menu screen in the menu scene:
    // its first step runs there before the screen opens, its last once the screen is open.
    s.leaveMatch = [](const std::string& menuScreen, MatchServices::LeaveSteps steps) {
        MatchServices::Instance().syncRecord();
        auto param = std::make_shared<KStore::GameOutStateParam>();
        // Captured by value, since this runs during the later state change, when the caller's
        // arguments may be gone.
        param->OpenUI = [menuScreen, steps] {
            if (steps.inMenu) steps.inMenu();
            // A null screen means the opening failed; the caller's last step is then skipped.
            auto opened = [after = steps.opened](UIBase* screen) {
                if (!screen) {
                    engine::Log::Warning("离开对局：菜单界面没有打开");
                    return;
                }
                if (after) after();
            };
            // The main menu is opened separately because the app's pointer to it must be set and
            // the screen activated before the last step runs.
            if (menuScreen != "UIMatchMain") {
                // A name no screen answers to is said by the open link itself.
                if (!ScreenOpeners::Open(menuScreen, opened)) MatchServices::Instance().openUI(menuScreen);
                return;
            }
            if (UIManager* ui = UIManager::Instance())
                ui->OpenUIAsync<UIMatchMain>([opened](UIMatchMain* menu) {
                    if (menu) {
                        if (AppManager* app = AppManager::Instance()) app->matchMain = menu;
                        menu->SetActive(true);
                    }
                    opened(menu);
                });
        };
        KStore::StateTransform::TransformState(KStore::StateDefine::GAMEOUT_STATE, param);
    };
}

}  // namespace

void MatchStateLinks::Install() {
    InstallServices();
    auto& links = KStore::GameStateLinks::Get();
    // Reports true only when the HUD was created; a null screen gives false.
    links.openMatchHud = [](std::function<void(bool)> done) {
        UIManager::Instance()->OpenUIAsync<UIMatchGame>([done](UIMatchGame* ui) {
            if (done) done(ui != nullptr);
        });
    };
    links.matchGameType = [] { return static_cast<int>(MatchGameController::gameType); };
    // Does nothing when there is no controller or it has no level manager yet.
    links.resetToWarmUp = [] {
        MatchGameController* game = MatchGameController::Instance();
        if (game && game->lman) game->lman->SetLevel(0);
    };
    // A null set and a set without the component end the same way: an error is logged and the
    // controller keeps its present objects.
    links.takeObjectSet = [](engine::SceneObject* set) {
        MatchGameController* game = MatchGameController::Instance();
        auto* models = set ? set->GetComponent<GameModelCtr>() : nullptr;
        if (!game || !models) {
            engine::Log::Error("模型组没有 GameModelCtr 或没有对局控制器");
            return;
        }
        game->objects = models->objects;
    };
    // Read at each call, so a duel level chosen after installation is seen.
    links.pvpLevelId = [] { return MatchServices::Instance().pvpLevelExcelId; };
    // Focus changes are dropped while no match HUD exists.
    AppManager::Links::Get().matchFocusChanged = [](bool focus, int nowSeconds) {
        if (UIMatchGame* hud = UIMatchGame::Instance()) hud->OnApplicationFocusChanged(focus, nowSeconds);
    };
}
