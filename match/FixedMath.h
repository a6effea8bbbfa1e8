#pragma once
// A small deterministic integer math kit: sine, cosine, arc cosine and arc tangent tables in
// ten-thousandths, integer helpers, a fraction type and a quaternion in thousandths.
#include <array>
#include <cstdint>
#include <string>

#include "engine/Math.h"

struct VFactor {
    int64_t nom = 0;
    int64_t den = 1;
};

class SinCosLookupTable {
public:
    static constexpr int BITS = 12;
    static constexpr int COUNT = 4096;
    static constexpr int MASK = 4095;
    static constexpr int FACTOR = 10000;
    static constexpr int64_t NOM_MUL = static_cast<int64_t>(FACTOR) * COUNT;
    static const std::array<int, COUNT>& sin_table();
    static const std::array<int, COUNT>& cos_table();
    // Table index of the angle nom/den radians.
    static int getIndex(int64_t nom, int64_t den);
};

class AcosLookupTable {
public:
    static constexpr int COUNT = 1024;
    static constexpr int HALF_COUNT = 512;
    static const std::array<int, COUNT + 1>& table();
};

class Atan2LookupTable {
public:
    static constexpr int BITS = 7;
    static constexpr int BITS2 = 14;
    static constexpr int MASK = 16383;
    static constexpr int COUNT = 16384;
    static constexpr int DIM = 128;
    static const std::array<int, COUNT>& table();
};

class IntMath {
public:
    static void sincos(VFactor& s, VFactor& c, VFactor angle);
    // Floor of the square root; 0 for n <= 0.
    static int64_t Sqrt(int64_t n);
    // a / b rounded to nearest, halves away from zero; 0 when b is 0.
    static int64_t Divide(int64_t a, int64_t b);
};

struct VInt3 {
    int x = 0, y = 0, z = 0;
    bool operator==(const VInt3&) const = default;
};

struct VQuaternion {
    static constexpr int Precision = 1000;
    static constexpr double FloatPrecision = 1000.0;
    static constexpr double PrecisionFactor = 0.001;
    static const VQuaternion identity;

    int x = 0, y = 0, z = 0, w = 0;

    VQuaternion() = default;
    VQuaternion(int x_, int y_, int z_, int w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Euler angles in thousandths of a degree.
    VQuaternion(int pitch, int yaw, int roll) : VQuaternion(FromEuler(pitch, yaw, roll)) {}
    static VQuaternion FromEuler(int pitch, int yaw, int roll);
    static VQuaternion Euler(VInt3 eulerAngles) { return FromEuler(eulerAngles.x, eulerAngles.y, eulerAngles.z); }

    VInt3 xyz() const { return {x, y, z}; }
    VQuaternion operator+(const VQuaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    VQuaternion operator-(const VQuaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    VQuaternion operator*(const VFactor& s) const;
    friend VQuaternion operator*(const VFactor& s, const VQuaternion& q) { return q * s; }
    VQuaternion operator*(const VQuaternion& o) const { return Multiply(*this, o); }
    static VQuaternion Multiply(const VQuaternion& a, const VQuaternion& b);
    bool operator==(const VQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const VQuaternion& o) const { return !(*this == o); }
    bool Equals(const VQuaternion& o) const { return *this == o; }
    int GetHashCode() const;
    engine::Quaternion ToQuaternion() const;
    std::string ToString() const;
};
