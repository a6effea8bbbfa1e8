/*
 * Exercises a queue that takes actions from any thread and runs them on the thread that calls
 * RunPending. The time passed to RunPending is the only clock, so the tests step through delays
 * without sleeping. Post merely stores an action; each RunPending works through what was waiting
 * when it began, and Runtime::Reset empties the queue.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using engine::Dispatcher;

namespace {

class DispatcherTest : public ::testing::Test {
protected:
    // Queued actions hold references to a test's local variables, which are gone by now, so
    // leftovers must be dropped without being run.
    void TearDown() override { engine::Runtime::Reset(); }
};

}  // namespace

TEST_F(DispatcherTest, ActionsFromOtherThreadsRunOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    // The worker only posts; the vectors are written later by RunPending on the main thread, so
    // they need no lock. i is captured by value because the loop changes it before the action
    // runs.
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            Dispatcher::Post([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());  // nothing runs before the frame's RunPending
    EXPECT_EQ(Dispatcher::PendingCount(), 50u);
    Dispatcher::RunPending(0.0);
    // Fatal on purpose: the loop below would index past the end of a shorter vector.
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    for (const auto& id : threads) EXPECT_EQ(id, mainThread);
    EXPECT_EQ(Dispatcher::PendingCount(), 0u);
}

TEST_F(DispatcherTest, DelayedActionsRunOnlyWhenDue) {
    std::vector<std::string> ran;
    Dispatcher::Post([&] { ran.push_back("late"); }, 2.0);
    Dispatcher::Post([&] { ran.push_back("soon"); }, 0.5);
    Dispatcher::Post([&] { ran.push_back("soon2"); }, 0.5);
    Dispatcher::Post([&] { ran.push_back("now"); }, 0.0);
    Dispatcher::Post([&] { ran.push_back("negative"); }, -1.0);
    // A delay starts at the run that first sees the action, not at Post. Seen at 10 s, a delay of
    // 0.5 is due at 10.5 and one of 2.0 at 12, hence nothing new at 10.4 or 11.99. Equal due times
    // keep the order of posting, and zero or negative delays run at once.
    Dispatcher::RunPending(10.0);  // picks the delayed ones up at 10 s
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "negative"}));
    Dispatcher::RunPending(10.4);
    EXPECT_EQ(ran.size(), 2u);
    Dispatcher::RunPending(10.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "negative", "soon", "soon2"}));
    Dispatcher::RunPending(11.99);
    EXPECT_EQ(ran.size(), 4u);
    Dispatcher::RunPending(30.0);
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(Dispatcher::PendingCount(), 0u);
}

TEST_F(DispatcherTest, PostsDuringRunWaitAndFailuresDoNotStopTheRest) {
    engine::LogCapture capture;
    std::vector<std::string> ran;
    // The inner post has to wait for the next run; otherwise an action that keeps posting itself
    // would never let a frame end.
    Dispatcher::Post([&] {
        ran.push_back("first");
        Dispatcher::Post([&] { ran.push_back("posted inside"); });
    });
    Dispatcher::Post([] { throw std::runtime_error("boom"); });
    Dispatcher::Post([&] { ran.push_back("after failure"); });
    Dispatcher::Post(nullptr);
    Dispatcher::RunPending(0.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after failure"}));
    // The exception is caught per action and logged with its text, so the action after it still
    // runs.
    EXPECT_TRUE(capture.Has("Dispatcher: an action failed: boom"));
    Dispatcher::RunPending(0.016);
    EXPECT_EQ(ran.back(), "posted inside");
}

TEST_F(DispatcherTest, ResetDropsQueuedActions) {
    int ran = 0;
    Dispatcher::Post([&] { ++ran; });
    Dispatcher::Post([&] { ++ran; }, 1.0);
    Dispatcher::RunPending(0.0);
    // At the reset one action is waiting for its second to pass and this one has not been seen by
    // a run; both must go, leaving the count at 1.
    Dispatcher::Post([&] { ++ran; });
    engine::Runtime::Reset();
    EXPECT_EQ(Dispatcher::PendingCount(), 0u);
    Dispatcher::RunPending(5.0);
    EXPECT_EQ(ran, 1);
    // An action that resets the runtime ends the run; what was queued with it is gone.
    Dispatcher::Post([] { engine::Runtime::Reset(); });
    Dispatcher::Post([&] { ++ran; });
    Dispatcher::RunPending(6.0);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(Dispatcher::PendingCount(), 0u);
}
