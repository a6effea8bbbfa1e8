/*
 * Turns tween progress into visible change on transforms, widgets, layout, text, colours and
 * meshes. Some kinds implement SetValue and receive a finished value; others implement OnUpdate
 * and work it out from the factor f. The Begin functions go through StartKind, which hands over
 * the start value and then stores the ends and the timing. Target components are mostly looked up
 * on first use and kept, and a missing one usually turns the write into nothing. Where a kind has
 * StartStep, it prepares what later writes rely on: the graphics list, the spline points or a
 * default target.
 */
#include "ui/ComponentTweens.h"

#include <algorithm>
#include <cmath>

#include "engine/Format.h"
#include "engine/Mathf.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

ENGINE_REGISTER_COMPONENT(TweenValueSourceLayoutElement);
ENGINE_REGISTER_COMPONENT(UIImage);
ENGINE_REGISTER_COMPONENT(TweenUIPosition);
ENGINE_REGISTER_COMPONENT(TweenUIRotation);
ENGINE_REGISTER_COMPONENT(TweenUIScale);
ENGINE_REGISTER_COMPONENT(TweenUISizeDelta);
ENGINE_REGISTER_COMPONENT(TweenUISlider);
ENGINE_REGISTER_COMPONENT(TweenUIText);
ENGINE_REGISTER_COMPONENT(TweenUIAlpha);
ENGINE_REGISTER_COMPONENT(TweenUIColor);
ENGINE_REGISTER_COMPONENT(TweenUICanvasGroup);
ENGINE_REGISTER_COMPONENT(TweenUIImageFillAmount);
ENGINE_REGISTER_COMPONENT(TweenUILayoutElement);
ENGINE_REGISTER_COMPONENT(TweenUILayoutGroupPadding);
ENGINE_REGISTER_COMPONENT(TweenUIBezierPosition);
ENGINE_REGISTER_COMPONENT(TweenBezierPosition);
ENGINE_REGISTER_COMPONENT(TweenPathPosition);
ENGINE_REGISTER_COMPONENT(TweenTexture);
ENGINE_REGISTER_COMPONENT(TweenUV);
ENGINE_REGISTER_COMPONENT(TweenColor);
ENGINE_REGISTER_COMPONENT(TweenPosition);
ENGINE_REGISTER_COMPONENT(TweenRotation);
ENGINE_REGISTER_COMPONENT(TweenScale);

namespace {

// The kinds' starters: Begin<Kind>, the value moved to `from`, the ends and delay stored,
// and a run of no length finished at once.
template <typename Kind, typename T, typename Extra>
Kind* StartKind(engine::SceneObject* go, T from, T to, float duration, float delay, Extra&& extra) {
    // Begin may give no component; the caller then gets null and nothing has been set.
    Kind* c = TweenAni::Tweener::Begin<Kind>(go, duration);
    if (!c) return nullptr;
    // The start value is handed over now, not when the delay runs out, so the target need not keep
    // its old look while it waits.
    c->SetValue(from);
    c->from = from;
    c->to = to;
    // The hook through which a kind stores what only it has, such as the ignored axes.
    extra(*c);
    c->delay = delay;
    c->duration = duration;
    // With duration 0 and delay 2 the run is sampled at its end right here and switched off, so
    // the delay is not waited for.
    if (duration <= 0) {
        c->Sample(1, true);
        c->SetEnabled(false);
    }
    return c;
}

// For kinds with nothing to store beyond ends and timing: the same start with an empty extra step.
template <typename Kind, typename T>
Kind* StartKind(engine::SceneObject* go, T from, T to, float duration, float delay) {
    return StartKind<Kind>(go, from, to, duration, delay, [](Kind&) {});
}

// Each axis has its own bit in ignore, so several can be held together. A held axis takes its
// present value: v (5, 6, 7) over present (1, 2, 3) with only X ignored gives (1, 6, 7).
Vector3 KeepIgnored(Vector3 v, Vector3 present, int ignore) {
    if (ignore & AnimationOrTween::Z) v.z = present.z;
    if (ignore & AnimationOrTween::Y) v.y = present.y;
    if (ignore & AnimationOrTween::X) v.x = present.x;
    return v;
}

// A snapshot: graphics added after the call are not in it. The entries are Refs and not raw
// pointers, so callers test each one before use.
std::vector<engine::Ref<engine::Graphic>> CollectGraphics(engine::SceneObject* go, bool includeChildren) {
    std::vector<engine::Graphic*> found =
        includeChildren ? go->GetComponentsInChildren<engine::Graphic>() : go->GetComponents<engine::Graphic>();
    return {found.begin(), found.end()};
}

// The curve and path kinds move a target transform in world or local space.
void Place(engine::Transform& target, Vector3 p, bool isWorld) {
    if (isWorld)
        target.SetPosition(p);
    else
        target.SetLocalPosition(p);
}

// TweenBezierPosition and TweenPathPosition share this, which keeps their three fields under the
// same names and in the same order.
void VisitTargetPath(engine::FieldVisitor& v, engine::Ref<engine::Transform>& target, std::vector<Vector3>& path,
                     bool& isWorld) {
    v.Field("target", target);
    v.Field("path", path);
    v.Field("isWorld", isWorld);
}

void VisitPadding(engine::FieldVisitor& v, std::string_view name, engine::RectOffset& p) {
    // The four sides travel as one vector in the order left, right, top, bottom; this order must
    // match the unpacking below.
    Vector4 packed(static_cast<float>(p.left), static_cast<float>(p.right), static_cast<float>(p.top),
                   static_cast<float>(p.bottom));
    v.Field(name, packed);
    // The visitor may have changed the vector, so it is always written back, rounded to whole
    // units: 4.6 in x becomes left 5.
    p = {engine::Mathf::RoundToInt(packed.x), engine::Mathf::RoundToInt(packed.y), engine::Mathf::RoundToInt(packed.z),
         engine::Mathf::RoundToInt(packed.w)};
}

}  // namespace

