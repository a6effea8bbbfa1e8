/*
 * Checks the codecs one by one: Base64, digests, signatures, gzip, JSON, XML and zip. Each is
 * tried with known values or a round trip and then with damaged, oversized or too deeply nested
 * input. Most calls report failure through an empty result, and the parsers and the zip archive
 * also fill an error text when given one. The limits are tested right at their edge, with the
 * largest accepted input next to the smallest refused one where that is practical. File tests work
 * below the persistent data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/Paths.h"
#include "engine/codec/Base64.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Gzip.h"
#include "engine/codec/Json.h"
#include "engine/codec/Signature.h"
#include "engine/codec/Xml.h"
#include "engine/codec/Zip.h"

using namespace engine;

TEST(Base64, KnownVectorsRoundTrip) {
    // The lengths cover all three remainders modulo 3, and so no padding, one sign and two signs.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (auto [plain, coded] : cases) {
        EXPECT_EQ(Base64::Encode(AsBytes(plain)), coded);
        auto back = Base64::Decode(coded);
        ASSERT_TRUE(back) << coded;
        EXPECT_EQ(ToString(*back), plain);
    }
    // Every byte value passes through once, including zero and those above 127 that plain text
    // would not reach.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Base64::Decode(Base64::Encode(all)), all);
}

TEST(Base64, RejectsMalformedText) {
    // The decoder is strict: the length must be a multiple of four, padding may stand only at the
    // end, and no foreign character is skipped, not even a final line break. "Zg=" fails because
    // it has three characters, although its content could be guessed.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm=v", "Zm9*", "=Zm9"}) EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(Digest, KnownValues) {
    EXPECT_EQ(Digest::Md5Hex(AsBytes("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest::Md5Hex(AsBytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Digest::Sha1Hex(AsBytes("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest::Crc32(AsBytes("123456789")), 0xCBF43926u);
    // The key comes first and the message second.
    EXPECT_EQ(Digest::HmacSha256Hex(AsBytes("Jefe"), AsBytes("what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_TRUE(Digest::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(Digest::ConstantTimeEquals("abc", "abd"));
    // A text that is a mere prefix of the other is unequal too.
    EXPECT_FALSE(Digest::ConstantTimeEquals("abc", "ab"));

    auto file = Paths::PersistentDataDir() / "digest.bin";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is hashed.
    std::ofstream(file, std::ios::binary) << "abc";
    EXPECT_EQ(Digest::Md5HexOfFile(file), Digest::Md5Hex(AsBytes("abc")));
    EXPECT_EQ(Digest::Sha1HexOfFile(file), Digest::Sha1Hex(AsBytes("abc")));
    // A missing file gives an empty result, not the digest of empty content.
    EXPECT_FALSE(Digest::Md5HexOfFile(Paths::PersistentDataDir() / "missing"));
}

// A key of small order, or one not written in its one canonical form, verifies nothing: with
// such a key the signature (R = the key, S = 0) would otherwise verify any text.
TEST(Signature, SmallOrderAndNonCanonicalKeysVerifyNothing) {
    const char* const keys[] = {
        "0100000000000000000000000000000000000000000000000000000000000000",  // the neutral point
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // order 2
        "0000000000000000000000000000000000000000000000000000000000000000",  // order 4
        "0000000000000000000000000000000000000000000000000000000000000080",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",  // order 8
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
        "0100000000000000000000000000000000000000000000000000000000000080",  // x = 0 with the sign bit
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // y = p, p + 1, 2^255 - 1
        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
    };
    for (const char* hex : keys) {
        const Bytes key = *Digest::FromHex(hex);
        // Copies the key as the first half, R, and lets resize fill the second half, S, with
        // zeros.
        Bytes signature = key;
        signature.resize(Signature::kSignatureBytes, 0);
        // Several texts are tried because for some of these keys the outcome would depend on the
        // hash of the text.
        for (const char* text : {"", "pairtable-token-request\nkt_0\n", "anything at all"})
            EXPECT_FALSE(Signature::Verify(key, AsBytes(std::string(text)), signature)) << hex << " / " << text;
    }
    // A key of its own still signs and verifies.
    const Bytes own = *Signature::NewPrivateKey();
    const Bytes publicKey = *Signature::PublicKeyOf(own);
    // Shows that the refusals above do not come from a Verify that refuses everything.
    EXPECT_TRUE(Signature::Verify(publicKey, AsBytes(std::string("text")), *Signature::Sign(own, AsBytes(std::string("text")))));
}

TEST(Gzip, RoundTripsAndRejectsDamage) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "pair " + std::to_string(i % 37) + ";";
    Bytes packed = Gzip::Compress(AsBytes(text));
    // A gzip member has a header of at least 10 bytes and a trailer of 8, so anything with content
    // is longer than 18.
    ASSERT_GT(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    auto back = Gzip::Decompress(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(ToString(*back), text);

    // Two members decode to their concatenation; an empty input round-trips.
    Bytes two = Gzip::Compress(AsBytes("ab"));
    Bytes second = Gzip::Compress(AsBytes("cd"));
    // Gzip allows members to follow one another in a single stream, so the reader must go on after
    // the first trailer.
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_EQ(ToString(*Gzip::Decompress(two)), "abcd");
    EXPECT_EQ(Gzip::Decompress(Gzip::Compress({}))->size(), 0u);

    // The trailer is four bytes of CRC followed by four of length. Cutting 5 bytes removes the
    // length and one CRC byte.
    Bytes truncated(packed.begin(), packed.end() - 5);
    Bytes corrupt = packed;
    corrupt[corrupt.size() - 6] ^= 0xff;  // inside the CRC trailer
    EXPECT_FALSE(Gzip::Decompress(truncated));
    EXPECT_FALSE(Gzip::Decompress(corrupt));
    EXPECT_FALSE(Gzip::Decompress(AsBytes("not gzip at all")));
    EXPECT_FALSE(Gzip::Decompress({}));
    // One byte short of the full size is refused outright; the caller does not get a shortened
    // text.
    EXPECT_FALSE(Gzip::Decompress(packed, text.size() - 1)) << "output limit";
}

// The one-call inflation takes only a whole, sound member exactly as long as its trailer
// states, within the cap; everything else is left to the streaming reader.
TEST(Gzip, WholeMemberInflatesOnlyWhatItsTrailerStates) {
    std::string text;
    for (int i = 0; i < 9000; ++i) text += "fuse " + std::to_string(i % 53) + "\n";
    const Bytes member = Gzip::Compress(AsBytes(text));
    // Overwrites the stated length in the last four bytes, lowest byte first. Data and CRC stay
    // intact, so the length is the sole thing wrong.
    auto withLength = [&](std::uint32_t n) {
        Bytes m = member;
        for (int k = 0; k < 4; ++k) m[m.size() - 4 + k] = static_cast<std::uint8_t>(n >> (8 * k));
        return m;
    };
    // notGzip ends up 40 bytes long again, with a last word that states a length of 10. That is
    // well within its cap, so the refusal must come from the content and not from the length.
    Bytes trailing = member, twice = member, badCrc = member, notGzip(40, 0x1f);
    trailing.push_back(0);
    notGzip.resize(36);
    notGzip.insert(notGzip.end(), {10, 0, 0, 0});
    twice.insert(twice.end(), member.begin(), member.end());
    // The eighth byte from the end is the first of the CRC.
    badCrc[badCrc.size() - 8] ^= 0x01;
    const auto size = static_cast<std::uint32_t>(text.size());
    // Caps are chosen so that they do not cause the refusal by accident: the long length gets one
    // byte more, the second member twice the size. Cutting 9 bytes takes the whole trailer and one
    // byte of data. Empty content is valid gzip but is not taken here either.
    const struct {
        const char* what;
        Bytes bytes;
        std::size_t cap;
        bool taken;
    } cases[] = {
        {"sound", member, text.size(), true},
        {"length stated short", withLength(size - 1), text.size(), false},
        {"length stated long", withLength(size + 1), text.size() + 1, false},
        {"a byte after the trailer", trailing, text.size(), false},
        {"a second member", twice, 2 * text.size(), false},
        {"over the cap", member, text.size() - 1, false},
        {"damaged CRC", badCrc, text.size(), false},
        {"cut short", Bytes(member.begin(), member.end() - 9), text.size(), false},
        {"empty content", Gzip::Compress({}), 1, false},
        {"not gzip", notGzip, 1 << 20, false},
    };
    // One buffer serves all cases, so a refused member must leave it usable for the next call.
    Gzip::MemberBuffer buffer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = Gzip::InflateWholeMember(c.bytes, c.cap, buffer);
        ASSERT_EQ(got.has_value(), c.taken);
        if (got) {
            EXPECT_EQ(ToString(*got), text);
        }
    }
    // The buffer is kept for the next member: a smaller one lands in the same room.
    const std::uint8_t* room = buffer.bytes.get();
    // Address and capacity are noted before the next call, to show afterwards that nothing was
    // allocated anew.
    const std::size_t capacity = buffer.capacity;
    auto small = Gzip::InflateWholeMember(Gzip::Compress(AsBytes("pear")), 1 << 20, buffer);
    ASSERT_TRUE(small);
    EXPECT_EQ(ToString(*small), "pear");
    // The result points into the buffer itself, so it has to be used or copied before the buffer
    // takes another member.
    EXPECT_EQ(small->data(), room);
    EXPECT_EQ(buffer.capacity, capacity);
}

TEST(Json, ParsesWritesAndKeepsOrderWhereAsked) {
    // The byte order mark is taken off before parsing.
    auto j = JsonText::Parse(JsonText::StripBom("\xEF\xBB\xBF{\"b\":1,\"a\":[true,\"x\"]}"));
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["a"][1], "x");
    // Parse puts the keys in alphabetical order, so "a" is written before "b" although it was read
    // second. ParseOrdered below keeps the order of the text.
    EXPECT_EQ(JsonText::Write(*j), R"({"a":[true,"x"],"b":1})");
    auto o = JsonText::ParseOrdered(R"({"b":1,"a":2})");
    EXPECT_EQ(JsonText::Write(*o), R"({"b":1,"a":2})");

    std::string error;
    EXPECT_FALSE(JsonText::Parse("{\"a\":", &error));
    EXPECT_FALSE(error.empty());
    // A byte that is not valid UTF-8 is written as the replacement character U+FFFD, which is EF
    // BF BD in UTF-8, and the rest of the string survives.
    EXPECT_EQ(JsonText::Write(Json("bad \xff byte")), "\"bad \xEF\xBF\xBD byte\"");
}

TEST(Json, RefusesHostileNumbersAndNestingWithoutThrowing) {
    auto nested = [](int depth, const std::string& inside = "") {
        return std::string(static_cast<size_t>(depth), '[') + inside + std::string(static_cast<size_t>(depth), ']');
    };
    struct Case {
        std::string text;
        bool ok;
    };
    // 1e999 and -1e400 lie outside the range of a double and are refused instead of becoming
    // infinite. The depth limit is inclusive: kMaxDepth brackets pass and one more fails. The very
    // deep case must be turned down without using up the stack.
    const Case cases[] = {
        {R"({"layer": 1e999})", false},
        {"-1e400", false},
        {nested(JsonText::kMaxDepth), true},
        {nested(JsonText::kMaxDepth + 1), false},
        {nested(100000), false},
        {nested(JsonText::kMaxDepth, R"("[[[[\"[[")"), true},  // brackets inside strings do not count
    };
    for (const Case& c : cases) {
        // The longest case has 200000 characters, so the trace shows just the beginning.
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        EXPECT_EQ(JsonText::Parse(c.text, &error).has_value(), c.ok);
        EXPECT_EQ(JsonText::ParseOrdered(c.text).has_value(), c.ok);
        // The error text is filled exactly when parsing fails.
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

TEST(Xml, ReadsElementsAndReportsErrors) {
    auto doc = XmlText::Parse(R"(<Publish game_version="1.2"><Network type="1"><Server port="80"/></Network></Publish>)");
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->child("Publish").attribute("game_version").value(), "1.2");
    EXPECT_EQ(doc->child("Publish").child("Network").child("Server").attribute("port").as_int(), 80);
    std::string error;
    EXPECT_FALSE(XmlText::Parse("<a><b></a>", &error));
    EXPECT_FALSE(error.empty());

    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<e>";
        text += "text";
        for (int i = 0; i < depth; ++i) text += "</e>";
        return text;
    };
    // The outer element adds one level, so this document reaches kMaxDepth exactly. The
    // self-closing element and the comment after the root must not push the count over the limit.
    EXPECT_TRUE(XmlText::Parse("<r>" + nested(XmlText::kMaxDepth - 1) + "<s/></r><!-- after -->"));
    // Still holds the message of the earlier failure, which must not be mistaken for the new one.
    error.clear();
    EXPECT_FALSE(XmlText::Parse(nested(XmlText::kMaxDepth + 1), &error));
    EXPECT_EQ(error, "elements nested deeper than 256 levels");
    EXPECT_FALSE(XmlText::Parse(nested(6000)));
}

TEST(Zip, WritesReadsFromFileAndMemory) {
    // No step here makes the "pack" folder, so the writer has to.
    auto file = Paths::PersistentDataDir() / "pack" / "a.zip";
    ZipWriter w(file);
    w.Add("x.txt", ToBytes("hello"));
    // The last argument stores the entry without compression, so the reader meets both kinds.
    w.Add("sub/y.bin", Bytes(10000, 7), false);
    std::string error;
    ASSERT_TRUE(w.Commit(&error)) << error;

    auto z = ZipArchive::Open(file, &error);
    ASSERT_TRUE(z) << error;
    // Names come back in the order they were added, not sorted.
    EXPECT_EQ(z->EntryNames(), (std::vector<std::string>{"x.txt", "sub/y.bin"}));
    EXPECT_EQ(ToString(*z->Read("x.txt")), "hello");
    EXPECT_EQ(z->EntrySize("sub/y.bin"), 10000u);
    EXPECT_FALSE(z->Read("nope"));
    // An entry above the limit gives nothing at all, not its first 100 bytes.
    EXPECT_FALSE(z->Read("sub/y.bin", 100)) << "size limit";

    std::ifstream in(file, std::ios::binary);
    Bytes raw((std::istreambuf_iterator<char>(in)), {});
    auto m = ZipArchive::OpenBytes(raw);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Read("sub/y.bin"), Bytes(10000, 7));
    EXPECT_FALSE(ZipArchive::OpenBytes(ToBytes("garbage")));
    EXPECT_FALSE(ZipArchive::Open(file.parent_path() / "missing.zip"));

    ZipWriter empty(file.parent_path() / "empty.zip");
    // An archive without entries is valid and opens with an empty list, unlike the garbage bytes
    // above.
    ASSERT_TRUE(empty.Commit());
    auto e = ZipArchive::Open(file.parent_path() / "empty.zip");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->EntryNames().empty());

    auto out = Paths::PersistentDataDir() / "unpacked";
    ASSERT_TRUE(z->ExtractAll(out, &error)) << error;
    // The folder "sub" comes from the entry name and is created while extracting.
    EXPECT_EQ(std::filesystem::file_size(out / "sub" / "y.bin"), 10000u);
}

// An archive of one entry whose headers (local and central) claim `claimed` bytes for it.
Bytes ZipClaiming(const Bytes& content, std::uint32_t claimed, bool compress = true) {
    auto file = Paths::PersistentDataDir() / "claims.zip";
    ZipWriter w(file);
    w.Add("e.bin", content, compress);
    // This function returns a value, so the ASSERT macros, which return without one, cannot be
    // used here.
    EXPECT_TRUE(w.Commit());
    std::ifstream in(file, std::ios::binary);
    Bytes zip((std::istreambuf_iterator<char>(in)), {});
    // Writes the claimed size over four bytes, lowest byte first, as zip stores its numbers.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<std::uint8_t>(claimed >> (8 * i));
    };
    // Looks for the header signatures, PK 3 4 and PK 1 2, and overwrites the uncompressed size,
    // which lies 22 bytes into a local header and 24 into a central one. The scan also runs over
    // the entry's data, so the content passed in must not contain these four-byte patterns itself.
    for (size_t i = 0; i + 4 <= zip.size(); ++i) {
        if (zip[i] != 0x50 || zip[i + 1] != 0x4B) continue;
        if (zip[i + 2] == 3 && zip[i + 3] == 4) put(i + 22);  // local header
        if (zip[i + 2] == 1 && zip[i + 3] == 2) put(i + 24);  // central directory
    }
    return zip;
}

TEST(Zip, EntriesInflateOnlyToWhatTheyClaimWithinTheCaps) {
    const Bytes content(10000, 'a');
    struct Case {
        const char* name;
        std::uint32_t claimed;
        const char* error;
    };
    // The first claim is 100 * 1048576 bytes: above the cap of one entry, 67108864, but below that
    // of a whole archive, so the archive opens and only the read fails.
    const Case cases[] = {
        {"claims more than an entry may", 100u << 20, "e.bin: claims 104857600 bytes, more than the cap of 67108864"},
        {"claims less than it holds", 100, "e.bin: inflates to more than the 100 bytes it claims"},
        {"claims more than it holds", 20000, "e.bin: "},  // caught by the library or by the count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored and compressed entries take different ways through the reader, and the claim has
        // to bind both.
        for (bool compress : {true, false}) {
            std::string error;
            auto z = ZipArchive::OpenBytes(ZipClaiming(content, c.claimed, compress), &error);
            ASSERT_TRUE(z) << error;
            EXPECT_FALSE(z->Read("e.bin", &error));
            // Searching backwards from position 0 tests for a prefix, so the third case needs just
            // the entry name at the front of the message.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    // The true size goes through the same patching and still reads, so the failures above come
    // from the claims and not from the rewriting.
    EXPECT_EQ(ZipArchive::OpenBytes(ZipClaiming(content, 10000))->Read("e.bin"), content);
    std::string refused;
    // 1 << 30 is 1073741824, above the cap of a whole archive, so opening already fails.
    EXPECT_FALSE(ZipArchive::OpenBytes(ZipClaiming(content, 1u << 30), &refused)) << "more than a whole archive may";
    EXPECT_EQ(refused, "the entries claim more than 268435456 bytes together, the cap of one archive");

    // Caps of one entry and of the whole archive.
    auto file = Paths::PersistentDataDir() / "bomb.zip";
    ZipWriter w(file);
    w.Add("a.bin", Bytes(1000, 0));
    w.Add("b.bin", Bytes(1000, 0));
    ASSERT_TRUE(w.Commit());
    std::string error;
    // The limits are the cap of one entry, then of the archive. Each entry of 1000 is within 2000,
    // but their sum of 2000 exceeds 1500.
    EXPECT_FALSE(ZipArchive::Open(file, &error, ZipLimits{2000, 1500}));
    EXPECT_EQ(error, "the entries claim more than 1500 bytes together, the cap of one archive");
    // The sum of 2000 just meets the archive cap, which is inclusive, while each entry is one byte
    // over its own.
    auto z = ZipArchive::Open(file, &error, ZipLimits{999, 2000});
    ASSERT_TRUE(z);
    EXPECT_FALSE(z->Read("a.bin", &error));
    EXPECT_EQ(error, "a.bin: claims 1000 bytes, more than the cap of 999");
    // Extraction obeys the same entry cap as Read and leaves no file behind for the refused entry.
    EXPECT_FALSE(z->ExtractAll(Paths::PersistentDataDir() / "bomb", &error));
    EXPECT_FALSE(std::filesystem::exists(Paths::PersistentDataDir() / "bomb" / "a.bin"));
}

TEST(Zip, RefusesEntriesThatLeaveTheFolder) {
    // Backslashes count as separators and a drive prefix as an absolute path. An empty name is
    // refused as well.
    for (const char* bad : {"../evil.txt", "/etc/evil", "a/../../evil", "C:/evil", "a\\..\\evil", ""})
        EXPECT_FALSE(IsSafeEntryName(bad)) << bad;
    // Two dots are harmless inside a longer name, and a trailing slash is allowed.
    for (const char* good : {"a.txt", "a/b/c.txt", "a..b/c", "dir/"}) EXPECT_TRUE(IsSafeEntryName(good)) << good;
    ZipWriter w(Paths::PersistentDataDir() / "bad.zip");
    w.Add("../evil.txt", ToBytes("x"));
    // Add itself reports nothing; a bad name shows up as a failed Commit.
    EXPECT_FALSE(w.Commit());
}
