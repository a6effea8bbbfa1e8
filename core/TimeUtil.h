#pragma once
// Clocks and dates: wall-clock seconds of date-times (seconds from 1970-01-01 to the
// calendar fields, no zone conversion), conversions between numbers and date-times, and
// day, week and season boundaries. The server's +8 h clock is converted by the callers.
// Conversions that would leave the date-time range answer none (and log) instead of failing.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/DateTime.h"

namespace KStore {

class TimeUtil {
public:
    using DateTime = engine::DateTime;

    static inline float timeMulti = 1;
    static constexpr DateTime dateTime1970 = DateTime::Epoch1970(engine::DateTimeKind::Unspecified);

    // Frame clocks of the engine (seconds unless said).
    static float timeScale();
    static void SetTimeScale(float value);  // the engine's scale becomes timeMulti x value
    static float deltaTime();
    static float fixedDeltaTime();
    static float unscaledDeltaTime();
    // The scaled clock at the start of the current physics step, in whole milliseconds.
    static std::int64_t CurrentTimeMillis();
    static std::int64_t CurrentRealTimeMillis();

    static double timestemp() { return GetTimeStemp(); }
    static double GetTimeStemp();
    static double GetTimeStemp(const DateTime& _dateTime) { return _dateTime.SecondsSince1970(); }
    static double GetUTCTimeStemp(const DateTime& _dateTime) { return _dateTime.ToUniversalTime().SecondsSince1970(); }
    static std::int64_t ToTimestamp(const DateTime& time) { return time.MillisecondsSince1970(); }
    // "yyyy/M/d HH:mm:ss" read as device local time, in Unix seconds; none when the text
    // does not match.
    static std::optional<double> GetUTCTimeStempFromTimeZoneString(const std::string& time);
    static bool isLocalTimeValid(std::int64_t curTime);

    static std::optional<DateTime> ToDateTime(std::int64_t timestampMs);
    static std::optional<DateTime> ToDateTime(int timestampMs) { return ToDateTime(static_cast<std::int64_t>(timestampMs)); }
    static std::optional<DateTime> ToDateTime(double timestampSeconds);
    static std::optional<DateTime> TimeStampToDateTime(std::int64_t timeStamp, bool inMilli);
    static DateTime ConvertLocalDateTime(double _timestemp);
    static DateTime ConverServerTimeToDisplay(double _timestemp);
    static DateTime ConvertDateTime(double _timestemp);

    static DateTime GetTodayMidnightTime();
    static double GetMidnightTimeStemp();
    static double GetMidnightTimeStemp(std::int64_t serverTimestemp);
    static double GetMidnightLocalTimeStemp(std::int64_t serverTimestemp);
    static double GetNextWeekZeroTimeStemp();
    static double GetNextWeekZeroTimeStemp(std::int64_t _serverDateTime);
    static double GetNextSeasonTime();
    static double GetZeroZeroOneTimeStemp() { return TodayAt("GetZeroZeroOneTimeStemp", 0, 0, 1); }
    static double GetFourTimeStemp() { return TodayAt("GetFourTimeStemp", 4, 0, 0); }
    static double GetSixTimeStemp() { return TodayAt("GetSixTimeStemp", 6, 0, 0); }
    static double GetTwelveTimeStemp() { return TodayAt("GetTwelveTimeStemp", 12, 0, 0); }
    static double GetEighteenTimeStemp() { return TodayAt("GetEighteenTimeStemp", 18, 0, 0); }

private:
    static double TodayAt(const char* name, int hour, int minute, int second);
    static std::optional<DateTime> NextMonday(const std::optional<DateTime>& reference);
};

// Date fields of the device's local now, each from a fresh reading of the clock.
class DataTimeNow {
public:
    static int Year() { return engine::DateTime::Now().Year(); }
    static int Month() { return engine::DateTime::Now().Month(); }
    static int Day() { return engine::DateTime::Now().Day(); }
    static int Hour() { return engine::DateTime::Now().Hour(); }
    static int Minute() { return engine::DateTime::Now().Minute(); }
    static int Second() { return engine::DateTime::Now().Second(); }
};

}  // namespace KStore

