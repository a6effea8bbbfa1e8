#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <vector>

#include "core/ThreadManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace KStore;

namespace {

class ThreadManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Runtime::Reset(); }
    void TearDown() override {
        engine::Runtime::Reset();
        ThreadManager::SetProcessorCountOverride(std::nullopt);
    }
};

struct Tag {};

}  // namespace

TEST_F(ThreadManagerTest, OneWorkerPerProcessorAndAtLeastOne) {
    for (int processors : {0, 1, 3}) {
        ThreadManager::SetProcessorCountOverride(processors);
        EXPECT_EQ(ThreadManager::Instance().GetWorkerCount(), std::max(1, processors)) << processors;
        engine::Runtime::Reset();
    }
}

TEST_F(ThreadManagerTest, QueuedTasksRunInSubmissionOrderAfterABusyWorker) {
    ThreadManager::SetProcessorCountOverride(1);
    auto& pool = ThreadManager::Instance();
    ManualResetEvent gate(false);
    std::mutex m;
    std::vector<int> order;
    auto blocker = pool.Run([&] { gate.WaitOne(); }, false);
    std::vector<std::shared_ptr<ITaskResult>> results;
    for (int i = 0; i < 4; ++i)
        results.push_back(pool.Run(std::function<void(int)>([&](int v) {
                                       std::lock_guard lock(m);
                                       order.push_back(v);
                                   }),
                                   i, false));
    EXPECT_FALSE(blocker->Wait(10));  // times out while the worker is held
    gate.Set();
    for (auto& r : results) EXPECT_TRUE(r->Wait());
    EXPECT_TRUE(blocker->IsCompleted());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::any_cast<int>(results[2]->Data()), 2);
}

TEST_F(ThreadManagerTest, ResetTaskRunsAgainWithTheSameResult) {
    int runs = 0;
    auto task = std::make_shared<AsyncTask<Tag>>([&](Tag) { ++runs; }, Tag{});
    auto second = std::make_shared<AsyncTask<Tag>>(nullptr, Tag{});
    EXPECT_EQ(task->Id(), 1);
    EXPECT_EQ(second->Id(), 2);

    auto result = ThreadManager::Instance().Run(std::static_pointer_cast<ITask>(task), false);
    EXPECT_TRUE(result->Wait());
    EXPECT_TRUE(result->Wait());  // completed: at once
    task->Reset();
    EXPECT_FALSE(result->IsCompleted());
    auto again = ThreadManager::Instance().Run(std::static_pointer_cast<ITask>(task), false);
    EXPECT_EQ(again.get(), result.get());
    EXPECT_TRUE(again->Wait());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ThreadManager::Instance().Run(std::shared_ptr<ITask>(), false), nullptr);
}

TEST_F(ThreadManagerTest, FailingTaskCompletesOnWorkerAndOnSeparateThread) {
    engine::LogCapture log;
    for (bool separate : {false, true}) {
        auto failing = ThreadManager::Instance().Run([] { throw std::runtime_error("unpack failed"); }, separate);
        EXPECT_TRUE(failing->Wait(5000)) << separate;
        EXPECT_TRUE(failing->IsCompleted());
    }
    EXPECT_EQ(log.Count("unpack failed"), 2u);
    // The worker goes on with the next task.
    bool ran = false;
    EXPECT_TRUE(ThreadManager::Instance().Run([&] { ran = true; }, false)->Wait(5000));
    EXPECT_TRUE(ran);
}

// A worker asked to stop the moment it has started must still stop: the pool is started and
// shut down many times in a row, with a watchdog that reports a hang instead of waiting for it.
TEST_F(ThreadManagerTest, ShuttingDownRightAfterStartingNeverHangs) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            std::fprintf(stderr, "thread pool shutdown hangs: a worker slept through its stop\n");
            std::abort();  // the stuck join cannot be undone, so the run ends here
        }
    });
    for (int i = 0; i < 1000; ++i) {
        ThreadManager::SetProcessorCountOverride(3);
        ThreadManager::Instance();
        engine::Runtime::Reset();
    }
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
}
