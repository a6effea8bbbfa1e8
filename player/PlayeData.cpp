/*
 * Changes the player's record: saturating currency sums, the shake expiry, power and iron with
 * their change events, and the copy to and from the save record. The largest part is the daily
 * reset, a chain of server replies: ResetDayServer notices a new day and fetches the player info,
 * AfterPlayerInfoInReset sends the day's starting values, and FinishReset sets the local counters
 * and ends the reset. InRefresh spans the chain so that it is not started twice.
 */
#include "player/PlayeData.h"

#include <algorithm>
#include <cmath>

#include "core/AppManager.h"
#include "core/AudioCtr.h"
#include "core/EventManager.h"
#include "core/TimeUtil.h"
#include "core/VibrateManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "player/CommonSystem.h"
#include "player/PlayerSystem.h"
#include "player/SaveDataGame.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "tables/CSVTables.h"
#include "screens/BottomBar.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"

namespace {

std::string Decimal(double v) { return engine::Format("{0}", v); }

}  // namespace

int PlayeData::ClampedAdd(int a, int b) {
    // Formed in 64 bits, where two ints cannot overflow, then limited to the int range: 2147483647
    // + 1 stays 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Raises the local amount without waiting for the server and reports the change, not the new
// total: 50 is sent as "50_1".
void PlayeData::AddGold(int num) {
    info = engine::Format("{0}_{1}", num, 1);
    gold = ClampedAdd(gold, num);
    PlayerSystem::Instance().SendMessage_PlayerEdit(7, info, 0, nullptr);
}

void PlayeData::AddDiamond(int num) {
    info2 = engine::Format("{0}_{1}", num, 1);
    diamond = ClampedAdd(diamond, num);
    PlayerSystem::Instance().SendMessage_PlayerEdit(9, info2, 0, nullptr);
}

// Uses the AppManager timestamp, in milliseconds, plus its increment in seconds once one is set:
// 10000 with an increment of 3 gives 13. A timestamp of 0 means none, and the last known server
// time is used.
double PlayeData::ServerNowSeconds() {
    if (AppManager::TemporaryServerTimestamp != 0)
        return static_cast<double>(AppManager::TemporaryServerTimestamp) / 1000.0 + AppManager::TemporaryServerTimeIncrement;
    return static_cast<double>(CommonSystem::Instance().curServerTime - CommonSystem::kUtc8OffsetMs) / 1000.0;
}

// Adds to an expiry still running, otherwise starts from now. At 1000, adding 300 to an expiry of
// 1600 gives 1900, while a lapsed 900 gives 1300. The result is only returned; AddShake stores it.
double PlayeData::ExtendShake(double seconds, bool* fromStoredExpiry) const {
    double now = ServerNowSeconds();
    bool running = ShakeRemainingTime != 0 && ShakeRemainingTime - now > 0;
    if (fromStoredExpiry) *fromStoredExpiry = running;
    return (running ? ShakeRemainingTime : now) + seconds;
}

void PlayeData::AddShake(int itemNum) {
    auto config = CSVGame_config::GetGame_config(1);
    // Without a config row the added time is 0, so a running expiry keeps its value.
    int shakeTime = config ? config->shake_time() : 0;
    ShakeRemainingTime = ExtendShake(static_cast<double>(itemNum) * shakeTime);
    PlayerSystem::Instance().Save("ShakeRemainingTime", Decimal(ShakeRemainingTime));
}

void PlayeData::SetMusicIsOn(bool value) {
    MusicIsOn = value;
    // The setting is kept even when there is no AudioCtr; only playing and stopping need one.
    if (auto* audio = AudioCtr::Instance()) {
        if (value) audio->PlayBgMusic();
        else audio->StopBgMusic();
    }
}

void PlayeData::SetVibrationIsOn(bool value) {
    VibrationIsOn = value;
    VibrateManager::Enable = value;
}

void PlayeData::SetDayOfTheWeek() {
    int64_t ms = CommonSystem::Instance().curServerTime - CommonSystem::kUtc8OffsetMs;
    // If the time cannot be converted, dayOfTheWeek keeps its previous value.
    if (auto date = KStore::TimeUtil::TimeStampToDateTime(ms, true))
        dayOfTheWeek = static_cast<int>(date->DayOfWeek());
    engine::Log::Error(engine::Format("今天是周几：{0}时间戳{1}", dayOfTheWeek, ms));
}

std::string PlayeData::OpenId() const { return engine::Prefs::GetString("openId", "-1"); }

double PlayeData::CurTimeWithRecordFormat() { return std::round(KStore::TimeUtil::timestemp()); }

int PlayeData::GetPlayer2PVPModePlayCount() const {
    // Draws within 20 percent of the player's own count: 50 gives 40 to 60, cut to a whole number.
    float v = engine::Random::Range(0.8f * PVPModePlayCount, 1.2f * PVPModePlayCount);
    return std::max(0, static_cast<int>(v));
}

int PlayeData::GetPlayer2PVPScore(int score) const {
    float v = engine::Random::Range(0.8f * score, 1.2f * score);
    // The upper limit matters for high scores: 4800 can draw up to 5760, which becomes 5000.
    return std::clamp(static_cast<int>(v), 0, 5000);
}

// Adds a "0" per shop row of type 1 to the caller's map, so these counts go out in the same save
// as the other daily keys.
void PlayeData::InitShopGiftDailyNum(engine::OrderedMap<std::string, std::string>& map) {
    auto rows = CSVShop::GetAllDic(true);
    if (!rows) return;
    for (const auto& [key, row] : *rows)
        if (row && row->shopType() == 1) map.Set(ShopDailyKey + std::to_string(row->itemID()), "0");
}

void PlayeData::AddPower(int add, bool force) {
    Power += add;
    // Only a forced add may pass MaxPower. A later unforced add brings the value back to the
    // limit: 14 plus 1 with a limit of 10 gives 10.
    if (!force) Power = std::min(Power, MaxPower);
    KStore::EventManager::Instance().NotifyEvent(4, KStore::ObjectArray{});
}

bool PlayeData::DeductPower(int n) {
    // All or nothing: too small a balance is left as it is and sends no event. Spending exactly
    // what is there leaves 0.
    if (Power - n < 0) return false;
    Power -= n;
    KStore::EventManager::Instance().NotifyEvent(4, KStore::ObjectArray{});
    return true;
}

void PlayeData::AddPureIron(int n) {
    PureIron += n;
    KStore::EventManager::Instance().NotifyEvent(3, KStore::ObjectArray{});
}

bool PlayeData::DeductPureIron(int n) {
    if (PureIron - n < 0) return false;
    PureIron -= n;
    KStore::EventManager::Instance().NotifyEvent(3, KStore::ObjectArray{});
    return true;
}

// ---- daily reset ---------------------------------------------------------------------

void PlayeData::ResetDayServer() {
    auto& common = CommonSystem::Instance();
    if (!common.ServerTimestampInitialized) return;
    // Counts down by the frame time, so the server time is asked for again about every 5 seconds.
    RefTime -= engine::Time::deltaTime();
    if (RefTime < 0) {
        RefTime = 5;
        engine::Log::Info("刷新服务器时间");
        common.Recv_GetServerTime(nullptr);
    }
    double day = static_cast<double>(CommonSystem::DayIndex(common.curServerTime));
    // A reset needs a known last day (0 means none), a later current day and no reset under way:
    // 100 against 101 starts one, 101 against 101 does not.
    if (!(LastRefreshDay < day) || LastRefreshDay == 0 || InRefresh) return;
    // Set before the request, because this method can run again before the reply, and
    // LastRefreshDay moves only in FinishReset.
    InRefresh = true;
    engine::Log::Error("进入每日刷新");
    SetDayOfTheWeek();
    // The day is captured, so the whole chain records the day it began with even if the date
    // changes meanwhile.
    PlayerSystem::Instance().SendMessage_PlayerInfo([this, day] { AfterPlayerInfoInReset(day); }, true);
    nextDayProvinceId = 100;
    OnLineTimeServer = 0;
    todayCamp = 0;
}

void PlayeData::AfterPlayerInfoInReset(double day) {
    // The new day's player info is in: the menu's buttons, and the bottom bar's pictures at
    // its next refresh.
    if (UIMatchMain* menu = UIMatchMain::Instance(); menu && !menu->IsClose()) menu->RefreshButton();
    BtnSelected::isDone = false;
    keys.Clear();
    // These are the stored names; FinishReset sets the matching fields. A new daily counter needs
    // its reset in both places.
    keys.Set("LastRefreshDay", Decimal(day));
    keys.Set("TodayPlayCountHellMode", "0");
    keys.Set("PhysicalStrength", "1");
    keys.Set("FruitsModePlayCount", "0");
    keys.Set("FruitsModePassCount", "0");
    keys.Set("ShoesModePlayCount", "0");
    keys.Set("ShoesModePassCount", "0");
    keys.Set("LipstickModePlayCount", "0");
    keys.Set("LipstickModePassCount", "0");
    keys.Set("WFoodModePassCount", "0");
    keys.Set("WFoodModePlayCount", "0");
    keys.Set("UnlimitedTimePlayCount", "0");
    keys.Set("AdvGetPhysicalStrengthNum", "0");
    keys.Set("wx_canShareInGameCount", "1");
    keys.Set("wx_canShareInGameCount2", "1");
    keys.Set("wx_canShareInGameCount3", "1");
    keys.Set("wx_canShareInGameCount4", "1");
    keys.Set("pvpDefeatEveryDay", "0");
    keys.Set("pvpDefeat1SendProp", "0");
    keys.Set("pvpDefeat2SendProp", "0");
    keys.Set("isSpecialNewPlayer", "0");
    keys.Set("pvp_PropShareEveryday", "0");
    InitShopGiftDailyNum(keys);
    CheckPVPGuide();
    AddCumulativeLoginDays();
    // FinishReset is the save's callback, so the local counters keep the old day's values until it
    // runs.
    PlayerSystem::Instance().SendMessage_PlayerDataSave("", "", false, &keys, [this, day] { FinishReset(day); }, true);
}

void PlayeData::CheckPVPGuide() {
    PlayerSystem::Instance().GetPVPFirstEnter([this](bool read) {
        // A failed read knows nothing of the stored state: keep it.
        if (!read) return;
        // Both "1-1" and "2-1" go back to "2-0"; any other state is saved unchanged.
        if (firstPlayPVP == "1-1" || firstPlayPVP == "2-1") firstPlayPVP = "2-0";
        PlayerSystem::Instance().Save(PlayerSystem::firstPlayPVP_Name, firstPlayPVP);
    });
}

void PlayeData::AddCumulativeLoginDays() {
    PlayerSystem::Instance().GetServer_CumulativeLoginDays([this](bool read) {
        if (!read) return;
        // Raised only after a good read, so that a count never read is not saved over the stored
        // one. A count of 6 becomes 7.
        CumulativeLoginDays += 1;
        PlayerSystem::Instance().Save(PlayerSystem::CumulativeLoginDays_Name, std::to_string(CumulativeLoginDays));
    });
}

void PlayeData::FinishReset(double day) {
    TodayPlayCountHellMode = 0;
    physicalStrength = 1;
    lipstickModePlayCount = lipstickModePassCount = 0;
    WFoodModePassCount = WFoodModePlayCount = 0;
    fruitsModePlayCount = fruitsModePassCount = 0;
    shoesModePlayCount = shoesModePassCount = 0;
    unlimitedStrength = 0;
    AdvGetPhysicalStrengthNum = 0;
    InRefresh = false;
    // Must change together with InRefresh: with that flag down, only the new day number keeps
    // ResetDayServer from starting over.
    LastRefreshDay = day;
    wx_canShareInGameCount = wx_canShareInGameCount2 = wx_canShareInGameCount3 = wx_canShareInGameCount4 = 1;
    pvpDefeatEveryDay = pvpDefeat1SendProp = pvpDefeat2SendProp = isSpecialNewPlayer = 0;
    pvp_wx_PropShareEverydayNum = 0;
    SetDayOfTheWeek();
    // Gives ServerNowSeconds a new base. The increment restarts with it, as the old one would be
    // counted on top of a time that already includes it.
    AppManager::TemporaryServerTimestamp = CommonSystem::Instance().curServerTime - CommonSystem::kUtc8OffsetMs;
    AppManager::TemporaryServerTimeIncrement = 0;
    ShopGiftDailyBuyTimes.clear();
    engine::Log::Error("刷新完毕");
    // The screens that show the day's state.
    if (UIMatchMoreMode* more = UIMatchMoreMode::Instance(); more && !more->IsClose()) more->RefreshMoreMode(true);
    if (PlayerSystem::Instance().shopRefresh) PlayerSystem::Instance().shopRefresh();
}

// ---- save record ---------------------------------------------------------------------

void PlayeData::InitData() {
    canChangeProvince = true;
    playerSkinId = 20001;
    nextDayProvinceId = 100;
}

// Assigns the fields directly, not through the setters, so loading starts no music and leaves
// VibrateManager::Enable alone.
void PlayeData::LoadData(SaveDataGame& save) {
    MusicIsOn = save.MusicIsOn;
    SoundIsOn = save.SoundIsOn;
    VibrationIsOn = save.VibrationIsOn;
    nextDayProvinceId = save.nextDayProvinceId;
    playTimeString = save.playTimeString;
    isOpenApprise = save.isOpenApprise;
    apprise = save.apprise;
}

void PlayeData::SaveData(SaveDataGame& save) {
    auto& sdk = DOVODAZIZuvurod::Instance();
    // While isLastMusic is set, the sdk's lastOpenMusic is stored and the current MusicIsOn does
    // not reach the record.
    save.MusicIsOn = sdk.isLastMusic ? sdk.lastOpenMusic : MusicIsOn;
    save.SoundIsOn = SoundIsOn;
    save.VibrationIsOn = VibrationIsOn;
    save.nextDayProvinceId = nextDayProvinceId;
    save.playTimeString = playTimeString;
    save.isOpenApprise = isOpenApprise;
    save.apprise = apprise;
}
