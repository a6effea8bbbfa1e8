// Cost of one frame of the tween package with 2,000 tweens running at once, beside the
// same frame with none, and beside a plain loop that moves the same values the same way:
// one small struct per value with its setter, the same eases and loop rules, no package.
//
// Two mixes. The first (BM_TweenFrame_2000 beside BM_PlainFrame_2000) is the older one.
// The second is the mix a game frame has, by i % 4: 0 and 2 move a point to (1, 2, 3) in
// 1 s, OutCubic, endless yoyo; 1 fades a value from 1 to 0 in 1 s, Linear, endless restart,
// on the unscaled clock; 3 is a sequence of a move to (2, 0, 0) joined by a fade, 0.5 s
// each, OutQuad, then 0.1 s of interval, endless restart. Its baseline (BM_PlainMix_2000)
// shares no code with the project: plain structs of its own, the eases written out, one
// std::function setter call per written value.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Runtime.h"
#include "engine/tween/Tween.h"
#include "support/Ratio.h"

using namespace engine;
using namespace engine::tween;

namespace {

constexpr int kTweens = 2000;
constexpr float kFrame = 1.0f / 60;

struct Scene {
    std::vector<Vector3> positions = std::vector<Vector3>(kTweens);
    std::vector<float> alphas = std::vector<float>(kTweens, 1.0f);

    // Half moves along vectors, a quarter fades, a quarter runs in sequences of two.
    void Start(int count) {
        for (int i = 0; i < count; ++i) {
            Vector3* p = &positions[i];
            float* a = &alphas[i];
            auto move = Tweens::To<Vector3>([p] { return *p; }, [p](Vector3 v) { *p = v; }, {1, 2, 3}, 1.0f);
            move->SetLoops(-1, LoopType::Yoyo)->SetEase(Ease::OutCubic);
            if (i % 4 == 1) {
                move->Kill();
                Tweens::To<float>([a] { return *a; }, [a](float v) { *a = v; }, 0.0f, 1.0f)
                    ->SetLoops(-1, LoopType::Restart)
                    ->SetUpdate(true);
            } else if (i % 4 == 3) {
                move->Kill();
                auto seq = Tweens::NewSequence();
                seq->Append(Tweens::To<Vector3>([p] { return *p; }, [p](Vector3 v) { *p = v; }, {2, 0, 0}, 0.5f))
                    ->Join(Tweens::To<float>([a] { return *a; }, [a](float v) { *a = v; }, 0.0f, 0.5f))
                    ->AppendInterval(0.1f);
                seq->SetLoops(-1, LoopType::Restart);
            }
        }
    }
};

void Frame(benchmark::State& st, int count) {
    Scene scene;
    scene.Start(count);
    for (auto _ : st) {
        Tweens::Update(kFrame, kFrame);
        benchmark::DoNotOptimize(scene.positions.data());
    }
    st.counters["tweens"] = Tweens::ActiveCount();
    Runtime::Reset();
}

// ---- the plain loop ----------------------------------------------------------------------

float OutCubic(float t) {
    const float u = 1 - t;
    return 1 - u * u * u;
}
float OutQuad(float t) { return 1 - (1 - t) * (1 - t); }

// One value moving from `from` to `to` over `duration`, on a clock of its own.
template <typename T>
struct PlainTween {
    T from{}, to{};
    float duration = 1;
    float (*ease)(float) = OutQuad;
    std::function<void(T)> set;

    void At(float local) const {
        const float t = ease(std::min(local / duration, 1.0f));
        set(from + (to - from) * t);
    }
};

struct PlainScene {
    std::vector<Vector3> positions = std::vector<Vector3>(kTweens);
    std::vector<float> alphas = std::vector<float>(kTweens, 1.0f);
    struct Mover {
        PlainTween<Vector3> tween;
        float clock = 0;
        bool back = false;
    };
    struct Fader {
        PlainTween<float> tween;
        float clock = 0;
    };
    struct Pair {
        PlainTween<Vector3> move;
        PlainTween<float> fade;
        float clock = 0;
    };
    std::vector<Mover> movers;
    std::vector<Fader> faders;
    std::vector<Pair> pairs;

