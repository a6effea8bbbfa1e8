#pragma once
// The concrete kinds of the UI tween engine: each turns the eased factor into one property
// of its object (position, rotation, scale, size, alpha, colour, slider, fill, layout
// value, number text, a point on a curve or path, texture coordinates). Kinds derived from
// Tween<T> write through `value`, so the engine's value operations reach the real property.
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/TweenAni.h"

namespace AnimationOrTween {

// A set flag keeps that axis of the present value when a tween writes.
enum EIgnoreXYZ { None = 0, X = 1, Y = 2, Z = 4 };
// A set flag leaves that side of a padding untouched.
namespace LRTB {
enum EIgnoreLRTB { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8 };
}
using EIgnoreLRTB = LRTB::EIgnoreLRTB;

enum class EnableCondition { DoNothing = 0, EnableThenPlay = 1, IgnoreDisabledState = 2 };
enum class DisableCondition { DisableAfterReverse = -1, DoNotDisable = 0, DisableAfterForward = 1 };

}  // namespace AnimationOrTween

// Yields one float for a tween end: a measured layout size of another element.
class TweenValueSourceLayoutElement : public engine::Behaviour {
public:
    enum class ValueType { MinWidth = 0, MinHeight = 1, PreferredWidth = 2, PreferredHeight = 3, FlexibleWidth = 4, FlexibleHeight = 5 };
    enum class ValueOp { None = 0, Negation = 1 };

    engine::Ref<engine::RectTransform> source;
    ValueType value_type = ValueType::PreferredHeight;
    ValueOp value_op = ValueOp::None;
    float default_value = 0;

    float GetValue() const;
    // The source carries a layout element.
    bool IsValid() const;
    float Internal_GetValue(float _value) const { return value_op == ValueOp::Negation ? -_value : _value; }
    void VisitFields(engine::FieldVisitor& v) override;
};

namespace UI {
// Set-if-changed helpers for property setters that react only to a real change.
struct SetPropertyUtils {
    static bool SetColor(engine::Color& currentValue, engine::Color newValue) {
        if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
            currentValue.a == newValue.a)
            return false;
        currentValue = newValue;
        return true;
    }
    template <typename T>
    static bool SetStruct(T& currentValue, const T& newValue) {
        if (currentValue == newValue) return false;
        currentValue = newValue;
        return true;
    }
    template <typename T>
    static bool SetClass(std::shared_ptr<T>& currentValue, const std::shared_ptr<T>& newValue) {
        if ((!currentValue && !newValue) || (currentValue && currentValue == newValue)) return false;
        currentValue = newValue;
        return true;
    }
};
}  // namespace UI

// An image widget with an extra mirrored (symmetry) fill: the sprite fills one half and is
// mirrored into the other. Its setters react only to real changes.
class UIImage : public engine::Image {
public:
    bool symmetry() const { return symmetry_; }
    void SetSymmetry(bool on) {
        if (UI::SetPropertyUtils::SetStruct(symmetry_, on)) SetLayoutDirty();
    }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool symmetry_ = false;
};

// ---- transform kinds -----------------------------------------------------------------

// The position a position kind moves: the local position of a plain transform, or the
// anchored position of a rect transform (z dropped). The transform is cached on first use.
class PositionTarget {
public:
    bool Is3D(const engine::Component& owner);
    void SetIs3D(bool on) { mIs3D = on; }
    engine::Transform* CachedTransform(const engine::Component& owner);
    engine::RectTransform* CachedRectTransform(const engine::Component& owner);
    engine::Vector3 Read(const engine::Component& owner);
    // Axes flagged in `ignore` (AnimationOrTween::EIgnoreXYZ) keep the present value.
    void Write(const engine::Component& owner, engine::Vector3 v, int ignore);

private:
    void Cache(const engine::Component& owner);
    engine::Ref<engine::Transform> mTransform;
    engine::Ref<engine::RectTransform> mRectTransform;
    bool mIs3D = true;
    bool mCached = false;
};

// Moves the local position, or the anchored position of a rect transform.
class TweenUIPosition : public TweenAni::Tween<engine::Vector3> {
public:
    AnimationOrTween::EIgnoreXYZ ignore = AnimationOrTween::None;
    engine::Ref<TweenValueSourceLayoutElement> value_source_from_x, value_source_to_x, value_source_from_y,
        value_source_to_y, value_source_from_z, value_source_to_z;

    bool is3D() { return mTarget.Is3D(*this); }
    void SetIs3D(bool on) { mTarget.SetIs3D(on); }
    engine::Transform* cachedTransform() { return mTarget.CachedTransform(*this); }
    engine::RectTransform* cachedRectTransform() { return mTarget.CachedRectTransform(*this); }

    engine::Vector3 value() const override { return mTarget.Read(*this); }
    void SetValue(const engine::Vector3& v) override { mTarget.Write(*this, v, ignore); }
    void InitFromAndToValue();

