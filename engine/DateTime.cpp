/*
 * Turns the single tick count of a DateTime into calendar fields, clock readings and text, and
 * back. Fields are derived on demand: ticks become a day number, which CivilFromDays splits into
 * year, month and day, and DateTicks takes the reverse path. Now chains UtcNow and ToLocalTime,
 * and zone conversions get their offset from OffsetTicksAt. The clock overrides live in one shared
 * state behind a non-recursive mutex, so nothing that reaches OffsetTicksAt or UtcNow may run
 * while that lock is held. ToString and ParseExact cut a pattern up with the same helpers, so both
 * see the same fields and literals.
 */
#include "engine/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "engine/Runtime.h"

namespace engine {
namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr std::int64_t kDaysTo1970 = 719'162;  // 0001-01-01 .. 1970-01-01
// The longest span in whole milliseconds that fits the range. AddMilliseconds tests against it
// before converting a double to an integer.
constexpr std::int64_t kMaxMilliseconds = DateTime::MaxTicks / TimeSpan::TicksPerMillisecond;

// The short month names are the first three letters of these entries, so no second table is
// needed.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because the index must equal the DayOfWeek value: ToString indexes with it
// and ParseExact compares against it.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Overrides of the system clock and zone. An empty fixedNow means the system clock runs, and an
// empty zone means the C library decides. The offset is added in both clock modes.
struct Clock {
    std::mutex mutex;
    TimeSpan offset;
    std::optional<DateTime> fixedNow;
    std::optional<TimeSpan> zone;
};

// Built once, on first use, and never freed, so the pointer captured by the reset hook stays valid
// for the life of the process. The tzset call is needed because localtime_r is not required to
// read TZ itself.
Clock& clockState() {
    static Clock* c = [] {
        auto* created = new Clock();
        tzset();
        Runtime::AddResetHook([created] {
            Clock& s = *created;
            std::lock_guard lock(s.mutex);
            s.offset = TimeSpan();
            s.fixedNow.reset();
            s.zone.reset();
            tzset();  // a test may have changed TZ
        });
        return created;
    }();
    return *c;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306 and
    // doe 135080; 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted first to round down;
    // yoe then stays within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil, using the same 400-year eras of 146097 days and the same
// March-based year.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, it
    // computes (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the calendar year they were moved out of.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

Civil CivilOf(std::int64_t ticks) { return CivilFromDays(ticks / kTicksPerDay - kDaysTo1970); }

// Does no checking: callers pass a year, month and day already known to exist.
std::int64_t DateTicks(int year, int month, int day) {
    return (DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970) * kTicksPerDay;
}

// The private DateTime constructor checks nothing, so sums that may leave the range are clamped
// here first.
std::int64_t ClampTicks(std::int64_t ticks) { return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks); }

// The zone's offset at a UTC instant, from the fixed test zone or the C library.
std::int64_t OffsetTicksAt(std::int64_t utcTicks) {
    {
        // The inner block releases the lock before the C library is called; only the override
        // needs guarding.
        Clock& c = clockState();
        std::lock_guard lock(c.mutex);
        if (c.zone) return c.zone->Ticks();
    }
    std::int64_t seconds = (utcTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // An instant the C library cannot convert is treated as having no offset from UTC.
    if (!localtime_r(&t, &local)) return 0;
    // tm_gmtoff is in seconds east of UTC and already includes summer time.
    return static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

void AppendNumber(std::string& out, int value, int minDigits) {
    std::string digits = std::to_string(value);
    // Pads but never cuts: 7 with two digits gives "07", while 2024 with three stays "2024".
    if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
    out += digits;
}

// Length of the run of `c` starting at `i`.
size_t RunLength(std::string_view s, size_t i) {
    // Counting starts at one, so `i` must be a valid index.
    size_t n = 1;
    while (i + n < s.size() && s[i + n] == s[i]) ++n;
    return n;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = static_cast<char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i]);
        const char y = static_cast<char>(b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i]);
        if (x != y) return false;
    }
    return true;
}

