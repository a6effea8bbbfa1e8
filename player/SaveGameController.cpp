/*
 * Keeps the local save: it collects the state of the registered systems into one JSON record,
 * stores that packed under a preference key, and puts it back at start. SaveGameController is the
 * entry point and owns a SaveRepository, which decides when and where to write and drives a
 * SaveDataGame, which runs the passes over the systems. The system list is static and shared by
 * every record, so systems must be registered before the first load. Loading goes from preference
 * to text to record to systems, and saving takes the same path backwards.
 */
#include "player/SaveGameController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <type_traits>
#include <filesystem>
#include <system_error>

#include "core/EventDefine.h"
#include "core/Links.h"
#include "core/EventManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/codec/Json.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "player/LocalPrefsData.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/RecordDataTools.h"
#include "player/SkinSystem.h"

namespace {

using Json = nlohmann::ordered_json;

// The interface has no name of its own, so the type is tested to tell the log which system failed.
const char* SystemName(ISaveDataSystem* system) {
    if (dynamic_cast<PlayeData*>(system)) return "PlayeData";
    if (dynamic_cast<SkinSystem*>(system)) return "SkinSystem";
    return "ISaveDataSystem";
}

// Runs one system's step of a pass; a failure is logged under the system's name and the
// pass goes on.
template <typename F>
void Guarded(ISaveDataSystem* system, const char* passText, F&& step) {
    // Catches what derives from std::exception; anything else thrown leaves the pass.
    try {
        step();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(SystemName(system)) + passText);
        engine::Log::Error(e.what());
    }
}

// Whether the library's conversion of `v` to T stays inside T's range: its conversion of a
// number T cannot hold is undefined. A value of another type is left to the library, which
// throws; a list checks each element.
template <typename T>
bool InRange(const Json& v) {
    // These have no numeric range to leave; a value of the wrong type throws in the conversion and
    // is caught in ReadMember.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        using L = std::numeric_limits<T>;
        // Unsigned comes first because the library also counts unsigned values as integers, and a
        // very large one would not fit the int64_t read below. For int, 3000000000 is above
        // 2147483647 and is refused.
        if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(L::max());
        if (v.is_number_integer()) return v.get<int64_t>() >= L::min() && v.get<int64_t>() <= L::max();
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // The conversion cuts off the fraction, so the limits are widened by one and
            // exclusive: for int, 2147483647.5 passes and 2147483648.0 does not.
            return d > static_cast<double>(L::min()) - 1.0 && d < static_cast<double>(L::max()) + 1.0;
        }
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        // Whole numbers pass unchecked, since even the largest 64-bit one lies within float's
        // range.
        return !v.is_number_float() || std::fabs(v.get<double>()) <= static_cast<double>(std::numeric_limits<T>::max());
    } else {
        // One element out of range refuses the whole list, so a list is never read in part.
        if (!v.is_array()) return true;
        return std::all_of(v.begin(), v.end(), [](const Json& e) { return InRange<typename T::value_type>(e); });
    }
}

template <typename T>
void ReadMember(const Json& doc, const char* name, T& into) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    if (!InRange<T>(*it)) {
        engine::Log::Error(std::string("存档字段超出范围 ") + name);
        return;
    }
    try {
        // The value is converted completely before it is assigned, so a conversion that throws
        // leaves `into` as it was.
        into = it->get<T>();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("存档字段类型错误 ") + name + " " + e.what());
    }
}

}  // namespace

// ---- the record ----------------------------------------------------------------------

std::vector<ISaveDataSystem*>& SaveDataGame::SaveDataSystems() {
    // The initialiser runs once, on the first call, so the reset hook is added once as well. The
    // hook empties the list and clears the listener flag together, so that a later RegisterSystems
    // sets up both again.
    static std::vector<ISaveDataSystem*> systems = [] {
        engine::Runtime::AddResetHook([] {
            SaveDataGame::SaveDataSystems().clear();
            SaveDataGame::clearListenerAdded = false;
        });
        return std::vector<ISaveDataSystem*>();
    }();
    return systems;
}

