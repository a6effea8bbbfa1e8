#pragma once
// Inside the engine only: a camera's view volume as six planes, made once and tested
// against many boxes.
#include "engine/Math.h"
#include "engine/render/Camera.h"

namespace engine::detail {

// The six planes of a camera's view volume (a x + b y + c z + d >= 0 inside), from its
// projection and view matrices once a frame rather than once a renderer.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Camera& cam) {
        Matrix4x4 m = cam.projectionMatrix() * cam.worldToCameraMatrix();
        for (int plane = 0; plane < 6; ++plane) {  // row combinations of the clip matrix
            int row = plane / 2;
            float sign = plane % 2 == 0 ? 1.0f : -1.0f;
            planes[plane] = {m(3, 0) + sign * m(row, 0), m(3, 1) + sign * m(row, 1), m(3, 2) + sign * m(row, 2),
                             m(3, 3) + sign * m(row, 3)};
        }
    }
    // True when any part of the box lies inside.
    bool Sees(const Bounds& b) const {
        const Vector3 mn = b.min(), mx = b.max();
        for (const Vector4& p : planes) {
            // The box corner furthest along the plane normal.
            Vector3 c{p.x >= 0 ? mx.x : mn.x, p.y >= 0 ? mx.y : mn.y, p.z >= 0 ? mx.z : mn.z};
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < 0) return false;
        }
        return true;
    }
};

}  // namespace engine::detail
