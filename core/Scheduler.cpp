/*
 * Calls registered functions from a per-frame Update, each with its own time account. While a pass
 * walks the schedule map, new schedules wait in delayJoins and removals are just marked, so the
 * map does not change under the loop. EndPass then applies both.
 */
#include "core/Scheduler.h"

#include <exception>

#include "core/ExceptionText.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::Scheduler, "KStore.Scheduler");

namespace KStore {

std::uint32_t Scheduler::registerSchedule(Callback func, float interval, std::uint32_t repeat, std::string info) {
    std::uint32_t handle = ++count;
    ScheduleData data;
    data.func = std::move(func);
    data.interval = interval;
    data.repeat = repeat;
    data.handle = handle;
    data.info = std::move(info);
    (isRuning ? delayJoins : handles).emplace(handle, std::move(data));
    return handle;
}

Scheduler::ScheduleData* Scheduler::Find(std::uint32_t handle) {
    if (auto it = handles.find(handle); it != handles.end()) return &it->second;
    if (auto it = delayJoins.find(handle); it != delayJoins.end()) return &it->second;
    return nullptr;
}

void Scheduler::SetPaused(std::uint32_t handle, bool paused) {
    if (ScheduleData* d = Find(handle)) d->paused = paused;
}

void Scheduler::removeSchedule(std::uint32_t handle) {
    if (!isRuning) {
        // Outside a pass the entry goes at once; an unknown handle does nothing.
        handles.erase(handle);
        delayJoins.erase(handle);
    } else if (ScheduleData* d = Find(handle)) {
        d->removed = true;
    }
}

void Scheduler::Update() {
    // Clear takes effect here, so schedules registered between it and this Update are dropped too.
    if (bClear) {
        handles.clear();
        delayJoins.clear();
        bClear = false;
    }
    isRuning = true;
    const float dt = engine::Time::deltaTime();
    for (auto& [handle, d] : handles) {
        if (d.removed || d.paused) continue;
        d.eclipsed += dt;
        if (d.eclipsed > d.interval) {
            // The remainder carries over: with interval 0.5 and a frame of 1.2, one call is made
            // and 0.7 stays, so the next frame calls again.
            d.eclipsed -= d.interval;
            ++d.count;
            // Marked before the call, so a last repeat that throws is still removed.
            if (d.repeat != 0 && d.count >= d.repeat) d.removed = true;
            try {
                if (d.func) d.func(d.interval);
            } catch (...) {
                // A failing callback ends this frame's pass; the bookkeeping still runs.
                engine::Log::Error("Scheduler callback failed (" + d.info + "): " +
                                   ExceptionText(std::current_exception()));
                break;
            }
        }
    }
    EndPass();
}

void Scheduler::EndPass() {
    for (auto& [handle, d] : handles)
        if (d.removed) removed.insert(handle);
    for (auto handle : removed) handles.erase(handle);
    // Joined after the pass, a new schedule starts counting time in the next one.
    for (auto& [handle, d] : delayJoins) handles.emplace(handle, std::move(d));
    removed.clear();
    delayJoins.clear();
    isRuning = false;
}

}  // namespace KStore
