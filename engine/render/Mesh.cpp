/*
 * Generates the primitive meshes and keeps one shared copy of each for the run. Build creates an
 * empty mesh, lets the function for the shape append vertices and triangles through a Builder,
 * then sets the colour and bounds. Primitive and DetailedPrimitive fill a two-level cache on first
 * request, which a runtime reset empties, while CreatePrimitive bypasses it. IsRoundPrimitive
 * recognises a cached mesh by its address.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <cmath>

#include "engine/Runtime.h"

namespace engine {
namespace {

// Only appends to the mesh it refers to, and indices come from the current vertex count, so
// several parts can be built into one mesh. The mesh must outlive the builder.
struct Builder {
    Mesh& m;
    int Vertex(Vector3 p, Vector3 n, Vector2 t) {
        m.vertices.push_back(p);
        m.normals.push_back(n.normalized());
        m.uv.push_back(t);
        return static_cast<int>(m.vertices.size()) - 1;
    }
    // Wound so that Cross(b - a, c - a) points along the face normal.
    void Quad(int a, int b, int c, int d) { m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d}); }
    void Tri(int a, int b, int c) { m.triangles.insert(m.triangles.end(), {a, b, c}); }

    // A surface of revolution around y: `ring(i)` gives radius, height and normal of ring i.
    template <typename Ring>
    void Lathe(int rings, int segments, Ring ring) {
        int base = static_cast<int>(m.vertices.size());
        for (int i = 0; i <= rings; ++i) {
            auto [radius, y, ny, nr] = ring(i);
            // One vertex more than there are segments: the last repeats the first position with u
            // = 1, so a texture wraps without running backwards across the seam.
            for (int s = 0; s <= segments; ++s) {
                float a = kPi * 2 * s / segments;
                float cx = std::cos(a), sz = std::sin(a);
                Vertex({cx * radius, y, sz * radius}, {cx * nr, ny, sz * nr},
                       {static_cast<float>(s) / segments, static_cast<float>(i) / rings});
            }
        }
        // A ring of no radius (a pole) is one point: its quads are single triangles.
        int stride = segments + 1;
        for (int i = 0; i < rings; ++i) {
            const bool lowerPole = std::fabs(ring(i)[0]) < 1e-6f, upperPole = std::fabs(ring(i + 1)[0]) < 1e-6f;
            for (int s = 0; s < segments; ++s) {
                // `b` is the vertex straight above `a` on the next ring. At a pole one of the two
                // triangles would have no area and is skipped.
                int a = base + i * stride + s, b = a + stride;
                if (!upperPole) Tri(a, b, b + 1);
                if (!lowerPole) Tri(a, b + 1, a + 1);
            }
        }
    }

    void Disc(float y, float radius, int segments, bool up) {
        // The disc has its own rim vertices with a flat normal, so the edge against a lathed side
        // is shaded sharp, not smoothed.
        int centre = Vertex({0, y, 0}, {0, up ? 1.0f : -1.0f, 0}, {0.5f, 0.5f});
        int first = static_cast<int>(m.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float a = kPi * 2 * s / segments;
            Vertex({std::cos(a) * radius, y, std::sin(a) * radius}, {0, up ? 1.0f : -1.0f, 0},
                   {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            // Angles run from +x towards +z, so the upper face needs the reverse order for its
            // winding to agree with its normal.
            if (up)
                Tri(centre, first + s + 1, first + s);
            else
                Tri(centre, first + s, first + s + 1);
        }
    }
};

void BuildCube(Builder& b) {
    const std::array<Vector3, 6> normals{Vector3::right(), Vector3::left(),    Vector3::up(),
                                         Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (Vector3 n : normals) {
        // Two axes spanning the face, so that (u x v) points along n.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::Cross(Vector3::up(), n);
        // For the top face u is +x and v is -z, and u x v gives +y again. Cross(up, n) would be
        // zero there, hence the fixed axis for u.
        Vector3 v = Vector3::Cross(n, u);
        Vector3 c = n * 0.5f;
        // Each face gets four vertices of its own, 24 in all, because neighbouring faces share
        // positions but not normals or texture coordinates.
        int a = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        int bb = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        int cc = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        int d = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.Quad(a, bb, cc, d);
    }
}

// The round primitives are tessellated as a phone game's models are: a few hundred
// triangles each, smooth-shaded, which at the size they stand on screen shows no facets
// while every triangle costs the rasteriser. `detailed`: the finer tessellation for one
// that stands large on the screen.
void BuildSphere(Builder& b, bool detailed) {
    // The two pole rows give one triangle per segment and the others two: 16 * (8 * 2 + 2) = 288
    // triangles, or 720 when detailed.
    const int rings = detailed ? 16 : 10, segments = detailed ? 24 : 16;
    b.Lathe(rings, segments, [&](int i) {
        float phi = kPi * i / rings - kPi / 2;  // -90 .. 90 degrees
        // The order is radius, height, normal y, radial normal, as Lathe unpacks it. Radius is
        // 0.5.
        return std::array<float, 4>{0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi), std::cos(phi)};
    });
}

// A cylinder keeps one tessellation: its flat rims show their corners soonest, and it
// costs few triangles.
void BuildCylinder(Builder& b) {
    constexpr int segments = 24;
    // Two rings at heights -1 and 1, so the cylinder is 2 tall and 1 wide. The side has only
    // outward normals; the discs close the ends.
    b.Lathe(1, segments, [](int i) { return std::array<float, 4>{0.5f, i == 0 ? -1.0f : 1.0f, 0, 1}; });
    b.Disc(1, 0.5f, segments, true);
    b.Disc(-1, 0.5f, segments, false);
}

void BuildCapsule(Builder& b, bool detailed) {
    const int half = detailed ? 8 : 4, segments = detailed ? 24 : 16;
    // Lower hemisphere, the straight middle, upper hemisphere: one lathe of 2 * half + 1 rings.
    b.Lathe(2 * half + 1, segments, [&](int i) {
        // Rings `half` and `half + 1` both lie on the equator, at heights -0.5 and 0.5, and the
        // row between them is the straight middle. With half = 4, ring 4 is at -0.5, ring 5 at 0.5
        // and ring 9 is the top pole at 1.
        if (i <= half) {
            float phi = kPi / 2 * i / half - kPi / 2;
            return std::array<float, 4>{0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::sin(phi), std::cos(phi)};
        }
        float phi = kPi / 2 * (i - half - 1) / half;
        return std::array<float, 4>{0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::sin(phi), std::cos(phi)};
    });
}

void BuildPlane(Builder& b) {
    // 11 x 11 vertices spaced one unit apart, centred on the origin: 10 units a side and 200
    // triangles.
    constexpr int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Vertex({x - 5.0f, 0, z - 5.0f}, Vector3::up(), {x / 10.0f, z / 10.0f});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            int a = z * (cells + 1) + x;
            b.Quad(a, a + cells + 1, a + cells + 2, a + 1);
        }
}

void BuildQuad(Builder& b) {
    Vector3 n = Vector3::back();
    int a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    int bb = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    int c = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    int d = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    // Going up first and then right winds the quad towards -z, matching the normal.
    b.Quad(a, d, c, bb);
}

// Indexed by the value of PrimitiveType, and PrimitiveFromName casts the index back, so the order
// here must follow the enum.
constexpr const char* kPrimitiveNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};

}  // namespace

// The match is exact, including case. `out` is left untouched when it fails.
bool Mesh::PrimitiveFromName(const std::string& name, PrimitiveType& out) {
    for (int i = 0; i < 6; ++i)
        if (name == kPrimitiveNames[i]) {
            out = static_cast<PrimitiveType>(i);
            return true;
        }
    return false;
}

namespace {

std::shared_ptr<Mesh> Build(PrimitiveType type, bool detailed) {
    auto mesh = std::make_shared<Mesh>(kPrimitiveNames[static_cast<int>(type)]);
    Builder b{*mesh};
    switch (type) {
        case PrimitiveType::Cube: BuildCube(b); break;
        case PrimitiveType::Sphere: BuildSphere(b, detailed); break;
        case PrimitiveType::Cylinder: BuildCylinder(b); break;
        case PrimitiveType::Capsule: BuildCapsule(b, detailed); break;
        case PrimitiveType::Plane: BuildPlane(b); break;
        case PrimitiveType::Quad: BuildQuad(b); break;
    }
    mesh->SetColor(Color::white());
    // Must follow the shape builders, since the box is taken from the finished vertices.
    mesh->RecalculateBounds();
    return mesh;
}

bool IsRound(PrimitiveType type) { return type == PrimitiveType::Sphere || type == PrimitiveType::Capsule; }

// The shared meshes of the run: [detailed][type].
using SharedMeshes = std::array<std::array<std::shared_ptr<Mesh>, 6>, 2>;
SharedMeshes& Shared() {
    static SharedMeshes* cache = [] {
        Runtime::AddResetHook([] {
            // Only the cache lets go; a mesh still held elsewhere lives on, but the next request
            // builds a new one.
            for (auto& level : *cache) level.fill(nullptr);
        });
        return new SharedMeshes();
    }();
    return *cache;
}

}  // namespace

// A new mesh on every call, so the caller can edit it without changing the shared one.
std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) { return Build(type, false); }

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    // Every caller gets the same object, so an edit to it shows wherever that primitive is used.
    auto& slot = Shared()[0][static_cast<int>(type)];
    if (!slot) slot = Build(type, false);
    return slot;
}

std::shared_ptr<Mesh> Mesh::DetailedPrimitive(PrimitiveType type) {
    // Flat-sided shapes and the cylinder have a single tessellation and share the ordinary slot.
    if (!IsRound(type)) return Primitive(type);
    auto& slot = Shared()[1][static_cast<int>(type)];
    if (!slot) slot = Build(type, true);
    return slot;
}

bool Mesh::IsRoundPrimitive(const Mesh* mesh, PrimitiveType& t) {
    if (!mesh) return false;
    // Compares addresses with the ordinary level only, so copies, CreatePrimitive results and
    // detailed meshes do not match. An unfilled slot cannot match either, as null was ruled out
    // above.
    for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule})
        if (Shared()[0][static_cast<int>(type)].get() == mesh) {
            t = type;
            return true;
        }
    return false;
}

std::shared_ptr<Mesh> Mesh::Copy() const {
    auto m = std::make_shared<Mesh>(Name());
    m->vertices = vertices;
    m->normals = normals;
    m->uv = uv;
    m->colors = colors;
    m->triangles = triangles;
    // Taken as it stands, not recalculated from the vertices.
    m->bounds_ = bounds_;
    return m;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: x values 2 and 3 give 2..3, not
    // 0..3.
    Vector3 mn = vertices.front(), mx = vertices.front();
    for (Vector3 v : vertices) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

}  // namespace engine
