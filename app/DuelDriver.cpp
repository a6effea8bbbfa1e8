/*
 * Plays one PVP duel through the game's own screens with simulated finger taps, as a step machine
 * advanced by one Observe call per frame. The steps run from the menu through the entry screen,
 * prop tiles and application to the fight, the result screen and back to the entry screen. During
 * the fight a MatchBot plays the table, and it must let go before the driver taps for itself,
 * since both act as the finger. A tap spans two Observe calls, press then release, and wait_
 * spaces out most of the following actions. Finish is meant for after the last Observe and reports
 * a run that fell short.
 */
#include "app/DuelDriver.h"

#include "app/MatchBot.h"

#include <algorithm>
#include <chrono>
#include "core/MainLoading.h"
#include "core/StateManager.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Random.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/GameType.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "player/PlayeData.h"
#include "pvp/PVPSystem.h"
#include "pvp/UIMatchGetPVPProp.h"
#include "pvp/UIMatchPVPMarry.h"
#include "pvp/UIMatchPVPPlay.h"
#include "screens/UIMatchMain.h"
#include "pvp/UIMatchPVPResults.h"
#include "pvp/PVPUICtr.h"
#include "screens/UIMatchPopups.h"
#include "screens/UIStartLoading.h"
#include "ui/UIManager.h"

namespace app {

namespace {
// Frames a screen is left to settle before the driver taps on it, and between two taps
// of a popup's button when nothing came of it.
constexpr int kSettle = 20;
// Both counts are frames, not time: at 60 frames per second 300 is about five seconds, at 30 about
// ten.
constexpr int kRetry = 300;

// A null pointer counts as not shown, so callers can pass optional widgets without a check of
// their own.
bool Shown(engine::Component* c) { return c && c->sceneObject()->activeInHierarchy(); }
bool Shown(engine::SceneObject* o) { return o && o->activeInHierarchy(); }
}  // namespace

DuelDriver::DuelDriver(Options options, std::function<void(const std::string&)> print)
    : options_(std::move(options)), print_(std::move(print)) {}

// Splits at the first comma and checks the prop ids the two names map to: the first must give 1001
// to 1004 or 1011, the second 1006 to 1009. Swapped names therefore fail. The options are written
// after both checks pass, so a false answer leaves them unchanged.
bool DuelDriver::ParseProps(const std::string& text, Options& options) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
    const int ia = PvpPropIdOfServerName(a), ib = PvpPropIdOfServerName(b);
    const bool interference = (ia >= 1001 && ia <= 1004) || ia == 1011;
    const bool assist = ib >= 1006 && ib <= 1009;
    if (!interference || !assist) return false;
    options.interference = a;
    options.assist = b;
    return true;
}

