/*
 * Supplies the arithmetic for positions, rotations, colours, transforms and simple hit tests as
 * plain values, with no shared state. Vectors carry the rest: quaternions turn them with cross
 * products, matrices are built from a translation, a rotation and a scale, and rays are tested
 * against boxes axis by axis. Many operations answer degenerate input with a neutral value such as
 * the zero vector, the identity rotation or the zero matrix, and other methods test for that
 * value. The rotation formulas expect unit quaternions.
 */
#pragma once
// Value types of the engine: vectors, quaternions, colours, 4x4 matrices, rectangles,
// rays and axis-aligned bounds. Left-handed, y up; angles are degrees unless named Rad.
// Rotations compose as in the engine: (a * b) rotates by b first, then by a; Euler angles
// apply z, then x, then y.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// The length at or below which a vector is not normalised. Tests on squared lengths use smaller
// limits of their own.
inline constexpr float kEpsilon = 1e-5f;

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked; zero gives infinities or NaN, so normalized() and MoveTowards
    // test the length first.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    friend constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }
    // Approximate equality, as the engine compares vectors.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // (3, 4) has length 5 and gives (0.6, 0.8). A vector too short to have a reliable direction
    // gives exactly zero, so the result is either about unit length or zero.
    Vector2 normalized() const {
        float m = magnitude();
        return m > kEpsilon ? *this / m : zero();
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Clamping t keeps the result between a and b; LerpUnclamped runs past the ends, so going from
    // 0 to 10 with t = 1.5 gives 15.
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
    }
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector2 Min(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
    // From (0, 0) to (3, 4) the distance is 5, so a step of 2 gives (1.2, 1.6) and a step of 5 or
    // more lands exactly on the target. The zero test matters for a negative step, which would
    // otherwise divide by zero at the target.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
        Vector2 d = target - current;
        float m = d.magnitude();
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    // Compares squares, so the root is taken only for vectors that are too long: (6, 8) with a
    // limit of 5 has 100 > 25 and becomes (3, 4).
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        float sq = v.sqrMagnitude();
        return sq > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    // Unsigned angle in degrees.
    static float Angle(Vector2 from, Vector2 to) {
        // One root of the product gives both lengths multiplied together.
        float d = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        // A vector of almost no length has no direction, so the angle counts as 0 and the division
        // below is avoided.
        if (d < 1e-15f) return 0;
        // Rounding can push the cosine just past 1 for parallel vectors, where acos would return
        // NaN.
        return std::acos(std::clamp(Dot(from, to) / d, -1.0f, 1.0f)) * kRad2Deg;
    }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vector2 can be passed where a Vector3 is expected and gets z = 0. The way
    // back drops z and therefore has to be written out.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    constexpr explicit operator Vector2() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // There is no range check: an index other than 0 and 1 means z.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    friend constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
    // The limit applies to the squared distance, so vectors less than 1e-5 apart are equal. Such
    // closeness doesn't chain: a == b and b == c don't guarantee a == c, which makes it unfit for
    // hashing or strict ordering.
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        return m > kEpsilon ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Operand order matters, as swapping the two negates the result: right x up is forward, up x
    // right is back. Parallel vectors give zero, which LookRotation and FromToRotation test for.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        float sq = v.sqrMagnitude();
        return sq > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) is 6 / 4 = 1.5 times it, so (3, 0, 0). A near-zero onNormal gives zero.
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float sq = onNormal.sqrMagnitude();
        if (sq < 1e-15f) return zero();
        return onNormal * (Dot(v, onNormal) / sq);
    }
    // Takes away the part along the normal, so a near-zero normal leaves v unchanged.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    // Unlike Project, this needs a unit normal. (1, -1, 0) against (0, 1, 0) has a dot product of
    // -1 and comes out as (1, 1, 0).
    static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - 2.0f * Dot(dir, normal) * normal; }
    // Unsigned angle in degrees.
    static float Angle(Vector3 from, Vector3 to) {
        float d = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (d < 1e-15f) return 0;
        return std::acos(std::clamp(Dot(from, to) / d, -1.0f, 1.0f)) * kRad2Deg;
    }
    // The axis only decides the sign: right to up is +90 around forward and -90 around back. When
    // the cross product is perpendicular to the axis or zero, the angle stays positive.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        float a = Angle(from, to);
        return Dot(axis, Cross(from, to)) < 0 ? -a : a;
    }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The default w of 0 makes a direction that translation doesn't move; a point needs w = 1, as
    // MultiplyPoint passes.
    constexpr Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr explicit operator Vector3() const { return {x, y, z}; }

    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    bool operator==(Vector4 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
};

