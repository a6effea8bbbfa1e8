#pragma once
// Table files held in memory for tests: installed as the table byte loader, counting reads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "tables/CSVHelper.h"
#include "tools/tablepack/TablePack.h"

struct MemoryTableFiles {
    std::map<std::string, std::vector<uint8_t>> files;  // by table name
    std::map<std::string, int> reads;

    void Install() {
        CSVHelper::loadBytes = [this](const std::string& path) -> std::optional<std::vector<uint8_t>> {
            std::string name = path.substr(path.rfind('/') + 1);
            name.resize(name.size() - 6);  // ".bytes"
            ++reads[name];
            auto it = files.find(name);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
    void PutTsv(const std::string& name, const std::string& tsv) {
        files[name] = tablepack::Encode(tablepack::ParseTsv(tsv, name + ".tsv"));
    }
};

// Resets the runtime around each test and serves tables from memory.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Reset();
        mem.Install();
    }
    void TearDown() override { engine::Runtime::Reset(); }

    MemoryTableFiles mem;
};

// Header of a file with the given column descriptors (type, isList, define).
inline std::vector<uint8_t> FileHeader(int32_t rows, const std::vector<TableField>& fields) {
    std::vector<uint8_t> out;
    tablepack::PutI32(out, rows);
    tablepack::PutI32(out, static_cast<int32_t>(fields.size()));
    for (const auto& f : fields) tablepack::PutDescriptor(out, f);
    return out;
}

inline TableField Field(TableBaseType type, bool isList = false, TableDefine define = TableDefine::Null) {
    TableField f;
    f.fieldType = type;
    f.isList = isList;
    f.define = define;
    return f;
}

inline void PutRow(std::vector<uint8_t>& out, uint64_t key, const std::vector<uint8_t>& cells) {
    tablepack::PutU64(out, key);
    tablepack::PutI32(out, static_cast<int32_t>(cells.size()));
    out.insert(out.end(), cells.begin(), cells.end());
}