// Reads one name of the table (full or three-letter) at `pos`; its index or -1.
int ReadName(std::string_view text, size_t& pos, const char* const* names, int count, bool full) {
    // No entry is a prefix of another, even cut to three letters, so the table order does not
    // affect the match. On failure `pos` is unchanged.
    for (int i = 0; i < count; ++i) {
        std::string_view name = names[i];
        if (!full) name = name.substr(0, 3);
        if (IEquals(text.substr(pos, name.size()), name)) {
            pos += name.size();
            return i;
        }
    }
    return -1;
}

// Reads between minDigits and maxDigits decimal digits at `pos`.
bool ReadDigits(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, int& value) {
    // Greedy: it takes as many digits as allowed, so "Md" reads "111" as month 11, day 1. `pos`
    // moves only on success, but `value` is overwritten either way.
    size_t n = 0;
    value = 0;
    while (n < maxDigits && pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9') {
        value = value * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n < minDigits) return false;
    pos += n;
    return true;
}

// A literal of the pattern at `i` (quoted text, an escaped character or one plain
// character); advances `i` past it.
std::string_view PatternLiteral(std::string_view pattern, size_t& i) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
        size_t close = pattern.find(c, i + 1);
        // An unclosed quote runs to the end of the pattern. `i` then lands one past the size,
        // which still ends the callers' loops.
        if (close == std::string_view::npos) close = pattern.size();
        std::string_view lit = pattern.substr(i + 1, close - i - 1);
        i = close + 1;
        return lit;
    }
    // A backslash that ends the pattern has nothing to escape and falls through as a plain
    // character.
    if (c == '\\' && i + 1 < pattern.size()) {
        i += 2;
        return pattern.substr(i - 1, 1);
    }
    ++i;
    return pattern.substr(i - 1, 1);
}

bool IsField(char c) {
    switch (c) {
        case 'y': case 'M': case 'd': case 'H': case 'h': case 'm': case 's': case 'f': case 'F': case 't':
            return true;
        default:
            return false;
    }
}

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double value) {
    if (std::isnan(value)) return TimeSpan();
    // The range is tested before the cast, because converting an out-of-range double to an integer
    // is undefined. The limit is below 2^53, so the double holds it exactly.
    const double limit = static_cast<double>(INT64_MAX / TicksPerMillisecond);
    if (value >= limit) return TimeSpan(INT64_MAX / TicksPerMillisecond * TicksPerMillisecond);
    if (value <= -limit) return TimeSpan(-(INT64_MAX / TicksPerMillisecond * TicksPerMillisecond));
    // Adding half with the value's sign and truncating rounds half away from zero: 2.5 gives 3 and
    // -2.5 gives -3.
    const double ms = std::trunc(value + (value >= 0 ? 0.5 : -0.5));
    return TimeSpan(static_cast<std::int64_t>(ms) * TicksPerMillisecond);
}

std::optional<DateTime> DateTime::FromTicks(std::int64_t ticks, DateTimeKind kind) {
    if (ticks < 0 || ticks > MaxTicks) return std::nullopt;
    return DateTime(ticks, kind);
}

