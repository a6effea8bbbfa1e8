/*
 * Declares the senders of one event family, with the texts, enums and lookups they use. The class
 * is all static members and constants, so a sender learns about the moment it reports from its
 * arguments, not from an object that must be set up first. Scene numbers travel as plain ints,
 * while the enum here gives them names; a caller casts one to the other. The ad-button part offers
 * a Show and a Click call for each placement, plus one general pair that takes the placement as an
 * argument.
 */
#pragma once
// The "gt_" family of analytics events (guide steps, play start and end, ad buttons, revive,
// joining a game system, items, coins, shop trades, missions). Each event's data starts with
// the four play keys "play_id", "play_lev", "max_play_id", "max_play_lev" and goes out
// through OVSDKManager::SendMarkPointEventV3 in the same form as the other events.
#include <string>

#include "sdk/QmrAnalytics.h"

class SDKBuryingPoint {
public:
    // Each constant's text equals its own identifier. The two ad-button events have senders below
    // but no constant in this list.
    static constexpr const char* gt_guide = "gt_guide";
    static constexpr const char* gt_start_play = "gt_start_play";
    static constexpr const char* gt_end_play = "gt_end_play";
    static constexpr const char* gt_revive = "gt_revive";
    static constexpr const char* gt_join_system = "gt_join_system";
    static constexpr const char* gt_item_select = "gt_item_select";
    static constexpr const char* gt_get_item = "gt_get_item";
    static constexpr const char* gt_cost_item = "gt_cost_item";
    static constexpr const char* gt_item_levelup = "gt_item_levelup";
    static constexpr const char* gt_get_coins = "gt_get_coins";
    static constexpr const char* gt_cost_coins = "gt_cost_coins";
    static constexpr const char* gt_shoptrade = "gt_shoptrade";
    static constexpr const char* gt_mission_end = "gt_mission_end";
    static constexpr const char* gt_mission_reward = "gt_mission_reward";

    // A scoped enum does not convert to int by itself, so callers write a cast:
    // static_cast<int>(Activity) gives 200. None is 707, not 0, so a zero-initialised value
    // matches no enumerator.
    enum class BuryingPointScenceID : int {
        Main = 10, Shop = 20, Ship = 30, Explore = 40, ShipInfo = 50, MiniShip = 60, Power = 70, Gear = 80,
        Task = 90, Glory = 100, OnLine = 110, Science = 120, Challenge = 130, Achievement = 140,
        SublevelReward = 150, CDKey = 160, AirSupport = 170, TowerInfo = 180, LandReward = 190, Activity = 200,
        SLGGame = 210, NewHand = 555, Game = 666, None = 707,
    };
    // Zero is a real entry here (MinishipEquit), unlike the enums below where it means None, so a
    // zeroed value reads as a genuine guide.
    enum class guideTyoe : int { MinishipEquit = 0, ShipUp = 1, ShopGear = 2, TitleSkip = 3, Revive = 4 };
    // The coin sender takes its method as a string, so a value of this enum has to become text
    // first; EmethohToString is the conversion for it.
    enum class Emethod : int { None = 0, GameSuccess = 1, GameFail = 2, ADV = 3, ADVGameSuccess = 4, ADVGameFail = 5 };
    // Without initialisers the numbering starts at 0, so None is 0, One is 1 and Ten is 10: the
    // number equals the named level. An entry inserted in the middle would shift the ones after
    // it. EitemQua has the same shape but is a separate type, so the two cannot be mixed up
    // without a cast.
    enum class EItemLev : int { None, One, Two, Three, Four, Five, Six, Seven, Eight, Nine, Ten };
    enum class EitemQua : int { None, One, Two, Three, Four, Five, Six, Seven, Eight, Nine, Ten };

    // One rewarded-video placement as the ad-button events describe it.
    struct AdPlacement {
        // Both texts are bare pointers that the struct does not own. Copying a placement copies
        // the pointers only, so they must refer to storage that outlives it, such as string
        // literals.
        const char* position;
        const char* kind;
        int scene;
    };
    // Takes the ad type as an int, so a caller holding an eAdvType casts it first. The result is
    // returned by value.
    static AdPlacement Placement(int adtype);

