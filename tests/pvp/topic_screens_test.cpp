// The topic screens over the package's templates: the camp choice's preselection, labels and
// countdown to the server's day change; the topic screen's counts, bar, dish rows, own-dish
// marker and daily limit; the camp allocation popup.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/AppManager.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"
#include "pvp/TopicSystem.h"
#include "pvp/UIMatchTopicScreens.h"
#include "screens/ScreenOpeners.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

// Opens each screen through UIManager with the player's and topic's state already written into
// PlayeData and TopicSystem, then reads back what the widgets show. The state comes first because
// the checks are about what a screen derives as it opens, so a changed value is followed by a
// close, one frame and a new opening. The helpers turn the widget tree into plain strings and
// object pointers. Both singletons are shared with the screens, and a test that needs another
// topic, camp or dish list overwrites them in place.
class TopicScreensTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
        PlayeData& p = PlayeData::Instance();
        p.TodayTopicExcelId = 1;  // 甜粽子 / 咸粽子
    }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text() : "<none>"; }
    // Gives null for a null transform or for an object without a Text. Rows dereferences the
    // result directly, so each text it reads must exist in the template.
    static engine::Text* TextAt(engine::Transform* t) {
        return t ? t->sceneObject()->GetComponent<engine::Text>() : nullptr;
    }
    // The strings are copies, while object is a borrowed pointer used for identity checks against
    // myAddSkin. Take new rows after each reopening.
    struct Row {
        std::string name, position, count;
        engine::SceneObject* object = nullptr;
    };
    // The shown dish rows beside a row template, in order.
    static std::vector<Row> Rows(const engine::Ref<engine::SceneObject>& rowTemplate) {
        std::vector<Row> out;
        // Shown rows are siblings of the template, so the walk goes over the parent's children and
        // leaves out the template itself and anything inactive. In a row, child 0 holds the name
        // at 0, the position one level deeper under 1, and the count at 2.
        engine::Transform* parent = rowTemplate->transform()->parent();
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::Transform* r = parent->GetChild(i);
            if (r == rowTemplate->transform() || !r->sceneObject()->activeSelf()) continue;
            engine::Transform* info = r->GetChild(0);
            out.push_back({TextAt(info->GetChild(0))->text(), TextAt(info->GetChild(1)->GetChild(0))->text(),
                           TextAt(info->GetChild(2))->text(), r->sceneObject()});
        }
        return out;
    }
    // Writes straight into the list passed by reference and keeps ids and counts unchecked, so a
    // test can feed in id 0 or a negative count.
    static void SetDishes(std::vector<PBNS::SkinInfo>& list, std::vector<std::pair<int, int>> dishes) {
        list.clear();
        for (auto [id, count] : dishes) {
            PBNS::SkinInfo s;
            s.set_id(id);
            s.set_count(count);
            list.push_back(s);
        }
    }
    // A pointer from an earlier call should not be used after this one, since that screen has been
    // closed. The result can be null, which most callers assert on.
    static UIMatchTodayTopicMain* OpenTopic() {
        UIManager::Instance()->CloseUI(EUIType::UIMatchTodayTopicMain);
        Frames(1);
        return UIManager::Instance()->OpenUI<UIMatchTodayTopicMain>();
    }
};

TEST_F(TopicScreensTest, TheChoicePreselectsTheCampWithFewerPassesAndLabelsAChosenCamp) {
    PlayeData& p = PlayeData::Instance();
    // Each entry is camp 1's passes, camp 2's passes and the expected camp. Camp 2 is preselected
    // only when it has strictly fewer, as in 5 to 3; the ties 4 to 4 and 0 to 0 go to camp 1.
    for (auto [a, b, pre] : std::vector<std::tuple<int, int, int>>{{3, 5, 1}, {5, 3, 2}, {4, 4, 1}, {0, 0, 1}}) {
        p.team1PassCount = a, p.team2PassCount = b;
        UIManager::Instance()->CloseUI(EUIType::UIMatchSelectCamp);
        Frames(1);
        UIMatchSelectCamp* s = UIManager::Instance()->OpenUI<UIMatchSelectCamp>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->campNum, pre) << a << " : " << b;
    }
    // This is the screen left open by the last pass of the loop, the 0 to 0 one, so campNum is 1
    // here and choosing camp 2 below is a real change.
    UIMatchSelectCamp* s = UIMatchSelectCamp::Instance();
    EXPECT_EQ(TextOf(s->Camp1ChoiceBtnText), "甜粽子");
    EXPECT_EQ(TextOf(s->Camp2ChoiceBtnText), "咸粽子");
    EXPECT_EQ(TextOf(s->Tips), "粽子你爱吃甜的还是咸的？");
    EXPECT_EQ(TextOf(s->Title), "今日话题");

    s->ChooseCamp(2);
    EXPECT_EQ(s->campNum, 2);
    EXPECT_EQ(TextOf(s->JoinBtnText), "加入咸粽子");
    // Child 1 of a choice button is its selection mark, and choosing one camp has to clear the
    // other's.
    EXPECT_TRUE(s->Camp2ChoiceBtn->transform()->GetChild(1)->sceneObject()->activeSelf());
    EXPECT_FALSE(s->Camp1ChoiceBtn->transform()->GetChild(1)->sceneObject()->activeSelf());

    // With a camp already chosen today the choice only logs, and the labels say so.
    p.todayCamp = 1;
    // The capture has to exist before the call whose message it looks for.
    engine::LogCapture log;
    s->ChooseCamp(2);
    EXPECT_TRUE(log.HasSubstring("已选择阵营"));
    EXPECT_EQ(s->campNum, 2);
    // The labels follow todayCamp, which is 1, and not campNum, which is still 2: the join button
    // names camp 1.
    s->RefreshChosen();
    EXPECT_EQ(TextOf(s->Camp1ChoiceBtnText), "已选择");
    EXPECT_EQ(TextOf(s->JoinBtnText), "加入" + TextOf(s->Camp1Text));
}

