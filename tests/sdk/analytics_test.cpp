// Analytics events: the data text of every builder, the rules that pick or withhold an event,
// and the sender that lets no failure reach the caller.
#include <functional>

#include "core/AppManager.h"
#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Base64.h"
#include "match/MatchGameController.h"
#include "platform/Device.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/OVSDKManager.h"
#include "sdk/SDKBuryingPoint.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

using Events = std::vector<std::pair<std::string, std::string>>;
using Scene = SDKBuryingPoint::BuryingPointScenceID;

// Runs analytics calls against the recorded publisher history and compares the exact event names
// and data texts that come out. Each check wraps a call so that only the events it added are
// looked at, which lets one test send many events in a row. The game mode, the advertised mode and
// the reward video fields are shared state that the builders read, so the order of assignments and
// sends within a test matters. The captured log covers the cases where a build or a send fails.
class AnalyticsTest : public SdkTest {
protected:
    // The events sent while `fn` ran.
    static Events Sent(const std::function<void()>& fn) {
        // The history keeps growing through a test, so the start is remembered as a count. An
        // index stays valid when the vector reallocates during the call, where an iterator would
        // not.
        const size_t before = platform::PublisherHistory().events.size();
        fn();
        const auto& all = platform::PublisherHistory().events;
        return Events(all.begin() + static_cast<long>(before), all.end());
    }
    static OVSDKManager& ov() { return OVSDKManager::Instance(); }
    engine::LogCapture log;
};

