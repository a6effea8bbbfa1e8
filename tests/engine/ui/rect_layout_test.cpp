/*
 * Builds small canvases with known numbers and checks where rects, layout children, text and
 * images end up. Every test makes its own canvas through the fixture's helpers, sets anchors,
 * padding, text or sprites, and then reads back rects or preferred sizes that can be worked out by
 * hand. Layout groups and fitters place nothing at the moment they are configured, so those tests
 * force a rebuild or run a frame before reading. Positions are measured with y pointing up, which
 * is why distances down from a top edge appear as negative numbers.
 */
#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Screen.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class RectLayoutTest : public engine::testing::UiTest {};

// Works from two opposite corners, 0 at the lower left and 2 at the upper right: their midpoint is
// the centre and their difference the size. The size holds only for a rect that is not rotated.
// The trace puts the rect's name into a failure, as one test calls this for several states.
void ExpectRect(const RectTransform* rt, Vector2 center, Vector2 size) {
    SCOPED_TRACE(rt->name());
    auto c = rt->GetWorldCorners();
    EXPECT_NEAR((c[0].x + c[2].x) / 2, center.x, 1e-3f);
    EXPECT_NEAR((c[0].y + c[2].y) / 2, center.y, 1e-3f);
    EXPECT_NEAR(c[2].x - c[0].x, size.x, 1e-3f);
    EXPECT_NEAR(c[2].y - c[0].y, size.y, 1e-3f);
}

TEST_F(RectLayoutTest, AnchorsPivotAndOffsetsPlaceTheRect) {
    Canvas* canvas = MakeCanvas("Canvas");  // 720 x 1280, centred on (360, 640)
    RectTransform* parent = MakeRect("Parent", canvas, {0, 0}, {400, 200});
    RectTransform* child = MakeRect("Child", parent);

    // Stretched with 10 / 20 insets: the size follows the parent.
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 1});
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-10, -20});
    // 400 - 10 - 10 wide and 200 - 20 - 20 high. The insets are equal on opposite sides, so the
    // centre stays on the parent's centre.
    EXPECT_EQ(child->rect().size(), Vector2(380, 160));
    ExpectRect(child, {360, 640}, {380, 160});
    // Only the parent changes here. Offsets are distances from the anchors, so they stay as set
    // while the size becomes 600 - 20 by 300 - 40.
    parent->SetSizeDelta({600, 300});
    EXPECT_EQ(child->rect().size(), Vector2(580, 260));
    EXPECT_EQ(child->offsetMin(), Vector2(10, 20));

    // Tied to the top right corner, pivot there too: the anchored position is kept when
    // the parent grows, so the child stays in the corner.
    child->SetAnchorMin({1, 1});
    child->SetAnchorMax({1, 1});
    child->SetPivot({1, 1});
    // With both anchors on one point there is nothing to stretch between, so the size delta is the
    // size itself.
    child->SetSizeDelta({50, 40});
    child->SetAnchoredPosition({-5, -5});
    // From the parent's centre, half its size (300, 150) leads to the corner, 5 back to the
    // child's pivot, and half the child's size (25, 20) back to its centre.
    ExpectRect(child, {360 + 300 - 5 - 25, 640 + 150 - 5 - 20}, {50, 40});
    parent->SetSizeDelta({800, 300});
    ExpectRect(child, {360 + 400 - 5 - 25, 640 + 150 - 5 - 20}, {50, 40});

    // Moving it through the plain transform moves the anchored position with it.
    child->SetPosition(child->position() + Vector3(10, 0, 0));
    // -5 + 10 gives 5 in x; world and canvas units are the same size on this canvas.
    EXPECT_EQ(child->anchoredPosition(), Vector2(5, -5));

    // The pivot stays put while the width goes from 50 to 70, so the added 20 all goes to the
    // left. The height of 40 is not touched.
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 70);
    EXPECT_EQ(child->rect().width, 70);
    auto local = child->GetLocalCorners();
    EXPECT_EQ(local[0], Vector3(-70, -40, 0));  // pivot at the upper right
    EXPECT_EQ(local[2], Vector3(0, 0, 0));
}

