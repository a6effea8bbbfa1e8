#include "engine/gfx/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <tuple>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/FontFace.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/GlyphAtlas.h"
#include "engine/RunInfo.h"
#include "engine/gfx/GuiGeometry.h"
#include "engine/gfx/UiGeometry.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine::gfx {
namespace {

// One vertex stage for both mesh programs. A plain draw takes the model-view-projection and
// the normal matrix as uniforms; built with INSTANCED, many copies of one mesh are one draw
// and each instance brings its model and normal matrices and its colour as attributes.
//
// The light is worked out per vertex: on these smooth, diffuse-only models it looks as lit
// per pixel, while a software rasteriser pays for every instruction of the fragment stage
// once a pixel. Lit: ambient plus the directional light's share, so a face turned to a
// white light of intensity 1 shows the material's own colour and the far side the ambient
// part of it. "_ElementalIntensity" mixes the frost colour in before the light. Built with
// UNTEXTURED (materials without a texture) the vertex colour is the pixel's colour; with a
// texture, the texel is scaled by `vColor` and the frost's lit share `vFrost` added, which
// is the same mix taken apart.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#ifdef INSTANCED
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec4 aTint;
uniform mat4 uViewProjection;
#else
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
#endif
uniform vec4 uTexST;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform float uFrost;
out vec4 vColor;
#ifndef UNTEXTURED
out vec2 vUv;
out vec3 vFrost;
#endif
void main() {
#ifdef INSTANCED
    gl_Position = uViewProjection * (aModel * vec4(aPos, 1.0));
    vec3 normal = aNormalMatrix * aNormal;
#else
    gl_Position = uMvp * vec4(aPos, 1.0);
    vec3 normal = uNormalMatrix * aNormal;
#endif
    vec3 light = vec3(1.0);
    if (uLit == 1) {
        float d = max(dot(normalize(normal), uToLight), 0.0);
        light = vec3(uAmbient) + uLightColor * d * (1.0 - uAmbient);
    }
    float frost = clamp(uFrost, 0.0, 1.0);
    const vec3 frostColor = vec3(0.78, 0.9, 1.0);
    vec4 c = uColor * aColor;
#ifdef INSTANCED
    c *= aTint;
#endif
#ifdef UNTEXTURED
    vColor = vec4(mix(c.rgb, frostColor, frost) * light, c.a);
#else
    vColor = vec4(c.rgb * (1.0 - frost) * light, c.a);
    vFrost = frostColor * frost * light;
    vUv = aUv * uTexST.xy + uTexST.zw;
#endif
}
)";

constexpr const char* kMeshFragment = R"(in vec4 vColor;
#ifndef UNTEXTURED
in vec2 vUv;
in vec3 vFrost;
uniform sampler2D uTex;
#endif
out vec4 fragColor;
void main() {
#ifdef UNTEXTURED
    fragColor = vColor;
#else
    vec4 t = texture(uTex, vUv);
    fragColor = vec4(t.rgb * vColor.rgb + vFrost, t.a * vColor.a);
#endif
}
)";

constexpr const char* kUiVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

constexpr const char* kUiFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uGrey;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (uGrey != 0) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));  // a grey material's look
    fragColor = c;
}
)";

constexpr float kAmbient = 0.35f;

// `source` without its version line, which comes first, then `defines`.
GLuint Compile(GLenum type, const char* source, const char* defines = "") {
    GLuint s = glCreateShader(type);
    const char* parts[3] = {"#version 330 core\n", defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("GlRenderer: shader did not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, const char* defines = "") {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, defines), f = Compile(GL_FRAGMENT_SHADER, fs, defines);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("GlRenderer: shader program did not link");
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    std::size_t signature = 0;
    int orientation = 0;  // see Orientation
};

// The sign of a transform's determinant: -1 where it mirrors, 0 where it flattens.
int DeterminantSign(const Matrix4x4& t) {
    const float* a = t.m;
    const float s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11], c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    return det > 0 ? 1 : det < 0 ? -1 : 0;
}

// Whether the back faces of a mesh can be left out: +1 or -1 for a closed surface, each
// edge run by two triangles in opposite directions (vertices split at seams are one point
// where they meet), by the sign of its enclosed volume; 0 for an open or unevenly wound
// mesh, whose back faces may show.
int Orientation(const Mesh& m, const std::vector<std::uint32_t>& idx) {
    if (idx.empty()) return 0;
    Vector3 lo = m.vertices[0], hi = m.vertices[0];
    for (const Vector3& v : m.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    const float cell = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) * 1e-5f;
    if (!(cell > 0)) return 0;
    std::map<std::tuple<long long, long long, long long>, std::uint32_t> points;
    std::vector<std::uint32_t> point(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3 v = m.vertices[i];
        auto q = [cell](float f) { return std::llround(f / cell); };
        point[i] = points.try_emplace({q(v.x), q(v.y), q(v.z)}, static_cast<std::uint32_t>(points.size())).first->second;
    }
    std::unordered_map<std::uint64_t, int> edges;
    auto key = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::uint64_t>(a) << 32 | b; };
    double volume = 0;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const std::uint32_t p[3] = {point[idx[t]], point[idx[t + 1]], point[idx[t + 2]]};
        if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) continue;  // no area
        for (int k = 0; k < 3; ++k) ++edges[key(p[k], p[(k + 1) % 3])];
        const Vector3 a = m.vertices[idx[t]], b = m.vertices[idx[t + 1]], c = m.vertices[idx[t + 2]];
        volume += Vector3::Dot(a, Vector3::Cross(b, c));
    }
    for (const auto& [e, count] : edges) {
        auto back = edges.find(key(static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(e >> 32)));
        if (count != 1 || back == edges.end() || back->second != 1) return 0;
    }
    return volume > 0 ? 1 : volume < 0 ? -1 : 0;
}

// The positions a trail passed, oldest first, with the time it passed them.
struct TrailPoints {
    Ref<TrailRenderer> owner;
    int clears = 0;
    int frame = -1;
    std::deque<std::pair<Vector3, float>> points;
};

