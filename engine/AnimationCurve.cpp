/*
 * Keeps keys sorted in SetKeys, through which the constructor and SetKeysFromVectors also pass, so
 * that Evaluate can find the two neighbouring keys by binary search and blend them.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear01() { return AnimationCurve({Keyframe(0, 0, 0, 1), Keyframe(1, 1, 1, 0)}); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    // The stable sort keeps the given order of keys with equal times. Between the ends, Evaluate
    // at such a time returns the last of them.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The returns above leave a time strictly between the end keys, so next is neither the first
    // key nor the end.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the factor dt. Linear01 at 0.25 gives 0.140625 +
    // 0.15625 - 0.046875 = 0.25.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

std::vector<Vector4> AnimationCurve::KeysAsVectors() const {
    std::vector<Vector4> out;
    out.reserve(keys_.size());
    for (const Keyframe& k : keys_) out.push_back(k.ToVector4());
    return out;
}

void AnimationCurve::SetKeysFromVectors(const std::vector<Vector4>& keys) {
    std::vector<Keyframe> k;
    k.reserve(keys.size());
    for (const Vector4& v : keys) k.push_back(Keyframe::FromVector4(v));
    SetKeys(std::move(k));
}

}  // namespace engine
