#pragma once
// The dishes of the menu scene: each carries the button of its scene object and the skin it
// shows; a tap shows the skin's name beside it through the main menu's label.
#include <functional>
#include <string>
#include <vector>

#include "core/Links.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

// Where a dish reaches the main menu's skin-name label; the client's start-up connects it.
struct SkinLinks {
    // UIMatchMain.SetSkinInfo(pos, skinName, deviation, rotation) on the open main menu.
    std::function<void(engine::Transform*, const std::string&, engine::Vector3, engine::Vector3)> setSkinInfo =
        links::Missing<void(engine::Transform*, const std::string&, engine::Vector3, engine::Vector3)>(
            "SkinLinks.setSkinInfo");
    static SkinLinks& Get();
    void UnconnectedLinks(std::vector<std::string>& out) const { links::CollectUnconnected(out, setSkinInfo); }
};

class SkinInfoBase : public engine::Behaviour {
public:
    engine::Ref<engine::Button> skinBtn;  // the button of its own object, taken at creation
    int skinId = 0;
    engine::Vector3 deviation;  // added to the label's local position
    engine::Vector3 rotation;   // Euler angles of the label and its text

    void Awake() override;
    void Update() override {}
    // Logs the skin's name and shows it beside this dish.
    void ShowInfo();
    void VisitFields(engine::FieldVisitor& v) override;
};

// Marks the player's own dish in the menu scene.
class MySkinCtr : public engine::Behaviour {};