TEST_F(AnalyticsTest, EachBuilderSendsItsKeysInOrderWithNumbersTextsAndEscapes) {
    // The rows run in order on the same manager, so the first one has to stay first: it expects
    // type 0 and a null explanation, which the second row overwrites. Scene 666 shows the two play
    // key rules side by side: gt_mission_end sends play_id 0 for it, gt_mission_reward sends 666.
    // The sign of the item count picks the item event: 0 goes out as gt_get_item and -2 as
    // gt_cost_item.
    struct Case {
        std::function<void()> send;
        const char* name;
        const char* data;
    } cases[] = {
        {[] { ov().SendV3_Tap_reward_video(); }, "Tap_reward_video", R"({"Reward_video_type":0,"Reward_video_explain":null})"},
        {[] {
             ov().Reward_video_type = 11;
             ov().Reward_video_explain = "结算金币翻倍\t\"x\"\\\n\x01~";
             ov().SendV3_Tap_reward_video();
         },
         "Tap_reward_video",
         R"({"Reward_video_type":11,"Reward_video_explain":"\u7ED3\u7B97\u91D1\u5E01\u7FFB\u500D\t\"x\"\\\n\u0001~"})"},
        {[] { ov().SendV3_Tap_reward_video(22, "得金币广告"); },
         "Tap_reward_video",
         R"({"Reward_video_type":22,"Reward_video_explain":"\u5F97\u91D1\u5E01\u5E7F\u544A"})"},
        {[] { ov().SendV3_Hell_condition(0); }, "Hell_condition", R"({"Hell_condition_enter_or_pass":0})"},
        {[] { ov().SendV3_TimeFree_condition(1); }, "TimeFree_condition", R"({"TimeFree_condition_enter_or_pass":1})"},
        {[] { ov().SendV3_Fruit_condition(0); }, "Fruit_condition", R"({"Fruit_condition_enter_or_pass":0})"},
        {[] { ov().SendV3_Shoes_condition(1); }, "Shoes_condition", R"({"Shoes_condition_enter_or_pass":1})"},
        {[] { ov().SendV3_Rough_condition(1); }, "Rough_condition", R"({"Rough_condition_enter_or_pass":1})"},
        // The western-food event keeps the lipstick event's key.
        {[] { ov().SendV3_WFood_condition(1); }, "WFood_condition", R"({"Rough_condition_enter_or_pass":1})"},
        {[] { ov().SendV3_No_ad_pass(-7); }, "No_ad_pass", R"({"No_ad_pass_num":-7})"},
        {[] { ov().SendV3_PK_different_robot_condition(1, 0); }, "PK_different_robot_condition",
         R"({"PK_different_robot_win":1,"PK_different_robot_type":0})"},
        {[] { ov().SendV3_PK_different_prop_choice(2, 3); }, "PK_different_prop_choice",
         R"({"PK_different_prop_choice_attack":2,"PK_different_prop_choice_help":3})"},
        // The legacy family: play keys by rule S (0 in the game scene), D (the scene) or Z (0).
        {[] { SDKBuryingPoint::Send_gt_join_system(9999, "弹窗", 1, "资源服失败弹窗", "x", "", "", 40); },
         "gt_join_system",
         R"({"play_id":40,"play_lev":40,"max_play_id":0,"max_play_lev":0,"system_id":9999,"system_name":"\u5F39\u7A97","accessory_id":1,"accessory_name":"\u8D44\u6E90\u670D\u5931\u8D25\u5F39\u7A97","result_1":"x","result_2":"","result_3":""})"},
        {[] { SDKBuryingPoint::Send_gt_guide(3, SDKBuryingPoint::guideTyoe::ShipUp, 10); }, "gt_guide",
         R"({"play_id":10,"play_lev":10,"max_play_id":0,"max_play_lev":0,"guide_id":203,"guide_name":"\u6218\u673A\u5347\u7EA7"})"},
        {[] { SDKBuryingPoint::Send_gt_get_or_cost_item("5", "n", "t", "1", 0, "q", "s", 666); }, "gt_get_item",
         R"({"play_id":0,"play_lev":0,"max_play_id":0,"max_play_lev":0,"item_id":"5","item_name":"n","item_type":"t","item_lev":"1","method":"\u6E38\u620F\u4E2D","item_num":0,"item_qua":"q","item_stage":"s"})"},
        {[] { SDKBuryingPoint::Send_gt_get_or_cost_item("5", "n", "t", "1", -2, "q", "s", 5); }, "gt_cost_item",
         R"({"play_id":5,"play_lev":5,"max_play_id":0,"max_play_lev":0,"item_id":"5","item_name":"n","item_type":"t","item_lev":"1","method":"5","item_num":-2,"item_qua":"q","item_stage":"s"})"},
        {[] { SDKBuryingPoint::Send_gt_shoptrade("s", "t", "n", 2, "c", 30, 666); }, "gt_shoptrade",
         R"({"play_id":666,"play_lev":666,"max_play_id":0,"max_play_lev":0,"shop_type":"s","item_type":"t","item_name":"n","item_num":2,"coin_type":"c","coin_num":30})"},
        {[] { SDKBuryingPoint::Send_gt_mission_end("m", 4, "x", 2, 666); }, "gt_mission_end",
         R"({"play_id":0,"play_lev":0,"max_play_id":0,"max_play_lev":0,"mission_type":"m","mission_id":4,"mission_name":"x","mission_lev":2})"},
        {[] { SDKBuryingPoint::Send_gt_mission_reward("m", 4, "x", 2, 666); }, "gt_mission_reward",
         R"({"play_id":666,"play_lev":666,"max_play_id":0,"max_play_lev":0,"mission_type":"m","mission_id":4,"mission_name":"x","mission_lev":2})"},
        {[] { SDKBuryingPoint::Send_gt_end_play(1, 2, 3, 4, 5, 6); }, "gt_end_play",
         R"({"play_id":0,"play_lev":0,"max_play_id":0,"max_play_lev":0})"},
        {[] { SDKBuryingPoint::SendV3_gt_get_coins("g", "m", 5, 9); }, "gt_get_coins",
         R"({"play_id":0,"play_lev":0,"max_play_id":0,"max_play_lev":0,"coin_type":"g","method":"m","coin_num":5,"coin_left":9})"},
        {[] { SDKBuryingPoint::Send_gt_item_levelup(7, "n", "t", 1, 2, "q", "s", 20); }, "gt_item_levelup",
         R"({"play_id":20,"play_lev":20,"max_play_id":0,"max_play_lev":0,"item_id":7,"item_name":"n","item_type":"t","item_lev":1,"item_aflev":2,"item_qua":"q","item_stage":"s"})"},
    };
    for (const Case& c : cases) {
        Events sent = Sent(c.send);
        // Stops the test before sent[0] is read if a builder sent nothing, and also catches a
        // builder that sends twice.
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].first, c.name);
        EXPECT_EQ(sent[0].second, c.data) << c.name;
    }
    // The data reaches the event log as it was built, logged through the adapter's tag.
    EXPECT_TRUE(log.HasSubstring("[kelto_pentaro_china]埋点 OnEventV3 eventName=No_ad_pass"));
}

TEST_F(AnalyticsTest, NoTapEventAfterAHellModeMatchStartedWhateverTheVideoIsFor) {
    // The tap builder looks at this static mode, not at the video type: with HellMode set it sends
    // nothing, even though a type has been filled in.
    MatchGameController::gameType = GameType::HellMode;
    ov().Reward_video_type = 6;
    EXPECT_TRUE(Sent([] { ov().SendV3_Tap_reward_video(); }).empty());
    // The mode of the last started match stays after the match: a menu video sends none either.
    AppManager::AdvGameType = GameType::None;
    // Clearing the advertised mode makes no difference, because the match mode is still HellMode.
    // Only the change to Main below lets the event out.
    EXPECT_TRUE(Sent([] { ov().SendV3_Tap_reward_video(); }).empty());
    MatchGameController::gameType = GameType::Main;
    EXPECT_EQ(Sent([] { ov().SendV3_Tap_reward_video(); }).size(), 1u);
}

