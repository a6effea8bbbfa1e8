#pragma once
// Rewarded-video placements, passed with every video request.
namespace QmrAnalytics {
enum class eAdvType : int {
    None = 0,
    ResurrectionAdv = 1,
    FailGetMultipleCoin = 27,
    shakeProp = 28,
    unlimitedTimeModeAdv = 29,
    shopGiftAdv = 30,
};
}  // namespace QmrAnalytics