// ---- value sources and helpers -------------------------------------------------------

float TweenValueSourceLayoutElement::GetValue() const {
    engine::RectTransform* rect = source.get();
    // Without a source, or with one whose object has no LayoutElement, the default is returned as
    // it stands. Only a measured size goes through Internal_GetValue.
    if (!rect || !rect->sceneObject()->GetComponent<engine::LayoutElement>()) return default_value;
    float size;
    switch (value_type) {
        case ValueType::MinWidth: size = engine::LayoutUtility::GetMinWidth(rect); break;
        case ValueType::MinHeight: size = engine::LayoutUtility::GetMinHeight(rect); break;
        case ValueType::PreferredWidth: size = engine::LayoutUtility::GetPreferredWidth(rect); break;
        case ValueType::PreferredHeight: size = engine::LayoutUtility::GetPreferredHeight(rect); break;
        case ValueType::FlexibleWidth: size = engine::LayoutUtility::GetFlexibleWidth(rect); break;
        case ValueType::FlexibleHeight: size = engine::LayoutUtility::GetFlexibleHeight(rect); break;
        default: return default_value;
    }
    return Internal_GetValue(size);
}

// The same test GetValue begins with. When it is false GetValue still answers, with default_value.
bool TweenValueSourceLayoutElement::IsValid() const {
    return source && source->sceneObject()->GetComponent<engine::LayoutElement>() != nullptr;
}

void TweenValueSourceLayoutElement::VisitFields(engine::FieldVisitor& v) {
    v.Field("source", source);
    v.Field("value_type", value_type);
    v.Field("value_op", value_op);
    v.Field("default_value", default_value);
}

void UIImage::VisitFields(engine::FieldVisitor& v) {
    engine::Image::VisitFields(v);
    v.Field("symmetry", symmetry_);
}

void PositionTarget::Cache(const engine::Component& owner) {
    // The lookup is done once and repeated only if the cached transform has gone.
    if (mCached && mTransform) return;
    mCached = true;
    mTransform = owner.transform();
    mRectTransform = dynamic_cast<engine::RectTransform*>(owner.transform());
    // The transform's type decides the space: a RectTransform is moved by its anchored position,
    // any other transform by its local position.
    mIs3D = !mRectTransform;
}

bool PositionTarget::Is3D(const engine::Component& owner) {
    Cache(owner);
    return mIs3D;
}

engine::Transform* PositionTarget::CachedTransform(const engine::Component& owner) {
    Cache(owner);
    return mTransform.get();
}

engine::RectTransform* PositionTarget::CachedRectTransform(const engine::Component& owner) {
    Cache(owner);
    return mRectTransform.get();
}

// Reads in the same space Write uses, which is what lets Write fill held axes from it. A
// RectTransform reports z as 0, and an owner without a transform reads as zero.
Vector3 PositionTarget::Read(const engine::Component& owner) {
    Cache(owner);
    if (mIs3D || !mRectTransform) return mTransform ? mTransform->localPosition() : Vector3::zero();
    Vector2 a = mRectTransform->anchoredPosition();
    return {a.x, a.y, 0};
}

