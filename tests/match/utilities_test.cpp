// Bezier paths, the fixed-point kit, the vector toolbox, scene paths, screen adaptation and walls.
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/Transform.h"
#include "engine/render/Screen.h"
#include "engine/render/Camera.h"
#include "match/BezierTool.h"
#include "match/FixedMath.h"
#include "match/SceneComponents.h"
#include "match/ScreenAdaptation.h"
#include "match/XWGame_Math.h"
#include "engine/render/ParticleSystem.h"
#include "platform/Device.h"
#include "sdk/SDKManager.h"
#include "ui/UIScreenAdaptive.h"
#include "engine/assets/Texture.h"
#include <set>

namespace matchtest {
namespace {

using engine::Vector3;

// Sample i of n sits at t = (i + 1) / n. With 10 samples from x 0 to x 10, the list runs from x 1
// to x 10: the start point is missing and the last sample is exactly the end point.
TEST(Bezier, SamplesLeaveOutTheStartAndEndAtTheLastPoint) {
    auto& b = BezierTool::Instance();
    auto line = b.GetBeizerList({{0, 0, 0}, {10, 0, 0}}, 10);
    ASSERT_EQ(line.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(line[static_cast<size_t>(i)], Vector3(static_cast<float>(i + 1), 0, 0));
    // At t 0.5 the quadratic weights are 1/4, 1/2 and 1/4, so x = 2.5 + 2.5 and y = 0.5 * 10. The
    // list overload and the three-point overload have to agree.
    EXPECT_EQ(b.Bezier({{0, 0, 0}, {5, 10, 0}, {10, 0, 0}}, 0.5f), Vector3(5, 5, 0));
    EXPECT_EQ(b.Bezier(Vector3{0, 0, 0}, Vector3{5, 10, 0}, Vector3{10, 0, 0}, 0.5f), Vector3(5, 5, 0));
    // The cubic weights at 0.5 are 1/8, 3/8, 3/8 and 1/8: y = 3/8 * 10 twice, which is 7.5.
    EXPECT_EQ(b.Bezier(Vector3{0, 0, 0}, Vector3{0, 10, 0}, Vector3{10, 10, 0}, Vector3{10, 0, 0}, 0.5f),
              Vector3(5, 7.5f, 0));
    EXPECT_TRUE(b.GetBeizerList({{0, 0, 0}, {1, 1, 1}}, 0).empty());
}

TEST(FixedMath, TablesAndIntegerHelpers) {
    // Index 1024 is a quarter turn and 2048 half a turn; the values are in ten-thousandths.
    EXPECT_EQ(SinCosLookupTable::sin_table()[1024], 10000);
    EXPECT_EQ(SinCosLookupTable::cos_table()[1024], 0);
    EXPECT_EQ(SinCosLookupTable::sin_table()[2048], 0);
    // The arc cosine table runs from cosine -1 at index 0 to cosine 1 at index 1024. Its angles
    // are ten-thousandths of a radian, so pi is 31416.
    EXPECT_EQ(AcosLookupTable::table()[0], 31416);
    EXPECT_EQ(AcosLookupTable::table()[512], 15708);
    EXPECT_EQ(AcosLookupTable::table()[1024], 0);
    // The table is flat with 128 entries to a row. Row 1, column 1 is the 45 degree diagonal: pi /
    // 4 = 0.7854.
    EXPECT_EQ(Atan2LookupTable::table()[1 * 128 + 1], 7854);
    // The root is rounded down (15 gives 3) and a negative input gives 0. The last pair needs
    // 64-bit arithmetic throughout, because even the root 2^31 does not fit a signed 32-bit
    // integer.
    const std::pair<int64_t, int64_t> roots[] = {{15, 3}, {16, 4}, {-4, 0}, {0, 0}, {1LL << 62, 1LL << 31}};
    for (auto [n, r] : roots) EXPECT_EQ(IntMath::Sqrt(n), r) << n;
    // Halves round away from zero, so 3.5 becomes 4 and -3.5 becomes -4. A zero divisor yields 0
    // instead of trapping.
    EXPECT_EQ(IntMath::Divide(7, 2), 4);
    EXPECT_EQ(IntMath::Divide(-7, 2), -4);
    EXPECT_EQ(IntMath::Divide(7, 0), 0);
    // A quarter turn about y: (0, sin 45, 0, cos 45) in thousandths.
    VQuaternion q = VQuaternion::FromEuler(0, 90000, 0);
    EXPECT_EQ(q, VQuaternion(0, 707, 0, 707));
    EXPECT_EQ(VQuaternion::identity * VQuaternion::identity, VQuaternion::identity);
    EXPECT_EQ(VQuaternion(1, 2, 3, 4).ToString(), "(1, 2, 3, 4)");
}

TEST(XWGameMath, RoundingMirrorAndFrustum) {
    EXPECT_EQ(XWGame_Math::Round(2.5), 3);
    EXPECT_EQ(XWGame_Math::Round(-2.5), -3);
    EXPECT_EQ(XWGame_Math::RoundToInt(-0.4), 0);
    EXPECT_FALSE(XWGame_Math::isMirror(engine::Matrix4x4::identity()));
    // Negating one axis flips the handedness of the basis, and that is what counts as a mirror.
    EXPECT_TRUE(XWGame_Math::isMirror(engine::Matrix4x4::Scale({-1, 1, 1})));
    // The arguments are left, right, bottom, top, near and far. Element (0, 2) is (right + left) /
    // (right - left): 0 for -1..1, and -2 / 2 = -1 for the shifted -2..0 below. Element (0, 0) is
    // 2 * near / (right - left) = 1.
    auto sym = XWGame_Math::PerspectiveOffCenter(-1, 1, -1, 1, 1, 10);
    EXPECT_FLOAT_EQ(sym(0, 2), 0);
    EXPECT_FLOAT_EQ(sym(0, 0), 1);
    EXPECT_FLOAT_EQ(sym(3, 2), -1);
    auto shifted = XWGame_Math::PerspectiveOffCenter(-2, 0, -1, 1, 1, 10);
    EXPECT_FLOAT_EQ(shifted(0, 2), -1);
    EXPECT_EQ(XWGame_Math::RotateY({1, 0, 0}, engine::kPi / 2), Vector3(0, 0, -1));
    std::vector<int> items{1, 2, 3, 4, 5};
    // The order is random, so the result is sorted before comparing. Equality then proves that no
    // item was lost or repeated.
    auto mixed = RandeList::GetRandomList(items);
    std::sort(mixed.begin(), mixed.end());
    EXPECT_EQ(mixed, items);
}

// Tests that create scene objects use this fixture for its runtime; the pure calculations use
// plain TEST.
class SceneHelpers : public engine::testing::RuntimeTest {};

TEST_F(SceneHelpers, TheOffCentreFrustumIsTheCamerasProjectionFromThenOn) {
    auto* camera = engine::SceneObject::Create("Eye")->AddComponent<engine::Camera>();
    const engine::Vector3 ahead(0, 0, 10);
    const float centred = camera->WorldToViewportPoint(ahead).x;
    EXPECT_NEAR(centred, 0.5f, 1e-4f);
    const engine::Matrix4x4 set = XWGame_Math::SetOffsetX(camera, 1);
    // i % 4 is the row and i / 4 the column, so i = 6 compares row 2, column 1.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera->projectionMatrix()(i % 4, i / 4), set(i % 4, i / 4)) << i;
    // The right edge of the view is on the axis: a point straight ahead is at the right side.
    EXPECT_NEAR(camera->WorldToViewportPoint(ahead).x, 1.0f, 1e-3f);
    // Offset 0 brings back the centred view, so the offset is set anew by a call and does not add
    // to the previous one.
    XWGame_Math::SetOffsetX(camera, 0);
    EXPECT_NEAR(camera->WorldToViewportPoint(ahead).x, centred, 1e-4f);
}

// The optional second argument is the topmost name in the path and is itself included. A root that
// is not above the object gives an empty path, as does a null object.
TEST_F(SceneHelpers, HierarchyPathFromTheTopOrARoot) {
    auto* top = engine::SceneObject::Create("Top");
    auto* middle = engine::SceneObject::Create("Middle", top->transform());
    auto* child = engine::SceneObject::Create("Child", middle->transform());
    auto* other = engine::SceneObject::Create("Other");
    EXPECT_EQ(HierarchyPath::GetPath(child), "Top/Middle/Child");
    EXPECT_EQ(HierarchyPath::GetPath(child, middle), "Middle/Child");
    EXPECT_EQ(HierarchyPath::GetPath(child, child), "Child");
    EXPECT_EQ(HierarchyPath::GetPath(child, other), "");
    EXPECT_EQ(HierarchyPath::GetPath(nullptr), "");
}

// Visibility is a matter of layers here: hiding moves an object and its descendants to another
// layer, and objects tagged "SCI" are passed over.
TEST_F(SceneHelpers, HidingAndShowingByLayerWalksTheTreeAndKeepsIndicatorsAndParticles) {
    auto* top = engine::SceneObject::Create("Top");
    auto* child = engine::SceneObject::Create("Child", top->transform());
    auto* indicator = engine::SceneObject::Create("Indicator", top->transform());
    indicator->SetTag("SCI");
    auto* sparks = engine::SceneObject::Create("Sparks", top->transform());
    sparks->AddComponent<engine::ParticleSystem>();
    XWGame_Math::SetSceneObjVisible(top, false);
    EXPECT_TRUE(XWGame_Math::IsSceneObjHidden(top));
    EXPECT_TRUE(XWGame_Math::IsSceneObjHidden(child));
    EXPECT_FALSE(XWGame_Math::IsSceneObjHidden(indicator)) << "a skill indicator keeps its layer";
    // Showing chooses the layer by kind: Actor for ordinary objects, Particles for one that
    // carries a particle system.
    XWGame_Math::SetSceneObjVisible(top, true);
    EXPECT_EQ(top->layer(), XWGame_Math::NameToLayer("Actor"));
    EXPECT_EQ(child->layer(), XWGame_Math::NameToLayer("Actor"));
    EXPECT_EQ(sparks->layer(), XWGame_Math::NameToLayer("Particles"));
    auto* other = engine::SceneObject::Create("Other");
    XWGame_Math::SetVisibleSameAs(other, top);
    EXPECT_FALSE(XWGame_Math::IsSceneObjHidden(other));
}

// The test sets no speeds, so the expected angles are the component's defaults applied for a
// single frame.
TEST_F(SceneHelpers, RotationControllerTurnsByItsSpeeds) {
    auto* o = engine::SceneObject::Create("Spinner");
    o->AddComponent<RotationController>();
    Frames(1);
    Vector3 e = o->transform()->localEulerAngles();
    EXPECT_NEAR(e.x, 0.4f, 1e-3f);
    EXPECT_NEAR(e.y, 0.6f, 1e-3f);
    EXPECT_NEAR(e.z, 0.8f, 1e-3f);
}

// The column keeps a 1080:1920 shape. At 1440 by 1920 it is 1080 / 1440 = 0.75 of the width, and
// the remaining quarter is split into 0.125 on each side.
TEST(ScreenAdaptation, LetterboxColumn) {
    EXPECT_EQ(LetterboxViewport(1080, 1920), engine::Rect(0, 0, 1, 1));
    engine::Rect wide = LetterboxViewport(1440, 1920);
    EXPECT_FLOAT_EQ(wide.width, 0.75f);
    EXPECT_FLOAT_EQ(wide.x, 0.125f);
}

// The order matters: the SDK manager must exist before Init asks the device, and the answer must
// have arrived before the component runs. A notch takes 0.05 of the height off the top and the
// bottom, leaving 0.9.
TEST_F(SceneHelpers, CameraAdaptiveInsetsBothCamerasOnANotchedDevice) {
    for (bool notch : {true, false}) {
        SCOPED_TRACE(notch);
        platform::Device().hasNotch = notch;
        SDKManager::Instance();     // the device tools the boot connects
        UIScreenAdaptive::Init();   // the boot's question to the device
        Frames(2);                  // its answer arrives
        auto* root = engine::SceneObject::Create("Cameras");
        auto* main = engine::SceneObject::Create("Main")->AddComponent<engine::Camera>();
        auto* process = engine::SceneObject::Create("Process")->AddComponent<engine::Camera>();
        auto* adaptive = root->AddComponent<CameraAdaptive>();
        adaptive->mainCamera = main;
        adaptive->processCamera = process;
        Frames(1);
        const engine::Rect expected = notch ? engine::Rect(0, 0.05f, 1, 0.9f) : engine::Rect(0, 0, 1, 1);
        EXPECT_EQ(main->rect(), expected);
        EXPECT_EQ(process->rect(), expected);
        // The second pass needs a fresh runtime, or it would still see the objects and the notch
        // answer of the first.
        engine::Runtime::Reset();
    }
}

TEST_F(MatchTest, WallsFollowTheScreenEdgesOnTheTable) {
    // Objects are looked up by name on each call, so after the scene is loaded again this finds
    // the new walls.
    auto x = [](const char* n) { return engine::SceneObject::Find(n)->transform()->position(); };
    const float narrowLeft = x("Wall_Left").x, narrowUp = x("Wall_Up").z;
    // On the table plane through the screen's left edge, 1.9 beyond it.
    auto ray = engine::Camera::main()->ScreenPointToRay({0, static_cast<float>(engine::Screen::height() / 2), 12});
    // Solves origin.y + t * direction.y = 0 for the table plane at y 0. From height 10 with a
    // direction y of -0.5, t is 20.
    float t = -ray.origin.y / ray.direction.y;
    EXPECT_NEAR(narrowLeft, ray.origin.x + ray.direction.x * t - 1.9f, 1e-3f);
    EXPECT_LT(x("Wall_Down").z, x("Wall_Up").z);
    // A narrower screen (the camera keeps its vertical view) moves the side walls together.
    engine::Screen::SetResolution(720, 1560);
    engine::SceneManager::LoadScene("Game");
    Frames(1);
    EXPECT_NEAR(x("Wall_Up").z, narrowUp, 1e-3f);
    // narrowLeft was read before the resolution changed. The left wall now has a larger x and the
    // right wall a smaller one, so both have moved inwards.
    EXPECT_GT(x("Wall_Left").x, narrowLeft);
    EXPECT_LT(x("Wall_Right").x, -narrowLeft);
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

// The picture is picked at random, so 60 fixed seeds are tried; fixed seeds keep the outcome
// repeatable.
TEST_F(SceneHelpers, StateImageCtrCanShowEveryPicture) {
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    std::set<int> shown;
    for (int seed = 0; seed < 60; ++seed) {
        engine::Random::InitState(seed);
        auto* o = engine::SceneObject::Create("Picture");
        auto* c = o->AddComponent<StateImageCtr>();
        for (int i = 0; i < 3; ++i) c->sprites.push_back(engine::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f}));
        Frames(1);
        shown.insert(c->spriteNum);
        engine::Destroy(o);
    }
    // The set drops repeats, so equality shows both that each index turned up and that none was
    // out of range.
    EXPECT_EQ(shown, (std::set<int>{0, 1, 2}));
}

}  // namespace
}  // namespace matchtest
