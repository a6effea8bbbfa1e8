#pragma once
// The game server's clock: wall-clock UTC milliseconds plus a GM offset. Tests freeze it
// and move it by hand, so nothing in the server ever waits on real time to pass.
#include <atomic>
#include <cstdint>

namespace gameserver {

class ServerClock {
public:
    static constexpr int64_t kUtc8OffsetMs = 28'800'000;
    static constexpr int64_t kDayMs = 86'400'000;

    // UTC milliseconds since 1970-01-01 as the server sees them (frozen time or the system
    // clock, plus the GM offset).
    int64_t NowMs() const;

    // Freezes the clock at `utcMs` (before the GM offset); Advance moves the frozen clock.
    void SetFixedNow(int64_t utcMs);
    void Advance(int64_t ms);
    void Unfreeze();

    void SetOffsetMs(int64_t ms) { offset_.store(ms); }
    int64_t OffsetMs() const { return offset_.load(); }

    // The server day: UTC+8 milliseconds divided by one day, so the day changes at 00:00 UTC+8.
    static int64_t DayIndex(int64_t utcMs);
    int64_t Today() const { return DayIndex(NowMs()); }

    // Milliseconds for rates ("so many in any minute"): a clock that never goes back and that
    // the GM offset does not move (the frozen time in tests, else the steady clock).
    int64_t RateNowMs() const;

private:
    std::atomic<bool> frozen_{false};
    std::atomic<int64_t> fixed_{0};
    std::atomic<int64_t> offset_{0};
};

}  // namespace gameserver
