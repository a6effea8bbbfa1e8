/*
 * Builds the JSON requests for the game server and turns its reply texts into checked values and
 * records. A request builder fills a JSON object, drawing on the `context` callbacks for player
 * and client values, and passes it with the caller's callback to Send, the single way out to the
 * installed sender. Reply text comes back to that callback, to be read by the reply handlers or by
 * the record constructors in namespace Server. Parsing goes through tolerant helpers, so a missing
 * or mistyped field falls back to a default, and a damaged envelope reads as code -1. Setup only
 * stores the addresses; Send does not depend on it.
 */
#include "net/account/ServerManager.h"

#include <exception>

#include "core/Utils.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/codec/Json.h"

namespace {

using json = nlohmann::json;

// The parsed reply, or a discarded value (which has no members) when it is not JSON, holds
// a number beyond a double or nests too deep.
json ParseOrDiscarded(const std::string& text, std::string* error = nullptr) {
    auto j = engine::JsonText::Parse(text, error);
    return j ? std::move(*j) : json(json::value_t::discarded);
}

// A JSON number, or a string holding one, as an integer; `fallback` otherwise.
int64_t AsInt(const json& v, int64_t fallback = 0) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number()) {
        // Truncated as the game does; a value no 64-bit integer holds (1e300, NaN) is no number.
        const double d = v.get<double>();
        // The bounds lie just inside the 64-bit range of about 9.22e18, because casting a double
        // outside that range is undefined. NaN fails both comparisons and so reaches the fallback.
        // In range, the fraction is dropped: 12.9 gives 12 and -12.9 gives -12.
        if (d > -9.2e18 && d < 9.2e18) return static_cast<int64_t>(d);
        return fallback;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // std::stoll throws both for text without leading digits, including an empty string, and
        // for a number too large for 64 bits. Either way the handler is left empty and control
        // falls through to the fallback.
        try {
            size_t used = 0;
            int64_t n = std::stoll(s, &used);
            // The whole string must be consumed: "12" is accepted, while "12a" stops after 2 of 3
            // characters and yields the fallback.
            if (used == s.size()) return n;
        } catch (const std::exception&) {
        }
    }
    return fallback;
}

// The same as a 32-bit whole number; `fallback` when no int holds it, so a damaged code
// never wraps round to 0 (success).
int AsInt32(const json& v, int fallback = 0) {
    // The fallback serves both steps, the 64-bit reading and the range test. With a fallback of
    // -1, a code of 4294967296 gives -1, where a plain narrowing would give 0.
    const int64_t n = AsInt(v, fallback);
    return n < INT32_MIN || n > INT32_MAX ? fallback : static_cast<int>(n);
}

// Strings come back without quotes, null as an empty string, and other values as their JSON text,
// so the number 12 becomes "12" and an object its serialised form. Callers can therefore accept a
// field sent either as text or as an embedded value.
std::string AsText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return std::string();
    return v.dump();
}

// A string counts as true only when it reads "true" or "True", so the text "1" is false although
// the number 1 is true. Other values go through AsInt: null gives 0 and 0.5 truncates to 0, both
// false.
bool AsBool(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) return v.get<std::string>() == "true" || v.get<std::string>() == "True";
    return AsInt(v) != 0;
}

// The pointer refers into `object`, which must outlive it and stay unmodified while it is used. A
// key present with a null value still gives a non-null pointer; only an absent key or a non-object
// gives nullptr.
const json* Member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A UTC offset written "+hh:mm" or "-hh:mm", in milliseconds.
std::optional<int64_t> ParseUtcOffset(const std::string& text) {
    auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // The length is tested first, so the later index reads, up to position 5, stay within the
    // text.
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':' || !digit(1) || !digit(2) ||
        !digit(4) || !digit(5))
        return std::nullopt;
    int hours = (text[1] - '0') * 10 + (text[2] - '0');
    int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    // The hour and minute limits are separate, so "+14:59" still passes while "+15:00" does not.
    // For "+08:00" the result is 480 minutes, or 28800000 ms; "-05:30" gives 330 minutes, or
    // -19800000 ms.
    if (hours > 14 || minutes > 59) return std::nullopt;
    int64_t ms = (static_cast<int64_t>(hours) * 60 + minutes) * 60 * 1000;
    return text[0] == '-' ? -ms : ms;
}

