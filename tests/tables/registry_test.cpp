/*
 * Checks how the table registry loads, caches and drops tables, and what the default loader agrees
 * to read. Most tests put files into the in-memory loader, fetch tables through CSVManager or
 * CSVText, and follow the result through the read counts, the two registry dictionaries and the
 * captured log. The registry keeps raw tables by name and, separately, the table classes that have
 * loaded theirs. The PackageReads tests replace the in-memory loader with the real one, over a
 * package folder built for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TableFiles.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "tables/CSVManager.h"
#include "tables/CSVTables.h"

namespace {

namespace fs = std::filesystem;
using T = TableBaseType;

// The cell of an int column as it is stored, tag included: IntCell(5) is two bytes long.
std::vector<uint8_t> IntCell(int32_t v) {
    std::vector<uint8_t> out;
    tablepack::PutTaggedInt(out, v);
    return out;
}

// Looks the instance up on each call, so no reference is kept across a runtime reset.
class Registry : public TableTest {
protected:
    static CSVManager& mgr() { return CSVManager::Instance(); }
};

TEST_F(Registry, ParsesOnceAndCachesByName) {
    mem.PutTsv("t", "id:int:key\tname:string\n1\ta\n-1\tb\n");
    auto table = mgr().GetCSVTable("t");
    ASSERT_TRUE(table);
    EXPECT_EQ(mgr().GetCSVTable("t"), table);
    // The count stays at one after two lookups, so the second came from the cache and not from the
    // file.
    EXPECT_EQ(mem.reads["t"], 1);
    ASSERT_EQ(table->fieldList->size(), 2u);
    EXPECT_EQ((*table->fieldList)[0].define, TableDefine::Key);
    EXPECT_EQ((*table->fieldList)[1].fieldType, T::STRING);
    EXPECT_TRUE((*table->fieldList)[1].isBase);
    // The row with id -1 is found under its packed key, in which a single negative id is
    // sign-extended to 64 bits. GetByKey below takes the ids instead.
    EXPECT_TRUE(table->GetCSVBytesData(0xFFFFFFFFFFFFFFFFull));
    EXPECT_TRUE(table->GetByKey({1}));
    EXPECT_FALSE(table->GetByKey({2}));
}

// Damaged or unusual files: the rows before the damage stay and the table is cached.
TEST_F(Registry, DamagedFilesKeepTheRowsBeforeTheDamage) {
    // Gives the columns and row keys that must survive the damage, in file order, and whether
    // loading has to log an error.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t columns;
        std::vector<uint64_t> keys;
        bool logsError;
    };
    // Writes the counts as given, even negative ones, which FileHeader cannot do for columns
    // because it takes that count from its list. With -2 columns the loop adds no descriptor, so
    // the file is just the two counts.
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
        // Parsing stops at the second key 1. Row 4 behind it is intact but lost too, which leaves
        // keys 1 and 2.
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
        // The row with key 8 announces -5 bytes: it is not added, but row 7 before it stays.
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
        // The same cut row as in the case above, but the header announces two rows. Row 9 is kept
        // with the byte it has, and the error comes from looking for the second row where the file
        // has ended.
        auto b = header(2, 1);
        tablepack::PutU64(b, 9);
        tablepack::PutI32(b, 10);
        b.push_back(4);
        cases.push_back({"short row, another announced", b, 1, {9}, true});
    }
    {
        auto b = header(1, 3);
        // Removing two bytes cuts into the third descriptor, so two complete columns remain and no
        // row is reached.
        b.resize(b.size() - 2);
        cases.push_back({"cut inside the column list", b, 2, {}, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the table name "d", so without a reset the table cached by the previous
        // case would be returned.
        engine::Runtime::Reset();
        mem.Install();
        mem.files["d"] = c.bytes;
        engine::LogCapture log;
        auto table = CSVManager::Instance().GetCSVTable("d");
        ASSERT_TRUE(table);
        // A damaged table is cached like a sound one, so it is not parsed and reported again on
        // each lookup.
        EXPECT_EQ(CSVManager::Instance().GetCSVTable("d"), table);
        EXPECT_EQ(table->fieldList->size(), c.columns);
        std::vector<uint64_t> keys;
        for (const auto& [key, row] : table->GetAllCSVBytesData()) keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
        auto errors = log.Lines(engine::LogLevel::Error);
        EXPECT_EQ(!errors.empty(), c.logsError);
        if (!errors.empty()) {
            // One failed parse logs two error lines. The capture spans both lookups above, so a
            // second parse would show up here as more lines.
            EXPECT_EQ(errors.size(), 2u);
            EXPECT_EQ(errors[0].rfind("d表 二进制数据解析出错 ", 0), 0u) << errors[0];
        }
    }
}

TEST_F(Registry, ShortRowKeepsItsBytesAndFailsWhenDecoded) {
    auto b = FileHeader(1, {Field(T::INT, false, TableDefine::Key), Field(T::STRING)});
    tablepack::PutU64(b, 5);
    // Announces 100 bytes, of which the two of the int cell follow. The table keeps the row with
    // those two bytes; the failure comes later, when CSVText decodes it and finds nothing for its
    // string column.
    tablepack::PutI32(b, 100);
    auto cells = IntCell(5);
    b.insert(b.end(), cells.begin(), cells.end());
    mem.files["text"] = b;
    auto table = mgr().GetCSVTable("text");
    ASSERT_EQ(table->GetCSVBytesData(5)->fieldData.size(), 2u);
    engine::LogCapture log;
    // The decoding error does not reach the caller as an exception: the lookup returns null and
    // the error is logged.
    EXPECT_FALSE(CSVText::GetText(5));
    EXPECT_TRUE(log.HasSubstring("text表 解析出错 "));
}

TEST_F(Registry, MissingLoaderOrFileCachesNothing) {
    engine::LogCapture log;
    // Without a loader the lookup fails before any file is asked for, so this attempt does not
    // appear in the read count checked at the end.
    CSVHelper::loadBytes = nullptr;
    EXPECT_FALSE(mgr().GetCSVTable("t"));
    EXPECT_TRUE(log.Has("没有实现加载委托！请先设置loadBytes！"));
    EXPECT_TRUE(mgr().csvTableDic.empty());

    mem.Install();
    EXPECT_FALSE(mgr().GetCSVTable("t"));
    EXPECT_TRUE(log.Has("t表 文件读取失败 Data/Table/t.bytes"));
    mem.PutTsv("t", "id:int:key\n1\n");
    EXPECT_TRUE(mgr().GetCSVTable("t"));  // tried again, now found
    // One read for the failed attempt and one for the successful one: a failure is not remembered.
    EXPECT_EQ(mem.reads["t"], 2);
}

TEST_F(Registry, UnloadAllDropsEveryTable) {
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n40001\t\t好\t\t\n");
    mem.PutTsv("client_translation_English", "id:int:key\tk:string\n1\ta\n");
    auto row = CSVText::GetText(40001);
    ASSERT_TRUE(row);
    auto translation = mgr().GetCSVTable("client_translation_English");
    // Just CSVText has loaded through a table class. The translation table was fetched by name, so
    // it counts among the raw tables but has no class entry.
    EXPECT_EQ(mgr().csvDataDic.size(), 1u);
    EXPECT_EQ(mgr().csvTableDic.size(), 2u);

    mgr().UnLoadALlTable();
    EXPECT_TRUE(mgr().csvDataDic.empty());
    EXPECT_TRUE(mgr().csvTableDic.empty());
    EXPECT_EQ(CSVText::Instance().csvTable, nullptr);
    EXPECT_EQ(row->text(), "好");  // rows handed out stay valid

    auto again = CSVText::GetText(40001);
    ASSERT_TRUE(again);
    // The old row is still held by its shared pointer, so its address cannot be reused and a
    // different pointer proves that a new row was made.
    EXPECT_NE(again, row);
    EXPECT_EQ(mem.reads["text"], 2);
    EXPECT_NE(mgr().GetCSVTable("client_translation_English"), translation);
}

TEST_F(Registry, UnloadOneTableAndRegisterAgain) {
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n40001\t\t好\t\t\n");
    ASSERT_TRUE(CSVText::GetText(40001));
    // Keeps hold of the raw table, to show that unloading clears the table itself and does not
    // just remove it from the registry.
    auto shared = CSVText::Instance().csvTable;
    mgr().UnLoadData("text");
    EXPECT_TRUE(shared->GetAllCSVBytesData().Empty());  // holders of the table see it emptied
    EXPECT_TRUE(mgr().csvDataDic.empty());
    EXPECT_TRUE(mgr().csvTableDic.empty());

    // A single class unloaded without leaving the registry, then loaded again, replaces its entry.
    ASSERT_TRUE(CSVText::GetText(40001));
    // With false the class drops its data but its registry entry stays, as the count on the next
    // line shows. Loading again must then overwrite that entry, not fail on it or add another.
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
    // Fetches the undecoded row by its id list. It is the second row of the file, so its view
    // starts beyond the first row's bytes.
    auto row = mgr().GetBytesData("text", {40002});
    ASSERT_TRUE(row);
    mgr().UnLoadALlTable();
    // The new file uses the same name and id with another text. If the old row looked into the
    // reloaded bytes, it would return "new" below.
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n40002\t\tnew\t\t\n");
    ASSERT_TRUE(CSVText::GetText(40002));  // the file read again into fresh bytes
    // Index 2 is the text column, counted from 0 with the id first.
    EXPECT_EQ(row->ReadString(2), "second");
    EXPECT_EQ(row->ReadInt(0), 40002);
}


// The default loader reads the package folder through the checked file reads: nothing
// outside the package, through a link or a climbing path, and nothing oversized.
class PackageReads : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // Has to follow the base SetUp, which installs the in-memory loader that this call
        // removes.
        CSVHelper::ResetHooks();  // the package reader, not the in-memory files
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name is part of the folder name, so the tests of this fixture do not share
        // files; leftovers of an earlier run are removed first.
        base_ = engine::Paths::PersistentDataDir() / (std::string("tables-") + info->name());
        fs::remove_all(base_);
        const fs::path tables = base_ / "package" / CSVHelper::PATH_NAME;
        fs::create_directories(tables);
        fs::create_directories(base_ / "outside");
        const auto bytes = tablepack::Encode(tablepack::ParseTsv("id:int:key\tname:string\n1\ta\n", "t.tsv"));
        Write(tables / "t.bytes", bytes);
        Write(base_ / "outside" / "t.bytes", bytes);
        // This link has an absolute target outside the package, so opening it blindly would return
        // a valid table. The copy there has the same contents as the real one, which leaves the
        // location as the reason for refusing it.
        fs::create_symlink(base_ / "outside" / "t.bytes", tables / "out.bytes");
        fs::create_symlink("t.bytes", tables / "alias.bytes");  // stays inside: followed
        // Two files on either side of the limit: one of exactly the largest size allowed, the
        // other a single byte larger. Resizing sets the size without writing the contents.
        fs::resize_file(WriteEmpty(tables / "limit.bytes"), CSVHelper::kMaxTableFileBytes);
        fs::resize_file(WriteEmpty(tables / "huge.bytes"), CSVHelper::kMaxTableFileBytes + 1);
        engine::Paths::SetPackageDir(base_ / "package");
    }
    void TearDown() override {
        // The package folder setting is dropped before the folder is deleted, so no path override
        // is left pointing at a removed folder.
        engine::Paths::ResetOverrides();
        TableTest::TearDown();
        fs::remove_all(base_);
    }
    static void Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when the function returns.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    }
    static fs::path WriteEmpty(const fs::path& p) {
        // The braces matter: with parentheses the statement would declare a variable named p
        // instead of creating the file. The file has to exist before resize_file can be applied to
        // it.
        std::ofstream{p};
        return p;
    }
    fs::path base_;
};

TEST_F(PackageReads, OnlyFilesInsideThePackageWithinTheLimitAreRead) {
    // A null logged means that no error line may appear at all. That holds for the absent file
    // too: the reader just returns nothing, and reporting it is left to the registry.
    struct Case {
        std::string path;
        bool read;
        const char* logged;  // part of the error line, or none
    };
    // An absolute path to an existing, well-formed table, so it is refused for its form and not
    // because the file is absent.
    const std::string outside = (base_ / "outside" / "t.bytes").string();
    const Case cases[] = {
        {"Data/Table/t.bytes", true, nullptr},
        {"Data/Table/alias.bytes", true, nullptr},
        {"Data/Table/limit.bytes", true, nullptr},
        {"Data/Table/missing.bytes", false, nullptr},
        {"Data/Table/out.bytes", false, "leads out of its folder through a link"},
        {"Data/Table/huge.bytes", false, "larger than 16777216 bytes"},
        {"../outside/t.bytes", false, "not a path inside the package"},
        {outside, false, "not a path inside the package"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that an error logged by one case cannot satisfy or spoil
        // the next.
        engine::LogCapture log;
        auto bytes = CSVHelper::ReadPackageFile(c.path);
        EXPECT_EQ(bytes.has_value(), c.read) << c.path;
        if (c.logged) {
            EXPECT_TRUE(log.HasSubstring(c.logged)) << c.path;
        } else {
            EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << c.path;
        }
    }
    // The largest file allowed must arrive whole, not cut off.
    EXPECT_EQ(CSVHelper::ReadPackageFile("Data/Table/limit.bytes")->size(), CSVHelper::kMaxTableFileBytes);

    // Through the registry: a table behind a link out of the package is missing, not read.
    engine::LogCapture log;
    EXPECT_TRUE(CSVManager::Instance().GetCSVTable("t"));
    EXPECT_FALSE(CSVManager::Instance().GetCSVTable("out"));
    EXPECT_TRUE(log.Has("out表 文件读取失败 Data/Table/out.bytes"));
}

// The reader keeps no old folder: a package folder replaced at its path, or another one
// set, is the one read next.
TEST_F(PackageReads, AReplacedOrChangedPackageFolderIsReadAnew) {
    // Builds a package folder holding one table. Each call is given different rows, so comparing
    // the bytes shows which folder was read.
    auto tableFile = [](const fs::path& package, const std::string& tsv) {
        fs::create_directories(package / CSVHelper::PATH_NAME);
        Write(package / CSVHelper::PATH_NAME / "t.bytes", tablepack::Encode(tablepack::ParseTsv(tsv, "t.tsv")));
    };
    const auto first = CSVHelper::ReadPackageFile("Data/Table/t.bytes");
    ASSERT_TRUE(first);

    // The path stays the same while the folder behind it changes. A reader holding on to the
    // folder it opened first would go on reading the renamed one and return the old bytes.
    fs::rename(base_ / "package", base_ / "old-package");
    tableFile(base_ / "package", "id:int:key\tname:string\n1\tanother name\n2\tb\n");
    const auto replaced = CSVHelper::ReadPackageFile("Data/Table/t.bytes");
    ASSERT_TRUE(replaced);
    EXPECT_NE(*replaced, *first);

    tableFile(base_ / "elsewhere", "id:int:key\tname:string\n7\tc\n");
    engine::Paths::SetPackageDir(base_ / "elsewhere");
    const auto elsewhere = CSVHelper::ReadPackageFile("Data/Table/t.bytes");
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(*elsewhere, *replaced);

    fs::remove_all(base_ / "elsewhere");
    // Once the folder is gone the read must fail; bytes read from it earlier may not be served
    // again.
    EXPECT_FALSE(CSVHelper::ReadPackageFile("Data/Table/t.bytes"));
}

}  // namespace
