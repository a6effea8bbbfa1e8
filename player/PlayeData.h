#pragma once
// The one in-memory record of the player: identity, currencies, per-mode and per-day
// counters, PVP statistics and guide states, settings switches and a few run-time values.
// Filled by the typed server replies, the key-value reads, the local save record and the
// daily reset; everything in the client reads and writes its fields directly.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "engine/OrderedMap.h"
#include "player/SaveDataSystem.h"

namespace engine {
class Sprite;
}

class PlayeData : public KStore::Singleton<PlayeData>, public ISaveDataSystem {
public:
    static constexpr const char* ShopDailyKey = "ShopDailyKey_";

    // Identity and profile.
    int playerId = 0;
    int64_t settingID = 0;
    std::string nickName;
    std::string showIconUrl;
    int playerShowIconId = 0;
    // Whether the player info and the chosen built-in number have been read since start.
    bool showIconUrlRead = false, playerShowIconIdRead = false;
    std::shared_ptr<engine::Sprite> mtSprite;
    std::string mtSpriteSource;  // the portrait text `mtSprite` shows
    int provinceId = 0;
    int nextDayProvinceId = 0;
    int provinceRank = 0;
    bool canChangeProvince = false;
    int playerSkinId = 0;
    int myAddFoodSkinId = 0;
    int Uid = 0;
    std::string PassCode;
    std::string PlayerName;

    // Currencies.
    int gold = 0;
    int diamond = 0;
    std::string info;
    std::string info2;

    // Counters the daily reset sets back.
    int physicalStrength = 0;
    int AdvGetPhysicalStrengthNum = 0;
    int TodayPlayCountHellMode = 0;
    int fruitsModePlayCount = 0, fruitsModePassCount = 0;
    int shoesModePlayCount = 0, shoesModePassCount = 0;
    int lipstickModePlayCount = 0, lipstickModePassCount = 0;
    int WFoodModePlayCount = 0, WFoodModePassCount = 0;
    int unlimitedStrength = 0;
    int wx_canShareInGameCount = 0, wx_canShareInGameCount2 = 0, wx_canShareInGameCount3 = 0,
        wx_canShareInGameCount4 = 0;
    int pvpDefeatEveryDay = 0;
    int pvpDefeat1SendProp = 0, pvpDefeat2SendProp = 0;
    int pvp_wx_PropShareEverydayNum = 0;
    int isSpecialNewPlayer = 0;
    std::map<std::string, int> ShopGiftDailyBuyTimes;
    int todayCamp = 0;

    // Counters of the typed server messages.
    int TodayPlayCountCommon = 0, TodayPassCountCommon = 0;
    int TodayPlayCountTopic = 0, TodayPassCountTopic = 0;
    int todayPlayCountUnlimitedTime = 0, todayPassCountUnlimitedTime = 0;

    // Lifetime statistics.
    int passCountCommon = 0, passCountTopic = 0, passCountUnlimitedTime = 0, passCountFruits = 0,
        passCountShoes = 0, passCountLipstick = 0, passCountHell = 0, passCountWFood = 0;
    int unlimitedTimeInRankCount = 0, unlimitedTimeMaxScore = 0;
    int pvpNumAllPlay = 0, pvpNumAllWin = 0, pvpScore = 0;
    float pvpAbilitySpeed = 0;

    // Other mirrored keys.
    int PVPModePlayCount = 0;
    int AllPassCountHellMode = 0;
    int PassCountCommon = 0;
    int HaveBaoZhuProp = 0;
    int No_ad_pass_num = 0;
    double ShakeRemainingTime = 0;
    double LastRefreshDay = 0;
    double DayZeroServer = 0;
    int CumulativeLoginDays = 0;
    float UnlimitedTimeScoreRecord = 0;
    float UnlimitedTimeTargetScore = 0;
    int strongGuidanceNum = 0;
    std::string firstPlayPVP;
    int firstPlayPVPSendProp = 0;
    int segmentUIScore = 0, segmentUIMaxScore = 0;
    int autoFlyInTipNum = 0;
    bool usePropNoviceGuide = false;

    // Topic contest.
    int team1PassCount = 0, team2PassCount = 0, team1PlayCount = 0, team2PlayCount = 0;
    int TodayTopicExcelId = 0;

    // Guides, switches and run-time values.
    bool CompleteTheNoviceGuide = false;
    int gameMainIconType = 0;
    bool isMustCleanCache = false;
    int IOSClientStatus = 0;
    int dayOfTheWeek = 0;
    bool NoAdv = false;
    bool PermanentUnlocking = false;
    int AllPassCountUnlimitedTime = 0;
    float TotalOnLineTime = 0;
    double OnLineTimeServer = 0;
    float RefTime = 5;
    bool InRefresh = false;
    engine::OrderedMap<std::string, std::string> keys;

    // Settings kept in the local save record.
    bool MusicIsOn = true;
    bool SoundIsOn = true;
    bool VibrationIsOn = false;
    std::string playTimeString = "0";
    int isOpenApprise = 0;
    int apprise = 0;

    // Template resources with change events.
    int Power = 0, MaxPower = 0, PureIron = 0;
    int PlayerLv = 0, PlayerExp = 0, NextLvNeedExp = 0;

    void AddGold(int num);
    // a + b held inside int: amounts come from the server and from reward texts, and a sum
    // past the range stops at its end instead of overflowing.
    static int ClampedAdd(int a, int b);
    void AddDiamond(int num);
    void AddShake(int itemNum);
    void SetMusicIsOn(bool value);
    void SetSoundIsOn(bool value) { SoundIsOn = value; }
    void SetVibrationIsOn(bool value);
    void SetDayOfTheWeek();
    std::string OpenId() const;
    static double CurTimeWithRecordFormat();
    static double RecoreUpdateTime() { return CurTimeWithRecordFormat(); }
    void SaveUid(int id, const std::string& passCode) {
        Uid = id;
        PassCode = passCode;
    }
    int GetPlayer2PVPModePlayCount() const;
    int GetPlayer2PVPScore(int score) const;
    // Adds "ShopDailyKey_<itemID>" -> "0" for every daily-limited shop row, in table order.
    static void InitShopGiftDailyNum(engine::OrderedMap<std::string, std::string>& map);

    // The daily reset, once per frame from the main loop.
    void ResetDayServer();
    void CheckPVPGuide();
    void AddCumulativeLoginDays();

    void AddPower(int add, bool force);
    bool DeductPower(int n);
    void AddPureIron(int n);
    bool DeductPureIron(int n);
    bool IsRecoverPower() const { return Power < MaxPower; }

    // Shake expiry, in seconds since 1970, after `seconds` more shake time from now (or from
    // the stored expiry while it still runs).
    double ExtendShake(double seconds, bool* fromStoredExpiry = nullptr) const;
    // The server's date-time now as seconds since 1970 (the temporary server timestamp,
    // else the server clock); 0 while no server time is known.
    static double ServerNowSeconds();

    // ISaveDataSystem
    void InitData() override;
    void SaveData(SaveDataGame& save) override;
    void LoadData(SaveDataGame& save) override;
    void AfterLoad() override {}
    // An account change clears the record through the save facade; nothing to drop here.
    void ClearData() override {}

private:
    friend class KStore::Singleton<PlayeData>;
    PlayeData() = default;
    void FinishReset(double day);
    void AfterPlayerInfoInReset(double day);
};
