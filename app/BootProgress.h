#pragma once
// Boot progress of a client run, read each frame from the start-up object: the overlay's
// creation tips, both boot counters with the start-up screen's bar, the game state, and
// whether a named state has been reached.
#include <functional>
#include <optional>
#include <string>

#include "core/StateManager.h"

namespace app {

class BootProgress {
public:
    // `print` receives one line per change; `until` names the state that ends the run.
    BootProgress(std::function<void(const std::string&)> print, std::optional<KStore::StateDefine> until);
    // One look at the game; true once the state asked for has been reached.
    bool Observe();
    bool reached() const { return reached_; }
    // The state named by a text ("MAIN_STATE" or its number); none for another text.
    static std::optional<KStore::StateDefine> ParseState(const std::string& text);
    // The overlay's question box while it is shown, as "title: text [left | right]": a
    // question only a person answers (retry or quit after a failed login, init or request).
    static std::optional<std::string> OpenDialog();

private:
    std::function<void(const std::string&)> print_;
    std::optional<KStore::StateDefine> until_;
    std::string lastTip_;
    int lastFirst_ = -100, lastSecond_ = -100;
    KStore::StateDefine lastState_ = KStore::StateDefine::STATE_NONE;
    bool reached_ = false;
    bool fatalPrinted_ = false;
};

}  // namespace app
