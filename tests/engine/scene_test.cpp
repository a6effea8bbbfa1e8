/*
 * Loads small scene files, written to a directory per test, and checks which objects survive a
 * scene change and how failed loads are reported. Marker components and the scene manager's own
 * events write to one shared list, so a test can compare the order of destruction, unloading,
 * loading and starting across both. The list is cleared in setup and again inside tests, just
 * before the change of interest. Synchronous loads are finished when the call returns,
 * asynchronous ones need frames.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetLayout.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Marker : public Behaviour {
public:
    void Start() override { g_events.push_back(name() + ":Start"); }
    void OnDestroy() override { g_events.push_back(name() + ":OnDestroy"); }
};
// Registration lets the scene files name this class as a component type.
ENGINE_REGISTER_COMPONENT(Marker);

class SceneTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        g_events.clear();
        // The test's name is part of the directory, so scenes written by one test are not found by
        // another.
        dir_ = Paths::PersistentDataDir() / ("package-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_ / "scenes");
        Write("One", R"({"objects": [{"name": "A", "components": [{"type": "Marker"}]}, {"name": "B"}]})");
        Write("Two", R"({"buildIndex": 2, "objects": [{"name": "C", "components": [{"type": "Marker"}],
                          "children": [{"name": "D"}]}]})");
        // The first object can be read and the second cannot, so a loader that built objects while
        // reading would leave E behind.
        Write("Broken", R"({"objects": [{"name": "E", "components": [{"type": "Marker", "fields": {"x": 1}}]},
                             {"name": 7}]})");
        Paths::SetPackageDir(dir_);
        loaded_ = SceneManager::sceneLoaded().Add([](Scene s) { g_events.push_back("loaded " + s.name()); });
        unloaded_ = SceneManager::sceneUnloaded().Add([](Scene s) { g_events.push_back("unloaded " + s.name()); });
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        Paths::ResetOverrides();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "scenes" / (name + engine::AssetLayout::kSceneSuffix)) << text;
    }

    std::filesystem::path dir_;
    // Kept so that a test can remove its listener by handle.
    EventHandle loaded_ = 0, unloaded_ = 0;
};

}  // namespace

TEST_F(SceneTest, ASceneChangeKeepsOnlyTheObjectsKeptAcrossLoads) {
    auto op = SceneManager::LoadScene("One");
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "One");
    ASSERT_NE(SceneObject::Find("A"), nullptr);

    SceneObject* kept = SceneObject::Create("Kept");
    SceneObject* keptChild = SceneObject::Create("KeptChild", kept->transform());
    DontDestroyOnLoad(keptChild);  // keeps its whole tree
    SceneObject::Create("Loose");
    // The Ref turns false once the object is destroyed; a plain pointer could not be tested
    // afterwards.
    Ref<SceneObject> a(SceneObject::Find("A"));
    // Lets A start now, so that its Start entry is cleared with the rest and stays out of the list
    // compared below.
    Frames(1);
    g_events.clear();

    SceneManager::LoadScene("Two");
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:OnDestroy", "unloaded One", "loaded Two"}));
    EXPECT_FALSE(a);
    EXPECT_EQ(SceneObject::Find("B"), nullptr);
    EXPECT_EQ(SceneObject::Find("Loose"), nullptr);
    EXPECT_EQ(SceneObject::Find("Kept"), kept);
    EXPECT_EQ(SceneObject::Find("Kept/KeptChild"), keptChild);
    EXPECT_EQ(SceneObject::Find("C/D")->transform()->parent()->sceneObject(), SceneObject::Find("C"));
    Scene two = SceneManager::GetActiveScene();
    EXPECT_EQ(two.name(), "Two");
    EXPECT_EQ(two.buildIndex(), 2);
    // C alone counts as a root: D is its child, and the kept tree belongs to a scene of its own,
    // which sceneCount() leaves out as well.
    EXPECT_EQ(two.rootCount(), 1);
    EXPECT_EQ(kept->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    // Plain objects may stop listening.
    SceneManager::sceneLoaded().Remove(loaded_);
    g_events.clear();
    SceneManager::LoadScene("One");
    // There is no "loaded One", since that listener is gone; the one for unloading still reports.
    EXPECT_EQ(g_events, (std::vector<std::string>{"C:OnDestroy", "unloaded Two"}));
}

TEST_F(SceneTest, AsynchronousLoadWaitsAtTheActivationGate) {
    SceneManager::LoadScene("One");
    Frames(1);
    g_events.clear();

    auto op = SceneManager::LoadSceneAsync("Two");
    op->SetAllowSceneActivation(false);
    EXPECT_EQ(op->progress(), 0.0f);
    Frames(3);
    // Progress stops at 0.9 while activation is held back; the last tenth stands for bringing the
    // objects into the scene.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "One");
    EXPECT_EQ(SceneObject::Find("C"), nullptr);  // read, not yet in the scene

    // A later load waits behind the held one.
    auto next = SceneManager::LoadSceneAsync("One");
    Frames(1);
    EXPECT_FALSE(next->isDone());

    op->SetAllowSceneActivation(true);
    int frame = Time::frameCount();
    // Opening the gate lets both waiting loads through in a single frame, in the order they were
    // asked for. C is destroyed before it could start, so the list has its OnDestroy but no Start.
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(next->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(Time::frameCount(), frame + 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:OnDestroy", "unloaded One", "loaded Two", "C:OnDestroy",
                                                 "unloaded Two", "loaded One", "A:Start"}));
}

TEST_F(SceneTest, BadScenesAreLoggedAndLeaveTheActiveSceneAlone) {
    SceneManager::LoadScene("One");
    struct Case {
        const char* name;
        const char* error;
    };
    // 1e999 is beyond the range of a double, so the file is refused while parsing and not when the
    // layer is set.
    Write("Huge", R"({"objects": [{"name": "E", "layer": 1e999}]})");
    std::string deep;
    // Each round opens an object and a list, so a thousand rounds nest about 2000 levels, far over
    // the limit of 256. The second loop closes them in reverse order.
    for (int i = 0; i < 1000; ++i) deep += R"({"name": "E", "children": [)";
    for (int i = 0; i < 1000; ++i) deep += "]}";
    Write("Deep", R"({"objects": [)" + deep + "]}");
    const Case cases[] = {
        {"Broken", "Broken.scene: objects[1].name: wrong kind of value"},
        {"Huge", "Huge.scene: (file): not valid JSON"},
        {"Deep", "Deep.scene: (file): not valid JSON: arrays and objects nested deeper than 256 levels"},
        {"Missing", "scene 'Missing': file cannot be read"},
        {"../One", "scene '../One': not a scene name"},
        {"", "scene '': not a scene name"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        // A failed load still comes back as a finished operation, so done and failed are checked
        // separately.
        auto op = SceneManager::LoadScene(c.name);
        EXPECT_TRUE(op->isDone()) << c.name;
        EXPECT_TRUE(op->failed()) << c.name;
        EXPECT_TRUE(capture.HasSubstring(c.error)) << c.name;
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "One");
        EXPECT_NE(SceneObject::Find("A"), nullptr);
        // The faulty files all name their object E, so one lookup shows that nothing from them
        // reached the scene.
        EXPECT_EQ(SceneObject::Find("E"), nullptr);
    }
    // An unknown field only warns.
    LogCapture capture;
    Write("Typo", R"({"objects": [{"name": "F", "components": [{"type": "Marker", "fields": {"sped": 1}}]}]})");
    EXPECT_FALSE(SceneManager::LoadScene("Typo")->failed());
    EXPECT_TRUE(capture.HasSubstring("objects[0].components[0].fields.sped: no such field; ignored"));
}
