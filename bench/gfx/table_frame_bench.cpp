// A drawn 720x1280 frame of a main match with the full table (the largest real stage's
// pairs, 80 objects) under its HUD, as the client composes it: booted headless against the
// game server in-process, the match started by the bot and the table filled, then every
// frame drawn offscreen by the OpenGL backend (EGL; Mesa's software rasteriser here).
// Frames run as a double-buffered game runs them: the rasteriser works on one frame while
// the next is prepared, and a frame ends by waiting for the one before it, so the
// rasteriser's work of every frame is in the figure (the last is waited for before the
// clock stops) without the stall of a glFinish after each frame, which a game never makes.
// Beside it, in the same context, at the same size and paced the same way, a plain GL
// program draws what that frame drew, taken from it once: the same meshes, instanced, with
// their matrices and colours, without back faces, and the same UI triangles, with one
// shader for the meshes and one for the UI's texture, its buffers uploaded once.
// LP_NUM_THREADS, Mesa's rasteriser thread count, holds for both; it is printed.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Composition.h"
#include "app/MatchDriver.h"
#include "core/SettingManager.h"
#include "core/StateManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/FontFace.h"
#include "engine/gfx/GlyphAtlas.h"
#include "engine/gfx/Offscreen.h"
#include "engine/gfx/Play.h"
#include "engine/gfx/UiGeometry.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "match/MatchGameController.h"
#include "platform/Platform.h"
#include "server/GameService.h"
#include "server/HttpServer.h"
#include "server/ServerTables.h"
#include "support/Ratio.h"
#include "tables/CSVTables.h"

namespace {

constexpr const char* kSecret = "table-frame-bench-secret";
constexpr int kWidth = 720, kHeight = 1280;
constexpr double kBudgetMs = 16.7;
double g_drawnMs = -1;  // the drawn frame's mean, for the budget line
// CPU time of every thread of the process (the rasteriser's threads included) per frame,
// by benchmark: on a busy machine the work a frame takes, whatever share of the cores the
// rasteriser's threads got.
std::map<std::string, double> g_processCpuMs;

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// At most one frame in flight besides the one being prepared: after each frame, wait for
// the one before it to be finished by the rasteriser.
class FramePacing {
public:
    ~FramePacing() { Finish(); }
    void FrameDone() {
        GLsync now = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        Wait(previous_);
        previous_ = now;
    }
    void Finish() {
        Wait(previous_);
        previous_ = nullptr;
    }

private:
    static void Wait(GLsync fence) {
        if (!fence) return;
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 10'000'000'000ull);  // 10 s at most
        glDeleteSync(fence);
    }
    GLsync previous_ = nullptr;
};

struct Server {
    std::unique_ptr<gameserver::GameService> service;
    std::unique_ptr<gameserver::HttpServer> http;
};

// The booted client in a match with the full table, drawn every frame offscreen.
struct Table {
    std::filesystem::path root;
    Server server;
    engine::gfx::OffscreenBackend* gl = nullptr;
    std::string error;
    int objects = 0;
};

int LargestStagePairs() {
    auto c = CSVGame_config::GetGame_config(1);
    if (!c) return 40;
    return std::max({c->model_num(), c->hell_modelv2_num(), c->UnlimitedTimeV2_num(), c->fruitsMode_modelNum(),
                     c->shoesMode_modelNum(), c->lipstickMode_modelNum(), c->WFoodMode_modelNum(), c->pvpModel_num()});
}

bool InMain() {
    return KStore::StateManager::HasInstance() &&
           KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::MAIN_STATE &&
           !KStore::StateTransform::IsTransform();
}

template <typename Done>
bool FramesUntil(Done done, int cap) {
    for (int i = 0; i < cap && !done(); ++i) engine::Application::Frame();
    return done();
}

Table& FullTable() {
    static Table t = [] {
        Table t;
        t.root = std::filesystem::temp_directory_path() / ("pairtable-table-frame-" + std::to_string(::getpid()));
        std::filesystem::remove_all(t.root);
        std::filesystem::create_directories(t.root / "data");
        engine::Runtime::Reset();
        platform::Install();
        app::ConnectLinks();
        engine::Paths::SetPersistentDataDir(t.root / "data");
        gameserver::ServiceOptions options;
        options.dbFile = t.root / "server.db";
        options.tokenSecret = kSecret;
        auto tables = gameserver::ServerTables::FromPackage(&t.error);
        if (!tables) return t;
        options.tables = *tables;
        t.server.service = gameserver::GameService::Create(options, &t.error);
        if (!t.server.service) return t;
        t.server.http = std::make_unique<gameserver::HttpServer>(*t.server.service);
        if (!t.server.http->Start(0)) {
            t.error = "the server did not start";
            return t;
        }
        SettingManager::serverURLOverride = "http://127.0.0.1:" + std::to_string(t.server.http->Port());
        engine::Application::UseFixedStep(1.0f / 60.0f);
        if (engine::SceneManager::LoadScene("Start")->failed() || !FramesUntil(InMain, 20000)) {
            t.error = "the boot did not reach the main state";
            return t;
        }
        // The bot starts a main match and stops looking once it plays: nothing is removed.
        app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
        engine::Application::UseFixedStep(engine::Time::fixedDeltaTime());
        if (!FramesUntil(
                [&] {
                    driver.Observe();
                    return driver.playingFor().has_value();
                },
                20000)) {
            t.error = "the match did not start";
            return t;
        }
        MatchGameController* game = MatchGameController::Instance();
        const int pairs = LargestStagePairs() - static_cast<int>(game->activeObjectsList.size()) / 2;
        if (pairs > 0) game->GeneratePairs(pairs);
        engine::Application::RunFrames(150);  // the pairs land
        t.objects = static_cast<int>(game->activeObjectsList.size());
        engine::Screen::SetResolution(kWidth, kHeight);
        t.gl = engine::gfx::DrawEveryFrame();
        if (!t.gl) t.error = "no offscreen OpenGL context";
        return t;
    }();
    return t;
}

// Our frame: the client's whole frame, drawn, and the GPU's work finished.
void BM_DrawnTableFrame(benchmark::State& state) {
    Table& t = FullTable();
    if (!t.gl) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    engine::Application::RunFrames(3);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuMs();
    FramePacing pacing;
    for (auto _ : state) {
        engine::Application::Frame();
        pacing.FrameDone();
    }
    pacing.Finish();
    if (state.iterations() > 0) {
        const auto n = static_cast<double>(state.iterations());
        g_drawnMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n;
        g_processCpuMs["BM_DrawnTableFrame"] = (ProcessCpuMs() - cpu) / n;
    }
    const engine::FrameStats& s = t.gl->stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["instanced"] = s.instancedDraws;
    state.counters["uiDraws"] = s.uiDraws;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.SetLabel(std::to_string(t.objects) + " objects + HUD (budget 16.7 ms), " + engine::gfx::DescribeFrame(s));
}
BENCHMARK(BM_DrawnTableFrame)->Unit(benchmark::kMillisecond);

// ---- the plain program --------------------------------------------------------------

// One vertex stage, lit per vertex as the renderer lights these models; two fragment
// stages: the meshes' placeholder pictures are one colour each, so only the UI samples
// its texture.
constexpr const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProjection;
uniform float uLit;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * (aModel * aPos);
    float d = max(dot(normalize(mat3(aModel) * aNormal), vec3(0.3, 0.8, -0.5)), 0.0);
    vUv = aUv;
    vColor = aColor * aTint;
    vColor.rgb *= mix(1.0, 0.35 + 0.65 * d, uLit);
}
)";

