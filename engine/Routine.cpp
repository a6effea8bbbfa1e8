#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

// ---- Routine -----------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (h_) h_.destroy();
        h_ = other.h_;
        other.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

void Routine::Resume() {
    if (done()) return;
    auto& p = h_.promise();
    // Whatever it waited for is over; a finished inner routine is freed here.
    p.child = Routine();
    p.until = nullptr;
    p.wait = WaitKind::None;
    h_.resume();
}

WaitKind Routine::waiting() const { return done() ? WaitKind::None : h_.promise().wait; }
float Routine::waitSeconds() const { return done() ? 0.0f : h_.promise().seconds; }

const std::function<bool()>& Routine::waitCondition() const {
    static const std::function<bool()> none;
    return done() ? none : h_.promise().until;
}

Routine* Routine::child() {
    if (done() || h_.promise().wait != WaitKind::Routine || !h_.promise().child.valid()) return nullptr;
    return &h_.promise().child;
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in routine: ") + e.what());
    } catch (...) {
        Log::Error("exception in routine");
    }
}

// ---- scheduler ---------------------------------------------------------------------

namespace {

struct Entry {
    int id = 0;
    Routine routine;
    const Behaviour* ownerRaw = nullptr;
    Ref<Behaviour> owner;
    bool stopped = false;
    bool running = false;
    WaitKind kind = WaitKind::None;
    int frame = 0;     // the frame it last waited in
    int eofFrame = 0;  // the frame whose end it waits for
    double deadline = 0;
    std::function<bool()> until;
};

struct Scheduler {
    std::vector<std::unique_ptr<Entry>> entries;
    int nextId = 1;
    int iterating = 0;
    bool inEndOfFrame = false;
};

Scheduler& sched() {
    static Scheduler s;
    return s;
}

// Runs the innermost awaited routine of the chain to its next wait, going back up to
// the outer one each time an inner one ends. The routine that now waits, or null once
// the whole chain has ended.
Routine* Advance(Routine& root) {
    std::vector<Routine*> chain{&root};
    while (Routine* c = chain.back()->child()) chain.push_back(c);
    for (;;) {
        Routine* leaf = chain.back();
        leaf->Resume();
        if (leaf->done()) {
            chain.pop_back();
            if (chain.empty()) return nullptr;
            continue;
        }
        if (Routine* c = leaf->child()) {
            chain.push_back(c);
            continue;
        }
        return leaf;
    }
}

void Step(Entry& e) {
    e.running = true;
    Routine* leaf = Advance(e.routine);
    e.running = false;
    if (!leaf) {
        e.stopped = true;
        return;
    }
    e.kind = leaf->waiting();
    e.frame = Time::frameCount();
    switch (e.kind) {
        case WaitKind::ScaledSeconds: e.deadline = Time::timeAsDouble() + leaf->waitSeconds(); break;
        case WaitKind::RealSeconds: e.deadline = Time::realtimeSinceStartupAsDouble() + leaf->waitSeconds(); break;
        case WaitKind::Until: e.until = leaf->waitCondition(); break;
        case WaitKind::EndOfFrame:
            e.eofFrame = Application::inFrame() && !sched().inEndOfFrame ? e.frame : e.frame + 1;
            break;
        default: e.kind = WaitKind::NextFrame; break;
    }
}

bool ReadyInFramePhase(Entry& e) {
    constexpr double kSlack = 1e-6;  // float delays against double clocks
    if (Time::frameCount() <= e.frame) return false;
    switch (e.kind) {
        case WaitKind::ScaledSeconds: return Time::timeAsDouble() + kSlack >= e.deadline;
        case WaitKind::RealSeconds: return Time::realtimeSinceStartupAsDouble() + kSlack >= e.deadline;
        case WaitKind::Until:
            try {
                return !e.until || e.until();
            } catch (const std::exception& ex) {
                Log::Error(std::string("exception in routine wait condition: ") + ex.what());
                e.stopped = true;
                return false;
            }
        case WaitKind::EndOfFrame: return false;
        default: return true;
    }
}

// Frees stopped and finished routines; never while one is running.
void Collect() {
    auto& s = sched();
    if (s.iterating > 0) return;
    std::vector<std::unique_ptr<Entry>> dead;
    auto keep = std::stable_partition(s.entries.begin(), s.entries.end(),
                                      [](auto& e) { return !e->stopped || e->running; });
    std::move(keep, s.entries.end(), std::back_inserter(dead));
    s.entries.erase(keep, s.entries.end());
    dead.clear();  // routine frames are destroyed here; they may start or stop routines
}

void ResumePhase(bool endOfFrame) {
    auto& s = sched();
    s.inEndOfFrame = endOfFrame;
    ++s.iterating;
    size_t count = s.entries.size();  // routines started during the phase wait for the next one
    for (size_t i = 0; i < count; ++i) {
        Entry* e = s.entries[i].get();
        if (e->stopped || e->running) continue;
        if (e->ownerRaw && !e->owner) {
            e->stopped = true;
            continue;
        }
        bool ready = endOfFrame ? e->kind == WaitKind::EndOfFrame && e->eofFrame <= Time::frameCount()
                                : ReadyInFramePhase(*e);
        if (ready && !e->stopped) Step(*e);
    }
    --s.iterating;
    s.inEndOfFrame = false;
    Collect();
}

Entry* FindEntry(RoutineHandle handle) {
    for (auto& e : sched().entries)
        if (e->id == handle.id && !e->stopped) return e.get();
    return nullptr;
}

}  // namespace

RoutineHandle Routines::Start(Routine routine) { return detail::StartRoutineOn(nullptr, std::move(routine)); }

void Routines::Stop(RoutineHandle handle) {
    if (Entry* e = FindEntry(handle)) e->stopped = true;
    Collect();
}

bool Routines::IsRunning(RoutineHandle handle) { return handle && FindEntry(handle) != nullptr; }

int Routines::RunningCount() {
    int n = 0;
    for (auto& e : sched().entries) n += e->stopped ? 0 : 1;
    return n;
}

void Routines::ResumeFramePhase() { ResumePhase(false); }
void Routines::ResumeEndOfFramePhase() { ResumePhase(true); }

namespace detail {

RoutineHandle StartRoutineOn(Behaviour* owner, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    auto& s = sched();
    auto e = std::make_unique<Entry>();
    e->id = s.nextId++;
    e->ownerRaw = owner;
    if (owner) e->owner = Ref<Behaviour>(owner);
    e->routine = std::move(routine);
    Entry* raw = e.get();
    s.entries.push_back(std::move(e));
    RoutineHandle handle{raw->id};
    ++s.iterating;  // keeps `raw` alive while it runs its first step
    Step(*raw);
    --s.iterating;
    Collect();
    return handle;
}

void StopRoutine(const Behaviour* owner, RoutineHandle handle) {
    if (Entry* e = FindEntry(handle); e && e->ownerRaw == owner) e->stopped = true;
    Collect();
}

void StopRoutinesOf(const Behaviour* owner) {
    if (!owner) return;
    for (auto& e : sched().entries)
        if (e->ownerRaw == owner) e->stopped = true;
    Collect();
}

void ResetRoutines() {
    auto& s = sched();
    for (auto& e : s.entries) e->stopped = true;
    Collect();
    s.nextId = 1;
}

}  // namespace detail
}  // namespace engine
