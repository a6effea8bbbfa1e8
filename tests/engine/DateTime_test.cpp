/*
 * Pins down date arithmetic, parsing, formatting and zone conversion by comparing results with
 * dates worked out by hand. The zone, the fixed now and the clock offset are static state shared
 * by the whole process, so a test sets what it needs first and the fixture's reset clears it
 * afterwards. Dates come from a checked helper, and operations that can leave the supported range
 * return an optional that is empty on refusal. Comparing two dates looks at their ticks alone;
 * where the kind matters, it is checked separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "engine/DateTime.h"
#include "engine/Runtime.h"

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

namespace engine {
// gtest finds these printers through the argument's namespace, so they must stay in engine. Seven
// fraction digits show a single tick of 100 ns; with fewer, two unequal dates could print alike in
// a failure message.
void PrintTo(const DateTime& d, std::ostream* os) { *os << d.ToString("yyyy/MM/dd HH:mm:ss.fffffff"); }
void PrintTo(const TimeSpan& t, std::ostream* os) { *os << t.Ticks() << " ticks"; }
}  // namespace engine

namespace {

class DateTimeTest : public ::testing::Test {
protected:
    // Clears the static zone, fixed now and clock offset even after a failed assertion, so that no
    // test inherits another's clock.
    void TearDown() override { engine::Runtime::Reset(); }

    // Builds a date or records a failure. ASSERT macros need a function returning void, so this
    // one uses EXPECT and falls back to a default date, which lets the test run on after
    // impossible fields.
    static DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0,
                       DateTimeKind kind = DateTimeKind::Unspecified) {
        auto v = DateTime::Make(y, mo, d, h, mi, s, ms, kind);
        EXPECT_TRUE(v.has_value());
        return v.value_or(DateTime());
    }
};

}  // namespace

TEST_F(DateTimeTest, FieldsTicksAndWeekdays) {
    const DateTime epoch = DateTime::Epoch1970();
    // Ticks count 100 ns steps from 0001-01-01: 719162 days up to 1970 times 864000000000 ticks a
    // day.
    EXPECT_EQ(epoch.Ticks(), 621355968000000000);
    EXPECT_EQ(epoch.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::MinValue().DayOfWeek(), engine::DayOfWeek::Monday);
    EXPECT_EQ(DateTime::MaxValue().ToString("yyyy/MM/dd HH:mm:ss.fffffff"), "9999/12/31 23:59:59.9999999");

    struct Case {
        DateTime date;
        engine::DayOfWeek weekday;
        int dayOfYear;
    };
    // Day numbers cover both kinds of year. December 30 is day 365 in leap year 2020, and
    // 2000-03-01 is 31 + 29 + 1 = 61 because a century divisible by 400 has a February 29.
    const Case cases[] = {{At(1970, 1, 1), engine::DayOfWeek::Thursday, 1},
                          {At(2020, 12, 30), engine::DayOfWeek::Wednesday, 365},
                          {At(2021, 1, 3), engine::DayOfWeek::Sunday, 3},
                          {At(2021, 1, 4), engine::DayOfWeek::Monday, 4},
                          {At(2024, 12, 31), engine::DayOfWeek::Tuesday, 366},
                          {At(2000, 3, 1), engine::DayOfWeek::Wednesday, 61}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.date.DayOfWeek(), c.weekday) << c.date.ToString();
        EXPECT_EQ(c.date.DayOfYear(), c.dayOfYear) << c.date.ToString();
    }

    const DateTime t = At(2026, 12, 27, 14, 5, 9, 321);
    EXPECT_EQ(t.Year(), 2026);
    EXPECT_EQ(t.Month(), 12);
    EXPECT_EQ(t.Day(), 27);
    EXPECT_EQ(t.Hour(), 14);
    EXPECT_EQ(t.Minute(), 5);
    EXPECT_EQ(t.Second(), 9);
    EXPECT_EQ(t.Millisecond(), 321);
    EXPECT_EQ(t.Date(), At(2026, 12, 27));
    EXPECT_EQ(t.TimeOfDay(), TimeSpan(14, 5, 9) + TimeSpan::FromMilliseconds(321));
    // Impossible fields give an empty optional instead of rolling over: hour 24 does not become
    // midnight of the next day, and there is no year 0.
    EXPECT_FALSE(DateTime::Make(2021, 2, 29));
    EXPECT_TRUE(DateTime::Make(2024, 2, 29));
    EXPECT_FALSE(DateTime::Make(2021, 4, 31));
    EXPECT_FALSE(DateTime::Make(0, 1, 1));
    EXPECT_FALSE(DateTime::Make(2021, 1, 1, 24));
}

TEST_F(DateTimeTest, AddMonthsKeepsTheDayOrTakesTheMonthsLast) {
    struct Case {
        DateTime from;
        int months;
        DateTime want;
    };
    // The month is moved first, then the day is cut to that month's length. From 2021-03-15, -14
    // months crosses two year ends to 2020-01-15; from 2021-12-31, +2 reaches February 2022 and
    // the 31st becomes the 28th. The time of day is carried over.
    const Case cases[] = {{At(2021, 1, 31, 10, 30), 1, At(2021, 2, 28, 10, 30)},
                          {At(2024, 1, 31), 1, At(2024, 2, 29)},
                          {At(2024, 3, 31), -1, At(2024, 2, 29)},
                          {At(2021, 12, 31), 2, At(2022, 2, 28)},
                          {At(2026, 12, 1, 20), 1, At(2027, 1, 1, 20)},
                          {At(2021, 5, 31), 1, At(2021, 6, 30)},
                          {At(2021, 3, 15), -14, At(2020, 1, 15)},
                          {At(2024, 2, 29), 12, At(2025, 2, 28)}};
    for (const Case& c : cases) {
        auto got = c.from.AddMonths(c.months);
        ASSERT_TRUE(got) << c.from.ToString();
        EXPECT_EQ(*got, c.want) << c.from.ToString() << " + " << c.months;
    }
    // Leaving years 1 to 9999 yields an empty optional, not the nearest valid month.
    EXPECT_FALSE(At(9999, 12, 1).AddMonths(1));
    EXPECT_FALSE(At(1, 1, 1).AddMonths(-1));
    EXPECT_EQ(At(2024, 2, 29).AddYears(1), At(2025, 2, 28));
}

TEST_F(DateTimeTest, AddsKeepMillisecondsAndRefuseToLeaveTheRange) {
    const DateTime base = At(2021, 12, 31, 23, 59, 59);
    // Fractional seconds are rounded to whole milliseconds: 1.2345 s counts as 1235 ms, so
    // 23:59:59 plus that is 00:00:00.235 of the new year. In the next check -0.4 ms rounds to
    // nothing.
    EXPECT_EQ(base.AddSeconds(1.2345), At(2022, 1, 1, 0, 0, 0, 235));
    EXPECT_EQ(base.AddSeconds(-0.0004), base);
    // Here the fraction of a day counts in full: 1.5 days are 36 hours, from December 31 23:59:59
    // to January 2 11:59:59.
    EXPECT_EQ(base.AddDays(1.5), At(2023 - 1, 1, 2, 11, 59, 59));
    EXPECT_EQ(At(2020, 12, 30).AddDays(5), At(2021, 1, 4));
    EXPECT_EQ(base.AddHours(-24)->Day(), 30);
    EXPECT_EQ(base.AddMilliseconds(1000)->Year(), 2022);
    EXPECT_EQ(base.AddTicks(1)->Ticks(), base.Ticks() + 1);
    EXPECT_EQ(base.AddDays(1)->Kind(), DateTimeKind::Unspecified);
    EXPECT_FALSE(DateTime::MinValue().AddSeconds(-1));
    EXPECT_FALSE(DateTime::MaxValue().AddTicks(1));
    // Amounts too large for the tick count, and NaN, must be refused before they are converted to
    // an integer, since such a conversion is undefined in C++.
    EXPECT_FALSE(base.AddDays(1e20));
    EXPECT_FALSE(base.AddSeconds(NAN));
    EXPECT_EQ((At(2021, 1, 2) - At(2021, 1, 1, 12)).TotalHours(), 12.0);
    // Parts of a negative span are cut toward zero: -90.5 s is -1 minute and a remainder, not -2
    // minutes.
    EXPECT_EQ(TimeSpan::FromSeconds(-90.5).Minutes(), -1);
    EXPECT_EQ(TimeSpan::FromSeconds(-90.5).Duration(), TimeSpan::FromMilliseconds(90500));
}

TEST_F(DateTimeTest, ParseExactWithOneDigitMonthAndDay) {
    // With the zone fixed, the Unix time expected below does not depend on the machine running the
    // test.
    DateTime::SetLocalZone(TimeSpan::FromHours(8));
    auto may = DateTime::ParseExact("2021/5/1 00:00:00", "yyyy/M/d HH:mm:ss", DateTimeKind::Local);
    ASSERT_TRUE(may);
    // Equal although the parsed date is Local and the expected one Unspecified, because equality
    // ignores the kind.
    EXPECT_EQ(*may, At(2021, 5, 1));
    EXPECT_EQ(may->ToUnixSeconds(), 1619798400.0);  // 2021-04-30 16:00:00 UTC

    struct Case {
        const char* text;
        const char* pattern;
        bool ok;
    };
    // M and d accept one or two digits, while HH, mm and ss need exactly two. Separators must
    // match, no text may be left over, and a weekday name must agree with the date: 2021-01-03 is
    // a Sunday, so Monday fails.
    const Case cases[] = {
        {"2021/12/25 08:30:05", "yyyy/M/d HH:mm:ss", true},
        {"2021/05/01 23:59:59", "yyyy/M/d HH:mm:ss", true},
        {"2021/5/1 0:00:00", "yyyy/M/d HH:mm:ss", false},  // the hour needs two digits
        {"2021/5/1 00:0:00", "yyyy/M/d HH:mm:ss", false},
        {"21/5/1 00:00:00", "yyyy/M/d HH:mm:ss", false},
        {"2021/2/29 00:00:00", "yyyy/M/d HH:mm:ss", false},
        {"2021/13/1 00:00:00", "yyyy/M/d HH:mm:ss", false},
        {"2021/5/1 24:00:00", "yyyy/M/d HH:mm:ss", false},
        {"2021/5/1 00:00:00 ", "yyyy/M/d HH:mm:ss", false},
        {"2021/5/1  00:00:00", "yyyy/M/d HH:mm:ss", false},
        {"2021-5-1 00:00:00", "yyyy/M/d HH:mm:ss", false},
        {"2021/123/1 00:00:00", "yyyy/M/d HH:mm:ss", false},
        {"", "yyyy/M/d HH:mm:ss", false},
        {"07:05:09", "HH:mm:ss", true},
        {"7:05:09", "HH:mm:ss", false},
        {"12:00:00 AM", "hh:mm:ss tt", true},
        {"Sunday 2021/1/3", "dddd yyyy/M/d", true},
        {"Monday 2021/1/3", "dddd yyyy/M/d", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DateTime::ParseExact(c.text, c.pattern).has_value(), c.ok) << c.text;
    // On the 12-hour clock 12 AM is hour 0 and 12 PM stays 12; other PM hours gain 12, so 01:30 PM
    // is 13:30. Without tt, hh leaves 12 as it is.
    EXPECT_EQ(DateTime::ParseExact("12:30:00 AM", "hh:mm:ss tt")->Hour(), 0);
    EXPECT_EQ(DateTime::ParseExact("12:30:00 PM", "hh:mm:ss tt")->Hour(), 12);
    EXPECT_EQ(DateTime::ParseExact("01:30 PM", "hh:mm tt")->Hour(), 13);
    EXPECT_EQ(DateTime::ParseExact("12:30", "hh:mm")->Hour(), 12);
    // A 24-hour value that contradicts its AM mark is refused, not corrected.
    EXPECT_FALSE(DateTime::ParseExact("13:30 AM", "HH:mm tt"));
    // A pattern without date fields leaves the date at 0001-01-01.
    EXPECT_EQ(DateTime::ParseExact("07:05:09", "HH:mm:ss")->Date(), DateTime::MinValue());
}

TEST_F(DateTimeTest, FormatsRoundTrip) {
    const DateTime t = At(2026, 3, 7, 9, 4, 2, 45);
    struct Case {
        const char* pattern;
        const char* text;
    };
    // Text in single quotes and characters after a backslash are copied literally, so letters such
    // as h or m there are not taken for fields.
    const Case cases[] = {
        {"yyyy/M/d HH:mm:ss", "2026/3/7 09:04:02"},
        {"yy-MM-dd-HH-mm-ss", "26-03-07-09-04-02"},
        {"yy/MM/dd-HH:mm:ss", "26/03/07-09:04:02"},
        {"yyyy/MM/dd HH:mm:ss", "2026/03/07 09:04:02"},
        {"HH:mm:ss.fff", "09:04:02.045"},
        {"HH:mm:ss", "09:04:02"},
        {"'ScreenShot'yy-MM-dd-HH-mm-ss'.png'", "ScreenShot26-03-07-09-04-02.png"},
        {"ddd d MMM yyyy h:m:s tt", "Sat 7 Mar 2026 9:4:2 AM"},
        {"dddd, MMMM dd yyyy", "Saturday, March 07 2026"},
        {"H\\h m\\m", "9h 4m"},
        {"ss.FFF", "02.045"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.ToString(c.pattern), c.text);
        auto back = DateTime::ParseExact(c.text, c.pattern);
        ASSERT_TRUE(back) << c.pattern;
        // The texts are compared, not the dates, because most patterns lose something: HH:mm:ss
        // drops the date and the milliseconds, so the parsed value differs from t yet must print
        // the same.
        EXPECT_EQ(back->ToString(c.pattern), c.text);
    }
    // This pattern stops at whole seconds, so the date read back lacks the original's 45 ms.
    EXPECT_EQ(DateTime::ParseExact(t.ToString("yyyy/M/d HH:mm:ss"), "yyyy/M/d HH:mm:ss"), t.AddMilliseconds(-45));
    EXPECT_EQ(At(2026, 1, 1, 15).ToString("hh tt"), "03 PM");
    EXPECT_EQ(At(2026, 12, 27).ToString(), "2026/12/27 00:00:00");
}

TEST_F(DateTimeTest, LocalAndUtcWithAFixedZone) {
    DateTime::SetLocalZone(TimeSpan::FromHours(8));
    const DateTime utc = At(2026, 12, 27, 20, 0, 0, 0, DateTimeKind::Utc);
    DateTime::SetFixedNow(utc);
    EXPECT_EQ(DateTime::UtcNow(), utc);
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    const DateTime now = DateTime::Now();
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    // 20:00 UTC plus 8 hours is 04:00 on the 28th, so Today below is also a day ahead of the UTC
    // date.
    EXPECT_EQ(now, At(2026, 12, 28, 4));
    EXPECT_EQ(DateTime::Today(), At(2026, 12, 28));
    // Wall-clock seconds of local now exceed the Unix seconds by the zone's 8 hours.
    EXPECT_EQ(now.SecondsSince1970() - utc.SecondsSince1970(), 28800.0);
    // Unlike SecondsSince1970, which counts the wall clock as it reads, ToUnixSeconds takes the
    // zone off a local date first.
    EXPECT_EQ(now.ToUnixSeconds(), utc.SecondsSince1970());
    EXPECT_EQ(now.ToUniversalTime(), utc);
    EXPECT_EQ(now.ToLocalTime(), now);
    EXPECT_EQ(utc.ToUniversalTime(), utc);
    // Unspecified counts as UTC going to local time, as local time going to UTC.
    const DateTime plain = utc.SpecifyKind(DateTimeKind::Unspecified);
    EXPECT_EQ(plain.ToLocalTime(), now);
    EXPECT_EQ(plain.ToUniversalTime(), At(2026, 12, 27, 12));
    // 0 ms after 1970 in UTC reads 08:00 locally.
    EXPECT_EQ(DateTime::Epoch1970().AddMilliseconds(0)->ToLocalTime().ToString("HH:mm"), "08:00");
    // Wall-clock seconds go back to the same fields, to the millisecond.
    const DateTime d = At(2031, 7, 9, 13, 14, 15, 678);
    // The seconds travel as a double, which at this size is exact only to a fraction of a
    // microsecond; AddSeconds rounding to milliseconds is what restores the identical date.
    EXPECT_EQ(DateTime::Epoch1970(DateTimeKind::Unspecified).AddSeconds(d.SecondsSince1970()), d);
    EXPECT_EQ(d.MillisecondsSince1970(), 1941369255678);
    // Times before 1970 are negative: half a second before the epoch is -500.
    EXPECT_EQ(At(1969, 12, 31, 23, 59, 59, 500).MillisecondsSince1970(), -500);
    // The ends of the range clamp instead of wrapping.
    EXPECT_EQ(DateTime::MaxValue().ToLocalTime().Ticks(), DateTime::MaxTicks);
    EXPECT_EQ(DateTime::MinValue().ToUniversalTime().Ticks(), 0);
}

TEST_F(DateTimeTest, ClockOffsetAndResetMoveNow) {
    const DateTime fixed = At(2026, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc);
    DateTime::SetFixedNow(fixed);
    DateTime::SetClockOffset(TimeSpan::FromHours(-1));  // the device clock set back
    // The offset is added to the fixed now as well: midnight minus one hour falls in the previous
    // year.
    EXPECT_EQ(DateTime::UtcNow(), At(2025, 12, 31, 23));
    EXPECT_EQ(DateTime::ClockOffset(), TimeSpan::FromHours(-1));
    engine::Runtime::Reset();
    EXPECT_EQ(DateTime::ClockOffset(), TimeSpan());
    const DateTime real = DateTime::UtcNow();
    EXPECT_GT(real, fixed);  // the system clock runs again
    // The upper bound catches a wrong scale or epoch, which a check for "later than 2026" alone
    // would let through.
    EXPECT_LT(real, At(2200, 1, 1));
}

TEST_F(DateTimeTest, DeviceZoneComesFromTheEnvironment) {
    const char* old = std::getenv("TZ");
    // Copied into a string because a later setenv may invalidate the pointer from getenv;
    // afterwards old serves only to tell whether TZ was set.
    const std::string saved = old ? old : "";
    // POSIX notation counts offsets west of Greenwich, so CET-1 is UTC+1. Summer time runs from
    // the last Sunday of March to the last Sunday of October, and noon UTC becomes 13:00 in
    // January and 14:00 in July.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    engine::Runtime::Reset();
    const DateTime winter = At(2026, 1, 15, 12, 0, 0, 0, DateTimeKind::Utc);
    const DateTime summer = At(2026, 7, 15, 12, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(winter.ToLocalTime().Hour(), 13);
    EXPECT_EQ(summer.ToLocalTime().Hour(), 14);
    EXPECT_EQ(summer.ToLocalTime().ToUniversalTime(), summer);
    EXPECT_EQ(DateTime::UtcOffsetAt(summer), TimeSpan::FromHours(2));
    DateTime::SetLocalZone(TimeSpan::FromHours(8));  // a fixed zone wins over TZ
    EXPECT_EQ(summer.ToLocalTime().Hour(), 20);
    // The environment outlives the test, so TZ is put back. An unset TZ must be removed, not left
    // empty, since the two mean different things. The checks above are EXPECTs, so a failed one
    // does not skip this step.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
}
