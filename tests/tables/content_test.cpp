// The packed content tables of the package folder, read back through the table classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "tables/CSVTables.h"
#include "tables/TableEnums.h"
#include "tools/tablepack/TablePack.h"

namespace {

// Gives the path of the authored TSV in the source tree. It serves as the expected side of the
// round trip, while the table classes deliver the packed side.
std::string SourceOf(const std::string& table) {
    return std::string(PAIRTABLE_SOURCE_DIR) + "/content/tables/" + table + ".tsv";
}

// Unlike TableTest, this fixture installs no in-memory loader, so tables come through the loader
// in place after the reset. Resetting on both sides keeps tables cached by one test out of the
// next.
class ContentTables : public ::testing::Test {
protected:
    void SetUp() override { engine::Runtime::Reset(); }
    void TearDown() override { engine::Runtime::Reset(); }
};

// Every column of every row, read by the table class, equals the cell of the TSV.
TEST_F(ContentTables, EveryTableRoundTripsThroughPackerAndReader) {
    // Opened before the first table is loaded, so the checks at the end of the test cover what
    // loading and decoding logged for the whole set of tables.
    engine::LogCapture log;
    std::set<std::string> seen;
    // The lambda is called once per table class, with the class as its template argument. A
    // failing ASSERT inside it returns from the lambda, not from the test, so one broken table
    // ends its own check and the next one still runs.
    ForEachTableClass([&]<typename T>() {
        const std::string name = T::tableName;
        SCOPED_TRACE(name);
        seen.insert(name);
        auto tsv = tablepack::ReadTsv(SourceOf(name));
        auto all = T::GetAllDic(true);
        // Has to hold before the loop below, which indexes the TSV rows by a running counter and
        // would read past their end if the packed table had more rows.
        ASSERT_EQ(all->Size(), tsv.rows.size());
        ASSERT_EQ(T::Instance().csvTable->fieldList->size(), tsv.columns.size());
        size_t r = 0;
        // Rows are paired by position, not by key, so this also demands that the dictionary
        // iterates in the order of the TSV lines.
        for (const auto& [key, row] : *all) {
            const auto& cells = tsv.rows[r].cells;
            // The key is the id of the key cell in packed form. For a single id that is the
            // sign-extended number, so a cell of -1 is expected under 0xFFFFFFFFFFFFFFFF.
            EXPECT_EQ(key, CSVHelper::GetKey(std::stoi(cells[tsv.keyColumn])));
            size_t c = 0;
            row->VisitColumns([&](const char* column, const std::string& value) {
                // Keeps the column lookups below in range when a class visits more columns than
                // the TSV has. The ASSERT leaves just the visitor call for that column.
                ASSERT_LT(c, tsv.columns.size());
                EXPECT_EQ(column, tsv.columns[c].name) << "column " << c + 1;
                // The raw cell text is not compared directly. ReadBackCell turns it into the text
                // expected from the reader for that column's field type.
                EXPECT_EQ(value, tablepack::ReadBackCell(tsv.columns[c].field, cells[c]))
                    << name << ".tsv line " << tsv.rows[r].line << " column " << column;
                ++c;
            });
            // Catches a class that visits fewer columns than the TSV declares, which the checks
            // inside the visitor cannot notice.
            EXPECT_EQ(c, tsv.columns.size());
            ++r;
        }
    });
    // Compares both ways: a registered table name without a class fails, and so does a class whose
    // name is not registered.
    EXPECT_EQ(seen, std::set<std::string>(TableName::All().begin(), TableName::All().end()));
    EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.Lines(engine::LogLevel::Warning).empty());
}

// Collects the ids for which the lookup returns null, in the order given. Callers compare the
// result with an empty vector, so a failure prints the ids that have no row instead of a bare
// false. T is deduced from the function pointer passed in.
template <typename T>
std::vector<int32_t> Missing(std::shared_ptr<T> (*lookup)(int32_t), std::vector<int32_t> ids) {
    std::vector<int32_t> missing;
    for (int32_t id : ids) {
        if (!lookup(id)) missing.push_back(id);
    }
    return missing;
}