// A second clock holder: a server clock that runs on with the device clock, a logic clock
// in milliseconds and the frame times captured by SetWTime.
class WTime {
public:
    static void SetServerTimeTicks(std::int64_t unixMs);
    static std::int64_t ServerTimeTicks() { return s().server_time_ticks; }
    static engine::DateTime ServerTime();
    static engine::DateTime GetTime(std::int64_t _delta_times);
    static engine::TimeSpan GetDeltaTimeSpan(std::int64_t _delta_times) { return GetTime(_delta_times) - ServerTime(); }
    static std::int64_t SystemTimeTicks() { return engine::DateTime::Now().Ticks(); }
    static float RealtimeSinceStartup();
    static std::int64_t RealtimeSinceStartupLong();
    static float FrameSystemTime() { return s().curRealtimeSinceStartup; }
    static float deltaTime() { return s().curDeltaTime; }
    static void SetWTime(float deltaTime);
    static void ResetLogicTime() { s()._logicTime = 0; }
    static void UpdateLogicTime(int _mills_delta_time) { s()._logicTime += _mills_delta_time; }
    static std::int64_t logicTime() { return s()._logicTime; }
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float value);
    static int MapTimeScale() { return s().mapTimeScale; }
    static void SetMapTimeScale(int value) { s().mapTimeScale = value; }
    static void CleanWhenStateChange() { s().mapTimeScale = 0; }

private:
    struct Values {
        std::int64_t server_time_ticks = 0;
        engine::DateTime serverTime;
        engine::DateTime setServerTimeTickTime;
        float curDeltaTime = 0;
        float curRealtimeSinceStartup = 0;
        std::int64_t _logicTime = 0;
        int mapTimeScale = 0;
    };
    static Values& s();
};

// A closed interval of date-times.
struct TimeRange {
    engine::DateTime begin, end;

    bool Contain(const engine::DateTime& dt) const { return begin <= dt && dt <= end; }
    engine::TimeSpan Remain(const engine::DateTime& cur) const { return Contain(cur) ? end - cur : engine::TimeSpan(); }
    engine::TimeSpan Pass(const engine::DateTime& cur) const { return Contain(cur) ? cur - begin : engine::TimeSpan(); }
    bool IsBefore(const engine::DateTime& time) const { return time < begin; }
    bool IsAfter(const engine::DateTime& time) const { return time > end; }
    engine::TimeSpan Size() const { return end - begin; }
};

// Stopwatch records. A watcher is named by the tag it was given (the call-site text).
// The per-thread stacks of watchers and their report stand ready; the stack operations
// themselves record nothing.
class TimeWatcher {
public:
    static constexpr const char* LINE = "--------------------Time Watcher---------------------";
    static constexpr const char* FORMAT = "{0}{1}\tCalls = {2}\tTime = {3} ms";

    // The running watchers and the finished top-level ones of one thread.
    struct StackInfo {
        std::vector<TimeWatcher*> RuningStack;
        std::vector<TimeWatcher*> RootStack;
    };

    explicit TimeWatcher(std::string tag);
    static TimeWatcher BeginTime() { return TimeWatcher(""); }
    double Stop();
    static float StopTime(TimeWatcher& watcher) { return static_cast<float>(watcher.Stop()); }
    // Milliseconds from the start to the stop (to now while running).
    double Elapsed() const;
    void AddChild(TimeWatcher* child) { children.push_back(child); }
    static void BeginStack(const std::string&) {}
    static void EndStack() {}
    static void Clear() {}
    static std::string FlushStackInfo(bool, bool) { return ""; }

    // The thread that first made a watcher.
    static std::thread::id s_MainThreadId();
    static std::map<std::thread::id, StackInfo>& s_StackInfoDict();

    std::string tag;
    std::vector<TimeWatcher*> children;

private:
    friend struct TimeWatcherReport;
    // Appends one line per watcher (FORMAT: depth tabs, tag, calls, milliseconds), each
    // followed by its children one level deeper; collapsed, the watchers of one tag make
    // one line (their count and summed time) in order of first appearance, followed by
    // all their children together, collapsed too.
    static void ExtractStackInfo(const std::vector<TimeWatcher*>* list, std::string& outInfo, bool collapse,
                                 int depth);

    std::chrono::steady_clock::time_point start_;
    std::optional<std::chrono::steady_clock::time_point> stop_;
};
