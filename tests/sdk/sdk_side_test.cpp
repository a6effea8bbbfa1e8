// The SDK side: routing of requests, the command table and its replies.
#include "engine/Log.h"
#include "sdk/NativeSDKBase.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

// Sends raw JSON requests to the SDK side and checks the exact text of what it sends back. Ask
// steps some frames after sending and returns the messages added to the bridge history meanwhile.
// The publisher's scripting sets the outcome of loads, shows and logins, and its history shows
// what was really called. Ad state lasts from one Ask to the next within a test, so the order of
// requests matters, and the sixty-second guards are reached by moving the fixed clock instead of
// waiting.
class SdkSideTest : public SdkTest {
protected:
    // Sends a request to the SDK side and returns the replies it produced.
    std::vector<std::string> Ask(const std::string& request, int frames = 4) {
        // The old length marks where this request's messages begin. Anything else sent during the
        // same frames is returned too.
        size_t before = platform::BridgeHistory().sentToGame.size();
        KStore::NativeSDKBase::SendMsgToSDK(request);
        // Replies arrive over later frames, so too few frames give a shorter list and not an
        // error.
        Frames(frames);
        auto& all = platform::BridgeHistory().sentToGame;
        // Returned as a copy, so later messages cannot change a result already taken.
        return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
    }
};

TEST_F(SdkSideTest, OtherInterfacesAnswerByName) {
    struct Case {
        const char* request;
        // Null means that the request is expected to stay silent.
        const char* reply;
    } cases[] = {
        {R"({"type":"9007","get":"isVisitor"})", R"({"type":"9007","get":"isVisitor","result":"True"})"},
        {R"({"type":"9007","get":"isRewardAdLoading"})", R"({"type":"9007","get":"isRewardAdLoading","result":"False"})"},
        {R"({"type":"9007","get":"isRewardAdReady"})", R"({"type":"9007","get":"isRewardAdReady","result":"False"})"},
        {R"({"type":"9007","get":"openUserProtocol"})", R"({"type":"9007","get":"openUserProtocol","result":"true"})"},
        {R"({"type":"9007","get":"openPrivacyProtocol"})", R"({"type":"9007","get":"openPrivacyProtocol","result":"true"})"},
        {R"({"type":"9007","get":"openIdentifyProtocol"})", R"({"type":"9007","get":"openIdentifyProtocol","result":"true"})"},
        {R"({"type":"9007","get":"openUserFeedback"})", R"({"type":"9007","get":"openUserFeedback","result":"true"})"},
        {R"({"type":"9007","get":"somethingElse"})", R"({"type":"9007","get":"somethingElse"})"},
        {R"({"type":"9007","get":"closeDeviceInfo"})",
         R"({"type":"9007","get":"closeDeviceInfo","result":"{\"status\":\"0\",\"errorMsg\":\"device information collection stopped\"}"})"},
        {R"({"type":"9007","get":"queryAccountInfo"})",
         R"({"type":"9007","get":"queryAccountInfo","result":"{\"status\":\"0\",\"userDict\":\"{}\"}"})"},
        {R"({"type":"9007","get":"blockPersonalizedAds","isOn":"True"})", nullptr},
        {R"({"type":"9007","get":"attRequestTracking"})", nullptr},
        {R"({"type":"9007"})", nullptr},
        {R"({"type":1022})", R"({"type":"1022","channel_id":"android"})"},
        {R"({"type":"1017"})", nullptr},
        {R"({"type":"1004"})", nullptr},
    };
    // The table pins down details the game depends on: state queries answer "True" or "False"
    // while page openers answer "true", an unknown name is echoed without a result, and a numeric
    // type such as 1022 is accepted and comes back as a string.
    for (auto& c : cases) {
        auto replies = Ask(c.request);
        if (c.reply) {
            ASSERT_EQ(replies.size(), 1u) << c.request;
            EXPECT_EQ(replies[0], c.reply) << c.request;
        } else {
            EXPECT_TRUE(replies.empty()) << c.request;
        }
    }
    EXPECT_EQ(platform::PublisherHistory().personalizedAdsBlocked, false);
    // One entry for each page opener, in the order of the requests above.
    EXPECT_EQ(platform::PublisherHistory().pagesOpened,
              (std::vector<std::string>{"userProtocol", "privacyProtocol", "identifyProtocol", "feedback"}));
}

