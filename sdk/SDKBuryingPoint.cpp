/*
 * Turns game events into analytics data: each builder puts four shared play keys before its own
 * fields and has OVSDKManager encode and send the result. The ad-button pair goes through
 * SendAdButton, which adds the placement texts and the configured placement id; the other builders
 * go through Send. Scene numbers feed both the play keys and the method text of the item events.
 * The button helpers at the end each fix a placement and a scene, except the generic pair, which
 * looks the scene up in the placement table. No state changes between calls, so the builders need
 * no particular order.
 */
#include "sdk/SDKBuryingPoint.h"

#include <charconv>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "engine/Log.h"
#include "sdk/OVSDKManager.h"

namespace {

using F = OVSDKManager::EventField;
using Scene = SDKBuryingPoint::BuryingPointScenceID;

// Log prefixes handed to BuildAndSend for a build that throws. They take no part in the event's
// name or data, and several builders share one.
constexpr const char* kFailureA = "（埋点）SendMarkPointEventV3(OVSDKManager.gt_get_coins: ";
constexpr const char* kFailureB = "（埋点）SendMarkPointEventV3(OVSDKManager.gt_ad_button_show: ";
constexpr const char* kFailureC = "（埋点）SendMarkPointEventV3(OVSDKManager.gt_ad_button_click: ";

// The four play keys: rule S (the scene, but 0 in the game scene), D (the scene) or Z (0).
enum class PlayRule { S, D, Z };
// play_id and play_lev receive the same number, and the two max keys are fixed at 0. Under rule S,
// Scene::Shop gives the shop's scene number while Scene::Game gives 0; under rule D the game scene
// keeps its number. Rule Z ignores the scene argument.
std::vector<F> PlayKeys(PlayRule rule, int scene = 0) {
    int play = 0;
    if (rule == PlayRule::D) play = scene;
    if (rule == PlayRule::S) play = scene == static_cast<int>(Scene::Game) ? 0 : scene;
    return {F::I("play_id", play), F::I("play_lev", play), F::I("max_play_id", 0), F::I("max_play_lev", 0)};
}

// The caller fills keys before BuildAndSend starts, so only the merging and encoding inside the
// lambda fall under its failure handling. The lambda refers to this call's parameters, so it has
// to run before Send returns and must not be stored or queued.
void Send(const char* eventName, const char* failurePrefix, PlayRule rule, int scene, std::vector<F> keys,
          const char* infoLog = nullptr) {
    OVSDKManager::BuildAndSend(eventName, failurePrefix, [&] {
        std::vector<F> fields = PlayKeys(rule, scene);
        // The play keys stay in front because EventJson writes the fields in vector order.
        fields.insert(fields.end(), keys.begin(), keys.end());
        std::string data = OVSDKManager::EventJson(fields);
        // Runs only when the caller gave a log text, and only after encoding succeeded, so the log
        // line shows the same data that is returned for sending.
        if (infoLog) engine::Log::Info(infoLog + data);
        return data;
    });
}

// The placement id as a decimal 32-bit integer; anything else fails the build.
int ParseDecimal(const std::string& text) {
    // Only spaces and tabs are trimmed, at both ends. For " +42 " b is 1 and e is 3; the plus is
    // then stepped over and from_chars reads 42.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) throw std::invalid_argument("the placement id is empty");
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // std::from_chars accepts a minus sign but no plus, so without this step an id written with a
    // leading plus would be rejected.
    if (*first == '+') ++first;
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // Both tests are needed: ec reports text without digits and values that don't fit an int,
    // while end != last catches trailing characters, as in 12ab, where from_chars stops after 12
    // without an error.
    if (ec != std::errc() || end != last) throw std::invalid_argument("the placement id is not a decimal integer: " + text);
    return value;
}

// Shared body of the show and click events, which keeps their keys and order identical.
// ParseDecimal has to run inside the lambda: an empty or non-numeric placement id throws there,
// and BuildAndSend then logs the prefix and still sends the event, with empty data instead of a
// partial set of fields.
void SendAdButton(const char* eventName, const char* failurePrefix, QmrAnalytics::eAdvType adType, int scene) {
    OVSDKManager::BuildAndSend(eventName, failurePrefix, [&] {
        const int t = static_cast<int>(adType);
        std::vector<F> fields = PlayKeys(PlayRule::S, scene);
        fields.push_back(F::S("ad_type", "激励视频"));
        fields.push_back(F::S("ad_position_type", OVSDKManager::Get_ad_position_type(t)));
        fields.push_back(F::S("ad_position", OVSDKManager::Get_ad_position(t)));
        fields.push_back(F::I("rit_id", ParseDecimal(OVSDKManager::Instance().getPentaroAdvCodeID())));
        return OVSDKManager::EventJson(fields);
    });
}

// The level goes out as text and item_num as a signed number. The method field is not passed in
// but derived from the scene, so it still names the game scene when rule S has turned play_id into
// 0.
std::vector<F> ItemKeys(const std::string& item_id, const std::string& item_name, const std::string& item_type,
                        const std::string& item_lev, int item_num, const std::string& item_qua,
                        const std::string& item_stage, int scienceID) {
    return {F::S("item_id", item_id),     F::S("item_name", item_name),
            F::S("item_type", item_type), F::S("item_lev", item_lev),
            F::S("method", SDKBuryingPoint::ScenceIDGetString(scienceID)),
            F::I("item_num", item_num),   F::S("item_qua", item_qua),
            F::S("item_stage", item_stage)};
}

// Gives the mission end and mission reward events the same four keys in the same order; a change
// here affects both.
std::vector<F> MissionKeys(const std::string& mission_type, int mission_id, const std::string& mission_name,
                           int mission_lev) {
    return {F::S("mission_type", mission_type), F::I("mission_id", mission_id), F::S("mission_name", mission_name),
            F::I("mission_lev", mission_lev)};
}

}  // namespace

