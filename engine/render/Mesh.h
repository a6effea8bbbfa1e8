#pragma once
// Triangle meshes and the procedural primitives (cube, sphere, cylinder, capsule, plane,
// quad) the models and effects are built from. Sizes follow the usual unit primitives:
// cube 1 x 1 x 1, sphere diameter 1, cylinder and capsule 1 wide and 2 high, plane
// 10 x 10 in x/z facing up, quad 1 x 1 in x/y facing -z; all centred on the origin.
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Asset.h"

namespace engine {

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

class Mesh : public Asset {
public:
    explicit Mesh(std::string name = {}) : Asset(std::move(name)) {}

    // The shared primitive mesh of the type (one per type and run; callers that change
    // it work on a copy).
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
    // A new primitive mesh.
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    // The shared finer tessellation of a round primitive (sphere, capsule), which
    // the renderer draws in place of `Primitive(type)` where it stands large on the screen;
    // the other types have one mesh only, `Primitive(type)`.
    static std::shared_ptr<Mesh> DetailedPrimitive(PrimitiveType type);
    // Whether `mesh` is `Primitive(t)` of a round type, and which.
    static bool IsRoundPrimitive(const Mesh* mesh, PrimitiveType& t);
    // "Cube", "Sphere", ... (case as written); false for other names.
    static bool PrimitiveFromName(const std::string& name, PrimitiveType& out);
    std::shared_ptr<Mesh> Copy() const;

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;  // three vertex indices per triangle

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Every vertex gets the colour.
    void SetColor(Color c) { colors.assign(vertices.size(), c); }

private:
    Bounds bounds_;
};

}  // namespace engine
