#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/SingleTask.h"
#include "engine/Dispatcher.h"

#include <thread>
#include "engine/Log.h"

using KStore::Task;
using KStore::TaskCompletionSource;

namespace {

// Work items whose completion the test controls.
struct Items {
    std::vector<std::string> started;
    std::vector<TaskCompletionSource<>> pending;

    AsyncAction Make(std::string name) {
        return [this, name] {
            started.push_back(name);
            pending.emplace_back();
            return pending.back().GetTask();
        };
    }
    void CompleteOldest() {
        auto tcs = pending.front();
        pending.erase(pending.begin());
        tcs.SetResult();
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(SingleTaskTest, DropsWorkWhileBusy) {
    Items items;
    SingleTask lane;
    lane.Run(items.Make("a"));
    lane.Run(items.Make("b"));
    items.CompleteOldest();
    lane.Run(items.Make("c"));
    EXPECT_EQ(items.started, (Names{"a", "c"}));
}

TEST(SingleTaskTest, SerialQueuesAndStopOnlyQueues) {
    Items items;
    SingleTaskSerial lane;
    lane.Run(items.Make("a"));
    lane.Run(items.Make("b"));
    lane.Run(items.Make("c"));
    EXPECT_EQ(items.started, (Names{"a"}));
    items.CompleteOldest();
    items.CompleteOldest();
    items.CompleteOldest();
    EXPECT_EQ(items.started, (Names{"a", "b", "c"}));

    lane.Stop();
    lane.Run(items.Make("d"));
    lane.Start();
    EXPECT_EQ(items.started.size(), 3u);  // Start alone starts nothing
    lane.Run(items.Make("e"));
    items.CompleteOldest();
    items.CompleteOldest();
    EXPECT_EQ(items.started, (Names{"a", "b", "c", "e", "d"}));
}

TEST(SingleTaskTest, PriorityRunsSmallerValuesFirstAndPauseKeepsTheQueue) {
    Items items;
    SingleTaskPriority lane(true);
    lane.Run(items.Make("running"), 0);
    lane.Run(items.Make("p5"), 5);
    lane.Run(items.Make("p1"), 1);
    lane.Run(items.Make("p3"), 3);
    lane.Run(items.Make("p1b"), 1);
    EXPECT_EQ(lane.Count(), 4);
    items.CompleteOldest();
    items.CompleteOldest();
    lane.Pause();
    items.CompleteOldest();  // p1b ends; the pause ends the drain here
    EXPECT_EQ(items.started, (Names{"running", "p1", "p1b"}));
    EXPECT_EQ(lane.Count(), 2);
    lane.Start();
    items.CompleteOldest();
    items.CompleteOldest();
    EXPECT_EQ(items.started, (Names{"running", "p1", "p1b", "p3", "p5"}));

    lane.Run(items.Make("x"), 0);
    lane.Run(items.Make("y"), 2);
    lane.Stop();
    EXPECT_EQ(lane.Count(), 0);
    items.CompleteOldest();
    EXPECT_EQ(items.started.back(), "x");
}

TEST(SingleTaskTest, PriorityCreatedStoppedWaitsForStart) {
    Items items;
    SingleTaskPriority lane(false);
    lane.Run(items.Make("a"), 1);
    EXPECT_TRUE(items.started.empty());
    lane.Start();
    EXPECT_EQ(items.started, (Names{"a"}));
}

TEST(SingleTaskTest, FailedItemIsLoggedAndTheLaneGoesOn) {
    engine::LogCapture log;
    std::vector<std::string> ran;
    AsyncAction failsLater = [] {
        return Task<>::FromException(std::make_exception_ptr(std::runtime_error("download broke")));
    };
    AsyncAction throwsAtStart = []() -> Task<> { throw std::runtime_error("bad start"); };
    AsyncAction ok = [&] {
        ran.push_back("ok");
        return Task<>::FromResult();
    };
    SingleTask single;
    single.Run(failsLater);
    single.Run(ok);
    SingleTaskSerial serial;
    serial.Run(throwsAtStart);
    serial.Run(ok);
    SingleTaskPriority priority(true);
    priority.Run(failsLater, 0);
    priority.Run(ok, 0);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_TRUE(log.Has("async item failed: download broke"));
    EXPECT_TRUE(log.Has("async item failed: bad start"));
}

TEST(SingleTaskTest, ManyItemsThatCompleteAtOnceDoNotNest) {
    SingleTaskSerial lane;
    Items items;
    lane.Run(items.Make("first"));
    int count = 0;
    for (int i = 0; i < 100000; ++i)
        lane.Run([&] {
            ++count;
            return Task<>::FromResult();
        });
    items.CompleteOldest();
    EXPECT_EQ(count, 100000);
}

TEST(SingleTaskTest, CompletionOnAnotherThreadResumesOnTheDispatcher) {
    SingleTaskSerial lane;
    std::vector<std::string> order;
    TaskCompletionSource<> tcs;
    lane.Run([&] {
        order.push_back("a");
        return tcs.GetTask();
    });
    lane.Run([&] {
        order.push_back("b");
        return Task<>::FromResult();
    });
    std::thread([tcs] { tcs.SetResult(); }).join();
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    engine::Dispatcher::RunPending(0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}