    // ---- builders ----
    static void SendV3_gt_get_coins(const std::string& coin_type, const std::string& method, int coin_num, int coin_left);
    static void Send_gt_guide(int guide_id, guideTyoe guide, int scienceID);
    static void Send_gt_start_play(int iscontinue);
    // Six ints in a row: the compiler accepts them in any order, so check a call against this
    // list, with iscontinue last.
    static void Send_gt_end_play(int score, int duration, int kill_num, int percentage, int skill_times, int iscontinue);
    static void Send_gt_ad_button_show(QmrAnalytics::eAdvType adType, int scienceID);
    static void Send_gt_ad_button_click(QmrAnalytics::eAdvType adType, int scienceID);
    static void Send_gt_revive();
    // Three groups: the system, the accessory and up to three results. Unused results are passed
    // as empty strings. The share event, for example, sends 400, the title, 0, the content, one
    // result text, two empty strings and scene 200.
    static void Send_gt_join_system(int system_id, const std::string& system_name, int accessory_id,
                                    const std::string& accessory_name, const std::string& result_1,
                                    const std::string& result_2, const std::string& result_3, int scienceID);
    static void Send_gt_item_select(int get_item1_id, int show_item1_id, int show_item2_id, int show_item3_id);
    // Level and quality are strings here and the count is an int between them. The cost sender and
    // the combined one take the same arguments in the same order, so one argument list fits all
    // three.
    static void Send_gt_get_item(const std::string& item_id, const std::string& item_name, const std::string& item_type,
                                 const std::string& item_lev, int item_num, const std::string& item_qua,
                                 const std::string& item_stage, int scienceID);
    static void Send_gt_cost_item(const std::string& item_id, const std::string& item_name, const std::string& item_type,
                                  const std::string& item_lev, int item_num, const std::string& item_qua,
                                  const std::string& item_stage, int scienceID);
    // gt_cost_item for a negative count, else gt_get_item.
    static void Send_gt_get_or_cost_item(const std::string& item_id, const std::string& item_name,
                                         const std::string& item_type, const std::string& item_lev, int item_num,
                                         const std::string& item_qua, const std::string& item_stage, int scienceID);
    // Differs from the item senders above: the id and both levels are ints, and item_aflev stands
    // where they have the count.
    static void Send_gt_item_levelup(int item_id, const std::string& item_name, const std::string& item_type,
                                     int item_lev, int item_aflev, const std::string& item_qua,
                                     const std::string& item_stage, int scienceID);
    // The type comes before the name here, while the item senders take the name first. Both are
    // strings, so a swapped pair still compiles.
    static void Send_gt_shoptrade(const std::string& shop_type, const std::string& item_type,
                                  const std::string& item_name, int item_num, const std::string& coin_type,
                                  int coin_num, int sceneID);
    // The reward sender below has the same parameter list, so a mission's end and its reward can
    // be reported from the same values.
    static void Send_gt_mission_end(const std::string& mission_type, int mission_id, const std::string& mission_name,
                                    int mission_lev, int scienceID);
    static void Send_gt_mission_reward(const std::string& mission_type, int mission_id,
                                       const std::string& mission_name, int mission_lev, int scienceID);

    // ---- texts and tables ----
    static std::string ScenceIDGetString(int scence);
    static std::string GetGuideString(guideTyoe guide);
    static std::string EmethohToString(Emethod emethod);
    static int AdvTypeToScienceID(QmrAnalytics::eAdvType adtype);
    static int GetMapID(int) { return -1; }

    // ---- ad-button helpers ----
    static void Show_Power_Btn();
    static void On_PowerBtn_Click();
    static void Show_ResurectionAdv_Btn();
    static void On_ResurectionAdv_Click();
    static void Show_failMultiple_Btn();
    static void On_failMultipleClick();
    static void Show_RewardChange_Btn();
    static void On_RewardChange_Click();
    static void Show_DoubleRewardAdv_Btn();
    static void On_DoubleRewardAdv_Click();
    static void Show_TaskSpeedUp_Btn();
    static void On_TaskSpeedUp_Click();
    static void Show_ShopDiamondBox_Btn();
    static void On_ShopDiamondBox_Click();
    static void Show_ShopGearBox_Btn();
    static void On_ShopGearBox_Click();
    static void Show_RewardPanel_Btn();
    static void On_RewardPanel_Click();
    static void Show_ShopGearFree_Btn();
    static void On_ShopGearFree_Click();
    static void Show_ExploreMainRefresh_Btn();
    static void On_ExploreMainRefresh_Click();
    static void Show_ExploreStore_Btn();
    static void On_ExploreStore_Click();
    static void Show_ExploreRefresh_Btn();
    static void On_ExploreRefresh_Click();
    static void Show_ExploreJieSuan_Btn();
    static void On_ExploreJieSuan_Click();
    static void Show_ExploreLudoGame_Btn();
    static void On_ExploreLudoGame_Click();
    static void Show_OnLineDouble_Btn();
    static void On_OnLineDouble_Click();
    static void Show_AutoPlay_Btn();
    static void On_AutoPlay_Click();
    // The general pair: the placement is an argument, where the helpers above carry it in their
    // names.
    static void Show_ADV_Btn(QmrAnalytics::eAdvType adv);
    static void On_ADV_Click(QmrAnalytics::eAdvType adv);
};
