// The polygon collider shaped from a sprite's opaque pixels: the outline of the largest
// region, simplified to its corners, in the sprite's units around its pivot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/assets/Texture.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/SpriteOutline.h"
#include "engine/render/Renderer.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

// A picture from rows of text, top row first: '#' opaque, '.' clear; each character a
// 10 x 10 block of pixels.
std::shared_ptr<Sprite> Picture(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    const int cols = static_cast<int>(rows[0].size()), lines = static_cast<int>(rows.size());
    auto tex = std::make_shared<Texture2D>(cols * 10, lines * 10, "picture");
    // Texture rows count from the bottom, so r = 0 reads the last text row and the picture stands
    // upright.
    for (int r = 0; r < lines; ++r)
        for (int c = 0; c < cols; ++c)
            if (rows[static_cast<size_t>(lines - 1 - r)][static_cast<size_t>(c)] == '#')
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 10; ++x) tex->SetPixel(c * 10 + x, r * 10 + y, Color(1, 0, 0, 1));
    // At 10 pixels per unit a block is one unit square. The middle pivot puts a 4 x 4 picture at
    // -2..2 on both axes.
    return Sprite::Create(tex, Rect{0, 0, cols * 10.0f, lines * 10.0f}, Vector2{0.5f, 0.5f}, 10);
}

// Signed area by the shoelace sum, positive for counter-clockwise points. Starting j at the last
// point includes the closing edge: (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1. For an empty
// list the loop never runs and the result is 0.
float Area(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a / 2;
}

class OutlineTest : public engine::testing::RuntimeTest {};

TEST_F(OutlineTest, TheLargestOpaqueRegionIsTracedToItsCornersAroundThePivot) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        size_t corners;
        float area;  // in units (a block is one unit square)
    };
    const std::vector<Case> cases = {
        {"a square", {"....", ".##.", ".##.", "...."}, 4, 4},
        {"an L (concave)", {"#..", "#..", "###"}, 6, 5},
        {"two blobs: the larger", {"##..#", "##...", "....."}, 4, 4},
        {"corner-touching blocks stay apart", {"##..", "##..", "..#.", "...."}, 4, 4},
        {"a hole is left out", {"###", "#.#", "###"}, 4, 9},
    };
    for (const Case& c : cases) {
        const std::vector<Vector2> outline = TraceOpaqueOutline(*Picture(c.rows));
        EXPECT_EQ(outline.size(), c.corners) << c.what;
        // The sign matters as much as the size: the square walked clockwise would give -4 and
        // fail.
        EXPECT_NEAR(Area(outline), c.area, 0.01f) << c.what << " (counter-clockwise)";
    }
    // Centred on the pivot: the square of a 4 x 4 picture spans -1..1.
    const auto square = TraceOpaqueOutline(*Picture({"....", ".##.", ".##.", "...."}));
    for (Vector2 p : square) {
        EXPECT_FLOAT_EQ(std::abs(p.x), 1.0f);
        EXPECT_FLOAT_EQ(std::abs(p.y), 1.0f);
    }
    // A staircase within the tolerance becomes one straight edge.
    auto stairs = std::make_shared<Texture2D>(40, 40, "stairs");
    // Filling x <= y makes a triangle whose slanted side climbs in one-pixel steps. Unsimplified,
    // those steps would leave far more than three corners.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x <= y; ++x) stairs->SetPixel(x, y, Color(1, 1, 1, 1));
    EXPECT_EQ(TraceOpaqueOutline(*Sprite::Create(stairs, Rect{0, 0, 40, 40}, Vector2{0, 0}, 1)).size(), 3u);
}

TEST_F(OutlineTest, TheColliderTakesTheShapeOfItsSpriteOrKeepsItsOwn) {
    auto* go = SceneObject::Create("piece");
    auto* renderer = go->AddComponent<SpriteRenderer>();
    auto* collider = go->AddComponent<PolygonCollider2D>();
    // Kept to show below that a failed call leaves the collider's points as they were.
    const std::vector<Vector2> box = collider->points();
    EXPECT_FALSE(collider->ShapeFromSprite()) << "no sprite";

    auto clear = std::make_shared<Texture2D>(8, 8, "clear");
    renderer->SetSprite(Sprite::Create(clear, Rect{0, 0, 8, 8}, Vector2{0.5f, 0.5f}));
    EXPECT_FALSE(collider->ShapeFromSprite()) << "no opaque pixel";
    auto hidden = Picture({"##", "##"});
    // Every pixel of this picture is opaque, so only the readable flag can make the call fail.
    hidden->GetTexture()->SetReadable(false);
    renderer->SetSprite(hidden);
    EXPECT_FALSE(collider->ShapeFromSprite()) << "unreadable";
    EXPECT_EQ(collider->points(), box);

    renderer->SetSprite(Picture({"#..", "#..", "###"}));
    ASSERT_TRUE(collider->ShapeFromSprite());
    EXPECT_EQ(collider->points().size(), 6u);
    // The 3 x 3 picture spans -1.5..1.5, so (-1, -1) is the middle of the lower left block and (1,
    // 1) the middle of the clear upper right one.
    EXPECT_TRUE(collider->OverlapPoint({-1, -1})) << "inside the L";
    EXPECT_FALSE(collider->OverlapPoint({1, 1})) << "in the L's notch";
}

}  // namespace