void PositionTarget::Write(const engine::Component& owner, Vector3 v, int ignore) {
    if (ignore != AnimationOrTween::None) v = KeepIgnored(v, Read(owner), ignore);
    // Needed although Read caches too: Read is skipped when no axis is ignored.
    Cache(owner);
    if (mIs3D || !mRectTransform) {
        if (mTransform) mTransform->SetLocalPosition(v);
    } else {
        // The anchored position has two axes, so z is dropped here and ignoring Z makes no
        // difference to a RectTransform.
        mRectTransform->SetAnchoredPosition({v.x, v.y});
    }
}

// ---- transform kinds -----------------------------------------------------------------

void TweenUIPosition::InitFromAndToValue() {
    // Only ends that have a source are replaced; the others keep the numbers already in from and
    // to. A source that is set but cannot measure still overwrites its end, with its
    // default_value.
    auto take = [](const engine::Ref<TweenValueSourceLayoutElement>& src, float& field) {
        if (src) field = src->GetValue();
    };
    take(value_source_from_x, from.x);
    take(value_source_from_y, from.y);
    take(value_source_from_z, from.z);
    take(value_source_to_x, to.x);
    take(value_source_to_y, to.y);
    take(value_source_to_z, to.z);
}

TweenUIPosition* TweenUIPosition::Begin(engine::SceneObject* go, Vector3 from, Vector3 to,
                                        AnimationOrTween::EIgnoreXYZ ignore, float duration, float delay) {
    return StartKind<TweenUIPosition>(go, from, to, duration, delay, [ignore](TweenUIPosition& c) { c.ignore = ignore; });
}

void TweenUIPosition::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("ignore", ignore);
    v.Field("value_source_from_x", value_source_from_x);
    v.Field("value_source_to_x", value_source_to_x);
    v.Field("value_source_from_y", value_source_from_y);
    v.Field("value_source_to_y", value_source_to_y);
    v.Field("value_source_from_z", value_source_from_z);
    v.Field("value_source_to_z", value_source_to_z);
}

void TweenUIRotation::SetValue(const Vector3& v) {
    mValue = v;
    // The held axes are read from the transform at each write, so they follow whatever else turns
    // the object. mValue keeps the full v, without the held angles mixed in.
    Vector3 e = ignore != AnimationOrTween::None ? KeepIgnored(v, transform()->localEulerAngles(), ignore) : v;
    transform()->SetLocalEulerAngles(e);
}

engine::Quaternion TweenUIRotation::QuaternionValue() const { return transform()->localRotation(); }
// Goes straight to the transform: the ignored axes are not consulted and mValue stays as it was.
void TweenUIRotation::SetQuaternionValue(engine::Quaternion q) { transform()->SetLocalRotation(q); }

TweenUIRotation* TweenUIRotation::Begin(engine::SceneObject* go, Vector3 from, Vector3 to,
                                        AnimationOrTween::EIgnoreXYZ ignore, float duration, float delay) {
    return StartKind<TweenUIRotation>(go, from, to, duration, delay, [ignore](TweenUIRotation& c) { c.ignore = ignore; });
}

void TweenUIRotation::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("ignore", ignore);
}

// Read from the transform and not from a stored copy, so with ignored axes it tells the scale
// really shown, not the one last asked for.
Vector3 TweenUIScale::value() const { return transform()->localScale(); }

void TweenUIScale::SetValue(const Vector3& v) {
    transform()->SetLocalScale(ignore != AnimationOrTween::None ? KeepIgnored(v, transform()->localScale(), ignore) : v);
}

TweenUIScale* TweenUIScale::Begin(engine::SceneObject* go, Vector3 from, Vector3 to, AnimationOrTween::EIgnoreXYZ ignore,
                                  float duration, float delay) {
    return StartKind<TweenUIScale>(go, from, to, duration, delay, [ignore](TweenUIScale& c) { c.ignore = ignore; });
}

void TweenUIScale::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("ignore", ignore);
}

void TweenUISizeDelta::SetValue(const Vector2& v) {
    mValue = v;
    // On an object with a plain transform the cast gives null, so the value is remembered in
    // mValue but no size is written.
    if (!mRect) mRect = dynamic_cast<engine::RectTransform*>(transform());
    if (mRect) mRect->SetSizeDelta(v);
}

TweenUISizeDelta* TweenUISizeDelta::Begin(engine::SceneObject* go, Vector2 from, Vector2 to, float duration,
                                          float delay) {
    return StartKind<TweenUISizeDelta>(go, from, to, duration, delay);
}

