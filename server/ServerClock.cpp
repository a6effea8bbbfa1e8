/*
 * Serves game time, which carries the GM offset, and rate time, which ignores it; freezing
 * replaces the source of both with one stored value.
 */
#include "server/ServerClock.h"

#include <chrono>

namespace gameserver {

int64_t ServerClock::NowMs() const {
    int64_t base = frozen_.load()
                       ? fixed_.load()
                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return base + offset_.load();
}

int64_t ServerClock::RateNowMs() const {
    if (frozen_.load()) return fixed_.load();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ServerClock::SetFixedNow(int64_t utcMs) {
    // The time goes in before the flag, so a reader that sees the clock frozen also finds this
    // value.
    fixed_.store(utcMs);
    frozen_.store(true);
}

void ServerClock::Advance(int64_t ms) {
    // NowMs() adds the offset on every read, so freezing its result unchanged would count the
    // offset twice.
    if (!frozen_.load()) SetFixedNow(NowMs() - offset_.load());
    fixed_.fetch_add(ms);
}

void ServerClock::Unfreeze() { frozen_.store(false); }

int64_t ServerClock::DayIndex(int64_t utcMs) {
    int64_t local = utcMs + kUtc8OffsetMs;
    int64_t day = local / kDayMs;
    if (local < 0 && local % kDayMs != 0) --day;  // floor for times before 1970
    return day;
}

}  // namespace gameserver