std::optional<DateTime> DateTime::Make(int year, int month, int day, int hour, int minute, int second,
                                       int millisecond, DateTimeKind kind) {
    // Refuses dates that do not exist, such as 29 February 2023, instead of rolling them over.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (millisecond < 0 || millisecond > 999) return std::nullopt;
    const std::int64_t ticks = DateTicks(year, month, day) + hour * TimeSpan::TicksPerHour +
                               minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                               millisecond * TimeSpan::TicksPerMillisecond;
    return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() {
    Clock& c = clockState();
    std::int64_t ticks;
    TimeSpan offset;
    {
        // Offset and fixed time are read under one lock, so they belong to the same state.
        std::lock_guard lock(c.mutex);
        offset = c.offset;
        if (c.fixedNow) {
            ticks = c.fixedNow->Ticks();
        } else {
            const auto since = std::chrono::system_clock::now().time_since_epoch();
            // The duration's period is one ten-millionth of a second, so its count is already in
            // ticks.
            ticks = UnixEpochTicks + std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since).count();
        }
    }
    return DateTime(ClampTicks(ticks + offset.Ticks()), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }
DateTime DateTime::Today() { return Now().Date(); }

void DateTime::SetClockOffset(TimeSpan offset) {
    Clock& c = clockState();
    std::lock_guard lock(c.mutex);
    c.offset = offset;
}

TimeSpan DateTime::ClockOffset() {
    Clock& c = clockState();
    std::lock_guard lock(c.mutex);
    return c.offset;
}

void DateTime::SetFixedNow(std::optional<DateTime> now) {
    // Must happen before the lock is taken: ToUniversalTime reads the zone through the same mutex
    // and would deadlock. The zone in force now is used, so a later SetLocalZone does not move the
    // stopped instant.
    if (now && now->Kind() == DateTimeKind::Local) now = now->ToUniversalTime();
    Clock& c = clockState();
    std::lock_guard lock(c.mutex);
    c.fixedNow = now;
}

void DateTime::SetLocalZone(std::optional<TimeSpan> utcOffset) {
    Clock& c = clockState();
    std::lock_guard lock(c.mutex);
    c.zone = utcOffset;
}

TimeSpan DateTime::UtcOffsetAt(DateTime utc) { return TimeSpan(OffsetTicksAt(utc.Ticks())); }

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }

engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<engine::DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const {
    const Civil c = CivilOf(ticks_);
    // The division drops the time of day, and 1 January counts as day 1.
    return static_cast<int>((ticks_ - DateTicks(c.year, 1, 1)) / kTicksPerDay) + 1;
}

std::optional<DateTime> DateTime::AddTicks(std::int64_t ticks) const {
    // Compares with the room left on each side instead of forming the sum, which could overflow.
    if (ticks > MaxTicks - ticks_ || ticks < -ticks_) return std::nullopt;
    return DateTime(ticks_ + ticks, kind_);
}

std::optional<DateTime> DateTime::AddMilliseconds(double value) const {
    if (std::isnan(value)) return std::nullopt;
    const double ms = std::trunc(value + (value >= 0 ? 0.5 : -0.5));
    // A coarse bound that also stops infinities and keeps the cast and multiplication in range;
    // AddTicks makes the exact check.
    if (ms > static_cast<double>(kMaxMilliseconds) || ms < -static_cast<double>(kMaxMilliseconds)) return std::nullopt;
    return AddTicks(static_cast<std::int64_t>(ms) * TimeSpan::TicksPerMillisecond);
}

std::optional<DateTime> DateTime::AddMonths(int months) const {
    // Wider than the whole calendar of 119,988 months, so no reachable result is refused, and the
    // sum below cannot overflow.
    if (months < -120'000 || months > 120'000) return std::nullopt;
    const Civil c = CivilOf(ticks_);
    // Months since January of year 1. For 31 January 2024 plus one month: 2023 * 12 + 0 + 1 =
    // 24277, which splits into year 2024 and month 2, and the day drops from 31 to 29.
    const int index = (c.year - 1) * 12 + (c.month - 1) + months;
    if (index < 0 || index >= 9999 * 12) return std::nullopt;
    const int year = index / 12 + 1;
    const int month = index % 12 + 1;
    const int day = c.day < DaysInMonth(year, month) ? c.day : DaysInMonth(year, month);
    return DateTime(DateTicks(year, month, day) + ticks_ % kTicksPerDay, kind_);
}

