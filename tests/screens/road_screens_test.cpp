// The single-player road's screens over the package's templates: the main menu's rules and
// guarded buttons, the play-type map and time texts of the level start, the payout panel's
// cells and its one claim per payout, the challenge-skin draw.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/AppManager.h"
#include "engine/DateTime.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"
#include "player/SkinSystem.h"
#include "screens/GoldPayoutPanel.h"
#include "screens/MatchSetUps.h"
#include "screens/ScreenLinks.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchPlay.h"
#include "screens/UIMatchResults.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/SDKManager.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

class RoadScreensTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
    }
    static bool Shown(const engine::Ref<engine::Button>& b) { return b && b->sceneObject()->activeSelf(); }
};

TEST_F(RoadScreensTest, ThePlayTypeMapGoesBothWays) {
    const std::map<int, GameType> map = {{1, GameType::Main},         {2, GameType::TodayTopic},
                                         {3, GameType::UnlimitedTime}, {4, GameType::FruitsMode},
                                         {5, GameType::HellMode},      {6, GameType::ShoesMode},
                                         {7, GameType::LipstickMode},  {9, GameType::WFoodMode}};
    for (const auto& [type, mode] : map) {
        EXPECT_EQ(MatchSetUps::GameTypeOf(type), mode) << type;
        EXPECT_EQ(MatchSetUps::PlayTypeOf(mode), type) << type;
    }
    EXPECT_FALSE(MatchSetUps::GameTypeOf(8));
    EXPECT_FALSE(MatchSetUps::PlayTypeOf(GameType::PVPMode));
    EXPECT_EQ(MatchSetUps::OtherModePlayType(GameType::LipstickMode), 7);
    EXPECT_EQ(MatchSetUps::OtherModePlayType(GameType::Main), 4);
    EXPECT_FALSE(MatchSetUps::HasBattleId(std::string()));
    EXPECT_TRUE(MatchSetUps::HasBattleId(std::string("b1")));
}

TEST_F(RoadScreensTest, TheTimeTextsOfTheLevelStart) {
    EXPECT_EQ(UIMatchPlay::GetTimeNoChinese(3725), "01:02:05");
    EXPECT_EQ(UIMatchPlay::GetTimeNoChinese(59.9f), "00:00:59");
    EXPECT_EQ(UIMatchPlay::GetTimeNoChineseByMinutes(65), "01:05");
}

namespace {
bool MarkOn(const engine::Ref<engine::Button>& b, int child) {
    engine::Transform* t = b ? b->sceneObject()->transform() : nullptr;
    return t && child < t->childCount() && t->GetChild(child)->sceneObject()->activeSelf();
}
UIMatchPlay* OpenLevelStart() {
    PlayeData::Instance().CompleteTheNoviceGuide = true;  // not new: the prop panel
    UIMatchPlay* play = UIManager::Instance()->OpenUI<UIMatchPlay>();
    EXPECT_TRUE(play && play->GetBaoZhuBtn && play->yaoyiyaoBtn);
    return play;
}
void WatchVideo() {
    if (ADVCallBackEvent::videoCallBack) ADVCallBackEvent::videoCallBack();
}
}  // namespace

