#pragma once
// The local save record: one JSON object of 16 members in a fixed order, kept as Base64 of
// gzip under one preference key. Its systems (the player record, then the skins) copy their
// state into it and out of it through the passes below.
#include <algorithm>
#include <map>
#include <memory>
#include <queue>
#include <set>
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

    // Containers kept in the record as plain lists.
    template <typename K, typename V, typename Map>
    static void SaveDictionary(const Map& dic, std::vector<K>& keyList, std::vector<V>& valueList) {
        keyList.clear();
        valueList.clear();
        for (const auto& [k, v] : dic) {
            keyList.push_back(k);
            valueList.push_back(v);
        }
    }
    // The i-th value under the i-th key, for i below the shorter list's length; a repeated
    // key keeps the last value.
    template <typename K, typename V, typename Map>
    static void LoadDictionary(Map& dic, const std::vector<K>& keyList, const std::vector<V>& valueList) {
        dic.clear();
        size_t n = std::min(keyList.size(), valueList.size());
        for (size_t i = 0; i < n; ++i) dic[keyList[i]] = valueList[i];
    }
    template <typename T, typename Container>
    static void SaveHashSet(const Container& set, std::vector<T>& list) {
        list.assign(set.begin(), set.end());
    }
    template <typename T>
    static void LoadHashSet(std::set<T>& set, const std::vector<T>& list) {
        set.clear();
        set.insert(list.begin(), list.end());
    }
    template <typename T>
    static void SaveQueue(std::queue<T> queue, std::vector<T>& list) {
        list.clear();
        for (; !queue.empty(); queue.pop()) list.push_back(queue.front());
    }
    template <typename T>
    static void LoadQueue(std::queue<T>& queue, const std::vector<T>& list) {
        queue = std::queue<T>();
        for (const auto& v : list) queue.push(v);
    }

    std::string ToJson() const;
    // Reads the members of JSON text into `into`: matched by name, unknown ones ignored, a
    // missing or mistyped member keeps the value `into` had; false for text that is not a
    // JSON object.
    static bool FromJson(const std::string& text, SaveDataGame& into);
};
