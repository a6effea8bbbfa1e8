#pragma once
// Short texts for numbers on screens: counts with a unit letter (K, M, B; W for ten
// thousands), durations split into hour, minute and second texts, Chinese numerals.
// Results live in shared storage that the next call of the same operation overwrites
// (main thread only).
#include <array>
#include <string>

class NumChange {
public:
    static inline std::string strChangeNum;
    static inline std::array<std::string, 2> strChangeNums;
    static inline std::array<std::string, 3> strsChangeToTime;
    static inline std::array<std::string, 4> strToTimeHaveDay;
    static inline std::array<std::string, 3> strsTimeNozero;

    // Abbreviated from 10,000 on, trailing zero decimals removed: 15500 -> "15.5K".
    static std::string ChangeNum(int num);
    // Abbreviated with two or one decimals: 234567 -> "234.6K".
    static std::string ChangeNum2(int num);
    // Ten-thousands from 10,000 to 10,000,000: 15000 -> "2W".
    static std::string ChangeNum3(int num);
    // [number, unit] from 1,000 on: 1500 -> ["1.50", "K"].
    static const std::array<std::string, 2>& ChangeNums(int num);
    static const std::array<std::string, 3>& ChangeToTime(double time);
    static const std::array<std::string, 4>& ChangeToTimeHaveDay(double time);
    static const std::array<std::string, 3>& ChangeToTimeNoZero(double time);
    static std::string ChangeToAttr(float value);
    static std::string ChangeSingeToDouble(int num);
};

class NumToChinese {
public:
    static constexpr const char* sec[] = {"", "万", "亿"};
    static constexpr const char* unit[] = {"", "十", "百", "千"};
    static constexpr const char* num[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

    // Every int, the smallest included ("负二十一亿四千七百四十八万三千六百四十八").
    static std::string ToChinese(int value);

private:
    static inline std::string sb;
};