// The level-start popup's two video props. The firecracker is held for the next match; the
// shake prop runs 30 minutes from now, or 30 minutes past an end still running. Each star
// lands on its button, which then shows its owned mark and takes no further press.
TEST_F(RoadScreensTest, TheLevelStartVideosGrantTheFirecrackerAndHalfAnHourOfShake) {
    PlayeData& p = PlayeData::Instance();
    p.HaveBaoZhuProp = 0;
    p.ShakeRemainingTime = 0;
    UIMatchPlay* play = OpenLevelStart();
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(MarkOn(play->GetBaoZhuBtn, 1) && MarkOn(play->yaoyiyaoBtn, 1)) << "both offered";

    SDKManager::Instance().adVideoClickTime = 0;
    play->GetBaoZhuBtnRewardClick();
    WatchVideo();
    EXPECT_EQ(p.HaveBaoZhuProp, 1);
    Frames(40);  // the star's 0.7 s flight
    EXPECT_TRUE(MarkOn(play->GetBaoZhuBtn, 2));
    EXPECT_FALSE(MarkOn(play->GetBaoZhuBtn, 1));
    EXPECT_FALSE(play->GetBaoZhuBtn->IsInteractable());

    // A fresh shake from now, then one bought while it runs extends its end.
    for (double left : {0.0, 600.0}) {
        SCOPED_TRACE(left);
        const double now = PlayeData::ServerNowSeconds();
        p.ShakeRemainingTime = left > 0 ? now + left : 0;
        SDKManager::Instance().adVideoClickTime = 0;
        play->GetShakePropBtnRewardClick();
        WatchVideo();
        EXPECT_NEAR(p.ShakeRemainingTime, now + left + 1800, 1.0);
        Frames(40);
        EXPECT_TRUE(MarkOn(play->yaoyiyaoBtn, 2));
        EXPECT_FALSE(MarkOn(play->yaoyiyaoBtn, 1));
        EXPECT_FALSE(play->yaoyiyaoBtn->IsInteractable());
        EXPECT_TRUE(play->ShaketimeBG && play->ShaketimeBG->activeSelf());
    }
    p.ShakeRemainingTime = 0;
    AppManager::isOpenSkahe = false;
}

// With both props on offer exactly one hint shows, the shake's one time in three.
TEST_F(RoadScreensTest, TheLevelStartHintGoesToTheShakeOneTimeInThree) {
    PlayeData::Instance().HaveBaoZhuProp = 0;
    PlayeData::Instance().ShakeRemainingTime = 0;
    UIMatchPlay* play = OpenLevelStart();
    ASSERT_NE(play, nullptr);
    engine::Random::InitState(7);
    int shake = 0;
    const int draws = 600;
    for (int i = 0; i < draws; ++i) {
        play->RefreshInterface(true);
        const bool onShake = MarkOn(play->yaoyiyaoBtn, 3), onBaoZhu = MarkOn(play->GetBaoZhuBtn, 3);
        ASSERT_NE(onShake, onBaoZhu) << "one hint at a time";
        shake += onShake ? 1 : 0;
    }
    EXPECT_NEAR(shake, draws / 3, draws / 12);
}

TEST_F(RoadScreensTest, TheLeaderboardWindowAndMyPositionAtTheBandEdges) {
    struct Case {
        float p;
        int first, last;
    } cases[] = {{1.0f, 1, 5},     {0.9001f, 1, 5}, {0.9f, 6, 10},  {0.75f, 11, 15},
                 {0.6f, 16, 20},   {0.45f, 21, 25}, {0.3f, 26, 30}, {0.15f, 31, 35}, {0.0f, 31, 35}};
    for (const Case& c : cases) EXPECT_EQ(UIMatchMain::RankWindow(c.p), std::make_pair(c.first, c.last)) << c.p;
    EXPECT_FLOAT_EQ(UIMatchMain::MyPositionScroll(1), 1.0f);
    EXPECT_FLOAT_EQ(UIMatchMain::MyPositionScroll(2), 0.9678f);
    EXPECT_FLOAT_EQ(UIMatchMain::MyPositionScroll(35), 0.0f);
    EXPECT_FLOAT_EQ(UIMatchMain::MyPositionScroll(0), -2 / -34.1f + 0.9678f);
}

TEST_F(RoadScreensTest, TheMenuButtonsFollowTheNewPlayerRule) {
    PlayeData& p = PlayeData::Instance();
    struct Case {
        bool guide;
        int cleared;
        bool skin;
        bool play, topic;
    } cases[] = {{false, 0, false, true, false}, {true, 0, false, true, true}, {false, 1, false, false, true},
                 {false, 0, true, true, true}};
    for (const Case& c : cases) {
        p.CompleteTheNoviceGuide = c.guide;
        p.TodayPassCountCommon = c.cleared;
        SkinSystem::hasSkin20001 = c.skin;
        UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
        ASSERT_NE(menu, nullptr);
        menu->RefreshButton();
        EXPECT_EQ(Shown(menu->PlayBtn), c.play);
        EXPECT_EQ(Shown(menu->NotPlayBtn), !c.play);
        EXPECT_EQ(Shown(menu->TodayTopicBtn), c.topic);
        EXPECT_EQ(Shown(menu->ChangeDishesBtn), c.topic);
        EXPECT_EQ(UIMatchMain::CheckIsNewPlayer(), !c.topic);
    }
    SkinSystem::hasSkin20001 = false;
}

