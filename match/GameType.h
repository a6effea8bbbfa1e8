#pragma once
// The match modes live with the start-up's process-wide values, which hold the current one.
#include "core/GameType.h"
