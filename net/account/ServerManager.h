#pragma once
// The JSON request channel to the game server: server addresses, request builders, reply
// records and the local server-time stamp. The channel has no transport: unless a sender is
// installed, Send reports failure (false, "") through the main-thread dispatcher at the next
// frame, so callers take their failure paths instead of waiting.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Links.h"
#include "core/SettingManager.h"
#include "core/Singleton.h"

enum class eServerCmdId : int {
    saveGameRecord = 1,
    getGameRecord = 2,
    modifyPlayerInfo = 3,
    getPlayerInfo = 4,
    uploadRanking = 5,
    requestRanking = 6,
    useCDkey = 8,
    baseRecord = 9,
    requestSeasonReward = 11,
    getServerTime = 12,
    getSeasonValue = 13,
    requestInvitationReward = 15,
    requestInvitationInfo = 16,
    cleanInvitationInfo = 17,
    requestChangeName = 18,
    requestResServerInfo = 21,
    report = 22,
    requestRival = 100,
    requestBattleInfo = 101,
    requestMailList = 401,
    uploadFiveBlessing = 501,
    requestDrawResult = 502,
    requestRivalTest = 1000,
    requestToken = 2000,
    requestPolling = 2001,
    requestChannelInfo = 2002,
    requestQQInfo = 2003,
    requestPingShenInfo = 2004,
};

class ServerManager : public KStore::Singleton<ServerManager> {
public:
    using ActionResult = std::function<void(bool success, const std::string& reply)>;
    using Json = nlohmann::ordered_json;

    static constexpr const char* api = "/food";

    // Values of other subsystems the builders fill in; the start-up connects them
    // (AppManager's subsystem links). Unconnected, each logs once and answers 0 or empty.
    struct Context {
        std::function<int()> uid = links::Missing<int()>("ServerManager.Context.uid");  // the player record's uid
        std::function<std::string()> openId =
            links::Missing<std::string()>("ServerManager.Context.openId");  // the player record's open id
        std::function<int()> channelId = links::Missing<int()>("ServerManager.Context.channelId");  // distribution channel
        std::function<int()> clientVersion =
            links::Missing<int()>("ServerManager.Context.clientVersion");  // client version number
        std::function<int()> languageId = links::Missing<int()>("ServerManager.Context.languageId");  // current language
        std::function<std::string()> deviceId =
            links::Missing<std::string()>("ServerManager.Context.deviceId");  // device id of the SDK
    };
    // The screens the version check talks to. Unconnected, a toast and a confirm show
    // nothing, a text stays untranslated and a server code reads as its number (each
    // logged once).
    struct Ui {
        std::function<void(const std::string&)> toast = links::Missing<void(const std::string&)>("ServerManager.Ui.toast");
        // text of a server code
        std::function<std::string(int)> serverCodeText = links::Missing<std::string(int)>(
            "ServerManager.Ui.serverCodeText", [](int code) { return std::to_string(code); });
        std::function<std::string(const std::string&)> translate = links::Missing<std::string(const std::string&)>(
            "ServerManager.Ui.translate", [](const std::string& text) { return text; });
        // content, right (confirm) action, right text, left text, title, close button shown
        using TwiceConfirm = void(const std::string&, std::function<void()>, const std::string&, const std::string&,
                                  const std::string&, bool);
        std::function<TwiceConfirm> twiceConfirm = links::Missing<TwiceConfirm>("ServerManager.Ui.twiceConfirm");
        // Opens a web address in the system browser.
        std::function<void(const std::string&)> openUrl =
            links::Missing<void(const std::string&)>("ServerManager.Ui.openUrl");
    };
    // What carries a request: the command, its JSON object, the reply callback (to be called
    // once, on the main thread), the waiting-screen flag and its tip. Empty: no transport.
    using Sender = std::function<void(eServerCmdId, const Json&, ActionResult, bool networkWaitingUI,
                                      const std::optional<std::string>& networkWaitingTip)>;
    Context context;
    Ui ui;
    Sender sender;