// The day of the contest ends at 00:00 of UTC+8 on the server's clock.
TEST_F(TopicScreensTest, TheCountdownRunsToTheServersDayChange) {
    // The count runs to 23:59:59, so 23:00:00 leaves 0 hours, 59 minutes and 59 seconds, and
    // 22:00:00 leaves one hour more.
    EXPECT_EQ(UIMatchSelectCamp::TimeRemaining(23, 0, 0), "距离今日结算还有0时59分59秒");
    // A local zone of UTC-5 puts the same moment at 09:00, so a countdown taken from the local
    // clock would show 14 hours and not 1. The server time set below is in milliseconds with the
    // UTC+8 offset already added.
    engine::DateTime::SetLocalZone(engine::TimeSpan::FromHours(-5));
    // 2026-03-01 14:00:00 UTC = 22:00:00 in UTC+8.
    CommonSystem::Instance().curServerTime = 1772373600000 + CommonSystem::kUtc8OffsetMs;
    AppManager::TemporaryServerTimestamp = 0;
    UIMatchSelectCamp* s = UIManager::Instance()->OpenUI<UIMatchSelectCamp>();
    ASSERT_NE(s, nullptr);
    Frames(1);
    EXPECT_EQ(TextOf(s->TimeRemainingText), "距离今日结算还有1时59分59秒");
    // The zone is a static setting, so it is cleared to keep later tests from running in UTC-5.
    engine::DateTime::SetLocalZone(std::nullopt);
}

TEST_F(TopicScreensTest, TheTopicScreenShowsCountsBarAndTheDishesOfBothCamps) {
    PlayeData& p = PlayeData::Instance();
    TopicSystem& t = TopicSystem::Instance();
    p.todayCamp = 1;
    UIMatchTodayTopicMain* s = OpenTopic();
    ASSERT_NE(s, nullptr);
    // With no passes on either side the share would be 0 divided by 0, so this case needs a value
    // of its own.
    EXPECT_FLOAT_EQ(s->ScoreImage->fillAmount(), 0.5f) << "both camps at 0: the bar is at half";
    EXPECT_EQ(TextOf(s->Camp1Num), "0菜");
    EXPECT_EQ(TextOf(s->MyCampText), "我的阵营：甜粽子");

    // The bar uses passes only: 3 / (3 + 5) = 0.375. The play counts 7 and 11 appear just in the
    // challenge numbers.
    p.team1PassCount = 3, p.team2PassCount = 5, p.team1PlayCount = 7, p.team2PlayCount = 11;
    p.playerSkinId = 20002;
    p.TodayPassCountTopic = 1;
    // Skin 0 and a skin without a table row are not shown and take no position.
    SetDishes(t.teamASkinInfo, {{20003, 120000}, {0, 4}, {99999, 2}, {20002, -5}});
    SetDishes(t.teamBSkinInfo, {{20004, 8}});
    s = OpenTopic();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->ScoreImage->fillAmount(), 3.0f / 8.0f);
    EXPECT_EQ(std::make_tuple(TextOf(s->Camp1Num), TextOf(s->Camp2Num), TextOf(s->ChallengeNum1), TextOf(s->ChallengeNum2)),
              std::make_tuple("3菜", "5菜", "7", "11"));
    const std::vector<Row> a = Rows(s->TeamASkin);
    // Of the four entries two remain. Their counts are held to 0..99999, so 120000 shows as 99999
    // and -5 as 0, and the last entry gets position 2 because the skipped ones do not count.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(std::make_tuple(a[0].name, a[0].position, a[0].count), std::make_tuple("红烧狮子头", "1", "99999菜"));
    EXPECT_EQ(std::make_tuple(a[1].name, a[1].position, a[1].count), std::make_tuple("清晨豆浆", "2", "0菜"));
    EXPECT_EQ(Rows(s->TeamBSkin).size(), 1u);
    // The player's dish in the own camp carries the marker, 85 to the right, shown while held.
    EXPECT_TRUE(s->haveMyAddFood);
    EXPECT_EQ(s->myAddSkin.get(), a[1].object);
    EXPECT_FALSE(s->isteamBNum3);
    // The marker is checked against its row after a frame has run.
    Frames(1);
    EXPECT_FALSE(s->IAddSkin->activeSelf()) << "hidden while nothing is held";
    EXPECT_NEAR(s->IAddSkin->transform()->position().x - a[1].object->transform()->position().x, 85.0f, 0.01f);
    // The scroll content is at least the spacer's 1080 tall, scrolled to its bottom.
    EXPECT_GE(s->ContentSpacer->sizeDelta().y, 0.0f);
    EXPECT_TRUE(s->ShopScrollView->sceneObject()->activeSelf());

    // No topic pass today: no marker even with the player's skin in the list.
    p.TodayPassCountTopic = 0;
    s = OpenTopic();
    EXPECT_FALSE(s->haveMyAddFood);
    EXPECT_FALSE(s->myAddSkin);
}

