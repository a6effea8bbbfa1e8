// The device tools beyond the basics: the calls and argument orders of the newer operations,
// what is not supported, answers from a foreign thread reaching their receivers on the main
// thread, the notch answers through the screen adaptation, and the two fixed variants.
#include <thread>

#include "engine/Log.h"

#include "platform/Device.h"
#include "platform/Tools.h"
#include "player/PlayeData.h"
#include "sdk/AntiAddiction.h"
#include "sdk/KTToolPlatform.h"
#include "sdk/SDKSettings.h"
#include "sdk/VeskPentaroSDK.h"
#include "tests/sdk/SdkFixture.h"
#include "ui/UIScreenAdaptive.h"

namespace sdktest {
namespace {

class DeviceToolsTest : public SdkTest {};

TEST_F(DeviceToolsTest, NewerOperationsCallTheToolClassInTheirArgumentOrder) {
    IKTTool& tool = KTToolPlatform::Instance();
    auto& d = platform::Device();
    EXPECT_EQ(tool.KTSaveImageToGallery(engine::Bytes{1, 2, 3}, "ScreenShot1.png"), 1);
    EXPECT_EQ(d.gallerySaves, std::vector<std::string>{"ScreenShot1.png"});
    d.galleryFails = true;
    // A failed save returns 0, and the reason is in LastError, which names the native method.
    EXPECT_EQ(tool.KTSaveImageToGallery(engine::Bytes{1}, "b.png"), 0);
    EXPECT_NE(KTToolPlatform::LastError().find("saveImageToGallery"), std::string::npos);

    tool.KTOpenWebView("https://example.com/a", "A", 3);
    tool.KTOpenWebView("http://example.com/b", "B");
    // A successful call clears the error left by an earlier one; here the failed save above had
    // set it.
    EXPECT_TRUE(KTToolPlatform::LastError().empty());
    // Only web addresses are opened.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "https://", "intent://x"}) {
        tool.KTOpenWebView(bad, "x", 1);
        EXPECT_FALSE(KTToolPlatform::LastError().empty()) << bad;
    }
    EXPECT_EQ(d.webViews, (std::vector<std::string>{"https://example.com/a", "http://example.com/b"}));
    // The second page was opened without a type, which reaches the device as -1.
    EXPECT_EQ(d.webViewTypes, (std::vector<int>{3, -1}));
    EXPECT_EQ(tool.KTCheckObbDirRW(), 1);

    // What the Android tools do not support fails at once, with no native call.
    const size_t calls = d.calls.size();
    EXPECT_EQ(tool.KTGetClipboardChangeCount(), 0);
    EXPECT_EQ(KTToolPlatform::LastError(), "KTGetClipboardChangeCount: not supported");
    tool.KTIsEmulator();
    // An unsupported operation drops its callback, so a caller must not wait for an answer; if one
    // ever came, this would fail the test.
    tool.KTGetClipboardPattern([](int) { FAIL() << "never answered"; });
    tool.KTRegisterThermalStateWatcher();
    EXPECT_EQ(tool.KTGetThermalState(), 0);
    EXPECT_EQ(KTToolPlatform::LastError(), "KTGetThermalState: not supported");
    // An equal count shows that the unsupported operations were refused before reaching the
    // device.
    EXPECT_EQ(d.calls.size(), calls);
}

TEST_F(DeviceToolsTest, AnswersFromTheNativeThreadRunTheirReceiversOnTheMainThread) {
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> seen;
    IKTTool& tool = KTToolPlatform::Instance();
    platform::Device().grantPermissions = false;
    tool.KTRequestPermission("android.permission.CAMERA", [&](bool ok, const std::string& denied) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        seen.push_back(std::string("permission:") + (ok ? "yes" : "no") + ":" + denied);
    });
    KTToolPlatform::screenShotWatcherCallback().Add([&] {
        EXPECT_EQ(std::this_thread::get_id(), main);
        seen.push_back("screenshot");
    });
    KTToolPlatform::closeWebViewCallback().Add([&] {
        EXPECT_EQ(std::this_thread::get_id(), main);
        seen.push_back("closed");
    });
    tool.KTRegisterScreenShotWatcher();
    tool.KTOpenWebView("https://example.com", "T");
    platform::TakeScreenShot();
    platform::CloseWebView();
    // The permission has been answered and both events raised by now, yet no receiver has run.
    // They run during the frames below, in the order the answers were raised.
    EXPECT_TRUE(seen.empty()) << "answers come later";
    Frames(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"permission:no:android.permission.CAMERA", "screenshot", "closed"}));
    tool.KTUnregisterScreenShotWatcher();
    EXPECT_EQ(platform::Device().calls.back(), "KTToolUtils.unregisterScreenShotWatcher");
}