// Both ends are included: Range(1001, 1003) gives 1001, 1002 and 1003. A first above last gives an
// empty list.
std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    for (int32_t i = first; i <= last; ++i) ids.push_back(i);
    return ids;
}

// The rows the game looks up by fixed ids.
TEST_F(ContentTables, HoldTheRowsTheGameLooksUp) {
    EXPECT_TRUE(CSVGame_config::CheckAtStartup());
    EXPECT_EQ(Missing(&CSVText::GetText,
                      {40001, 40006, 40007, 40008, 40009, 40010, 40011, 40012, 40013, 40014, 40015, 40016, 40017,
                       40018, 40019, 40021, 40022, 40025, 40026, 40027, 40028, 40029, 40030, 40036, 40043, 40054,
                       40055, 40056, 40057, 40058, 40059, 40060, 40061, 40062, 40063, 40064, 40065, 40066, 40067,
                       40068, 40069, 40070, 40071, 40072, 40073, 40074, 40075, 40076, 40077, 40078, 40079, 40080,
                       40081, 40084, 40085, 40086, 40087, 40088, 40089, 40090, 40091, 40092, 40093, 40094, 40095,
                       40096, 40097, 40099, 40100, 40101, 40102, 40112, 40113, 40114, 40115, 40116, 40117, 40120,
                       40121, 40122, 40123, 40124}),
              std::vector<int32_t>{});
    auto items = Range(80001, 80011);
    // Puts the two low ids in front of 80001 to 80011, so 13 items are looked up in one call.
    items.insert(items.begin(), {10001, 10002});
    EXPECT_EQ(Missing(&CSVItem::GetItem, items), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVProp::GetProp, Range(1001, 1011)), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVShare::GetShare, Range(1001, 1007)), std::vector<int32_t>{});
    // Each number between the two enumerators is demanded, so a new region placed between them
    // needs its row in the table as well.
    EXPECT_EQ(Missing(&CSVRegion::GetRegion,
                      Range(static_cast<int32_t>(RegionType::Unknown), static_cast<int32_t>(RegionType::Taiwan))),
              std::vector<int32_t>{});
    // A negative id is an ordinary key here; it is packed by sign extension like the other single
    // ids.
    EXPECT_EQ(Missing(&CSVServerCode::GetServerCode, {-1}), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVPvp_level::GetPvp_level, {10001}), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVPvpExpression::GetPvpExpression, {1001, 1002, 1003}), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVSetting::GetSetting, {2}), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVTopic::GetTopic, {1}), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVAssets::GetAssets, {101, 102}), std::vector<int32_t>{});
    EXPECT_EQ(Missing(&CSVSkin::GetSkin, {20001}), std::vector<int32_t>{});
    EXPECT_EQ(CSVSkin::GetSkin(20001)->getSkin(), 0);
}

