// The shared touch layer's event sequences and the farm's wall-clock timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Time.h"
#include "farm/GameInputManager.h"
#include "farm/TimmerManager.h"
#include "tests/farm/FarmClock.h"
#include "tests/support/LogTest.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;

// Records the layer's events as "down 0 (10,20)", "pressed ...", "up ...".
class InputLayerTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        auto& in = GameInputManager::Instance();
        // The three events go into one list, so a test can compare their kinds, order, finger and
        // point in a single step.
        in.OnTouchDown.Add([this](int f, Vector2 p) { Record("down", f, p); });
        in.OnTouchPressed.Add([this](int f, Vector2 p) { Record("pressed", f, p); });
        in.OnTouchUp.Add([this](int f, Vector2 p) { Record("up", f, p); });
    }
    void Record(const char* what, int f, Vector2 p) {
        // The coordinates are cut to whole numbers, so 10.7 would be recorded as 10; the tests use
        // whole points.
        events.push_back(std::string(what) + " " + std::to_string(f) + " (" + std::to_string(int(p.x)) + "," +
                         std::to_string(int(p.y)) + ")");
    }
    // One frame: the engine's input, then the layer's step (as a frame's driver does).
    void Step() {
        // The engine's input has to move on first, because the layer reads it in DoUpdate(). The
        // other way round, the layer would work on the touches of the frame before.
        Frames(1);
        GameInputManager::Instance().DoUpdate();
    }
    std::vector<std::string> events;
};

// Both phases are queued before the first step, yet they are seen in separate frames. The down and
// the up both arrive, with no held frame between them that could raise a pressed.
TEST_F(InputLayerTest, AOneFrameTapRaisesDownThenUpWithoutPressed) {
    engine::Input::QueueTouch(0, TouchPhase::Began, {10, 20});
    engine::Input::QueueTouch(0, TouchPhase::Ended, {10, 20});
    Step();  // began
    Step();  // ended: the finger still shows, as ended
    Step();  // gone
    EXPECT_EQ(events, (std::vector<std::string>{"down 0 (10,20)", "up 0 (10,20)"}));
}

// A windowed farm reads the mouse: the same one down, pressed per later held frame and one up.
TEST_F(InputLayerTest, InAWindowTheMouseRaisesTheSameEventsAsATouch) {
    GameInputManager& in = GameInputManager::Instance();
    in.UseMouseInput();
    engine::Input::QueueMousePosition({30, 40});
    engine::Input::QueueMouseButton(0, true);
    Step();
    engine::Input::QueueMousePosition({35, 50});
    Step();
    // The press direction is the step since the last frame: (35 - 30, 50 - 40) = (5, 10).
    EXPECT_EQ(in.GetInputPressDir(), (Vector2{5, 10}));
    engine::Input::QueueMouseButton(0, false);
    Step();
    // A further step after the release shows that the up is raised once and not repeated while the
    // button stays open.
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"down 0 (30,40)", "pressed 0 (35,50)", "up 0 (35,50)"}));
}

// A touch that is first seen when it has already ended gave no down, so it must not give an up
// either.
TEST_F(InputLayerTest, ATapBetweenTwoFramesRaisesNothing) {
    engine::Touch ended{3, TouchPhase::Ended, {50, 60}, {}};
    // The touch is put straight into the layer, because the engine's queue would show the began
    // phase in a frame of its own, as in the one-frame tap above.
    GameInputManager::Instance().InjectDeviceTouchesForTest({ended});
    GameInputManager::Instance().DoUpdate();
    GameInputManager::Instance().DoUpdate();
    EXPECT_TRUE(events.empty());
}

