/*
 * Builds the field as a grid of cells between reference points in the scene, and saves and
 * restores the cells' state as JSON. InitMapMask creates each cell and ties it to an interaction
 * object and, through its gridID, to a highlight. Planting marks a cell as planted, a timer later
 * makes it ready, and harvesting empties it again. Saving goes from CreateGameInfoObj through
 * ToJson to the file; loading goes from LoadGameInfoFile through FromJson to LoadGameInfo. Both
 * directions number the cells row by row.
 */
#include "farm/MapMaker.h"

#include <cmath>
#include <filesystem>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Json.h"
#include "engine/render/Renderer.h"
#include "farm/FarmData.h"
#include "farm/GameManager.h"
#include "farm/Interaction.h"
#include "farm/SeedTweenAnim.h"
#include "farm/TimmerManager.h"

ENGINE_REGISTER_COMPONENT_AS(Game::Map::MapMaker, "Game.Map.MapMaker");
ENGINE_REGISTER_COMPONENT_AS(Game::Map::GridPoint, "Game.Map.GridPoint");
ENGINE_REGISTER_COMPONENT_AS(Game::Map::GridHightLightManager, "Game.Map.GridHightLightManager");
ENGINE_REGISTER_COMPONENT_AS(Game::Map::PlantController, "Game.Map.PlantController");