    static TweenUIPosition* Begin(engine::SceneObject* go, engine::Vector3 from, engine::Vector3 to,
                                  AnimationOrTween::EIgnoreXYZ ignore, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
    void OnBeforePlay() override { InitFromAndToValue(); }
    void OnBeforeResetToBegin() override { InitFromAndToValue(); }

private:
    mutable PositionTarget mTarget;
};

class TweenUIRotation : public TweenAni::Tween<engine::Vector3> {
public:
    AnimationOrTween::EIgnoreXYZ ignore = AnimationOrTween::None;
    void SetValue(const engine::Vector3& v) override;
    engine::Quaternion QuaternionValue() const;
    void SetQuaternionValue(engine::Quaternion q);
    static TweenUIRotation* Begin(engine::SceneObject* go, engine::Vector3 from, engine::Vector3 to,
                                  AnimationOrTween::EIgnoreXYZ ignore, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
};

class TweenUIScale : public TweenAni::Tween<engine::Vector3> {
public:
    AnimationOrTween::EIgnoreXYZ ignore = AnimationOrTween::None;
    engine::Vector3 value() const override;
    void SetValue(const engine::Vector3& v) override;
    static TweenUIScale* Begin(engine::SceneObject* go, engine::Vector3 from, engine::Vector3 to,
                               AnimationOrTween::EIgnoreXYZ ignore, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
};

class TweenUISizeDelta : public TweenAni::Tween<engine::Vector2> {
public:
    void SetValue(const engine::Vector2& v) override;
    static TweenUISizeDelta* Begin(engine::SceneObject* go, engine::Vector2 from, engine::Vector2 to, float duration,
                                   float delay);

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }

private:
    engine::Ref<engine::RectTransform> mRect;
};

// Plain transform kinds without ignore flags.
class TweenPosition : public TweenAni::Tween<engine::Vector3> {
public:
    engine::Vector3 value() const override { return mTarget.Read(*this); }
    void SetValue(const engine::Vector3& v) override { mTarget.Write(*this, v, 0); }
    static TweenPosition* Begin(engine::SceneObject* go, engine::Vector3 from, engine::Vector3 to, float duration,
                                float delay);

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }

private:
    mutable PositionTarget mTarget;
};

class TweenRotation : public TweenAni::Tween<engine::Vector3> {
public:
    void SetValue(const engine::Vector3& v) override;
    static TweenRotation* Begin(engine::SceneObject* go, engine::Vector3 from, engine::Vector3 to, float duration,
                                float delay);

protected:
    // Clamped: an overshooting ease stops at `to`.
    void OnUpdate(float f, bool) override { SetValue(engine::Vector3::Lerp(from, to, f)); }
};

class TweenScale : public TweenAni::Tween<engine::Vector3> {
public:
    engine::Vector3 value() const override;
    void SetValue(const engine::Vector3& v) override;
    static TweenScale* Begin(engine::SceneObject* go, engine::Vector3 from, engine::Vector3 to, float duration,
                             float delay);

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
};

// ---- widget kinds --------------------------------------------------------------------

class TweenUISlider : public TweenAni::Tween<float> {
public:
    bool NeedCarry = true;
    void SetValue(const float& v) override;
    static TweenUISlider* Begin(engine::SceneObject* go, float from, float to, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
};

class TweenUIText : public TweenAni::Tween<float> {
public:
    std::string format;
    int digits = 0;
    bool isTime = false;
    void SetValue(const float& v) override;
    // The text the tween shows for a value.
    std::string TextOf(float v) const;
    static TweenUIText* Begin(engine::SceneObject* go, float from, float to, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }

private:
    engine::Ref<engine::Text> mText;
};

class TweenUIAlpha : public TweenAni::Tween<float> {
public:
    bool includeChildren = false;
    void SetValue(const float& v) override;
    void SetAlpha(engine::Transform* _transform, float _alpha);
    static TweenUIAlpha* Begin(engine::SceneObject* go, float from, float to, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }

private:
    engine::Ref<engine::CanvasGroup> mGroup;
    bool mGraphicsCollected = false;
    std::vector<engine::Ref<engine::Graphic>> mGraphics;
};

class TweenUIColor : public TweenAni::Tween<engine::Color> {
public:
    bool includeChildren = false;
    engine::Color value() const override { return mColor; }
    void SetValue(const engine::Color& v) override;
    void SetColor(engine::Color _color) { SetValue(_color); }
    static TweenUIColor* Begin(engine::SceneObject* go, engine::Color from, engine::Color to, float duration,
                               float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void StartStep() override;
    void OnUpdate(float f, bool) override { SetValue(engine::Color::Lerp(from, to, f)); }

private:
    engine::Color mColor = engine::Color::white();
    std::vector<engine::Ref<engine::Graphic>> mGraphics;
};

class TweenUICanvasGroup : public TweenAni::Tweener {
public:
    float from = 0;
    float to = 1;
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override;

private:
    engine::Ref<engine::CanvasGroup> mGroup;
};

class TweenUIImageFillAmount : public TweenAni::Tweener {
public:
    float from = 0;
    float to = 1;
    float value() const { return mValue; }
    void SetValue(float v);
    static TweenUIImageFillAmount* Begin(engine::SceneObject* go, float from, float to, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }

private:
    float mValue = 0;
    engine::Ref<engine::Image> mImage;
};

class TweenUILayoutElement : public TweenAni::Tween<float> {
public:
    enum class Element { MinWidth = 0, MinHeight = 1, PreferredWidth = 2, PreferredHeight = 3, FlexibleWidth = 4, FlexibleHeight = 5 };
    Element tweenType = Element::PreferredHeight;
    void SetValue(const float& v) override;
    static TweenUILayoutElement* Begin(engine::SceneObject* go, float from, float to, float duration, float delay);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }

private:
    engine::Ref<engine::LayoutElement> mElement;
};

// Tweens the padding of the object's layout group side by side; without a group it writes
// the stored record. `from` and `to` are copies: taking the present value as an end copies
// the group's padding at that moment.
class TweenUILayoutGroupPadding : public TweenAni::Tween<engine::RectOffset> {
public:
    AnimationOrTween::EIgnoreLRTB ignore = AnimationOrTween::LRTB::None;
    engine::Ref<TweenValueSourceLayoutElement> value_source_from_left, value_source_to_left, value_source_from_right,
        value_source_to_right, value_source_from_top, value_source_to_top, value_source_from_bottom,
        value_source_to_bottom;

