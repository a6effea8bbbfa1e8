#pragma once
// Two reminders a day while the game is in the background: 11:45 and 19:35 of the next
// day, each with one of three texts at random. Resuming (and entering the main state)
// cancels every scheduled reminder.
#include <string>

#include "engine/DateTime.h"

class LocalNotification {
public:
    static std::string tittle;
    static std::string content;

    static void DoAwake();
    static void DoOnApplicationPause(bool paused);
    static void CleanNotification();
    static std::string RangeMessage();
    static void NotificationMessage(const std::string& title, const std::string& message, int hour, int minute,
                                    bool isRepeatDay);
    static void NotificationMessage(const std::string& title, const std::string& message, int hour, bool isRepeatDay);
    static void NotificationMessage(const std::string& title, const std::string& message, engine::DateTime date,
                                    bool isRepeatDay);
};
