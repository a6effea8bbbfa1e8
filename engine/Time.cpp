/*
 * Keeps one process-wide set of clocks that the frame loop moves forward and the Time getters
 * read. AdvanceClocks counts a frame; BeginFixedStep and EndFixedStep bracket a fixed step, and
 * between them deltaTime, unscaledDeltaTime and time answer with fixed-step values. A setter that
 * refuses its value logs an error and leaves the old one in force.
 */
#include "engine/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Every frame runs up to timeScale * maximumDeltaTime / fixedDeltaTime fixed steps.
constexpr float kMaxTimeScale = 100;

struct Clocks {
    // Totals are doubles, so small frame lengths still add up after hours of running; the float
    // getters narrow only the answer.
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float timeScale = 1;
    float fixedDelta = 0.02f;
    float maxDelta = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixed = false;
    bool live = false;
    SteadyClock::time_point start = SteadyClock::now();
};

Clocks& clocks() {
    static Clocks c;
    return c;
}

}  // namespace

float Time::deltaTime() { return clocks().inFixed ? clocks().fixedDelta : clocks().delta; }
float Time::unscaledDeltaTime() { return clocks().inFixed ? clocks().fixedDelta : clocks().unscaledDelta; }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return clocks().inFixed ? clocks().fixedTime : clocks().time; }
float Time::unscaledTime() { return static_cast<float>(clocks().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(clocks().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() {
    auto& c = clocks();
    // Live time is read at the call and moves on within a frame; otherwise the stored sum stays
    // put until the next AdvanceClocks.
    if (c.live) return std::chrono::duration<double>(SteadyClock::now() - c.start).count();
    return c.realtime;
}
int Time::frameCount() { return clocks().frameCount; }
bool Time::inFixedTimeStep() { return clocks().inFixed; }
float Time::timeScale() { return clocks().timeScale; }
namespace {
// Refuses NaN, infinity, negative values and (unless allowed) zero: the fixed-step loop
// would never end its frame on an endless delta.
void SetChecked(float& slot, float value, bool allowZero, const char* what) {
    if (!std::isfinite(value) || (allowZero ? !(value >= 0) : !(value > 0))) {
        Log::Error(std::string(what) + (allowZero ? " must not be negative" : " must be positive"));
        return;
    }
    slot = value;
}
}  // namespace

void Time::SetTimeScale(float scale) {
    // NaN compares false here and is caught by SetChecked.
    if (scale > kMaxTimeScale) {
        Log::Error("time scale must not be above 100");
        return;
    }
    SetChecked(clocks().timeScale, scale, true, "time scale");
}
float Time::fixedDeltaTime() { return clocks().fixedDelta; }
void Time::SetFixedDeltaTime(float seconds) { SetChecked(clocks().fixedDelta, seconds, false, "fixed delta time"); }
float Time::maximumDeltaTime() { return clocks().maxDelta; }
void Time::SetMaximumDeltaTime(float seconds) {
    SetChecked(clocks().maxDelta, seconds, false, "maximum delta time");
}

namespace detail {

void AdvanceClocks(double unscaledSeconds, bool liveRealtime) {
    auto& c = clocks();
    c.live = liveRealtime;
    c.frameCount += 1;
    c.unscaledDelta = static_cast<float>(unscaledSeconds);
    // The cap comes before the scale: a 0.5 s frame at scale 2 gives 1/3 * 2, about 0.67 s, while
    // unscaledTime still gains the full 0.5.
    c.delta = std::min(c.unscaledDelta, c.maxDelta) * c.timeScale;
    c.unscaledTime += unscaledSeconds;
    c.time += c.delta;
    if (!liveRealtime) c.realtime += unscaledSeconds;
}

void BeginFixedStep() {
    auto& c = clocks();
    // Advanced before the step runs, so the first step after a reset sees 0.02, not 0.
    c.fixedTime += c.fixedDelta;
    c.inFixed = true;
}

void EndFixedStep() { clocks().inFixed = false; }

// Also puts time scale and step lengths back to their defaults and takes a new start point.
void ResetClocks() { clocks() = Clocks(); }

}  // namespace detail
}  // namespace engine
