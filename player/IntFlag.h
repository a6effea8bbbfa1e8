#pragma once
// One 32-bit integer as 32 flags at 1-based positions (position p is bit p - 1; positions
// are taken modulo 32, so 0 names bit 31), and as small unsigned numbers kept in ranges of
// adjacent positions. The arithmetic is done on the unsigned bits, so position 32 and
// wide masks never shift into the sign.
#include <cstdint>

namespace KStore {

class IntFlag {
public:
    static constexpr int MinPos = 1;
    static constexpr int MaxPos = 32;

    IntFlag() = default;
    explicit IntFlag(int value) : flags(value) {}
    void Init(int value) { flags = value; }
    int Value() const { return flags; }

    void Set(int pos) { flags = static_cast<int>(Bits() | Bit(pos)); }
    void Clr(int pos) { flags = static_cast<int>(Bits() & ~Bit(pos)); }
    bool Check(int pos) const { return (Bits() & Bit(pos)) != 0; }
    void ClrAll() { flags = 0; }

    int Count1() const;
    int Count1(int begin, int end) const;
    int Count0() const { return 32 - Count1(); }
    int Count0(int begin, int end) const { return (end - begin + 1) - Count1(begin, end); }
    // A random clear position in begin..end (searching upwards from a random start, wrapping
    // to begin), or 0 when every position there is set.
    int RandPos0(int begin, int end) const;

    static std::uint32_t RangeMaskLow(int posL, int posH);
    static std::uint32_t RangeMaxValue(int posL, int posH) { return RangeMaskLow(posL, posH); }
    static std::uint32_t RangeMask(int posL, int posH);
    int RangeValue(int posL, int posH) const;
    // Each stores the new number limited to the range and returns it.
    int RangeValueSet(int posL, int posH, int value);
    int RangeValueAdd(int posL, int posH, int value);
    // Wraps around modulo 2^width (the step is reduced to a non-negative remainder first).
    int RangeValueAddLoop(int posL, int posH, int value);
    void RangeClr(int posL, int posH);

    int flags = 0;

private:
    std::uint32_t Bits() const { return static_cast<std::uint32_t>(flags); }
    static std::uint32_t Bit(int pos) { return std::uint32_t{1} << (((pos - 1) % 32 + 32) % 32); }
    static int Shift(int posL) { return ((posL - 1) % 32 + 32) % 32; }
    int Store(int posL, int posH, std::uint32_t n);
};

class IntFlagPos {
public:
    IntFlagPos(IntFlag* flagsRef, int position) : flags(flagsRef), pos(position) {}
    void Init(IntFlag* flagsRef, int position) {
        flags = flagsRef;
        pos = position;
    }
    void Set() { flags->Set(pos); }
    void Clr() { flags->Clr(pos); }
    bool Check() const { return flags->Check(pos); }

    IntFlag* flags;
    int pos;
};

// Kept with the flag types; it has no members.
class IntFlagRangeValue {};

class RangePos {
public:
    RangePos() = default;
    RangePos(int b, int e) : begin(b), end(e) {}
    int Begin() const { return begin; }
    int End() const { return end; }
    int MaxPos() const { return end - begin + 1; }
    // The absolute position of the 1-based offset `pos`.
    int MapPos(int pos) const { return begin + pos - 1; }

private:
    int begin = 0;
    int end = 0;
};

}  // namespace KStore
