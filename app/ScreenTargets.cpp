#include "app/ScreenTargets.h"

#include <cmath>
#include <vector>

#include "app/MatchBot.h"
#include "core/MainLoading.h"
#include "match/DragObject.h"
#include "match/MatchGameController.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "ui/UIManager.h"

namespace app {
namespace {

std::string Point(engine::Vector2 p) {
    return std::to_string(static_cast<int>(std::lround(p.x))) + "," + std::to_string(static_cast<int>(std::lround(p.y)));
}

void Collect(engine::Transform* t, std::string& out) {
    if (!t || !t->sceneObject()->activeInHierarchy()) return;
    engine::SceneObject* o = t->sceneObject();
    engine::Selectable* widget = o->GetComponent<engine::Button>();
    if (!widget) widget = o->GetComponent<engine::InputField>();
    if (widget && widget->isActiveAndEnabled() && widget->IsInteractable())
        if (auto at = UncoveredPointOf(widget)) out += " " + o->name() + "@" + Point(*at);
    for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), out);
}

}  // namespace

void ScreenTargets::Say(std::string& last, const std::string& line) {
    if (line == last) return;
    last = line;
    print_("targets: " + line);
}

void ScreenTargets::Observe() {
    // Whether a finger holds a table object, at once, and where the held object follows it
    // to: a drag waits for both (a release lays the object where the last frame put it).
    MatchGameController* game = MatchGameController::Instance();
    if (game && DragObject::haveCatch) {
        const engine::Vector3 pointer = engine::Input::MousePosition();
        Say(held_, "holding " + Point({pointer.x, pointer.y}));
    } else {
        Say(held_, "not holding");
    }
    // The rest a few times a second: falling models and sliding screens would print every frame.
    if (engine::Time::frameCount() % 6 != 0) return;
    if (game) Say(score_, "score " + std::to_string(game->levelScore));
    Say(screen_, "screen " + std::to_string(engine::Screen::width()) + " " + std::to_string(engine::Screen::height()));
    std::string widgets;
    if (UIManager* ui = UIManager::Instance())
        for (const auto& screen : ui->UIList())
            if (screen && !screen->IsClose() && screen->Root()) Collect(screen->Root()->transform(), widgets);
    if (MainLoading* loading = MainLoading::Instance()) Collect(loading->transform(), widgets);
    Say(widgets_, "widgets" + widgets);
    if (auto pair = MatchBot::FindPair())
        Say(pair_, "pair " + Point(pair->first) + " " + Point(pair->second) + " door " + Point(pair->door));
    else
        Say(pair_, "no pair");
}

}  // namespace app