// The row index equals the eAdvType value, so rows must keep the enum's order: 5 (AddPower) finds
// the row with scene 70. Row 20 (RainbowChip) is the error row used as a filler; dropping it would
// shift placements 21 to 27 onto their neighbours' texts.
SDKBuryingPoint::AdPlacement SDKBuryingPoint::Placement(int adtype) {
    static const AdPlacement kNone{"error_ad_position", "error_ad_position_type", 707};
    // kNone has to be declared first because the table copies it. Both are built once, on the
    // first call.
    static const AdPlacement kTable[] = {
        kNone,
        {"关卡-复活", "复活", 666},
        {"关卡-换一批", "抽奖", 666},
        {"关卡-战斗结算", "多倍奖励", 666},
        {"星历任务-加速", "加速", 90},
        {"体力获取", "体力获取", 70},
        {"商店-钻石宝箱", "解锁物品", 20},
        {"商店-免费宝箱", "解锁物品", 20},
        {"商店-额外道具", "解锁物品", 20},
        {"商店-免费道具", "解锁物品", 20},
        {"探索-增加探索次数", "复活", 40},
        {"探索-免费道具", "解锁物品", 40},
        {"探索-换一批", "抽奖", 40},
        {"探索-战斗结算", "多倍奖励", 666},
        {"探索-增加飞行棋次数", "复活", 40},
        {"在线-三倍", "多倍奖励", 110},
        {"关卡-自动挂机", "解锁物品", 666},
        {"主界面-运输船", "解锁物品", 10},
        {"挑战-防御塔宝箱", "抽奖", 130},
        {"关卡-芯片分裂", "解锁物品", 666},
        kNone,
        {"探索-增加走格子次数", "复活", 40},
        {"僚机-改装还原", "解锁物品", 60},
        {"无尽-换一批", "抽奖", 666},
        {"无尽-九选三", "抽奖", 666},
        {"BOSS-十二选九", "抽奖", 666},
        {"探索-延时双倍", "多倍奖励", 40},
        {"关卡-再接再厉获取倍数金币", "再接再厉获取倍数金币", 666},
    };
    // Guards the index. The table has 28 rows, so 1 to 27 are looked up; 0, negative numbers and
    // 28 to 30 (shakeProp, unlimitedTimeModeAdv, shopGiftAdv) get the error texts and scene 707.
    if (adtype < 1 || adtype >= static_cast<int>(std::size(kTable))) return kNone;
    return kTable[adtype];
}

