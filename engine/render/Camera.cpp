/*
 * Derives a camera's matrices, pixel viewport and point conversions from its transform, lens
 * fields and normalised rect. Nothing derived is cached, so a moved transform or a resized screen
 * counts from the next call. World points reach the screen through camera space, the projection
 * and the viewport, and ViewportToCamera is the way back that both the point and the ray
 * conversions use. Enabled cameras share one list: OnEnable adds to it, OnDisable removes, and
 * main() searches the sorted copy that allCameras() makes.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/render/Frustum.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

struct CameraList {
    std::vector<Camera*> enabled;
    long serial = 0;
};

// Created on first use and never freed. The reset hook assigns a fresh value into the same object,
// so the list empties and the serial restarts at 0. The hook reads `list`, which is set only once
// the initialiser returns, so it must not run while being registered.
CameraList& cameras() {
    static CameraList* list = [] {
        Runtime::AddResetHook([] { *list = CameraList(); });
        return new CameraList();
    }();
    return *list;
}

// The far edges are clamped no lower than the near ones, so a rect off the screen ends with zero
// size, never a negative one: x 1.5 with width 1 gives x0 = 1, x1 = 1.
Rect Clamp01(Rect r) {
    float x0 = std::clamp(r.xMin(), 0.0f, 1.0f), y0 = std::clamp(r.yMin(), 0.0f, 1.0f);
    float x1 = std::clamp(r.xMax(), x0, 1.0f), y1 = std::clamp(r.yMax(), y0, 1.0f);
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out = cameras().enabled;
    // Sorted on each call because SetDepth changes a camera without touching the list.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
        return a->enableSerial_ < b->enableSerial_;
    });
    return out;
}

void Camera::OnEnable() {
    Rendering::EnsureStage();
    // Enabling again takes a new serial, which moves the camera behind others of equal depth.
    enableSerial_ = ++cameras().serial;
    cameras().enabled.push_back(this);
}

void Camera::OnDisable() { std::erase(cameras().enabled, this); }

Rect Camera::pixelRect() const {
    // On a 1920 x 1080 screen, x 0.5 with width 0.5 gives pixels 960 to 1920.
    Rect n = Clamp01(rect_);
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {n.x * w, n.y * h, n.width * w, n.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

float Camera::aspect() const {
    Rect p = pixelRect();
    // A viewport without height reads as square, which avoids dividing by zero.
    return p.height > 0 ? p.width / p.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    // Camera space looks down -z (as clip space expects); the world looks along +z.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one()) *
           Matrix4x4::Scale({1, 1, -1});
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
    // A custom matrix wins over both modes and is returned as given, whatever the aspect or clip
    // planes.
    if (customProjection_) return *customProjection_;
    if (orthographic_) {
        float h = orthographicSize_, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, near_, far_);
    }
    return Matrix4x4::Perspective(fieldOfView_, aspect(), near_, far_);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector3 ndc = projectionMatrix().MultiplyPoint(view);
    // Maps -1..1 to 0..1. Camera space looks down -z, so the sign is flipped to give a positive
    // distance ahead.
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect p = pixelRect();
    return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect p = pixelRect();
    return {p.width > 0 ? (s.x - p.x) / p.width : 0, p.height > 0 ? (s.y - p.y) / p.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

namespace {

// A viewport point in camera space (x right, y up, z ahead).
Vector3 ViewportToCamera(const Camera& cam, Vector3 v) {
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    // Half the view height at distance v.z. With a 60 degree field of view and v.z = 10 it is
    // about 5.77; orthographic views have the same height at every distance.
    float halfH = cam.orthographic() ? cam.orthographicSize() : v.z * std::tan(cam.fieldOfView() * kDeg2Rad * 0.5f);
    return {nx * halfH * cam.aspect(), ny * halfH, v.z};
}

}  // namespace

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    return transform()->position() + transform()->rotation() * ViewportToCamera(*this, v);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
    // Built in camera space, so the direction stays exact far from the world origin.
    Vector3 local = ViewportToCamera(*this, {v.x, v.y, near_});
    Quaternion q = transform()->rotation();
    // The eye is the origin of camera space, so in perspective the near-plane point is also the
    // direction. Orthographic rays all run parallel to forward.
    Vector3 dir = orthographic_ ? Vector3::forward() : local;
    return Ray(transform()->position() + q * local, q * dir);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

bool Camera::Sees(const Bounds& b) const { return detail::Frustum(*this).Sees(b); }

void Camera::VisitFields(FieldVisitor& v) {
    v.Field("fieldOfView", fieldOfView_);
    v.Field("nearClipPlane", near_);
    v.Field("farClipPlane", far_);
    v.Field("orthographic", orthographic_);
    v.Field("orthographicSize", orthographicSize_);
    // The rect is visited as one Vector4 (x, y, width, height) and then written back, so a visitor
    // that changes the value changes the camera.
    Vector4 r{rect_.x, rect_.y, rect_.width, rect_.height};
    v.Field("rect", r);
    rect_ = {r.x, r.y, r.z, r.w};
    v.Field("depth", depth_);
    v.Field("useOcclusionCulling", occlusion_);
    v.Field("cullingMask", cullingMask_);
    v.Field("clearFlags", clearFlags_);
    v.Field("backgroundColor", background_);
}

void Light::VisitFields(FieldVisitor& v) {
    v.Field("type", type_);
    v.Field("color", color_);
    v.Field("intensity", intensity_);
    v.Field("range", range_);
    v.Field("spotAngle", spotAngle_);
}

ENGINE_REGISTER_COMPONENT(Camera);
ENGINE_REGISTER_COMPONENT(Light);

}  // namespace engine