    std::string serverURL;
    std::string prefixUrl;
    std::vector<eServerCmdId> whiteid;
    std::map<eServerCmdId, float> lastSendTimes;

    // Addresses from the setup file's game-server address.
    void Setup() { Setup(SettingManager::ServerURL()); }
    void Setup(const std::string& serverAddress);
    bool Initialized() const { return initialized_; }

    void Send(eServerCmdId cmdId, const Json& jsonData, ActionResult actionResult, bool networkWaitingUI = false,
              const std::optional<std::string>& networkWaitingTip = std::nullopt);
    // Per-frame step with the unscaled frame time in whole milliseconds: advances a known
    // server time stamp.
    void LocalUpdateServerTime(int64_t milisecond);

    int64_t CurServerTimeStamp() const { return serverTimeStamp_; }
    void SetCurServerTimeStamp(int64_t value) {
        serverTimeStamp_ = value;
        serverTimestampInitialized_ = true;
    }
    int64_t CurServerTimeStampLocal() const { return serverTimeStamp_ + ServerTimeZoneOffset; }
    bool ServerTimestampInitialized() const { return serverTimestampInitialized_; }
    int64_t ServerTimeZoneOffset = 0;

    void CheckUpdateVersion();
    void CheckUpdateVersionWithCallback(std::function<void(const std::string& updateUrl)> callback);

    // Request builders.
    void SaveRecord(const std::string& data, const std::string& openId, int64_t updateTime, ActionResult result);
    void GetGameRecord(const std::string& openId, bool networkWaitingUI, ActionResult actionResult);
    void ModefyPlayerInfo(int avatorIcon, int avtorBg, const std::string& name, int level, ActionResult actionResult);
    void GetPlayerInfo(ActionResult actionResult);
    void UploadEndlessRanking(int addLevel, const std::string& token, ActionResult actionResult);
    void UploadDefenseRanking(int addLevel, const std::string& token, ActionResult actionResult);
    void RequestRankList(int rankType, int from, int to, ActionResult actionResult);
    void GetBaseGameRecord(const std::string& openId, ActionResult actionResult, bool waitingUI = false,
                           const std::optional<std::string>& waitingTips = std::nullopt);
    void GetServerTime(ActionResult actionResult);
    void RequestInvitationReward(const std::string& inviteCode, const std::string& token, ActionResult actionResult,
                                 bool networkWaitingUI = false,
                                 const std::optional<std::string>& networkWaitingTip = std::nullopt);
    void RequestInvitationInfo(ActionResult actionResult);
    void CleanInvitationInfo(int resetType, ActionResult actionResult);
    void RequestChangeName(const std::string& name, const std::string& deviceCode, ActionResult actionResult);
    void Report(int reportType, const std::string& remark, int reportPlayerUid, const std::string& extraInfo,
                ActionResult actionResult);
    void RequestRival(int uid, ActionResult actionResult);
    void RequestBattleInfo(ActionResult actionResult);
    void GetMailList(ActionResult actionResult, bool networkWaitingUI = false,
                     const std::optional<std::string>& networkWaitTip = std::nullopt);
    void UploadFiveBlessing(ActionResult actionResult);
    void RequestDrawResult(ActionResult actionResult, bool networkWaitingUI = false,
                           const std::optional<std::string>& networkWaitingTip = std::nullopt);
    void RequestRivalTest(int uid, int matchUid, ActionResult actionResult);
    void RequestToken(ActionResult actionResult, bool networkWaitingUI = false,
                      const std::optional<std::string>& networkWaitingTip = std::nullopt);
    void RequestQQInfo(ActionResult actionResult);
    void ClearRecord(const std::string& openId);

    // Reply handlers, public so they can be fed a reply text.
    void OnServerTimeZone(bool success, const std::string& text);
    void OnUpdateVersion(bool success, const std::string& text,
                         const std::function<void(const std::string&)>& callback);

