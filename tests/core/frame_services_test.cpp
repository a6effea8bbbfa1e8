/*
 * Exercises the services that live alongside the frame loop: singleton components, frame callback
 * hooks, the routine runner and the scheduler. The timed tests register callbacks or routines,
 * advance the engine with Frames(n) at 0.02 s a frame, and compare counters or ordered logs. Those
 * callbacks capture test locals by reference, so the locals must outlive the frames that call
 * them. Two small component types contrast a singleton that is created on demand with one that is
 * merely looked up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FrameCallbackHooks.h"
#include "core/RoutineRunner.h"
#include "core/Scheduler.h"
#include "core/SingletonComponent.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "tests/support/RuntimeTest.h"

using namespace KStore;
using engine::Routine;

namespace {

class AudioThing : public SingletonComponent<AudioThing> {};
class SceneThing : public SingletonSceneComponent<SceneThing> {};
// Registration lets a scene file create the component from its type string; the Menu scene written
// below names "SceneThing" that way.
ENGINE_REGISTER_COMPONENT(SceneThing);

// Persistence is read from the name of the scene that holds the object, so the check follows the
// object when it is moved there.
bool KeptAcrossLoads(engine::Component* c) { return c->sceneObject()->scene().name() == "DontDestroyOnLoad"; }

class FrameServicesTest : public engine::testing::RuntimeTest {};

}  // namespace

// AddComponent alone leaves an object in its ordinary scene. The first Instance() call picks an
// existing component and moves its object to the persistent scene, which is why the same check on
// first flips from false to true.
TEST_F(FrameServicesTest, SingletonComponentFindsOrCreatesAndKeepsIt) {
    auto* first = engine::SceneObject::Create("A")->AddComponent<AudioThing>();
    auto* second = engine::SceneObject::Create("B")->AddComponent<AudioThing>();
    EXPECT_FALSE(KeptAcrossLoads(first));
    EXPECT_EQ(AudioThing::Instance(), first);
    EXPECT_TRUE(KeptAcrossLoads(first));
    EXPECT_FALSE(KeptAcrossLoads(second));  // the other one is left alone
    EXPECT_EQ(AudioThing::Instance(), first);

    // With both candidates gone, Instance() has nothing to find and must build an object, which it
    // names after the class.
    engine::DestroyImmediate(first->sceneObject());
    engine::DestroyImmediate(second->sceneObject());
    AudioThing* made = AudioThing::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->sceneObject()->name(), "AudioThing");
    EXPECT_TRUE(KeptAcrossLoads(made));
}

TEST_F(FrameServicesTest, SceneComponentIsFoundOrNone) {
    EXPECT_EQ(SceneThing::Instance(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<SceneThing>(), nullptr);  // nothing was created
    auto* thing = engine::SceneObject::Create("S")->AddComponent<SceneThing>();
    EXPECT_EQ(SceneThing::Instance(), thing);
    EXPECT_FALSE(KeptAcrossLoads(thing));
    engine::DestroyImmediate(thing->sceneObject());
    EXPECT_EQ(SceneThing::Instance(), nullptr);
}

TEST_F(FrameServicesTest, SceneChangesKeepPersistentSingletonsAndDropSceneOnes) {
    auto dir = engine::Paths::PersistentDataDir() / "scene-package";
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before LoadScene reads it.
    std::ofstream(dir / "scenes/Menu.scene") << R"({"objects": [{"name": "Root", "components": [{"type": "SceneThing"}]}]})";
    std::ofstream(dir / "scenes/Game.scene") << R"({"objects": [{"name": "Other"}]})";
    engine::Paths::SetPackageDir(dir);
    int updates = 0;
    // Subscribing before the first load puts the hooks object through both scene changes. A lost
    // object would leave updates below 2.
    FrameCallbackHooks::UpdateEvent().Add([&] { ++updates; });

    engine::SceneManager::LoadScene("Menu");
    ASSERT_NE(SceneThing::Instance(), nullptr);
    // The address is kept so that the later comparison proves the same object survived, not that a
    // new one was made.
    AudioThing* audio = AudioThing::Instance();
    engine::SceneManager::LoadScene("Game");
    Frames(1);
    EXPECT_EQ(SceneThing::Instance(), nullptr);
    EXPECT_EQ(AudioThing::Instance(), audio);
    engine::SceneManager::LoadScene("Menu");
    EXPECT_NE(SceneThing::Instance(), nullptr);
    Frames(1);
    EXPECT_EQ(updates, 2);  // the hooks object survived both loads
    // The package directory is a process-wide override; left in place it would send later asset
    // lookups to this temporary folder.
    engine::Paths::ResetOverrides();
}

// Subscribing creates the hooks object but calls nothing by itself. Two frames then give two
// update and late pairs, in that order, while pause and quit are reported as soon as the
// application changes state, with no further frame.
TEST_F(FrameServicesTest, HooksAreCreatedByTheFirstSubscriptionAndCalledEachFrame) {
    EXPECT_EQ(engine::SceneObject::Find("FrameCallbackHooks"), nullptr);
    std::vector<std::string> calls;
    FrameCallbackHooks::UpdateEvent().Add([&] { calls.push_back("update"); });
    FrameCallbackHooks::LateUpdateEvent().Add([&] { calls.push_back("late"); });
    FrameCallbackHooks::ApplicationPauseEvent().Add([&](bool p) { calls.push_back(p ? "pause" : "resume"); });
    FrameCallbackHooks::ApplicationQuitEvent().Add([&] { calls.push_back("quit"); });
    int fixed = 0;
    FrameCallbackHooks::FixedUpdateEvent().Add([&] { ++fixed; });
    EXPECT_NE(engine::SceneObject::Find("FrameCallbackHooks"), nullptr);
    EXPECT_TRUE(calls.empty());
    Frames(2);
    engine::Application::SetPause(true);
    engine::Application::Quit();
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "late", "update", "late", "pause", "quit"}));
    EXPECT_EQ(fixed, 2);  // one physics step per 0.02 s frame
}

namespace {

// The log is taken by reference and used again after a suspension, so the vector has to live until
// the routine has finished or been dropped.
Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner 1");
    co_await engine::NextFrame{};
    log.push_back("inner 2");
}

Routine Outer(std::vector<std::string>& log) {
    log.push_back("outer 1");
    co_await Inner(log);
    log.push_back("outer 2");
    co_await engine::WaitForSeconds{1};
    log.push_back("never");
}

}  // namespace

// Wait drives the routine to its end inside the call, with no frames run. NextFrame is stepped
// over at once, so "inner 2" follows "inner 1", but WaitForSeconds ends the drive and the line
// after it is not reached.
TEST_F(FrameServicesTest, WaitRunsInnerRoutinesAndStopsAtATimedWait) {
    std::vector<std::string> log;
    RoutineRunner::Wait(Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer 1", "inner 1", "inner 2", "outer 2"}));
    EXPECT_EQ(engine::SceneObject::Find("RoutineRunner"), nullptr);  // no engine involved
}

// Zero and negative delays both mean the next frame, never the current call, and keep their order
// of registration.
TEST_F(FrameServicesTest, SetTimeoutNextFrameOrAfterRealTime) {
    std::vector<std::string> calls;
    RoutineRunner::SetTimeout([&] { calls.push_back("zero"); }, 0);
    RoutineRunner::SetTimeout([&] { calls.push_back("negative"); }, -1);
    EXPECT_TRUE(calls.empty());
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"zero", "negative"}));

    // Scaled time stands still from here, so the two-second timeout can complete on real time
    // alone. It is still waiting at 99 frames and has fired by 101 frames, which is 2.02 s.
    engine::Time::SetTimeScale(0);
    RoutineRunner::SetTimeout([&] { calls.push_back("two seconds"); }, 2);
    Frames(99);  // 1.98 s of real time
    EXPECT_EQ(calls.size(), 2u);
    Frames(2);
    EXPECT_EQ(calls.back(), "two seconds");
}

TEST_F(FrameServicesTest, RunAndStopOnThePersistentRunner) {
    int steps = 0;
    // The coroutine reads steps through the lambda object's captures, and these are not copied
    // into the coroutine frame. The lambda therefore has to be a named local that outlives the
    // running routine.
    auto loop = [&]() -> Routine {
        for (;;) {
            ++steps;
            co_await engine::NextFrame{};
        }
    };
    auto handle = RoutineRunner::Run(loop());
    ASSERT_TRUE(handle);
    EXPECT_TRUE(KeptAcrossLoads(RoutineRunner::Instance()));
    Frames(2);
    RoutineRunner::Stop(handle);
    Frames(2);
    // Run executes the body up to its first suspension, giving 1, and two frames add 2. The two
    // frames after Stop add nothing.
    EXPECT_EQ(steps, 3);
    // An empty handle is accepted and stops nothing.
    RoutineRunner::Stop({});

    engine::Application::Quit();  // no longer playing: nothing starts
    EXPECT_FALSE(RoutineRunner::Run(loop()));
    EXPECT_EQ(steps, 3);
}

TEST_F(FrameServicesTest, SchedulerHandlesAndStrictInterval) {
    auto* s = Scheduler::Instance();
    std::vector<float> args;
    std::vector<int> frames;
    auto every = s->registerSchedule(
        [&](float a) {
            // The argument is the registered interval, 0.05, and not the time that really passed,
            // which was 0.06.
            args.push_back(a);
            frames.push_back(engine::Time::frameCount());
        },
        0.05f);
    EXPECT_EQ(every, 1u);
    // A null callback still takes a handle. Neither of these entries falls due, since at most 19
    // unpaused frames, 0.38 s, pass before time is stopped.
    EXPECT_EQ(s->registerSchedule(nullptr, 1), 2u);
    s->removeSchedule(2);
    EXPECT_EQ(s->registerSchedule(nullptr, 1), 3u);  // a removed handle is not given out again

    Frames(3);  // 0.02, 0.04, 0.06 > 0.05
    EXPECT_EQ(args, (std::vector<float>{0.05f}));
    Frames(2);  // 0.01 kept, then 0.03, 0.05: not strictly greater
    EXPECT_EQ(args.size(), 1u);
    // 0.07 exceeds 0.05, so it fires and carries 0.02 into the pauses below.
    Frames(1);
    EXPECT_EQ(args.size(), 2u);

    s->pauseHandle(every);
    Frames(5);
    EXPECT_EQ(args.size(), 2u);
    s->resumeHandle(every);
    s->pause();
    Frames(5);
    EXPECT_EQ(args.size(), 2u);
    s->resume();
    // Time spent paused by handle or as a whole is not counted. The carried 0.02 grows to 0.04 and
    // 0.06, firing once, and the third frame leaves 0.03.
    Frames(3);
    EXPECT_EQ(args.size(), 3u);
    engine::Time::SetTimeScale(0);
    Frames(5);
    EXPECT_EQ(args.size(), 3u);
}

TEST_F(FrameServicesTest, SchedulerChangesDuringAPass) {
    auto* s = Scheduler::Instance();
    std::vector<std::string> calls;
    std::uint32_t self = 0;
    // The callback needs its own handle, which is known once registerSchedule returns. Capturing
    // self by reference works because the callback first runs in a later frame.
    self = s->registerSchedule(
        [&](float) {
            calls.push_back("self");
            s->removeSchedule(self);
            s->registerSchedule([&](float) { calls.push_back("joined"); }, 0);
        },
        0);
    int once = 0;
    // Due when 0.04 exceeds 0.03, on the second frame, and then gone: three more frames leave the
    // count at 1.
    s->delayCallOnce([&](float) { ++once; }, 0.03f);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));  // the new one waits for the next pass
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "joined"}));
    EXPECT_EQ(once, 1);
    Frames(3);
    EXPECT_EQ(once, 1);

    EXPECT_EQ(calls.size(), 5u);  // "joined" runs every frame
    // Clear is deferred: it marks the scheduler and the next pass does the emptying. An entry
    // registered between the two is lost, so a caller who wants to start afresh must let a pass go
    // by first.
    s->Clear();
    s->registerSchedule([&](float) { calls.push_back("after clear"); }, 0);
    Frames(2);  // the clear at the next pass drops both, the later one included
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(FrameServicesTest, SchedulerFailingCallbackEndsOnlyThatPass) {
    engine::LogCapture log;
    auto* s = Scheduler::Instance();
    int later = 0;
    // The exception is caught by the scheduler and logged with the name given here. The entries
    // behind it miss that pass, so later stays 0, and they run again on the next frame.
    s->registerSchedule([](float) { throw std::runtime_error("boom"); }, 0, 1, "bad");
    s->registerSchedule([&](float) { ++later; }, 0);
    Frames(1);
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(log.Has("Scheduler callback failed (bad): boom"));
    Frames(1);
    EXPECT_EQ(later, 1);
}