bool HttpAddress(const std::string& url) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It is case-sensitive, so a scheme in capitals does not pass.
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

ServerManager::ServerManager()
    : whiteid{eServerCmdId::requestRanking,      eServerCmdId::uploadRanking,  eServerCmdId::requestToken,
              eServerCmdId::baseRecord,          eServerCmdId::requestInvitationInfo,
              eServerCmdId::requestPolling,      eServerCmdId::requestSeasonReward,
              eServerCmdId::getSeasonValue,      eServerCmdId::modifyPlayerInfo} {}

void ServerManager::Setup(const std::string& serverAddress) {
    engine::Log::Info(serverAddress);
    // `api` already begins with a slash, so the address is joined without a separator. A repeated
    // call replaces both stored addresses.
    serverURL = serverAddress + api;
    prefixUrl = serverAddress;
    engine::Log::Info("<color=red>[当前prefixUrl]</color>    " + prefixUrl);
    engine::Log::Info("<color=red>[当前服务器URL]</color>    " + serverURL);
    initialized_ = true;
}

void ServerManager::Send(eServerCmdId cmdId, const Json& jsonData, ActionResult actionResult, bool networkWaitingUI,
                         const std::optional<std::string>& networkWaitingTip) {
    if (sender) {
        sender(cmdId, jsonData, std::move(actionResult), networkWaitingUI, networkWaitingTip);
        return;
    }
    // No transport carries this channel: the caller hears "failed" at the next frame.
    if (actionResult) engine::Dispatcher::Post([actionResult] { actionResult(false, std::string()); });
}

void ServerManager::OpenUpdateUrl(const std::string& url) const {
    // The address comes from a server reply and is an empty string when the reply carried none;
    // the prefix test stops that case here too.
    if (!HttpAddress(url)) {
        engine::Log::Warning("update address refused: " + url);
        return;
    }
    if (ui.openUrl) ui.openUrl(url);
}

void ServerManager::LocalUpdateServerTime(int64_t milisecond) {
    // Zero stands for a time not yet known. Adding frame time to it would make an unset stamp look
    // like a real one, so counting starts only after SetCurServerTimeStamp has stored a nonzero
    // value.
    if (serverTimeStamp_ != 0) serverTimeStamp_ += milisecond;
}

// Every failure path returns with ServerTimeZoneOffset unchanged, so an earlier good offset
// survives a bad reply.
void ServerManager::OnServerTimeZone(bool success, const std::string& text) {
    if (!success) {
        engine::Log::Info("获取服务器时间失败");
        return;
    }
    try {
        std::string error;
        json root = ParseOrDiscarded(text, &error);
        if (root.is_discarded()) {
            engine::Log::Error("[catch] " + error);
            return;
        }
        // Unlike Member, `at` throws when a key is missing or its parent is not an object; the
        // handler below turns that into a log entry.
        std::string zone = AsText(root.at("outVO").at("timeZone"));
        std::optional<int64_t> offset = ParseUtcOffset(zone);
        if (!offset) {
            engine::Log::Error("invalid timeZone: " + zone);
            return;
        }
        ServerTimeZoneOffset = *offset;
        engine::Log::Info("timeZone: " + std::to_string(ServerTimeZoneOffset));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[catch] ") + e.what());
    }
}

void ServerManager::OnUpdateVersion(bool success, const std::string& text,
                                    const std::function<void(const std::string&)>& callback) {
    if (!success) {
        Toast(ServerCodeText(-1));
        return;
    }
    json root = ParseOrDiscarded(text);
    const json* codeValue = Member(root, "code");
    // A reply that is not JSON, lacks a code or holds an unreadable one counts as -1 and takes the
    // error toast below.
    int code = codeValue ? AsInt32(*codeValue, -1) : -1;
    if (code == 51) {
        Toast(Translate("当前已是最新版本"));
    } else if (code != 0) {
        Toast(ServerCodeText(code));
    } else {
        const json* outVO = Member(root, "outVO");
        const json* version = outVO ? Member(*outVO, "clientVersion") : nullptr;
        // Only a strictly greater version counts as an update: with client version 104, a reply of
        // 105 reaches the callback, while 104 shows the up-to-date toast. A successful reply
        // without a version also shows that toast.
        if (version && AsInt(*version) > ClientVersion()) {
            // `outVO` can be dereferenced here because a non-null `version` was found through it.
            // A missing address is passed on as an empty string.
            const json* url = Member(*outVO, "updateUrl");
            if (callback) callback(url ? AsText(*url) : std::string());
        } else {
            Toast(Translate("当前已是最新版本"));
        }
    }
}