// Links between tables and the orderings the screens rely on.
TEST_F(ContentTables, AreConsistent) {
    // Every prop names its item and its texts; every skin has an item granting it.
    for (const auto& [key, prop] : *CSVProp::GetAllDic(true)) {
        // An itemID of 0 means that the prop has no item, so there is no link to check.
        if (prop->itemID()) {
            EXPECT_TRUE(CSVItem::GetItem(prop->itemID())) << prop->propId();
        }
        for (int32_t text : {prop->broadcastId1(), prop->broadcastId2()}) {
            // Zero and negative text ids count as no text and are skipped.
            if (text > 0) {
                EXPECT_TRUE(CSVText::GetText(text)) << prop->propId();
            }
        }
    }
    std::set<int32_t> ways;
    for (const auto& [key, skin] : *CSVSkin::GetAllDic(true)) {
        ways.insert(skin->getSkin());
        // A skin and the item granting it share one id. The ASSERT ends the test when the item is
        // absent, because the next check dereferences it.
        auto item = CSVItem::GetItem(skin->id());
        ASSERT_TRUE(item) << skin->id();
        EXPECT_EQ(item->itemType(), 2);
    }
    // An exact match: each value from 0 to 5 must be used by at least one skin, and a value
    // outside that range fails too.
    EXPECT_EQ(ways, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_GE(CSVSkin::GetAllDic(true)->Size(), 12u);
    for (const auto& [key, shop] : *CSVShop::GetAllDic(true)) EXPECT_TRUE(CSVItem::GetItem(shop->itemID()));

    // Segments numbered from 1001 with strictly ascending scores up to 5000.
    auto ranks = CSVPvp_Rank::GetAllDic(true);
    // Starting at -1 lets the first segment have a score of 0 and still pass the strictly greater
    // check.
    int32_t expectId = 1001, last = -1;
    for (const auto& [key, rank] : *ranks) {
        // Compares first and advances afterwards: the first row must be 1001, the second 1002, and
        // so on. A gap or a row out of order fails.
        EXPECT_EQ(rank->pvpRank_Id(), expectId++);
        EXPECT_GT(rank->class_score(), last);
        last = rank->class_score();
    }
    // Scores ascend strictly, so the value left over from the loop is the highest one. An empty
    // table would leave -1 and fail here.
    EXPECT_EQ(last, 5000);
    // Reward points in ascending score, each an even list of existing item ids and counts.
    last = -1;
    for (const auto& [key, point] : *CSVPvp_segmentReward::GetAllDic(true)) {
        EXPECT_GT(point->class_score(), last);
        last = point->class_score();
        if (point->pvpRank_Id()) {  // a segment's point carries that segment's name
            auto rank = CSVPvp_Rank::GetPvp_Rank(point->pvpRank_Id());
            ASSERT_TRUE(rank) << point->reward_id();
            EXPECT_EQ(point->Class_name(), rank->Class_name()) << point->reward_id();
        }
        ASSERT_EQ(point->score_reward.size() % 2, 0u);
        // Ids sit at even positions with their counts behind them: a list of 10001, 5, 80001, 1
        // looks up 10001 and 80001. The counts themselves are not checked.
        for (size_t i = 0; i < point->score_reward.size(); i += 2) {
            EXPECT_TRUE(CSVItem::GetItem(point->score_reward[i])) << point->reward_id();
        }
    }
    // Every vibration pattern names existing pulses.
    for (const auto& [key, config] : *CSVVibrateConfig::GetAllDic(true)) {
        // Pulse ids are taken from the even positions of the pattern; the numbers between them are
        // not looked up.
        for (size_t i = 0; i < config->pattern.size(); i += 2) EXPECT_TRUE(CSVVibrateMode::GetVibrateMode(config->pattern[i]));
    }
    // Quality levels from 1 up, each naming values of the quality enumerations.
    for (const auto& [key, q] : *CSVQualitySettings::GetAllDic(true)) {
        EXPECT_GE(q->id(), 1);
        EXPECT_TRUE(q->texture() >= static_cast<int32_t>(ETextureQuality::Low) &&
                    q->texture() <= static_cast<int32_t>(ETextureQuality::Hight)) << q->id();
        EXPECT_TRUE(q->resolution() >= static_cast<int32_t>(EResolutionQuality::Low) &&
                    q->resolution() <= static_cast<int32_t>(EResolutionQuality::Hight)) << q->id();
        // Texture and resolution may lie anywhere from the lowest to the highest level, but the
        // frame rate must equal one of the two enumerators; a number between them is refused.
        EXPECT_TRUE(q->AndroidframeRate() == static_cast<int32_t>(EFrameRateQuality::Low) ||
                    q->AndroidframeRate() == static_cast<int32_t>(EFrameRateQuality::Hight)) << q->id();
    }
    // Weekday lists hold day numbers 0 to 6.
    auto cfg = CSVGame_config::GetGame_config(1);
    // Pointers let one loop check the four lists in place. An empty list fails, so each of these
    // modes must open on at least one day.
    for (const auto* days : {&cfg->fruitsModeOpenInWeek, &cfg->shoesModeOpenInWeek, &cfg->WFoodModeOpenInWeek,
                             &cfg->lipstickModeOpenInWeek}) {
        EXPECT_FALSE(days->empty());
        for (int32_t d : *days) EXPECT_TRUE(d >= 0 && d <= 6);
    }
}

}  // namespace
