/*
 * Keeps scheduled notifications in a list for tests to read; nothing is shown and entries stay
 * past their due time until CancelAll or a runtime reset.
 */
#include "platform/Notifications.h"

#include "platform/Platform.h"

namespace platform {
namespace {
std::vector<ScheduledNotification>& scheduled() {
    static std::vector<ScheduledNotification> s;
    static const bool hooked = (AddStandInReset([] { s.clear(); }), true);
    (void)hooked;
    return s;
}
}  // namespace

void LocalNotifications::Schedule(engine::TimeSpan delay, const std::string& title, const std::string& text,
                                  const std::string& color, const std::string& icon) {
    engine::DateTime now = engine::DateTime::Now();
    // If the delay cannot be added to the present time, the notification is recorded as due now.
    scheduled().push_back({title, text, delay, now.Add(delay).value_or(now), color, icon});
}

void LocalNotifications::CancelAll() { scheduled().clear(); }

const std::vector<ScheduledNotification>& LocalNotifications::Scheduled() { return scheduled(); }

}  // namespace platform
