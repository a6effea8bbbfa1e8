// The segments and their reward track: the segment rule, the marker's duration rule, and the
// track against the in-process server (the walk that claims each reached row in turn, the
// repaired claim flags, the display-only item, the move down after a loss, a tap's claim
// whose tick waits for the save), with the segment-up popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "player/PlayeData.h"
#include "pvp/UIMatchPVPSegmentReward.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchPopups.h"
#include "tests/player/PlayerServerFixture.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

using Rules = engine::testing::RuntimeTest;

// Pins two pure functions on a three-threshold ladder. A segment is the number of thresholds
// reached, so a score equal to a threshold already counts. A step fills linearly from its
// threshold to the next and stays between 0 and 1: at 400, step 1 is (400 - 300) / (600 - 300) =
// 1/3, while step 0 is already full.
TEST_F(Rules, TheSegmentOfAScoreAndTheStepsBetweenSegments) {
    const std::vector<int> t = {100, 300, 600};
    // score, segment, fill of step 0, fill of step 1
    for (auto [score, segment, step0, step1] : std::vector<std::tuple<int, int, float, float>>{
             {50, 0, 0.0f, 0.0f},    {100, 1, 0.0f, 0.0f}, {200, 1, 0.5f, 0.0f},
             {300, 2, 1.0f, 0.0f},   {400, 2, 1.0f, 1.0f / 3}, {600, 3, 1.0f, 1.0f}, {9000, 3, 1.0f, 1.0f}}) {
        EXPECT_EQ(PvpSegment::SegmentOf(score, t), segment) << score;
        EXPECT_FLOAT_EQ(PvpSegment::StepFill(score, 0, t), step0) << score;
        EXPECT_FLOAT_EQ(PvpSegment::StepFill(score, 1, t), step1) << score;
    }
    // The package's ladder starts at 0, so every score has a segment.
    const std::vector<int> ladder = PvpSegment::Thresholds();
    ASSERT_EQ(ladder.size(), 10u);
    EXPECT_EQ(PvpSegment::SegmentOf(0, ladder), 1);
    // Segment 7 at 2799 means the eighth threshold lies above that score. A score of 5000 has
    // reached the last one.
    EXPECT_EQ(PvpSegment::SegmentOf(2799, ladder), 7);
    EXPECT_EQ(PvpSegment::SegmentOf(5000, ladder), 10);
}

// The time follows the distance, whichever way the marker goes, at 350 units a second. From 100 to
// 566 is 466 points, or 699 units, which takes just under 2 seconds. A walk of 20 points is raised
// to 1 second. From 0 to 699 still takes its natural time of just under 3 seconds, but 700 points
// would take exactly 3 and gets 5 instead, so the duration jumps there.
TEST_F(Rules, TheMarkerTakesAtLeastASecondAndFiveForAnyLongWalk) {
    const float k = UIMatchPVPSegmentReward::kUnitsPerPoint;
    for (auto [from, to, seconds] : std::vector<std::tuple<int, int, float>>{
             {0, 20, 1.0f}, {100, 566, 699.0f / 350}, {700, 0, 5.0f}, {0, 700, 5.0f}, {0, 699, 1048.5f / 350}}) {
        EXPECT_FLOAT_EQ(UIMatchPVPSegmentReward::MoveDuration(from * k, to * k), seconds) << from << " to " << to;
    }
    SegmentRewardTotalData row;
    row.data = {{10001, 50, false}, {10002, 5, false}};
    EXPECT_EQ(PvpSegment::ClaimKey(300), "segmentReward_300");
    // The stored text pairs each item id with the given flag in row order. The amounts 50 and 5 do
    // not appear in it, and the rows' own false flags do not matter.
    EXPECT_EQ(PvpSegment::FlagsValue(row, 1), "10001-1~10002-1");
}

// Logs in before each test body, so a test can put stored values on the server, open the track and
// compare what was saved.
class SegmentTrackTest : public playertest::PlayerServerTest {
protected:
    void SetUp() override {
        PlayerServerTest::SetUp();
        ScreenOpeners::Install();
        Login();
    }
    // A missing object counts as hidden, so a true result also proves that the object exists.
    static bool Shown(engine::SceneObject* o) { return o && o->activeSelf(); }
};