TEST_F(InputLayerTest, TheUpEventCarriesTheLastPointAndFingerAndAStillTouchHasNoDelta) {
    engine::Input::QueueTouch(4, TouchPhase::Began, {100, 100});
    Step();
    Step();  // held still
    EXPECT_EQ(GameInputManager::Instance().GetInputPressDir().x, 0);
    engine::Input::QueueTouch(4, TouchPhase::Moved, {130, 90});
    Step();
    // The finger moved from x 100 to x 130, so the step is 30; while it was held still, the step
    // was 0.
    EXPECT_EQ(GameInputManager::Instance().GetInputPressDir().x, 30);
    engine::Input::QueueTouch(4, TouchPhase::Ended, {130, 90});
    Step();
    Step();
    // The frame that reports the finger as ended has no active touch: the up comes then.
    EXPECT_EQ(events, (std::vector<std::string>{"down 4 (100,100)", "pressed 4 (100,100)", "pressed 4 (130,90)",
                                                "up 4 (130,90)"}));
}

TEST_F(InputLayerTest, ASecondFingerTakesOverWithoutAnUpAndWithoutAStep) {
    engine::Input::QueueTouch(0, TouchPhase::Began, {10, 10});
    Step();
    engine::Input::QueueTouch(1, TouchPhase::Began, {300, 400});
    Step();
    // Lifting the first finger raises no up, since another finger is still on the screen and
    // carries the touch on.
    engine::Input::QueueTouch(0, TouchPhase::Ended, {10, 10});
    Step();
    Step();  // only finger 1 is left: the point jumps to it
    // The point went from x 10 to x 300, but that is a change of finger and not a movement.
    // Reporting 290 here would throw a dragged view across the screen.
    EXPECT_EQ(GameInputManager::Instance().GetInputPressDir().x, 0);
    EXPECT_EQ(events.back(), "pressed 1 (300,400)");
    // rfind with position 0 tests the start of the string alone, so this finds entries that begin
    // with "up".
    for (const auto& e : events) EXPECT_EQ(e.rfind("up", 0), std::string::npos) << e;
    engine::Input::QueueTouch(1, TouchPhase::Ended, {300, 400});
    Step();
    Step();
    EXPECT_EQ(events.back(), "up 1 (300,400)");
}

TEST_F(InputLayerTest, ADisabledLayerReadsNothingAndRaisesTheUpOnlyOnceEnabledAgain) {
    auto& in = GameInputManager::Instance();
    engine::Input::QueueTouch(0, TouchPhase::Began, {10, 10});
    Step();
    in.SetEnable(false);
    EXPECT_EQ(in.GetPointCount(), 0);
    EXPECT_EQ(in.GetPoint().x, 0);
    // The finger lifts while the layer is off, so the up has to wait.
    engine::Input::QueueTouch(0, TouchPhase::Ended, {10, 10});
    Step();
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"down 0 (10,10)"}));
    in.SetEnable(true);
    // The first update after enabling finds no finger where one was down, and raises the up at the
    // last point it knew, (10, 10).
    in.DoUpdate();
    EXPECT_EQ(events.back(), "up 0 (10,10)");
}

// ---- timers ----------------------------------------------------------------------------

class TimerTest : public engine::testing::LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        // Starts the test clock at 0, so the seconds added in the tests are also the time of day
        // the timers see.
        clock.Set(0);
    }
    // Declared before the timers, so it is built first and destroyed last, and the timers do not
    // outlive the clock they read.
    farmtest::WallClock clock;
    Module::Timer::TimmerManager timers;
};

TEST_F(TimerTest, WaitsOnTheWallClockWhateverTheFramesAndTimeScale) {
    int done = 0;
    timers.CreateOrRestartTimer("seed", 5, false)->AddCompleteListener([&] { ++done; });
    // With scaled time frozen and the clock unmoved, 500 updates must not complete the timer. A
    // timer that counted frames or scaled time would show up here or at the jump below.
    engine::Time::SetTimeScale(0);
    for (int i = 0; i < 500; ++i) timers.DoUpdate();
    EXPECT_EQ(done, 0);
    // Ten seconds are twice the timer's length, yet the listener runs once: time beyond the limit
    // does not count towards a second completion.
    clock.Advance(10);  // the app was away
    timers.DoUpdate();
    EXPECT_EQ(done, 1);
    timers.DoUpdate();
    EXPECT_EQ(done, 1);
}

