/*
 * Turns an ease into a plain function pointer through a compile-time table holding one Shape
 * instantiation per enum value, in enum order.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/tween/EaseShape.h"

namespace engine::tween {
namespace {

using detail::kEaseCount;
using detail::Shape;

template <Ease E>
float Fixed(float t) {
    return Shape(E, t);
}

template <size_t... I>
constexpr std::array<EaseCurve, sizeof...(I)> MakeCurves(std::index_sequence<I...>) {
    return {{&Fixed<static_cast<Ease>(I)>...}};
}
constexpr auto kCurves = MakeCurves(std::make_index_sequence<kEaseCount>{});

float LinearCurve(float t) { return t; }

}  // namespace

EaseCurve Curve(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    // A negative value casts to a huge index, so this one test sends everything outside the enum
    // to LinearCurve.
    return i < kEaseCount ? kCurves[i] : &LinearCurve;
}

float Evaluate(Ease ease, float t) { return Curve(ease)(std::clamp(t, 0.0f, 1.0f)); }

}  // namespace engine::tween