// Appends without looking for entries already in the list, so a second call would run each system
// twice per pass; the isInit flag in initWithoutLoad guards against that. The order here is the
// order of every pass.
void SaveDataGame::RegisterSystems() {
    auto& systems = SaveDataSystems();
    systems.push_back(&PlayeData::Instance());
    systems.push_back(&SkinSystem::Instance());
    // The listener clears whatever record is current, so one subscription serves them all.
    if (!clearListenerAdded) {
        clearListenerAdded = true;
        KStore::EventManager::Instance().AddEventListener(
            EventDefine::OnResetLoading,
            KStore::EventManager::EventDelegate([](const KStore::ObjectArray*) {
                // A temporary record is enough, because ClearModelData walks the static system
                // list and uses no member of the record.
                SaveDataGame record;
                record.ClearModelData();
            }));
    }
}

void SaveDataGame::InitData() {
    // Comes before the systems' own init, so that preferences they write there are not deleted
    // again.
    SaveGameController::ClearPrefsKeys();
    for (auto* s : SaveDataSystems()) Guarded(s, "初始化出错！！！！！！！！！！！！！！！！！！", [&] { s->InitData(); });
}

// Two passes: every system has had its LoadData call before the first AfterLoad runs, so AfterLoad
// can look at what another system loaded. Version is raised in between, so LoadData still sees the
// stored number while the next save writes finalVersion.
void SaveDataGame::LoadData() {
    for (auto* s : SaveDataSystems())
        Guarded(s, "加载存档出错！！！！！！！！！！！！！！！！！！", [&] { s->LoadData(*this); });
    Version = finalVersion;
    for (auto* s : SaveDataSystems())
        Guarded(s, "加载后处理出错！！！！！！！！！！！！！！！！！！", [&] { s->AfterLoad(); });
}

// A system that throws leaves its part of the record as it stood at that moment, and the others
// are still collected.
std::string SaveDataGame::SaveData() {
    for (auto* s : SaveDataSystems())
        Guarded(s, "保存存档出错！！！！！！！！！！！！！！！！！！", [&] { s->SaveData(*this); });
    return ToJson();
}

void SaveDataGame::ClearModelData() {
    for (auto* s : SaveDataSystems())
        Guarded(s, "切换账号清理数据出错！！！！！！！！！！！！！！！！！！", [&] { s->ClearData(); });
}

std::string SaveDataGame::ToJson() const {
    Json skins = Json::array();
    if (skinSaveData)
        for (const auto& s : skinSaveData->allSkinData)
            skins.push_back(Json{{"skinId", s.skinId}, {"unlock", s.unlock}, {"advNum", s.advNum}});
    // The ordered JSON type writes members in the order they are added, so the order of these
    // lines is the order in the stored text.
    Json doc;
    doc["prefsIntDataKey"] = prefsIntDataKey;
    doc["prefsIntDataValue"] = prefsIntDataValue;
    doc["prefsFloatDataKey"] = prefsFloatDataKey;
    doc["prefsFloatDataValue"] = prefsFloatDataValue;
    doc["prefsStringDataKey"] = prefsStringDataKey;
    doc["prefsStringDataValue"] = prefsStringDataValue;
    doc["visitorCanPlayNextTime"] = visitorCanPlayNextTime;
    doc["nextDayProvinceId"] = nextDayProvinceId;
    doc["MusicIsOn"] = MusicIsOn;
    doc["SoundIsOn"] = SoundIsOn;
    doc["VibrationIsOn"] = VibrationIsOn;
    doc["apprise"] = apprise;
    doc["playTimeString"] = playTimeString;
    doc["isOpenApprise"] = isOpenApprise;
    doc["skinSaveData"] = Json{{"allSkinData", skins}};
    doc["Version"] = Version;
    try {
        return doc.dump();
    } catch (const Json::exception& e) {  // a text that is not UTF-8
        engine::Log::Error(std::string("存档编码失败: ") + e.what());
        // The empty text tells SaveRepository::Save to keep the record stored earlier.
        return {};
    }
}

