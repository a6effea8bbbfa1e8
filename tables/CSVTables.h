/*
 * Declares the class of each config table from a macro list of its columns, so that a column's
 * type and name are written in one place. A list applies its argument X to a type tag and a name
 * per column; CSV_TABLE_CLASS hands the list, with the table's name, to CSV_TABLE_MEMBERS, which
 * fills the class body over a CSVTableClass base. The game_config class adds small calculations on
 * its own row and a startup check on row 1. Code that treats all tables alike goes through
 * ForEachTableClass, which passes it the classes as types, one after another.
 */
#pragma once
// Every table class of the game, its columns in file order.
#include <functional>

#include "tables/CSVData.h"

// COLUMNS is the bare name of a list macro. With no parenthesis after it, it is not expanded on
// the way in, so CSV_TABLE_MEMBERS receives the list itself and can apply it with an X of its own.
// Word becomes part of member names: Game_config gives the GetGame_config that CheckAtStartup
// calls. The base takes the class as its template argument, so no two table classes share a base.
// The closing brace and semicolon are part of the macro, which is why its uses end without one.
#define CSV_TABLE_CLASS(Class, Word, TABLE, COLUMNS)      \
    class Class final : public CSVTableClass<Class> {     \
        CSV_TABLE_MEMBERS(Class, Word, TABLE, COLUMNS)    \
    };

// ---- asset catalogue and texts -------------------------------------------------------
#define CSV_ASSETS_COLUMNS(X) X(INT, id) X(STRING, dir) X(STRING, name) X(STRING, suffix)
// Here the list yields INT id, then STRING dir, name and suffix. Lists that run over several lines
// are joined by their backslashes before comments are removed, so a // comment placed inside one
// would swallow the columns after it, and a missing backslash would end the list early.
CSV_TABLE_CLASS(CSVAssets, Assets, "assets", CSV_ASSETS_COLUMNS)

#define CSV_TEXT_COLUMNS(X) X(INT, id) X(STRING, ID) X(STRING, text) X(STRING, interface_panel) X(STRING, description)
CSV_TABLE_CLASS(CSVText, Text, "text", CSV_TEXT_COLUMNS)

// ---- game tuning ---------------------------------------------------------------------
#define CSV_GAME_CONFIG_COLUMNS(X)                                                                      \
    X(INT, id) X(FLOAT, prop_frozen_time) X(INT, prop_jump_num_min) X(INT, prop_jump_num_max)           \
    X(FLOAT, prop_fly_time) X(INT, prop_glow_num) X(FLOAT, prop_glow_time) X(FLOAT, increase_time)      \
    X(INT, ten_combos) X(INT, fifteen_combos) X(INT, twenty_combos) X(INT, adv_getprop_num)            \
    X(INT, game_time) X(INT, model_num) X(INT, common_gift_time) X(INT, tornado_num)                    \
    X(INT, hell_mode_time) X(INT, hell_modelv1_num) X(INT, hell_modelv2_num) X(INT, hell_mode_consume)  \
    X(FLOAT, hell_mode_increase_time) X(INT, gift_start) X(INT, gift_end) X(INT, hellmode_gift_time)   \
    X(FLOAT, baozhu_time) X(INT, advGetPhysicalStrengthNum) X(INT, shake_time)                         \
    X(INT, UnlimitedTimeV1_num) X(INT, UnlimitedTimeV2_num) X(FLOAT, UnlimitedTimeScore)               \
    X(INT, prop_henshin_num) X(INT, pvpPropCharginglimit) X(INT, fruitsMode_modelNum)                  \
    X(INT, fruitsMode_gameTime) X(INT, pvpModel_num) X(INT, pvpMode_gameTime) X(INT, prop_stand_num)   \
    X(INT, prop_pretend_num) X(INT, prop_night_time) X(INT, prop_fall_num)                             \
    X(INT, prop_attack_immunity_time) X(INT, prop_booster_time) X(INT, pvpprop_henshin_num)            \
    X(INT, pvpprop_jump_num_min) X(INT, pvpprop_jump_num_max) X(FLOAT, pvpprop_fly_time)               \
    X(INT, pvpprop_glow_num) X(FLOAT, pvpprop_glow_time) X(INT, shoesMode_modelNum)                    \
    X(INT, shoesMode_gameTime) X(LIST, fruitsModeOpenInWeek) X(LIST, shoesModeOpenInWeek)              \
    X(INT, lipstickMode_modelNum) X(INT, WFoodMode_modelNum) X(INT, WFoodMode_gameTime)                \
    X(INT, lipstickMode_gameTime) X(LIST, WFoodModeOpenInWeek) X(LIST, lipstickModeOpenInWeek)         \
    X(INT, LittleFlash_CreateNum) X(INT, LittleFlash_DestroyNum) X(INT, BigFlash_CreateNum)            \
    X(INT, BigFlash_DestroyNum) X(INT, Tornado_ShowTime) X(INT, AlarmClock_ShowTime)

