// The server clock and the daily reset against the in-process game server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppManager.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/BottomBar.h"
#include "tests/player/PlayerServerFixture.h"

namespace {

using playertest::kNoonUtc8;
using ServerTime = playertest::PlayerServerTest;
using DailyReset = playertest::PlayerServerTest;

// One reply feeds three values: curServerTime is moved forward by eight hours, while
// todayTopicServerTime and the temporary stamp keep the server's own milliseconds.
TEST_F(ServerTime, ReplyShiftsToUtc8AndSeedsTheTemporaryStampOnce) {
    Login();
    auto& common = CommonSystem::Instance();
    bool called = false;
    common.Recv_GetServerTime([&] { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    // 28'800'000 ms is 8 h * 3600 s * 1000, the offset of UTC+8.
    EXPECT_EQ(common.curServerTime, kNoonUtc8 + 28'800'000);
    EXPECT_EQ(CommonSystem::todayTopicServerTime, kNoonUtc8);
    EXPECT_TRUE(common.ServerTimestampInitialized);
    EXPECT_EQ(AppManager::TemporaryServerTimestamp, kNoonUtc8);
    EXPECT_TRUE(AppManager::CalculatedTemporaryServerTime);

    // The server clock moves on a minute so that the second reply differs from the first; with the
    // same time, a stamp seeded again would look like one that was kept.
    service_->Clock().SetFixedNow(kNoonUtc8 + 60'000);
    // Cleared first, or PumpUntil would be satisfied by the first reply's flag.
    called = false;
    common.Recv_GetServerTime([&] { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_EQ(common.curServerTime, kNoonUtc8 + 60'000 + 28'800'000);
    EXPECT_EQ(AppManager::TemporaryServerTimestamp, kNoonUtc8) << "seeded by the first reply only";

    struct Day {
        int64_t utc8Ms, index;
    };
    // A day is 86'400'000 ms, so 86'399'999 is the last millisecond of day 0 and the next one
    // opens day 1. The last case lies 22'400'000 ms into day 19'676, and the remainder is dropped.
    for (Day d : {Day{0, 0}, Day{86'399'999, 0}, Day{86'400'000, 1}, Day{1'700'028'800'000, 19'676}})
        EXPECT_EQ(CommonSystem::DayIndex(d.utc8Ms), d.index) << d.utc8Ms;
}

TEST_F(ServerTime, FailedRequestChangesNothing) {
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    bool called = false;
    CommonSystem::Instance().Recv_GetServerTime([&] { called = true; });
    // A failed request never runs the callback, so the test waits for the traffic to settle
    // instead of for the flag.
    EXPECT_TRUE(Settle());
    EXPECT_FALSE(called);
    EXPECT_FALSE(CommonSystem::Instance().ServerTimestampInitialized);
    EXPECT_EQ(AppManager::TemporaryServerTimestamp, 0);
}

class ResetRun : public DailyReset {
protected:
    // The day index is worked out from curServerTime, so a reset test needs this reply first. The
    // helper returns void because ASSERT_TRUE can only be used in such a function.
    void StartClock() {
        Login();
        bool called = false;
        CommonSystem::Instance().Recv_GetServerTime([&] { called = true; });
        ASSERT_TRUE(PumpUntil([&] { return called; }));
    }
    // Frames that run the per-frame reset check, as the main loop does.
    static void ResetFrames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            PlayeData::Instance().ResetDayServer();
        }
    }
};

TEST_F(ResetRun, NeverRunsBeforeTheKeyIsReadAndStartsAtOnceWhenItIsMissing) {
    StartClock();
    auto& p = PlayeData::Instance();
    ResetFrames(5);
    EXPECT_FALSE(p.InRefresh) << "LastRefreshDay 0: the key has not been read yet";

    PlayerSystem::Instance().SendMessage_LastRefreshDay();
    ASSERT_TRUE(Settle());
    // A missing key reads as 100, not 0. That counts as read and differs from today's index, so
    // the next check starts a reset.
    EXPECT_EQ(p.LastRefreshDay, 100);
    // These two are carried forward rather than zeroed: "1-1" becomes "2-0" and the login count
    // goes from 3 to 4.
    Store("firstPlayPVP", "1-1");
    Store("CumulativeLoginDays", "3");
    p.physicalStrength = 5;
    p.fruitsModePlayCount = 4;
    p.ShopGiftDailyBuyTimes["ShopDailyKey_10001"] = 2;

    // Set by hand so that its fall to false shows when the player-info reply has been handled.
    BtnSelected::isDone = true;
    p.ResetDayServer();
    EXPECT_TRUE(p.InRefresh);
    EXPECT_EQ(p.nextDayProvinceId, 100);
    EXPECT_EQ(p.physicalStrength, 5) << "counters wait for the batch";
    // The bottom bar's pictures are renewed at the player-info reply, before the batch.
    ASSERT_TRUE(PumpUntil([&] { return !BtnSelected::isDone; }));
    EXPECT_TRUE(p.InRefresh);
    EXPECT_EQ(p.physicalStrength, 5);
    ASSERT_TRUE(PumpUntil([&] { return !p.InRefresh; }));
    // InRefresh can drop while requests are still open; settling lets them end before the stored
    // values are compared.
    ASSERT_TRUE(Settle());

    int64_t day = CommonSystem::DayIndex(CommonSystem::Instance().curServerTime);
    EXPECT_EQ(p.LastRefreshDay, static_cast<double>(day));
    std::vector<std::string> order;
    for (const auto& [k, v] : p.keys) order.push_back(k);
    const std::vector<std::string> fixed = {
        "LastRefreshDay", "TodayPlayCountHellMode", "PhysicalStrength", "FruitsModePlayCount",
        "FruitsModePassCount", "ShoesModePlayCount", "ShoesModePassCount", "LipstickModePlayCount",
        "LipstickModePassCount", "WFoodModePassCount", "WFoodModePlayCount", "UnlimitedTimePlayCount",
        "AdvGetPhysicalStrengthNum", "wx_canShareInGameCount", "wx_canShareInGameCount2",
        "wx_canShareInGameCount3", "wx_canShareInGameCount4", "pvpDefeatEveryDay", "pvpDefeat1SendProp",
        "pvpDefeat2SendProp", "isSpecialNewPlayer", "pvp_PropShareEveryday", "ShopDailyKey_10001",
        "ShopDailyKey_10002", "ShopDailyKey_80001", "ShopDailyKey_80002"};
    // Guards the next line, where begin() + fixed.size() would run past the end of a shorter list.
    ASSERT_GE(order.size(), fixed.size());
    // Only the leading keys and their order are fixed; others may follow them.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + fixed.size()), fixed);

    EXPECT_EQ(Stored("LastRefreshDay"), std::to_string(day));
    EXPECT_EQ(Stored("PhysicalStrength"), "1");
    EXPECT_EQ(Stored("ShopDailyKey_10001"), "0");
    EXPECT_EQ(Stored("firstPlayPVP"), "2-0");
    EXPECT_EQ(Stored("CumulativeLoginDays"), "4");
    // Strength goes back to 1, not 0, unlike the play counts.
    EXPECT_EQ(p.physicalStrength, 1);
    EXPECT_EQ(p.fruitsModePlayCount, 0);
    EXPECT_EQ(p.wx_canShareInGameCount3, 1);
    EXPECT_TRUE(p.ShopGiftDailyBuyTimes.empty());

    ResetFrames(3);
    EXPECT_FALSE(p.InRefresh) << "once per day index";
}

TEST_F(ResetRun, FailedRequestsAreResentUntilAnsweredAndTheCountersWait) {
    StartClock();
    auto& p = PlayeData::Instance();
    // Set directly, which stands in for reading the key and lets the reset start.
    p.LastRefreshDay = 100;
    p.physicalStrength = 5;
    std::string live = PlayerNet::serverOverride;
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    p.ResetDayServer();
    ASSERT_TRUE(p.InRefresh);
    ResetFrames(60);
    EXPECT_TRUE(p.InRefresh);
    EXPECT_EQ(p.physicalStrength, 5);
    // The old day stays until the batch is answered, so an unfinished reset is not taken for a
    // finished one.
    EXPECT_EQ(p.LastRefreshDay, 100);

    PlayerNet::serverOverride = live;
    // The test does not call ResetDayServer again: the pending reset finishes by itself once the
    // address works.
    ASSERT_TRUE(PumpUntil([&] { return !p.InRefresh; }));
    EXPECT_EQ(p.physicalStrength, 1);
    EXPECT_EQ(Stored("PhysicalStrength"), "1");
}

TEST_F(ResetRun, AFailedOrUnreadableGuideReadWritesNothing) {
    Login();
    Store("CumulativeLoginDays", "abc");
    auto& ps = PlayerSystem::Instance();
    // read starts as true, so the false checked below can only come from the callback.
    bool read = true, called = false;
    ps.GetServer_CumulativeLoginDays([&](bool r) {
        called = true;
        read = r;
    });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_FALSE(read) << "a bad stored count is not a read";

    // With 7 in memory, a count written without a good read would replace "abc" in the store.
    PlayeData::Instance().CumulativeLoginDays = 7;
    PlayeData::Instance().AddCumulativeLoginDays();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("CumulativeLoginDays"), "abc");

    std::string live = PlayerNet::serverOverride;
    Store("firstPlayPVP", "2-1");
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    PlayeData::Instance().CheckPVPGuide();
    ASSERT_TRUE(Settle());
    PlayerNet::serverOverride = live;
    EXPECT_EQ(Stored("firstPlayPVP"), "2-1");
}

}  // namespace
