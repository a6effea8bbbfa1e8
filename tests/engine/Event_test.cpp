/*
 * Checks a listener list whose Invoke works on a snapshot, so listeners may add, remove or even
 * destroy the event while it is calling them. Add returns a handle that Remove needs later, and
 * Weak gives a pointer that follows the event when it is moved. The listeners record their calls,
 * which makes order and omissions visible.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

TEST(Event, CallsListenersInOrderAndRemovesByHandle) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    const auto a = event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const auto b = event.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    EXPECT_NE(a, b);
    event.Invoke(1);
    EXPECT_TRUE(event.Remove(a));
    EXPECT_FALSE(event.Remove(a));
    EXPECT_FALSE(event.Remove(0));
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
    // Handle 0 means no listener: an empty function is not stored, so the count stays at 1, and
    // removing 0 above fails harmlessly.
    EXPECT_EQ(event.Add(nullptr), 0u);
    EXPECT_EQ(event.Count(), 1u);
    EXPECT_TRUE(event.Contains(b));
}

TEST(Event, ChangesDuringInvokeFollowTheSnapshot) {
    engine::Event<> event;
    std::vector<std::string> calls;
    // Declared before the listeners because the first lambda reads both through references; victim
    // gets its handle only after that lambda is made, but before Invoke.
    engine::EventHandle self = 0, victim = 0;
    self = event.Add([&] {
        calls.push_back("self");
        event.Remove(self);    // removes itself while running
        event.Remove(victim);  // a later listener of this invoke is skipped
        event.Add([&] { calls.push_back("late"); });  // first called by the next invoke
    });
    victim = event.Add([&] { calls.push_back("victim"); });
    event.Add([&] { calls.push_back("last"); });
    event.Invoke();
    // Removal takes effect at once, even for a listener already in the snapshot, whereas an
    // addition waits for the next Invoke.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "last"}));
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "late"}));
}

TEST(Event, ListenerMayDestroyTheEventsOwner) {
    struct Owner {
        engine::Event<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    // The reset destroys the event in the middle of its own Invoke, so Invoke must not touch its
    // members after a call. The listeners themselves use only the test's locals, which are still
    // alive.
    owner->changed.Add([&] {
        ++calls;
        owner.reset();
    });
    owner->changed.Add([&] { ++calls; });
    owner->changed.Invoke();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(calls, 2);  // the snapshot still runs the listeners that were not removed
}

TEST(Event, WeakHandleFollowsMovesAndExpiresWithTheEvent) {
    auto holder = std::make_unique<engine::Event<>>();
    auto weak = holder->Weak();
    int calls = 0;
    engine::EventHandle h = holder->Add([&] { ++calls; });
    engine::Event<> moved(std::move(*holder));
    holder.reset();
    // There are two levels to check: the weak pointer may have expired, or the event pointer it
    // leads to may be null. Only when both hold may the event be used.
    ASSERT_TRUE(weak.lock() && *weak.lock());
    EXPECT_EQ(*weak.lock(), &moved);
    // Handles issued before the move stay valid on the new object.
    EXPECT_TRUE((*weak.lock())->Remove(h));
    moved.Invoke();
    EXPECT_EQ(calls, 0);
    {
        engine::Event<> gone;
        weak = gone.Weak();
    }
    EXPECT_TRUE(!weak.lock() || !*weak.lock());
}
