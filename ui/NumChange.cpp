/*
 * Turns numbers into short display texts by choosing a scale from the size of the value,
 * formatting it, and trimming where wanted. The duration functions share Split, which does the
 * arithmetic once, and differ only in the parts they pick and whether they pad them. ToChinese
 * builds its numeral from four-digit sections, highest first. Results are built in static members,
 * and the functions that return arrays hand out references to them, so a caller must copy what it
 * wants to keep.
 */
#include "ui/NumChange.h"

#include <cmath>
#include <cstdint>

#include "engine/Format.h"
#include "engine/Mathf.h"

namespace {

// Drops every zero, not just trailing ones, so ChangeNum calls it only on decimals where that does
// no harm.
std::string RemoveZeros(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '0') out += c;
    return out;
}

// Whole hours, minutes and seconds of a duration, truncated toward zero; the remainders
// keep the sign of the duration.
struct Clock {
    // hours is the whole duration in hours, while hoursOfDay is what remains after full days.
    // 90061 seconds gives days 1, hoursOfDay 1, hours 25, minutes 1, seconds 1.
    int days, hoursOfDay, hours, minutes, seconds;
};

Clock Split(double time) {
    return {engine::Mathf::TruncToInt(time / 86400), engine::Mathf::TruncToInt(std::fmod(time, 86400) / 3600),
            engine::Mathf::TruncToInt(time / 3600), engine::Mathf::TruncToInt(std::fmod(time, 3600) / 60),
            engine::Mathf::TruncToInt(std::fmod(time, 60))};
}

std::string Padded(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

}  // namespace

// The return value is trimmed, but strChangeNum keeps the untrimmed text: 15500 returns "15.5K"
// and leaves "15.50K" in the member.
std::string NumChange::ChangeNum(int num) {
    const float f = static_cast<float>(num);
    if (num >= 1000000000) strChangeNum = engine::Format("{0:0.00}B", f / 1000000000.0f);
    else if (num >= 1000000) strChangeNum = engine::Format("{0:0.00}M", f / 1000000.0f);
    else if (num >= 10000) strChangeNum = engine::Format("{0:0.00}K", f / 1000.0f);
    else strChangeNum = std::to_string(num);

    const std::string& text = strChangeNum;
    std::size_t dot = text.find('.');
    if (dot == std::string::npos) return text;
    // The unit letter stays at the end of after, as in "50K", and so survives the trimming.
    std::string before = text.substr(0, dot), after = text.substr(dot + 1);
    std::size_t nextDot = after.find('.');
    if (nextDot != std::string::npos) after.resize(nextDot);
    // 15000 gives "15.00K"; after is "00K", which shrinks to "K", and the dot is left out: "15K".
    if (after.find("00") != std::string::npos) return before + RemoveZeros(after);
    // Needs a nonzero first decimal. "05K" skips this branch and keeps its zero, since "15.05K"
    // would otherwise turn into "15.5K".
    if (after.size() >= 2 && after[0] != '0' && after[1] == '0') return before + "." + RemoveZeros(after);
    return text;
}

std::string NumChange::ChangeNum2(int num) {
    const float f = static_cast<float>(num);
    // Each test relies on the earlier ones having failed, so the order must stay ascending.
    // Five-digit values get two decimals and six-digit values one; millions repeat the pattern.
    if (num <= 9999) strChangeNum = std::to_string(num);
    else if (num <= 99999) strChangeNum = engine::Format("{0:0.00}K", f / 1000.0f);
    else if (num <= 999999) strChangeNum = engine::Format("{0:0.0}K", f / 1000.0f);
    else if (num <= 99999999) strChangeNum = engine::Format("{0:0.00}M", f / 1000000.0f);
    else if (num <= 999999999) strChangeNum = engine::Format("{0:0.0}M", f / 1000000.0f);
    else strChangeNum = engine::Format("{0:0.00}B", f / 1000000000.0f);
    return strChangeNum;
}

std::string NumChange::ChangeNum3(int num) {
    // Both bounds are inclusive: 10000000 gives "1000W", while 10000001 is written out in full.
    if (num >= 10000 && num <= 10000000) strChangeNum = engine::Format("{0:0}W", static_cast<float>(num) / 10000.0f);
    else strChangeNum = std::to_string(num);
    return strChangeNum;
}