TEST_F(DeviceToolsTest, TheNotchFlagComesFromItsStatusTextAndTheScaleHasALowerBound) {
    SDKManager::Instance();  // connects the framework's hooks
    UIScreenAdaptive::Init();
    // Only the exact text "1" means a notch; "true" and " 1" do not. The order matters too: the
    // second case must switch the flag off again and the last must switch it back on.
    struct Case {
        const char* status;
        bool notch;
    } cases[] = {{"1", true}, {"true", false}, {"0", false}, {" 1", false}, {"1", true}};
    for (const Case& c : cases) {
        platform::Device().notchStatus = c.status;
        KTToolPlatform::Instance().KTHasNotch();
        Frames(2);
        EXPECT_EQ(UIScreenAdaptive::isNotch, c.notch) << c.status;
    }
    // 0.02 lies below the bound and is raised to 0.03, while 0.07 passes unchanged.
    for (auto [scale, rate] : {std::pair{0.02f, 0.03f}, std::pair{0.07f, 0.07f}}) {
        platform::Device().notchScale = scale;
        KTToolPlatform::Instance().KTGetNotchScale();
        Frames(2);
        EXPECT_FLOAT_EQ(UIScreenAdaptive::notchRate, rate);
    }
}

TEST_F(DeviceToolsTest, TheFixedVariantsAnswerWithoutTheNativeTools) {
    // Calls made during set-up are dropped, so the empty list expected at the end speaks for the
    // two variants alone.
    platform::Device().calls.clear();
    KTToolPlatformIOS ios;
    EXPECT_EQ(ios.KTGetMobileBrand(), "iPhone");
    EXPECT_EQ(ios.KTGetNetworkState(), -1);
    // With the same empty picture, the iOS variant reports success and the PC variant below
    // reports 0 with an error.
    EXPECT_EQ(ios.KTSaveImageToGallery({}, "x.png"), 1);
    EXPECT_EQ(ios.KTGetClipboardChangeCount(), 0);
    EXPECT_TRUE(ios.KTGetDeviceID().empty());
    EXPECT_FALSE(ios.KTCheckPermission("p"));
    EXPECT_EQ(KTToolPlatform::LastError(), "KTCheckPermission: not supported");

    KTToolPlatformPC pc;
    EXPECT_EQ(pc.KTGetOperatingSystem(), KTToolPlatformPC::KT_OPERATING_SYSTEM_ANDROID);
    EXPECT_TRUE(pc.KTCheckPermission("p"));
    EXPECT_EQ(pc.KTGetMobileBrand(), "");
    EXPECT_FALSE(pc.KTGetDeviceID().empty());
    struct Net {
        int state;
        const char* name;
    } nets[] = {{0, "NotReachable"}, {1, "4G"}, {2, "WIFI"}, {7, "UnKnown"}};
    // States 0 to 2 have names of their own; another number, here 7, gives "UnKnown".
    for (const Net& n : nets) {
        platform::Device().networkState = n.state;
        EXPECT_EQ(pc.KTGetNetworkStateName(), n.name);
    }
    EXPECT_EQ(pc.KTSaveImageToGallery({}, "x.png"), 0);
    EXPECT_EQ(KTToolPlatform::LastError(), "KTSaveImageToGallery: not supported");
    pc.KTVibration(30);
    EXPECT_TRUE(platform::Device().calls.empty()) << "neither variant reaches the native tools";
}

}  // namespace
}  // namespace sdktest