TEST_F(SdkSideTest, RequestsThatCannotRunAreLoggedAndAnsweredWithNothing) {
    // Every such failure is written at info level, as the failure's text.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type":"1010"})", "type：1010未实现，请实现KeltoApiFactory.m_KeltoApiDict"},
        {R"({"type":"1015","isBind":"maybe"})", "1015: \"isBind\" is not a boolean"},
        {R"({"type":"1020","eventName":"e","eventJson":"{}"})", "message has no \"event_type\""},
        {R"({"type":"5505","orientation":"up"})", "5505: \"orientation\" is not an integer"},
        {R"({"get":"isVisitor"})", "message has no \"type\""},
        {"[1,2]", "message is not a JSON object"},
    };
    // A new capture for each case, so a line logged by an earlier one cannot satisfy the search.
    for (auto& [request, logged] : cases) {
        engine::LogCapture log;
        EXPECT_TRUE(Ask(request).empty()) << request;
        auto lines = log.Lines(engine::LogLevel::Info);
        // Matches the whole line, so the command number and the field name in the text count as
        // well.
        EXPECT_NE(std::find(lines.begin(), lines.end(), logged), lines.end()) << request;
        EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << request;
    }
    // The dispatcher stays usable.
    EXPECT_EQ(Ask(R"({"type":"9007","get":"isVisitor"})").size(), 1u);
}

TEST_F(SdkSideTest, VideoLoadAndShowGuards) {
    // Nothing loaded: the show fails at once.
    auto replies = Ask(R"({"type":"5402"})");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], R"({"type":"5402","status":"4","errorCode":"-2011","errorMsg":"ad is empty"})");
    // A load with a number for its type loads with orientation 2; a second load within 60 s
    // is told one is running; at 60 s the old ad is dropped and a new load starts.
    EXPECT_TRUE(Ask(R"({"type":5505})", 2).empty());
    EXPECT_EQ(platform::PublisherHistory().adOrientations, std::vector<int>{2});
    EXPECT_EQ(platform::PublisherHistory().adUnitIds, std::vector<std::string>{"test-reward-unit"});
    replies = Ask(R"({"type":"5505","orientation":"1"})");
    // The first load is still running: the second is told so.
    ASSERT_EQ(replies.size(), 1u);
    // The load's errorCode is a bare number, while the show's above is a quoted string. Replies
    // are compared as text, so this form and the order of the keys are both fixed.
    EXPECT_EQ(replies[0], R"({"type":"5505","status":"-1","errorCode":-1011,"errorMsg":"ad is loading"})");
}

TEST_F(SdkSideTest, ALostLoadIsRestartedAfterSixtySeconds) {
    // The scripted load never finishes, so only the passing of time can free the slot.
    platform::PublisherScripting().adLoad = platform::PublisherAdLoad::Never;
    Ask(R"({"type":"5505"})");
    engine::DateTime::SetFixedNow(*engine::DateTime::UtcNow().AddSeconds(59));
    auto replies = Ask(R"({"type":"5505"})");
    ASSERT_EQ(replies.size(), 1u);
    // Text gives the numeric errorCode as a string, so load and show replies can be checked alike.
    EXPECT_EQ(SDKMsg::Text(*SDKMsg::Parse(replies[0]), "errorCode"), "-1011");
    // UtcNow now returns the fixed time, so one more second makes 59 + 1 = 60, and the limit
    // itself already counts as expired.
    engine::DateTime::SetFixedNow(*engine::DateTime::UtcNow().AddSeconds(1));
    EXPECT_TRUE(Ask(R"({"type":"5505"})").empty());
    // The first load and the restarted one; the refused request in between did not reach the
    // publisher. The single disposal is the first ad, dropped before the restart.
    EXPECT_EQ(platform::PublisherHistory().adLoads, 2);
    EXPECT_EQ(platform::PublisherHistory().adsDisposed, 1);
}

