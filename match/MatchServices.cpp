/*
 * Connects the match to the rest of the game through replaceable function links, so match code
 * calls a link instead of the sound, SDK, dialog or save classes themselves. The constructor fills
 * the links that can be served directly; others, such as openUI, are filled elsewhere, and
 * UnconnectedLinks collects those still empty. Singletons are looked up when a link is called, not
 * when it is set, so the links can be built before those objects exist. The HUD part opens the
 * gift popup, hands prop grants to the live controller and reports calls that nobody answers.
 */
#include "match/MatchServices.h"

#include "core/AudioCtr.h"
#include "core/MainLoading.h"
#include "core/VibrateManager.h"
#include "engine/Log.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "match/UIMatchGame.h"
#include "player/SaveGameController.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "ui/UIManager.h"

namespace {
void SetRewardVideoFields(int type, const std::string& explain) {
    OVSDKManager::Instance().Reward_video_type = type;
    OVSDKManager::Instance().Reward_video_explain = explain;
}
}  // namespace

MatchServices::MatchServices() {
    // Without an audio controller the call does nothing, so a match can run silently.
    playSoundEffect = [](int id) {
        if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(id);
    };
    playBackgroundMusic = [](int track) {
        if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetBgMusic(track);
    };
    vibrate = [](int ms) {
        VibrateManager::VibrateTimes = ms;
        VibrateManager::Vibrate();
    };
    playSoundEffectLoop = [](int id) {
        if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffectLoop(id);
    };
    stopSoundEffectLoop = [] {
        if (AudioCtr* audio = AudioCtr::Instance()) audio->StopSoundEffecctLoop();
    };
    // The popup arrives later, or as null if it could not be opened. The type is therefore copied
    // into the callback, which outlives this call.
    openGetProp = [](int propType) {
        if (UIManager* ui = UIManager::Instance())
            ui->OpenUIAsync<UIMatchGetProp>([propType](UIMatchGetProp* popup) {
                if (popup) popup->RefreshInterface(propType);
            });
    };
    showRewardVideo = [](std::function<void()> reward) {
        SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::ResurrectionAdv, std::move(reward), false);
    };
    setRewardVideo = SetRewardVideoFields;
    // The fields are set before the event goes out, so they already describe this tap when it is
    // sent.
    tapRewardVideo = [](int type, const std::string& explain) {
        SetRewardVideoFields(type, explain);
        OVSDKManager::Instance().SendV3_Tap_reward_video();
    };
    shareMessage = [](std::function<void(bool)> done, float successTime) {
        SDKManager::Instance().CurrentVeskSDK().ShareMessage("", "", "", "", std::move(done), successTime);
    };
    showDialog = [](const std::string& title, const std::string& text, const std::string& left,
                    const std::string& right, std::function<void()> onLeft, std::function<void()> onRight) {
        // If the overlay is absent, neither onLeft nor onRight is called. Callers must not depend
        // on getting an answer.
        MainLoading* loading = MainLoading::Instance();
        if (!loading) {
            engine::Log::Error("no loading overlay for the dialog: " + title);
            return;
        }
        // The mask goes up together with the box; hideDialog takes both down, so the two links
        // belong together.
        loading->ShowMask();
        loading->ShowDialogBox(title, text, left, right, std::move(onLeft), std::move(onRight));
    };
    hideDialog = [] {
        if (MainLoading* loading = MainLoading::Instance()) {
            loading->HideMask();
            loading->HideDialogBox();
        }
    };
    // Without the state change the screen is asked for at once; `opened` follows the ask.
    leaveMatch = [this](const std::string& menuScreen, LeaveSteps steps) {
        if (steps.inMenu) steps.inMenu();
        // The opened step runs only if the screen was really opened; inMenu has run by then either
        // way.
        if (openUI(menuScreen) && steps.opened) steps.opened();
    };
    saveGameNow = [] { SaveGameController::Instance().SaveGame(true); };
    // The firecracker mode, the flashes and the glow's end run on the live controller.
    triggerBaoZhu = [] {
        // Outside a match there is no controller and the call is ignored.
        if (auto* g = MatchGameController::Instance()) g->TriggerBaoZhu();
    };
    flashShow = [](int count) {
        if (auto* g = MatchGameController::Instance()) g->StartRoutine(g->FlashShow(count));
    };
    modelRestore = [] {
        if (auto* g = MatchGameController::Instance()) g->ModelRestore();
    };
    recoveryTexture = [] {
        if (auto* g = MatchGameController::Instance()) g->RecoveryTexture();
    };
}

