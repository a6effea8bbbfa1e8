#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CodePatchManager.h"
#include "core/GameStates.h"
#include "engine/DateTime.h"
#include "engine/Input.h"
#include "engine/SystemInfo.h"
#include "engine/codec/Digest.h"
#include "engine/ui/Selectable.h"
#include "hotupdate/rpk/RPK.h"
#include "match/MatchGameController.h"
#include "net/account/ServerManager.h"
#include "net/socket/MsgHandler.h"
#include "platform/Device.h"
#include "platform/Publisher.h"
#include "player/PlayeData.h"
#include "screens/UIMatchMain.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "tests/e2e/BootFixture.h"
#include "ui/LanguageManager.h"
#include "ui/NoticeScreens.h"

namespace e2e {
namespace {

using KStore::StateDefine;
using KStore::StateTransform;

TEST_F(BootTest, BootsThroughBothCountersToTheMainMenu) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));

    // Creation and the start routine, in order, on the loading overlay.
    std::vector<std::string> tips = {"10%", "20%", "30%", "40%", "70%", "80%", "90%", "99%"};
    size_t at = 0;
    for (const auto& e : log->Entries())
        if (at < tips.size() && e.text == "启动提示: 正在初始化 " + tips[at]) ++at;
    EXPECT_EQ(at, tips.size()) << "creation tips stopped before " << (at < tips.size() ? tips[at] : "");

    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // Step 0 of the second counter runs in the frame the first counter finishes.
    EXPECT_EQ(second, (std::vector<int>{-1, 1, 2, 3, 4, 5, 6}));
    ASSERT_GE(percents.size(), 10u);
    // The hot update's front end moves the bar on its way, one update state a frame: the
    // first-run check at 6%, then each later state's mark (none has anything to do without
    // a hot update) up to 100%, before the boot goes on from 1%.
    EXPECT_EQ(std::vector<int>(percents.begin(), percents.begin() + 10),
              (std::vector<int>{0, 5, 6, 53, 62, 72, 5, 100, 1, 2}));
    // The server time is asked for on step 3 (counter to 4); the main state two frames later.
    ASSERT_GE(secondFrame.size(), 7u);
    EXPECT_EQ(secondFrame[6] - secondFrame[4], 2);

    EXPECT_TRUE(AppManager::isloginSucceeded);
    EXPECT_TRUE(AppManager::playerLoginSuccess);
    EXPECT_TRUE(App().IsEnterGame);
    EXPECT_EQ(AppManager::channelID, 1);  // "android" on the adapter of the start scene

    // The start-up screen stays until the splash is over, the bar full and the menu open.
    ASSERT_TRUE(FramesUntil([] { return UIStartLoading::Instance() == nullptr; }));
    ASSERT_NE(UIMatchMain::Instance(), nullptr);
    EXPECT_EQ(App().matchMain, UIMatchMain::Instance());
    EXPECT_EQ(App().startLoading, nullptr);
    EXPECT_TRUE(KStore::MainState::isEnterMain);
    EXPECT_GE(percents.back(), 100);
    EXPECT_GE(UIMatchMain::Instance()->refreshCount, 1);
    // The reply chain: server time, then the player info.
    EXPECT_TRUE(FramesUntil([] { return PlayeData::Instance().playerId > 0; }));
}

TEST_F(BootTest, AFailedSdkLoginOffersRetryAndQuit) {
    platform::PublisherScripting().loginSilent = true;
    Boot();
    ASSERT_TRUE(FramesUntil([] { return AppManager::loadOnceCounter >= 13; }));
    ASSERT_TRUE(DOVODAZIZuvurod::Instance()._action);
    // The SDK answers the silent login with a failure.
    DOVODAZIZuvurod::Instance()._action(false, nullptr, {-1});
    MainLoading* loading = MainLoading::Instance();
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(loading->DialogBox->activeSelf());
    EXPECT_EQ(loading->DialogBoxTitle->text(), "错误");
    EXPECT_EQ(loading->DialogBoxTip->text(), "登陆失败，请稍后再试!");
    EXPECT_EQ(loading->LeftBtnText->text(), "重试");
    EXPECT_EQ(loading->RightBtnText->text(), "退出");

    platform::PublisherScripting().loginSilent = false;
    loading->ReconnectBtn->onClick.Invoke();
    EXPECT_EQ(AppManager::loadOnceCounter, 11);
    EXPECT_FALSE(loading->DialogBox->activeSelf());
    // The guard of the first login was released by its answer: the retry logs in.
    ASSERT_TRUE(FramesUntil(InMain));
    EXPECT_EQ(platform::PublisherHistory().loginCalls, 2);
    EXPECT_FALSE(Logged("loginWaiting  return"));
}

