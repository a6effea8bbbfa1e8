/*
 * Runs asynchronous items one at a time on a lane: Pump starts an item, waits for it through a
 * continuation, then asks its `next` callback for more until that gives an empty action. The
 * runners differ in what they do with an action that arrives while the lane is busy and in what
 * their callback hands out. A valid task_ is what marks the lane busy, so Finish clears it after
 * each item.
 */
#include "core/SingleTask.h"

#include "core/ExceptionText.h"
#include <thread>

#include "engine/Dispatcher.h"
#include "engine/Log.h"

namespace KStore::detail {

void Lane::Pump(AsyncAction first, std::function<AsyncAction()> next) {
    AsyncAction item = std::move(first);
    for (;;) {
        if (!item) item = next();
        if (!item) return;
        try {
            task_ = item();
        } catch (...) {
            task_ = Task<>::FromException(std::current_exception());
        }
        item = nullptr;
        // An item that returns an empty handle counts as done. Left as it is, its IsCompleted()
        // would be false and ContinueWith would drop the continuation, so the lane would never go
        // on.
        if (!task_.Valid()) task_ = Task<>::FromResult();
        if (!task_.IsCompleted()) {
            // The continuation, or its posted copy, can run after the lane is destroyed; the weak
            // flag then no longer locks and `this` is not touched.
            std::weak_ptr<bool> alive = alive_;
            auto resume = [this, alive, next] {
                auto a = alive.lock();
                if (!a || !*a) return;
                Finish();
                Pump(nullptr, next);
            };
            // The lane goes on on the thread that runs it: a completion on another thread
            // hands the rest to the main-thread dispatcher.
            task_.ContinueWith([resume, owner = std::this_thread::get_id()] {
                if (std::this_thread::get_id() == owner) resume();
                else engine::Dispatcher::Post(resume);
            });
            return;
        }
        Finish();
    }
}

void Lane::Finish() {
    if (task_.IsFaulted()) engine::Log::Error("async item failed: " + ExceptionText(task_.Exception()));
    task_ = Task<>();
}

}  // namespace KStore::detail

void SingleTask::Run(AsyncAction action) {
    if (task.Busy() || !action) return;
    task.Pump(std::move(action), [] { return AsyncAction(); });
}

void SingleTaskSerial::Run(AsyncAction action) {
    if (!action) return;
    if (isStop || task.Busy()) {
        appendActions.push_back(std::move(action));
        return;
    }
    task.Pump(std::move(action), [this]() -> AsyncAction {
        if (isStop || appendActions.empty()) return nullptr;
        AsyncAction a = std::move(appendActions.front());
        appendActions.pop_front();
        return a;
    });
}

int SingleTaskPriority::Count() const {
    int n = 0;
    for (const auto& [priority, queue] : tasks) n += static_cast<int>(queue.size());
    return n;
}

void SingleTaskPriority::Run(AsyncAction action, int priority) {
    if (!action) return;
    RunTask(std::move(action), priority);
}

void SingleTaskPriority::Stop() {
    isStop = true;
    Clear();
}

void SingleTaskPriority::Start() {
    isStop = false;
    // A null first action sends Pump straight to the queue, and the 0 is not used. If an item is
    // still running, RunTask just returns and that item's completion drains the queue.
    RunTask(nullptr, 0);
}

void SingleTaskPriority::RunTask(AsyncAction action, int priority) {
    if (isStop || task.Busy()) {
        if (action) tasks[priority].push_back(std::move(action));
        return;
    }
    // A pause ends the drain after the running item; Start() drains the rest.
    task.Pump(std::move(action), [this]() -> AsyncAction {
        // No empty queue stays in the map, so front() has an element. With 5, 1, 5 waiting, the 1
        // goes first, then the two 5s in order of arrival.
        if (isStop || tasks.empty()) return nullptr;
        auto lowest = tasks.begin();
        AsyncAction a = std::move(lowest->second.front());
        lowest->second.pop_front();
        if (lowest->second.empty()) tasks.erase(lowest);
        return a;
    });
}

void SingleTaskPriority::Clear() {
    for (auto& [priority, queue] : tasks) queue.clear();
    tasks.clear();
}
