// Login, player info, match reports, batch reads, segment keys, item grants, goods and skins
// against the in-process game server.
#include <gtest/gtest.h>


#include <limits>
#include <string>
#include <vector>

#include "core/AppManager.h"
#include "engine/Log.h"
#include "net/HttpService.h"
#include "engine/Format.h"
#include "player/CommonSystem.h"
#include "player/GameSystem.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "screens/UIMatchPlay.h"
#include "engine/DateTime.h"
#include "sdk/LoginData.h"
#include "tests/player/PlayerServerFixture.h"
#include "tables/CSVTables.h"
#include "tests/support/TableOverride.h"

namespace {

using Messages = playertest::PlayerServerTest;

TEST_F(Messages, LoginSetsTheSessionAndCopiesTheBaseRecord) {
    Login();
    EXPECT_TRUE(AppManager::isloginSucceeded);
    EXPECT_NE(HttpService::Instance().sessionId(), "2");
    bool info = false;
    PlayerSystem::Instance().SendMessage_PlayerInfo([&] { info = true; }, false);
    ASSERT_TRUE(PumpUntil([&] { return info; }));
    auto& p = PlayeData::Instance();
    EXPECT_NE(p.settingID, 0);
    // The player id is the low 32 bits of settingID read as a signed number; a settingID of
    // 4294967301, for example, would give 5.
    EXPECT_EQ(p.playerId, static_cast<int>(static_cast<uint32_t>(p.settingID)));

    bool edited = false;
    // A value the server knows nothing about. If it is gone after the edit, the coins were taken
    // from the reply, though the edit itself was about the name.
    p.gold = 999;
    PlayerSystem::Instance().SendMessage_PlayerEdit(1, "小明", 0, [&] { edited = true; });
    ASSERT_TRUE(PumpUntil([&] { return edited; }));
    EXPECT_NE(p.gold, 999) << "every edit reply replaces the coins";
}

TEST_F(Messages, AFailedLoginIsAnsweredFalseAndLogsNoSecrets) {
    // Nothing is expected to listen on this port, so the request fails in transport and never
    // reaches the game server. The callback must still run, with false, or a login screen would
    // wait forever.
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    PBNS::C2SUserLogin msg;
    msg.set_logintype(1);
    msg.set_sdkloginkey("v1.secret-open-id.1.mac");
    msg.set_platformuserid("secret-open-id");
    msg.set_platformusername("Real Name");
    engine::LogCapture log;
    std::optional<bool> result;
    PlayerSystem::Instance().SendMessage_UserLogin(msg, [&](bool ok) { result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(AppManager::isloginSucceeded);
    // Ids and names are logged with two readable characters. The nine of the name become two and
    // seven stars, but the fourteen of the id become two and only eight stars, so a long text does
    // not show its length. The login key must not appear at all.
    EXPECT_TRUE(log.Has("登录验证失败，请重新登录 0 1 se******** Re******* 0 0"));
    EXPECT_FALSE(log.HasSubstring("secret-open-id"));
    EXPECT_FALSE(log.HasSubstring("v1.secret"));
}

TEST_F(Messages, MatchReportsNeedABattleId) {
    Login();
    auto& games = GameSystem::Instance();
    std::optional<bool> passed;
    games.SendMessage_GamePass(true, 1000, 0, [&](bool ok) { passed = ok; });
    // No frame has run yet, so the refusal has to come from within the call itself.
    ASSERT_TRUE(passed.has_value());
    EXPECT_FALSE(*passed) << "no battle id: nothing is sent";

    bool started = false;
    games.SendMessage_GameStart(1, [&](const std::optional<std::string>& id) {
        started = true;
        EXPECT_TRUE(id && !id->empty());
    });
    // The old id is dropped when the start is sent, not when its reply arrives. A pass reported in
    // between therefore finds no battle id and cannot be booked on the previous match.
    EXPECT_FALSE(games.battleId.has_value()) << "cleared at once";
    ASSERT_TRUE(PumpUntil([&] { return started; }));
    passed.reset();
    // The server clock stands still unless moved. Without this step the start and the pass of a
    // match said to last 30 seconds would fall on the same server time.
    service_->Clock().Advance(30'000);
    games.SendMessage_GamePass(true, 30'000, 0, [&](bool ok) { passed = ok; });
    ASSERT_TRUE(PumpUntil([&] { return passed.has_value(); }));
    EXPECT_TRUE(*passed);
    // One play and one pass: the report refused earlier for lack of a battle id must not have been
    // counted.
    EXPECT_EQ(PlayeData::Instance().TodayPlayCountCommon, 1);
    EXPECT_EQ(PlayeData::Instance().TodayPassCountCommon, 1);
}

// Three parts: the order of keys in a batch request, the item counts of the PVP screen, and its
// daily values. In both reads a key the server lacks is written there with a default, while the
// keys it has are only copied to the client.
TEST_F(Messages, BatchReadsListKeysInReverseAndCreateMissingOnes) {
    auto request = PlayerSystem::BatchRequest({"firstPlayPVP", "pvpDefeatEveryDay", "pvp_PropShareEveryday"});
    ASSERT_EQ(request.datakeys_size(), 3);
    EXPECT_EQ(request.datakeys(0), "pvp_PropShareEveryday");
    EXPECT_EQ(request.datakeys(2), "firstPlayPVP");
    EXPECT_TRUE(request.datakey().empty());

    Login();
    Store("JumpProp", "4");
    std::vector<PvpPropTile> tiles(2);
    tiles[0].pvpPropServerName = "IceboundProp";
    tiles[1].pvpPropServerName = "JumpProp";
    std::string shown;
    tiles[1].propCountText = [&](const std::string& t) { shown = t; };
    auto& ps = PlayerSystem::Instance();
    // The system gets a plain pointer to this local vector, so it is set back to null below,
    // before the vector can go out of scope.
    ps.pvpPropList = &tiles;
    bool done = false;
    ps.GetPVPPropData({"IceboundProp", "JumpProp", "GlowProp"}, [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ps.pvpPropList = nullptr;
    EXPECT_EQ(tiles[1].propCount, 4);
    EXPECT_EQ(shown, "4");
    // The callback can run before the writes for missing keys are answered, so they are waited for
    // before the server is asked. GlowProp has no tile here and must be created all the same.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("IceboundProp"), "0");
    EXPECT_EQ(Stored("GlowProp"), "0");

    Store("pvpDefeatEveryDay", "2");
    done = false;
    PlayeData::Instance().firstPlayPVP = "2-1";
    ps.SendMessage_PlayerDataBatchGetPVPSpecialData({"firstPlayPVP", "pvpDefeatEveryDay"}, [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(PlayeData::Instance().pvpDefeatEveryDay, 2);
    EXPECT_EQ(PlayeData::Instance().firstPlayPVP, "2-1") << "a missing key leaves the local state";
    ASSERT_TRUE(Settle());
    // The server receives the fixed default 1-0, not the local 2-1, which the client goes on
    // using.
    EXPECT_EQ(Stored("firstPlayPVP"), "1-0");
}

// A segment key holds one entry for each reward of its row, as id-flag joined by ~, where flag 1
// means taken. Entries are compared with the row by place: a wrong id is replaced by the right one
// with flag 0, a missing entry is added with flag 0, and a right one keeps its flag.
TEST_F(Messages, SegmentKeysAreCreatedAndRepaired) {
    EXPECT_EQ(PlayerSystem::ModifyTargetSegmentReward(1, "10001-1~50001-1", 20001), "10001-1~20001-0");
    EXPECT_EQ(PlayerSystem::ModifyTargetSegmentReward(0, "50001-1", 20001), "20001-0");
    Login();
    auto row = [](int score, std::vector<int> items) {
        SegmentRewardTotalData d;
        d.classScore_ID = score;
        for (int id : items) d.data.push_back({id, 1, true});
        return d;
    };
    std::vector<SegmentRewardTotalData> rows = {row(100, {10001, 20001, 30001}), row(200, {10001, 20001}),
                                                row(300, {10001, 20001, 30001}), row(400, {10001, 20001})};
    // One key for each case: 100 has two wrong ids, 300 is too short, 400 is already right, 200 is
    // not stored at all, and 999 has no row to be compared with and must not disturb the others.
    Store("segmentReward_100", "10001-1~50001-1~60001-1");
    Store("segmentReward_300", "10001-1");
    Store("segmentReward_400", "10001-1~20001-0");
    Store("segmentReward_999", "10001-1");
    bool done = false;
    PlayerSystem::Instance().GetSegmentRewardNum(
        rows, {"segmentReward_100", "segmentReward_200", "segmentReward_300", "segmentReward_400", "segmentReward_999"},
        [&](auto&) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("segmentReward_100"), "10001-1~20001-0~30001-0");
    EXPECT_EQ(Stored("segmentReward_200"), "10001-0~20001-0");
    EXPECT_EQ(Stored("segmentReward_300"), "10001-1~20001-0~30001-0");
    EXPECT_EQ(Stored("segmentReward_400"), "10001-1~20001-0");
    EXPECT_TRUE(rows[0].data[0].isGet);
    // The stored entry at this place had flag 1, but for another id, so the reward counts as not
    // taken. The flags follow the repaired text.
    EXPECT_FALSE(rows[0].data[1].isGet);
    EXPECT_FALSE(rows[0].data[2].isGet);
    EXPECT_TRUE(rows[3].data[0].isGet);
    EXPECT_FALSE(rows[3].data[1].isGet);
}

TEST_F(Messages, AGrantsCallbacksWaitForTheFilledPopupAndItsSumsStayInRange) {
    Login();
    auto& items = ItemManager::Instance();
    std::function<void()> fill;
    // Keeps the popup's callback instead of running it, so the test decides when the popup counts
    // as filled.
    items.getItemPopup = [&](const auto&, std::function<void()> filled) { fill = std::move(filled); };
    Store("IceboundProp", "3");
    std::vector<std::string> order;
    items.ShowRewardAndGet({{80002, std::numeric_limits<int>::max()}}, true, [&] { order.push_back("opened"); },
                           [&] { order.push_back("final"); });
    ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(fill); }));
    EXPECT_TRUE(order.empty()) << "nothing runs before the popup holds the items";
    fill();
    EXPECT_EQ(order, (std::vector<std::string>{"opened", "final"}));
    ASSERT_TRUE(Settle());
    // The server already had 3, so adding the largest int would pass the range; the sum has to
    // stop at that largest value.
    EXPECT_EQ(Stored("IceboundProp"), std::to_string(std::numeric_limits<int>::max())) << "clamped, never wrapped";
}

// A grant reads the stored count, adds to it and writes the sum back. The steps below cover a
// normal grant, one that would go below zero, one whose read fails, and one given as reward text.
TEST_F(Messages, GrantsReadRaiseAndWriteCountsAndAFailedReadWritesNothing) {
    Login();
    auto& items = ItemManager::Instance();
    std::vector<ItemManager::RewardLine> shown;
    items.getItemPopup = [&](const auto& lines, std::function<void()> filled) {
        shown = lines;
        if (filled) filled();
    };
    Store("IceboundProp", "3");
    // 10001 is stored under gold and 80002 under IceboundProp. 12345 gets no line in the popup,
    // which is why two lines are expected for three entries.
    ItemManager::ItemMap grant{{10001, 100}, {80002, 2}, {12345, 1}};
    bool finished = false;
    items.ShowRewardAndGet(grant, true, nullptr, [&] { finished = true; });
    grant.Clear();  // the grant took its own copy
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("gold"), "100");
    EXPECT_EQ(Stored("IceboundProp"), "5");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].info, "100");
    // The popup shows what was granted, 2, and not the new total of 5.
    EXPECT_EQ(shown[1].info, "2");

    finished = false;
    // 5 - 9 would be -4, so the count stops at 0.
    items.ShowRewardAndGet({{80002, -9}}, false, nullptr, [&] { finished = true; });
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("IceboundProp"), "0") << "never a negative count";

    Store("IceboundProp", "6");
    std::string live = PlayerNet::serverOverride;
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    finished = false;
    items.ShowRewardAndGet({{80002, 1}}, false, nullptr, [&] { finished = true; });
    // Pumped while the address is still the dead one, so that the read fails before the live
    // server is back. The second Settle gives a wrongly sent write time to arrive, so that the
    // check below would see it.
    ASSERT_TRUE(Settle());
    PlayerNet::serverOverride = live;
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(finished);
    EXPECT_EQ(Stored("IceboundProp"), "6");

    // Gift-code awards: duplicates summed, bad pairs skipped.
    finished = false;
    bool hidden = false;
    PlayerSystem::Instance().hideCdkPanel = [&] { hidden = true; };
    // The two pairs for 80002 add up to 3, and 6 + 3 gives the 9 expected below. The pair with x
    // as its id and the entry without a number are left out, without spoiling the rest.
    PlayerSystem::Instance().AnalyzeRewards("80002=1,x=3,80002=2,10001");
    EXPECT_TRUE(hidden);
    ASSERT_TRUE(Settle());
    // The first Settle covers the read of the old count, the second the write that its reply sets
    // off.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("IceboundProp"), "9");
}

TEST_F(Messages, ShakeGrantExtendsFromTheServerTimeAndShowsItsHours) {
    Login();
    bool timed = false;
    // The grant counts from the server's time, so that time has to be fetched first.
    CommonSystem::Instance().Recv_GetServerTime([&] { timed = true; });
    ASSERT_TRUE(PumpUntil([&] { return timed; }));
    std::string tip;
    PlayerSystem::Instance().settingItemTip = [&](const std::string& t) { tip = t; };
    PlayerSystem::Instance().GetItem(80001, 2);  // shake_time 3600 in the table
    EXPECT_EQ(tip, "获得奖励：摇一摇*2（2小时）");
    const double now = static_cast<double>(playertest::kNoonUtc8) / 1000;
    // Two grants of 3600 seconds each, counted in seconds from the server time.
    double expiry = now + 7200;
    EXPECT_EQ(PlayeData::Instance().ShakeRemainingTime, expiry);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("ShakeRemainingTime"), engine::Format("{0}", expiry));
    // Other tunings of the shake time, each from no shake time left: the hours are whole
    // grants per hour, and a shake time of 0 (or above an hour) gives 0 hours.
    const struct {
        int shakeTime, items;
        // With 1800 seconds there are two grants to an hour, so 2 items show 1 hour. With 7200 the
        // whole grants per hour come to 0 and the tip shows 0 hours, though the expiry still moves
        // by 3 * 7200 = 21600 seconds.
        const char* tip;
    } cases[] = {{1800, 2, "获得奖励：摇一摇*2（1小时）"}, {0, 2, "获得奖励：摇一摇*2（0小时）"},
                 {7200, 3, "获得奖励：摇一摇*3（0小时）"}};
    for (const auto& c : cases) {
        engine::testing::OverrideTableCells<CSVGame_config>("1", {{"shake_time", std::to_string(c.shakeTime)}});
        // Grants extend an expiry that lies ahead, so it is cleared to make each case count from
        // now.
        PlayeData::Instance().ShakeRemainingTime = 0;
        PlayerSystem::Instance().GetItem(80001, c.items);
        EXPECT_EQ(tip, c.tip) << c.shakeTime;
        EXPECT_EQ(PlayeData::Instance().ShakeRemainingTime, now + static_cast<double>(c.shakeTime) * c.items)
            << c.shakeTime;
    }
}

TEST_F(Messages, ShakeTimeIsTheSameWhateverThePhonesZone) {
    Login();
    bool timed = false;
    CommonSystem::Instance().Recv_GetServerTime([&] { timed = true; });
    ASSERT_TRUE(PumpUntil([&] { return timed; }));
    PlayerSystem::Instance().settingItemTip = [](const std::string&) {};
    // shake_time 3600 in the table: one hour a grant, from the shop, a gift code or a video.
    for (double zone : {8.0, -5.0, 0.0}) {
        engine::DateTime::SetLocalZone(engine::TimeSpan::FromHours(zone));
        auto& p = PlayeData::Instance();
        // Without this reset the hours granted in the previous zone would be added to the ones
        // measured here.
        p.ShakeRemainingTime = 0;
        p.AddShake(1);
        // The time left is a difference between the expiry and the present, so it comes out the
        // same in each zone only if both are kept on one scale. The tolerance is one second.
        EXPECT_NEAR(UIMatchPlay::GetshakeRemainingTime(), 3600, 1) << "UTC" << zone;
        PlayerSystem::Instance().GetItem(80001, 1);
        EXPECT_NEAR(UIMatchPlay::GetshakeRemainingTime(), 7200, 1) << "UTC" << zone;
        // The phone moves to another zone: the time left stays.
        engine::DateTime::SetLocalZone(engine::TimeSpan::FromHours(zone + 3));
        EXPECT_NEAR(UIMatchPlay::GetshakeRemainingTime(), 7200, 1) << "UTC" << zone << " then +3";
    }
}

TEST_F(Messages, DeliveredCoinsAreCreditedOnceAndBadGoodsSkipped) {
    Login();
    // Brings in settingID, which the deliveries below are filed under, and the coins the final sum
    // starts from.
    PlayerSystem::Instance().SendMessage_PlayerInfo(nullptr, false);
    ASSERT_TRUE(Settle());
    auto& p = PlayeData::Instance();
    service_->AddDelivery(p.settingID, "d1", R"({"MiniGame":{"GoodsList":[{"Id":"10001","Num":"50"}]}})");
    service_->AddDelivery(p.settingID, "d2", R"(not json)");
    service_->AddDelivery(p.settingID, "d3", R"({"MiniGame":{"GoodsList":[{"Id":10001,"Num":"x"}]}})");
    int before = p.gold;
    bool listed = false;
    DevliverGoodsSystem::Instance().SendMessage_NewDevliverGoodsList([&] { listed = true; });
    ASSERT_TRUE(PumpUntil([&] { return listed; }));
    ASSERT_TRUE(Settle());
    // Exactly 50 more: d1 was booked once, and neither the text that is not JSON nor the count x
    // changed the coins or held up the good delivery.
    EXPECT_EQ(p.gold, before + 50);
}

TEST_F(Messages, SkinListMarksOwnedAndVideoCountsAreReadPerSkin) {
    SkinSystem::Instance().InitData();
    Login();
    auto& skins = SkinSystem::Instance();
    bool done = false;
    // Gives the player a skin on the server first, so the list read next has something to mark as
    // unlocked.
    skins.SendMessage_SkinNew(20004, 1, [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    std::optional<bool> listed;
    skins.SendMessage_SkinList([&](bool ok) { listed = ok; });
    ASSERT_TRUE(PumpUntil([&] { return listed.has_value(); }));
    EXPECT_TRUE(*listed);
    EXPECT_TRUE(SkinSystem::hasSkin20001);
    EXPECT_TRUE(PlayeData::Instance().CompleteTheNoviceGuide);
    // Returns a reference into the system's own list, so setting advNum below changes the real
    // entry. An id that is not found gives an empty stand-alone entry.
    auto find = [&](int id) -> SkinData& {
        for (auto& s : skins.data->allSkinData)
            if (s.skinId == id) return s;
        static SkinData none;
        return none;
    };
    EXPECT_TRUE(find(20004).unlock);

    // The video count of a skin is stored under its id as text.
    Store("20004", "4");
    find(20003).advNum = 2;  // its key is missing: the saved count stays
    skins.ShuaXinAdvSkin();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(find(20004).advNum, 4);
    EXPECT_EQ(find(20003).advNum, 2);

    skins.notOwnedSkinDatas.clear();
    // With no skin left to win, both random picks return no value instead of some id.
    EXPECT_FALSE(skins.RandomSkinIdWeight().has_value());
    EXPECT_FALSE(skins.RandomSkinId().has_value());
}

}  // namespace

namespace {

TEST_F(Messages, StoredTextsAreReadTolerantly) {
    Login();
    auto& ps = PlayerSystem::Instance();
    auto& p = PlayeData::Instance();
    Store("unlimitTime_targetScore", "150.9");
    std::optional<bool> positive;
    ps.GetUnLimitTargetScore([&](bool ok) { positive = ok; });
    ASSERT_TRUE(PumpUntil([&] { return positive.has_value(); }));
    EXPECT_TRUE(*positive);
    EXPECT_EQ(p.UnlimitedTimeTargetScore, 150.0f) << "read as a float and truncated";

    // The field is given a value of its own first, so the check can tell a kept 12 from a reset to
    // 0.
    Store("PVPModePlayCount", "abc");
    p.PVPModePlayCount = 12;
    engine::LogCapture log;
    ps.SendMessage_GetPVPModePlayCount();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(p.PVPModePlayCount, 12) << "a bad count keeps the field";
    EXPECT_TRUE(log.Has("key:PVPModePlayCount,valueabc  错误！！！"));

    // Missing keys: the default is set and written back before the callback.
    int called = 0;
    ps.GetShareveryDayCount2([&] { ++called; });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(p.wx_canShareInGameCount2, 1);
    EXPECT_EQ(Stored("wx_canShareInGameCount2"), "1");
    // With the forced guide stored as shown, the callback is skipped, so the counter keeps the 1
    // from the call before.
    Store("strongGuidance", "1");
    ps.GetServerPassForceGuide([&] { ++called; });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(called, 1) << "a shown forced guide runs no callback";

    // Each text goes through both readers. 1.9 is no whole number but truncates to 1, and 1e3 is
    // accepted only as a float. A leading space, an empty text, nan and a number past the range of
    // int are refused by both.
    struct Case {
        std::string text;
        std::optional<int> asInt, asFloatInt;
    };
    for (const Case& c : {Case{"12", 12, 12}, Case{"-3", -3, -3}, Case{"1.9", std::nullopt, 1}, Case{"", {}, {}},
                          Case{" 5", {}, {}}, Case{"1e3", {}, 1000}, Case{"nan", {}, {}}, Case{"99999999999", {}, {}}}) {
        EXPECT_EQ(PlayerSystem::ParseInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(PlayerSystem::ParseFloatTruncated(c.text), c.asFloatInt) << c.text;
    }
}

}  // namespace

namespace {

// The fixture's Login is not used here: SignInAgain itself has to run the account step, the login
// request and the step that follows it.
TEST_F(Messages, SignInAgainRunsTheAccountLoginAndBothLoginSteps) {
    auto& ps = PlayerSystem::Instance();
    int inits = 0;
    ps.hooks.loginInit = [&] { ++inits; };
    ps.hooks.runLogin = [](std::function<void(const LoginData*)> done) {
        // Lives only until this hook returns, so the pointer passed to done is valid during that
        // call and no longer. Type 0 is the login the server accepts in dev mode.
        LoginData data("again-open-id");
        data.loginType = 0;
        data.token = "token";
        done(&data);
    };
    ps.SignInAgain();
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(AppManager::loadOnceCounter, 13) << "the boot sequence waits for both flags";
    // The hook answers within the call, but the two server steps still need frames. The second
    // sets this flag, so waiting for it covers both.
    ASSERT_TRUE(PumpUntil([] { return AppManager::playerLoginSuccess; }));
    EXPECT_TRUE(AppManager::isloginSucceeded);
    EXPECT_NE(HttpService::Instance().sessionId(), "2");
}

}  // namespace
