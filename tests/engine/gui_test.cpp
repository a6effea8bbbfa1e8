/*
 * Drives the immediate-mode GUI, and the delivery of log messages, by queuing input or log lines,
 * running frames and reading the results. A GUI behaviour rebuilds its controls in OnGUI and keeps
 * between passes only what it stores in its own fields: window rectangle, scroll offset, text. The
 * tests look at those fields, at the draw list of the last pass, and at Input, which must not see
 * presses that a window has taken. Queued input has no effect until a frame runs, so each check
 * follows one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/Gui.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/LogMessages.h"
#include "engine/render/Screen.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

// A window at (50, 100) 200 x 150 with a button and a scroll view of numbered rows.
class Panel : public GuiBehaviour {
public:
    Rect rect{50, 100, 200, 150};
    int clicks = 0;
    int rows = 100;
    // Rows made in the latest pass only; OnGUI sets it back to 0 before its loop.
    int rowsBuilt = 0;
    Vector2 scroll;
    void OnGUI() override {
        // Window returns the rectangle after dragging. Storing it and passing it in again on the
        // next pass is what makes a move last.
        rect = GUI::Window(3, rect, [this](int) {
            // The strip is 18 high, like the title, and far wider than the window, so the whole
            // width of the title can be dragged.
            GUI::DragWindow({0, 0, 10000, 18});
            if (GUI::Button("Press", {80, 30})) ++clicks;
            scroll = GUI::BeginScrollView(scroll, {-1, 60});
            float top = 0, bottom = 0;
            GUI::VisibleContent(top, bottom);
            const float step = 20 + GUI::kSpacing;
            // Only rows that touch the visible span are built, plus one below it. With a step of
            // 22 and a span from 1100 to 1160, first is 50 and last is 52 + 1 = 53, so four rows
            // are made.
            int first = std::max(0, static_cast<int>(top / step)), last = static_cast<int>(bottom / step) + 1;
            rowsBuilt = 0;
            // One gap stands in for the skipped rows. The layout puts its own spacing after the
            // gap, so one spacing is taken off: with spacing 2 and first 50, 50 * 22 - 2 = 1098,
            // and row 50 starts at 1100.
            if (first > 0) GUI::Space(first * step - GUI::kSpacing);
            for (int i = first; i < rows && i <= last; ++i, ++rowsBuilt) GUI::Label("row " + std::to_string(i), {-1, 20});
            // The rows below get a gap too, so the content keeps the full height of all rows and
            // the scroll range does not change with the position.
            if (last + 1 < rows) GUI::Space((rows - last - 1) * step - GUI::kSpacing);
            GUI::EndScrollView();
        }, "PANEL");
    }
};

class GuiTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Screen::SetResolution(720, 1280);
        panel = SceneObject::Create("Panel")->AddComponent<Panel>();
        // One frame runs OnGUI once, so the draw list and the window list are filled before a test
        // body starts.
        Frames(1);
    }
    // A GUI point (origin top left) as a screen point (origin bottom left).
    static Vector2 At(float x, float y) { return {x, 1280 - y}; }
    Panel* panel = nullptr;
};

TEST_F(GuiTest, ThePassDrawsTheWindowItsTitleAndControlsIntoTheList) {
    const GuiDrawList& list = GUI::drawList();
    ASSERT_FALSE(list.commands.empty());
    EXPECT_EQ(list.commands.front().kind, GuiCommand::Kind::Quad);
    // The window's background comes first in the list, so the title and controls are drawn over
    // it.
    EXPECT_EQ(list.commands.front().rect, (Rect{50, 100, 200, 150}));
    const GuiCommand* title = list.FindText("PANEL");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE((Rect{50, 100, 200, 18}).Contains(title->rect.center()));
    const GuiCommand* press = list.FindText("Press");
    ASSERT_NE(press, nullptr);
    // The button starts below the 18-high title and 4 in from the left edge: 50 + 4 = 54 and 100 +
    // 18 = 118.
    EXPECT_TRUE((Rect{54, 118, 80, 30}).Contains(press->rect.center()));
    ASSERT_EQ(GUI::windows().size(), 1u);
    EXPECT_TRUE(GUI::InWindow(At(60, 110)));
    EXPECT_FALSE(GUI::InWindow(At(10, 10)));

    // Disabled, it draws nothing and holds no window.
    panel->SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(GUI::drawList().commands.empty());
    EXPECT_TRUE(GUI::windows().empty());
}

TEST_F(GuiTest, APressInsideAWindowReachesTheGuiButNotInputAndOneOutsideReachesInput) {
    // The point (90, 133) lies on the button, which spans x 54 to 134 and y 118 to 148.
    Input::QueueTouch(0, TouchPhase::Began, At(90, 133));
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0) << "the finger on the window is held back";
    Input::QueueTouch(1, TouchPhase::Began, At(400, 800));
    Frames(1);
    // Finger 0 is still down on the window at this point, yet only finger 1 is counted.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    Input::QueueTouch(0, TouchPhase::Ended, At(90, 133));
    Input::QueueTouch(1, TouchPhase::Ended, At(400, 800));
    Frames(2);
    EXPECT_EQ(panel->clicks, 1);
    EXPECT_EQ(Input::TouchCount(), 0);

    // The mouse the same way: its press over the window does not read as a press.
    Input::QueueMousePosition(At(90, 133));
    // The position gets a frame of its own, so the mouse is already over the window when the
    // button goes down.
    Frames(1);
    Input::QueueMouseButton(0, true);
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    Input::QueueMouseButton(0, false);
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(panel->clicks, 2);
    Input::QueueMousePosition(At(400, 800));
    Frames(1);
    Input::QueueMouseButton(0, true);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(GuiTest, DraggingTheStripMovesTheWindowAndTheScrollViewBuildsOnlyVisibleRows) {
    // The press at y 105 is inside the title strip, which spans 100 to 118. The finger then moves
    // by (20, 40), which takes the window from (50, 100) to (70, 140).
    Input::QueueTouch(0, TouchPhase::Began, At(150, 105));
    Input::QueueTouch(0, TouchPhase::Moved, At(170, 145));
    Input::QueueTouch(0, TouchPhase::Ended, At(170, 145));
    Frames(4);
    EXPECT_EQ(panel->rect, (Rect{70, 140, 200, 150}));

    // The view is 60 high. At offset 0 rows 0 to 3 are built; at an offset such as 21 the span 21
    // to 81 gives rows 0 to 4, hence the limit of 5.
    EXPECT_LE(panel->rowsBuilt, 5);
    EXPECT_NE(GUI::drawList().FindText("row 0"), nullptr);
    EXPECT_EQ(GUI::drawList().FindText("row 50"), nullptr);
    // Scroll by dragging the content up; the view never passes the content's end.
    panel->scroll = {0, 50 * 22};
    Frames(2);
    EXPECT_NE(GUI::drawList().FindText("row 50"), nullptr);
    EXPECT_EQ(GUI::drawList().FindText("row 0"), nullptr);
    // Far past the end: 100 rows of step 22 are about 2200 high. The offset has to be pulled back
    // for row 99 to show.
    panel->scroll = {0, 1e6f};
    Frames(2);
    EXPECT_NE(GUI::drawList().FindText("row 99"), nullptr);
    EXPECT_LE(panel->rowsBuilt, 5);
}

// A window holding one text field.
class FieldPanel : public GuiBehaviour {
public:
    std::string text;
    void OnGUI() override {
        // The returned rectangle is dropped, so this window stays where it is. Its id differs from
        // the Panel's 3 because both windows are open in the same test.
        GUI::Window(4, {300, 300, 300, 80}, [this](int) { text = GUI::TextField(text, {200, 30}); }, "FIELD");
    }
};

TEST_F(GuiTest, AFocusedTextFieldTakesTypedTextOfEveryPrintableKind) {
    auto* field = SceneObject::Create("Field")->AddComponent<FieldPanel>();
    field->text = "x";
    Frames(1);
    // The field is found by the text it draws, so the test does not depend on where the layout
    // puts it. GUI y runs down and touch y runs up, hence 1280 - y below.
    const GuiCommand* shown = GUI::drawList().FindText("x");
    ASSERT_NE(shown, nullptr);
    const Vector2 at{shown->rect.center().x, 1280 - shown->rect.center().y};
    Input::QueueText("lost");  // not focused yet
    Frames(1);
    Input::QueueTouch(0, TouchPhase::Began, at);
    Frames(1);
    Input::QueueTouch(0, TouchPhase::Ended, at);
    Frames(1);
    EXPECT_EQ(field->text, "x");
    // Upper case, punctuation, other scripts; control characters are no text.
    Input::QueueText("Ab-1:2, \xE5\x90\x8D!\t\n");
    Frames(1);
    EXPECT_EQ(field->text, "xAb-1:2, \xE5\x90\x8D!");
    EXPECT_EQ(Input::inputString(), "Ab-1:2, \xE5\x90\x8D!");
    Frames(1);
    EXPECT_EQ(Input::inputString(), "") << "typed text lasts one frame";
    EXPECT_EQ(field->text, "xAb-1:2, \xE5\x90\x8D!");
    Input::QueueKey(KeyCode::Backspace, true);
    Frames(1);
    EXPECT_EQ(field->text, "xAb-1:2, \xE5\x90\x8D") << "Backspace takes one whole character";
    // The key is let go first, so the next Backspace counts as a new press.
    Input::QueueKey(KeyCode::Backspace, false);
    Frames(1);
    Input::QueueBackspaceAsBack(true);  // the window's Backspace: the field's, not the back key
    Frames(1);
    // The three bytes \xE5\x90\x8D are one UTF-8 character and go together; taking off one byte
    // would leave a broken sequence.
    EXPECT_EQ(field->text, "xAb-1:2, ");
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Input::QueueBackspaceAsBack(false);
    Frames(1);
    field->text = "xAb-1:2, \xE5\x90\x8D";
    // Unfocused (a press elsewhere), it takes nothing.
    Input::QueueTouch(1, TouchPhase::Began, At(10, 10));
    Frames(1);
    Input::QueueText("Z");
    Frames(1);
    EXPECT_EQ(field->text, "xAb-1:2, \xE5\x90\x8D");
}

TEST(LogMessagesTest, WorkerLinesArriveOnTheMainThreadInOrderOnTheNextFrameAndErrorsCarryTheirStack) {
    Runtime::Reset();
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    std::vector<LogType> types;
    std::vector<std::string> traces;
    EXPECT_EQ(LogMessages::subscriberCount(), 0);
    int h = LogMessages::Subscribe([&](const std::string& text, const std::string& trace, LogType type) {
        got.push_back(text);
        threads.push_back(std::this_thread::get_id());
        types.push_back(type);
        traces.push_back(trace);
    });
    std::thread worker([] {
        Log::Info("w1");
        Log::Warning("w2");
    });
    // Joining before the frame makes sure both worker lines are waiting when it runs.
    worker.join();
    EXPECT_TRUE(got.empty()) << "nothing arrives on the worker";
    Application::RunFrames(1);
    Log::Error("exception in a test: boom");
    Log::Error("m1");
    // The two errors come from the main thread and arrive at once, with no frame in between. The
    // worker lines were delivered by the frame before them, so they stand first.
    EXPECT_EQ(got, (std::vector<std::string>{"w1", "w2", "exception in a test: boom", "m1"}));
    // Both error lines went through Log::Error; the one whose text starts with "exception" arrives
    // as Exception, the other as Error.
    EXPECT_EQ(types, (std::vector<LogType>{LogType::Log, LogType::Warning, LogType::Exception, LogType::Error}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Error lines carry the writer's stack, from the caller of the log on; the others none.
    EXPECT_TRUE(traces[0].empty());
    EXPECT_TRUE(traces[1].empty());
    for (size_t i : {2u, 3u}) {
        ASSERT_FALSE(traces[i].empty()) << i;
        EXPECT_EQ(traces[i].find("engine::Log::"), std::string::npos) << traces[i];
        EXPECT_GE(std::count(traces[i].begin(), traces[i].end(), '\n'), 3) << traces[i];
    }
    LogMessages::Unsubscribe(h);
    EXPECT_EQ(LogMessages::subscriberCount(), 0);
    Log::Info("after");
    Application::RunFrames(1);
    // The count is still the four lines from before, as the line logged after Unsubscribe did not
    // reach the callback.
    EXPECT_EQ(got.size(), 4u);
    Runtime::Reset();
}

}  // namespace
