/*
 * Checks how a record is packed into text and read back, and which sensitive word a text is
 * reported for. The record tests send JSON through gzip and Base64, then feed damaged, oversized
 * and byte-order-marked input to the same decoder. The word tests first fill the shared word
 * manager by hand to pin down its choice among overlapping words, then let it fill itself from the
 * tables. That manager keeps its words between lookups, so the runtime is reset before each
 * hand-made list.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/codec/Base64.h"
#include "engine/codec/Gzip.h"
#include "player/RecordDataTools.h"
#include "player/SensitiveWordManager.h"
#include "tests/support/RuntimeTest.h"

using RecordTest = engine::testing::RuntimeTest;

TEST_F(RecordTest, EncodingRoundTripsAndRefusesDamage) {
    const std::string json = R"({"MusicIsOn":true,"playTimeString":"十二"})";
    std::string packed = RecordDataTools::CompressData(json);
    auto raw = engine::Base64::Decode(packed);
    ASSERT_TRUE(raw);
    EXPECT_EQ((*raw)[0], 0x1f) << "Base64 of a gzip stream";
    std::string back;
    EXPECT_TRUE(RecordDataTools::DecompressData(packed, back));
    EXPECT_EQ(back, json);

    engine::LogCapture log;
    // The inputs are text that is not Base64, valid Base64 around bytes that are not gzip, and a
    // packed record cut in half. Presetting the output to "stale" shows that a failed decode
    // empties it.
    for (const std::string& bad : {std::string("not base64!"), engine::Base64::Encode(engine::AsBytes("plain")),
                                   packed.substr(0, packed.size() / 2)}) {
        back = "stale";
        EXPECT_FALSE(RecordDataTools::DecompressData(bad, back)) << bad;
        EXPECT_EQ(back, "");
    }
    // A stream that inflates beyond any record is refused.
    std::string huge(RecordDataTools::kMaxRecordBytes + 1, 'a');
    // Packed by hand from one byte more than the limit; the repeated letter compresses well, so
    // the size is only seen while inflating.
    std::string bomb = engine::Base64::Encode(engine::Gzip::Compress(engine::AsBytes(huge)));
    EXPECT_FALSE(RecordDataTools::DecompressData(bomb, back));
}

TEST_F(RecordTest, ByteOrderMarksAreHonoured) {
    engine::Bytes utf8bom = {0xEF, 0xBB, 0xBF, 'o', 'k'};
    // Little-endian UTF-16 after its mark FF FE. Both inputs must come back as the same two UTF-8
    // bytes, without the mark.
    engine::Bytes utf16le = {0xFF, 0xFE, 'o', 0, 'k', 0};
    for (const auto& b : {utf8bom, utf16le}) {
        std::string back;
        ASSERT_TRUE(RecordDataTools::DecompressData(engine::Base64::Encode(engine::Gzip::Compress(b)), back));
        EXPECT_EQ(back, "ok");
    }
    auto file = engine::Paths::PersistentDataDir() / "legacy.json";
    std::ofstream(file, std::ios::binary) << "abc";
    // The file holds bare text, neither Base64 nor gzip, and comes back unchanged. A missing file
    // gives an empty result, which is distinct from an empty text.
    EXPECT_EQ(RecordDataTools::ReadFromSaveFile(file), "abc");
    EXPECT_FALSE(RecordDataTools::ReadFromSaveFile(engine::Paths::PersistentDataDir() / "missing.json"));
}

using SensitiveWordTest = engine::testing::RuntimeTest;

TEST_F(SensitiveWordTest, ChoiceOfTheReportedWord) {
    struct Case {
        std::vector<std::string> words;
        // The two lookups can disagree on one text: for "xa" and "ab" in "xab", GetBanChar reports
        // "ab", which starts at 1, and GetContainSensitiveWord reports "xa", which starts at 0.
        std::string text, banned, firstFound;
    };
    const Case cases[] = {
        {{"ab", "b"}, "xab", "b", "ab"},        // a one-character word wins
        {{"xa", "ab"}, "xab", "ab", "xa"},      // the rightmost start position
        {{"abc", "ab"}, "zabcz", "ab", "ab"},   // the shortest word there
        {{"坏人"}, "好人坏人", "坏人", "坏人"},
        {{"ab"}, "", "", ""},
        {{"ab", "ab"}, "cab", "ab", "ab"},      // a repeated word is one word
    };
    for (const Case& c : cases) {
        engine::Runtime::Reset();
        // Fetched again after the reset, so that words from the previous case cannot match here.
        auto& words = SensitiveWordManager::Instance();
        words.isInit = true;  // these cases use their own words, not the tables
        for (const auto& w : c.words) words.SetHasTableData(w);
        EXPECT_EQ(words.GetBanChar(c.text), c.banned) << c.text;
        EXPECT_EQ(words.GetContainSensitiveWord(c.text), c.firstFound) << c.text;
        EXPECT_EQ(words.HaveBanChar(c.text), !c.banned.empty());
    }
}

TEST_F(SensitiveWordTest, WordsComeFromBothTables) {
    auto& words = SensitiveWordManager::Instance();
    // The first lookup loads the tables itself; nothing has to be called before it.
    EXPECT_EQ(words.GetBanChar("我是管理员"), "管理员");
    EXPECT_TRUE(words.isInit);
    EXPECT_EQ(words.GetBanChar("你这个笨蛋"), "笨蛋");
    EXPECT_FALSE(words.HaveBanChar("小明"));
}