struct Quaternion {
    // The default is the identity rotation, not all zeros as with the vectors.
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Not commutative. Unit operands give a unit product only up to rounding, so a long chain of
    // products drifts unless it is normalised now and then.
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    Quaternion& operator*=(Quaternion b) { return *this = *this * b; }
    constexpr Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q{x, y, z};
        // The doubled cross product serves both terms of the formula, which holds for unit
        // quaternions. For 90 degrees around z, (1, 0, 0) gives t = (0, 1.414, 0); the terms then
        // add (0, 1, 0) and (-1, 0, 0), leaving (0, 1, 0).
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    // Same rotation (q and -q are equal).
    bool operator==(Quaternion o) const { return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f; }

    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quaternion Normalize(Quaternion q) {
        float m = std::sqrt(Dot(q, q));
        // Four near-zero components describe no rotation, so the result is the one that turns
        // nothing.
        if (m < kEpsilon) return identity();
        return {q.x / m, q.y / m, q.z / m, q.w / m};
    }
    Quaternion normalized() const { return Normalize(*this); }
    // Negates the vector part and divides by the squared length, so it also inverts quaternions
    // that are not unit length.
    static constexpr Quaternion Inverse(Quaternion q) {
        float n = Dot(q, q);
        if (n == 0.0f) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        // An exact comparison is enough here, because normalized() returns exactly zero for an
        // axis that is too short.
        if (a.sqrMagnitude() == 0.0f) return identity();
        // Quaternions store half the angle: 90 degrees around up becomes (0, 0.7071, 0, 0.7071).
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation by z degrees around z, then x around x, then y around y.
    static Quaternion Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

    // Euler angles in [0, 360) degrees that give this rotation back through Euler().
    Vector3 eulerAngles() const {
        // The matrix formulas below hold only for unit length.
        Quaternion q = Normalize(*this);
        // Rotation matrix entries for R = Ry * Rx * Rz.
        float m12 = 2.0f * (q.y * q.z - q.w * q.x);  // row 1, col 2
        // In this rotation order the entry equals minus the sine of x. The clamp keeps rounding
        // from pushing asin into NaN.
        float sx = std::clamp(-m12, -1.0f, 1.0f);
        float ex, ey, ez;
        ex = std::asin(sx);
        // Beyond about 89.74 degrees of x the cosine of x is nearly zero, all four atan2 arguments
        // shrink with it, and y and z can't be told apart.
        if (std::fabs(sx) < 0.99999f) {
            float m02 = 2.0f * (q.x * q.z + q.w * q.y);
            float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
            float m10 = 2.0f * (q.x * q.y + q.w * q.z);
            float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
            ey = std::atan2(m02, m22);
            ez = std::atan2(m10, m11);
        } else {
            // Gimbal lock: put all of the remaining turn into y.
            float m20 = 2.0f * (q.x * q.z - q.w * q.y);
            float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
            // With z taken as 0, these entries are the sine and cosine of y. Euler(90, 30, 10)
            // thus comes back as about (90, 20, 0): other numbers, same rotation.
            ey = std::atan2(-m20, m00);
            ez = 0;
        }
        // fmod keeps the sign, so -90 becomes 270. Values within 1e-4 of a full turn become 0, so
        // rounding noise just under zero doesn't show up as 359.9999.
        auto wrap = [](float rad) {
            float d = std::fmod(rad * kRad2Deg, 360.0f);
            if (d < 0) d += 360.0f;
            if (d >= 360.0f - 1e-4f) d = 0;
            return d;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }

    // Rotation that turns `from` onto `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to) {
        Vector3 f = from.normalized(), t = to.normalized();
        float d = Vector3::Dot(f, t);
        if (d > 1.0f - 1e-6f) return identity();
        // Opposite vectors have no cross product to turn around, so a perpendicular axis is
        // picked: right x f, or up x f when f lies along right.
        if (d < -1.0f + 1e-6f) {
            Vector3 axis = Vector3::Cross(Vector3::right(), f);
            if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
            return AngleAxis(180.0f, axis);
        }
        Vector3 c = Vector3::Cross(f, t);
        // The cross product has length sin(a) and the last part is 1 + cos(a), which stand in the
        // ratio of the half-angle sine and cosine, so normalising is enough and no trigonometry is
        // needed. At 90 degrees both are 1 and become 0.7071. A zero input vector ends up as the
        // identity.
        return Normalize({c.x, c.y, c.z, 1.0f + d});
    }
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
        Vector3 f = forward.normalized();
        if (f.sqrMagnitude() == 0.0f) return identity();
        Vector3 r = Vector3::Cross(up, f).normalized();
        // A zero right vector means up is parallel to forward or has no length, so any roll will
        // do and the shortest turn is used.
        if (r.sqrMagnitude() == 0.0f) return FromToRotation(Vector3::forward(), f);
        // Already unit length, since f and r are perpendicular unit vectors.
        Vector3 u = Vector3::Cross(f, r);
        // Matrix with columns r, u, f to quaternion.
        float m00 = r.x, m01 = u.x, m02 = f.x;
        float m10 = r.y, m11 = u.y, m12 = f.y;
        float m20 = r.z, m21 = u.z, m22 = f.z;
        float tr = m00 + m11 + m22;
        Quaternion q;
        // Each branch first finds the component it can get as the largest and divides by four
        // times it, which keeps the divisor away from zero. No turn has trace 3, s = 4 and w = 1;
        // a half turn around y has trace -1, takes the m11 branch with s = 4 and gets y = 1.
        if (tr > 0) {
            float s = std::sqrt(tr + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return Normalize(q);
    }
    // The absolute value treats q and -q as one rotation, so the result lies in 0 to 180. acos
    // gives half the turn, hence the doubling. Turns under about 0.16 degrees are reported as
    // exactly 0.
    static float Angle(Quaternion a, Quaternion b) {
        float d = std::min(std::fabs(Dot(Normalize(a), Normalize(b))), 1.0f);
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        return SlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
    }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
        float d = Dot(a, b);
        // b and -b are the same rotation; flipping the sign selects the shorter way round.
        if (d < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        // For almost equal rotations sin(th) nears zero and the weights below would lose
        // precision, while a straight blend is practically the same.
        if (d > 0.9995f) return Lerp(a, b, t);
        float th = std::acos(std::clamp(d, -1.0f, 1.0f));
        float s = std::sin(th);
        // Halfway between rotations 90 degrees apart, d is 0.7071, th is 45 degrees and both
        // weights are 0.5412.
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
    }
    // Blends the components and restores unit length. It follows the same arc as Slerp without
    // trigonometry, but not at constant speed.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
        return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    }
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
        float a = Angle(from, to);
        // Guards the division below and lands exactly on the target once the rest is too small to
        // measure.
        if (a == 0.0f) return to;
        // With 90 degrees to go and 30 allowed, t is 1/3; the cap at 1 prevents overshooting.
        return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
    }
};