namespace Game::Map {

using engine::Vector3;

namespace {
Vector3 Flat(Vector3 v) { return {v.x, v.y, 0}; }
Vector3 Unit(Vector3 v) { return v.normalized(); }
}  // namespace

// ---- cells -----------------------------------------------------------------------------

void GridPoint::DoStart() {
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    // The first child carries the plant's sprite. Without it the plant calls change the state but
    // show nothing.
    engine::Transform* child = transform()->GetChild(0);
    currentPlant = child ? child->sceneObject()->GetComponent<engine::SpriteRenderer>() : nullptr;
    InitGrid();
    UpdateGrid();
    // The counter is shared by all cells, so each start takes a new ID. The ID is the key for the
    // cell's highlight and its timer, so read it only after DoStart.
    gridID = ID++;
}

void GridPoint::InitGrid() {
    isRender = false;
    // Drops any earlier state, so values meant to last, such as canBuild in InitMapMask, have to
    // be set after this call.
    gridState = {};
    if (spriteRenderer) spriteRenderer->SetEnabled(false);
}

// Works in one direction only: it can hide the sprite and activate the object, but it neither
// shows the sprite nor deactivates the object.
void GridPoint::UpdateGrid() {
    if (!gridState.canBuild && spriteRenderer) spriteRenderer->SetEnabled(false);
    if (isRender) sceneObject()->SetActive(true);
}

void GridPoint::ChangePlantSprite(const std::string& spriteName) {
    if (!currentPlant) return;
    currentPlant->SetSprite(engine::Resources::Load<engine::Sprite>(spriteName));
}

void GridPoint::PlaySeedAnim() {
    // Only an empty, buildable cell can be planted, so a repeated call while a plant is there does
    // nothing.
    if (!gridState.canBuild || gridState.hasPlant) return;
    ChangePlantSprite(std::string(Const::ResPath::PLANT_PATH) + "4");
    if (currentPlant) Game::Animation::SeedTweenAnim::Instance().SeedAnim(currentPlant.get());
    // Set before the timer is requested, so the cell counts as planted even if there is no timer
    // manager.
    gridState.hasPlant = true;
    Manager::GameManager* gm = Manager::GameManager::Instance();
    if (!gm || !gm->timerManager) return;
    // Using the gridID as the timer's name gives each cell a timer of its own.
    timer = gm->timerManager->CreateOrRestartTimer(std::to_string(gridID), 5, false);
    if (!timer) return;
    // The listener holds a weak handle, because the cell may be destroyed before the timer
    // completes; it then returns without touching anything.
    engine::Ref<GridPoint> self(this);
    timer->AddCompleteListener([self] {
        GridPoint* cell = self.get();
        if (!cell) return;
        // From here on PlayCollectPlantAnim accepts the cell. The sprite changes to the one named
        // after the collection type found for this cell.
        cell->gridState.canCollection = true;
        Const::CollectionType kind = Model::LandPlantModel::Instance().GetCollectionType(cell->sceneObject());
        cell->ChangePlantSprite(std::string(Const::ResPath::PLANT_PATH) + Const::Name(kind));
    });
}

void GridPoint::PlayCollectPlantAnim(engine::Vector2 startPos, engine::Vector3 endPos) {
    if (!gridState.hasPlant || !gridState.canBuild || !gridState.canCollection) return;
    if (currentPlant) currentPlant->sceneObject()->SetActive(false);
    // Both flags are cleared before the animation starts, so further drag events over the cell
    // cannot harvest the same plant again.
    gridState.hasPlant = false;
    gridState.canCollection = false;
    Game::Animation::SeedTweenAnim::Instance().UICollectPlantAnim(startPos, endPos, sceneObject());
}

// ---- highlights ------------------------------------------------------------------------

void GridHightLightManager::DoStart() {
    // residue counts the child objects not yet handed out as highlights. It has to be set before
    // the first AddGridHightLight, and all children start hidden.
    residue = transform()->childCount();
    GridHightLightDic.clear();
    for (int i = 0; i < transform()->childCount(); ++i) transform()->GetChild(i)->sceneObject()->SetActive(false);
}

void GridHightLightManager::AddGridHightLight(int gridID) {
    // More cells than child objects is allowed: the extra cells simply get no highlight.
    if (residue == 0) {
        engine::Log::Info("residue is zero");
        return;
    }
    if (GridHightLightDic.count(gridID)) {
        engine::Log::Info("GridHightLightDic is Containkey. key is " + std::to_string(gridID));
        return;
    }
    // Children are handed out from the front: with 10 of them, the first ID takes child 0 (10 -
    // 10) and the second child 1 (10 - 9).
    engine::Transform* child = transform()->GetChild(transform()->childCount() - residue);
    GridHightLightDic[gridID] = child ? child->sceneObject() : nullptr;
    --residue;
}

void GridHightLightManager::RemoveGridHightLight(int gridID) {
    if (!GridHightLightDic.erase(gridID)) {
        engine::Log::Info("GridHightLightDic is not Containkey. key is " + std::to_string(gridID));
        return;
    }
    ++residue;
}

// An ID without a highlight is logged and otherwise ignored. Showing one that is already visible
// changes nothing, so a drag may call this on every event.
void GridHightLightManager::PlayHightLight(int gridID) {
    auto it = GridHightLightDic.find(gridID);
    if (it == GridHightLightDic.end()) {
        engine::Log::Info("GridHightLightDic is not Containkey. key is " + std::to_string(gridID));
        return;
    }
    if (it->second) it->second->SetActive(true);
}

void GridHightLightManager::StopHightLight(int gridID) {
    auto it = GridHightLightDic.find(gridID);
    if (it == GridHightLightDic.end()) {
        engine::Log::Info("GridHightLightDic is not Containkey. key is " + std::to_string(gridID));
        return;
    }
    if (it->second) it->second->SetActive(false);
}

void PlantController::SeedAnim() {
    sceneObject()->SetActive(true);
    Vector3 p = transform()->localPosition();
    // The position is local, so the plant sits 0.16 above its parent's origin wherever the parent
    // is; z is kept.
    transform()->SetLocalPosition({0, 0.16f, p.z});
}

// ---- the map ---------------------------------------------------------------------------

void MapMaker::VisitFields(engine::FieldVisitor& v) {
    v.Field("LeftDownPoint", LeftDownPoint);
    v.Field("RightUpperPoint", RightUpperPoint);
    v.Field("SlantPoint", SlantPoint);
    v.Field("DrawLine", DrawLine);
    v.Field("gridGo", gridGo);
    v.Field("MapRow", MapRow);
    v.Field("MapColumu", MapColumu);
}

void MapMaker::OnDestroy() {
    // Another MapMaker may have taken over the instance since; in that case it is left in place.
    if (ms_instance.get() == this) ms_instance.Reset();
}

void MapMaker::DoStart() {
    // The highlight manager has to be started before InitMapMask, which requests a highlight for
    // each new cell. Without the "HightLight" object the map is still built, only without
    // highlights.
    ms_instance = this;
    gameController = Manager::GameController::Instance();
    engine::SceneObject* hl = engine::SceneObject::Find("HightLight");
    if (hl) {
        gridHightLightManager = hl->GetOrAddComponent<GridHightLightManager>();
        gridHightLightManager->DoStart();
    } else {
        engine::Log::Error("MapMaker: the scene has no object \"HightLight\"");
    }
    InitMapMask();
}

// Tells which corner SlantPoint marks: true for the upper left. With L = (0, 0) and R = (10, 8), S
// = (2, 6) gives true, since 6 > 4 and 2 < 5, and S = (8, 2) gives false. All three points must be
// set.
bool MapMaker::UpperLeftCase() const {
    Vector3 L = LeftDownPoint->position(), R = RightUpperPoint->position(), S = SlantPoint->position();
    return S.y > L.y + (R.y - L.y) * 0.5f && S.x < L.x + (R.x - L.x) * 0.5f;
}

void MapMaker::CalulateSize() {
    if (!LeftDownPoint || !RightUpperPoint) {
        engine::Log::Error("MapMaker: the field's reference points are not set");
        // Zeroed so that no sizes from an earlier call remain in use.
        mapWidth = mapHigh = gridWidth = gridHigh = 0;
        return;
    }
    Vector3 L = LeftDownPoint->position(), R = RightUpperPoint->position();
    if (!SlantPoint) {
        // Without a slant point the field is an upright rectangle: L = (0, 0) and R = (10, 8) with
        // 5 columns and 4 rows give cells of 2 by 2.
        mapWidth = R.x - L.x;
        mapHigh = R.y - L.y;
    } else {
        Vector3 S = SlantPoint->position();
        // The slant point is the corner between L and R, so its distances to them are the two side
        // lengths. Which one is the width depends on whether it lies at the upper left or the
        // lower right.
        if (UpperLeftCase()) {
            mapWidth = Vector3::Distance(R, S);
            mapHigh = Vector3::Distance(S, L);
        } else {
            mapWidth = Vector3::Distance(S, L);
            mapHigh = Vector3::Distance(R, S);
        }
    }
    // Cell sizes stay positive even if the two corner points are placed the other way round.
    gridWidth = std::fabs(mapWidth / MapColumu);
    gridHigh = std::fabs(mapHigh / MapRow);
}

// Takes the offset of a cell from the lower left one and returns the cell's centre with z set to
// 0, or the origin if a corner point is missing. In an upright field with L = (0, 0) and cells of
// 2 by 2, column 3 and row 1 give the offset (6, 2) and the centre (7, 3).
Vector3 MapMaker::CorretPostion(float x, float y) const {
    if (!LeftDownPoint || !RightUpperPoint) return {};
    Vector3 L = LeftDownPoint->position(), R = RightUpperPoint->position();
    if (!SlantPoint) return {L.x + gridWidth * 0.5f + x, L.y + gridHigh * 0.5f + y, 0};
    Vector3 S = SlantPoint->position();
    Vector3 p;
    if (UpperLeftCase()) {
        Vector3 M{(L.x + R.x) * 0.5f, (L.y + R.y) * 0.5f, 0};
        // P is the fourth corner, found by mirroring S through the middle of L and R. For L = (0,
        // 0), R = (10, 8) and S = (2, 6), the middle is (5, 4) and P is (8, 2). Columns then run
        // along L to P and rows along L to S.
        Vector3 P = S + (M - S) * 2.0f;
        p = L + Unit(P - L) * x + Unit(S - L) * y + Vector3{gridWidth * 0.5f, (S.y - L.y) / MapRow * 0.5f, 0};
    } else {
        // Here S is the lower right corner, so columns run along L to S and rows along S to R.
        p = L + Unit(S - L) * x + Unit(R - S) * y + Vector3{gridWidth * 0.5f, (R.y - S.y) / MapRow * 0.5f, 0};
    }
    return Flat(p);
}

void MapMaker::InitMapMask() {
    CalulateSize();
    // The table is indexed column first and sized even if no cell can be made, so loops over it
    // find empty entries instead of running out of range. The max keeps a negative count from
    // becoming a huge size.
    gridPoints.assign(std::max(0, Columns()), std::vector<engine::Ref<GridPoint>>(std::max(0, Rows())));
    if (!gridGo) {
        engine::Log::Error("MapMaker: no cell template (gridGo)");
        return;
    }
    Manager::GameManager* gm = Manager::GameManager::Instance();
    // Cells become children of the interaction manager when there is one.
    engine::Transform* parent = gm && gm->objInteractionManager ? gm->objInteractionManager->transform() : nullptr;
    for (int r = 0; static_cast<float>(r) < MapRow; ++r) {
        for (int c = 0; static_cast<float>(c) < MapColumu; ++c) {
            engine::SceneObject* go =
                engine::Instantiate(gridGo.get(), transform()->position(), transform()->rotation(), parent);
            if (!go) continue;
            // The scene keeps its cell template inactive, so it is never picked itself.
            go->SetActive(true);
            go->transform()->SetPosition(CorretPostion(c * gridWidth, r * gridHigh));
            GridPoint* cell = go->GetOrAddComponent<GridPoint>();
            // The loops compare against the MapRow and MapColumu values themselves, so the indices
            // are checked against the table's integer size before writing.
            if (c < Columns() && r < Rows()) gridPoints[c][r] = cell;
            cell->gridIndex = {c, r};
            // Assigns the gridID and resets the state; the steps below depend on both.
            cell->DoStart();
            auto* interaction = go->GetOrAddComponent<Game::Interaction::GridInteraction>();
            if (gm && gm->objInteractionManager) gm->objInteractionManager->AddInteractionObject(interaction);
            // Looks the cell up through CheckGrid, so it must come after the cell has been entered
            // in gridPoints.
            interaction->DoStart();
            // Must follow cell->DoStart, whose InitGrid would wipe it out.
            cell->gridState.canBuild = true;
            if (gridHightLightManager) gridHightLightManager->AddGridHightLight(cell->gridID);
        }
    }
}

// Linear search for the cell that owns exactly this transform. Null means the object is not a map
// cell, which the drag code relies on to tell cells from other objects.
GridPoint* MapMaker::CheckGrid(const engine::Transform* target) const {
    if (!target) {
        engine::Log::Warning("CheckGrid的参数transform为空");
        return nullptr;
    }
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) {
            GridPoint* cell = gridPoints[c][r].get();
            if (cell && cell->transform() == target) return cell;
        }
    return nullptr;
}

