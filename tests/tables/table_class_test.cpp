/*
 * Runs the table row classes over small tables packed in memory, from TSV text down to the values
 * a caller reads. A test puts a file into mem, reads it through the static getters, then checks
 * the rows, the number of file reads and the captured log lines. Those getters share cached rows
 * and cached files, so the order of calls inside a test matters: a single lookup before a full
 * walk, or an unload between two walks, changes what the cache holds when the next call is
 * answered.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TableFiles.h"
#include "engine/Log.h"
#include "tables/CSVTables.h"

namespace {

// The order and number of columns matter: TextWithBadRow counts five of them in its header size,
// and ReadString(2) means text because id is 0 and ID is 1.
const char* kTextHeader = "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n";

// A text table whose row 40002 carries tag 5 in its id cell (a form no reader accepts).
std::vector<uint8_t> TextWithBadRow() {
    auto table = tablepack::ParseTsv(std::string(kTextHeader) + "40001\ta\t一\tp\td\n40002\tb\t二\tp\td\n40003\tc\t三\tp\td\n",
                                     "text.tsv");
    auto bytes = tablepack::Encode(table);
    // Row 2 starts after the header (8 + 5 * 4), row 1 (8 + 4 + its length).
    size_t row1 = 8 + 5 * 4;
    int32_t len1;
    // The length of row 1 lies 8 bytes into the row, at offset 28 + 8 = 36. memcpy reads it there
    // without any need for alignment.
    std::memcpy(&len1, bytes.data() + row1 + 8, 4);
    // Row 1 takes 12 + len1 bytes; the second 12 steps over the prefix of row 2 to its first cell,
    // which begins with the type tag.
    size_t row2Cells = row1 + 12 + static_cast<size_t>(len1) + 12;
    // EXPECT is used because ASSERT only works in functions that return void. 40002 is above
    // 32767, so it needs the unsigned form; a changed layout is reported here and not just as an
    // odd failure in the test.
    EXPECT_EQ(bytes[row2Cells], 8);  // 40002 as an unsigned short
    bytes[row2Cells] = 5;
    return bytes;
}

class TableClasses : public TableTest {
protected:
    // The escaped \\n reaches the file as a backslash and an n, and the reader has to turn it into
    // a line break. Rows 40002 and 40003 leave their last two cells empty.
    void PutTexts() { mem.PutTsv("text", std::string(kTextHeader) + "40001\ta\t你好{0}\tp\t标题\n40002\tb\t第二\\n行\t\t\n40003\tc\t三\t\t\n"); }
};

TEST_F(TableClasses, LookupDecodesOnceAndCaches) {
    PutTexts();
    auto row = CSVText::GetText(40001);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id(), 40001);
    EXPECT_EQ(row->ID(), "a");
    EXPECT_EQ(row->text(), "你好{0}");
    EXPECT_EQ(row->interface_panel(), "p");
    EXPECT_EQ(row->description(), "标题");
    EXPECT_EQ(CSVText::GetText(40002)->text(), "第二\n行");
    // Compares pointers, not contents: a repeated lookup has to return the same row object.
    EXPECT_EQ(CSVText::GetText(40001), row);
    EXPECT_EQ(mem.reads["text"], 1);
    EXPECT_EQ(CSVText::Instance().Name(), "text");
    EXPECT_EQ(row->bytesData, CSVText::Instance().GetCSVBytesData(40001));
    EXPECT_EQ(row->ReadString(2), "你好{0}");  // indexed reads of the row's own bytes
}

TEST_F(TableClasses, MissingIdLogsAndLeavesTheCacheAlone) {
    PutTexts();
    engine::LogCapture log;
    EXPECT_FALSE(CSVText::GetText(99));
    EXPECT_FALSE(CSVText::GetText(99));
    // Each miss logs again, so two lookups give two lines, yet neither leaves a null entry among
    // the three rows.
    EXPECT_EQ(log.Count("text 表 key 99 出错了"), 2u);
    auto all = CSVText::GetAllDic(true);
    EXPECT_EQ(all->Size(), 3u);
    EXPECT_FALSE(all->Contains(99));
}

TEST_F(TableClasses, BadRowIsLoggedOnceAndLeftOutOfWalks) {
    mem.files["text"] = TextWithBadRow();
    engine::LogCapture log;
    EXPECT_FALSE(CSVText::GetText(40002));
    EXPECT_FALSE(CSVText::GetText(40002));
    auto all = CSVText::GetAllDic(false);
    std::vector<uint64_t> keys;
    for (const auto& [key, row] : *all) {
        ASSERT_TRUE(row);
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<uint64_t>{40001, 40003}));
    // The answers are equal only if both are the same map, so a row that cannot be decoded must
    // not stop the cache from counting as complete.
    EXPECT_EQ(CSVText::GetAllDic(true), CSVText::GetAllDic(true));  // complete: the cache itself
    auto errors = log.Lines(engine::LogLevel::Error);
    size_t decodeErrors = 0;
    // rfind from position 0 matches only at the start of the line, and the comparison adds 0 or 1.
    // Two lookups and three walks met the bad row, but its decoding error is logged once, while
    // the key line below comes once per lookup.
    for (const auto& line : errors) decodeErrors += line.rfind("text表 解析出错 数据读取出错了", 0) == 0;
    EXPECT_EQ(decodeErrors, 1u);
    EXPECT_EQ(log.Count("text 表 key 40002 出错了"), 2u);
}

TEST_F(TableClasses, GetAllIsInFileOrderAfterSingleLookups) {
    PutTexts();
    // Looking up the last row first makes lookup order differ from file order: a map filled as
    // rows were asked for would begin 40003, 40001.
    auto third = CSVText::GetText(40003);
    auto first = CSVText::GetText(40001);
    auto all = CSVText::GetAllDic(false);
    std::vector<uint64_t> keys;
    for (const auto& [key, row] : *all) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<uint64_t>{40001, 40002, 40003}));
    EXPECT_EQ(*all->Find(40003), third);  // rows already decoded are reused
    EXPECT_EQ(*all->Find(40001), first);
    EXPECT_EQ(*all->Find(40002), CSVText::GetText(40002));  // the cache holds what the walk made
    auto cached = CSVText::GetAllDic(true);
    EXPECT_NE(cached, all);                    // the earlier map was a new one
    EXPECT_EQ(CSVText::GetAllDic(false), cached);  // now the cache itself, in file order
    keys.clear();
    for (const auto& [key, row] : *cached) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<uint64_t>{40001, 40002, 40003}));
}

// Callers walk the map straight off the call: `for (auto& r : *X::GetAllDic(...))`. The
// map must outlive that walk whatever the flag, the state of the cache or the file.
TEST_F(TableClasses, WalkingTheAnswerInPlaceIsSafe) {
    auto walk = [](bool isCache) {
        std::vector<uint64_t> keys;
        // Before C++23 a range-for keeps alive only what the dereference yields, so a pointer
        // returned by value is destroyed before the first row is visited.
        for (const auto& [key, row] : *CSVText::GetAllDic(isCache)) {
            EXPECT_EQ(row->id(), static_cast<int32_t>(key));
            keys.push_back(key);
        }
        return keys;
    };
    const std::vector<uint64_t> all{40001, 40002, 40003};
    {
        engine::LogCapture log;  // the missing file's error lines
        EXPECT_TRUE(walk(false).empty());
        EXPECT_TRUE(walk(true).empty());
    }
    // The failed walks above must not have cached an empty result, or these rows would stay
    // hidden.
    PutTexts();
    EXPECT_EQ(walk(false), all);  // nothing cached yet
    // Unloading here means the lookup that follows leaves a single row cached, and the walk has to
    // supply the other two.
    CSVText::UnLoad(true);
    CSVText::GetText(40003);
    EXPECT_EQ(walk(false), all);  // part of the rows cached
    EXPECT_EQ(walk(false), all);  // the complete cache
    CSVText::UnLoad(true);
    CSVText::GetText(40002);
    EXPECT_EQ(walk(true), all);
}

TEST_F(TableClasses, UnloadWithRemoveReadsTheFileAgain) {
    PutTexts();
    auto row = CSVText::GetText(40001);
    CSVText::UnLoad(true);
    EXPECT_TRUE(CSVManager::Instance().csvDataDic.empty());
    auto again = CSVText::GetText(40001);
    ASSERT_TRUE(again);
    // The first row is still held and read after the unload, so a different pointer means a newly
    // decoded row and not a reused address.
    EXPECT_NE(again, row);
    EXPECT_EQ(again->text(), row->text());
    EXPECT_EQ(mem.reads["text"], 2);
}

TEST_F(TableClasses, MissingFileGivesNoneAndCachesNothing) {
    engine::LogCapture log;
    EXPECT_FALSE(CSVText::GetText(40001));
    // Without a file the answer is an empty map and not null, so it can be dereferenced directly.
    EXPECT_TRUE(CSVText::GetAllDic(true)->Empty());
    EXPECT_TRUE(log.Has("text表 文件读取失败 Data/Table/text.bytes"));
    EXPECT_TRUE(log.Has("text 表 key 40001 出错了"));
    EXPECT_TRUE(CSVManager::Instance().csvDataDic.empty());
    EXPECT_TRUE(CSVManager::Instance().csvTableDic.empty());
    PutTexts();
    EXPECT_TRUE(CSVText::GetText(40001));  // the next use tries again
}

TEST_F(TableClasses, TranslatedColumnsAndTheAllOnesKey) {
    mem.PutTsv("ServerCode", "id:int:key\tpri_msg:string:translate\tenum_ServerCode:string\n-1\t  网络异常\\n请重试  \tFAIL\n0\t   \tOK\n");
    auto row = CSVServerCode::GetServerCode(-1);
    ASSERT_TRUE(row);
    // The int id -1 is widened with its sign, which makes the 64-bit key all ones.
    EXPECT_EQ(CSVServerCode::Instance().GetCSVBytesData(0xFFFFFFFFFFFFFFFFull), row->bytesData);
    EXPECT_EQ(row->msg(), "网络异常\n请重试");
    EXPECT_EQ(row->enum_ServerCode(), "FAIL");
    EXPECT_EQ(CSVServerCode::GetServerCode(0)->msg(), "");
    // Row 0 was already read once, so the hook must still be asked on a later call. It receives
    // the cell untrimmed, and its result is not trimmed either: the three spaces remain after the
    // table name.
    CSVHelper::languageValue = [](const std::string& text, const std::string& table) { return "#" + table + text; };
    EXPECT_EQ(CSVServerCode::GetServerCode(0)->msg(), "#ServerCode   ");
}

TEST_F(TableClasses, ListColumnsAndFloats) {
    mem.PutTsv("VibrateConfig", "id:int:key\tpattern:int[]\n1\t1,250,2\n2\t\n");
    EXPECT_EQ(CSVVibrateConfig::GetVibrateConfig(1)->pattern, (std::vector<int32_t>{1, 250, 2}));
    EXPECT_TRUE(CSVVibrateConfig::GetVibrateConfig(2)->pattern.empty());
    // 70000 does not fit in 16 bits and -7 needs its sign; 1.5 is exact in binary, so the float
    // can be compared with plain equality.
    mem.PutTsv("pvp_matching", "id:int:key\tability:int\ttime_wait:int\tvalue:float\n3\t-7\t70000\t1.5\n");
    auto m = CSVPvp_matching::GetPvp_matching(3);
    EXPECT_EQ(m->ability(), -7);
    EXPECT_EQ(m->time_wait(), 70000);
    EXPECT_EQ(m->value(), 1.5f);
}

TEST_F(TableClasses, GameConfigGuardsItsDraws) {
    auto draw = [](int32_t, int32_t max) { return max - 1; };  // the top of [min, max)
    struct Case {
        int jumpMin, jumpMax, pvpMin, pvpMax, giftStart, giftEnd;
        int jump, pvpJump, gift;
    };
    // The first case has proper ranges: 6 - 1 = 5, 4 - 1 = 3, and a gift range of 60 - 20 = 40
    // gives 39. The second has empty ranges and the third reversed ones; both fall back to the
    // minimum for jumps and to 0 for the gift delay.
    const Case cases[] = {
        {3, 6, 2, 4, 60, 20, 5, 3, 39},
        {4, 4, 5, 5, 30, 30, 4, 5, 0},
        {7, 2, 9, 1, 10, 40, 7, 9, 0},
    };
    auto table = tablepack::ReadTsv(std::string(PAIRTABLE_SOURCE_DIR) + "/content/tables/game_config.tsv");
    // Overwrites one cell of the first row by column name; a name that matches no column changes
    // nothing.
    auto set = [&](const std::string& column, int value) {
        for (size_t i = 0; i < table.columns.size(); ++i) {
            if (table.columns[i].name == column) table.rows.at(0).cells[i] = std::to_string(value);
        }
    };
    for (const Case& c : cases) {
        engine::Runtime::Reset();
        mem.Install();
        set("prop_jump_num_min", c.jumpMin);
        set("prop_jump_num_max", c.jumpMax);
        set("pvpprop_jump_num_min", c.pvpMin);
        set("pvpprop_jump_num_max", c.pvpMax);
        set("gift_start", c.giftStart);
        set("gift_end", c.giftEnd);
        mem.files["game_config"] = tablepack::Encode(table);
        ASSERT_TRUE(CSVGame_config::CheckAtStartup());
        auto cfg = CSVGame_config::GetGame_config(1);
        EXPECT_EQ(cfg->JumpNum(false, draw), c.jump);
        EXPECT_EQ(cfg->JumpNum(true, draw), c.pvpJump);
        EXPECT_EQ(cfg->GiftDelay(draw), c.gift);
        for (int i = 0; i < 50; ++i) {  // the engine's generator by default
            int32_t jump = cfg->JumpNum(false);
            // With min >= max no number satisfies the second half, so only the minimum itself
            // passes.
            EXPECT_TRUE(jump == c.jumpMin || (jump >= c.jumpMin && jump < c.jumpMax)) << jump;
            int32_t gift = cfg->GiftDelay();
            EXPECT_TRUE(gift == 0 || (gift > 0 && gift < c.giftStart - c.giftEnd)) << gift;
        }
    }
}

TEST_F(TableClasses, MissingGameConfigRowIsReportedAtStartup) {
    // The table loads and has a row, but the startup check needs row 1. It fails with two lines,
    // one for the key and one of its own.
    mem.PutTsv("game_config", "id:int:key\n2\n");
    engine::LogCapture log;
    EXPECT_FALSE(CSVGame_config::CheckAtStartup());
    EXPECT_TRUE(log.Has("game_config 表 key 1 出错了"));
    EXPECT_TRUE(log.HasSubstring("game_config 表缺少第1行"));
}

}  // namespace
