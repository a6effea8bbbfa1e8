// Initialisation and login through the message channel against the stand-ins.
#include <thread>

#include "engine/Log.h"
#include "engine/codec/Digest.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

class ChannelTest : public SdkTest {};

TEST_F(ChannelTest, SuccessfulInitSendsTheIdsThenTheAbResultAndInitialises) {
    SDKManager::Instance().Init_Awake();
    // Init_Awake returns before the answer has been handled, so the flag must still be down here.
    // The four frames that follow let both replies come in.
    EXPECT_FALSE(SDKManager::IsSDKInitSuccess());
    Frames(4);
    auto sent = SentOfType("1000");
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> keys;
    for (auto it = sent[0].begin(); it != sent[0].end(); ++it) keys.push_back(it.key());
    // The keys were collected in stored order, so this fixes the order of the fields as well as
    // their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "status", "deviceID", "installID", "ssID", "userUniqueID"}));
    EXPECT_EQ(SDKMsg::Text(sent[0], "status"), "0");
    EXPECT_EQ(SDKMsg::Write(sent[1]), R"({"type":"1000","status":"2","iOSAbTestEnabled":false})");
    EXPECT_TRUE(SDKManager::IsSDKInitSuccess());
    EXPECT_TRUE(KeltoSDK::mHaveInit);
    EXPECT_EQ(platform::BridgeHistory().initCalls, 1);
    // The kept init info must be the first message. The second one has no "deviceID", so keeping
    // it instead would fail here.
    EXPECT_EQ(SDKMsg::Text(KeltoSDK::mInitInfoJsonData, "deviceID"), SDKMsg::Text(sent[0], "deviceID"));
}

// Each reply misses at least one part of a successful one: type "1000", status "0" and a
// "deviceID". The third case has a deviceID but a failing status, so the id alone must not count
// as success.
TEST_F(ChannelTest, InitRepliesThatDoNotInitialise) {
    struct Case {
        const char* reply;
    } cases[] = {
        {R"({"type":"1000","status":"0"})"},  // no "deviceID"
        {R"({"type":"1000","status":"2","iOSAbTestEnabled":false})"},
        {R"({"type":"1000","status":"-1","deviceID":"d","errorCode":-1,"errorMsg":"x"})"},
        {R"({"status":"0","deviceID":"d"})"},  // no "type"
        {"not json"},
    };
    for (auto& c : cases) {
        // The flags are static and would carry over from one case to the next, so each case starts
        // from a reset runtime. GoogleTest runs SetUp once per test, hence the call by hand.
        engine::Runtime::Reset();
        SetUp();
        SDKManager::Instance().CurrentVeskSDK().Init();
        Deliver(c.reply);
        EXPECT_FALSE(SDKManager::IsSDKInitSuccess()) << c.reply;
        EXPECT_FALSE(KeltoSDK::mHaveInit) << c.reply;
    }
}

TEST_F(ChannelTest, InitFailuresRetryAtOnceForFiveSecondsThenAskRetryOrQuit) {
    platform::PublisherScripting().initFailures = 1000;
    // One second per answer spaces the retries out. At 1.2 s the first call has failed and the
    // second is still waiting, which gives exactly two calls.
    platform::PublisherScripting().answerDelay = 1.0;
    SDKManager::Instance().Init_Awake();
    Frames(60);  // 1.2 s: one failure answered, re-sent at once
    EXPECT_EQ(platform::PublisherHistory().initCalls, 2);
    EXPECT_FALSE(SDKUi::Seen().dialog);
    Frames(300);  // past the 5 s window
    auto& dialog = SDKUi::Seen().dialog;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title, "错误");
    EXPECT_EQ(dialog->tip, "初始化失败!请检查网络后重试");
    EXPECT_EQ(dialog->leftText, "重试");
    EXPECT_EQ(dialog->rightText, "退出");
    int callsAtModal = platform::PublisherHistory().initCalls;
    // With an answer each second, calls go out at about 0, 1, 2, 3 and 4 s, which makes five. The
    // bound is open upwards because a failure close to the 5 s edge may still be sent again.
    EXPECT_GE(callsAtModal, 5);
    // "重试" opens a new window and succeeds once the publisher answers.
    platform::PublisherScripting().initFailures = 0;
    ASSERT_TRUE(SDKUi::PressDialogLeft());
    EXPECT_FALSE(SDKUi::Seen().dialog);
    // The answer delay is still 1 s, so these 1.2 s leave room for one answer: the first call
    // after the press has to succeed.
    Frames(60);
    EXPECT_TRUE(SDKManager::IsSDKInitSuccess());
    EXPECT_TRUE(quits.empty());
}