    // The screens of the channel's callers, through `ui`.
    std::string Translate(const std::string& text) const { return ui.translate ? ui.translate(text) : text; }
    void Toast(const std::string& text) const {
        if (ui.toast) ui.toast(text);
    }
    std::string ServerCodeText(int code) const {
        return ui.serverCodeText ? ui.serverCodeText(code) : std::to_string(code);
    }
    // Hands a web address to the system browser; anything else is refused with a log.
    void OpenUpdateUrl(const std::string& url) const;
    // The names of the context values and screens still at their unconnected default.
    void UnconnectedLinks(std::vector<std::string>& out) const {
        links::CollectUnconnected(out, context.uid, context.openId, context.channelId, context.clientVersion,
                                  context.languageId, context.deviceId, ui.toast, ui.serverCodeText, ui.translate,
                                  ui.twiceConfirm, ui.openUrl);
    }

private:
    friend class KStore::Singleton<ServerManager>;
    ServerManager();
    int Uid() const { return context.uid ? context.uid() : 0; }
    int ChannelId() const { return context.channelId ? context.channelId() : 0; }
    int ClientVersion() const { return context.clientVersion ? context.clientVersion() : 0; }

    bool initialized_ = false;
    int64_t serverTimeStamp_ = 0;
    bool serverTimestampInitialized_ = false;
};

namespace Server {

// Common envelope of a reply: {"code": int, "msg": string, "outVO": payload}.
class ServerData {
public:
    explicit ServerData(const std::string& text);
    virtual ~ServerData() = default;
    // Whether `text` is a reply at all: a JSON object with a "code".
    static bool IsReply(const std::string& text);
    virtual bool HaveData() const { return code == 0; }
    int code = -1;
    std::string msg;
    nlohmann::json outVO;

protected:
    nlohmann::json root;
};

class RecordBaseData : public ServerData {
public:
    explicit RecordBaseData(const std::string& text);
    bool HaveData() const override { return code == 0 && openId != "-1"; }
    const std::string& GetOpenId() const { return openId; }
    int64_t GetUpdateTime() const;
    static std::string GetJsonData(const std::string& openId, int64_t updateTime);

private:
    std::string openId = "-1";
    std::string updateTime = "0";
};

class RecordData : public ServerData {
public:
    // Turns the stored record text (Base64 of GZip of UTF-8) into its JSON text; none, with
    // the reason, when the Base64 step fails. Provided by the local-save subsystem.
    using Decompressor = std::function<std::optional<std::string>(const std::string&, std::string& error)>;
    static Decompressor& DecompressData();

    explicit RecordData(const std::string& text);
    bool HaveData() const override { return code == 0 && !data.empty(); }
    const std::string& GetRecord() const { return data; }
    const std::string& GetOpenId() const { return openId; }
    bool DecodeSuccess() const { return decode; }
    int GetUid() const;
    int64_t GetUpdateTime() const;
    int GetMiniShipCount() const;
    int GetShipCount() const;
    int GetGearCount() const;
    int64_t GetWeekCardTime() const;
    int64_t GetMonthCardTime() const;
    std::string GetBestMap(int& levelId, int& subLevelId) const;

private:
    std::string openId;
    std::string data;
    bool decode = false;
    std::optional<nlohmann::json> jsonData;
};

class SaveRecordData : public ServerData {
public:
    explicit SaveRecordData(const std::string& text);
    const std::string& GetErrMsg() const { return errMsg; }
    std::string GetNewestVersion() const;

private:
    std::string errMsg;
    int newestVersion = 0;
};

class ModifyPlayerData : public ServerData {
public:
    explicit ModifyPlayerData(const std::string& text);
    int GetUid() const { return uid; }
    const std::string& GetPassCode() const { return passCode; }

private:
    int uid = 0;
    std::string passCode;
};

}  // namespace Server
