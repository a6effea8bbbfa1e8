/*
 * Fills sine, cosine, arc cosine and arc tangent tables with floating point on first use, then
 * works on integers. An angle travels as a fraction of radians: sincos turns it into a table index
 * and returns fractions over 10000, and FromEuler multiplies those into a quaternion in
 * thousandths. Quaternion results are scaled back through Divide, so they share one rounding rule.
 */
#include "match/FixedMath.h"

#include <cmath>

#include "engine/Format.h"

namespace {
int RoundTable(double v) { return static_cast<int>(std::lround(v)); }
constexpr double kTwoPi = 6.283185307179586;

// F is a template argument, so sine and cosine each get their own static table. Entry i holds
// F(2π·i/4096)·10000; sine entry 1024 is 10000.
template <double (*F)(double)>
const std::array<int, SinCosLookupTable::COUNT>& CircleTable() {
    static const auto table = [] {
        std::array<int, SinCosLookupTable::COUNT> t{};
        for (int i = 0; i < SinCosLookupTable::COUNT; ++i)
            t[static_cast<size_t>(i)] = RoundTable(SinCosLookupTable::FACTOR * F(kTwoPi * i / SinCosLookupTable::COUNT));
        return t;
    }();
    return table;
}
double Sin(double v) { return std::sin(v); }
double Cos(double v) { return std::cos(v); }
}  // namespace

const std::array<int, SinCosLookupTable::COUNT>& SinCosLookupTable::sin_table() { return CircleTable<&Sin>(); }
const std::array<int, SinCosLookupTable::COUNT>& SinCosLookupTable::cos_table() { return CircleTable<&Cos>(); }

// 62832 is 2π in ten-thousandths, matching the 10000 inside NOM_MUL, so the quotient counts
// 4096ths of a turn: 31416/10000 gives 2048. The mask wraps whole turns and negative angles, -1
// becoming 4095. The product nom * NOM_MUL must fit in 64 bits.
int SinCosLookupTable::getIndex(int64_t nom, int64_t den) {
    if (den == 0) return 0;
    return static_cast<int>((nom * NOM_MUL / (den * 62832)) & MASK);
}

const std::array<int, AcosLookupTable::COUNT + 1>& AcosLookupTable::table() {
    static const auto table = [] {
        std::array<int, COUNT + 1> t{};
        // Both ends of -1..1 are stored, hence COUNT + 1 entries: entry 0 is 31416, entry 512 is
        // 15708, entry 1024 is 0.
        for (int i = 0; i <= COUNT; ++i)
            t[static_cast<size_t>(i)] = RoundTable(10000 * std::acos(static_cast<double>(i - HALF_COUNT) / HALF_COUNT));
        return t;
    }();
    return table;
}

const std::array<int, Atan2LookupTable::COUNT>& Atan2LookupTable::table() {
    static const auto table = [] {
        std::array<int, COUNT> t{};
        // Both coordinates run 0..127, so the table covers the first quadrant only, with y
        // choosing the row.
        for (int y = 0; y < DIM; ++y)
            for (int x = 0; x < DIM; ++x) t[static_cast<size_t>(y * DIM + x)] = RoundTable(10000 * std::atan2(y, x));
        return t;
    }();
    return table;
}

void IntMath::sincos(VFactor& s, VFactor& c, VFactor angle) {
    int i = SinCosLookupTable::getIndex(angle.nom, angle.den);
    s = {SinCosLookupTable::sin_table()[static_cast<size_t>(i)], SinCosLookupTable::FACTOR};
    c = {SinCosLookupTable::cos_table()[static_cast<size_t>(i)], SinCosLookupTable::FACTOR};
}

