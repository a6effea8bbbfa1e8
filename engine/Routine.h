#pragma once
// Frame-driven routines as C++20 coroutines.
//
//   engine::Routine Blink(Ref<SceneObject> lamp) {
//       while (lamp) {
//           lamp->SetActive(!lamp->activeSelf());
//           co_await engine::WaitForSeconds{0.5f};
//       }
//   }
//   behaviour->StartRoutine(Blink(lamp));      // ends with the behaviour
//   engine::Routines::Start(Blink(lamp));      // scene-independent
//
// A started routine runs at once up to its first co_await. Waits resume in the frame's
// routine phase (after Update) of a later frame: NextFrame on the next frame,
// WaitForSeconds once scaled time has advanced by the delay (never while the time
// scale is 0), WaitForSecondsRealtime by real time, WaitUntil once the predicate
// holds; WaitForEndOfFrame resumes in the end-of-frame phase. co_await on another
// Routine runs it as a part of this one (at once, up to its first wait) and goes on
// when it has finished; stopping the outer routine stops the inner one too.
// An exception escaping a routine is logged and ends it.
#include <coroutine>
#include <functional>

namespace engine {

class Behaviour;

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Until, Routine };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : h_(other.h_) { other.h_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }
    // True when it has run to its end (or is empty).
    bool done() const { return !h_ || h_.done(); }

    // Low-level stepping (the scheduler uses these; so can code that drives a routine
    // by itself): Resume runs it to its next wait; `waiting` names that wait and
    // `child` the inner routine it awaits (null unless waiting == Routine).
    void Resume();
    WaitKind waiting() const;
    float waitSeconds() const;
    const std::function<bool()>& waitCondition() const;
    Routine* child();

    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct Routine::promise_type {
    WaitKind wait = WaitKind::None;
    float seconds = 0;
    std::function<bool()> until;
    Routine child;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

struct Routine::Awaiter {
    Routine inner;
    bool await_ready() const noexcept { return !inner.valid() || inner.done(); }
    void await_suspend(Handle outer) noexcept {
        auto& p = outer.promise();
        p.wait = WaitKind::Routine;
        p.child = static_cast<Routine&&>(inner);
    }
    void await_resume() const noexcept {}
};

inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{static_cast<Routine&&>(*this)}; }

namespace detail {
template <WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = K; }
    void await_resume() const noexcept {}
};
template <WaitKind K>
struct TimedWait {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = K;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::SimpleWait<WaitKind::NextFrame> {};
struct WaitForEndOfFrame : detail::SimpleWait<WaitKind::EndOfFrame> {};
struct WaitForSeconds : detail::TimedWait<WaitKind::ScaledSeconds> {
    explicit WaitForSeconds(float s) { seconds = s; }
};
struct WaitForSecondsRealtime : detail::TimedWait<WaitKind::RealSeconds> {
    explicit WaitForSecondsRealtime(float s) { seconds = s; }
};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().until = predicate;
    }
    void await_resume() const noexcept {}
};

// Names one started routine; empty (0) when nothing was started.
struct RoutineHandle {
    int id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routines {
public:
    // Starts on the scene-independent runner: it survives scene loads.
    static RoutineHandle Start(Routine routine);
    static void Stop(RoutineHandle handle);
    // True while started and not yet finished or stopped.
    static bool IsRunning(RoutineHandle handle);
    static int RunningCount();

    // Phases of the frame loop.
    static void ResumeFramePhase();
    static void ResumeEndOfFramePhase();
};

namespace detail {
RoutineHandle StartRoutineOn(Behaviour* owner, Routine routine);
void StopRoutine(const Behaviour* owner, RoutineHandle handle);
void StopRoutinesOf(const Behaviour* owner);
void ResetRoutines();
}  // namespace detail

}  // namespace engine
