// Local reminders while the game is in the background.
#include "platform/Notifications.h"
#include "sdk/LocalNotification.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

// Checks the pause, resume and wake hooks of the reminders against a fixed clock. A pause replaces
// the schedule with two reminders for the next calendar day, and a resume or a wake empties it.
// The schedule and the clock are static, so the zone is set before any time is built, and each
// pass ends with an empty list for the next one.
class NotificationTest : public SdkTest {};

TEST_F(NotificationTest, PauseSchedulesTheNextDaysTwoRemindersAndResumeCancelsThem) {
    engine::DateTime::SetLocalZone(engine::TimeSpan(8, 0, 0));
    struct Case {
        int hour, minute;
    } cases[] = {{9, 0}, {23, 59}, {19, 0}};
    // 19:00 lies before that day's 19:35, yet both reminders still go to the next day.
    for (auto& c : cases) {
        engine::DateTime::SetFixedNow(
            *engine::DateTime::Make(2026, 3, 10, c.hour, c.minute, 0, 0, engine::DateTimeKind::Local));
        LocalNotification::DoOnApplicationPause(true);
        LocalNotification::DoOnApplicationPause(true);  // reported twice: still two
        auto& s = platform::LocalNotifications::Scheduled();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].due.ToString("yyyy-MM-dd HH:mm:ss"), "2026-03-11 11:45:00") << c.hour;
        EXPECT_EQ(s[1].due.ToString("yyyy-MM-dd HH:mm:ss"), "2026-03-11 19:35:00") << c.hour;
        EXPECT_EQ(s[0].title, "彩岚配对");
        for (auto& n : s) {
            EXPECT_TRUE(n.text == "今天你吃席了吗" || n.text == "中国美食第一大省竟然是它" || n.text == "家里能上几个菜就靠你了");
            EXPECT_EQ(n.color, "blue");
        }
        if (c.hour == 23) {
            // One minute to midnight plus 11 h 45 min gives 11:46.
            EXPECT_EQ(s[0].delay, engine::TimeSpan(11, 46, 0));
        }
        LocalNotification::DoOnApplicationPause(false);
        EXPECT_TRUE(platform::LocalNotifications::Scheduled().empty());
    }
    // Waking with reminders pending clears them, just as resuming does.
    LocalNotification::DoOnApplicationPause(true);
    LocalNotification::DoAwake();
    EXPECT_TRUE(platform::LocalNotifications::Scheduled().empty());
}

}  // namespace
}  // namespace sdktest