// ---- the map file ----------------------------------------------------------------------

GameInfo MapMaker::CreateGameInfoObj() const {
    GameInfo info;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) {
            GridPoint* cell = gridPoints[c][r].get();
            // A missing cell still writes an entry, so each later cell keeps its index: with 5
            // columns, column 3 of row 2 is entry 2 * 5 + 3 = 13.
            info.isRender.push_back(cell ? cell->isRender : false);
            info.GridStates.push_back(cell ? cell->gridState : GridPoint::GridState{});
        }
    return info;
}

// The key names must match those that FromJson looks up. The ordered type writes them in the order
// they are added here.
std::string MapMaker::ToJson(const GameInfo& info) {
    engine::OrderedJson states = engine::OrderedJson::array();
    for (const auto& s : info.GridStates) {
        engine::OrderedJson e = engine::OrderedJson::object();
        e["canBuild"] = s.canBuild;
        e["hasPlant"] = s.hasPlant;
        e["canCollection"] = s.canCollection;
        e["plantID"] = s.plantID;
        states.push_back(std::move(e));
    }
    engine::OrderedJson doc = engine::OrderedJson::object();
    doc["isRender"] = info.isRender;
    doc["GridStates"] = std::move(states);
    return engine::JsonText::Write(doc);
}

// All or nothing: the first missing or wrongly typed value rejects the whole text. The array
// lengths are not compared here, because only LoadGameInfo knows the size of the map.
std::optional<GameInfo> MapMaker::FromJson(const std::string& text) {
    std::string error;
    auto doc = engine::JsonText::Parse(engine::JsonText::StripBom(text), &error);
    if (!doc) {
        engine::Log::Error("地图文件无法解析：" + error);
        return std::nullopt;
    }
    auto bad = [](const std::string& why) {
        engine::Log::Error("地图文件格式错误：" + why);
        return std::nullopt;
    };
    if (!doc->is_object()) return bad("not an object");
    auto render = doc->find("isRender");
    auto states = doc->find("GridStates");
    if (render == doc->end() || !render->is_array()) return bad("\"isRender\" is not an array");
    if (states == doc->end() || !states->is_array()) return bad("\"GridStates\" is not an array");
    GameInfo info;
    for (const auto& v : *render) {
        if (!v.is_boolean()) return bad("an \"isRender\" entry is not a boolean");
        info.isRender.push_back(v.get<bool>());
    }
    for (const auto& e : *states) {
        if (!e.is_object()) return bad("a \"GridStates\" entry is not an object");
        GridPoint::GridState s;
        // Fails both for a missing key and for a value that is not a boolean, so neither silently
        // becomes false.
        auto flag = [&](const char* key, bool& out) {
            auto it = e.find(key);
            if (it == e.end() || !it->is_boolean()) return false;
            out = it->get<bool>();
            return true;
        };
        auto id = e.find("plantID");
        if (!flag("canBuild", s.canBuild) || !flag("hasPlant", s.hasPlant) || !flag("canCollection", s.canCollection) ||
            id == e.end() || !id->is_number_integer())
            return bad("a \"GridStates\" entry lacks a member");
        // Read into a wider type first, so that 2147483648, one above the int maximum, is rejected
        // before the cast to int.
        auto v = id->get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) return bad("a \"plantID\" is out of range");
        s.plantID = static_cast<int>(v);
        info.GridStates.push_back(s);
    }
    return info;
}

