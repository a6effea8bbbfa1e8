// The shop tab against the in-process server: a daily gift is taken for a video up to its
// daily count, then greyed and refused; the counts are kept on the server and come back at
// full allowance after the server's day change. A video not watched to the end gives nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchShop.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/SDKManager.h"
#include "tests/player/PlayerServerFixture.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"

namespace {

class ShopTest : public playertest::PlayerServerTest {
protected:
    void SetUp() override {
        PlayerServerTest::SetUp();
        ScreenOpeners::Install();
    }
    static ShopItem* Gift(UIMatchShop* shop, int itemId) {
        for (auto& item : shop->shopItems)
            if (item && item->mcsvData && item->mcsvData->itemID() == itemId) return item.get();
        return nullptr;
    }
    static void Take(ShopItem* gift, bool watched) {
        SDKManager::Instance().adVideoClickTime = 0;  // no earlier video press within the debounce
        ADVCallBackEvent::videoCallBack = nullptr;
        gift->OnBtnClick();
        if (watched && ADVCallBackEvent::videoCallBack) {
            ADVCallBackEvent::videoCallBack();
        } else if (!watched) {
            // Closed early: the SDK's no-reward outcome, handled at the next frame's latch.
            ADVCallBackEvent::videoCloseNotComplete();
            ADVCallBackEvent::DoUpdate();
        }
    }
    static std::vector<std::string> Tips() {
        std::vector<std::string> out;
        for (const auto& t : MessageManager::Instance()->TipsQueue()) out.push_back(t.content);
        return out;
    }
};

TEST_F(ShopTest, AGiftIsTakenUpToItsDailyCountThenGreyedAndBackAfterTheDayChange) {
    Login("shopper");
    UIMatchShop* shop = UIManager::Instance()->OpenUI<UIMatchShop>();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(Settle());
    ShopItem* diamonds = Gift(shop, 10002);  // 钻石礼包: 10 a time, 3 a day
    ASSERT_NE(diamonds, nullptr);
    EXPECT_EQ(diamonds->txt_btnTips->text(), "今日剩余次数:3/3");
    EXPECT_EQ(diamonds->txt_des->text(), "10");

    Take(diamonds, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(diamonds->Taken(), 0) << "an unfinished video gives and counts nothing";
    for (int i = 0; i < 3; ++i) {
        Take(diamonds, true);
        ASSERT_TRUE(Settle());
    }
    EXPECT_EQ(diamonds->txt_btnTips->text(), "今日剩余次数:0/3");
    EXPECT_EQ(PlayeData::Instance().diamond, 30);
    EXPECT_EQ(shop->DiamondText->text(), "30");
    ASSERT_NE(diamonds->btn->image()->material(), nullptr);
    EXPECT_EQ(diamonds->btn->image()->material(), diamonds->grayMat) << "the spent gift is grey";
    EXPECT_EQ(Stored("ShopDailyKey_10002"), "3");
    Take(diamonds, true);
    EXPECT_EQ(Tips().back(), "今日已达上限，明天再来哦");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(PlayeData::Instance().diamond, 30);

    // Reopened, the shop reads today's counts from the server.
    PlayeData::Instance().ShopGiftDailyBuyTimes.clear();
    UIManager::Instance()->CloseUI(EUIType::UIMatchShop);
    Frame();
    shop = UIManager::Instance()->OpenUI<UIMatchShop>();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Gift(shop, 10002)->txt_btnTips->text(), "今日剩余次数:0/3");

    // The server's day changes: the daily reset writes the counts back to 0 and the open shop
    // shows the full allowance again.
    service_->Clock().SetFixedNow(playertest::kNoonUtc8 + 86'400'000);
    bool timed = false;
    CommonSystem::Instance().Recv_GetServerTime([&timed] { timed = true; });
    ASSERT_TRUE(PumpUntil([&] { return timed; }));
    PlayeData& p = PlayeData::Instance();
    const int64_t day = CommonSystem::DayIndex(CommonSystem::Instance().curServerTime);
    p.LastRefreshDay = static_cast<double>(day - 1);
    ASSERT_TRUE(PumpUntil([&] {
        p.ResetDayServer();  // as the main loop does each frame
        return p.LastRefreshDay == static_cast<double>(day) && !p.InRefresh;
    }));
    ASSERT_TRUE(PumpUntil([&] { return Gift(shop, 10002)->txt_btnTips->text() == "今日剩余次数:3/3"; }));
    EXPECT_NE(Gift(shop, 10002)->btn->image()->material(), Gift(shop, 10002)->grayMat);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("ShopDailyKey_10002"), "0");
}

}  // namespace