// The reset countdown counts to 00:00 of UTC+8 on the server's clock, wherever the phone is.
// The dish's name label over the menu goes with the next key, button or finger that goes down.
TEST_F(RoadScreensTest, AKeyButtonOrFingerGoingDownHidesTheSkinLabel) {
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    ASSERT_TRUE(menu && menu->skinInfo);
    engine::SceneObject* dish = engine::SceneObject::Create("dish");
    const std::vector<std::pair<const char*, std::function<void(bool)>>> presses = {
        {"key", [](bool down) { engine::Input::QueueKey(engine::KeyCode::Space, down); }},
        {"mouse", [](bool down) { engine::Input::QueueMouseButton(0, down); }},
        {"finger", [](bool down) {
             engine::Input::QueueTouch(1, down ? engine::TouchPhase::Began : engine::TouchPhase::Ended, {10, 10});
         }}};
    for (const auto& [name, press] : presses) {
        SCOPED_TRACE(name);
        menu->SetSkinInfo(dish->transform(), "红烧狮子头", {}, {});
        Frames(1);
        ASSERT_TRUE(menu->skinInfo->sceneObject()->activeSelf());
        press(true);
        Frames(2);
        EXPECT_FALSE(menu->skinInfo->sceneObject()->activeSelf());
        press(false);
        Frames(2);
    }
}

TEST_F(RoadScreensTest, TheResetCountdownFollowsTheServersDayOutsideUtc8) {
    engine::DateTime::SetLocalZone(engine::TimeSpan::FromHours(-5));
    // 2026-03-01 15:59:58 UTC = 23:59:58 in UTC+8.
    const int64_t utcMs = 1772380798000;
    CommonSystem::Instance().curServerTime = utcMs + CommonSystem::kUtc8OffsetMs;
    AppManager::TemporaryServerTimestamp = 0;
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    ASSERT_NE(menu, nullptr);
    Frames(1);
    ASSERT_TRUE(menu->ResetCountdown);
    EXPECT_EQ(menu->ResetCountdown->text(), "0:0:1后重置");
    CommonSystem::Instance().curServerTime += 2000;
    Frames(1);
    EXPECT_EQ(menu->ResetCountdown->text(), "23:59:59后重置");
    engine::DateTime::SetLocalZone(std::nullopt);
}

TEST_F(RoadScreensTest, AGuardedMenuButtonPressedTwiceSendsOneRequest) {
    std::vector<std::function<void(bool)>> rankReplies, topicReplies, campReplies;
    ScreenLinks& links = ScreenLinks::Get();
    links.rankList = [&](ScreenLinks::Done d) { rankReplies.push_back(d); };
    links.topicMain = [&](ScreenLinks::Done d) { topicReplies.push_back(d); };
    links.topicCampMain = [&](int, int, ScreenLinks::Done d) { campReplies.push_back(d); };
    PlayeData::Instance().CompleteTheNoviceGuide = true;
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    ASSERT_NE(menu, nullptr);
    menu->RankBtn->onClick.Invoke();
    menu->RankBtn->onClick.Invoke();
    EXPECT_EQ(rankReplies.size(), 1u);
    rankReplies[0](false);
    EXPECT_TRUE(menu->canClickRankBtn);
    menu->RankBtn->onClick.Invoke();
    EXPECT_EQ(rankReplies.size(), 2u);

    // The topic guard holds through the camp request that the topic reply starts.
    menu->TodayTopicBtn->onClick.Invoke();
    ASSERT_EQ(topicReplies.size(), 1u);
    topicReplies[0](true);
    ASSERT_EQ(campReplies.size(), 1u);
    menu->TodayTopicBtn->onClick.Invoke();
    EXPECT_EQ(topicReplies.size(), 1u);
    EXPECT_EQ(campReplies.size(), 1u);
    campReplies[0](false);
    EXPECT_TRUE(menu->canClickTodayTopicBtn);
}

