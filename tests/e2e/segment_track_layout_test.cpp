// The segment reward track as the player sees it: each reward row beside its score mark, none
// drawn over another (the first rows are only 50 points apart on the track).
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "pvp/UIMatchPVPSegmentReward.h"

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

}  // namespace
}  // namespace e2e
