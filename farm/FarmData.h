#pragma once
// The farm's small in-memory state (money, the crop on each cell, the seed on each
// backpack button), its enumerations, constant tables and resource paths, and the
// conversions between screen, world and UI points with the 2D pick under a point.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Collider2D;
}

namespace Const {

enum class CollectionType { EGG = 0, HONEY = 1, CABBAGE = 2, TOMATO = 3, ONION = 4, CORN = 5, NONE = 6 };
enum class SeedType { CABBAGE = 0, TOMATO = 1, ONION = 2, NONE = 3 };
enum class CorpType { NONE = 0, CABBAGE = 1, TOMATO = 2, ONION = 3, CORN = 4 };
enum class ItemType { Comsumable = 0, Equipment = 1, Material = 2 };
enum class MaterialType {};

const char* Name(CollectionType type);
const char* Name(SeedType type);
// The collection type of that name (NONE's name included); none for another text.
std::optional<CollectionType> CollectionTypeOf(const std::string& name);
// The kinds in enumeration order.
const std::vector<CollectionType>& AllCollectionTypes();

// What one collected unit of each kind earns.
struct CollectionCost {
    static constexpr int EGG_COST = 5;
    static constexpr int HONEY_COST = 50;
    static constexpr int CABBAGE_COST = 10;
    static constexpr int TOMATO_COST = 4;
    static constexpr int ONION = 3;
    static constexpr int CORN = 2;
    // The constants by name, in declaration order.
    static const std::vector<std::pair<std::string, int>>& Constants();
};

struct ResPath {
    static constexpr const char* PREFAB_PATH = "/Res/Game/";
    static constexpr const char* GAME_PREFAB = "/Res/Game/Prefab/";
    static constexpr const char* ANIM_SPRITER = "AnimSprite/";
    static constexpr const char* PLANT_PATH = "Plant/";
    static constexpr const char* BACKPACK_SPRITE_PATH = "BackPackSprite/";
    static constexpr const char* AUDIOCLIP_PATH = "AudioClip/";
};

struct ConstValue {
    static constexpr const char* MAP_CONFIG_JSON = "GameInfo.Json";
};

struct ConfigPath {
    // The application's data folder + "/Res/Json/" (where the map file is read).
    static std::string JSON_PATH();
    // The persistent data folder + "/Res/Json/GameInfo.Json" (where it is written).
    static std::string MAP_JSON_PATH();
};

// On each seed button of the backpack screen.
class SeedController : public engine::Behaviour {
public:
    Const::SeedType SeedType = Const::SeedType::NONE;
    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace Const

namespace Game::Data {
class PlayerData {
public:
    int Money() const { return money_; }
    void SetMoney(int m) { money_ = m; }
    void DoStart() { money_ = 467; }
    int GetMoney() const { return money_; }
    // Adds without bound (the argument may be negative); the new total.
    int AddMoney(int money) {
        money_ += money;
        return money_;
    }

private:
    int money_ = 0;
};
}  // namespace Game::Data

namespace Model {

// Entries are keyed by the object's instance id, which is never reused: an object made
// after another was destroyed never finds the old one's entry.
class LandPlantModel : public KStore::Singleton<LandPlantModel> {
public:
    void AddPlant(const engine::SceneObject* cell, const std::string& cropName);
    void RemovePlant(const engine::SceneObject* cell);
    void ClearPlant();
    Const::CollectionType GetCollectionType(const engine::SceneObject* cell) const;
    std::optional<std::string> GetCollectionType(const engine::SceneObject* cell, bool /*withName*/) const;
    size_t Count() const { return landPlantDic.size(); }

private:
    friend class KStore::Singleton<LandPlantModel>;
    LandPlantModel() = default;
    std::map<int, std::string> landPlantDic;
};

class SeedModel : public KStore::Singleton<SeedModel> {
public:
    void AddSeed(const engine::SceneObject* button, Const::SeedType seedType);
    void RemoveSeed(const engine::SceneObject* button);
    void ClearSeed();
    Const::SeedType GetSeedType(const engine::SceneObject* button) const;

private:
    friend class KStore::Singleton<SeedModel>;
    SeedModel() = default;
    std::map<int, Const::SeedType> backPackSeedDic;
};

}  // namespace Model

namespace Game::BackPack {
class Item {
public:
    virtual ~Item() = default;
    int ID() const { return id_; }
    const std::string& Name() const { return name_; }
    const std::string& Destription() const { return destription_; }
    Const::ItemType itemType() const { return itemType_; }
    float BuyPrice() const { return buyPrice_; }
    float SellPrice() const { return sellPrice_; }
    int Capacity() const { return capacity_; }

protected:
    int id_ = 0;
    std::string name_, destription_;
    Const::ItemType itemType_ = Const::ItemType::Comsumable;
    float buyPrice_ = 0, sellPrice_ = 0;
    int capacity_ = 0;
};
class Corp : public Item {
public:
    Const::CorpType corpType() const { return corpType_; }

private:
    Const::CorpType corpType_ = Const::CorpType::NONE;
};
class Material : public Item {
public:
    Const::MaterialType materialType() const { return materialType_; }

private:
    Const::MaterialType materialType_{};
};
}  // namespace Game::BackPack

namespace Game::Scene {
class IBaseScene {
public:
    virtual ~IBaseScene() = default;
    virtual void EnterScene() = 0;
    virtual void ExitScene() = 0;
};
// A scene state must override both operations.
class BaseSceneState : public IBaseScene {
public:
    void EnterScene() override { throw std::logic_error("not implemented"); }
    void ExitScene() override { throw std::logic_error("not implemented"); }
};
}  // namespace Game::Scene

struct IAddedFood {
    int skinId = 0;
    int count = 0;
    int rankNum = 0;
};

namespace Conmmon {
// Through the farm root's world camera, except UIPos (the front UI canvas).
class CoordinateCommon : public KStore::Singleton<CoordinateCommon> {
public:
    engine::Vector3 WorldToScreenPos(engine::Vector3 world) const;
    engine::Vector3 ScreenToWorld(engine::Vector3 screenPointWithDepth) const;
    engine::Collider2D* CheckSprite(engine::Vector2 screenPoint) const;
    std::vector<engine::Collider2D*> CheckSprites(engine::Vector2 screenPoint) const;
    engine::Vector2 UIPos(engine::Vector3 screenPointWithDepth) const;

private:
    friend class KStore::Singleton<CoordinateCommon>;
    CoordinateCommon() = default;
};
}  // namespace Conmmon
