#include "engine/tween/TransformTweens.h"

#include "engine/Ref.h"

namespace engine::tween {
namespace {

// The live transform, or null once it is gone (then the tween ends itself).
struct Guard {
    Ref<Transform> ref;
    std::shared_ptr<std::weak_ptr<Tween>> self = std::make_shared<std::weak_ptr<Tween>>();
    Transform* operator()() const {
        if (Transform* t = ref.get()) return t;
        if (auto tween = self->lock()) tween->Kill();
        return nullptr;
    }
};

template <typename TweenPtrT>
TweenPtrT Tag(TweenPtrT tween, const Guard& guard, Transform* transform) {
    *guard.self = tween;
    tween->SetTarget(transform);
    return tween;
}

template <auto Get, auto Set>
Vector3Tween Vector(Transform* transform, Vector3 end, float duration, unsigned axes, bool snapping) {
    Guard g{transform};
    auto t = Tweens::To<Vector3>(
        [g] {
            Transform* tr = g();
            return tr ? (tr->*Get)() : Vector3{};
        },
        [g](Vector3 v) {
            if (Transform* tr = g()) (tr->*Set)(v);
        },
        end, duration);
    if (axes != AxisAll || snapping) t->SetOptions(axes, snapping);
    return Tag(t, g, transform);
}

constexpr auto kPos = &Transform::position;
constexpr auto kSetPos = &Transform::SetPosition;
constexpr auto kLocal = &Transform::localPosition;
constexpr auto kSetLocal = &Transform::SetLocalPosition;
constexpr auto kScale = &Transform::localScale;
constexpr auto kSetScale = &Transform::SetLocalScale;
constexpr auto kEuler = &Transform::localEulerAngles;
constexpr auto kSetEuler = &Transform::SetLocalEulerAngles;

Vector3 OnAxis(unsigned axis, float v) {
    return {axis == AxisX ? v : 0, axis == AxisY ? v : 0, axis == AxisZ ? v : 0};
}

template <auto Get, auto Set>
std::shared_ptr<PathTweener> PathOf(Transform* transform, std::vector<Vector3> points, float duration) {
    Guard g{transform};
    auto t = Tweens::Path(
        [g] {
            Transform* tr = g();
            return tr ? (tr->*Get)() : Vector3{};
        },
        [g](Vector3 v) {
            if (Transform* tr = g()) (tr->*Set)(v);
        },
        std::move(points), duration);
    return Tag(t, g, transform);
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
Vector3Tween LocalRotate(Transform* t, Vector3 end, float d) { return Vector<kEuler, kSetEuler>(t, end, d, AxisAll, false); }

std::shared_ptr<PathTweener> Path(Transform* t, std::vector<Vector3> points, float d, PathType) {
    return PathOf<kPos, kSetPos>(t, std::move(points), d);
}
std::shared_ptr<PathTweener> LocalPath(Transform* t, std::vector<Vector3> points, float d, PathType) {
    return PathOf<kLocal, kSetLocal>(t, std::move(points), d);
}

}  // namespace engine::tween
