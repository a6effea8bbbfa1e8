#pragma once
// Presses buttons of the open screens by name, in turn, each once a usable button of that
// name is shown and nothing covers it (a real touch through the event system). The client's
// --tap option uses it to reach a screen for a screenshot.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace app {

class ScreenTaps {
public:
    ScreenTaps(std::vector<std::string> names, std::function<void(const std::string&)> print);
    // Once a frame; true once every name was pressed, or once one cannot be (failed()).
    bool Observe();
    bool done() const { return next_ >= names_.size(); }
    // A name no open screen showed as a usable, uncovered button while the screens stood
    // still for kLookFrames frames (the line saying so is printed).
    bool failed() const { return failed_; }
    // The first name not pressed, empty once all were.
    std::string pending() const { return done() ? std::string() : names_[next_]; }
    static constexpr int kLookFrames = 600;

private:
    std::vector<std::string> names_;
    std::function<void(const std::string&)> print_;
    size_t next_ = 0;
    int wait_ = 30;
    bool bootDone_ = false;
    int bootFrames_ = 0;
    std::optional<engine::Vector2> releaseAt_;
    int looked_ = 0;
    bool covered_ = false;
    bool failed_ = false;
};

}  // namespace app
