#pragma once
// Float helpers with the engine's semantics.
//   Round / RoundToInt: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
//   (Text formatting rounds halves away from zero instead; see engine/Format.h.)
//   FloorToInt, CeilToInt, RoundToInt, TruncToInt: a value beyond the int range gives
//   the nearest end of the range, and NaN gives 0.
//   Sign: 1 for zero and positive values, -1 for negative ones.
//   Lerp clamps t to [0, 1]; LerpUnclamped does not.
//   InverseLerp: where v lies between a and b, clamped to [0, 1]; 0 when a == b.
//   Repeat(t, length): t wrapped into [0, length); PingPong(t, length): t bounced
//   between 0 and length.
//   Approximately: equal within a relative 1e-6 (or a few of the smallest floats near 0).
#include <cmath>

#include "engine/Math.h"

namespace engine {

class Mathf {
public:
    static constexpr float PI = kPi;
    static constexpr float Deg2Rad = kDeg2Rad;
    static constexpr float Rad2Deg = kRad2Deg;
    static constexpr float Infinity = INFINITY;
    static constexpr float NegativeInfinity = -INFINITY;

    static float Abs(float v) { return std::fabs(v); }
    static int Abs(int v) { return v < 0 ? static_cast<int>(0u - static_cast<unsigned>(v)) : v; }  // INT_MIN stays
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

    static float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }
    static int Clamp(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v);

    static float Floor(float v) { return std::floor(v); }
    static float Ceil(float v) { return std::ceil(v); }
    static float Round(float v);
    static double Round(double v);
    static int FloorToInt(float v) { return TruncToInt(std::floor(static_cast<double>(v))); }
    static int CeilToInt(float v) { return TruncToInt(std::ceil(static_cast<double>(v))); }
    static int RoundToInt(float v) { return TruncToInt(Round(static_cast<double>(v))); }
    static int TruncToInt(double v);

    static float Sqrt(float v) { return std::sqrt(v); }
    static float Pow(float v, float p) { return std::pow(v, p); }
    static float Sin(float v) { return std::sin(v); }
    static float Cos(float v) { return std::cos(v); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    static bool Approximately(float a, float b);
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float MoveTowards(float current, float target, float maxDelta);
};

}  // namespace engine