bool SaveDataGame::FromJson(const std::string& text, SaveDataGame& into) {
    // Through the JSON helper: its depth and number limits hold for a hostile record too.
    auto parsed = engine::JsonText::ParseOrdered(text);
    if (!parsed || !parsed->is_object()) return false;
    const Json& doc = *parsed;
    ReadMember(doc, "prefsIntDataKey", into.prefsIntDataKey);
    ReadMember(doc, "prefsIntDataValue", into.prefsIntDataValue);
    ReadMember(doc, "prefsFloatDataKey", into.prefsFloatDataKey);
    ReadMember(doc, "prefsFloatDataValue", into.prefsFloatDataValue);
    ReadMember(doc, "prefsStringDataKey", into.prefsStringDataKey);
    ReadMember(doc, "prefsStringDataValue", into.prefsStringDataValue);
    ReadMember(doc, "visitorCanPlayNextTime", into.visitorCanPlayNextTime);
    ReadMember(doc, "nextDayProvinceId", into.nextDayProvinceId);
    ReadMember(doc, "MusicIsOn", into.MusicIsOn);
    ReadMember(doc, "SoundIsOn", into.SoundIsOn);
    ReadMember(doc, "VibrationIsOn", into.VibrationIsOn);
    ReadMember(doc, "apprise", into.apprise);
    ReadMember(doc, "playTimeString", into.playTimeString);
    ReadMember(doc, "isOpenApprise", into.isOpenApprise);
    ReadMember(doc, "Version", into.Version);
    auto skins = doc.find("skinSaveData");
    // If the skin object or its list is missing or of another type, `into` keeps the skins it had.
    if (skins != doc.end() && skins->is_object()) {
        auto list = skins->find("allSkinData");
        if (list != skins->end() && list->is_array()) {
            // Built apart and swapped in whole, so the stored list replaces the old one rather
            // than adding to it; a stored empty list leaves no skins.
            auto data = std::make_shared<SkinSaveData>();
            for (const auto& s : *list) {
                if (!s.is_object()) continue;
                // Starts from the defaults for each entry, so a missing member becomes 0 or false,
                // not the value the skin had before.
                SkinData skin;
                ReadMember(s, "skinId", skin.skinId);
                ReadMember(s, "unlock", skin.unlock);
                ReadMember(s, "advNum", skin.advNum);
                data->allSkinData.push_back(skin);
            }
            into.skinSaveData = std::move(data);
        }
    }
    // After a true result skinSaveData is never null.
    if (!into.skinSaveData) into.skinSaveData = std::make_shared<SkinSaveData>();
    return true;
}

// ---- the repository ------------------------------------------------------------------

SaveRepository::SaveRepository(std::string repName, std::shared_ptr<SaveDataGame> record)
    : saveFileName(repName + saveFileExtension), saveDataHelper(std::move(record)) {
    fileFolderPath = engine::Paths::PersistentDataDir().string() + "/" + saveFolder;
    // The same string serves as the path of the save file and as the preference key of the record.
    filePath = fileFolderPath + "/" + saveFileName;
}

bool SaveRepository::HaveGameRecord() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(filePath, ec);
}

// When nothing usable is stored, the systems are initialised and isInitThisTime records it.
// isEnterGame is set in both cases and is what allows SaveGameWithCD and DoOnApplicationQuit to
// save.
void SaveRepository::Load() {
    if (!LoadData(filePath)) {
        InitData();
        isInitThisTime = true;
    }
    isEnterGame = true;
}

bool SaveRepository::LoadData(const std::string& _path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(_path, ec)) {
        if (auto text = RecordDataTools::ReadFromSaveFile(_path)) {
            // Stored before the file is removed, so the record exists in at least one place
            // throughout. The file's text replaces whatever the key held.
            engine::Prefs::SetString(_path, *text);
            std::filesystem::remove(_path, ec);
        } else {
            engine::Log::Error("旧存档文件读取失败，保留原文件: " + _path);
        }
    }
    std::string stored = engine::Prefs::GetString(_path, "");
    // An absent key and an empty value count alike as no record.
    if (stored.empty()) return false;
    std::string json;
    // The record starts from the systems' present state, so members missing from the stored
    // text keep their values.
    auto record = std::make_shared<SaveDataGame>();
    for (auto* s : SaveDataGame::SaveDataSystems()) s->SaveData(*record);
    if (!RecordDataTools::DecompressData(stored, json) || !SaveDataGame::FromJson(json, *record)) {
        engine::Log::Error("存档无法解析，另存后重新开始: " + _path);
        // The unreadable text is copied to a second key before the first is deleted. Returning
        // false then makes Load start a new record, and the next load does not meet the damaged
        // text again.
        engine::Prefs::SetString(_path + damagedSuffix, stored);
        engine::Prefs::DeleteKey(_path);
        return false;
    }
    // The new record takes over only once it has parsed; until then saveDataHelper is untouched.
    // Its LoadData then hands the values to the systems.
    saveDataHelper = record;
    saveDataHelper->LoadData();
    return true;
}