bool MapMaker::SaveInfoByJson() const {
    std::filesystem::path file(Const::ConfigPath::MAP_JSON_PATH());
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string why;
    // If the folder could not be created, the write is not attempted and ec supplies the reason;
    // otherwise why does.
    if (ec || !engine::WriteFileAtomically(file, ToJson(CreateGameInfoObj()), why)) {
        engine::Log::Error("WriteAllText Exception " + (ec ? ec.message() : why));
        return false;
    }
    engine::Log::Info("数据保存成功...");
    return true;
}

std::optional<GameInfo> MapMaker::LoadGameInfoFile(const std::string& fileName) const {
    constexpr std::uintmax_t kMaxBytes = 1 << 20;
    std::string path = Const::ConfigPath::JSON_PATH() + fileName;
    // The name is appended directly to the folder path, so separators, "." and ".." are refused to
    // keep the file within that folder. A zero character would end the path early once it reaches
    // the file system.
    bool plain = !fileName.empty() && fileName != "." && fileName != ".." &&
                 fileName.find_first_of("/\\") == std::string::npos && fileName.find('\0') == std::string::npos;
    if (!plain) {
        engine::Log::Error("读取文件数据失败，路径为：" + path + " (not a plain file name)");
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Log::Error("读取文件数据失败，路径为：" + path);
        return std::nullopt;
    }
    auto size = std::filesystem::file_size(path, ec);
    // Checked before reading, so an oversized file is not loaded into memory. The limit is 1 << 20
    // = 1048576 bytes, and a file of exactly that size still passes.
    if (ec || size > kMaxBytes) {
        engine::Log::Error("读取文件数据失败，路径为：" + path + " (too large)");
        return std::nullopt;
    }
    auto text = engine::ReadFileText(path);
    if (!text) {
        engine::Log::Error("读取文件数据失败，路径为：" + path);
        return std::nullopt;
    }
    return FromJson(*text);
}

