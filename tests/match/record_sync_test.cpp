// The match's record kept in step with the player's record once the start-up has wired it.
#include <gtest/gtest.h>

#include "../support/RuntimeTest.h"
#include "core/VibrateManager.h"
#include "match/MatchServices.h"
#include "match/MatchStateLinks.h"
#include "player/PlayeData.h"

namespace matchtest {
namespace {

class RecordSyncTest : public engine::testing::RuntimeTest {};

TEST_F(RecordSyncTest, WhatTheMatchChangedGoesToThePlayerAndEverythingElseComesBack) {
    PlayeData& p = PlayeData::Instance();
    p.HaveBaoZhuProp = 1;
    p.TodayPlayCountCommon = 4;
    MatchStateLinks::Install();
    MatchServices& s = MatchServices::Instance();
    s.syncRecord();
    EXPECT_EQ(s.record.HaveBaoZhuProp, 1);
    EXPECT_EQ(s.record.TodayPlayCountCommon, 4);
    EXPECT_FALSE(s.record.VibrationIsOn) << "the player's switch, not the record's default";

    // The match spends the firecracker while a server reply changes a counter meanwhile:
    // each side keeps its own change, and a stale copy overwrites nothing.
    s.record.HaveBaoZhuProp = 0;
    s.record.No_ad_pass_num += 1;
    p.TodayPlayCountCommon = 5;
    s.syncRecord();
    EXPECT_EQ(p.HaveBaoZhuProp, 0);
    EXPECT_EQ(p.No_ad_pass_num, 1);
    EXPECT_EQ(s.record.TodayPlayCountCommon, 5);
    EXPECT_EQ(p.TodayPlayCountCommon, 5);

    // Both changed the same field: the match's write is the later one.
    s.record.wx_canShareInGameCount2 = 1;
    p.wx_canShareInGameCount2 = 3;
    s.syncRecord();
    EXPECT_EQ(p.wx_canShareInGameCount2, 1);

    // The music switch of the pause popup goes through the player's setter.
    s.MusicIsOn = false;
    s.syncRecord();
    EXPECT_FALSE(p.MusicIsOn);
    p.MusicIsOn = true;
    s.syncRecord();
    EXPECT_TRUE(s.MusicIsOn);

    // So does the vibration switch, which also switches the vibration service.
    VibrateManager::Enable = false;
    s.record.VibrationIsOn = true;
    s.syncRecord();
    EXPECT_TRUE(p.VibrationIsOn);
    EXPECT_TRUE(VibrateManager::Enable);
}

}  // namespace
}  // namespace matchtest