// The leaderboard asks for its window only while the menu is on top and no guarded request
// is in flight; the first top window also asks for the whole list once.
TEST_F(RoadScreensTest, TheLeaderboardRefreshesEveryTwoSecondsWhileFree) {
    std::vector<std::pair<int, int>> windows;
    int lists = 0;
    std::vector<std::function<void(bool)>> pendingRank;
    ScreenLinks& links = ScreenLinks::Get();
    links.rankInfo = [&](int a, int b, ScreenLinks::Done d) {
        windows.emplace_back(a, b);
        if (d) d(true);
    };
    links.rankList = [&](ScreenLinks::Done d) {
        ++lists;
        if (d) pendingRank.push_back(d);
    };
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    ASSERT_NE(menu, nullptr);
    Frames(1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], std::make_pair(1, 5));
    EXPECT_EQ(lists, 1);
    Frames(99);  // 1.98 s
    EXPECT_EQ(windows.size(), 1u);
    Frames(2);
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_EQ(lists, 1);  // the whole list only after the first top window
    menu->RankBtn->onClick.Invoke();  // a guarded request in flight holds the refresh
    const size_t before = windows.size();
    Frames(110);
    EXPECT_EQ(windows.size(), before);
}

TEST_F(RoadScreensTest, APlayerWithoutPortraitGetsOneOnce) {
    PlayeData& p = PlayeData::Instance();
    p.playerId = 77;
    p.showIconUrl = "";
    p.playerShowIconId = 0;
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    ASSERT_NE(menu, nullptr);
    // Before the record has come from the server nothing is drawn: the player may have one.
    for (auto [info, chosen] : {std::pair{false, false}, {true, false}, {false, true}}) {
        p.showIconUrlRead = info;
        p.playerShowIconIdRead = chosen;
        Frames(2);
        EXPECT_EQ(p.playerShowIconId, 0) << info << chosen;
        EXPECT_EQ(p.showIconUrl, "");
    }
    p.showIconUrlRead = p.playerShowIconIdRead = true;
    Frames(1);
    const int icon = p.playerShowIconId;
    EXPECT_GE(icon, 1);
    EXPECT_LE(icon, 6);
    EXPECT_EQ(p.showIconUrl, std::to_string(icon));
    Frames(3);
    EXPECT_EQ(p.playerShowIconId, icon);
}

TEST_F(RoadScreensTest, TheSliderCellsAtTheirBounds) {
    struct Case {
        float v;
        int cell, multiple;
    } cases[] = {{0.0f, 0, 2},    {0.095f, 0, 2}, {0.0951f, 1, 3}, {0.225f, 1, 3}, {0.396f, 2, 4},
                 {0.4999f, 3, 5}, {0.5f, 3, 5},   {0.604f, 3, 5},  {0.776f, 4, 4}, {0.904f, 5, 3},
                 {0.9041f, 6, 2}, {1.0f, 6, 2}};
    for (const Case& c : cases) {
        int multiple = 0;
        EXPECT_EQ(GoldPayoutPanel::CellOf(c.v, &multiple), c.cell) << c.v;
        EXPECT_EQ(multiple, c.multiple) << c.v;
    }
}

class PayoutTest : public RoadScreensTest {
protected:
    UIMatchVictory* Open(int base) {
        SDKManager::Instance().adVideoClickTime = 0;  // no earlier video press within the debounce
        MatchGameController::gameType = GameType::Main;
        MatchServices::Instance().hud->localGoldNum = base;
        PlayeData::Instance().gold = 100;
        UIMatchVictory* v = UIManager::Instance()->OpenUI<UIMatchVictory>();
        EXPECT_NE(v, nullptr);
        return v;
    }
    static void Reward() {
        if (ADVCallBackEvent::videoCallBack) ADVCallBackEvent::videoCallBack();
    }
    static int Gold() { return PlayeData::Instance().gold; }
};