// Finds one binary digit of the root per turn, keeping the remainder in `value`. For 10, bit 4
// leaves 6 and result 4, then bit 1 leaves 1 and result 3.
int64_t IntMath::Sqrt(int64_t n) {
    if (n <= 0) return 0;
    uint64_t value = static_cast<uint64_t>(n);
    uint64_t result = 0;
    uint64_t bit = uint64_t{1} << 62;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= result + bit) {
            value -= result + bit;
            result = (result >> 1) + bit;
        } else {
            result >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int64_t>(result);
}

int64_t IntMath::Divide(int64_t a, int64_t b) {
    if (b == 0) return 0;
    bool same = (a < 0) == (b < 0);
    // Half the divisor is added away from zero before the truncating division: 7/2 becomes 8/2 =
    // 4, and -7/2 becomes -8/2 = -4.
    return same ? (a + b / 2) / b : (a - b / 2) / b;
}

const VQuaternion VQuaternion::identity{0, 0, 0, 1000};

VQuaternion VQuaternion::FromEuler(int pitch, int yaw, int roll) {
    // Half angles in radians as fractions: thousandths of a degree * pi / 180 / 2.
    auto half = [](int milliDegrees) { return VFactor{static_cast<int64_t>(milliDegrees) * 31416, 360000LL * 10000}; };
    VFactor sx, cx, sy, cy, sz, cz;
    IntMath::sincos(sx, cx, half(pitch));
    IntMath::sincos(sy, cy, half(yaw));
    IntMath::sincos(sz, cz, half(roll));
    // Components from values in ten-thousandths: products of three give 10^12, shown in 10^3.
    const int64_t scale = 1000000000;
    // These sums are the product yaw * pitch * roll in Multiply's order. With all angles zero only
    // qw survives, 10^12, which scales to 1000 as in identity.
    int64_t qx = sx.nom * cy.nom * cz.nom + cx.nom * sy.nom * sz.nom;
    int64_t qy = cx.nom * sy.nom * cz.nom - sx.nom * cy.nom * sz.nom;
    int64_t qz = cx.nom * cy.nom * sz.nom - sx.nom * sy.nom * cz.nom;
    int64_t qw = cx.nom * cy.nom * cz.nom + sx.nom * sy.nom * sz.nom;
    return {static_cast<int>(IntMath::Divide(qx, scale)), static_cast<int>(IntMath::Divide(qy, scale)),
            static_cast<int>(IntMath::Divide(qz, scale)), static_cast<int>(IntMath::Divide(qw, scale))};
}

VQuaternion VQuaternion::operator*(const VFactor& s) const {
    auto m = [&](int c) { return static_cast<int>(IntMath::Divide(s.nom * c, s.den)); };
    return {m(x), m(y), m(z), m(w)};
}

// Each product of two thousandths is in millionths, so d divides by 1000 once. The order of a and
// b matters.
VQuaternion VQuaternion::Multiply(const VQuaternion& a, const VQuaternion& b) {
    auto d = [](int64_t v) { return static_cast<int>(IntMath::Divide(v, Precision)); };
    int64_t ax = a.x, ay = a.y, az = a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
    return {d(aw * bx + ax * bw + ay * bz - az * by), d(aw * by + ay * bw + az * bx - ax * bz),
            d(aw * bz + az * bw + ax * by - ay * bx), d(aw * bw - ax * bx - ay * by - az * bz)};
}

int VQuaternion::GetHashCode() const {
    // 32-bit arithmetic that wraps, as the hash always did.
    auto h = [](int v) { return static_cast<uint32_t>(v); };
    uint32_t r = ((((h(w) * 397u) ^ h(x)) * 397u) ^ h(y)) * 397u ^ h(z);
    return static_cast<int>(r);
}

engine::Quaternion VQuaternion::ToQuaternion() const {
    return {static_cast<float>(x * PrecisionFactor), static_cast<float>(y * PrecisionFactor),
            static_cast<float>(z * PrecisionFactor), static_cast<float>(w * PrecisionFactor)};
}

std::string VQuaternion::ToString() const { return engine::Format("({0}, {1}, {2}, {3})", x, y, z, w); }