struct Color {
    // Opaque by default. Channels normally run from 0 to 1, but the arithmetic doesn't clamp, so
    // sums can exceed 1.
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Not pure yellow: the channels equal 255, 235 and 4 out of 255.
    static constexpr Color yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // Alpha takes part in the arithmetic like the other channels, so adding two opaque colours
    // gives alpha 2.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    bool operator==(Color o) const {
        Color d = *this - o;
        return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
    }
    static Color Lerp(Color x, Color y, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return x + (y - x) * t;
    }
    // From 8-bit channels (Color32).
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        // Dividing by 255 rather than 256 makes the full byte exactly 1; 51 gives 0.2.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

// Column-major 4x4 matrix, m[row][col] through operator().
struct Matrix4x4 {
    // Starts as the identity, so Translate, Scale and Ortho set only the entries that differ.
    // Translation sits in elements 12 to 14.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // columns

    static constexpr Matrix4x4 identity() { return {}; }
    static constexpr Matrix4x4 zero() {
        Matrix4x4 r;
        // Needed because a new matrix is the identity, not zero.
        for (float& v : r.m) v = 0;
        return r;
    }

    // Row 0, column 3 is element 12. Neither index is checked.
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }

    constexpr Matrix4x4 operator*(const Matrix4x4& b) const {
        // Collected in a separate matrix, so the operands stay intact while their entries are
        // still being read.
        Matrix4x4 r = zero();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += (*this)(i, k) * b(k, j);
                r(i, j) = s;
            }
        return r;
    }
    constexpr Vector4 operator*(Vector4 v) const {
        return {(*this)(0, 0) * v.x + (*this)(0, 1) * v.y + (*this)(0, 2) * v.z + (*this)(0, 3) * v.w,
                (*this)(1, 0) * v.x + (*this)(1, 1) * v.y + (*this)(1, 2) * v.z + (*this)(1, 3) * v.w,
                (*this)(2, 0) * v.x + (*this)(2, 1) * v.y + (*this)(2, 2) * v.z + (*this)(2, 3) * v.w,
                (*this)(3, 0) * v.x + (*this)(3, 1) * v.y + (*this)(3, 2) * v.z + (*this)(3, 3) * v.w};
    }
    // Takes w as 1 and ignores the bottom row, which is right for matrices such as those from TRS.
    // A projection needs MultiplyPoint.
    constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {(*this)(0, 0) * p.x + (*this)(0, 1) * p.y + (*this)(0, 2) * p.z + (*this)(0, 3),
                (*this)(1, 0) * p.x + (*this)(1, 1) * p.y + (*this)(1, 2) * p.z + (*this)(1, 3),
                (*this)(2, 0) * p.x + (*this)(2, 1) * p.y + (*this)(2, 2) * p.z + (*this)(2, 3)};
    }
    // Full projective transform (divides by w).
    Vector3 MultiplyPoint(Vector3 p) const {
        Vector4 r = *this * Vector4(p, 1.0f);
        // A w of 0 has no finite image; using 1 instead keeps the division finite.
        float w = r.w == 0.0f ? 1.0f : r.w;
        return {r.x / w, r.y / w, r.z / w};
    }
    // Leaves out the translation column, so directions are rotated and scaled but not moved.
    constexpr Vector3 MultiplyVector(Vector3 v) const {
        return {(*this)(0, 0) * v.x + (*this)(0, 1) * v.y + (*this)(0, 2) * v.z,
                (*this)(1, 0) * v.x + (*this)(1, 1) * v.y + (*this)(1, 2) * v.z,
                (*this)(2, 0) * v.x + (*this)(2, 1) * v.y + (*this)(2, 2) * v.z};
    }

    static Matrix4x4 Translate(Vector3 t) {
        Matrix4x4 r;
        r(0, 3) = t.x;
        r(1, 3) = t.y;
        r(2, 3) = t.z;
        return r;
    }
    static Matrix4x4 Scale(Vector3 s) {
        Matrix4x4 r;
        r(0, 0) = s.x;
        r(1, 1) = s.y;
        r(2, 2) = s.z;
        return r;
    }
    // Expects a unit quaternion. For 90 degrees around y, yy and wy are both 0.5, giving 0 at (0,
    // 0), 1 at (0, 2) and -1 at (2, 0), so forward turns to right.
    static Matrix4x4 Rotate(Quaternion q) {
        Matrix4x4 r;
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        r(0, 0) = 1 - 2 * (yy + zz);
        r(0, 1) = 2 * (xy - wz);
        r(0, 2) = 2 * (xz + wy);
        r(1, 0) = 2 * (xy + wz);
        r(1, 1) = 1 - 2 * (xx + zz);
        r(1, 2) = 2 * (yz - wx);
        r(2, 0) = 2 * (xz - wy);
        r(2, 1) = 2 * (yz + wx);
        r(2, 2) = 1 - 2 * (xx + yy);
        return r;
    }
    // The rightmost factor acts first. With scale 2, a 90 degree turn around z and a move by (5,
    // 0, 0), the point (1, 0, 0) goes to (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) { return Translate(t) * Rotate(q) * Scale(s); }

    // Perspective projection (fov in degrees, vertical), clip space z in [-1, 1].
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar) {
        Matrix4x4 r = zero();
        // The cotangent of half the angle: 90 degrees gives 1, and a narrower view gives more,
        // which enlarges the picture.
        float f = 1.0f / std::tan(fovDeg * kDeg2Rad * 0.5f);
        r(0, 0) = f / aspect;
        r(1, 1) = f;
        // The two depth entries send the near plane to -1 and the far plane to 1 after the
        // division by w. With planes 1 and 3 they are -2 and -3: z = -1 gives -1 / 1 and z = -3
        // gives 3 / 3.
        r(2, 2) = -(zFar + zNear) / (zFar - zNear);
        r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
        // Makes w equal to -z, so the visible side is negative z in view space.
        r(3, 2) = -1.0f;
        return r;
    }
    // Maps each range onto -1 to 1 and leaves w at 1, so size doesn't change with depth. For left
    // 0 and right 10 the factor is 0.2 and the offset -1, putting 10 at 1. Opposite edges must
    // differ, or the divisions have a zero divisor.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r;
        r(0, 0) = 2.0f / (right - left);
        r(1, 1) = 2.0f / (top - bottom);
        r(2, 2) = -2.0f / (zFar - zNear);
        r(0, 3) = -(right + left) / (right - left);
        r(1, 3) = -(top + bottom) / (top - bottom);
        r(2, 3) = -(zFar + zNear) / (zFar - zNear);
        return r;
    }

    // For a pure rotation this is also the inverse, at far less cost.
    Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r(i, j) = (*this)(j, i);
        return r;
    }
    // General inverse; the zero matrix when singular.
    Matrix4x4 inverse() const {
        // Builds the matrix of signed 3x3 minors and divides it by the determinant. The flat
        // indices work for column storage too, because inverting and transposing can be done in
        // either order.
        const float* a = m;
        float inv[16];
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // Reuses the four minors that belong to the first stored column instead of computing the
        // determinant separately.
        float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        // The limit concerns the determinant, which shrinks with the cube of a uniform scale:
        // 0.001 gives 1e-9 and is inverted, 1e-7 gives 1e-21 and counts as singular.
        if (std::fabs(det) < 1e-20f) return zero();
        Matrix4x4 r;
        for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
        return r;
    }
};

