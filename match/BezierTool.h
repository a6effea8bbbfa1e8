#pragma once
// Bezier curves sampled for path tweens: repeated linear mixing of the control points.
#include <vector>

#include "core/Singleton.h"
#include "engine/Math.h"

class BezierTool : public KStore::Singleton<BezierTool> {
public:
    engine::Vector3 Bezier(engine::Vector3 p0, engine::Vector3 p1, float t) const;
    engine::Vector3 Bezier(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t) const;
    engine::Vector3 Bezier(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                           float t) const;
    // Any degree; an empty list gives the origin.
    engine::Vector3 Bezier(const std::vector<engine::Vector3>& points, float t) const;
    // `segmentNum` points at t = 1/n ... n/n (the start point is left out).
    std::vector<engine::Vector3> GetBeizerList(const std::vector<engine::Vector3>& points, int segmentNum) const;
};
