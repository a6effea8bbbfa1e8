// The segment reward track as the player sees it: each reward row beside its score mark, none
// drawn over another (the first rows are only 50 points apart on the track), the list clear
// of the bottom bar.
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "engine/Input.h"
#include "pvp/UIMatchPVPSegmentReward.h"
#include "screens/BottomBar.h"

namespace e2e {
namespace {

class SegmentTrackLayoutTest : public ScreenLookTest {};

TEST_F(SegmentTrackLayoutTest, NoRewardRowIsDrawnOverAnother) {
    auto* track = static_cast<UIMatchPVPSegmentReward*>(Open("UIMatchPVPSegmentReward"));
    ASSERT_NE(track, nullptr);
    std::vector<std::pair<int, engine::Rect>> rows;
    for (const auto& ref : track->pvpSegmentRewardObjList) {
        ASSERT_TRUE(ref && ref->Root);
        if (!ref->sceneObject()->activeInHierarchy()) continue;
        const engine::Rect r = OnScreen(*engine::RectTransform::Of(ref->Root->transform()));
        for (const auto& [score, other] : rows)
            EXPECT_FALSE(Overlap(r, other)) << "the row of " << ref->class_scoreID << " points is drawn over the row of " << score;
        rows.emplace_back(ref->class_scoreID, r);
    }
    EXPECT_GE(rows.size(), 10u);
}

// Every row of the track can be brought into its view by a drag up the list, the last one
// (the highest score) included, and a drag back brings the first one back.
TEST_F(SegmentTrackLayoutTest, EveryRowIsReachableByDraggingTheList) {
    auto* track = static_cast<UIMatchPVPSegmentReward*>(Open("UIMatchPVPSegmentReward"));
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->middle);
    engine::RectTransform* view = engine::RectTransform::Of(track->middle->transform());
    ASSERT_NE(view, nullptr);
    const engine::Rect shown = OnScreen(*view);
    const PVPSegmentRewardObj* first = nullptr;
    const PVPSegmentRewardObj* last = nullptr;
    for (const auto& ref : track->pvpSegmentRewardObjList) {
        if (!ref || !ref->Root || !ref->sceneObject()->activeInHierarchy()) continue;
        if (!first || ref->class_scoreID < first->class_scoreID) first = ref.get();
        if (!last || ref->class_scoreID > last->class_scoreID) last = ref.get();
    }
    ASSERT_TRUE(first && last && last->class_scoreID >= 5000) << "the track holds the tiers up to the top one";
    auto inView = [&](const PVPSegmentRewardObj* row) {
        return Inside(OnScreen(*engine::RectTransform::Of(row->Root->transform())), shown);
    };
    // Drags of half the view each, with the mouse, as a player pulls the list.
    auto drag = [&](float dy) {
        const engine::Vector2 from{shown.center().x, shown.center().y - dy / 2};
        engine::Input::QueueMousePosition(from);
        Frames(1);
        engine::Input::QueueMouseButton(0, true);
        Frames(1);
        for (int i = 1; i <= 10; ++i) {
            engine::Input::QueueMousePosition({from.x, from.y + dy * static_cast<float>(i) / 10});
            Frames(1);
        }
        engine::Input::QueueMouseButton(0, false);
        Frames(3);
    };
    for (int i = 0; i < 40 && !inView(last); ++i) drag(shown.height / 2);
    EXPECT_TRUE(inView(last)) << "the row of " << last->class_scoreID << " points cannot be dragged into view";
    for (int i = 0; i < 40 && !inView(first); ++i) drag(-shown.height / 2);
    EXPECT_TRUE(inView(first)) << "the row of " << first->class_scoreID << " points cannot be dragged back into view";
}

// The list ends above the bottom bar, which stays over the screen: no row scrolls under it.
TEST_F(SegmentTrackLayoutTest, TheListEndsAboveTheBottomBar) {
    auto* track = static_cast<UIMatchPVPSegmentReward*>(Open("UIMatchPVPSegmentReward"));
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->middle);
    const auto list = Shown(*engine::RectTransform::Of(track->middle->transform()));
    ASSERT_TRUE(list);
    const auto bars = engine::FindObjectsOfType<BottomMenu>();
    ASSERT_FALSE(bars.empty());
    int shownBars = 0;
    for (BottomMenu* bar : bars) {
        if (!bar->uiBottomMenu || !bar->uiBottomMenu->activeInHierarchy()) continue;
        ++shownBars;
        const auto barRect = Shown(*engine::RectTransform::Of(bar->uiBottomMenu->transform()));
        ASSERT_TRUE(barRect);
        EXPECT_FALSE(Overlap(*list, *barRect)) << "the list runs from " << list->yMin() << " under the bar up to "
                                               << barRect->yMax();
    }
    EXPECT_GT(shownBars, 0) << "the bottom bar is shown over the track";
}

}  // namespace
}  // namespace e2e