    engine::RectOffset value() const override;
    void SetValue(const engine::RectOffset& p) override;
    void InitFromAndToValue();
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override;
    void OnBeforePlay() override { InitFromAndToValue(); }
    void OnBeforeResetToBegin() override { InitFromAndToValue(); }

private:
    engine::LayoutGroup* Group() const;
};

// ---- curve and path kinds ------------------------------------------------------------

engine::Vector3 GetBezierPoint(float t, engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3);

// Moves along the cubic Bezier curve of path[0..3] (local or anchored position).
class TweenUIBezierPosition : public TweenAni::Tweener {
public:
    AnimationOrTween::EIgnoreXYZ ignore = AnimationOrTween::None;
    std::vector<engine::Vector3> path;

    bool is3D() { return mTarget.Is3D(*this); }
    void SetIs3D(bool on) { mTarget.SetIs3D(on); }
    engine::Transform* cachedTransform() { return mTarget.CachedTransform(*this); }
    engine::RectTransform* cachedRectTransform() { return mTarget.CachedRectTransform(*this); }
    engine::Vector3 GetBezierPoint(float t) const;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override;

private:
    float mValue = 0;
    PositionTarget mTarget;
};

// Moves a target's world or local position along the cubic Bezier curve of path[0..3].
class TweenBezierPosition : public TweenAni::Tweener {
public:
    engine::Ref<engine::Transform> target;
    std::vector<engine::Vector3> path;
    bool isWorld = false;
    engine::Vector3 GetBezierPoint(float t) const;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void StartStep() override;
    void OnUpdate(float f, bool) override;

private:
    float mValue = 0;
};

// Moves a target along a Catmull-Rom spline through `path`.
class TweenPathPosition : public TweenAni::Tweener {
public:
    engine::Ref<engine::Transform> target;
    std::vector<engine::Vector3> path;
    bool isWorld = false;

    static void BuildCRSplinePath(const std::vector<engine::Vector3>& pts, std::vector<engine::Vector3>& out_list);
    static engine::Vector3 CRSpline(const std::vector<engine::Vector3>& pts, float t);
    engine::Vector3 GetCRSPoint(float t) const { return CRSpline(pathPoints, t); }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void StartStep() override;
    void OnUpdate(float f, bool) override;

private:
    float mValue = 0;
    float from = 0;
    float to = 1;
    std::vector<engine::Vector3> pathPoints;
};

// ---- mesh kinds ----------------------------------------------------------------------

// Shows the frames of a sprite sheet of X columns and Y rows through the mesh's texture
// coordinates.
class TweenTexture : public TweenAni::Tweener {
public:
    int X() const { return mX; }
    void SetX(int v);
    int Y() const { return mY; }
    void SetY(int v);
    int PieceCount() const { return mPieceCount; }
    void SetPieceCount(int v);
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override;

private:
    int mX = 1, mY = 1, mPieceCount = 1, mCurrentPieceCount = -1;
    bool mHaveOriginal = false;
    std::vector<engine::Vector2> mOriginalUV;
    engine::Ref<engine::MeshFilter> mMeshFilter;
};

// Offsets (x, y) and scales (z, w) the mesh's texture coordinates.
class TweenUV : public TweenAni::Tweener {
public:
    engine::Vector4 from{1, 1, 1, 1};
    engine::Vector4 to{1, 1, 1, 1};
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override;

private:
    bool FindMesh();
    bool mLookedUp = false;
    bool mHaveCurrent = false;
    std::vector<engine::Vector2> defaultUVs;
    std::vector<engine::Vector2> currentUVs;
    engine::Ref<engine::MeshFilter> mMeshFilter;
};

// Sets every vertex colour of the mesh.
class TweenColor : public TweenAni::Tweener {
public:
    engine::Color from = engine::Color::white();
    engine::Color to = engine::Color::white();
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnUpdate(float f, bool) override;

private:
    std::vector<engine::Color> currentColor;
    engine::Ref<engine::MeshFilter> mMeshFilter;
};
