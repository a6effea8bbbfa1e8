#pragma once
// The one entry point to the local save: makes the save objects once per process, loads the
// record at start-up, writes it (forced, throttled, or on pause with a cool-down), deletes it
// on an account change, and forwards the in-memory preference table.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "player/SaveDataGame.h"

// Owns the current record object, loads it, makes a fresh one when none is stored, and
// writes it with a 1 s throttle under the preference key that is the record file's path.
class SaveRepository {
public:
    static constexpr const char* saveFolder = "File";
    static constexpr const char* saveFileExtension = ".json";
    static constexpr const char* openId = "openId";
    static constexpr const char* openIdDefaultValue = "-1";
    static constexpr const char* localRecordUpdateTime = "recordUpdateTime";
    static constexpr const char* lastUploadRecordTime = "lastUploadRecordTime";
    static constexpr const char* uid = "uid";
    static constexpr const char* simpleRecord = "simpleRecord";
    static constexpr const char* dirtyRecord = "dirtyRecord";
    static constexpr const char* normalRecordValue = "1";
    static constexpr const char* dirtyRecordDefaultValue = "-1";
    static constexpr const char* unknowRecordValue = "-2";
    static constexpr const char* switchAccount = "switchOpenId";
    // The side key under which a stored record that does not decode is kept.
    static constexpr const char* damagedSuffix = ".damaged";
    static constexpr int64_t kThrottleTicks = 9'999'999;

    // Seams to the account controller (ServerCtrl.SetLocalRecordState(dirty),
    // LoginCtrl.SaveOpenIdPrefs), connected by the start-up's subsystem links. Unconnected,
    // each logs once; the record standing is then written as "-1" directly.
    static std::function<void()> markRecordDirty;
    static std::function<void()> saveOpenIdPrefs;
    // The names of those still at their unconnected default.
    static void UnconnectedLinks(std::vector<std::string>& out);

    SaveRepository(std::string repName, std::shared_ptr<SaveDataGame> record);

    void Load();
    bool LoadData(const std::string& _path);
    bool ReadingFile(const std::string& path) { return LoadData(path); }
    void InitData();
    void Save(const std::string& _path, bool _ForceSave, const std::string& _saveData);
    void SaveCurrentFile(bool _ForceSave) { Save(filePath, _ForceSave, ""); }
    void SavaCurrentFile(const std::string& _saveData) { Save(filePath, true, _saveData); }
    void ReSetFile();
    std::string GetFilePath() const { return std::string(saveFolder) + "/" + saveFileName; }
    bool HaveGameRecord() const;
    bool CheckHasFile() const { return HaveGameRecord(); }
    void FirstEnterGame() { isEnterGame = true; }

    std::shared_ptr<SaveDataGame> Record() const { return saveDataHelper; }

    std::string saveFileName;
    std::string fileFolderPath;
    std::string filePath;
    bool isEnterGame = false;
    bool isInitThisTime = false;
    int64_t lastSaveTime = 0;

private:
    bool wrote_ = false;  // lastSaveTime holds a real write
    std::shared_ptr<SaveDataGame> saveDataHelper;
};

// The battle record: a second record kind whose six preference keys the facade deletes with
// an account's local data. No repository is made over it and nothing else reads or writes
// its keys.
class SaveDataBattle : public ISaveDataHelper {
public:
    static constexpr const char* realtime_HP_key = "realtime_HP_key";
    static constexpr const char* last_battle_type = "last_battle_type";
    static constexpr const char* last_plotline_id = "last_plotline_id";
    static constexpr const char* last_sublevel_count = "last_sublevel_count";
    static constexpr const char* total_sublevel_count = "total_sublevel_count";
    static constexpr const char* player_resurrection_count = "player_resurrection_count";
    static constexpr const char* kKeys[] = {realtime_HP_key,     last_battle_type,     last_plotline_id,
                                            last_sublevel_count, total_sublevel_count, player_resurrection_count};
    int Version = 0;

    void InitData() override {}
    void LoadData() override {}
    // Flushes the preference store; the record's own JSON text.
    std::string SaveData() override;
    // Keeps the larger version of the two.
    void LoadToJson(const SaveDataBattle& other) { Version = std::max(Version, other.Version); }
    std::string ToJson() const;
};

class SaveGameController : public KStore::Singleton<SaveGameController> {
public:
    static constexpr const char* RepSaveGame = "Ivz9l2T37a2Yxd66";
    static constexpr int64_t kCoolDownTicks = 19'999'999;

    // The clock of the throttle and the cool-down: a monotonic count of 100 ns ticks (a
    // wall clock set back never drops a save). Tests set their own.
    static inline std::function<int64_t()> monotonicTicks;
    static int64_t NowTicks();

    std::unique_ptr<SaveRepository> GameRepository;
    bool isInit = false;
    int64_t lastSaveTime = 0;

    void LoadGame();
    void ServerInit() { initWithoutLoad(); }
    void init();
    void SaveGame(bool _ForceSave);
    void SaveGameWithData(const std::string& _saveData);
    void SaveGameWithCD(bool _isPause);
    void DoOnApplicationQuit();
    void ChangeOpenIdClearData() { ReSetAll(); }
    void ReSetAll();
    void ReSetGame();
    void HotRead();
    bool HaveGameRecord() const;
    std::string GetGameFilePath() const;
    bool IsInitThisTime() const { return GameRepository && GameRepository->isInitThisTime; }
    static void ClearPrefsKeys();
    static void SaveSimpleRecord();
    static void SaveLocalRecordUpdateTime();
    static void SaveSimpleRecordAndUpdateTime() {
        SaveSimpleRecord();
        SaveLocalRecordUpdateTime();
    }

    static void PrefsSetInt(const std::string& key, int value);
    static int PrefsGetInt(const std::string& key);
    static int PrefsGetInt(const std::string& key, int defaultValue);
    static void PrefsSetFloat(const std::string& key, float value);
    static float PrefsGetFloat(const std::string& key);
    static void PrefsSetString(const std::string& key, const std::string& value);
    static std::string PrefsGetString(const std::string& key);

private:
    friend class KStore::Singleton<SaveGameController>;
    SaveGameController() = default;
    bool initWithoutLoad();
    bool coolDownStarted_ = false;
};