class CSVGame_config final : public CSVTableClass<CSVGame_config> {
    // Written out because CSV_TABLE_CLASS closes the class right after its members and leaves no
    // room for the functions below. The columns become the m_ members those functions read,
    // prop_jump_num_min as m_prop_jump_num_min, so renaming one of the six columns used by JumpNum
    // and GiftDelay means changing the .cpp as well. The class sets no access label of its own:
    // what follows has the access that the macro's expansion leaves in force.
    CSV_TABLE_MEMBERS(CSVGame_config, Game_config, "game_config", CSV_GAME_CONFIG_COLUMNS)

    // A whole number drawn from [min, max), called with min < max; the engine's generator
    // unless a caller passes its own.
    using RandomRange = std::function<int32_t(int32_t min, int32_t max)>;
    // The default draw of JumpNum and GiftDelay; defining it in the .cpp keeps engine/Random.h out
    // of this header. A caller can pass a fixed draw instead: with bounds 3 and 6, one that
    // returns min gives 3 and one that returns max - 1 gives 5. The drawn value is returned
    // unchecked, so a replacement has to stay within [min, max) itself. The std::function made
    // from a default argument lives until the call ends, so the reference must not be kept.
    static int32_t EngineRange(int32_t min, int32_t max);

    // Pairs the jump prop makes jump, from the PVP or the other columns; equal or inverted
    // bounds give the lower bound.
    int32_t JumpNum(bool pvp, const RandomRange& randomRange = EngineRange) const;
    // Delay of the hell-mode gift below gift_start; a window that is empty or inverted
    // (gift_start at or below gift_end) gives 0.
    int32_t GiftDelay(const RandomRange& randomRange = EngineRange) const;
    // Every mode needs row 1: false, with an error that says so, when it is missing or broken.
    static bool CheckAtStartup();
};

// ---- items, props, shop, skins -------------------------------------------------------
#define CSV_ITEM_COLUMNS(X) X(INT, itemId) X(INT, itemType) X(STRING, itemName) X(STRING, item_serverName) X(STRING, iconRouth)
// CSVManager's maps compare table names as plain strings, case included, so the mixed spellings of
// the names ("item", "Prop", "pvp_Rank") have to stay as they are.
CSV_TABLE_CLASS(CSVItem, Item, "item", CSV_ITEM_COLUMNS)

#define CSV_PROP_COLUMNS(X)                                                                        \
    X(INT, propId) X(INT, itemID) X(INT, classifyType) X(INT, isMandatory) X(INT, give)             \
    X(STRING, propName) X(FLOAT, effectiveTime) X(STRING, propTips) X(STRING, resName)              \
    X(INT, broadcastId1) X(INT, broadcastId2)
CSV_TABLE_CLASS(CSVProp, Prop, "Prop", CSV_PROP_COLUMNS)

#define CSV_SHOP_COLUMNS(X) X(INT, giftId) X(STRING, name) X(INT, num) X(INT, itemID) X(INT, shopType) X(INT, shopNum)
CSV_TABLE_CLASS(CSVShop, Shop, "Shop", CSV_SHOP_COLUMNS)

#define CSV_SKIN_COLUMNS(X)                                                                          \
    X(INT, id) X(STRING, skinName) X(STRING, skinImage) X(INT, getSkin) X(INT, getSkinAdvNum)         \
    X(INT, challengeSkinWeight) X(INT, skinPrice) X(STRING, introduce) X(STRING, cookBookPath)        \
    X(STRING, advSkinNewName) X(STRING, advSkinNewIntroduction) X(INT, skinType) X(INT, skinToggle)   \
    X(INT, skinBooth)
CSV_TABLE_CLASS(CSVSkin, Skin, "Skin", CSV_SKIN_COLUMNS)

// ---- PVP -----------------------------------------------------------------------------
#define CSV_PVP_LEVEL_COLUMNS(X) X(INT, level_id) X(INT, model_type) X(INT, model_num) X(INT, game_time) X(INT, leve_weight)
CSV_TABLE_CLASS(CSVPvp_level, Pvp_level, "pvp_level", CSV_PVP_LEVEL_COLUMNS)

#define CSV_PVP_RANK_COLUMNS(X) \
    X(INT, pvpRank_Id) X(STRING, Class_name) X(INT, class_score) X(STRING, pvpRank_IconName) X(STRING, Banner_content)
