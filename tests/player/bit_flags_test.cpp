/*
 * Checks 32-bit flag sets and the stored settings built on them. IntFlag numbers its positions
 * from 1 to 32 and can also treat a run of positions as a small number with limits. The settings
 * items keep such an integer under a text key, and ranges and dictionaries are views on positions
 * of one item, so they all change the same stored value. The settings tests therefore write
 * through an item and read the key back from LocalPrefsData.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/Random.h"
#include "player/IntFlag.h"
#include "player/LocalPrefsData.h"
#include "tests/support/RuntimeTest.h"

using KStore::IntFlag;

TEST(IntFlagTest, PositionsAndCounts) {
    IntFlag f;
    f.Set(32);
    EXPECT_EQ(f.Value(), INT_MIN) << "position 32 is the sign bit";
    EXPECT_TRUE(f.Check(32));
    EXPECT_TRUE(f.Check(0)) << "positions are taken modulo 32";
    EXPECT_EQ(f.Count1(), 1);
    EXPECT_EQ(f.Count0(), 31);
    EXPECT_EQ(IntFlag(0).Count0(), 32);
    EXPECT_EQ(IntFlag(-1).Count1(), 32);
    EXPECT_EQ(IntFlag(-1).Count1(1, 32), 32);
    // Counts within positions 2 to 3 only: both are set in 0b10110, while the set position 5 lies
    // outside.
    EXPECT_EQ(IntFlag(0b10110).Count1(2, 3), 2);
    f.Clr(32);
    EXPECT_EQ(f.Value(), 0);
}

// The position object keeps a pointer to its integer, not a copy: Set shows up in a, and after
// Init the same object works on b. Position 3 is bit 2, hence 0b100.
TEST(IntFlagTest, APositionBindsOneFlagOfItsIntegerAndCanBeRebound) {
    IntFlag a, b;
    KStore::IntFlagPos pos(&a, 3);
    pos.Set();
    EXPECT_EQ(a.Value(), 0b100);
    EXPECT_TRUE(pos.Check());
    pos.Init(&b, 32);
    EXPECT_FALSE(pos.Check());
    pos.Set();
    EXPECT_EQ(b.Value(), INT_MIN);
    EXPECT_EQ(a.Value(), 0b100) << "the first integer is left alone";
    pos.Clr();
    EXPECT_EQ(b.Value(), 0);
}

TEST(IntFlagTest, RangesStoreLimitedNumbers) {
    struct Case {
        int start, posL, posH, value;
        enum { Set, Add, Loop } op;
        int stored, flagsAfter;
    };
    // Each row gives the starting flags, the range, the operand, the operation, the number
    // returned and the whole integer afterwards. In the first row 9 is cut to 7, the most three
    // bits hold, and 7 shifted up by two gives 28.
    const Case cases[] = {
        {0, 3, 5, 9, Case::Set, 7, 28},            // the 3-bit limit, in bits 2..4
        {1 << 2, 3, 5, -2, Case::Add, 0, 0},       // a range holding 1, minus 2: clamped at 0
        {7, 1, 3, 1, Case::Loop, 0, 0},            // 7 + 1 wraps in 3 bits
        {7, 1, 3, -1, Case::Loop, 6, 6},           // a negative step wraps the other way
        {0x100, 1, 3, 5, Case::Add, 5, 0x105},     // other bits stay
    };
    for (const Case& c : cases) {
        IntFlag f(c.start);
        int stored = c.op == Case::Set   ? f.RangeValueSet(c.posL, c.posH, c.value)
                     : c.op == Case::Add ? f.RangeValueAdd(c.posL, c.posH, c.value)
                                         : f.RangeValueAddLoop(c.posL, c.posH, c.value);
        EXPECT_EQ(stored, c.stored) << c.start << " " << c.value;
        EXPECT_EQ(f.Value(), c.flagsAfter) << c.start << " " << c.value;
    }
    EXPECT_EQ(IntFlag::RangeMaskLow(5, 5), 1u);
    // Reversed bounds still give a mask one bit wide.
    EXPECT_EQ(IntFlag::RangeMaskLow(5, 4), 1u);
    EXPECT_EQ(IntFlag::RangeMask(2, 3), 6u);
    EXPECT_EQ(IntFlag::RangeMaskLow(1, 32), 0xFFFFFFFFu) << "no shift by 32";
    IntFlag top(0);
    top.RangeValueSet(32, 32, 1);
    EXPECT_EQ(top.Value(), INT_MIN);
    // The range on the sign bit reads back as 1, not -1, so the sign must not be spread when the
    // value is shifted down.
    EXPECT_EQ(top.RangeValue(32, 32), 1);
}

TEST(IntFlagTest, RandomClearPosition) {
    engine::Random::InitState(7);
    EXPECT_EQ(IntFlag(0b1111).RandPos0(1, 4), 0);
    EXPECT_EQ(IntFlag(0b1011).RandPos0(1, 4), 3);
    // A range whose end lies before its start has no position to offer and gives 0, the same
    // answer as a range without clear bits.
    EXPECT_EQ(IntFlag(0).RandPos0(4, 3), 0);
    for (int i = 0; i < 20; ++i) {
        int p = IntFlag(0b0101).RandPos0(1, 4);
        EXPECT_TRUE(p == 2 || p == 4) << p;
    }
    // Positions 10 to 19 are ten places, and mapping counts from 1, so place 1 is position 10.
    KStore::RangePos r(10, 19);
    EXPECT_EQ(r.MaxPos(), 10);
    EXPECT_EQ(r.MapPos(1), 10);
}

using PrefsItemsTest = engine::testing::RuntimeTest;

TEST_F(PrefsItemsTest, TableDefaultsAndItems) {
    auto& prefs = LocalPrefsData::Instance();
    LocalPrefsDataHelper::SaveItemString text("x");
    EXPECT_EQ(text.Load(), "") << "an absent text loads empty";
    EXPECT_EQ(prefs.GetprefsString("x"), "0") << "a missing text key is added as \"0\"";
    EXPECT_EQ(text.Load(), "0");
    EXPECT_EQ(prefs.GetprefsInt("n", 7), 7);
    EXPECT_EQ(prefs.prefsIntData.count("n"), 0u) << "a read with a default adds nothing";
    EXPECT_EQ(prefs.GetprefsInt("n"), 0);
    EXPECT_EQ(prefs.prefsIntData.count("n"), 1u);

    LocalPrefsDataHelper::SaveItemIntFlag flag("f");
    flag.Save(255);
    EXPECT_EQ(flag.ToString(), "FF");
    flag.Set(9);
    EXPECT_EQ(prefs.GetprefsInt("f", 0), 0x1FF) << "every change is written back at once";
    LocalPrefsDataHelper::SaveItemIntRange range(&flag, 10, 12);
    EXPECT_EQ(range.Set(9), 7);
    EXPECT_EQ(range.Load(), 7);
    LocalPrefsDataHelper::SaveItemPosDict dict(&flag, 13, 16);
    // The dictionary counts from 1 within its range: entry 2 of positions 13 to 16 is position 14
    // of the shared flag.
    dict[2].Set();
    EXPECT_TRUE(flag.Check(14));
    EXPECT_EQ(dict.Count1(), 1);
}

TEST_F(PrefsItemsTest, FlagGroupSpreadsPositionsOverItems) {
    LocalPrefsDataHelper::SaveItemIntFlagGroup group(40, "bits_{0}");
    ASSERT_EQ(group.Items().size(), 2u);
    EXPECT_EQ(group.Items()[1]->Key(), "bits_1");
    // The item is the position divided by 32 and the remainder is the position in it. 33 is place
    // 1 of bits_1; 32 is place 0 of bits_1, which wraps to the sign bit; 0 is the sign bit of
    // bits_0.
    group.Set(33);
    group.Set(32);
    group.Set(0);
    EXPECT_EQ(LocalPrefsData::Instance().GetprefsInt("bits_1", 0), static_cast<int>(0x80000001u));
    EXPECT_EQ(LocalPrefsData::Instance().GetprefsInt("bits_0", 0), INT_MIN);
    EXPECT_EQ(group.Count1(), 3);
    EXPECT_FALSE(group.Check(64)) << "no item for positions past the last";
    group.Set(-1);
    EXPECT_EQ(group.Count1(), 3);

    // Items are made from the id through the key function, so id 5 is stored as item_5 and a
    // second access adds to the same count: 3 + 2 = 5. Clear must reach the stored value too.
    LocalPrefsDataHelper::SaveItemDict<int, LocalPrefsDataHelper::SaveItemInt> counters(
        [](const int& id) { return "item_" + std::to_string(id); });
    counters[5].Add(3);
    counters[5].Add(2);
    EXPECT_EQ(LocalPrefsData::Instance().GetprefsInt("item_5", 0), 5);
    counters.Clear();
    EXPECT_EQ(LocalPrefsData::Instance().GetprefsInt("item_5", 0), 0);
}