TEST_F(TimerTest, ARestartDropsTheEarlierListeners) {
    std::vector<std::string> calls;
    timers.CreateOrRestartTimer("Fram", 15, false)->AddCompleteListener([&] { calls.push_back("first"); });
    clock.Advance(10);
    // The restart happens at 10 s. At 20 s just 10 of the 15 have run, although the first run
    // would have ended at 15 s; at 25 s the new run completes and calls the second listener alone.
    timers.CreateOrRestartTimer("Fram", 15, false)->AddCompleteListener([&] { calls.push_back("second"); });
    clock.Advance(10);
    timers.DoUpdate();
    EXPECT_TRUE(calls.empty());  // restarted from zero at 10 s
    clock.Advance(5);
    timers.DoUpdate();
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

TEST_F(TimerTest, TwoCompletionsInOneFrameSplitAcrossTwoFramesInCreationOrder) {
    std::vector<std::string> calls;
    timers.CreateTimer("a", 1, false)->AddCompleteListener([&] { calls.push_back("a"); });
    timers.CreateTimer("b", 1, false)->AddCompleteListener([&] { calls.push_back("b"); });
    // Both timers are overdue at 2 s, but one update completes one of them, the older first.
    // Callers that start several timers at once must allow a frame for each.
    clock.Advance(2);
    timers.DoUpdate();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    timers.DoUpdate();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(timers.ActiveCount(), 0);
}

TEST_F(TimerTest, FinishedTimerObjectsAreReusedAndTheOldIdForgotten) {
    Module::Timer::ITimer* first = timers.CreateTimer("3", 5, false);
    clock.Advance(5);
    timers.DoUpdate();
    Module::Timer::ITimer* next = timers.CreateTimer("7", 5, false);
    // The same address shows that the finished object was taken up again and not replaced. A
    // pointer kept from the first timer would now speak for "7".
    EXPECT_EQ(next, first);
    EXPECT_EQ(timers.GetTimer("3"), nullptr);
    EXPECT_EQ(timers.TimerObjectCount(), 1);
    // An id in use gives null, so a caller that may repeat an id has to check before adding a
    // listener. CreateOrRestartTimer() is the way to start over.
    EXPECT_EQ(timers.CreateTimer("7", 5, false), nullptr);  // running: refused
}

TEST_F(TimerTest, PauseAndContinueKeepOnlyTheTimeRunAndPercentStaysInRange) {
    Module::Timer::ITimer* t = timers.CreateTimer("p", 10, false);
    clock.Advance(4);
    t->Pause();
    // These 100 s fall into the pause and must not count, so the time run stays at 4 and the
    // percentage at 4 / 10 = 0.4.
    clock.Advance(100);
    t->Pause();  // a second pause adds nothing
    EXPECT_FLOAT_EQ(t->CurrentTime(), 4);
    EXPECT_FLOAT_EQ(t->Percent(), 0.4f);
    t->Continue();
    clock.Advance(3);
    t->Continue();  // running: the stretch in progress is kept
    clock.Advance(3);
    timers.DoUpdate();
    EXPECT_TRUE(t->IsComplete());  // 4 + 6 = 10 is reached only with the kept stretch
    t->Pause();
    EXPECT_FLOAT_EQ(t->CurrentTime(), 10);
    EXPECT_FLOAT_EQ(t->Percent(), 1.0f);
    // A timer of length zero reports 0 and not the result of dividing zero by zero.
    EXPECT_FLOAT_EQ(timers.CreateTimer("zero", 0, false)->Percent(), 0.0f);
}

// The listener throws inside DoUpdate(), which catches and logs it, so the frame goes on. The
// listeners after it are skipped for that step, which is why "good" is not called.
TEST_F(TimerTest, AFailingListenerEndsTheStepAndIsLogged) {
    int later = 0;
    timers.CreateTimer("bad", 1, false)->AddUpdataListener([] { throw std::runtime_error("boom"); });
    timers.CreateTimer("good", 1, false)->AddUpdataListener([&] { ++later; });
    timers.DoUpdate();
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(Logged("boom"));
}

}  // namespace