bool MapMaker::LoadGameInfo(const std::optional<GameInfo>& gameInfo) {
    if (!gameInfo) return false;
    size_t cells = static_cast<size_t>(std::max(0, Columns()) * std::max(0, Rows()));
    // Both lists are checked before any cell changes, so a file for another map size leaves the
    // field as it was. A 5 by 4 map needs 20 entries in each list; 19 are refused.
    if (gameInfo->isRender.size() != cells || gameInfo->GridStates.size() != cells) {
        engine::Log::Error("地图文件与地图大小不符：" + std::to_string(gameInfo->isRender.size()) + "/" +
                           std::to_string(gameInfo->GridStates.size()) + " 条，地图有 " + std::to_string(cells) + " 格");
        return false;
    }
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) {
            GridPoint* cell = gridPoints[c][r].get();
            if (!cell) continue;
            // Same row-by-row numbering as in CreateGameInfoObj; the two have to change together.
            size_t k = static_cast<size_t>(r * Columns() + c);
            cell->isRender = gameInfo->isRender[k];
            cell->gridState = gameInfo->GridStates[k];
            cell->UpdateGrid();
        }
    return true;
}

// If the file cannot be read or parsed, LoadGameInfo receives an empty value and the current map
// stays unchanged.
void MapMaker::LoadMap() { LoadGameInfo(LoadGameInfoFile(Const::ConstValue::MAP_CONFIG_JSON)); }

void MapMaker::ClearMapByJson() {
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c)
            if (GridPoint* cell = gridPoints[c][r].get()) {
                // InitGrid resets the state but leaves the object active, so it is switched off
                // separately.
                cell->InitGrid();
                cell->sceneObject()->SetActive(false);
            }
    // Saved after the reset, so the cleared cells replace the stored map.
    SaveInfoByJson();
}

}  // namespace Game::Map
