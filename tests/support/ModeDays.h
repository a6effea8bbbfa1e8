#pragma once
// The open weekdays of the tuning table, as the mode-card tests need them.
#include <algorithm>

#include "tables/CSVTables.h"

namespace engine::testing {

// A weekday (0 Sunday to 6 Saturday) on which the fruits card is closed, or -1 when the
// table opens it every day.
inline int FruitsClosedDay() {
    auto config = CSVGame_config::GetGame_config(1);
    if (!config) return -1;
    const auto& week = config->fruitsModeOpenInWeek;
    for (int d = 0; d < 7; ++d)
        if (std::find(week.begin(), week.end(), d) == week.end()) return d;
    return -1;
}

}  // namespace engine::testing
