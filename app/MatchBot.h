#pragma once
// A player for whole matches, for tests and demonstrations: it touches a table object
// through the camera ray, drags it over the door and lets go, one object after another,
// bringing the partner of the door's first object whenever it can. It plays through the
// engine's input queue like a finger would, one step per frame.
#include <optional>
#include <string>

#include "match/GameType.h"

namespace app {

class MatchBot {
public:
    struct Report {
        std::string outcome;  // "victory", "failure" or "undecided"
        int score = 0;        // pairs cleared (unlimited time: the score)
        int combos = 0;       // the longest combo
        int frames = 0;       // frames from the set-up to the outcome
        int useTimeMs = 0;    // the duration the match reports with its result
        bool reviveOffered = false;
    };

    // The mode's own name (Main, TodayTopic, HellMode, ...), or none.
    static std::optional<GameType> ParseMode(const std::string& name);
    static const char* ModeName(GameType mode);

    // One frame of play: reads the table and queues the next touch. False once the match
    // has an outcome (or none can come: no controller, a revive offer left open).
    bool Step();
    // Plays frames on the present fixed step until the outcome or `maxFrames`.
    Report Play(int maxFrames);
    Report Result() const;
    static std::string Format(GameType mode, unsigned seed, const Report& r);

private:
    enum class Phase { Pick, Press, Drag, Hold, Release };
    Phase phase_ = Phase::Pick;
    int wait_ = 0;
    int step_ = 0;
    int frames_ = 0;
    float fromX_ = 0, fromY_ = 0, toX_ = 0, toY_ = 0;
    bool aside_ = false;
    int digs_ = 0;
};

}  // namespace app
