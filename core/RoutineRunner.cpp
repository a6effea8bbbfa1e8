/*
 * Runs routines for code that has no component of its own. Run, Stop and SetTimeout hand the work
 * to the shared component instance and do nothing outside play. Wait needs no engine loop: it
 * drives a routine to its end within the call, as far as its waits allow.
 */
#include "core/RoutineRunner.h"

#include "engine/Application.h"
#include "engine/Reflection.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::RoutineRunner, "KStore.RoutineRunner");

namespace KStore {

engine::RoutineHandle RoutineRunner::Run(engine::Routine routine) {
    // The empty handle tells the caller that the routine will not run; ResourceManager uses it to
    // answer a load at once.
    if (!engine::Application::isPlaying()) return {};
    return Instance()->StartRoutine(std::move(routine));
}

void RoutineRunner::Stop(engine::RoutineHandle handle) {
    if (!handle || !engine::Application::isPlaying()) return;
    Instance()->StopRoutine(handle);
}

// Frame waits are resumed immediately without a frame passing, and a child routine is driven
// first, by recursion, before its parent goes on.
void RoutineRunner::WaitOn(engine::Routine& routine) {
    for (;;) {
        routine.Resume();
        if (routine.done()) return;
        switch (routine.waiting()) {
            case engine::WaitKind::None:
            case engine::WaitKind::NextFrame:
                continue;
            case engine::WaitKind::Routine:
                if (engine::Routine* inner = routine.child()) WaitOn(*inner);
                continue;
            default:
                return;  // a wait only the engine can serve: the rest never runs
        }
    }
}

void RoutineRunner::Wait(engine::Routine routine) {
    if (routine.valid()) WaitOn(routine);
}

void RoutineRunner::SetTimeout(std::function<void()> func, float delay) { Run(DelayRun(std::move(func), delay)); }

engine::Routine RoutineRunner::DelayRun(std::function<void()> func, float delay) {
    // A delay of zero or less still waits one frame, so func does not run inside SetTimeout
    // itself.
    if (delay > 0) co_await engine::WaitForSecondsRealtime{delay};
    else co_await engine::NextFrame{};
    if (func) func();
}

}  // namespace KStore
