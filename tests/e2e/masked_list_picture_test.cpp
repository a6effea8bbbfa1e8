// A scroll list under a mask, drawn offscreen on the booted client: the more-modes screen's
// cards are made by the screen at run time (at the world's origin, before their layout
// places them) and must show inside the list's viewport, and only there. Each look compares
// two drawings of the same moment, with the cards and without them.
#include <memory>
#include <vector>

#include "ScreenLook.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "screens/UIMatchMoreMode.h"

namespace e2e {
namespace {

class MaskedListPictureTest : public ScreenLookTest {};

TEST_F(MaskedListPictureTest, TheMoreModesCardsShowInsideTheirViewportAndNowhereElse) {
    auto taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    UIBase* screen = Open("UIMatchMoreMode");
    ASSERT_NE(screen, nullptr);
    auto* more = static_cast<UIMatchMoreMode*>(screen);
    ASSERT_TRUE(more->Content && more->Content->parent());
    engine::Transform* content = more->Content.get();
    std::vector<engine::SceneObject*> cards;
    for (int i = 0; i < content->childCount(); ++i)
        if (content->GetChild(i)->sceneObject()->activeSelf()) cards.push_back(content->GetChild(i)->sceneObject());
    ASSERT_GE(cards.size(), 2u) << "the screen made no cards";
    auto* viewportRect = engine::RectTransform::Of(content->parent());
    ASSERT_NE(viewportRect, nullptr);
    ASSERT_NE(viewportRect->sceneObject()->GetComponent<engine::Mask>(), nullptr);
    const engine::Rect viewport = OnScreen(*viewportRect);

    taker->Capture();
    const auto with = taker->Picture();
    for (auto* c : cards) c->SetActive(false);
    taker->Capture();
    const auto without = taker->Picture();
    for (auto* c : cards) c->SetActive(true);
    ASSERT_TRUE(with && without);

    // A card's middle inside the viewport is drawn; a part of a card that the list has
    // scrolled out of the viewport is not.
    int inside = 0, outside = 0;
    for (auto* c : cards) {
        const engine::Rect r = OnScreen(*engine::RectTransform::Of(c->transform()));
        const int x = static_cast<int>(r.center().x);
        for (float v : {0.1f, 0.5f, 0.9f}) {
            const int y = static_cast<int>(r.yMin() + r.height * v);
            if (y < 0 || y >= with->Height()) continue;
            const bool drawn = Differs(with->GetPixel(x, y), without->GetPixel(x, y));
            if (viewport.Contains({static_cast<float>(x), static_cast<float>(y)}) && y > viewport.yMin() + 2 &&
                y < viewport.yMax() - 2) {
                ++inside;
                EXPECT_TRUE(drawn) << c->name() << " is not drawn at (" << x << ", " << y << ") inside the viewport";
            } else {
                ++outside;
                EXPECT_FALSE(drawn) << c->name() << " is drawn at (" << x << ", " << y << ") outside the viewport";
            }
        }
    }
    EXPECT_GE(inside, 3);
    EXPECT_GE(outside, 1) << "no card reaches past the viewport, so the mask is not looked at";
}

}  // namespace
}  // namespace e2e
