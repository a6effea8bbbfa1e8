// Rewarded video from the game's request to the reward, against the publisher stand-in.
#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "engine/Log.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/OVSDKManager.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

using QmrAnalytics::eAdvType;

class VideoTest : public SdkTest {
protected:
    // Table tests call this again for each row after engine::Runtime::Reset(), so the counters
    // have to be set here; the member initialisers run once per test object, not once per row.
    void SetUp() override {
        SdkTest::SetUp();
        InitSdk();
        music = true;
        musicStarts = 0;
        rewards = 0;
        SDKLinks& links = SDKLinks::Get();
        links.musicIsOn = [this] { return music; };
        // Counts the switch to on, so musicStarts tells how often music was started. Switching off
        // just clears the flag.
        links.setMusicIsOn = [this](bool on) {
            music = on;
            if (on) ++musicStarts;
        };
        // Changes the flag without counting a start, so a test can tell a restart from a mere
        // write of the setting.
        links.writeMusicFlag = [this](bool on) { music = on; };
    }
    // Loads a video and waits until the game knows it is ready.
    void LoadVideo() {
        // Has to run before a ShowADVideo() that is meant to play at once. The assertion below
        // ends this helper alone: the calling test goes on after a failed load.
        SDKManager::Instance().LoadADVideo();
        Seconds(1.2f);
        ASSERT_TRUE(OVSDKManager::Instance().IsRewardAdvLoaded());
    }
    int RewardedCount() const { return rewards; }
    // Hands out an action that adds one to this fixture's counter when run, so paying twice shows
    // as 2 and a dropped action as 0.
    std::function<void()> Reward() {
        return [this] { ++rewards; };
    }

    bool music = true;
    int musicStarts = 0;
    int rewards = 0;
};

TEST_F(VideoTest, ANormalViewReportsBeginCompleteVerifyCloseAndPaysOnce) {
    LoadVideo();
    SDKManager::Instance().ShowADVideo(eAdvType::FailGetMultipleCoin, Reward(), false);
    // Checked before any time passes: the show call itself silences the music, without waiting for
    // the publisher's first message.
    EXPECT_FALSE(music);
    EXPECT_TRUE(DOVODAZIZuvurod::Instance().isLastMusic);
    Seconds(3);
    // The order matters as much as the set: "1" begin, "3" complete, "6" verify, "2" close. The
    // verify comes before the close, so the close can already carry isRewardVerify "True".
    EXPECT_EQ(StatusesOf("5402"), (std::vector<std::string>{"1", "3", "6", "2"}));
    auto close = SentOfType("5402").back();
    EXPECT_EQ(SDKMsg::Text(close, "isRewardVerify"), "True");
    EXPECT_EQ(SDKMsg::Text(close, "isComplete"), "True");
    // Index 2 is the third message of the sequence above, the one with status "6", which carries
    // the amount.
    EXPECT_EQ(SDKMsg::Text(SentOfType("5402")[2], "rewardAmount"), "1");
    EXPECT_EQ(RewardedCount(), 1);
    EXPECT_TRUE(music);
    EXPECT_FALSE(DOVODAZIZuvurod::Instance().isLastMusic);
    // One view uses up the loaded ad, so a second view needs another load.
    EXPECT_FALSE(OVSDKManager::Instance().IsRewardAdvLoaded());
}

TEST_F(VideoTest, ARepeatedCloseGrantsNothingMore) {
    // A publisher that raises its close twice: the second belongs to a closed ad.
    platform::PublisherScripting().adPlay = platform::PublisherAdPlay::DuplicateClose;
    LoadVideo();
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, Reward(), false);
    Seconds(3);
    EXPECT_EQ(RewardedCount(), 1);
    // Two close replies reaching the game: the action was cleared by the first.
    Deliver(R"({"type":"5402","status":"2","isRewardVerify":"True","isComplete":"True","isError":"False"})");
    EXPECT_EQ(RewardedCount(), 1);
}

