// Cost of one frame of the tween package with 2,000 tweens running at once, beside the
// same frame with none, and beside a plain loop that moves the same values the same way:
// one small struct per value with its setter, the same eases and loop rules, no package.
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

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"BM_TweenFrame_2000", "BM_PlainFrame_2000", 3.0}});
}