// ---- builders ------------------------------------------------------------------------

void SDKBuryingPoint::SendV3_gt_get_coins(const std::string& coin_type, const std::string& method, int coin_num,
                                          int coin_left) {
    Send(gt_get_coins, kFailureA, PlayRule::Z, 0,
         {F::S("coin_type", coin_type), F::S("method", method), F::I("coin_num", coin_num), F::I("coin_left", coin_left)});
}

// Packs the guide and guide_id into one number with a block of 100 per guide: enum value 2 with
// guide_id 3 sends 2 * 100 + 3 + 100 = 303. The numbers stay distinct only while guide_id lies in
// 0 to 99, since 103 would give 403, the same as enum value 3 with guide_id 3.
void SDKBuryingPoint::Send_gt_guide(int guide_id, guideTyoe guide, int scienceID) {
    Send(gt_guide, kFailureA, PlayRule::S, scienceID,
         {F::I("guide_id", static_cast<int>(guide) * 100 + guide_id + 100), F::S("guide_name", GetGuideString(guide))});
}

void SDKBuryingPoint::Send_gt_start_play(int) { Send(gt_start_play, kFailureA, PlayRule::Z, 0, {}); }

void SDKBuryingPoint::Send_gt_end_play(int, int, int, int, int, int) {
    Send(gt_end_play, kFailureA, PlayRule::Z, 0, {});
}

// Scene::Game is a valid scene here but shows up as 0 in the play keys, because SendAdButton
// applies rule S.
void SDKBuryingPoint::Send_gt_ad_button_show(QmrAnalytics::eAdvType adType, int scienceID) {
    SendAdButton(OVSDKManager::gt_ad_button_show, kFailureB, adType, scienceID);
}

void SDKBuryingPoint::Send_gt_ad_button_click(QmrAnalytics::eAdvType adType, int scienceID) {
    SendAdButton(OVSDKManager::gt_ad_button_click, kFailureC, adType, scienceID);
}

// The method text is fixed to watching a rewarded ad, so a revival by other means would need a
// parameter here.
void SDKBuryingPoint::Send_gt_revive() {
    Send(gt_revive, kFailureC, PlayRule::Z, 0, {F::S("method", "观看激励广告")});
}

// The results are sent as given. An empty one goes out as an empty string and not as null, because
// a std::string parameter is always present.
void SDKBuryingPoint::Send_gt_join_system(int system_id, const std::string& system_name, int accessory_id,
                                          const std::string& accessory_name, const std::string& result_1,
                                          const std::string& result_2, const std::string& result_3, int scienceID) {
    Send(gt_join_system, kFailureC, PlayRule::S, scienceID,
         {F::I("system_id", system_id), F::S("system_name", system_name), F::I("accessory_id", accessory_id),
          F::S("accessory_name", accessory_name), F::S("result_1", result_1), F::S("result_2", result_2),
          F::S("result_3", result_3)});
}

void SDKBuryingPoint::Send_gt_item_select(int get_item1_id, int show_item1_id, int show_item2_id, int show_item3_id) {
    Send(gt_item_select, kFailureC, PlayRule::Z, 0,
         {F::I("get_item1_id", get_item1_id), F::I("show_item1_id", show_item1_id),
          F::I("show_item2_id", show_item2_id), F::I("show_item3_id", show_item3_id)});
}

// Uses the same keys as the cost event, so the event name is what separates a gain from a loss;
// item_num keeps the sign the caller gave it.
void SDKBuryingPoint::Send_gt_get_item(const std::string& item_id, const std::string& item_name,
                                       const std::string& item_type, const std::string& item_lev, int item_num,
                                       const std::string& item_qua, const std::string& item_stage, int scienceID) {
    Send(gt_get_item, kFailureC, PlayRule::S, scienceID,
         ItemKeys(item_id, item_name, item_type, item_lev, item_num, item_qua, item_stage, scienceID));
}