TEST_F(RectLayoutTest, ScreenPointToLocalPointThroughOverlayAndCameraCanvases) {
    Canvas* overlay = MakeCanvas("Overlay");
    RectTransform* box = MakeRect("Box", overlay, {100, 50}, {200, 100});
    Vector2 local;
    // An overlay canvas takes a null camera. The point lies (150, 60) from the canvas centre and
    // the box's pivot (100, 50), which leaves (50, 10).
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, Screen({150, 60}), nullptr, local));
    EXPECT_EQ(local, Vector2(50, 10));

    // A camera canvas fills the camera's view: screen points map onto it the same way.
    auto* camObj = SceneObject::Create("UICamera");
    camObj->transform()->SetPosition({0, 10000, 0});  // where the UI root stands
    auto* cam = camObj->AddComponent<Camera>();
    Canvas* front = MakeCanvas("Front");
    front->SetRenderMode(RenderMode::ScreenSpaceCamera);
    front->SetWorldCamera(cam);
    front->UpdateRootLayout();
    RectTransform* panel = MakeRect("Panel", front, {100, 50}, {200, 100});
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, Screen({150, 60}), cam, local));
    EXPECT_NEAR(local.x, 50, 0.05f);  // float steps at y = 10000 are 0.01 canvas units
    EXPECT_NEAR(local.y, 10, 0.05f);
    auto corners = panel->GetWorldCorners();
    // The panel's centre (100, 50) less half its size (100, 50) puts its lower left corner on the
    // canvas centre, which is pixel (360, 640).
    Vector2 onScreen = RectTransformUtility::WorldToScreenPoint(cam, corners[0]);
    EXPECT_NEAR(onScreen.x, 360, 0.05f);
    EXPECT_NEAR(onScreen.y, 640, 0.05f);
    // The panel covers 0 to 200 across and 0 to 100 up from the canvas centre. Both points share y
    // = 99, so x alone decides: 199 is just inside and 201 just outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(panel, Screen({199, 99}), cam));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(panel, Screen({201, 99}), cam));
}