TEST_F(AnalyticsTest, TheVideoEventPicksTheFirstModeOfItsListAndSpendsTheAdvertisedMode) {
    ov().Reward_video_type = 15;
    ov().Reward_video_explain = "x";
    MatchGameController::gameType = GameType::FruitsMode;
    // Both modes are set on purpose. The advertised one wins, so the first event is the TimeFree
    // one and no Fruit event is sent for this video.
    AppManager::AdvGameType = GameType::UnlimitedTime;
    Events sent = Sent([] { ov().SendV3_Reward_video(1); });
    ASSERT_EQ(sent.size(), 2u);
    // The mode event comes first and the general Reward_video event second, both with the same
    // type, explanation and finish flag. The later checks on index 0 depend on this order.
    EXPECT_EQ(sent[0], (std::pair<std::string, std::string>(
                           "TimeFree_reward_video",
                           R"({"TimeFree_reward_video_type":15,"TimeFree_reward_video_explain":"x","TimeFree_reward_video_isFinish":1})")));
    EXPECT_EQ(sent[1], (std::pair<std::string, std::string>(
                           "Reward_video", R"({"Reward_video_type":15,"Reward_video_explain":"x","Reward_video_isFinish":1})")));
    // The first send resets the advertised mode to None. That is why the next send, with the match
    // mode untouched, falls through to the Fruit event.
    EXPECT_EQ(AppManager::AdvGameType, GameType::None);
    // Now only the match mode counts; PVP goes under its own prefix.
    sent = Sent([] { ov().SendV3_Reward_video(0); });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "Fruit_reward_video");
    MatchGameController::gameType = GameType::PVPMode;
    EXPECT_EQ(Sent([] { ov().SendV3_Reward_video(0); })[0].first, "PK_different_reward_video");
    MatchGameController::gameType = GameType::Main;
    sent = Sent([] { ov().SendV3_Reward_video(0); });
    // Main has no event of its own, so only the general one remains.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "Reward_video");
}

