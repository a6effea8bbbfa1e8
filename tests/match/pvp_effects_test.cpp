// The duel's effects on the player's screen: the frost overlay rubbed away with a finger, the
// cracked prop icon falling apart, and the disguise dressing pairs as the first pair.
#include <cmath>
#include <set>

#include "MatchFixture.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "match/Split.h"
#include "match/Wipe.h"
#include "tables/CSVTables.h"

namespace matchtest {
namespace {

using engine::Vector2;

std::shared_ptr<engine::Texture2D> Solid(int w, int h) {
    auto tex = std::make_shared<engine::Texture2D>(w, h, "solid");
    tex->SetPixels(std::vector<engine::Color>(static_cast<size_t>(w) * h, engine::Color(0.8f, 0.9f, 1, 1)));
    return tex;
}

// A frost overlay of 200 x 200 pixels in the middle of a 400 x 400 overlay canvas, so
// screen points are canvas points.
class FrostTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        engine::Screen::SetResolution(400, 400);
        auto* root = engine::SceneObject::Create("Canvas");
        auto* canvas = root->AddComponent<engine::Canvas>();
        canvas->UpdateRootLayout();
        auto* go = engine::SceneObject::Create("frostFlakes", root->transform());
        engine::EnsureRectTransform(go)->SetSizeDelta({200, 200});
        go->AddComponent<engine::RawImage>()->SetTexture(Solid(200, 200));
        wipe = go->AddComponent<Wipe>();
        wipe->brushSize = 10;
        Frames(1);
    }
    void Down(Vector2 p) {
        engine::PointerEventData e;
        e.position = p;
        wipe->OnPointerDown(e);
    }
    void Drag(Vector2 p) {
        engine::PointerEventData e;
        e.position = p;
        wipe->OnDrag(e);
    }
    void Up() {
        engine::PointerEventData e;
        wipe->OnPointerUp(e);
    }
    // The overlay's pixel under a screen point.
    float Alpha(Vector2 screen) const {
        return wipe->MyTex->GetPixel(static_cast<int>(screen.x) - 100, static_cast<int>(screen.y) - 100).a;
    }
    Wipe* wipe = nullptr;
    const Vector2 centre{200, 200};
};

TEST_F(FrostTest, TheOverlayShowsAnErasableCopyAndAStrokeStampsAlongItsCurve) {
    auto* image = wipe->GetComponent<engine::RawImage>();
    ASSERT_TRUE(wipe->MyTex);
    EXPECT_EQ(image->texture(), wipe->MyTex) << "the raw image shows the erasable copy";
    EXPECT_NE(wipe->MyTex, wipe->tex);
    EXPECT_EQ(wipe->maxColorA, 200.0f * 200.0f);

    // A press stamps once; a move under 1 pixel only arms the stroke, and a pixel is
    // counted once however often it is rubbed.
    Down(centre);
    const float one = wipe->colorA;
    EXPECT_GT(one, 250);
    EXPECT_LT(one, 330) << "a disc of radius 10";
    EXPECT_EQ(Alpha(centre), 0);
    EXPECT_EQ(Alpha(centre + Vector2{15, 0}), 1);
    Drag(centre + Vector2{0.5f, 0});
    Drag(centre + Vector2{0.9f, 0});
    Down(centre);
    EXPECT_EQ(wipe->colorA, one);

    // A long move is split into stamps (60 px / 12 = 4) that leave no gap along the line.
    wipe->brushSize = 20;
    Drag(centre + Vector2{60, 0});
    for (int x = 0; x <= 60; x += 4) EXPECT_EQ(Alpha(centre + Vector2{static_cast<float>(x), 0}), 0) << x;
    EXPECT_EQ(Alpha(centre + Vector2{30, 26}), 1) << "nothing beyond the brush";
    EXPECT_EQ(wipe->lastPos.x, 260);

    // The interpolation: from the previous point to the new one, bent towards the one before.
    const auto pts = Wipe::Beizier({0, 0}, {10, 0}, {20, 10}, 4);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts.front(), (Vector2{10, 0}));
    EXPECT_EQ(pts.back(), (Vector2{20, 10}));
    EXPECT_FLOAT_EQ(pts[2].x, 0.25f * 10 + 0.5f * 0 + 0.25f * 20);
    EXPECT_EQ(Wipe::Beizier({0, 0}, {1, 1}, {2, 2}, 1).size(), 2u);

    // Stamps outside the overlay erase nothing.
    const float before = wipe->colorA;
    Down({20, 20});
    EXPECT_EQ(wipe->colorA, before);
}

