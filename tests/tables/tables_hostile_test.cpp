// Damaged table files fed to the real table classes: nothing thrown, nothing read out of
// bounds (the ci build runs under ASan and UBSan); a file that gives fewer rows than its
// sound copy has logged why.
#include <gtest/gtest.h>

#include <filesystem>

#include "TableFiles.h"
#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "tables/CSVTables.h"
#include "tests/support/Hostile.h"

namespace {

std::string PackedTable(const std::string& name) {
    auto bytes = engine::ReadFileBytes(engine::Paths::PackageDir() / CSVHelper::Combine(name + ".bytes"));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Every table class over every damaged copy of its own packed file: the rows that decode
// are read column by column as the inspectors do.
TEST_F(TableTest, DamagedFilesOfEveryTableAreRefusedOrReadInBounds) {
    int tables = 0;
    ForEachTableClass([&]<typename T>() {
        const std::string name = T::tableName;
        SCOPED_TRACE(name);
        const std::string sample = PackedTable(name);
        ASSERT_FALSE(sample.empty());
        mem.files[name].assign(sample.begin(), sample.end());
        const size_t soundRows = T::GetAllDic(false)->Size();
        T::UnLoad(true);
        ASSERT_GT(soundRows, 0u);
        auto tally = hostile::Feed(hostile::ByteMutants(sample, 7), [&](const std::string& bytes) {
            mem.files[name].assign(bytes.begin(), bytes.end());
            auto rows = T::GetAllDic(false);
            size_t texts = 0;
            for (const auto& [key, row] : *rows) row->VisitColumns([&](const char*, const std::string& v) { texts += v.size(); });
            const bool fewer = rows->Size() < soundRows;
            T::UnLoad(true);
            return hostile::RefusedIf(fewer);
        });
        // The empty file and the cuts inside the rows lose rows.
        EXPECT_GE(tally.refused, 16);
        ++tables;
    });
    EXPECT_EQ(tables, static_cast<int>(TableName::All().size()));
}

// Header fields a writer never produces: counts and lengths beyond the file or negative.
// The rows before the damage are kept, and the damage is logged.
TEST(TableHeader, ImpossibleCountsAndLengthsAreLogged) {
    const std::vector<TableField> oneInt = {Field(TableBaseType::INT)};
    auto withRow = [](std::vector<uint8_t> head, uint64_t key, int32_t length, std::vector<uint8_t> cells) {
        tablepack::PutU64(head, key);
        tablepack::PutI32(head, length);
        head.insert(head.end(), cells.begin(), cells.end());
        return head;
    };
    std::vector<uint8_t> hugeColumns;
    tablepack::PutI32(hugeColumns, 1);
    tablepack::PutI32(hugeColumns, INT32_MAX);
    std::vector<uint8_t> negativeColumns;
    tablepack::PutI32(negativeColumns, 1);
    tablepack::PutI32(negativeColumns, -1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t rows;
    };
    const Case cases[] = {
        {"row count 2^31-1 with one row", withRow(FileHeader(INT32_MAX, oneInt), 1, 2, {7, 5}), 1},
        {"negative row count", withRow(FileHeader(-5, oneInt), 1, 2, {7, 5}), 0},
        {"negative column count", withRow(negativeColumns, 1, 2, {7, 5}), 0},
        {"column count 2^31-1", hugeColumns, 0},
        {"negative row length", withRow(withRow(FileHeader(2, oneInt), 1, 2, {7, 5}), 2, -1, {7, 5}), 1},
        {"row length past the end", withRow(FileHeader(1, oneInt), 1, 1 << 30, {7, 5}), 1},
        {"duplicate key", withRow(withRow(FileHeader(2, oneInt), 1, 2, {7, 5}), 1, 2, {7, 6}), 1},
        {"no header", {1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        auto table = CSVManager::Parse("t", c.bytes);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->GetAllCSVBytesData().Size(), c.rows);
        EXPECT_TRUE(log.HasSubstring("t表 二进制数据解析出错"));
    }
}

}  // namespace
