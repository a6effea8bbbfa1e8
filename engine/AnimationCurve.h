#pragma once
// A keyframed curve: keys of time, value and in/out tangents, evaluated with cubic Hermite
// interpolation between neighbouring keys and held at the first and last key outside them.
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
    // The key as (time, value, inTangent, outTangent), the form templates store.
    constexpr Vector4 ToVector4() const { return {time, value, inTangent, outTangent}; }
    static constexpr Keyframe FromVector4(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The straight ramp from (0, 0) to (1, 1).
    static AnimationCurve Linear01();

    // Keys are kept sorted by time.
    void SetKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // 0 without keys.
    float Evaluate(float time) const;

    // Templates store the keys as a list of (time, value, inTangent, outTangent).
    std::vector<Vector4> KeysAsVectors() const;
    void SetKeysFromVectors(const std::vector<Vector4>& keys);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