// Walks the marker up to 700 from stored flags that are partly claimed and partly incomplete, then
// down to 650 on a second visit. The flags are stored before the track opens, because opening it
// starts the walk.
TEST_F(SegmentTrackTest, TheMarkerClaimsEachReachedRowInTurnThenSettlesOnTheTrophyScore) {
    Store("segmentReward_100", "10001-1~10002-0");  // only the display-only item left
    Store("segmentReward_300", "10001-1");          // short: two items to append
    PlayeData& p = PlayeData::Instance();
    p.pvpScore = 700;
    UIMatchPVPSegmentReward* track = UIManager::Instance()->OpenUI<UIMatchPVPSegmentReward>();
    ASSERT_NE(track, nullptr);
    std::vector<int> claims;
    std::vector<int> secondGifts;
    bool grantedOnTheWay = true;
    // The condition does work of its own: on each pass it records and closes the popup that a
    // claim opened, so the walk can go on to the next row.
    ASSERT_TRUE(PumpUntil([&] {
        // A popup that is loading or already closing is skipped. Without the closing check, one
        // that outlives its close click for a few passes would be recorded twice.
        if (UIMatchGetItem* got = UIMatchGetItem::Instance(); got && !got->loading && !got->IsClose()) {
            claims.push_back(track->curSegmentIntegral);
            got->OnCloseBtnClick();
        }
        // Rows that start a new segment show this popup instead of the plain item popup. Both feed
        // the same list, so the order of claims is kept across the two kinds.
        if (UIMatchAscendingSegment* up = UIMatchAscendingSegment::Instance(); up && !up->loading && !up->IsClose()) {
            claims.push_back(track->curSegmentIntegral);
            secondGifts.push_back(up->gift2ID);
            // The flag starts true and can only turn false, so it proves something only if such a
            // gift was seen. The check of secondGifts below makes sure of that.
            if (up->gift2ID == 10002)
                grantedOnTheWay = grantedOnTheWay &&
                                  engine::RectTransform::Of(up->gift2Icon->transform())->sizeDelta() == engine::Vector2{54, 61} &&
                                  up->gift2Icon->transform()->GetChild(1)->sceneObject()->activeSelf();
            up->OnConfirm();
        }
        // Both parts are needed: the score says where the marker has arrived, and the click
        // permission says the track is at rest.
        return p.segmentUIScore == 700 && track->isAllowClickReward;
    }));
    EXPECT_EQ(claims, (std::vector<int>{50, 200, 300, 450, 600})) << "the row at 100 holds only item 10002";
    EXPECT_EQ(secondGifts, (std::vector<int>{10002, 10002})) << "the segment rows at 300 and 600";
    EXPECT_TRUE(grantedOnTheWay) << "a second gift of item 10002 shows at 54 x 61 with its extra child";
    // Saves are answered later, so the server's values are read only after everything pending has
    // settled.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("segmentUIScore"), "700");
    EXPECT_EQ(Stored("segmentUIMaxScore"), "700");
    EXPECT_EQ(Stored("segmentReward_300"), "10001-1~20010-1~10002-1") << "repaired, then claimed";
    EXPECT_EQ(Stored("segmentReward_100"), "10001-1~10002-0");
    EXPECT_EQ(Stored("segmentReward_800"), "10001-0") << "a row above the score is created unclaimed";
    EXPECT_EQ(Stored("diamond"), "") << "item 10002 is never granted";
    EXPECT_EQ(track->moveCurScore->text(), "700");
    EXPECT_TRUE(Shown(track->RowAt(100)->gou.get())) << "a row with only item 10002 left shows as claimed";
    EXPECT_FALSE(Shown(track->RowAt(800)->gou.get()));
    track->Close();

    // A loss: the next visit walks the marker down, and the highest score stays.
    p.pvpScore = 650;
    // The second visit starts from the saved marker score of 700, not from 0, which is why the
    // marker has to walk down to 650.
    track = UIManager::Instance()->OpenUI<UIMatchPVPSegmentReward>();
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return p.segmentUIScore == 650 && track->isAllowClickReward; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("segmentUIScore"), "650");
    EXPECT_EQ(Stored("segmentUIMaxScore"), "700");
    EXPECT_EQ(UIMatchGetItem::Instance(), nullptr) << "nothing is claimed on the way down";
}