CSV_TABLE_CLASS(CSVPvp_Rank, Pvp_Rank, "pvp_Rank", CSV_PVP_RANK_COLUMNS)

#define CSV_PVP_SEGMENT_REWARD_COLUMNS(X)                                                   \
    X(INT, reward_id) X(INT, class_score) X(LIST, score_reward) X(INT, pvpRank_Id)           \
    X(STRING, Class_name) X(STRING, segmentIcon)
CSV_TABLE_CLASS(CSVPvp_segmentReward, Pvp_segmentReward, "pvp_segmentReward", CSV_PVP_SEGMENT_REWARD_COLUMNS)

#define CSV_PVP_EXPRESSION_COLUMNS(X) X(INT, expressid) X(INT, triggerType) X(STRING, expressionInfo) X(STRING, resRouth)
CSV_TABLE_CLASS(CSVPvpExpression, PvpExpression, "pvpExpression", CSV_PVP_EXPRESSION_COLUMNS)

#define CSV_PVP_MATCHING_COLUMNS(X) X(INT, id) X(INT, ability) X(INT, time_wait) X(FLOAT, value)
CSV_TABLE_CLASS(CSVPvp_matching, Pvp_matching, "pvp_matching", CSV_PVP_MATCHING_COLUMNS)

// ---- texts, regions, topics, settings ------------------------------------------------
#define CSV_SERVER_CODE_COLUMNS(X) X(INT, id) X(TRANSLATE, msg) X(STRING, enum_ServerCode)
CSV_TABLE_CLASS(CSVServerCode, ServerCode, "ServerCode", CSV_SERVER_CODE_COLUMNS)

#define CSV_SHARE_COLUMNS(X) X(INT, id) X(STRING, title) X(STRING, content) X(STRING, imgUrl)
CSV_TABLE_CLASS(CSVShare, Share, "Share", CSV_SHARE_COLUMNS)

#define CSV_REGION_COLUMNS(X) X(INT, id) X(STRING, province) X(STRING, city)
CSV_TABLE_CLASS(CSVRegion, Region, "region", CSV_REGION_COLUMNS)

#define CSV_TOPIC_COLUMNS(X)                                                                       \
    X(INT, id) X(STRING, camp1) X(INT, camp1_id) X(STRING, camp2) X(INT, camp2_id) X(INT, leve_id) \
    X(STRING, times) X(STRING, camp_title)
CSV_TABLE_CLASS(CSVTopic, Topic, "Topic", CSV_TOPIC_COLUMNS)

#define CSV_SETTING_COLUMNS(X) X(INT, setting_id) X(STRING, name) X(INT, value)
CSV_TABLE_CLASS(CSVSetting, Setting, "setting", CSV_SETTING_COLUMNS)

#define CSV_SETTING_STRING_COLUMNS(X) X(INT, setting_id) X(STRING, name) X(STRING, value)
CSV_TABLE_CLASS(CSVSettingString, SettingString, "settingString", CSV_SETTING_STRING_COLUMNS)

#define CSV_MODEL_COLUMNS(X) X(INT, id) X(STRING, name) X(STRING, Chinese) X(STRING, effectText)
CSV_TABLE_CLASS(CSVModel, Model, "model", CSV_MODEL_COLUMNS)

#define CSV_SENSITIVE_WORD_COLUMNS(X) X(INT, id) X(STRING, word)
CSV_TABLE_CLASS(CSVSensitive_word_one, Sensitive_word_one, "sensitive_word_one", CSV_SENSITIVE_WORD_COLUMNS)
CSV_TABLE_CLASS(CSVSensitive_word_two, Sensitive_word_two, "sensitive_word_two", CSV_SENSITIVE_WORD_COLUMNS)

#define CSV_GIFT_COLUMNS(X) X(INT, giftId) X(STRING, name) X(INT, num) X(STRING, content)
CSV_TABLE_CLASS(CSVGift, Gift, "Gift", CSV_GIFT_COLUMNS)

#define CSV_GOLD_CHANGE_TYPE_COLUMNS(X) X(INT, goldChangeId) X(STRING, goldChangeType)
CSV_TABLE_CLASS(CSVGoldChangeType, GoldChangeType, "goldChangeType", CSV_GOLD_CHANGE_TYPE_COLUMNS)

// ---- device and audio ----------------------------------------------------------------
#define CSV_QUALITY_SETTINGS_COLUMNS(X) \
    X(INT, id) X(INT, texture) X(INT, resolution) X(INT, AndroidframeRate) X(INT, IOSframeRate) X(TRANSLATE, name)
CSV_TABLE_CLASS(CSVQualitySettings, QualitySettings, "QualitySettings", CSV_QUALITY_SETTINGS_COLUMNS)