namespace {
std::function<void()> DefaultMarkRecordDirty() {
    return links::Missing<void()>("SaveRepository.markRecordDirty", [] {
        engine::Prefs::SetString(SaveRepository::dirtyRecord, SaveRepository::dirtyRecordDefaultValue);
    });
}
std::function<void()> DefaultSaveOpenIdPrefs() { return links::Missing<void()>("SaveRepository.saveOpenIdPrefs"); }
}  // namespace

std::function<void()> SaveRepository::markRecordDirty = DefaultMarkRecordDirty();
std::function<void()> SaveRepository::saveOpenIdPrefs = DefaultSaveOpenIdPrefs();
namespace {
// The comma expression registers the hook while this constant is initialised and then yields true;
// the value itself has no use. On a reset both functions return to their defaults, so one
// installed earlier does not stay in place.
[[maybe_unused]] const bool restoreSeamsOnReset = (engine::Runtime::AddResetHook([] {
                                                       SaveRepository::markRecordDirty = DefaultMarkRecordDirty();
                                                       SaveRepository::saveOpenIdPrefs = DefaultSaveOpenIdPrefs();
                                                   }),
                                                   true);
}  // namespace

void SaveRepository::UnconnectedLinks(std::vector<std::string>& out) {
    links::CollectUnconnected(out, markRecordDirty, saveOpenIdPrefs);
}

void SaveRepository::InitData() {
    // Goes first because initialising a SaveDataGame deletes preference keys, and a mark written
    // before it could be lost.
    saveDataHelper->InitData();
    // Calling an empty std::function throws, so with none installed the mark is written directly.
    if (markRecordDirty) markRecordDirty();
    else engine::Prefs::SetString(dirtyRecord, dirtyRecordDefaultValue);
    if (saveOpenIdPrefs) saveOpenIdPrefs();
}

void SaveRepository::Save(const std::string& _path, bool _ForceSave, const std::string& _saveData) {
    int64_t now = SaveGameController::NowTicks();
    // `wrote_` lets the first save through whatever the clock says. A save exactly kThrottleTicks
    // after the last one is still dropped, unless it is forced.
    if (wrote_ && now - lastSaveTime <= kThrottleTicks && !_ForceSave) return;
    // Noted before encoding, so an attempt that fails below also starts the waiting time.
    lastSaveTime = now;
    wrote_ = true;
    // A text passed in is stored as given and the systems are not asked; an empty one means
    // collect from them.
    std::string text = _saveData.empty() ? saveDataHelper->SaveData() : _saveData;
    std::string packed = text.empty() ? std::string() : RecordDataTools::CompressData(text);
    // An empty value must not be stored, as LoadData would take it for no record and start over.
    if (packed.empty()) {
        engine::Log::Error("存档编码失败，保留上一次的存档");
        return;
    }
    engine::Prefs::SetString(_path, packed);
}

void SaveRepository::ReSetFile() {
    engine::Prefs::DeleteKey(engine::Paths::PersistentDataDir().string() + "/" + GetFilePath());
}

// ---- the facade ----------------------------------------------------------------------

