// The SDK's modal and rewarded-video wait on the framework's loading overlay.
#include "core/MainLoading.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "sdk/OVSDKManager.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

using engine::SceneObject;

// Builds a loading overlay by hand, with its panel, dialog box, tip and exit button, and runs the
// SDK's start and video flows against it. The publisher's scripting decides how each flow goes, so
// it is set before the call it should affect. After stepping time, the tests read the outcome from
// the overlay's objects, the bridge messages and the fixture's counters.
class OverlayTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        SceneObject* go = SceneObject::Create("MainLoading");
        panel = SceneObject::Create("LoadingPanel", go->transform());
        panel->AddComponent<engine::Image>();
        panel->SetActive(false);
        dialog = SceneObject::Create("DialogBox", go->transform());
        dialog->SetActive(false);
        SceneObject* exit = SceneObject::Create("ExitBtn", go->transform());
        exit->AddComponent<engine::Button>();
        exit->SetActive(false);
        SceneObject* tip = SceneObject::Create("DialogBoxTip", dialog->transform());
        overlay = go->AddComponent<MainLoading>();
        overlay->LoadingPanel = panel;
        overlay->DialogBox = dialog;
        overlay->DialogBoxTip = tip->AddComponent<engine::Text>();
        overlay->ExitBtn = exit->GetComponent<engine::Button>();
        // The first frame comes only after all the overlay's references are assigned.
        Frames(1);
    }
    SceneObject* panel = nullptr;
    SceneObject* dialog = nullptr;
    MainLoading* overlay = nullptr;
};

TEST_F(OverlayTest, TheRetryModalIsTheOverlaysDialogBox) {
    // The publisher stays silent instead of reporting an error, so it is the guard's time limit
    // that brings up the dialog.
    platform::PublisherScripting().initSilent = true;
    SDKManager::Instance().Init_Awake();
    Frames(510);  // no answer within the guard
    ASSERT_TRUE(dialog->activeSelf());
    EXPECT_EQ(overlay->DialogBoxTip->text(), "初始化失败!请检查网络后重试");
    // Cleared before the press, because the press starts the retry, which would otherwise go
    // unanswered as well.
    platform::PublisherScripting().initSilent = false;
    SDKUi::PressDialogLeft();  // "重试"
    EXPECT_FALSE(dialog->activeSelf());
    Frames(4);
    EXPECT_TRUE(SDKManager::IsSDKInitSuccess());
}

TEST_F(OverlayTest, TheOverlayWaitsForTheVideoThenShowsIt) {
    InitSdk();
    int rewards = 0;
    SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::shopGiftAdv, [&] { ++rewards; }, false);
    // The panel is up as soon as the video is requested, before the ad has loaded.
    EXPECT_TRUE(overlay->IsPanelActive());
    EXPECT_TRUE(overlay->isNeedDelayShowExitBtn);
    EXPECT_EQ(overlay->advType, 30);
    Seconds(1.2f);  // loaded: the overlay asks for the video and goes
    EXPECT_FALSE(overlay->isNeedDelayShowExitBtn);
    EXPECT_FALSE(overlay->IsPanelActive());
    Seconds(3);
    // Compared as a sequence, so the order counts too. Four status messages still lead to a single
    // reward.
    EXPECT_EQ(StatusesOf("5402"), (std::vector<std::string>{"1", "3", "6", "2"}));
    EXPECT_EQ(rewards, 1);
}

TEST_F(OverlayTest, AFailedLoadShowsTheExitButtonAndGivingUpResetsTheResultButtons) {
    InitSdk();
    platform::PublisherScripting().adLoad = platform::PublisherAdLoad::Error;
    SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::FailGetMultipleCoin, [] {}, false);
    Seconds(1.2f);
    EXPECT_TRUE(overlay->ExitBtn->sceneObject()->activeSelf());
    EXPECT_FALSE(overlay->isNeedDelayShowExitBtn);
    // Calls the exit hook directly instead of pressing the button that the failed load has just
    // shown.
    MainLoading::onRewardWaitExit();
    EXPECT_EQ(resultButtonResets, 1);
}

}  // namespace
}  // namespace sdktest