#define CSV_VIBRATE_CONFIG_COLUMNS(X) X(INT, id) X(LIST, pattern)
CSV_TABLE_CLASS(CSVVibrateConfig, VibrateConfig, "VibrateConfig", CSV_VIBRATE_CONFIG_COLUMNS)

#define CSV_VIBRATE_MODE_COLUMNS(X) X(INT, id) X(INT, ios) X(INT, android)
CSV_TABLE_CLASS(CSVVibrateMode, VibrateMode, "VibrateMode", CSV_VIBRATE_MODE_COLUMNS)

#define CSV_WWISE_COLUMNS(X) \
    X(INT, id) X(STRING, bank_name) X(STRING, event_name) X(STRING, enum_event_name) X(FLOAT, unLoadTime)
CSV_TABLE_CLASS(CSVWwise, Wwise, "wwise", CSV_WWISE_COLUMNS)

#define CSV_WWISE_AUXBUS_COLUMNS(X) X(INT, id) X(STRING, ausbus)
CSV_TABLE_CLASS(CSVWwise_auxbus, Wwise_auxbus, "wwise_auxbus", CSV_WWISE_AUXBUS_COLUMNS)

#define CSV_WWISE_RTPC_COLUMNS(X) X(INT, id) X(STRING, rtpc)
CSV_TABLE_CLASS(CSVWwise_rtpc, Wwise_rtpc, "wwise_rtpc", CSV_WWISE_RTPC_COLUMNS)

#define CSV_WWISE_GROUP_STATE_COLUMNS(X) X(INT, id) X(STRING, group) X(STRING, state)
CSV_TABLE_CLASS(CSVWwise_state, Wwise_state, "wwise_state", CSV_WWISE_GROUP_STATE_COLUMNS)
CSV_TABLE_CLASS(CSVWwise_switch, Wwise_switch, "wwise_switch", CSV_WWISE_GROUP_STATE_COLUMNS)

// Calls f.template operator()<Class>() for every table class, in the order of TableName::All().
template <typename F>
void ForEachTableClass(F&& f) {
    // The callable needs a call operator templated on the class and taking no arguments, such as
    // the C++20 lambda []<typename T>() { ... }. It gets a type, not an object, and its result is
    // dropped, so short of an exception it cannot stop the walk. A new table class has to be added
    // to this list by hand: declaring it does not enter it here, and leaving it out still
    // compiles.
    f.template operator()<CSVAssets>();
    f.template operator()<CSVGame_config>();
    f.template operator()<CSVGift>();
    f.template operator()<CSVGoldChangeType>();
    // The key column is not called id in every class (itemId here, propId and setting_id
    // elsewhere), so a callback cannot count on a member of that name.
    f.template operator()<CSVItem>();
    f.template operator()<CSVModel>();
    f.template operator()<CSVPvp_level>();
    // Eighth here, though declared last of the PVP classes: the walk follows neither the
    // declarations above nor the alphabet, so sorting the list would change the order callers see.
    f.template operator()<CSVPvp_matching>();
    f.template operator()<CSVProp>();
    f.template operator()<CSVPvpExpression>();
    f.template operator()<CSVPvp_Rank>();
    f.template operator()<CSVPvp_segmentReward>();
    f.template operator()<CSVQualitySettings>();
    f.template operator()<CSVRegion>();
    // This class and the next share one column list but are separate types, so the callback is
    // instantiated and run for both.
    f.template operator()<CSVSensitive_word_one>();
    f.template operator()<CSVSensitive_word_two>();
    f.template operator()<CSVServerCode>();
    // setting and settingString both have a column named value, INT in the first and STRING in the
    // second; a callback that reads it must cope with both types.
    f.template operator()<CSVSetting>();
    f.template operator()<CSVSettingString>();
    f.template operator()<CSVShare>();
    f.template operator()<CSVShop>();
    f.template operator()<CSVSkin>();
    f.template operator()<CSVText>();
    f.template operator()<CSVTopic>();
    f.template operator()<CSVVibrateConfig>();
    f.template operator()<CSVVibrateMode>();
    f.template operator()<CSVWwise>();
    f.template operator()<CSVWwise_rtpc>();
    // The switch table comes before the state table, the reverse of their declarations. Their
    // columns are identical, so swapping the two calls would compile without complaint and show up
    // only as a changed order.
    f.template operator()<CSVWwise_switch>();
    f.template operator()<CSVWwise_state>();
    // The callable is used by reference throughout, so whatever it gathered over the 31 calls is
    // still in the caller's object after this last one.
    f.template operator()<CSVWwise_auxbus>();
}
