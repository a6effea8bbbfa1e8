/*
 * Drives coroutine routines frame by frame and checks when they resume, what ends them and what
 * happens when they fail. Starting a routine runs it at once up to its first wait; after that a
 * frame resumes it when its wait is over. Routines started through a behaviour are tied to its
 * object, the others run until they finish or are stopped by handle. The counters and logs that
 * the routines write to belong to the tests and are passed by reference, so they must outlive the
 * routines.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

class Host : public Behaviour {};

using RoutineTest = engine::testing::RuntimeTest;

// Never finishes by itself, so it has to be stopped or lose its owner. The count goes up after a
// wait, not before it, and so equals the number of waits completed.
Routine CountEvery(WaitKind kind, float seconds, int& count) {
    for (;;) {
        if (kind == WaitKind::ScaledSeconds)
            co_await WaitForSeconds(seconds);
        else
            co_await WaitForSecondsRealtime(seconds);
        ++count;
    }
}

Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner start");
    co_await NextFrame();
    log.push_back("inner end");
}

Routine Outer(std::vector<std::string>& log) {
    log.push_back("outer start");
    // Waits for the whole inner routine, its own waits included, before the next line runs.
    co_await Inner(log);
    log.push_back("outer end");
}

}  // namespace

TEST_F(RoutineTest, ScaledWaitsStopAtTimeScaleZeroWhileRealWaitsGoOn) {
    int scaled = 0, real = 0;
    Routines::Start(CountEvery(WaitKind::ScaledSeconds, 0.1f, scaled));
    Routines::Start(CountEvery(WaitKind::RealSeconds, 0.1f, real));
    // A frame is 0.02 s, so ten frames complete two waits of 0.1 s on both clocks.
    Frames(10);  // 0.2 s
    EXPECT_EQ(scaled, 2);
    EXPECT_EQ(real, 2);
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_EQ(scaled, 2);
    EXPECT_EQ(real, 4);
    Time::SetTimeScale(2);
    // The scaled clock runs through 0.24 s and completes two more waits, from 2 to 4; the real one
    // gets 0.12 s and completes one, from 4 to 5.
    Frames(6);  // 0.24 s scaled in 0.12 s real
    EXPECT_EQ(scaled, 4);
    EXPECT_EQ(real, 5);
}

TEST_F(RoutineTest, RoutinesEndWithTheirBehaviourAndStopWhileItsObjectIsInactive) {
    SceneObject* o = SceneObject::Create("Host");
    Host* host = o->AddComponent<Host>();
    int a = 0, b = 0;
    // The wait is as long as a frame, so the count goes up by one a frame and shows exactly how
    // many frames the routine ran.
    RoutineHandle ha = host->StartRoutine(CountEvery(WaitKind::ScaledSeconds, 0.02f, a));
    Frames(3);
    EXPECT_EQ(a, 3);

    host->SetEnabled(false);  // disabling the behaviour does not stop its routines
    Frames(1);
    EXPECT_EQ(a, 4);

    o->SetActive(false);  // deactivating the object does, for good
    // Checked without a frame in between: deactivation stops the routine at once.
    EXPECT_FALSE(Routines::IsRunning(ha));
    o->SetActive(true);
    Frames(2);
    EXPECT_EQ(a, 4);

    engine::LogCapture capture;
    o->SetActive(false);
    // Starting on an inactive object is refused with an empty handle and a log entry, and the body
    // never runs, so b is still 0 when the next routine uses it.
    EXPECT_FALSE(host->StartRoutine(CountEvery(WaitKind::ScaledSeconds, 0.02f, b)));
    EXPECT_TRUE(capture.HasSubstring("inactive"));
    o->SetActive(true);

    RoutineHandle hb = host->StartRoutine(CountEvery(WaitKind::ScaledSeconds, 0.02f, b));
    Frames(1);
    EXPECT_EQ(b, 1);
    Destroy(o);
    Frames(1);  // the routine still runs in the frame of the destroy, then goes with it
    EXPECT_FALSE(Routines::IsRunning(hb));
    Frames(3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(Routines::RunningCount(), 0);
}

TEST_F(RoutineTest, InnerRoutinesRunInPlaceAndStopWithTheOuterOne) {
    std::vector<std::string> log;
    RoutineHandle h = Routines::Start(Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    // One frame finishes both: when the inner routine ends, the outer one goes on within the same
    // frame.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_FALSE(Routines::IsRunning(h));

    log.clear();
    h = Routines::Start(Outer(log));
    // The handle belongs to the outer routine, but the inner one it waits for goes too, so "inner
    // end" never appears.
    Routines::Stop(h);
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
}

TEST_F(RoutineTest, WaitUntilNextFrameAndFailures) {
    bool flag = false;
    int stage = 0;
    // The lambda captures nothing and takes its variables as parameters. A coroutine's parameters
    // live in its frame, whereas captures would live in the lambda object, which is gone once this
    // statement ends and before the routine resumes.
    Routines::Start([](bool& f, int& s) -> Routine {
        co_await WaitUntil([&f] { return f; });
        s = 1;
        co_await NextFrame();
        s = 2;
        throw std::runtime_error("boom");
    }(flag, stage));
    Frames(3);
    EXPECT_EQ(stage, 0);
    flag = true;
    Frames(1);
    EXPECT_EQ(stage, 1);
    engine::LogCapture capture;
    // The exception is caught and logged by the routine system; it does not come out of Frames,
    // and the routine is removed.
    Frames(1);
    EXPECT_EQ(stage, 2);
    EXPECT_TRUE(capture.Has("exception in routine: boom"));
    EXPECT_EQ(Routines::RunningCount(), 0);

    // A routine that stops itself runs on to its next wait, then ends.
    int after = 0;
    RoutineHandle self;
    // The handle is assigned after Start returns, by which time the body has run to its first
    // wait. It is therefore passed by reference and read only after a frame.
    self = Routines::Start([](RoutineHandle& me, int& n) -> Routine {
        co_await NextFrame();
        Routines::Stop(me);
        ++n;
        co_await NextFrame();
        ++n;
    }(self, after));
    Frames(3);
    EXPECT_EQ(after, 1);
}
