/*
 * Watches start-up from outside by polling: each Observe call compares the game's current tip,
 * boot counters and state with what was seen before and sends print_ a line for what changed. The
 * overlay, app object and state manager may each be absent on an early frame, so every read is
 * guarded. ParseState turns a text into the state to wait for, and OpenDialog reads the question
 * box on request without touching the polling state.
 */
#include "app/BootProgress.h"

#include <cmath>

#include "core/AppManager.h"
#include "core/MainLoading.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "screens/UIStartLoading.h"

namespace app {

BootProgress::BootProgress(std::function<void(const std::string&)> print, std::optional<KStore::StateDefine> until)
    : print_(std::move(print)), until_(until) {}

std::optional<KStore::StateDefine> BootProgress::ParseState(const std::string& text) {
    using KStore::StateDefine;
    for (StateDefine s : {StateDefine::MAIN_STATE, StateDefine::GAME_STATE, StateDefine::GAMEOUT_STATE})
        if (text == KStore::StateName(s) || text == std::to_string(static_cast<int>(s))) return s;
    return std::nullopt;
}

std::optional<std::string> BootProgress::OpenDialog() {
    MainLoading* loading = MainLoading::Instance();
    // activeInHierarchy also rejects a box whose own flag is on while a parent is switched off.
    if (!loading || !loading->DialogBox || !loading->DialogBox->activeInHierarchy()) return std::nullopt;
    auto text = [](const engine::Ref<engine::Text>& t) { return t ? t->text() : std::string(); };
    return text(loading->DialogBoxTitle) + ": " + text(loading->DialogBoxTip) + " [" + text(loading->LeftBtnText) +
           " | " + text(loading->RightBtnText) + "]";
}

bool BootProgress::Observe() {
    std::string frame = "[frame " + std::to_string(engine::Time::frameCount()) + "] ";
    if (MainLoading* loading = MainLoading::Instance()) {
        std::string tip = loading->LoadingTip ? loading->LoadingTip->text() : std::string();
        if (!tip.empty() && tip != lastTip_) print_(frame + "overlay: " + tip);
        // An empty tip is stored too, so the same text coming back after a blank is printed again.
        lastTip_ = tip;
    }
    AppManager* app = AppManager::Instance();
    if (AppManager::fatalSetup && !fatalPrinted_) {
        fatalPrinted_ = true;
        print_(frame + "boot stopped: the package settings or tables cannot be used (see the log)");
    }
    if (app) {
        int first = AppManager::loadOnceCounter, second = app->loadCounter;
        if (first != lastFirst_ || second != lastSecond_) {
            std::string line = frame + "boot: first counter " + std::to_string(first) + ", second counter " +
                               std::to_string(second);
            if (UIStartLoading* start = UIStartLoading::Instance())
                line += ", progress " + std::to_string(static_cast<int>(std::lround(start->GetProgressValue() * 100))) +
                        "%";
            print_(line);
            lastFirst_ = first;
            lastSecond_ = second;
        }
    }
    KStore::StateDefine state = KStore::StateManager::HasInstance() ? KStore::StateManager::Instance().GetStateType()
                                                                    : KStore::StateDefine::STATE_NONE;
    bool changing = KStore::StateTransform::IsTransform();
    // While a change is running lastState_ stays as it was, so the new state is still printed on
    // the first look after the change ends.
    if (state != lastState_ && !changing) {
        print_(frame + "state: " + KStore::StateName(state));
        lastState_ = state;
    }
    // A state counts as reached once its change is over.
    if (until_ && state == *until_ && !changing && !reached_) reached_ = true;
    // The flag is never cleared, so the answer stays true even when the game moves on to another
    // state.
    return reached_;
}

}  // namespace app
