/*
 * Runs the timers from a per-frame step that compares wall-clock time with each duration. A timer
 * adds up its finished stretches and measures the current one from its start time, so pausing
 * costs no accuracy. The manager finds timers by id, marks them active or idle, and hands idle
 * objects to new ids. Completion travels through the listener list: the manager's own listener
 * comes first and retires the timer before the caller's listeners run.
 */
#include "farm/TimmerManager.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"

namespace Module::Timer {

// ---- one timer -------------------------------------------------------------------------

void TimmerManager::Timmer::InitData(const std::string& id, float duration, bool loop) {
    id_ = id;
    _duration = duration;
    isLoop_ = loop;
    // There is no separate start call: a timer runs from the moment its data is set.
    Reset();
}

void TimmerManager::Timmer::Reset() {
    isTiming_ = true;
    isComplete_ = false;
    _startTime = engine::DateTime::Now();
    _runTimeTotal = 0;
    // Both lists are emptied, so listeners have to be added after a reset, as CreateTimer does
    // with its own.
    _onUpdate.clear();
    _onComplete.clear();
}

float TimmerManager::Timmer::GetCurrentTimingTime() const {
    // The start time of a paused or stopped timer is stale, so its current stretch counts as zero.
    if (!isTiming_) return 0;
    return static_cast<float>((engine::DateTime::Now() - _startTime).TotalSeconds());
}

float TimmerManager::Timmer::Percent() const {
    // Also keeps the division below from a zero duration.
    if (_duration <= 0) return 0;
    return std::clamp(_runTimeTotal / _duration, 0.0f, 1.0f);
}

bool TimmerManager::Timmer::JudgeIsComplete() const { return RunningTime() >= _duration; }

void TimmerManager::Timmer::CallComplete() {
    // A listener may reset this timer (and so empty the list) while it runs.
    auto listeners = _onComplete;
    for (auto& l : listeners)
        if (l) l();
}

void TimmerManager::Timmer::NoLoop() {
    if (isComplete_) CallComplete();
}

void TimmerManager::Timmer::DoUpdate() {
    // The counter is raised before the test, so with the offset at 0 the first call gives 1 < 0,
    // which is false, and the timer is evaluated on each call. An offset of 3 would let two calls
    // pass and evaluate on the third.
    if (++_frameTimes < _offsetFranme) return;
    _frameTimes = 0;
    if (isComplete_ || !isTiming_) return;
    isComplete_ = JudgeIsComplete();
    if (isLoop_) {
        if (isComplete_) {
            CallComplete();
            Reset();
        }
    } else {
        NoLoop();
    }
    // Copied after the completion ran, so update listeners added by a completion listener are
    // already called in this step. The copy also lets a listener add others without upsetting the
    // loop.
    auto listeners = _onUpdate;
    for (auto& l : listeners)
        if (l) l();
}

void TimmerManager::Timmer::Pause() {
    // A paused timer has no running stretch to add.
    if (!isTiming_) return;
    // The stretch must be added while isTiming_ is still true, because GetCurrentTimingTime
    // returns 0 afterwards. With a duration of 5, pausing after 2 seconds stores 2, Percent gives
    // 0.4, and 3 more seconds are needed after Continue.
    _runTimeTotal += GetCurrentTimingTime();
    isTiming_ = false;
}

void TimmerManager::Timmer::Continue() {
    // A running timer keeps the stretch it is in.
    if (isTiming_) return;
    isTiming_ = true;
    _startTime = engine::DateTime::Now();
}

void TimmerManager::Timmer::Stop(bool isComplete) {
    bool wasComplete = isComplete_;
    isTiming_ = false;
    _runTimeTotal = 0;
    // Completion is announced at most once: a timer that already ran out does not call its
    // listeners again when it is stopped.
    if (!wasComplete && isComplete) CallComplete();
    _onComplete.clear();
}

ITimer* TimmerManager::Timmer::AddUpdataListener(std::function<void()> callback) {
    _onUpdate.push_back(std::move(callback));
    return this;
}

ITimer* TimmerManager::Timmer::AddCompleteListener(std::function<void()> callback) {
    _onComplete.push_back(std::move(callback));
    return this;
}

// ---- the manager -----------------------------------------------------------------------

void TimmerManager::Activate(Timmer* t) {
    // A move in either direction raises the flag, so DoUpdate also ends its step when a listener
    // brings an idle timer back.
    if (!t->active) deactivatedInStep_ = true;
    t->active = true;
}

void TimmerManager::Deactivate(Timmer* t) {
    if (t->active) deactivatedInStep_ = true;
    t->active = false;
}

ITimer* TimmerManager::CreateTimer(const std::string& id, float duration, bool isLoop) {
    Timmer* t = nullptr;
    if (auto it = _timersDic.find(id); it != _timersDic.end()) {
        t = it->second;
        // A null result means the id is still timing. A paused or stopped timer gets past this
        // test and is started anew in the same object.
        if (t->IsTiming()) return nullptr;
        Activate(t);
        t->ResetData(id, duration, isLoop);
    } else {
        for (auto& candidate : timers_)
            if (!candidate->active) {
                t = candidate.get();
                break;
            }
        if (t) {
            // The object leaves its former id before it takes the new one; otherwise both ids
            // would lead to the same timer.
            _timersDic.erase(t->ID());
            Activate(t);
            t->ResetData(id, duration, isLoop);
        } else {
            timers_.push_back(std::make_unique<Timmer>(id, duration, isLoop));
            t = timers_.back().get();
        }
        // Taken only for a new id, so a timer restarted under its own id keeps its place in the
        // step order.
        t->serial = nextSerial_++;
        _timersDic[id] = t;
    }
    // Registered before the caller can add anything, so the timer is already idle when the
    // caller's listeners run and one of them may get this very object for a new id.
    t->AddCompleteListener([this, t] {
        if (!t->IsLoop()) Deactivate(t);
    });
    return t;
}

ITimer* TimmerManager::ResetTimerData(const std::string& id, float duration, bool isLoop) {
    auto it = _timersDic.find(id);
    if (it == _timersDic.end()) return nullptr;
    Timmer* t = it->second;
    if (t->IsTiming()) {
        Activate(t);
        t->ResetData(id, duration, isLoop);
    }
    return t;
}

ITimer* TimmerManager::CreateOrRestartTimer(const std::string& id, float duration, bool isLoop) {
    // The two calls complement each other: CreateTimer declines an id that is timing, and
    // ResetTimerData resets just such a timer.
    if (ITimer* t = CreateTimer(id, duration, isLoop)) return t;
    return ResetTimerData(id, duration, isLoop);
}

ITimer* TimmerManager::GetTimer(const std::string& id) {
    auto it = _timersDic.find(id);
    return it == _timersDic.end() ? nullptr : it->second;
}

void TimmerManager::StopTimmer(ITimer* timer, bool isComplete) {
    if (!timer) return;
    timer->Stop(isComplete);
    // The search compares addresses, so a timer that this manager does not own is stopped but
    // changes nothing in the pool.
    for (auto& t : timers_)
        if (t.get() == timer) Deactivate(t.get());
}

std::vector<TimmerManager::Timmer*> TimmerManager::ActiveInOrder() const {
    std::vector<Timmer*> out;
    for (auto& t : timers_)
        if (t->active) out.push_back(t.get());
    std::sort(out.begin(), out.end(), [](const Timmer* a, const Timmer* b) { return a->serial < b->serial; });
    return out;
}

void TimmerManager::DoUpdate() {
    // The step walks a copy of the active set in creation order; once a completion moves a
    // timer out of the set the step ends, and the rest are stepped next frame.
    deactivatedInStep_ = false;
    for (Timmer* t : ActiveInOrder()) {
        if (!t->active) continue;
        try {
            t->DoUpdate();
        } catch (const std::exception& e) {
            engine::Log::Error("timer '" + t->ID() + "': a listener failed: " + e.what());
            return;
        } catch (...) {
            engine::Log::Error("timer '" + t->ID() + "': a listener failed");
            return;
        }
        if (deactivatedInStep_) return;
    }
}

void TimmerManager::ContinueAll() {
    for (Timmer* t : ActiveInOrder()) t->Continue();
}

void TimmerManager::PauseAll() {
    for (Timmer* t : ActiveInOrder()) t->Pause();
}

void TimmerManager::StopAll() {
    // Walks a separate list, since stopping a timer takes it out of the active set.
    for (Timmer* t : ActiveInOrder()) StopTimmer(t, false);
}

int TimmerManager::ActiveCount() const {
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return t->active; }));
}

int TimmerManager::InactiveCount() const { return TimerObjectCount() - ActiveCount(); }

}  // namespace Module::Timer
