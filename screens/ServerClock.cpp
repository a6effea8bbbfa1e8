/*
 * Works out the UTC+8 day, date and countdown from one UTC clock reading in seconds. The day
 * functions shift that reading by eight hours and then treat it as plain UTC.
 */
#include "screens/ServerClock.h"

#include <cmath>

#include "core/AppManager.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"

namespace ServerClock {

double NowUtcSeconds() {
    if (AppManager::TemporaryServerTimestamp != 0 || CommonSystem::Instance().curServerTime != 0)
        return PlayeData::ServerNowSeconds();
    return static_cast<double>(engine::DateTime::UtcNow().ToUnixMilliseconds()) / 1000.0;
}

int SecondsIntoUtc8Day() {
    const auto s = static_cast<int64_t>(std::floor(NowUtcSeconds())) + CommonSystem::kUtc8OffsetMs / 1000;
    const int64_t day = CommonSystem::kDayMs / 1000;
    // The second modulo keeps the result at 0 or above for a negative time. Example: 20:00 UTC is
    // 72000 s, plus 28800 gives 100800, and the remainder 14400 is 04:00.
    return static_cast<int>(((s % day) + day) % day);
}

// Exactly at midnight this gives 86400, not 0.
int SecondsToNextUtc8Midnight() { return 86400 - SecondsIntoUtc8Day(); }

MonthDay Utc8Date() {
    const double shifted = std::floor(NowUtcSeconds()) + static_cast<double>(CommonSystem::kUtc8OffsetMs / 1000);
    const auto date = engine::DateTime::Epoch1970(engine::DateTimeKind::Utc).AddSeconds(shifted);
    if (!date) return {};
    return {date->Month(), date->Day()};
}

std::string Utc8DateText() {
    const MonthDay today = Utc8Date();
    return engine::Format("{0}月{1}日", today.month, today.day);
}

}  // namespace ServerClock
