#pragma once
// The device's local-notification facility: notifications scheduled after a delay with a
// title, a text, a colour and an icon, shown with the application icon; cancel all.
// Tests read what is scheduled; a runtime reset clears it.
#include <string>
#include <vector>

#include "engine/DateTime.h"

namespace platform {

struct ScheduledNotification {
    std::string title;
    std::string text;
    engine::TimeSpan delay;
    engine::DateTime due;  // local time when scheduled plus the delay
    std::string color;
    std::string icon;
};

class LocalNotifications {
public:
    static void Schedule(engine::TimeSpan delay, const std::string& title, const std::string& text,
                         const std::string& color, const std::string& icon);
    static void CancelAll();
    static const std::vector<ScheduledNotification>& Scheduled();
};

}  // namespace platform