struct GpuTexture {
    std::weak_ptr<const Texture2D> owner;
    GLuint id = 0;
    int applied = -1;
    int width = 0, height = 0;
    // Every pixel the one colour `flat` (a placeholder picture): a draw multiplies by it
    // rather than sampling the texture at every pixel.
    bool isFlat = false;
    Color flat;
};

// Whether all `rgba` pixels are one colour, and which.
bool OneColour(const Bytes& rgba, Color& colour) {
    if (rgba.size() < 4) return false;
    for (std::size_t i = 4; i < rgba.size(); ++i)
        if (rgba[i] != rgba[i % 4]) return false;
    colour = Color(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    return true;
}

// What identifies a mesh's contents cheaply: its sizes and a few sampled values, so a
// mesh changed in place (recoloured, reshaped) is uploaded again.
std::size_t Signature(const Mesh& m) {
    std::size_t h = m.vertices.size() * 1000003u ^ m.triangles.size() * 7919u ^ m.colors.size() * 31u;
    auto mix = [&h](float f) { h = h * 1099511628211ull ^ std::hash<float>()(f); };
    if (!m.vertices.empty()) {
        for (std::size_t i : {std::size_t{0}, m.vertices.size() / 2, m.vertices.size() - 1}) {
            mix(m.vertices[i].x);
            mix(m.vertices[i].y);
            mix(m.vertices[i].z);
            if (i < m.colors.size()) {
                mix(m.colors[i].r);
                mix(m.colors[i].g);
                mix(m.colors[i].b);
                mix(m.colors[i].a);
            }
        }
    }
    return h;
}

bool IsLit(const std::string& shader) {
    return !(shader.starts_with("Unlit/") || shader.starts_with("UI/") || shader.starts_with("Sprites/") ||
             shader.starts_with("Particles/"));
}

// The upper 3 x 3 of the inverse transpose: normals stay perpendicular under non-uniform scale.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
    Matrix4x4 inv = model.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv(c, r);
}

Matrix4x4 ScreenOrtho(int w, int h) {
    return Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -100000.0f, 100000.0f);
}

}  // namespace

// Where a mesh program takes the material's values.
struct MaterialUniforms {
    GLint texST = -1, color = -1, lit = -1, toLight = -1, lightColor = -1, ambient = -1, frost = -1, tex = -1;
};

// One instance of a batched mesh draw: its model matrix, the normal matrix of it and its
// colour.
constexpr int kInstanceFloats = 16 + 9 + 4;

struct GlRenderer::Impl {
    GLuint meshProgram = 0, uiProgram = 0;
    GLint uMvp = -1, uNormalMatrix = -1, uViewProjection = -1, uUiTex = -1, uUiGrey = -1;
    MaterialUniforms meshUniforms;
    // The instanced mesh program, textured and not.
    struct Instanced {
        GLuint program = 0;
        GLint viewProjection = -1;
        MaterialUniforms uniforms;
    };
    Instanced instanced[2];  // [textured]
    GLuint instanceVbo = 0;
    bool instancing = true;
    GLuint white = 0, atlasTexture = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    GLuint trailVao = 0, trailVbo = 0;
    std::unordered_map<const TrailRenderer*, TrailPoints> trails;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture2D*, GpuTexture> textures;
    std::shared_ptr<Mesh> spriteQuad;
    GlyphAtlas atlas{FontFace::System()};
    UiGeometry ui{atlas};
    FrameStats stats;
    int frames = 0;

    // Light of the frame.
    Vector3 toLight{0, 0, -1};
    Color lightColor = Color::black();

    bool ok() const { return meshProgram && uiProgram && instanced[0].program && instanced[1].program; }

    void Init() {
        meshProgram = Link(kMeshVertex, kMeshFragment);
        uiProgram = Link(kUiVertex, kUiFragment);
        instanced[0].program = Link(kMeshVertex, kMeshFragment, "#define INSTANCED\n#define UNTEXTURED\n");
        instanced[1].program = Link(kMeshVertex, kMeshFragment, "#define INSTANCED\n");
        if (!ok()) return;
        auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        auto materialUniforms = [&loc](GLuint p) {
            return MaterialUniforms{loc(p, "uTexST"),      loc(p, "uColor"),   loc(p, "uLit"),  loc(p, "uToLight"),
                                    loc(p, "uLightColor"), loc(p, "uAmbient"), loc(p, "uFrost"), loc(p, "uTex")};
        };
        uMvp = loc(meshProgram, "uMvp");
        uNormalMatrix = loc(meshProgram, "uNormalMatrix");
        meshUniforms = materialUniforms(meshProgram);
        for (Instanced& p : instanced) {
            p.viewProjection = loc(p.program, "uViewProjection");
            p.uniforms = materialUniforms(p.program);
        }
        uViewProjection = loc(uiProgram, "uViewProjection");
        uUiTex = loc(uiProgram, "uTex");
        uUiGrey = loc(uiProgram, "uGrey");
        glGenBuffers(1, &instanceVbo);

        const unsigned char px[4] = {255, 255, 255, 255};
        white = NewTexture(1, 1, px);
        atlasTexture = NewTexture(GlyphAtlas::kSize, GlyphAtlas::kSize, nullptr);

        glGenVertexArrays(1, &uiVao);
        glGenBuffers(1, &uiVbo);
        glGenBuffers(1, &uiIbo);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        static_assert(sizeof(UiVertex) == 9 * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(5 * sizeof(float)));
        glBindVertexArray(0);

        glGenVertexArrays(1, &trailVao);
        glGenBuffers(1, &trailVbo);
        glBindVertexArray(trailVao);
        glBindBuffer(GL_ARRAY_BUFFER, trailVbo);
        MeshAttributes();
        glBindVertexArray(0);

        // The sprite quad: the unit square in x/y, scaled and placed per sprite.
        spriteQuad = std::make_shared<Mesh>("SpriteQuad");
        spriteQuad->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
        spriteQuad->normals.assign(4, Vector3::back());
        spriteQuad->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        spriteQuad->SetColor(Color::white());
        spriteQuad->triangles = {0, 1, 2, 0, 2, 3};
    }

