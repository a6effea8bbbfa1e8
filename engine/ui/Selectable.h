#pragma once
// Interactive widgets. A selectable is interactable when its own switch is on and no
// canvas group above it turns interaction off; a press on it makes it the event system's
// selected object.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // The own switch and every canvas group above.
    bool IsInteractable() const;
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }
    Image* image() const { return dynamic_cast<Image*>(targetGraphic_.get()); }

    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return selected_; }
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void Awake() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Refused when it would turn off the last toggle of a group that needs one on.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);
    // The check mark, shown while on.
    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
};

// At most one of its toggles is on (exactly one unless switching off is allowed).
class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Turns the others off.
    void NotifyToggleOn(Toggle* t, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    void VisitFields(FieldVisitor& visitor) override;

private:
    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    Event<float> onValueChanged;

    float minValue() const { return min_; }
    void SetMinValue(float v);
    float maxValue() const { return max_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool on);
    // Clamped to the range (and rounded with whole numbers).
    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);

    RectTransform* fillRect() const { return fillRect_.get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* r);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    int Axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fillRect_, handleRect_;
};

// Scrolls a content rect inside a viewport by dragging and scroll input. The normalised
// position is 0 at the left / bottom end of the content and 1 at the right / top end.
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    Event<Vector2> onValueChanged;

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    // The rect the content shows through (its own rect when unset).
    RectTransform* viewport() const;
    void SetViewport(RectTransform* r) { viewport_ = r; }
    bool horizontal = true;
    bool vertical = true;
    // Elastic content springs back to its bounds when released; clamped content never
    // leaves them.
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 0); }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 1); }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    struct Bounds2 {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    Bounds2 ViewBounds() const;
    Bounds2 ContentBounds() const;
    // How far the content must move to get back inside its bounds.
    Vector2 Offset(Vector2 delta) const;
    void SetNormalizedOnAxis(float v, int axis);
    void MoveContent(Vector2 localDelta);
    Vector2 ToViewportLocal(const PointerEventData& e, bool& ok) const;

    Ref<RectTransform> content_, viewport_;
    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStart_, contentStart_;
    Vector2 lastPosition_;
    bool hasLast_ = false;
};

// The device's on-screen keyboard: present on phones, absent here unless a test says so.
class TouchScreenKeyboard {
public:
    static bool isSupported();
    static void SetSupported(bool supported);
};

// A one-line (or multi-line) text entry. A press selects and focuses it; while focused it
// takes typed keys (letters, digits, space; backspace deletes before the caret, the arrow
// keys move the caret, return ends the edit), the window's typed text and text from the
// on-screen keyboard.
// Losing the selection ends the edit.
class InputField : public Selectable, public IPointerClickHandler, public IDragHandler {
public:
    enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Password = 7 };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text) { Set(text, true); }
    void SetTextWithoutNotify(const std::string& text) { Set(text, false); }
    // 0: no limit. Counted in characters.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType t) { contentType_ = t; }
    LineType lineType() const { return lineType_; }
    void SetLineType(LineType t) { lineType_ = t; }
    Text* textComponent() const { return textComponent_.get(); }
    void SetTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void SetPlaceholder(Graphic* g);
    bool readOnly = false;

    // In characters, 0..length.
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int p);
    // The other end of the selection (the caret is its focus end); equal to the caret
    // when nothing is selected.
    int selectionAnchorPosition() const { return anchor_; }
    void SetSelectionAnchorPosition(int p);
    int selectionFocusPosition() const { return caret_; }
    void SetSelectionFocusPosition(int p) { SetCaretPosition(p); }
    // The first character the label shows: a single line wider than the label shows only
    // the part around the caret.
    int drawStart() const { return drawStart_; }
    // The index, among the shown characters, nearest a point in the text component's local
    // space (first line); add drawStart() for the index in the text.
    int GetCharacterIndexFromPosition(Vector2 localPoint) const;
    // Shows the current text on the label and the placeholder.
    void ForceLabelUpdate() { Show(); }
    bool isFocused() const { return focused_; }
    // The caret, a thin bar after the character at the caret, shown while the field is
    // focused and editable (made under the text component on first focus); none before.
    Image* caret() const { return caretBar_.get(); }
    void ActivateInputField();
    void DeactivateInputField();
    // Text typed on the on-screen keyboard, inserted at the caret while focused.
    void ProcessKeyboardText(const std::string& utf8);

    void OnPointerClick(PointerEventData& e) override;
    // Drags that start on the field stay with it (they do not scroll a view around it).
    void OnDrag(PointerEventData&) override {}
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void Update() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void Set(const std::string& text, bool notify);
    bool Accepts(char32_t c, const std::u32string& current, int at) const;
    void Insert(const std::u32string& chars);
    void Show();
    void PlaceCaret();
    // The text, the placeholder and the caret keep a colour that stands out from the box.
    Color StandOut(Color wanted) const;

    std::string text_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Ref<Image> caretBar_;
    int caret_ = 0;
    int anchor_ = 0;
    int drawStart_ = 0;
    bool focused_ = false;
};

// A pick-one list. The caption shows the chosen option; a click opens the list, made from
// the template object (hidden in the template) with one copy per option, whose toggle picks
// that option and closes the list. The template's child text named "Item Label" (or its
// first text) shows the option.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    Event<int> onValueChanged;
    std::vector<std::string> options;

    int value() const { return value_; }
    // Clamped into the options; notifies only on a change.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void AddOptions(const std::vector<std::string>& more);
    void ClearOptions();
    void RefreshShownValue();
    Text* captionText() const { return captionText_.get(); }
    void SetCaptionText(Text* t) { captionText_ = t; }
    RectTransform* templateRect() const { return template_.get(); }
    void SetTemplate(RectTransform* t) { template_ = t; }

    // The open list's item objects, in option order; empty while closed.
    const std::vector<Ref<SceneObject>>& Items() const { return items_; }
    bool IsExpanded() const { return !items_.empty(); }
    void Show();
    void Hide();

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void Set(int v, bool notify);
    int value_ = 0;
    Ref<Text> captionText_;
    Ref<RectTransform> template_;
    std::vector<Ref<SceneObject>> items_;
};

}  // namespace engine
