/*
 * Checks how a camera maps between world, viewport and screen points, how screen settings and the
 * choice of the main camera behave, and whether the built-in meshes are sound. The camera tests
 * send points one way and back, or compare them with positions worked out by hand for a 720 x 1280
 * screen. The mesh test walks every triangle of each primitive, plain and detailed, and compares
 * its winding with the normals and, for closed shapes, with the direction away from the centre.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Screen.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

class CameraTest : public engine::testing::RuntimeTest {};

// Compares each axis on its own. The tolerance is in the units of the points: pixels for x and y
// of a screen point, world units for its z.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The camera is both moved and turned, so a conversion that skipped its position or rotation could
// not pass.
Camera* MakeCamera(bool ortho) {
    auto* go = SceneObject::Create("Cam");
    go->transform()->SetPosition({1, 2, -10});
    go->transform()->SetRotation(Quaternion::Euler(10, 20, 0));
    auto* cam = go->AddComponent<Camera>();
    cam->SetOrthographic(ortho);
    return cam;
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripForBothProjections) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera* cam = MakeCamera(ortho);
        // The third number is the depth along the view direction. The points cover a corner, the
        // centre and a spot close to the camera.
        for (Vector3 screen : {Vector3{0, 0, 5}, Vector3{360, 640, 12}, Vector3{700, 100, 0.5f}}) {
            Vector3 world = cam->ScreenToWorldPoint(screen);
            ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-2f);
        }
        // The centre of the screen lies straight ahead; its ray runs along the view direction.
        Vector3 ahead = cam->transform()->position() + cam->transform()->forward() * 7;
        // The middle of a 720 x 1280 screen, with the 7 units walked forward coming back as depth.
        ExpectNear(cam->WorldToScreenPoint(ahead), {360, 640, 7});
        Ray ray = cam->ScreenPointToRay({360, 640, 0});
        ExpectNear(ray.direction, cam->transform()->forward());
        // Rays start on the near plane, not at the camera. Only for the central ray is the
        // distance between the two exactly the near clip distance.
        EXPECT_NEAR(Vector3::Distance(ray.origin, cam->transform()->position()), cam->nearClipPlane(), 1e-3f);
    }
}

TEST_F(CameraTest, PerspectiveEdgesFollowTheFieldOfViewAndTheViewportRect) {
    Camera* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
    cam->SetFieldOfView(90);
    // At distance 10 a 90 degree view is 20 high: y = 10 lands on the top edge.
    ExpectNear(cam->WorldToViewportPoint({0, 10, 10}), {0.5f, 1, 10});
    // Off-centre rays leave through the point they are cast at.
    Ray corner = cam->ScreenPointToRay({720, 1280, 0});
    // Walks the ray to where it crosses z = 10; the point found there must land on the corner it
    // was cast from.
    Vector3 at = corner.GetPoint((10 - corner.origin.z) / corner.direction.z);
    ExpectNear(cam->WorldToScreenPoint(at), {720, 1280, 10}, 0.05f);

    // The rect is in fractions of the screen: 0.5 * 720 = 360 pixels from the left and as many
    // wide. Its middle, where a point straight ahead lands, is 360 + 180 = 540.
    cam->SetRect({0.5f, 0, 0.5f, 1});  // right half of the screen
    EXPECT_EQ(cam->pixelRect(), Rect(360, 0, 360, 1280));
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {540, 640, 5});
}

TEST_F(CameraTest, ScreenSettingsAndMainCamera) {
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
    Screen::SetResolution(1080, 1920);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 1920));  // a whole-screen safe area follows the size
    Screen::SetSafeArea({0, 0, 1080, 2000});
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 1920));  // clipped to the screen
    // A width of zero is refused, and the size set before stays.
    Screen::SetResolution(0, 100);
    EXPECT_EQ(Screen::width(), 1080);

    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = SceneObject::Create("A")->AddComponent<Camera>();
    Camera* b = SceneObject::Create("B")->AddComponent<Camera>();
    b->sceneObject()->SetTag("MainCamera");
    // The greater depth does not make a the main camera, since the tag decides. It only moves a
    // behind b in the list, which runs from low depth to high.
    a->SetDepth(5);
    EXPECT_EQ(Camera::main(), b);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a}));
    b->SetEnabled(false);
    // A disabled camera does not count even with the tag, and the untagged one is no substitute.
    EXPECT_EQ(Camera::main(), nullptr);
}

// Each primitive also stays within the triangles a phone game gives a model part (a table
// holds hundreds of them), with no triangle collapsed to nothing.
TEST(MeshTest, PrimitivesAreClosedWellWoundSizedAndLight) {
    // size is the expected extent of the bounds, with 0 on the flat axis of a plane or quad. The
    // triangle limit holds for the plain mesh only.
    struct Case {
        PrimitiveType type;
        Vector3 size;
        bool closed;
        std::size_t maxTriangles;
    } cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}, true, 12},      {PrimitiveType::Sphere, {1, 1, 1}, true, 300},
        {PrimitiveType::Cylinder, {1, 2, 1}, true, 96}, {PrimitiveType::Capsule, {1, 2, 1}, true, 300},
        {PrimitiveType::Plane, {10, 0, 10}, false, 200}, {PrimitiveType::Quad, {1, 1, 0}, false, 2},
    };
    // The finer tessellation drawn where a round one stands large on the screen is as sound.
    for (const auto& [c, detailed] : [&cases] {
             std::vector<std::pair<Case, bool>> both;
             // Lists each case twice, plain and then detailed, so the six shapes give twelve
             // rounds of the same checks.
             for (const auto& c : cases) both.insert(both.end(), {{c, false}, {c, true}});
             return both;
         }()) {
        auto mesh = detailed ? Mesh::DetailedPrimitive(c.type) : Mesh::CreatePrimitive(c.type);
        SCOPED_TRACE(mesh->Name() + (detailed ? " (detailed)" : ""));
        ExpectNear(mesh->bounds().size(), c.size);
        ExpectNear(mesh->bounds().center, {0, 0, 0});
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
        ASSERT_FALSE(mesh->triangles.empty());
        ASSERT_EQ(mesh->triangles.size() % 3, 0u);
        if (!detailed) {
            EXPECT_LE(mesh->triangles.size() / 3, c.maxTriangles);
        }
        int outward = 0, faces = 0;
        for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
            int ia = mesh->triangles[i], ib = mesh->triangles[i + 1], ic = mesh->triangles[i + 2];
            // The indices are checked before they are used below; a bad one ends the test instead
            // of reading outside the arrays.
            ASSERT_TRUE(ia >= 0 && ib >= 0 && ic >= 0 && ia < mesh->vertexCount() && ib < mesh->vertexCount() &&
                        ic < mesh->vertexCount());
            Vector3 a = mesh->vertices[ia], b = mesh->vertices[ib], cc = mesh->vertices[ic];
            // The cross product points to the side the triangle faces, and its length is twice the
            // area, so a collapsed triangle gives zero.
            Vector3 n = Vector3::Cross(b - a, cc - a);
            ASSERT_GT(n.magnitude(), 1e-6f) << "triangle " << i / 3 << " has no area";
            ++faces;
            Vector3 avg = mesh->normals[ia] + mesh->normals[ib] + mesh->normals[ic];
            EXPECT_GT(Vector3::Dot(n, avg), 0) << "triangle " << i / 3 << " is wound against its normals";
            // These shapes are convex and centred on the origin, so a face looks outward when its
            // normal points the same way as its midpoint. Flat shapes pass through the origin,
            // where this product is 0, and are left out.
            if (c.closed && Vector3::Dot(n, (a + b + cc) / 3.0f) > 0) ++outward;
        }
        if (c.closed) {
            EXPECT_EQ(outward, faces);
        }
    }
    EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube), Mesh::Primitive(PrimitiveType::Cube));
    EXPECT_EQ(Mesh::CreatePrimitive(PrimitiveType::Quad)->normals[0], Vector3::back());
}

}  // namespace
