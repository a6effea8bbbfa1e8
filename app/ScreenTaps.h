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
    // Once a frame; true once every name was pressed.
    bool Observe();

private:
    std::vector<std::string> names_;
    std::function<void(const std::string&)> print_;
    size_t next_ = 0;
    int wait_ = 30;
    bool bootDone_ = false;
    int bootFrames_ = 0;
    std::optional<engine::Vector2> releaseAt_;
};

}  // namespace app
