#include <gtest/gtest.h>

#include "TableFiles.h"
#include "engine/Log.h"
#include "tables/CSVManager.h"
#include "tables/CSVTables.h"

namespace {

using T = TableBaseType;

std::vector<uint8_t> IntCell(int32_t v) {
    std::vector<uint8_t> out;
    tablepack::PutTaggedInt(out, v);
    return out;
}

class Registry : public TableTest {
protected:
    static CSVManager& mgr() { return CSVManager::Instance(); }
};

TEST_F(Registry, ParsesOnceAndCachesByName) {
    mem.PutTsv("t", "id:int:key\tname:string\n1\ta\n-1\tb\n");
    auto table = mgr().GetCSVTable("t");
    ASSERT_TRUE(table);
    EXPECT_EQ(mgr().GetCSVTable("t"), table);
    EXPECT_EQ(mem.reads["t"], 1);
    ASSERT_EQ(table->fieldList->size(), 2u);
    EXPECT_EQ((*table->fieldList)[0].define, TableDefine::Key);
    EXPECT_EQ((*table->fieldList)[1].fieldType, T::STRING);
    EXPECT_TRUE((*table->fieldList)[1].isBase);
    EXPECT_TRUE(table->GetCSVBytesData(0xFFFFFFFFFFFFFFFFull));
    EXPECT_TRUE(table->GetByKey({1}));
    EXPECT_FALSE(table->GetByKey({2}));
}

// Damaged or unusual files: the rows before the damage stay and the table is cached.
TEST_F(Registry, DamagedFilesKeepTheRowsBeforeTheDamage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t columns;
        std::vector<uint64_t> keys;
        bool logsError;
    };
    auto header = [](int32_t rows, int32_t columns) {
        std::vector<uint8_t> out;
        tablepack::PutI32(out, rows);
        tablepack::PutI32(out, columns);
        for (int32_t c = 0; c < columns; ++c) tablepack::PutDescriptor(out, Field(T::INT));
        return out;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}, 0, {}, true});
    cases.push_back({"no rows", header(0, 1), 1, {}, false});
    {
        auto b = header(-3, -2);
        cases.push_back({"negative counts", b, 0, {}, false});
    }
    {
        auto b = header(4, 1);
        PutRow(b, 1, IntCell(1));
        PutRow(b, 2, IntCell(2));
        PutRow(b, 1, IntCell(3));
        PutRow(b, 4, IntCell(4));
        cases.push_back({"duplicate key at row 2", b, 1, {1, 2}, true});
    }
    {
        auto b = header(3, 1);
        PutRow(b, 7, IntCell(7));
        tablepack::PutU64(b, 8);
        tablepack::PutI32(b, -5);
        cases.push_back({"negative row length", b, 1, {7}, true});
    }
    {
        auto b = header(1, 1);
        tablepack::PutU64(b, 9);
        tablepack::PutI32(b, 10);
        b.push_back(4);  // a row announced with 10 bytes, of which 1 is there
        cases.push_back({"last row cut short", b, 1, {9}, false});
    }
    {
        auto b = header(2, 1);
        tablepack::PutU64(b, 9);
        tablepack::PutI32(b, 10);
        b.push_back(4);
        cases.push_back({"short row, another announced", b, 1, {9}, true});
    }
    {
        auto b = header(1, 3);
        b.resize(b.size() - 2);
        cases.push_back({"cut inside the column list", b, 2, {}, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime::Reset();
        mem.Install();
        mem.files["d"] = c.bytes;
        engine::LogCapture log;
        auto table = CSVManager::Instance().GetCSVTable("d");
        ASSERT_TRUE(table);
        EXPECT_EQ(CSVManager::Instance().GetCSVTable("d"), table);
        EXPECT_EQ(table->fieldList->size(), c.columns);
        std::vector<uint64_t> keys;
        for (const auto& [key, row] : table->GetAllCSVBytesData()) keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
        auto errors = log.Lines(engine::LogLevel::Error);
        EXPECT_EQ(!errors.empty(), c.logsError);
        if (!errors.empty()) {
            EXPECT_EQ(errors.size(), 2u);
            EXPECT_EQ(errors[0].rfind("d表 二进制数据解析出错 ", 0), 0u) << errors[0];
        }
    }
}

TEST_F(Registry, ShortRowKeepsItsBytesAndFailsWhenDecoded) {
    auto b = FileHeader(1, {Field(T::INT, false, TableDefine::Key), Field(T::STRING)});
    tablepack::PutU64(b, 5);
    tablepack::PutI32(b, 100);
    auto cells = IntCell(5);
    b.insert(b.end(), cells.begin(), cells.end());
    mem.files["text"] = b;
    auto table = mgr().GetCSVTable("text");
    ASSERT_EQ(table->GetCSVBytesData(5)->fieldData.size(), 2u);
    engine::LogCapture log;
    EXPECT_FALSE(CSVText::GetText(5));
    EXPECT_TRUE(log.HasSubstring("text表 解析出错 "));
}

TEST_F(Registry, MissingLoaderOrFileCachesNothing) {
    engine::LogCapture log;
    CSVHelper::loadBytes = nullptr;
    EXPECT_FALSE(mgr().GetCSVTable("t"));
    EXPECT_TRUE(log.Has("没有实现加载委托！请先设置loadBytes！"));
    EXPECT_TRUE(mgr().csvTableDic.empty());

    mem.Install();
    EXPECT_FALSE(mgr().GetCSVTable("t"));
    EXPECT_TRUE(log.Has("t表 文件读取失败 Data/Table/t.bytes"));
    mem.PutTsv("t", "id:int:key\n1\n");
    EXPECT_TRUE(mgr().GetCSVTable("t"));  // tried again, now found
    EXPECT_EQ(mem.reads["t"], 2);
}

TEST_F(Registry, UnloadAllDropsEveryTable) {
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n40001\t\t好\t\t\n");
    mem.PutTsv("client_translation_English", "id:int:key\tk:string\n1\ta\n");
    auto row = CSVText::GetText(40001);
    ASSERT_TRUE(row);
    auto translation = mgr().GetCSVTable("client_translation_English");
    EXPECT_EQ(mgr().csvDataDic.size(), 1u);
    EXPECT_EQ(mgr().csvTableDic.size(), 2u);

    mgr().UnLoadALlTable();
    EXPECT_TRUE(mgr().csvDataDic.empty());
    EXPECT_TRUE(mgr().csvTableDic.empty());
    EXPECT_EQ(CSVText::Instance().csvTable, nullptr);
    EXPECT_EQ(row->text(), "好");  // rows handed out stay valid

    auto again = CSVText::GetText(40001);
    ASSERT_TRUE(again);
    EXPECT_NE(again, row);
    EXPECT_EQ(mem.reads["text"], 2);
    EXPECT_NE(mgr().GetCSVTable("client_translation_English"), translation);
}

TEST_F(Registry, UnloadOneTableAndRegisterAgain) {
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n40001\t\t好\t\t\n");
    ASSERT_TRUE(CSVText::GetText(40001));
    auto shared = CSVText::Instance().csvTable;
    mgr().UnLoadData("text");
    EXPECT_TRUE(shared->GetAllCSVBytesData().Empty());  // holders of the table see it emptied
    EXPECT_TRUE(mgr().csvDataDic.empty());
    EXPECT_TRUE(mgr().csvTableDic.empty());

    // A single class unloaded without leaving the registry, then loaded again, replaces its entry.
    ASSERT_TRUE(CSVText::GetText(40001));
    CSVText::UnLoad(false);
    EXPECT_EQ(mgr().csvDataDic.count("text"), 1u);
    ASSERT_TRUE(CSVText::GetText(40001));
    EXPECT_EQ(mgr().csvDataDic.at("text"), &CSVText::Instance());
    EXPECT_EQ(mgr().csvDataDic.size(), 1u);
}

}  // namespace

namespace {

// Rows are views into their table file: a row held after its table was dropped still
// reads its own cells.
TEST_F(Registry, RowHeldAfterItsTableIsDroppedStillReadsItsBytes) {
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n"
                       "40001\t\t好\t\t\n40002\t\tsecond\t\t\n");
    auto row = mgr().GetBytesData("text", {40002});
    ASSERT_TRUE(row);
    mgr().UnLoadALlTable();
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n40002\t\tnew\t\t\n");
    ASSERT_TRUE(CSVText::GetText(40002));  // the file read again into fresh bytes
    EXPECT_EQ(row->ReadString(2), "second");
    EXPECT_EQ(row->ReadInt(0), 40002);
}

}  // namespace
