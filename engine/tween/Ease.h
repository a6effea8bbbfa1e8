#pragma once
// Easing curves of the tween package: each maps the normalised time t in [0, 1] to the
// eased fraction (0 at t = 0, 1 at t = 1; back, elastic and bounce curves overshoot or
// rebound in between).
namespace engine::tween {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The ease of a tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

// The curve of an ease as a plain function, for callers that evaluate one ease often:
// Evaluate(ease, t) == Curve(ease)(t) for t in [0, 1] (callers clamp).
using EaseCurve = float (*)(float t);
EaseCurve Curve(Ease ease);

}  // namespace engine::tween
