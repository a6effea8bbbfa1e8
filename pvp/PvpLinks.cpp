/*
 * Connects the duel to the client by filling tables of callbacks that other parts call without
 * knowing the duel's classes. PvpLinksInstall::Install first creates the link table with its
 * logging defaults, then ConnectFight hands the match its duel callbacks and registers the screen
 * openers, and last come the exit report, the give-up and the invite check. The HUD callbacks look
 * the HUD up again on each call, so they stay valid while it opens and closes.
 */
#include "pvp/PvpLinks.h"

#include "core/AppManager.h"
#include "core/Links.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Graphic.h"
#include "match/MatchServices.h"
#include "core/GameStates.h"
#include "match/MatchGameController.h"
#include "match/UIMatchGame.h"
#include "pvp/PVPSystem.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchPVPPlay.h"
#include "pvp/UIMatchPVPResults.h"
#include "screens/ScreenOpeners.h"

namespace {

PvpLinks Defaults() {
    PvpLinks l;
    l.pvpInit = links::Missing<void(int, int, int, int)>("PvpLinks.pvpInit");
    l.robotInit = links::Missing<void(const std::string&, const std::string&)>("PvpLinks.robotInit");
    l.sendPropChoice = links::Missing<void(int, int)>("PvpLinks.sendPropChoice");
    return l;
}

}  // namespace

PvpLinks& PvpLinks::Get() {
    static PvpLinks links = Defaults();
    // The hook is registered by a static initialiser, so this happens once however often Get is
    // called. After a runtime reset the three entries are back at their defaults until they are
    // assigned again.
    static const bool hooked = (engine::Runtime::AddResetHook([] { links = Defaults(); }), true);
    (void)hooked;
    return links;
}

void PvpLinks::Reset() { Get() = Defaults(); }

void PvpLinks::UnconnectedLinks(std::vector<std::string>& out) const {
    links::CollectUnconnected(out, pvpInit, robotInit, sendPropChoice);
}

namespace {

// The PVP part of the open HUD, or none.
PVPUICtr* Header() { return PVPUICtr::Instance(); }

void ConnectFight() {
    MatchServices& s = MatchServices::Instance();
    s.pvpUpdate = [] {
        if (PVPUICtr* c = Header()) c->DoUpdate();
    };
    s.pvpCharge = [](int combo) {
        // Charging waits for isInit, which markPvpHudInit below sets; a combo that arrives earlier
        // is dropped, not stored.
        if (PVPUICtr* c = Header(); c && c->isInit) {
            c->CurTimeAddCount(combo);
            c->CheckAll();
        }
    };
    s.pvpUpLianji = [](int n) {
        if (PVPUICtr* c = Header()) c->PVPUpLianji(n);
    };
    s.pvpEliminationNumIn10s = [] {
        PVPUICtr* c = Header();
        // No HUD reads as no eliminations.
        return c ? c->playerEliminationNumIn10s : 0;
    };
    s.pvpSendUpdateAndAction = [](int left, int cleared, std::function<void(int)> result) {
        PVPSystem::Instance().SendMessage_UpdateAndAction(left, cleared, std::move(result));
    };
    s.pvpCaughtPropNotice = [](int pvpProp) {
        if (PVPUICtr* c = Header()) c->displayPiaoziInfo(pvpProp, 1, nullptr, true);
    };
    s.pvpSetOpponentScore = [](int cleared) {
        if (PVPUICtr* c = Header()) c->netPlayer_levelScore = cleared;
    };
    s.pvpOpponentPace = [](int count) {
        if (PVPUICtr* c = Header()) c->modifySliderColor(1, count);
    };
    s.pvpRefreshProgress = [](int add, int isPlayer1) {
        if (PVPUICtr* c = Header()) c->refreshPrrogress(add, isPlayer1);
    };
    s.pvpOpponentOffline = [](bool offline) {
        if (PVPUICtr* c = Header()) c->SetOffline(offline);
    };
    s.pvpIncomingProp = [](int pvpProp, std::function<void()> effect) {
        // The HUD receives the effect together with the animation request; with no HUD the effect
        // runs at once, so that an incoming prop is not lost.
        if (PVPUICtr* c = Header()) c->CreatePlayer2GanRaoVfx(pvpProp, std::move(effect));
        else if (effect) effect();
    };
    s.pvpLastUpTimes = [] {
        const PVPSystem& p = PVPSystem::Instance();
        // The player's own time comes first and the opponent's second; both are int64_t, so
        // swapping them would still compile.
        return std::pair<int64_t, int64_t>{p.myPVPData.lastUpTimeMs, p.player2PVPData.lastUpTimeMs};
    };
    s.pvpOpenResult = [](int outcome) { PvpResults::Open(outcome); };
    UIMatchGame::hideOpponentExpression = [] {
        PVPUICtr* c = Header();
        // Both the HUD and its bubble may be missing, so each pointer is checked before the bubble
        // is hidden.
        if (engine::SceneObject* bubble = c ? c->player2InfoObj.expressionRoot.get() : nullptr) bubble->SetActive(false);
    };
    s.pvpShowChargedPropIcons = [](engine::Image* left, engine::Image* right) {
        PVPUICtr* c = Header();
        if (!c) return;
        auto show = [](engine::Image* into, const PVPPropDataObj& slot) {
            // A slot without a picture leaves the target image alone, which then keeps the sprite
            // it had.
            if (into && slot.PropIcon && slot.PropIcon->sprite()) into->SetSprite(slot.PropIcon->sprite());
        };
        show(left, c->pvpLChargingData);
        show(right, c->pvpRChargingData);
    };
    KStore::GameStateLinks::Get().markPvpHudInit = [] {
        if (PVPUICtr* c = Header()) c->isInit = true;
    };
    PvpLinks& l = PvpLinks::Get();
    l.pvpInit = [](int a, int b, int c, int d) {
        if (PVPUICtr* h = Header()) h->pvpInit(a, b, c, d);
    };
    l.robotInit = [](const std::string& prop1, const std::string& prop2) {
        // The robot is set up by the match controller, not by the HUD; without a controller the
        // request is dropped.
        if (MatchGameController* g = MatchGameController::Instance()) g->RobotInit(prop1, prop2);
    };
    ScreenOpeners::Register("UIMatchPVPPlay", EUIType::UIMatchPVPPlay, OpenerOf<UIMatchPVPPlay>());
    ScreenOpeners::Register("UIMatchPVPVictory", EUIType::UIMatchPVPVictory, OpenerOf<UIMatchPVPVictory>());
    ScreenOpeners::Register("UIMatchPVPFailure", EUIType::UIMatchPVPFailure, OpenerOf<UIMatchPVPFailure>());
    ScreenOpeners::Register("UIMatchPoorNetwork", EUIType::UIMatchPoorNetwork, OpenerOf<UIMatchPoorNetwork>());
}

}  // namespace

void PvpLinksInstall::Install() {
    PvpLinks::Get();
    ConnectFight();
    MatchServices::Instance().sendFightExit = [](int result, int levelScore, int seconds) {
        PVPSystem::Instance().SendMessage_FightExit(result, levelScore, seconds, nullptr);
    };
    MatchServices::Instance().pvpGaveUp = [](int clearedPairs) { PVPSystem::Instance().TakeGiveUpLoss(clearedPairs); };
    AppManager::Links::Get().checkTeamInvite = [](const std::string& code) {
        PVPSystem::Instance().CheckTeamInvite(code);
    };
}
