// The daily topic on the booted client against the in-process server: the menu's topic
// button leads to the camp choice, the join to the topic screen with the camp allocation,
// and a topic win reported by the match's road shows in the camp statistics for the skin it
// was played with.
#include "BootFixture.h"
#include "match/MatchServices.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "pvp/TopicSystem.h"
#include "pvp/UIMatchTopicScreens.h"
#include "screens/UIMatchMain.h"

namespace e2e {
namespace {

class TopicRunTest : public BootedTest {
protected:
    template <typename T>
    static bool IsOpen() {
        return T::Instance() && !T::Instance()->IsClose();
    }
};

TEST_F(TopicRunTest, TheMenuLeadsToACampAndATopicWinCountsForItsDish) {
    ASSERT_TRUE(FramesUntil([] { return IsOpen<UIMatchMain>(); }));
    ASSERT_TRUE(FramesUntil([] { return UIMatchMain::Instance()->canClickTodayTopicBtn; }));
    UIMatchMain::Instance()->TodayTopicBtnClick();
    ASSERT_TRUE(FramesUntil([] { return IsOpen<UIMatchSelectCamp>(); }));
    PlayeData& p = PlayeData::Instance();
    EXPECT_EQ(p.todayCamp, 0);
    EXPECT_NE(p.TodayTopicExcelId, 0);

    UIMatchSelectCamp::Instance()->ChooseCamp(2);
    UIMatchSelectCamp::Instance()->JoinBtnClick();
    ASSERT_TRUE(FramesUntil([] { return IsOpen<UIMatchTodayTopicMain>() && IsOpen<UIMatchTeamAllocation>(); }));
    EXPECT_EQ(p.todayCamp, 2);
    EXPECT_FALSE(IsOpen<UIMatchSelectCamp>());
    EXPECT_FALSE(IsOpen<UIMatchMain>());
    EXPECT_EQ(UIMatchTeamAllocation::Instance()->CampName->text(), UIMatchTodayTopicMain::Instance()->Camp2Text->text());

    // The player cooks with skin 20003; a topic level won: the match's end refreshes the
    // pass counts through the composition.
    bool owned = false;  // a rewarded-video skin, owned before it is worn
    SkinSystem::Instance().SendMessage_SkinNew(20003, 1, [&] { owned = true; });
    ASSERT_TRUE(FramesUntil([&] { return owned; }));
    bool edited = false;
    PlayerSystem::Instance().SendMessage_PlayerEdit(3, "", 20003, [&] { edited = true; });
    ASSERT_TRUE(FramesUntil([&] { return edited; }));
    std::optional<std::string> battle;
    bool started = false;
    GameSystem::Instance().SendMessage_GameStart(2, [&](const std::optional<std::string>& id) {
        battle = id;
        started = true;
    });
    ASSERT_TRUE(FramesUntil([&] { return started; }));
    ASSERT_TRUE(battle);
    bool passed = false;
    GameSystem::Instance().SendMessage_GamePass(true, 0, 0, [&](bool ok) { passed = ok; });
    ASSERT_TRUE(FramesUntil([&] { return passed; }));
    bool refreshed = false;
    MatchServices::Instance().requestTeamPass([&](bool ok) { refreshed = ok; });
    ASSERT_TRUE(FramesUntil([&] { return refreshed; }));
    EXPECT_EQ(p.team2PassCount, 1);
    EXPECT_EQ(p.team1PassCount, 0);

    // The way back to the topic screen fetches the statistics: the dish is the player's skin.
    bool camp = false;
    MatchServices::Instance().requestTopicCampMain([&](bool ok) { camp = ok; });
    ASSERT_TRUE(FramesUntil([&] { return camp; }));
    const auto& dishes = TopicSystem::Instance().teamBSkinInfo;
    ASSERT_EQ(dishes.size(), 1u);
    EXPECT_EQ(dishes[0].id(), 20003);
    EXPECT_EQ(dishes[0].count(), 1);
    EXPECT_EQ(p.team2PlayCount, 1);
}

}  // namespace
}  // namespace e2e
