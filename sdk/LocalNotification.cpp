/*
 * Schedules a pair of local reminders when the app is paused and cancels them when it resumes. A
 * pause cancels first, then twice draws a text and passes it through the NotificationMessage
 * overloads, which turn an hour and minute into a date and the date into a delay from now. The
 * drawn text stays in the static content, which a runtime reset puts back to its starting value.
 */
#include "sdk/LocalNotification.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "platform/Notifications.h"

std::string LocalNotification::tittle = "彩岚配对";
std::string LocalNotification::content = "年夜饭大比拼！";

namespace {
[[maybe_unused]] const bool resetContent =
    (engine::Runtime::AddResetHook([] { LocalNotification::content = "年夜饭大比拼！"; }), true);
}

void LocalNotification::DoAwake() {
    engine::Log::Info("<color=green>本地推送初始化</color>");
    CleanNotification();
}

void LocalNotification::DoOnApplicationPause(bool paused) {
    engine::Log::Info("<color=green>进入后台时注册通知</color>");
    // Cancel first: a pause reported twice without a resume keeps two reminders, not four.
    CleanNotification();
    if (!paused) return;
    content = RangeMessage();
    NotificationMessage(tittle, content, 11, 45, false);
    content = RangeMessage();
    NotificationMessage(tittle, content, 19, 35, false);
}

void LocalNotification::CleanNotification() { platform::LocalNotifications::CancelAll(); }

std::string LocalNotification::RangeMessage() {
    // The default branch takes whatever is neither 1 nor 2, so each draw yields a text.
    switch (engine::Random::Range(1, 4)) {
        case 1: return "今天你吃席了吗";
        case 2: return "中国美食第一大省竟然是它";
        default: return "家里能上几个菜就靠你了";
    }
}

void LocalNotification::NotificationMessage(const std::string& title, const std::string& message, int hour, int minute,
                                            bool isRepeatDay) {
    // Counts from midnight and adds a day: on 5 March, 11 and 45 give 6 March 11:45, even if 11:45
    // today is still ahead. An addition may yield no date, so the next one runs only on a value.
    engine::DateTime today = engine::DateTime::Now().Date();
    auto at = today.AddHours(hour);
    if (at) at = at->AddMinutes(minute);
    if (at) at = at->AddDays(1);
    if (!at) {
        engine::Log::Error("NotificationMessage: date out of range");
        return;
    }
    NotificationMessage(title, message, *at, isRepeatDay);
}

void LocalNotification::NotificationMessage(const std::string& title, const std::string& message, int hour,
                                            bool isRepeatDay) {
    NotificationMessage(title, message, hour, 0, isRepeatDay);
}

void LocalNotification::NotificationMessage(const std::string& title, const std::string& message, engine::DateTime date,
                                            bool /*isRepeatDay*/) {
    engine::DateTime now = engine::DateTime::Now();
    // The day is added only once, so a date passed in must lie less than a day back for the delay
    // to stay positive.
    if (date <= now) {
        auto next = date.AddDays(1);
        if (!next) {
            engine::Log::Error("NotificationMessage: date out of range");
            return;
        }
        date = *next;
    }
    platform::LocalNotifications::Schedule(date - now, title, message, "blue", "bell");
}
