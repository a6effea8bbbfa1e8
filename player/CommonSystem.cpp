/*
 * Sends the clock request and the GM commands through PlayerNet and handles the answers in reply
 * callbacks. A time reply fills both clock fields. A GM command leaves them alone, so a changed
 * date shows up here only after another Recv_GetServerTime.
 */
#include "player/CommonSystem.h"

#include "core/AppManager.h"
#include "player/PlayerNet.h"

std::string CommonSystem::httpServerUrl() { return PlayerNet::ServerUrl(); }

void CommonSystem::Recv_GetServerTime(std::function<void()> action) {
    PlayerNet::Post(PBNS::C2SGetServerTime(), [this, action](PlayerNet::Reply reply) {
        // On any other reply the clock stays as it was and action is not called.
        const auto* time = PlayerNet::As<PBNS::S2CGetServerTime>(reply);
        if (!time) return;
        todayTopicServerTime = time->timevalue();
        // A reply of 57,600,000 (16:00 UTC) gives 86,400,000, so DayIndex turns to 1 at midnight
        // UTC+8.
        curServerTime = time->timevalue() + kUtc8OffsetMs;
        // Later replies leave a nonzero timestamp alone.
        if (AppManager::TemporaryServerTimestamp == 0) {
            AppManager::TemporaryServerTimestamp = time->timevalue();
            AppManager::CalculatedTemporaryServerTime = true;
        }
        ServerTimestampInitialized = true;
        if (action) action();
    });
}

void CommonSystem::SendGm(const std::string& code, const std::string& parameter, std::function<void()> action) {
    PBNS::C2SGm gm;
    gm.set_gmcode(code);
    gm.set_gmparameter(parameter);
    PlayerNet::Post(gm, [action](PlayerNet::Reply reply) {
        if (const auto* ok = PlayerNet::As<PBNS::S2CGm>(reply)) {
            PlayerNet::Toast(ok->rsinfo());
            if (action) action();
        } else if (const auto* push = PlayerNet::Push(reply)) {
            PlayerNet::Toast(push->resultinfo());
        }
    });
}

void CommonSystem::SetServerTime(const std::string& gmParameter, std::function<void()> action) {
    SendGm("setDate", gmParameter, std::move(action));
}

void CommonSystem::SetAbilitySpeed(const std::string& gmParameter, std::function<void()> action) {
    SendGm("changeAbilitySpeed", gmParameter, std::move(action));
}
