/*
 * Supplies engine frame times, conversions between numeric timestamps and date-times, day, week
 * and season boundaries, a server clock and a stopwatch report. Two kinds of seconds are in play
 * and must not be mixed: GetTimeStemp counts to the calendar fields as they stand, while
 * GetUTCTimeStemp converts to universal time first. TimeUtil conversions that leave the range are
 * logged and then answer nullopt, MinValue or 0, depending on the return type. WTime's state sits
 * in one Values object, and ServerTime builds on the moment recorded by SetServerTimeTicks.
 */
#include "core/TimeUtil.h"

#include "core/RuntimeState.h"

#include <algorithm>
#include <limits>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "net/account/ServerManager.h"

namespace KStore {
namespace {

using engine::DateTime;
using engine::DateTimeKind;

void LogFailure(const std::string& what) { engine::Log::Error(what); }

// A boundary that could not be built is logged and answered with 0.
double BoundaryOrZero(const char* name, const std::optional<DateTime>& boundary) {
    if (boundary) return boundary->SecondsSince1970();
    LogFailure(std::string(name) + ": the boundary lies outside the date-time range");
    return 0;
}

}  // namespace

float TimeUtil::timeScale() { return engine::Time::timeScale(); }
// With timeMulti at 2, a value of 1.5 hands the engine 3. WTime::SetTimeScale passes its value on
// without this factor.
void TimeUtil::SetTimeScale(float value) { engine::Time::SetTimeScale(timeMulti * value); }
float TimeUtil::deltaTime() { return engine::Time::deltaTime(); }
float TimeUtil::fixedDeltaTime() { return engine::Time::fixedDeltaTime(); }
float TimeUtil::unscaledDeltaTime() { return engine::Time::unscaledDeltaTime(); }
std::int64_t TimeUtil::CurrentTimeMillis() {
    return static_cast<std::int64_t>(engine::Time::fixedTime() * 1000.0f);
}
std::int64_t TimeUtil::CurrentRealTimeMillis() {
    return static_cast<std::int64_t>(engine::Time::realtimeSinceStartup() * 1000.0f);
}

// On a UTC+8 device this is 28800 more than GetUTCTimeStemp of the same moment, because the local
// fields are counted unconverted.
double TimeUtil::GetTimeStemp() { return DateTime::Now().SecondsSince1970(); }

std::optional<double> TimeUtil::GetUTCTimeStempFromTimeZoneString(const std::string& time) {
    // The text is marked as local so that GetUTCTimeStemp can take the zone off: 08:00:00 on a
    // UTC+8 device counts as 00:00:00 UTC.
    auto dt = DateTime::ParseExact(time, "yyyy/M/d HH:mm:ss", DateTimeKind::Local);
    if (!dt) {
        LogFailure("GetUTCTimeStempFromTimeZoneString: not in the pattern yyyy/M/d HH:mm:ss: " + time);
        return std::nullopt;
    }
    return GetUTCTimeStemp(*dt);
}

// curTime is in seconds, and 0 stands for the device's present moment. Just the upper side is
// limited: with the server at 1,000,000,000 ms the bound is 1,010,800,000 ms, so 1,010,799 passes
// and 1,010,800 does not.
bool TimeUtil::isLocalTimeValid(std::int64_t curTime) {
    if (curTime == 0) curTime = static_cast<std::int32_t>(static_cast<std::int64_t>(GetUTCTimeStemp(DateTime::Now())));
    return curTime * 1000 < ServerManager::Instance().CurServerTimeStamp() + 10'800'000;
}

std::optional<DateTime> TimeUtil::ToDateTime(std::int64_t timestampMs) {
    auto dt = DateTime::Epoch1970(DateTimeKind::Utc).AddMilliseconds(static_cast<double>(timestampMs));
    if (!dt) LogFailure("ToDateTime: out of the date-time range: " + std::to_string(timestampMs));
    return dt;
}

// The argument type picks the unit: ToDateTime(5000) is 5 seconds after the epoch,
// ToDateTime(5000.0) is 5000 seconds after it.
std::optional<DateTime> TimeUtil::ToDateTime(double timestampSeconds) {
    auto dt = DateTime::Epoch1970(DateTimeKind::Utc).AddSeconds(timestampSeconds);
    if (!dt) LogFailure("ToDateTime: out of the date-time range: " + engine::FormatValue(timestampSeconds, ""));
    return dt;
}

std::optional<DateTime> TimeUtil::TimeStampToDateTime(std::int64_t timeStamp, bool inMilli) {
    auto dt = inMilli ? DateTime::Epoch1970(DateTimeKind::Utc).AddMilliseconds(static_cast<double>(timeStamp))
                      : DateTime::Epoch1970(DateTimeKind::Utc).AddSeconds(static_cast<double>(timeStamp));
    if (!dt) {
        LogFailure("TimeStampToDateTime: out of the date-time range: " + std::to_string(timeStamp));
        return dt;
    }
    // Unlike ToDateTime, the result is in the device's zone; GetMidnightLocalTimeStemp and the
    // week boundary of a server time rely on that.
    return dt->ToLocalTime();
}

// Reverses GetTimeStemp(DateTime): with no zone shift, the calendar fields come back as they were
// counted. The return type has no empty state, hence MinValue on failure.
DateTime TimeUtil::ConvertLocalDateTime(double _timestemp) {
    auto dt = dateTime1970.AddSeconds(_timestemp);
    if (!dt) {
        LogFailure("ConvertLocalDateTime: out of the date-time range: " + engine::FormatValue(_timestemp, ""));
        return DateTime::MinValue();
    }
    return *dt;
}

DateTime TimeUtil::ConverServerTimeToDisplay(double _timestemp) {
    auto dt = dateTime1970.AddSeconds(_timestemp);
    if (!dt) {
        LogFailure("ConverServerTimeToDisplay: out of the date-time range: " + engine::FormatValue(_timestemp, ""));
        return DateTime::MinValue();
    }
    return dt->ToLocalTime();
}

DateTime TimeUtil::ConvertDateTime(double _timestemp) {
    auto dt = dateTime1970.ToUniversalTime().AddSeconds(_timestemp);
    if (!dt) {
        LogFailure("ConvertDateTime: out of the date-time range: " + engine::FormatValue(_timestemp, ""));
        return DateTime::MinValue();
    }
    return *dt;
}

DateTime TimeUtil::GetTodayMidnightTime() { return DateTime::Today(); }

double TimeUtil::GetMidnightTimeStemp() {
    return BoundaryOrZero("GetMidnightTimeStemp", DateTime::Today().AddDays(1));
}

// Reads the seconds as calendar fields, without a zone: 90000 is 01:00 on the second day, so the
// answer is 172800. A time exactly at midnight moves on a full day as well, 86400 also giving
// 172800.
double TimeUtil::GetMidnightTimeStemp(std::int64_t serverTimestemp) {
    auto day = dateTime1970.AddSeconds(static_cast<double>(serverTimestemp));
    return BoundaryOrZero("GetMidnightTimeStemp", day ? day->Date().AddDays(1) : std::nullopt);
}

// Finds the day in the device's zone: on a UTC+8 device 57600 is already 00:00 of the second day
// and gives 172800, where GetMidnightTimeStemp gives 86400. The result counts local calendar
// fields, not Unix time.
double TimeUtil::GetMidnightLocalTimeStemp(std::int64_t serverTimestemp) {
    auto day = TimeStampToDateTime(serverTimestemp, false);
    return BoundaryOrZero("GetMidnightLocalTimeStemp", day ? day->Date().AddDays(1) : std::nullopt);
}

std::optional<DateTime> TimeUtil::NextMonday(const std::optional<DateTime>& reference) {
    if (!reference) return std::nullopt;
    int weekday = static_cast<int>(reference->DayOfWeek());
    // Weekday 0 is the day before Monday and gives 1, while 6 gives 2. A Monday, 1, gives 7, so
    // the answer lies after the reference day even then.
    int days = weekday == 0 ? 1 : 8 - weekday;
    return reference->Date().AddDays(days);
}

double TimeUtil::GetNextWeekZeroTimeStemp() {
    return BoundaryOrZero("GetNextWeekZeroTimeStemp", NextMonday(DateTime::Now()));
}

double TimeUtil::GetNextWeekZeroTimeStemp(std::int64_t _serverDateTime) {
    return BoundaryOrZero("GetNextWeekZeroTimeStemp", NextMonday(TimeStampToDateTime(_serverDateTime, false)));
}

double TimeUtil::GetNextSeasonTime() {
    DateTime now = DateTime::Now();
    // Starting from the 1st keeps AddMonths clear of days the next month lacks, such as a 31st.
    // Even on the 1st before 20:00 the answer lies in the next month.
    auto first = DateTime::Make(now.Year(), now.Month(), 1, 20, 0, 0);
    auto next = first ? first->AddMonths(1) : std::nullopt;
    if (!next) return BoundaryOrZero("GetNextSeasonTime", next);
    double result = GetTimeStemp(*next);
    engine::Log::Info("下个赛季时间点" + ConvertLocalDateTime(result).ToString() + "当前时间" +
                      ConvertLocalDateTime(timestemp()).ToString());
    return result;
}

// The answer can lie in the past: at 19:00, GetEighteenTimeStemp gives 18:00 of the same day.
double TimeUtil::TodayAt(const char* name, int hour, int minute, int second) {
    DateTime now = DateTime::Now();
    return BoundaryOrZero(name, DateTime::Make(now.Year(), now.Month(), now.Day(), hour, minute, second));
}

}  // namespace KStore

