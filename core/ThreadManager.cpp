/*
 * Runs submitted tasks either on a detached thread of their own or through a queue shared by a
 * fixed set of workers. Run pushes a task under mTasksMonitor and wakes idle workers; a worker's
 * Proc loop waits on its pause event, takes a task through TryGetTask, runs it and pauses once it
 * finds the queue empty. Pausing and stopping both happen under the queue's lock, which keeps a
 * wake-up from being lost.
 */
#include "core/ThreadManager.h"

#include <algorithm>

namespace KStore {
namespace {

std::optional<int>& processorOverride() {
    static std::optional<int> value;
    return value;
}

// Runs a task with the worker's failure guard: a failure goes to the task's OnException.
void ExecuteGuarded(const std::shared_ptr<ITask>& task) {
    try {
        task->Execute();
    } catch (...) {
        task->OnException(std::current_exception());
    }
}

}  // namespace

ThreadManager::ThreadManager() { Initialize(); }

ThreadManager::~ThreadManager() { Uninitialze(); }

void ThreadManager::SetProcessorCountOverride(std::optional<int> count) { processorOverride() = count; }

void ThreadManager::Initialize() {
    if (!mWorkers.empty()) return;
    int processors = processorOverride() ? *processorOverride() : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may answer 0 when the count is unknown, and an override may be 0 or
    // negative; the pool still gets one worker.
    int count = std::max(1, processors);
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->Init(this);
        mWorkers.push_back(std::move(worker));
    }
}

void ThreadManager::Uninitialze() {
    // Joined before the vector is cleared, because each running thread uses its Worker through
    // this.
    for (auto& worker : mWorkers) worker->Uninit();
    mWorkers.clear();
    std::lock_guard lock(mTasksMonitor);
    mTasks.clear();
}

// The pause event is reset while the lock is held, so the Awake that follows a later push comes
// after that reset and is not wiped out.
bool ThreadManager::TryGetTask(std::shared_ptr<ITask>& task, Worker& callback_on_empty) {
    std::lock_guard lock(mTasksMonitor);
    if (mTasks.empty()) {
        // A worker told to stop keeps its wake-up, else it would sleep through the stop.
        if (!callback_on_empty.mStopEvent.IsSet()) callback_on_empty.OnPause();
        return false;
    }
    task = std::move(mTasks.front());
    mTasks.pop_front();
    return true;
}

std::shared_ptr<ITaskResult> ThreadManager::Run(std::shared_ptr<ITask> task, bool withSeparateThread) {
    if (!task) return nullptr;
    if (withSeparateThread) {
        std::thread([task] { ExecuteGuarded(task); }).detach();
        return task->Result();
    }
    std::size_t n;
    {
        std::lock_guard lock(mTasksMonitor);
        mTasks.push_back(task);
        n = mTasks.size();
    }
    // At most n idle workers are woken: 3 queued tasks and 8 idle workers wake 3. Busy ones can be
    // skipped because Proc asks for another task after each run.
    for (auto& worker : mWorkers) {
        if (n == 0) break;
        if (!worker->IsBusy()) {
            worker->Awake();
            --n;
        }
    }
    return task->Result();
}

std::shared_ptr<ITaskResult> ThreadManager::Run(std::function<void()> action, bool withSeparateThread) {
    // nullptr_t serves as the data type, so an action without arguments fits AsyncTask; an empty
    // action still completes as a task.
    std::function<void(std::nullptr_t)> wrapped = [action = std::move(action)](std::nullptr_t) {
        if (action) action();
    };
    return Run(std::static_pointer_cast<ITask>(std::make_shared<AsyncTask<std::nullptr_t>>(wrapped, nullptr)),
               withSeparateThread);
}

void ThreadManager::Worker::Init(ThreadManager* threadManager) {
    if (mThread.joinable()) return;
    mThreadManager = threadManager;
    mBusy = false;
    mStopEvent.Reset();
    // Starts set, so the new thread looks at the queue once before it can pause.
    mPauseEvent.Set();
    mThread = std::thread([this] { Proc(); });
}

void ThreadManager::Worker::Uninit() {
    if (mThreadManager) {
        // Under the queue's lock, so the worker cannot pause between our wake-up and its check.
        std::lock_guard lock(mThreadManager->mTasksMonitor);
        mStopEvent.Set();
        mPauseEvent.Set();
    }
    // The lock is released before the join, because the worker may need it in TryGetTask to get
    // back to its stop check.
    if (mThread.joinable()) mThread.join();
    mBusy = false;
}

void ThreadManager::Worker::Run(const std::shared_ptr<ITask>& task) {
    if (!task) return;
    mBusy = true;
    ExecuteGuarded(task);
    mBusy = false;
}

void ThreadManager::Worker::Proc() {
    for (;;) {
        mPauseEvent.WaitOne();
        if (mStopEvent.IsSet()) break;
        std::shared_ptr<ITask> task;
        if (mThreadManager->TryGetTask(task, *this)) Run(task);
        std::this_thread::yield();
    }
}

}  // namespace KStore