TEST_F(VideoTest, ViewsThatEndWithoutAVerifiedRewardPayNothing) {
    struct Case {
        platform::PublisherAdPlay play;
        const char* tip;
    } cases[] = {
        {platform::PublisherAdPlay::Skip, "广告奖励获取失败!"},
        {platform::PublisherAdPlay::CloseWithoutVerify, "广告奖励获取失败!"},
        {platform::PublisherAdPlay::VerifyRefused, "广告奖励获取失败!"},
        // The show error is followed by the ad's close, which alone answers the player.
        {platform::PublisherAdPlay::PlaybackError, "广告奖励获取失败!"},
    };
    // Each row expects exactly one tip and one button reset, so what the row before left behind
    // must be gone first.
    for (auto& c : cases) {
        engine::Runtime::Reset();
        SetUp();
        platform::PublisherScripting().adPlay = c.play;
        LoadVideo();
        SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, Reward(), false);
        Seconds(3);
        EXPECT_EQ(RewardedCount(), 0) << c.tip;
        // All four rows expect the same tip text, so the number of the play is what identifies the
        // row in a failure message.
        EXPECT_EQ(SDKUi::Seen().tips, std::vector<std::string>{c.tip}) << static_cast<int>(c.play);
        EXPECT_EQ(resultButtonResets, 1) << c.tip;
        EXPECT_TRUE(music) << c.tip;
        EXPECT_FALSE(DOVODAZIZuvurod::Instance().isLastMusic) << c.tip;
    }
}

TEST_F(VideoTest, EveryCloseEndsTheMusicPauseAndRestartsOnlyMusicThatWasOn) {
    struct Case {
        bool musicBefore;
        const char* close;
        int starts;
    } cases[] = {
        {true, R"({"type":"5402","status":"2","isRewardVerify":"True"})", 1},
        {false, R"({"type":"5402","status":"2","isRewardVerify":"True"})", 0},
        {true, R"({"type":"5402","status":"2","isRewardVerify":"False"})", 1},
        {false, R"({"type":"5402","status":"2","isRewardVerify":"False"})", 0},
        // A refusal that comes without a close ends the pause itself.
        {true, R"({"type":"5402","status":"4","errorCode":"-2011","errorMsg":"ad is empty"})", 1},
        {false, R"({"type":"5402","status":"4","errorCode":"-2011","errorMsg":"ad is empty"})", 0},
    };
    for (auto& c : cases) {
        engine::Runtime::Reset();
        SetUp();
        // Must follow SetUp(), which turns the music on for every row.
        music = c.musicBefore;
        // Marks an ad as ready without loading one, so the show goes ahead and the row's own
        // message decides how it ends.
        DOVODAZIZuvurod::Instance().SetRewardAdReady(true);
        SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, Reward(), false);
        // Holds in the rows with musicBefore false too: the flag marks that a pause is running,
        // not that music was playing.
        EXPECT_TRUE(DOVODAZIZuvurod::Instance().isLastMusic);
        Deliver(c.close);
        EXPECT_FALSE(DOVODAZIZuvurod::Instance().isLastMusic) << c.close;
        // With music on before, the show clears the flag and the close sets it again through
        // setMusicIsOn, giving 1 start. With music off before, the close must leave it off, giving
        // 0 starts, whether or not the reward was verified.
        EXPECT_EQ(musicStarts, c.starts) << c.close;
        EXPECT_EQ(music, c.musicBefore) << c.close;
        // The refusal with status "4" uses up the ready state just as a close does.
        EXPECT_FALSE(DOVODAZIZuvurod::Instance().IsRewardAdReady());
    }
}