TEST_F(ChannelTest, FailureRepliesSixSecondsApartOpenTheModalAndQuitAnswersExitZero) {
    // With the publisher silent, the only failures are those delivered below, so their spacing is
    // exact.
    platform::PublisherScripting().initSilent = true;
    SDKManager::Instance().CurrentVeskSDK().Init();
    const char* failure = R"({"type":"1000","status":"-1","deviceID":"","errorCode":-100,"errorMsg":"down"})";
    // Read after Init, so the count covers re-sends only. The failures at 0 s and 3 s fall inside
    // the 5 s window and each send again; the one at 6 s opens the dialog instead.
    int before = platform::PublisherHistory().initCalls;
    Deliver(failure);
    Frames(150);  // 3 s
    Deliver(failure);
    EXPECT_FALSE(SDKUi::Seen().dialog);
    Frames(150);  // 6 s after the first
    Deliver(failure);
    EXPECT_EQ(platform::PublisherHistory().initCalls - before, 2);  // the first two re-sent 1000
    ASSERT_TRUE(SDKUi::Seen().dialog);
    ASSERT_TRUE(SDKUi::PressDialogRight());
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_FALSE(SDKUi::PressDialogRight());  // answered once, box gone
}

TEST_F(ChannelTest, ASilentSdkOpensTheRetryModalInsteadOfWaitingForEver) {
    struct Case {
        bool silentInit;
        const char* tip;
    } cases[] = {{true, "初始化失败!请检查网络后重试"}, {false, "登录失败!请重试"}};
    for (auto& c : cases) {
        engine::Runtime::Reset();
        SetUp();
        if (c.silentInit) {
            platform::PublisherScripting().initSilent = true;
            SDKManager::Instance().Init_Awake();
        } else {
            InitSdk();
            platform::PublisherScripting().loginSilent = true;
            // There is no callback to tell, yet the dialog must still open.
            SDKManager::Instance().CurrentVeskSDK().LogOn(nullptr);
        }
        // The two waits bracket the time limit: no dialog at 9 s, a dialog by 10.2 s. Changing the
        // limit in the SDK means changing these counts.
        Frames(450);  // 9 s
        EXPECT_FALSE(SDKUi::Seen().dialog) << c.tip;
        Frames(60);
        ASSERT_TRUE(SDKUi::Seen().dialog) << c.tip;
        EXPECT_EQ(SDKUi::Seen().dialog->tip, c.tip);
    }
}

