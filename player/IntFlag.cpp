/*
 * Counts, picks and packs bits inside one 32-bit integer. The range functions build a mask from
 * the width and shift it to the low position. The setters first bring a number into the range,
 * then pass it to Store, which leaves the bits outside the range as they were.
 */
#include "player/IntFlag.h"

#include <bit>

#include "engine/Random.h"

namespace KStore {

int IntFlag::Count1() const { return std::popcount(Bits()); }

int IntFlag::Count1(int begin, int end) const {
    int width = end - begin + 1;
    if (flags == 0 || width <= 0) return 0;
    std::uint32_t bits = Bits() >> Shift(begin);
    // A width of 32 or more skips the mask, as shifting a 32-bit value by 32 is undefined. With
    // flags 44, positions 3 to 6 hold 11, so the count is 3.
    if (width <= 31) bits &= (std::uint32_t{1} << width) - 1;
    return std::popcount(bits);
}

int IntFlag::RandPos0(int begin, int end) const {
    int n = end - begin + 1;
    if (n <= 0) return 0;
    int r = engine::Random::Range(0, n);
    for (int i = 0; i < n; ++i) {
        // For positions 5 to 8 and r = 3 the order tried is 8, 5, 6, 7.
        int p = begin + (r + i) % n;
        if (!Check(p)) return p;
    }
    return 0;
}

// Positions 3 to 5 give 7. A reversed range counts as one bit wide.
std::uint32_t IntFlag::RangeMaskLow(int posL, int posH) {
    int w = posH - posL + 1;
    if (w < 1) w = 1;
    if (w >= 32) return 0xFFFFFFFFu;
    return (std::uint32_t{1} << w) - 1;
}

std::uint32_t IntFlag::RangeMask(int posL, int posH) { return RangeMaskLow(posL, posH) << Shift(posL); }

int IntFlag::RangeValue(int posL, int posH) const {
    return static_cast<int>((Bits() >> Shift(posL)) & RangeMaskLow(posL, posH));
}

int IntFlag::Store(int posL, int posH, std::uint32_t n) {
    std::uint32_t cleared = Bits() & ~RangeMask(posL, posH);
    flags = static_cast<int>(cleared | ((n & RangeMaskLow(posL, posH)) << Shift(posL)));
    return static_cast<int>(n);
}

int IntFlag::RangeValueSet(int posL, int posH, int value) {
    std::int64_t mask = RangeMaskLow(posL, posH);
    std::int64_t n = value < 0 ? 0 : (value > mask ? mask : value);
    return Store(posL, posH, static_cast<std::uint32_t>(n));
}

int IntFlag::RangeValueAdd(int posL, int posH, int value) {
    std::int64_t mask = RangeMaskLow(posL, posH);
    std::int64_t n = static_cast<std::int64_t>(RangeValue(posL, posH)) + value;
    n = n < 0 ? 0 : (n > mask ? mask : n);
    return Store(posL, posH, static_cast<std::uint32_t>(n));
}

int IntFlag::RangeValueAddLoop(int posL, int posH, int value) {
    std::int64_t m = static_cast<std::int64_t>(RangeMaskLow(posL, posH)) + 1;
    // A C++ remainder keeps the sign, so m is added: at width 3, -7 becomes a step of 1, and a
    // stored 6 becomes 7.
    std::int64_t step = ((static_cast<std::int64_t>(value) % m) + m) % m;
    std::int64_t n = (step + RangeValue(posL, posH)) % m;
    return Store(posL, posH, static_cast<std::uint32_t>(n));
}

void IntFlag::RangeClr(int posL, int posH) { flags = static_cast<int>(Bits() & ~RangeMask(posL, posH)); }

}  // namespace KStore
