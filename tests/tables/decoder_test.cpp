/*
 * Checks how the cells of one table row are turned back into values, and how packed row keys are
 * laid out. Rows are built in memory, by hand or with the packer's put functions, wrapped by Row
 * and then read either in sequence or by column index. Both kinds of read share the row's cursor,
 * so many tests check where it stops as well as the value. Unknown tags are expected to raise
 * CSVReadError, and reads past the row's end std::out_of_range.
 */
#include <gtest/gtest.h>

#include <variant>

#include "TableFiles.h"
#include "engine/Log.h"
#include "tables/CSVBytesData.h"

namespace {

// Without fields the row supports just the sequential readers, which take cells from the cursor
// onwards; indexed reads need the column list to find their cell. The table name "t" is what the
// text filter test sees in front of its text.
std::shared_ptr<CSVBytesData> Row(std::vector<uint8_t> bytes, std::vector<TableField> fields = {}) {
    auto row = std::make_shared<CSVBytesData>();
    row->Init(std::move(bytes), std::make_shared<TableFieldList>(std::move(fields)), "t");
    return row;
}

// The layout depends on the number of ids, with the first id in the lowest bits. One id is
// sign-extended to 64 bits, two take 32 bits each, three take 32, 16 and 16, and four take 16
// each. So {1, -2, 3} becomes 0003, FFFE and 00000001 from the top down.
TEST(KeyPacking, PacksOneToFourIds) {
    EXPECT_EQ(CSVHelper::GetKey(-1), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(CSVHelper::GetKey({-1}), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(CSVHelper::GetKey(40001), 40001u);
    EXPECT_EQ(CSVHelper::GetKey({1, 2}), 0x0000000200000001ull);
    // The negative first id is cut to its own 32 bits; if its sign were extended further, it would
    // overwrite the second id.
    EXPECT_EQ(CSVHelper::GetKey({-1, 2}), 0x00000002FFFFFFFFull);
    EXPECT_EQ(CSVHelper::GetKey({1, 2, 3}), 0x0003000200000001ull);
    EXPECT_EQ(CSVHelper::GetKey({1, -2, 3}), 0x0003FFFE00000001ull);
    EXPECT_EQ(CSVHelper::GetKey({1, 2, 3, 4}), 0x0004000300020001ull);
    EXPECT_EQ(CSVHelper::GetKey({-1, 2, 3, -32768}), 0x800000030002FFFFull);
    // With three ids the second has 16 signed bits, so 32768 is the first value too large. The
    // next line tests the other end, where -32768 still fits, as shown above, and -32769 throws.
    EXPECT_THROW(CSVHelper::GetKey({1, 32768, 3}), std::overflow_error);
    EXPECT_THROW(CSVHelper::GetKey({1, 2, 3, -32769}), std::overflow_error);

    engine::LogCapture log;
    // Too many ids do not throw, unlike an id out of range: the call logs an error and returns 0.
    EXPECT_EQ(CSVHelper::GetKey({1, 2, 3, 4, 5}), 0u);
    EXPECT_TRUE(log.Has("不支持5个key"));
}

// Tagged integers: what each reader makes of a tag and its payload, and how far it reads.
TEST(TaggedIntegers, WidthAndSignOfEveryTag) {
    // Each case is a tag byte followed by its payload, low byte first, with the result of both
    // readers. The same payload differs by tag: 0xFF is -1 under tag 2 and 255 under tag 7. The
    // int reader refuses tag 9 and the unsigned reader refuses the signed forms 2, 3 and 4, even
    // when the number would be positive.
    struct Case {
        std::vector<uint8_t> bytes;
        // The alternative held decides the check: a number must be returned, while the string says
        // that the reader must throw. The table therefore spells out int64_t and uint64_t, so that
        // the intended alternative is chosen.
        std::variant<int64_t, const char*> asInt;    // value, or "error"
        std::variant<uint64_t, const char*> asULong;  // value, or "error"
    };
    const char* E = "error";
    const Case cases[] = {
        {{1}, int64_t{0}, uint64_t{0}},
        {{2, 0xFF}, int64_t{-1}, E},
        {{2, 0x7F}, int64_t{127}, E},
        {{7, 0xFF}, int64_t{255}, uint64_t{255}},
        {{3, 0x00, 0x80}, int64_t{-32768}, E},
        {{8, 0xFF, 0xFF}, int64_t{65535}, uint64_t{65535}},
        {{4, 0xFF, 0xFF, 0xFF, 0x7F}, int64_t{INT32_MAX}, E},
        {{4, 0x00, 0x00, 0x00, 0x80}, int64_t{INT32_MIN}, E},
        {{9, 0xFF, 0xFF, 0xFF, 0xFF}, E, uint64_t{4294967295u}},
        {{6, 1, 2, 3, 4, 5, 6, 7, 0x88}, E, uint64_t{0x8807060504030201ull}},
        {{5, 0, 0, 0, 0, 0, 0, 0, 0}, E, E},
        {{0}, E, E},
        {{10, 0}, E, E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag " + std::to_string(c.bytes[0]));
        auto row = Row(c.bytes);
        if (std::holds_alternative<int64_t>(c.asInt)) {
            EXPECT_EQ(row->ReadIntValue(), std::get<int64_t>(c.asInt));
            // The reader must use up exactly the tag and its payload, or the next cell of a real
            // row would be read from the wrong byte.
            EXPECT_EQ(row->cursor, static_cast<int32_t>(c.bytes.size()));
        } else {
            // Written out instead of using EXPECT_THROW because the message text is checked too.
            try {
                row->ReadIntValue();
                ADD_FAILURE() << "int reader accepted the tag";
            } catch (const CSVReadError& e) {
                EXPECT_STREQ(e.what(), "数据读取出错了");
            }
        }
        // Rewinds the cursor, which the int reader has moved, so that the unsigned reader starts
        // at the same tag byte.
        row->BeginLoad();
        if (std::holds_alternative<uint64_t>(c.asULong)) {
            EXPECT_EQ(row->ReadULongValue(), std::get<uint64_t>(c.asULong));
            EXPECT_EQ(row->cursor, static_cast<int32_t>(c.bytes.size()));
        } else {
            EXPECT_THROW(row->ReadULongValue(), CSVReadError);
        }
    }
    // A payload cut short is a read past the row.
    EXPECT_THROW(Row({4, 1, 2})->ReadIntValue(), std::out_of_range);
    // With no bytes at all, even fetching the tag runs past the row.
    EXPECT_THROW(Row({})->ReadIntValue(), std::out_of_range);
}

// Widths include the tag byte: 0 is a tag alone, 255 takes 2 bytes, 256 takes 3 and 65536 takes 5.
// The unsigned forms are what keep 255 and 65535 short, while -129 and -32769 on the negative side
// already need the next width.
TEST(TaggedIntegers, PackerPicksTheShortestForm) {
    const std::pair<int32_t, size_t> cases[] = {{0, 1},    {-1, 2},     {127, 2},    {-128, 2},    {255, 2},
                                                {256, 3},  {-129, 3},   {32767, 3},  {65535, 3},   {65536, 5},
                                                {-32769, 5}, {INT32_MIN, 5}, {INT32_MAX, 5}};
    for (auto [value, width] : cases) {
        std::vector<uint8_t> bytes;
        tablepack::PutTaggedInt(bytes, value);
        EXPECT_EQ(bytes.size(), width) << value;
        EXPECT_EQ(Row(bytes)->ReadIntValue(), value);
    }
    // The values lie on both sides of the 32-bit limit and at the ends of the range. Here just the
    // value is checked after the round trip, not the width.
    for (uint64_t value : {0ull, 255ull, 65535ull, 4294967295ull, 4294967296ull, ~0ull}) {
        std::vector<uint8_t> bytes;
        tablepack::PutTaggedULong(bytes, value);
        EXPECT_EQ(Row(bytes)->ReadULongValue(), value);
    }
}

// Only the pair of a backslash and an n is an escape; a backslash and a t stay as they are. A
// backslash does not escape another one: two backslashes and an n give one backslash and a line
// break. Bytes that are not valid UTF-8 become U+FFFD, and the cut sequence E4 B8 gives a single
// one.
TEST(Strings, BackslashNBecomesALineBreak) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\\nb", "a\nb"},
        {"a\nb", "a\nb"},
        {"\\n\\n", "\n\n"},
        {"\\\\n", "\\\n"},
        {"a\\tb\\", "a\\tb\\"},
        {"中文\\n文本", "中文\n文本"},
        {"", ""},
        {std::string("x\xFFy"), "x\xEF\xBF\xBDy"},
        {std::string("\xE4\xB8"), "\xEF\xBF\xBD"},
    };
    for (const auto& [stored, read] : cases) {
        std::vector<uint8_t> bytes;
        tablepack::PutString(bytes, stored);
        auto row = Row(bytes);
        EXPECT_EQ(row->ReadString(), read) << stored;
        // The length prefix counts stored bytes, not those of the result: a, backslash, n, b moves
        // the cursor to 4 + 4 = 8, although the text read has 3 characters.
        EXPECT_EQ(row->cursor, static_cast<int32_t>(4 + stored.size()));
    }
    std::vector<uint8_t> negative;
    tablepack::PutI32(negative, -1);
    EXPECT_THROW(Row(negative)->ReadString(), std::out_of_range);
    std::vector<uint8_t> tooLong;
    // Announces 5 bytes where a single one follows.
    tablepack::PutI32(tooLong, 5);
    tooLong.push_back('a');
    EXPECT_THROW(Row(tooLong)->ReadString(), std::out_of_range);
}

// Texts are returned as stored when they are well-formed UTF-8 without a backslash-n pair,
// and mended otherwise: the boundaries of every sequence length, and the escape, a lone
// backslash or a non-ASCII byte at each place of a text long enough to be scanned by the word.
TEST(Strings, WellFormedTextsAreKeptAndOthersMended) {
    // The pairs sit on the limits of UTF-8: C2 80 is the smallest two-byte character and C1 BF an
    // overlong form, ED 9F BF is the last character before the surrogates and ED A0 80 the first
    // surrogate, F4 8F BF BF is U+10FFFF and F4 90 80 80 lies beyond it.
    const std::pair<std::string, bool> cases[] = {
        {"\xC2\x80", true},          {"\xC1\xBF", false},         {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},      {"\xE0\x9F\xBF", false},     {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},     {"\xEF\xBF\xBF", true},      {"\xF0\x90\x80\x80", true},
        {"\xF0\x8F\xBF\xBF", false}, {"\xF4\x8F\xBF\xBF", true}, {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false}, {"\x80", false},             {"\xE4\xB8\x41", false},
        {"abcdefg\xE4\xB8\xAD", true}, {"abcdefgh\xE4\xB8", false},
    };
    for (const auto& [stored, wellFormed] : cases) {
        std::vector<uint8_t> bytes;
        tablepack::PutString(bytes, stored);
        const std::string read = Row(bytes)->ReadString();
        if (wellFormed) {
            EXPECT_EQ(read, stored);
        } else {
            // For broken texts just the presence of U+FFFD is required, not how many there are or
            // what surrounds them.
            EXPECT_NE(read.find("\xEF\xBF\xBD"), std::string::npos) << read;
        }
    }
    // Stops at 18 so that the two-character escape still fits into the 20 characters. The escaped
    // text shrinks to 19 bytes and the one with the two-byte character grows to 21, while the lone
    // backslash leaves the length at 20.
    for (size_t at = 0; at + 1 < 20; ++at) {
        std::string stored(20, 'x'), escaped = stored;
        stored.replace(at, 2, "\\n");
        escaped.replace(at, 2, "\n");
        std::string wide(20, 'x'), lone(20, 'x');
        wide.replace(at, 1, "\xC3\xA9");
        lone[at] = '\\';
        for (const auto& [text, read] : {std::pair{stored, escaped}, std::pair{wide, wide}, std::pair{lone, lone}}) {
            std::vector<uint8_t> bytes;
            tablepack::PutString(bytes, text);
            EXPECT_EQ(Row(bytes)->ReadString(), read) << at;
        }
    }
    // A run of three-byte characters is checked many bytes at a time: each narrow lead byte,
    // broken sequence or plain byte at every place of the run.
    const std::pair<std::string, bool> inRun[] = {
        {"\xE0\xA0\x80", true}, {"\xE0\x9F\xBF", false}, {"\xED\x9F\xBF", true}, {"\xED\xA0\x80", false},
        {"\xE4\xB8\x41", false}, {"\xE4\x41\xAD", false}, {"\x80\x80\x80", false}, {"abc", true},
    };
    for (const auto& [piece, wellFormed] : inRun) {
        for (size_t k = 0; k < 10; ++k) {
            std::string text;
            // Ten characters of three bytes make a run of 30 bytes, with the piece starting at
            // byte 3k. Each piece is three bytes long too, so the characters after it keep their
            // positions.
            for (size_t c = 0; c < 10; ++c) text += c == k ? piece : std::string("\xE4\xB8\xAD");
            std::vector<uint8_t> bytes;
            tablepack::PutString(bytes, text);
            const std::string read = Row(bytes)->ReadString();
            if (wellFormed) {
                EXPECT_EQ(read, text) << k;
            } else {
                EXPECT_NE(read.find("\xEF\xBF\xBD"), std::string::npos) << k;
            }
        }
    }
}

TEST(IndexedReads, WalkTheColumnsOnceAndReadAnyColumn) {
    // string "abc", int 0, int list {300, -1}, float, ulong list {5}, bool, short, byte
    std::vector<uint8_t> bytes;
    tablepack::PutString(bytes, "abc");
    tablepack::PutTaggedInt(bytes, 0);
    tablepack::PutI32(bytes, 2);
    tablepack::PutTaggedInt(bytes, 300);
    tablepack::PutTaggedInt(bytes, -1);
    float f = 2.5f;
    // The float is copied as it lies in memory, without a tag; the short further down is stored
    // low byte first, so FE FF reads as -2.
    const auto* fb = reinterpret_cast<const uint8_t*>(&f);
    bytes.insert(bytes.end(), fb, fb + 4);
    tablepack::PutI32(bytes, 1);
    tablepack::PutTaggedULong(bytes, 5);
    bytes.push_back(1);
    bytes.push_back(0xFE);
    bytes.push_back(0xFF);
    bytes.push_back(200);
    using T = TableBaseType;
    auto row = Row(bytes, {Field(T::STRING), Field(T::INT), Field(T::INT, true), Field(T::FLOAT),
                           Field(T::ULONG, true), Field(T::BOOL), Field(T::SHORT), Field(T::BYTE)});

    EXPECT_EQ(row->ReadString(0), "abc");
    ASSERT_TRUE(row->cursorIndex);
    // Start offsets of the columns. The string takes 4 + 3 bytes, the int 0 one, the int list 4 +
    // 3 + 2, the float 4, the ulong list 4 + 2, the bool 1 and the short 2, which puts the last
    // byte at 30.
    EXPECT_EQ(*row->cursorIndex, (std::vector<int32_t>{0, 7, 8, 17, 21, 27, 28, 30}));
    EXPECT_EQ(row->ReadInt(1), 0);
    EXPECT_EQ(row->ReadListInt(2), (std::vector<int32_t>{300, -1}));
    EXPECT_EQ(row->ReadFloat(3), 2.5f);
    EXPECT_EQ(row->ReadListULong(4), (std::vector<uint64_t>{5}));
    EXPECT_TRUE(row->ReadBool(5));
    EXPECT_EQ(row->ReadShort(6), -2);
    EXPECT_EQ(row->ReadByte(7), 200);
    // An indexed read leaves the cursor after its cell: a sequential read goes on from there.
    row->ReadFloat(3);
    // Reading column 3 leaves the cursor at 21, where the ulong list starts, so the length read is
    // that list's count of 1.
    EXPECT_EQ(row->ReadListLength(), 1);
    // The row has eight columns, so 8 is the first index past them.
    EXPECT_THROW(row->ReadInt(8), std::out_of_range);
    EXPECT_THROW(row->ReadInt(-1), std::out_of_range);
}

TEST(IndexedReads, BadTagInTheWalkAndTheTextFilter) {
    using T = TableBaseType;
    std::vector<uint8_t> bytes = {9, 1, 2, 3, 4};  // tag 9 is not an int form
    auto bad = Row(bytes, {Field(T::INT), Field(T::INT)});
    // An INT column may hold just the tags of the int reader; tag 9 belongs to the unsigned one.
    EXPECT_THROW(bad->ReadInt(0), CSVReadError);
    // A damaged list count over fixed-width cells ends the walk at the row's end.
    std::vector<uint8_t> hugeList;
    // Adding 2147483647 one-byte cells to the 4 bytes of the count would exceed a 32-bit offset.
    // The walk must report the end of the row instead of going on from a wrapped position.
    tablepack::PutI32(hugeList, 0x7FFFFFFF);
    hugeList.push_back(1);
    EXPECT_THROW(Row(hugeList, {Field(T::BYTE, true), Field(T::BYTE)})->ReadByte(1), std::out_of_range);

    std::vector<uint8_t> texts;
    tablepack::PutString(texts, "原文");
    tablepack::PutString(texts, "原文");
    auto row = Row(texts, {Field(T::STRING, false, TableDefine::BeTranslate), Field(T::STRING)});
    EXPECT_EQ(row->ReadString(0), "原文");  // no filter installed
    // The filter receives the stored text and the table name. It takes effect on a row already
    // read without it, so the earlier result was not kept.
    CSVHelper::textFilter = [](const std::string& text, const std::string& table) { return table + ":" + text; };
    EXPECT_EQ(row->ReadString(0), "t:原文");
    EXPECT_EQ(row->ReadString(1), "原文");  // not a translated column
    // The hook is static and this test has no fixture to reset it, so later tests in the same
    // process would otherwise get filtered texts.
    CSVHelper::ResetHooks();
}

}  // namespace