// A finger on the button, as a player's: only when nothing covers it.
bool DuelDriver::Tap(engine::Button* button) {
    // A refused tap queues nothing and changes no field, so callers simply try again on a later
    // frame.
    if (!button || !button->IsInteractable()) return false;
    auto at = ScreenPointOfWidget(button);
    if (!at) return false;
    // The front hit is the topmost widget under the point. It is often a label or picture inside
    // the button, so the walk goes up its parents: a hit on a child of the button passes, a hit on
    // a panel lying over it does not. With no hit at all nothing covers the button, and the press
    // goes ahead.
    const auto hits = engine::EventSystem::RaycastAll(*at);
    if (!hits.empty() && hits.front().gameObject) {
        bool over = false;
        for (engine::Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
            if (t == button->transform()) over = true;
        if (!over) return false;
    }
    // Just the press is queued here. Observe queues the release on its next call at the remembered
    // point, so the button sees down and up at the same place.
    engine::Input::QueueMousePosition(*at);
    engine::Input::QueueMouseButton(0, true);
    releasing_ = true;
    releaseX_ = at->x;
    releaseY_ = at->y;
    wait_ = kSettle;
    return true;
}

// Tells the caller that the driver handles question boxes itself, which ChooseTiles does while the
// entry screen exists. Once finished_ is set the answer is false, even if the entry screen is
// still there.
bool DuelDriver::AnswersDialogs() const { return !finished_ && UIMatchPVPPlay::Instance() != nullptr; }

// Answers true once both wanted props are the selected ones. Otherwise it tries to move one thing
// forward and answers false, and the next call looks at the screens afresh. The checks go from
// what lies on top downwards: question box, received items, prop popup, loading cover, then the
// tiles.
bool DuelDriver::ChooseTiles() {
    UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance();
    if (!entry) return false;
    // A question over everything (the share retry): a player answers it with its left button.
    if (MainLoading* loading = MainLoading::Instance(); loading && loading->DialogBox && loading->DialogBox->activeSelf()) {
        // The left button is reached through its label: the label's parent object carries the
        // Button component.
        if (loading->LeftBtnText)
            if (auto* t = loading->LeftBtnText->transform()->parent())
                if (auto* b = t->sceneObject()->GetComponent<engine::Button>()) Tap(b);
        return false;
    }
    // The items-received popup of a gift: confirmed as a player would.
    if (UIMatchGetItem* got = UIMatchGetItem::Instance(); got && !got->IsClose()) {
        Tap(got->ConfirmBtn.get());
        return false;
    }
    // The counter passes the test at 20, 320, 620 and so on, so the popup settles before the first
    // tap and a tap that had no effect is repeated 300 calls later. The first button that is shown
    // and accepts the tap wins.
    if (UIMatchGetPVPProp* popup = UIMatchGetPVPProp::Instance(); popup && !popup->IsClose()) {
        // The popup's one button: the gift, the video (again when none came), or confirm.
        if (popupFrames_++ % kRetry != kSettle) return false;
        for (engine::Button* b : {popup->getBtn.get(), popup->AdvBtn.get(), popup->ShareBtn.get(), popup->confireBtn.get()})
            if (Shown(b) && Tap(b)) return false;
        return false;
    }
    // With no popup open the count starts over, so the next popup gets its full settling time.
    popupFrames_ = 0;
    if (Shown(entry->loading.get())) return false;
    auto want = [](const std::string& name) { return name; };
    // The interference prop on the left is settled before the assist prop on the right. A tap on a
    // tile is not taken as success: a later call has to find that prop selected before it moves
    // on.
    for (bool left : {true, false}) {
        const std::string name = want(left ? options_.interference : options_.assist);
        pvpPropUIObj* chosen = (left ? entry->curSelectLeftProp : entry->curSelectRightProp).get();
        if (chosen && chosen->pvpPropServerName == name) continue;
        for (auto& tile : entry->pvpPropList)
            if (tile && tile->pvpPropServerName == name) {
                Tap(tile->propBGBtn.get());
                return false;
            }
        return false;
    }
    return true;
}

// The step advances when the final tap is accepted, so a covered or disabled button leaves the
// driver in Start and it tries again. A quick match needs one tap, while the room modes first open
// the team window.
void DuelDriver::StartDuel() {
    UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance();
    if (!entry) return;
    switch (options_.room) {
        case Room::None:
            if (Tap(entry->Playbtn.get())) {
                print_("duel: applying with " + UIMatchPVPPlay::CurrentShowData());
                step_ = Step::Wait;
            }
            return;
        case Room::Create:
        case Room::Join:
            if (!Shown(entry->appTeamWin.get())) {
                Tap(entry->teamPlayBtn.get());
                return;
            }
            if (options_.room == Room::Create) {
                if (Tap(entry->CreateRoomBtn.get())) step_ = Step::Room;
                return;
            }
            // An empty field means the number has not been entered yet. Once it is filled in, the
            // next call after the settling time falls through to the search button.
            if (entry->teamInput && entry->teamInput->text().empty()) {
                // Typing the number ends its edit, as a finger leaving the field does.
                const std::string n = std::to_string(options_.roomNumber);
                entry->teamInput->SetTextWithoutNotify(n);
                entry->teamInput->onEndEdit.Invoke(n);
                wait_ = kSettle;
                return;
            }
            if (Tap(entry->searchBtn.get())) step_ = Step::Room;
            return;
    }
}

// Observe calls this before it counts wait_ down, so the pairing screen is watched even while
// other taps are held back. It does nothing until that screen is open.
void DuelDriver::WatchPairing() {
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    if (!marry || marry->IsClose()) return;
    PVPSystem& s = PVPSystem::Instance();
    if (marry->isTeam) {
        // The room line is printed once. An owner's room carries the owner's player id, while a
        // guest prints the number it was told to join.
        if (!roomPrinted_) {
            roomPrinted_ = true;
            if (marry->isRoomOwner) print_("duel: room " + std::to_string(PlayeData::Instance().playerId));
            else print_("duel: joining room " + std::to_string(options_.roomNumber));
        }
        // The owner starts once the friend is in; the guest joins with its props.
        if (marry->isRoomOwner && marry->player2IsReady && !started_ && Shown(marry->playBtn.get()) &&
            marry->playBtn->IsInteractable() && startPresses_ < 5) {
            if (Tap(marry->playBtn.get())) {
                ++startPresses_;
                wait_ = kRetry;
            }
        }
        if (!marry->isRoomOwner && Shown(marry->joinRoomBtn.get()) && marry->joinRoomBtn->IsInteractable())
            Tap(marry->joinRoomBtn.get());
    }
    // A guest counts as paired from the start, an owner once the friend is ready, and a quick
    // match when the screen says so. The opponent's name must also have arrived, because the line
    // below prints it.
    const bool paired = marry->isTeam ? marry->player2IsReady || !marry->isRoomOwner : marry->isPaired;
    if (paired && !pairedPrinted_ && !s.player2PVPData.playerName.empty() && (marry->isTeam || marry->isPaired)) {
        if (marry->isTeam && !marry->player2IsReady && marry->isRoomOwner) return;
        pairedPrinted_ = true;
        // A friend room has no robot, so its kind is 0 and the speed printed is the opponent's
        // own. A quick match against a robot prints the speed held by the pairing screen instead.
        const int robot = marry->isTeam ? 0 : (marry->robotType != 0 ? s.robotType : 0);
        print_(std::string("duel: paired with ") + (robot ? "robot kind " + std::to_string(robot) : std::string("player")) +
               ", level " + std::to_string(s.levelExcelId) + ", opponent " + s.player2PVPData.playerName + " speed " +
               PvpText::Speed(robot ? marry->robotAbilitySpeed : s.player2PVPData.abilitySpeed) + " score " +
               std::to_string(s.player2PVPData.pvpStartScore) + " props " + s.player2SelectProp1Name + "," +
               s.player2SelectProp2Name + " " +
               (marry->player2PVPModePlayCount ? marry->player2PVPModePlayCount->text() : std::string()));
    }
}

// Returns true when the run is over. The order of the checks matters: time limit, pending release,
// hand-over to the fight, the fight and result steps, and last the menu steps that obey wait_.
bool DuelDriver::Observe() {
    if (step_ == Step::Done) return true;
    // A run that never hands over ends after a few minutes of the wall clock.
    const auto now = std::chrono::steady_clock::now();
    // The clock starts on the first call, not at construction. It is not restarted at the
    // hand-over, so the eight minutes cover the fight and the result screens as well.
    if (!startedAt_) startedAt_ = now;
    if (now - *startedAt_ > std::chrono::minutes(8)) {
        step_ = Step::Done;
        return true;
    }
    // The release goes out before anything else is looked at, and the call ends there, so no
    // second press can be queued while the finger is still down.
    if (releasing_) {
        engine::Input::QueueMousePosition({releaseX_, releaseY_});
        engine::Input::QueueMouseButton(0, false);
        releasing_ = false;
        return false;
    }
    using KStore::StateDefine;
    const bool states = KStore::StateManager::HasInstance();
    const StateDefine state = states ? KStore::StateManager::Instance().GetStateType() : StateDefine::STATE_NONE;
    // The fight begins when the state change is over, the PVP match controller exists and the main
    // menu is gone. A half-loaded match would otherwise get the bot's taps. handedOver_ makes this
    // happen once, so a second application cannot start another fight.
    if (!handedOver_ && step_ != Step::Menu && state == StateDefine::GAME_STATE && !KStore::StateTransform::IsTransform() &&
        MatchGameController::gameType == GameType::PVPMode && MatchGameController::Instance() && UIManager::Instance() &&
        !UIManager::Instance()->IsHasUI(EUIType::UIMatchMain)) {
        const MatchServices& m = MatchServices::Instance();
        print_("duel: entered GAME_STATE in PVPMode, level " + std::to_string(m.pvpLevelExcelId) + ", robot " +
               std::to_string(m.pvpRobotType) + (m.pvpRobotType ? " speed " + PvpText::Speed(MatchGameController::Instance()->robotAbilitySpeed) : "") +
               ", props " + PVPSystem::Instance().player2SelectProp1Name + "," +
               PVPSystem::Instance().player2SelectProp2Name);
        handedOver_ = true;
        step_ = Step::Fight;
        // Game time, unlike the steady clock of the overall limit. playingFor measures from here.
        fightFrom_ = engine::Time::timeAsDouble();
        bot_ = std::make_unique<MatchBot>();
        return false;
    }
    if (step_ == Step::Fight) {
        Fight();
        return false;
    }
    if (step_ == Step::Result || step_ == Step::Back) {
        if (wait_ > 0) {
            --wait_;
            return false;
        }
        Result();
        return step_ == Step::Done;
    }
    // For a second application, the server's status on the pairing screen is the end of the run.
    // This stands ahead of WatchPairing, so the new search is not followed any further.
    if (again_ && step_ == Step::Wait) {
        // The server took the new application: the search (or a pairing) has begun.
        UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
        if (marry && !marry->IsClose() && marry->currentPvpStatus != PBNS::UNKNOWN_PVP_STATUS) {
            print_("duel: applied again");
            step_ = Step::Done;
            return true;
        }
        return false;
    }
    if (step_ != Step::Menu) WatchPairing();
    if (wait_ > 0) {
        --wait_;
        return false;
    }
    switch (step_) {
        case Step::Menu: {
            const UIStartLoading* start = UIStartLoading::Instance();
            UIMatchMain* menu = UIMatchMain::Instance();
            if (state == StateDefine::MAIN_STATE && !KStore::StateTransform::IsTransform() && (!start || start->IsClose()) &&
                menu && !menu->IsClose() && Shown(menu->pvpPlayBtn.get())) {
                // Seeding directly before the press gives the random sequence the same start
                // however many frames the boot took. A repeated press seeds it again.
                engine::Random::InitState(static_cast<int>(options_.seed));
                // The main menu's PVP button, as a player presses it.
                if (Tap(menu->pvpPlayBtn.get())) {
                    print_("duel: menu, PVP");
                    step_ = Step::Entry;
                }
            }
            break;
        }
        case Step::Entry:
            if (UIMatchPVPPlay::Instance()) {
                popupFrames_ = 0;
                // Here popupFrames_ counts the calls spent waiting for the entry screen. It is
                // cleared on leaving either way, because ChooseTiles uses the same counter for its
                // popup.
                step_ = Step::Tiles;
            } else if (++popupFrames_ > kRetry) {
                // The press was lost (a screen came over the menu): press again.
                popupFrames_ = 0;
                step_ = Step::Menu;
            }
            break;
        case Step::Tiles:
            if (ChooseTiles()) {
                print_("duel: chose " + options_.interference + " and " + options_.assist);
                step_ = Step::Start;
            }
            break;
        case Step::Start: StartDuel(); break;
        // Nothing to press in these steps. Room and Wait are left through the hand-over or the
        // second application, and the others return before the switch.
        case Step::Room:
        case Step::Wait:
        case Step::Fight:
        case Step::Result:
        case Step::Back:
        case Step::Done: break;
    }
    return false;
}

// The duel: the bot clears pairs; the PVP slots are used as a player would.
void DuelDriver::Fight() {
    ++fightFrames_;
    MatchGameController* game = MatchGameController::Instance();
    if (game) NoteFigures();
    // The bot moves before the result screens are checked, so the figures taken below include what
    // its last step changed.
    const bool playing = bot_ && bot_->Step();
    UIMatchPVPVictory* won = UIMatchPVPVictory::Instance();
    UIMatchPVPFailure* lost = UIMatchPVPFailure::Instance();
    if ((won && !won->IsClose()) || (lost && !lost->IsClose())) {
        NoteFigures();
        // If both screens are open the victory counts. Otherwise the outer test has already proved
        // that lost is not null.
        PvpResultBase* screen = won && !won->IsClose() ? static_cast<PvpResultBase*>(won) : lost;
        // The trophy change as the screen shows it (a friend room shows none).
        if (Shown(screen->trophyChangeNum.get())) figures_ += ", trophies " + screen->trophyChangeNum->text();
        print_(std::string("duel: ") + (won && !won->IsClose() ? "victory" : (lost->isScoreDraw ? "draw" : "failure")) +
               ", " + figures_ + (game && game->isStop ? ", match paused" : ""));
        if (bot_) bot_->LetGo();
        step_ = Step::Result;
        wait_ = kSettle;
        return;
    }
    // The poor-network notice: its waiting count as it rises, and the game-over form's
    // confirm, pressed as a player would.
    if (UIMatchPoorNetwork* notice = UIMatchPoorNetwork::Instance(); notice && !notice->IsClose() && bot_) {
        if (Shown(notice->ComfromBtn.get())) {
            if (!noticeOver_) print_("duel: poor network, game over");
            noticeOver_ = true;
            // The duel has its outcome: the bot's finger is off the table, the driver's taps.
            bot_->LetGo();
            Tap(notice->ComfromBtn.get());
        } else if (notice->poorNetworkTime != noticeWait_) {
            noticeWait_ = notice->poorNetworkTime;
            print_("duel: poor network, waiting " + std::to_string(noticeWait_) + " s");
        }
        // While the notice is open no prop is pressed, and propTick_ keeps its value until play
        // goes on.
        return;
    }
    PVPUICtr* ctr = PVPUICtr::Instance();
    if (!playing || !bot_ || !ctr || !ctr->isInit || !game || game->isStop) return;
    // Every few seconds the bot's finger, between two of its moves on the table, presses what a
    // player would on the HUD: a full gauge, the interference gauge to steer the charge there,
    // and the regular slots once the duel is under way. A press refused (the finger busy, the
    // button covered) is tried again on the next frame.
    if (++propTick_ < 120) return;
    // Gives the slot's button back when it can be pressed and null otherwise, so the same call
    // serves as test and as value.
    auto ready = [](const PVPPropDataObj& slot) {
        engine::Button* b = slot.propBtn.get();
        return b && b->IsInteractable() && Shown(b) ? b : nullptr;
    };
    engine::Button* press = nullptr;
    bool use = true;
    // The first case that fits wins, so a full gauge goes before a regular slot. With 4 pairs
    // cleared and no full gauge, the left regular slot is pressed if it has uses left, while the
    // right one waits for 6. Steering the charge to the left gauge comes last and is not counted
    // as a prop used.
    if (ctr->IsFull(ctr->pvpLChargingData) && ready(ctr->pvpLChargingData)) {
        press = ready(ctr->pvpLChargingData);
    } else if (ctr->IsFull(ctr->pvpRChargingData) && ready(ctr->pvpRChargingData)) {
        press = ready(ctr->pvpRChargingData);
    } else if (game->levelScore >= 3 && ctr->pvpLRegularData.propUseCount > 0 && ready(ctr->pvpLRegularData)) {
        press = ready(ctr->pvpLRegularData);
    } else if (game->levelScore >= 6 && ctr->pvpRRegularData.propUseCount > 0 && ready(ctr->pvpRRegularData)) {
        press = ready(ctr->pvpRRegularData);
    } else if (!ctr->isOpenLeftCharging) {
        press = ready(ctr->pvpLChargingData);
        use = false;
    }
    // With nothing to press the count restarts, so the next look comes 120 counted frames later.
    if (!press) {
        propTick_ = 0;
        return;
    }
    if (!bot_->Tap(press)) return;
    propTick_ = 0;
    if (use) ++propsUsed_;
}

// Seconds of game time since the hand-over, or no value outside the fight step.
std::optional<double> DuelDriver::playingFor() const {
    if (step_ != Step::Fight) return std::nullopt;
    return engine::Time::timeAsDouble() - fightFrom_;
}

// Rebuilds the summary line from the live match. Without a controller it returns early and keeps
// the last text, which lets Finish print figures after the match objects are gone.
void DuelDriver::NoteFigures() {
    MatchGameController* g = MatchGameController::Instance();
    PVPUICtr* ctr = PVPUICtr::Instance();
    if (!g) return;
    const MatchServices& m = MatchServices::Instance();
    // A robot's score is counted by the local controller, a real opponent's comes from the PVP
    // HUD, and 0 stands in when there is no HUD.
    const int theirs = m.pvpRobotType != 0 ? g->robotLevelScore : (ctr ? ctr->netPlayer_levelScore : 0);
    // The opponent's prop uses replayed on this table, by slot (the session forgets them
    // with its exit report, so the most seen is kept).
    const PVPSystem& s = PVPSystem::Instance();
    // With slot counts 1, 0, 2 and 0 the value becomes 3, and it stays 3 when the session later
    // reports zeros.
    replayed_ = std::max(replayed_, s.player2UseProp1Num + s.player2UseProp2Num + s.player2UseProp3Num +
                                        s.player2UseProp4Num);
    figures_ = "cleared " + std::to_string(g->levelScore) + " against " + std::to_string(theirs) + ", props used " +
               std::to_string(propsUsed_) + " (interference " + std::to_string(g->useNum_ganrao) + ") received " +
               std::to_string(g->player2UseNum_ganrao + g->player2UseNum_zhuxiao) + " resisted " +
               std::to_string(g->successfullyResistedNum) + " replayed " + std::to_string(replayed_) + ", frames " +
               std::to_string(fightFrames_);
}

// Called repeatedly, with at most one tap per call. In the Result step it claims the reward and
// leaves the result screen, and in the Back step it waits for the entry screen to be open again.
void DuelDriver::Result() {
    UIMatchPVPVictory* won = UIMatchPVPVictory::Instance();
    UIMatchPVPFailure* lost = UIMatchPVPFailure::Instance();
    if (step_ == Step::Result) {
        if (won && !won->IsClose()) {
            if (!claimed_) {
                if (!won->claimsOpen) return;
                // claimed_ records that the tap was accepted, not that the coins came. isGetCoin
                // answers that on a later call.
                claimed_ = Tap(options_.tripleClaim ? won->Multiple3GetBtn.get() : won->GetBtn.get());
                return;
            }
            if (!won->isGetCoin) {
                wait_ = kRetry;  // the video still playing, or refused: claim plainly
                claimed_ = false;
                options_.tripleClaim = false;
                return;
            }
            if (won->ReturnBtn && won->ReturnBtn->IsInteractable() && Tap(won->ReturnBtn.get())) step_ = Step::Back;
            return;
        }
        if (lost && !lost->IsClose() && Tap(lost->ReturnBtn.get())) step_ = Step::Back;
        return;
    }
    UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance();
    // Leaving the match takes some frames, so until the entry screen is back this step just waits.
    if (!entry || entry->IsClose()) return;
    using KStore::StateDefine;
    print_("duel: back on the PVP entry screen, trophies " + std::to_string(PlayeData::Instance().pvpScore) +
           ", gold " + std::to_string(PlayeData::Instance().gold));
    // Set before the second application is considered, so Finish counts the duel as complete
    // whatever becomes of that application.
    finished_ = true;
    step_ = Step::Done;
    // Replacing Done with Tiles makes Observe answer false, so the caller keeps going. The same
    // tile and start steps then run again, and again_ keeps this from happening twice.
    if (options_.applyAgain && !again_) {
        // The next duel's application, from the tiles up, as a player starts one.
        again_ = true;
        popupFrames_ = 0;
        step_ = Step::Tiles;
    }
}

// Prints nothing after a complete duel. A run that never reached the fight gets its own line,
// because it has no figures to show.
void DuelDriver::Finish() {
    if (!handedOver_) {
        print_("duel: no hand-over into the game state");
        return;
    }
    if (!finished_) print_("duel: the duel did not reach its end, " + figures_);
}

}  // namespace app
