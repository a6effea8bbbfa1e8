#pragma once
// Frame-driven routines for plain objects, run on one persistent runner component, and
// actions after a delay.
#include <functional>

#include "core/SingletonComponent.h"
#include "engine/Routine.h"

namespace KStore {

class RoutineRunner : public SingletonComponent<RoutineRunner> {
public:
    // Starts the routine on the runner; empty (and nothing run) when the application is
    // not playing.
    static engine::RoutineHandle Run(engine::Routine routine);
    static void Stop(engine::RoutineHandle handle);
    // Steps the routine on the calling thread without the engine: a plain frame wait goes
    // on at once, an awaited routine is waited for first, any other wait ends it there.
    static void Wait(engine::Routine routine);
    // Calls func once after `delay` seconds of real time; on the next frame for 0, a
    // negative delay or NaN.
    static void SetTimeout(std::function<void()> func, float delay);

private:
    static engine::Routine DelayRun(std::function<void()> func, float delay);
    static void WaitOn(engine::Routine& routine);
};

}  // namespace KStore
