#pragma once
// The farm field: a grid of cells laid over a rectangle or a parallelogram marked by two
// or three reference points, the cells with their state and plant, the highlight objects,
// and the map file "GameInfo.Json" that saves and loads every cell's state.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}
namespace Manager {
class GameController;
}
namespace Module::Timer {
class ITimer;
}

namespace Game::Map {

class GridHightLightManager;

class GridPoint : public engine::Behaviour {
public:
    struct GridState {
        bool canBuild = false;
        bool hasPlant = false;
        bool canCollection = false;
        int plantID = -1;
        bool operator==(const GridState&) const = default;
    };
    struct GridIndex {
        int xIndex = 0;
        int yIndex = 0;
    };

    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::SpriteRenderer> currentPlant;
    GridState gridState;
    GridIndex gridIndex;
    bool isRender = false;
    int gridID = 0;
    static inline int ID = 0;
    Module::Timer::ITimer* timer = nullptr;

    int GridID() const { return gridID; }
    void DoStart();
    void DoUpdate() {}
    void InitGrid();
    void UpdateGrid();
    void CreatePlant() {}
    void PlaySeedAnim();
    void ChangePlantSprite(const std::string& spriteName);
    void PlayCollectPlantAnim(engine::Vector2 startPos, engine::Vector3 endPos);
};

class GridHightLightManager : public engine::Behaviour {
public:
    std::map<int, engine::Ref<engine::SceneObject>> GridHightLightDic;
    int residue = 0;

    void DoStart();
    void AddGridHightLight(int gridID);
    void RemoveGridHightLight(int gridID);
    void PlayHightLight(int gridID);
    void StopHightLight(int gridID);
    const std::map<int, engine::Ref<engine::SceneObject>>& GetGridHightLightDic() const { return GridHightLightDic; }
    void ClearGridHightDic() { GridHightLightDic.clear(); }
};

class PlantController : public engine::Behaviour {
public:
    void SeedAnim();
};

}  // namespace Game::Map

namespace Game {
// The map file's record: one entry per cell, row by row.
struct GameInfo {
    std::vector<bool> isRender;
    std::vector<Map::GridPoint::GridState> GridStates;
};
}  // namespace Game

namespace Game::Map {

class MapMaker : public engine::Behaviour {
public:
    static MapMaker* Instance() { return ms_instance.get(); }

    engine::Ref<engine::Transform> LeftDownPoint;
    engine::Ref<engine::Transform> RightUpperPoint;
    engine::Ref<engine::Transform> SlantPoint;
    bool DrawLine = false;
    engine::Ref<engine::SceneObject> gridGo;
    float mapWidth = 0, mapHigh = 0;
    float gridWidth = 0, gridHigh = 0;
    float MapRow = 12;
    float MapColumu = 8;
    engine::Ref<Manager::GameController> gameController;
    // [column][row]
    std::vector<std::vector<engine::Ref<GridPoint>>> gridPoints;
    engine::Ref<GridHightLightManager> gridHightLightManager;

    void DoStart();
    void DoUpdate() {}
    GridPoint* CheckGrid(const engine::Transform* transform) const;
    void CalulateSize();
    engine::Vector3 CorretPostion(float x, float y) const;
    void InitMapMask();

    GameInfo CreateGameInfoObj() const;
    // Writes the map file through a temporary name (its folder made when missing); false
    // when it could not be written.
    bool SaveInfoByJson() const;
    // `fileName` is a plain file name inside the data folder's map folder.
    std::optional<GameInfo> LoadGameInfoFile(const std::string& fileName) const;
    // False (with an error, no cell changed) when the record does not fit the grid.
    bool LoadGameInfo(const std::optional<GameInfo>& gameInfo);
    void LoadMap();
    void ClearMapByJson();

    // The map file's text of a record, and the record of a text (none when it does not parse).
    static std::string ToJson(const GameInfo& info);
    static std::optional<GameInfo> FromJson(const std::string& text);

    void VisitFields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

private:
    bool UpperLeftCase() const;
    int Columns() const { return static_cast<int>(MapColumu); }
    int Rows() const { return static_cast<int>(MapRow); }
    static inline engine::Ref<MapMaker> ms_instance;
};

}  // namespace Game::Map
