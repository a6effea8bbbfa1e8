#include "app/ScreenTaps.h"

#include "app/MatchBot.h"
#include "player/PlayeData.h"
#include "core/MainLoading.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "ui/UIManager.h"

namespace app {
namespace {

engine::Button* FindIn(engine::Transform* t, const std::string& name) {
    if (!t || !t->sceneObject()->activeInHierarchy()) return nullptr;
    if (t->sceneObject()->name() == name)
        if (auto* b = t->sceneObject()->GetComponent<engine::Button>(); b && b->IsInteractable()) return b;
    for (int i = 0; i < t->childCount(); ++i)
        if (engine::Button* b = FindIn(t->GetChild(i), name)) return b;
    return nullptr;
}

// The topmost open screen's usable button of that name.
engine::Button* Find(const std::string& name) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return nullptr;
    const auto& list = ui->UIList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && !(*it)->IsClose() && (*it)->Root())
            if (engine::Button* b = FindIn((*it)->Root()->transform(), name)) return b;
    // The bottom bar and the overlay live in the start scene's loading object.
    if (MainLoading* loading = MainLoading::Instance()) return FindIn(loading->transform(), name);
    return nullptr;
}

}  // namespace

ScreenTaps::ScreenTaps(std::vector<std::string> names, std::function<void(const std::string&)> print)
    : names_(std::move(names)), print_(std::move(print)) {}

bool ScreenTaps::Observe() {
    if (releaseAt_) {
        engine::Input::QueueMousePosition(*releaseAt_);
        engine::Input::QueueMouseButton(0, false);
        releaseAt_.reset();
        return false;
    }
    if (failed_ || next_ >= names_.size()) return true;
    // The boot's last requests (player info, skins) answer after the menu is up: the first
    // press waits for the player's info and the skin list that follows it.
    if (next_ == 0 && !bootDone_) {
        if (PlayeData::Instance().settingID != 0) ++bootFrames_;
        bootDone_ = bootFrames_ > 120;
        return false;
    }
    if (wait_ > 0) {
        --wait_;
        return false;
    }
    // Nothing is pressed while the loading overlay waits for a reply.
    if (MainLoading* loading = MainLoading::Instance(); loading && loading->IsPanelActive()) return false;
    engine::Button* button = Find(names_[next_]);
    std::optional<engine::Vector2> at;
    if (button) at = UncoveredPointOf(button);
    if (!at) {
        // A screen that opens or a cover that fades goes in a few frames; a name that stays
        // unpressable this long is not there to press.
        covered_ = button != nullptr;
        if (++looked_ < kLookFrames) return false;
        print_("tap: " + names_[next_] + (covered_ ? ": the button is covered on the open screens"
                                                   : ": no usable button of that name on the open screens"));
        failed_ = true;
        return true;
    }
    looked_ = 0;
    engine::Input::QueueMousePosition(*at);
    engine::Input::QueueMouseButton(0, true);
    releaseAt_ = *at;
    print_("tap: " + names_[next_]);
    ++next_;
    wait_ = 30;  // the next screen opens and settles
    return false;
}

}  // namespace app
