#pragma once
// Engine clocks, advanced by the frame loop at the start of each frame.
//   unscaledDeltaTime  the frame's length (in fixed-step mode exactly the chosen step);
//   deltaTime          unscaledDeltaTime capped at maximumDeltaTime, times timeScale
//                      (inside FixedUpdate and the physics step: fixedDeltaTime);
//   time               the sum of deltaTime (inside the fixed step: fixedTime);
//   realtimeSinceStartup  seconds since start-up (in fixed-step mode it advances with the
//                      step, so runs are deterministic).
namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static double timeAsDouble();
    static double realtimeSinceStartupAsDouble();
    static int frameCount();
    static bool inFixedTimeStep();

    static float timeScale();
    static void SetTimeScale(float scale);  // 0..100; others are refused
    static float fixedDeltaTime();          // 0.02 s unless set
    static void SetFixedDeltaTime(float seconds);  // positive and finite
    static float maximumDeltaTime();        // 1/3 s unless set
    static void SetMaximumDeltaTime(float seconds);
};

}  // namespace engine

namespace engine::detail {
// Driven by the frame loop.
void AdvanceClocks(double unscaledSeconds, bool liveRealtime);
void BeginFixedStep();
void EndFixedStep();
void ResetClocks();
}  // namespace engine::detail
