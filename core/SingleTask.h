#pragma once
// Single-lane runners of asynchronous work items: a work item starts its work and returns
// the completion handle; the runner waits for it without blocking, then goes on.
// SingleTask drops work while busy, SingleTaskSerial queues it, SingleTaskPriority queues it
// by priority (smaller value first). A failed item is logged and the lane goes on.
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "core/Task.h"

using AsyncAction = std::function<KStore::Task<>()>;

namespace KStore::detail {

// Starts items one after another: `first`, then whatever `next` hands out, until it hands
// out nothing. Items that complete at once are run in a loop, not by recursion.
class Lane {
public:
    Lane() : alive_(std::make_shared<bool>(true)) {}
    ~Lane() { *alive_ = false; }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    bool Busy() const { return task_.Valid(); }
    void Pump(AsyncAction first, std::function<AsyncAction()> next);

private:
    void Finish();
    Task<> task_;
    std::shared_ptr<bool> alive_;
};

}  // namespace KStore::detail

class SingleTask {
public:
    virtual ~SingleTask() = default;
    virtual void Run(AsyncAction action);

protected:
    KStore::detail::Lane task;
};

class SingleTaskSerial : public SingleTask {
public:
    void Run(AsyncAction action) override;
    void Stop() { isStop = true; }
    void Start() { isStop = false; }

private:
    std::deque<AsyncAction> appendActions;
    bool isStop = false;
};

class SingleTaskPriority {
public:
    explicit SingleTaskPriority(bool isInitStart) : isStop(!isInitStart) {}
    int Count() const;
    void Run(AsyncAction action, int priority);
    void Stop();
    void Pause() { isStop = true; }
    void Start();

private:
    void RunTask(AsyncAction action, int priority);
    void Clear();

    KStore::detail::Lane task;
    bool isStop;
    std::map<int, std::deque<AsyncAction>> tasks;
};
