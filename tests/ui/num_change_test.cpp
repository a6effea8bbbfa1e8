/*
 * Checks number-to-text conversions against exact expected strings, most of them in tables that
 * one helper walks row by row. Functions that answer an array of pieces have it copied into a
 * vector first, so one comparison covers both the number of pieces and their texts. Some count
 * functions also leave their result in static members of NumChange, so a check on such a member
 * has to follow the call that filled it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ui/NumChange.h"

namespace {

struct IntCase {
    int value;
    const char* text;
};

void ExpectTable(std::string (*f)(int), std::initializer_list<IntCase> cases) {
    for (const auto& c : cases) EXPECT_EQ(f(c.value), c.text) << c.value;
}

using Texts = std::vector<std::string>;
template <std::size_t N>
Texts T(const std::array<std::string, N>& a) {
    return Texts(a.begin(), a.end());
}

}  // namespace

TEST(NumChangeTest, CountTexts) {
    ExpectTable(&NumChange::ChangeNum, {{9999, "9999"}, {10000, "10K"}, {15500, "15.5K"}, {12345, "12.35K"},
                                        {10050, "10.05K"}, {1234567, "1.23M"}, {1000000000, "1B"}, {-5, "-5"}});
    NumChange::ChangeNum(15500);  // the stored text keeps its zeros
    EXPECT_EQ(NumChange::strChangeNum, "15.50K");

    // Zeros stay here (10.00K), and from 100 units up one decimal is left instead of two: 234567
    // gives 234.6K.
    ExpectTable(&NumChange::ChangeNum2, {{9999, "9999"}, {12345, "12.35K"}, {10000, "10.00K"}, {234567, "234.6K"},
                                         {1234567, "1.23M"}, {234567890, "234.6M"}, {2147483647, "2.15B"}});
    // W counts ten thousands, rounded to whole units, so 1.5 becomes 2W. Past 10000000 the plain
    // digits come back.
    ExpectTable(&NumChange::ChangeNum3, {{9999, "9999"}, {12345, "1W"}, {15000, "2W"}, {10000000, "1000W"},
                                         {10000001, "10000001"}});
    EXPECT_EQ(T(NumChange::ChangeNums(999)), (Texts{"999", ""}));
    EXPECT_EQ(T(NumChange::ChangeNums(1500)), (Texts{"1.50", "K"}));
    EXPECT_EQ(T(NumChange::ChangeNums(2500000)), (Texts{"2.50", "M"}));
    EXPECT_EQ(&NumChange::ChangeNums(1), &NumChange::strChangeNums);  // the shared array itself
}

TEST(NumChangeTest, DurationAndSmallNumberTexts) {
    EXPECT_EQ(T(NumChange::ChangeToTime(3725)), (Texts{"01", "02", "05"}));
    EXPECT_EQ(T(NumChange::ChangeToTime(360000)), (Texts{"100", "00", "00"}));
    EXPECT_EQ(T(NumChange::ChangeToTime(59.9)), (Texts{"00", "00", "59"}));
    // -65 splits by truncation into -1 minute and -5 seconds, and a 0 goes before a single digit
    // even when it has a sign.
    EXPECT_EQ(T(NumChange::ChangeToTime(-65)), (Texts{"00", "0-1", "0-5"}));
    EXPECT_EQ(NumChange::ChangeToTime(1e300)[0], std::to_string(INT_MAX));  // beyond int: the nearest end
    EXPECT_EQ(T(NumChange::ChangeToTimeHaveDay(90061)), (Texts{"1", "01", "01", "01"}));
    EXPECT_EQ(T(NumChange::ChangeToTimeNoZero(3725)), (Texts{"1", "2", "5"}));

    EXPECT_EQ(NumChange::ChangeToAttr(99999), "99999");
    EXPECT_EQ(NumChange::ChangeToAttr(100000), "100K");
    EXPECT_EQ(NumChange::ChangeToAttr(234567), "234.6K");
    // The half goes up; rounding to even would give 2.
    EXPECT_EQ(NumChange::ChangeToAttr(2.5f), "3");
    ExpectTable(&NumChange::ChangeSingeToDouble, {{5, "05"}, {0, "00"}, {-3, "0-3"}, {10, "10"}});
}

TEST(NumToChineseTest, Numerals) {
    // A ten that leads its group of four digits drops the 一 (10015 ends in 十五), while 110 keeps
    // it. INT_MIN has its own row because its magnitude does not fit an int.
    ExpectTable(&NumToChinese::ToChinese,
                {{0, "零"},
                 {10, "十"},
                 {15, "十五"},
                 {20, "二十"},
                 {101, "一百零一"},
                 {110, "一百一十"},
                 {1010, "一千零一十"},
                 {10000, "一万"},
                 {10015, "一万零十五"},
                 {100000, "十万"},
                 {150015, "十五万零十五"},
                 {1010015, "一百零一万零十五"},
                 {10001234, "一千万一千二百三十四"},
                 {100000001, "一亿零一"},
                 {234567891, "二亿三千四百五十六万七千八百九十一"},
                 {2147483647, "二十一亿四千七百四十八万三千六百四十七"},
                 {-5, "负五"},
                 {INT_MIN, "负二十一亿四千七百四十八万三千六百四十八"}});
}