constexpr const char* kPlainMeshFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr const char* kPlainUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

GLuint Shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// One mesh with every copy of it the frame drew: 12 floats a vertex (position, normal,
// uv, colour) and per instance a model matrix and a colour.
struct PlainBatch {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0, count = 0;
};

struct Program {
    GLuint id = 0;
    GLint viewProjection = -1, lit = -1, tex = -1;
};

struct PlainScene {
    Program mesh, ui;
    GLuint fbo = 0, colour = 0, depth = 0, texture = 0;
    engine::Matrix4x4 vp;
    std::vector<PlainBatch> meshes;
    PlainBatch quads;  // the frame's UI triangles in clip space, one instance of the identity
    int meshInstances = 0, uiTriangles = 0;
    long long meshTriangles = 0;
};

void Attributes(GLuint vbo, GLuint instances) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<std::size_t>(sizes[a]) * sizeof(float);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    for (GLuint c = 0; c < 5; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                              reinterpret_cast<void*>(c * 4 * sizeof(float)));
        glVertexAttribDivisor(4 + c, 1);
    }
}

PlainBatch Upload(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices,
                  const std::vector<float>& instances) {
    PlainBatch b;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glGenBuffers(1, &b.instances);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    Attributes(b.vbo, b.instances);
    glBindVertexArray(0);
    b.indexCount = static_cast<GLsizei>(indices.size());
    b.count = static_cast<GLsizei>(instances.size() / 20);
    return b;
}