    ~Impl() {
        for (auto& [k, m] : meshes) Free(m);
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        GLuint tex[2] = {white, atlasTexture};
        glDeleteTextures(2, tex);
        glDeleteBuffers(1, &uiVbo);
        glDeleteBuffers(1, &uiIbo);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteBuffers(1, &trailVbo);
        glDeleteVertexArrays(1, &trailVao);
        glDeleteBuffers(1, &instanceVbo);
        for (Instanced& p : instanced)
            if (p.program) glDeleteProgram(p.program);
        if (meshProgram) glDeleteProgram(meshProgram);
        if (uiProgram) glDeleteProgram(uiProgram);
        if (timers[0][0]) glDeleteQueries(2 * kTimers, &timers[0][0]);
    }

    // Textures repeat (uv offsets and scales tile them); the atlas and white clamp.
    GLuint NewTexture(int w, int h, const void* pixels, GLint wrap = GL_CLAMP_TO_EDGE) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        boundTexture = t;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return t;
    }

    static void Free(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = GpuMesh();
    }

    // ---- uploads -------------------------------------------------------------------

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
        if (!mesh || mesh->vertices.empty() || mesh->triangles.empty()) return nullptr;
        GpuMesh& g = meshes[mesh.get()];
        std::size_t sig = Signature(*mesh);
        if (g.vao && !g.owner.expired() && g.signature == sig) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        g.owner = mesh;
        g.signature = sig;
        const Mesh& m = *mesh;
        std::size_t n = m.vertices.size();
        std::vector<float> data;
        data.reserve(n * 12);
        for (std::size_t i = 0; i < n; ++i) {
            Vector3 p = m.vertices[i];
            Vector3 nr = i < m.normals.size() ? m.normals[i] : Vector3::up();
            Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2();
            Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            data.insert(data.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        }
        // Indices outside the vertices are dropped with their triangle.
        std::vector<std::uint32_t> idx;
        idx.reserve(m.triangles.size());
        for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            bool inside = true;
            for (std::size_t k = 0; k < 3; ++k)
                inside = inside && m.triangles[t + k] >= 0 && static_cast<std::size_t>(m.triangles[t + k]) < n;
            if (!inside) continue;
            for (std::size_t k = 0; k < 3; ++k) idx.push_back(static_cast<std::uint32_t>(m.triangles[t + k]));
        }
        g.indexCount = static_cast<int>(idx.size());
        g.orientation = Orientation(m, idx);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        MeshAttributes();
        glBindVertexArray(0);
        return g.indexCount ? &g : nullptr;
    }

    // Position, normal, uv and colour, interleaved as 12 floats.
    static void MeshAttributes() {
        const GLsizei stride = 12 * sizeof(float);
        const int sizes[4] = {3, 3, 2, 4};
        std::size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
        }
    }

    GLuint Texture(const std::shared_ptr<Texture2D>& tex) {
        if (!tex || tex->IsDestroyed() || tex->Width() < 1 || tex->Height() < 1 ||
            tex->RawData().size() != static_cast<std::size_t>(tex->Width()) * tex->Height() * 4)
            return white;
        GpuTexture& g = textures[tex.get()];
        if (g.id && !g.owner.expired() && g.applied == tex->ApplyCount()) return g.id;
        if (g.id && g.width == tex->Width() && g.height == tex->Height()) {
            // The same size (and always the same format): the pixels replace the old ones in
            // place, without a new texture for the driver to set up.
            Bind(g.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, tex->RawData().data());
        } else {
            if (g.id) glDeleteTextures(1, &g.id);
            g.id = NewTexture(tex->Width(), tex->Height(), tex->RawData().data(), GL_REPEAT);
            g.width = tex->Width();
            g.height = tex->Height();
        }
        g.owner = tex;
        g.applied = tex->ApplyCount();
        g.isFlat = OneColour(tex->RawData(), g.flat);
        return g.id;
    }

    // Whether `tex` draws as one colour (none draws white), and which.
    bool FlatColour(const std::shared_ptr<Texture2D>& tex, Color& colour) {
        const GLuint id = Texture(tex);
        if (id == white) {
            colour = Color::white();
            return true;
        }
        const GpuTexture& g = textures[tex.get()];
        colour = g.flat;
        return g.isFlat;
    }

    void UploadAtlas() {
        int first = 0, end = 0;
        atlas.TakeDirtyRows(first, end);
        if (end <= first) return;
        Bind(atlasTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, end - first, GL_RGBA, GL_UNSIGNED_BYTE,
                        atlas.pixels().data() + static_cast<std::size_t>(first) * GlyphAtlas::kSize * 4);
    }

    // Drops what belongs to meshes and textures that are gone.
    void Purge() {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.owner.expired()) {
                Free(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        std::erase_if(trails, [](const auto& t) { return t.second.owner.get() != t.first; });
        for (auto it = textures.begin(); it != textures.end();)
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
    }

    // ---- drawing -------------------------------------------------------------------

    // The program and texture (unit 0) bound now, so that a draw of the same state binds
    // nothing again; forgotten at the start of each frame.
    GLuint currentProgram = 0, boundTexture = 0;
    void Forget() {
        currentProgram = ~0u;
        boundTexture = ~0u;
        glActiveTexture(GL_TEXTURE0);
    }
    void Use(GLuint program) {
        if (program == currentProgram) return;
        glUseProgram(program);
        currentProgram = program;
    }
    void Bind(GLuint texture) {
        if (texture == boundTexture) return;
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
    }

    void FindLight() {
        lightColor = Color::black();
        for (Light* l : Rendering::lights())
            if (l->type() == LightType::Directional) {
                toLight = (l->transform()->forward() * -1.0f).normalized();
                lightColor = l->color() * l->intensity();
                return;
            }
    }

    void SetMaterialUniforms(const Material* material, Color color, bool lit) {
        SetMaterialUniforms(meshUniforms, material, color, lit);
    }
    void SetMaterialUniforms(const MaterialUniforms& u, const Material* material, Color color, bool lit) {
        glUniform4f(u.color, color.r, color.g, color.b, color.a);
        glUniform1i(u.lit, lit ? 1 : 0);
        glUniform3f(u.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(u.lightColor, lightColor.r, lightColor.g, lightColor.b);
        glUniform1f(u.ambient, kAmbient);
        glUniform1f(u.frost, material ? material->GetFloat("_ElementalIntensity") : 0.0f);
    }

    static void SetBlending(bool transparent) {
        if (transparent) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }

    // Takes the trail's position of this frame, then draws the ribbon through its points
    // turned towards the camera.
    void DrawTrail(TrailRenderer* t, const Matrix4x4& viewProjection, Vector3 eye, bool transparent) {
        TrailPoints& s = trails[t];
        if (s.owner.get() != t) s = TrailPoints{t, t->clearCount(), -1, {}};
        float now = Time::time();
        if (s.frame != frames) {
            s.frame = frames;
            if (s.clears != t->clearCount()) {
                s.clears = t->clearCount();
                s.points.clear();
            }
            Vector3 p = t->transform()->position();
            if (t->emitting() && (s.points.empty() || (s.points.back().first - p).sqrMagnitude() > 1e-8f))
                s.points.emplace_back(p, now);
            while (!s.points.empty() && now - s.points.front().second > t->time()) s.points.pop_front();
        }
        if (s.points.size() < 2) return;
        std::vector<float> data;
        data.reserve(s.points.size() * 24);
        auto material = t->sharedMaterial();
        Color c = Color::white();
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            Vector3 p = s.points[i].first;
            Vector3 along = s.points[std::min(i + 1, s.points.size() - 1)].first - s.points[i > 0 ? i - 1 : 0].first;
            Vector3 facing = (eye - p).normalized();
            Vector3 side = Vector3::Cross(along, facing).normalized();
            float age = t->time() > 0 ? std::clamp((now - s.points[i].second) / t->time(), 0.0f, 1.0f) : 0.0f;
            float w = (t->startWidth() + (t->endWidth() - t->startWidth()) * age) * 0.5f;
            for (float k : {-1.0f, 1.0f}) {
                Vector3 v = p + side * (w * k);
                data.insert(data.end(), {v.x, v.y, v.z, facing.x, facing.y, facing.z, age, k > 0 ? 1.0f : 0.0f,
                                         c.r, c.g, c.b, c.a});
            }
        }
        DrawStream(data, GL_TRIANGLE_STRIP, viewProjection, material.get(), transparent);
    }

    // Vertices built on the CPU this frame (world positions, the trail's layout of twelve
    // floats), unlit, in the material's colour and texture (white without one).
    void DrawStream(const std::vector<float>& data, GLenum mode, const Matrix4x4& viewProjection,
                    const Material* material, bool transparent) {
        Use(meshProgram);
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, viewProjection.m);
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        glUniformMatrix3fv(uNormalMatrix, 1, GL_FALSE, identity);
        Vector2 scale = material ? material->GetTextureScale("_MainTex") : Vector2::one();
        Vector2 offset = material ? material->mainTextureOffset() : Vector2();
        glUniform4f(meshUniforms.texST, scale.x, scale.y, offset.x, offset.y);
        SetMaterialUniforms(material, material ? material->color() : Color::white(), false);
        Bind(Texture(material ? material->mainTexture() : nullptr));
        glUniform1i(meshUniforms.tex, 0);
        SetBlending(transparent);
        glBindVertexArray(trailVao);
        glBindBuffer(GL_ARRAY_BUFFER, trailVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
        const auto vertices = static_cast<GLsizei>(data.size() / 12);
        glDrawArrays(mode, 0, vertices);
        stats.triangles += mode == GL_TRIANGLE_STRIP ? std::max(0, vertices - 2) : vertices / 3;
        ++stats.drawCalls;
        ++stats.meshDraws;
    }

    void DrawRenderer(Renderer* r, const Matrix4x4& viewProjection, Vector3 eye, bool transparent) {
        if (auto* trail = dynamic_cast<TrailRenderer*>(r)) return DrawTrail(trail, viewProjection, eye, transparent);
        auto material = r->sharedMaterial();
        Color color = material ? material->color() : Color::white();
        std::shared_ptr<Texture2D> texture = material ? material->mainTexture() : nullptr;
        Vector2 scale = material ? material->GetTextureScale("_MainTex") : Vector2::one();
        Vector2 offset = material ? material->mainTextureOffset() : Vector2();
        bool lit = material ? IsLit(material->shaderName()) : true;
        Matrix4x4 model = r->transform()->localToWorldMatrix();
        GpuMesh* mesh = nullptr;
        if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
            auto sprite = sr->sprite();
            if (!sprite || sprite->IsDestroyed() || !sprite->GetTexture()) return;
            texture = sprite->GetTexture();
            Rect rc = sprite->GetRect();
            float ppu = sprite->PixelsPerUnit();
            float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
            scale = {rc.width / w, rc.height / h};
            offset = {rc.x / w, rc.y / h};
            color = color * sr->color();
            lit = false;
            Vector2 pivot = sprite->Pivot() / ppu;
            model = model * Matrix4x4::Scale({sr->flipX() ? -1.0f : 1.0f, sr->flipY() ? -1.0f : 1.0f, 1}) *
                    Matrix4x4::Translate({-pivot.x, -pivot.y, 0}) * Matrix4x4::Scale({rc.width / ppu, rc.height / ppu, 1});
            mesh = Upload(spriteQuad);
            transparent = true;
        } else if (dynamic_cast<MeshRenderer*>(r)) {
            mesh = Upload(DrawnMesh(r));
        }
        if (!mesh) return;
        Use(meshProgram);
        Matrix4x4 mvp = viewProjection * model;
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, mvp.m);
        float nm[9];
        NormalMatrix(model, nm);
        glUniformMatrix3fv(uNormalMatrix, 1, GL_FALSE, nm);
        glUniform4f(meshUniforms.texST, scale.x, scale.y, offset.x, offset.y);
        SetMaterialUniforms(material.get(), color, lit);
        Bind(Texture(texture));
        glUniform1i(meshUniforms.tex, 0);
        SetBlending(transparent);
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        stats.triangles += mesh->indexCount / 3;
        ++stats.drawCalls;
        ++stats.meshDraws;
    }

    // The view being drawn, by which round primitives choose their tessellation: its
    // view-projection and its projection's y scale times half its height in pixels.
    Matrix4x4 viewProjection;
    float viewScale = 0;
    // From this radius on the screen (pixels) up a round primitive is drawn finer.
    static constexpr float kDetailedRadius = 48;

    // The mesh of `r`'s filter, or for a round primitive standing large in the view its
    // finer tessellation.
    std::shared_ptr<Mesh> DrawnMesh(Renderer* r) {
        auto* filter = r->GetComponent<MeshFilter>();
        std::shared_ptr<Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
        PrimitiveType type{};
        if (!(viewScale > 0) || !Mesh::IsRoundPrimitive(mesh.get(), type)) return mesh;
        const Bounds b = r->bounds();
        const float* m = viewProjection.m;
        const float w = m[3] * b.center.x + m[7] * b.center.y + m[11] * b.center.z + m[15];
        const float radius = b.extents.magnitude() * viewScale / std::max(w, 1e-3f);
        return radius >= kDetailedRadius ? Mesh::DetailedPrimitive(type) : mesh;
    }

    // The mesh a mesh renderer draws, uploaded; none for other renderers or without one.
    GpuMesh* BatchMesh(Renderer* r) {
        if (!dynamic_cast<MeshRenderer*>(r)) return nullptr;
        return Upload(DrawnMesh(r));
    }

    // The model matrix of `r`, its normal matrix and its material's colour (times its
    // picture's one colour, where it has one), as one instance of a batch.
    void AppendInstance(Renderer* r, std::vector<float>& out) {
        Matrix4x4 model = r->transform()->localToWorldMatrix();
        float nm[9];
        NormalMatrix(model, nm);
        out.insert(out.end(), model.m, model.m + 16);
        out.insert(out.end(), nm, nm + 9);
        const auto material = r->sharedMaterial();
        Color tint = material ? material->color() : Color::white(), flat;
        if (FlatColour(material ? material->mainTexture() : nullptr, flat)) tint = tint * flat;
        out.insert(out.end(), {tint.r, tint.g, tint.b, tint.a});
    }

    std::vector<float> instanceData;  // of the batches being drawn
    void UploadInstances(const std::vector<float>& data) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    }

    // `count` copies of `mesh` in one draw, their matrices and colours from the instance
    // buffer at float `first` on; the material gives the rest. `facing` other than 0 leaves out the faces turned away: the product of the
    // mesh's orientation and the signs of the view-projection and model determinants.
    void DrawInstances(GpuMesh* mesh, const Material* material, std::size_t first, GLsizei count,
                       const Matrix4x4& viewProjection, bool transparent, int facing = 0) {
        const std::shared_ptr<Texture2D> picture = material ? material->mainTexture() : nullptr;
        Color flat;
        const bool sampled = !FlatColour(picture, flat);
        const Instanced& p = instanced[sampled];
        Use(p.program);
        if (facing) {
            // A surface wound counter-clockwise seen from outside shows its outside turning
            // clockwise on the screen (the view looks along +z).
            glEnable(GL_CULL_FACE);
            glFrontFace(facing > 0 ? GL_CW : GL_CCW);
        }
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection.m);
        glUniform1i(p.uniforms.tex, 0);
        SetBlending(transparent);
        Vector2 scale = material ? material->GetTextureScale("_MainTex") : Vector2::one();
        Vector2 offset = material ? material->mainTextureOffset() : Vector2();
        glUniform4f(p.uniforms.texST, scale.x, scale.y, offset.x, offset.y);
        SetMaterialUniforms(p.uniforms, material, Color::white(), material ? IsLit(material->shaderName()) : true);
        if (sampled) Bind(Texture(picture));
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Columns of the model matrix at 4-7, of the normal matrix at 8-10, the colour at 11.
        const GLsizei stride = kInstanceFloats * sizeof(float);
        for (GLuint c = 0; c < 8; ++c) {
            std::size_t at = first + (c < 4 ? c * 4 : c < 7 ? 16 + (c - 4) * 3 : 25);
            glEnableVertexAttribArray(4 + c);
            glVertexAttribPointer(4 + c, c < 4 || c == 7 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(at * sizeof(float)));
            glVertexAttribDivisor(4 + c, 1);
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
        // The mesh's own draws read no instance data.
        for (GLuint c = 0; c < 8; ++c) glDisableVertexAttribArray(4 + c);
        glBindVertexArray(0);
        if (facing) glDisable(GL_CULL_FACE);
        stats.triangles += mesh->indexCount / 3 * count;
        ++stats.drawCalls;
        ++stats.meshDraws;
        ++stats.instancedDraws;
        stats.instances += count;
    }

    // Opaque renderers of one queue, front to back: what stands nearest fills the depth
    // buffer first, so the pixels it hides are not shaded again. Mesh renderers that share
    // a mesh and a material are one instanced draw (the depth test keeps the picture
    // whatever the order), and so are those whose materials differ in their colour only
    // (no picture, or one of one colour, the same light and frost: each instance brings
    // its colour); a draw is placed by its nearest member and draws its members near to
    // far; a closed mesh leaves out its faces turned away, which its front hides. With
    // instancing off: one draw per renderer, in the gathered order, every face drawn.
    void DrawOpaque(std::vector<Renderer*>& opaque, const Matrix4x4& viewProjection, Vector3 eye) {
        if (!instancing) {
            for (Renderer* r : opaque) DrawRenderer(r, viewProjection, eye, false);
            opaque.clear();
            return;
        }
        struct Group {
            GpuMesh* mesh = nullptr;  // none: `members` holds one renderer drawn on its own
            std::shared_ptr<Material> material;
            int facing = 0;
            float nearest = 0;
            std::vector<std::pair<float, Renderer*>> members;
            std::size_t first = 0;
        };
        std::vector<Group> groups;
        // Mesh, material (none where colours differ only), facing, lit, frost.
        std::map<std::tuple<const GpuMesh*, const Material*, int, bool, float>, std::size_t> byKey;
        const int viewSign = DeterminantSign(viewProjection);
        for (Renderer* r : opaque) {
            const float distance = (r->bounds().center - eye).sqrMagnitude();
            GpuMesh* mesh = BatchMesh(r);
            if (!mesh) {
                if (!dynamic_cast<MeshRenderer*>(r)) groups.push_back({nullptr, nullptr, 0, distance, {{distance, r}}});
                continue;
            }
            auto material = r->sharedMaterial();
            const int facing = mesh->orientation * viewSign * DeterminantSign(r->transform()->localToWorldMatrix());
            Color flat;
            const bool byColour = !material || FlatColour(material->mainTexture(), flat);
            const bool lit = material ? IsLit(material->shaderName()) : true;
            const float frost = material ? material->GetFloat("_ElementalIntensity") : 0.0f;
            auto [at, fresh] = byKey.try_emplace({mesh, byColour ? nullptr : material.get(), facing, lit, frost}, groups.size());
            if (fresh) groups.push_back({mesh, material, facing, distance, {}});
            Group& g = groups[at->second];
            g.nearest = std::min(g.nearest, distance);
            g.members.push_back({distance, r});
        }
        opaque.clear();
        auto nearer = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
        instanceData.clear();
        for (Group& g : groups) {
            if (!g.mesh) continue;
            std::stable_sort(g.members.begin(), g.members.end(), nearer);
            g.first = instanceData.size();
            for (const auto& m : g.members) AppendInstance(m.second, instanceData);
        }
        if (!instanceData.empty()) UploadInstances(instanceData);
        for (const Group& g : groups) {
            if (g.mesh)
                DrawInstances(g.mesh, g.material.get(), g.first, static_cast<GLsizei>(g.members.size()), viewProjection,
                              false, g.facing);
            else
                DrawRenderer(g.members.front().second, viewProjection, eye, false);
        }
    }

    // The transparent mesh renderers from `items[at]` on that share its mesh and material,
    // one after the other in the drawing order: drawn as one instanced draw they blend
    // exactly as drawn one by one. With instancing off, or for anything else, just one.
    template <typename Item>
    std::size_t SameStateRun(const std::vector<Item>& items, std::size_t at, GpuMesh*& mesh) {
        mesh = instancing && items[at].renderer ? BatchMesh(items[at].renderer) : nullptr;
        if (!mesh) return 1;
        const Material* material = items[at].renderer->sharedMaterial().get();
        std::size_t end = at + 1;
        while (end < items.size() && items[end].renderer && BatchMesh(items[end].renderer) == mesh &&
               items[end].renderer->sharedMaterial().get() == material)
            ++end;
        return end - at;
    }

    // The highlight outline, after the opaque objects: the object marks its visible pixels
    // in the stencil, then a slightly larger copy of it in the outline colour is drawn where
    // it did not mark and nothing nearer stands (the depth test keeps occluders in front).
    void DrawOutline(const OutlineDraw& o, const Matrix4x4& viewProjection) {
        Renderer* r = o.renderer;
        GpuMesh* mesh = Upload(DrawnMesh(r));
        if (!mesh) return;
        Matrix4x4 model = r->transform()->localToWorldMatrix();
        Use(meshProgram);
        float nm[9];
        NormalMatrix(model, nm);
        glUniformMatrix3fv(uNormalMatrix, 1, GL_FALSE, nm);
        glUniform4f(meshUniforms.texST, 1, 1, 0, 0);
        Bind(Texture(nullptr));
        glUniform1i(meshUniforms.tex, 0);
        glBindVertexArray(mesh->vao);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glClear(GL_STENCIL_BUFFER_BIT);
        // 1: where the object is (no colour, no depth written).
        Matrix4x4 mvp = viewProjection * model;
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, mvp.m);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        // 2: the grown copy, unlit, outside the mark and over what stands behind.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        float grow = 1 + 2 * o.width;
        Matrix4x4 grown = viewProjection * model * Matrix4x4::Scale({grow, grow, grow});
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, grown.m);
        SetMaterialUniforms(nullptr, o.color, false);
        glDisable(GL_BLEND);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        glDepthMask(GL_TRUE);
        glClear(GL_STENCIL_BUFFER_BIT);
        glDisable(GL_STENCIL_TEST);
        stats.triangles += mesh->indexCount / 3 * 2;
        ++stats.drawCalls;
        ++stats.meshDraws;
    }

    // The live particles of every playing effect the camera draws, as quads facing it,
    // blended over what is there (drawn after the transparent queue).
    void DrawParticles(const Camera& cam, const Matrix4x4& viewProjection) {
        std::vector<float> data;
        Vector3 right = cam.transform()->right(), up = cam.transform()->up(), facing = cam.transform()->forward() * -1.0f;
        for (const ParticleQuad& p : ParticlesSeenBy(cam)) {
            float h = p.size * 0.5f;
            Color c = p.color;
            Vector3 corners[4] = {p.position - right * h - up * h, p.position + right * h - up * h,
                                  p.position + right * h + up * h, p.position - right * h + up * h};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3})
                data.insert(data.end(), {corners[k].x, corners[k].y, corners[k].z, facing.x, facing.y, facing.z,
                                         uvs[k][0], uvs[k][1], c.r, c.g, c.b, c.a});
        }
        if (!data.empty()) DrawStream(data, GL_TRIANGLES, viewProjection, nullptr, true);
    }

    struct UiRange {
        std::size_t vertexBase = 0;
        std::size_t indexBase = 0;
    };
    std::vector<UiRange> uiRanges;

    // All lists of the frame in one vertex and one index buffer.
    void UploadUi(std::vector<CanvasDrawList>& lists) {
        std::vector<UiVertex> vertices;
        std::vector<std::uint32_t> indices;
        uiRanges.clear();
        for (auto& l : lists) {
            uiRanges.push_back({vertices.size(), indices.size()});
            auto base = static_cast<std::uint32_t>(vertices.size());
            vertices.insert(vertices.end(), l.vertices.begin(), l.vertices.end());
            for (auto i : l.indices) indices.push_back(base + i);
        }
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        glBindVertexArray(0);
    }

    void DrawUi(const CanvasDrawList& l, std::size_t index, const Matrix4x4& viewProjection) {
        Use(uiProgram);
        glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, viewProjection.m);
        glUniform1i(uUiTex, 0);
        glUniform1i(uUiGrey, 0);
        glBindVertexArray(uiVao);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // The stencil only for a list with masks: without, every pixel would pay its test.
        const bool masked = std::any_of(l.draws.begin(), l.draws.end(), [](const UiDraw& d) {
            return d.test != UiDraw::Stencil::Always || d.op != UiDraw::Op::Keep;
        });
        if (masked) {
            glEnable(GL_STENCIL_TEST);
            glClear(GL_STENCIL_BUFFER_BIT);
        }
        // A screen-space canvas draws all it holds, whatever depth a widget stands at inside
        // it: a widget placed off the canvas's plane (a list item instantiated at the world's
        // origin before its layout placed it) is clamped to the view's depth range rather
        // than cut away by the near or far plane. World-space canvases clip as meshes do.
        const bool screenSpace = l.root->renderMode() != RenderMode::WorldSpace;
        if (screenSpace) glEnable(GL_DEPTH_CLAMP);
        std::size_t indexBase = uiRanges[index].indexBase;
        for (const UiDraw& d : l.draws) {
            if (d.indexCount == 0) continue;
            Bind(d.texture ? Texture(d.texture) : atlasTexture);
            if (masked) {
                glStencilFunc(d.test == UiDraw::Stencil::Equal ? GL_EQUAL : GL_ALWAYS, d.ref, 0xFF);
                GLenum op = d.op == UiDraw::Op::Increment ? GL_INCR : d.op == UiDraw::Op::Decrement ? GL_DECR : GL_KEEP;
                glStencilOp(GL_KEEP, GL_KEEP, op);
            }
            glUniform1i(uUiGrey, d.grey ? 1 : 0);
            GLboolean write = d.colorWrite ? GL_TRUE : GL_FALSE;
            glColorMask(write, write, write, write);
            glDrawElements(GL_TRIANGLES, d.indexCount, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>((indexBase + static_cast<std::size_t>(d.firstIndex)) * sizeof(std::uint32_t)));
            stats.triangles += d.indexCount / 3;
            ++stats.drawCalls;
            ++stats.uiDraws;
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_STENCIL_TEST);
        if (screenSpace) glDisable(GL_DEPTH_CLAMP);
        ++stats.uiLists;
    }

    // The immediate-mode GUI's list, last, over everything.
    void DrawGui(int width, int height, const Matrix4x4& ortho) {
        const GuiDrawList& list = GUI::drawList();
        if (list.commands.empty()) return;
        GuiGeometry g = BuildGuiGeometry(list, atlas, width, height);
        UploadAtlas();
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(UiVertex)), g.vertices.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)),
                     g.indices.data(), GL_STREAM_DRAW);
        Use(uiProgram);
        glUniformMatrix4fv(uViewProjection, 1, GL_FALSE, ortho.m);
        glUniform1i(uUiTex, 0);
        glUniform1i(uUiGrey, 0);
        Bind(atlasTexture);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        for (const GuiBatch& b : g.batches) {
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(b.x, b.y, std::max(0, b.width), std::max(0, b.height));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::size_t>(b.firstIndex) * sizeof(std::uint32_t)));
            stats.triangles += b.indexCount / 3;
            ++stats.drawCalls;
            ++stats.uiDraws;
        }
        glDisable(GL_SCISSOR_TEST);
    }

    void Clear(const Camera& cam) {
        GLbitfield bits = 0;
        switch (cam.clearFlags()) {
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor: {
                Color c = cam.backgroundColor();
                glClearColor(c.r, c.g, c.b, 1);
                bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
                break;
            }
            case CameraClearFlags::Depth: bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT; break;
            case CameraClearFlags::Nothing: break;
        }
        if (bits) {
            glDepthMask(GL_TRUE);
            glClear(bits);
        }
    }

    static int QueueOf(Renderer* r) {
        auto m = r->sharedMaterial();
        return m ? m->renderQueue() : 2000;
    }

    // `overlays`: the overlay canvases sort among this camera's canvases (it is the
    // screen camera, engine/ui/CanvasOrder.h).
    void DrawView(const CameraView& view, const std::vector<CanvasDrawList>& lists, int width, int height,
                  bool overlays) {
        Camera& cam = *view.camera;
        Rect px = cam.pixelRect();
        int x0 = static_cast<int>(std::lround(px.xMin())), y0 = static_cast<int>(std::lround(px.yMin()));
        int x1 = static_cast<int>(std::lround(px.xMax())), y1 = static_cast<int>(std::lround(px.yMax()));
        x0 = std::clamp(x0, 0, width);
        x1 = std::clamp(x1, x0, width);
        y0 = std::clamp(y0, 0, height);
        y1 = std::clamp(y1, y0, height);
        if (x1 <= x0 || y1 <= y0) return;
        glViewport(x0, y0, x1 - x0, y1 - y0);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glEnable(GL_SCISSOR_TEST);
        Clear(cam);
        const Matrix4x4 projection = cam.projectionMatrix();
        Matrix4x4 vp = projection * cam.worldToCameraMatrix();
        viewProjection = vp;
        viewScale = std::fabs(projection(1, 1)) * static_cast<float>(y1 - y0) * 0.5f;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        // Opaque queues in the gathered order (each front to back), then the rest back to front.
        struct Item {
            Renderer* renderer;
            std::size_t list;
            int queue, layerValue, order;
            float distance;
        };
        std::vector<Item> later;
        std::vector<Renderer*> opaque;
        Vector3 eye = cam.transform()->position();
        int opaqueQueue = 0;
        for (Renderer* r : view.renderers) {
            int q = QueueOf(r);
            bool sprite = dynamic_cast<SpriteRenderer*>(r) != nullptr;
            if (q <= 2500 && !sprite) {
                if (q != opaqueQueue) DrawOpaque(opaque, vp, eye);
                opaqueQueue = q;
                opaque.push_back(r);
                continue;
            }
            later.push_back({r, 0, q, SortingLayer::GetLayerValueFromName(r->sortingLayerName()), r->sortingOrder(),
                             (r->bounds().center - eye).magnitude()});
        }
        DrawOpaque(opaque, vp, eye);
        for (const OutlineDraw& o : OutlinesOf(view)) DrawOutline(o, vp);
        for (std::size_t i = 0; i < lists.size(); ++i) {
            // Camera canvases draw with their camera, world-space ones with every camera;
            // both only where the camera's culling mask takes the canvas's layer.
            const Canvas& root = *lists[i].root;
            bool byThisCamera = root.renderMode() == RenderMode::WorldSpace ||
                                (root.renderMode() == RenderMode::ScreenSpaceCamera && root.worldCamera() == &cam);
            if (!byThisCamera || !(cam.cullingMask() & (1 << lists[i].layer))) continue;
            float distance = root.renderMode() == RenderMode::ScreenSpaceCamera
                                 ? root.planeDistance()
                                 : (root.transform()->position() - eye).magnitude();
            later.push_back({nullptr, i, 3000, lists[i].layerValue, lists[i].order, distance});
        }
        if (overlays)
            for (std::size_t i = 0; i < lists.size(); ++i)
                if (DrawsAsOverlay(*lists[i].root))  // over the camera's canvases of an equal sorting
                    later.push_back({nullptr, i, 3000, lists[i].layerValue, lists[i].order,
                                     -std::numeric_limits<float>::infinity()});
        std::stable_sort(later.begin(), later.end(), [](const Item& a, const Item& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
            if (a.order != b.order) return a.order < b.order;
            return a.distance > b.distance;  // far first
        });
        bool particlesDrawn = false;
        for (std::size_t k = 0; k < later.size();) {
            const Item& it = later[k];
            // The effects stand before the overlay canvases' queue.
            if (!particlesDrawn && !it.renderer && lists[it.list].root->renderMode() != RenderMode::WorldSpace) {
                DrawParticles(cam, vp);
                particlesDrawn = true;
            }
            GpuMesh* mesh = nullptr;
            const std::size_t run = SameStateRun(later, k, mesh);
            if (run > 1) {
                instanceData.clear();
                for (std::size_t j = k; j < k + run; ++j) AppendInstance(later[j].renderer, instanceData);
                UploadInstances(instanceData);
                DrawInstances(mesh, it.renderer->sharedMaterial().get(), 0, static_cast<GLsizei>(run), vp, true);
            } else if (it.renderer) {
                DrawRenderer(it.renderer, vp, eye, true);
            } else if (DrawsAsOverlay(*lists[it.list].root)) {
                glViewport(0, 0, width, height);
                glDisable(GL_SCISSOR_TEST);
                glDisable(GL_DEPTH_TEST);
                DrawUi(lists[it.list], it.list, ScreenOrtho(width, height));
                glViewport(x0, y0, x1 - x0, y1 - y0);
                glEnable(GL_SCISSOR_TEST);
                glEnable(GL_DEPTH_TEST);
            } else {
                DrawUi(lists[it.list], it.list, vp);
            }
            k += run;
        }
        if (!particlesDrawn) DrawParticles(cam, vp);
        viewScale = 0;
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }

    // GPU time stamps at the start and end of the last frames, read back once the GPU has
    // answered (never waited for): the GPU time reported is that of the latest frame whose
    // answer came. (Time stamps rather than an elapsed-time query: Mesa's software
    // rasteriser answers those with a clock reading.)
    static constexpr int kTimers = 4;
    GLuint timers[kTimers][2] = {};
    bool timerPending[kTimers] = {};
    int timerAt = 0;
    double lastGpuMs = -1;

    void ReadTimers() {
        for (int k = 1; k <= kTimers; ++k) {
            const int i = (timerAt + k) % kTimers;  // oldest first
            if (!timerPending[i]) continue;
            GLint ready = 0;
            glGetQueryObjectiv(timers[i][1], GL_QUERY_RESULT_AVAILABLE, &ready);
            if (!ready) continue;
            GLuint64 start = 0, end = 0;
            glGetQueryObjectui64v(timers[i][0], GL_QUERY_RESULT, &start);
            glGetQueryObjectui64v(timers[i][1], GL_QUERY_RESULT, &end);
            lastGpuMs = end >= start ? static_cast<double>(end - start) / 1e6 : -1;
            timerPending[i] = false;
        }
    }

    void Draw(const RenderFrame& frame, int width, int height) {
        const auto started = std::chrono::steady_clock::now();
        stats = FrameStats();
        if (!ok() || width < 1 || height < 1) return;
        if (!timers[0][0]) glGenQueries(2 * kTimers, &timers[0][0]);
        ReadTimers();
        const bool timed = !timerPending[timerAt];  // a slot still unanswered is skipped this frame
        if (timed) glQueryCounter(timers[timerAt][0], GL_TIMESTAMP);
        DrawFrame(frame, width, height);
        if (timed) {
            glQueryCounter(timers[timerAt][1], GL_TIMESTAMP);
            timerPending[timerAt] = true;
            timerAt = (timerAt + 1) % kTimers;
        }
        stats.gpuMs = lastGpuMs;
        stats.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }

    void DrawFrame(const RenderFrame& frame, int width, int height) {
        Forget();
        if (++frames % 120 == 0) Purge();
        FindLight();
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        auto lists = ui.Build();
        UploadAtlas();
        UploadUi(lists);
        // Overlay canvases (and camera canvases without a camera) sort among the screen
        // camera's canvases; without one they stand over every camera.
        Camera* screenCamera = ScreenCamera();
        bool overlaysDrawn = false;
        for (const CameraView& view : frame.views) {
            if (!view.camera) continue;
            const bool overlays = !overlaysDrawn && view.camera == screenCamera;
            DrawView(view, lists, width, height, overlays);
            overlaysDrawn = overlaysDrawn || overlays;
        }
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        Matrix4x4 ortho = ScreenOrtho(width, height);
        if (!overlaysDrawn)
            for (std::size_t i = 0; i < lists.size(); ++i)
                if (DrawsAsOverlay(*lists[i].root)) DrawUi(lists[i], i, ortho);
        DrawGui(width, height, ortho);
        glBindVertexArray(0);
        glUseProgram(0);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
    impl_->Init();
    // What the developer tools show of the graphics device.
    auto text = [](GLenum what) {
        const auto* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    RunInfo::SetGraphics(text(GL_RENDERER), text(GL_VENDOR), "OpenGL " + text(GL_VERSION));
}
GlRenderer::~GlRenderer() = default;
bool GlRenderer::ok() const { return impl_->ok(); }
void GlRenderer::Draw(const RenderFrame& frame, int width, int height) { impl_->Draw(frame, width, height); }
void GlRenderer::SetInstancing(bool on) { impl_->instancing = on; }
const FrameStats& GlRenderer::stats() const { return impl_->stats; }

}  // namespace engine::gfx
