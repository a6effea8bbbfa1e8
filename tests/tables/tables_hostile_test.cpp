// Damaged table files fed to the real table classes: nothing thrown, nothing read out of
// bounds (the ci build runs under ASan and UBSan); a file that gives fewer rows than its
// sound copy and than it announces has logged why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "TableFiles.h"
#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "tables/CSVTables.h"
#include "tests/support/Hostile.h"

namespace {

std::string PackedTable(const std::string& name) {
    auto bytes = engine::ReadFileBytes(engine::Paths::PackageDir() / CSVHelper::TableFile(name));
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
            // A row count the damage lowered reads as that many rows without an error, as
            // the format says; fewer rows than the file announces (and the sound file has)
            // must have been logged.
            int32_t announced = 0;
            if (bytes.size() >= 4) std::memcpy(&announced, bytes.data(), 4);
            const size_t expected = std::min(static_cast<size_t>(std::max(announced, 0)), soundRows);
            const bool fewer = rows->Size() < expected;
            T::UnLoad(true);
            return hostile::RefusedIf(fewer);
        });
        // The cuts inside the rows lose rows.
        EXPECT_GE(tally.refused, 16);
        ++tables;
    });
    EXPECT_EQ(tables, static_cast<int>(TableName::All().size()));
}

}  // namespace
