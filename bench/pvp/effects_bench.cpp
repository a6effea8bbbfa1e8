// The duel's two pixel effects on the player's screen, each beside a plain loop over the
// same pixels measured in the same run:
// - a frost-overlay drag frame: one finger move that the overlay splits into ten stamps
//   of its brush on the 720 x 1280 frost picture, then the frame drawn offscreen, which
//   uploads the changed picture (Mesa); beside a plain loop stamping the same discs into
//   the alpha bytes of a picture of that size, uploading it with one glTexSubImage2D and
//   drawing the same frame.
//   Each frame is also shown against the 16.7 ms of a 60 Hz frame.
// - one crack cut of a 96 x 96 prop icon: the six cracks, the regions between them, a
//   picture, a traced collider and a body per piece; beside a plain pass over the same
//   pixels that draws the same straight cracks into a mask, labels the regions with a
//   flood fill, copies each into its own picture and counts its outline edges.
// The stamps alone and the plain stamps alone are measured as well, and the overlay's frame
// drawn while the finger rests (the picture unchanged, so not uploaded again).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Offscreen.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "match/Split.h"
#include "match/Wipe.h"
#include "support/Ratio.h"

using engine::Vector2;

namespace {

constexpr int kFrostW = 720, kFrostH = 1280;
constexpr int kBrush = 50;  // the overlay's brush on the HUD
constexpr int kIcon = 96;   // the PVP prop icons
constexpr double kBudgetMs = 1000.0 / 60.0;

// The frost picture as the package's placeholder has it: one pale, mostly opaque colour.
std::vector<engine::Color> FrostPixels() {
    return std::vector<engine::Color>(static_cast<size_t>(kFrostW) * kFrostH,
                                      engine::Color(0xDD / 255.f, 0xF1 / 255.f, 0xFB / 255.f, 0xD0 / 255.f));
}

// The finger's path: a zigzag of 130-pixel moves (ten stamps each at the brush spacing of
// 12 pixels) across the middle of the screen, in screen points.
struct Path {
    int step = 0;
    Vector2 Next() {
        const int i = step++;
        const int across = i % 8;                  // 8 moves of 130 px: 1040 px a sweep
        const float x = 40.0f + static_cast<float>(across % 5) * 130.0f;
        const float y = 200.0f + static_cast<float>((i / 8) % 7) * 130.0f + static_cast<float>(across / 5) * 65.0f;
        return {x, y};
    }
};

// The brush centres of a move, in picture pixels, as the overlay's stroke lays them: from
// the previous point to the new one, bent towards the stamp before the last.
struct Stroke {
    Vector2 penult, last;
    std::vector<Vector2> Move(Vector2 to) {
        const std::vector<Vector2> points = Wipe::Beizier(penult, last, to, 10);
        last = to;
        penult = points[points.size() - 2];
        std::vector<Vector2> out;
        for (const Vector2& p : points) out.push_back({p.x - kFrostW / 2.0f, p.y - kFrostH / 2.0f});
        return out;
    }
};

// Re-arms every few sweeps, so the brush keeps meeting frost as a player's first strokes do.
constexpr int kFramesPerArm = 40;

void BuildFrost(Wipe*& wipe) {
    engine::Runtime::Reset();
    engine::Screen::SetResolution(kFrostW, kFrostH);
    auto* root = engine::SceneObject::Create("Canvas");
    root->AddComponent<engine::Canvas>()->UpdateRootLayout();
    auto* go = engine::SceneObject::Create("frostFlakes", root->transform());
    engine::EnsureRectTransform(go)->SetSizeDelta({kFrostW, kFrostH});
    auto tex = std::make_shared<engine::Texture2D>(kFrostW, kFrostH, "ms_pic_shuangdong");
    tex->SetPixels(FrostPixels());
    go->AddComponent<engine::RawImage>()->SetTexture(tex);
    wipe = go->AddComponent<Wipe>();
    wipe->brushSize = kBrush;
    wipe->rate = 101;  // never closes: every frame is a drag frame
    engine::Application::RunFrames(1);
}

// Frames drawn offscreen from here on (Mesa), the first one drawn already; false (the
// benchmark skipped) without a context.
bool DrawOffscreen(benchmark::State& state) {
    std::string why;
    auto backend = engine::gfx::OffscreenBackend::Create(&why);
    if (!backend) {
        state.SkipWithError(("no OpenGL context: " + why).c_str());
        return false;
    }
    state.SetLabel(backend->rendererName());
    engine::Rendering::SetBackend(std::move(backend));
    engine::Rendering::RenderNow();
    glFinish();
    return true;
}

// One drag frame of the overlay: the move, its stamps; `draw` also draws the frame. Without
// `stamp` the finger rests: the frame is drawn with the picture unchanged (no upload).
void FrostFrames(benchmark::State& state, bool draw, bool stamp = true) {
    Wipe* wipe = nullptr;
    BuildFrost(wipe);
    if (draw && !DrawOffscreen(state)) return;
    Path path;
    engine::PointerEventData e;
    e.position = path.Next();
    wipe->OnPointerDown(e);
    e.position = path.Next();
    wipe->OnDrag(e);  // arms the stroke
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        if (frames % kFramesPerArm == kFramesPerArm - 1) {
            state.PauseTiming();
            wipe->WipeInit();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        if (stamp) {
            e.position = path.Next();
            wipe->OnDrag(e);
        }
        if (draw) {
            engine::Rendering::RenderNow();
            glFinish();
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    if (frames) state.counters["budget_used_pct"] = total / frames / kBudgetMs * 100;
    state.counters["erased_px"] = wipe->colorA;
    engine::Runtime::Reset();
}

void BM_FrostDragFrame(benchmark::State& state) { FrostFrames(state, true); }
void BM_FrostStamps(benchmark::State& state) { FrostFrames(state, false); }
void BM_FrostRestingFrame(benchmark::State& state) { FrostFrames(state, true, false); }
BENCHMARK(BM_FrostDragFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrostRestingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrostStamps)->Unit(benchmark::kMicrosecond);

// The plain loop: the same discs stamped into the alpha bytes of an RGBA picture of the same
// size, erased pixels counted; `upload` also hands the whole picture to the GPU with one
// glTexSubImage2D and draws the same overlay frame (its own picture unchanged, so the
// renderer uploads nothing): the drag frame's draw without the overlay's stamps and upload.
void PlainFrames(benchmark::State& state, bool upload) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kFrostW) * kFrostH * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 0xDD, rgba[i + 1] = 0xF1, rgba[i + 2] = 0xFB, rgba[i + 3] = 0xD0;
    const std::vector<uint8_t> whole = rgba;
    GLuint tex = 0;
    if (upload) {
        Wipe* wipe = nullptr;
        BuildFrost(wipe);
        if (!DrawOffscreen(state)) return;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kFrostW, kFrostH, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glFinish();
    }
    Path path;
    Stroke stroke;
    stroke.penult = path.Next();
    stroke.last = path.Next();
    long erased = 0;
    double total = 0;
    int frames = 0;
    const int r = kBrush;
    for (auto _ : state) {
        if (frames % kFramesPerArm == kFramesPerArm - 1) {
            state.PauseTiming();
            rgba = whole;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        for (const Vector2& c : stroke.Move(path.Next())) {
            const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
            for (int j = cy - r; j < cy + r; ++j)
                for (int i = cx - r; i < cx + r; ++i) {
                    const float dx = static_cast<float>(i) - c.x, dy = static_cast<float>(j) - c.y;
                    const int px = i + kFrostW / 2, py = j + kFrostH / 2;
                    if (dx * dx + dy * dy > static_cast<float>(r * r) || px < 0 || px >= kFrostW || py < 0 ||
                        py >= kFrostH)
                        continue;
                    uint8_t& a = rgba[(static_cast<size_t>(py) * kFrostW + static_cast<size_t>(px)) * 4 + 3];
                    if (a == 0) continue;
                    a = 0;
                    ++erased;
                }
        }
        if (upload) {
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFrostW, kFrostH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            engine::Rendering::RenderNow();
            glFinish();
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    benchmark::DoNotOptimize(erased);
    if (frames) state.counters["budget_used_pct"] = total / frames / kBudgetMs * 100;
    if (tex) glDeleteTextures(1, &tex);
    engine::Runtime::Reset();
}

void BM_PlainDragFrame(benchmark::State& state) { PlainFrames(state, true); }
void BM_PlainStamps(benchmark::State& state) { PlainFrames(state, false); }
BENCHMARK(BM_PlainDragFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStamps)->Unit(benchmark::kMicrosecond);

// ---- the crack cut -------------------------------------------------------------------------

// A prop icon as the package's placeholders draw it: opaque, a darker frame round it.
std::shared_ptr<engine::Texture2D> IconTexture() {
    auto tex = std::make_shared<engine::Texture2D>(kIcon, kIcon, "ms_icon_wuxiao.png");
    std::vector<engine::Color> px(static_cast<size_t>(kIcon) * kIcon, engine::Color(0.55f, 0.75f, 0.95f, 1));
    for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x)
            if (x < 4 || y < 4 || x >= kIcon - 4 || y >= kIcon - 4)
                px[static_cast<size_t>(y * kIcon + x)] = engine::Color(0.3f, 0.4f, 0.5f, 1);
    tex->SetPixels(px);
    return tex;
}

void BM_CrackCut(benchmark::State& state) {
    engine::Runtime::Reset();
    const auto tex = IconTexture();
    const auto sprite = engine::Sprite::Create(tex, {0, 0, kIcon, kIcon}, {0.5f, 0.5f}, 100, "icon");
    size_t pieces = 0, corners = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* go = engine::SceneObject::Create("liekaipropIcon");
        go->AddComponent<engine::SpriteRenderer>()->SetSprite(sprite);
        Split* split = go->AddComponent<Split>();
        engine::Application::RunFrames(1);  // the pixels are cached at its start
        engine::Random::InitState(7);
        state.ResumeTiming();
        engine::SceneObject* container = split->CreateSprites(74, 74);
        state.PauseTiming();
        if (container) {
            pieces = static_cast<size_t>(container->transform()->childCount());
            corners = 0;
            for (int i = 0; i < container->transform()->childCount(); ++i)
                if (auto* c = container->transform()->GetChild(i)->sceneObject()->GetComponent<engine::PolygonCollider2D>())
                    corners += c->points().size();
            engine::Destroy(container);
        }
        engine::Application::RunFrames(1);
        state.ResumeTiming();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["collider_corners"] = static_cast<double>(corners);
    engine::Runtime::Reset();
}
BENCHMARK(BM_CrackCut)->Unit(benchmark::kMicrosecond);

// The plain pass: straight cracks from the same centre into a mask, a flood fill labelling
// the regions between them, each region copied into a picture of its bounds, and the edges
// between its pixels and the outside counted.
void BM_PlainCrackTrace(benchmark::State& state) {
    const auto tex = IconTexture();
    const engine::Bytes& rgba = tex->RawData();
    const int w = kIcon, h = kIcon, cj = 74, ci = 74;
    size_t pieces = 0, edges = 0;
    for (auto _ : state) {
        std::vector<int> label(static_cast<size_t>(w) * h, 0);
        label[static_cast<size_t>(ci * w + cj)] = -1;
        for (int k = 0; k < 6; ++k) {
            const float a = 2 * 3.14159265f / 6 * static_cast<float>(k);
            float pi = static_cast<float>(ci), pj = static_cast<float>(cj);
            for (;;) {
                pi += std::cos(a) * 0.98f, pj += std::sin(a) * 0.98f;
                const int i = static_cast<int>(std::lround(pi)), j = static_cast<int>(std::lround(pj));
                if (i < 0 || i >= h || j < 0 || j >= w) break;
                label[static_cast<size_t>(i * w + j)] = -1;
            }
        }
        pieces = edges = 0;
        std::vector<int> stack, region;
        int next = 0;
        for (int start = 0; start < w * h; ++start) {
            if (label[static_cast<size_t>(start)] != 0) continue;
            ++next;
            region.clear();
            stack.push_back(start);
            label[static_cast<size_t>(start)] = next;
            int minR = h, maxR = -1, minC = w, maxC = -1;
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                region.push_back(at);
                const int r = at / w, c = at % w;
                minR = std::min(minR, r), maxR = std::max(maxR, r), minC = std::min(minC, c), maxC = std::max(maxC, c);
                const int nb[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
                for (const auto& n : nb) {
                    if (n[0] < 0 || n[0] >= h || n[1] < 0 || n[1] >= w) continue;
                    int& l = label[static_cast<size_t>(n[0] * w + n[1])];
                    if (l == 0) l = next, stack.push_back(n[0] * w + n[1]);
                }
            }
            if (region.size() <= 20) continue;
            const int pw = maxC - minC + 1, ph = maxR - minR + 1;
            std::vector<uint8_t> piece(static_cast<size_t>(pw) * ph * 4, 0);
            for (int at : region) {
                const int r = at / w, c = at % w;
                std::copy_n(&rgba[static_cast<size_t>(at) * 4], 4,
                            &piece[(static_cast<size_t>(r - minR) * pw + static_cast<size_t>(c - minC)) * 4]);
                const int nb[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
                for (const auto& n : nb)
                    if (n[0] < 0 || n[0] >= h || n[1] < 0 || n[1] >= w || label[static_cast<size_t>(n[0] * w + n[1])] != next)
                        ++edges;
            }
            benchmark::DoNotOptimize(piece.data());
            ++pieces;
        }
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["outline_edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_PlainCrackTrace)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_FrostDragFrame", "BM_PlainDragFrame", 0},
                                 {"BM_FrostStamps", "BM_PlainStamps", 0},
                                 {"BM_CrackCut", "BM_PlainCrackTrace", 0}});
}
