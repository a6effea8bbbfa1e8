#pragma once
// The headless match run of the client: once the game has booted to the main menu it
// enters the match of a mode through the game state, lets the match bot play it and
// prints the result line. With props on the player holds the level-start popup's
// firecracker when the match starts, and the bot uses every prop and gift.
#include <cstdint>
#include <functional>
#include <string>

#include "app/MatchBot.h"

namespace app {

class MatchDriver {
public:
    MatchDriver(GameType mode, unsigned seed, std::function<void(const std::string&)> print, bool useProps = false);
    // One look at the game per frame; true once the run is over.
    bool Observe();
    // Prints the result line when the run ended before the match did (or a note when the
    // match was never entered).
    void Finish();
    // True when the match came to an outcome.
    bool decided() const { return decided_; }
    // The bot's report once the run is over.
    const MatchBot::Report& report() const { return report_; }

private:
    void Enter();
    void FollowGameClock();
    GameType mode_;
    unsigned seed_;
    std::function<void(const std::string&)> print_;
    bool useProps_;
    MatchBot bot_;
    MatchBot::Report report_;
    // The wall clock of the run follows the game clock from the match's entry, so what the
    // services time by the wall clock (the video button's debounce) is the same every run.
    std::int64_t wallAtEntry_ = 0;
    double gameAtEntry_ = 0;
    bool entered_ = false, setUp_ = false, done_ = false, decided_ = false;
};

}  // namespace app
