#include "app/MenuRoad.h"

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
#include "screens/UIMatchMain.h"
#include "screens/UIMatchPlay.h"
#include "screens/UIMatchResults.h"
#include "screens/UIMatchSkinGift.h"
#include "screens/UIStartLoading.h"
#include "ui/UIManager.h"

namespace app {

namespace {
template <typename T>
T* Open() {
    T* ui = T::Instance();
    return ui && !ui->IsClose() ? ui : nullptr;
}
bool Settled() {
    return KStore::StateManager::HasInstance() && !KStore::StateTransform::IsTransform();
}
bool InState(KStore::StateDefine s) { return Settled() && KStore::StateManager::Instance().GetStateType() == s; }
bool Usable(engine::Button* b) { return b && b->sceneObject()->activeInHierarchy() && b->IsInteractable(); }
constexpr int kSettleFrames = 30;
}  // namespace

MenuRoad::MenuRoad(GameType mode, unsigned seed, Claim claim, std::function<void(const std::string&)> print)
    : mode_(mode), seed_(seed), claim_(claim), print_(std::move(print)), bot_(false) {}

void MenuRoad::Fail(const std::string& why) {
    print_(std::string("road ") + MatchBot::ModeName(mode_) + ": error: " + why);
    step_ = Step::Done;
}

bool MenuRoad::Press(engine::Button* button) {
    if (!Usable(button)) return false;
    // Something over the button (the network wait, another screen) takes the touch first.
    auto at = UncoveredPointOf(button);
    if (!at) return false;
    engine::Input::QueueMousePosition(*at);
    engine::Input::QueueMouseButton(0, true);
    releaseAt_ = *at;
    return true;
}

// The revive offer holds the match stopped under its own popup; the decline is taken as its
// cancel button's handler takes it.
bool MenuRoad::DeclineRevive() {
    UIMatchResurrection* revive = Open<UIMatchResurrection>();
    if (!revive) return false;
    engine::Input::QueueTouch(0, engine::TouchPhase::Ended, {0, 0});
    engine::Input::QueueMouseButton(0, false);
    print_("road: revive offer, decline");
    revive->CancleBtnClick();
    wait_ = kSettleFrames;
    return true;
}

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

bool MenuRoad::Observe() {
    if (step_ == Step::Done) return true;
    ++frames_;
    if (releaseAt_) {
        engine::Input::QueueMousePosition(*releaseAt_);
        engine::Input::QueueMouseButton(0, false);
        releaseAt_.reset();
        wait_ = kSettleFrames;
        return false;
    }
    if (wait_ > 0) {
        --wait_;
        return false;
    }
    switch (step_) {
        case Step::Menu: {
            const UIStartLoading* start = UIStartLoading::Instance();
            UIMatchMain* menu = Open<UIMatchMain>();
            if (!InState(KStore::StateDefine::MAIN_STATE) || (start && !start->IsClose()) || !menu) return false;
            if (mode_ != GameType::Main) {
                Fail("only the main level is started from the menu here");
                return true;
            }
            if (Usable(menu->NotPlayBtn.get())) {
                Fail("the main level was already cleared today");
                return true;
            }
            goldBefore_ = PlayeData::Instance().gold;
            if (Press(menu->PlayBtn.get())) {
                print_("road: menu, play");
                step_ = Step::LevelStart;
            }
            return false;
        }
        case Step::LevelStart: {
            UIMatchPlay* play = Open<UIMatchPlay>();
            if (!play) {
                if (InState(KStore::StateDefine::GAME_STATE) && MatchGameController::Instance() && Open<UIMatchGame>()) {
                    print_(std::string("road: match ") + MatchBot::ModeName(mode_));
                    step_ = Step::Match;
                }
                return false;
            }
            if (play->StartInFlight()) return false;
            const bool plain = play->BG && play->BG->activeSelf();
            engine::Random::InitState(static_cast<int>(seed_));
            if (Press(plain ? play->PlayBtn.get() : play->BaoZhuPlayBtn.get())) print_("road: level start, play");
            return false;
        }
        case Step::Match:
            FollowGameClock();
            // Time ran out: the revive offer is declined, as a player who has lost would.
            if (DeclineRevive()) return false;
            if (bot_.Step()) return false;
            report_ = bot_.Result();
            print_(MatchBot::Format(mode_, seed_, report_));
            // A drag the bot was in the middle of when the match ended lets go.
            engine::Input::QueueTouch(0, engine::TouchPhase::Ended, {0, 0});
            engine::Input::QueueMouseButton(0, false);
            step_ = Step::Result;
            wait_ = kSettleFrames;
            return false;
        case Step::Result: {
            FollowGameClock();
            if (DeclineRevive()) return false;
            MatchResultBase* result = Open<UIMatchVictory>();
            if (!result) result = Open<UIMatchFailure>();
            if (!result) return false;
            GoldPayoutPanel& panel = result->panel;
            engine::Button* claim = claim_ == Claim::Single ? panel.oneMultipleBtn.get() : panel.moreMultipleBtn.get();
            if (Press(claim)) {
                print_(std::string("road: result, claim ") + (claim_ == Claim::Single ? "single" : "video") +
                       " of base " + std::to_string(panel.base));
                step_ = Step::Claimed;
            }
            return false;
        }
        case Step::Claimed: {
            FollowGameClock();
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
            if (UIMatchSelectSkin* select = Open<UIMatchSelectSkin>()) {
                if (Press(select->getBtn.get())) print_("road: challenge skin, take");
                return false;
            }
            if (UIMatchGetSkin* got = Open<UIMatchGetSkin>()) {
                if (Press(got->getBtn.get())) print_("road: skin obtained, continue");
                return false;
            }
            UIMatchMain* menu = Open<UIMatchMain>();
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
    engine::DateTime::SetFixedNow(std::nullopt);
    if (step_ != Step::Done) {
        // Where it stopped: the open screens, top last, and what is left on the table.
        std::string open;
        if (UIManager* ui = UIManager::Instance())
            for (const auto& s : ui->UIList()) open += " " + s->ClassName() + (s->IsClose() ? "(closed)" : "");
        const MatchGameController* game = MatchGameController::Instance();
        print_(std::string("road ") + MatchBot::ModeName(mode_) + ": did not come back to the menu (step " +
               std::to_string(static_cast<int>(step_)) + ", screens" + open + ", objects on the table " +
               std::to_string(game ? game->activeObjectsList.size() : 0) + ")");
    }
    step_ = Step::Done;
}

}  // namespace app