    PlainScene() {
        for (int i = 0; i < kTweens; ++i) {
            Vector3* p = &positions[i];
            float* a = &alphas[i];
            auto setP = [p](Vector3 v) { *p = v; };
            auto setA = [a](float v) { *a = v; };
            if (i % 4 == 1) {
                faders.push_back({{1.0f, 0.0f, 1.0f, OutQuad, setA}});
            } else if (i % 4 == 3) {
                pairs.push_back({{*p, {2, 0, 0}, 0.5f, OutQuad, setP}, {*a, 0.0f, 0.5f, OutQuad, setA}});
            } else {
                movers.push_back({{*p, {1, 2, 3}, 1.0f, OutCubic, setP}});
            }
        }
    }

    void Update(float dt) {
        for (Mover& m : movers) {  // yoyo
            m.clock += dt;
            if (m.clock >= m.tween.duration) m.clock -= m.tween.duration, m.back = !m.back;
            m.tween.At(m.back ? m.tween.duration - m.clock : m.clock);
        }
        for (Fader& f : faders) {  // restart
            f.clock += dt;
            if (f.clock >= f.tween.duration) f.clock -= f.tween.duration;
            f.tween.At(f.clock);
        }
        for (Pair& s : pairs) {  // both from the start, then a pause, restart
            s.clock += dt;
            if (s.clock >= 0.6f) s.clock -= 0.6f;
            s.move.At(s.clock);
            s.fade.At(s.clock);
        }
    }
};

// ---- the game frame's mix ------------------------------------------------------------

struct MixScene {
    std::vector<Vector3> positions = std::vector<Vector3>(kTweens);
    std::vector<float> alphas = std::vector<float>(kTweens, 1.0f);