void ServerManager::CheckUpdateVersionWithCallback(std::function<void(const std::string&)> callback) {
    Json data;
    data["channelId"] = ChannelId();
    // The channel names no command for the version check; the channel-information id is used.
    Send(eServerCmdId::requestChannelInfo, data,
         [this, callback](bool ok, const std::string& text) { OnUpdateVersion(ok, text, callback); }, true,
         Translate("检查版本..."));
}

void ServerManager::CheckUpdateVersion() {
    CheckUpdateVersionWithCallback([this](const std::string& updateUrl) {
        // Without a confirm screen the check ends here and no address is opened. The dialog's
        // action copies the address, since it runs after this callback has returned.
        if (!ui.twiceConfirm) return;
        ui.twiceConfirm(
            Translate("发现游戏有新版本，是否进行更新？"),
            [this, updateUrl] { OpenUpdateUrl(updateUrl); }, Translate("是"), Translate("否"), Translate("更新提示"),
            true);
    });
}

void ServerManager::SaveRecord(const std::string& data, const std::string& openId, int64_t updateTime,
                               ActionResult result) {
    Json j;
    j["data"] = data;
    // The outer openID is the current player's from the context, while the `openId` argument goes
    // only into gameBaseInfo. The two differ whenever a caller passes another account's id.
    j["openID"] = context.openId ? context.openId() : std::string();
    j["channelId"] = ChannelId();
    j["clientVersion"] = ClientVersion();
    j["MEID"] = context.deviceId ? context.deviceId() : std::string();
    // The base info is embedded as JSON text inside a string, not as a nested object;
    // RecordBaseData parses that text again on the way back.
    j["gameBaseInfo"] = Server::RecordBaseData::GetJsonData(openId, updateTime);
    Send(eServerCmdId::saveGameRecord, j, std::move(result));
}

void ServerManager::GetGameRecord(const std::string& openId, bool networkWaitingUI, ActionResult actionResult) {
    Json j;
    j["openID"] = openId;
    Send(eServerCmdId::getGameRecord, j, std::move(actionResult), networkWaitingUI, Translate("获取存档中"));
}

void ServerManager::ModefyPlayerInfo(int avatorIcon, int avtorBg, const std::string& name, int level,
                                     ActionResult actionResult) {
    Json j;
    j["avatorIcon"] = avatorIcon;
    j["name"] = name;
    j["avtorBg"] = avtorBg;
    j["level"] = level;
    Send(eServerCmdId::modifyPlayerInfo, j, std::move(actionResult));
}

void ServerManager::GetPlayerInfo(ActionResult actionResult) {
    // An explicit empty object is sent because a default-constructed Json is null and would
    // serialise as null instead of {}.
    Send(eServerCmdId::getPlayerInfo, Json::object(), std::move(actionResult));
}

void ServerManager::UploadEndlessRanking(int addLevel, const std::string& token, ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    // UploadDefenseRanking uses the same command; rankType 1 here against 2 there tells the boards
    // apart, and the defense request adds fixed rival and battle fields.
    j["rankType"] = 1;
    j["token"] = token;
    j["level"] = addLevel;
    j["openId"] = context.openId ? context.openId() : std::string();
    Send(eServerCmdId::uploadRanking, j, std::move(actionResult));
}

void ServerManager::UploadDefenseRanking(int addLevel, const std::string& token, ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    j["rankType"] = 2;
    j["token"] = token;
    j["level"] = addLevel;
    j["rivalUid"] = -1;
    j["rivalLevel"] = 0;
    j["battleInfo"] = "";
    j["openId"] = context.openId ? context.openId() : std::string();
    Send(eServerCmdId::uploadRanking, j, std::move(actionResult));
}

