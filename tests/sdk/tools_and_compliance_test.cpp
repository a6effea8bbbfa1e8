// Device tools through the native tool class, the stand-alone variant, the anti-addiction
// store, the game side of 9007 and the start scene.
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "platform/Device.h"
#include "sdk/AntiAddiction.h"
#include "sdk/KTToolPlatform.h"
#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "core/NativeTool.h"
#include "net/HttpService.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

// Runs several small services through the objects the game calls: device tools, notch queries, the
// stand-alone login, real-name results, stored reply callbacks, the start scene and the
// framework's phone hooks. Effects are read from the scripted device, from the fixture's records
// or from lists filled by callbacks. Answers that travel through the main thread need frames
// before they can be read, and the framework's hooks work only once the SDK manager has been
// created.
class ToolsTest : public SdkTest {};

TEST_F(ToolsTest, DeviceToolsCallTheToolClassByName) {
    IKTTool& tool = KTToolPlatform::Instance();
    platform::Device().deviceId = "";
    EXPECT_EQ(tool.KTGetDeviceID(), "");
    platform::Device().deviceId = "dev-1";
    EXPECT_EQ(tool.KTGetDeviceID(), "");  // asked once per process
    // Two calls, one device query: the first answer is kept although the device's id has changed
    // since.
    EXPECT_EQ(platform::Device().deviceIdQueries, 1);

    struct Review {
        const char* type;
        const char* call;
    } reviews[] = {{"1", "KTToolUtils.ReviewOnGooglePlay"}, {"01", "KTToolUtils.Review"}, {"", "KTToolUtils.Review"}};
    // The type is compared as text: only "1" selects the store call, while "01" falls through to
    // the general one, although both are the number one.
    for (auto& r : reviews) {
        tool.KTReview(r.type);
        EXPECT_EQ(platform::Device().calls.back(), r.call) << r.type;
    }
    tool.KTVibration(40);
    tool.KTSetFullScreen();
    EXPECT_EQ(platform::Device().vibrations, std::vector<std::int64_t>{40});
    EXPECT_TRUE(platform::Device().fullScreen);
    SDKManager::Instance().KTSetTextToClipboard("room 7");
    EXPECT_EQ(SDKManager::Instance().KTGetTextFromClipboard(), "room 7");
}

TEST_F(ToolsTest, NotchAnswersReachTheReceiversOnTheMainThreadLater) {
    std::vector<bool> notches;
    std::vector<float> scales;
    KTToolPlatform::hasNotchCallback().Add([&](bool has) { notches.push_back(has); });
    KTToolPlatform::getNotchScaleCallback().Add([&](float s) { scales.push_back(s); });
    platform::Device().hasNotch = true;
    platform::Device().notchScale = 0.02f;
    KTToolPlatform::Instance().KTHasNotch();
    KTToolPlatform::Instance().KTGetNotchScale();
    // The call returns before any answer is delivered, so a caller cannot use the result on the
    // next line.
    EXPECT_TRUE(notches.empty());
    Frames(2);
    EXPECT_EQ(notches, std::vector<bool>{true});
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_FLOAT_EQ(scales[0], 0.02f);
    platform::Device().hasNotch = false;
    KTToolPlatform::Instance().KTHasNotch();
    Frames(2);
    // Receivers stay registered after an answer, so the second query reaches the same one and adds
    // to its list.
    EXPECT_EQ(notches, (std::vector<bool>{true, false}));
}

TEST_F(ToolsTest, TheStandAloneVariantLogsInWithTheStoredIdentityNextFrame) {
    struct Case {
        const char* stored;
        // Held as a string of its own, so the device id is copied before the loop resets the
        // runtime.
        std::string expected;
    } cases[] = {{"", platform::Device().deviceId}, {"switched_1", "switched_1"}};
    for (auto& c : cases) {
        engine::Runtime::Reset();
        // Sets the fixture up again, since the reset has discarded what the first SetUp prepared.
        SetUp();
        engine::Prefs::SetString(VeskNoneSDK::kSwitchAccountKey, c.stored);
        VeskNoneSDK none;
        std::optional<LoginData> account;
        std::vector<int> extra;
        none.LogOn([&](bool ok, const LoginData* data, const std::vector<int>& e) {
            // Copies the data inside the callback, so the checks below do not depend on how long
            // the pointer stays valid.
            if (ok && data) account = *data;
            extra = e;
        });
        // Login is never answered within the call itself; the result needs a frame.
        EXPECT_FALSE(account);
        Frames(2);
        ASSERT_TRUE(account) << c.stored;
        EXPECT_EQ(account->openID, c.expected);
        EXPECT_EQ(account->loginType, 0);
        EXPECT_EQ(account->token, "000");  // the deployment's dummy token
        EXPECT_EQ(extra, std::vector<int>{-1});
        // Removes the stored identity so that it cannot decide a later login.
        engine::Prefs::DeleteKey(VeskNoneSDK::kSwitchAccountKey);
    }
}

