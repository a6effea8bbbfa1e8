#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataUtil.h"
#include "core/JsonUtil.h"
#include "core/StringUnicodeHelper.h"
#include "core/StringUtil.h"
#include "core/TextParse.h"
#include "core/Utils.h"
#include "engine/Log.h"

using namespace KStore;

TEST(UtilsTest, VersionNumbersInBothBases) {
    struct Case {
        const char* version;
        int base10;
        int base100;
    };
    for (const Case& c : {Case{"1.0.5", 105, 10005}, Case{"1.4.7", 147, 10407}, Case{"1.10.7", 207, 11007},
                          Case{"2.0.10", 210, 20010}, Case{"3", 3, 3}}) {
        EXPECT_EQ(Utils::GetVersionInt(c.version), c.base10) << c.version;
        EXPECT_EQ(Utils::GetVersionInt2(c.version), c.base100) << c.version;
    }
    engine::LogCapture log;
    EXPECT_EQ(Utils::GetVersionInt("1.0.3a"), 0);
    EXPECT_EQ(Utils::GetVersionInt2("1..3"), 0);
    EXPECT_TRUE(log.Has("erro vesion: 1.0.3a"));
    EXPECT_TRUE(log.Has("erro vesion: 1..3"));
    EXPECT_EQ(Utils::GetVersionStr(147), "1.4.7");
    EXPECT_EQ(Utils::GetVersionInt(), Utils::GetVersionInt(Utils::Version()));
}

TEST(UtilsTest, AssetPathAndCallbacks) {
    EXPECT_EQ(Utils::ToAssetPath("UI/UI_Main", ".prefab"), "Assets/Res/UI/UI_Main.prefab");
    std::vector<int> empty, one{1};
    EXPECT_TRUE(Utils::IsCollectionNullOrEmpty<std::vector<int>>(nullptr));
    EXPECT_TRUE(Utils::IsCollectionNullOrEmpty(&empty));
    EXPECT_FALSE(Utils::IsCollectionNullOrEmpty(&one));

    std::vector<std::string> got;
    std::function<void(std::string, bool)> cb = [&](std::string a, bool old) { got.push_back(a + (old ? "+" : "-")); };
    Utils::OnCallBack(cb, std::string("a"), true);
    Utils::OnCallBack(cb, std::string("b"), std::function<bool()>());
    Utils::OnCallBack(cb, std::string("c"), std::function<bool()>([] { return true; }));
    Utils::OnCallBack(std::function<void(std::string, bool)>(), std::string("d"), true);
    EXPECT_EQ(got, (std::vector<std::string>{"a+", "b-", "c+"}));
}

TEST(StringUtilTest, PrefixSuffixBomAndFileId) {
    EXPECT_EQ(StringUtil::GetPrefix("a.b.c", "."), "a.b");
    EXPECT_EQ(StringUtil::GetSuffix("a.b.c", "."), ".c");
    EXPECT_EQ(StringUtil::GetPrefix(".png", "."), ".png");
    EXPECT_EQ(StringUtil::GetSuffix(".png", "."), ".png");
    EXPECT_EQ(StringUtil::GetSuffix("name", "."), "name");

    EXPECT_EQ(StringUtil::GetStringWithoutBOM(std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF}), "\xEF\xBB\xBF");
    EXPECT_EQ(StringUtil::GetStringWithoutBOM(std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF, 'x'}), "x");

    EXPECT_EQ(StringUtil::GetFileID("icon_12"), 12);
    EXPECT_EQ(StringUtil::GetFileID("34"), 34);
    engine::LogCapture log;
    EXPECT_EQ(StringUtil::GetFileID("_5"), 0);  // "_" at position 0: the whole name, not a number
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 1u);
}