const std::array<std::string, 2>& NumChange::ChangeNums(int num) {
    const float f = static_cast<float>(num);
    if (num >= 1000000000) strChangeNums = {engine::Format("{0:0.00}", f / 1000000000.0f), "B"};
    else if (num >= 1000000) strChangeNums = {engine::Format("{0:0.00}", f / 1000000.0f), "M"};
    else if (num >= 1000) strChangeNums = {engine::Format("{0:0.00}", f / 1000.0f), "K"};
    else strChangeNums = {std::to_string(num), ""};
    return strChangeNums;
}

const std::array<std::string, 3>& NumChange::ChangeToTime(double time) {
    Clock c = Split(time);
    // Uses total hours, so a day or more runs past 24: 90061 gives "25", "01", "01".
    strsChangeToTime = {Padded(c.hours), Padded(c.minutes), Padded(c.seconds)};
    return strsChangeToTime;
}

const std::array<std::string, 4>& NumChange::ChangeToTimeHaveDay(double time) {
    Clock c = Split(time);
    strToTimeHaveDay = {std::to_string(c.days), Padded(c.hoursOfDay), Padded(c.minutes), Padded(c.seconds)};
    return strToTimeHaveDay;
}

const std::array<std::string, 3>& NumChange::ChangeToTimeNoZero(double time) {
    Clock c = Split(time);
    strsTimeNozero = {std::to_string(c.hours), std::to_string(c.minutes), std::to_string(c.seconds)};
    return strsTimeNozero;
}

std::string NumChange::ChangeToAttr(float value) {
    // Written as a negated comparison so that NaN also takes the plain format.
    if (!(value > 99999.0f)) return engine::Format("{0:0}", value);
    std::string text = engine::Format("{0:0.0}", value / 1000.0f);
    std::size_t dot = text.find('.');
    // Removes a lone zero decimal: 120000 gives "120.0" and then "120K", while 123456 keeps
    // "123.5K".
    if (dot != std::string::npos && text.substr(dot + 1) == "0") text.resize(dot);
    return text + "K";
}

std::string NumChange::ChangeSingeToDouble(int num) {
    return num > 9 ? engine::Format("{0}", num) : engine::Format("0{0}", num);
}

std::string NumToChinese::ToChinese(int value) {
    sb.clear();
    // Zero needs its own exit, because the loop below skips empty sections and would return an
    // empty text.
    if (value == 0) {
        sb = num[0];
        return sb;
    }
    // 64-bit inside, so the smallest int has its positive counterpart.
    std::int64_t n = value < 0 ? -static_cast<std::int64_t>(value) : value;
    // Lowest section first, matching the order of sec. The top one is at most 21 for an int.
    // 100000005 splits into 5, 0, 1.
    const int sections[3] = {static_cast<int>(n % 10000), static_cast<int>(n / 10000 % 10000),
                             static_cast<int>(n / 100000000)};
    bool zeroSectionSinceLast = false;
    for (int s = 2; s >= 0; --s) {
        int v = sections[s];
        if (v == 0) {
            if (!sb.empty()) zeroSectionSinceLast = true;
            continue;
        }
        // A zero is spoken between sections when the lower one lacks its thousands digit or a
        // whole section was skipped: 10500 gives "一万零五百", 100000005 gives "一亿零五".
        if (!sb.empty() && (v < 1000 || zeroSectionSinceLast)) sb += num[0];
        zeroSectionSinceLast = false;
        // Ten to nineteen drop the leading one: 15 is "十五", not "一十五".
        if (v >= 10 && v <= 19) {
            sb += unit[1];
            if (v % 10) sb += num[v % 10];
        } else {
            bool started = false, pendingZero = false;
            for (int place = 3; place >= 0; --place) {
                int digit = v / static_cast<int>(std::pow(10, place)) % 10;
                if (digit == 0) {
                    // A zero is only noted here and written once a later digit follows. 1005 gives
                    // "一千零五" with a single zero, and 1500 ends without one.
                    if (started) pendingZero = true;
                    continue;
                }
                if (pendingZero) sb += num[0];
                pendingZero = false;
                started = true;
                sb += num[digit];
                sb += unit[place];
            }
        }
        sb += sec[s];
    }
    // The sign goes on last because the loop uses an empty sb to recognise the first section; an
    // earlier sign would put a zero before small numbers.
    if (value < 0) sb = "负" + sb;
    return sb;
}
