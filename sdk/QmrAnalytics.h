/*
 * Numbers the rewarded-video placements, so that game code and event code refer to the same ad by
 * one integer.
 */
#pragma once
// Rewarded-video placements, passed with every video request.
namespace QmrAnalytics {
// The event code casts these to int and SDKBuryingPoint::Placement uses the value as a row number,
// so existing values must not move; 28 to 30 get its error row.
enum class eAdvType : int {
    None = 0,
    ResurrectionAdv = 1,
    RewardChange = 2,
    DoubleRewardAdv = 3,
    TaskSpeedUp = 4,
    AddPower = 5,
    ShopDiamondBox = 6,
    ShopGearBox = 7,
    RewardPanel = 8,
    ShopGearFree = 9,
    ExploreMainRefresh = 10,
    ExploreStore = 11,
    ExploreRefresh = 12,
    ExploreJieSuan = 13,
    ExploreLudoGame = 14,
    OnLineDouble = 15,
    AutoPlay = 16,
    AirSupport = 17,
    TowerShop = 18,
    SplitDouble = 19,
    RainbowChip = 20,
    ExploreDiceGame = 21,
    MiniShipRefit = 22,
    RewardChangeEndLess = 23,
    RewardChangeEndLessNine = 24,
    RewardChangeBossTwelve = 25,
    ExploreDelayTaskDouble = 26,
    FailGetMultipleCoin = 27,
    shakeProp = 28,
    unlimitedTimeModeAdv = 29,
    shopGiftAdv = 30,
};
enum class eBannerAdType : int {};
}  // namespace QmrAnalytics
