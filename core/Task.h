#pragma once
// A completion handle of asynchronous work: completes once with a value or a failure;
// continuations run when it completes (at once when it already has).
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Routine.h"

namespace KStore {

template <typename T = void>
class Task {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::mutex mutex;
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::function<void()>> continuations;
    };

public:
    Task() = default;

    bool Valid() const { return static_cast<bool>(state_); }
    bool IsCompleted() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }
    bool IsFaulted() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->done && state_->error;
    }
    std::exception_ptr Exception() const {
        if (!state_) return nullptr;
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }
    // The value of a completed task; rethrows its failure. Ask only once IsCompleted().
    Value Result() const {
        if (!state_) throw std::logic_error("Result of an empty task");
        std::lock_guard lock(state_->mutex);
        if (state_->error) std::rethrow_exception(state_->error);
        return state_->value.value();
    }
    // Runs `f` once the task has completed: on the completing thread, or at once.
    void ContinueWith(std::function<void()> f) const {
        if (!state_ || !f) return;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->done) {
                state_->continuations.push_back(std::move(f));
                return;
            }
        }
        f();
    }

    static Task FromResult(Value v = Value{}) {
        Task t = Make();
        t.Complete(std::move(v), nullptr);
        return t;
    }
    static Task FromException(std::exception_ptr e) {
        Task t = Make();
        t.Complete(std::nullopt, std::move(e));
        return t;
    }

private:
    template <typename>
    friend class TaskCompletionSource;

    static Task Make() {
        Task t;
        t.state_ = std::make_shared<State>();
        return t;
    }
    bool Complete(std::optional<Value> v, std::exception_ptr e) const {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) return false;
            state_->done = true;
            state_->value = std::move(v);
            state_->error = std::move(e);
            run.swap(state_->continuations);
        }
        for (auto& f : run) f();
        return true;
    }

    std::shared_ptr<State> state_;
};

template <typename T = void>
class TaskCompletionSource {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    TaskCompletionSource() : task_(Task<T>::Make()) {}
    Task<T> GetTask() const { return task_; }
    bool SetResult(Value v = Value{}) const { return task_.Complete(std::move(v), nullptr); }
    bool SetException(std::exception_ptr e) const { return task_.Complete(std::nullopt, std::move(e)); }

private:
    Task<T> task_;
};

// A routine may wait for a task: `auto sprite = co_await AssetManager::Instance().LoadSpriteAsync(p);`
// resumes in the routine phase once the task has completed (at once when it has) and gives
// its value; a failed task ends the routine with its exception logged.
template <typename T>
struct TaskAwaiter {
    Task<T> task;
    bool await_ready() const { return !task.Valid() || task.IsCompleted(); }
    void await_suspend(engine::Routine::Handle h) const {
        h.promise().wait = engine::WaitKind::Until;
        h.promise().until = [t = task] { return t.IsCompleted(); };
    }
    auto await_resume() const { return task.Result(); }
};

template <typename T>
TaskAwaiter<T> operator co_await(Task<T> task) {
    return {std::move(task)};
}

}  // namespace KStore
