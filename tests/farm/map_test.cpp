// The grid map's geometry, numbering and map file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "engine/Transform.h"
#include "farm/FarmData.h"
#include "farm/MapMaker.h"
#include "tests/support/LogTest.h"

namespace {

using engine::Vector3;
using Game::Map::GridPoint;
using Game::Map::MapMaker;

class MapGeometryTest : public engine::testing::LogTest {
protected:
    // Places the corner points as objects of their own and lets the map work out its size. The
    // points and the row and column counts must be set before CalulateSize(), which derives the
    // cell size from them. Without s the field is an upright rectangle.
    MapMaker* Make(Vector3 l, Vector3 r, std::optional<Vector3> s, float rows, float cols) {
        auto* go = engine::SceneObject::Create("Map");
        auto* mm = go->AddComponent<MapMaker>();
        auto point = [](const char* name, Vector3 p) {
            auto* o = engine::SceneObject::Create(name);
            o->transform()->SetPosition(p);
            return o->transform();
        };
        mm->LeftDownPoint = point("L", l);
        mm->RightUpperPoint = point("R", r);
        if (s) mm->SlantPoint = point("S", *s);
        mm->MapRow = rows;
        mm->MapColumu = cols;
        mm->CalulateSize();
        return mm;
    }
};

// In both slanted cases one side runs 2 across and 12 up, so its length is the square root of 4 +
// 144, about 12.17, and the other side is 10 - 2 = 8. The two cases give the same field, described
// by its upper left or its lower right corner.
TEST_F(MapGeometryTest, RectangleAndBothParallelogramCases) {
    struct Case {
        const char* name;
        Vector3 l, r;
        std::optional<Vector3> s;
        float width, high;
        Vector3 cell00, cell10, cell01;  // positions of cells (0,0), (1,0), (0,1)
    } cases[] = {
        {"rectangle", {0, 0, 0}, {8, 12, 0}, std::nullopt, 8, 12, {0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {0.5f, 1.5f, 0}},
        // S above the middle and left of it: L->S is the height, S->R the width.
        {"upper left", {0, 0, 0}, {10, 12, 0}, Vector3{2, 12, 0}, 8, std::sqrt(148.0f), {0.5f, 0.5f, 0},
         {1.5f, 0.5f, 0}, {0.5f + 2 / std::sqrt(148.0f), 0.5f + 12 / std::sqrt(148.0f), 0}},
        // Otherwise L->S is the width, S->R the height.
        {"lower right", {0, 0, 0}, {10, 12, 0}, Vector3{8, 0, 0}, 8, std::sqrt(148.0f), {0.5f, 0.5f, 0},
         {1.5f, 0.5f, 0}, {0.5f + 2 / std::sqrt(148.0f), 0.5f + 12 / std::sqrt(148.0f), 0}},
    };
    for (const Case& c : cases) {
        MapMaker* mm = Make(c.l, c.r, c.s, 12, 8);
        EXPECT_NEAR(mm->mapWidth, c.width, 1e-4) << c.name;
        EXPECT_NEAR(mm->mapHigh, c.high, 1e-4) << c.name;
        EXPECT_NEAR(mm->gridWidth, c.width / 8, 1e-4) << c.name;
        EXPECT_NEAR(mm->gridHigh, c.high / 12, 1e-4) << c.name;
        auto near = [&](Vector3 got, Vector3 want, const char* which) {
            EXPECT_NEAR(got.x, want.x, 1e-4) << c.name << " " << which;
            EXPECT_NEAR(got.y, want.y, 1e-4) << c.name << " " << which;
            EXPECT_EQ(got.z, 0) << c.name << " " << which;
        };
        near(mm->CorretPostion(0, 0), c.cell00, "(0,0)");
        near(mm->CorretPostion(mm->gridWidth, 0), c.cell10, "(1,0)");
        // The arguments are distances and not cell numbers. Going 1 up a slanted field follows the
        // side's direction, (2, 12) / 12.17, so the point moves by about (0.16, 0.99) from (0.5,
        // 0.5).
        near(mm->CorretPostion(0, 1), c.cell01, "(0,1)");
    }
}

// A grid of cells built as the farm root builds it, without the rest of the farm.
class MapFileTest : public MapGeometryTest {
protected:
    void SetUp() override {
        MapGeometryTest::SetUp();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() / ("farm-map-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(dir);
        engine::Paths::SetPersistentDataDir(dir / "persistent");
        engine::Paths::SetPackageDir(dir / "package");
    }
    void TearDown() override {
        // The overrides go first, so that the engine's paths no longer point into the folder when
        // it is deleted.
        engine::Paths::ResetOverrides();
        std::filesystem::remove_all(dir);
        MapGeometryTest::TearDown();
    }
    // The upper right corner lies at (cols, rows), so the cells are 1 by 1.
    MapMaker* Grid(float rows, float cols) {
        MapMaker* mm = Make({0, 0, 0}, {cols, rows, 0}, std::nullopt, rows, cols);
        auto* cell = engine::SceneObject::Create("Cell");
        engine::SceneObject::Create("Plant", cell->transform());
        // The template cell, with its "Plant" child, must be in place before InitMapMask() builds
        // the grid from it.
        mm->gridGo = cell;
        mm->InitMapMask();
        return mm;
    }
    // Saving writes to MAP_JSON_PATH while loading reads from the package folder, so a test that
    // wants its own file back has to carry it over. An older copy is overwritten.
    void CopyToDataFolder() {
        std::filesystem::create_directories(dir / "package" / "Res" / "Json");
        std::filesystem::copy_file(Const::ConfigPath::MAP_JSON_PATH(), dir / "package/Res/Json/GameInfo.Json",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path dir;
};

TEST_F(MapFileTest, CellsAreNumberedRowByRowAndMatchTheirFileEntries) {
    MapMaker* mm = Grid(12, 8);
    int first = mm->gridPoints[0][0]->gridID;
    EXPECT_EQ(mm->gridPoints[3][2]->gridID - first, 19);
    // The last cell: 11 * 8 + 7 = 95, the highest offset among 96 cells.
    EXPECT_EQ(mm->gridPoints[7][11]->gridID - first, 95);
    mm->gridPoints[3][2]->gridState = {true, true, false, 7};
    Game::GameInfo info = mm->CreateGameInfoObj();
    ASSERT_EQ(info.GridStates.size(), 96u);
    // The place in the file equals the id's offset from the first cell, here 2 * 8 + 3 = 19.
    // Changing the order of the cells would make existing map files load into the wrong ones.
    EXPECT_EQ(info.GridStates[19], (GridPoint::GridState{true, true, false, 7}));
    EXPECT_EQ(mm->CheckGrid(mm->gridPoints[3][2]->transform()), mm->gridPoints[3][2].get());
    // A transform that belongs to no cell, such as the map's own, gives null, so callers have to
    // check the result.
    EXPECT_EQ(mm->CheckGrid(mm->transform()), nullptr);
}

TEST_F(MapFileTest, SavingWritesItsFolderAndTheFileLoadsBackOnAnotherGridSize) {
    MapMaker* mm = Grid(3, 2);
    // With 2 columns and 3 rows, this cell has offset 2 * 2 + 1 = 5, the last of the six. That is
    // why the saved text begins with five false flags.
    mm->gridPoints[1][2]->gridState = {true, false, false, 4};
    mm->gridPoints[1][2]->isRender = true;
    ASSERT_TRUE(mm->SaveInfoByJson());
    auto text = engine::ReadFileText(Const::ConfigPath::MAP_JSON_PATH());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->substr(0, 42), "{\"isRender\":[false,false,false,false,false");
    EXPECT_NE(text->find("{\"canBuild\":true,\"hasPlant\":false,\"canCollection\":false,\"plantID\":4}"), std::string::npos);
    CopyToDataFolder();
    // The cell is wiped before loading, so the values checked below can have come from the file
    // alone.
    mm->gridPoints[1][2]->gridState = {};
    mm->gridPoints[1][2]->isRender = false;
    mm->LoadMap();
    EXPECT_EQ(mm->gridPoints[1][2]->gridState, (GridPoint::GridState{true, false, false, 4}));
    EXPECT_TRUE(mm->gridPoints[1][2]->isRender);
    // A cell that was never touched is saved as buildable and empty, with -1 for no plant.
    EXPECT_EQ(mm->gridPoints[0][2]->gridState, (GridPoint::GridState{true, false, false, -1}));
}

TEST_F(MapFileTest, AFileThatDoesNotFitOrParseIsRefusedAndChangesNoCell) {
    MapMaker* mm = Grid(2, 2);
    // This state differs from those in the files below, so even a partly applied file would show.
    mm->gridPoints[0][0]->gridState = {true, true, true, 1};
    std::filesystem::create_directories(dir / "package" / "Res" / "Json");
    // The grid has 4 cells. The files offer too few flags, too many, the right number with states
    // that are no array, and text that is not JSON.
    const char* bad[] = {
        R"({"isRender":[true,true,true],"GridStates":[{"canBuild":false,"hasPlant":false,"canCollection":false,"plantID":-1}]})",
        R"({"isRender":[true,true,true,true,true],"GridStates":[]})",
        R"({"isRender":[true,true,true,true],"GridStates":"none"})",
        "{not json",
    };
    for (const char* text : bad) {
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before LoadMap() reads it.
        std::ofstream(dir / "package/Res/Json/GameInfo.Json", std::ios::trunc) << text;
        // Emptied for each file, so that an error logged for the one before cannot pass for this
        // one's.
        log->Clear();
        mm->LoadMap();
        EXPECT_EQ(mm->gridPoints[0][0]->gridState, (GridPoint::GridState{true, true, true, 1})) << text;
        EXPECT_FALSE(mm->gridPoints[0][0]->isRender) << text;
        EXPECT_FALSE(log->Lines(engine::LogLevel::Error).empty()) << text;
    }
}

TEST_F(MapFileTest, OnlyAPlainFileNameIsRead) {
    MapMaker* mm = Grid(1, 1);
    std::filesystem::create_directories(dir / "package" / "Res" / "Json");
    // A real file one folder above the one that is read, so "../secret.Json" is refused for its
    // form and not because nothing is there.
    std::ofstream(dir / "package" / "Res" / "secret.Json") << "{}";
    for (const char* name : {"../secret.Json", "/etc/passwd", "sub\\x.Json", "..", ""}) {
        EXPECT_FALSE(mm->LoadGameInfoFile(name)) << name;
        EXPECT_TRUE(Logged("读取文件数据失败，路径为：")) << name;
    }
    // A name of the right form still fails when the file does not exist.
    EXPECT_FALSE(mm->LoadGameInfoFile("missing.Json"));
}

}  // namespace