TEST_F(ChannelTest, LoginPostsTheParametersInOrderAndHandsASignedTokenToTheCallback) {
    InitSdk();
    platform::PublisherScripting().openId = "player_01";
    // An empty nickname must still be posted as an empty text, not left out; the key list below
    // depends on it.
    platform::PublisherScripting().nickName = "";
    platform::PublisherScripting().mobile = "13812345678";
    // Capturing starts before LogOn so that the checks at the end cover the whole login.
    engine::LogCapture log;
    std::thread::id callbackThread;
    std::optional<LoginData> account;
    SDKManager::Instance().CurrentVeskSDK().LogOn([&](bool ok, const LoginData* data, const std::vector<int>&) {
        callbackThread = std::this_thread::get_id();
        // The account is copied while the callback runs, so the checks below do not depend on how
        // long the pointer stays valid.
        if (ok && data) account = *data;
    });
    Frames(6);
    ASSERT_EQ(platform::BridgeHistory().postedLogins.size(), 1u);
    auto params = SDKMsg::Parse(platform::BridgeHistory().postedLogins[0]);
    ASSERT_TRUE(params);
    std::vector<std::string> keys;
    for (auto it = params->begin(); it != params->end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"token", "openId", "nick_name", "is_realname_verified", "is_adult",
                                              "mobile", "type", "thirdChannel"}));
    EXPECT_TRUE((*params)["is_adult"].is_boolean());
    EXPECT_TRUE((*params)["is_realname_verified"].is_boolean());
    EXPECT_EQ((*params)["nick_name"], "");
    EXPECT_EQ((*params)["thirdChannel"], "android");
    ASSERT_FALSE(params->contains("status"));

    ASSERT_TRUE(account);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(account->loginType, 1);
    EXPECT_EQ(account->userId, "player_01");
    // v1.<openId>.<issuedAtMs>.<mac>
    const std::string& token = account->token;
    // The mac is hexadecimal and holds no dot, so the last dot ends the signed part even if an
    // openId contained dots.
    auto lastDot = token.rfind('.');
    ASSERT_NE(lastDot, std::string::npos);
    std::string body = token.substr(0, lastDot);
    EXPECT_EQ(body.rfind("v1.player_01.", 0), 0u);
    // The mac covers everything before it, the "v1." prefix included, so a change to the version,
    // the openId or the time no longer matches.
    EXPECT_TRUE(engine::Digest::ConstantTimeEquals(
        token.substr(lastDot + 1), engine::Digest::HmacSha256Hex(engine::AsBytes(kSecret), engine::AsBytes(body))));
    EXPECT_EQ(DOVODAZIZuvurod::LoginData.size(), 4u);
    EXPECT_TRUE(KeltoSDK::isLogin);
    // Neither the token nor the mobile number reaches a log line.
    EXPECT_FALSE(log.HasSubstring(token.substr(lastDot + 1)));
    EXPECT_FALSE(log.HasSubstring("13812345678"));
}

TEST_F(ChannelTest, LoginBeforeInitAsksToRetryAndRetryInitialises) {
    SDKManager::Instance().CurrentVeskSDK().Init();
    // Clearing the flag by hand gives the state of a login that comes too early. SDKLogin must
    // then return false and ask, not wait for the initialisation.
    KeltoSDK::mHaveInit = false;
    platform::PublisherScripting().initSilent = true;
    EXPECT_FALSE(DOVODAZIZuvurod::Instance().SDKLogin(nullptr));
    ASSERT_TRUE(SDKUi::Seen().dialog);
    EXPECT_EQ(SDKUi::Seen().dialog->tip, "初始化游戏失败，请稍后再试!");
    // The publisher answers again before the press, so the initialisation started by the press can
    // finish.
    platform::PublisherScripting().initSilent = false;
    SDKUi::PressDialogLeft();
    Frames(4);
    EXPECT_TRUE(KeltoSDK::mHaveInit);
}

TEST_F(ChannelTest, LoginFailuresRetryButNotAfterTheGameWasEntered) {
    InitSdk();
    platform::PublisherScripting().loginFailures = 2;
    int attempts = 0;
    SDKManager::Instance().CurrentVeskSDK().LogOn([&](bool ok, const LoginData*, const std::vector<int>&) {
        // Only successes are counted. Two scripted failures and one success make three login calls
        // but a single successful callback.
        if (ok) ++attempts;
    });
    Frames(12);
    EXPECT_EQ(platform::PublisherHistory().loginCalls, 3);
    EXPECT_EQ(attempts, 1);

    bool entered = true;
    // Once this link reports that the game was entered, a late login failure only clears isLogin:
    // the call count stays at 3 and no dialog opens.
    SDKLinks::Get().isEnterGame = [&] { return entered; };
    Deliver(R"({"type":"1001","status":"-1","errorCode":-200,"errorMsg":"x"})");
    Frames(4);
    EXPECT_EQ(platform::PublisherHistory().loginCalls, 3);
    EXPECT_FALSE(KeltoSDK::isLogin);
    EXPECT_FALSE(SDKUi::Seen().dialog);
}

