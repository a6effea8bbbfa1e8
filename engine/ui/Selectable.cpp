/*
 * Implements the interactive widgets: a shared base that tracks pointer and selection state, and
 * buttons, toggles, sliders, scroll areas, text fields and dropdowns on top of it. Pointer,
 * selection and frame callbacks check that the widget may react, change the stored value, bring
 * the graphics, labels or anchors up to date, and then tell the listeners. Toggles share a group
 * that keeps its registered members exclusive. The slider and the scroll area work by geometry:
 * the screen point goes into a rect's local space, and the result is written back as anchors or as
 * an anchored position. The text field holds UTF-8 but counts carets and limits in decoded
 * characters.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Utf8.h"
#include "engine/ui/Canvas.h"

namespace engine {

// ---- selectable --------------------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroupsOf(sceneObject()).interactable; }

// Does nothing while the event system is in the middle of a selection change, so a select or
// deselect callback that gets here can't start a nested one.
void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    if (es && !es->alreadySelecting()) es->SetSelectedGameObject(sceneObject());
}

// The press is recorded even when the widget isn't interactable; only the selection depends on
// that.
void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) Select();
    pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }
void Selectable::OnSelect(BaseEventData&) { selected_ = true; }
void Selectable::OnDeselect(BaseEventData&) { selected_ = false; }

// A target graphic that was already assigned is kept; the object's own graphic is just the
// fallback.
void Selectable::Awake() {
    EnsureRectTransform(sceneObject());
    if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

// Gives up the selection only if the event system still points at this object, so disabling a
// widget doesn't clear a selection that has moved elsewhere. The flag is cleared here in either
// case and doesn't depend on a deselect callback.
void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = false;
    if (selected_) {
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == sceneObject())
            es->SetSelectedGameObject(nullptr);
        selected_ = false;
    }
}

void Selectable::VisitFields(FieldVisitor& v) {
    v.Field("interactable", interactable_);
    v.Field("targetGraphic", targetGraphic_);
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- toggles -----------------------------------------------------------------------

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_.get() == group) return;
    if (group_) group_->UnregisterToggle(this);
    // The old group has to be left before the pointer is replaced, and a disabled toggle joins the
    // new one later, in OnEnable. A toggle that arrives switched on turns the other members off.
    group_ = group;
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    ShowGraphic();
}

// The check mark is hidden through its renderer alpha, so the graphic's own colour and enabled
// state stay as they were.
void Toggle::ShowGraphic() {
    if (graphic_) graphic_->SetCanvasRendererAlpha(isOn_ ? 1.0f : 0.0f);
}

// Asking for the current state is a no-op without an event, which also ends the round trip through
// the group. Group rules apply only while the toggle is active and enabled. With A on and B off in
// a group that forbids switching off, A.Set(false) finds no other toggle on and returns, leaving A
// on.
void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.get();
    if (g && isActiveAndEnabled() && !on && !g->allowSwitchOff()) {
        // The last one on stays on.
        bool others = false;
        for (Toggle* t : g->ActiveToggles())
            if (t != this) others = true;
        if (!others) return;
    }
    // The state is stored before the group hears of it, so listeners of the toggles that go off
    // already see this one on. This toggle's own event comes last, after its graphic is right.
    isOn_ = on;
    if (g && on && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

// Makes the group consistent again after the toggle was away: one that comes back switched on
// turns the others off, but without events.
void Toggle::OnEnable() {
    if (group_) {
        group_->RegisterToggle(this);
        if (isOn_) group_->NotifyToggleOn(this, false);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (group_) group_->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
    if (group_) group_->UnregisterToggle(this);
}

void Toggle::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("isOn", isOn_);
    v.Field("group", group_);
    v.Field("graphic", graphic_);
}

// A toggle already in the list is skipped, so registering from both SetGroup and OnEnable can't
// enter it twice.
void ToggleGroup::RegisterToggle(Toggle* t) {
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.emplace_back(t);
}

// Also drops references whose toggle no longer exists. Removing a toggle that isn't in the list is
// harmless, which lets OnDisable and OnDestroy both call this.
void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Walks a copy, because a listener that runs when a toggle goes off may enable, disable or
    // regroup toggles and so change toggles_ during the loop.
    auto list = toggles_;
    for (auto& r : list) {
        if (!r || r.get() == on || !r->isOn()) continue;
        // Saved and put back around each toggle, so the "last one on stays on" rule in Toggle::Set
        // holds again as soon as that toggle is off.
        bool allow = allowSwitchOff_;
        allowSwitchOff_ = true;  // the new one is on: the others may go off
        if (notify)
            r->SetIsOn(false);
        else
            r->SetIsOnWithoutNotify(false);
        allowSwitchOff_ = allow;
    }
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

// The order is that of registration, so GetFirstActiveToggle gives the toggle that joined earliest
// among those on.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r.get());
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    auto on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

// Lifts the switch-off rule for the whole pass; otherwise the last toggle still on would refuse to
// go off. It walks a copy for the same reason as NotifyToggleOn.
void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool allow = allowSwitchOff_;
    allowSwitchOff_ = true;
    auto list = toggles_;
    for (auto& r : list) {
        if (!r) continue;
        if (notify)
            r->SetIsOn(false);
        else
            r->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff_ = allow;
}

void ToggleGroup::VisitFields(FieldVisitor& v) { v.Field("allowSwitchOff", allowSwitchOff_); }

// ---- slider ------------------------------------------------------------------------

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    whole_ = on;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

// An empty range gives 0 instead of dividing by zero. A range that runs downwards works too: min
// 10, max 0 and value 2.5 give (2.5 - 10) / (0 - 10) = 0.75.
float Slider::normalizedValue() const {
    if (max_ == min_) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) { SetValue(min_ + (max_ - min_) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs its bounds in order, and min_ may be larger than max_.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    float next = std::clamp(v, lo, hi);
    if (whole_) next = std::round(next);
    // An unchanged value is still redrawn, because its place in the range may have changed: 5 lies
    // at 0.5 in 0 to 10, but at 0.25 once the maximum is 20. Listeners hear only about real
    // changes.
    if (next == value_) {
        UpdateVisuals();
        return;
    }
    value_ = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

// Expresses the value purely through anchors, so the fill and the handle follow when their parent
// is resized. At n = 0.25 the fill spans 0 to 0.25 of the parent, or 0.75 to 1 when reversed.
// Across the sliding axis both stretch over the whole parent.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = Axis();
    bool reversed = Reversed();
    if (auto* fill = fillRect_.get()) {
        Vector2 mn = Vector2::zero(), mx = Vector2::one();
        if (reversed)
            AxisOf(mn, axis) = 1 - n;
        else
            AxisOf(mx, axis) = n;
        fill->SetAnchorMin(mn);
        fill->SetAnchorMax(mx);
    }
    if (auto* handle = handleRect_.get()) {
        Vector2 mn = Vector2::zero(), mx = Vector2::one();
        // Both anchors coincide on the sliding axis, so their span is zero and the handle's length
        // there is its sizeDelta alone.
        AxisOf(mn, axis) = AxisOf(mx, axis) = reversed ? 1 - n : n;
        handle->SetAnchorMin(mn);
        handle->SetAnchorMax(mx);
    }
}

// Measures the pointer against the rect that the handle moves in, or the fill's parent when the
// handle has none. Without such a rect, when the camera's ray misses its plane, or when the rect
// has no length on the axis, the value stays as it is.
void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = nullptr;
    if (handleRect_ && handleRect_->parent()) area = dynamic_cast<RectTransform*>(handleRect_->parent());
    if (!area && fillRect_ && fillRect_->parent()) area = dynamic_cast<RectTransform*>(fillRect_->parent());
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera.get(), local)) return;
    Rect r = area->rect();
    int axis = Axis();
    float size = AxisOf(r.size(), axis);
    if (size <= 0) return;
    // Local coordinates start at the pivot, so the rect's own position is taken off first: in a
    // rect from -100 with size 200, a pointer at 50 gives (50 + 100) / 200 = 0.75. A pointer past
    // either end is held at 0 or 1.
    float n = std::clamp((AxisOf(local, axis) - AxisOf(r.position(), axis)) / size, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1 - n : n);
}

// The value jumps to the pointer on the press itself, before any drag event.
void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == PointerEventData::InputButton::Left && isActiveAndEnabled() && IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left && isActiveAndEnabled() && IsInteractable()) UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("minValue", min_);
    v.Field("maxValue", max_);
    v.Field("wholeNumbers", whole_);
    v.Field("value", value_);
    v.Field("direction", direction_);
    v.Field("fillRect", fillRect_);
    v.Field("handleRect", handleRect_);
}

// ---- scroll rect -------------------------------------------------------------------

RectTransform* ScrollRect::viewport() const {
    if (viewport_) return viewport_.get();
    return dynamic_cast<RectTransform*>(transform());
}

ScrollRect::Bounds2 ScrollRect::ViewBounds() const {
    Rect r = viewport()->rect();
    return {r.min(), r.max()};
}

// Goes through world space, so rotation and scale between content and viewport are accounted for;
// the result is the box around the four corners in the viewport's space. Needs content_, which the
// callers check.
ScrollRect::Bounds2 ScrollRect::ContentBounds() const {
    RectTransform* view = viewport();
    auto corners = content_->GetWorldCorners();
    Bounds2 b;
    for (size_t i = 0; i < corners.size(); ++i) {
        Vector3 p = RectTransformUtility::WorldToLocalPoint(view, corners[i]);
        Vector2 q(p.x, p.y);
        b.min = i ? Vector2::Min(b.min, q) : q;
        b.max = i ? Vector2::Max(b.max, q) : q;
    }
    // Content smaller than the view counts as view-sized, grown around its pivot.
    Bounds2 v = ViewBounds();
    // In a view 100 high, content 40 high with pivot y = 1 leaves an excess of 60, all of it added
    // below, so the content rests at the top. After this step the box is at least as large as the
    // view on both axes, which Offset relies on.
    Vector2 excess = v.size() - b.size();
    Vector2 pivot = content_->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float e = AxisOf(excess, axis);
        if (e <= 0) continue;
        AxisOf(b.min, axis) -= e * AxisOf(pivot, axis);
        AxisOf(b.max, axis) += e * (1 - AxisOf(pivot, axis));
    }
    return b;
}

// The correction to add to a move of `delta` so that the content still covers the view; zero on an
// axis that is fine or can't scroll. With the view at 0 to 100, content that would land on 20 to
// 220 gives -20, and on -120 to 80 gives 20. As the content is never smaller than the view, only
// one side can be open at a time. The small tolerance keeps rounding errors from counting as a
// gap.
Vector2 ScrollRect::Offset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds2 v = ViewBounds(), c = ContentBounds();
    Vector2 mn = c.min + delta, mx = c.max + delta;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float minOffset = AxisOf(v.min, axis) - AxisOf(mn, axis);
        float maxOffset = AxisOf(v.max, axis) - AxisOf(mx, axis);
        if (minOffset < -0.001f)
            AxisOf(offset, axis) = minOffset;
        else if (maxOffset > 0.001f)
            AxisOf(offset, axis) = maxOffset;
    }
    return offset;
}

// The single place where scrolling moves the content, and where locked axes are dropped. A move
// that comes to zero returns early, so listeners aren't called while the content rests.
void ScrollRect::MoveContent(Vector2 localDelta) {
    if (!horizontal) localDelta.x = 0;
    if (!vertical) localDelta.y = 0;
    if (localDelta.sqrMagnitude() == 0) return;
    // From the viewport's space into the content's parent's.
    Vector3 world = viewport()->TransformVector({localDelta.x, localDelta.y, 0});
    Transform* parent = content_->parent();
    Vector3 d = parent ? parent->InverseTransformVector(world) : world;
    content_->SetAnchoredPosition(content_->anchoredPosition() + Vector2(d.x, d.y));
    onValueChanged.Invoke(normalizedPosition());
}

// On each axis, 0 means that the content's lower or left edge meets the view's, 1 the upper or
// right one. With a view of 100, content of 300 and 50 of it hidden below, the result is 50 / 200
// = 0.25. With practically nothing hidden the division is avoided and the answer is 0 or 1.
Vector2 ScrollRect::normalizedPosition() const {
    if (!content_) return {};
    Bounds2 v = ViewBounds(), c = ContentBounds();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = AxisOf(c.size(), axis) - AxisOf(v.size(), axis);
        float gap = AxisOf(v.min, axis) - AxisOf(c.min, axis);
        AxisOf(out, axis) = hidden <= 0.001f ? (gap > 0.001f ? 1.0f : 0.0f) : gap / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedOnAxis(float value, int axis) {
    if (!content_) return;
    Bounds2 v = ViewBounds(), c = ContentBounds();
    float hidden = AxisOf(c.size(), axis) - AxisOf(v.size(), axis);
    // The inverse of normalizedPosition: for 0.25 with 200 hidden, the content's lower edge
    // belongs 50 below the view's. The value isn't clamped, so numbers outside 0 to 1 place the
    // content beyond its bounds.
    float wantMin = AxisOf(v.min, axis) - value * hidden;
    Vector2 delta;
    AxisOf(delta, axis) = wantMin - AxisOf(c.min, axis);
    // MoveContent drops locked axes, but a position set from code has to work on those as well, so
    // both are unlocked for the call. The other axis doesn't move, as its delta is zero.
    bool keepH = horizontal, keepV = vertical;
    horizontal = vertical = true;
    MoveContent(delta);
    horizontal = keepH;
    vertical = keepV;
}

// The second call measures the bounds again after the first has moved the content. A change on
// both axes calls the listeners twice.
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedOnAxis(p.x, 0);
    SetNormalizedOnAxis(p.y, 1);
}

Vector2 ScrollRect::ToViewportLocal(const PointerEventData& e, bool& ok) const {
    Vector2 local;
    ok = RectTransformUtility::ScreenPointToLocalPointInRectangle(viewport(), e.position, e.pressEventCamera.get(), local);
    return local;
}

// Pressing on moving content stops its coasting, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) velocity_ = {};
}

// Stores where pointer and content were at the start; OnDrag works from these two points, so
// errors don't add up from event to event. Clearing hasLast_ keeps LateUpdate from deriving a
// speed from the position of an earlier drag.
void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content_) return;
    bool ok;
    pointerStart_ = ToViewportLocal(e, ok);
    if (!ok) return;
    contentStart_ = content_->anchoredPosition();
    dragging_ = true;
    hasLast_ = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content_ || !isActiveAndEnabled()) return;
    bool ok;
    Vector2 local = ToViewportLocal(e, ok);
    if (!ok) return;
    // Where the pointer would put the content (the content moves in its parent, the viewport).
    Vector2 position = contentStart_ + (local - pointerStart_);
    Vector2 current = content_->anchoredPosition();
    // Offset measures from where the content is now, so it gets the difference to the wanted
    // position. Adding the result puts the content exactly on its bound, which is where a clamped
    // rect stops.
    Vector2 offset = Offset(position - current);
    position += offset;
    if (movementType == MovementType::Elastic) {
        // Beyond the bounds the content follows the pointer ever more stiffly.
        Vector2 view = ViewBounds().size();
        for (int axis = 0; axis < 2; ++axis) {
            float o = AxisOf(offset, axis), size = AxisOf(view, axis);
            if (o == 0 || size <= 0) continue;
            // Lets part of the overshoot back in, always less than the view's size. With a view of
            // 100, pulling 50 too far shows 100 * (1 - 1 / 1.275), about 21.6, and pulling 1000
            // too far about 84.6. The sign of the offset decides on which side.
            float rubber = (1 - 1 / (std::fabs(o) * 0.55f / size + 1)) * size;
            AxisOf(position, axis) -= o > 0 ? rubber : -rubber;
        }
    }
    MoveContent(position - current);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content_) return;
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;
    // When only one axis scrolls, the stronger component of the wheel drives it: on a vertical
    // rect, x = 3 and y = 1 scroll by 3. The unused axis is then cleared.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 step = delta * scrollSensitivity;
    // Only the clamped type cuts the step here. An elastic rect may be scrolled past its bound and
    // is brought back by LateUpdate.
    if (movementType == MovementType::Clamped) step += Offset(step);
    MoveContent(step);
}

// While a drag lasts, this only measures the speed for later; OnDrag does the moving. Afterwards
// the spring back to the bounds takes precedence over coasting, and each frame does one or the
// other. It uses unscaled time, so scrolling doesn't depend on the game's time scale.
void ScrollRect::LateUpdate() {
    if (!content_) return;
    float dt = Time::unscaledDeltaTime();
    Vector2 position = content_->anchoredPosition();
    if (dragging_) {
        if (inertia && dt > 0 && hasLast_) {
            Vector2 v = (position - lastPosition_) / dt;
            // Blends the new speed in instead of taking it over, so one uneven frame doesn't
            // decide the throw: at dt = 0.02 the new sample weighs 0.2.
            velocity_ = Vector2::Lerp(velocity_, v, std::min(1.0f, dt * 10));
        }
        lastPosition_ = position;
        hasLast_ = true;
        return;
    }
    hasLast_ = false;
    Vector2 offset = Offset({});
    if (movementType == MovementType::Elastic && offset.sqrMagnitude() > 0) {
        // Springs back over about `elasticity` seconds.
        float k = elasticity > 0 ? std::min(1.0f, dt / elasticity) : 1.0f;
        // Each frame covers a share of what remains, 0.2 of it for dt = 0.02 and elasticity 0.1,
        // which alone would never quite arrive. So anything nearer than half a unit is closed in
        // one step. Leftover speed is dropped, or it would push the content out again.
        Vector2 step = offset.sqrMagnitude() < 0.25f ? offset : offset * k;
        velocity_ = {};
        MoveContent(step);
        return;
    }
    if (inertia && velocity_.sqrMagnitude() > 0 && dt > 0) {
        // The rate is the share of speed kept per second, and the power makes the slowdown
        // independent of the frame rate: a rate of 0.25 keeps half the speed after 0.5 seconds.
        // Below one unit per second the motion ends.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        if (velocity_.magnitude() < 1) velocity_ = {};
        Vector2 step = velocity_ * dt;
        if (movementType == MovementType::Clamped) {
            // A correction on an axis means that the content has reached its edge there, so that
            // axis stops while the other one coasts on.
            Vector2 o = Offset(step);
            if (o.x != 0) velocity_.x = 0;
            if (o.y != 0) velocity_.y = 0;
            step += o;
        }
        MoveContent(step);
    } else if (!inertia) {
        velocity_ = {};
    }
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::VisitFields(FieldVisitor& v) {
    v.Field("content", content_);
    v.Field("viewport", viewport_);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("movementType", movementType);
    v.Field("elasticity", elasticity);
    v.Field("inertia", inertia);
    v.Field("decelerationRate", decelerationRate);
    v.Field("scrollSensitivity", scrollSensitivity);
}

// ---- input field -------------------------------------------------------------------

void InputField::SetCharacterLimit(int n) {
    characterLimit_ = std::max(0, n);
    if (characterLimit_ > 0) {
        std::u32string chars = Utf8::Decode(text_);
        if (static_cast<int>(chars.size()) > characterLimit_) {
            chars.resize(static_cast<size_t>(characterLimit_));
            Set(Utf8::Encode(chars), true);
        }
    }
}

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    Show();
}

void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    Show();
}

// Positions count decoded characters from 0 up to the length, which stands for the place after the
// last one. Out-of-range values are pulled in, so the arrow keys can pass caret_ - 1 or caret_ + 1
// unchecked.
void InputField::SetCaretPosition(int p) {
    int len = static_cast<int>(Utf8::Decode(text_).size());
    caret_ = std::clamp(p, 0, len);
    anchor_ = std::clamp(anchor_, 0, len);
    Show();
}

void InputField::SetSelectionAnchorPosition(int p) {
    int len = static_cast<int>(Utf8::Decode(text_).size());
    anchor_ = std::clamp(p, 0, len);
}

// Works on the first line of what the label displays, and returns the number of characters before
// the nearest gap. Without a label the answer is 0.
int InputField::GetCharacterIndexFromPosition(Vector2 local) const {
    Text* label = textComponent_.get();
    if (!label || !label->rectTransform()) return 0;
    std::u32string shown = Utf8::Decode(label->text());
    size_t lineEnd = shown.find(U'\n');
    if (lineEnd != std::u32string::npos) shown.resize(lineEnd);
    auto font = label->font();
    float width = 0;
    for (char32_t c : shown) width += font->CharacterAdvance(c, label->fontSize());
    // Where the line starts, by the label's horizontal alignment.
    Rect r = label->rectTransform()->rect();
    // The remainder by 3 is the column: 0, 1 and 2 become 0, 0.5 and 1, the share of the free
    // width that lies left of the text.
    float align = static_cast<float>(static_cast<int>(label->alignment()) % 3) * 0.5f;
    float x = r.xMin() + (r.width - width) * align;
    int index = 0;
    for (char32_t c : shown) {
        float advance = font->CharacterAdvance(c, label->fontSize());
        // The boundary is the middle of a character. With characters 10 wide starting at 0, x = 14
        // gives index 1 and x = 16 gives index 2.
        if (local.x < x + advance * 0.5f) break;
        x += advance;
        ++index;
    }
    return index;
}

namespace {
bool g_touchKeyboard = false;
// The constant exists for its initialiser: the comma expression registers the hook during static
// initialisation and then yields true. A reset puts the flag back to unsupported.
const bool kKeyboardReset = (Runtime::AddResetHook([] { g_touchKeyboard = false; }), true);
}  // namespace

bool TouchScreenKeyboard::isSupported() { return g_touchKeyboard; }
void TouchScreenKeyboard::SetSupported(bool supported) { g_touchKeyboard = supported; }

// Applies the limit and the single-line rule, but not the content type, which only inserted
// characters have to pass. Text that comes out the same is redrawn without an event.
void InputField::Set(const std::string& text, bool notify) {
    std::u32string chars = Utf8::Decode(text);
    if (characterLimit_ > 0 && static_cast<int>(chars.size()) > characterLimit_) chars.resize(static_cast<size_t>(characterLimit_));
    if (lineType_ == LineType::SingleLine) std::erase(chars, U'\n');
    std::string next = Utf8::Encode(chars);
    SetCaretPosition(caret_);
    if (next == text_) {
        Show();
        return;
    }
    text_ = next;
    caret_ = std::min(caret_, static_cast<int>(chars.size()));
    Show();
    if (notify) onValueChanged.Invoke(text_);
}

// Turns the stored text into what is visible: the label's text, the placeholder and the caret. Has
// to run after each change of text_ or caret_, since the visible window depends on both.
void InputField::Show() {
    if (textComponent_) {
        std::u32string shown = Utf8::Decode(text_);
        // One star per character keeps the length, so caret positions and the window mean the same
        // in masked and plain text.
        if (contentType_ == ContentType::Password) shown.assign(shown.size(), U'*');
        int len = static_cast<int>(shown.size());
        drawStart_ = std::clamp(drawStart_, 0, len);
        int drawEnd = len;
        auto font = textComponent_->font();
        float room = textComponent_->rectTransform() ? textComponent_->rectTransform()->rect().width : 0;
        if (lineType_ == LineType::SingleLine && font && room > 0) {
            // A line wider than the label shows the window around the caret.
            int size = textComponent_->fontSize();
            auto width = [&](int from, int to) {
                float w = 0;
                for (int i = from; i < to; ++i) w += font->CharacterAdvance(shown[static_cast<std::size_t>(i)], size);
                return w;
            };
            int caret = std::clamp(caret_, 0, len);
            // The window start persists between calls and moves only when it must. With characters
            // 10 wide, room for 50 and 8 characters, a caret at 8 moves the start to 3; going back
            // to 2 moves it to 2 and shows characters 2 to 6. The second loop pulls the start back
            // when the tail has become shorter, so no room is left unused.
            if (caret < drawStart_) drawStart_ = caret;
            while (drawStart_ < caret && width(drawStart_, caret) > room) ++drawStart_;
            while (drawStart_ > 0 && width(drawStart_ - 1, len) <= room) --drawStart_;
            drawEnd = drawStart_;
            while (drawEnd < len && width(drawStart_, drawEnd + 1) <= room) ++drawEnd;
            drawEnd = std::max(drawEnd, caret);
        } else {
            drawStart_ = 0;
        }
        textComponent_->SetText(Utf8::Encode(std::u32string_view(shown).substr(
            static_cast<std::size_t>(drawStart_), static_cast<std::size_t>(drawEnd - drawStart_))));
        textComponent_->SetColor(StandOut(textComponent_->color()));
    }
    if (placeholder_) {
        placeholder_->SetEnabled(text_.empty());
        placeholder_->SetColor(StandOut(placeholder_->color()));
    }
    // Comes last, because it reads the label text and drawStart_ written above.
    PlaceCaret();
}

namespace {
// The weights add up to 1, so white gives 1 and black 0, the scale that kReadable is measured on.
float Luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
// Below this difference in luminance a colour is hard to read on its box.
constexpr float kReadable = 0.35f;
}  // namespace

// Replaces a colour too close to the field's background with black or white, whichever contrasts
// more. Grey 0.5 on a box of 0.6 differs by only 0.1 and becomes black. Without a box, or with a
// fully transparent one, the wanted colour stands. Its alpha is kept unless it is zero, which
// would leave the text invisible.
Color InputField::StandOut(Color wanted) const {
    const Graphic* box = targetGraphic();
    if (!box) box = sceneObject()->GetComponent<Graphic>();
    if (!box || box->color().a <= 0) return wanted;
    const float under = Luminance(box->color());
    if (std::abs(Luminance(wanted) - under) >= kReadable) return wanted;
    const Color plain = under > 0.5f ? Color::black() : Color::white();
    return {plain.r, plain.g, plain.b, wanted.a > 0 ? wanted.a : 1.0f};
}

void InputField::PlaceCaret() {
    Text* label = textComponent_.get();
    const bool shown = focused_ && !readOnly && label && label->rectTransform() && isActiveAndEnabled();
    if (!shown) {
        if (caretBar_) caretBar_->SetEnabled(false);
        return;
    }
    // The bar is made on first need and reused after that. It hangs below the label, so it moves
    // with it, and it takes no raycasts, so clicks reach what lies under it.
    if (!caretBar_) {
        SceneObject* bar = SceneObject::Create("Caret", label->transform());
        EnsureRectTransform(bar);
        caretBar_ = bar->AddComponent<Image>();
        caretBar_->SetRaycastTarget(false);
    }
    // After the shown characters before the caret, on the first line, by the label's alignment.
    std::u32string line = Utf8::Decode(label->text());
    if (size_t end = line.find(U'\n'); end != std::u32string::npos) line.resize(end);
    auto font = label->font();
    const int size = label->fontSize();
    auto advance = [&](char32_t c) { return font ? font->CharacterAdvance(c, size) : 0.0f; };
    float width = 0;
    for (char32_t c : line) width += advance(c);
    // The label shows only the window that Show chose, so the caret's index is counted from the
    // window's start.
    const int before = std::clamp(caret_ - drawStart_, 0, static_cast<int>(line.size()));
    float x = 0;
    for (int i = 0; i < before; ++i) x += advance(line[static_cast<size_t>(i)]);
    const Rect r = label->rectTransform()->rect();
    const int anchor = static_cast<int>(label->alignment());
    const float column = static_cast<float>(anchor % 3) * 0.5f, row = static_cast<float>(anchor / 3);
    const float height = std::min(static_cast<float>(size) * 1.15f, r.height);
    // In a label 100 wide, a centred line of 40 with 20 before the caret puts the bar at 60 * 0.5
    // + 20 = 50.
    const float left = (r.width - width) * column + x;
    // Upper, middle or lower row: the bar's centre height above the rect's bottom.
    const float centre = row == 0 ? r.height - height / 2 : row == 1 ? r.height / 2 : height / 2;
    RectTransform* bar = caretBar_->rectTransform();
    // With both anchors on the label's lower left corner, the position below is a plain distance
    // from that corner. The inner maximum keeps the clamp's bounds in order for a label narrower
    // than 2.
    bar->SetAnchorMin({0, 0});
    bar->SetAnchorMax({0, 0});
    bar->SetPivot({0.5f, 0.5f});
    bar->SetSizeDelta({std::max(2.0f, static_cast<float>(size) / 14.0f), height});
    bar->SetAnchoredPosition({std::clamp(left, 1.0f, std::max(1.0f, r.width - 1)), centre});
    caretBar_->SetColor(StandOut(label->color()));
    caretBar_->SetEnabled(true);
}

// Judges one character against the text as it stands and the place where it would go. Control
// characters are refused except a newline in a multi-line field. Numbers take a minus only at the
// very start and only once, and decimals a single point.
bool InputField::Accepts(char32_t c, const std::u32string& current, int at) const {
    if (c == U'\n' && lineType_ == LineType::SingleLine) return false;
    if (c < 0x20 && c != U'\n') return false;
    auto digit = [](char32_t d) { return d >= U'0' && d <= U'9'; };
    switch (contentType_) {
        case ContentType::IntegerNumber:
            return digit(c) || (c == U'-' && at == 0 && current.find(U'-') == std::u32string::npos);
        case ContentType::DecimalNumber:
            return digit(c) || (c == U'-' && at == 0 && current.find(U'-') == std::u32string::npos) ||
                   (c == U'.' && current.find(U'.') == std::u32string::npos);
        case ContentType::Alphanumeric:
            return digit(c) || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        default: return true;
    }
}

void InputField::Insert(const std::u32string& chars) {
    if (!focused_ || readOnly) return;
    std::u32string current = Utf8::Decode(text_);
    int at = std::clamp(caret_, 0, static_cast<int>(current.size()));
    bool changed = false;
    // Each character is tested against the text including those just accepted, so "1.2.3" put into
    // an empty decimal field leaves "1.23". Refused characters are skipped, while a full field
    // ends the loop.
    for (char32_t c : chars) {
        if (characterLimit_ > 0 && static_cast<int>(current.size()) >= characterLimit_) break;
        if (!Accepts(c, current, at)) continue;
        current.insert(current.begin() + at, c);
        ++at;
        changed = true;
    }
    if (!changed) return;
    // Caret, anchor and text are all in place before the single event for the whole insertion, so
    // a listener reads a consistent field.
    caret_ = anchor_ = at;
    text_ = Utf8::Encode(current);
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::ProcessKeyboardText(const std::string& utf8) { Insert(Utf8::Decode(utf8)); }

// A click can get here both by selection and by OnPointerClick; the focus check makes the second
// call harmless, so the caret isn't thrown to the end again.
void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable() || focused_) return;
    focused_ = true;
    Input::ClaimKeyboard();
    caret_ = anchor_ = static_cast<int>(Utf8::Decode(text_).size());
    Show();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first: PlaceCaret then hides the bar, and a listener that ends editing once more
    // returns at the check above. So onEndEdit comes once per editing session.
    focused_ = false;
    PlaceCaret();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

// Return and backspace end the frame's work, as their listeners may have destroyed the field. The
// keyboard is claimed afresh in each frame with focus.
void InputField::Update() {
    if (!focused_) return;
    Input::ClaimKeyboard();
    // Each change is announced last: a listener may destroy the field.
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (lineType_ == LineType::MultiLineNewline)
            Insert(U"\n");
        else
            DeactivateInputField();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Backspace) && caret_ > 0 && !readOnly) {
        std::u32string current = Utf8::Decode(text_);
        int at = std::min(caret_, static_cast<int>(current.size()));
        if (at > 0) {
            // Removes the character before the caret: in "abcd" with the caret at 3, "c" goes and
            // the caret becomes 2.
            current.erase(current.begin() + at - 1);
            caret_ = anchor_ = at - 1;
            text_ = Utf8::Encode(current);
            Show();
            onValueChanged.Invoke(text_);
            return;
        }
    }
    if (Input::GetKeyDown(KeyCode::LeftArrow)) SetCaretPosition(caret_ - 1);
    if (Input::GetKeyDown(KeyCode::RightArrow)) SetCaretPosition(caret_ + 1);
    // Gathers all of the frame's characters first, so they go in as one insertion with one event.
    // The loops rely on the key codes of letters and digits being consecutive.
    std::u32string typed;
    for (int k = static_cast<int>(KeyCode::A); k <= static_cast<int>(KeyCode::Z); ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(k))) typed.push_back(U'a' + (k - static_cast<int>(KeyCode::A)));
    for (int k = static_cast<int>(KeyCode::Alpha0); k <= static_cast<int>(KeyCode::Alpha9); ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(k))) typed.push_back(U'0' + (k - static_cast<int>(KeyCode::Alpha0)));
    if (Input::GetKeyDown(KeyCode::Space)) typed.push_back(U' ');
    // The window's text input: any case, punctuation and other scripts.
    typed += Utf8::Decode(Input::inputString());
    if (!typed.empty()) Insert(typed);
}

// Editing ends before the base gives up the selection, so a deselect callback caused by that finds
// the field already without focus and onEndEdit isn't repeated.
void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("text", text_);
    v.Field("characterLimit", characterLimit_);
    v.Field("contentType", contentType_);
    v.Field("lineType", lineType_);
    v.Field("textComponent", textComponent_);
    v.Field("placeholder", placeholder_);
    v.Field("readOnly", readOnly);
}

// With no options the value is 0, which also avoids a clamp with an upper bound of -1. With three
// options, 7 becomes 2. The caption is refreshed even for an unchanged value, since the option's
// text may have been edited.
void Dropdown::Set(int v, bool notify) {
    int n = static_cast<int>(options.size());
    v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    bool changed = v != value_;
    value_ = v;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

// Goes back to the first index without an event.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

// An index without an option gives an empty caption, as after ClearOptions.
void Dropdown::RefreshShownValue() {
    if (!captionText_) return;
    bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    captionText_->SetText(has ? options[static_cast<std::size_t>(value_)] : std::string());
}

// Builds the list from one copy of the template per option, placed beside the template. Each copy
// is activated explicitly, so the template itself can stay inactive, and the searches below
// include inactive children.
void Dropdown::Show() {
    if (IsExpanded() || !template_ || !IsInteractable()) return;
    SceneObject* tpl = template_->sceneObject();
    for (std::size_t i = 0; i < options.size(); ++i) {
        SceneObject* item = Instantiate(tpl, template_->parent());
        item->SetName("Item " + std::to_string(i) + ": " + options[i]);
        item->SetActive(true);
        Transform* labelAt = item->transform()->Find("Item Label");
        Text* label = labelAt ? labelAt->GetComponent<Text>() : item->GetComponentInChildren<Text>(true);
        if (label) label->SetText(options[i]);
        if (auto* toggle = item->GetComponentInChildren<Toggle>(true)) {
            // Set silently and before the listener is added; otherwise marking the current option
            // would count as a choice and close the list.
            toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
            Ref<Dropdown> self(this);
            int index = static_cast<int>(i);
            // The new state is ignored on purpose of the choice: a click on the current option
            // switches its toggle off, yet still picks that option and closes the list. The
            // listener holds a reference that is checked first, in case the dropdown is gone by
            // then.
            toggle->onValueChanged.Add([self, index](bool) {
                if (!self) return;
                self->SetValue(index);
                self->Hide();
            });
        }
        items_.emplace_back(item);
    }
}

void Dropdown::Hide() {
    // The list is taken out of the member before anything is destroyed, so code that runs
    // meanwhile finds no items. The clear is needed because a moved-from vector isn't guaranteed
    // to be empty.
    std::vector<Ref<SceneObject>> items = std::move(items_);
    items_.clear();
    for (auto& item : items)
        if (item) Destroy(item.get());
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

// The items sit beside the template and not necessarily below this object, so they have to be
// removed explicitly.
void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v.Field("options", options);
    v.Field("value", value_);
    v.Field("captionText", captionText_);
    v.Field("template", template_);
}

ENGINE_REGISTER_COMPONENT(Button);
ENGINE_REGISTER_COMPONENT(Toggle);
ENGINE_REGISTER_COMPONENT(ToggleGroup);
ENGINE_REGISTER_COMPONENT(Slider);
ENGINE_REGISTER_COMPONENT(ScrollRect);
ENGINE_REGISTER_COMPONENT(InputField);
ENGINE_REGISTER_COMPONENT(Dropdown);

}  // namespace engine
