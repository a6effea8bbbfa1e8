#include "engine/physics/SpriteOutline.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {
namespace {

struct Corner {
    int x, y;
};

// Perpendicular distance of p from the line through a and b.
float LineDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 d = b - a;
    const float len = d.magnitude();
    if (len == 0) return (p - a).magnitude();
    return std::fabs(d.x * (a.y - p.y) - d.y * (a.x - p.x)) / len;
}

// Douglas-Peucker on the open chain pts[first..last], keeping first and last.
void Simplify(const std::vector<Vector2>& pts, size_t first, size_t last, float tolerance, std::vector<bool>& keep) {
    if (last <= first + 1) return;
    float worst = -1;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
        const float d = LineDistance(pts[i], pts[first], pts[last]);
        if (d > worst) worst = d, at = i;
    }
    if (worst <= tolerance) return;
    keep[at] = true;
    Simplify(pts, first, at, tolerance, keep);
    Simplify(pts, at, last, tolerance, keep);
}

float SignedArea(const std::vector<Corner>& loop) {
    double a = 0;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        a += static_cast<double>(loop[j].x) * loop[i].y - static_cast<double>(loop[i].x) * loop[j].y;
    return static_cast<float>(a / 2);
}

}  // namespace

std::vector<Vector2> TraceOpaqueOutline(const Sprite& sprite, float tolerance, float alphaCutoff) {
    const std::shared_ptr<Texture2D>& tex = sprite.GetTexture();
    if (!tex || !tex->IsReadable()) return {};
    const Rect r = sprite.GetRect();
    const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
    const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > tex->Width() || y0 + h > tex->Height()) return {};

    const Bytes& rgba = tex->RawData();
    const int texW = tex->Width();
    // The opaque pixels as a mask with a clear border round it, so neighbours need no checks.
    const int mw = w + 2;
    std::vector<uint8_t> mask(static_cast<size_t>(mw) * static_cast<size_t>(h + 2), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* alpha = rgba.data() + (static_cast<size_t>(y0 + y) * static_cast<size_t>(texW) + static_cast<size_t>(x0)) * 4 + 3;
        uint8_t* row = mask.data() + static_cast<size_t>(y + 1) * static_cast<size_t>(mw) + 1;
        for (int x = 0; x < w; ++x) row[x] = static_cast<float>(alpha[static_cast<size_t>(x) * 4]) / 255.0f > alphaCutoff;
    }
    auto solid = [&](int x, int y) { return mask[static_cast<size_t>(y + 1) * static_cast<size_t>(mw) + static_cast<size_t>(x + 1)] != 0; };

    // Directed edges between pixel corners with the opaque side on their left, so outer
    // boundaries run counter-clockwise and holes clockwise. A corner starts at most two
    // edges (where two regions touch only at it), kept by corner in the order they were made.
    std::vector<std::pair<Corner, Corner>> edges;
    const int cw = w + 1;
    std::vector<int> firstOut(static_cast<size_t>(cw) * static_cast<size_t>(h + 1), -1), secondOut(firstOut.size(), -1);
    auto cornerIndex = [cw](Corner c) { return static_cast<size_t>(c.y) * static_cast<size_t>(cw) + static_cast<size_t>(c.x); };
    auto add = [&](Corner a, Corner b) {
        const size_t at = cornerIndex(a);
        (firstOut[at] < 0 ? firstOut[at] : secondOut[at]) = static_cast<int>(edges.size());
        edges.push_back({a, b});
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!solid(x, y)) continue;
            if (!solid(x, y - 1)) add({x, y}, {x + 1, y});
            if (!solid(x + 1, y)) add({x + 1, y}, {x + 1, y + 1});
            if (!solid(x, y + 1)) add({x + 1, y + 1}, {x, y + 1});
            if (!solid(x - 1, y)) add({x, y + 1}, {x, y});
        }
    if (edges.empty()) return {};

    // Chain the edges into loops. Where two regions touch only at a corner, the left turn is
    // taken, so each loop keeps to one region.
    std::vector<bool> used(edges.size(), false);
    std::vector<Corner> best, loop;
    float bestArea = 0;
    for (size_t start = 0; start < edges.size(); ++start) {
        if (used[start]) continue;
        loop.clear();
        size_t e = start;
        while (!used[e]) {
            used[e] = true;
            loop.push_back(edges[e].first);
            const Corner a = edges[e].first, b = edges[e].second;
            const int dx = b.x - a.x, dy = b.y - a.y;
            size_t next = e;
            int bestTurn = 3;
            const size_t at = cornerIndex(b);
            for (int cand : {firstOut[at], secondOut[at]}) {
                if (cand < 0 || used[static_cast<size_t>(cand)]) continue;
                const int ex = edges[static_cast<size_t>(cand)].second.x - b.x, ey = edges[static_cast<size_t>(cand)].second.y - b.y;
                const int cross = dx * ey - dy * ex;
                const int turn = cross > 0 ? 0 : cross == 0 ? 1 : 2;  // left, straight, right
                if (turn < bestTurn) bestTurn = turn, next = static_cast<size_t>(cand);
            }
            if (next == e) break;
            e = next;
        }
        const float area = SignedArea(loop);
        if (area > bestArea) bestArea = area, best = loop;
    }
    if (best.size() < 3) return {};

    // Only the corners where the outline turns, then the simplified chain.
    std::vector<Vector2> pts;
    const size_t n = best.size();
    for (size_t i = 0; i < n; ++i) {
        const Corner p = best[(i + n - 1) % n], c = best[i], q = best[(i + 1) % n];
        if ((c.x - p.x) * (q.y - c.y) - (c.y - p.y) * (q.x - c.x) != 0)
            pts.push_back({static_cast<float>(c.x), static_cast<float>(c.y)});
    }
    if (pts.size() < 3) return {};
    // Split the closed outline at its first point and the point farthest from it.
    size_t far = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        if ((pts[i] - pts[0]).sqrMagnitude() > (pts[far] - pts[0]).sqrMagnitude()) far = i;
    std::vector<Vector2> chain(pts);
    chain.push_back(pts[0]);
    std::vector<bool> keep(chain.size(), false);
    keep[0] = keep[far] = keep[chain.size() - 1] = true;
    Simplify(chain, 0, far, tolerance, keep);
    Simplify(chain, far, chain.size() - 1, tolerance, keep);

    const Vector2 pivot = sprite.Pivot();
    const float ppu = sprite.PixelsPerUnit() > 0 ? sprite.PixelsPerUnit() : 100;
    std::vector<Vector2> out;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (keep[i]) out.push_back({(chain[i].x - pivot.x) / ppu, (chain[i].y - pivot.y) / ppu});
    if (out.size() < 3) return {};
    return out;
}

}  // namespace engine
