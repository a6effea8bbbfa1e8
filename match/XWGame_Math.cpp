/*
 * Gathers stateless helpers for vectors, rounding, scene object layers and off-centre camera
 * projections, plus a random index source. Visibility here is a matter of layers: hiding moves a
 * whole object tree to the "Hide" layer and showing moves it to fixed layers, through one
 * recursive walk that the SetLayer overloads share. The projection helpers build on each other,
 * from plain matrix to camera offset.
 */
#include "match/XWGame_Math.h"

#include <chrono>
#include <cmath>
#include <random>

#include "engine/Format.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

float XWGame_Math::Dot3(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float XWGame_Math::Dot3(Vector3 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float XWGame_Math::DotXZ(Vector3 a, Vector3 b) { return a.x * b.x + a.z * b.z; }
float XWGame_Math::XZSqrMagnitude(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
Vector2 XWGame_Math::xz(Vector3 a) { return {a.x, a.z}; }
Vector3 XWGame_Math::toVec3(Vector4 a) { return {a.x, a.y, a.z}; }
Vector4 XWGame_Math::toVec4(Vector3 v, float a) { return {v.x, v.y, v.z, a}; }
Vector2 XWGame_Math::Lerp(Vector2 l, Vector2 r, float t) { return Vector2::Lerp(l, r, t); }
Vector3 XWGame_Math::Lerp(Vector3 l, Vector3 r, float t) { return Vector3::Lerp(l, r, t); }
Vector4 XWGame_Math::Lerp(Vector4 l, Vector4 r, float t) { return Vector4::Lerp(l, r, t); }
Vector3 XWGame_Math::Mul(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vector3 XWGame_Math::Mul(Vector3 a, Vector3 b, float f) { return Mul(a, b) * f; }

// The angle is in radians. A quarter turn takes (0,0,1) to (1,0,0) and (1,0,0) to (0,0,-1); y is
// untouched.
Vector3 XWGame_Math::RotateY(Vector3 v, float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    return {v.z * s + v.x * c, v.y, v.z * c - v.x * s};
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double XWGame_Math::Round(double x) { return std::trunc(x >= 0 ? x + 0.5 : x - 0.5); }
// The rounded value must fit an int, as the cast does not clamp.
int XWGame_Math::RoundToInt(double x) { return static_cast<int>(Round(x)); }

std::string XWGame_Math::ToString2(Vector3 a) { return engine::Format("({0},{1},{2})", a.x, a.y, a.z); }

// The first three columns are the transformed axes, and a negative result means their handedness
// is flipped. A scale of (-1,1,1) gives -1 and counts as mirrored; (-1,-1,1) gives 1 and does not.
bool XWGame_Math::isMirror(const engine::Matrix4x4& m) {
    Vector3 c0{m(0, 0), m(1, 0), m(2, 0)};
    Vector3 c1{m(0, 1), m(1, 1), m(2, 1)};
    Vector3 c2{m(0, 2), m(1, 2), m(2, 2)};
    return Vector3::Dot(Vector3::Cross(c0, c1).normalized(), c2.normalized()) < 0;
}

namespace {
// The object itself is tried first, then each child's whole branch before the next child, so a
// deep match under the first child wins over a direct second child.
template <typename T>
T* FindDepthFirst(engine::SceneObject* object) {
    if (!object) return nullptr;
    if (T* t = object->GetComponent<T>()) return t;
    for (const auto& child : object->children())
        if (T* t = FindDepthFirst<T>(child.get())) return t;
    return nullptr;
}

void Walk(engine::SceneObject* object, int layer, int layerParticles, bool skipIndicators) {
    if (!object) return;
    // Returning here leaves the tagged object's whole branch on its old layers, not just the
    // object.
    if (skipIndicators && object->CompareTag("SCI")) return;
    object->SetLayer(object->GetComponent<engine::ParticleSystem>() ? layerParticles : layer);
    for (const auto& child : object->children()) Walk(child.get(), layer, layerParticles, skipIndicators);
}
}  // namespace

engine::Renderer* XWGame_Math::GetRendererInChildren(engine::SceneObject* o) {
    return FindDepthFirst<engine::Renderer>(o);
}
engine::MeshRenderer* XWGame_Math::GetMeshRendererInChildren(engine::SceneObject* o) {
    return FindDepthFirst<engine::MeshRenderer>(o);
}
// Returns null for every object, so callers need a path without a renderer.
engine::Renderer* XWGame_Math::GetSkinnedMeshRendererInChildren(engine::SceneObject*) { return nullptr; }

int XWGame_Math::NameToLayer(const std::string& name) { return engine::LayerMask::NameToLayer(name); }

// Looks at this object's own layer, not its children's; null counts as not hidden.
bool XWGame_Math::IsSceneObjHidden(engine::SceneObject* o) {
    return o && engine::LayerMask::LayerToName(o->layer()) == "Hide";
}

void XWGame_Math::SetSceneObjVisible(engine::SceneObject* o, bool visible) {
    // Hidden equal to visible means a change is due; otherwise the tree is left alone and repeated
    // calls cost no walk.
    if (!o || IsSceneObjHidden(o) != visible) return;
    // Earlier layers are not remembered: after a hide and a show, everything outside "SCI"
    // branches is on "Actor" or "Particles", whatever it was on before.
    if (visible)
        SetLayer(o, "Actor", "Particles", true);
    else
        SetLayer(o, "Hide", true);
}

// A null target counts as visible, so the object is then shown.
void XWGame_Math::SetVisibleSameAs(engine::SceneObject* o, engine::SceneObject* target) {
    SetSceneObjVisible(o, !IsSceneObjHidden(target));
}

void XWGame_Math::SetLayerRecursively(engine::SceneObject* o, int layer, bool skip) { Walk(o, layer, layer, skip); }
void XWGame_Math::SetLayerRecursively(engine::SceneObject* o, int layer, int particles, bool skip) {
    Walk(o, layer, particles, skip);
}
void XWGame_Math::SetLayer(engine::SceneObject* o, int layer, bool skip) { SetLayerRecursively(o, layer, skip); }
void XWGame_Math::SetLayer(engine::SceneObject* o, int layer, int particles, bool skip) {
    SetLayerRecursively(o, layer, particles, skip);
}
void XWGame_Math::SetLayer(engine::SceneObject* o, const std::string& layer, bool skip) {
    SetLayer(o, layer, layer, skip);
}
void XWGame_Math::SetLayer(engine::SceneObject* o, const std::string& layer, const std::string& particles, bool skip) {
    // Both names are resolved before the walk, so an unknown one leaves the tree unchanged instead
    // of half moved.
    int l = NameToLayer(layer), p = NameToLayer(particles);
    if (l < 0 || p < 0) {
        engine::Log::Error("XWGame_Math: unknown layer \"" + (l < 0 ? layer : particles) + "\"");
        return;
    }
    SetLayerRecursively(o, l, p, skip);
}

// Needs l != r, b != t and n != f. The camera looks down negative z, and depth maps to -1 at the
// near plane and 1 at the far one: with n = 1 and f = 3 the depth terms are -2 and -3, so z = -1
// gives -1 and z = -3 gives 3 / 3 = 1.
engine::Matrix4x4 XWGame_Math::PerspectiveOffCenter(float l, float r, float b, float t, float n, float f) {
    engine::Matrix4x4 m = engine::Matrix4x4::zero();
    m(0, 0) = 2 * n / (r - l);
    m(1, 1) = 2 * n / (t - b);
    m(0, 2) = (r + l) / (r - l);
    m(1, 2) = (t + b) / (t - b);
    m(2, 2) = (f + n) / (n - f);
    m(2, 3) = 2 * f * n / (n - f);
    m(3, 2) = -1;
    return m;
}

engine::Matrix4x4 XWGame_Math::SetPerspectiveOffCenter(engine::Camera* camera, float l, float r, float b, float t,
                                                       float n, float f) {
    const engine::Matrix4x4 m = PerspectiveOffCenter(l, r, b, t, n, f);
    if (camera) camera->SetProjectionMatrix(m);
    return m;
}

engine::Matrix4x4 XWGame_Math::SetOffsetX(engine::Camera* camera, float offsetX) {
    if (!camera) return engine::Matrix4x4::identity();
    float n = camera->nearClipPlane();
    float h = 2 * n * std::tan(camera->fieldOfView() * 0.5f * engine::kDeg2Rad);
    float w = h * camera->aspect();
    offsetX = std::fmin(1.0f, std::fmax(-1.0f, offsetX));
    // The window keeps its width and slides sideways: with w = 2 and an offset of 0.5 it runs from
    // -1.5 to 0.5, which moves the view's centre right by half of a half-screen. At 1 the centre
    // sits on the right edge.
    float right = w * (1 - offsetX) / 2;
    return SetPerspectiveOffCenter(camera, right - w, right, -h / 2, h / 2, n, camera->farClipPlane());
}

// Gives an index from 0 to count - 1, so count must be at least 1; an empty list has to be handled
// by the caller. The generator is seeded on the first call and shared by all later ones, without a
// lock.
int RandeList::NextIndex(int count) {
    // Its own generator, seeded from the millisecond of the wall clock as the list helper
    // always was; every position can be drawn.
    static std::mt19937 generator(static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() %
        1000));
    return std::uniform_int_distribution<int>(0, count - 1)(generator);
}
