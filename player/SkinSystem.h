#pragma once
// Skin ownership: the list built from the Skin table and kept in the save record, confirmed
// from the server's list of owned skins, reported when a skin is obtained, and the draws of
// locked challenge skins.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "player/SaveDataGame.h"

class SkinSystem : public KStore::Singleton<SkinSystem>, public ISaveDataSystem {
public:
    std::shared_ptr<SkinSaveData> data = std::make_shared<SkinSaveData>();
    static inline bool hasSkin20001 = false;
    std::vector<SkinData*> notOwnedSkinDatas;
    std::vector<SkinData*> notOwnedSkinDatas_weight;
    std::vector<int> advSkinIds;

    static std::string httpServerUrl();

    void InitData() override;
    void SaveData(SaveDataGame& save) override { save.skinSaveData = data; }
    void LoadData(SaveDataGame& save) override;
    void AfterLoad() override;
    void ClearData() override { data = std::make_shared<SkinSaveData>(); }

    void GetSkin(int _skinId);
    bool HaveAllSkin() const;
    // Locked challenge skins; entries whose table row is gone are skipped.
    std::vector<SkinData*>& HaveAllTiaozhanSkin();
    // None when there is nothing to draw.
    std::optional<int> RandomSkinId() const;
    std::optional<int> RandomSkinIdWeight();
    void ShuaXinAdvSkin();

    void SendMessage_SkinList(std::function<void(bool)> action);
    void SendMessage_SkinNew(int skinId, int getWay, std::function<void()> action);
    void SendMessage_SkinHas20001(std::function<void()> action);

private:
    friend class KStore::Singleton<SkinSystem>;
    SkinSystem() = default;
};
