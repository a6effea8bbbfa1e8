#include "match/MatchServices.h"

#include "core/AudioCtr.h"
#include "core/VibrateManager.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "player/SaveGameController.h"
#include "sdk/SDKManager.h"
#include "ui/UIManager.h"

MatchServices::MatchServices() {
    playSoundEffect = [](int id) {
        if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(id);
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
    openGetProp = [](int propType) {
        if (UIManager* ui = UIManager::Instance())
            ui->OpenUIAsync<UIMatchGetProp>([propType](UIMatchGetProp* popup) {
                if (popup) popup->RefreshInterface(propType);
            });
    };
    showRewardVideo = [](std::function<void()> reward) {
        SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::ResurrectionAdv, std::move(reward), false);
    };
    leaveMatch = [this](const std::string& menuScreen) { openUI(menuScreen); };
    saveGameNow = [] { SaveGameController::Instance().SaveGame(true); };
    // The firecracker mode, the flashes and the glow's end run on the live controller.
    triggerBaoZhu = [] {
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

void MatchHud::OpenGift(int kind) {
    giftsOpened.push_back(kind);
    if (UIManager* ui = UIManager::Instance())
        ui->OpenUIAsync<UIMatchGift>([kind](UIMatchGift* popup) {
            if (popup) popup->Refresh(kind);
        });
}

void MatchHud::ClickPropButton(int grant) {
    MatchGameController* g = MatchGameController::Instance();
    if (!g) return;
    switch (grant) {
        case 1: g->FrozenPropClick(); break;
        case 2: g->JumpPropClick(); break;
        case 3: g->AutoFlyInPropClick(); break;
        case 4: g->GlowPropClick(); break;
        case 5: g->HenshinPropClick(); break;
        default: break;
    }
}