void SDKBuryingPoint::Send_gt_cost_item(const std::string& item_id, const std::string& item_name,
                                        const std::string& item_type, const std::string& item_lev, int item_num,
                                        const std::string& item_qua, const std::string& item_stage, int scienceID) {
    Send(gt_cost_item, kFailureC, PlayRule::S, scienceID,
         ItemKeys(item_id, item_name, item_type, item_lev, item_num, item_qua, item_stage, scienceID));
}

void SDKBuryingPoint::Send_gt_get_or_cost_item(const std::string& item_id, const std::string& item_name,
                                               const std::string& item_type, const std::string& item_lev,
                                               int item_num, const std::string& item_qua,
                                               const std::string& item_stage, int scienceID) {
    // The sign picks the event: -3 sends gt_cost_item, 5 sends gt_get_item, and 0 counts as a
    // gain. item_num is not negated, so the cost event sent from here carries -3.
    Send(item_num < 0 ? gt_cost_item : gt_get_item, kFailureC, PlayRule::S, scienceID,
         ItemKeys(item_id, item_name, item_type, item_lev, item_num, item_qua, item_stage, scienceID));
}

// Here item_id and both levels are numbers and there is no method field, so the list is built
// directly instead of through ItemKeys.
void SDKBuryingPoint::Send_gt_item_levelup(int item_id, const std::string& item_name, const std::string& item_type,
                                           int item_lev, int item_aflev, const std::string& item_qua,
                                           const std::string& item_stage, int scienceID) {
    Send(gt_item_levelup, kFailureC, PlayRule::S, scienceID,
         {F::I("item_id", item_id), F::S("item_name", item_name), F::S("item_type", item_type),
          F::I("item_lev", item_lev), F::I("item_aflev", item_aflev), F::S("item_qua", item_qua),
          F::S("item_stage", item_stage)});
}

// Rule D keeps the scene number even for a trade in the game scene, where the item events would
// report 0.
void SDKBuryingPoint::Send_gt_shoptrade(const std::string& shop_type, const std::string& item_type,
                                        const std::string& item_name, int item_num, const std::string& coin_type,
                                        int coin_num, int sceneID) {
    Send(gt_shoptrade, kFailureC, PlayRule::D, sceneID,
         {F::S("shop_type", shop_type), F::S("item_type", item_type), F::S("item_name", item_name),
          F::I("item_num", item_num), F::S("coin_type", coin_type), F::I("coin_num", coin_num)},
         "Send_gt_shoptrade: ");
}

// Rule S reports 0 for a mission that ends in the game scene, whereas the reward event below uses
// rule D and keeps the number. The same scienceID can therefore give the two events different
// play_id values.
void SDKBuryingPoint::Send_gt_mission_end(const std::string& mission_type, int mission_id,
                                          const std::string& mission_name, int mission_lev, int scienceID) {
    Send(gt_mission_end, kFailureC, PlayRule::S, scienceID,
         MissionKeys(mission_type, mission_id, mission_name, mission_lev), "Send_gt_mission_end: ");
}

void SDKBuryingPoint::Send_gt_mission_reward(const std::string& mission_type, int mission_id,
                                             const std::string& mission_name, int mission_lev, int scienceID) {
    Send(gt_mission_reward, kFailureC, PlayRule::D, scienceID,
         MissionKeys(mission_type, mission_id, mission_name, mission_lev), "Send_gt_mission_reward: ");
}

// ---- texts and tables ----------------------------------------------------------------

