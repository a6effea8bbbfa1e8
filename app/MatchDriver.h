#pragma once
// The headless match run of the client: once the game has booted to the main menu it
// asks the server to start a match of the mode (the mode's play type), enters the match
// through the game state once a battle id has come back, lets the match bot play it and
// prints the result line. With props on the player holds the level-start popup's
// firecracker when the match starts, and the bot uses every prop and gift.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    // The server's play type of a mode (main 1, topic 2, unlimited time 3, fruits 4, hell 5,
    // shoes 6, lipstick 7, western food 9); none for a mode the start request does not take.
    static std::optional<int> PlayType(GameType mode);
    // Runs the level set-up of the screen a player starts the mode from (on the open HUD and
    // the match scene's controller); `fromPropPanel`: the level-start popup's prop panel.
    static void SetUpAsItsScreen(GameType mode, bool fromPropPanel);
    // True once the match has been entered and set up.
    bool started() const { return setUp_; }
    // Seconds of game time since the match was set up, while the bot is still playing it
    // (none before and once the match has come to its outcome).
    std::optional<double> playingFor() const;
    // True when the server gave the match no battle id (the run is over then).
    bool startFailed() const { return startFailed_; }
    // True when the match came to an outcome.
    bool decided() const { return decided_; }
    // The bot's report once the run is over.
    const MatchBot::Report& report() const { return report_; }

private:
    void RequestStart();
    void Enter();
    void FollowGameClock();
    static bool AtMenu();
    // Frames the run follows the game after the match's outcome (20 s on the physics step).
    static constexpr int kAfterOutcomeFrames = 20 * 50;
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
    double setUpAt_ = 0;
    bool requested_ = false, entered_ = false, setUp_ = false, done_ = false, decided_ = false;
    bool startFailed_ = false;
    bool botDone_ = false;
    std::chrono::steady_clock::time_point outcomeAt_;
    int afterFrames_ = 0;
    // Lets a start reply that comes after the driver has gone find nothing to call.
    std::shared_ptr<MatchDriver*> self_ = std::make_shared<MatchDriver*>(this);
};

}  // namespace app
