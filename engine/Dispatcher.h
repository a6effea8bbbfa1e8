#pragma once
// Main-thread dispatcher: any thread queues an action, the main thread runs it.
//
//   Dispatcher::Post(action)          runs at the next RunPending
//   Dispatcher::Post(action, 2.5)     runs at the first RunPending at least 2.5 s (of the
//                                     clock handed to RunPending) after the RunPending
//                                     that picked it up, so never in that same call
//   Dispatcher::RunPending(now)       called once per frame by the Application on the
//                                     main thread, with the unscaled real time since
//                                     start in seconds
//
// Each RunPending first runs the actions posted without delay, in the order they were
// posted, then the delayed actions that have come due, earliest first (in posting order
// when equally due). An action posted while RunPending runs waits for the next call. An
// action that throws is logged and the others still run. A runtime reset drops every
// queued action.
#include <cstddef>
#include <functional>

namespace engine {

class Dispatcher {
public:
    using Action = std::function<void()>;

    // Any thread. A delay of 0 or less (or NaN) means no delay; empty actions are ignored.
    static void Post(Action action, double delaySeconds = 0.0);

    // Main thread only.
    static void RunPending(double nowSeconds);

    // Actions waiting, posted or delayed.
    static std::size_t PendingCount();
};

}  // namespace engine