TEST_F(VideoTest, AFailedShowDropsTheRewardAndTellsThePlayerOnce) {
    // A show error during playback (-2013) is followed by the ad's close; the refusals
    // (empty, already showing, timed out) come alone.
    struct Case {
        const char* code;
        bool closeFollows;
        const char* tip;
    } cases[] = {
        {"-2011", false, "视频播放失败！"},
        {"-2012", false, "视频播放失败！"},
        {"-2013", true, "广告奖励获取失败!"},
        {"-2014", false, "视频播放失败！"},
    };
    for (const Case& c : cases) {
        engine::Runtime::Reset();
        SetUp();
        DOVODAZIZuvurod::Instance().SetRewardAdReady(true);
        SDKManager::Instance().ShowADVideo(eAdvType::FailGetMultipleCoin, Reward(), false);
        // The code is spliced in between quotes, so the first row delivers "errorCode":"-2011" as
        // a string, not a number.
        Deliver(std::string(R"({"type":"5402","status":"4","errorCode":")") + c.code + R"(","errorMsg":"x"})");
        if (c.closeFollows) {
            EXPECT_TRUE(SDKUi::Seen().tips.empty()) << c.code << ": the close is still to come";
            EXPECT_EQ(resultButtonResets, 0) << c.code;
            Deliver(R"({"type":"5402","status":"2","isRewardVerify":"False","isComplete":"False","isError":"True"})");
        }
        EXPECT_EQ(SDKUi::Seen().tips, std::vector<std::string>{c.tip}) << c.code;
        EXPECT_EQ(resultButtonResets, 1) << c.code;
        EXPECT_TRUE(music) << c.code;
        EXPECT_FALSE(DOVODAZIZuvurod::Instance().isLastMusic) << c.code;
        // A late verified close pays nothing for the failed show.
        Deliver(R"({"type":"5402","status":"2","isRewardVerify":"True"})");
        // Latches a payout by hand on top of the late close. If the failed show had left its
        // action behind, the updates below would run it and the count would be 1.
        ADVCallBackEvent::videoActionInvoke();
        Frames(1);
        ADVCallBackEvent::DoUpdate();
        EXPECT_EQ(RewardedCount(), 0) << c.code;
    }
}

// The second tap comes 100 ms after the first and starts no second show, yet its action replaces
// the first one. The single view therefore pays second, and first stays at 0.
TEST_F(VideoTest, TwoTapsWithinTheDebounceShowOnceAndKeepTheSecondReward) {
    LoadVideo();
    int first = 0, second = 0;
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, [&] { ++first; }, false);
    // Moves the clock by hand, as the debounce compares times of day rather than counting frames.
    engine::DateTime::SetFixedNow(*engine::DateTime::UtcNow().AddMilliseconds(100));
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, [&] { ++second; }, false);
    Seconds(3);
    EXPECT_EQ(platform::PublisherHistory().adShows, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// After the clock goes back, now minus the last tap is about minus one hour. That is smaller than
// any debounce window, so a plain "less than" check would swallow the press; a negative gap has to
// count as a new tap.
TEST_F(VideoTest, AClockSetBackIsNoRepeatedTap) {
    LoadVideo();
    int first = 0, second = 0;
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, [&] { ++first; }, false);
    Seconds(3);
    // The player's clock goes back an hour: the next press is a press, not a repeat.
    engine::DateTime::SetFixedNow(*engine::DateTime::UtcNow().AddHours(-1));
    LoadVideo();
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, [&] { ++second; }, false);
    Seconds(3);
    EXPECT_EQ(platform::PublisherHistory().adShows, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// The last argument of ShowADVideo() is the force flag. With no ad ready, both calls get past the
// tap check and ask for a load, but one load reaches the publisher and the overlay keeps waiting
// for it.
TEST_F(VideoTest, ForceSkipsTheTapDebounceButNotTheLoadDebounce) {
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, Reward(), true);
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, Reward(), true);
    Frames(3);  // the second load request is answered "ad is loading"
    EXPECT_EQ(platform::PublisherHistory().adLoads, 1);
    EXPECT_TRUE(SDKUi::Seen().loadingVisible);
    EXPECT_TRUE(SDKUi::Seen().adWait);
}

