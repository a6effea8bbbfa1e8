/*
 * Links the farm's enumerations, its in-memory plant and seed records, and its point conversions.
 * Names tie the enumerations together: a crop is stored on a cell as text and turned into a
 * collection type when it is read back. Both records are maps keyed by instance id, and a lookup
 * that finds nothing falls back to a default instead of failing. The conversions fetch the world
 * camera from the game manager on each call, so they keep no camera of their own.
 */
#include "farm/FarmData.h"

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "farm/GameManager.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT_AS(Const::SeedController, "Const.SeedController");

namespace Const {

namespace {
// Indexed by the enumerator's value, so the order must match the enum; a new kind also needs the
// bounds 6 and 3 below raised.
constexpr const char* kCollectionNames[] = {"EGG", "HONEY", "CABBAGE", "TOMATO", "ONION", "CORN", "NONE"};
constexpr const char* kSeedNames[] = {"CABBAGE", "TOMATO", "ONION", "NONE"};
}  // namespace

const char* Name(CollectionType type) {
    int i = static_cast<int>(type);
    // A value outside the table yields an empty text, not null, so callers can append the result
    // to a std::string.
    return i >= 0 && i <= 6 ? kCollectionNames[i] : "";
}

const char* Name(SeedType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i <= 3 ? kSeedNames[i] : "";
}

std::optional<CollectionType> CollectionTypeOf(const std::string& name) {
    for (int i = 0; i <= 6; ++i)
        if (name == kCollectionNames[i]) return static_cast<CollectionType>(i);
    return std::nullopt;
}

const std::vector<CollectionType>& AllCollectionTypes() {
    static const std::vector<CollectionType> all{CollectionType::EGG,    CollectionType::HONEY, CollectionType::CABBAGE,
                                                 CollectionType::TOMATO, CollectionType::ONION, CollectionType::CORN,
                                                 CollectionType::NONE};
    return all;
}

// The keys for onion and corn carry no _COST suffix, unlike the other four, so a lookup by name
// has to use them exactly as they stand.
const std::vector<std::pair<std::string, int>>& CollectionCost::Constants() {
    static const std::vector<std::pair<std::string, int>> all{{"EGG_COST", EGG_COST},       {"HONEY_COST", HONEY_COST},
                                                              {"CABBAGE_COST", CABBAGE_COST}, {"TOMATO_COST", TOMATO_COST},
                                                              {"ONION", ONION},               {"CORN", CORN}};
    return all;
}

std::string ConfigPath::JSON_PATH() { return engine::Paths::PackageDir().string() + "/Res/Json/"; }
std::string ConfigPath::MAP_JSON_PATH() {
    return engine::Paths::PersistentDataDir().string() + "/Res/Json/" + ConstValue::MAP_CONFIG_JSON;
}

void SeedController::VisitFields(engine::FieldVisitor& v) { v.Field("SeedType", SeedType); }

}  // namespace Const

