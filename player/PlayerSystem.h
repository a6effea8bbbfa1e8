#pragma once
// The player's server messages: the two logins, player info and profile edits, the
// per-player key-value store (writes with an optional retry, single-key reads, batch reads),
// segment reward keys, item counts, shop gift counts and gift codes.
#include <google/protobuf/message.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Player.pb.h"
#include "User.pb.h"
#include "core/Links.h"
#include "core/Singleton.h"
#include "engine/OrderedMap.h"

class LoginData;

// One item of a grant with a server-side count.
struct ItemServerData {
    int id = 0;
    std::string serverName;
    int _num = 0;
    int add = 0;
};

// Reward rows of the segment reward track (owned by the PVP screens).
struct SegmentRewardSingleData {
    int itemID = 0;
    int num = 0;
    bool isGet = false;
};
struct SegmentRewardTotalData {
    int classScore_ID = 0;
    bool isCanGet = false;
    std::vector<SegmentRewardSingleData> data;
};

// The PVP entry screen's prop tiles, as the prop-count read fills them.
struct PvpPropTile {
    std::string pvpPropServerName;
    bool isZengsong = false;
    int propCount = 0;
    std::function<void(const std::string&)> propCountText;  // shows the count
};

class PlayerSystem : public KStore::Singleton<PlayerSystem> {
public:
    using Message = google::protobuf::Message;
    using Action = std::function<void()>;
    using StringMap = engine::OrderedMap<std::string, std::string>;

    static constexpr int kTimeout = 10;
    // Resends of a request with the retry flag wait kRetryFirstDelay seconds, doubled per
    // failure up to kRetryMaxDelay.
    static constexpr double kRetryFirstDelay = 0.5;
    static constexpr double kRetryMaxDelay = 30.0;

    static constexpr const char* CumulativeLoginDays_Name = "CumulativeLoginDays";
    static constexpr const char* isSpecialNewPlayer_Name = "isSpecialNewPlayer";
    static constexpr const char* UnlimitedTimeScoreRecord_Name = "UnlimitedTimeScoreRecord";
    static constexpr const char* UnlimitedTimePlayCount_Name = "UnlimitedTimePlayCount";
    static constexpr const char* strongGuidance_Name = "strongGuidance";
    static constexpr const char* playerShowIconId_Name = "playerShowIconId";
    static constexpr const char* wx_canShareInGameCount_Name = "wx_canShareInGameCount";
    static constexpr const char* wx_canShareInGameCount_Name2 = "wx_canShareInGameCount2";
    static constexpr const char* wx_canShareInGameCount_Name3 = "wx_canShareInGameCount3";
    static constexpr const char* wx_canShareInGameCount_Name4 = "wx_canShareInGameCount4";
    static constexpr const char* firstPlayPVP_Name = "firstPlayPVP";
    static constexpr const char* firstPlayPVP_sendProp_Name = "firstPlayPVP_sendProp";
    static constexpr const char* pvpDefeatEveryDay_Name = "pvpDefeatEveryDay";
    static constexpr const char* pvpDefeat1SendProp_Name = "pvpDefeat1SendProp";
    static constexpr const char* pvpDefeat2SendProp_Name = "pvpDefeat2SendProp";
    static constexpr const char* pvp_wx_PropShareEveryday_Name = "pvp_PropShareEveryday";
    static constexpr const char* FruitsModePassCount_Name = "FruitsModePassCount";
    static constexpr const char* FruitsModePlayCount_Name = "FruitsModePlayCount";
    static constexpr const char* ShoesModePassCount_Name = "ShoesModePassCount";
    static constexpr const char* ShoesModePlayCount_Name = "ShoesModePlayCount";
    static constexpr const char* LipstickModePassCount_Name = "LipstickModePassCount";
    static constexpr const char* LipstickModePlayCount_Name = "LipstickModePlayCount";
    static constexpr const char* WFoodModePassCount_Name = "WFoodModePassCount";
    static constexpr const char* WFoodModePlayCount_Name = "WFoodModePlayCount";
    static constexpr const char* PVPModePlayCount_Name = "PVPModePlayCount";
    static constexpr const char* unlimitTime_targetScoreName = "unlimitTime_targetScore";
    static constexpr const char* segmentUIScore_Name = "segmentUIScore";
    static constexpr const char* segmentUIMaxScore_Name = "segmentUIMaxScore";