void ServerManager::RequestRankList(int rankType, int from, int to, ActionResult actionResult) {
    Json j;
    j["from"] = from;
    j["to"] = to;
    j["rankType"] = rankType;
    Send(eServerCmdId::requestRanking, j, std::move(actionResult));
}

void ServerManager::GetBaseGameRecord(const std::string& openId, ActionResult actionResult, bool waitingUI,
                                      const std::optional<std::string>& waitingTips) {
    Json j;
    j["openID"] = openId;
    Send(eServerCmdId::baseRecord, j, std::move(actionResult), waitingUI, waitingTips);
}

void ServerManager::GetServerTime(ActionResult actionResult) {
    Send(eServerCmdId::getServerTime, Json::object(), [this, actionResult](bool ok, const std::string& text) {
        // The caller's callback runs before the offset is updated, so within it
        // CurServerTimeStampLocal still uses the previous offset. The time stamp itself is not
        // stored here; that takes a call to SetCurServerTimeStamp.
        if (actionResult) actionResult(ok, text);
        OnServerTimeZone(ok, text);
    });
}

void ServerManager::RequestInvitationReward(const std::string& inviteCode, const std::string& token,
                                            ActionResult actionResult, bool networkWaitingUI,
                                            const std::optional<std::string>& networkWaitingTip) {
    Json j;
    j["uid"] = Uid();
    j["inviteCode"] = inviteCode;
    j["token"] = token;
    Send(eServerCmdId::requestInvitationReward, j, std::move(actionResult), networkWaitingUI, networkWaitingTip);
}

void ServerManager::RequestInvitationInfo(ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    Send(eServerCmdId::requestInvitationInfo, j, std::move(actionResult));
}

void ServerManager::CleanInvitationInfo(int resetType, ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    j["resetType"] = resetType;
    Send(eServerCmdId::cleanInvitationInfo, j, std::move(actionResult));
}

void ServerManager::RequestChangeName(const std::string& name, const std::string& deviceCode,
                                      ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    j["name"] = name;
    j["appId"] = deviceCode;
    Send(eServerCmdId::requestChangeName, j, std::move(actionResult), false, Translate("名字修改中"));
}

void ServerManager::Report(int reportType, const std::string& remark, int reportPlayerUid,
                           const std::string& extraInfo, ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    j["reportType"] = reportType;
    j["remark"] = remark;
    j["reportPlayerUid"] = reportPlayerUid;
    j["extraInfo"] = extraInfo;
    Send(eServerCmdId::report, j, std::move(actionResult));
}

void ServerManager::RequestRival(int uid, ActionResult actionResult) {
    Json j;
    // The uid sent is the argument, as in RequestRivalTest, whereas RequestBattleInfo sends the
    // player's own from the context.
    j["uid"] = uid;
    Send(eServerCmdId::requestRival, j, std::move(actionResult));
}

void ServerManager::RequestBattleInfo(ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    Send(eServerCmdId::requestBattleInfo, j, std::move(actionResult));
}

void ServerManager::GetMailList(ActionResult actionResult, bool networkWaitingUI,
                                const std::optional<std::string>& networkWaitTip) {
    Json j;
    j["languageId"] = context.languageId ? context.languageId() : 0;
    j["channelId"] = ChannelId();
    j["clientVersion"] = ClientVersion();
    Send(eServerCmdId::requestMailList, j, std::move(actionResult), networkWaitingUI, networkWaitTip);
}

void ServerManager::UploadFiveBlessing(ActionResult actionResult) {
    Json j;
    j["uid"] = Uid();
    Send(eServerCmdId::uploadFiveBlessing, j, std::move(actionResult));
}

void ServerManager::RequestDrawResult(ActionResult actionResult, bool networkWaitingUI,
                                      const std::optional<std::string>& networkWaitingTip) {
    Json j;
    j["uid"] = Uid();
    Send(eServerCmdId::requestDrawResult, j, std::move(actionResult), networkWaitingUI, networkWaitingTip);
}

void ServerManager::RequestRivalTest(int uid, int matchUid, ActionResult actionResult) {
    Json j;
    j["uid"] = uid;
    j["matchUid"] = matchUid;
    Send(eServerCmdId::requestRivalTest, j, std::move(actionResult));
}

