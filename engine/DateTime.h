#pragma once
// Calendar date-times and durations, counted in 100-nanosecond ticks.
//
// A DateTime holds ticks since 0001-01-01 00:00:00 (up to 9999-12-31 23:59:59.9999999)
// and a kind: Local, Utc or Unspecified. The kind matters only to ToLocalTime and
// ToUniversalTime; arithmetic, subtraction and comparison ignore it.
//   ToLocalTime: reads the value as a UTC instant (Unspecified counts as UTC) and
//     expresses it in the device's zone; a Local value stays as it is.
//   ToUniversalTime: reads a Local or Unspecified value as device local time; a Utc
//     value stays as it is. Both clamp at the ends of the range.
//   SecondsSince1970 / MillisecondsSince1970: from 1970-01-01 00:00:00 to the calendar
//     fields, with no zone conversion ("wall-clock" seconds); ToUnixSeconds and
//     ToUnixMilliseconds convert to UTC first.
//   AddSeconds(1.2345) and the other fractional adds keep the value to the millisecond
//     (rounded half away from zero). AddMonths keeps the day, or takes the month's last
//     day when the day does not exist there (31 January + 1 month = 28/29 February).
// Operations whose result would leave the range (or get NaN) answer std::nullopt.
//
// Clocks: UtcNow() and Now() read the system clock. Tests move it with SetClockOffset,
// stop it with SetFixedNow, and fix the device zone with SetLocalZone; otherwise the
// zone comes from the environment (TZ). A runtime reset clears all three.
//
// Text patterns (invariant culture), for ToString and ParseExact:
//   yyyy four-digit year, yy two-digit year (parsed as 1950..2049), y year % 100
//   M/MM month, MMM/MMMM month name (Jan, January), d/dd day, ddd/dddd weekday name
//   H/HH hour 0-23, h/hh hour 1-12, tt AM/PM, m/mm minute, s/ss second
//   f.. fractions of a second (up to 7 digits), F.. the same without trailing zeros
//   '...' "..." quoted text, \x one literal character; anything else is copied.
// A one-letter field (M, d, H, ...) reads one or two digits; a doubled one (MM, dd, HH,
// ...) exactly two. ParseExact wants the whole text to match; a pattern without a date
// part gives 0001-01-01.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : ticks_(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    // Whole milliseconds, rounded half away from zero; beyond the range the nearest end,
    // NaN gives zero.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value) { return FromMilliseconds(value * 1000.0); }
    static TimeSpan FromMinutes(double value) { return FromMilliseconds(value * 60'000.0); }
    static TimeSpan FromHours(double value) { return FromMilliseconds(value * 3'600'000.0); }
    static TimeSpan FromDays(double value) { return FromMilliseconds(value * 86'400'000.0); }

    constexpr std::int64_t Ticks() const { return ticks_; }
    // Components carry the sign of the span.
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    constexpr TimeSpan Duration() const { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    std::int64_t ticks_ = 0;
};

enum class DateTimeKind { Unspecified, Utc, Local };
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // 0001-01-01 00:00:00, Unspecified.
    constexpr DateTime() = default;

    static std::optional<DateTime> FromTicks(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    static std::optional<DateTime> Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                        int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
    static constexpr DateTime MinValue() { return DateTime(); }
    static constexpr DateTime MaxValue() { return DateTime(MaxTicks, DateTimeKind::Unspecified); }
    // 1970-01-01 00:00:00 of the given kind.
    static constexpr DateTime Epoch1970(DateTimeKind kind = DateTimeKind::Utc) { return DateTime(UnixEpochTicks, kind); }

    // Clocks.
    static DateTime UtcNow();
    static DateTime Now();    // Local
    static DateTime Today();  // Local, at 00:00:00
    static void SetClockOffset(TimeSpan offset);
    static TimeSpan ClockOffset();
    // A stopped clock at the given instant (a Local value is converted to UTC first);
    // std::nullopt lets the system clock run again. The clock offset still applies.
    static void SetFixedNow(std::optional<DateTime> now);
    // A device zone at a fixed offset from UTC; std::nullopt goes back to TZ.
    static void SetLocalZone(std::optional<TimeSpan> utcOffset);
    // The device zone's offset from UTC at a UTC instant.
    static TimeSpan UtcOffsetAt(DateTime utc);

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    constexpr DateTime SpecifyKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
    engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    [[nodiscard]] std::optional<DateTime> Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    [[nodiscard]] std::optional<DateTime> AddTicks(std::int64_t ticks) const;
    [[nodiscard]] std::optional<DateTime> AddMilliseconds(double value) const;
    [[nodiscard]] std::optional<DateTime> AddSeconds(double value) const { return AddMilliseconds(value * 1000.0); }
    [[nodiscard]] std::optional<DateTime> AddMinutes(double value) const { return AddMilliseconds(value * 60'000.0); }
    [[nodiscard]] std::optional<DateTime> AddHours(double value) const { return AddMilliseconds(value * 3'600'000.0); }
    [[nodiscard]] std::optional<DateTime> AddDays(double value) const { return AddMilliseconds(value * 86'400'000.0); }
    [[nodiscard]] std::optional<DateTime> AddMonths(int months) const;
    [[nodiscard]] std::optional<DateTime> AddYears(int years) const;

    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
    bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    std::strong_ordering operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;
    double SecondsSince1970() const;
    std::int64_t MillisecondsSince1970() const;  // truncated toward zero
    double ToUnixSeconds() const { return ToUniversalTime().SecondsSince1970(); }
    std::int64_t ToUnixMilliseconds() const { return ToUniversalTime().MillisecondsSince1970(); }

    std::string ToString(std::string_view pattern) const;
    std::string ToString() const { return ToString("yyyy/M/d HH:mm:ss"); }
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern,
                                              DateTimeKind kind = DateTimeKind::Unspecified);

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

private:
    constexpr DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace engine