    // Seams to the account controller and the hot update, connected by the start-up's
    // subsystem links (AppManager::InstallSubsystemLinks). Unconnected, each logs once:
    // the login guard stays, a sign-in answers no account, the resource version reads 0.
    struct Hooks {
        std::function<void()> loginInit = links::Missing<void()>("PlayerSystem.Hooks.loginInit");  // Login.Init
        // ServerCtrl.RunLogin
        std::function<void(std::function<void(const LoginData*)>)> runLogin =
            links::MissingRequest<const LoginData*>("PlayerSystem.Hooks.runLogin", static_cast<const LoginData*>(nullptr));
        std::function<int64_t()> resourceVersion =
            links::Missing<int64_t()>("PlayerSystem.Hooks.resourceVersion");  // KUManager.version
        std::function<void()> exitGame;  // a test's own quit; empty: the SDK variant's ExitGame
        // An empty shake expiry read: the open level-start popup's shake countdown goes to 0.
        std::function<void()> shakeTimeGone = links::Missing<void()>("PlayerSystem.Hooks.shakeTimeGone");
    };
    Hooks hooks;
    int sdkGameId = 0;      // the publisher's fixed ids of this product
    int sdkPlatfromId = 0;

    static std::string httpServerUrl();

    // ---- login ----
    void SendMessage_UserLogin(PBNS::C2SUserLogin msg, std::function<void(bool)> action);
    void SendMessage_login();
    void SignInAgain();

    // ---- player info and edits ----
    void SendMessage_PlayerInfo(Action action, bool retry);
    // `refused`, when given, hears an edit that was not carried out: the server's message,
    // or empty without a reply.
    void SendMessage_PlayerEdit(int editType, const std::string& valueString, int valueInt, Action action,
                                std::function<void(const std::string&)> refused = nullptr);

    // ---- key-value store ----
    void SendMessage_PlayerDataSave(const std::string& dataKey, const std::string& dataValue, bool showEditorDebug,
                                    const StringMap* keyValueMap, Action action, bool retry);
    void Save(const std::string& key, const std::string& value) {
        SendMessage_PlayerDataSave(key, value, false, nullptr, nullptr, false);
    }

    void SendMessage_PlayerDataGetPassCountCommon(const std::string& dataKey, Action action);
    void SendMessage_GetTodayPlayCountHellMode();
    void SendMessage_GetPVPModePlayCount();
    void SendMessage_GetFruitsModePlayCount();
    void SendMessage_GetLipstickModePlayCount();
    void SendMessage_GetShoesModePlayCount();
    void SendMessage_GetShoesModePassCount();
    void SendMessage_GetLipstickModePassCount();
    void SendMessage_GetWFoodModePassCount();
    void SendMessage_GetWFoodModePlayCount();
    void SendMessage_GetFruitsModePassCount();
    void SendMessage_GetAllPassCountHellMode();
    void SendMessage_HaveBaoZhuProp();
    void SendMessage_GetPhysicalStrength(Action action);
    void SendMessage_GetAdvGetPhysicalStrengthNum(Action action);
    void SendMessage_DayZeroServer();
    void SendMessage_LastRefreshDay();
    void SendMessage_No_ad_pass_num();
    void SendMessage_ShakeRemainingTime();
    void SendMessage_PlayerShowIconId_Name();
    // The twenty start-up reads, in their order.
    void SendStartupReads();

    void SendMessage_PlayerDataGetAutoFlyInTipNum(const std::string& dataKey, Action action);
    void SendMessage_PlayerDataGetUseProp(const std::string& dataKey, Action action);
    // Reads one skin's video count into advSkinNum; the action gets the count of that reply
    // (none when the key is missing).
    void SendMessage_PlayerDataGetSkin(const std::string& dataKey, std::function<void(std::optional<int>)> action);
    void SendMessage_PlayerDataGet(const std::string& dataKey, Action action);

    void GetServerUnlimitedTimePlayCount(Action callBack);
    void GetServerUnlimitedTimeScoreRecord(Action callBack);
    void GetServerPassForceGuide(Action callBack);
    void GetShareveryDayCount(Action callBack);
    void GetShareveryDayCount2(Action callBack);
    void GetShareveryDayCount3(Action callBack);
    void GetShareveryDayCount4(Action callBack);
    // The callbacks of these reads take whether the read reached the server.
    void GetPVPFirstEnter(std::function<void(bool)> callBack);
    void GetPVPDefeatEveryDay(Action callBack);
    void GetPVPDefeatSendProp(Action callBack);
    void GetUnLimitTargetScore(std::function<void(bool)> callBack);
    void GetSegmentUIScore(Action callBack);
    void GetSegmentUIMaxScore(Action callBack);
    void GetServer_CumulativeLoginDays(std::function<void(bool)> callBack);
    void GetServer_isNewPlayer(Action callBack);