TEST_F(SdkSideTest, AStuckShowIsResetAfterSixtySeconds) {
    Ask(R"({"type":"5505"})");
    // Gives the load time to finish; without a loaded ad the show would be refused with -2011.
    Seconds(1.2f);
    platform::PublisherScripting().adPlay = platform::PublisherAdPlay::Normal;
    platform::PublisherScripting().adPlaySeconds = 1000;  // never ends within the test
    Ask(R"({"type":"5402"})");
    auto replies = Ask(R"({"type":"5402"})");
    ASSERT_EQ(replies.size(), 1u);
    // A second show during the first is refused with -2012 and leaves the first one running.
    EXPECT_EQ(SDKMsg::Text(*SDKMsg::Parse(replies[0]), "errorCode"), "-2012");
    engine::DateTime::SetFixedNow(*engine::DateTime::UtcNow().AddSeconds(60));
    replies = Ask(R"({"type":"5402"})");
    ASSERT_EQ(replies.size(), 1u);
    // After sixty seconds the next show is still refused, now with -2014, but it also clears the
    // stuck one. The request after it therefore finds no ad and gets -2011.
    EXPECT_EQ(SDKMsg::Text(*SDKMsg::Parse(replies[0]), "errorCode"), "-2014");
    replies = Ask(R"({"type":"5402"})");
    EXPECT_EQ(SDKMsg::Text(*SDKMsg::Parse(replies.at(0)), "errorCode"), "-2011");
}

TEST_F(SdkSideTest, AccountCommandsAnswerLikeALoginOrWithTheirOwnCode) {
    InitSdk();
    SDKLinks::Get().isEnterGame = [] { return true; };  // the game does not retry by itself
    // Only the first login fails, so the bind request further down can succeed.
    platform::PublisherScripting().loginFailures = 1;
    auto replies = Ask(R"({"type":"1014"})");
    ASSERT_EQ(replies.size(), 1u);
    // The request was 1014, but the failure comes back as 1001, the type of a login reply.
    EXPECT_EQ(replies[0], R"({"type":"1001","status":"-1","errorCode":-200,"errorMsg":"login failed"})");
    EXPECT_EQ(platform::BridgeHistory().postedLogins.size(), 0u);
    // Surrounding spaces and letter case are ignored when the boolean is read, so this counts as
    // true. Binding then ends in a posted login.
    replies = Ask(R"({"type":"1015","isBind":" TRUE "})", 6);
    EXPECT_EQ(platform::BridgeHistory().postedLogins.size(), 1u);
    replies = Ask(R"({"type":"1015","isBind":"false"})");
    ASSERT_EQ(replies.size(), 1u);
    // Unbinding answers under its own type, with isBind as a JSON boolean and not as a string.
    EXPECT_EQ(replies[0], R"({"type":"1015","isBind":false,"status":"0"})");
    replies = Ask(R"({"type":"1021"})");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], R"({"type":"1021","status":"0","errorMsg":"account closed"})");
    // Real-name results are reported when the publisher has them.
    EXPECT_TRUE(Ask(R"({"type":"7400"})").empty());
    // The 7400 request stays silent until the player finishes, so the result is read from the end
    // of the history and not from Ask.
    platform::Publisher::PlayerFinishesRealName(true, true);
    Frames(4);
    EXPECT_EQ(platform::BridgeHistory().sentToGame.back(), R"({"type":"7400","status":"0","isAdult":"True"})");
    // The game side has handled the message as well, not just received it.
    EXPECT_TRUE(KeltoSDK::isAdult);
    // Events go to the publisher's event log.
    Ask(R"({"type":"1020","event_type":"1","eventName":"Tap_reward_video","eventJson":"{\"a\":1}"})");
    ASSERT_FALSE(platform::PublisherHistory().events.empty());
    EXPECT_EQ(platform::PublisherHistory().events.back().first, "Tap_reward_video");
}

}  // namespace
}  // namespace sdktest