int64_t SaveGameController::NowTicks() {
    // An installed clock takes precedence over the system's steady one.
    if (monotonicTicks) return monotonicTicks();
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns true only for the call that did the setup, which init uses to load once. The systems are
// registered before the repository exists, since its load already asks them for their state.
bool SaveGameController::initWithoutLoad() {
    if (isInit) return false;
    isInit = true;
    auto record = std::make_shared<SaveDataGame>();
    record->RegisterSystems();
    GameRepository = std::make_unique<SaveRepository>(RepSaveGame, record);
    return true;
}

// Loads on every call, unlike init, which loads only when it also did the setup.
void SaveGameController::LoadGame() {
    initWithoutLoad();
    GameRepository->Load();
}

void SaveGameController::init() {
    if (initWithoutLoad()) GameRepository->Load();
}

void SaveGameController::SaveGame(bool _ForceSave) {
    if (GameRepository) GameRepository->SaveCurrentFile(_ForceSave);
    SaveSimpleRecord();
    SaveLocalRecordUpdateTime();
}

void SaveGameController::SaveGameWithData(const std::string& _saveData) {
    // A record from the server is kept even when the local one was never loaded.
    initWithoutLoad();
    // Forced, so the throttle cannot drop the record; Save packs the text but does not check that
    // it is JSON.
    GameRepository->Save(GameRepository->filePath, true, _saveData);
    SaveLocalRecordUpdateTime();
}

void SaveGameController::SaveGameWithCD(bool _isPause) {
    int64_t now = NowTicks();
    // Pause and resume calls both pass through this cool-down and both restart it, though only a
    // pause saves.
    if (coolDownStarted_ && now - lastSaveTime <= kCoolDownTicks) {
        engine::Log::Info("DoOnApplicationPause 2秒内重复调用了");
        return;
    }
    coolDownStarted_ = true;
    lastSaveTime = now;
    // Until Load has run, the systems do not hold the stored state yet, and saving them would
    // overwrite the record.
    if (_isPause && GameRepository && GameRepository->isEnterGame) SaveGame(false);
}

void SaveGameController::DoOnApplicationQuit() {
    // Forced because a save shortly before would otherwise make the throttle skip this last one.
    if (GameRepository && GameRepository->isEnterGame) SaveGame(true);
}

void SaveGameController::ReSetAll() {
    if (GameRepository) GameRepository->ReSetFile();
    ClearPrefsKeys();
}

// Unlike ReSetAll, leaves the keys listed in ClearPrefsKeys in place.
void SaveGameController::ReSetGame() {
    if (GameRepository) GameRepository->ReSetFile();
}

// The new repository starts with fresh throttle and entry flags. The systems are not registered
// again, since their list is static and outlives the repository.
void SaveGameController::HotRead() {
    GameRepository = std::make_unique<SaveRepository>(RepSaveGame, std::make_shared<SaveDataGame>());
    GameRepository->Load();
}

bool SaveGameController::HaveGameRecord() const { return GameRepository && GameRepository->HaveGameRecord(); }

std::string SaveGameController::GetGameFilePath() const {
    return std::string(SaveRepository::saveFolder) + "/" + RepSaveGame + SaveRepository::saveFileExtension;
}

// Deletes by name, so a new preference that should go with a reset has to be added to one of these
// lists.
void SaveGameController::ClearPrefsKeys() {
    engine::Log::Info("-----------ClearPrefsKeys-----------");
    for (const char* key : {"openId", "uid", "recordUpdateTime", "lastUploadRecordTime", "simpleRecord", "dirtyRecord"})
        engine::Prefs::DeleteKey(key);
    for (const char* key : SaveDataBattle::kKeys) engine::Prefs::DeleteKey(key);
    for (const char* key : {"QualityLevel", "DefaultQualityLevel", "TextureQuality", "FrameRateQuality", "ResolutionQuality"})
        engine::Prefs::DeleteKey(key);
}

// Flushes the preferences to storage; the JSON it returns carries the version alone.
std::string SaveDataBattle::SaveData() {
    engine::Prefs::Save();
    return ToJson();
}

std::string SaveDataBattle::ToJson() const { return nlohmann::json{{"Version", Version}}.dump(); }

// The value is fixed, so it tells a reader nothing beyond the key being there.
void SaveGameController::SaveSimpleRecord() { engine::Prefs::SetString(SaveRepository::simpleRecord, "Value"); }

void SaveGameController::SaveLocalRecordUpdateTime() {
    // Formatted without decimals, so the stored time is a whole number as text.
    std::string time = engine::Format("{0:f0}", PlayeData::CurTimeWithRecordFormat());
    engine::Prefs::SetString(SaveRepository::localRecordUpdateTime, time);
    // The id goes into the log through Mask, not as it is.
    engine::Log::Info(engine::Format("playerData的openId={0}, 保存记录时间戳 {1}", PlayerSystem::Mask(PlayeData::Instance().OpenId()), time));
}

// These wrappers go to LocalPrefsData, while the save code above writes to engine::Prefs directly.
void SaveGameController::PrefsSetInt(const std::string& key, int value) { LocalPrefsData::Instance().SetprefsInt(key, value); }
int SaveGameController::PrefsGetInt(const std::string& key) { return LocalPrefsData::Instance().GetprefsInt(key); }
int SaveGameController::PrefsGetInt(const std::string& key, int defaultValue) {
    return LocalPrefsData::Instance().GetprefsInt(key, defaultValue);
}
void SaveGameController::PrefsSetFloat(const std::string& key, float value) {
    LocalPrefsData::Instance().SetprefsFloat(key, value);
}
float SaveGameController::PrefsGetFloat(const std::string& key) { return LocalPrefsData::Instance().GetprefsFloat(key); }
void SaveGameController::PrefsSetString(const std::string& key, const std::string& value) {
    LocalPrefsData::Instance().SetprefsString(key, value);
}
std::string SaveGameController::PrefsGetString(const std::string& key) {
    return LocalPrefsData::Instance().GetprefsString(key);
}
