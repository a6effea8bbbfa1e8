// Cost of one frame of the tween package with 2,000 tweens running at once, against the
// same frame with none (the baseline).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Math.h"
#include "engine/Runtime.h"
#include "engine/tween/Tween.h"

using namespace engine;
using namespace engine::tween;

namespace {

constexpr int kTweens = 2000;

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
        Tweens::Update(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(scene.positions.data());
    }
    st.counters["tweens"] = Tweens::ActiveCount();
    Runtime::Reset();
}

void BM_TweenFrame_Baseline(benchmark::State& st) { Frame(st, 0); }
void BM_TweenFrame_2000(benchmark::State& st) { Frame(st, kTweens); }

}  // namespace

BENCHMARK(BM_TweenFrame_Baseline);
BENCHMARK(BM_TweenFrame_2000);
BENCHMARK_MAIN();