std::string SDKBuryingPoint::ScenceIDGetString(int scence) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // scene added without a text.
    switch (static_cast<Scene>(scence)) {
        case Scene::Main: return "主界面";
        case Scene::Shop: return "商店界面";
        case Scene::Ship: return "战机界面";
        case Scene::Explore: return "探索界面";
        case Scene::ShipInfo: return "战机详情";
        case Scene::MiniShip: return "僚机界面";
        case Scene::Power: return "体力界面";
        case Scene::Gear: return "零件界面";
        case Scene::Task: return "任务界面";
        case Scene::Glory: return "荣耀界面";
        case Scene::OnLine: return "在线界面";
        case Scene::Science: return "科技界面";
        case Scene::Challenge: return "挑战界面";
        case Scene::Achievement: return "成就界面";
        case Scene::SublevelReward: return "章节奖励界面";
        case Scene::CDKey: return "CDKey界面";
        case Scene::AirSupport: return "空投界面";
        case Scene::TowerInfo: return "防御塔详情界面";
        case Scene::LandReward: return "LandReward";
        case Scene::Activity: return "活动界面";
        case Scene::SLGGame: return "SLGGame";
        case Scene::NewHand: return "新手引导";
        case Scene::Game: return "游戏中";
        case Scene::None: return "None";
    }
    // A number without a case comes back as its decimal digits, so an unlisted scene stays
    // recognisable in the item events' method field.
    return std::to_string(scence);
}

// Supplies guide_name for Send_gt_guide. A guide without a case yields its enum value as text, so
// the event is still sent with a name.
std::string SDKBuryingPoint::GetGuideString(guideTyoe guide) {
    switch (guide) {
        case guideTyoe::MinishipEquit: return "僚机安装";
        case guideTyoe::ShipUp: return "战机升级";
        case guideTyoe::ShopGear: return "商店零件";
        case guideTyoe::TitleSkip: return "片头跳过";
        case guideTyoe::Revive: return "复活";
    }
    return std::to_string(static_cast<int>(guide));
}

std::string SDKBuryingPoint::EmethohToString(Emethod emethod) {
    switch (emethod) {
        case Emethod::GameSuccess: return "游戏通关";
        case Emethod::GameFail: return "游戏失败";
        case Emethod::ADV: return "激励视频";
        case Emethod::ADVGameSuccess: return "游戏成功看广告";
        case Emethod::ADVGameFail: return "游戏失败看广告";
        // None breaks out instead of returning, so it shares the fallback text with values outside
        // the enum.
        case Emethod::None: break;
    }
    return "_emethod";
}

// Uses only the scene of the placement row: TaskSpeedUp (4) gives 90, and a placement without a
// row of its own gives 707 instead of failing.
int SDKBuryingPoint::AdvTypeToScienceID(QmrAnalytics::eAdvType adtype) {
    return Placement(static_cast<int>(adtype)).scene;
}

// ---- ad-button helpers ---------------------------------------------------------------

namespace {
using A = QmrAnalytics::eAdvType;
// Show and Click convert the enum scene to the int the builders take, which leaves each fixed
// helper below as one placement and scene pair. The show and click helpers of a button must name
// the same two values, or its shows and clicks would be reported under different placements or
// scenes.
void Show(A a, Scene s) { SDKBuryingPoint::Send_gt_ad_button_show(a, static_cast<int>(s)); }
void Click(A a, Scene s) { SDKBuryingPoint::Send_gt_ad_button_click(a, static_cast<int>(s)); }
}  // namespace

