#pragma once
// One table of the package served with some cells of one row changed, for tests of values
// the authored tables never hold. The other tables still come through the loader that was
// installed; the table is unloaded so the next lookup reads the changed file.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tables/CSVHelper.h"
#include "tools/tablepack/TablePack.h"

namespace engine::testing {

// `Table` is the table class (CSVGame_config), `key` the row's key column, `cells` the
// changed cells by column name.
template <typename Table>
void OverrideTableCells(const std::string& key, const std::map<std::string, std::string>& cells) {
    const std::string name = Table::tableName;
    tablepack::TsvTable tsv = tablepack::ReadTsv(std::string(PAIRTABLE_SOURCE_DIR) + "/content/tables/" + name + ".tsv");
    bool found = false;
    for (auto& row : tsv.rows) {
        if (row.cells[tsv.keyColumn] != key) continue;
        found = true;
        for (const auto& [column, value] : cells) {
            bool known = false;
            for (size_t i = 0; i < tsv.columns.size(); ++i)
                if (tsv.columns[i].name == column) {
                    row.cells[i] = value;
                    known = true;
                }
            ASSERT_TRUE(known) << name << " has no column " << column;
        }
    }
    ASSERT_TRUE(found) << name << " has no row " << key;
    auto bytes = tablepack::Encode(tsv);
    auto before = CSVHelper::loadBytes;
    const std::string file = CSVHelper::TableFile(name);
    CSVHelper::loadBytes = [bytes, before, file](const std::string& path) -> std::optional<CSVHelper::Bytes> {
        if (path == file) return bytes;
        return before ? before(path) : std::nullopt;
    };
    Table::UnLoad(true);
}

}  // namespace engine::testing
