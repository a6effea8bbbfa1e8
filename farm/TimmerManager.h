/*
 * Separates what callers use, the two interfaces, from the implementation that owns the timers.
 * ITimer pointers are handed out but never owned by the caller. Time is kept in two parts, a
 * stored total and a start time for the running stretch, and a timer is complete when their sum
 * reaches the duration. DoUpdate has to be called regularly, because completion is noticed only
 * there.
 */
#pragma once
// Named countdown timers of the farm, measured on the local wall clock (not frames, not
// the scaled game time). Finished timer objects are pooled and reused for new ids.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DateTime.h"

namespace Module::Timer {

class ITimer {
public:
    virtual ~ITimer() = default;
    virtual const std::string& ID() const = 0;
    // Time of the earlier running stretches (before the last pause), in seconds.
    virtual float CurrentTime() const = 0;
    // CurrentTime / Duration within 0..1; 0 for a zero duration.
    virtual float Percent() const = 0;
    virtual float Duration() const = 0;
    virtual bool IsLoop() const = 0;
    virtual bool IsTiming() const = 0;
    virtual bool IsComplete() const = 0;
    virtual void DoUpdate() = 0;
    // Starts the timer afresh under the given values and drops its listeners; add them again after
    // the call.
    virtual void ResetData(const std::string& id, float duration, bool loop) = 0;
    virtual void Continue() = 0;
    virtual void Pause() = 0;
    // Clears the stored time and the completion listeners. With isComplete true the listeners are
    // called first, unless the timer had already completed.
    virtual void Stop(bool isComplete) = 0;
    // Both listener methods return the timer itself, so calls can be chained onto the result of a
    // create call once it is known not to be null.
    virtual ITimer* AddUpdataListener(std::function<void()> callback) = 0;
    virtual ITimer* AddCompleteListener(std::function<void()> callback) = 0;
};

class ITimerManager {
public:
    virtual ~ITimerManager() = default;
    // Null when the id belongs to a timer that is still timing.
    virtual ITimer* CreateTimer(const std::string& id, float duration, bool isLoop) = 0;
    // Null for an unknown id. A timer that is not timing is returned as it stands, without taking
    // the new values.
    virtual ITimer* ResetTimerData(const std::string& id, float duration, bool isLoop) = 0;
    // Gives a timer whether or not the id was in use, so its result needs no null check with
    // TimmerManager.
    virtual ITimer* CreateOrRestartTimer(const std::string& id, float duration, bool isLoop) = 0;
    virtual ITimer* GetTimer(const std::string& id) = 0;
    virtual void StopTimmer(ITimer* timer, bool isComplete) = 0;
    virtual void DoUpdate() = 0;
    virtual void ContinueAll() = 0;
    virtual void PauseAll() = 0;
    virtual void StopAll() = 0;
};

class TimmerManager : public ITimerManager {
public:
    // Usable without a manager as long as someone calls DoUpdate; active and serial are
    // bookkeeping that the timer itself never reads.
    class Timmer : public ITimer {
    public:
        Timmer(const std::string& id, float duration, bool loop) { InitData(id, duration, loop); }

        const std::string& ID() const override { return id_; }
        float CurrentTime() const override { return _runTimeTotal; }
        float Percent() const override;
        float Duration() const override { return _duration; }
        bool IsLoop() const override { return isLoop_; }
        bool IsTiming() const override { return isTiming_; }
        bool IsComplete() const override { return isComplete_; }
        void DoUpdate() override;
        void ResetData(const std::string& id, float duration, bool loop) override { InitData(id, duration, loop); }
        void Continue() override;
        void Pause() override;
        void Stop(bool isComplete) override;
        ITimer* AddUpdataListener(std::function<void()> callback) override;
        ITimer* AddCompleteListener(std::function<void()> callback) override;

        void InitData(const std::string& id, float duration, bool loop);
        float GetCurrentTimingTime() const;
        bool JudgeIsComplete() const;
        void NoLoop();
        // Which pool the timer is in (the manager's bookkeeping).
        bool active = true;
        // Creation rank: the manager steps its timers in this order.
        long serial = 0;

    private:
        void Reset();
        void CallComplete();
        // Full running time, unlike CurrentTime, which leaves out the stretch in progress.
        float RunningTime() const { return _runTimeTotal + GetCurrentTimingTime(); }

        std::vector<std::function<void()>> _onUpdate;
        std::vector<std::function<void()>> _onComplete;
        std::string id_;
        bool isLoop_ = false;
        bool isTiming_ = false;
        bool isComplete_ = false;
        bool paused_ = false;
        // Meaningful only while isTiming_ is set; Continue takes a new one.
        engine::DateTime _startTime;
        // Seconds of the stretches that ended with a pause. Reset and Stop return it to zero.
        float _runTimeTotal = 0;
        float _duration = 0;
        // Calls to skip between evaluations, counted by _frameTimes; at 0 none are skipped.
        int _offsetFranme = 0;
        int _frameTimes = 0;
    };

    ITimer* CreateTimer(const std::string& id, float duration, bool isLoop) override;
    ITimer* ResetTimerData(const std::string& id, float duration, bool isLoop) override;
    ITimer* CreateOrRestartTimer(const std::string& id, float duration, bool isLoop) override;
    ITimer* GetTimer(const std::string& id) override;
    void StopTimmer(ITimer* timer, bool isComplete) override;
    void DoUpdate() override;
    void ContinueAll() override;
    void PauseAll() override;
    void StopAll() override;

    int ActiveCount() const;
    int InactiveCount() const;
    // Every timer object the manager ever made.
    int TimerObjectCount() const { return static_cast<int>(timers_.size()); }

private:
    void Activate(Timmer* t);
    void Deactivate(Timmer* t);
    std::vector<Timmer*> ActiveInOrder() const;

    std::vector<std::unique_ptr<Timmer>> timers_;  // owner, in creation order
    // Pointers into timers_, which stay valid when that vector grows because it holds each object
    // by unique_ptr. A finished timer stays listed under its id until its object is reused, so
    // GetTimer still finds it.
    std::map<std::string, Timmer*> _timersDic;
    long nextSerial_ = 0;
    // Cleared when a step begins and raised by Activate and Deactivate, to tell DoUpdate that the
    // set it copied is out of date.
    bool deactivatedInStep_ = false;
};

}  // namespace Module::Timer