TEST_F(BootedTest, AChangeAskedForWhileAnotherRunsIsRefusedAndLogged) {
    StateTransform::TransformState(StateDefine::GAMEOUT_STATE, nullptr);
    StateTransform::TransformState(StateDefine::GAME_STATE, nullptr);
    EXPECT_TRUE(Logged("【警告】场景正在转换中重新插入 旧场景=MainMenu 新场景=Game"));
    ASSERT_TRUE(FramesUntil([] { return !StateTransform::IsTransform(); }));
    EXPECT_EQ(KStore::StateManager::Instance().GetStateType(), StateDefine::GAMEOUT_STATE);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenu");
}

TEST_F(BootedTest, FocusLossAfterGameEntrySavesWithATwoSecondCoolDown) {
    const std::string saved = "保存记录时间戳";
    int before = CountLogged(saved);
    engine::Application::SetFocus(false);
    EXPECT_EQ(CountLogged(saved), before + 1);
    engine::Application::SetFocus(true);
    ticks += 10'000'000;  // 1 s
    engine::Application::SetFocus(false);
    EXPECT_EQ(CountLogged(saved), before + 1);
    EXPECT_TRUE(Logged("2秒内重复调用了"));
    engine::Application::SetFocus(true);
    ticks += 25'000'000;  // 3.5 s after the first
    engine::Application::SetFocus(false);
    EXPECT_EQ(CountLogged(saved), before + 2);
}

TEST_F(BootedTest, TheBackKeyShowsTheHomeScreenOnASecondPressWithinThreeWholeSeconds) {
    struct Case {
        double firstSeconds, secondSeconds;
        bool home;
    };
    const auto midnight = *engine::DateTime::Make(2026, 12, 27, 0, 0, 0, 0, engine::DateTimeKind::Utc);
    int minimised = 0;
    engine::Application::SetMinimiser([&] { ++minimised; });
    for (Case c : {Case{10.9, 12.1, true}, Case{10.2, 13.1, false}}) {
        App().curBackTime = 0;
        int shows = platform::Device().homeScreens;
        for (double at : {c.firstSeconds, c.secondSeconds}) {
            engine::DateTime::SetFixedNow(*midnight.AddMilliseconds(at * 1000));
            engine::Input::QueueKey(engine::KeyCode::Escape, true);
            Frames(1);
            engine::Input::QueueKey(engine::KeyCode::Escape, false);
            Frames(1);
        }
        // The home intent reached the platform's activity, which sent the program away.
        EXPECT_EQ(platform::Device().homeScreens - shows, c.home ? 1 : 0) << c.firstSeconds << " " << c.secondSeconds;
    }
    EXPECT_EQ(minimised, 1);
    // Elsewhere than on Android the key is not the back key.
    engine::Platform::Set(engine::DevicePlatform::IOS);
    App().curBackTime = 0;
    int shows = platform::Device().homeScreens;
    for (double at : {10.1, 10.5}) {
        engine::DateTime::SetFixedNow(*midnight.AddMilliseconds(at * 1000));
        engine::Input::QueueKey(engine::KeyCode::Escape, true);
        Frames(1);
        engine::Input::QueueKey(engine::KeyCode::Escape, false);
        Frames(1);
    }
    EXPECT_EQ(platform::Device().homeScreens, shows);
    EXPECT_EQ(App().curBackTime, 0);
    engine::Application::SetMinimiser(nullptr);
    engine::DateTime::SetFixedNow(std::nullopt);
}

