#include "ui/UITrail.h"

#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"

ENGINE_REGISTER_COMPONENT(UITrail);

// The tail starts from wherever the object stands at its first late update, so a copy may
// be shown first and placed after.
void UITrail::OnEnable() {
    passed_.clear();
    for (const auto& p : points)
        if (p) p->SetLocalPosition(engine::Vector3{});
}

void UITrail::LateUpdate() {
    const float now = engine::Time::time();
    // A frame that took no time (a paused game) moves the newest place instead of adding one.
    if (!passed_.empty() && passed_.back().first >= now) passed_.back().second = transform()->position();
    else passed_.emplace_back(now, transform()->position());
    const float oldest = now - spacing * static_cast<float>(points.size());
    // Keep one place older than the tail's end, to place the end between two.
    while (passed_.size() > 2 && passed_[1].first <= oldest) passed_.pop_front();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i]) points[i]->SetPosition(PlaceAt(now - spacing * static_cast<float>(i + 1)));
}

engine::Vector3 UITrail::PlaceAt(float time) const {
    if (time <= passed_.front().first) return passed_.front().second;
    for (std::size_t i = 1; i < passed_.size(); ++i) {
        const auto& [t1, p1] = passed_[i];
        if (time > t1) continue;
        const auto& [t0, p0] = passed_[i - 1];
        const float k = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f;
        return p0 + (p1 - p0) * k;
    }
    return passed_.back().second;
}

void UITrail::VisitFields(engine::FieldVisitor& v) {
    v.Field("points", points);
    v.Field("spacing", spacing);
}