TEST_F(RectLayoutTest, CanvasScalerMatchesTheReferenceResolution) {
    // A match of 0 follows the width ratio and 1 the height ratio. Between them the blend is
    // geometric: 1440 x 1280 has the ratios 2 and 1, and halfway gives the square root of 2, where
    // a plain average would give 1.5.
    struct Case {
        int w, h;
        float match;
        float scale;
    } cases[] = {{720, 1280, 0, 1}, {1080, 1920, 0, 1.5f}, {720, 1920, 1, 1.5f}, {1440, 1280, 0.5f, 1.4142135f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetResolution(c.w, c.h);
        Canvas* canvas = MakeCanvas("Scaled");
        auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {720, 1280};
        scaler->matchWidthOrHeight = c.match;
        // Applies the scaler's settings now, so the scale can be read without running a frame.
        canvas->UpdateRootLayout();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        auto* rt = dynamic_cast<RectTransform*>(canvas->transform());
        // The canvas measures itself in scaled units: 1080 pixels at scale 1.5 are 720 units.
        // Multiplying back must give the screen width; the tolerance is wider because the width
        // magnifies a small error in the scale.
        EXPECT_NEAR(rt->rect().width * c.scale, static_cast<float>(c.w), 1e-2f);
        DestroyImmediate(canvas->sceneObject());
    }
}

TEST_F(RectLayoutTest, LayoutGroupsPlaceChildrenByPaddingAndSpacing) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* row = MakeRect("Row", canvas, {}, {500, 100});
    row->SetPivot({0, 1});  // its rect runs from (0, -100) to (500, 0)
    auto* h = row->sceneObject()->AddComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom: 10 shows up as the first left edge, 5 as the top, and
    // 20 closes the preferred width below.
    h->padding = {10, 20, 5, 15};
    h->spacing = 8;
    // With control and expansion off, the children keep their own sizes and the row's spare width
    // is not shared out.
    h->childControlWidth = h->childControlHeight = false;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    std::vector<RectTransform*> kids;
    for (float w : {50.0f, 70.0f, 30.0f}) kids.push_back(MakeRect("c", row, {}, {w, 40}));
    // An ignored child takes no slot: it adds neither width nor a gap to the sums below.
    MakeRect("skipped", row)->sceneObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // Left edges: 10, 10 + 50 + 8, 68 + 70 + 8; tops at the top padding.
    float left[] = {10, 68, 146};
    for (size_t i = 0; i < kids.size(); ++i) {
        Rect r = kids[i]->rect();
        // A local position is where the pivot sits, so the rect's minimum is added to reach the
        // edge. The first child, 50 wide with a centred pivot, sits at x = 35, and 35 - 25 = 10.
        Vector3 lowerLeft = kids[i]->localPosition() + Vector3(r.xMin(), r.yMin(), 0);
        EXPECT_FLOAT_EQ(lowerLeft.x, left[i]) << i;
        EXPECT_FLOAT_EQ(lowerLeft.y + r.height, -5) << i;
    }
    EXPECT_FLOAT_EQ(h->preferredWidth(), 10 + 50 + 8 + 70 + 8 + 30 + 20);

    // Vertical, controlling widths: children fill the inner width, stacked downwards.
    RectTransform* column = MakeRect("Column", canvas, {}, {300, 600});
    column->SetPivot({0, 1});
    auto* v = column->sceneObject()->AddComponent<VerticalLayoutGroup>();
    v->padding = {12, 8, 20, 0};
    v->spacing = 4;
    v->childControlHeight = false;
    v->childForceExpandHeight = false;
    RectTransform* a = MakeRect("a", column, {}, {10, 30});
    RectTransform* b = MakeRect("b", column, {}, {10, 50});
    LayoutRebuilder::ForceRebuildLayoutImmediate(column);
    // 300 - 12 - 8 replaces the width of 10 the child was made with.
    EXPECT_FLOAT_EQ(a->rect().width, 280);
    EXPECT_FLOAT_EQ(a->localPosition().x + a->rect().xMin(), 12);
    EXPECT_FLOAT_EQ(a->localPosition().y + a->rect().yMax(), -20);
    // The second child starts below the top padding, the first child's own height and one gap, 54
    // down in all.
    EXPECT_FLOAT_EQ(b->localPosition().y + b->rect().yMax(), -20 - 30 - 4);

    // Grid: two fixed columns, filled row by row from the upper left.
    RectTransform* grid = MakeRect("Grid", canvas, {}, {400, 400});
    grid->SetPivot({0, 1});
    auto* g = grid->sceneObject()->AddComponent<GridLayoutGroup>();
    g->padding = {5, 5, 5, 5};
    g->cellSize = {100, 60};
    g->spacing = {10, 6};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Three cells would fit across, needing 5 + 3 * 100 + 2 * 10 + 5 = 330 of the 400, so it is
    // this count that sends the third one to a new row.
    g->constraintCount = 2;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 3; ++i) cells.push_back(MakeRect("cell", grid));
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    auto upperLeft = [](RectTransform* rt) {
        return Vector2(rt->localPosition().x + rt->rect().xMin(), rt->localPosition().y + rt->rect().yMax());
    };
    EXPECT_EQ(upperLeft(cells[0]), Vector2(5, -5));
    EXPECT_EQ(upperLeft(cells[1]), Vector2(115, -5));
    // Back at the left padding, one row lower: 5 + 60 + 6 = 71 down. The second cell above is one
    // cell and one gap along, 5 + 100 + 10 = 115.
    EXPECT_EQ(upperLeft(cells[2]), Vector2(5, -71));
    EXPECT_EQ(cells[2]->rect().size(), Vector2(100, 60));
    EXPECT_FLOAT_EQ(g->preferredHeight(), 5 + 60 + 6 + 60 + 5);
}

