#include "engine/Mathf.h"

#include <climits>
#include <limits>

namespace engine {

float Mathf::InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

double Mathf::Round(double v) {
    if (!std::isfinite(v)) return v;
    const double floor = std::floor(v);
    const double diff = v - floor;
    if (diff > 0.5) return floor + 1.0;
    if (diff < 0.5) return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

float Mathf::Round(float v) { return static_cast<float>(Round(static_cast<double>(v))); }

int Mathf::TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

bool Mathf::Approximately(float a, float b) {
    const float scale = Max(Abs(a), Abs(b));
    return Abs(b - a) < Max(1e-6f * scale, std::numeric_limits<float>::denorm_min() * 8.0f);
}

float Mathf::Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    const float r = Repeat(t, length * 2.0f);
    return length - Abs(r - length);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

}  // namespace engine