// What the table's frame drew, taken once from the scene: the mesh renderers the main
// camera sees and the UI of every canvas.
PlainScene TakeScene() {
    PlainScene p;
    for (int k = 0; k < 2; ++k) {
        Program& g = k ? p.ui : p.mesh;
        GLuint v = Shader(GL_VERTEX_SHADER, kPlainVertex);
        GLuint f = Shader(GL_FRAGMENT_SHADER, k ? kPlainUiFragment : kPlainMeshFragment);
        g.id = glCreateProgram();
        glAttachShader(g.id, v);
        glAttachShader(g.id, f);
        glLinkProgram(g.id);
        glDeleteShader(v);
        glDeleteShader(f);
        g.viewProjection = glGetUniformLocation(g.id, "uViewProjection");
        g.lit = glGetUniformLocation(g.id, "uLit");
        g.tex = glGetUniformLocation(g.id, "uTex");
    }

    glGenFramebuffers(1, &p.fbo);
    glGenRenderbuffers(1, &p.colour);
    glGenRenderbuffers(1, &p.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, p.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, p.depth);

    engine::RenderFrame frame = engine::Rendering::Gather();
    std::map<const engine::Mesh*, std::pair<std::shared_ptr<engine::Mesh>, std::vector<float>>> byMesh;
    for (const engine::CameraView& view : frame.views) {
        if (!view.camera || view.camera != engine::Camera::main()) continue;
        p.vp = view.camera->projectionMatrix() * view.camera->worldToCameraMatrix();
        for (engine::Renderer* r : view.renderers) {
            auto* filter = dynamic_cast<engine::MeshRenderer*>(r) ? r->GetComponent<engine::MeshFilter>() : nullptr;
            auto mesh = filter ? filter->sharedMesh() : nullptr;
            // The tessellation the renderer drew: round primitives large on the screen
            // (a radius of 48 pixels or more) finer.
            engine::PrimitiveType round{};
            if (engine::Mesh::IsRoundPrimitive(mesh.get(), round)) {
                const engine::Bounds b = r->bounds();
                const float* m = p.vp.m;
                const float w = m[3] * b.center.x + m[7] * b.center.y + m[11] * b.center.z + m[15];
                const float scale = std::fabs(view.camera->projectionMatrix()(1, 1)) * view.camera->pixelRect().height * 0.5f;
                if (b.extents.magnitude() * scale / std::max(w, 1e-3f) >= 48) mesh = engine::Mesh::DetailedPrimitive(round);
            }
            if (!mesh || mesh->vertices.empty()) continue;
            auto& [owner, instances] = byMesh[mesh.get()];
            owner = mesh;
            engine::Matrix4x4 model = r->transform()->localToWorldMatrix();
            engine::Color c = r->sharedMaterial() ? r->sharedMaterial()->color() : engine::Color::white();
            instances.insert(instances.end(), model.m, model.m + 16);
            instances.insert(instances.end(), {c.r, c.g, c.b, c.a});
            ++p.meshInstances;
        }
    }
    for (auto& [key, entry] : byMesh) {
        const engine::Mesh& m = *entry.first;
        std::vector<float> data;
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            engine::Vector3 pos = m.vertices[i];
            engine::Vector3 n = i < m.normals.size() ? m.normals[i] : engine::Vector3::up();
            engine::Vector2 uv = i < m.uv.size() ? m.uv[i] : engine::Vector2();
            engine::Color c = i < m.colors.size() ? m.colors[i] : engine::Color::white();
            data.insert(data.end(), {pos.x, pos.y, pos.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        }
        std::vector<std::uint32_t> idx;
        for (int i : m.triangles)
            if (i >= 0 && static_cast<std::size_t>(i) < m.vertices.size()) idx.push_back(static_cast<std::uint32_t>(i));
        idx.resize(idx.size() / 3 * 3);
        p.meshes.push_back(Upload(data, idx, entry.second));
        p.meshTriangles += static_cast<long long>(idx.size() / 3) * p.meshes.back().count;
    }

    // The UI in clip space: each list through its canvas's projection.
    engine::gfx::GlyphAtlas atlas(engine::FontFace::System());
    engine::gfx::UiGeometry geometry(atlas);
    const engine::Matrix4x4 ortho = engine::Matrix4x4::Ortho(0, kWidth, 0, kHeight, -100000.0f, 100000.0f);
    std::vector<float> data;
    std::vector<std::uint32_t> idx;
    for (const engine::gfx::CanvasDrawList& l : geometry.Build()) {
        engine::Matrix4x4 m = ortho;
        if (l.root->renderMode() != engine::RenderMode::ScreenSpaceOverlay && l.root->worldCamera()) {
            const engine::Camera* cam = l.root->worldCamera();
            m = cam->projectionMatrix() * cam->worldToCameraMatrix();
        }
        const auto base = static_cast<std::uint32_t>(data.size() / 12);
        for (const engine::gfx::UiVertex& u : l.vertices) {
            float clip[4];
            for (int r = 0; r < 4; ++r)
                clip[r] = m.m[r] * u.position.x + m.m[4 + r] * u.position.y + m.m[8 + r] * u.position.z + m.m[12 + r];
            // The position attribute takes x, y, z; w is folded in by dividing here.
            const float w = clip[3] != 0 ? clip[3] : 1;
            data.insert(data.end(), {clip[0] / w, clip[1] / w, clip[2] / w, 0, 0, 1, u.uv.x, u.uv.y, u.color.r,
                                     u.color.g, u.color.b, u.color.a});
        }
        for (const engine::gfx::UiDraw& d : l.draws) {
            if (!d.colorWrite) continue;
            for (int i = 0; i < d.indexCount; ++i) idx.push_back(base + l.indices[static_cast<std::size_t>(d.firstIndex + i)]);
        }
    }
    const engine::Matrix4x4 identity;
    std::vector<float> one(identity.m, identity.m + 16);
    one.insert(one.end(), {1, 1, 1, 1});
    p.quads = Upload(data, idx, one);
    p.uiTriangles = static_cast<int>(idx.size() / 3);

    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, engine::gfx::GlyphAtlas::kSize, engine::gfx::GlyphAtlas::kSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, atlas.pixels().data());
    return p;
}

