/*
 * Derives a UI rect's size, local position and world corners from its parent's rect, and turns
 * screen points into points on it. The position is held twice, as the anchored position and as the
 * transform's local position; `written_` remembers the local x/y last reconciled, which shows
 * whether someone has since moved the transform directly. Sizes and matrices are made on demand
 * and cached against a global change clock. Setters that alter the shape absorb a pending move
 * first, then change the field, mark it changed, re-place this rect and finally its child rects.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/Reflection.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

RectTransform* RectParent(const Transform* t) { return RectTransform::Of(t->parent()); }

}  // namespace

RectTransform::RectTransform() { isRect_ = true; }
RectTransform::~RectTransform() = default;

Rect RectTransform::parentRect() const {
    RectTransform* p = RectParent(this);
    return p ? p->rect() : Rect();
}

Rect RectTransform::rect() const { return Current().rect; }

// The cached entry holds while the parent is the same and neither this transform nor any ancestor
// changed after it was made, hence the walk to the root. A passed check is stamped with the clock,
// so further reads at the same tick skip the walk.
const RectTransform::Cache& RectTransform::Current() const {
    const uint64_t now = detail::g_transformClock;
    const Transform* p = parent();
    if (cache_.made != 0 && cache_.parent == p) {
        if (cache_.checked == now) return cache_;  // nothing changed anywhere since
        bool current = changed_ <= cache_.made;
        for (const Transform* a = p; current && a; a = a->parent()) current = a->changed_ <= cache_.made;
        if (current) {
            cache_.checked = now;
            return cache_;
        }
    }
    Rebuild();
    return cache_;
}

// Asking the parent for its `Current()` refreshes stale ancestor rects first. Under a plain
// Transform the parent size stays zero, so anchors add nothing and the size is just `sizeDelta_`.
void RectTransform::Rebuild() const {
    const Transform* p = parent();
    if (cache_.made != 0 && cache_.parent != p) {
        // Moved under another parent without a pose change (by the object tree itself):
        // what was made below this rect is out of date as well.
        const_cast<RectTransform*>(this)->Changed();
    }
    Matrix4x4 parentWorld = Matrix4x4::identity();
    Vector2 parentSize;
    if (const RectTransform* rp = Of(p)) {
        const Cache& pc = rp->Current();
        parentWorld = pc.box.matrix;
        parentSize = pc.rect.size();
    } else if (p) {
        parentWorld = p->localToWorldMatrix();
    }
    // With a parent 200 wide, anchors 0 to 0.5 and a size delta of 10, the width is 200 * 0.5 + 10
    // = 110; a pivot of 0.5 then puts xMin at -55.
    Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    cache_.rect = Rect(Vector2(-pivot_.x * size.x, -pivot_.y * size.y), size);
    WorldBox& box = cache_.box;
    box.matrix = parentWorld * Matrix4x4::TRS(localPosition(), localRotation(), localScale());
    const Rect& r = cache_.rect;
    // Corners run lower left, upper left, upper right, lower right; the plane test in
    // RectTransformUtility relies on this order.
    const Vector3 local[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0},
                              {r.xMax(), r.yMin(), 0}};
    for (int i = 0; i < 4; ++i) box.corners[i] = box.matrix.MultiplyPoint3x4(local[i]);
    box.min = box.max = {box.corners[0].x, box.corners[0].y};
    for (const Vector3& c : box.corners) {
        box.min = {std::min(box.min.x, c.x), std::min(box.min.y, c.y)};
        box.max = {std::max(box.max.x, c.x), std::max(box.max.y, c.y)};
    }
    cache_.parent = p;
    // The clock is read here, not at the start, so the entry isn't stamped older than a
    // `Changed()` made above.
    cache_.made = cache_.checked = detail::g_transformClock;
}

// The point in the parent's space that `anchored_` is measured from: the pivot's share of the way
// between the anchors. For a parent from x = -100, 200 wide, with anchors 0.5 to 1 and pivot 0.5,
// that is -100 + 200 * 0.75 = 50.
Vector2 RectTransform::AnchorReference() const {
    Rect p = parentRect();
    Vector2 a = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return p.position() + Vector2::Scale(p.size(), a);
}

// Decides which of the two positions wins. If local x/y differ from `written_`, the transform was
// moved directly and the anchored position is recomputed from it; otherwise the anchored position
// stands and the local one follows the parent's current rect.
void RectTransform::Sync() {
    Vector3 lp = localPosition();
    if (!(lp.x == written_.x && lp.y == written_.y)) {
        anchored_ = Vector2(lp.x, lp.y) - AnchorReference();
        written_ = {lp.x, lp.y};
        return;
    }
    Place();
}

void RectTransform::Place() {
    Vector2 want = AnchorReference() + anchored_;
    Vector3 lp = localPosition();
    if (want.x != lp.x || want.y != lp.y) SetLocalPosition({want.x, want.y, lp.z});
    written_ = want;
}

// Climbs through consecutive rect parents and stops at the first parent that isn't one; the
// topmost is synced first.
void RectTransform::SyncHierarchy() {
    if (RectTransform* p = RectParent(this)) p->SyncHierarchy();
    Sync();
}

// Goes down recursively because a child with stretched anchors changes size along with this rect.
// Children that aren't rects are skipped together with all below them.
void RectTransform::RectChanged() {
    for (int i = 0; i < childCount(); ++i) {
        if (auto* child = Of(GetChild(i))) {
            child->Sync();
            child->RectChanged();
        }
    }
}

Vector2 RectTransform::anchoredPosition() const {
    // Even this read can write: it may update `anchored_` or move the local position.
    const_cast<RectTransform*>(this)->Sync();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Sync();
    anchored_ = v;
    Place();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    Vector3 lp = localPosition();
    SetLocalPosition({lp.x, lp.y, v.z});
    written_ = {lp.x, lp.y};  // z alone is no move of the rect
    SetAnchoredPosition({v.x, v.y});
}

void RectTransform::SetAnchorMin(Vector2 v) {
    if (v.x == anchorMin_.x && v.y == anchorMin_.y) return;
    // Must run while the old anchors still apply, or a pending direct move would be measured from
    // the wrong reference point.
    Sync();
    anchorMin_ = v;
    RectFieldChanged();
    Place();
    RectChanged();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    if (v.x == anchorMax_.x && v.y == anchorMax_.y) return;
    Sync();
    anchorMax_ = v;
    RectFieldChanged();
    Place();
    RectChanged();
}

// The anchored position is kept, so the rect itself shifts: 100 wide with both anchors together,
// going from pivot 0 to 0.5 moves it 50 to the left.
void RectTransform::SetPivot(Vector2 v) {
    if (v.x == pivot_.x && v.y == pivot_.y) return;
    Sync();
    pivot_ = v;
    RectFieldChanged();
    Place();
    RectChanged();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    if (v.x == sizeDelta_.x && v.y == sizeDelta_.y) return;
    Sync();
    sizeDelta_ = v;
    RectFieldChanged();
    Place();
    RectChanged();
}

// Lower left corner relative to the `anchorMin_` point in the parent; the parent's size cancels
// out of the sum.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// Moves the lower left corner and leaves the upper right in place. With pivot 0.5, anchored 50 and
// size delta 100, raising the offset from 0 to 10 gives size delta 90 and anchored 55, so the far
// side stays at 100.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    Vector2 ap = anchoredPosition();
    sizeDelta_ = sizeDelta_ - offset;
    RectFieldChanged();
    SetAnchoredPosition(ap + Vector2::Scale(offset, Vector2::one() - pivot_));
    RectChanged();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    Vector2 ap = anchoredPosition();
    sizeDelta_ = sizeDelta_ + offset;
    RectFieldChanged();
    SetAnchoredPosition(ap + Vector2::Scale(offset, pivot_));
    RectChanged();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    // Corners are built from local positions, so placements still pending in this rect or its rect
    // parents have to be written first.
    const_cast<RectTransform*>(this)->SyncHierarchy();
    return worldBox().corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 sd = sizeDelta_;
    float parentSize = AxisOf(parentRect().size(), i);
    // Solves the size formula of `Rebuild()` for the delta: 150 wanted in a parent of 200 with
    // anchors 0 to 0.5 gives 50.
    AxisOf(sd, i) = size - parentSize * (AxisOf(anchorMax_, i) - AxisOf(anchorMin_, i));
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    // The other axis keeps its anchored value, so a direct move there must be taken over before
    // `Place()` runs.
    Sync();
    AxisOf(anchorMin_, axis) = anchor;
    AxisOf(anchorMax_, axis) = anchor;
    AxisOf(sizeDelta_, axis) = size;
    float p = AxisOf(pivot_, axis);
    // An inset of 10 from the right with size 100 and pivot 0.5 gives -10 - 50 = -60, which leaves
    // the right side 10 inside the parent's edge.
    AxisOf(anchored_, axis) = end ? -inset - size * (1 - p) : inset + size * p;
    RectFieldChanged();
    Place();
    RectChanged();
}

void RectTransform::VisitFields(FieldVisitor& v) {
    Transform::VisitFields(v);
    Vector2 ap = anchoredPosition();
    v.Field("anchorMin", anchorMin_);
    v.Field("anchorMax", anchorMax_);
    v.Field("pivot", pivot_);
    v.Field("sizeDelta", sizeDelta_);
    v.Field("anchoredPosition", ap);
    // Stored after the anchors and pivot were visited, so `Place()` derives local x/y from the
    // visited values, overriding those the base class visited.
    anchored_ = ap;
    RectFieldChanged();
    Place();
}

RectTransform* EnsureRectTransform(SceneObject* object) {
    if (!object) return nullptr;
    if (auto* r = RectTransform::Of(object->transform())) return r;
    return object->AddComponent<RectTransform>();
}

// ---- utility -----------------------------------------------------------------------

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
    if (!rect) return false;
    auto corners = rect->GetWorldCorners();
    Vector3 origin = corners[0];
    Vector3 normal = Vector3::Cross(corners[1] - corners[0], corners[3] - corners[0]);
    // The cross product's length is the rect's world area, so this catches areas below 1e-6, where
    // the corners no longer give a usable direction.
    if (normal.sqrMagnitude() < 1e-12f) {
        // A collapsed rect: fall back to its rotation's facing.
        normal = rect->rotation() * Vector3::back();
        origin = rect->position();
    }
    // Without a camera, screen coordinates are taken as world x/y and the ray runs along z; a
    // negative distance is then accepted, so the rect may lie on either side of z = 0.
    Ray ray = camera ? camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0})
                     : Ray({screenPoint.x, screenPoint.y, 0}, Vector3::forward());
    float denom = Vector3::Dot(normal, ray.direction);
    if (std::fabs(denom) < 1e-9f) return false;
    float t = Vector3::Dot(normal, origin - ray.origin) / denom;
    if (camera && t < 0) return false;  // behind the camera
    worldPoint = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    Vector3 local = WorldToLocalPoint(rect, world);
    localPoint = {local.x, local.y};
    return true;
}

// Tested in the rect's own space, so rotation and scale are accounted for; points exactly on an
// edge count as inside.
bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    Rect r = rect->rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

// Undoes position, rotation and scale one transform at a time, from the root down. With a parent
// at x = 10 scaled by 2 and a child at x = 5, world 30 becomes 10, then 5. An axis scaled to zero
// yields 0 instead of a division by zero.
Vector3 RectTransformUtility::WorldToLocalPoint(const Transform* t, Vector3 world) {
    if (const Transform* p = t->parent()) world = WorldToLocalPoint(p, world);
    Vector3 d = Quaternion::Inverse(t->localRotation()) * (world - t->localPosition());
    Vector3 s = t->localScale();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
    if (!camera) return {world.x, world.y};
    Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

ENGINE_REGISTER_COMPONENT(RectTransform);

}  // namespace engine
