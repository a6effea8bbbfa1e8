#pragma once
// The headless run through the menu screens (--play-match MODE --via-menu): once the game has
// booted to the main menu it starts the match by the menu's and the level-start popup's own
// buttons, lets the match bot play it, claims the gold on the result screen (single, or the
// multiplied claim after the rewarded video), leaves by the result screen's return button
// (taking a challenge skin on the way when one is offered) and stops when the main menu is
// back. Buttons are pressed with the mouse, where a player's finger would be.
//
// The main level starts from the menu's play button, hell from its hell button and popup,
// the other modes from their cards on the more-modes screen (and the level-start popup);
// a run that ends on the more-modes screen leaves it by its back button. With
// `loseThenRetry` the first match is let run out of time, the revive is declined and the
// failure screen's retry restarts it in place, which the bot then plays.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/MatchBot.h"

namespace engine {
class Button;
}

namespace app {

class MenuRoad {
public:
    enum class Claim { Single, Video };
    MenuRoad(GameType mode, unsigned seed, Claim claim, std::function<void(const std::string&)> print,
             bool loseThenRetry = false);
    // One look at the game per frame; true once the run is over.
    bool Observe();
    void Finish();
    bool backInMenu() const { return step_ == Step::Done && backInMenu_; }
    int goldBefore() const { return goldBefore_; }
    int goldAfter() const { return goldAfter_; }
    const MatchBot::Report& report() const { return report_; }
    // True once the failure screen's retry has restarted the lost match in place.
    bool retried() const { return retried_; }

private:
    enum class Step { Menu, Entry, LevelStart, Match, Retry, Result, Claimed, Leaving, Done };
    // Presses the button with the mouse: down this frame, up at the next look. False while the
    // button is not there, not usable or covered by something else.
    bool Press(engine::Button* button);
    void Fail(const std::string& why);
    bool DeclineRevive();
    // The mode's popup or card after the menu (hell popup, more-modes card).
    void Entry();
    // True (and the step moves on) once the match has been entered.
    bool Entered();
    void PressRetry();
    bool Dragging();
    std::string Purse() const;
    void FollowGameClock();
    GameType mode_;
    unsigned seed_;
    Claim claim_;
    std::function<void(const std::string&)> print_;
    MatchBot bot_;
    MatchBot::Report report_;
    Step step_ = Step::Menu;
    std::optional<engine::Vector2> releaseAt_;
    int wait_ = 0;
    int frames_ = 0;
    int goldBefore_ = 0, goldAfter_ = 0;
    bool backInMenu_ = false;
    bool loseThenRetry_ = false, retried_ = false, retryClaimed_ = false;
    int tries_ = 0, idle_ = 0;
    int settleAfter_ = 30;
    std::optional<engine::Vector2> dragFrom_;
    engine::Vector2 dragTo_{};
    int dragStep_ = 0;
    std::int64_t wallAtEntry_ = 0;
    double gameAtEntry_ = 0;
    bool clockFollowed_ = false;
};

}  // namespace app
