// The save facade and the local save record.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "player/PlayeData.h"
#include "player/RecordDataTools.h"
#include "player/SaveGameController.h"
#include "player/SkinSystem.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "tests/support/RuntimeTest.h"

namespace {

// Gives each test its own empty data directory, empty Prefs and a tick counter that moves only
// when the test moves it, so the time windows can be checked to a single tick.
class SaveTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the running test, so tests do not see each other's files; removing it first
        // drops what an earlier run left behind.
        auto root = engine::Paths::PersistentDataDir() / (std::string("save.") + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::Paths::SetPersistentDataDir(root);
        engine::Prefs::DeleteAll();
        // The hook captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        SaveGameController::monotonicTicks = [this] { return ticks; };
    }
    void TearDown() override {
        SaveGameController::monotonicTicks = nullptr;
        engine::Prefs::DeleteAll();
        engine::Paths::ResetOverrides();
        RuntimeTest::TearDown();
    }
    // The record's path serves as its Prefs key. The same string is also the real path of the
    // legacy file, which the import test writes to. It contains the data directory, so it is only
    // right once SetUp has redirected that.
    static std::string Key() {
        return engine::Paths::PersistentDataDir().string() + "/File/Ivz9l2T37a2Yxd66.json";
    }
    static nlohmann::ordered_json StoredRecord() {
        // Parsed as ordered_json because the plain json type sorts its members, which would hide
        // the written order that a test compares.
        std::string json;
        EXPECT_TRUE(RecordDataTools::DecompressData(engine::Prefs::GetString(Key()), json));
        return nlohmann::ordered_json::parse(json);
    }
    static void Store(const std::string& json) { engine::Prefs::SetString(Key(), RecordDataTools::CompressData(json)); }

    // One second is 10,000,000 ticks.
    int64_t ticks = 1;
};

TEST_F(SaveTest, FreshRecordIsStoredUnderTheRecordPathWithItsMembersInOrder) {
    auto& save = SaveGameController::Instance();
    save.LoadGame();
    EXPECT_TRUE(save.IsInitThisTime());
    auto& p = PlayeData::Instance();
    EXPECT_TRUE(p.MusicIsOn);
    EXPECT_TRUE(p.SoundIsOn);
    EXPECT_FALSE(p.VibrationIsOn);
    EXPECT_EQ(p.playerSkinId, 20001);
    EXPECT_TRUE(p.canChangeProvince);
    EXPECT_EQ(p.nextDayProvinceId, 100);
    EXPECT_EQ(engine::Prefs::GetString("dirtyRecord"), "-1");

    // Set before the save so that the log line has an id to mask: two characters stay and the rest
    // becomes asterisks.
    engine::Prefs::SetString("openId", "player-open-id");
    engine::LogCapture log;
    save.SaveGame(true);
    EXPECT_TRUE(log.HasSubstring("playerData的openId=pl********, 保存记录时间戳 "));
    EXPECT_FALSE(log.HasSubstring("player-open-id")) << "the open id is masked";
    EXPECT_EQ(engine::Prefs::GetString("simpleRecord"), "Value");
    EXPECT_FALSE(engine::Prefs::GetString("recordUpdateTime").empty());
    auto doc = StoredRecord();
    std::vector<std::string> members;
    for (const auto& [k, v] : doc.items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"prefsIntDataKey", "prefsIntDataValue", "prefsFloatDataKey",
                                                 "prefsFloatDataValue", "prefsStringDataKey", "prefsStringDataValue",
                                                 "visitorCanPlayNextTime", "nextDayProvinceId", "MusicIsOn",
                                                 "SoundIsOn", "VibrationIsOn", "apprise", "playTimeString",
                                                 "isOpenApprise", "skinSaveData", "Version"}));
    EXPECT_EQ(doc["Version"], 4000);
    EXPECT_EQ(doc["nextDayProvinceId"], 100);
    ASSERT_FALSE(doc["skinSaveData"]["allSkinData"].empty());
    // Compared as text, so the order of the members inside a skin row is fixed too.
    EXPECT_EQ(doc["skinSaveData"]["allSkinData"][0].dump(), R"({"skinId":20001,"unlock":true,"advNum":0})");
    EXPECT_EQ(save.GetGameFilePath(), "File/Ivz9l2T37a2Yxd66.json");
    // Stays false although Prefs now holds a record, so it does not tell whether a save exists.
    EXPECT_FALSE(save.HaveGameRecord());
}

