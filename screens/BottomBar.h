#pragma once
// The bar of five tabs at the bottom of the menu scene (shop, more modes, home, PVP, segment
// rewards), held by the loading overlay for the whole run. BtnSelected draws the tabs, lights
// the one of the screen in front and opens the tab screens; BottomMenu, on the bar's canvas,
// shows the bar outside a match and draws it below the listed popups.
#include <array>
#include <memory>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class Canvas;
class Font;
class Image;
class Outline;
class Sprite;
class Text;
}  // namespace engine

enum class EWindows { Hold = 1, MoreGame = 2, Add = 3, PVP = 4, Rank = 5 };

class BtnSelected : public engine::Behaviour {
public:
    struct Tab {
        engine::Ref<engine::Button> btn;
        engine::Ref<engine::Image> image, imageSelected;
        engine::Ref<engine::Text> text;
        std::shared_ptr<engine::Sprite> oriSprite, changeSprite;
        engine::Vector2 oriPos, changePos;
        engine::Ref<engine::Outline> outline;
        bool isSelected = false;
        bool sw = false;  // must be redrawn
    };
    // In the order shop, more modes, home, PVP, segment.
    std::array<Tab, 5> tabs;
    std::shared_ptr<engine::Sprite> iLock;
    engine::Color OriColor{}, ChangeColor{};
    // The unlocked icons were restored since the start or the last daily reset.
    static inline bool isDone = false;

    // The tester switch, honoured only where the developer tools are built.
    static bool PermanentUnlocking();
    Tab& TabOf(EWindows w) { return tabs[static_cast<size_t>(static_cast<int>(w) - 1)]; }
    EWindows Selected() const;

    void RefreBtnStatu();
    void SetFont(const std::shared_ptr<engine::Font>& font);
    void OnTabClick(EWindows w);
    void OnBtnRankClick() { OnTabClick(EWindows::Rank); }

    void Start() override;
    // The lit tab follows the tab screen in front, however it was reached (a screen's own
    // back button, a menu button, a result screen).
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Select(EWindows w);
    void Mark(EWindows w);  // selects the tab and marks every tab to be redrawn
    std::array<engine::EventHandle, 5> clicks_{};
    bool started_ = false;
};

class BottomMenu : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> uiBottomMenu;
    engine::Ref<engine::Canvas> canvas;
    static constexpr int kOverOrder = 9100;

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