// Failures are retried at once only in the first five seconds; a press of 重试 on the
// dialog that follows makes one new attempt, and its failure asks again.
TEST_F(ChannelTest, EachRetryPressAfterTheLoginWindowMakesOneAttempt) {
    InitSdk();
    platform::PublisherScripting().loginFailures = 100000;
    SDKManager::Instance().CurrentVeskSDK().LogOn(nullptr);
    Frames(300);  // past the 5 s window
    ASSERT_TRUE(SDKUi::Seen().dialog);
    EXPECT_EQ(SDKUi::Seen().dialog->tip, "登录失败!请重试");
    for (int press = 0; press < 2; ++press) {
        int calls = platform::PublisherHistory().loginCalls;
        ASSERT_TRUE(SDKUi::PressDialogLeft());
        // These 6 s are longer than a full retry window, so a press that opened a new window would
        // show up as more than one extra call.
        Frames(300);
        EXPECT_EQ(platform::PublisherHistory().loginCalls, calls + 1) << "press " << press;
        ASSERT_TRUE(SDKUi::Seen().dialog) << "press " << press;
        EXPECT_EQ(SDKUi::Seen().dialog->tip, "登录失败!请重试");
    }
}

TEST_F(ChannelTest, ALateInitSuccessAfterInitialisationOnlyEndsTheLoginAndTheDialog) {
    InitSdk();
    // The login flag and the dialog are set by hand, so the late reply has something to end. It
    // must not replace the stored init info or send another request.
    KeltoSDK::isLogin = true;
    SDKUi::ShowDialogBox("t", "x", "a", "b", nullptr, nullptr);
    int sends = platform::PublisherHistory().initCalls;
    Deliver(R"({"type":"1000","status":"0","deviceID":"other"})");
    EXPECT_FALSE(KeltoSDK::isLogin);
    EXPECT_FALSE(SDKUi::Seen().dialog);
    EXPECT_NE(SDKMsg::Text(KeltoSDK::mInitInfoJsonData, "deviceID"), "other");
    EXPECT_EQ(platform::PublisherHistory().initCalls, sends);
}

TEST_F(ChannelTest, AntiAddictionConfirmationQuitsTheGame) {
    InitSdk();
    platform::Publisher::PlayerConfirmsAntiAddiction();
    Frames(4);
    EXPECT_EQ(SentOfType("7404").size(), 1u);
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(ChannelTest, AMissingSdkSideDropsTheMessageWithALogLine) {
    engine::LogCapture log;
    // The path is split at its last dot: "KStore.NoSuchSide" is the side looked up in the module
    // and "SendMsgToSDK" the method, so the log line names only the side.
    auto result = DOVODAZIZuvurod::ProcessMethod("pairtable", "KStore.NoSuchSide.SendMsgToSDK", "{}");
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.HasSubstring("KStore.NoSuchSide not found in module pairtable"));
}

// The second receiver logs what reaches it with the login token masked, survives scene loads
// as "Main", and its sender reaches the SDK side like the first receiver's.
TEST_F(ChannelTest, TheLoggingReceiverMasksTheTokenAndSendsThroughTheSdkSide) {
    engine::LogCapture log;
    engine::SceneObject* go = engine::SceneObject::Create("Receiver2");
    auto* receiver = go->AddComponent<KeltoSDKCallback>();
    // Adding the component renames the object, which was created as "Receiver2".
    EXPECT_EQ(go->name(), "Main");
    receiver->KeltoSDKtoGameMessage(R"({"type":"1001","status":"0","userId":"u1","token":"v1.u1.123.secretmac"})");
    EXPECT_TRUE(log.HasSubstring("KeltoSDKCallback:"));
    EXPECT_TRUE(log.HasSubstring("\"userId\":\"u1\""));
    EXPECT_FALSE(log.HasSubstring("secretmac"));

    InitSdk();
    // Initialisation has already sent messages to the game, so only growth beyond this count shows
    // that the request was answered.
    const size_t before = platform::BridgeHistory().sentToGame.size();
    EXPECT_TRUE(KeltoSDKCallback::SendMsgToSDK(R"({"type":"9007","get":"isVisitor"})"));
    Frames(4);
    EXPECT_GT(platform::BridgeHistory().sentToGame.size(), before);
}

}  // namespace
}  // namespace sdktest
