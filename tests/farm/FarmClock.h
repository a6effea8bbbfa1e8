#pragma once
// The wall clock a farm test sets: seconds from a fixed start.
#include "engine/DateTime.h"

namespace farmtest {

class WallClock {
public:
    WallClock() { Set(0); }
    ~WallClock() { engine::DateTime::SetFixedNow(std::nullopt); }
    void Set(double seconds) {
        seconds_ = seconds;
        engine::DateTime::SetFixedNow(*start_.AddSeconds(seconds));
    }
    void Advance(double seconds) { Set(seconds_ + seconds); }

private:
    engine::DateTime start_ = *engine::DateTime::Make(2026, 3, 1, 9, 0, 0);
    double seconds_ = 0;
};

}  // namespace farmtest
