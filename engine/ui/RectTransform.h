#pragma once
// The transform of UI objects: a rectangle placed relative to its parent's rectangle.
//
// Anchors (normalised points of the parent rect, min and max) say where the corners are
// tied; the pivot (normalised point of the own rect) is the origin of the own rect and the
// point that anchoredPosition places, relative to the anchor reference point (the anchors
// interpolated by the pivot). sizeDelta is the size beyond the anchors' span. So
//   rect.size        = parentSize * (anchorMax - anchorMin) + sizeDelta
//   localPosition.xy = parentRect.min + parentSize * lerp(anchorMin, anchorMax, pivot)
//                      + anchoredPosition
// anchoredPosition is kept when the parent rect changes (the local position follows);
// moving the object through the plain Transform setters moves the anchored position.
//
// The rect and its world-space box are cached and made again only once this rect or an
// ancestor changed (pose, rect fields, parent), so reading them is cheap between changes.
#include <array>
#include <cstdint>
#include <limits>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace engine {

class Camera;
class Canvas;
class CanvasGroup;
class Graphic;
class Mask;

// One axis of a 2D vector: 0 is x, 1 is y.
inline float& AxisOf(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
inline float AxisOf(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform();
    ~RectTransform() override;
    // The transform as a rect transform, or null (cheaper than a cast on hot paths).
    static RectTransform* Of(const Transform* t) {
        return t && t->isRect_ ? static_cast<RectTransform*>(const_cast<Transform*>(t)) : nullptr;
    }

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);
    // The lower left and upper right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // In local space: the pivot is at (0, 0).
    Rect rect() const;
    // Corners in local / world space, clockwise from the lower left.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Sizes the rect along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Ties the rect to one edge of the parent at `inset` from it, with the size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The parent's rect (zero when the parent is not a rect transform).
    Rect parentRect() const;

    // Brings the local positions of this rect and its ancestors up to date with their
    // anchored positions (changes made while the hierarchy was being built).
    void SyncHierarchy();
    // The same for this rect alone (its parent already up to date); nothing to do when no
    // transform changed since the last time.
    void SyncPosition() {
        if (synced_ == detail::g_transformClock && syncedUnder_ == parent()) return;
        Sync();
        synced_ = detail::g_transformClock;
        syncedUnder_ = parent();
    }

    void VisitFields(FieldVisitor& visitor) override;

    // The rect in world space: what GetWorldCorners gives (without bringing the anchored
    // positions of the hierarchy up to date first), the local-to-world matrix and the x/y
    // bounds of the corners. Raycasts over many widgets read it.
    struct WorldBox {
        Matrix4x4 matrix;
        std::array<Vector3, 4> corners;
        Vector2 min, max;
    };
    const WorldBox& worldBox() const { return Current().box; }

    // The enabled UI components of the object, as the raycast walk last looked them up
    // (it looks again when `epoch` is behind the registries' count of changes).
    struct Parts {
        uint64_t epoch = 0;
        Canvas* canvas = nullptr;       // enabled
        bool disabledCanvas = false;    // a canvas that is awake but disabled
        CanvasGroup* group = nullptr;
        Mask* mask = nullptr;
        Graphic* graphic = nullptr;
    };
    Parts& uiParts() const { return parts_; }

private:
    struct Cache {
        uint64_t made = 0;     // the transform clock when made; 0: never
        uint64_t checked = 0;  // the clock when last found current
        const Transform* parent = nullptr;
        Rect rect;
        WorldBox box;
    };
    const Cache& Current() const;
    void Rebuild() const;
    // A rect field changed: the caches of this rect and those below are out of date.
    void RectFieldChanged() { Changed(); }

    Vector2 AnchorReference() const;
    // Writes the local position from the anchored position (after reading back a move
    // made through the Transform setters).
    void Sync();
    void Place();
    // This rect changed: re-place the children.
    void RectChanged();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchored_;
    // The local x/y this rect last wrote; a different value was written by someone else.
    Vector2 written_{std::numeric_limits<float>::quiet_NaN(), 0};
    mutable Cache cache_;
    mutable Parts parts_;
    uint64_t synced_ = 0;
    const Transform* syncedUnder_ = nullptr;
};

// The rect transform of an object, made when it has only a plain transform.
RectTransform* EnsureRectTransform(SceneObject* object);

class RectTransformUtility {
public:
    // The point of the rect's plane under the screen point, in the rect's local space.
    // `camera` null: the screen is the world (overlay canvases). False when the camera's
    // ray misses the plane.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* camera);
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
    // A world point in the transform's local space, undoing one level at a time (exact
    // enough far from the origin, where inverting the whole matrix is not).
    static Vector3 WorldToLocalPoint(const Transform* transform, Vector3 world);
};

}  // namespace engine