TEST_F(FrostTest, TheTableIsLockedOnlyWhileAnErasingFingerIsDownAndAHeldObjectIsDropped) {
    Table(1);
    auto* held = game->activeObjectsList[0]->GetComponent<DragObject>();
    held->isselect = true;
    game->targetDragObject = held;

    Down({20, 20});
    EXPECT_TRUE(game->isCanTouch) << "a stamp outside the overlay locks nothing";
    Down(centre);
    EXPECT_FALSE(game->isCanTouch);
    EXPECT_FALSE(held->isselect) << "the held object is dropped";
    Up();
    EXPECT_TRUE(game->isCanTouch) << "lifting the finger frees the table while the overlay stays";
    EXPECT_TRUE(wipe->sceneObject()->activeSelf());
    Down(centre);
    EXPECT_TRUE(game->isCanTouch) << "rubbing clear pixels erases nothing and locks nothing";

    // A match set-up never starts locked, and the overlay locks again after it.
    Down(centre + Vector2{40, 0});
    EXPECT_FALSE(game->isCanTouch);
    game->StageInitialization();
    EXPECT_TRUE(game->isCanTouch);
    Down(centre + Vector2{-40, 0});
    EXPECT_FALSE(game->isCanTouch);
    Up();
    EXPECT_TRUE(game->isCanTouch);
}

TEST_F(FrostTest, TheOverlayClosesAtTheFirstCheckAtNinetyPercentAndReArmsWhole) {
    Down(centre);  // starts the checks every 0.2 s
    wipe->brushSize = 150;
    Drag(centre);
    Drag(centre + Vector2{2, 0});  // erases all, the finger still down: the next check closes it
    EXPECT_EQ(wipe->colorA, wipe->maxColorA);
    EXPECT_TRUE(wipe->sceneObject()->activeSelf()) << "not at the stamp that reached the rate";
    EXPECT_FALSE(game->isCanTouch);
    Seconds(0.22f);
    EXPECT_FALSE(wipe->sceneObject()->activeSelf());
    EXPECT_TRUE(wipe->isEndEraser);
    EXPECT_DOUBLE_EQ(wipe->fate, 100);
    EXPECT_TRUE(game->isCanTouch) << "closing frees the table with the finger still down";
    const float erased = wipe->colorA;
    Down(centre);
    EXPECT_EQ(wipe->colorA, erased) << "a finished overlay takes no stamps";

    // Re-armed: the picture whole again and the counts cleared.
    wipe->sceneObject()->SetActive(true);
    wipe->WipeInit();
    EXPECT_EQ(wipe->colorA, 0);
    EXPECT_EQ(wipe->fate, 0);
    EXPECT_FALSE(wipe->isEndEraser);
    EXPECT_EQ(Alpha(centre), 1);
    wipe->brushSize = 50;
    Down(centre);
    Seconds(1);
    EXPECT_TRUE(wipe->sceneObject()->activeSelf()) << "below 90 % it stays";
    EXPECT_GT(wipe->fate, 0);
    EXPECT_LT(wipe->fate, 90);
}

#ifndef NDEBUG
TEST_F(FrostTest, KeyEightReArmsTheOverlayInDebugBuilds) {
    Down(centre);
    ASSERT_GT(wipe->colorA, 0);
    engine::Input::QueueKey(engine::KeyCode::Alpha8, true);
    Frames(1);
    EXPECT_EQ(wipe->colorA, 0);
    EXPECT_EQ(Alpha(centre), 1);
}
#endif