WTime::Values& WTime::s() { return KStore::RuntimeState<Values>(); }

// Records the device time next to the server time so that ServerTime can add what has passed
// since. The epoch is made local before the milliseconds are added, as in GetTime;
// GetDeltaTimeSpan subtracts the two, so both must convert in the same order.
void WTime::SetServerTimeTicks(std::int64_t unixMs) {
    s().server_time_ticks = unixMs;
    s().setServerTimeTickTime = engine::DateTime::Now();
    auto t = engine::DateTime::Epoch1970(engine::DateTimeKind::Unspecified)
                 .ToLocalTime()
                 .AddMilliseconds(static_cast<double>(unixMs));
    s().serverTime = t.value_or(engine::DateTime::MinValue());
}

// Runs on by the device clock: 5 s after SetServerTimeTicks it answers the set time plus 5 s.
engine::DateTime WTime::ServerTime() {
    engine::TimeSpan passed = (engine::DateTime::Now() - s().setServerTimeTickTime).Duration();
    return s().serverTime.Add(passed).value_or(engine::DateTime::MaxValue());
}

engine::DateTime WTime::GetTime(std::int64_t _delta_times) {
    return engine::DateTime::Epoch1970(engine::DateTimeKind::Unspecified)
        .ToLocalTime()
        .AddMilliseconds(static_cast<double>(_delta_times))
        .value_or(engine::DateTime::MinValue());
}

