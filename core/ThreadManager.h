/*
 * Defines what carries a task from submission to completion: a settable event, the task and result
 * interfaces, AsyncTask as their implementation, and the pool. A caller hands a task or a function
 * to ThreadManager::Run and gets back a result object. The executing thread calls Execute, or
 * OnException if that throws, and in AsyncTask both end in Complete, which sets the flag and the
 * event that Wait looks at. The result keeps its task alive, while the task refers to its result
 * weakly.
 */
#pragma once
// Worker-thread pool: one worker per processor, fed from one first-in first-out queue.
// Work items run off the main thread and must not touch engine objects.
#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/ExceptionText.h"
#include "core/Singleton.h"
#include "engine/Log.h"

namespace KStore {

// A manual-reset event: stays set until reset; waiters block while it is unset.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet) : set_(initiallySet) {}
    void Set() {
        {
            std::lock_guard lock(m_);
            set_ = true;
        }
        cv_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(m_);
        set_ = false;
    }
    bool IsSet() {
        std::lock_guard lock(m_);
        return set_;
    }
    void WaitOne() {
        std::unique_lock lock(m_);
        // The predicate lets an already set event pass without blocking and sends spurious
        // wake-ups back to sleep.
        cv_.wait(lock, [this] { return set_; });
    }
    bool WaitOne(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, timeout, [this] { return set_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool set_;
};

class ITaskResult {
public:
    virtual ~ITaskResult() = default;
    virtual int TaskId() const = 0;
    virtual std::any Data() const = 0;
    virtual bool IsCompleted() const = 0;
    virtual bool Wait() = 0;
    virtual bool Wait(int millisecondsTimeout) = 0;
    virtual bool Wait(std::chrono::milliseconds timeout) = 0;
};

// The typed form of a result (C++ names the typed interfaces apart from the untyped ones).
template <typename T>
class ITaskResultOf : public ITaskResult {
public:
    virtual T TypedData() const = 0;
};

class ITask {
public:
    virtual ~ITask() = default;
    virtual int Id() const = 0;
    virtual std::any Data() const = 0;
    virtual std::shared_ptr<ITaskResult> Result() = 0;
    virtual void Execute() = 0;
    virtual void OnException(std::exception_ptr ex) = 0;
};

template <typename T>
class ITaskOf : public ITask {
public:
    virtual T TypedData() const = 0;
    virtual std::shared_ptr<ITaskResultOf<T>> TypedResult() = 0;
};

// An action taking one data value; the submitter may wait for its completion.
template <typename T>
class AsyncTask : public ITaskOf<T>, public std::enable_shared_from_this<AsyncTask<T>> {
public:
    // The waiter's handle. It stores nothing but the task and reads its answers from there, so it
    // also shows data changed by SetData and a completion undone by Reset.
    class TaskResult : public ITaskResultOf<T> {
    public:
        explicit TaskResult(std::shared_ptr<AsyncTask> task) : mTask(std::move(task)) {}
        int TaskId() const override { return mTask->Id(); }
        std::any Data() const override { return mTask->Data(); }
        T TypedData() const override { return mTask->TypedData(); }
        bool IsCompleted() const override { return mTask->mIsCompleted.load(); }
        // Blocks without limit and so has no false answer. A failed action counts as completed
        // too, since OnException also calls Complete.
        bool Wait() override {
            if (IsCompleted()) return true;
            std::this_thread::yield();
            mTask->mCompletedEvent.WaitOne();
            return true;
        }
        // Zero or a negative number does not wait but answers the current state; -1 does not mean
        // forever here.
        bool Wait(int millisecondsTimeout) override { return Wait(std::chrono::milliseconds(millisecondsTimeout)); }
        bool Wait(std::chrono::milliseconds timeout) override {
            if (IsCompleted()) return true;
            std::this_thread::yield();
            return mTask->mCompletedEvent.WaitOne(timeout);
        }

    private:
        std::shared_ptr<AsyncTask> mTask;
    };

    AsyncTask(std::function<void(T)> action, T data)
        : mId(++sTaskId), mData(std::move(data)), mAction(std::move(action)) {}

    int Id() const override { return mId; }
    std::any Data() const override {
        std::lock_guard lock(mDataMutex);
        return mData;
    }
    T TypedData() const override {
        std::lock_guard lock(mDataMutex);
        return mData;
    }
    std::shared_ptr<ITaskResult> Result() override { return TypedResult(); }
    // Answers the same object as long as someone holds it and makes a new one otherwise.
    // shared_from_this requires that the task is already owned by a shared_ptr.
    std::shared_ptr<ITaskResultOf<T>> TypedResult() override {
        auto r = mTaskResult.lock();
        if (!r) {
            r = std::make_shared<TaskResult>(this->shared_from_this());
            mTaskResult = r;
        }
        return r;
    }
    // The action gets a copy of the data and runs without mDataMutex held, so it may call SetData
    // itself; the next Execute sees the new value. If the action throws, Complete is skipped here
    // and left to OnException.
    void Execute() override {
        if (mAction) mAction(TypedData());
        Complete();
    }
    // Logged before the waiters are released, so they find the line written.
    void OnException(std::exception_ptr ex) override {
        engine::Log::Error(ExceptionText(ex));
        Complete();
    }
    void Reset() {
        mIsCompleted = false;
        mCompletedEvent.Reset();
    }
    void SetData(T data) {
        std::lock_guard lock(mDataMutex);
        mData = std::move(data);
    }

private:
    // The flag goes first, so whoever the event releases already finds IsCompleted true.
    void Complete() {
        mIsCompleted = true;
        mCompletedEvent.Set();
    }

    // A static member of a template exists once per T, so ids count from 1 for each data type, and
    // two tasks of different T can have the same id.
    static inline std::atomic<int> sTaskId{0};
    int mId;
    std::atomic<bool> mIsCompleted{false};
    mutable std::mutex mDataMutex;
    T mData;
    std::function<void(T)> mAction;
    ManualResetEvent mCompletedEvent{false};
    // Weak because TaskResult owns the task; a strong pointer here would form a cycle that frees
    // neither.
    std::weak_ptr<TaskResult> mTaskResult;
};

class ThreadManager : public Singleton<ThreadManager> {
public:
    ThreadManager();
    ~ThreadManager();

    std::shared_ptr<ITaskResult> Run(std::shared_ptr<ITask> task, bool withSeparateThread);
    // The cast selects the untyped overload. Given the typed pointer, this template would again be
    // the best match and call itself without end.
    template <typename T>
    std::shared_ptr<ITaskResultOf<T>> Run(std::shared_ptr<ITaskOf<T>> task, bool withSeparateThread) {
        if (!task) return nullptr;
        Run(std::static_pointer_cast<ITask>(task), withSeparateThread);
        return task->TypedResult();
    }
    template <typename T>
    std::shared_ptr<ITaskResultOf<T>> Run(std::function<void(T)> action, T data, bool withSeparateThread) {
        // T is spelled out because it cannot be deduced from a shared_ptr to AsyncTask, which is
        // converted to one of ITaskOf in the call.
        return Run<T>(std::make_shared<AsyncTask<T>>(std::move(action), std::move(data)), withSeparateThread);
    }
    std::shared_ptr<ITaskResult> Run(std::function<void()> action, bool withSeparateThread);

    int GetWorkerCount() const { return static_cast<int>(mWorkers.size()); }
    // Joins the workers, so it must be called from a thread outside the pool; GetWorkerCount is 0
    // afterwards.
    void ReleaseData() { Uninitialze(); }

    // The processor count the pool is sized from; tests may set it before the first use.
    static void SetProcessorCountOverride(std::optional<int> count);

    class Worker {
    public:
        void Init(ThreadManager* threadManager);
        void Uninit();
        bool IsBusy() const { return mBusy.load(); }
        void Awake() { mPauseEvent.Set(); }

    private:
        void OnPause() { mPauseEvent.Reset(); }
        void Run(const std::shared_ptr<ITask>& task);
        void Proc();

        std::atomic<bool> mBusy{false};
        std::thread mThread;
        ManualResetEvent mStopEvent{false};
        ManualResetEvent mPauseEvent{true};
        ThreadManager* mThreadManager = nullptr;
        friend class ThreadManager;
    };

private:
    void Initialize();
    void Uninitialze();
    bool TryGetTask(std::shared_ptr<ITask>& task, Worker& callback_on_empty);

    // Guards mTasks and also orders a worker's pause against new tasks and stop requests.
    std::mutex mTasksMonitor;
    std::deque<std::shared_ptr<ITask>> mTasks;
    // Held by pointer because a running thread keeps the address of its Worker, which must not
    // move when the vector grows.
    std::vector<std::unique_ptr<Worker>> mWorkers;
};

}  // namespace KStore