// ---- the cracked icon ---------------------------------------------------------------------

class CrackTest : public MatchTest {
protected:
    Split* Icon(std::shared_ptr<engine::Texture2D> tex) {
        auto* go = engine::SceneObject::Create("icon");
        go->transform()->SetPosition({1, 2, 0});
        const auto size = static_cast<float>(tex->Width());
        go->AddComponent<engine::SpriteRenderer>()->SetSprite(
            engine::Sprite::Create(tex, {0, 0, size, static_cast<float>(tex->Height())}, {0.5f, 0.5f}));
        auto* split = go->AddComponent<Split>();
        Frames(1);  // the pixels are cached at start
        return split;
    }
};

TEST_F(CrackTest, StraightCracksCutSixWedgesThatLackTheCrackPixels) {
    Split* split = Icon(Solid(150, 150));
    split->changeAngle = 0;
    const auto regions = split->Regions(74, 74, 20);
    ASSERT_EQ(regions.size(), 6u);
    std::set<int> seen;
    size_t total = 0;
    for (const auto& region : regions) {
        // Each wedge lies within one 60-degree sector between two cracks.
        double lo = 1e9, hi = -1e9;
        const double ref = std::atan2(region[0] % 150 - 74, region[0] / 150 - 74);
        for (int idx : region) {
            EXPECT_TRUE(seen.insert(idx).second) << "pixels belong to one piece";
            double a = std::atan2(idx % 150 - 74, idx / 150 - 74) - ref;
            while (a > M_PI) a -= 2 * M_PI;
            while (a < -M_PI) a += 2 * M_PI;
            lo = std::min(lo, a), hi = std::max(hi, a);
        }
        EXPECT_LE(hi - lo, M_PI / 3 + 0.05);
        total += region.size();
    }
    // The six lines (about 75 pixels each) and the centre belong to no piece.
    EXPECT_LT(total, 150u * 150u - 6 * 70);
    EXPECT_GT(total, 150u * 150u - 6 * 85);

    // The cut: six pieces with a texture, a shaped collider and a body, on the screens'
    // layer, falling; the source goes at once and the pieces after a second.
    engine::Ref<engine::SceneObject> source = split->sceneObject();
    engine::Random::InitState(7);
    engine::Ref<engine::SceneObject> container = split->CreateSprites(74, 74);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->name(), "sprites");
    ASSERT_EQ(container->transform()->childCount(), 6);
    std::vector<float> heights;
    for (int i = 0; i < 6; ++i) {
        engine::SceneObject* piece = container->transform()->GetChild(i)->sceneObject();
        EXPECT_EQ(piece->name(), "sprite");
        EXPECT_EQ(piece->layer(), 13);
        auto* collider = piece->GetComponent<engine::PolygonCollider2D>();
        ASSERT_NE(collider, nullptr);
        EXPECT_GE(collider->points().size(), 3u);
        EXPECT_NE(collider->points(), engine::PolygonCollider2D().points()) << "shaped like the wedge";
        ASSERT_NE(collider->sharedMaterial(), nullptr);
        EXPECT_FLOAT_EQ(collider->sharedMaterial()->bounciness, 0.3f);
        EXPECT_NE(piece->GetComponent<engine::RigidBody2D>(), nullptr);
        EXPECT_NE(piece->GetComponent<Split>(), nullptr);
        heights.push_back(piece->transform()->position().y);
    }
    Frames(1);
    EXPECT_FALSE(source);
    Seconds(0.5f);
    ASSERT_TRUE(container);
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(container->transform()->GetChild(i)->position().y, heights[static_cast<size_t>(i)]) << "it falls";
    Seconds(0.55f);
    EXPECT_FALSE(container);
}

