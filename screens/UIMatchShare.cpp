/*
 * Shows a popup that either offers to share a finished match or asks whether to leave a running
 * one for a friend's room. OpenInvite turns the share form into the invitation: it holds the
 * match, and SetOtherThings swaps the buttons and keeps the room number. Confirming settles the
 * match by its mode, passes through OpenUIMoreMode to the out-of-game state and ends in
 * forceEnterPVP, which reads the kept room number. The close button releases the hold instead, so
 * hold and release have to name the same "invite" reason.
 */
#include "screens/UIMatchShare.h"

#include "core/AudioCtr.h"
#include "core/StateManager.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "pvp/PVPSystem.h"
#include "pvp/PvpScreenKit.h"
#include "pvp/UIMatchPVPPlay.h"
#include "screens/ScreenOpeners.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

namespace {
using PvpScreenKit::Click;
using PvpScreenKit::Show;
bool Open(EUIType t) {
    UIManager* ui = UIManager::Instance();
    return ui && ui->IsHasUI(t);
}
}  // namespace

UIMatchShare::UIMatchShare() {
    type = EUIType::UIMatchShare;
    asset_name = "UI_MatchShare";
}

// With no victory or failure screen open, isWin keeps the value it had, and the header's false
// picks the losing text. It has to be settled before RefreshTexts, which chooses between winID and
// loseID by it.
void UIMatchShare::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        CloseBtn = b->Widget<engine::Button>("CloseBtn");
        shareBtn = b->Widget<engine::Button>("shareBtn");
        confireBtn = b->Widget<engine::Button>("confireBtn");
        Title = b->Widget<engine::Text>("Title");
        Info = b->Widget<engine::Text>("Info");
        btnInfo = b->Widget<engine::Text>("btnInfo");
    }
    // The result shown decides the text, the PVP result screens included.
    if (Open(EUIType::UIMatchVictory) || Open(EUIType::UIMatchPVPVictory)) isWin = true;
    else if (Open(EUIType::UIMatchFailure) || Open(EUIType::UIMatchPVPFailure)) isWin = false;
    curPlatform = platform::messenger;
    RefreshTexts();
}

// Writes the share wording whichever form is showing, so a call after SetOtherThings would put it
// back over the invitation's title and question.
void UIMatchShare::RefreshTexts() {
    if (Title) Title->SetText(LanguageManager::GetTextById(shareTitleID));
    if (Info) Info->SetText(LanguageManager::GetTextById(isWin ? winID : loseID));
    if (btnInfo) btnInfo->SetText(LanguageManager::GetTextById(shareBtnID));
}

void UIMatchShare::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CloseBtnClick(); });
    if (shareBtn) ListenWidgetEvent(shareBtn->onClick, [this] { ShareBtnClick(); });
    if (confireBtn) ListenWidgetEvent(confireBtn->onClick, [this] { PVPInviteConfireBtnClick(); });
}

void UIMatchShare::OpenInvite(int64_t room) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->OpenUIAsync<UIMatchShare>([room](UIMatchShare* s) {
        if (!s) return;
        // The hold is placed only once the popup exists, so a failed opening does not leave the
        // match paused with no button to resume it. A duel is not held, and CloseBtnClick makes
        // the same exception.
        if (MatchGameController::gameType != GameType::PVPMode)
            if (MatchGameController* g = MatchGameController::Instance()) g->HoldMatch("invite");
        auto row = CSVText::GetText(40112);
        s->SetOtherThings("好友邀请", row ? row->text() : "好友邀请，是否退出当前玩法与好友组队？", room, [] {});
    });
}

void UIMatchShare::SetOtherThings(const std::string& title, const std::string& info, int64_t roomID,
                                  std::function<void()> confireBtnCallBack) {
    Show(confireBtn.get(), true);
    Show(shareBtn.get(), false);
    if (Title) Title->SetText(title);
    if (Info) Info->SetText(info);
    cacheRoomID = roomID;
    confireBtnAction = std::move(confireBtnCallBack);
}

void UIMatchShare::ShareBtnClick() {
    Click();
    // With no row the SDK shares a random row of the share table.
    SDKManager::Instance().CurrentVeskSDK().ShareMessage(curCSVShare, "", nullptr, 0);
    Close();
}

