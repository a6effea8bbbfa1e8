/*
 * Builds the transform tweens from two templates: Vector for moves, scales and rotations, PathOf
 * for paths. The public functions only choose a getter and setter pair, an axis mask and snapping.
 * Both templates reach the transform through a Guard, so a tween kills itself when it next finds
 * its transform gone.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/tween/Guard.h"

namespace engine::tween {
namespace {

template <auto Get, auto Set>
Vector3Tween Vector(Transform* transform, Vector3 end, float duration, unsigned axes, bool snapping) {
    auto t = detail::PropertyTween<Vector3>(
        transform, [](Transform& tr) { return (tr.*Get)(); }, [](Transform& tr, Vector3 v) { (tr.*Set)(v); }, end,
        duration);
    // A plain move on all axes keeps the options the tween was created with.
    if (axes != AxisAll || snapping) t->SetOptions(axes, snapping);
    return t;
}

// Passed as template arguments, so each pair gets its own instantiation with direct calls. `auto`
// can't choose between overloads, so each of these Transform methods must keep a single one.
constexpr auto kPos = &Transform::position;
constexpr auto kSetPos = &Transform::SetPosition;
constexpr auto kLocal = &Transform::localPosition;
constexpr auto kSetLocal = &Transform::SetLocalPosition;
constexpr auto kScale = &Transform::localScale;
constexpr auto kSetScale = &Transform::SetLocalScale;
constexpr auto kEuler = &Transform::localEulerAngles;
constexpr auto kSetEuler = &Transform::SetLocalEulerAngles;

// Expects exactly one axis flag; a combination matches none of the tests and gives a zero vector.
// The zeros on the other axes are fillers, so callers pass the same axis as the mask.
Vector3 OnAxis(unsigned axis, float v) {
    return {axis == AxisX ? v : 0, axis == AxisY ? v : 0, axis == AxisZ ? v : 0};
}

template <auto Get, auto Set>
std::shared_ptr<PathTweener> PathOf(Transform* transform, std::vector<Vector3> points, float duration) {
    // The callbacks copy this guard before the tween exists, but the copies share its `self` slot,
    // so filling it below lets either one kill the tween. The slot is weak, so the tween does not
    // keep itself alive.
    detail::Guard<Transform> g{transform};
    auto t = Tweens::Path(
        [g] {
            Transform* tr = g();
            return tr ? (tr->*Get)() : Vector3{};
        },
        [g](Vector3 v) {
            if (Transform* tr = g()) (tr->*Set)(v);
        },
        std::move(points), duration);
    *g.self = t;
    // With the alive check, Target() gives null once the transform is gone, so a new object at the
    // same address is not mistaken for it.
    t->SetTarget(transform, g.Alive());
    return t;
}

}  // namespace

Vector3Tween Move(Transform* t, Vector3 end, float d, bool snap) { return Vector<kPos, kSetPos>(t, end, d, AxisAll, snap); }
Vector3Tween MoveX(Transform* t, float end, float d, bool snap) {
    return Vector<kPos, kSetPos>(t, OnAxis(AxisX, end), d, AxisX, snap);
}
Vector3Tween MoveY(Transform* t, float end, float d, bool snap) {
    return Vector<kPos, kSetPos>(t, OnAxis(AxisY, end), d, AxisY, snap);
}
Vector3Tween MoveZ(Transform* t, float end, float d, bool snap) {
    return Vector<kPos, kSetPos>(t, OnAxis(AxisZ, end), d, AxisZ, snap);
}
Vector3Tween LocalMove(Transform* t, Vector3 end, float d, bool snap) {
    return Vector<kLocal, kSetLocal>(t, end, d, AxisAll, snap);
}
Vector3Tween LocalMoveX(Transform* t, float end, float d, bool snap) {
    return Vector<kLocal, kSetLocal>(t, OnAxis(AxisX, end), d, AxisX, snap);
}
Vector3Tween LocalMoveY(Transform* t, float end, float d, bool snap) {
    return Vector<kLocal, kSetLocal>(t, OnAxis(AxisY, end), d, AxisY, snap);
}
Vector3Tween LocalMoveZ(Transform* t, float end, float d, bool snap) {
    return Vector<kLocal, kSetLocal>(t, OnAxis(AxisZ, end), d, AxisZ, snap);
}
Vector3Tween Scale(Transform* t, Vector3 end, float d) { return Vector<kScale, kSetScale>(t, end, d, AxisAll, false); }
Vector3Tween Scale(Transform* t, float end, float d) { return Scale(t, Vector3{end, end, end}, d); }
Vector3Tween ScaleX(Transform* t, float end, float d) {
    return Vector<kScale, kSetScale>(t, OnAxis(AxisX, end), d, AxisX, false);
}
Vector3Tween ScaleY(Transform* t, float end, float d) {
    return Vector<kScale, kSetScale>(t, OnAxis(AxisY, end), d, AxisY, false);
}
Vector3Tween ScaleZ(Transform* t, float end, float d) {
    return Vector<kScale, kSetScale>(t, OnAxis(AxisZ, end), d, AxisZ, false);
}
// Angles take the same route as positions, and nothing here picks the shorter way round: 350 to 10
// is handed on as those two numbers.
Vector3Tween LocalRotate(Transform* t, Vector3 end, float d) { return Vector<kEuler, kSetEuler>(t, end, d, AxisAll, false); }

// Progress is shared out by length, not by point: from x = 0 through 1 to 4, an eased fraction of
// 0.5 is distance 2, a third of the way along the second piece.
std::shared_ptr<PathTweener> Path(Transform* t, std::vector<Vector3> points, float d, PathType) {
    return PathOf<kPos, kSetPos>(t, std::move(points), d);
}
std::shared_ptr<PathTweener> LocalPath(Transform* t, std::vector<Vector3> points, float d, PathType) {
    return PathOf<kLocal, kSetLocal>(t, std::move(points), d);
}

}  // namespace engine::tween