TweenPosition* TweenPosition::Begin(engine::SceneObject* go, Vector3 from, Vector3 to, float duration, float delay) {
    return StartKind<TweenPosition>(go, from, to, duration, delay);
}

void TweenRotation::SetValue(const Vector3& v) {
    // Unlike TweenUIRotation there is no ignore mask here: all three angles are replaced.
    mValue = v;
    transform()->SetLocalEulerAngles(v);
}

TweenRotation* TweenRotation::Begin(engine::SceneObject* go, Vector3 from, Vector3 to, float duration, float delay) {
    return StartKind<TweenRotation>(go, from, to, duration, delay);
}

Vector3 TweenScale::value() const { return transform()->localScale(); }
void TweenScale::SetValue(const Vector3& v) { transform()->SetLocalScale(v); }

TweenScale* TweenScale::Begin(engine::SceneObject* go, Vector3 from, Vector3 to, float duration, float delay) {
    return StartKind<TweenScale>(go, from, to, duration, delay);
}

// ---- widget kinds --------------------------------------------------------------------

void TweenUISlider::SetValue(const float& v) {
    mValue = v;
    // Looked up on every call and not kept. mValue is already stored by then, so it follows the
    // tween even when the slider is missing.
    auto* slider = GetComponent<engine::Slider>();
    if (!slider) {
        engine::Log::Error("'TweenSlider' can't find 'Slider'");
        return;
    }
    float shown = v;
    // Values past the end wrap round, so one tween can fill the bar several times: 1.25 shows
    // 0.25. NeedCarry decides exactly 1: with it the bar shows 0, as if carried to the next round;
    // without it the bar stays full.
    if (NeedCarry ? v >= 1 : v > 1) shown = v - std::floor(v);
    slider->SetValue(shown);
}

TweenUISlider* TweenUISlider::Begin(engine::SceneObject* go, float from, float to, float duration, float delay) {
    return StartKind<TweenUISlider>(go, from, to, duration, delay);
}

void TweenUISlider::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("NeedCarry", NeedCarry);
}

std::string TweenUIText::TextOf(float v) const {
    std::string text;
    if (isTime) {
        // The fraction is cut off, not rounded: 75.9 gives 75 seconds and the text 01:15.
        long long seconds = static_cast<long long>(v);
        // Hours wrap after a day and days are not shown: 90061 seconds become 25 hours, then 1,
        // giving 01:01:01. The hour part is left out when it is 0 after the wrap, so 86400 reads
        // 00:00.
        long long hours = seconds / 3600 % 24;
        long long minutes = seconds / 60 % 60;
        long long secs = seconds % 60;
        text = hours > 0 ? engine::Format("{0:00}:{1:00}:{2:00}", hours, minutes, secs)
                         : engine::Format("{0:00}:{1:00}", minutes, secs);
    } else {
        // Rounds by scaling up and back in double: with digits 2, 3.14159 becomes 314.159, then
        // 314, then 3.14. The clamp makes a negative digits count as 0.
        double scale = std::pow(10.0, std::clamp(digits, 0, 15));
        text = engine::Format("{0}", engine::Mathf::Round(static_cast<double>(v) * scale) / scale);
    }
    // format receives the finished text, not the number, so the rounding or time layout above is
    // already settled.
    return format.empty() ? text : engine::Format(format, text);
}

void TweenUIText::SetValue(const float& v) {
    mValue = v;
    if (!mText) mText = GetComponent<engine::Text>();
    if (mText) mText->SetText(TextOf(v));
}

TweenUIText* TweenUIText::Begin(engine::SceneObject* go, float from, float to, float duration, float delay) {
    return StartKind<TweenUIText>(go, from, to, duration, delay);
}

void TweenUIText::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("format", format);
    v.Field("digits", digits);
    v.Field("isTime", isTime);
}

void TweenUIAlpha::SetValue(const float& v) {
    mValue = v;
    // A CanvasGroup takes precedence: once found, the alpha goes there and the graphics' own
    // colours are left alone. While there is none the lookup is repeated at each call, so a group
    // added later takes over.
    if (!mGroup) mGroup = GetComponent<engine::CanvasGroup>();
    if (mGroup) {
        mGroup->SetAlpha(v);
        return;
    }
    // The flag, not an empty list, marks the search as done, so an object without graphics is not
    // searched again at every step. Graphics added later are not faded.
    if (!mGraphicsCollected) {
        mGraphicsCollected = true;
        mGraphics = CollectGraphics(sceneObject(), includeChildren);
    }
    for (auto& g : mGraphics) {
        if (!g) continue;
        // Only the alpha is replaced; each graphic keeps its own red, green and blue.
        Color c = g->color();
        c.a = v;
        g->SetColor(c);
    }
}

