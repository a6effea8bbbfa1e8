// The segment-up popup in the booted client's menu: confirming flies each gift's icon to the
// spot where the player's items are counted, except the display-only gift 10002.
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/ItemFly.h"
#include "pvp/UIMatchPVPSegmentReward.h"
#include "tests/e2e/BootFixture.h"
#include "ui/UIManager.h"

namespace {

using PvpSegmentUp = e2e::BootedTest;

TEST_F(PvpSegmentUp, ConfirmingFliesEveryGiftButTheDisplayOnlyOne) {
    ItemFlyManager* fly = ItemFlyManager::Instance();
    ASSERT_NE(fly, nullptr) << "the menu scene holds no flying icons";
    // Counts the icons in flight as the ItemFlyObj components under the manager, leaving out the
    // manager's own itemFlyObj, which would otherwise add one to each count.
    auto flying = [fly] {
        int n = 0;
        for (ItemFlyObj* icon : fly->sceneObject()->GetComponentsInChildren<ItemFlyObj>())
            if (icon->sceneObject() != fly->itemFlyObj.get()) ++n;
        return n;
    };
    struct Case {
        int second;
        int flights;
    };
    // Gift 10001 is in both cases and flies: with 80002 beside it two icons are expected, with
    // 10002 only one.
    for (const Case c : {Case{80002, 2}, Case{10002, 1}}) {
        SCOPED_TRACE(c.second);
        UIManager::Instance()->OpenUIAsync<UIMatchAscendingSegment>();
        ASSERT_TRUE(FramesUntil([] { return UIMatchAscendingSegment::Instance() != nullptr; }));
        UIMatchAscendingSegment* up = UIMatchAscendingSegment::Instance();
        engine::OrderedMap<int, int> gifts;
        gifts.Set(10001, 2);
        gifts.Set(c.second, 1);
        up->ShowInfo(2, gifts);
        ASSERT_TRUE(FramesUntil([up] { return up->gift1Icon->sceneObject()->activeSelf(); })) << "gift 1's icon loads";
        ASSERT_TRUE(up->confirmBtn);
        up->confirmBtn->onClick.Invoke();
        // One frame on, the count is taken while the icons are still under way; a later count
        // could miss those that have landed.
        Frames(1);
        EXPECT_EQ(flying(), c.flights);
        // Both conditions must hold before the next case, or its count would include leftover
        // icons and its wait for Instance() would accept the old popup.
        ASSERT_TRUE(FramesUntil([&] { return flying() == 0 && UIMatchAscendingSegment::Instance() == nullptr; }));
    }
}

}  // namespace
