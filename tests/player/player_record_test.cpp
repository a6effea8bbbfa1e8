// The player record's own operations.
#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "engine/Random.h"
#include "player/PlayeData.h"
#include "tests/support/RuntimeTest.h"

namespace {

using PlayerRecordTest = engine::testing::RuntimeTest;

TEST_F(PlayerRecordTest, CurrencyEditsChangeTheRecordFirst) {
    auto& p = PlayeData::Instance();
    p.AddGold(50);
    EXPECT_EQ(p.gold, 50);
    // The exact strings and totals hold because both currencies start at zero in the fixture's
    // fresh record.
    EXPECT_EQ(p.info, "50_1");
    p.AddDiamond(3);
    EXPECT_EQ(p.diamond, 3);
    EXPECT_EQ(p.info2, "3_1");
}

TEST_F(PlayerRecordTest, RobotFiguresStayInRange) {
    // A fixed seed makes the 200 draws below repeat from run to run, so a failure can be
    // reproduced.
    engine::Random::InitState(3);
    auto& p = PlayeData::Instance();
    p.PVPModePlayCount = 0;
    EXPECT_EQ(p.GetPlayer2PVPModePlayCount(), 0);
    EXPECT_EQ(p.GetPlayer2PVPScore(0), 0);
    p.PVPModePlayCount = 100;
    for (int i = 0; i < 200; ++i) {
        // With 100 plays of the player's own, the robot's count must stay within 20 percent, 80 to
        // 120. A score stays at or below 5000 when 5000 is passed, and a negative score must not
        // give a negative result.
        int plays = p.GetPlayer2PVPModePlayCount();
        EXPECT_GE(plays, 80);
        EXPECT_LE(plays, 120);
        EXPECT_LE(p.GetPlayer2PVPScore(5000), 5000);
        EXPECT_GE(p.GetPlayer2PVPScore(-50), 0);
    }
}

TEST_F(PlayerRecordTest, PowerAndIronRaiseTheirEvents) {
    auto& p = PlayeData::Instance();
    int power = 0, iron = 0;
    KStore::EventManager::Instance().AddEventListener(4, KStore::EventManager::EventDelegate([&](auto) { ++power; }));
    KStore::EventManager::Instance().AddEventListener(3, KStore::EventManager::EventDelegate([&](auto) { ++iron; }));
    p.Power = 3;
    EXPECT_FALSE(p.DeductPower(5));
    EXPECT_EQ(power, 0);
    EXPECT_TRUE(p.DeductPower(3));
    p.AddPower(10, false);
    EXPECT_EQ(p.Power, 0) << "capped at MaxPower 0";
    p.AddPower(10, true);
    EXPECT_EQ(p.Power, 10);
    // The three events are the paid deduction, the capped add that left Power at 0, and the
    // uncapped add. The refused deduction raised none.
    EXPECT_EQ(power, 3);
    p.AddPureIron(2);
    EXPECT_FALSE(p.DeductPureIron(3));
    EXPECT_EQ(iron, 1);
}

}  // namespace
