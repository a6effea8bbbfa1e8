// The video screens: the waiting panel, the stamina offer, the level-start prop offer.
#include <map>

#include "tests/support/TemplateHooks.h"
#include "engine/FileIO.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/AdScreens.h"
#include "sdk/OVSDKManager.h"
#include "tests/sdk/SdkFixture.h"
#include "ui/UIManager.h"

namespace sdktest {
namespace {

// Opens the video screens over a small hand-written UI root and checks what each does with time,
// arguments and button presses. Every test relies on the prefabs registered during set-up, since
// UIManager builds its panels from them. The waiting panel also needs an initialised SDK and
// simulated seconds, while the two offer screens are driven directly through their buttons.
class AdScreensTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // The refs 2 and 3 name ids inside this same template: the RectTransform of Front and its
        // Canvas. Changing an id without its ref would leave the root's fields unlinked.
        Put(101, R"({"name": "UIRoot", "components": [{"type": "UIRoot", "fields": {
              "ui_canvas_main_front": {"ref": 2}, "canvas_main_front": {"ref": 3}}}],
            "children": [{"name": "Front", "id": 2, "transform": {"type": "RectTransform"},
                          "components": [{"type": "Canvas", "id": 3}]}]})");
        PutFile(100009, "UI_PausePanel");
        PutFile(100014, "UI_AdvTV");
        PutFile(100059, "UI_MatchPlayADV");
        prefabs.Install();
    }
    void Put(int id, const std::string& json) { prefabs.Put(id, json); }
    void PutFile(int id, const std::string& name) { prefabs.PutFile(id, name); }
    engine::testing::TemplateHooks prefabs;
};

TEST_F(AdScreensTest, TheWaitingPanelShowsTheVideoOrGivesUpAfterTenSeconds) {
    InitSdk();
    int rewards = 0;
    ADVCallBackEvent::SetVideoCallBack([&] { ++rewards; });
    DOVODAZIZuvurod::Instance().showADVAction = [&] { ++rewards; };
    // With loads that never finish, no video becomes ready and the panel has to run its whole
    // waiting time.
    platform::PublisherScripting().adLoad = platform::PublisherAdLoad::Never;
    UIPausePanel* panel = UIManager::Instance()->OpenUI<UIPausePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->layer_order, UIBase::UILayerOrder::Notice);
    ASSERT_TRUE(panel->closeBtn);
    EXPECT_FALSE(panel->closeBtn->sceneObject()->activeSelf());
    // At 0.02 s a frame this is 245 frames. The next 10 reach 5.1 s, past the point where the
    // close button appears, and 250 more reach 10.1 s, past the time limit.
    Seconds(4.9f);
    EXPECT_FALSE(panel->closeBtn->sceneObject()->activeSelf());
    Seconds(0.2f);
    EXPECT_TRUE(panel->closeBtn->sceneObject()->activeSelf());
    Seconds(5.0f);
    EXPECT_EQ(UIPausePanel::Instance(), nullptr);
    EXPECT_EQ(SDKUi::Seen().tips, std::vector<std::string>{"视频加载失败，请检查网络后重试"});
    // Giving up also clears both pending callbacks, so neither is left behind for a later video.
    EXPECT_FALSE(ADVCallBackEvent::videoCallBack);
    EXPECT_FALSE(DOVODAZIZuvurod::Instance().showADVAction);
    EXPECT_EQ(platform::PublisherHistory().adLoads, 1);  // the next video is asked for

    // With a video ready the panel shows it and goes.
    platform::PublisherScripting().adLoad = platform::PublisherAdLoad::Normal;
    // Readiness is set by hand, so the reopened panel finds a video at once and closes within two
    // frames.
    DOVODAZIZuvurod::Instance().SetRewardAdReady(true);
    panel = UIManager::Instance()->OpenUI<UIPausePanel>();
    ASSERT_NE(panel, nullptr);
    panel->SetAdvType(QmrAnalytics::eAdvType::shakeProp);
    Frames(2);
    EXPECT_EQ(UIPausePanel::Instance(), nullptr);
    EXPECT_EQ(OVSDKManager::Instance().curAdvType, QmrAnalytics::eAdvType::shakeProp);
    EXPECT_EQ(SentOfType("5402").size(), 1u);  // the show reached the SDK side
}

TEST_F(AdScreensTest, TheStaminaOfferTextFollowsItsArgument) {
    struct Case {
        int n;
        const char* text;
    } cases[] = {{1, "体力不足，是否观看视频获得 1 点体力"}, {2, "观看视频获得 2 点体力"}, {3, "飞·起飞~芜湖~"}};
    for (auto& c : cases) {
        // Closing the panel at the end of each round lets the next open apply its own argument.
        // Arguments 1 and 2 have their own offer texts, and 3 gets the remaining one.
        UIAdvTv* tv = UIManager::Instance()->OpenUI<UIAdvTv>({c.n});
        ASSERT_NE(tv, nullptr);
        ASSERT_TRUE(tv->advInfo);
        EXPECT_EQ(tv->advInfo->text(), c.text) << c.n;
        tv->closeBtn->onClick.Invoke();
        EXPECT_EQ(UIAdvTv::Instance(), nullptr);
    }
}

TEST_F(AdScreensTest, ThePropOfferTakesAnyOtherValueForTheFirecracker) {
    std::vector<int> offers;
    SDKLinks::Get().levelStartVideoOffer = [&](int type) { offers.push_back(type); };
    UIMatchPlayADV* offer = UIManager::Instance()->OpenUI<UIMatchPlayADV>();
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->propImage);
    auto* rt = dynamic_cast<engine::RectTransform*>(offer->propImage->transform());
    ASSERT_NE(rt, nullptr);
    // Type 1 is kept and puts the picture at x = -120. The later 0 is stored as 2 and moves it to
    // x = 0, and each press reports the stored type, giving 1 then 2.
    offer->SetData(1);
    EXPECT_EQ(offer->curType, 1);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, -120);
    offer->advBtn->onClick.Invoke();
    offer->SetData(0);
    EXPECT_EQ(offer->curType, 2);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 0);
    offer->advBtn->onClick.Invoke();
    EXPECT_EQ(offers, (std::vector<int>{1, 2}));
    offer->CloseBtn->onClick.Invoke();
    EXPECT_EQ(UIMatchPlayADV::Instance(), nullptr);
}

}  // namespace
}  // namespace sdktest