TEST_F(ToolsTest, AntiAddictionResults) {
    AntiAddiction& aa = AntiAddiction::Instance();
    std::vector<std::pair<bool, bool>> answers;
    aa.RealNameVerified([&](bool ok, bool adult) { answers.emplace_back(ok, adult); });
    // A failure answers (false, false) but leaves the callback stored, so the success that follows
    // can still use it.
    aa.RealNameVerified_OnFail(7, "busy");
    aa.RealNameVerified_OnSuc(true);
    aa.RealNameVerified_OnSuc(true);  // the callback was used up
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
    EXPECT_EQ(SDKUi::Seen().tips, std::vector<std::string>{"Errno：7 busy"});
    EXPECT_TRUE(aa.IsRealNameVerified);
    EXPECT_EQ(aa.is_realNamePlayTime(10, 1), 5);
    // The flag decides: false leaves the game running, true asks it to quit with code 0.
    aa.onTriggerAntiAddiction(false);
    EXPECT_TRUE(quits.empty());
    aa.onTriggerAntiAddiction(true);
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(ToolsTest, OtherInterfaceRepliesAnswerTheirStoredCallbacks) {
    SDKManager::Instance().CurrentVeskSDK().Init();
    Frames(4);
    std::vector<std::string> seen;
    auto& channel = DOVODAZIZuvurod::Instance();
    channel.SDKKeltoSDKOtherInterfaces("isVisitor", [&](bool v) { seen.push_back(std::string("visitor:") + (v ? "1" : "0")); });
    channel.SDKKeltoSDKOtherInterfaces("closeDeviceInfo", [&](bool v) { seen.push_back(std::string("close:") + (v ? "1" : "0")); });
    // Sent without a callback, so its reply adds nothing to the list.
    channel.SDKKeltoSDKOpenUserProtocol();
    Frames(6);
    // The closeDeviceInfo reply carries a JSON text with status "0" instead of "True", and its
    // callback still receives true.
    EXPECT_EQ(seen, (std::vector<std::string>{"visitor:1", "close:1"}));
    Deliver(R"({"type":"9007","get":"isRewardAdReady","result":"True"})");  // nothing stored: ignored
    Deliver(R"({"type":"9007","get":"isVisitor","result":"true"})");        // only "True" is true
    // The isVisitor callback stays stored after its first answer, so this later message reaches it
    // again.
    EXPECT_EQ(seen.back(), "visitor:0");
}

TEST_F(ToolsTest, TheStartSceneCarriesTheReceiverAndTheAdapterSettings) {
    engine::SceneManager::LoadScene("Start");
    // The load replaced the fixture's objects with the scene's.
    KeltoPentaroChina* a = KeltoPentaroChina::GetInstance();
    // Stops the test on null, because the pointer is read on the lines below.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->PENTARO_APPID, "pairtable-local-app");
    EXPECT_EQ(a->PENTARO_CHANNEL, "android");
    EXPECT_EQ(a->PENTARO_REWARDID, "pairtable-local-reward");
    EXPECT_NE(KeltoSDK::Find(), nullptr);
}

}  // namespace
}  // namespace sdktest

namespace sdktest {
namespace {

TEST_F(ToolsTest, TheFrameworksPhoneCallsReachTheDevice) {
    SDKManager::Instance();  // connects the framework's hooks
    KStore::NativeTool::KTVibration(50);
    EXPECT_EQ(platform::Device().vibrations, std::vector<std::int64_t>{50});
    KStore::NativeTool::CallToolUtils("getScale");
    EXPECT_EQ(platform::Device().calls.back(), "KTToolUtils.getScale");
    std::vector<bool> notches;
    // Registers through the framework's class, while the earlier notch test used the SDK's own;
    // the answer has to pass through the connected hook.
    KStore::NativeTool::hasNotchCallback().Add([&](bool has) { notches.push_back(has); });
    KStore::NativeTool::KTHasNotch();
    Frames(2);
    EXPECT_EQ(notches, std::vector<bool>{false});
    // Event 101 follows the device's network state.
    std::vector<bool> reach;
    KStore::EventManager::Instance().AddEventListener(
        EventDefine::OnNetTypeChange, KStore::EventManager::EventDelegate([&](const KStore::ObjectArray* a) {
            // The first argument must hold exactly a bool; any_cast throws on another type.
            reach.push_back(std::any_cast<bool>(a->at(0)));
        }));
    platform::Device().networkState = 0;
    // Update is called directly, so each change of network state is noticed here without stepping
    // frames.
    HttpService::Instance().Update(10.0f, 1);
    platform::Device().networkState = 2;
    HttpService::Instance().Update(10.0f, 2);
    // One event for each change, with state 0 reported as false and state 2 as true.
    EXPECT_EQ(reach, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace sdktest
