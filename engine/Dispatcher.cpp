/*
 * Queues actions from any thread and runs them on the thread that calls RunPending. Post appends
 * to a list under a mutex; RunPending swaps that list out, runs the undelayed actions, then runs
 * the delayed ones now due and stores the newly delayed for later calls. No action runs while the
 * mutex is held, so an action may itself call Post. A reset empties both lists and raises a
 * generation number, which RunPending compares after each action to stop early.
 */
#include "engine/Dispatcher.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {
namespace {

struct Posted {
    Dispatcher::Action action;
    double delay;
    std::uint64_t order;
};

struct Delayed {
    Dispatcher::Action action;
    // Absolute time on the RunPending clock: a delay of 2.5 picked up at 10.0 is due at 12.5.
    double due;
    std::uint64_t order;
};

struct State {
    std::mutex mutex;
    std::vector<Posted> posted;  // shared with posting threads
    std::vector<Delayed> delayed;  // main thread only
    std::uint64_t nextOrder = 0;
    std::uint64_t generation = 0;  // bumped by a reset
};

State& state() {
    // Never deleted, because the reset hook keeps this pointer; the static's initializer runs
    // once, so the hook is added once.
    static State* s = [] {
        auto* created = new State();
        Runtime::AddResetHook([created] {
            std::lock_guard lock(created->mutex);
            created->posted.clear();
            created->delayed.clear();
            ++created->generation;
        });
        return created;
    }();
    return *s;
}

void RunGuarded(const Dispatcher::Action& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Log::Error(std::string("Dispatcher: an action failed: ") + e.what());
    } catch (...) {
        Log::Error("Dispatcher: an action failed");
    }
}

}  // namespace

void Dispatcher::Post(Action action, double delaySeconds) {
    if (!action) return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Numbered under the lock, so the order matches the list; a NaN delay fails the comparison and
    // becomes 0.
    s.posted.push_back({std::move(action), delaySeconds > 0.0 ? delaySeconds : 0.0, s.nextOrder++});
}

void Dispatcher::RunPending(double nowSeconds) {
    State& s = state();
    std::vector<Posted> posted;
    std::uint64_t generation;
    {
        std::lock_guard lock(s.mutex);
        posted.swap(s.posted);
        generation = s.generation;
    }
    auto resetMeanwhile = [&] {
        std::lock_guard lock(s.mutex);
        return s.generation != generation;
    };

    for (Posted& p : posted) {
        if (p.delay > 0.0) continue;
        RunGuarded(p.action);
        if (resetMeanwhile()) return;  // an action reset the runtime: drop the rest
    }

    // Due ones are taken before this call's delayed actions join the list, so those never
    // run in the call that picked them up.
    std::vector<Delayed> due;
    {
        std::lock_guard lock(s.mutex);
        // Actions still waiting move to the front, leaving the due ones as one tail to cut off.
        auto split = std::stable_partition(s.delayed.begin(), s.delayed.end(),
                                           [&](const Delayed& d) { return !(d.due <= nowSeconds); });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(s.delayed.end()));
        s.delayed.erase(split, s.delayed.end());
        for (Posted& p : posted) {
            if (p.delay > 0.0) s.delayed.push_back({std::move(p.action), nowSeconds + p.delay, p.order});
        }
    }
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Delayed& d : due) {
        RunGuarded(d.action);
        if (resetMeanwhile()) return;
    }
}

std::size_t Dispatcher::PendingCount() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.posted.size() + s.delayed.size();
}

}  // namespace engine