TEST_F(SaveTest, ThrottleAndCoolDownCountMonotonicTicks) {
    auto& save = SaveGameController::Instance();
    save.LoadGame();
    auto& p = PlayeData::Instance();
    save.SaveGame(false);
    p.apprise = 1;
    // The counter goes from 1 to 10,000,000, which is 9,999,999 ticks after the first save and one
    // short of the second.
    ticks += 9'999'999;
    save.SaveGame(false);
    EXPECT_EQ(StoredRecord()["apprise"], 0) << "an unforced write within 1 s is dropped";
    save.SaveGame(true);
    EXPECT_EQ(StoredRecord()["apprise"], 1) << "a forced one is not";
    p.apprise = 2;
    ticks += 10'000'000;
    engine::DateTime::SetClockOffset(engine::TimeSpan::FromHours(-5));  // the wall clock set back changes nothing
    save.SaveGame(false);
    EXPECT_EQ(StoredRecord()["apprise"], 2);
    engine::DateTime::SetClockOffset(engine::TimeSpan::Zero());

    engine::LogCapture log;
    // Ten seconds on, well clear of any window the earlier saves opened.
    ticks += 100'000'000;
    p.apprise = 3;
    save.SaveGameWithCD(true);
    EXPECT_EQ(StoredRecord()["apprise"], 3);
    p.apprise = 4;
    // One tick short of two seconds since the save above, so the call is logged and dropped.
    ticks += 19'999'999;
    save.SaveGameWithCD(true);
    EXPECT_TRUE(log.Has("DoOnApplicationPause 2秒内重复调用了"));
    EXPECT_EQ(StoredRecord()["apprise"], 3);
    ticks += 20'000'000;
    save.SaveGameWithCD(false);  // a resume restarts the window without saving
    EXPECT_EQ(StoredRecord()["apprise"], 3);
    // One second after the resume. Had the resume not restarted the window, this save would have
    // gone through, as nearly five seconds have passed since the last one that was written.
    ticks += 10'000'000;
    save.SaveGameWithCD(true);
    EXPECT_EQ(StoredRecord()["apprise"], 3) << "within 2 s of the resume";
}

TEST_F(SaveTest, StoredRecordLoadsAndMissingMembersKeepTheirValues) {
    DOVODAZIZuvurod::Instance();
    // The record mixes a member of the wrong type, an unknown member, an older version and a skin
    // list with one row. None of these makes the load fail: apprise keeps 0, and the next save
    // writes the current version, 4000.
    Store(R"({"SoundIsOn":false,"apprise":"bad","Version":3000,"extra":1,
              "skinSaveData":{"allSkinData":[{"skinId":20003,"unlock":true,"advNum":2}]}})");
    auto& save = SaveGameController::Instance();
    save.LoadGame();
    EXPECT_FALSE(save.IsInitThisTime());
    auto& p = PlayeData::Instance();
    EXPECT_FALSE(p.SoundIsOn);
    EXPECT_TRUE(p.MusicIsOn) << "missing member keeps the record's value";
    EXPECT_EQ(p.apprise, 0);
    auto& skins = SkinSystem::Instance().data->allSkinData;
    ASSERT_GT(skins.size(), 1u);
    // The stored row stays in front with its own values, although a fresh record starts with skin
    // 20001. Skins the record lacks are added behind it.
    EXPECT_EQ(skins[0].skinId, 20003);
    EXPECT_TRUE(skins[0].unlock);
    EXPECT_EQ(skins[0].advNum, 2);
    EXPECT_FALSE(skins[1].unlock) << "rows added later start locked";

    // Saving while a video has muted the music keeps the switch from before the video.
    DOVODAZIZuvurod::Instance().isLastMusic = true;
    DOVODAZIZuvurod::Instance().lastOpenMusic = true;
    // The live switch is off at this point, yet true must reach the stored record while the live
    // value is muted.
    p.MusicIsOn = false;
    save.SaveGame(true);
    EXPECT_EQ(StoredRecord()["Version"], 4000);
    EXPECT_EQ(StoredRecord()["MusicIsOn"], true);
}

