#pragma once
// Rates of "at most N in any 60 s": the times of the last N events in a ring. One more event
// is taken only once the oldest of those N has left the window, so no edge of a minute lets
// twice the rate through. Not locked: the owner serialises the calls.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gameserver {

class RateRing {
public:
    static constexpr int64_t kWindowMs = 60'000;

    explicit RateRing(int limit = 0, int64_t windowMs = kWindowMs) : limit_(limit), windowMs_(windowMs) {}

    // Counts one event at `nowMs` when fewer than the limit fell in the window before it;
    // false, counting nothing, otherwise. A time before the newest counted (a caller that
    // read the clock a moment before another) counts as the newest: nothing is forgotten.
    bool Take(int64_t nowMs);
    // No event inside the window: the ring holds nothing a later Take would look at.
    bool Idle(int64_t nowMs) const;
    int Limit() const { return limit_; }

private:
    int limit_ = 0;
    int64_t windowMs_ = kWindowMs;
    std::vector<int64_t> times_;  // the last events, oldest at `next_` once full
    size_t next_ = 0;
};

// One ring per key (an account), the idle ones let go as the map grows.
class RateRings {
public:
    explicit RateRings(int limit, int64_t windowMs = RateRing::kWindowMs) : limit_(limit), windowMs_(windowMs) {}
    bool Take(int64_t key, int64_t nowMs);
    size_t Size() const { return rings_.size(); }

private:
    int limit_;
    int64_t windowMs_;
    std::unordered_map<int64_t, RateRing> rings_;
    size_t sweepAt_ = kFirstSweep;
    static constexpr size_t kFirstSweep = 1024;
};

}  // namespace gameserver