// The transform argument is not used: the alpha goes to this component's own object.
void TweenUIAlpha::SetAlpha(engine::Transform*, float _alpha) { SetValue(_alpha); }

TweenUIAlpha* TweenUIAlpha::Begin(engine::SceneObject* go, float from, float to, float duration, float delay) {
    return StartKind<TweenUIAlpha>(go, from, to, duration, delay);
}

void TweenUIAlpha::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("includeChildren", includeChildren);
}

// SetValue paints only what mGraphics holds, so the list is filled before FirstUpdate. It is
// gathered anew at each StartStep and, unlike in TweenUIAlpha, picks up graphics added since the
// last one.
void TweenUIColor::StartStep() {
    mGraphics = CollectGraphics(sceneObject(), includeChildren);
    FirstUpdate();
}

// Replaces the whole colour, alpha included, on each graphic still alive. mColor is updated even
// when the list is empty.
void TweenUIColor::SetValue(const Color& v) {
    for (auto& g : mGraphics)
        if (g) g->SetColor(v);
    mColor = v;
}

TweenUIColor* TweenUIColor::Begin(engine::SceneObject* go, Color from, Color to, float duration, float delay) {
    return StartKind<TweenUIColor>(go, from, to, duration, delay);
}

void TweenUIColor::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("includeChildren", includeChildren);
}

// The only lookup this kind makes: a CanvasGroup added after Awake is not noticed.
void TweenUICanvasGroup::Awake() { mGroup = GetComponent<engine::CanvasGroup>(); }

void TweenUICanvasGroup::OnUpdate(float f, bool) {
    // From 0.2 to 1 at f 0.5 this gives 0.5 + 0.1 = 0.6. f is not clamped here, so a factor
    // outside 0 to 1 goes past the ends.
    if (mGroup) mGroup->SetAlpha(to * f + (1 - f) * from);
}

void TweenUICanvasGroup::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    v.Field("from", from);
    v.Field("to", to);
}

void TweenUIImageFillAmount::SetValue(float v) {
    mValue = v;
    // Looked up again only while no image is held; until one is found only mValue changes.
    if (!mImage) mImage = GetComponent<engine::Image>();
    if (mImage) mImage->SetFillAmount(v);
}

TweenUIImageFillAmount* TweenUIImageFillAmount::Begin(engine::SceneObject* go, float from, float to, float duration,
                                                      float delay) {
    return StartKind<TweenUIImageFillAmount>(go, from, to, duration, delay);
}

void TweenUIImageFillAmount::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    v.Field("from", from);
    v.Field("to", to);
}

void TweenUILayoutElement::SetValue(const float& v) {
    mValue = v;
    if (!mElement) mElement = GetComponent<engine::LayoutElement>();
    if (!mElement) return;
    // One component drives one of the six sizes, picked by tweenType; the others on the element
    // stay as they are.
    switch (tweenType) {
        case Element::MinWidth: mElement->SetMinWidth(v); break;
        case Element::MinHeight: mElement->SetMinHeight(v); break;
        case Element::PreferredWidth: mElement->SetPreferredWidth(v); break;
        case Element::PreferredHeight: mElement->SetPreferredHeight(v); break;
        case Element::FlexibleWidth: mElement->SetFlexibleWidth(v); break;
        case Element::FlexibleHeight: mElement->SetFlexibleHeight(v); break;
    }
}

TweenUILayoutElement* TweenUILayoutElement::Begin(engine::SceneObject* go, float from, float to, float duration,
                                                  float delay) {
    return StartKind<TweenUILayoutElement>(go, from, to, duration, delay);
}

void TweenUILayoutElement::VisitFields(engine::FieldVisitor& v) {
    Tween::VisitFields(v);
    v.Field("tweenType", tweenType);
}

// Not cached: value and SetValue each ask for the group again, so they work on the one present at
// that moment.
engine::LayoutGroup* TweenUILayoutGroupPadding::Group() const { return GetComponent<engine::LayoutGroup>(); }

engine::RectOffset TweenUILayoutGroupPadding::value() const {
    engine::LayoutGroup* g = Group();
    // The group's live padding is the truth; mValue stands in only when there is no group.
    return g ? g->padding : mValue;
}

