/*
 * Limits events to a rate over a sliding window, per key: each ring keeps the times of accepted
 * events, and a full ring takes another only by overwriting its oldest.
 */
#include "server/RateRing.h"

#include <algorithm>

namespace gameserver {

bool RateRing::Take(int64_t nowMs) {
    if (limit_ <= 0) return false;
    const bool full = times_.size() == static_cast<size_t>(limit_);
    if (!times_.empty()) nowMs = std::max(nowMs, full ? times_[(next_ + times_.size() - 1) % times_.size()] : times_.back());
    if (!full) {
        times_.push_back(nowMs);
        return true;
    }
    if (nowMs - times_[next_] < windowMs_) return false;
    times_[next_] = nowMs;
    next_ = (next_ + 1) % times_.size();
    return true;
}

bool RateRing::Idle(int64_t nowMs) const {
    return std::all_of(times_.begin(), times_.end(), [&](int64_t t) { return t > nowMs || nowMs - t >= windowMs_; });
}

bool RateRings::Take(int64_t key, int64_t nowMs) {
    if (rings_.size() >= sweepAt_) {
        std::erase_if(rings_, [&](const auto& entry) { return entry.second.Idle(nowMs); });
        // Sweeping again only at twice the survivors spreads the scan's cost: 600 rings left give
        // max(1024, 1200), so the next sweep comes at 1200.
        sweepAt_ = std::max(kFirstSweep, 2 * rings_.size());
    }
    return rings_.try_emplace(key, limit_, windowMs_).first->second.Take(nowMs);
}

}  // namespace gameserver
