#pragma once
// The headless match run of the client: once the game has booted to the main menu it
// enters the match of a mode through the game state, lets the match bot play it and
// prints the result line.
#include <functional>
#include <string>

#include "app/MatchBot.h"

namespace app {

class MatchDriver {
public:
    MatchDriver(GameType mode, unsigned seed, std::function<void(const std::string&)> print);
    // One look at the game per frame; true once the run is over.
    bool Observe();
    // Prints the result line when the run ended before the match did (or a note when the
    // match was never entered).
    void Finish();
    // True when the match came to an outcome.
    bool decided() const { return decided_; }

private:
    void Enter();
    GameType mode_;
    unsigned seed_;
    std::function<void(const std::string&)> print_;
    MatchBot bot_;
    bool entered_ = false, setUp_ = false, done_ = false, decided_ = false;
};

}  // namespace app