struct Rect {
    // Width and height may be negative; x and y are then not the minimum corner.
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    // Sorts the two edges, so a rectangle with x = 10 and width -4 runs from 6 to 10 and the tests
    // below still work on it.
    constexpr float xMin() const { return std::min(x, x + width); }
    constexpr float yMin() const { return std::min(y, y + height); }
    constexpr float xMax() const { return std::max(x, x + width); }
    constexpr float yMax() const { return std::max(y, y + height); }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // Inclusive of the minimum edges, exclusive of the maximum edges.
    constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // Strict comparisons: rectangles that merely share an edge don't overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // Exact, with no tolerance, and on the stored values: two rectangles covering the same area
    // with opposite width signs are different.
    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};  // normalised

    constexpr Ray() = default;
    // Normalising makes the distances of GetPoint and IntersectRay true lengths. A zero direction
    // stays zero, and GetPoint then returns the origin.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Bounds {
    // The default is a single point at the origin, so a box that should enclose a set of points
    // has to start from the first of them, or it will include the origin too.
    Vector3 center;
    Vector3 extents;  // half the size

    constexpr Bounds() = default;
    // Takes the full size but stores half of it: size 4 gives extents of 2.
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 mn, Vector3 mx) {
        // Extents come first because the centre is derived from them: from 0 to 4 they are 2 and
        // the centre is 2.
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        // Two opposite corners are enough, since both boxes are aligned to the axes.
        Encapsulate(b.min());
        Encapsulate(b.max());
    }
    // The amount is the total growth per axis, half on each side: size 2 expanded by 1 becomes 3.
    void Expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }
    bool Contains(Vector3 p) const {
        Vector3 a = min(), b = max();
        // Both ends are included, unlike Rect::Contains, so points on the maximum faces are
        // inside.
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        // The boxes must share a range on all three axes; touching faces count, unlike with
        // Rect::Overlaps.
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    Vector3 ClosestPoint(Vector3 p) const {
        Vector3 a = min(), b = max();
        // A point inside comes back unchanged. std::clamp needs its limits in order, so the
        // extents must not be negative.
        return {std::clamp(p.x, a.x, b.x), std::clamp(p.y, a.y, b.y), std::clamp(p.z, a.z, b.z)};
    }
    // Slab test; on a hit `distance` is the entry distance along the ray (0 when it starts inside).
    bool IntersectRay(const Ray& ray, float* distance = nullptr) const {
        // Starting at 0 leaves out what lies behind the origin; the large upper value stands for
        // no far limit.
        float tmin = 0.0f, tmax = 1e30f;
        Vector3 a = min(), b = max();
        for (int i = 0; i < 3; ++i) {
            float o = ray.origin[i], d = ray.direction[i];
            // A ray parallel to this pair of faces never crosses them, so it can hit only if it
            // starts between them. This also avoids dividing by almost zero.
            if (std::fabs(d) < 1e-12f) {
                if (o < a[i] || o > b[i]) return false;
                continue;
            }
            float t1 = (a[i] - o) / d, t2 = (b[i] - o) / d;
            // With a negative direction the maximum face is met first.
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            // The ray has left one slab before entering another. For a box from -1 to 1 and a ray
            // from (0, 0, -5) along z, the z slab gives 4 to 6 and the distance is 4.
            if (tmin > tmax) return false;
        }
        // Written on a hit only; after a miss the caller's value is unchanged.
        if (distance) *distance = tmin;
        return true;
    }
};

}  // namespace engine