namespace Model {

namespace {
std::string Text(const engine::SceneObject* o) { return o ? o->name() + " (" + std::to_string(o->GetInstanceID()) + ")" : "null"; }
}  // namespace

// emplace keeps an existing entry: with TOMATO on a cell, adding ONION leaves TOMATO until
// RemovePlant or ClearPlant frees the key.
void LandPlantModel::AddPlant(const engine::SceneObject* cell, const std::string& cropName) {
    if (!cell) return;
    landPlantDic.emplace(cell->GetInstanceID(), cropName);
}

void LandPlantModel::RemovePlant(const engine::SceneObject* cell) {
    // The null test comes first, so a null cell is logged as "null" without being dereferenced;
    // erase returns 0 for an unknown id, which is logged too.
    if (!cell || !landPlantDic.erase(cell->GetInstanceID()))
        engine::Log::Info("landPlantDic is not contains this key. key :" + Text(cell));
}

void LandPlantModel::ClearPlant() { landPlantDic.clear(); }

Const::CollectionType LandPlantModel::GetCollectionType(const engine::SceneObject* cell) const {
    // The bool only selects the overload that returns the stored text. EGG is the answer for a
    // null cell, a cell without a plant and a name outside the table, while a stored "NONE" does
    // come back as NONE.
    auto name = GetCollectionType(cell, true);
    if (!name) return Const::CollectionType::EGG;
    return Const::CollectionTypeOf(*name).value_or(Const::CollectionType::EGG);
}

std::optional<std::string> LandPlantModel::GetCollectionType(const engine::SceneObject* cell, bool) const {
    if (!cell) return std::nullopt;
    auto it = landPlantDic.find(cell->GetInstanceID());
    if (it == landPlantDic.end()) return std::nullopt;
    return it->second;
}

void SeedModel::AddSeed(const engine::SceneObject* button, Const::SeedType seedType) {
    if (!button) return;
    // A second registration of the same button keeps the first seed and is only logged.
    if (!backPackSeedDic.emplace(button->GetInstanceID(), seedType).second)
        engine::Log::Info("seedDic has contains this key. key :" + Text(button));
}

void SeedModel::RemoveSeed(const engine::SceneObject* button) {
    if (!button || !backPackSeedDic.erase(button->GetInstanceID()))
        engine::Log::Info("seedDic is not contains this key. key :" + Text(button));
}

void SeedModel::ClearSeed() { backPackSeedDic.clear(); }

// NONE can mean an unregistered button or one registered with NONE; the caller can't tell them
// apart.
Const::SeedType SeedModel::GetSeedType(const engine::SceneObject* button) const {
    if (!button) return Const::SeedType::NONE;
    auto it = backPackSeedDic.find(button->GetInstanceID());
    return it == backPackSeedDic.end() ? Const::SeedType::NONE : it->second;
}

}  // namespace Model

namespace Conmmon {

namespace {
engine::Camera* FarmCamera() {
    Manager::GameManager* gm = Manager::GameManager::Instance();
    engine::Camera* cam = gm ? gm->mainCamera.get() : nullptr;
    if (!cam) engine::Log::Warning("CoordinateCommon: the farm has no world camera");
    return cam;
}
}  // namespace

engine::Vector3 CoordinateCommon::WorldToScreenPos(engine::Vector3 world) const {
    engine::Camera* cam = FarmCamera();
    // Without a camera the zero vector is returned, which looks the same as a real result at the
    // origin.
    return cam ? cam->WorldToScreenPoint(world) : engine::Vector3{};
}

engine::Vector3 CoordinateCommon::ScreenToWorld(engine::Vector3 screen) const {
    engine::Camera* cam = FarmCamera();
    return cam ? cam->ScreenToWorldPoint(screen) : engine::Vector3{};
}

std::vector<engine::Collider2D*> CoordinateCommon::CheckSprites(engine::Vector2 screenPoint) const {
    std::vector<engine::Collider2D*> out;
    engine::Camera* cam = FarmCamera();
    if (!cam) return out;
    engine::Ray ray = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    // A zero direction turns the cast into a test of the single point at the ray's origin. The
    // ray's own direction is dropped, so this fits a camera that looks straight along z.
    for (const auto& hit : engine::Physics2D::RaycastAll({ray.origin.x, ray.origin.y}, {0, 0}))
        if (engine::Collider2D* c = hit.collider.get()) out.push_back(c);
    return out;
}

engine::Collider2D* CoordinateCommon::CheckSprite(engine::Vector2 screenPoint) const {
    engine::Camera* cam = FarmCamera();
    if (!cam) return nullptr;
    engine::Ray ray = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    return engine::Physics2D::Raycast({ray.origin.x, ray.origin.y}, {0, 0}).collider.get();
}

// Goes from screen to the canvas's world space and then to its local space. For a canvas without a
// camera, unscaled and centred at (960, 540), screen (1000, 600) becomes (40, 60). Without a
// canvas the screen point is returned unchanged. The UI manager itself must exist, as its instance
// is used unchecked.
engine::Vector2 CoordinateCommon::UIPos(engine::Vector3 screen) const {
    UIRoot* root = UIManager::Instance()->Root();
    engine::Canvas* canvas = root ? root->canvas_main_front.get() : nullptr;
    if (!canvas) return {screen.x, screen.y};
    engine::Camera* uiCam = UIManager::Instance()->UICamera_MainFront();
    // Without a camera the canvas lies over the screen: its world space is the screen's.
    engine::Vector3 world = uiCam ? uiCam->ScreenToWorldPoint(screen) : screen;
    engine::Vector3 local = canvas->transform()->InverseTransformPoint(world);
    return {local.x, local.y};
}

}  // namespace Conmmon