TEST(TextParseTest, StrictNumbersAndBooleans) {
    EXPECT_EQ(TextParse::Int32(" 42 "), 42);
    EXPECT_EQ(TextParse::Int32("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(TextParse::Int32("2147483648"), std::nullopt);
    EXPECT_EQ(TextParse::Int32("2.5"), std::nullopt);
    EXPECT_EQ(TextParse::Int32(""), std::nullopt);
    EXPECT_EQ(TextParse::Double("2.5"), 2.5);
    EXPECT_EQ(TextParse::Double("0x10"), std::nullopt);
    EXPECT_EQ(TextParse::Double("nan"), std::nullopt);
    EXPECT_EQ(TextParse::Bool("tRUE"), true);
    EXPECT_EQ(TextParse::Bool("False"), false);
    EXPECT_EQ(TextParse::Bool("1"), std::nullopt);
}

TEST(TextEscapeTest, CodeUnitEscapes) {
    EXPECT_EQ(StringUnicodeHelper::StringToUnicode("A中"), "u0041u4e2d");
    EXPECT_EQ(StringUnicodeHelper::UnicodeToString("xu0041u4e2d"), "A中");
    EXPECT_EQ(StringUnicodeHelper::UnicodeToString(StringUnicodeHelper::StringToUnicode("😀")), "😀");
    engine::LogCapture log;
    EXPECT_EQ(StringUnicodeHelper::UnicodeToString("u00zz"), std::nullopt);

    EXPECT_EQ(JsonUtil::UnicodeEscape("a中b"), "a\\u4e2db");
    EXPECT_EQ(JsonUtil::UnicodeEscape("😀"), "\\ud83d\\ude00");
    nlohmann::ordered_json j = {{"b", 1}, {"a", "中"}};
    EXPECT_EQ(JsonUtil::ToJson(j), "{\"b\":1,\"a\":\"中\"}");
    EXPECT_EQ(JsonUtil::ToPrettyJson(j), "{\n    \"b\": 1,\n    \"a\": \"中\"\n}");
}

TEST(DataUtilTest, BitsBoundsParsingAndRandom) {
    int state = 0b0101;
    EXPECT_TRUE(DataUtil::IsBit(state, 0b0100));
    EXPECT_FALSE(DataUtil::IsBit(state, 0b0010));
    DataUtil::SetBit(state, 0b0010, true);
    DataUtil::ClearBit(state, 0b0001);
    EXPECT_EQ(state, 0b0110);
    DataUtil::SetBit(state, 0b0110, false);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(DataUtil::Bound(15, 0, 10), 10);
    EXPECT_EQ(DataUtil::Bound(-1, 0, 10), 0);
    EXPECT_EQ(DataUtil::Max(1, 7, 3, 5), 7);

    EXPECT_EQ(DataUtil::StrToInt(std::nullopt, 4), 4);
    EXPECT_EQ(DataUtil::StrToInt("", 4), 4);
    EXPECT_EQ(DataUtil::StrToInt("x", 4), 4);
    EXPECT_FLOAT_EQ(DataUtil::StrToFloat("2.5", 0), 2.5f);
    EXPECT_EQ(DataUtil::StrToVector3("1,2"), engine::Vector3::zero());
    EXPECT_EQ(DataUtil::StrToVector3("1,x,3"), engine::Vector3(1, 0, 3));
    EXPECT_EQ(DataUtil::StrToVector3("1,2,3,4"), engine::Vector3(1, 2, 0));  // the rest "3,4" does not parse

    engine::LogCapture log;
    EXPECT_EQ(DataUtil::Random(5, 2), 5);
    EXPECT_EQ(log.Lines(engine::LogLevel::Error), std::vector<std::string>{""});
    for (int i = 0; i < 50; ++i) {
        int r = DataUtil::Random(0, 3);
        EXPECT_TRUE(r >= 0 && r < 3);
        int k = DataUtil::RandomInt(2.5f);
        EXPECT_TRUE(k == 2 || k == 3);
    }
    EXPECT_EQ(DataUtil::RandomInt(4.0f) / 4, 1);  // 4 or, when the draw is exactly 1, 5
}

TEST(SizeStringTest, UnitsAndDecimals) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    for (const Case& c : {Case{0, "0B"}, Case{1, "1.00B"}, Case{1023, "1023.00B"}, Case{1024, "1.00KB"},
                          Case{1536, "1.50KB"}, Case{1024 * 1024 * 5 + 1024 * 512, "5.50MB"},
                          Case{~0ULL, "16.00EB"}}) {
        EXPECT_EQ(SizeStringU64::ToSizeString(c.bytes), c.text) << c.bytes;
    }
}
