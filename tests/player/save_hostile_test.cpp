// Damaged save records fed to the save repository's real load: at the stored Base64 text,
// at the gzip stream inside it and at the JSON record inside that. Nothing thrown or read
// out of bounds (ASan, UBSan in ci); a record that cannot be read is kept aside, logged, and
// the game starts from a fresh record; a record that reads keeps loading and saving.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/codec/Base64.h"
#include "engine/codec/Gzip.h"
#include "player/PlayeData.h"
#include "player/RecordDataTools.h"
#include "player/SaveGameController.h"
#include "player/SkinSystem.h"
#include "tables/CSVTables.h"
#include "tests/support/Hostile.h"
#include "tests/support/RuntimeTest.h"

namespace {

class SaveHostileTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        auto root = engine::Paths::PersistentDataDir() / "save-hostile";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::Paths::SetPersistentDataDir(root);
        engine::Prefs::DeleteAll();
        SaveGameController::monotonicTicks = [this] { return ++ticks; };
        auto& save = SaveGameController::Instance();
        save.LoadGame();
        PlayeData::Instance().playTimeString = "2026-12-28";
        save.SaveGame(true);
        stored = engine::Prefs::GetString(Key());
        ASSERT_TRUE(RecordDataTools::DecompressData(stored, json));
    }
    void TearDown() override {
        SaveGameController::monotonicTicks = nullptr;
        engine::Prefs::DeleteAll();
        engine::Paths::ResetOverrides();
        RuntimeTest::TearDown();
    }
    static std::string Key() { return engine::Paths::PersistentDataDir().string() + "/File/Ivz9l2T37a2Yxd66.json"; }

    // Loads `text` as the stored record, then plays the record's users: skins and a save.
    hostile::Outcome Load(const std::string& text) {
        engine::Prefs::SetString(Key(), text);
        auto& save = SaveGameController::Instance();
        save.HotRead();
        (void)SkinSystem::Instance().HaveAllSkin();
        (void)SkinSystem::Instance().HaveAllTiaozhanSkin();
        save.SaveGame(true);
        return hostile::RefusedIf(save.IsInitThisTime());
    }

    int64_t ticks = 1'000'000'000;
    std::string stored, json;
};

TEST_F(SaveHostileTest, DamageAtEveryLayerIsKeptAsideOrReadInRange) {
    ASSERT_EQ(Load(stored), hostile::Outcome::Accepted);
    const std::string gz = engine::ToString(engine::Gzip::Compress(engine::AsBytes(json)));
    struct Layer {
        const char* what;
        std::vector<hostile::Mutant> mutants;
        std::function<std::string(const std::string&)> wrap;
        int leastRefused;
    };
    const Layer layers[] = {
        {"Base64 text", hostile::ByteMutants(stored, 21), [](const std::string& s) { return s; }, 40},
        {"gzip stream", hostile::ByteMutants(gz, 22),
         [](const std::string& s) { return engine::Base64::Encode(engine::AsBytes(s)); }, 40},
        {"JSON record", hostile::JsonMutants(json, 60),
         [](const std::string& s) { return RecordDataTools::CompressData(s); }, 5},
    };
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.what);
        auto tally = hostile::Feed(layer.mutants, [&](const std::string& m) {
            const std::string text = layer.wrap(m);
            auto outcome = Load(text);
            // No text is no record: a fresh start with nothing to report.
            if (text.empty()) return hostile::Outcome::Accepted;
            // The damaged text is kept aside for support, and the fresh record holds each
            // skin of the table once.
            if (outcome == hostile::Outcome::Refused) {
                EXPECT_EQ(engine::Prefs::GetString(Key() + SaveRepository::damagedSuffix), text);
                EXPECT_EQ(SkinSystem::Instance().data->allSkinData.size(), CSVSkin::GetAllDic(true)->Size());
            }
            engine::Prefs::DeleteKey(Key() + SaveRepository::damagedSuffix);
            return outcome;
        });
        EXPECT_GE(tally.refused, layer.leastRefused);
    }
}

// Numbers outside the range of the member they are read into are refused member by member
// (the conversion itself would be undefined); the member keeps its present value.
TEST_F(SaveHostileTest, NumbersOutsideTheirMembersRangeKeepThePresentValue) {
    auto& p = PlayeData::Instance();
    const int province = p.nextDayProvinceId;
    const int apprise = p.apprise;
    const struct {
        const char* member;
        const char* value;
    } cases[] = {
        {"nextDayProvinceId", "1e308"},
        {"nextDayProvinceId", "-2147483649"},
        {"nextDayProvinceId", "18446744073709551615"},
        {"apprise", "-1e19"},
        {"apprise", "2147483648.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.value);
        engine::LogCapture log;
        auto doc = nlohmann::ordered_json::parse(json);
        std::string text = doc.dump();
        const std::string key = std::string("\"") + c.member + "\":";
        size_t at = text.find(key) + key.size();
        text.replace(at, text.find_first_of(",}", at) - at, c.value);
        EXPECT_EQ(Load(RecordDataTools::CompressData(text)), hostile::Outcome::Accepted);
        EXPECT_EQ(p.nextDayProvinceId, province);
        EXPECT_EQ(p.apprise, apprise);
        EXPECT_TRUE(log.HasSubstring(std::string("存档字段超出范围 ") + c.member));
    }
    // A float list with a value no float holds is refused whole.
    auto doc = nlohmann::ordered_json::parse(json);
    doc["prefsFloatDataKey"] = {"a", "b"};
    doc["prefsFloatDataValue"] = {1.5, 1e300};
    SaveDataGame record;
    engine::LogCapture log;
    ASSERT_TRUE(SaveDataGame::FromJson(doc.dump(), record));
    EXPECT_TRUE(record.prefsFloatDataValue.empty());
    EXPECT_EQ(record.prefsFloatDataKey.size(), 2u);
    EXPECT_TRUE(log.HasSubstring("存档字段超出范围 prefsFloatDataValue"));
}

// A record as large as the limit allows, inflating past it, is refused without being
// inflated whole.
TEST_F(SaveHostileTest, ARecordInflatingPastTheLimitIsRefused) {
    std::string huge(RecordDataTools::kMaxRecordBytes + 1, ' ');
    huge.front() = '{';
    huge.back() = '}';
    EXPECT_EQ(Load(RecordDataTools::CompressData(huge)), hostile::Outcome::Refused);
}

}  // namespace
