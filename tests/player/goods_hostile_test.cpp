// Delivered goods and reward texts the server sends, damaged or out of range, through the
// player systems against the in-process game server: nothing overflows (UBSan in ci) or
// walks a hostile tree, bad goods are logged and skipped.
#include <gtest/gtest.h>

#include <climits>

#include "engine/Log.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "tests/player/PlayerServerFixture.h"
#include "tests/support/Hostile.h"

namespace {

using GoodsHostile = playertest::PlayerServerTest;

TEST_F(GoodsHostile, HostileGoodsAreSkippedAndCoinsStopAtTheEndOfTheirRange) {
    Login();
    PlayerSystem::Instance().SendMessage_PlayerInfo(nullptr, false);
    ASSERT_TRUE(Settle());
    auto& p = PlayeData::Instance();
    // Each holds one well-formed gift, so the server lists it.
    const std::string gift = R"({"MiniGame":{"GoodsList":[{"Id":"80002","Num":"1"}]},"x":)";
    const struct {
        const char* what;
        std::string goods;
    } cases[] = {
        {"arrays nested 100000 deep", gift + hostile::Nested(100000) + "}"},
        {"coins past int", R"({"MiniGame":{"GoodsList":[{"Id":"10001","Num":"2147483647"},{"Id":"10001","Num":"2147483647"}]}})"},
        {"coins as a huge float", R"({"MiniGame":{"GoodsList":[{"Id":"10001","Num":1e308}]}})"},
    };
    int n = 0;
    for (const auto& c : cases) service_->AddDelivery(p.settingID, "h" + std::to_string(n++), c.goods);
    engine::LogCapture log;
    bool listed = false;
    DevliverGoodsSystem::Instance().SendMessage_NewDevliverGoodsList([&] { listed = true; });
    ASSERT_TRUE(PumpUntil([&] { return listed; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(p.gold, INT_MAX);
    EXPECT_TRUE(log.Has("发货内容不是JSON对象:h0"));

    // A reward text whose sums pass the range of a count.
    PlayerSystem::Instance().AnalyzeRewards("80002=2147483647,80002=5,10001=-2147483648,10001=-9");
    EXPECT_EQ(*ItemManager::Instance().testRewardDic.Find(80002), INT_MAX);
    EXPECT_EQ(*ItemManager::Instance().testRewardDic.Find(10001), INT_MIN);
}

}  // namespace