TEST_F(AnalyticsTest, AdButtonsDescribeThePlacementAndAFailedBuildStillSendsTheEventEmpty) {
    // The fixture's placement id is no decimal integer: the build fails, the event goes empty.
    Events sent = Sent([] { SDKBuryingPoint::Show_ResurectionAdv_Btn(); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "gt_ad_button_show");
    // The fixture's id is "test-reward-unit". The failure costs the data but not the event: the
    // name is still sent with an empty text, and the reason goes to the log.
    EXPECT_EQ(sent[0].second, "");
    EXPECT_TRUE(log.HasSubstring("（埋点）SendMarkPointEventV3(OVSDKManager.gt_ad_button_show: "));

    // A decimal id lets the build succeed, and it appears in the data as the bare number 945123,
    // without quotes.
    adapter->PENTARO_REWARDID = "945123";
    sent = Sent([] { SDKBuryingPoint::On_ADV_Click(QmrAnalytics::eAdvType::OnLineDouble); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "gt_ad_button_click");
    EXPECT_EQ(sent[0].second,
              R"({"play_id":110,"play_lev":110,"max_play_id":0,"max_play_lev":0,"ad_type":"\u6FC0\u52B1\u89C6\u9891","ad_position_type":"\u591A\u500D\u5956\u52B1","ad_position":"\u5728\u7EBF-\u4E09\u500D","rit_id":945123})");

    // The ends of the placement table.
    struct Row {
        int type;
        const char* position;
        const char* kind;
        int scene;
    } rows[] = {{0, "error_ad_position", "error_ad_position_type", 707},
                {1, "关卡-复活", "复活", 666},
                {20, "error_ad_position", "error_ad_position_type", 707},
                {27, "关卡-再接再厉获取倍数金币", "再接再厉获取倍数金币", 666},
                {28, "error_ad_position", "error_ad_position_type", 707},
                {30, "error_ad_position", "error_ad_position_type", 707},
                {31, "error_ad_position", "error_ad_position_type", 707},
                {-1, "error_ad_position", "error_ad_position_type", 707}};
    for (const Row& r : rows) {
        EXPECT_EQ(OVSDKManager::Get_ad_position(r.type), r.position) << r.type;
        EXPECT_EQ(OVSDKManager::Get_ad_position_type(r.type), r.kind) << r.type;
        EXPECT_EQ(SDKBuryingPoint::AdvTypeToScienceID(static_cast<QmrAnalytics::eAdvType>(r.type)), r.scene) << r.type;
    }
    // A scene id with a name gives that name, as 190 does. One without a name falls back to its
    // decimal digits, so 5 gives "5".
    EXPECT_EQ(SDKBuryingPoint::ScenceIDGetString(190), "LandReward");
    EXPECT_EQ(SDKBuryingPoint::ScenceIDGetString(5), "5");
    EXPECT_EQ(SDKBuryingPoint::EmethohToString(SDKBuryingPoint::Emethod::None), "_emethod");
}

TEST_F(AnalyticsTest, AFailingEventLogIsCaughtAndLogged) {
    // Takes away the adapter that events are logged through, so the send fails inside. The adapter
    // pointer of the fixture is dead from here on and must not be used again in this test.
    engine::DestroyImmediate(adapter->sceneObject());
    Events sent = Sent([] { ov().SendV3_No_ad_pass(1); });
    // Reaching this line already shows that the failure did not escape to the caller. The event is
    // lost and only the log line tells of it.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(log.HasSubstring("[埋点异常] SendMarkPointEventV3 "));
}

TEST_F(AnalyticsTest, TheLoadFailureTextIsShownOnceThenTheDefault) {
    const std::string def = "视频加载失败，请检查网络后重试";
    EXPECT_EQ(ov().GetLoadRewardVideo(), def);
    // Code and message are joined with a comma and stored. The next read returns them behind a
    // prefix and uses them up, so the read after that gives the default text again.
    ov().OnOVSDKAdLoadError(5, "no fill");
    EXPECT_EQ(ov().LoadRewardVideo, "5,no fill");
    EXPECT_EQ(ov().GetLoadRewardVideo(), "视频加载失败:5,no fill");
    EXPECT_EQ(ov().GetLoadRewardVideo(), def);

    // A video closed without the reward sends its event first, then latches the outcome.
    Events sent = Sent([] { ov().OnOVSDKAdClose(false, false, false); });
    ASSERT_EQ(sent.size(), 1u);
    // No video type or explanation was set in this test, so the event carries 0 and null, with a
    // finish flag of 0 for the missing reward.
    EXPECT_EQ(sent[0].second, R"({"Reward_video_type":0,"Reward_video_explain":null,"Reward_video_isFinish":0})");
    EXPECT_EQ(ADVCallBackEvent::Latched(), ADVCallBackEvent::CallBackStatus::NotComplete);
    ov().OnOVSDKAdClose(true, true, false);
    // The second close replaces the latched NotComplete, so the latch holds the latest outcome and
    // not the first.
    EXPECT_EQ(ADVCallBackEvent::Latched(), ADVCallBackEvent::CallBackStatus::Success);
}

TEST_F(AnalyticsTest, SharingTextSendsTheJoinEventBeforeTheShare) {
    Events sent = Sent([] { SDKManager::Instance().KTShareText("标题", "来玩\n"); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "gt_join_system");
    // The title becomes system_name and the shared text accessory_name. The newline is escaped in
    // the event data, while the share itself below receives the raw character.
    EXPECT_EQ(sent[0].second,
              R"({"play_id":200,"play_lev":200,"max_play_id":0,"max_play_lev":0,"system_id":400,"system_name":"\u6807\u9898","accessory_id":0,"accessory_name":"\u6765\u73A9\n","result_1":"\u5206\u4EAB","result_2":"","result_3":""})");
    EXPECT_EQ(platform::Device().shares, std::vector<std::string>{"text:标题|来玩\n"});
    // An empty text stops the call before the event, so nothing is sent and the share count stays
    // at one.
    EXPECT_TRUE(Sent([] { SDKManager::Instance().KTShareText("标题", ""); }).empty());
    EXPECT_EQ(platform::Device().shares.size(), 1u);

    // A picture goes as Base64 of its PNG after the same event.
    engine::Texture2D picture(2, 2);
    sent = Sent([&] { SDKManager::Instance().KTShareImage(picture, "t", "c"); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "gt_join_system");
    EXPECT_EQ(platform::Device().shares.back(), "image:t|c");
    const std::string& base64 = platform::Device().sharedImages.back();
    // The check goes all the way back: the text must decode as Base64, and the bytes must then
    // decode as a PNG. The assertion in between keeps an empty result from being dereferenced.
    auto png = engine::Base64::Decode(base64);
    ASSERT_TRUE(png);
    EXPECT_TRUE(engine::Texture2D::DecodePng("shared", *png));
}

}  // namespace
}  // namespace sdktest
