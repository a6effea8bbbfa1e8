/*
 * Checks time conversions, calendar boundaries, the server and frame clocks and the stopwatch
 * report against a device clock that the tests set themselves. The fixture resets the engine and
 * puts the device at UTC+8, LocalNow then freezes "now", and Wall supplies the expected figure.
 * The boundary tests compare wall-clock seconds: the local date and time counted from 1970 as if
 * there were no zones, which on this device is Unix time plus 28800. The clock, the time scale and
 * the server time are shared by the whole process, so a test has to set what it depends on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/TimeUtil.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/account/ServerManager.h"

using namespace KStore;
using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace {

// A device set to UTC+8 whose clock stands at the given local time.
class TimeUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset goes first, so nothing it clears can undo the zone set after it.
        engine::Runtime::Reset();
        engine::DateTime::SetLocalZone(TimeSpan(8, 0, 0));
    }
    void TearDown() override { engine::Runtime::Reset(); }
    // The default of 10:30 local is 02:30 UTC on the same date, so a test that gives just a date
    // has the same calendar day in both zones.
    static void LocalNow(int y, int mo, int d, int h = 10, int mi = 30, int s = 0) {
        DateTime::SetFixedNow(DateTime::Make(y, mo, d, h, mi, s, 0, DateTimeKind::Local));
    }
    // Counts seconds to the given fields with no zone correction, since Make gets no kind here.
    // The result of Make is dereferenced unchecked, so pass dates that exist.
    static double Wall(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return DateTime::Make(y, mo, d, h, mi, s)->SecondsSince1970();
    }
};

}  // namespace

TEST_F(TimeUtilTest, WallClockAndUnixSecondsOnAUtcPlus8Device) {
    LocalNow(2024, 5, 1, 8, 0, 0);
    double unix = DateTime::UtcNow().SecondsSince1970();
    // 08:00 on the device is 00:00 UTC, so the wall-clock figure runs 8 * 3600 = 28800 ahead of
    // Unix time; GetUTCTimeStemp takes that offset off again.
    EXPECT_DOUBLE_EQ(TimeUtil::GetTimeStemp(), unix + 28800);
    EXPECT_DOUBLE_EQ(TimeUtil::GetUTCTimeStemp(DateTime::Now()), unix);

    // The 678 milliseconds must survive the trip through seconds held in a double and back.
    DateTime d = *DateTime::Make(2023, 7, 9, 13, 14, 15, 678);
    EXPECT_EQ(TimeUtil::ConvertLocalDateTime(TimeUtil::GetTimeStemp(d)), d);
    EXPECT_EQ(TimeUtil::ToTimestamp(d), static_cast<std::int64_t>(TimeUtil::GetTimeStemp(d) * 1000));

    EXPECT_EQ(*TimeUtil::ToDateTime(0), DateTime::Epoch1970());
    EXPECT_EQ(TimeUtil::ToDateTime(0)->Kind(), DateTimeKind::Utc);
    EXPECT_EQ(*TimeUtil::ToDateTime(0.0), DateTime::Epoch1970());
    // The epoch is 00:00 UTC, which a UTC+8 device shows as 08:00.
    EXPECT_EQ(TimeUtil::TimeStampToDateTime(0, true)->Hour(), 8);
    EXPECT_EQ(TimeUtil::ConverServerTimeToDisplay(0).Hour(), 8);
    EXPECT_EQ(TimeUtil::ConvertDateTime(0).Hour(), 16);  // 1970-01-01 00:00 read as local, in UTC

    // The text is read as device time: midnight on 1 May is 16:00 UTC on 30 April.
    EXPECT_DOUBLE_EQ(*TimeUtil::GetUTCTimeStempFromTimeZoneString("2021/5/1 00:00:00"),
                     DateTime::Make(2021, 4, 30, 16)->SecondsSince1970());
    // Capturing starts here so that the count below covers just the three failures: an hour
    // written with one digit, a number too large for a date, and one too small.
    // ConvertLocalDateTime returns a plain value, so it answers with MinValue where the others
    // return nothing.
    engine::LogCapture log;
    EXPECT_EQ(TimeUtil::GetUTCTimeStempFromTimeZoneString("2021/5/1 0:00:00"), std::nullopt);
    EXPECT_EQ(TimeUtil::ToDateTime(1e300), std::nullopt);
    EXPECT_EQ(TimeUtil::ConvertLocalDateTime(-1e300), DateTime::MinValue());
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 3u);
}

// The boundary is the first Monday 00:00 local strictly after today, so a Monday leads to the
// following one. The last case also has to carry the month and the year.
TEST_F(TimeUtilTest, NextMondayBoundaries) {
    struct Case {
        int y, m, d;  // a local "today"
        int ny, nm, nd;
    };
    for (const Case& c : {Case{2024, 6, 2, 2024, 6, 3},       // Sunday: the next day
                          Case{2024, 6, 3, 2024, 6, 10},      // Monday: a week later
                          Case{2026, 12, 30, 2027, 1, 4}}) {  // Wednesday 30 December
        LocalNow(c.y, c.m, c.d);
        EXPECT_DOUBLE_EQ(TimeUtil::GetNextWeekZeroTimeStemp(), Wall(c.ny, c.nm, c.nd)) << c.y << "-" << c.m << "-" << c.d;
        // The overload that takes Unix seconds must still answer in wall-clock seconds, not in
        // Unix time.
        std::int64_t unix = static_cast<std::int64_t>(DateTime::UtcNow().SecondsSince1970());
        EXPECT_DOUBLE_EQ(TimeUtil::GetNextWeekZeroTimeStemp(unix), Wall(c.ny, c.nm, c.nd));
    }
}

TEST_F(TimeUtilTest, SeasonMidnightAndFixedHours) {
    engine::LogCapture log;
    // A season starts at 20:00 local on the first of the next month; from December that means
    // January of the next year.
    LocalNow(2026, 12, 15);
    EXPECT_DOUBLE_EQ(TimeUtil::GetNextSeasonTime(), Wall(2027, 1, 1, 20));
    EXPECT_TRUE(log.Has("下个赛季时间点2027/1/1 20:00:00当前时间2026/12/15 10:30:00"));
    // February has no 31st, so this date shows that the step to the next month does not trip over
    // the current day number.
    LocalNow(2024, 1, 31);
    EXPECT_DOUBLE_EQ(TimeUtil::GetNextSeasonTime(), Wall(2024, 2, 1, 20));

    // The two midnights differ: GetMidnightTimeStemp gives the coming one, 1 February, while
    // GetTodayMidnightTime gives the one that opened today, 31 January.
    EXPECT_DOUBLE_EQ(TimeUtil::GetMidnightTimeStemp(), Wall(2024, 2, 1));
    EXPECT_EQ(TimeUtil::GetTodayMidnightTime(), *DateTime::Make(2024, 1, 31));
    // The fixed hours stay on today's date whether they are past, like 00:00:01 at 10:30, or still
    // ahead, like 18:00.
    EXPECT_DOUBLE_EQ(TimeUtil::GetZeroZeroOneTimeStemp(), Wall(2024, 1, 31, 0, 0, 1));
    EXPECT_DOUBLE_EQ(TimeUtil::GetEighteenTimeStemp(), Wall(2024, 1, 31, 18));
    // 2024-01-31 20:00 UTC is 1 February 04:00 on the device.
    std::int64_t unix = static_cast<std::int64_t>(DateTime::Make(2024, 1, 31, 20)->SecondsSince1970());
    // One instant gives two answers because the day is taken from different zones: the device is
    // already in 1 February, so its next midnight is the 2nd, while UTC is still in 31 January and
    // gets the 1st.
    EXPECT_DOUBLE_EQ(TimeUtil::GetMidnightLocalTimeStemp(unix), Wall(2024, 2, 2));
    EXPECT_DOUBLE_EQ(TimeUtil::GetMidnightTimeStemp(unix), Wall(2024, 2, 1));
}

TEST_F(TimeUtilTest, BoundariesOutsideTheDateRangeLogAndGiveZero) {
    LocalNow(9999, 12, 31);  // a Friday on the last day the calendar holds
    struct Case {
        const char* name;
        std::function<double()> boundary;
    };
    // The first three fail because the clock stands on the last day and the next day, Monday or
    // month does not exist. The others ignore the clock and pass a count of seconds far beyond
    // year 9999.
    const Case cases[] = {
        {"GetMidnightTimeStemp", [] { return TimeUtil::GetMidnightTimeStemp(); }},
        {"GetNextWeekZeroTimeStemp", [] { return TimeUtil::GetNextWeekZeroTimeStemp(); }},
        {"GetNextSeasonTime", [] { return TimeUtil::GetNextSeasonTime(); }},
        {"GetMidnightLocalTimeStemp", [] { return TimeUtil::GetMidnightLocalTimeStemp(INT64_MAX / 2); }},
        {"GetNextWeekZeroTimeStemp", [] { return TimeUtil::GetNextWeekZeroTimeStemp(INT64_MAX / 2); }},
        {"GetMidnightTimeStemp", [] { return TimeUtil::GetMidnightTimeStemp(INT64_MAX / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps a message from an earlier case from satisfying a
        // later one, since two names occur twice.
        engine::LogCapture log;
        EXPECT_EQ(c.boundary(), 0);
        EXPECT_TRUE(log.Has(std::string(c.name) + ": the boundary lies outside the date-time range"));
    }
    EXPECT_GT(TimeUtil::GetEighteenTimeStemp(), 0);  // today's hours still exist
}

TEST_F(TimeUtilTest, LocalTimeValidAgainstTheServerClock) {
    LocalNow(2024, 5, 1, 8);
    // The server clock is set in milliseconds, while isLocalTimeValid takes seconds, hence the
    // division by 1000 below.
    std::int64_t unixMs = DateTime::UtcNow().ToUnixMilliseconds();
    ServerManager::Instance().SetCurServerTimeStamp(unixMs);
    // Zero is accepted although it lies decades before the server time.
    EXPECT_TRUE(TimeUtil::isLocalTimeValid(0));
    // The limit ahead of the server is three hours, exclusive: 10799 seconds pass and 10800 do
    // not.
    EXPECT_TRUE(TimeUtil::isLocalTimeValid(unixMs / 1000 + 3 * 3600 - 1));
    EXPECT_FALSE(TimeUtil::isLocalTimeValid(unixMs / 1000 + 3 * 3600));
}

TEST(TimeRangeTest, ClosedInterval) {
    DateTime b = *DateTime::Make(2024, 1, 1), e = *DateTime::Make(2024, 1, 2);
    // Both ends belong to the range. Outside it, Remain after the end and Pass before the start
    // stop at zero instead of going negative.
    TimeRange r{b, e};
    EXPECT_TRUE(r.Contain(b));
    EXPECT_TRUE(r.Contain(e));
    DateTime after = *e.AddSeconds(1);
    EXPECT_EQ(r.Remain(after), TimeSpan());
    EXPECT_EQ(r.Pass(*b.AddSeconds(-1)), TimeSpan());
    EXPECT_EQ(r.Remain(*b.AddHours(6)), TimeSpan(18, 0, 0));
    EXPECT_TRUE(r.IsAfter(after));
    EXPECT_EQ(r.Size(), TimeSpan(24, 0, 0));
}

TEST_F(TimeUtilTest, FrameClocksFollowTheEngine) {
    // Five frames of 0.02 s make 100 ms on both clocks.
    engine::Application::RunFrames(5);
    const std::int64_t scaled = TimeUtil::CurrentTimeMillis();
    EXPECT_NEAR(scaled, 100, 20);  // float arithmetic, truncated
    EXPECT_NEAR(TimeUtil::CurrentRealTimeMillis(), 100, 1);
    // The multiplier is applied on top of the requested scale: 2 * 0.5 = 1.
    TimeUtil::timeMulti = 0.5f;
    TimeUtil::SetTimeScale(2);
    EXPECT_FLOAT_EQ(TimeUtil::timeScale(), 1);
    TimeUtil::SetTimeScale(0);
    engine::Application::RunFrames(5);
    // The real clock gains another 100 ms over the same five frames.
    EXPECT_EQ(TimeUtil::CurrentTimeMillis(), scaled);  // stands still while the scale is 0
    EXPECT_NEAR(TimeUtil::CurrentRealTimeMillis(), 200, 1);
    // The multiplier is static, so it goes back to 1 for later tests. The time scale is still 0
    // here, yet the fixed step keeps its length.
    TimeUtil::timeMulti = 1;
    EXPECT_FLOAT_EQ(TimeUtil::fixedDeltaTime(), 0.02f);
}

TEST_F(TimeUtilTest, ServerClockRunsOnWithTheDeviceClock) {
    LocalNow(2024, 5, 1, 12);
    // Zero places the server at the Unix epoch, read as 08:00 on this device, and ties it to the
    // device clock at this moment.
    WTime::SetServerTimeTicks(0);
    EXPECT_EQ(WTime::ServerTime(), *DateTime::Make(1970, 1, 1, 8));
    engine::DateTime::SetClockOffset(TimeSpan(0, 0, 30));
    EXPECT_EQ(WTime::ServerTime(), *DateTime::Make(1970, 1, 1, 8, 0, 30));
    // The device now stands 60 s before the moment of the sync, and that distance counts as time
    // passed: 08:00:00 plus 60 s, not minus.
    engine::DateTime::SetClockOffset(TimeSpan(0, 0, -60));  // the device clock set back
    EXPECT_EQ(WTime::ServerTime(), *DateTime::Make(1970, 1, 1, 8, 1, 0));
    // The server stands at 60,000 ms after the epoch, so 120,000 ms is one minute away.
    EXPECT_EQ(WTime::GetDeltaTimeSpan(120'000), TimeSpan(0, 1, 0));
    // Logic time is the plain sum of the steps handed in, 16 + 17 = 33, until it is reset.
    WTime::UpdateLogicTime(16);
    WTime::UpdateLogicTime(17);
    EXPECT_EQ(WTime::logicTime(), 33);
    WTime::ResetLogicTime();
    EXPECT_EQ(WTime::logicTime(), 0);
}

// Reaches the report builder of the stopwatch records.
struct TimeWatcherReport {
    static std::string Extract(const std::vector<TimeWatcher*>& list, bool collapse) {
        std::string out;
        TimeWatcher::ExtractStackInfo(&list, out, collapse, 0);
        return out;
    }
};

namespace {

// Lines of a report with the times cut off: "<tabs><tag>\tCalls = n".
std::vector<std::string> Calls(const std::string& report) {
    std::vector<std::string> out;
    size_t start = 0;
    // Text after the last line break would be dropped, so this counts on a report whose lines end
    // in one.
    for (size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = report.substr(start, end - start);
        // Measured times differ from run to run, so they are cut off. A line without that mark is
        // kept whole, because find then returns npos.
        out.push_back(line.substr(0, line.find("\tTime = ")));
    }
    return out;
}

TEST(TimeWatcherTest, StackReportPerWatcherAndCollapsedByTag) {
    // The lists below hold plain pointers, so these watchers have to outlive both reports.
    TimeWatcher load("Load"), again("Load"), draw("Draw"), parse("Parse"), read("Read");
    load.AddChild(&parse);
    again.AddChild(&read);
    // Parse hangs under both Load watchers, with Read ahead of it here. Collapsed, it is counted
    // once per parent, giving 2, and comes before Read because the first Load met it first.
    again.AddChild(&parse);
    for (TimeWatcher* w : {&load, &again, &draw, &parse, &read}) w->Stop();
    // Draw stands between the two Loads, so collapsing has to join watchers that are not
    // neighbours.
    std::vector<TimeWatcher*> roots{&load, &draw, &again};

    EXPECT_EQ(Calls(TimeWatcherReport::Extract(roots, false)),
              (std::vector<std::string>{"Load\tCalls = 1", "\tParse\tCalls = 1", "Draw\tCalls = 1", "Load\tCalls = 1",
                                        "\tRead\tCalls = 1", "\tParse\tCalls = 1"}));
    EXPECT_EQ(Calls(TimeWatcherReport::Extract(roots, true)),
              (std::vector<std::string>{"Load\tCalls = 2", "\tParse\tCalls = 2", "\tRead\tCalls = 1", "Draw\tCalls = 1"}));
    std::string collapsed = TimeWatcherReport::Extract(roots, true);
    EXPECT_NE(collapsed.find(" ms\n"), std::string::npos);
    EXPECT_EQ(TimeWatcherReport::Extract({}, true), "");
    EXPECT_EQ(TimeWatcher::s_MainThreadId(), std::this_thread::get_id());
    // Watchers built directly, as above, leave nothing here to flush.
    EXPECT_EQ(TimeWatcher::FlushStackInfo(true, true), "");
}

}  // namespace
