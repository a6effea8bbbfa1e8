#pragma once
// The easing curves themselves, for code that folds one ease into its own update (the
// tween kinds that run often); everything else goes through Curve() in Ease.h.
#include <cmath>
#include <cstddef>

#include "engine/tween/Ease.h"

namespace engine::tween::detail {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Whole powers by multiplication: the polynomial curves run on every tween update.
constexpr float Sq(float x) { return x * x; }
constexpr float Cube(float x) { return x * x * x; }
constexpr float Pow4(float x) { return Sq(x) * Sq(x); }
constexpr float Pow5(float x) { return Pow4(x) * x; }

inline float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}

// The curve at t in [0, 1]; each ease gets a copy of its own with the switch folded away.
[[gnu::always_inline]] inline float Shape(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - Sq(-2 * t + 2) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - Cube(1 - t);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - Cube(-2 * t + 2) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - Pow4(1 - t);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - Pow4(-2 * t + 2) / 2;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1 - Pow5(1 - t);
        case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - Pow5(-2 * t + 2) / 2;
        case Ease::InExpo: return t == 0 ? 0 : std::exp2(10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - Sq(-2 * t + 2)) + 1) / 2;
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: return 1 + (kBack + 1) * Cube(t - 1) + kBack * Sq(t - 1);
        case Ease::InOutBack:
            return t < 0.5f ? (Sq(2 * t) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                            : (Sq(2 * t - 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            float s = std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f));
            return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2 : (std::exp2(-20 * t + 10) * s) / 2 + 1;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

inline constexpr size_t kEaseCount = static_cast<size_t>(Ease::InOutBounce) + 1;

// The index of an ease in a table of kEaseCount entries; a value outside the enum runs
// as Linear, as Curve() does.
constexpr size_t EaseIndex(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < kEaseCount ? i : 0;
}

}  // namespace engine::tween::detail
