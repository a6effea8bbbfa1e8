/*
 * Turns the bounds in a game_config row into a jump-pair count and a gift delay, drawing a number
 * only when they leave a choice, and reports whether row 1 can be read.
 */
#include "tables/CSVTables.h"

#include "engine/Random.h"

int32_t CSVGame_config::EngineRange(int32_t min, int32_t max) { return engine::Random::Range(min, max); }

int32_t CSVGame_config::JumpNum(bool pvp, const RandomRange& randomRange) const {
    int32_t min = pvp ? m_pvpprop_jump_num_min : m_prop_jump_num_min;
    int32_t max = pvp ? m_pvpprop_jump_num_max : m_prop_jump_num_max;
    return min < max ? randomRange(min, max) : min;
}

int32_t CSVGame_config::GiftDelay(const RandomRange& randomRange) const {
    // Widened before subtracting: 2000000000 minus -2000000000 is 4000000000, too large for
    // int32_t, and then fails the INT32_MAX test and gives 0.
    int64_t window = static_cast<int64_t>(m_gift_start) - m_gift_end;
    return window > 0 && window <= INT32_MAX ? randomRange(0, static_cast<int32_t>(window)) : 0;
}

bool CSVGame_config::CheckAtStartup() {
    if (GetGame_config(1)) return true;
    engine::Log::Error("game_config 表缺少第1行（或该行无法解析），各玩法的关卡、时间和道具数值都无法读取");
    return false;
}
