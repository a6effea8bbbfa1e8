/*
 * Evaluates Bezier curves by mixing neighbouring control points until one is left; the fixed-size
 * overloads and the list version all rest on the two-point mix.
 */
#include "match/BezierTool.h"

using engine::Vector3;

Vector3 BezierTool::Bezier(Vector3 p0, Vector3 p1, float t) const { return p0 * (1 - t) + p1 * t; }

Vector3 BezierTool::Bezier(Vector3 p0, Vector3 p1, Vector3 p2, float t) const {
    return Bezier(Bezier(p0, p1, t), Bezier(p1, p2, t), t);
}

Vector3 BezierTool::Bezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) const {
    return Bezier(Bezier(p0, p1, p2, t), Bezier(p1, p2, p3, t), t);
}

Vector3 BezierTool::Bezier(const std::vector<Vector3>& points, float t) const {
    if (points.empty()) return {};
    std::vector<Vector3> level = points;
    while (level.size() > 1) {
        // Mixing in place works because level[i + 1] still holds its old value when level[i] is
        // overwritten.
        for (size_t i = 0; i + 1 < level.size(); ++i) level[i] = Bezier(level[i], level[i + 1], t);
        level.pop_back();
    }
    return level[0];
}

std::vector<Vector3> BezierTool::GetBeizerList(const std::vector<Vector3>& points, int segmentNum) const {
    std::vector<Vector3> out;
    // Four segments give t = 0.25, 0.5, 0.75 and 1; a count of zero or less gives an empty list.
    for (int i = 1; i <= segmentNum; ++i)
        out.push_back(Bezier(points, static_cast<float>(i) / static_cast<float>(segmentNum)));
    return out;
}