void TweenUILayoutGroupPadding::SetValue(const engine::RectOffset& p) {
    engine::LayoutGroup* g = Group();
    if (!g) {
        // With no group the whole offset is kept, ignored sides included, so that value can return
        // it.
        mValue = p;
        return;
    }
    if (!(ignore & AnimationOrTween::LRTB::Left)) g->padding.left = p.left;
    if (!(ignore & AnimationOrTween::LRTB::Right)) g->padding.right = p.right;
    if (!(ignore & AnimationOrTween::LRTB::Top)) g->padding.top = p.top;
    if (!(ignore & AnimationOrTween::LRTB::Bottom)) g->padding.bottom = p.bottom;
}

void TweenUILayoutGroupPadding::OnUpdate(float f, bool) {
    // Starting from the present padding means an ignored side goes through SetValue with the value
    // it already has.
    engine::RectOffset p = value();
    // Paddings are whole numbers, so each side moves in steps: from 10 to 15 at f 0.25 is 11.25,
    // which becomes 11.
    auto side = [f](int a, int b) { return engine::Mathf::RoundToInt(a + (b - a) * f); };
    if (!(ignore & AnimationOrTween::LRTB::Left)) p.left = side(from.left, to.left);
    if (!(ignore & AnimationOrTween::LRTB::Right)) p.right = side(from.right, to.right);
    if (!(ignore & AnimationOrTween::LRTB::Top)) p.top = side(from.top, to.top);
    if (!(ignore & AnimationOrTween::LRTB::Bottom)) p.bottom = side(from.bottom, to.bottom);
    SetValue(p);
}

void TweenUILayoutGroupPadding::InitFromAndToValue() {
    // As in TweenUIPosition, only sides with a source are replaced, but the measured size is
    // rounded to fit an integer padding: 12.6 becomes 13.
    auto take = [](const engine::Ref<TweenValueSourceLayoutElement>& src, int& field) {
        if (src) field = engine::Mathf::RoundToInt(src->GetValue());
    };
    take(value_source_from_left, from.left);
    take(value_source_from_right, from.right);
    take(value_source_from_top, from.top);
    take(value_source_from_bottom, from.bottom);
    take(value_source_to_left, to.left);
    take(value_source_to_right, to.right);
    take(value_source_to_top, to.top);
    take(value_source_to_bottom, to.bottom);
}

void TweenUILayoutGroupPadding::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    VisitPadding(v, "from", from);
    VisitPadding(v, "to", to);
    v.Field("ignore", ignore);
    v.Field("value_source_from_left", value_source_from_left);
    v.Field("value_source_to_left", value_source_to_left);
    v.Field("value_source_from_right", value_source_from_right);
    v.Field("value_source_to_right", value_source_to_right);
    v.Field("value_source_from_top", value_source_from_top);
    v.Field("value_source_to_top", value_source_to_top);
    v.Field("value_source_from_bottom", value_source_from_bottom);
    v.Field("value_source_to_bottom", value_source_to_bottom);
}

// ---- curve and path kinds ------------------------------------------------------------

Vector3 GetBezierPoint(float t, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
    // The four weights add up to 1 for any t. At t 0.5 they are 0.125, 0.375, 0.375 and 0.125; at
    // t 0 the result is p0 and at t 1 it is p3, while p1 and p2 only bend the curve.
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Vector3 TweenUIBezierPosition::GetBezierPoint(float t) const {
    // A cubic needs four points; points after the fourth are not used.
    if (path.size() < 4) return Vector3::zero();
    // The leading :: is required, because the member of the same name hides the free function.
    return ::GetBezierPoint(t, path[0], path[1], path[2], path[3]);
}

void TweenUIBezierPosition::OnUpdate(float f, bool) {
    // Clamped so that a factor that overshoots stops at the end of the curve and does not run off
    // along the cubic.
    mValue = std::clamp(f, 0.0f, 1.0f);
    // Checked here as well, because GetBezierPoint answers zero for a short path and the object
    // would jump there.
    if (path.size() < 4) return;
    mTarget.Write(*this, GetBezierPoint(mValue), ignore);
}

void TweenUIBezierPosition::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    v.Field("ignore", ignore);
    v.Field("path", path);
}

Vector3 TweenBezierPosition::GetBezierPoint(float t) const {
    if (path.size() < 4) return Vector3::zero();
    return ::GetBezierPoint(t, path[0], path[1], path[2], path[3]);
}

void TweenBezierPosition::StartStep() {
    // A target that was set, or filled in by an earlier run, is kept; otherwise the component
    // moves its own object.
    if (!target) target = transform();
}

void TweenBezierPosition::OnUpdate(float f, bool) {
    mValue = std::clamp(f, 0.0f, 1.0f);
    if (!target || path.size() < 4) return;
    Place(*target, GetBezierPoint(mValue), isWorld);
}

