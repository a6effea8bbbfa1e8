/*
 * Pins down the conventions of the math types with small cases worked out by hand: rotation order
 * and handedness, transform order, clamping, and which edges belong to a rectangle. Results of
 * trigonometry are compared within a tolerance, mostly through ExpectNear, while simple arithmetic
 * is compared with ==.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerRoundTripsAndAppliesZThenXThenY) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 350, 5}, {90, 0, 0}, {270, 120, 0}, {0, 180, 0}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // Rotations are compared, not angles, since different angle triples can describe the same
        // rotation, as happens at an x of 90 or 270.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_TRUE(back == q) << e.x << "," << e.y << "," << e.z;
    }
    // z first, then x, then y: (1,0,0) -> z 90 -> (0,1,0) -> x 90 -> (0,0,1) -> y 90 -> (1,0,0)
    ExpectNear(Quaternion::Euler(90, 90, 90) * Vector3::right(), Vector3::right());
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(30, 45, 60).eulerAngles(), {30, 45, 60});
    // Angles come back as positive degrees, so -10 reads as 350.
    ExpectNear(Quaternion::Euler(-10, 0, 0).eulerAngles(), {350, 0, 0});
}

TEST(Math, QuaternionComposesRightToLeftAndInverts) {
    Quaternion a = Quaternion::AngleAxis(90, Vector3::up());
    Quaternion b = Quaternion::AngleAxis(90, Vector3::right());
    ExpectNear((a * b) * Vector3::forward(), a * (b * Vector3::forward()));
    ExpectNear(Quaternion::Inverse(a) * (a * Vector3(1, 2, 3)), {1, 2, 3});
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), a), 90, 1e-3);
    ExpectNear(Quaternion::LookRotation({1, 0, 1}) * Vector3::forward(), Vector3(1, 0, 1).normalized());
    // Opposite directions have a zero cross product and so no single axis to turn about; a valid
    // half turn must still come out.
    ExpectNear(Quaternion::FromToRotation({0, 0, 1}, {0, 0, -1}) * Vector3::forward(), Vector3::back());
    EXPECT_TRUE(Quaternion::Slerp(Quaternion::identity(), a, 0.5f) == Quaternion::AngleAxis(45, Vector3::up()));
}

TEST(Math, MatrixTrsInverseAndPoints) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Scale, then rotate, then move: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (3, 2, 3).
    // MultiplyVector below leaves out the move and stops at (2, 0, 0).
    ExpectNear(m.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3});
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({4, 5, 6})), {4, 5, 6});
    ExpectNear(m.MultiplyVector({0, 0, 1}), {2, 0, 0});
    Matrix4x4 singular = Matrix4x4::zero();
    EXPECT_EQ(singular.inverse()(0, 0), 0.0f);
}

TEST(Math, VectorsRectsAndBounds) {
    EXPECT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    // A zero vector has no direction; it stays zero and is not divided by its length.
    EXPECT_TRUE(Vector3::zero().normalized() == Vector3::zero());
    // The factor 2 is clamped to 1, so the result stops at the end point.
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f) == Vector3(10, 0, 0));
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3) == Vector3(3, 0, 0));
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, 1e-3);
    EXPECT_TRUE(Vector3::Cross(Vector3::right(), Vector3::up()) == Vector3::forward());

    Rect r(0, 0, 10, 5);
    // The lower edges belong to the rectangle and the upper ones do not, so x 0 is inside and x 10
    // outside. Rectangles that only share an edge do not overlap.
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({10, 2}));
    EXPECT_TRUE(r.Overlaps({9, 4, 5, 5}));
    EXPECT_FALSE(r.Overlaps({10, 0, 5, 5}));

    // The arguments are centre and full size, so the box runs from -1 to 1 on each axis. Taking in
    // (3, 0, 0) moves only the upper x.
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3(3, 0, 0));
    ExpectNear(b.max(), {3, 1, 1});
    float d = -1;
    EXPECT_TRUE(b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), &d));
    // The ray starts at x -5 and enters the box at x -1, a distance of 4.
    EXPECT_NEAR(d, 4, 1e-5);
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 5, 0}, {1, 0, 0})));
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
}
