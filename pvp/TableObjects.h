#pragma once
// The leaderboard tables of the main menu: a long list of 35 placeholders, one per province
// rank, that hold each table's contents (`TableShell`), and table visuals (`TableCtr`) that
// only the placeholders on screen hold, taken from a pool and given back as they scroll
// out (`TableObjectManager`, which also caches the dish pictures). A province-window reply
// fills the placeholders it names.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Rank.pb.h"
#include "core/Singleton.h"
#include "core/SingletonComponent.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Image;
class Sprite;
class TemplateAsset;
class Text;
}  // namespace engine

// One dish preview: rank, picture, name and dish count.
class SkinDisplayCtr : public engine::Behaviour {
public:
    engine::Ref<engine::Text> ranking, skinNum, skinName;
    engine::Ref<engine::Image> skinImage;
    std::string curPath;

    // A dish count as shown: clamped to 0..99999 and followed by "菜".
    static std::string DishCount(int count);
    void Show(int skinNum, const std::string& skinName, const std::string& skinImagePath);
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The visual of one table.
class TableCtr : public engine::Behaviour {
public:
    std::vector<engine::Ref<SkinDisplayCtr>> skinDisplayCtrs;
    engine::Ref<engine::Image> rankImg1, rankImg2, rankImg3, rankImgN;
    engine::Ref<engine::Text> rankNum, playerNum, camp;
    engine::Ref<engine::SceneObject> myAddSkin;
    std::string skinPath;

    void SetTableTitle(int rank, const std::string& playerNum, const std::string& camp);
    void SetMyAddSkin(const std::string& skinImagePath, int count, int rank, const std::string& skinName);
    void VisitFields(engine::FieldVisitor& v) override;
};

// The placeholder of one rank: it keeps the table's contents while a visual comes and goes.
class TableShell : public engine::Behaviour {
public:
    static constexpr int kSlots = 12;
    struct SkinDisplayData {
        std::string SkinImagePath;
        int Count = 0;
        std::string SkinName;
    };

    int RankNum = 0;
    std::string PlayerNum;
    std::string Camp;
    std::vector<std::shared_ptr<SkinDisplayData>> SkinDisplayDatas;
    int MyAddSkinIndex = -1;
    std::string MyAddSkin;
    std::string MySkinName;
    int MyCount = 0;
    int MyRank = 0;
    engine::Ref<TableCtr> TableImpl;
    bool IsVisible = false;
    std::array<engine::Vector3, 4> corners{};
    engine::Rect rect, screen;

    void SetTableTitle(int rank, const std::string& playerNum, const std::string& camp);
    void SetSkinData(int index, int skinNum, const std::string& skinName, const std::string& skinImagePath);
    void SetMyAddSkin(const std::string& skinImagePath, int count, int rank, const std::string& skinName);
    // Empties the slots and the own-dish values before a fill.
    void ClearForFill();
    void Refresh();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine RefreshRoutine();
    engine::RoutineHandle refreshing_{};
};

// The holder of the list, once in the menu.
class TablePanelCtr : public SingletonSceneComponent<TablePanelCtr> {
public:
    static constexpr int kTables = 35;
    std::vector<engine::Ref<engine::SceneObject>> tables;
    engine::Ref<engine::SceneObject> MyAdd;
    engine::Ref<engine::SceneObject> TableTemplate;
    // The placeholder that placed the own-dish marker last.
    engine::Ref<TableShell> myAddOwner;

    // Element `num` of the list (rank num + 1), or none.
    TableShell* GetTable(int num) const;
    // Fills the tables a province-window reply names (ranks outside the list are skipped).
    static void FillTables(const PBNS::S2CRankInfo& reply);
    // Fills one table from its entry.
    static void FillTable(TableShell& shell, const PBNS::RankInfo& info);
    void VisitFields(engine::FieldVisitor& v) override;
};

class TableObjectManager : public KStore::Singleton<TableObjectManager> {
public:
    using TableCallback = std::function<void(TableCtr*)>;
    using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;
    static constexpr const char* kTemplatePath = "UI/Prefab/MatchGUI/MainPrefab/Table4";

    std::vector<engine::Ref<TableCtr>> TablePool;
    std::map<std::string, std::shared_ptr<engine::Sprite>> SkinPool;
    std::shared_ptr<engine::TemplateAsset> TablePerfab;
    bool isLoadingTablePerfab = false;
    std::vector<TableCallback> WaittingTablePerfabCb;

    void GetTableCtrAsync(TableCallback callback);
    void PushTableCtr(TableCtr* obj);
    void GetSkinSprite(const std::string& path, SpriteCallback callback);

private:
    friend class KStore::Singleton<TableObjectManager>;
    TableObjectManager() = default;
};
