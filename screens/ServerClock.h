#pragma once
// The server's clock as the menu screens read it: the server time (UTC) carried forward by
// the frame clock, and the UTC+8 day it falls in. Before the first server-time reply the
// device's UTC clock stands in.
#include <cstdint>
#include <string>

namespace ServerClock {
// Seconds since 1970-01-01 UTC of the server's clock.
double NowUtcSeconds();
// Whole seconds since the last 00:00 of UTC+8 on the server's clock (0..86399).
int SecondsIntoUtc8Day();
// Seconds left to the next 00:00 of UTC+8 on the server's clock (1..86400).
int SecondsToNextUtc8Midnight();
// The month (1..12) and day (1..31) of the UTC+8 date on the server's clock: the day the
// daily reset and the modes' open weekdays follow.
struct MonthDay {
    int month = 1, day = 1;
};
MonthDay Utc8Date();
// That date as the screens' headers show it: "{0}月{1}日".
std::string Utc8DateText();
}  // namespace ServerClock