namespace sdktest {
namespace {

TEST_F(DeviceToolsTest, TheAdapterReachesTheDeviceInfoAndAppLinkClasses) {
    auto& d = platform::Device();
    d.schema = "pairtable://room/7";
    EXPECT_EQ(adapter->GetImei(), d.imei);
    std::vector<std::string> oaids;
    const std::thread::id main = std::this_thread::get_id();
    adapter->GetOaid([&](const std::string& oaid) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        oaids.push_back(oaid);
    });
    Frames(3);
    EXPECT_EQ(oaids, std::vector<std::string>{d.oaid});
    adapter->JumpToOtherApp("");
    adapter->JumpToOtherApp("other://open");
    // The empty name was ignored without a jump, so only the second call is recorded.
    EXPECT_EQ(d.appJumps, std::vector<std::string>{"other://open"});
    EXPECT_EQ(adapter->GetSchema(), "pairtable://room/7");
    adapter->BackOtherApp();
    EXPECT_EQ(d.backToOtherApp, 1);
}

// Steps the play-time counter each frame, as a per-frame caller would.
struct PlayTimeStepper : engine::Behaviour {
    void Update() override { DOVODAZIZuvurod::Instance().NetPlayTimeUpdate(); }
};

TEST_F(DeviceToolsTest, ThePlayTimeCounterStartsAfterTheLoginAndSavesEveryFiveSeconds) {
    DOVODAZIZuvurod& channel = DOVODAZIZuvurod::Instance();
    PlayeData& player = PlayeData::Instance();
    player.playTimeString = "12.5";
    // No login has been reported yet, so this update must leave the counter unstarted.
    channel.NetPlayTimeUpdate();
    EXPECT_FALSE(channel.isNetInited) << "not before the login";
    bool loggedIn = true;
    SDKLinks::Get().isLoginSucceeded = [&] { return loggedIn; };
    engine::SceneObject::Create("Stepper")->AddComponent<PlayTimeStepper>();
    // 251 frames are 5.02 s, just past the first save at 5 s: 12.5 + 5 gives the 17.5 expected
    // below. With fewer than 250 frames the text would still be the start value.
    Frames(251);
    EXPECT_TRUE(channel.isNetInited);
    EXPECT_NEAR(std::stof(player.playTimeString), 17.5f, 0.05f);

    // A rating prompt already shown stops the counter; an unreadable start value is logged.
    engine::Runtime::Reset();
    SetUp();
    engine::LogCapture log;
    SDKLinks::Get().isLoginSucceeded = [] { return true; };
    PlayeData::Instance().isOpenApprise = 1;
    DOVODAZIZuvurod::Instance().NetInit();
    // The login has succeeded here, so only the prompt already shown can be what keeps the counter
    // from updating.
    EXPECT_FALSE(DOVODAZIZuvurod::Instance().isUpdate);
    engine::Runtime::Reset();
    SetUp();
    SDKLinks::Get().isLoginSucceeded = [] { return true; };
    PlayeData::Instance().playTimeString = "abc";
    DOVODAZIZuvurod::Instance().NetInit();
    EXPECT_TRUE(DOVODAZIZuvurod::Instance().isErroer);
    EXPECT_TRUE(log.HasSubstring("获取数值失败"));
}

}  // namespace
}  // namespace sdktest

namespace sdktest {
namespace {

TEST_F(DeviceToolsTest, TheDirectVariantWorksOnTheAdapter) {
    // The spaces are deliberate: the value has to be trimmed before it counts as 1.
    platform::PublisherScripting().abValues["payversion"] = " 1 ";
    SDKSettings settings = SDKSettings::Get();
    settings.rewardIdA_android = "unit-a";
    settings.rewardIdB_android = "unit-b";
    SDKSettings::Override(settings);
    VeskPentaroSDK direct;
    direct.Init();
    // Waits for both conditions, since being initialised does not by itself show that the test
    // value has been read.
    ASSERT_TRUE(Until([&] { return direct.IsSdkInitialized() && direct.PENTARO_abConfig_Is_1; }));
    // With "payversion" at 1 the adapter uses the B reward id; "unit-a" here would mean that the
    // value had not been applied.
    EXPECT_EQ(adapter->PENTARO_REWARDID, "unit-b");

    std::optional<LoginData> account;
    direct.LogOn([&](bool ok, const LoginData* data, const std::vector<int>&) {
        if (ok && data) account = *data;
    });
    ASSERT_TRUE(Until([&] { return account.has_value(); }));
    EXPECT_FALSE(account->openID.empty());
    // The direct variant reports login type 0, where a login through the message channel reports
    // 1.
    EXPECT_EQ(account->loginType, 0);

    VeskPentaroSDK::KeltoRealNameVerifiedCallback realName;
    // Joining the thread first makes the next check exact: OnSuc has finished, yet the flag is
    // still down, so the callback only queues the change. The frames after it apply the change on
    // the main thread.
    std::thread([&] { realName.OnSuc(true, ""); }).join();
    EXPECT_FALSE(AntiAddiction::Instance().IsRealNameVerified);
    Frames(2);
    EXPECT_TRUE(AntiAddiction::Instance().IsRealNameVerified);
}

}  // namespace
}  // namespace sdktest