TEST_F(SaveTest, DamagedRecordStartsFreshAndIsKeptAside) {
    // Damage at three depths: text that does not decode, valid JSON that is an array and not an
    // object, and JSON that does not parse.
    for (const std::string& bad : {std::string("not base64!"), RecordDataTools::CompressData("[1,2]"),
                                  RecordDataTools::CompressData("{broken")}) {
        // Singletons are dropped so that each text meets a first load, and the text is stored
        // after the reset.
        engine::Runtime::Reset();
        engine::Prefs::SetString(Key(), bad);
        engine::LogCapture log;
        auto& save = SaveGameController::Instance();
        save.LoadGame();
        EXPECT_TRUE(save.IsInitThisTime()) << bad;
        // The text is kept byte for byte under the record's key with a suffix, so the fresh record
        // cannot overwrite it.
        EXPECT_EQ(engine::Prefs::GetString(Key() + ".damaged"), bad);
        EXPECT_TRUE(log.Has("存档无法解析，另存后重新开始: " + Key()));
        EXPECT_FALSE(SkinSystem::Instance().data->allSkinData.empty());
    }
}

TEST_F(SaveTest, LegacyFileIsImportedAndAccountChangeClears) {
    // An ofstream does not create missing directories, so this has to come before the write. The
    // stream is a temporary, closed at the end of its statement, so the file is complete when
    // LoadGame reads it.
    std::filesystem::create_directories(engine::Paths::PersistentDataDir() / "File");
    std::ofstream(Key()) << RecordDataTools::CompressData(R"({"nextDayProvinceId":7})");
    engine::Prefs::SetString("switchOpenId", "other");
    auto& save = SaveGameController::Instance();
    EXPECT_TRUE(save.HaveGameRecord() == false);  // no repository yet
    save.LoadGame();
    // A fresh record would hold 100 here, so 7 proves the import. The file is removed afterwards.
    EXPECT_EQ(PlayeData::Instance().nextDayProvinceId, 7);
    EXPECT_FALSE(std::filesystem::exists(Key()));
    EXPECT_FALSE(save.HaveGameRecord());
    save.LoadGame();  // a second load registers nothing more
    EXPECT_EQ(SaveDataGame::SaveDataSystems().size(), 2u);

    // The event empties the skin list, while ClearData on the player record, called below, changes
    // neither of the two values set for it.
    KStore::EventManager::Instance().NotifyEvent(EventDefine::OnResetLoading);
    EXPECT_TRUE(SkinSystem::Instance().data->allSkinData.empty());
    PlayeData::Instance().gold = 321;
    PlayeData::Instance().nextDayProvinceId = 7;
    PlayeData::Instance().ClearData();  // leaves the record as it was
    EXPECT_EQ(PlayeData::Instance().nextDayProvinceId, 7);
    EXPECT_EQ(PlayeData::Instance().gold, 321);
    // Deletes the stored record but leaves switchOpenId in Prefs. The next load finds nothing
    // under the key and starts fresh.
    save.ChangeOpenIdClearData();
    EXPECT_FALSE(engine::Prefs::HasKey(Key()));
    EXPECT_EQ(engine::Prefs::GetString("switchOpenId"), "other");
    save.LoadGame();
    EXPECT_TRUE(save.IsInitThisTime());
}

}  // namespace