    // ---- batch reads ----
    static PBNS::C2SPlayerDataGet BatchRequest(const std::vector<std::string>& dataKeys);
    void GetPVPPropData(const std::vector<std::string>& dataKeys, Action callBack);
    void SendMessage_PlayerDataBatchGetPVPSpecialData(const std::vector<std::string>& dataKeys, Action callBack);
    void SendMessage_PlayerDataBatchGet(const std::vector<std::string>& dataKeys);
    // The PVP entry screen's tiles while it is open (none while closed).
    std::vector<PvpPropTile>* pvpPropList = nullptr;

    // ---- segment reward keys ----
    void GetSegmentRewardNum(std::vector<SegmentRewardTotalData>& dataList, const std::vector<std::string>& dataKeys,
                             std::function<void(std::vector<SegmentRewardTotalData>&)> callBack);
    std::string AddSegmentNewKey(const std::string& map_key, const std::string& map_value,
                                 const std::vector<SegmentRewardTotalData>& dataList);
    static std::string ModifyTargetSegmentReward(int num, const std::string& mapKeyValue, int newItemID);

    // ---- items, shop and gift codes ----
    // Reads the counts of the listed items; the callback gets the list and whether the
    // counts were read (false after a failed request: the caller must write nothing).
    void SendMessage_ItemData(std::vector<ItemServerData> dataKeys,
                              std::function<void(std::vector<ItemServerData>&, bool)> callBack);
    int GetShopGiftBuyTimes(int csvshopId) const;
    void AddShopGiftBuyTimes(int csvshopId, int value);
    void SendMessage_ShopItemData(const std::vector<std::string>& dataKeys);
    void SendMessage_PlayerCdkUse(const std::string& cdkCode, Action action);
    void AnalyzeRewards(const std::string& rewards);
    void GetItem(int itemId, int itemNum);
    // Screen seams: the settings screen's gift-code panel and reward tip, the shop refresh
    // (connected by the screens' install; unconnected, logged once and nothing shown).
    std::function<void()> hideCdkPanel = links::Missing<void()>("PlayerSystem.hideCdkPanel");
    std::function<void(const std::string&)> settingItemTip =
        links::Missing<void(const std::string&)>("PlayerSystem.settingItemTip");
    std::function<void()> shopRefresh = links::Missing<void()>("PlayerSystem.shopRefresh");
    // The names of the hooks still at their unconnected default.
    void UnconnectedLinks(std::vector<std::string>& out) const {
        links::CollectUnconnected(out, hooks.loginInit, hooks.runLogin, hooks.resourceVersion, hooks.shakeTimeGone,
                                  hideCdkPanel,
                                  settingItemTip, shopRefresh);
    }

    int advSkinNum = 0;
    StringMap pvpPropNewKeys, pvpSpecialNewKeys, itemNewKeys, segmentRewardNewKeys;
    std::vector<ItemServerData> ItemServerDataList;

    // Parsing of stored texts: a whole number (none for empty or bad text), a number read as
    // a float and truncated.
    static std::optional<int> ParseInt(const std::string& text);
    static std::optional<int> ParseFloatTruncated(const std::string& text);
    static std::optional<double> ParseDouble(const std::string& text);
    // An account id as logs may show it: its first two characters, the rest starred.
    static std::string Mask(const std::string& id);
    // The region and today's counters of a base record (with the unlimited-time ones).
    static void CopyBaseCounters(const PBNS::PlayerInfoBase& base, bool unlimitedTime);

private:
    friend class KStore::Singleton<PlayerSystem>;
    PlayerSystem() = default;

    using Reply = std::shared_ptr<Message>;
    void Post(const Message& request, std::function<void(Reply)> onReply);
    // Posts the request built by `make`; a failed reply (judged by `accept`) resends it after
    // a growing delay, one copy in flight, until a reply is accepted.
    void PostWithRetry(std::function<std::unique_ptr<Message>()> make, std::function<bool(Reply)> accept,
                       int attempt);
    // One key read: the reply's value when the read reached the server, none on failure.
    void ReadKey(const std::string& key, std::function<void(std::optional<std::string>)> done);
    void ReadIntField(const char* key, int& field, int emptyValue, Action action);
    void ReadWithDefault(const char* key, int& field, int missing, int failed,
                         std::function<bool(int)> callOn, Action callBack);
    void ShowLoginDialog(const std::string& text, Action retry);
    void ExitGame();
    void CopyPlayerInfo(const PBNS::PlayerInfo& info);
};