TEST_F(BootedTest, TheQuitNoticeSavesAndAsksTheEngineToQuit) {
    App().OnApplicationQuit();
    EXPECT_TRUE(AppManager::isQuit);
    EXPECT_TRUE(engine::Application::isQuitting());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(BootTest, TheProfileSyncRunsOnceBothLoginsAreInWhateverTheSdkTiming) {
    platform::PublisherScripting().answerDelay = 0.5;  // the SDK answers well after the login step
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    EXPECT_EQ(CountLogged("两个登录完成，同步昵称和头像"), 1);
    EXPECT_EQ(first.back(), 15);
}

TEST_F(BootTest, AnUnusableSetupFileStopsTheBootWithAVisibleNotice) {
    // A package of our own whose setup.xml names a network that is not there.
    std::filesystem::path package = root_ / "package";
    std::filesystem::copy(engine::Paths::PackageDir(), package, std::filesystem::copy_options::recursive);
    {
        std::ofstream out(package / "setup.xml", std::ios::trunc);
        out << R"(<Setup><Publish game_version="100" developMode="True" updateMode="False" encry="False" )"
            << R"(network_type="7"/><Network type="0"><Server serverURL="http://127.0.0.1:1"/></Network></Setup>)";
    }
    engine::Paths::SetPackageDir(package);
    Boot();
    Frames(30);
    EXPECT_TRUE(AppManager::fatalSetup);
    EXPECT_TRUE(Logged("setup.xml cannot be used"));
    MainLoading* loading = MainLoading::Instance();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->DialogBox->activeSelf());
    EXPECT_EQ(loading->DialogBoxTitle->text(), "错误");
    EXPECT_FALSE(App().Initialized);
    EXPECT_EQ(AppManager::loadOnceCounter, 0);
    EXPECT_FALSE(ServerManager::HasInstance() && ServerManager::Instance().Initialized());
}

// A code patch delivered with the resources, named in the installed resource list, is loaded
// while the start-up object is created and announced; a copy the list does not vouch for is
// refused when the update loads it again.
TEST_F(BootTest, ADeliveredCodePatchIsLoadedAtStartUpWhenTheInstalledListVouchesForIt) {
    const std::filesystem::path external = engine::Paths::PersistentDataDir() / "http_res";
    std::filesystem::create_directories(external / "patch");
    const std::string patch = "patch for GameScripts";
    std::ofstream(external / "patch/GameScripts.patch.bytes", std::ios::binary) << patch;
    KStore::RPK::RPKDict list(KStore::RPK::HashMethod::MD5);
    KStore::RPK::RPKFileInfo entry(KStore::RPK::HashMethod::MD5);
    entry.file = "patch/GameScripts.patch.bytes";
    entry.hash = engine::Digest::Md5(engine::AsBytes(patch));
    list.Add(entry);
    const engine::Bytes head = list.ToRPKHeader().Write();
    std::ofstream(external / "localHeadFile.dat", std::ios::binary).write(reinterpret_cast<const char*>(head.data()),
                                                                         static_cast<std::streamsize>(head.size()));
    int announced = 0;
    KStore::CodePatchManager::OnPatchLoaded().Add([&] { ++announced; });
    Boot();
    Frames(2);
    EXPECT_EQ(announced, 1);
    auto runtime = std::dynamic_pointer_cast<KStore::VerifiedPatchRuntime>(KStore::CodePatchManager::Runtime());
    ASSERT_TRUE(runtime);
    ASSERT_TRUE(runtime->Held(KStore::CodePatchManager::kModuleName));

    std::ofstream(external / "patch/GameScripts.patch.bytes", std::ios::binary | std::ios::trunc) << "tampered";
    EXPECT_EQ(KStore::CodePatchManager::Load(), nullptr);
    EXPECT_EQ(runtime->Held(KStore::CodePatchManager::kModuleName), nullptr);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(Logged("code patch refused"));
}