void MatchServices::OpenResult(const std::string& screen) {
    // If the result screen fails to open, the player is taken to the main menu instead of being
    // left in a finished match. The empty steps mean nothing runs on the way.
    if (openUI(screen)) return;
    engine::Log::Warning("结果界面 " + screen + " 打不开，返回主菜单");
    leaveMatch("UIMatchMain", {});
}

void MatchServices::UnconnectedLinks(std::vector<std::string>& out) const {
    // The list is kept by hand: a link added to the class must be added here too, or its absence
    // goes unreported.
    links::CollectUnconnected(out, syncRecord, playSoundEffect, playBackgroundMusic, vibrate, savePlayerData,
                              refreshPlayerInfo, sendGamePass, sendAnalytics, requestRankList, requestTeamPass, openUI,
                              hasSkin20001, sendSkinNew, sendPlayerEdit, recorderStart, recorderStop, fetchUsePropNoviceGuide,
                              checkForceGuide, checkIsNewPlayer, triggerBaoZhu, flashShow, modelRestore, recoveryTexture, pvpUpdate,
                              pvpCharge, pvpUpLianji, sendFightExit, pvpGaveUp, openGetProp, fetchAutoFlyInTipNum,
                              playSoundEffectLoop, stopSoundEffectLoop, pvpEliminationNumIn10s,
                              pvpSendUpdateAndAction, pvpCaughtPropNotice, pvpSetOpponentScore, pvpOpponentPace,
                              pvpRefreshProgress, pvpOpponentOffline, pvpIncomingProp, pvpLastUpTimes, pvpOpenResult,
                              pvpShowChargedPropIcons,
                              showRewardVideo, tapRewardVideo,
                              setRewardVideo, leaveMatch, requestTopicCampMain, saveGameNow, setSetting, shareMessage,
                              showDialog, hideDialog);
    // The HUD's hook the duel fills, beside the match's own links.
    links::CollectUnconnected(out, UIMatchGame::hideOpponentExpression);
}

void MatchHud::Unanswered(const char* name) const {
    // The set accepts each name once, so a call repeated every frame is reported a single time per
    // HUD object.
    if (unanswered_.insert(name).second) links::ReportUnconnected(std::string("MatchHud.") + name, "called");
}

void MatchHud::OpenGift(int kind) {
    Unanswered("OpenGift");
    OpenGiftPopup(kind);
}

void MatchHud::OpenGiftPopup(int kind) {
    // The kind is recorded before the popup is asked for, so it is listed even when there is no UI
    // manager.
    giftsOpened.push_back(kind);
    if (UIManager* ui = UIManager::Instance())
        ui->OpenUIAsync<UIMatchGift>([kind](UIMatchGift* popup) {
            if (popup) popup->Refresh(kind);
        });
}

void MatchHud::UseProp(int grant) {
    MatchGameController* g = MatchGameController::Instance();
    if (!g) return;
    // Grants 1 to 5 go through the same click methods as the player's own use; other values are
    // ignored.
    switch (grant) {
        case 1: g->FrozenPropClick(); break;
        case 2: g->JumpPropClick(); break;
        case 3: g->AutoFlyInPropClick(); break;
        case 4: g->GlowPropClick(); break;
        case 5: g->HenshinPropClick(); break;
        default: break;
    }
}