void TweenBezierPosition::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    VisitTargetPath(v, target, path, isWorld);
}

void TweenPathPosition::BuildCRSplinePath(const std::vector<Vector3>& pts, std::vector<Vector3>& out_list) {
    // Cleared before pts is read, so the two arguments must be different vectors.
    out_list.clear();
    if (pts.empty()) return;
    size_t n = pts.size();
    out_list.reserve(n + 2);
    out_list.insert(out_list.end(), pts.begin(), pts.end());
    // A single point has no direction to extend and is left alone; OnUpdate then does nothing, as
    // it needs four points.
    if (n < 2) return;
    // A spline segment needs a neighbour on either side, so one extra point goes at each end. In a
    // closed path they come from across the seam, which keeps the join smooth: A B C A becomes C A
    // B C A B.
    if (pts.front() == pts.back()) {
        out_list.insert(out_list.begin(), pts[n - 2]);
        out_list.push_back(pts[1]);
    } else {
        // An open path is extended in a straight line by its first and last steps: 0, 10, 30
        // becomes -10, 0, 10, 30, 50.
        out_list.insert(out_list.begin(), pts[0] + (pts[0] - pts[1]));
        out_list.push_back(pts[n - 1] + (pts[n - 1] - pts[n - 2]));
    }
}

Vector3 TweenPathPosition::CRSpline(const std::vector<Vector3>& pts, float t) {
    // The two outer points only shape the curve, so n points give n - 3 segments. With 5 points
    // and t 0.75, t * m is 1.5: segment 1, halfway along it.
    int m = static_cast<int>(pts.size()) - 3;
    if (m < 1) return pts.empty() ? Vector3::zero() : pts.front();
    // The upper clamp matters at t 1, where floor gives m: the last segment is used with u 1, and
    // the reads stay inside the list.
    int i = std::clamp(static_cast<int>(std::floor(t * m)), 0, m - 1);
    float u = t * m - i;
    const Vector3& a = pts[i];
    const Vector3& b = pts[i + 1];
    const Vector3& c = pts[i + 2];
    const Vector3& d = pts[i + 3];
    // Catmull-Rom form: u 0 gives exactly b and u 1 exactly c, so the curve passes through the
    // path's own points. Segments get equal shares of t whatever their length, so the object moves
    // faster over long ones.
    return ((-a + b * 3 - c * 3 + d) * (u * u * u) + (a * 2 - b * 5 + c * 4 - d) * (u * u) + (-a + c) * u + b * 2) *
           0.5f;
}

void TweenPathPosition::StartStep() {
    // The spline works on this copy, so a change to path shows only after the next StartStep.
    BuildCRSplinePath(path, pathPoints);
    if (!target) target = transform();
}

void TweenPathPosition::OnUpdate(float f, bool) {
    // Here from and to are fractions of the whole path: 0.2 to 0.8 at f 0.5 puts the object at
    // 0.5.
    mValue = std::clamp(from + (to - from) * f, 0.0f, 1.0f);
    if (!target || pathPoints.size() < 4) return;
    Place(*target, GetCRSPoint(mValue), isWorld);
}

void TweenPathPosition::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    VisitTargetPath(v, target, path, isWorld);
}

// ---- mesh kinds ----------------------------------------------------------------------

void TweenTexture::SetX(int v) {
    // Setting the present value again returns early and so keeps a piece count chosen earlier; a
    // different value resets the count to the full grid.
    if (v == mX) return;
    mX = v < 2 ? 1 : v;
    mPieceCount = mY * mX;
}

void TweenTexture::SetY(int v) {
    if (v == mY) return;
    mY = v < 2 ? 1 : v;
    mPieceCount = mX * mY;
}

void TweenTexture::SetPieceCount(int v) {
    if (v == mPieceCount) return;
    // Limited by the current grid, so set the grid first: on 4 by 2, asking for 10 pieces gives 8.
    mPieceCount = v <= 0 ? 1 : std::min(mX * mY, v);
}