std::optional<DateTime> DateTime::AddYears(int years) const {
    // Keeps years * 12 within the limit AddMonths accepts.
    if (years < -10'000 || years > 10'000) return std::nullopt;
    return AddMonths(years * 12);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(ClampTicks(ticks_ + OffsetTicksAt(ticks_)), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The offset that applies to this wall-clock time: first guess with the wall clock
    // read as UTC, then correct once with the instant found (zone changes, summer time).
    const std::int64_t first = OffsetTicksAt(ticks_);
    std::int64_t utc = ticks_ - first;
    const std::int64_t second = OffsetTicksAt(utc);
    // Suppose the offset goes from +1 to +2 hours at 01:00 UTC. Wall time 01:30 read as UTC gives
    // +2, hence 23:30 the day before; there the offset is +1, so the result becomes 00:30 UTC.
    if (second != first) utc = ticks_ - second;
    return DateTime(ClampTicks(utc), DateTimeKind::Utc);
}

double DateTime::SecondsSince1970() const {
    return static_cast<double>(ticks_ - UnixEpochTicks) / static_cast<double>(TimeSpan::TicksPerSecond);
}

std::int64_t DateTime::MillisecondsSince1970() const { return (ticks_ - UnixEpochTicks) / TimeSpan::TicksPerMillisecond; }

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

std::string DateTime::ToString(std::string_view pattern) const {
    const Civil c = CivilOf(ticks_);
    const std::int64_t fraction = ticks_ % TimeSpan::TicksPerSecond;  // 7 digits
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char ch = pattern[i];
        if (!IsField(ch)) {
            out += PatternLiteral(pattern, i);
            continue;
        }
        const size_t n = RunLength(pattern, i);
        i += n;
        switch (ch) {
            case 'y':
                // One or two letters print the year within its century: 2005 gives "5" for y and
                // "05" for yy. Longer runs print the full year, padded to the run's length.
                if (n <= 2) AppendNumber(out, c.year % 100, static_cast<int>(n));
                else AppendNumber(out, c.year, static_cast<int>(n));
                break;
            case 'M':
                if (n <= 2) AppendNumber(out, c.month, static_cast<int>(n));
                else out += n == 3 ? std::string(kMonthNames[c.month - 1], 3) : kMonthNames[c.month - 1];
                break;
            case 'd':
                if (n <= 2) AppendNumber(out, c.day, static_cast<int>(n));
                else {
                    const int wd = static_cast<int>(DayOfWeek());
                    out += n == 3 ? std::string(kDayNames[wd], 3) : kDayNames[wd];
                }
                break;
            case 'H': AppendNumber(out, Hour(), n >= 2 ? 2 : 1); break;
            // Midnight and noon both print as 12, and 13 prints as 1.
            case 'h': AppendNumber(out, Hour() % 12 == 0 ? 12 : Hour() % 12, n >= 2 ? 2 : 1); break;
            case 'm': AppendNumber(out, Minute(), n >= 2 ? 2 : 1); break;
            case 's': AppendNumber(out, Second(), n >= 2 ? 2 : 1); break;
            case 't': {
                const char* designator = Hour() < 12 ? "AM" : "PM";
                out += n == 1 ? std::string(designator, 1) : designator;
                break;
            }
            case 'f':
            case 'F': {
                const size_t count = n > 7 ? 7 : n;
                std::string digits = std::to_string(fraction);
                // Leading zeros restore the place value: 0.05 s is 500000 ticks and becomes
                // "0500000", so ff prints "05". Further digits are cut, not rounded.
                digits.insert(0, 7 - digits.size(), '0');
                digits.resize(count);
                if (ch == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                }
                out += digits;
                break;
            }
        }
    }
    return out;
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view pattern, DateTimeKind kind) {
    // Fields missing from the pattern keep these defaults; -1 below marks a weekday or designator
    // that was not read. If a field occurs twice, the later one wins.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t fractionTicks = 0;
    int weekday = -1;
    int designator = -1;  // 0 AM, 1 PM
    size_t pos = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char ch = pattern[i];
        if (!IsField(ch)) {
            const std::string_view lit = PatternLiteral(pattern, i);
            // Literals must match exactly, including case. Text that ends early gives a shorter
            // piece and fails too.
            if (text.substr(pos, lit.size()) != lit) return std::nullopt;
            pos += lit.size();
            continue;
        }
        const size_t n = RunLength(pattern, i);
        i += n;
        const size_t fixed = n >= 2 ? 2 : 0;  // doubled fields take exactly two digits
        bool ok = true;
        switch (ch) {
            case 'y':
                if (n >= 3) {
                    // yyyy takes exactly four digits, yyy three or four, and longer runs exactly
                    // their own length.
                    ok = ReadDigits(text, pos, n, n > 4 ? n : 4, year);
                } else {
                    int yy = 0;
                    ok = ReadDigits(text, pos, n == 2 ? 2 : 1, 2, yy);
                    // The two-digit window turns 49 into 2049 and 50 into 1950.
                    year = yy + (yy < 50 ? 2000 : 1900);
                }
                break;
            case 'M':
                if (n >= 3) {
                    const int m = ReadName(text, pos, kMonthNames, 12, n >= 4);
                    ok = m >= 0;
                    month = m + 1;
                } else {
                    ok = ReadDigits(text, pos, fixed ? 2 : 1, 2, month);
                }
                break;
            case 'd':
                if (n >= 3) {
                    weekday = ReadName(text, pos, kDayNames, 7, n >= 4);
                    ok = weekday >= 0;
                } else {
                    ok = ReadDigits(text, pos, fixed ? 2 : 1, 2, day);
                }
                break;
            case 'H': ok = ReadDigits(text, pos, fixed ? 2 : 1, 2, hour); break;
            case 'h':
                // The 12-hour range is checked here because Make would accept 0 or 13.
                ok = ReadDigits(text, pos, fixed ? 2 : 1, 2, hour) && hour >= 1 && hour <= 12;
                break;
            case 'm': ok = ReadDigits(text, pos, fixed ? 2 : 1, 2, minute); break;
            case 's': ok = ReadDigits(text, pos, fixed ? 2 : 1, 2, second); break;
            case 't': {
                const std::string_view rest = text.substr(pos, n == 1 ? 1 : 2);
                if (IEquals(rest, n == 1 ? "A" : "AM")) designator = 0;
                else if (IEquals(rest, n == 1 ? "P" : "PM")) designator = 1;
                else ok = false;
                pos += rest.size();
                break;
            }
            case 'f':
            case 'F': {
                const size_t count = n > 7 ? 7 : n;
                size_t start = pos;
                int value = 0;
                // f needs all its digits, while F accepts fewer or none, which reads as zero.
                ok = ReadDigits(text, pos, ch == 'f' ? count : 0, count, value);
                std::int64_t scaled = value;
                // Scales to seven digits, which are ticks: "25" is multiplied by ten five times,
                // giving 2500000 ticks or 0.25 s.
                for (size_t k = pos - start; k < 7; ++k) scaled *= 10;
                fractionTicks = scaled;
                break;
            }
        }
        if (!ok) return std::nullopt;
    }
    // Text left over after the pattern is a mismatch.
    if (pos != text.size()) return std::nullopt;
    // An AM/PM designator moves the hour; without one the hour reads as written.
    if (designator == 0) {
        // 12 AM becomes hour 0 and 12 PM stays 12. An hour above 12 is refused with AM but kept as
        // written with PM.
        if (hour > 12) return std::nullopt;
        if (hour == 12) hour = 0;
    } else if (designator == 1 && hour < 12) {
        hour += 12;
    }
    // Make rejects values that had enough digits but do not exist, such as month 13. Milliseconds
    // are passed as zero because the fraction is finer and is added afterwards.
    auto result = Make(year, month, day, hour, minute, second, 0, kind);
    if (!result) return std::nullopt;
    // A weekday name never sets the date; it only has to agree with it.
    if (weekday >= 0 && static_cast<int>(result->DayOfWeek()) != weekday) return std::nullopt;
    // The fraction is below one second, so adding it cannot pass the end of the range.
    return DateTime(result->ticks_ + fractionTicks, kind);
}

}  // namespace engine