namespace {

TEST_F(SaveTest, ARecordThatCannotBeEncodedKeepsThePreviousOne) {
    auto& save = SaveGameController::Instance();
    save.LoadGame();
    auto& p = PlayeData::Instance();
    p.apprise = 5;
    save.SaveGame(true);
    // Holds the record with apprise 5, which the failed save must leave untouched.
    const std::string before = engine::Prefs::GetString(Key());
    engine::LogCapture log;
    p.apprise = 6;
    p.playTimeString = "\xff\xfe";  // not UTF-8: the record's JSON cannot be written
    save.SaveGame(true);
    EXPECT_EQ(engine::Prefs::GetString(Key()), before);
    EXPECT_TRUE(log.HasSubstring("存档编码失败"));
    EXPECT_TRUE(log.Has("存档编码失败，保留上一次的存档"));
    // Once the text can be encoded again, the next save works and carries the 6 that the failed
    // one could not store.
    p.playTimeString = "12";
    save.SaveGame(true);
    EXPECT_EQ(StoredRecord()["apprise"], 6);
}

TEST_F(SaveTest, AKillDuringASaveKeepsThePreviousRecord) {
    auto& save = SaveGameController::Instance();
    save.LoadGame();
    PlayeData::Instance().apprise = 7;
    save.SaveGame(true);
    // Puts the record with 7 into the file on disk, the state that has to survive.
    ASSERT_TRUE(engine::Prefs::Save());
    // The next save dies half-way: its temporary file is cut short and never renamed.
    PlayeData::Instance().apprise = 8;
    // Two seconds pass, so the throttle does not drop the unforced save below.
    ticks += 20'000'000;
    save.SaveGame(false);
    auto prefsFile = engine::Paths::PersistentDataDir() / engine::Prefs::kFileName;
    // A fragment of JSON next to the real file, standing for the interrupted write. Loading must
    // ignore it and read the complete file.
    std::ofstream(prefsFile.string() + ".tmp", std::ios::binary) << "{\"" << Key().substr(0, 10);
    engine::Runtime::Reset();  // the process is gone; only the files remain
    // Fetched anew, because the reference taken at the top belongs to the runtime before the
    // reset.
    SaveGameController::Instance().LoadGame();
    EXPECT_FALSE(SaveGameController::Instance().IsInitThisTime());
    EXPECT_EQ(PlayeData::Instance().apprise, 7);
}

}  // namespace

namespace {

// Uses plain containers and static functions, so it needs no fixture.
TEST(SaveContainers, DictionariesSetsAndQueuesTravelAsLists) {
    std::vector<std::string> keys = {"a", "b", "a"};
    std::vector<int> values = {1, 2};
    std::map<std::string, int> dic{{"stale", 9}};
    // Pairs are taken up to the shorter list: the third key has no value, so "a" keeps 1. The old
    // "stale" entry is gone, since loading replaces the content.
    SaveDataGame::LoadDictionary(dic, keys, values);
    EXPECT_EQ(dic, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    keys.push_back("c");
    values = {1, 2, 3, 4};
    // Now four pairs, a=1, b=2, a=3, c=4, so the later "a" overwrites the first.
    SaveDataGame::LoadDictionary(dic, keys, values);
    EXPECT_EQ(dic, (std::map<std::string, int>{{"a", 3}, {"b", 2}, {"c", 4}})) << "a repeated key keeps the last";
    std::vector<std::string> outKeys;
    std::vector<int> outValues;
    SaveDataGame::SaveDictionary(dic, outKeys, outValues);
    EXPECT_EQ(outKeys, (std::vector<std::string>{"a", "b", "c"}));
    std::queue<int> q;
    // The list runs from front to back, so 5 is the first to leave the queue and the first in the
    // saved list.
    SaveDataGame::LoadQueue(q, std::vector<int>{5, 6});
    std::vector<int> back;
    SaveDataGame::SaveQueue(q, back);
    EXPECT_EQ(back, (std::vector<int>{5, 6}));
}

}  // namespace