// With the marker score, the highest score and the trophy score all at 60, there is nothing to
// walk. The row at 50 therefore stays unclaimed and waits for a tap, while the row at 100 is out
// of reach.
TEST_F(SegmentTrackTest, ATappedRowShowsItsTickOnlyOnceTheClaimIsSaved) {
    Store("segmentUIScore", "60");
    Store("segmentUIMaxScore", "60");
    PlayeData::Instance().pvpScore = 60;
    UIMatchPVPSegmentReward* track = UIManager::Instance()->OpenUI<UIMatchPVPSegmentReward>();
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return track->isAllowClickReward; })) << "the marker rests on the trophy score";
    PVPSegmentRewardObj* row = track->RowAt(50);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(Shown(row->canGetBg.get()));
    EXPECT_FALSE(Shown(track->RowAt(100)->canGetBg.get())) << "above the highest score reached";
    // This tap must do nothing. It comes before the valid one, and the stored flags below show
    // that it claimed nothing.
    track->RowAt(100)->OnCheckGetBtnClick();
    row->OnCheckGetBtnClick();
    // No frame runs between the tap and this check, so the server's answer cannot have arrived
    // yet.
    EXPECT_FALSE(Shown(row->gou.get())) << "no tick before the save is answered";
    ASSERT_TRUE(PumpUntil([&] { return Shown(row->gou.get()); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("segmentReward_50"), "10001-1");
    EXPECT_EQ(Stored("segmentReward_100"), "10001-0~10002-0") << "a row above the highest score is not claimed";
    ASSERT_TRUE(PumpUntil([] { return UIMatchGetItem::Instance() && !UIMatchGetItem::Instance()->loading; }));
    EXPECT_FALSE(Shown(row->canGetBg.get()));
}

// The scrolling content is as long as the track the table makes: every row lies inside it (a
// row outside can never be scrolled to), and it ends within a view below the last one.
TEST_F(SegmentTrackTest, TheListScrollsOverEveryRowAndNoFurther) {
    UIMatchPVPSegmentReward* track = UIManager::Instance()->OpenUI<UIMatchPVPSegmentReward>();
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return track->isAllowClickReward; }));
    ASSERT_TRUE(track->rewardContent && track->middle);
    // Takes the lowest and highest world y of the four corners. World space lets rectangles with
    // different parents be compared directly.
    auto span = [](engine::RectTransform& rt) {
        float lo = 1e9f, hi = -1e9f;
        for (const engine::Vector3& c : rt.GetWorldCorners()) lo = std::min(lo, c.y), hi = std::max(hi, c.y);
        return std::pair{lo, hi};
    };
    const auto [contentLo, contentHi] = span(*track->rewardContent);
    const auto [viewLo, viewHi] = span(*engine::RectTransform::Of(track->middle->transform()));
    // Starts at the content's top edge, so the first row inside the content already lowers it.
    float lowest = contentHi;
    int rows = 0, top = 0;
    for (const auto& ref : track->pvpSegmentRewardObjList) {
        ASSERT_TRUE(ref && ref->Root);
        const auto [lo, hi] = span(*engine::RectTransform::Of(ref->Root->transform()));
        EXPECT_GE(lo, contentLo) << "the row of " << ref->class_scoreID << " points lies below the scrolling content";
        EXPECT_LE(hi, contentHi) << "the row of " << ref->class_scoreID << " points lies above the scrolling content";
        lowest = std::min(lowest, lo);
        top = std::max(top, ref->class_scoreID);
        ++rows;
    }
    // Without this, an empty list would pass every check inside the loop.
    EXPECT_GE(rows, 10);
    EXPECT_GE(top, 5000) << "the table's top tier is on the track";
    // The left side is the empty space under the last row. If the view were 800 units high and
    // that space 900, the list could be scrolled until no row was visible.
    EXPECT_LT(lowest - contentLo, viewHi - viewLo) << "the content runs on for more than a view past the last row";
}

// Fills the same popup twice, first with one gift and then with three. The second fill has to
// bring back the count label that the first one hid.
TEST_F(Rules, TheSegmentUpPopupShowsOneOrTwoGifts) {
    ScreenOpeners::Install();
    UIMatchAscendingSegment* up = UIManager::Instance()->OpenUI<UIMatchAscendingSegment>();
    ASSERT_NE(up, nullptr);
    engine::OrderedMap<int, int> one;
    one.Set(10001, 1);
    up->ShowInfo(2, one);
    EXPECT_FALSE(up->gift2Icon->sceneObject()->activeSelf());
    EXPECT_FALSE(up->gift1Num->sceneObject()->activeSelf()) << "a count of 1 is not shown";
    engine::OrderedMap<int, int> two;
    two.Set(10001, 2);
    two.Set(80002, 3);
    two.Set(80008, 4);
    up->ShowInfo(2, two);
    EXPECT_EQ(std::make_tuple(up->gift1ID, up->gift2ID), std::make_tuple(10001, 80002)) << "only the first two";
    EXPECT_TRUE(up->gift1Num->sceneObject()->activeSelf());
    EXPECT_EQ(up->gift1Num->text(), "2");
    EXPECT_EQ(up->gift2Num->text(), "3");
    bool closed = false;
    // The popup was opened directly, without a track, so the test supplies the close action
    // itself.
    up->actionClose = [&closed] { closed = true; };
    up->OnConfirm();
    EXPECT_TRUE(closed) << "confirming runs the track's close action";
}

}  // namespace
