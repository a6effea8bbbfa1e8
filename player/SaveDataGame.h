#pragma once
// The local save record: one JSON object of 16 members in a fixed order, kept as Base64 of
// gzip under one preference key. Its systems (the player record, then the skins) copy their
// state into it and out of it through the passes below.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/SaveDataSystem.h"

struct SkinData {
    int skinId = 0;
    bool unlock = false;
    int advNum = 0;
};

struct SkinSaveData {
    std::vector<SkinData> allSkinData;
};

class SaveDataGame : public ISaveDataHelper {
public:
    static constexpr int finalVersion = 4000;

    std::vector<std::string> prefsIntDataKey;
    std::vector<int> prefsIntDataValue;
    std::vector<std::string> prefsFloatDataKey;
    std::vector<float> prefsFloatDataValue;
    std::vector<std::string> prefsStringDataKey;
    std::vector<std::string> prefsStringDataValue;
    double visitorCanPlayNextTime = 0;
    int nextDayProvinceId = 0;
    bool MusicIsOn = false;
    bool SoundIsOn = false;
    bool VibrationIsOn = false;
    int apprise = 0;
    std::string playTimeString;
    int isOpenApprise = 0;
    std::shared_ptr<SkinSaveData> skinSaveData = std::make_shared<SkinSaveData>();
    int Version = finalVersion;

    // The systems of every record, in registration order (the player record, the skins).
    static std::vector<ISaveDataSystem*>& SaveDataSystems();
    static inline bool clearListenerAdded = false;

    void RegisterSystems();
    void InitData() override;
    void LoadData() override;
    std::string SaveData() override;
    void ClearModelData();

    std::string ToJson() const;
    // Reads the members of JSON text into `into`: matched by name, unknown ones ignored, a
    // missing or mistyped member keeps the value `into` had; false for text that is not a
    // JSON object.
    static bool FromJson(const std::string& text, SaveDataGame& into);
};
