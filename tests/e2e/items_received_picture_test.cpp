// The items-received popup of the booted client, opened the way an item grant opens it: its
// reward cells are made at the world's origin under their row and must be drawn where the
// row places them, each with its frame and its icon.
#include <cstdlib>
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "player/ItemManager.h"
#include "screens/UIMatchPopups.h"

namespace e2e {
namespace {

class ItemsReceivedPictureTest : public ScreenLookTest {};

TEST_F(ItemsReceivedPictureTest, EveryRewardCellOfTheGrantIsDrawnInsideTheRow) {
    auto taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    ASSERT_TRUE(ItemManager::Instance().getItemPopup);
    ItemManager::Instance().getItemPopup({{10001, 50, "50"}, {80001, 1, "摇一摇"}});
    ASSERT_TRUE(FramesUntil([] { return UIMatchGetItem::Instance() && !UIMatchGetItem::Instance()->IsClose(); }, 10));
    Frames(60);
    UIMatchGetItem* popup = UIMatchGetItem::Instance();
    ASSERT_TRUE(popup->itemContent);
    std::vector<engine::SceneObject*> cells;
    for (int i = 0; i < popup->itemContent->childCount(); ++i)
        if (engine::SceneObject* o = popup->itemContent->GetChild(i)->sceneObject(); o->activeSelf()) cells.push_back(o);
    ASSERT_EQ(cells.size(), 2u);

    taker->Capture();
    const auto with = taker->Picture();
    if (const char* out = std::getenv("PAIRTABLE_PICTURE_OUT")) taker->Write(out);
    for (auto* c : cells) c->SetActive(false);
    taker->Capture();
    const auto without = taker->Picture();
    for (auto* c : cells) c->SetActive(true);
    ASSERT_TRUE(with && without);

    for (auto* c : cells) {
        const std::optional<engine::Rect> shown = Shown(*c->transform());
        ASSERT_TRUE(shown) << c->name() << " is cut away by the row's mask";
        const engine::Rect whole = OnScreen(*engine::RectTransform::Of(c->transform()));
        EXPECT_NEAR(shown->width, whole.width, 1.0f) << c->name() << " is cut by the row's mask";
        // The frame near its corner and the icon in its middle.
        for (auto [u, v] : {std::pair{0.1f, 0.1f}, {0.5f, 0.55f}}) {
            const int x = static_cast<int>(whole.xMin() + whole.width * u), y = static_cast<int>(whole.yMin() + whole.height * v);
            EXPECT_TRUE(Differs(with->GetPixel(x, y), without->GetPixel(x, y)))
                << c->name() << " is not drawn at (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
}  // namespace e2e
