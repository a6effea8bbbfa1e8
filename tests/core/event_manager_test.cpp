#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "core/EventUtil.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/Runtime.h"

using KStore::EventManager;
using KStore::ObjectArray;

namespace {

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Runtime::Reset(); }
    void TearDown() override { engine::Runtime::Reset(); }
    EventManager& bus() { return EventManager::Instance(); }
    std::vector<std::string> calls;
};

struct Counter {
    int hits = 0;
    void OnEvent(const ObjectArray*) { ++hits; }
};

int g_freeHits = 0;
void FreeListener(const ObjectArray*) { ++g_freeHits; }

}  // namespace

TEST_F(EventManagerTest, NewestListenerFirstThenGlobalReceiver) {
    for (const char* name : {"A", "B", "C"})
        bus().AddEventListener(7, [this, name](const ObjectArray*) { calls.push_back(name); });
    bus().eventReceiver = [this](int id, const ObjectArray*) { calls.push_back("receiver" + std::to_string(id)); };
    bus().NotifyEvent(7, ObjectArray{});
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A", "receiver7"}));
}

TEST_F(EventManagerTest, ListenersChangingTheListDuringADelivery) {
    // The newest listener removes itself and an older one, and adds a new one: the removed
    // older one is skipped, the added one waits for the next notification, nobody runs twice.
    EventManager::EventDelegate a = [this](const ObjectArray*) { calls.push_back("A"); };
    EventManager::EventDelegate b = [this](const ObjectArray*) { calls.push_back("B"); };
    EventManager::EventDelegate late = [this](const ObjectArray*) { calls.push_back("late"); };
    EventManager::EventDelegate c;
    c = [&, this](const ObjectArray*) {
        calls.push_back("C");
        bus().RemoveEventListener(1, c);
        bus().RemoveEventListener(1, a);
        bus().AddEventListener(1, late);
    };
    bus().AddEventListener(1, a);
    bus().AddEventListener(1, b);
    bus().AddEventListener(1, c);
    bus().NotifyEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B"}));
    calls.clear();
    bus().NotifyEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"late", "B"}));
}

TEST_F(EventManagerTest, ListenerIdentityAndDuplicateRefusal) {
    engine::LogCapture log;
    Counter counter;
    bus().AddEventListener(5, EventManager::EventDelegate(&counter, &Counter::OnEvent));
    bus().AddEventListener(5, EventManager::EventDelegate(&counter, &Counter::OnEvent));
    bus().AddEventListener(5, &FreeListener);
    bus().AddEventListener(6, &FreeListener);
    EXPECT_TRUE(log.Has("重复添加事件监听 eventId=5,eventFunc=EventDelegate,uiHandler="));
    g_freeHits = 0;
    bus().NotifyEvent(5);
    bus().NotifyEvent(6);
    EXPECT_EQ(counter.hits, 1);
    EXPECT_EQ(g_freeHits, 2);

    bus().RemoveEventListener(5, EventManager::EventDelegate(&counter, &Counter::OnEvent));
    bus().NotifyEvent(5);
    EXPECT_EQ(counter.hits, 1);
}

TEST_F(EventManagerTest, RemovingAndEmptiedLists) {
    engine::LogCapture log;
    bus().RemoveEventListener(9, &FreeListener);  // id never had a list: silent
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(bus().IsHasEventListener(9));

    bus().AddEventListener(9, &FreeListener);
    bus().RemoveEventListener(9, &FreeListener);
    bus().RemoveEventListener(9, &FreeListener);
    ASSERT_EQ(log.Lines(engine::LogLevel::Info).size(), 1u);
    EXPECT_TRUE(log.HasSubstring(",_eventlist.count=0,uiHandler=</color>"));
    EXPECT_EQ(log.Lines(engine::LogLevel::Info)[0].rfind("<color=yellow>要删除的事件监听不存在eventId= 9,eventFunc=", 0), 0u);

    bus().AddEventListener(9, &FreeListener);
    bus().RemoveAllEventListener(9);
    EXPECT_TRUE(bus().IsHasEventListener(9));
    int received = 0;
    bus().eventReceiver = [&](int, const ObjectArray*) { ++received; };
    g_freeHits = 0;
    bus().NotifyEvent(9);
    EXPECT_EQ(g_freeHits, 0);
    EXPECT_EQ(received, 1);
}

TEST_F(EventManagerTest, ListenersGetTheSendersArrayOrNone) {
    ObjectArray sentinel;
    const ObjectArray* seen = &sentinel;
    bus().AddEventListener(EventDefine::OnResetLoading, [&](const ObjectArray* args) { seen = args; });
    bus().NotifyEvent(EventDefine::OnResetLoading);
    EXPECT_EQ(seen, nullptr);
    ObjectArray args{true};
    bus().NotifyEvent(EventDefine::OnResetLoading, args);
    EXPECT_EQ(seen, &args);
}

TEST_F(EventManagerTest, ListenMessageAdaptersAndUndo) {
    engine::LogCapture log;
    std::vector<std::string> got;
    std::function<void(int, std::string)> f = [&](int n, std::string s) { got.push_back(std::to_string(n) + s); };
    auto undo1 = EventUtil::ListenMessage<int, std::string>(42, f);
    auto undo2 = EventUtil::ListenMessage<int, std::string>(42, f);  // a second, distinct listener
    EXPECT_TRUE(log.Entries().empty());

    bus().NotifyEvent(42, ObjectArray{3, std::string("x")});
    EXPECT_EQ(got, (std::vector<std::string>{"3x", "3x"}));
    undo1();
    got.clear();
    bus().NotifyEvent(42, ObjectArray{std::any{}, std::string("y")});  // empty entry: default value
    EXPECT_EQ(got, (std::vector<std::string>{"0y"}));

    got.clear();
    bus().NotifyEvent(42, ObjectArray{std::string("wrong"), 1});
    bus().NotifyEvent(42, ObjectArray{1});
    bus().NotifyEvent(42);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 3u);
    undo2();
    engine::Runtime::Reset();
    undo2();  // after the bus is gone the undo does nothing
}

TEST_F(EventManagerTest, WidgetEventUndoRemovesOnlyItsOwnWrapper) {
    auto* button = engine::SceneObject::Create("Button")->AddComponent<engine::Button>();
    auto* toggle = engine::SceneObject::Create("Toggle")->AddComponent<engine::Toggle>();
    auto undoF = EventUtil::ListenWidgetEvent(button->onClick, [this] { calls.push_back("f"); });
    EventUtil::ListenWidgetEvent(button->onClick, [this] { calls.push_back("g"); });
    auto undoT = EventUtil::ListenWidgetEvent<bool>(toggle->onValueChanged, [this](bool on) { calls.push_back(on ? "on" : "off"); });
    EventUtil::ListenDelegate(toggle->onValueChanged, [this](bool) { calls.push_back("chained"); });
    undoF();
    button->onClick.Invoke();
    toggle->onValueChanged.Invoke(true);
    undoT();
    toggle->onValueChanged.Invoke(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"g", "on", "chained", "chained"}));

    // Undoing after the widget is gone does nothing (a screen closes after its widgets died).
    auto undoLate = EventUtil::ListenWidgetEvent(button->onClick, [] {});
    engine::DestroyImmediate(button->sceneObject());
    undoLate();
    std::function<void()> undoScoped;
    {
        engine::Event<> local;
        undoScoped = EventUtil::ListenWidgetEvent(local, [] {});
    }
    undoScoped();
}