void ServerManager::RequestToken(ActionResult actionResult, bool networkWaitingUI,
                                 const std::optional<std::string>& networkWaitingTip) {
    Send(eServerCmdId::requestToken, Json::object(), std::move(actionResult), networkWaitingUI, networkWaitingTip);
}

void ServerManager::RequestQQInfo(ActionResult actionResult) {
    Send(eServerCmdId::requestQQInfo, Json::object(), std::move(actionResult));
}

void ServerManager::ClearRecord(const std::string& openId) {
    Json j;
    j["data"] = "";
    j["gameBaseInfo"] = "";
    j["openID"] = openId;
    j["channelId"] = ChannelId();
    j["clientVersion"] = ClientVersion();
    // The channel names no command for clearing; it is a save of an empty record.
    Send(eServerCmdId::saveGameRecord, j, nullptr);
}

namespace Server {

ServerData::ServerData(const std::string& text) : root(ParseOrDiscarded(text)) {
    if (const json* c = Member(root, "code")) code = AsInt32(*c, -1);
    if (const json* m = Member(root, "msg")) msg = AsText(*m);
    // A reply without outVO is forced to -1 even if its code was 0, so {"code":0} is a failure at
    // this level. An outVO that is present but null keeps the code.
    if (const json* o = Member(root, "outVO"))
        outVO = *o;
    else
        code = -1;
}

// The value of the code is not examined, so an error reply is still a reply.
bool ServerData::IsReply(const std::string& text) { return Member(ParseOrDiscarded(text), "code") != nullptr; }

RecordBaseData::RecordBaseData(const std::string& text) : ServerData(text) {
    // The code is read again because the base constructor replaces it with -1 when outVO is
    // absent, which would hide an error such as 56. A code of 0 without outVO still ends as -1,
    // through the missing gameBaseInfo below.
    if (const json* c = Member(root, "code")) {
        code = AsInt32(*c, -1);
        const json* err = Member(root, "errMsg");
        if (code == 56 && err) engine::Log::Error("erm " + AsText(*err));
    }
    if (code != 0) return;
    const json* info = Member(outVO, "gameBaseInfo");
    if (!info) {
        code = -1;
        return;
    }
    // AsText lets the base info arrive as JSON text or as an object. If the text cannot be parsed,
    // `openId` stays "-1", so HaveData is false although the code is 0.
    json base = ParseOrDiscarded(AsText(*info));
    if (const json* id = Member(base, "openId")) openId = AsText(*id);
    if (const json* t = Member(base, "recordUpdateTime")) updateTime = AsText(*t);
}

// Wrapping the stored text in a json string sends it through the string branch of AsInt; text that
// is not a whole number gives 0.
int64_t RecordBaseData::GetUpdateTime() const { return AsInt(json(updateTime)); }

std::string RecordBaseData::GetJsonData(const std::string& openId, int64_t updateTime) {
    nlohmann::ordered_json j;
    j["openId"] = openId;
    // The time is written as a string; the reading side accepts a string or a number, because
    // AsText normalises both.
    j["recordUpdateTime"] = std::to_string(updateTime);
    return j.dump();
}

RecordData::Decompressor& RecordData::DecompressData() {
    // One shared instance, created on first use and returned by reference so that the decoder can
    // be assigned into it. It has to be installed before a RecordData with stored data is built,
    // or that record fails to decode.
    static Decompressor decompressor;
    return decompressor;
}

RecordData::RecordData(const std::string& text) : ServerData(text) {
    if (code != 0) return;
    if (const json* id = Member(outVO, "openId")) openId = AsText(*id);
    const json* stored = Member(outVO, "data");
    // A reply without stored data keeps code 0 and leaves `data` empty, so HaveData is false
    // without this being an error.
    if (!stored) return;
    std::string packed = AsText(*stored);
    engine::Log::Warning("server data  " + packed);
    std::string error = "no record decoder";
    std::optional<std::string> unpacked = DecompressData() ? DecompressData()(packed, error) : std::nullopt;
    decode = unpacked.has_value();
    if (decode)
        data = std::move(*unpacked);
    else
        engine::Log::Error("存档从base64转string错误 " + error);
    std::string parseError;
    // The parse also runs after a failed decode. `data` is then still empty, which is not JSON, so
    // the code becomes -1 in both cases; DecodeSuccess tells a decoding failure from a broken JSON
    // text.
    jsonData = engine::JsonText::Parse(data, &parseError);
    if (!jsonData) {
        code = -1;
        engine::Log::Error("<color=#00FF00>[Server]</color> 服务器存档解析出错  " + parseError);
    }
}

int RecordData::GetUid() const {
    const json* v = jsonData ? Member(*jsonData, "uid") : nullptr;
    // An answer of 0 covers a record that was not parsed, a missing uid and one that does not fit
    // an int.
    return v ? AsInt32(*v) : 0;
}

int64_t RecordData::GetUpdateTime() const {
    const json* v = jsonData ? Member(*jsonData, "recordUpdateTime") : nullptr;
    return v ? AsInt(*v) : 0;
}

namespace {
int CountFlagged(const std::optional<json>& record, const char* list, const char* flag) {
    const json* items = record ? Member(*record, list) : nullptr;
    int n = 0;
    // Entries without the flag are skipped, and AsBool decides the rest: flags true, "True" and 0
    // count as 2. A missing list or one that is not an array counts as 0.
    if (items && items->is_array())
        for (const auto& item : *items)
            if (const json* f = Member(item, flag); f && AsBool(*f)) ++n;
    return n;
}
int64_t EndTime(const std::optional<json>& record, const char* key) {
    const json* card = record ? Member(*record, key) : nullptr;
    const json* end = card ? Member(*card, "endTime") : nullptr;
    // A missing record, card or end time gives 0, so callers cannot tell these cases from a stored
    // 0.
    return end ? AsInt(*end) : 0;
}
}  // namespace

int RecordData::GetMiniShipCount() const { return CountFlagged(jsonData, "allMiniShips", "isUnLocked"); }

int RecordData::GetShipCount() const {
    int n = CountFlagged(jsonData, "shipData", "Unlocked");
    engine::Log::Info("ship " + std::to_string(n));
    return n;
}

int RecordData::GetGearCount() const {
    const json* gears = jsonData ? Member(*jsonData, "gearDatas") : nullptr;
    // Each array entry counts, with no unlock flag consulted, unlike the ship counts.
    int n = gears && gears->is_array() ? static_cast<int>(gears->size()) : 0;
    engine::Log::Info("gear " + std::to_string(n));
    return n;
}

int64_t RecordData::GetWeekCardTime() const { return EndTime(jsonData, "weekPrivilegeData"); }
int64_t RecordData::GetMonthCardTime() const { return EndTime(jsonData, "monthPrivilegeData"); }

std::string RecordData::GetBestMap(int& levelId, int& subLevelId) const {
    levelId = 0;
    subLevelId = 0;
    return std::string();
}

SaveRecordData::SaveRecordData(const std::string& text) : ServerData(text) {
    // Reading the code again undoes the -1 the base constructor sets for a missing outVO, so a
    // bare {"code":0} counts as a successful save.
    if (const json* c = Member(root, "code")) code = AsInt32(*c, -1);
    if (code == 0) return;
    const json* err = Member(root, "errMsg");
    // For code 55 the errMsg field carries a version number rather than a message: "105" sets
    // `newestVersion` to 105 and leaves `errMsg` empty. For other failures the text is kept and
    // `newestVersion` stays 0.
    if (code == 55) {
        if (err) newestVersion = AsInt32(*err);
    } else if (err) {
        errMsg = AsText(*err);
    }
}

std::string SaveRecordData::GetNewestVersion() const {
    return KStore::Utils::GetVersionStr(newestVersion);
}

ModifyPlayerData::ModifyPlayerData(const std::string& text) : ServerData(text) {
    // The code is not read again here, so a reply without outVO is a failure and leaves uid at 0
    // and the pass code empty.
    if (!HaveData()) return;
    if (const json* u = Member(outVO, "uid")) uid = AsInt32(*u);
    if (const json* p = Member(outVO, "passCode")) passCode = AsText(*p);
}

}  // namespace Server
