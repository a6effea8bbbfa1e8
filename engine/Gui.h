#pragma once
// The immediate-mode GUI for developer tools. Once per rendered frame, after the UI
// canvases have rebuilt, the GUI pass calls OnGUI on every enabled GuiBehaviour; their
// calls lay out and draw windows, labels, buttons, toggles, text fields, boxes and scroll
// views, and answer the pointer at once. What they draw becomes one draw list (quads, text
// runs and clip rectangles, in GUI pixels: origin top left, y down) that the GPU backend
// draws last, over the 3D view and every canvas; the headless backend draws nothing and
// the list stays readable for tests. A pointer press that starts inside a GUI window is
// held back from Input, so it reaches neither the UI event system nor the scene.
//
// Layout: inside a window, elements stack downwards; BeginHorizontal starts a row. An
// element takes the width and height it is given, else its text's size (vertical groups:
// the group's whole width). Scroll views clip what they hold and scroll by dragging.
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

enum class GuiAnchor { UpperLeft, MiddleLeft, MiddleCenter };

struct GuiStyle {
    int fontSize = 0;  // 0: the skin's size for the element kind
    GuiAnchor alignment = GuiAnchor::MiddleLeft;
    bool bold = false;
};

struct GuiSkin {
    int labelFontSize = 14;
    int buttonFontSize = 14;
    float verticalScrollbarWidth = 12;
    float verticalScrollbarThumbWidth = 12;
    float horizontalScrollbarHeight = 12;
    float horizontalScrollbarThumbHeight = 12;
};

struct GuiCommand {
    enum class Kind { Quad, Text, Clip };
    Kind kind = Kind::Quad;
    Rect rect;  // Clip: the clip rectangle for what follows (width < 0: none)
    Color color;
    std::string text;
    int fontSize = 14;
    bool bold = false;
};

struct GuiDrawList {
    std::vector<GuiCommand> commands;
    // Text runs of the list, in drawing order.
    std::vector<const GuiCommand*> Texts() const;
    // The first text run whose text begins with `prefix`; none when there is none.
    const GuiCommand* FindText(const std::string& prefix) const;
};

// A behaviour that draws in the GUI pass.
class GuiBehaviour : public Behaviour {
public:
    virtual void OnGUI() = 0;
    void OnEnable() override;
    void OnDisable() override;
};

struct GuiOptions {
    float width = -1;  // < 0: from the content or the group
    float height = -1;
};

class GUI {
public:
    // The gap between two elements of a group.
    static constexpr float kSpacing = 2;

    // A window at `rect` (screen pixels, top left origin) with a title strip; `content`
    // draws inside it. Answers the rectangle after this pass's drags.
    static Rect Window(int id, Rect rect, const std::function<void(int)>& content, const std::string& title);
    // Inside a window: pressing within `strip` (window-relative) and moving drags it.
    static void DragWindow(Rect strip);

    static void Label(const std::string& text, GuiOptions o = {}, const GuiStyle* style = nullptr);
    static bool Button(const std::string& text, GuiOptions o = {}, const GuiStyle* style = nullptr);
    // A button drawn as a label (no frame).
    static bool LabelButton(const std::string& text, GuiOptions o = {}, const GuiStyle* style = nullptr);
    // Answers the new value; `asButton` draws it as a push button that stays down.
    static bool Toggle(bool value, const std::string& text, GuiOptions o = {}, const GuiStyle* style = nullptr,
                       bool asButton = false);
    // A one-line field; a click focuses it, then the typed text (any printable
    // character, UTF-8), the letter, digit and blank keys and Backspace edit it.
    // Answers the text.
    static std::string TextField(const std::string& text, GuiOptions o = {});
    static void Space(float pixels);

    static void BeginHorizontal(bool boxed = false, GuiOptions o = {});
    static void EndHorizontal();
    static void BeginVertical(bool boxed = false, GuiOptions o = {});
    static void EndVertical();
    // A view `o.height` high (its group's width unless given) over content scrolled by
    // `position`; answers the position after this pass's drag, kept inside the content
    // measured by the last pass.
    static Vector2 BeginScrollView(Vector2 position, GuiOptions o = {});
    static void EndScrollView();
    // Inside a scroll view: the content's visible stretch, top and bottom in content
    // pixels, so long lists lay out only what shows.
    static void VisibleContent(float& top, float& bottom);

    static Color contentColor();
    static void SetContentColor(Color c);
    static GuiSkin& skin();

    // The pass (run by the render stage once any GuiBehaviour is enabled).
    static void EnsurePass();
    static void RunPass();
    static const GuiDrawList& drawList();
    static int passes();
    // Whether a screen point (origin bottom left) lies in a window of the last pass.
    static bool InWindow(Vector2 screenPoint);
    static const std::vector<Rect>& windows();
    // The text width of a line at a size, in pixels.
    static float MeasureText(const std::string& text, int fontSize);
};

}  // namespace engine