// The socket side reads the device's reachability every ten seconds: what it reads is the
// platform's network state.
TEST_F(BootedTest, TheSocketReachabilityReadIsThePlatformsNetworkState) {
    int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count() / 100;
    MsgHandler& handler = MsgHandler::Instance();
    handler.SetClock([&] { return now; });
    for (int state : {1, 0, 2}) {
        platform::Device().networkState = state;
        now += 100000001;  // just over ten seconds in 100-ns units
        handler.doProcess();
        EXPECT_EQ(handler.curConnType, state);
    }
}

TEST_F(BootTest, AReplyChainThatStopsEarlyLeavesTheMenuUncovered) {
    Boot();
    ASSERT_TRUE(FramesUntil([] { return AppManager::playerLoginSuccess; }));
    http_->Stop();  // the server time is never answered
    ASSERT_TRUE(FramesUntil([] { return UIStartLoading::Instance() == nullptr; }));
    ASSERT_NE(UIMatchMain::Instance(), nullptr);
    Frames(2);
    EXPECT_FALSE(MainLoading::Instance()->IsPanelActive());
    EXPECT_FALSE(App().bootChainOpen);
}

TEST_F(BootedTest, TheMatchStateLoadsTheGameSceneAndTheModeObjectSet) {
    MatchGameController::gameType = GameType::FruitsMode;
    bool setUp = false;
    auto param = std::make_shared<KStore::GameStateParam>();
    param->OnUIOpenComplete = [&setUp] { setUp = true; };
    StateTransform::TransformState(StateDefine::GAME_STATE, param);
    ASSERT_TRUE(FramesUntil([&setUp] { return setUp; }));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(KStore::StateManager::Instance().GetStateType(), StateDefine::GAME_STATE);
    ASSERT_NE(MatchGameController::Instance(), nullptr);
    EXPECT_FALSE(MatchGameController::Instance()->objects.empty());
    EXPECT_FALSE(MainLoading::Instance()->IsPanelActive());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(BootedTest, AResetOfTheLoadingBringsTheStartUpScreenBackWithoutTheSplash) {
    ASSERT_TRUE(FramesUntil([] { return UIStartLoading::Instance() == nullptr; }));
    AppManager::ResetLoading();
    ASSERT_TRUE(FramesUntil([] { return UIStartLoading::Instance() != nullptr && AppManager::Instance()->startLoading; }));
    UIStartLoading* start = UIStartLoading::Instance();
    EXPECT_TRUE(start->IsLogoFinish());
    EXPECT_EQ(percents.back(), 5);
    ASSERT_TRUE(FramesUntil([] { return UIStartLoading::Instance() == nullptr; }));
    EXPECT_NE(UIMatchMain::Instance(), nullptr);
    EXPECT_EQ(App().loadCounter, 6);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(BootedTest, TheJsonChannelsNoticesUseTheServerCodeTableAndTheNoticeQueue) {
    ServerManager& sm = ServerManager::Instance();
    ASSERT_TRUE(sm.ui.serverCodeText && sm.ui.toast && sm.ui.twiceConfirm && sm.ui.translate);
    EXPECT_EQ(sm.ServerCodeText(55), "发现新版本{0}，更新后才能上传存档，是否前往更新？");
    EXPECT_EQ(sm.ServerCodeText(987654), "987654");
    sm.Toast("上传失败");
    ASSERT_TRUE(FramesUntil([] { return UITips::Instance() && UITips::Instance()->IsActive(); }));
    EXPECT_EQ(UITips::Instance()->binds()->TextTips->text(), "上传失败");
    PlayeData::Instance().SaveUid(4711, "");
    EXPECT_EQ(sm.context.uid(), 4711);
    // The requests name the language the player reads.
    EXPECT_EQ(sm.context.languageId(), static_cast<int>(ELanguageType::ZH_Hans));
    LanguageManager::Instance().SetLanguage(ELanguageType::English);
    EXPECT_EQ(sm.context.languageId(), static_cast<int>(ELanguageType::English));
}

}  // namespace
}  // namespace e2e
