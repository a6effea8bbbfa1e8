/*
 * Runs the engine frame by frame and compares the exact sequence of callbacks, hooks and coroutine
 * steps with an expected list. Probes, frame hooks and routines append to one shared log, so their
 * relative order shows in a single vector, and TakeLog empties it between checks. Actions hung on
 * a probe let a test create, destroy, throw or quit from inside a running callback. Other tests
 * leave the log aside and read the state of transforms, clocks, object queries and weak references
 * directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

// Shared by probes, hooks and routines. Being global, it can be written from lambdas without
// captures, and it must be cleared before each test, since it outlives the fixture.
std::vector<std::string> g_log;

// Records each callback as "<object name>:<callback>" and runs an optional action.
class Probe : public Behaviour {
public:
    // An unset std::function tests false and is skipped; calling it empty would throw
    // std::bad_function_call. Each action runs after its callback has been noted, so whatever it
    // causes appears later in the log. The probe is passed in so that an action needs no capture
    // to reach it.
    std::function<void(Probe&)> onUpdate, onLateUpdate, onDestroy, onStart;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        Note("LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus:1" : "Focus:0"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause:1" : "Pause:0"); }
    void OnApplicationQuit() override { Note("Quit"); }

    void Note(const std::string& what) { g_log.push_back(name() + ":" + what); }
};

class EarlyProbe : public Probe {
public:
    // Lower than the order a plain Probe inherits, so this one runs ahead of it within a phase.
    int ExecutionOrder() const override { return -100; }
};

// On an active object, Awake and OnEnable have run by the time this returns. Actions set on the
// returned probe therefore take effect from Start onwards.
Probe* MakeProbe(const std::string& name, Transform* parent = nullptr) {
    return SceneObject::Create(name, parent)->AddComponent<Probe>();
}

class ObjectTest : public engine::testing::RuntimeTest {
protected:
    // The log is cleared after the base set-up, so callbacks fired during that set-up cannot show
    // up in a test's first TakeLog.
    void SetUp() override {
        RuntimeTest::SetUp();
        g_log.clear();
    }
    // Copies and then clears, so that each expectation covers just the callbacks since the
    // previous call.
    std::vector<std::string> TakeLog() {
        auto out = g_log;
        g_log.clear();
        return out;
    }
};

using Log_ = std::vector<std::string>;

}  // namespace

TEST_F(ObjectTest, LifecycleOrderOverFramesWithObjectsMadeAndDestroyedInCallbacks) {
    Probe* a = MakeProbe("A");
    Ref<Probe> refA(a);
    // Empty until A's Update fills it in frame 2. The lambdas capture it by reference, so it has
    // to outlive the frames that run them.
    Ref<Probe> refB;
    bool aAliveInLateUpdate = false;
    EXPECT_EQ(TakeLog(), (Log_{"A:Awake", "A:OnEnable"}));

    Frames(1);
    EXPECT_EQ(TakeLog(), (Log_{"A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));

    // Frame 2: A makes B during its Update; B wakes at once but starts next frame.
    a->onUpdate = [&](Probe&) { refB = MakeProbe("B"); };
    Frames(1);
    EXPECT_EQ(TakeLog(), (Log_{"A:FixedUpdate", "A:Update", "B:Awake", "B:OnEnable", "A:LateUpdate"}));

    // Frame 3: A destroys itself in Update; it lives until the end of the frame.
    a->onUpdate = [&](Probe& self) { Destroy(self.sceneObject()); };
    // B's LateUpdate runs after A has asked for its own destruction in the same frame, so reading
    // refA here shows whether the object is still alive between the request and the end of the
    // frame.
    refB->onLateUpdate = [&](Probe&) { aAliveInLateUpdate = static_cast<bool>(refA); };
    Frames(1);
    // B:Start comes before A:FixedUpdate: pending Starts run ahead of the fixed step. A:LateUpdate
    // still appears although A was destroyed in Update, and OnDisable precedes OnDestroy at the
    // end.
    EXPECT_EQ(TakeLog(), (Log_{"B:Start", "A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update", "A:LateUpdate",
                               "B:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
    EXPECT_TRUE(aAliveInLateUpdate);
    // The reference empties by itself once the object is gone; the bool test, the comparison with
    // nullptr and get() must all agree.
    EXPECT_FALSE(refA);
    EXPECT_TRUE(refA == nullptr);
    EXPECT_EQ(refA.get(), nullptr);

    // Frame 4: B is destroyed; its OnDestroy makes C, which starts on frame 5.
    refB->onLateUpdate = nullptr;
    refB->onUpdate = [](Probe& self) { Destroy(self.sceneObject()); };
    // C is created while end-of-frame destruction is under way. It wakes within that same frame,
    // as the log below shows, but gets no Start until the next.
    refB->onDestroy = [](Probe&) { MakeProbe("C"); };
    Frames(1);
    EXPECT_EQ(TakeLog(), (Log_{"B:FixedUpdate", "B:Update", "B:LateUpdate", "B:OnDisable", "B:OnDestroy", "C:Awake",
                               "C:OnEnable"}));
    EXPECT_FALSE(refB);
    Frames(1);
    EXPECT_EQ(TakeLog(), (Log_{"C:Start", "C:FixedUpdate", "C:Update", "C:LateUpdate"}));
}

TEST_F(ObjectTest, FramePhasesRunInOrderWithHooksAndRoutines) {
    Probe* p = MakeProbe("P");
    TakeLog();
    Application::AddFrameHook(FrameStage::PhysicsStep, [](float dt) {
        // Frames are 0.02 s long by default here, as long as one physics step, so the hook fires
        // once per frame.
        EXPECT_FLOAT_EQ(dt, 0.02f);
        g_log.push_back("physics");
    });
    Application::AddFrameHook(FrameStage::PhysicsCallbacks, [](float) { g_log.push_back("contacts"); });
    Application::AddFrameHook(FrameStage::Tweens, [](float) { g_log.push_back("tweens"); });
    Application::AddFrameHook(FrameStage::Render, [](float) { g_log.push_back("render"); });
    p->onStart = [](Probe& self) {
        // The lambda is a coroutine called on the spot, and its closure dies at the end of the
        // statement. It must capture nothing, because captures live in the closure and would
        // dangle after the first co_await.
        self.StartRoutine([]() -> Routine {
            co_await NextFrame();
            g_log.push_back("routine");
            co_await WaitForEndOfFrame();
            g_log.push_back("end of frame");
        }());
        // Destroys the component, not its object, and does so at the end of the frame. That is why
        // P still gets FixedUpdate, Update and LateUpdate below, while its routine, waiting for
        // the next frame, never resumes.
        Destroy(&self);
    };
    Frames(1);
    EXPECT_EQ(TakeLog(), (Log_{"P:Start", "P:FixedUpdate", "physics", "contacts", "P:Update", "tweens",
                               "P:LateUpdate", "render", "P:OnDisable", "P:OnDestroy"}));
    // A routine of a destroyed behaviour is gone; one on the runner goes on.
    Routines::Start([]() -> Routine {
        co_await NextFrame();
        g_log.push_back("routine");
        co_await WaitForEndOfFrame();
        g_log.push_back("end of frame");
    }());
    Frames(1);
    // A NextFrame wait resumes between Update and the tweens, and WaitForEndOfFrame after
    // rendering. Nothing from P appears, since its probe went in the previous frame.
    EXPECT_EQ(TakeLog(), (Log_{"physics", "contacts", "routine", "tweens", "render", "end of frame"}));
}

TEST_F(ObjectTest, ExecutionOrderRunsLowerOrdersFirst) {
    MakeProbe("Plain");
    // Created second on purpose: by creation order Plain would come first, so the expected log can
    // only come from ExecutionOrder.
    SceneObject::Create("Early")->AddComponent<EarlyProbe>();
    Frames(1);
    // Drops the wake-up and Start entries, leaving one steady frame to compare.
    TakeLog();
    Frames(1);
    // The order applies inside each phase: both FixedUpdates finish before the first Update
    // begins.
    EXPECT_EQ(TakeLog(), (Log_{"Early:FixedUpdate", "Plain:FixedUpdate", "Early:Update", "Plain:Update",
                               "Early:LateUpdate", "Plain:LateUpdate"}));
}

TEST_F(ObjectTest, ActivationWakesEnablesAndDisablesThroughTheHierarchy) {
    SceneObject* parent = SceneObject::Create("Parent");
    parent->SetActive(false);
    // The child's probe is added before the parent's, yet the parent must wake first below:
    // activation walks the hierarchy from the top, not in the order of adding.
    MakeProbe("Child", parent->transform());
    parent->AddComponent<Probe>();
    EXPECT_TRUE(TakeLog().empty());  // nothing wakes under an inactive parent
    SceneObject* child = parent->transform()->GetChild(0)->sceneObject();
    // activeSelf is the object's own flag and stays true; activeInHierarchy also needs every
    // ancestor to be active.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(TakeLog(), (Log_{"Parent:Awake", "Parent:OnEnable", "Child:Awake", "Child:OnEnable"}));

    // Disabled before its first frame, so the child misses Start as well as the updates; Start
    // stays owed until it runs enabled.
    child->GetComponent<Probe>()->SetEnabled(false);
    EXPECT_EQ(TakeLog(), (Log_{"Child:OnDisable"}));
    Frames(1);
    EXPECT_EQ(TakeLog(), (Log_{"Parent:Start", "Parent:FixedUpdate", "Parent:Update", "Parent:LateUpdate"}));

    parent->SetActive(false);
    // The child's probe is already disabled, so it gets no second OnDisable.
    EXPECT_EQ(TakeLog(), (Log_{"Parent:OnDisable"}));
    child->GetComponent<Probe>()->SetEnabled(true);  // inactive object: no callback yet
    EXPECT_TRUE(TakeLog().empty());
    parent->SetActive(true);
    // Awake is not repeated: it runs once in a lifetime, while OnEnable follows each activation.
    EXPECT_EQ(TakeLog(), (Log_{"Parent:OnEnable", "Child:OnEnable"}));

    // Destroying a never-woken behaviour calls nothing.
    SceneObject* sleeper = SceneObject::Create("Sleeper");
    sleeper->SetActive(false);
    sleeper->AddComponent<Probe>();
    // Acts at once instead of at the end of a frame, so the log can be checked without running
    // one.
    DestroyImmediate(sleeper);
    EXPECT_TRUE(TakeLog().empty());

    // A component destroyed alone leaves its object.
    Ref<SceneObject> keep(child);
    Destroy(child->GetComponent<Probe>());
    Frames(1);
    // Only the last entry is compared, because the same frame also gives the child its overdue
    // Start and its updates before the destruction.
    EXPECT_EQ(TakeLog().back(), "Child:OnDestroy");
    EXPECT_TRUE(keep);
    EXPECT_EQ(child->GetComponent<Probe>(), nullptr);
}

TEST_F(ObjectTest, DestroyWithDelayWaitsForScaledTime) {
    SceneObject* o = SceneObject::Create("Timed");
    Ref<SceneObject> ref(o);
    // At 0.02 s a frame, 0.1 s is five frames: four bring the clock to 0.08 s and the object
    // lives, ten more at scale zero add nothing, and the fifth scaled frame reaches the limit.
    Destroy(o, 0.1f);
    Frames(4);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectTest, ComponentQueriesAndFind) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* panel = SceneObject::Create("Panel", root->transform());
    SceneObject* button = SceneObject::Create("Button", panel->transform());
    Probe* deep = button->AddComponent<Probe>();
    panel->SetActive(false);

    // Panel is inactive, and Button with it, so the default search skips the probe; passing true
    // includes inactive objects.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), deep);
    // The search begins at the object itself. Button and Panel are passed over as inactive, which
    // leaves Root; with true, Button's own transform is the first match.
    EXPECT_EQ(button->GetComponentInParent<Transform>(), root->transform());
    EXPECT_EQ(button->GetComponentInParent<Transform>(true), button->transform());
    // One call adds the probe and the other finds it. The checks below rely on Root now having
    // exactly one.
    EXPECT_EQ(root->GetOrAddComponent<Probe>(), root->GetOrAddComponent<Probe>());
    // A query by base class matches derived components, and the transform is not counted as a
    // Behaviour.
    EXPECT_EQ(root->GetComponents<Behaviour>().size(), 1u);
    EXPECT_EQ(FindObjectOfType<Probe>(), root->GetComponent<Probe>());
    EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);

    // Unlike the search by name below, a path looked up from a transform also finds inactive
    // children.
    EXPECT_EQ(root->transform()->Find("Panel/Button"), button->transform());
    EXPECT_EQ(root->transform()->Find("Panel/Nothing"), nullptr);
    EXPECT_EQ(SceneObject::Find("Button"), nullptr);  // inactive objects are not found by name
    panel->SetActive(true);
    EXPECT_EQ(SceneObject::Find("Button"), button);
    EXPECT_EQ(SceneObject::Find("Panel/Button"), button);
    // A leading slash ties the path to a scene root. "Panel/Button" may start at any depth, but
    // "/Panel/Button" finds nothing because Panel is not a root.
    EXPECT_EQ(SceneObject::Find("/Root/Panel/Button"), button);
    EXPECT_EQ(SceneObject::Find("/Panel/Button"), nullptr);

    engine::LogCapture capture;
    // Layers run from 0 to 31, one bit each in a 32-bit mask. The refused value leaves the layer
    // unchanged and logs the single error counted below.
    root->SetLayer(32);
    EXPECT_EQ(root->layer(), 0);
    root->SetLayer(31);
    EXPECT_EQ(root->layer(), 31);
    EXPECT_EQ(capture.Lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(root->CompareTag("Untagged"));
    EXPECT_NE(root->GetInstanceID(), panel->GetInstanceID());
    DestroyImmediate(root->transform());  // refused
    EXPECT_TRUE(capture.HasSubstring("cannot be destroyed"));
}

TEST_F(ObjectTest, TransformPosesAndReparenting) {
    Transform* parent = SceneObject::Create("Parent")->transform();
    Transform* child = SceneObject::Create("Child")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    // Relative to the parent this is 5 along world Z. A yaw of 90 degrees turns local +X to world
    // -Z, and scale 2 halves lengths, so the local position becomes (-2.5, 0, 0).
    child->SetPosition({10, 0, 5});

    child->SetParent(parent);  // keeps the world pose
    EXPECT_TRUE(child->position() == Vector3(10, 0, 5));
    EXPECT_TRUE(child->localPosition() == Vector3(-2.5f, 0, 0));
    // World scale stays 1 under a parent of scale 2, so the child's local scale has become 0.5.
    EXPECT_TRUE(child->lossyScale() == Vector3(1, 1, 1));
    EXPECT_TRUE(child->forward() == Vector3::forward());

    child->SetParent(nullptr, false);  // keeps the local pose
    EXPECT_TRUE(child->position() == Vector3(-2.5f, 0, 0));
    child->SetParent(parent, false);
    // Going back under the parent with the same local pose must give the starting world position
    // again.
    EXPECT_TRUE(child->position() == Vector3(10, 0, 5));
    EXPECT_TRUE(child->TransformPoint({0, 0, 0}) == child->position());
    EXPECT_TRUE(child->InverseTransformPoint(child->position()) == Vector3::zero());

    engine::LogCapture capture;
    // The child is under the parent again since the call above, so this would close a loop; parent
    // must remain a root.
    parent->SetParent(child);  // a cycle is refused
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(capture.Lines(LogLevel::Error).size(), 1u);

    Transform* b = SceneObject::Create("B", parent)->transform();
    Transform* c = SceneObject::Create("C", parent)->transform();
    // The existing child holds index 0, so B is 1 and C is 2.
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    c->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), c);
    // The order is now C, Child, B.
    EXPECT_EQ(parent->GetChild(2), b);
    c->SetAsLastSibling();
    EXPECT_EQ(parent->GetChild(2), c);
    // An index past the end is clamped to the last place: Child, B, C becomes Child, C, B.
    b->SetSiblingIndex(99);
    EXPECT_EQ(b->GetSiblingIndex(), 2);
    EXPECT_EQ(c->root(), parent);
}

// World matrices are kept between reads: each change of the object, of any ancestor or of
// the parent itself must show in the next read, as a fresh build of the chain gives it.
TEST_F(ObjectTest, KeptWorldMatricesFollowEveryChangeUpTheHierarchy) {
    Transform* root = SceneObject::Create("Root")->transform();
    Transform* mid = SceneObject::Create("Mid", root)->transform();
    Transform* leaf = SceneObject::Create("Leaf", mid)->transform();
    Transform* other = SceneObject::Create("Other")->transform();
    other->SetPosition({0, 50, 0});
    leaf->SetLocalPosition({1, 0, 0});
    // Builds the matrix from local values alone, so it cannot share a stale result with the kept
    // one. Ancestors are inserted at the front, giving root * ... * leaf, and a point passes
    // through the leaf's pose first.
    auto fresh = [](const Transform* t) {
        Matrix4x4 m = Matrix4x4::identity();
        std::vector<const Transform*> chain;
        for (const Transform* a = t; a; a = a->parent()) chain.insert(chain.begin(), a);
        for (const Transform* a : chain) m = m * Matrix4x4::TRS(a->localPosition(), a->localRotation(), a->localScale());
        return m;
    };
    auto expectCurrent = [&](const char* step) {
        // A point away from the origin is used, because the origin would not show an error in the
        // leaf's rotation or scale.
        Vector3 built = fresh(leaf).MultiplyPoint3x4({0, 0, 1});
        Vector3 kept = leaf->TransformPoint({0, 0, 1});
        EXPECT_NEAR((kept - built).magnitude(), 0.0f, 1e-4f) << step;
        // Goes back through the inverse, so a stale inverse shows up even when the forward matrix
        // is current.
        Vector3 back = leaf->InverseTransformPoint(kept);
        EXPECT_NEAR((back - Vector3(0, 0, 1)).magnitude(), 0.0f, 1e-4f) << step;
    };
    // This read must come before any change: it fills the kept matrices that later steps have to
    // invalidate. Each later check does the same for the step after it.
    expectCurrent("first read");
    root->SetPosition({5, 0, 0});
    expectCurrent("root moved");
    mid->SetLocalEulerAngles({0, 90, 0});
    expectCurrent("middle turned");
    // With the yaw of 90 degrees, the probed point goes from (6, 0, -1) to (7, 0, -2): the scale
    // works on the offset from the root, not on the root's own position.
    root->SetLocalScale({2, 2, 2});
    expectCurrent("root scaled");
    mid->SetParent(other, false);
    expectCurrent("middle under another parent");
    // Changes something two levels above the leaf while leaf and mid stay untouched, so the change
    // has to travel down the chain. The point moves from (1, 50, -1) to (7, 100, -2).
    other->SetParent(root, false);
    expectCurrent("the new parent moved under the old root");
    leaf->SetLocalPosition({0, 0, 3});
    expectCurrent("leaf moved");
}

TEST_F(ObjectTest, ApplicationEventsReachActiveBehavioursAndQuitEndsTheLoop) {
    MakeProbe("On");
    SceneObject* off = SceneObject::Create("Off");
    off->AddComponent<Probe>();
    // The probe has already woken here, so its silence below is due to the object being inactive
    // and not to a missing Awake.
    off->SetActive(false);
    TakeLog();
    Application::SetFocus(false);
    Application::SetPause(true);
    EXPECT_EQ(TakeLog(), (Log_{"On:Focus:0", "On:Pause:1"}));
    EXPECT_FALSE(Application::isFocused());

    // Quit inside a frame is carried out at its end; no further frames run.
    SceneObject::Find("On")->GetComponent<Probe>()->onUpdate = [](Probe&) { Application::Quit(); };
    // The pause set above is still on, yet the coming frame runs Update, or Quit would never be
    // called.
    int before = Time::frameCount();
    Application::RunFrames(5);
    EXPECT_EQ(Time::frameCount(), before + 1);
    EXPECT_EQ(TakeLog().back(), "On:Quit");
    EXPECT_FALSE(Application::isPlaying());
}

TEST_F(ObjectTest, ClocksOnTheFixedStep) {
    Frames(50);
    EXPECT_EQ(Time::frameCount(), 50);
    // 50 frames of 0.02 s. The real-time clock below follows the same simulated step, so the
    // result does not depend on the machine's speed.
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-5);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);

    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);
    // Unscaled time goes on at scale zero: 1.0 + 10 * 0.02 = 1.2.
    EXPECT_NEAR(Time::unscaledTime(), 1.2, 1e-5);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);

    // A long frame is capped for scaled time (and so for the number of fixed steps).
    // Values that would stall or run away the fixed-step loop are refused.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The scale is 0 at this point, so a refused value is one that leaves it at 0.
    for (float bad : {-1.0f, inf, nan, 101.0f}) Time::SetTimeScale(bad);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Zero is refused here although it is a valid time scale: a fixed step of zero would never use
    // up the time owed.
    for (float bad : {0.0f, -1.0f, inf, nan}) {
        Time::SetFixedDeltaTime(bad);
        Time::SetMaximumDeltaTime(bad);
    }
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 3.0f);
    Time::SetTimeScale(1);
    int steps = 0;
    Application::AddFrameHook(FrameStage::PhysicsStep, [&](float) { ++steps; });
    Application::UseFixedStep(1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    // The frame lasts 1 s but counts as 1/3 s of scaled time; 0.3333 / 0.02 is 16.67, so 16 whole
    // steps run.
    EXPECT_EQ(steps, 16);

    engine::Runtime::Reset();
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_FLOAT_EQ(Application::fixedStep(), 0.02f);
}

TEST_F(ObjectTest, ResetDestroysEveryObjectWithItsCallbacks) {
    Probe* p = MakeProbe("Kept");
    // Protects the object when scenes change, but not from a reset, which must still destroy it
    // and run its callbacks.
    DontDestroyOnLoad(p);
    Ref<Probe> ref(p);
    TakeLog();
    engine::Runtime::Reset();
    EXPECT_EQ(TakeLog(), (Log_{"Kept:OnDisable", "Kept:OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(SceneObject::Find("Kept"), nullptr);
}

TEST_F(ObjectTest, ExceptionsFromCallbacksAndHooksAreLoggedAndTheLoopGoesOn) {
    Probe* p = MakeProbe("Thrower");
    p->onUpdate = [](Probe&) { throw std::runtime_error("bad update"); };
    Application::AddFrameHook(FrameStage::Render, [](float) { throw std::runtime_error("bad render"); });
    engine::LogCapture capture;
    Frames(2);
    // One message for each of the two frames: a throwing behaviour stays enabled and a throwing
    // hook stays registered.
    EXPECT_EQ(capture.Count("exception in Update of 'Thrower': bad update"), 2u);
    EXPECT_EQ(capture.Count("exception in a frame hook: bad render"), 2u);
    EXPECT_EQ(Time::frameCount(), 2);
    // The in-frame flag must be cleared even when callbacks throw, or later calls would believe a
    // frame is still running.
    EXPECT_FALSE(Application::inFrame());
}

TEST_F(ObjectTest, PlainPointersToObjectsDestroyedInAFrameStayReadableUntilItEnds) {
    Probe* killer = MakeProbe("Killer");
    SceneObject* victim = SceneObject::Create("Victim");
    SceneObject::Create("Child", victim->transform());
    bool empty = false;
    killer->onUpdate = [&](Probe&) {
        DestroyImmediate(victim);
        empty = !Ref<SceneObject>(victim);  // reads the dead object, not freed memory
        // These calls on the dead transform must not put it back among the scene roots; the root
        // count of 1 below, Killer alone, shows that they did not.
        victim->transform()->SetParent(nullptr);
        victim->transform()->SetAsFirstSibling();
        killer->onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_TRUE(empty);
    EXPECT_EQ(SceneObject::Find("Victim"), nullptr);
    EXPECT_EQ(SceneObject::Find("Killer"), killer->sceneObject());
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1);
}

// In real time a paused application (a hidden or minimised window) runs frames without
// game time; back from the pause the clocks move on from where they stood.
TEST_F(ObjectTest, PausedFramesInRealTimeAdvanceNoGameTime) {
    Application::UseRealTime();
    Application::RunFrames(2);
    const float before = Time::time(), unscaledBefore = Time::unscaledTime();
    Application::SetPause(true);
    Application::RunFrames(5);
    // Compared exactly, because a paused frame must add zero and not merely a little.
    EXPECT_EQ(Time::time(), before);
    EXPECT_EQ(Time::unscaledTime(), unscaledBefore);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    Application::SetPause(false);
    Application::RunFrames(1);
    // A real frame can be too short to move a float clock, so equality is allowed. The upper bound
    // shows that the pause is not paid back as one large jump.
    EXPECT_GE(Time::time(), before);
    EXPECT_LT(Time::time() - before, 1.0f);
}
