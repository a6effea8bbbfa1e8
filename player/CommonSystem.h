#pragma once
// The game server's clock for the client (milliseconds since 1970 shifted to UTC+8, replaced
// by each server-time reply) and the two GM commands that change server-side values.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Singleton.h"

class CommonSystem : public KStore::Singleton<CommonSystem> {
public:
    static constexpr int64_t kUtc8OffsetMs = 28'800'000;
    static constexpr int64_t kDayMs = 86'400'000;

    int64_t curServerTime = 0;
    bool ServerTimestampInitialized = false;
    // The raw server milliseconds of the last reply, for today's topic.
    static inline int64_t todayTopicServerTime = 0;

    static std::string httpServerUrl();
    static int64_t DayIndex(int64_t serverTimeUtc8) { return serverTimeUtc8 / kDayMs; }

    void Recv_GetServerTime(std::function<void()> action);
    void SetServerTime(const std::string& gmParameter, std::function<void()> action);
    void SetAbilitySpeed(const std::string& gmParameter, std::function<void()> action);

private:
    friend class KStore::Singleton<CommonSystem>;
    CommonSystem() = default;
    void SendGm(const std::string& code, const std::string& parameter, std::function<void()> action);
};