TEST_F(VideoTest, AnAdAlreadyLoadingIsNoFailure) {
    bool answered = false;
    SDKManager::Instance().LoadADVideo();
    // Set while the load is already running, so it shows which reply ends the wait: the "ad is
    // loading" answer must leave it uncalled, the real result must call it.
    DOVODAZIZuvurod::Instance().LoadADV_CallBack = [&](bool, const std::string&) { answered = true; };
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, Reward(), true);
    Deliver(R"({"type":"5505","status":"-1","errorCode":-1011,"errorMsg":"ad is loading"})");
    // The -1011 reply refuses the second request and says nothing about the first, so the loading
    // flag, the overlay and its spinner all stay as they were.
    EXPECT_TRUE(DOVODAZIZuvurod::Instance().IsRewardAdLoading());
    EXPECT_FALSE(answered);
    EXPECT_TRUE(SDKUi::Seen().tips.empty());
    EXPECT_TRUE(SDKUi::Seen().adWait);
    EXPECT_TRUE(SDKUi::Seen().spinnerVisible);
    // The running load still answers, and that reply carries no key of the earlier one.
    Seconds(1.2f);
    auto loads = SentOfType("5505");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(SDKMsg::Write(loads.back()), R"({"type":"5505","status":"0"})");
    EXPECT_TRUE(answered);
    EXPECT_TRUE(OVSDKManager::Instance().IsRewardAdvLoaded());
}

// Unlike the "ad is loading" reply, a real load error ends the wait: the spinner stops, the exit
// button appears so the player can leave, the tip carries the publisher's code, and the loading
// flag falls.
TEST_F(VideoTest, AFailedLoadWhileTheOverlayWaitsShowsTheFailure) {
    platform::PublisherScripting().adLoad = platform::PublisherAdLoad::Error;
    platform::PublisherScripting().adLoadErrorCode = -3001;
    SDKManager::Instance().ShowADVideo(eAdvType::ResurrectionAdv, Reward(), false);
    Seconds(1.2f);
    auto& seen = SDKUi::Seen();
    EXPECT_EQ(seen.loadingTip, "广告加载失败errorCode=-3001，请检查网络后再试");
    EXPECT_TRUE(seen.exitButtonVisible);
    EXPECT_FALSE(seen.spinnerVisible);
    EXPECT_FALSE(seen.adWait);
    EXPECT_FALSE(DOVODAZIZuvurod::Instance().IsRewardAdLoading());
}

// The static calls just note an outcome and DoUpdate() acts on it. In the second row both a close
// without completion and a payout are noted: the payout wins and the skip tip is dropped.
TEST_F(VideoTest, TheLatchRunsOneOutcomePerFrameOnTheMainThread) {
    struct Case {
        std::vector<void (*)()> latched;
        int rewards;
        std::vector<std::string> tips;
    } cases[] = {
        {{&ADVCallBackEvent::videoActionInvoke}, 1, {}},
        {{&ADVCallBackEvent::videoCloseNotComplete, &ADVCallBackEvent::videoActionInvoke}, 1, {}},
        {{&ADVCallBackEvent::videoCloseNotComplete}, 0, {"跳过视频，没有奖励！"}},
        {{&ADVCallBackEvent::videoActionError}, 0, {"视频播放失败！"}},
    };
    for (auto& c : cases) {
        engine::Runtime::Reset();
        SetUp();
        int finished = 0;
        // Compared with the reward count below: the finish event goes with a payout and stays
        // silent for a skip or an error.
        KStore::EventManager::Instance().AddEventListener(
            EventDefine::OnADVFinish, KStore::EventManager::EventDelegate([&](const KStore::ObjectArray*) { ++finished; }));
        ADVCallBackEvent::SetVideoCallBack(Reward());
        platform::RunOnForeignThread([&] {
            for (auto latch : c.latched) latch();
        });
        // Still 0 after the calls from the other thread, which shows that they run no game code
        // there.
        EXPECT_EQ(RewardedCount(), 0);
        ADVCallBackEvent::DoUpdate();
        // A second update finds nothing left: no second payout, and no late tip from an outcome
        // that lost in the first.
        ADVCallBackEvent::DoUpdate();
        EXPECT_EQ(RewardedCount(), c.rewards);
        EXPECT_EQ(finished, c.rewards);
        EXPECT_EQ(SDKUi::Seen().tips, c.tips);
    }
    // The error row has dropped its callback, so a payout noted now has nothing to run and is
    // logged instead.
    engine::LogCapture log;
    ADVCallBackEvent::videoActionInvoke();
    ADVCallBackEvent::DoUpdate();
    EXPECT_TRUE(log.Has("视频回调：videoActionInvoke() why videoCallBack is null!!!"));
}