TEST_F(CrackTest, PiecesKeepTheIconsSizeInsideAScaledCrackLayer) {
    // The HUD's crack layer sits in a canvas scaled to the screen; the icon is scaled up in it.
    auto* layer = engine::SceneObject::Create("suipianparent");
    layer->transform()->SetLocalScale({0.0078125f, 0.0078125f, 0.0078125f});
    Split* split = Icon(Solid(96, 96));
    split->transform()->SetParent(layer->transform(), false);
    split->transform()->SetLocalScale({80, 80, 1});
    split->piecesParent = layer->transform();
    const engine::Vector3 icon = split->transform()->lossyScale();
    engine::SceneObject* container = split->CreateSprites(74, 74);
    ASSERT_TRUE(container);
    ASSERT_GT(container->transform()->childCount(), 0);
    for (int i = 0; i < container->transform()->childCount(); ++i) {
        const engine::Vector3 piece = container->transform()->GetChild(i)->lossyScale();
        EXPECT_NEAR(piece.x, icon.x, 1e-4f) << i;
        EXPECT_NEAR(piece.y, icon.y, 1e-4f) << i;
    }
}

TEST_F(CrackTest, SmallRegionsMakeNoPieceAndACutThatCannotRunIsSkipped) {
    // 10 x 10 pixels: six wedges of under 20 pixels each.
    Split* small = Icon(Solid(10, 10));
    EXPECT_TRUE(small->Regions(5, 5, 20).empty());

    struct Case {
        const char* what;
        int size;
        bool readable;
    };
    for (const Case& c : {Case{"centre outside the picture", 50, true}, Case{"pixels not cached", 100, false}}) {
        auto tex = Solid(c.size, c.size);
        tex->SetReadable(c.readable);
        engine::LogCapture log;
        Split* split = Icon(tex);
        EXPECT_EQ(log.HasSubstring("图片不可读！"), !c.readable) << c.what;
        EXPECT_FALSE(log.HasSubstring("Read/Write")) << "the error names no editor option";
        engine::Ref<engine::SceneObject> source = split->sceneObject();
        EXPECT_EQ(split->CreateSprites(74, 74), nullptr) << c.what;
        Frames(1);
        EXPECT_FALSE(source) << c.what;
    }
}

// ---- the disguise -------------------------------------------------------------------------

TEST_F(MatchTest, TheDisguiseDressesTheLaterPairsAsTheFirstWhichStillFuseOnlyWithTheirPartners) {
    Table(6);
    const int pretend = CSVGame_config::GetGame_config(1)->prop_pretend_num();
    ASSERT_GE(pretend, 2);
    game->MetamorphosisPropEffectuate();
    EXPECT_EQ(game->player2UseNum_ganrao, 1);
    const auto items = game->metamorphosisItems;
    ASSERT_GE(items.size(), 4u) << "two pairs or more are chosen";
    EXPECT_LE(items.size(), static_cast<size_t>(2 * pretend));
    auto* first = items[0]->GetComponent<SelectObject>();
    Seconds(4.2f);  // every star has arrived
    EXPECT_FALSE(first->isChange) << "the first pair keeps its looks";
    for (size_t i = 2; i < items.size(); ++i) {
        auto* so = items[i]->GetComponent<SelectObject>();
        EXPECT_TRUE(so->isChange) << i;
        EXPECT_EQ(so->changeSelectObject.get(), first) << i;
        EXPECT_NE(so->objectId, first->objectId) << "the real model stays";
        auto* filter = so->GetComponent<engine::MeshFilter>();
        EXPECT_EQ(filter->sharedMesh(), first->seftMesh) << i;
    }
    // A touch takes the look off.
    auto* worn = items[2]->GetComponent<SelectObject>();
    worn->ReductionModel();
    EXPECT_FALSE(worn->isChange);
}

TEST_F(MatchTest, ADisguiseWhoseLookWentWhileItsStarFlewChangesNothing) {
    Table(6);
    game->MetamorphosisPropEffectuate();
    const auto items = game->metamorphosisItems;
    ASSERT_GE(items.size(), 4u);
    engine::DestroyImmediate(items[0].get());
    Seconds(4.2f);
    for (size_t i = 2; i < items.size(); ++i) EXPECT_FALSE(items[i]->GetComponent<SelectObject>()->isChange) << i;
}

}  // namespace
}  // namespace matchtest