// Each claim pays once whatever the order of presses and video answers.
TEST_F(PayoutTest, EachClaimPaysExactlyOnce) {
    {
        UIMatchVictory* v = Open(40);
        v->panel.oneMultipleBtn->onClick.Invoke();
        v->panel.oneMultipleBtn->onClick.Invoke();
        v->panel.moreMultipleBtn->onClick.Invoke();
        EXPECT_EQ(Gold(), 140);
        v->Close();
    }
    {
        UIMatchVictory* v = Open(40);
        v->panel.jiantouCacheValue = 0.5f;
        v->panel.Update();
        v->panel.moreMultipleBtn->onClick.Invoke();
        EXPECT_FALSE(v->panel.oneMultipleBtn->IsInteractable());
        v->panel.oneMultipleBtn->onClick.Invoke();  // single during the video: refused
        EXPECT_EQ(Gold(), 100);
        Reward();
        Reward();  // a reward delivered twice
        EXPECT_EQ(Gold(), 300);
        v->resetBtn(true);  // a late reset after the payout gives nothing back
        EXPECT_FALSE(v->panel.oneMultipleBtn->IsInteractable());
        v->panel.oneMultipleBtn->onClick.Invoke();
        EXPECT_EQ(Gold(), 300);
        v->Close();
    }
    {
        UIMatchVictory* v = Open(40);
        v->panel.moreMultipleBtn->onClick.Invoke();
        v->resetBtn(true);  // the video failed
        EXPECT_TRUE(v->panel.oneMultipleBtn->IsInteractable());
        EXPECT_EQ(Gold(), 100);
        v->panel.oneMultipleBtn->onClick.Invoke();
        Reward();  // a stale reward of the failed video
        EXPECT_EQ(Gold(), 140);
    }
}

TEST_F(PayoutTest, TheCountUpsAndCoinFlightEndOnTheExactTotals) {
    UIMatchVictory* v = Open(37);
    v->panel.jiantouCacheValue = 0.3f;  // cell 2, x4
    v->panel.Update();
    v->panel.moreMultipleBtn->onClick.Invoke();
    Reward();
    EXPECT_EQ(Gold(), 248);
    EXPECT_FALSE(Shown(v->panel.normalReturnBtn));
    Frames(170);  // 3.4 s: the return button is offered
    EXPECT_EQ(v->panel.coinValue->text(), "+148");
    EXPECT_EQ(v->panel.GoldCoinsNum->text(), "248");
    ASSERT_TRUE(Shown(v->panel.normalReturnBtn));
    EXPECT_TRUE(v->panel.normalReturnBtn->IsInteractable());
    EXPECT_FALSE(Shown(v->panel.oneMultipleBtn));
}

// The unlimited-time reward is paid at once; the leave shows it with ten coins flying to the
// gold while the counter counts up to the new gold.
TEST_F(PayoutTest, TheUnlimitedLeaveFliesTenCoinsAndCountsUpToTheGold) {
    MatchGameController::gameType = GameType::UnlimitedTime;
    PlayeData::Instance().gold = 100;
    UIMatchVictory* v = UIManager::Instance()->OpenUI<UIMatchVictory>();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->limitedTimeBackBtn && v->unlimitedGoldCoinsNum);
    EXPECT_GE(Gold(), 1100);
    EXPECT_EQ(v->unlimitedGoldCoinsNum->text(), "100");
    v->limitedTimeBackBtn->onClick.Invoke();
    EXPECT_FALSE(v->limitedTimeBackBtn->IsInteractable());
    Frames(1);
    ASSERT_EQ(v->panel.coinList.size(), 10u);
    auto flying = [&] {
        int n = 0;
        for (const auto& c : v->panel.coinList) n += c && c->activeSelf();
        return n;
    };
    Frames(20);  // 0.4 s: the first coins are on their way
    EXPECT_GT(flying(), 0);
    Frames(55);  // 1.5 s: every coin has arrived, the counter is done
    EXPECT_EQ(flying(), 0);
    EXPECT_EQ(v->unlimitedGoldCoinsNum->text(), std::to_string(Gold()));
}

}  // namespace