void DrawPlain(const PlainScene& p) {
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(p.mesh.id);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glUniformMatrix4fv(p.mesh.viewProjection, 1, GL_FALSE, p.vp.m);
    glUniform1f(p.mesh.lit, 1);
    // Every mesh without its back faces (the game's meshes turn clockwise on screen).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    for (const PlainBatch& b : p.meshes) {
        glBindVertexArray(b.vao);
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(p.ui.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glUniform1i(p.ui.tex, 0);
    const engine::Matrix4x4 identity;
    glUniformMatrix4fv(p.ui.viewProjection, 1, GL_FALSE, identity.m);
    glUniform1f(p.ui.lit, 0);
    glBindVertexArray(p.quads.vao);
    glDrawElementsInstanced(GL_TRIANGLES, p.quads.indexCount, GL_UNSIGNED_INT, nullptr, 1);
    glBindVertexArray(0);
}

void BM_PlainGlFrame(benchmark::State& state) {
    Table& t = FullTable();
    if (!t.gl) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    static PlainScene scene = TakeScene();
    DrawPlain(scene);
    glFinish();
    const double cpu = ProcessCpuMs();
    FramePacing pacing;
    for (auto _ : state) {
        DrawPlain(scene);
        glFlush();  // as the offscreen backend ends a frame
        pacing.FrameDone();
    }
    pacing.Finish();
    if (state.iterations() > 0)
        g_processCpuMs["BM_PlainGlFrame"] = (ProcessCpuMs() - cpu) / static_cast<double>(state.iterations());
    state.counters["draws"] = static_cast<double>(scene.meshes.size() + 1);
    state.counters["triangles"] = static_cast<double>(scene.meshTriangles + scene.uiTriangles);
    state.SetLabel(std::to_string(scene.meshInstances) + " mesh instances in " + std::to_string(scene.meshes.size()) +
                   " draws, " + std::to_string(scene.uiTriangles) + " UI triangles in one (baseline)");
}
BENCHMARK(BM_PlainGlFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("PAIRTABLE_PUBLISHER_SECRET", kSecret, 1);
    if (!std::getenv("PAIRTABLE_PACKAGE_DIR")) setenv("PAIRTABLE_PACKAGE_DIR", PAIRTABLE_PACKAGE_DIR, 1);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("LP_NUM_THREADS=%s (Mesa's rasteriser threads, the same for both)\n", threads ? threads : "unset");
    int status = bench::RunWithRatios(argc, argv, {{"BM_DrawnTableFrame", "BM_PlainGlFrame", 1.3}});
    auto& cpu = g_processCpuMs;
    if (cpu.count("BM_DrawnTableFrame") && cpu.count("BM_PlainGlFrame") && cpu["BM_PlainGlFrame"] > 0)
        std::printf("%-44s %-36s %7.2fx   (%.2f ms beside %.2f ms, all threads)\n", "BM_DrawnTableFrame process CPU",
                    "BM_PlainGlFrame process CPU", cpu["BM_DrawnTableFrame"] / cpu["BM_PlainGlFrame"],
                    cpu["BM_DrawnTableFrame"], cpu["BM_PlainGlFrame"]);
    if (g_drawnMs >= 0) {
        std::printf("%-44s %7.2f ms, budget %.1f ms%s\n", "BM_DrawnTableFrame mean", g_drawnMs, kBudgetMs,
                    g_drawnMs <= kBudgetMs ? "" : "  over");
        if (g_drawnMs > kBudgetMs) status = 1;
    }
    Table& t = FullTable();
    if (t.server.http) t.server.http->Stop();
    engine::Runtime::Reset();
    std::filesystem::remove_all(t.root);
    return status;
}
