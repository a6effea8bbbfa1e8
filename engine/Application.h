#pragma once
// The frame loop. Each frame, in this order:
//   1. advance the clocks
//   2. apply queued input (Input::BeginFrame)
//   3. run main-thread dispatcher actions (Dispatcher::RunPending)
//   4. complete asynchronous operations (AsyncOperation::UpdateAll), then queued scene loads
//   5. Start on new behaviours
//   6. fixed steps, each: FixedUpdate, the FrameStage::PhysicsStep hooks (the physics
//      step), the FrameStage::PhysicsCallbacks hooks (trigger and collision callbacks)
//   7. Update
//   8. resume routines
//   9. the FrameStage::Tweens hooks
//  10. LateUpdate
//  11. the FrameStage::Render hooks
//  12. end-of-frame routines
//  13. deferred destroys
// The loop runs on a fixed step (the clocks advance by the chosen step each frame and
// the loop never sleeps: tests and headless runs) or in real time (measured frame
// times, paced to the target frame rate).
#include <functional>
#include <string>

namespace engine {

enum class FrameStage {
    PhysicsStep,       // inside each fixed step, after FixedUpdate; argument: the fixed step
    PhysicsCallbacks,  // inside each fixed step, after the physics step
    Tweens,            // after the routines; argument: the scaled frame time
    Render,            // after LateUpdate; argument: the scaled frame time
};

class Application {
public:
    // One frame. Refused (logged) when called from inside a frame.
    static void Frame();
    // Up to `count` frames; stops early once the application has quit.
    static void RunFrames(int count);
    // Frames until the application quits.
    static void Run();

    static void UseFixedStep(float frameSeconds);  // the default, with 0.02 s
    static void UseRealTime();
    static bool fixedStepMode();
    static float fixedStep();

    // Frames per second the real-time loop paces itself to (-1: 60).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Quits at the end of the current frame (at once outside a frame): every active
    // behaviour gets OnApplicationQuit, and the loop stops.
    static void Quit();
    static bool isQuitting();
    static bool isPlaying();
    static bool inFrame();

    // Focus and pause changes, as the platform reports them (tests raise them here).
    // Every active behaviour gets OnApplicationFocus / OnApplicationPause. In real time the
    // frames of a paused application advance no game time.
    static void SetFocus(bool hasFocus);
    static void SetPause(bool paused);
    static bool isFocused();
    static bool isPaused();
    // Sends the application to the background, as the home screen does: the play window
    // minimises (which it reports as a pause); headless, nothing happens.
    static void Minimise();
    static void SetMinimiser(std::function<void()> minimise);
    // The version text the package reports (the build's project version unless the
    // host sets another, as a test may).
    static const std::string& version();
    static void SetVersion(std::string version);

    // Hooks of other engine parts (physics, tweens, render), called at their stage with
    // the stage's time step. Runtime::Reset removes every hook: a service adds its hook
    // when it makes its state, as it registers its reset hook.
    static int AddFrameHook(FrameStage stage, std::function<void(float)> hook);
    static void RemoveFrameHook(int id);

    // Waits of a fixed-step run for work outside the frame loop. A gate runs before each
    // fixed-step frame starts (never in real time) and blocks until the outside work that
    // the frame's outcome hangs on (a request in flight) is done, bounding its own wait; so
    // a fixed-step run takes the same frames however fast the machine or a server answers.
    // Runtime::Reset removes every gate: a service adds its gate when it makes its state.
    // Returns the gate's id (0 for an empty function).
    static int AddFixedStepGate(std::function<void()> wait);
    static void RemoveFixedStepGate(int id);
};

}  // namespace engine
