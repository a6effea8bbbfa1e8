#pragma once
// Match start (answers the battle id) and match result report.
#include <functional>
#include <optional>
#include <string>

#include "core/Singleton.h"

class GameSystem : public KStore::Singleton<GameSystem> {
public:
    // The battle id of the last start reply; none while a start is asked for or after a
    // failed start.
    std::optional<std::string> battleId;
    // Result reports sent and not answered yet, and whether the server took the last one
    // answered (none before the first answer).
    int passesInFlight = 0;
    std::optional<bool> lastPassAccepted;
    // The server's reason when it refused the last one (empty when it gave none).
    std::string lastPassRefusal;

    static std::string httpServerUrl();
    // The callback gets the battle id, or none after a failure.
    void SendMessage_GameStart(int type, std::function<void(const std::optional<std::string>&)> callback);
    // Without a battle id nothing is sent: the failure is logged and `action(false)` runs.
    void SendMessage_GamePass(bool isWin, int useTimeMs, int score, std::function<void(bool)> action);

private:
    friend class KStore::Singleton<GameSystem>;
    GameSystem() = default;
};