float WTime::RealtimeSinceStartup() { return engine::Time::realtimeSinceStartup(); }
// Multiplies in double, which still tells single milliseconds apart at sizes where a float no
// longer can.
std::int64_t WTime::RealtimeSinceStartupLong() {
    return static_cast<std::int64_t>(engine::Time::realtimeSinceStartupAsDouble() * 1000.0);
}
// Both values stay fixed until the next call, so readers of deltaTime and FrameSystemTime in
// between see the same numbers.
void WTime::SetWTime(float deltaTime) {
    s().curDeltaTime = deltaTime;
    s().curRealtimeSinceStartup = engine::Time::realtimeSinceStartup();
}
float WTime::unscaledTime() { return engine::Time::unscaledTime(); }
float WTime::unscaledDeltaTime() { return engine::Time::unscaledDeltaTime(); }
float WTime::timeScale() { return engine::Time::timeScale(); }
void WTime::SetTimeScale(float value) { engine::Time::SetTimeScale(value); }

TimeWatcher::TimeWatcher(std::string t) : tag(std::move(t)), start_(std::chrono::steady_clock::now()) {
    (void)s_MainThreadId();
}

double TimeWatcher::Stop() {
    // A second Stop keeps the first end time and answers the same figure.
    if (!stop_) stop_ = std::chrono::steady_clock::now();
    return Elapsed();
}

double TimeWatcher::Elapsed() const {
    auto end = stop_.value_or(std::chrono::steady_clock::now());
    return std::chrono::duration<double, std::milli>(end - start_).count();
}

std::thread::id TimeWatcher::s_MainThreadId() {
    static const std::thread::id first = std::this_thread::get_id();
    return first;
}

std::map<std::thread::id, TimeWatcher::StackInfo>& TimeWatcher::s_StackInfoDict() {
    return KStore::RuntimeState<std::map<std::thread::id, StackInfo>>();
}

// Follows raw pointers down through the children, so the watchers must still exist when the report
// is made. A null or empty list adds nothing and ends the recursion.
void TimeWatcher::ExtractStackInfo(const std::vector<TimeWatcher*>* list, std::string& outInfo, bool collapse,
                                   int depth) {
    if (!list || list->empty()) return;
    // A negative depth turned into size_t would ask for a huge string, so it counts as 0.
    const std::string indent(static_cast<size_t>(std::max(depth, 0)), '\t');
    auto line = [&](const std::string& tag, int calls, double ms) {
        outInfo += engine::Format(FORMAT, indent, tag, calls, static_cast<float>(ms));
        outInfo += '\n';
    };
    if (!collapse) {
        for (const TimeWatcher* w : *list) {
            line(w->tag, 1, w->Elapsed());
            ExtractStackInfo(&w->children, outInfo, false, depth + 1);
        }
        return;
    }
    struct Group {
        std::string tag;
        int calls = 0;
        double ms = 0;
        std::vector<TimeWatcher*> children;
    };
    std::vector<Group> groups;
    // Siblings A with 2 ms, B with 1 ms and A with 3 ms become A with 2 calls and 5 ms, then B
    // with 1 call and 1 ms.
    for (const TimeWatcher* w : *list) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.tag == w->tag; });
        if (it == groups.end()) it = groups.insert(groups.end(), Group{w->tag, 0, 0, {}});
        ++it->calls;
        it->ms += w->Elapsed();
        // Children of equal tags are pooled, so the recursive call can also merge those that sat
        // below different calls.
        it->children.insert(it->children.end(), w->children.begin(), w->children.end());
    }
    for (const Group& g : groups) {
        line(g.tag, g.calls, g.ms);
        ExtractStackInfo(&g.children, outInfo, true, depth + 1);
    }
}