void UIMatchShare::CloseBtnClick() {
    Click();
    // Undoes the hold of OpenInvite, under the same mode test. When the match screen is gone or
    // the mode is a duel, closing just removes the popup.
    if (Open(EUIType::UIMatchGame) && MatchGameController::gameType != GameType::PVPMode)
        if (MatchGameController* g = MatchGameController::Instance()) g->ReleaseMatch("invite");
    Close();
}

// With no match screen, no mode or no controller it returns and the popup stays open. The topic
// mode reaches OpenUIMoreMode from its server reply; the other modes leave the switch and reach
// the call at the bottom.
void UIMatchShare::PVPInviteConfireBtnClick() {
    Click();
    MatchGameController* g = MatchGameController::Instance();
    const GameType mode = MatchGameController::gameType;
    if (!Open(EUIType::UIMatchGame) || mode == GameType::None || !g) return;
    MatchServices& services = MatchServices::Instance();
    auto self = std::static_pointer_cast<UIMatchShare>(shared_from_this());
    switch (mode) {
        case GameType::TodayTopic: {
            // The time is read before the request, so waiting for the reply adds nothing to what
            // is reported.
            const int ms = g->UseTimeMs();
            services.requestTopicCampMain([self, ms](bool ok) {
                if (!ok) return;  // the popup stays, the match paused
                MatchServices::Instance().sendGamePass(false, ms, 0);
                self->OpenUIMoreMode();
            });
            return;
        }
        // The total is sent multiplied by ten, so 12 goes out as 120. Without a HUD the pass is
        // still sent; only a HUD that reports isPlayByGM holds it back.
        case GameType::UnlimitedTime:
            if (!services.hud || !services.hud->isPlayByGM())
                services.sendGamePass(false, 0, static_cast<int>(g->unlimitedTimeTotalScore * 10));
            break;
        case GameType::PVPMode: {
            PVPSystem& pvp = PVPSystem::Instance();
            PlayerSystem::Instance().GetPVPDefeatSendProp([] {
                PlayeData& p = PlayeData::Instance();
                p.pvpDefeatEveryDay += 1;
                PlayerSystem::Instance().Save(PlayerSystem::pvpDefeatEveryDay_Name, std::to_string(p.pvpDefeatEveryDay));
            });
            // An open result screen means the duel is already decided, so neither the exit message
            // nor the give-up loss is due. Otherwise the time sent is allTime less currentTime: 90
            // and 30 give 60.
            if (!pvp.isGmRobot && !Open(EUIType::UIMatchPVPVictory) && !Open(EUIType::UIMatchPVPFailure)) {
                pvp.SendMessage_FightExit(2, g->levelScore, g->allTime - g->currentTime, nullptr);
                pvp.TakeGiveUpLoss(g->levelScore);
            }
            // Cleared only after the test above has read it, so a robot duel does not silence the
            // exit report of the next one.
            pvp.isGmRobot = false;
            break;
        }
        default: services.sendGamePass(false, g->UseTimeMs(), 0); break;
    }
    OpenUIMoreMode();
}

void UIMatchShare::OpenUIMoreMode() {
    // The nested callbacks hold self, which keeps the popup object and its cacheRoomID alive until
    // the more-modes screen has opened, however long the state change takes.
    auto self = std::static_pointer_cast<UIMatchShare>(shared_from_this());
    auto param = std::make_shared<KStore::GameOutStateParam>();
    param->OpenUI = [self] {
        if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetBgMusic(0);
        // The room is joined once the more-modes screen is open beneath the entry screen.
        ScreenOpeners::Open("UIMatchMoreMode", [self](UIBase*) { self->forceEnterPVP(); });
    };
    KStore::StateTransform::TransformState(KStore::StateDefine::GAMEOUT_STATE, param);
}

void UIMatchShare::forceEnterPVP() {
    const int64_t room = cacheRoomID;
    // The ready-join comes first: the owner sees the friend preparing.
    PVPSystem::Instance().SendMessage_TeamReadyJoin(room, nullptr);
    UIMatchPVPPlay::OpenForRoom(room);
    // The state change may already have closed the popup, hence the test.
    if (!IsClose()) Close();
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI(EUIType::UIMatchGM);
}