void TweenTexture::OnUpdate(float f, bool) {
    if (!mMeshFilter) mMeshFilter = GetComponent<engine::MeshFilter>();
    if (!mMeshFilter) return;
    auto mesh = mMeshFilter->mesh();
    if (!mesh) return;
    // The UVs are saved before the first change. Each frame is computed from this copy; working
    // from the mesh's current UVs would shrink them further at every step.
    if (!mHaveOriginal) {
        mHaveOriginal = true;
        mOriginalUV = mesh->uv;
    }
    // Runs from piece 1 at f 0 to the last piece at f 1: with 8 pieces, f 0.5 gives 4.5, cut to 4.
    int k = static_cast<int>((1 - f) + mPieceCount * f);
    // The UVs are rebuilt only when the piece changes, not at every update.
    if (k == mCurrentPieceCount) return;
    mCurrentPieceCount = k;
    // Pieces count from 1, cells from 0. The max holds the first cell when f falls below 0 and k
    // turns negative.
    int i = std::max(k - 1, 0);
    // Cells run along a row, then on to the next: in a 4 by 2 grid piece 6 has i 5, which is
    // column 1 of row 1.
    float column = static_cast<float>(i % mX);
    float row = static_cast<float>(i / mX);
    std::vector<Vector2> uv(mOriginalUV.size());
    // Each UV is shrunk to one cell and moved to its place: in that cell (1, 1) becomes (0.25 +
    // 0.25, 0.5 + 0.5) = (0.5, 1).
    for (size_t j = 0; j < uv.size(); ++j)
        uv[j] = {mOriginalUV[j].x / mX + column / mX, mOriginalUV[j].y / mY + row / mY};
    mesh->uv = std::move(uv);
}

void TweenTexture::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    int x = mX, y = mY, pieces = mPieceCount;
    v.Field("mX", x);
    v.Field("mY", y);
    v.Field("mPieceCount", pieces);
    // Grid sizes are brought to at least 1 before the piece count is clamped against them;
    // OnUpdate divides by both.
    mX = std::max(x, 1);
    mY = std::max(y, 1);
    mPieceCount = std::clamp(pieces, 1, mX * mY);
}

void TweenUV::Awake() {
    if (auto* filter = GetComponent<engine::MeshFilter>()) {
        // These UVs stay the fixed basis for OnUpdate, which never writes to them.
        if (auto mesh = filter->sharedMesh()) defaultUVs = mesh->uv;
    }
}

bool TweenUV::FindMesh() {
    // The search happens once. Later calls answer from the stored result, so a missing filter is
    // logged, and the component destroyed, a single time.
    if (mLookedUp) return static_cast<bool>(mMeshFilter);
    mLookedUp = true;
    mMeshFilter = GetComponent<engine::MeshFilter>();
    if (!mMeshFilter) {
        engine::Log::Error(sceneObject()->name() + "找不到MeshFilter，因此刪除這個component");
        engine::Destroy(this);
        return false;
    }
    return true;
}

void TweenUV::OnUpdate(float f, bool) {
    if (!FindMesh()) return;
    auto mesh = mMeshFilter->mesh();
    if (!mesh) return;
    // Seeded from the mesh so that entries beyond the end of defaultUVs keep the UVs they had.
    if (!mHaveCurrent) {
        mHaveCurrent = true;
        currentUVs = mesh->uv;
    }
    Vector4 q = Vector4::Lerp(from, to, f);
    size_t n = std::min(currentUVs.size(), defaultUVs.size());
    // x and y are an offset, z and w a scale. With q (0.5, 0, 0.5, 1), UV (0, 0) goes to (0.5, 0)
    // and (1, 1) stays (1, 1). Taking defaultUVs as input keeps the changes from adding up over
    // frames.
    for (size_t i = 0; i < n; ++i) currentUVs[i] = {q.x + q.z * defaultUVs[i].x, q.y + q.w * defaultUVs[i].y};
    mesh->uv = currentUVs;
}

void TweenUV::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    v.Field("from", from);
    v.Field("to", to);
}

void TweenColor::Awake() {
    mMeshFilter = GetComponent<engine::MeshFilter>();
    if (!mMeshFilter) return;
    // A mesh without colours gets one entry per vertex, so the fill in OnUpdate has a list of the
    // right length. The initial colours do not matter, since that fill replaces them all.
    if (auto mesh = mMeshFilter->sharedMesh())
        currentColor = mesh->colors.empty() ? std::vector<Color>(mesh->vertices.size()) : mesh->colors;
}

void TweenColor::OnUpdate(float f, bool) {
    if (!mMeshFilter) return;
    auto mesh = mMeshFilter->mesh();
    if (!mesh) return;
    // All vertices share one blended colour, so any variation between them is lost at the first
    // update.
    std::fill(currentColor.begin(), currentColor.end(), Color::Lerp(from, to, f));
    mesh->colors = currentColor;
}

void TweenColor::VisitFields(engine::FieldVisitor& v) {
    Tweener::VisitFields(v);
    v.Field("from", from);
    v.Field("to", to);
}