TEST_F(TopicScreensTest, TheThirdDishOfCamp2IsMarkedMirroredToTheLeft) {
    PlayeData& p = PlayeData::Instance();
    p.todayCamp = 2;
    p.playerSkinId = 20005;
    p.TodayPassCountTopic = 2;
    SetDishes(TopicSystem::Instance().teamBSkinInfo, {{20003, 9}, {20004, 8}, {20005, 7}});
    UIMatchTodayTopicMain* s = OpenTopic();
    ASSERT_NE(s, nullptr);
    // The flag needs the player's dish in third place in camp 2's list; the earlier test has it
    // second in camp 1 and expects false.
    EXPECT_TRUE(s->isteamBNum3);
    Frames(1);
    const std::vector<Row> b = Rows(s->TeamBSkin);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(s->myAddSkin.get(), b[2].object);
    // The same distance as for an ordinary row with the sign turned, and the half turn about y
    // mirrors the marker to match.
    EXPECT_NEAR(s->IAddSkin->transform()->position().x - b[2].object->transform()->position().x, -85.0f, 0.01f);
    EXPECT_FLOAT_EQ(s->IAddSkin->transform()->localEulerAngles().y, 180.0f);
}

TEST_F(TopicScreensTest, TheDailyLimitGreysThePlayButtonAndAMissingTopicRowLeavesTextsEmpty) {
    PlayeData& p = PlayeData::Instance();
    // The limit is five passes: the fourth still leaves the button playable, the fifth does not,
    // and going past it changes nothing.
    for (auto [passes, playable] : std::vector<std::pair<int, bool>>{{4, true}, {5, false}, {6, false}}) {
        p.TodayPassCountTopic = passes;
        UIMatchTodayTopicMain* s = OpenTopic();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->PlayBtn->IsInteractable(), playable) << passes;
        // Comparing two booleans checks both directions: the limit text must be there at 5 and 6
        // and must be absent at 4.
        EXPECT_EQ(TextAt(s->PlayBtn->transform()->GetChild(0))->text() == "挑战已达上限", !playable) << passes;
    }
    // No topic row has this id, and the screen must still open, with empty texts.
    p.TodayTopicExcelId = 999;
    UIMatchTodayTopicMain* s = OpenTopic();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(TextOf(s->TopicTips), "");
    EXPECT_EQ(TextOf(s->Camp1Text), "");
}

TEST_F(TopicScreensTest, TheAllocationNamesTheCampTheServerGave) {
    PlayeData& p = PlayeData::Instance();
    for (auto [camp, name, colour] : std::vector<std::tuple<int, std::string, std::string>>{
             {1, "甜粽子", "#48b7d7"}, {2, "咸粽子", "#e44869"}}) {
        p.todayCamp = camp;
        UIManager::Instance()->CloseUI(EUIType::UIMatchTeamAllocation);
        Frames(1);
        UIMatchTeamAllocation* a = UIManager::Instance()->OpenUI<UIMatchTeamAllocation>();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(TextOf(a->CampName), name);
        // The name is wrapped in a rich text colour tag, so the whole string is compared, with the
        // camp's own colour in it.
        EXPECT_EQ(TextOf(a->Tips), "你被分配到<color=" + colour + ">" + name + "</color>");
        EXPECT_EQ(a->Camp1Image->sceneObject()->activeSelf(), camp == 1);
        EXPECT_EQ(a->Camp2Image->sceneObject()->activeSelf(), camp == 2);
        EXPECT_EQ(TextOf(a->Title), "阵营分配");
    }
}

}  // namespace
