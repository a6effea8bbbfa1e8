/*
 * Checks how pointer events reach code through the listener component: simulated mouse input goes
 * to a button, and handlers append a word to a shared list whose order is then compared. The first
 * test uses the listener's own slots, the second the EventUtil wrapper, which attaches a handler
 * and returns a function that takes it off again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventUtil.h"
#include "tests/engine/ui/UiFixture.h"
#include "ui/UIEventListener.h"

using namespace engine;

namespace {

// Gives each test a fresh canvas with one clickable image at its centre. Handlers capture the
// fixture to write to calls, so tests clear that list between two rounds of input.
class UIEventListenerTest : public engine::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        button = MakeWidget<Image>("Button", canvas)->sceneObject();
    }
    Canvas* canvas = nullptr;
    SceneObject* button = nullptr;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(UIEventListenerTest, ClickSlotsInOrderAfterTheTriggerEntries) {
    UIEventListener* l = UIEventListener::Get(button);
    // Get adds the listener on the first call and returns the same one afterwards, so handlers
    // from separate callers share one component. A null object gives null.
    EXPECT_EQ(UIEventListener::Get(button), l);
    EXPECT_EQ(UIEventListener::Get(nullptr), nullptr);
    l->On(EventTriggerType::PointerClick).Add([this](BaseEventData&) { calls.push_back("entry"); });
    // Add returns a handle, kept here because Remove needs it; the other handlers must stay
    // attached and in order.
    auto first = l->onPointerClick.Add([this](SceneObject* go, PointerEventData&) { calls.push_back("first " + go->name()); });
    l->onPointerClick.Add([this](SceneObject*, PointerEventData&) { calls.push_back("second"); });
    Click(Screen({0, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"entry", "first Button", "second"}));
    l->onPointerClick.Remove(first);
    calls.clear();
    Click(Screen({0, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"entry", "second"}));

    int disabled = 0;
    // A single assignable function, not a list of slots, and it must run once when the object is
    // deactivated.
    l->onDisable = [&] { ++disabled; };
    button->SetActive(false);
    EXPECT_EQ(disabled, 1);
}

TEST_F(UIEventListenerTest, ListenPointerEventAndItsUndo) {
    SceneObject* other = MakeWidget<Image>("Other", canvas, {200, 0})->sceneObject();
    // The returned undo is empty here, and also for a null object, so callers have to test it
    // before calling it.
    EXPECT_FALSE(EventUtil::ListenPointerEvent(other, EventUtil::PointerEvent::Drop, nullptr));
    EXPECT_NE(other->GetComponent<UIEventListener>(), nullptr);  // added even for a kind that subscribes nothing
    EXPECT_FALSE(EventUtil::ListenPointerEvent(nullptr, EventUtil::PointerEvent::PointerDown, nullptr));

    auto undoDown = EventUtil::ListenPointerEvent(button, EventUtil::PointerEvent::PointerDown,
                                                  [this](SceneObject*, PointerEventData&) { calls.push_back("down"); });
    auto undoUp = EventUtil::ListenPointerEvent(button, EventUtil::PointerEvent::PointerUp,
                                                [this](SceneObject*, PointerEventData&) { calls.push_back("up"); });
    ASSERT_TRUE(undoDown);
    Click(Screen({0, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
    // Takes off only its own handler; the one for the release stays on the same listener.
    undoDown();
    calls.clear();
    Click(Screen({0, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"up"}));

    EventUtil::ListenPointerEvent(button, EventUtil::PointerEvent::Drag,
                                  [this](SceneObject*, PointerEventData&) { calls.push_back("drag"); });
    calls.clear();
    Press(Screen({0, 0}));
    MouseTo(Screen({30, 0}));
    Release(Screen({30, 0}));
    // "down" is absent because it was undone, and one move between press and release gives one
    // drag, reported before the release.
    EXPECT_EQ(calls, (std::vector<std::string>{"drag", "up"}));
    // Destroying the button takes the listener with it while undoUp is still held, so the undo has
    // to notice that its target no longer exists.
    DestroyImmediate(button);
    undoUp();  // the listener is gone: nothing to undo
}
