/*
 * Takes one match of a chosen mode from the main menu to the table and back by queueing touches on
 * the game's own buttons. Each Observe call does one thing: it lifts a pressed finger, moves a
 * drag, counts down a pause or runs the present step. A step looks at which screens are open,
 * presses the next button and moves on when the expected screen shows. The steps lead from Menu
 * through Entry or LevelStart (or both) to Match, Result, Claimed and Leaving; Retry leads back to
 * Match. Fail ends the road early, and Finish must follow to unpin the clock.
 */
#include "app/MenuRoad.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/StateManager.h"
#include "engine/DateTime.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "match/UIMatchGame.h"
#include "player/PlayeData.h"
#include "screens/BottomBar.h"
#include "screens/UIMatchHellModePlay.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"
#include "screens/UIMatchPlay.h"
#include "screens/UIMatchResults.h"
#include "screens/UIMatchSkinGift.h"
#include "screens/UIStartLoading.h"
#include "tables/CSVTables.h"
#include "ui/UIManager.h"

namespace app {

namespace {
// The screen when it exists and is not closed, null otherwise, so one test covers both cases.
template <typename T>
T* Open() {
    T* ui = T::Instance();
    return ui && !ui->IsClose() ? ui : nullptr;
}
// False during a state change, and also before the state manager exists; the order of the two
// tests keeps Instance() from being called too early.
bool Settled() {
    return KStore::StateManager::HasInstance() && !KStore::StateTransform::IsTransform();
}
bool InState(KStore::StateDefine s) { return Settled() && KStore::StateManager::Instance().GetStateType() == s; }
// Accepts null. It says nothing about whether something lies over the button; Press checks that
// separately.
bool Usable(engine::Button* b) { return b && b->sceneObject()->activeInHierarchy() && b->IsInteractable(); }
// The usual pause after a finger is lifted, so the screen can react before a step looks at it
// again.
constexpr int kSettleFrames = 30;
// Presses of one button that brought nothing before the run gives up, and frames a card
// may stay unusable.
constexpr int kPressLimit = 10;
// At 50 frames a second this would be six seconds; the count is in calls of Observe that reach the
// waiting branch, not in time.
constexpr int kCardWaitFrames = 300;
// Frames a rewarded video is given to play and grant before the next press.
constexpr int kVideoFrames = 300;

// Keep this list in step with CardOf: a mode accepted here without a card there gets a null
// button, and Entry would wait for it until it gives up.
bool OnMoreModes(GameType mode) {
    switch (mode) {
        case GameType::UnlimitedTime:
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::WFoodMode: return true;
        default: return false;
    }
}
MatchModeObj* CardOf(UIMatchMoreMode& screen, GameType mode) {
    switch (mode) {
        case GameType::UnlimitedTime: return screen.unlimitedObjClass.get();
        case GameType::FruitsMode: return screen.fruitsModeObjClass.get();
        case GameType::ShoesMode: return screen.shoesModeObjClass.get();
        case GameType::WFoodMode: return screen.WFoodModeObjClass.get();
        default: return nullptr;
    }
}
// Why a mode card of the more-modes screen starts nothing today (empty when it may).
std::string CardClosed(GameType mode) {
    const PlayeData& p = PlayeData::Instance();
    // Without a config row the week stays null and the weekday test is skipped; the pass count is
    // still looked at.
    auto config = CSVGame_config::GetGame_config(1);
    const std::vector<int32_t>* week = nullptr;
    int passes = 0;
    switch (mode) {
        case GameType::FruitsMode: week = config ? &config->fruitsModeOpenInWeek : nullptr, passes = p.fruitsModePassCount; break;
        case GameType::ShoesMode: week = config ? &config->shoesModeOpenInWeek : nullptr, passes = p.shoesModePassCount; break;
        case GameType::WFoodMode: week = config ? &config->WFoodModeOpenInWeek : nullptr, passes = p.WFoodModePassCount; break;
        default: return {};
    }
    const std::string name = MatchBot::ModeName(mode);
    // Permanent unlocking lifts the weekday limit but not the once-a-day one below. With open days
    // 1, 3 and 5 on weekday 2 the text ends in "is closed on weekday 2 (open on 1,3,5)".
    if (week && !BtnSelected::PermanentUnlocking() && std::find(week->begin(), week->end(), p.dayOfTheWeek) == week->end()) {
        std::string days;
        for (int32_t d : *week) days += (days.empty() ? "" : ",") + std::to_string(d);
        return "the card of " + name + " is closed on weekday " + std::to_string(p.dayOfTheWeek) + " (open on " + days + ")";
    }
    if (passes > 0) return name + " was cleared today on this account: its card waits for the daily reset";
    return {};
}
}  // namespace

// The bot is made without props, so it plays by pairing table objects alone.
MenuRoad::MenuRoad(GameType mode, unsigned seed, Claim claim, std::function<void(const std::string&)> print,
                   bool loseThenRetry)
    : mode_(mode), seed_(seed), claim_(claim), print_(std::move(print)), bot_(false), loseThenRetry_(loseThenRetry) {}

std::string MenuRoad::Purse() const {
    const PlayeData& p = PlayeData::Instance();
    return "stamina " + std::to_string(p.physicalStrength) + ", gold " + std::to_string(p.gold);
}

// Moves to the Match step only when the game state, the controller and the open HUD are all there,
// since the bot needs the table at once. The press count starts again from zero because a later
// retry uses the same counter.
bool MenuRoad::Entered() {
    if (!InState(KStore::StateDefine::GAME_STATE) || !MatchGameController::Instance() || !Open<UIMatchGame>()) return false;
    print_(std::string("road: match ") + MatchBot::ModeName(mode_) + " (" + Purse() + ")");
    step_ = Step::Match;
    tries_ = 0;
    return true;
}

// The hell popup's start (the free one once hell was cleared; a video face grants the
// stamina and the next press starts), or the mode's card on the more-modes screen.
void MenuRoad::Entry() {
    // Checked first because a press may have led straight into the match, with no popup in
    // between.
    if (Entered()) return;
    if (mode_ == GameType::HellMode) {
        UIMatchHellModePlay* popup = Open<UIMatchHellModePlay>();
        // No press while a start request is out, or a second one could be sent for the same match.
        if (!popup || popup->startInFlight) return;
        engine::Button* start = Usable(popup->FreePlayBtn.get()) ? popup->FreePlayBtn.get() : popup->PlayBtn.get();
        // Set again on every pass that gets this far, so the random state at the press is the
        // seed's, however many draws the frames of waiting made.
        engine::Random::InitState(static_cast<int>(seed_));
        // Read before the press, while the button still shows the face being pressed. Only the
        // paid button can carry the video face; the free one needs no long pause.
        const bool video = start == popup->PlayBtn.get() && HellEntry::FaceNow() == HellEntry::Face::Adv;
        if (Press(start)) {
            // A video face grants the stamina once the video has played; the next press starts.
            if (video) settleAfter_ = kVideoFrames;
            print_("road: hell popup, play (" + Purse() + ")");
            // The eleventh press fails the road: ten presses may bring nothing, because a
            // successful start would have been caught by Entered on a later pass.
            if (++tries_ > kPressLimit) Fail("the hell popup started nothing (" + Purse() + ")");
        }
        return;
    }
    // The level-start popup has come up over the more-modes screen, so the card has done its work
    // and LevelStart takes over with a fresh press count.
    if (Open<UIMatchPlay>()) {
        step_ = Step::LevelStart;
        tries_ = 0;
        return;
    }
    UIMatchMoreMode* more = Open<UIMatchMoreMode>();
    if (!more || !more->isInit || more->startInFlight) return;
    MatchModeObj* card = CardOf(*more, mode_);
    engine::Button* play = card ? card->playBtn.get() : nullptr;
    // A card that can only toast says why at once: closed on this weekday, or cleared today.
    if (const std::string why = CardClosed(mode_); !why.empty()) {
        Fail(why);
        return;
    }
    if (!Usable(play)) {
        // The same counter also counts the list drags below and is not cleared between them, so
        // waiting and scrolling share one allowance of 300.
        if (++idle_ > kCardWaitFrames) Fail(std::string("the card of ") + MatchBot::ModeName(mode_) + " cannot be played now");
        return;
    }
    if (Press(play)) {
        print_(std::string("road: more modes, ") + MatchBot::ModeName(mode_));
        if (++tries_ > kPressLimit) Fail("the card started nothing (played today, or no stamina)");
        return;
    }
    // The card's button is out of the list's view (or under the bottom bar): the finger
    // drags the list towards it.
    const auto at = MatchBot::ScreenPointOf(play);
    // The centre of the list serves both as the reference for where the card lies and as the
    // middle of the drag.
    const auto list = MatchBot::ScreenPointOf(more->MoreModeScrollRoot.get());
    if (!at || !list) return;
    if (++idle_ > kCardWaitFrames) {
        Fail(std::string("the card of ") + MatchBot::ModeName(mode_) + " cannot be reached in the list");
        return;
    }
    // The list follows the finger, so a card at a smaller y needs a drag towards larger y. With
    // the list's centre at y 800 and the card at 200, reach is 300 and the finger goes from 650 to
    // 950; for a card at 1400 it goes from 950 to 650.
    const float reach = at->y < list->y ? 300.0f : -300.0f;
    dragFrom_ = {list->x, list->y - reach / 2};
    dragTo_ = {list->x, list->y + reach / 2};
    dragStep_ = 0;
    print_("road: more modes, scroll the list");
}

// One step of a drag a frame: down, a few moves, up; then the list settles.
bool MenuRoad::Dragging() {
    // A drag is under way exactly while dragFrom_ holds a point. Observe asks here before it runs
    // a step, so no step can press a button while the finger is down.
    if (!dragFrom_) return false;
    constexpr int kMoves = 10;
    // Steps 0 to 10 make eleven frames: t goes 0, 0.1 and so on up to 1, which moves a drag of 300
    // by 30 a frame.
    const float t = static_cast<float>(dragStep_) / kMoves;
    const engine::Vector2 at{dragFrom_->x + (dragTo_.x - dragFrom_->x) * t, dragFrom_->y + (dragTo_.y - dragFrom_->y) * t};
    // The position is queued ahead of the button event, so the finger goes down at the start point
    // and comes up at the end point.
    engine::Input::QueueMousePosition(at);
    if (dragStep_ == 0) engine::Input::QueueMouseButton(0, true);
    if (dragStep_ == kMoves) {
        engine::Input::QueueMouseButton(0, false);
        // Ends the drag; the pause set next lets the list come to rest before Entry measures the
        // card's position again.
        dragFrom_.reset();
        wait_ = kSettleFrames;
    }
    ++dragStep_;
    return true;
}

// The failure screen's retry of the mode: the hell retry by the entry rule's face (a video
// face grants the stamina first), the panel's retry otherwise.
void MenuRoad::PressRetry() {
    // A closed failure screen with the HUD open in the game state means the retry took. Setting
    // retried_ is what makes the Match step hand the table to the bot this time instead of letting
    // the clock run out again.
    UIMatchFailure* failure = Open<UIMatchFailure>();
    if (!failure) {
        if (InState(KStore::StateDefine::GAME_STATE) && Open<UIMatchGame>()) {
            print_("road: retried in place (" + Purse() + ")");
            retried_ = true;
            step_ = Step::Match;
            tries_ = 0;
        }
        return;
    }
    if (failure->RetryInFlight()) return;
    engine::Button* retry = nullptr;
    if (mode_ == GameType::HellMode) {
        // The free retry is preferred when it can be pressed; otherwise the other hell button is
        // taken, whatever face it shows.
        retry = Usable(failure->HellModeFreeChallengeAgainBtn.get()) ? failure->HellModeFreeChallengeAgainBtn.get()
                                                                      : failure->HellModeChallengeAgainBtn.get();
    } else if (Usable(failure->panel.normalRetryBtn.get())) {
        retry = failure->panel.normalRetryBtn.get();
    } else if (failure->panel.isNormal) {
        // The panel offers its retry only once the gold is claimed and the coins have flown.
        GoldPayoutPanel& panel = failure->panel;
        // The chosen claim is pressed only once. retryClaimed_ stays set after it, so a video that
        // paid nothing is not started again and the single claim below gets its turn.
        if (!panel.Paid() && !panel.VideoRunning() && !retryClaimed_) {
            engine::Button* claim = claim_ == Claim::Single ? panel.oneMultipleBtn.get() : panel.moreMultipleBtn.get();
            if (Press(claim)) {
                retryClaimed_ = true;
                print_(std::string("road: failure, claim ") + (claim_ == Claim::Single ? "single" : "video") +
                       " of base " + std::to_string(panel.base));
            }
            return;
        }
        // A video without reward gives the claim buttons back: the single claim then pays.
        if (!panel.Paid() && !panel.VideoRunning() && Press(panel.oneMultipleBtn.get())) {
            print_("road: the video gave no reward; single claim");
            return;
        }
        // Paid, or a video still running: the retry button gets up to 300 passes to become usable.
        // After that retry is still null and the road fails below. A panel that is not normal
        // skips this wait and fails at once.
        if (++idle_ <= kCardWaitFrames) return;
    }
    if (!retry) {
        Fail("the failure screen offers no retry for this mode");
        return;
    }
    // The video face belongs to the hell button only; for other modes the first comparison is
    // false and the usual pause applies.
    const bool video = retry == failure->HellModeChallengeAgainBtn.get() && HellEntry::FaceNow() == HellEntry::Face::Adv;
    if (Press(retry)) {
        if (video) settleAfter_ = kVideoFrames;
        print_("road: failure, retry (" + Purse() + ")");
        if (++tries_ > kPressLimit) Fail("the retry started nothing (" + Purse() + ")");
    }
}

// Only marks the road as done. Finish then sees Step::Done and does not add its own "did not come
// back" line to this one.
void MenuRoad::Fail(const std::string& why) {
    print_(std::string("road ") + MatchBot::ModeName(mode_) + ": error: " + why);
    step_ = Step::Done;
}

// Queues only the finger going down; Observe lifts it on its next call. True means the touch was
// queued, not that the button did anything, which is why callers count their presses and look for
// the screen that should follow. On false nothing was queued and the caller may simply try again
// next frame.
bool MenuRoad::Press(engine::Button* button) {
    if (!Usable(button)) return false;
    // Something over the button (the network wait, another screen) takes the touch first.
    auto at = UncoveredPointOf(button);
    if (!at) return false;
    engine::Input::QueueMousePosition(*at);
    engine::Input::QueueMouseButton(0, true);
    // The lift uses this stored point, so down and up land on the same spot even if the button
    // moves or disappears in between.
    releaseAt_ = *at;
    return true;
}

// The revive offer holds the match stopped under its own popup; the decline is taken as its
// cancel button's handler takes it.
bool MenuRoad::DeclineRevive() {
    UIMatchResurrection* revive = Open<UIMatchResurrection>();
    if (!revive) return false;
    // The bot may be holding an object when time runs out, so touch and mouse button are let go
    // before the popup is answered.
    engine::Input::QueueTouch(0, engine::TouchPhase::Ended, {0, 0});
    engine::Input::QueueMouseButton(0, false);
    print_("road: revive offer, decline");
    revive->CancleBtnClick();
    wait_ = kSettleFrames;
    return true;
}

// Pins the date clock to the game clock. The first call must come before anything is pinned, as it
// reads the real time as its base; later calls add the game time passed since. If the game clock
// stood at 12.0 s then and stands at 15.5 s now, the date is the base plus 3.5 s.
void MenuRoad::FollowGameClock() {
    if (!clockFollowed_) {
        clockFollowed_ = true;
        wallAtEntry_ = engine::DateTime::UtcNow().Ticks();
        gameAtEntry_ = engine::Time::realtimeSinceStartupAsDouble();
    }
    const double elapsed = engine::Time::realtimeSinceStartupAsDouble() - gameAtEntry_;
    const auto ticks = wallAtEntry_ + static_cast<std::int64_t>(elapsed * engine::TimeSpan::TicksPerSecond);
    engine::DateTime::SetFixedNow(engine::DateTime::FromTicks(ticks, engine::DateTimeKind::Utc));
}

// One call per frame, true once the road is over. The order matters: a pressed finger is lifted
// before anything else, then a drag moves on, then a pause runs down, and only then does a step
// look at the screens.
bool MenuRoad::Observe() {
    if (step_ == Step::Done) return true;
    ++frames_;
    if (releaseAt_) {
        engine::Input::QueueMousePosition(*releaseAt_);
        engine::Input::QueueMouseButton(0, false);
        releaseAt_.reset();
        // A caller that pressed a video button has set settleAfter_ to 300 since the press; it is
        // used for this one pause and then goes back to 30.
        wait_ = settleAfter_;
        settleAfter_ = kSettleFrames;
        return false;
    }
    if (Dragging()) return false;
    if (wait_ > 0) {
        --wait_;
        return false;
    }
    switch (step_) {
        case Step::Menu: {
            const UIStartLoading* start = UIStartLoading::Instance();
            UIMatchMain* menu = Open<UIMatchMain>();
            // The menu may already be open under the start-up screen, so that screen must have
            // gone as well.
            if (!InState(KStore::StateDefine::MAIN_STATE) || (start && !start->IsClose()) || !menu) return false;
            // Taken anew each frame until the press, so it holds the gold before the match could
            // cost or pay something.
            goldBefore_ = PlayeData::Instance().gold;
            if (loseThenRetry_ && mode_ == GameType::UnlimitedTime) {
                Fail("unlimited time has no clock to run out and no retry on its failure screen");
                return true;
            }
            if (mode_ == GameType::Main) {
                // A usable NotPlayBtn is read as the sign that today's main level is done, and the
                // road ends here rather than wait for a play button.
                if (Usable(menu->NotPlayBtn.get())) {
                    Fail("the main level was already cleared today");
                    return true;
                }
                if (Press(menu->PlayBtn.get())) {
                    print_("road: menu, play");
                    step_ = Step::LevelStart;
                }
            } else if (mode_ == GameType::HellMode) {
                if (Press(menu->HellModeBtn.get())) {
                    print_("road: menu, hell");
                    step_ = Step::Entry;
                }
            } else if (OnMoreModes(mode_)) {
                if (Press(menu->MoreModeBtn.get())) {
                    print_("road: menu, more modes");
                    step_ = Step::Entry;
                }
            } else {
                Fail("this mode is not started from the menu's own screens");
                return true;
            }
            return false;
        }
        // Entry may call Fail, so the step is looked at again to report the end in the same frame.
        case Step::Entry: Entry(); return step_ == Step::Done;
        case Step::LevelStart: {
            UIMatchPlay* play = Open<UIMatchPlay>();
            if (!play) {
                // The popup is either not open yet or already gone after the press; Entered tells
                // the two apart by moving on only when the match is really there.
                Entered();
                return false;
            }
            if (play->StartInFlight()) return false;
            // The popup has two panels with a play button each: the active BG means the plain one,
            // otherwise the firecracker panel's button is pressed.
            const bool plain = play->BG && play->BG->activeSelf();
            // Seeded on each pass before the press, for the same reason as on the hell popup.
            engine::Random::InitState(static_cast<int>(seed_));
            if (Press(plain ? play->PlayBtn.get() : play->BaoZhuPlayBtn.get())) {
                print_("road: level start, play");
                if (++tries_ > kPressLimit) Fail("the level start started nothing");
            }
            return false;
        }
        case Step::Match:
            FollowGameClock();
            // Time ran out: the revive offer is declined, as a player who has lost would.
            if (DeclineRevive()) return false;
            if (loseThenRetry_ && !retried_) {
                // The player lets the clock run out.
                if (Open<UIMatchFailure>()) {
                    // The idle count is cleared here because Entry may have used part of it, and
                    // PressRetry needs its full wait.
                    step_ = Step::Retry;
                    wait_ = kSettleFrames;
                    idle_ = 0;
                }
                return false;
            }
            // False from the bot means the match has its outcome; until then each frame is one bot
            // move.
            if (bot_.Step()) return false;
            report_ = bot_.Result();
            print_(MatchBot::Format(mode_, seed_, report_));
            // A drag the bot was in the middle of when the match ended lets go.
            engine::Input::QueueTouch(0, engine::TouchPhase::Ended, {0, 0});
            engine::Input::QueueMouseButton(0, false);
            step_ = Step::Result;
            wait_ = kSettleFrames;
            return false;
        case Step::Retry:
            FollowGameClock();
            PressRetry();
            return step_ == Step::Done;
        case Step::Result: {
            FollowGameClock();
            // An offer can still be open after the bot has stopped, and no result screen would
            // follow while it holds the match.
            if (DeclineRevive()) return false;
            MatchResultBase* result = Open<UIMatchVictory>();
            if (!result) result = Open<UIMatchFailure>();
            if (!result) {
                // A match given up (unlimited time) leaves for the more-modes screen at once.
                if (Open<UIMatchMoreMode>() && !InState(KStore::StateDefine::GAME_STATE) && Settled())
                    step_ = Step::Leaving;
                return false;
            }
            // Hell and unlimited time pay no panel claim: their own way back.
            if (mode_ == GameType::HellMode || mode_ == GameType::UnlimitedTime) {
                // Unlimited time replaces this with the button of whichever screen is open. One of
                // the two is open for certain, as result was just found through the same calls.
                engine::Button* back = result->HellModeMainInterfaceBtn.get();
                if (mode_ == GameType::UnlimitedTime)
                    back = Open<UIMatchVictory>() ? Open<UIMatchVictory>()->limitedTimeBackBtn.get()
                                                  : Open<UIMatchFailure>()->unlimitedTimeBackBtn.get();
                if (Press(back)) {
                    print_("road: result, return");
                    step_ = Step::Leaving;
                }
                return false;
            }
            GoldPayoutPanel& panel = result->panel;
            engine::Button* claim = claim_ == Claim::Single ? panel.oneMultipleBtn.get() : panel.moreMultipleBtn.get();
            if (Press(claim)) {
                print_(std::string("road: result, claim ") + (claim_ == Claim::Single ? "single" : "video") +
                       " of base " + std::to_string(panel.base));
                // Moves on at the press; whether the gold was paid is found out in the next step.
                step_ = Step::Claimed;
            }
            return false;
        }
        case Step::Claimed: {
            FollowGameClock();
            // The return button is pressed only once it is usable. Until then the step stays here
            // and comes round again each frame.
            MatchResultBase* result = Open<UIMatchVictory>();
            if (!result) result = Open<UIMatchFailure>();
            if (!result) return false;
            // A video without reward gives the claim buttons back: the single claim then pays.
            if (!result->panel.Paid() && !result->panel.VideoRunning() && Usable(result->panel.oneMultipleBtn.get())) {
                print_("road: the video gave no reward; single claim");
                Press(result->panel.oneMultipleBtn.get());
                return false;
            }
            if (Press(result->panel.normalReturnBtn.get())) {
                print_("road: result, return");
                step_ = Step::Leaving;
            }
            return false;
        }
        case Step::Leaving: {
            FollowGameClock();
            // What appears on the way out depends on the match, so this step handles the screens
            // in whatever order they come and ends only at the menu. Skin screens go first because
            // they may lie over the others.
            if (UIMatchSelectSkin* select = Open<UIMatchSelectSkin>()) {
                if (Press(select->getBtn.get())) print_("road: challenge skin, take");
                return false;
            }
            if (UIMatchGetSkin* got = Open<UIMatchGetSkin>()) {
                if (Press(got->getBtn.get())) print_("road: skin obtained, continue");
                return false;
            }
            // The way back of hell and the other modes ends on the more-modes screen.
            if (UIMatchMoreMode* more = Open<UIMatchMoreMode>();
                more && Settled() && KStore::StateManager::Instance().GetStateType() != KStore::StateDefine::GAME_STATE &&
                !Open<UIMatchVictory>() && !Open<UIMatchFailure>()) {
                if (Press(more->Backbtn.get())) print_("road: more modes, back");
                return false;
            }
            UIMatchMain* menu = Open<UIMatchMain>();
            // An open menu is not enough: the game state must be left, no state change may be
            // running and both result screens must be closed, or the gold would be read too early.
            if (menu && Settled() && KStore::StateManager::Instance().GetStateType() != KStore::StateDefine::GAME_STATE &&
                !Open<UIMatchVictory>() && !Open<UIMatchFailure>()) {
                goldAfter_ = PlayeData::Instance().gold;
                backInMenu_ = true;
                print_("road: back in the menu; gold " + std::to_string(goldBefore_) + " -> " + std::to_string(goldAfter_));
                step_ = Step::Done;
                return true;
            }
            return false;
        }
        case Step::Done: return true;
    }
    return false;
}

void MenuRoad::Finish() {
    // Done on every path, even after a failure, so the date clock runs freely again for what comes
    // after.
    engine::DateTime::SetFixedNow(std::nullopt);
    if (step_ != Step::Done) {
        // Where it stopped: the open screens, top last, and what is left on the table.
        std::string open;
        if (UIManager* ui = UIManager::Instance())
            for (const auto& s : ui->UIList()) open += " " + s->ClassName() + (s->IsClose() ? "(closed)" : "");
        // No controller means there is no table, which is reported as 0 objects.
        const MatchGameController* game = MatchGameController::Instance();
        print_(std::string("road ") + MatchBot::ModeName(mode_) + ": did not come back to the menu (step " +
               std::to_string(static_cast<int>(step_)) + ", screens" + open + ", objects on the table " +
               std::to_string(game ? game->activeObjectsList.size() : 0) + ")");
    }
    // A second call finds the road done and prints nothing more.
    step_ = Step::Done;
}

}  // namespace app
