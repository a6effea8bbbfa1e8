#pragma once
// A toolbox of small vector, layer, visibility and camera helpers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/DateTime.h"

namespace engine {
class SceneObject;
class Renderer;
class MeshRenderer;
class Camera;
}  // namespace engine

class XWGame_Math {
public:
    static float Dot3(engine::Vector3 a, engine::Vector3 b);
    static float Dot3(engine::Vector3 a, engine::Vector4 b);
    static float DotXZ(engine::Vector3 a, engine::Vector3 b);
    static float XZSqrMagnitude(engine::Vector3 a, engine::Vector3 b);
    static engine::Vector2 xz(engine::Vector3 a);
    static engine::Vector3 toVec3(engine::Vector4 a);
    static engine::Vector4 toVec4(engine::Vector3 v, float a);
    static engine::Vector2 Lerp(engine::Vector2 l, engine::Vector2 r, float t);
    static engine::Vector3 Lerp(engine::Vector3 l, engine::Vector3 r, float t);
    static engine::Vector4 Lerp(engine::Vector4 l, engine::Vector4 r, float t);
    static engine::Vector3 Mul(engine::Vector3 a, engine::Vector3 b);
    static engine::Vector3 Mul(engine::Vector3 a, engine::Vector3 b, float f);
    // About the y axis by `angle` radians.
    static engine::Vector3 RotateY(engine::Vector3 v, float angle);
    // Halves away from zero.
    static double Round(double x);
    static int RoundToInt(double x);
    static std::string ToString2(engine::Vector3 a);
    static bool isMirror(const engine::Matrix4x4& m);

    static engine::Renderer* GetRendererInChildren(engine::SceneObject* object);
    static engine::MeshRenderer* GetMeshRendererInChildren(engine::SceneObject* object);
    // The engine has no skinned meshes: always none.
    static engine::Renderer* GetSkinnedMeshRendererInChildren(engine::SceneObject* object);

    static bool IsSceneObjHidden(engine::SceneObject* object);
    static void SetSceneObjVisible(engine::SceneObject* object, bool visible);
    static void SetVisibleSameAs(engine::SceneObject* object, engine::SceneObject* target);
    static void SetLayerRecursively(engine::SceneObject* object, int layer, bool skipIndicators);
    static void SetLayerRecursively(engine::SceneObject* object, int layer, int layerParticles, bool skipIndicators);
    static void SetLayer(engine::SceneObject* object, int layer, bool skipIndicators);
    static void SetLayer(engine::SceneObject* object, int layer, int layerParticles, bool skipIndicators);
    static void SetLayer(engine::SceneObject* object, const std::string& layer, bool skipIndicators);
    static void SetLayer(engine::SceneObject* object, const std::string& layer, const std::string& layerParticles,
                         bool skipIndicators);

    // The classic off-centre frustum matrix.
    static engine::Matrix4x4 PerspectiveOffCenter(float left, float right, float bottom, float top, float n, float f);
    // The engine's camera derives its projection from its field of view and aspect and has
    // no settable matrix, so these answer the matrix they would set.
    static engine::Matrix4x4 SetPerspectiveOffCenter(engine::Camera* camera, float left, float right, float bottom,
                                                     float top, float n, float f);
    static engine::Matrix4x4 SetOffsetX(engine::Camera* camera, float offsetX);

    // The layer number of a name ("Hide", "Actor", "Particles" and the project's layers); -1 unknown.
    static int NameToLayer(const std::string& name);
};

// A coordinate pair as a location-lookup reply gives it.
struct Point {
    Point() = default;
    Point(std::string x_, std::string y_) : x(std::move(x_)), y(std::move(y_)) {}
    std::string x;
    std::string y;
};

class RandeList {
public:
    // A new list with the items in random order (every item kept).
    template <typename T>
    static std::vector<T> GetRandomList(const std::vector<T>& list) {
        std::vector<T> copy = list;
        std::vector<T> out;
        while (!copy.empty()) {
            int index = static_cast<int>(NextIndex(static_cast<int>(copy.size())));
            out.push_back(copy[static_cast<size_t>(index)]);
            copy.erase(copy.begin() + index);
        }
        return out;
    }
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            int j = engine::Random::Range(0, i + 1);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

private:
    static int NextIndex(int count);
};
