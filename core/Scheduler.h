#pragma once
// Repeating callbacks on scaled game time: each schedule is called every `interval`
// seconds (at most once a frame), `repeat` times or forever (0), and is named by a handle
// that pauses, resumes or removes it. Handles start at 1 and are never reused in a run.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/SingletonComponent.h"

namespace KStore {

class Scheduler : public SingletonComponent<Scheduler> {
public:
    using Callback = std::function<void(float)>;

    struct ScheduleData {
        Callback func;
        float interval = 0;
        float eclipsed = 0;
        std::uint32_t repeat = 0;
        std::uint32_t count = 0;
        std::uint32_t handle = 0;
        bool paused = false;
        bool removed = false;
        std::string info;
    };

    std::uint32_t registerSchedule(Callback func, float interval, std::uint32_t repeat = 0, std::string info = "");
    std::uint32_t scheduleUpdate(Callback func, float interval, std::uint32_t repeat = 0, std::string info = "") {
        return registerSchedule(std::move(func), interval, repeat, std::move(info));
    }
    void delayCallOnce(Callback f, float interval) { registerSchedule(std::move(f), interval, 1, ""); }
    void removeSchedule(std::uint32_t handle);
    void pauseHandle(std::uint32_t handle) { SetPaused(handle, true); }
    void resumeHandle(std::uint32_t handle) { SetPaused(handle, false); }
    void pause() { SetEnabled(false); }
    void resume() { SetEnabled(true); }
    void Clear() { bClear = true; }

    void Update() override;

private:
    ScheduleData* Find(std::uint32_t handle);
    void SetPaused(std::uint32_t handle, bool paused);
    void EndPass();

    std::map<std::uint32_t, ScheduleData> handles;
    std::map<std::uint32_t, ScheduleData> delayJoins;
    std::set<std::uint32_t> removed;
    std::uint32_t count = 0;
    bool isRuning = false;
    bool bClear = false;
};

}  // namespace KStore
