/*
 * Drives the on-screen debugger as a user would: it creates the component, runs frames, taps the
 * texts it drew and then compares its fields with the draw list. The draw list shows the last GUI
 * pass, so a change made in code needs another frame before it can be seen, while Tap runs three
 * by itself. Tests call Make first, then Expand to open the window, then tap the name of a page.
 * The scene tests add a few objects and start on the scene page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TimeUtil.h"
#include "devtools/Debugger.h"
#include "engine/Log.h"
#include "engine/LogMessages.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Screen.h"
#include "tests/devtools/GuiTap.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;
using devtools_testing::Tap;

namespace {

class DebuggerTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // A fixed screen size keeps window geometry and tap positions the same in each test.
        Screen::SetResolution(720, 1280);
        KStore::TimeUtil::timeMulti = 1;
    }
    void TearDown() override {
        // The multiplier is static and the Time page changes it, so it must not leak into other
        // tests.
        KStore::TimeUtil::timeMulti = 1;
        RuntimeTest::TearDown();
    }
    // Runs one frame after adding the component, so that there is a draw list in which to find the
    // first button.
    Debugger* Make() {
        debugger = SceneObject::Create("Debug")->AddComponent<Debugger>();
        Frames(1);
        return debugger;
    }
    // Needs Make first. The button toggles, so a second tap closes the window again. A failed
    // ASSERT here leaves this helper, not the test that called it.
    void Expand() {
        ASSERT_TRUE(Tap("FPS:"));
        ASSERT_TRUE(debugger->_expansion);
    }
    // Finds the last quad drawn before the text that covers its centre, which is the box directly
    // behind it. The loop stops by comparing addresses, so the text must come from the current
    // draw list. Returns null if no box lies behind it.
    static const GuiCommand* QuadAround(const GuiCommand* text) {
        const GuiCommand* found = nullptr;
        for (const auto& c : GUI::drawList().commands) {
            if (&c == text) break;
            if (c.kind == GuiCommand::Kind::Quad && c.rect.Contains(text->rect.center())) found = &c;
        }
        return found;
    }
    Debugger* debugger = nullptr;
};

TEST_F(DebuggerTest, GeometryFollowsTheScreenWidth) {
    // Set before Make so that the component starts with this width: 1440 is twice the fixture's
    // 720 and gives a scale of 2.
    Screen::SetResolution(1440, 2560);
    Make();
    EXPECT_EQ(debugger->scale, 2.0f);
    EXPECT_EQ(debugger->_windowRect, (Rect{30, 200, 200, 120}));
    const GuiCommand* fps = GUI::drawList().FindText("FPS:0");
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->fontSize, 40);
    const GuiCommand* button = QuadAround(fps);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->rect.width, 160);
    EXPECT_EQ(button->rect.height, 60);
    // The rectangle that the GUI registered has to agree with the debugger's own.
    EXPECT_EQ(GUI::windows().front(), (Rect{30, 200, 200, 120}));

    Expand();
    // Open, the window is 1320 wide and takes half of the 2560 screen height; its position does
    // not move.
    EXPECT_EQ(debugger->_windowRect, (Rect{30, 200, 1440 - 120, 1280}));
    ASSERT_TRUE(Tap("FPS:"));
    EXPECT_EQ(debugger->_windowRect, (Rect{30, 200, 200, 120}));
}

TEST_F(DebuggerTest, TheFrameRateCountsOnRealTimeAndKeepsCountingAtTimeScaleZero) {
    Make();
    // Stops game time, so a counter fed by it would never complete a second.
    Time::SetTimeScale(0);
    // Under one second no rate has been worked out yet, so the figure is still 0.
    Frames(40);  // 0.8 s of real time on the 0.02 s step
    EXPECT_EQ(debugger->_fps, 0);
    EXPECT_NE(GUI::drawList().FindText("FPS:0"), nullptr);
    // Sixty frames make 1.2 s and pass the one-second mark; 1 / 0.02 gives 50.
    Frames(20);
    EXPECT_EQ(debugger->_fps, 50);
    // The label was drawn with the old figure, so one more frame is needed to show the new one.
    Frames(1);
    EXPECT_NE(GUI::drawList().FindText("FPS:50"), nullptr);
    Time::SetTimeScale(1);
}

TEST_F(DebuggerTest, CaptureCountsByKindColoursTheFigureAndClearResetsIt) {
    Make();
    // Called directly and before any warning, while the figure is still white, so the check shows
    // that this kind counts as fatal without changing the colour.
    debugger->LogHandler("fatal alone", "", LogType::Assert);
    EXPECT_EQ(debugger->_fpsColor, Color::white()) << "a fatal message leaves the colour";
    // From here messages go through Log and reach the debugger by its subscription.
    Log::Warning("careful");
    EXPECT_EQ(debugger->_fpsColor, Color::yellow());
    Log::Error("broken");
    // An exception is filed as an error, which is why the error count below is 2 and the entry's
    // type reads "Error".
    debugger->LogHandler("thrown", "at somewhere", LogType::Exception);
    EXPECT_EQ(debugger->_fpsColor, Color::red());
    EXPECT_EQ(debugger->_warningLogCount, 1);
    EXPECT_EQ(debugger->_errorLogCount, 2);
    EXPECT_EQ(debugger->_fatalLogCount, 1);
    // At least one, as other information lines may come in beside the first.
    EXPECT_GE(debugger->_infoLogCount, 1);  // "GPU name:" first
    EXPECT_EQ(debugger->_logInformations.front().message.rfind("GPU name:", 0), 0u);
    EXPECT_EQ(debugger->_logInformations.back().type, "Error");
    EXPECT_EQ(debugger->_logInformations.back().stackTrace, "at somewhere");

    Expand();
    Frames(1);
    const GuiCommand* warning = GUI::drawList().FindText("[Warning] [");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->color, Color::yellow());
    EXPECT_EQ(GUI::drawList().FindText("[Error] [")->color, Color::red());
    EXPECT_EQ(GUI::drawList().FindText("[Info] [")->color, Color::white());
    EXPECT_NE(GUI::drawList().FindText("Warning [1]"), nullptr);

    // Hidden warnings stay listed and counted but are not drawn; shown again in their place.
    ASSERT_TRUE(Tap("Warning [1]"));
    EXPECT_FALSE(debugger->_showWarningLog);
    // Logged while warnings are hidden: the count rises to 2 at once, and the row appears when
    // they are shown again.
    Log::Warning("second");
    Frames(1);
    EXPECT_EQ(GUI::drawList().FindText("[Warning] ["), nullptr);
    EXPECT_NE(GUI::drawList().FindText("Warning [2]"), nullptr);
    ASSERT_TRUE(Tap("Warning [2]"));
    auto texts = GUI::drawList().Texts();
    std::vector<std::string> warnings;
    // Takes the text after the last space, which is the whole message here because both are single
    // words.
    for (auto* t : texts)
        if (t->text.rfind("[Warning]", 0) == 0) warnings.push_back(t->text.substr(t->text.rfind(' ') + 1));
    EXPECT_EQ(warnings, (std::vector<std::string>{"careful", "second"}));

    // Selecting an entry shows its message and stack trace below.
    ASSERT_TRUE(Tap("[Error] [")) ;
    // Looked up again because the tap ran frames and the draw list was rebuilt, so an earlier
    // pointer would be stale.
    const GuiCommand* row = GUI::drawList().FindText("[Error] [");
    // Lands 10 units left of the text but at its height, so the row has to react outside its label
    // too.
    devtools_testing::TapAt({row->rect.x - 10, row->rect.center().y});
    EXPECT_GE(debugger->_currentLogIndex, 0);

    ASSERT_TRUE(Tap("Clear"));
    // Clearing covers everything derived from the list: the counts, the selection and the colour,
    // which turned red with the first error.
    EXPECT_TRUE(debugger->_logInformations.empty());
    EXPECT_EQ(debugger->_errorLogCount + debugger->_warningLogCount + debugger->_infoLogCount + debugger->_fatalLogCount, 0);
    EXPECT_EQ(debugger->_currentLogIndex, -1);
    EXPECT_EQ(debugger->_fpsColor, Color::white());
}

TEST_F(DebuggerTest, TheListKeepsTheNewest5000AndTheConsoleBuildsOnlyVisibleRows) {
    Make();
    Expand();
    // Empties the list but not the counts, which is why the information count below is checked as
    // "at least".
    debugger->_logInformations.clear();
    for (int i = 0; i < 5100; ++i) debugger->LogHandler("line " + std::to_string(i), "", LogType::Log);
    EXPECT_EQ(debugger->_logInformations.size(), Debugger::kMaxLogEntries);
    EXPECT_EQ(debugger->_logInformations.front().message, "line 100");
    EXPECT_GE(debugger->_infoLogCount, 5100);
    Frames(1);
    // Enough rows to fill the view, yet nowhere near the 5000 stored: the cost of a frame depends
    // on the window, not on the list.
    EXPECT_GT(debugger->consoleRowsBuilt(), 3);
    EXPECT_LT(debugger->consoleRowsBuilt(), 40);
    // Far beyond the end of the list; the view has to settle on the last rows rather than show an
    // empty area.
    debugger->_scrollLogView = {0, 1e7f};
    Frames(2);
    EXPECT_NE(GUI::drawList().FindText("[Info] [") , nullptr);
    bool last = false;
    // A row begins with its kind and further text in brackets, so just the end is compared.
    for (auto* t : GUI::drawList().Texts()) last |= t->text.ends_with("] line 5099");
    EXPECT_TRUE(last);
    EXPECT_LT(debugger->consoleRowsBuilt(), 40);
}

TEST_F(DebuggerTest, SwitchedOffItStoresAndDrawsNothingAndLeavesNoSubscriptionBehind) {
    auto* o = SceneObject::Create("Debug");
    // The object is inactive while the component is added, so the switch below is already off when
    // activation starts the component.
    o->SetActive(false);
    debugger = o->AddComponent<Debugger>();
    debugger->AllowDebugging = false;
    o->SetActive(true);
    Log::Info("hello");
    Frames(2);
    EXPECT_TRUE(debugger->_logInformations.empty());
    EXPECT_TRUE(GUI::drawList().commands.empty());
    // Switched off, it must not listen either, or each message would still cost a call.
    EXPECT_EQ(LogMessages::subscriberCount(), 0);

    Destroy(o);
    // Make runs a frame, so the single subscriber counted next belongs to the new debugger.
    Make();
    EXPECT_EQ(LogMessages::subscriberCount(), 1);
    Destroy(debugger->sceneObject());
    // Destroy takes effect at the end of the frame, so the subscription is gone after this one.
    Frames(1);
    EXPECT_EQ(LogMessages::subscriberCount(), 0);
}

TEST_F(DebuggerTest, TheTimePageSetsTheMultiplierAndTheQualityPageNamesTheEnds) {
    Make();
    Expand();
    ASSERT_TRUE(Tap("Time"));
    EXPECT_EQ(debugger->_debugType, DebugType::Time);
    EXPECT_NE(GUI::drawList().FindText("Elapse Time: "), nullptr);
    // The buttons set the multiplier in TimeUtil, and TearDown puts it back.
    ASSERT_TRUE(Tap("2 Multiple"));
    EXPECT_EQ(KStore::TimeUtil::timeMulti, 2.0f);
    ASSERT_TRUE(Tap("0.5 Multiple"));
    EXPECT_EQ(KStore::TimeUtil::timeMulti, 0.5f);

    ASSERT_TRUE(Tap("Quality"));
    // Eight presses have to reach the lowest level from wherever the quality stands, marked [最低];
    // eight the other way then reach the highest, marked [最高].
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Tap("降低一级图形质量"));
    // Checked before the next line dereferences the same lookup.
    ASSERT_NE(GUI::drawList().FindText("图形质量："), nullptr);
    EXPECT_TRUE(GUI::drawList().FindText("图形质量：")->text.ends_with(" [最低]"));
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Tap("提升一级图形质量"));
    EXPECT_TRUE(GUI::drawList().FindText("图形质量：")->text.ends_with(" [最高]"));

    // Each information page, by a line it shows ("headless": no GL context here).
    const std::pair<const char*, const char*> pages[] = {{"内存", "总内存："},
                                                         {"DrawCall", "真机无法显示DrawCall信息"},
                                                         {"System", "显卡：headless"},
                                                         {"Screen", "DPI："},
                                                         {"Environment", "项目版本："}};
    for (auto& [page, line] : pages) {
        ASSERT_TRUE(Tap(page)) << page;
        EXPECT_NE(GUI::drawList().FindText(line), nullptr) << page;
    }

    // "全屏" switches the window to full screen and back at the same size.
    std::vector<bool> switched;
    // The hook records what is asked for, so the test can check the order of the switches as well
    // as the final state.
    Screen::SetFullScreenSwitch([&switched](bool on) { switched.push_back(on); });
    ASSERT_TRUE(Tap("Screen"));
    ASSERT_TRUE(Tap("全屏"));
    EXPECT_TRUE(Screen::fullScreen());
    ASSERT_TRUE(Tap("全屏"));
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
}

// Opens the scene page over three known objects: Main with one child, and Other beside them.
class DebuggerSceneTest : public DebuggerTest {
protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        // The objects come before the page is opened because it lists a snapshot; one made later
        // would wait for the next collection.
        main = SceneObject::Create("Main");
        // The name contains "Main", so one search can match both parent and child.
        child = SceneObject::Create("ChildOfMain", main->transform());
        other = SceneObject::Create("Other");
        Make();
        Expand();
        ASSERT_TRUE(Tap("场景"));
        Frames(1);
    }
    // Searches the current snapshot by name and returns null if the name is absent. The scene owns
    // the node, so do not keep the pointer across a collection.
    DebuggerSceneObject* Node(const std::string& name) {
        for (auto& n : debugger->_debuggerScene->sceneObjects())
            if (n->Name == name) return n.get();
        return nullptr;
    }
    SceneObject *main = nullptr, *child = nullptr, *other = nullptr;
};

TEST_F(DebuggerSceneTest, TheSnapshotSearchesWithoutCaseAndListsEachObjectOnce) {
    DebuggerScene& scene = *debugger->_debuggerScene;
    ASSERT_NE(Node("Main"), nullptr);
    EXPECT_EQ(Node("ChildOfMain")->Parent, Node("Main"));
    // Collects a second time; the two results below show that the new snapshot replaces the old
    // one instead of adding to it.
    ASSERT_TRUE(Tap("Refresh"));
    Frames(1);
    scene.SceneObjectFiltrate = "main";
    std::vector<DebuggerSceneObject*> found;
    scene.ExecuteSceneObjectFiltrate(found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->Name, "Main");
    EXPECT_EQ(found[1]->Name, "ChildOfMain");
    EXPECT_TRUE(scene.IsShowSceneObjectFiltrate);
    // Running the search with no text leaves the result view and brings the tree back.
    scene.SceneObjectFiltrate.clear();
    scene.ExecuteSceneObjectFiltrate(found);
    EXPECT_FALSE(scene.IsShowSceneObjectFiltrate);

    // A collapsed root hides its children; "+" opens it.
    EXPECT_EQ(GUI::drawList().FindText("ChildOfMain"), nullptr);
    ASSERT_TRUE(Tap("+"));
    EXPECT_TRUE(Node("Main")->IsExpand);
    EXPECT_NE(GUI::drawList().FindText("ChildOfMain"), nullptr);
}

TEST_F(DebuggerSceneTest, SelectToggleActiveDeleteAndAReadRedNodeUntilTheNextCollection) {
    ASSERT_TRUE(Tap("Other"));
    DebuggerScene& scene = *debugger->_debuggerScene;
    // The selection is a node of the snapshot, not the scene object itself.
    ASSERT_EQ(scene.CurrentSceneObject(), Node("Other"));
    ASSERT_TRUE(Tap("Active"));
    EXPECT_FALSE(other->activeSelf());
    // An inactive object is drawn grey, and its name can still be found.
    EXPECT_EQ(GUI::drawList().FindText("Other")->color, Color(0.5f, 0.5f, 0.5f, 1));
    ASSERT_TRUE(Tap("Active"));
    EXPECT_TRUE(other->activeSelf());

    // Clicking the selected name again clears the selection and the inspector column.
    ASSERT_TRUE(Tap("Other"));
    EXPECT_EQ(scene.CurrentSceneObject(), nullptr);
    EXPECT_EQ(GUI::drawList().FindText("Add Component"), nullptr);

    // A node whose object is destroyed reads red (no box), until the next collection.
    DebuggerSceneObject* node = Node("Other");
    // The number of collections so far, compared after "Delete" to show that the button started
    // one.
    int before = scene.collections;
    Destroy(other);
    // Frames alone do not collect, so the node stays in the list after its object is gone.
    Frames(2);
    EXPECT_FALSE(node->Target);
    EXPECT_EQ(GUI::drawList().FindText("Other")->color, Color::red());
    EXPECT_EQ(GUI::drawList().FindText("Active"), nullptr);
    // "Delete" destroys at the end of the frame and collects: the node reads red until
    // the next collection drops it.
    ASSERT_TRUE(Tap("Main"));
    ASSERT_TRUE(Tap("Delete"));
    EXPECT_GT(scene.collections, before);
    // Other was already gone when "Delete" collected, so its node is dropped. Main was still alive
    // at that moment, because its destruction waits for the end of the frame, so its node remains
    // with a dead target.
    EXPECT_EQ(Node("Other"), nullptr);
    ASSERT_NE(Node("Main"), nullptr);
    EXPECT_FALSE(Node("Main")->Target);
    EXPECT_EQ(GUI::drawList().FindText("Main")->color, Color::red());
    ASSERT_TRUE(Tap("Refresh"));
    EXPECT_EQ(Node("Main"), nullptr);
    EXPECT_EQ(GUI::drawList().FindText("Main"), nullptr);
}

TEST_F(DebuggerSceneTest, ComponentsAreAddedInspectedEditedAndDeleted) {
    ASSERT_TRUE(Tap("Other"));
    DebuggerScene& scene = *debugger->_debuggerScene;
    ASSERT_TRUE(Tap("Add Component"));
    EXPECT_TRUE(scene.IsReadyAddComponent);
    scene.ComponentFiltrate = "";
    std::vector<std::string> all;
    scene.ExecuteComponentFiltrate(all);
    EXPECT_EQ(all.size(), scene.componentTypes().size()) << "an empty search lists every kind";
    // Upper case and only part of the name, yet it must find BoxCollider.
    scene.ComponentFiltrate = "BOXCOLL";
    // The index counts from 0, so this presses the second text that reads "Search".
    ASSERT_TRUE(Tap("Search", 1));
    Frames(1);
    ASSERT_TRUE(Tap("BoxCollider"));
    ASSERT_NE(other->components().size(), 1u);
    EXPECT_FALSE(scene.IsReadyAddComponent);
    // The next tap uses the same text as the last one, but it must hit the component now listed on
    // the object; this frame draws that list.
    Frames(1);
    ASSERT_TRUE(Tap("BoxCollider"));
    ASSERT_NE(scene.CurrentComponent(), nullptr);
    // BoxCollider is expected to get the general inspector, which shows fields as name and text.
    auto* inspector = dynamic_cast<FieldInspector*>(scene.CurrentDebuggerComponent());
    ASSERT_NE(inspector, nullptr);
    // Kept as the state before editing; later calls to Fields read the values afresh.
    auto fields = inspector->Fields();
    ASSERT_FALSE(fields.empty());
    // An edit that parses changes the field; one that does not changes nothing.
    std::string name = fields.front().first;
    EXPECT_FALSE(inspector->SetField(name, "not a number"));
    EXPECT_EQ(inspector->Fields().front().second, fields.front().second);
    // Stays false, and so fails the test, if no field takes the edit.
    bool changed = false;
    // Looks for the first field whose text has a comma and accepts three numbers, then reads it
    // back by name. The value has to come from a new call, as the copy in the loop holds the old
    // text.
    for (auto& [field, value] : fields)
        if (value.find(',') != std::string::npos && inspector->SetField(field, "1,2,3")) {
            for (auto& [f2, v2] : inspector->Fields())
                if (f2 == field) changed = v2 == "1,2,3";
            break;
        }
    EXPECT_TRUE(changed);
    // Taken before the tap, which runs three frames, so the deletion has taken effect when the
    // sizes are compared.
    size_t count = other->components().size();
    ASSERT_TRUE(Tap("Delete Component"));
    EXPECT_EQ(other->components().size(), count - 1);
    EXPECT_EQ(scene.CurrentComponent(), nullptr);
}

}  // namespace
