// The items-received popup of the booted client, opened the way an item grant opens it: its
// reward cells are made at the world's origin under their row and must be drawn where the
// row places them, each with its frame and its icon; a single item's name reads under its
// icon, inside its frame.
#include <cstdlib>
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/ItemFly.h"
#include "player/ItemManager.h"
#include "player/RewardObj.h"
#include "screens/UIMatchPopups.h"
#include "ui/UIManager.h"

namespace e2e {
namespace {

// Opens the items-received popup through the item manager's own hook and hands its active cells to
// the tests. One test compares pictures taken with and without the cells, one follows the icons
// that leave when the popup closes, and one measures the boxes of a single cell. Each test calls
// Grant first and checks the number of cells before it touches them, because Grant reports a
// failure by returning an empty list.
class ItemsReceivedPictureTest : public ScreenLookTest {
protected:
    // Opens the popup for the grant; its shown reward cells.
    std::vector<engine::SceneObject*> Grant(const std::vector<ItemManager::RewardLine>& items) {
        std::vector<engine::SceneObject*> cells;
        // ASSERT macros need a void function, so a missing hook is recorded with EXPECT and then
        // left by hand with no cells.
        EXPECT_TRUE(ItemManager::Instance().getItemPopup);
        if (!ItemManager::Instance().getItemPopup) return cells;
        ItemManager::Instance().getItemPopup(items, nullptr);
        // Checks IsClose as well as the instance, because a test may grant again just after
        // closing an earlier popup.
        EXPECT_TRUE(FramesUntil([] { return UIMatchGetItem::Instance() && !UIMatchGetItem::Instance()->IsClose(); }, 10));
        Frames(60);
        UIMatchGetItem* popup = UIMatchGetItem::Instance();
        if (!popup || !popup->itemContent) return cells;
        // Inactive children of the row are left out, so the callers' counts cover only cells that
        // are switched on.
        for (int i = 0; i < popup->itemContent->childCount(); ++i)
            if (engine::SceneObject* o = popup->itemContent->GetChild(i)->sceneObject(); o->activeSelf()) cells.push_back(o);
        return cells;
    }

};

TEST_F(ItemsReceivedPictureTest, EveryRewardCellOfTheGrantIsDrawnInsideTheRow) {
    // Made before the popup is opened, so a machine without a GL context skips the test at once.
    auto taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    const std::vector<engine::SceneObject*> cells = Grant({{10001, 50, "50"}, {80001, 1, "摇一摇"}});
    ASSERT_EQ(cells.size(), 2u);

    // No frame runs between the two captures, so the cells are the only thing switched between the
    // pictures. They are switched on again before the assertion, which may leave the test.
    taker->Capture();
    const auto with = taker->Picture();
    // Optional output for looking at the result by eye: the variable holds the path, and only the
    // picture with the cells is written.
    if (const char* out = std::getenv("PAIRTABLE_PICTURE_OUT")) taker->Write(out);
    for (auto* c : cells) c->SetActive(false);
    taker->Capture();
    const auto without = taker->Picture();
    for (auto* c : cells) c->SetActive(true);
    ASSERT_TRUE(with && without);

    for (auto* c : cells) {
        // Shown gives what the mask leaves of the cell, or nothing; OnScreen gives the uncut box.
        // Widths within one pixel of each other mean that no side of the cell is cut off.
        const std::optional<engine::Rect> shown = Shown(*c->transform());
        ASSERT_TRUE(shown) << c->name() << " is cut away by the row's mask";
        const engine::Rect whole = OnScreen(*engine::RectTransform::Of(c->transform()));
        EXPECT_NEAR(shown->width, whole.width, 1.0f) << c->name() << " is cut by the row's mask";
        // The frame near its corner and the icon in its middle.
        for (auto [u, v] : {std::pair{0.1f, 0.1f}, {0.5f, 0.55f}}) {
            // Fractions of the cell's box become pixels: with xMin 100 and width 200, u 0.1 gives
            // 120 and u 0.5 gives 200. Y grows upwards, so v 0.55 lies just above the middle.
            const int x = static_cast<int>(whole.xMin() + whole.width * u), y = static_cast<int>(whole.yMin() + whole.height * v);
            EXPECT_TRUE(Differs(with->GetPixel(x, y), without->GetPixel(x, y)))
                << c->name() << " is not drawn at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(ItemsReceivedPictureTest, ClosingThePopupInTheMenuSendsEveryRewardIconToTheItemsSpot) {
    ItemFlyManager* fly = ItemFlyManager::Instance();
    ASSERT_NE(fly, nullptr) << "the menu scene holds no flying icons";
    // Searches afresh at each call, since icons come and go. The manager's own itemFlyObj is
    // skipped so that it never counts as a flying icon.
    auto flying = [fly] {
        std::vector<ItemFlyObj*> out;
        for (ItemFlyObj* icon : fly->sceneObject()->GetComponentsInChildren<ItemFlyObj>())
            if (icon->sceneObject() != fly->itemFlyObj.get()) out.push_back(icon);
        return out;
    };
    // Both buttons close the popup and launch the icons.
    for (const char* button : {"CloseBtn", "ConfirmBtn"}) {
        SCOPED_TRACE(button);
        const std::vector<engine::SceneObject*> cells = Grant({{10001, 50, "50"}, {80001, 1, "摇一摇"}});
        ASSERT_EQ(cells.size(), 2u);
        UIMatchGetItem* popup = UIMatchGetItem::Instance();
        // Fetched anew in each round, because the round before closed its popup.
        ASSERT_TRUE(popup && popup->CloseBtn && popup->ConfirmBtn);
        (std::string(button) == "CloseBtn" ? popup->CloseBtn : popup->ConfirmBtn)->onClick.Invoke();
        Frames(1);
        const std::vector<ItemFlyObj*> icons = flying();
        // One icon for each reward line, whatever its amount: the line of 50 sends one icon, not
        // fifty.
        ASSERT_EQ(icons.size(), 2u);
        for (ItemFlyObj* icon : icons) EXPECT_NE(icon->image->sprite(), nullptr) << "an icon without its reward's picture";
        EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGetItem));
        // The icons must be gone before the next button's round too, or they would be added to its
        // count of two.
        Frames(30);
        EXPECT_TRUE(flying().empty()) << "the icons are gone half a second later";
    }
}

TEST_F(ItemsReceivedPictureTest, ASingleItemsNameReadsUnderItsIconInsideItsFrame) {
    const std::vector<engine::SceneObject*> cells = Grant({{80001, 1, "摇一摇"}});
    ASSERT_EQ(cells.size(), 1u);
    RewardObj* reward = cells[0]->GetComponent<RewardObj>();
    ASSERT_TRUE(reward && reward->icon && reward->infoText2 && reward->kuang);
    engine::Text& name = *reward->infoText2;
    // The label only has to contain the name, so other text around it is allowed.
    EXPECT_NE(name.text().find("摇一摇"), std::string::npos);
    ASSERT_TRUE(Shown(name)) << "the name is not shown";
    const engine::Rect nameRect = RectOf(name);
    const engine::Rect iconRect = RectOf(*reward->icon);
    const engine::Rect frame = RectOf(*reward->kuang);
    EXPECT_FALSE(Overlap(nameRect, iconRect)) << "the name (" << nameRect.yMin() << " - " << nameRect.yMax()
                                              << ") is drawn over the icon (" << iconRect.yMin() << " - " << iconRect.yMax() << ")";
    // With y growing upwards, "under" means that the name's top is below the icon's bottom, with
    // less than one pixel of slack: for an icon starting at 400, a top at 400.5 passes and 401
    // fails.
    EXPECT_LT(nameRect.yMax(), iconRect.yMin() + 1) << "the name is not under the icon";
    EXPECT_TRUE(Inside(nameRect, frame)) << "the name (" << nameRect.xMin() << ", " << nameRect.yMin() << ") - (" << nameRect.xMax()
                                         << ", " << nameRect.yMax() << ") leaves the frame (" << frame.xMin() << ", "
                                         << frame.yMin() << ") - (" << frame.xMax() << ", " << frame.yMax() << ")";
    // A box too low for its wrapped lines could still lie inside the frame, so the height is
    // checked by itself: text that needs 41 passes in a box of 40, text that needs 42 does not.
    EXPECT_GE(nameRect.height, name.preferredHeight() - 1) << "the name's lines do not fit its box";
}

}  // namespace
}  // namespace e2e
