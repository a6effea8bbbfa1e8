// The HUD's prop buttons and guides: the button states, the first-match guide's start
// point and its end, and its stop when the HUD or the match goes away.
#include "MatchFixture.h"
#include "core/RoutineRunner.h"
#include "match/PropGuides.h"

namespace matchtest {
namespace {

using engine::Vector3;

TEST(PropButtons, StateFollowsCountAndVideoAllowance) {
    const struct {
        int count, video, limit;
        bool plus, badge, grey, interactable;
        const char* text;
    } cases[] = {
        {0, 3, 3, false, false, true, false, ""},
        {0, 1, 3, true, false, false, true, ""},
        {3, 3, 3, false, true, false, true, "3"},
        {-1, 0, 3, true, false, false, true, ""},
    };
    for (const auto& c : cases) {
        const PropButtonView v = PropButtonFor(c.count, c.video, c.limit);
        EXPECT_EQ(v.plusShown, c.plus);
        EXPECT_EQ(v.countShown, c.badge);
        EXPECT_EQ(v.grey, c.grey);
        EXPECT_EQ(v.interactable, c.interactable);
        EXPECT_EQ(v.countText, c.text);
    }
}

struct ClosableHud : RecordingHud {
    bool open = true;
    bool IsOpen() const override { return open; }
};

TEST_F(MatchTest, NoviceGuideStartsAtTheWaitingObjectsPartnerOrTheSecondObject) {
    Vector3 at;
    EXPECT_FALSE(NoviceGuideStart(*game, at));  // an empty table: no second child
    SelectObject* a = Spawn(0, Vector3(-2, 1, 0));
    EXPECT_FALSE(NoviceGuideStart(*game, at));  // one object only
    Spawn(1, Vector3(2, 1, 0));
    ASSERT_TRUE(NoviceGuideStart(*game, at));
    EXPECT_NEAR(at.x, 2, 0.5);
    game->selectedObj = a;
    EXPECT_FALSE(NoviceGuideStart(*game, at));  // no partner on the table
    Spawn(0, Vector3(0.5f, 1, 0));
    ASSERT_TRUE(NoviceGuideStart(*game, at));
    EXPECT_NEAR(at.x, 0.5, 0.5);
}

TEST_F(MatchTest, NoviceGuideRepeatsUntilTouchedAndTwoPairsAndStopsWithTheHud) {
    auto closable = std::make_shared<ClosableHud>();
    MatchServices::Instance().hud = closable;
    Spawn(0, Vector3(-2, 1, 0));
    Spawn(1, Vector3(2, 1, 0));
    KStore::RoutineRunner::Run(NoviceGuide());
    Frames(130);  // passes at 0 s and 2.5 s
    EXPECT_EQ(closable->guidePasses, 2);
    closable->dianji = true;
    game->levelScore = 1;  // touched, one pair only: on it goes
    Frames(125);
    EXPECT_EQ(closable->guidePasses, 3);
    game->levelScore = 2;
    Frames(250);
    EXPECT_EQ(closable->guidePasses, 3);
    // A guide whose HUD closes ends there.
    closable->dianji = false;
    KStore::RoutineRunner::Run(NoviceGuide());
    Frames(10);
    closable->open = false;
    Frames(250);
    EXPECT_EQ(closable->guidePasses, 4);
}

}  // namespace
}  // namespace matchtest
