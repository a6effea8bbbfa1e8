/*
 * Exercises the waiting helpers, random choice, component helpers, the reference checker and field
 * access by name on a running engine. Waits advance when the test calls Frames, so the checks sit
 * between frame counts and show in which frame a callback or task fires. Several helpers report a
 * failure as an empty result plus an error line, and a LogCapture opened just before the call
 * counts those lines. The reference checker, the playing flag and the registered static fields are
 * shared by the process.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ApplicationUtils.h"
#include "core/ReflectionUtils.h"
#include "core/Util.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/RuntimeTest.h"

using engine::SceneObject;

namespace {

class UtilTest : public engine::testing::RuntimeTest {};
// An empty component whose type name turns up as ComponentType in the reference report below.
class Marker : public engine::Behaviour {};

}  // namespace

TEST_F(UtilTest, WaitObjectNowOrWhenItAppears) {
    int target = 0;
    std::vector<int*> got;
    // The callback appends to a list, so the size of the list tells how often it has run.
    std::function<void(int*)> record = [&](int* p) { got.push_back(p); };
    EXPECT_FALSE(Util::WaitObject<int*>([&] { return &target; }, record));  // at once, nothing started
    EXPECT_EQ(got, (std::vector<int*>{&target}));

    // The getter captures the slot by reference and is asked again as frames pass, so filling the
    // slot later is enough to end the wait.
    int* slot = nullptr;
    EXPECT_TRUE(Util::WaitObject<int*>([&] { return slot; }, record));
    Frames(3);
    EXPECT_EQ(got.size(), 1u);
    slot = &target;
    Frames(1);
    EXPECT_EQ(got.size(), 2u);
    // Further frames must add nothing: the wait ends with its first delivery, although the slot
    // stays filled.
    Frames(3);
    EXPECT_EQ(got.size(), 2u);
}

// Whichever way the wait ends, the callback runs once: with the object if it turns up in time,
// with null if the time runs out.
TEST_F(UtilTest, WaitObjectTimeoutCallsItsActionOnce) {
    struct Case {
        int appearsAtFrame;  // -1: never
        bool expectValue;
    };
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{-1, false}}) {
        int target = 0;
        int frame = 0;
        std::vector<int*> got;
        // At 0.02 s a frame, 0.1 s is about five frames, so an object that appears at frame 2 is
        // in time.
        Util::WaitObjectTimeout<int*>(
            0.1f, [&]() -> int* { return c.appearsAtFrame >= 0 && frame >= c.appearsAtFrame ? &target : nullptr; },
            [&](int* p) { got.push_back(p); });
        // The loop counter is the very variable the getter reads. Twenty frames also see the wait
        // finished before the locals it captured by reference go out of scope.
        for (; frame < 20; ++frame) Frames(1);
        // This has to stop the test on a wrong count, since the next line reads the first element.
        ASSERT_EQ(got.size(), 1u) << c.appearsAtFrame;
        EXPECT_EQ(got[0] != nullptr, c.expectValue) << c.appearsAtFrame;
    }
}

TEST_F(UtilTest, WaitTrueTimeoutAndTheirTasks) {
    bool flag = true;
    int calls = 0;
    // False means that no wait was started: the condition already held, so the callback ran inside
    // the call.
    EXPECT_FALSE(Util::WaitTrue([&] { return flag; }, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    // When the condition already holds, the task comes back completed and needs no frame.
    auto now = Util::WaitTrueTask([&] { return flag; });
    ASSERT_TRUE(now.IsCompleted());
    EXPECT_TRUE(now.Result());

    flag = false;
    auto later = Util::WaitTrueTask([&] { return flag; });
    Frames(2);
    EXPECT_FALSE(later.IsCompleted());
    flag = true;
    Frames(1);
    EXPECT_TRUE(later.IsCompleted());

    int timeouts = 0;
    // Even a zero delay hands the action to the next frame, so callers can count on it not running
    // inside the call.
    Util::Timeout(0, [&] { ++timeouts; });
    EXPECT_EQ(timeouts, 0);  // not at once
    // One frame brings 0.02 s, short of the 0.05 s asked for; four bring 0.08 s.
    auto timed = Util::WaitTimeoutTask(0.05f);
    Frames(1);
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(timed.IsCompleted());
    Frames(3);
    ASSERT_TRUE(timed.IsCompleted());
    EXPECT_EQ(timed.Result(), 0);

    engine::LogCapture log;
    // Nobody awaits this task, so its exception must end up in the log instead of being lost or
    // thrown here.
    Util::SkipWait(KStore::Task<>::FromException(std::make_exception_ptr(std::runtime_error("lost"))));
    EXPECT_TRUE(log.Has("unhandled task failure: lost"));
}

TEST_F(UtilTest, RandomListAndComponentHelpers) {
    EXPECT_EQ(Util::RandomInList(std::vector<std::string>{"only"}), "only");
    const int one[] = {7};
    EXPECT_EQ(Util::RandomInList(one), 7);
    const std::array<int, 3> three{1, 2, 3};
    // If the draws are even, the chance that 200 of them miss one of three values is about 2 in
    // 10^35, so a failure here means that an element cannot be reached.
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) drawn.insert(*Util::RandomInList(three));
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
    engine::LogCapture log;
    // An empty list has nothing to return, so the result is empty and one error is logged per
    // call.
    EXPECT_EQ(Util::RandomInList(std::vector<int>{}), std::nullopt);
    EXPECT_EQ(Util::RandomInList(std::array<int, 0>{}), std::nullopt);
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 2u);

    // A null host gives null rather than a crash.
    EXPECT_EQ(SceneObjectUtil::AddComponent<Marker>(nullptr), nullptr);
    SceneObject* go = SceneObject::Create("Host");
    Marker* first = SceneObjectUtil::AddComponent<Marker>(go);
    // Adding a type that is already present returns the existing component, so this call works as
    // get-or-add.
    EXPECT_EQ(SceneObjectUtil::AddComponent<Marker>(go), first);
    EXPECT_EQ(ComponentHostExtendtions::GetOrAddComponent<Marker>(go->transform()), first);

    std::vector<int> none, some{1};
    // The type is spelled out because nullptr gives the compiler nothing to deduce it from.
    EXPECT_TRUE(CollectionsExtendtions::IsNullOrEmpty<std::vector<int>>(nullptr));
    EXPECT_TRUE(CollectionsExtendtions::IsArrayNullOrEmpty(&none));
    EXPECT_TRUE(CollectionsExtendtions::IsNotNullNorEmpty(&some));
    EXPECT_EQ(Util::GetProjectKey().size(), 32u);

    SceneObject* fx = SceneObject::Create("Fx");
    SceneObject* spark = SceneObject::Create("Spark", fx->transform());
    spark->AddComponent<engine::ParticleSystem>();
    // Starting inactive shows that the search also reaches objects that are switched off. The
    // parent has no particle system, so it must stay active when the effects are turned off.
    spark->SetActive(false);
    ComponentHostExtendtions::SetAllParticleActive(fx, true);
    EXPECT_TRUE(spark->activeSelf());
    ComponentHostExtendtions::SetAllParticleActive(fx, false);
    EXPECT_FALSE(spark->activeSelf());
    EXPECT_TRUE(fx->activeSelf());
    // 1536 / 1024 = 1.5, printed with two decimals.
    EXPECT_EQ(Util::SizeString(1536), "1.50KB");
}

TEST_F(UtilTest, CheckReferenceListsDestroyedComponents) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* panel = SceneObject::Create("Panel", root->transform());
    SceneObject* button = SceneObject::Create("Button", panel->transform());
    Marker* m = button->AddComponent<Marker>();
    EXPECT_EQ(CheckReferenceMgr::GetSceneObjectPath(m), "/Root/Panel/Button");
    // The index in the report is the order of these calls: 0 for the marker, 1 for the transform
    // and 2 for the null. Type and path have to be recorded now, because they are printed after
    // the component is gone.
    CheckReferenceMgr::Instance().AddRef(m);
    CheckReferenceMgr::Instance().AddRef(root->transform());
    CheckReferenceMgr::Instance().AddRef(nullptr);
    // Destroying at once, not at the end of the frame, makes the loss visible to PrintLog just
    // below.
    engine::DestroyImmediate(m);
    engine::LogCapture log;
    CheckReferenceMgr::Instance().PrintLog();
    auto lines = log.Lines(engine::LogLevel::Error);
    // One heading and two entries; the transform at index 1 is still alive and gets no line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "打印销毁了但还被引用的物件:");
    EXPECT_EQ(lines[1],
              "Component is null <color=red>Index:0</color>,<color=red>ComponentType:Marker</color>,"
              "<color=red>Path:/Root/Panel/Button</color>");
    // A null reference has no type or path to record, so both stay blank and the wording changes
    // from "Component" to "Target".
    EXPECT_EQ(lines[2],
              "Target is null <color=red>Index:2</color>,<color=red>ComponentType:</color>,<color=red>Path:</color>");
}

TEST_F(UtilTest, IsPlayingComesFromTheEngineAndCanBeSet) {
    EXPECT_TRUE(KStore::ApplicationUtils::IsPlaying());
    // A value set by hand takes the place of the engine's answer.
    KStore::ApplicationUtils::SetIsPlaying(false);
    EXPECT_FALSE(KStore::ApplicationUtils::IsPlaying());
}

namespace {

class Tuned : public engine::Behaviour {
public:
    // The names given here are the keys that the lookup uses; the private members below are
    // reachable by name because this method hands them over.
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("label", label);
        v.Field("notes", notes);
    }
    std::shared_ptr<engine::TextAsset> notes = std::make_shared<engine::TextAsset>("notes", engine::Bytes{});

private:
    float speed = 2.5f;
    std::string label = "fast";
};

}  // namespace

TEST_F(UtilTest, FieldsReadByName) {
    Tuned* t = SceneObject::Create("T")->AddComponent<Tuned>();
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateField<float>(*t, "speed"), 2.5f);
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateProperty<std::string>(*t, "label"), "fast");
    engine::LogCapture log;
    // The type has to match: a float is not converted to int. A wrong type and an unknown name
    // both give an empty result and an error line.
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateField<int>(*t, "speed"), std::nullopt);
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateField<int>(*t, "missing"), std::nullopt);
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 2u);
}

TEST_F(UtilTest, StaticFieldsAreReadByNameFromWhatTheirClassLists) {
    // The registry reads through the address it is given, so the variable has to live on after
    // this test, as a static does.
    static int created = 3;
    // Class and field are plain text keys here; Tuned has no such member, and the lookup still
    // works.
    KStore::ReflectionUtils::RegisterStaticField("Tuned", "created", &created);
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateStaticField<int>("Tuned", "created"), 3);
    created = 4;  // read where it lives, not copied at registration
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateStaticField<int>("Tuned", "created"), 4);
    engine::LogCapture log;
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateStaticField<float>("Tuned", "created"), std::nullopt);
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateStaticField<int>("Tuned", "missing"), std::nullopt);
    EXPECT_TRUE(log.Has("ReflectionUtils: static field Tuned.created is of another type"));
    EXPECT_TRUE(log.Has("ReflectionUtils: no static field Tuned.missing"));
}

TEST_F(UtilTest, AssetFieldsReadByNameAsTheirTypeOrABase) {
    Tuned* t = SceneObject::Create("T")->AddComponent<Tuned>();
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateField<std::shared_ptr<engine::TextAsset>>(*t, "notes"), t->notes);
    // A shared pointer may be read as a base of its asset type, and the result still points to the
    // same asset.
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateField<std::shared_ptr<engine::Asset>>(*t, "notes"), t->notes);
    engine::LogCapture log;
    // DataAsset is another kind of asset, so the request is refused rather than cast.
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateField<std::shared_ptr<engine::DataAsset>>(*t, "notes"), std::nullopt);
    EXPECT_EQ(KStore::ReflectionUtils::GetPrivateField<std::string>(*t, "notes"), std::nullopt);
    EXPECT_TRUE(log.Has("ReflectionUtils: field notes is of another type"));
}