TEST_F(RectLayoutTest, PreferredTextSizeGrowsWithTheTextAndFitsItsRect) {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rt = MakeRect("Label", canvas, {}, {200, 50});
    auto* text = rt->sceneObject()->AddComponent<Text>();
    // The numbers are fractions of the font size: narrow advance, wide advance and line height.
    text->SetFont(std::make_shared<Font>("Test", 0.5f, 1.0f, 1.25f));
    text->SetFontSize(20);  // narrow characters 10 wide, wide ones 20, lines 25 high
    // Starts below zero so that an empty text of width 0 still passes the strict comparison.
    float last = -1;
    for (const char* s : {"", "a", "ab", "abc", "abc\xE6\xB1\x89"}) {
        text->SetText(s);
        EXPECT_GT(text->preferredWidth(), last) << s;
        last = text->preferredWidth();
    }
    // Three narrow characters and one wide one, 3 * 10 + 20. The last character is three bytes
    // long but counts once.
    EXPECT_FLOAT_EQ(last, 50);
    text->SetText("<color=#FF0000FF>ab</color><b>c</b>");  // tags take no room
    EXPECT_FLOAT_EQ(text->preferredWidth(), 30);
    EXPECT_EQ(text->VisibleText(), "abc");
    text->SetText("a<size=40>b</size>");
    EXPECT_FLOAT_EQ(text->preferredWidth(), 10 + 20);
    text->SetText("a<unknown>");  // not a tag: shown as written
    // Ten characters, brackets included, at 10 each.
    EXPECT_FLOAT_EQ(text->preferredWidth(), 100);

    // Longest line, wrapped height.
    text->SetText("abcd\nab");
    EXPECT_FLOAT_EQ(text->preferredWidth(), 40);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 50);
    text->SetText("aaaa bbbb cccc dddd eeee");  // 240 wide: two lines in 200
    // The first four words with their spaces take 190 and fit, and the fifth wraps. The height
    // therefore depends on the rect's current width.
    EXPECT_FLOAT_EQ(text->preferredHeight(), 50);

    // A fitter sizes the rect to the text.
    auto* fitter = rt->sceneObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    text->SetText("abcdef");
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    EXPECT_FLOAT_EQ(rt->rect().width, 60);
    // Pending rebuilds run before the frame is drawn.
    text->SetText("abcdefgh");
    Frames(1);
    // Eight letters at 10 each. No rebuild was forced this time; changing the text was enough to
    // have one run within the frame.
    EXPECT_FLOAT_EQ(rt->rect().width, 80);
}

TEST_F(RectLayoutTest, ImagesFillAndTakeTheirSpriteSize) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* image = MakeWidget<Image>("Icon", canvas);
    auto tex = std::make_shared<Texture2D>(64, 32);
    image->SetSprite(Sprite::Create(tex, Rect(0, 0, 64, 32), {0.5f, 0.5f}, 100));
    EXPECT_FLOAT_EQ(image->preferredWidth(), 64);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), Vector2(64, 32));
    // Fill amounts are clamped to the range 0 to 1, from above here and from below next.
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    image->SetFillAmount(-2);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0);
    EXPECT_EQ(image->material()->shaderName(), "UI/Default");

    // A graphic added to a plain object turns its transform into a rect transform.
    auto* plain = SceneObject::Create("Plain", canvas->transform());
    plain->transform()->SetLocalPosition({5, 6, 0});
    plain->AddComponent<Image>();
    // The transform is asked for again after the image was added, and the position set on the
    // plain one must have carried over.
    auto* plainRect = RectTransform::Of(plain->transform());
    ASSERT_NE(plainRect, nullptr);
    EXPECT_EQ(plainRect->anchoredPosition(), Vector2(5, 6));

    auto* raw = MakeWidget<RawImage>("Photo", canvas);
    raw->SetTexture(tex);
    raw->SetUvRect({0, 0, 0.5f, 1});
    raw->SetNativeSize();
    // Native size follows the part of the texture shown: half of 64 across and all of 32 up.
    EXPECT_EQ(raw->rectTransform()->rect().size(), Vector2(32, 32));
}

}  // namespace