void SDKBuryingPoint::Show_Power_Btn() { Show(A::AddPower, Scene::Power); }
void SDKBuryingPoint::On_PowerBtn_Click() { Click(A::AddPower, Scene::Power); }
// With Scene::Game, play_id and play_lev become 0, so the ad_position texts are what identify this
// button in the data.
void SDKBuryingPoint::Show_ResurectionAdv_Btn() { Show(A::ResurrectionAdv, Scene::Game); }
void SDKBuryingPoint::On_ResurectionAdv_Click() { Click(A::ResurrectionAdv, Scene::Game); }
void SDKBuryingPoint::Show_failMultiple_Btn() { Show(A::FailGetMultipleCoin, Scene::Game); }
void SDKBuryingPoint::On_failMultipleClick() { Click(A::FailGetMultipleCoin, Scene::Game); }
void SDKBuryingPoint::Show_RewardChange_Btn() { Show(A::RewardChange, Scene::Game); }
void SDKBuryingPoint::On_RewardChange_Click() { Click(A::RewardChange, Scene::Game); }
void SDKBuryingPoint::Show_DoubleRewardAdv_Btn() { Show(A::DoubleRewardAdv, Scene::Game); }
void SDKBuryingPoint::On_DoubleRewardAdv_Click() { Click(A::DoubleRewardAdv, Scene::Game); }
void SDKBuryingPoint::Show_TaskSpeedUp_Btn() { Show(A::TaskSpeedUp, Scene::Task); }
void SDKBuryingPoint::On_TaskSpeedUp_Click() { Click(A::TaskSpeedUp, Scene::Task); }
void SDKBuryingPoint::Show_ShopDiamondBox_Btn() { Show(A::ShopDiamondBox, Scene::Shop); }
void SDKBuryingPoint::On_ShopDiamondBox_Click() { Click(A::ShopDiamondBox, Scene::Shop); }
void SDKBuryingPoint::Show_ShopGearBox_Btn() { Show(A::ShopGearBox, Scene::Shop); }
void SDKBuryingPoint::On_ShopGearBox_Click() { Click(A::ShopGearBox, Scene::Shop); }
// Reported under the shop scene, in line with the shop text that placement 8 has in the table.
void SDKBuryingPoint::Show_RewardPanel_Btn() { Show(A::RewardPanel, Scene::Shop); }
void SDKBuryingPoint::On_RewardPanel_Click() { Click(A::RewardPanel, Scene::Shop); }
void SDKBuryingPoint::Show_ShopGearFree_Btn() { Show(A::ShopGearFree, Scene::Shop); }
void SDKBuryingPoint::On_ShopGearFree_Click() { Click(A::ShopGearFree, Scene::Shop); }
void SDKBuryingPoint::Show_ExploreMainRefresh_Btn() { Show(A::ExploreMainRefresh, Scene::Explore); }
void SDKBuryingPoint::On_ExploreMainRefresh_Click() { Click(A::ExploreMainRefresh, Scene::Explore); }
void SDKBuryingPoint::Show_ExploreStore_Btn() { Show(A::ExploreStore, Scene::Explore); }
void SDKBuryingPoint::On_ExploreStore_Click() { Click(A::ExploreStore, Scene::Explore); }
void SDKBuryingPoint::Show_ExploreRefresh_Btn() { Show(A::ExploreRefresh, Scene::Explore); }
void SDKBuryingPoint::On_ExploreRefresh_Click() { Click(A::ExploreRefresh, Scene::Explore); }
// Uses the game scene, unlike the other Explore helpers around it, so its play keys are 0 and not
// the explore scene's number.
void SDKBuryingPoint::Show_ExploreJieSuan_Btn() { Show(A::ExploreJieSuan, Scene::Game); }
void SDKBuryingPoint::On_ExploreJieSuan_Click() { Click(A::ExploreJieSuan, Scene::Game); }
void SDKBuryingPoint::Show_ExploreLudoGame_Btn() { Show(A::ExploreLudoGame, Scene::Explore); }
void SDKBuryingPoint::On_ExploreLudoGame_Click() { Click(A::ExploreLudoGame, Scene::Explore); }
void SDKBuryingPoint::Show_OnLineDouble_Btn() { Show(A::OnLineDouble, Scene::OnLine); }
void SDKBuryingPoint::On_OnLineDouble_Click() { Click(A::OnLineDouble, Scene::OnLine); }
void SDKBuryingPoint::Show_AutoPlay_Btn() { Show(A::AutoPlay, Scene::Game); }
void SDKBuryingPoint::On_AutoPlay_Click() { Click(A::AutoPlay, Scene::Game); }
// Serves buttons whose placement is known only at run time. The scene comes from the placement
// table, so a new placement needs a row there to avoid scene 707; rule S is still applied to the
// number found.
void SDKBuryingPoint::Show_ADV_Btn(QmrAnalytics::eAdvType adv) {
    Send_gt_ad_button_show(adv, AdvTypeToScienceID(adv));
}
// Makes the same lookup as Show_ADV_Btn, so a show and its click agree on the scene for a given
// placement.
void SDKBuryingPoint::On_ADV_Click(QmrAnalytics::eAdvType adv) {
    Send_gt_ad_button_click(adv, AdvTypeToScienceID(adv));
}