TEST_F(VideoTest, TheStandAloneVariantPaysInTheNextFrameWithoutAMessage) {
    VeskNoneSDK none;
    ADVCallBackEvent::SetVideoCallBack(Reward());
    // Compared as a difference, since set-up may already have sent messages to the game.
    size_t sent = platform::BridgeHistory().sentToGame.size();
    none.ShowADV();
    EXPECT_EQ(RewardedCount(), 0);
    ADVCallBackEvent::DoUpdate();
    EXPECT_EQ(RewardedCount(), 1);
    EXPECT_EQ(platform::BridgeHistory().sentToGame.size(), sent);
}

}  // namespace
}  // namespace sdktest

namespace sdktest {
namespace {

// The 9007 query chain that shows a video by itself: it asks whether a load runs, then
// whether one is ready, loads when none is, and shows once the load ended. Its callback is
// carried along and never run: the reward comes through the show's own action.
struct ChainCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    bool preload;      // a video is ready before the chain starts
    bool loadRunning;  // a load was asked for just before the chain starts
};

// Takes WithParamInterface rather than TestWithParam because VideoTest already brings in the
// ::testing::Test base.
class QueryChainTest : public VideoTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(QueryChainTest, LoadsOnceWhenNeededAndShowsOnce) {
    const ChainCase& c = GetParam();
    if (c.preload) LoadVideo();
    // No time passes before the chain starts, so its first question meets a load still under way.
    if (c.loadRunning) DOVODAZIZuvurod::Instance().SDKKeltoSDKLoadADV();
    const size_t showsBefore = SentOfType("5402").size();
    int carried = 0;
    DOVODAZIZuvurod::Instance().SDKKeltoSDKShowADV([&] { ++carried; });
    // Long enough for a load and a view in a row: the other tests allow 1.2 s and 3 s for them,
    // 4.2 s together.
    Seconds(5);
    // One load in every case, though a different one: the chain's own, the preloaded one, or the
    // one already running, which the chain waits for instead of asking again.
    EXPECT_EQ(platform::PublisherHistory().adLoads, 1);
    EXPECT_EQ(platform::PublisherHistory().adShows, 1);
    std::vector<std::string> statuses;
    auto shown = SentOfType("5402");
    for (size_t i = showsBefore; i < shown.size(); ++i) statuses.push_back(SDKMsg::Text(shown[i], "status"));
    EXPECT_EQ(statuses, (std::vector<std::string>{"1", "3", "6", "2"}));
    EXPECT_EQ(carried, 0);
}

// The generator takes the name from the row, giving for example
// Start/QueryChainTest.LoadsOnceWhenNeededAndShowsOnce/Ready.
INSTANTIATE_TEST_SUITE_P(Start, QueryChainTest,
                         ::testing::Values(ChainCase{"NothingLoaded", false, false}, ChainCase{"Ready", true, false},
                                           ChainCase{"LoadUnderWay", false, true}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

TEST_F(VideoTest, AFailedLoadEndsTheChainWithAWarningAndNoShow) {
    // Created before the chain starts, so the warning falls within the capture.
    engine::LogCapture log;
    platform::PublisherScripting().adLoad = platform::PublisherAdLoad::Error;
    DOVODAZIZuvurod::Instance().SDKKeltoSDKShowADV(nullptr);
    Seconds(3);
    EXPECT_EQ(platform::PublisherHistory().adShows, 0);
    EXPECT_TRUE(log.HasSubstring("广告加载失败: loadSuccess :False"));
}

}  // namespace
}  // namespace sdktest