    MixScene() {
        for (int i = 0; i < kTweens; ++i) {
            Vector3* p = &positions[i];
            float* a = &alphas[i];
            auto getP = [p] { return *p; };
            auto setP = [p](Vector3 v) { *p = v; };
            auto getA = [a] { return *a; };
            auto setA = [a](float v) { *a = v; };
            switch (i % 4) {
                case 1:
                    Tweens::To<float>(getA, setA, 0.0f, 1.0f)
                        ->SetEase(Ease::Linear)
                        ->SetLoops(-1, LoopType::Restart)
                        ->SetUpdate(true);
                    break;
                case 3: {
                    auto seq = Tweens::NewSequence();
                    seq->Append(Tweens::To<Vector3>(getP, setP, {2, 0, 0}, 0.5f)->SetEase(Ease::OutQuad))
                        ->Join(Tweens::To<float>(getA, setA, 0.0f, 0.5f)->SetEase(Ease::OutQuad))
                        ->AppendInterval(0.1f);
                    seq->SetLoops(-1, LoopType::Restart);
                    break;
                }
                default:
                    Tweens::To<Vector3>(getP, setP, {1, 2, 3}, 1.0f)
                        ->SetEase(Ease::OutCubic)
                        ->SetLoops(-1, LoopType::Yoyo);
            }
        }
    }
};

void BM_TweenMix_2000(benchmark::State& st) {
    MixScene scene;
    for (auto _ : st) {
        Tweens::Update(kFrame, kFrame);
        benchmark::DoNotOptimize(scene.positions.data());
        benchmark::DoNotOptimize(scene.alphas.data());
    }
    st.counters["tweens"] = Tweens::ActiveCount();
    Runtime::Reset();
}

// The same work with nothing of the project's: its own point type, eases and clocks.
namespace plain {

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 Lerp(const V3& a, const V3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Linear(float t) { return t; }
inline float OutQuad(float t) { return 1 - (1 - t) * (1 - t); }
inline float OutCubic(float t) {
    const float u = 1 - t;
    return 1 - u * u * u;
}
inline float Fraction(float clock, float duration) {
    const float t = clock / duration;
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

// Each value keeps its own ends, duration and setter, as a plain tween of one value does.
struct Mover {  // yoyo, OutCubic
    V3 from, to;
    float duration;
    std::function<void(V3)> set;
    float clock = 0;
    bool back = false;
};
struct Fader {  // restart, Linear, unscaled clock
    float from, to;
    float duration;
    std::function<void(float)> set;
    float clock = 0;
};
struct Pair {  // a move and a fade from the start, each eased, then a pause; restart
    V3 from, to;
    float alphaFrom, alphaTo;
    float duration, period;
    std::function<void(V3)> setP;
    std::function<void(float)> setA;
    float clock = 0;
};

struct Scene {
    std::vector<V3> positions = std::vector<V3>(kTweens);
    std::vector<float> alphas = std::vector<float>(kTweens, 1.0f);
    std::vector<Mover> movers;
    std::vector<Fader> faders;
    std::vector<Pair> pairs;

    Scene() {
        for (int i = 0; i < kTweens; ++i) {
            V3* p = &positions[static_cast<size_t>(i)];
            float* a = &alphas[static_cast<size_t>(i)];
            auto setP = [p](V3 v) { *p = v; };
            auto setA = [a](float v) { *a = v; };
            switch (i % 4) {
                case 1: faders.push_back({*a, 0.0f, 1.0f, setA}); break;
                case 3: pairs.push_back({*p, {2, 0, 0}, *a, 0.0f, 0.5f, 0.6f, setP, setA}); break;
                default: movers.push_back({*p, {1, 2, 3}, 1.0f, setP});
            }
        }
    }

    void Update(float dt, float unscaledDt) {
        for (Mover& m : movers) {
            m.clock += dt;
            if (m.clock >= m.duration) m.clock -= m.duration, m.back = !m.back;
            const float at = m.back ? m.duration - m.clock : m.clock;
            m.set(Lerp(m.from, m.to, OutCubic(Fraction(at, m.duration))));
        }
        for (Fader& f : faders) {
            f.clock += unscaledDt;
            if (f.clock >= f.duration) f.clock -= f.duration;
            f.set(Lerp(f.from, f.to, Linear(Fraction(f.clock, f.duration))));
        }
        for (Pair& s : pairs) {
            s.clock += dt;
            if (s.clock >= s.period) s.clock -= s.period;
            s.setP(Lerp(s.from, s.to, OutQuad(Fraction(s.clock, s.duration))));
            s.setA(Lerp(s.alphaFrom, s.alphaTo, OutQuad(Fraction(s.clock, s.duration))));
        }
    }
};

}  // namespace plain

void BM_PlainMix_2000(benchmark::State& st) {
    plain::Scene scene;
    for (auto _ : st) {
        scene.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(scene.positions.data());
        benchmark::DoNotOptimize(scene.alphas.data());
    }
}

void BM_TweenFrame_Baseline(benchmark::State& st) { Frame(st, 0); }
void BM_TweenFrame_2000(benchmark::State& st) { Frame(st, kTweens); }
void BM_PlainFrame_2000(benchmark::State& st) {
    PlainScene scene;
    for (auto _ : st) {
        scene.Update(kFrame);
        benchmark::DoNotOptimize(scene.positions.data());
    }
}

}  // namespace

BENCHMARK(BM_TweenFrame_Baseline);
BENCHMARK(BM_TweenFrame_2000);
BENCHMARK(BM_PlainFrame_2000);
BENCHMARK(BM_TweenMix_2000);
BENCHMARK(BM_PlainMix_2000);

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_TweenFrame_2000", "BM_PlainFrame_2000", 3.0},
                                 {"BM_TweenMix_2000", "BM_PlainMix_2000", 3.0}});
}
