// The resource pack: byte layout, hashes, hostile headers, the packer and the unpacker.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>

#include "engine/Log.h"
#include "engine/codec/Gzip.h"
#include "hotupdate/rpk/RPK.h"
#include "hotupdate/rpk/ResourcesPacker.h"
#include "hotupdate/rpk/Streams.h"
#include "tests/hotupdate/HotUpdateTest.h"

using namespace KStore::RPK;
using namespace hotupdate_test;

namespace {

// A string literal is read only up to its first NUL, so bytes with a NUL inside are built another
// way in these tests.
Bytes B(std::string_view s) { return engine::ToBytes(s); }

std::string Hex(ByteView b) { return HashUtils::BytesToHexString(b); }

// A folder with what the packer's rules tell apart.
void MakeSource(const fs::path& src) {
    std::string big;
    // The 97 lines repeat about 206 times, 157,930 bytes in all, so this file compresses very well
    // and takes the packer through far more than one short read.
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i % 97) + "\n";
    std::string noise;
    std::uint32_t x = 7;
    for (int i = 0; i < 70000; ++i) {
        // The fixed seed and the unsigned arithmetic, which wraps at 32 bits, give the same bytes
        // on each run. The top byte is taken because the low bits of such a generator repeat after
        // short cycles.
        x = x * 1664525u + 1013904223u;
        noise.push_back(static_cast<char>(x >> 24));
    }
    WriteText(src / "a.txt", "hello");
    WriteText(src / "empty.bin", "");
    WriteText(src / "Android/ui/main.bundle", big);
    // The noise hardly compresses, so it stands in for real archive content.
    WriteText(src / "b.zip", noise);
    WriteText(src / "a.ZIP", "zz");
    // This and the next name differ only by case, which needs a file system that tells case apart.
    // On one that does not, the second write would replace "kept" and the expected file list would
    // no longer hold.
    WriteText(src / "c.META", "kept");
    WriteText(src / "c.meta", "dropped");
    // This file is hidden by its folder and the next one by its own name; the packer has to leave
    // both out.
    WriteText(src / ".git/config", "hidden");
    WriteText(src / "sub/.hidden", "hidden");
}

// Returns the first byte of an entry, which says how its content is stored. Offsets come in start
// and end pairs counted from the end of the header, so file i starts at headerLength + offsets[2 *
// i]. A path that is not listed fails the test and gives 0xff, which equals neither 0 nor 1.
std::uint8_t TypeByteOf(const fs::path& pack, const RPKHeader& h, const std::string& path) {
    for (std::size_t i = 0; i < h.files.size(); ++i) {
        if (h.files[i] != path) continue;
        std::ifstream in(pack, std::ios::binary);
        in.seekg(h.headerLength + h.offsets[2 * i]);
        return static_cast<std::uint8_t>(in.get());
    }
    ADD_FAILURE() << path << " not in pack";
    return 0xff;
}

}  // namespace

TEST(PackFormat, HashHelpersMatchKnownValues) {
    // Git hashes "blob ", the length and a NUL before the content, so even empty input gives a
    // value other than the plain SHA-1 of nothing.
    EXPECT_EQ(Hex(HashUtils::ComputeGitHash({})), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
    EXPECT_EQ(Hex(HashUtils::ComputeGitHash(B("abc"))), "f2ba8f84ab5c1bce84a7b441cb1959cfc7093b7f");
    EXPECT_EQ(Hex(HashUtils::ComputeHash(HashMethod::MD5, B("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(HashUtils::ComputeHash(HashMethod::SHA1, B("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Hex output is lower case and keeps the leading zero of 0x0A; the parser further down takes
    // mixed case.
    EXPECT_EQ(Hex(Bytes{0x0A, 0xFF}), "0aff");
    std::string error;
    EXPECT_FALSE(HashUtils::HexStringToBytes("abc", &error));
    EXPECT_EQ(error, "参数长度不正确");
    EXPECT_FALSE(HashUtils::HexStringToBytes("zz"));
    EXPECT_EQ(*HashUtils::HexStringToBytes("0aFF"), (Bytes{0x0A, 0xFF}));
    // A length mismatch is a plain false, even though the shorter value is a prefix of the longer.
    EXPECT_FALSE(HashUtils::Validate(Bytes{1, 2}, Bytes{1, 2, 3}));
    // A number outside the known methods gives no length here and an empty hash on the next line,
    // so callers have to check for both.
    EXPECT_FALSE(HashUtils::GetHashLength(static_cast<HashMethod>(3)));
    EXPECT_TRUE(HashUtils::ComputeHash(static_cast<HashMethod>(3), B("x")).empty());

    // Both ends are included, as in an HTTP Range header: 100 to 199 is 100 bytes.
    BlockRange r{100, 199, {}};
    EXPECT_EQ(r.ToString(), "bytes=100-199");
    // The size rounds down to whole units of 1,048,576 bytes: 0 to 2097151 is exactly two, while 0
    // to 1048574 is one byte short of one and gives 0.
    EXPECT_EQ((BlockRange{0, 2097151, {}}.MegaSize()), 2);
    EXPECT_EQ((BlockRange{0, 1048574, {}}.MegaSize()), 0);
}

TEST(PackFormat, WrittenHeaderReadsBackWithItsLengthInPlace) {
    // Zero files is a case of its own: the table is empty but is still written as a gzip member.
    for (int count : {0, 2}) {
        RPKHeader h;
        h.hashMethod = HashMethod::SHA1;
        for (int i = 0; i < count; ++i) {
            // In UTF-8 the name "dir/文件0" is 7 characters but 11 bytes. A path length counted in
            // characters would misplace everything after it in the table.
            h.files.push_back("dir/文件" + std::to_string(i));
            h.offsets.push_back(i * 10);
            h.offsets.push_back(i * 10 + 9);
        }
        h.fileCount = count;
        // The hashes lie end to end in one array, 20 bytes a file for SHA-1, so the method decides
        // where each one starts.
        h.hashes.assign(static_cast<std::size_t>(count) * 20, 0xAB);
        Bytes bytes = h.Write();
        // Write() sets headerLength as well as returning the bytes. The field is not filled in
        // before that call, so the comparison has to come after it.
        ASSERT_EQ(static_cast<std::size_t>(h.headerLength), bytes.size());
        // The length follows the magic (4 bytes), the version (4) and the method byte (1), so it
        // fills bytes 9 to 12, highest byte first.
        EXPECT_EQ(std::int32_t(bytes[9] << 24 | bytes[10] << 16 | bytes[11] << 8 | bytes[12]), h.headerLength);
        if (count == 0) {
            // The fixed fields take 4 + 4 + 1 + 4 + 4 = 17 bytes: magic, version, hash method,
            // header length and file count.
            EXPECT_EQ(h.headerLength, 17 + static_cast<int>(engine::Gzip::Compress({}).size()));
        }
        std::string error;
        auto back = RPKHeader::Read(bytes, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->files, h.files);
        EXPECT_EQ(back->hashes, h.hashes);
        EXPECT_EQ(back->offsets, h.offsets);
        EXPECT_EQ(back->hashMethod, HashMethod::SHA1);
        EXPECT_EQ(*RPKHeader::ReadHeaderLength(bytes), h.headerLength);
    }
}

TEST(PackFormat, VersionOneHasNoHashMethodByte) {
    // The table is built by hand so that the reader is checked against the layout and not against
    // the writer: path length and path, then the hash, then start and end as 64-bit big-endian
    // numbers.
    Bytes table;
    auto be32 = [](Bytes& b, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    be32(table, 1);
    table.push_back('x');
    table.insert(table.end(), 16, 0x11);
    // Eight zero bytes are the start, 0; the seven zeros and the 4 after them are the end, 4.
    for (int i = 0; i < 8; ++i) table.push_back(0);
    for (int i = 0; i < 7; ++i) table.push_back(0);
    table.push_back(4);
    Bytes member = engine::Gzip::Compress(table);
    Bytes pack = B("KRPK");
    be32(pack, 1);
    // Without the method byte the fixed part is 16 bytes, not 17, and the file count follows the
    // length directly.
    be32(pack, static_cast<std::uint32_t>(16 + member.size()));
    be32(pack, 1);
    pack.insert(pack.end(), member.begin(), member.end());
    std::string error;
    auto h = RPKHeader::Read(pack, &error);
    ASSERT_TRUE(h) << error;
    EXPECT_EQ(h->version, 1);
    // Version 1 has no field to name the method, so the reader has to settle on MD5, which also
    // fixes 16 bytes a hash.
    EXPECT_EQ(h->hashMethod, HashMethod::MD5);
    EXPECT_EQ(h->headerLength, static_cast<int>(16 + member.size()));
    EXPECT_EQ(h->files, std::vector<std::string>{"x"});
    EXPECT_EQ(h->offsets, (std::vector<std::int64_t>{0, 4}));
}

TEST(PackFormat, HostileHeadersAreRefused) {
    auto be32 = [](Bytes& b, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto be64 = [](Bytes& b, std::uint64_t v) {
        for (int i = 7; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // A pack header from a raw table, with fields that may lie.
    auto make = [&](const Bytes& table, std::int32_t count, std::uint8_t method = 0, int lengthDelta = 0,
                    const Bytes& extraMember = {}) {
        Bytes member = engine::Gzip::Compress(table);
        member.insert(member.end(), extraMember.begin(), extraMember.end());
        Bytes p = B("KRPK");
        be32(p, 2);
        p.push_back(method);
        // lengthDelta changes only the stated length; the bytes stay as they are. With 1 the
        // header claims a byte that is not there, with -2 it ends inside the gzip trailer.
        be32(p, static_cast<std::uint32_t>(17 + static_cast<int>(member.size()) + lengthDelta));
        be32(p, static_cast<std::uint32_t>(count));
        p.insert(p.end(), member.begin(), member.end());
        return p;
    };
    auto row = [&](const std::string& path, std::int64_t start, std::int64_t end, std::optional<int> pathLen = {}) {
        Bytes t;
        // The stated path length can differ from the path that follows, for instance 100000 or -5
        // before a single letter. A negative value goes out as its two's complement bits.
        be32(t, static_cast<std::uint32_t>(pathLen.value_or(static_cast<int>(path.size()))));
        for (char c : path) t.push_back(static_cast<std::uint8_t>(c));
        // Sixteen zero bytes fit the default method 0. In a table of several files the paths come
        // first, then the hashes, then the offsets, so whole rows cannot simply be joined.
        t.insert(t.end(), 16, 0);
        be64(t, static_cast<std::uint64_t>(start));
        be64(t, static_cast<std::uint64_t>(end));
        return t;
    };
    Bytes good = make(row("a", 0, 3), 1);
    // The untouched header has to be accepted; otherwise the refusals below could come from a
    // mistake in the helpers.
    ASSERT_TRUE(RPKHeader::Read(good));

    // Most cases bend one field of the good header and leave the rest consistent, so that one
    // check has to catch it. In "hashes cut short", for example, the 13 table bytes hold a 5-byte
    // path record and then 8 of the 16 hash bytes.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"bad magic", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
        {"empty", {}},
        {"header length shorter than its fixed fields", [&] { Bytes b = good; b[12] = 5; b[9] = b[10] = b[11] = 0; return b; }()},
        {"header length past the bytes", make(row("a", 0, 3), 1, 0, 1)},
        {"header length inside the table", make(row("a", 0, 3), 1, 0, -2)},
        {"count larger than the table holds", make(row("a", 0, 3), 1000000)},
        {"negative count", make(row("a", 0, 3), -1)},
        {"path length past the table", make(row("a", 0, 3, 100000), 1)},
        {"negative path length", make(row("a", 0, 3, -5), 1)},
        {"negative start", make(row("a", -1, 3), 1)},
        {"end before start", make(row("a", 5, 3), 1)},
        {"unknown hash method", make(row("a", 0, 3), 1, 7)},
        {"hashes cut short", make(Bytes{0, 0, 0, 1, 'a', 1, 2, 3, 4, 5, 6, 7, 8}, 1)},
        {"a second gzip member", make(row("a", 0, 3), 1, 0, 0, engine::Gzip::Compress(B("more")))},
        {"bytes after the member", make(row("a", 0, 3), 1, 0, 0, B("junk"))},
        {"not gzip at all", [&] { Bytes b = good; for (std::size_t i = 17; i < b.size(); ++i) b[i] = 0x55; return b; }()},
        // A line break in a name would forge a line of the records that list files.
        {"a path with a line break", make(row("a.txt\nforged.txt:00", 0, 3), 1)},
        {"a path with another control character", make(row("a\x1b.txt", 0, 3), 1)},
        // A genuine table of more files than any published pack holds.
        {"more files than the cap", [&] {
             Bytes table;
             // The loop runs up to and including the cap, so it makes one file too many.
             for (int i = 0; i <= RPKHeader::kMaxFileCount; ++i) {
                 Bytes r = row("a", 0, 3);
                 // Just the first 5 bytes of a row are used, the 4-byte length and the letter,
                 // because the paths stand together ahead of the hashes.
                 table.insert(table.end(), r.begin(), r.begin() + 5);
             }
             // Each file adds 16 hash bytes and 16 offset bytes. The table therefore matches its
             // count, and the cap is the one rule it breaks.
             table.insert(table.end(), static_cast<std::size_t>(RPKHeader::kMaxFileCount + 1) * 32, 0);
             return make(table, RPKHeader::kMaxFileCount + 1);
         }()},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RPKHeader::Read(c.bytes, &error)) << c.what;
        // A refusal has to carry a message too, since callers report that text.
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(RPKHeader::Read(cases[0].bytes, &error));
    EXPECT_EQ(error, "Can not read file Header!");
    // A header longer than the cap is refused from its fixed fields alone.
    Bytes huge = good;
    // These are the four big-endian length bytes of a version 2 header; the buffer itself stays as
    // short as before.
    huge[9] = 0x00, huge[10] = 0x6A, huge[11] = 0xCF, huge[12] = 0xC0;  // 7,000,000
    EXPECT_FALSE(RPKHeader::ReadHeaderLength(huge));
    EXPECT_EQ(*RPKHeader::ReadHeaderLength(good), static_cast<std::int32_t>(good.size()));
    // Every truncation is refused, and no flipped byte gets past the checks into a crash.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(RPKHeader::Read(ByteView(good.data(), n))) << n;
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The three masks flip the lowest bit, the highest bit and the whole byte. The answer is
        // not compared, because some changes, such as one in the gzip timestamp, may still leave a
        // readable header.
        for (int flip : {0x01, 0x80, 0xFF}) {
            Bytes b = good;
            b[at] ^= static_cast<std::uint8_t>(flip);
            (void)RPKHeader::Read(b);
        }
    }
}

TEST(PackFormat, PackThenUnpackIsByteExactForEveryHashMethod) {
    TempFolder tmp;
    MakeSource(tmp.path() / "src");
    for (HashMethod method : {HashMethod::MD5, HashMethod::SHA1, HashMethod::GitHash}) {
        SCOPED_TRACE(HashMethodName(method));
        // The "out" folder is not made by the test, so on the first pass Pack has to create it.
        fs::path pack = tmp.path() / "out" / (std::string(HashMethodName(method)) + ".rpk");
        std::vector<std::pair<std::int64_t, std::int64_t>> seen;
        std::string error;
        ASSERT_TRUE(ResourcesPacker::Default().Pack(tmp.path() / "src", pack, true, method,
                                                    [&](std::int64_t d, std::int64_t t) { seen.emplace_back(d, t); },
                                                    &error))
            << error;
        EXPECT_FALSE(fs::exists(pack.string() + ".tmp"));
        auto h = RPKHeader::ReadFile(pack, &error);
        ASSERT_TRUE(h) << error;
        // Hidden files and exact ".meta" are left out; the order is by path.
        EXPECT_EQ(h->files, (std::vector<std::string>{"Android/ui/main.bundle", "a.ZIP", "a.txt", "b.zip", "c.META",
                                                      "empty.bin"}));
        // Six files give seven reports: (0, 6) before the first file, then one after each, up to
        // (6, 6).
        ASSERT_EQ(seen.size(), 7u);
        for (int i = 0; i <= 6; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], (std::pair<std::int64_t, std::int64_t>(i, 6)));
        // Both archives are stored as they are, so the ending is matched without regard to case,
        // unlike ".meta".
        EXPECT_EQ(TypeByteOf(pack, *h, "a.ZIP"), 0);
        EXPECT_EQ(TypeByteOf(pack, *h, "b.zip"), 0);
        // "hello" is gzipped although the result is longer than its 5 bytes: the type does not
        // depend on what compression saves.
        EXPECT_EQ(TypeByteOf(pack, *h, "a.txt"), 1);
        EXPECT_EQ(h->offsets[0], 0);
        // Ends are inclusive and entries leave no gaps, so an entry ending at 9 is followed by one
        // starting at 10. Here offsets[2 * i - 1] is the end of the file before.
        for (std::size_t i = 1; i < h->files.size(); ++i) EXPECT_EQ(h->offsets[2 * i], h->offsets[2 * i - 1] + 1);

        fs::path out = tmp.path() / "unpacked" / HashMethodName(method);
        ASSERT_TRUE(ResourcesPacker::Default().UnPack(pack, out, true, nullptr, &error)) << error;
        for (const auto& f : h->files) EXPECT_EQ(ReadText(out / f), ReadText(tmp.path() / "src" / f)) << f;
        EXPECT_FALSE(fs::exists(out / "c.meta"));

        fs::path listing = tmp.path() / "listing.txt";
        ASSERT_TRUE(ResourcesPacker::Default().ExtractHeaderInfo(pack, listing, &error)) << error;
        EXPECT_EQ(ReadText(listing), RPKDict(*h).ToString());
    }
}

TEST(PackFormat, HeaderOnlyPackAndStoredEntryRules) {
    TempFolder tmp;
    MakeSource(tmp.path() / "src");
    fs::path head = tmp.path() / "head.dat";
    ASSERT_TRUE(ResourcesPacker(ResourcesPacker::COMPRESS_TYPE_GZIP)
                    .Pack(tmp.path() / "src", head, false, HashMethod::MD5, nullptr, nullptr));
    auto h = RPKHeader::ReadFile(head);
    ASSERT_TRUE(h);
    // With the content flag false the file ends where the header ends. There is nothing to point
    // into, so the offsets below stay 0, while the hashes are still computed.
    EXPECT_EQ(fs::file_size(head), static_cast<std::uintmax_t>(h->headerLength));
    for (auto v : h->offsets) EXPECT_EQ(v, 0);
    RPKDict dict(*h);
    ASSERT_TRUE(dict.Dict().Find("a.txt")) << dict.ToString();
    // This is the MD5 of "hello" itself, so hashes cover the original content and not the
    // compressed entry.
    EXPECT_EQ(Hex(dict.Dict().Find("a.txt")->hash), "5d41402abc4b2a76b9719d911017c592");

    // A packer of stored entries: an empty file is one type byte, and extracts to nothing.
    fs::path raw = tmp.path() / "raw.rpk";
    ASSERT_TRUE(ResourcesPacker(0).Pack(tmp.path() / "src", raw, true, HashMethod::MD5, nullptr, nullptr));
    h = RPKHeader::ReadFile(raw);
    ASSERT_TRUE(h);
    // The index relies on the sorted order of the names; the assertion after it stops the test if
    // that order changes.
    std::size_t e = 5;
    ASSERT_EQ(h->files[e], "empty.bin");
    // As the end is inclusive, equal start and end mean one byte, which here is the type byte with
    // no content after it.
    EXPECT_EQ(h->offsets[2 * e], h->offsets[2 * e + 1]);
    std::FILE* f = std::fopen(raw.c_str(), "rb");
    std::size_t got = 0;
    // Offsets count from the end of the header but UnPackEntry wants positions in the file, so
    // headerLength is added to both ends. The start passed in is the type byte, not the content.
    EXPECT_TRUE(ResourcesPacker::UnPackEntry(f, h->headerLength + h->offsets[2 * e], h->headerLength + h->offsets[2 * e + 1],
                                             [&](ByteView v) { got += v.size(); return true; }, nullptr));
    std::fclose(f);
    EXPECT_EQ(got, 0u);

    // Below a hidden folder nothing is packed.
    WriteText(tmp.path() / ".hidden/src/x.txt", "x");
    ASSERT_TRUE(ResourcesPacker::Default().Pack(tmp.path() / ".hidden/src", tmp.path() / "e.rpk", true,
                                                HashMethod::MD5, nullptr, nullptr));
    // The hidden folder lies above the source folder, so the rule looks at the whole path. Packing
    // still succeeds, with no files.
    EXPECT_EQ(RPKHeader::ReadFile(tmp.path() / "e.rpk")->fileCount, 0);
    std::string error;
    // A source folder that does not exist is an error, in contrast to the empty pack just above.
    EXPECT_FALSE(ResourcesPacker::Default().Pack(tmp.path() / "missing", tmp.path() / "m.rpk", true, HashMethod::MD5,
                                                 nullptr, &error));
}

TEST(PackFormat, UnpackRefusesEscapingPathsAndStopsAtABadHash) {
    TempFolder tmp;
    WriteText(tmp.path() / "one", "1111");
    WriteText(tmp.path() / "two", "2222");
    for (const char* bad : {"../evil", "/abs", "C:/x", "a\\b", "a/../../b", "a//b", "./a"}) {
        fs::path pack = tmp.path() / "bad.rpk";
        // The packer takes these names as given. They are refused when unpacking, which is where
        // they would choose a place on disk.
        ASSERT_TRUE(ResourcesPacker::Default().Pack({tmp.path() / "one"}, {bad}, pack, true, HashMethod::MD5, nullptr,
                                                    nullptr));
        std::string error;
        EXPECT_FALSE(ResourcesPacker::Default().UnPack(pack, tmp.path() / "out", true, nullptr, &error)) << bad;
        EXPECT_NE(error.find("unsafe"), std::string::npos) << bad;
    }
    // Joined to the "out" folder, "../evil" would land exactly here, one level up.
    EXPECT_FALSE(fs::exists(tmp.path() / "evil"));
    // The packer makes no pack naming a file with a control character, listed or found.
    std::string why;
    // This form takes the name from the caller, while the next one finds the name on disk; both
    // have to go through the same check.
    EXPECT_FALSE(ResourcesPacker::Default().Pack({tmp.path() / "one"}, {"a.txt\nforged.txt:00"}, tmp.path() / "nl.rpk",
                                                 true, HashMethod::MD5, nullptr, &why));
    EXPECT_NE(why.find("control character"), std::string::npos) << why;
    WriteText(tmp.path() / "named/line\nbreak.txt", "x");
    EXPECT_FALSE(ResourcesPacker::Default().Pack(tmp.path() / "named", tmp.path() / "nl.rpk", true, HashMethod::MD5,
                                                 nullptr, nullptr));
    EXPECT_FALSE(IsSafePackPath("a\nb"));

    fs::path pack = tmp.path() / "p.rpk";
    // The entries are stored uncompressed, so a changed content byte can still be read and only
    // the hash tells. In a gzip entry the inflation might fail first.
    ASSERT_TRUE(ResourcesPacker(0).Pack({tmp.path() / "one", tmp.path() / "two"}, {"d/one", "d/two"}, pack, true,
                                        HashMethod::SHA1, nullptr, nullptr));
    auto h = RPKHeader::ReadFile(pack);
    {  // corrupt the second file's content
        std::fstream f(pack, std::ios::binary | std::ios::in | std::ios::out);
        // offsets[2] is the start of the second file, and the 1 skips its type byte, so "2222"
        // becomes "X222". Opening for both reading and writing keeps the rest of the pack.
        f.seekp(h->headerLength + h->offsets[2] + 1);
        f.put('X');
    }
    std::string error;
    EXPECT_FALSE(ResourcesPacker::Default().UnPack(pack, tmp.path() / "out", true, nullptr, &error));
    // A find from the end limited to position 0 tests that the message begins with this text,
    // whatever path follows.
    EXPECT_EQ(error.rfind("hash校验不通过！filePath=", 0), 0u) << error;
    // Unpacking goes file by file without undoing: the first file is finished and stays. The
    // second is written under ".tmp" and gets its real name only after its hash matches, so no bad
    // content appears under the name that readers open.
    EXPECT_EQ(ReadText(tmp.path() / "out/d/one"), "1111");
    EXPECT_FALSE(fs::exists(tmp.path() / "out/d/two"));
    EXPECT_TRUE(fs::exists(tmp.path() / "out/d/two.tmp"));
}

TEST(PackFormat, DictKeepsInsertionOrderAndTheFirstOfARepeatedPath) {
    RPKHeader h;
    h.files = {"z", "a", "z"};
    h.fileCount = 3;
    // Three files at 16 bytes each make 48.
    h.hashes.assign(48, 0);
    // Byte 32 is the first byte of the third hash, so the two entries for "z" differ and the
    // lookup below shows which one was kept.
    h.hashes[32] = 9;
    h.offsets.assign(6, 0);
    RPKDict dict(h);
    ASSERT_EQ(dict.Dict().Size(), 2u);
    EXPECT_EQ(dict.Dict().Find("z")->hash[0], 0);
    RPKFileInfo info(HashMethod::MD5);
    info.file = "m";
    info.hash.assign(16, 1);
    dict.Add(info);
    // The header built back lists "z" once and keeps the order of insertion; sorting would put "a"
    // first.
    EXPECT_EQ(dict.ToRPKHeader().files, (std::vector<std::string>{"z", "a", "m"}));
}

TEST(PackFormat, StreamHelpersKeepTheirWindowsAndRefuseWhatTheyCannotDo) {
    // The blob stream: the header first, a read across its end goes on into the content.
    const Bytes abc = B("abc");
    GitHashStream git(abc);
    EXPECT_EQ(git.Length(), 10);  // "blob 3\0abc"
    std::uint8_t buf[16] = {};
    // The three reads ask for 4, 5 and 5 of the 10 bytes. The second takes the last 3 header bytes
    // and the first 2 of the content; the third gets the single byte left.
    EXPECT_EQ(git.Read(buf, 4), 4u);
    EXPECT_EQ(git.Read(buf + 4, 5), 5u);
    EXPECT_EQ(git.Read(buf + 9, 5), 1u);
    // The explicit length of 10 is needed because the text holds a NUL, at which a plain literal
    // would end.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 10), std::string("blob 3\0abc", 10));
    // Seek returns the new position from the start: 10 - 2 = 8, which leaves "bc" to read.
    EXPECT_EQ(git.Seek(-2, GitHashStream::Origin::End), 8);
    EXPECT_EQ(git.Read(buf, 16), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "bc");
    EXPECT_FALSE(git.Write(abc));

    // Big-endian values; floating point is not part of the format.
    Bytes out;
    BEBinaryWriter w(out);
    // The type of the argument picks the width, so the braces matter: a plain -2 would be an int
    // and would not ask for two bytes.
    w.Write(std::int16_t{-2});
    w.Write(std::uint32_t{0x01020304});
    w.Write(std::int64_t{5});
    // The refused value leaves nothing behind: the buffer compared next holds just 2 + 4 + 8 = 14
    // bytes.
    EXPECT_FALSE(w.Write(1.5f));
    EXPECT_EQ(out, (Bytes{0xFF, 0xFE, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 5}));
    BEBinaryReader r(out);
    EXPECT_EQ(r.ReadInt16(), -2);
    EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(r.ReadInt64(), 5);
    EXPECT_FALSE(r.ReadByte());
    EXPECT_FALSE(r.ReadSingle());

    // One gzip member a stream; nothing after its flush.
    Bytes member;
    FixGZipOutputStream gz(member);
    // Flush ends the member by writing its trailer, which is why it comes last and a later write
    // is refused.
    ASSERT_TRUE(gz.Write(B("hello ")) && gz.Write(B("world")) && gz.Flush());
    EXPECT_FALSE(gz.Write(B("more")));
    EXPECT_EQ(engine::ToString(*engine::Gzip::DecompressOne(member)), "hello world");

    // A window over a file that cannot seek (a pipe): the offset is read past, the window ends
    // where its length says.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string text(1500, 'x');
    // The 1511 bytes are written before anybody reads, so they have to fit the pipe's buffer or
    // this call would block for good.
    ASSERT_EQ(::write(fds[1], (text + "WINDOW" + "after").data(), text.size() + 11), static_cast<ssize_t>(text.size() + 11));
    ::close(fds[1]);
    // From here on the stream owns the reading end, and closing the stream closes the descriptor.
    std::FILE* pipe = ::fdopen(fds[0], "rb");
    auto window = SubStream::Open(pipe, 1500, 6);
    ASSERT_TRUE(window);
    // Sixteen bytes are asked for and more are waiting in the pipe, yet the window gives its 6 and
    // then reports its end.
    EXPECT_EQ(window->Read(buf, sizeof buf), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "WINDOW");
    EXPECT_EQ(window->Read(buf, sizeof buf), 0u);
    EXPECT_FALSE(window->Seek(0, SEEK_SET));
    window->Dispose();  // closes the pipe
    // A disposed window reads 0 bytes just as a finished one does; the error text is what tells
    // them apart.
    EXPECT_EQ(window->Read(buf, sizeof buf), 0u);
    EXPECT_EQ(window->error(), "the stream is disposed");
    std::string error;
    EXPECT_FALSE(SubStream::Open(nullptr, 0, 1, &error));
    EXPECT_EQ(error, "the base stream is missing");
    std::FILE* tmp = std::tmpfile();
    EXPECT_FALSE(SubStream::Open(tmp, -1, 1, &error));
    EXPECT_EQ(error, "the offset is negative");
    // A refused Open leaves the file with its caller, so the test closes it.
    std::fclose(tmp);
}

// An entry held in memory extracts the same with the one-call inflation as piece by piece:
// the same answer, message and bytes, also for the members the one call leaves to the
// reader (a trailer lying about the length, a byte after the member, past a limit).
TEST(PackFormat, AnEntryInMemoryExtractsTheSameInOneCallAsPieceByPiece) {
    std::string text;  // several of the reader's pieces long
    for (int i = 0; i < 30000; ++i) text += "pair " + std::to_string(i % 89) + ";";
    const Bytes member = engine::Gzip::Compress(engine::AsBytes(text));
    // An entry is the type byte followed by the gzip member.
    Bytes entry{ResourcesPacker::COMPRESS_TYPE_GZIP};
    entry.insert(entry.end(), member.begin(), member.end());
    auto stating = [&](std::size_t n) {
        Bytes e = entry;
        // The last 4 bytes of a gzip member state the unpacked length, lowest byte first.
        // Overwriting them makes the trailer lie while the compressed data stays intact.
        for (int k = 0; k < 4; ++k) e[e.size() - 4 + k] = static_cast<std::uint8_t>(n >> (8 * k));
        return e;
    };
    Bytes trailing = entry, twice = entry, flipped = entry;
    trailing.push_back('x');
    twice.insert(twice.end(), member.begin(), member.end());
    flipped[entry.size() / 2] ^= 0x40;
    const std::size_t size = text.size();
    // This is larger than the text, so a limit set to it does not take effect.
    const std::uint64_t any = std::uint64_t{1} << 32;
    const struct {
        const char* what;
        Bytes bytes;
        // True means the caller checks a hash of its own, so the trailer does not decide: a
        // wrongly stated length passes with true and fails with false.
        bool hashed;
        // The two limits act differently. Output past maxOutput fails the entry, while wholeLimit
        // only decides whether the one call may be used. It is inclusive: a limit equal to the
        // text's size still allows it, and size - 1 falls back to the pieces.
        std::uint64_t maxOutput, wholeLimit;
        bool sinkAccepts;
        bool oneCall;  // handed over in one piece
        bool ok;
    } cases[] = {
        {"sound", entry, true, any, ResourcesPacker::WholeMemberBytes, true, true, true},
        {"sound, trailer checked", entry, false, any, size, true, true, true},
        {"length stated short", stating(size - 1), true, any, any, true, false, true},
        {"length stated long", stating(size + 1), true, any, any, true, false, true},
        {"length stated short, trailer checked", stating(size - 1), false, any, any, true, false, false},
        {"a byte after the member", trailing, true, any, any, true, false, false},
        {"a second member", twice, true, any, any, true, false, false},
        {"past the caller's limit", entry, true, any, size - 1, true, false, true},
        {"past the entry's most", entry, true, size - 1, any, true, false, false},
        {"damaged, trailer checked", flipped, false, any, any, true, false, false},
        {"the sink refuses", entry, true, any, any, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct Run {
            bool ok;
            std::string error, out;
            int pieces = 0;
        };
        auto run = [&](engine::Gzip::MemberBuffer* buffer) {
            Run r;
            r.ok = ResourcesPacker::UnPackEntry(
                c.bytes,
                [&](ByteView piece) {
                    // The count goes up before the sink answers, so a refused piece is counted as
                    // well.
                    ++r.pieces;
                    r.out += engine::ToString(piece);
                    return c.sinkAccepts;
                },
                &r.error, c.hashed, c.maxOutput, buffer, c.wholeLimit);
            return r;
        };
        engine::Gzip::MemberBuffer buffer;
        // Without a buffer the entry can only go piece by piece; that run is the reference for the
        // other.
        const Run pieces = run(nullptr), whole = run(&buffer);
        EXPECT_EQ(whole.ok, c.ok) << whole.error;
        EXPECT_EQ(pieces.ok, whole.ok);
        EXPECT_EQ(pieces.error, whole.error);
        // The text is longer than one of the reader's pieces, so on a sound entry a single piece
        // is the sign of the one call.
        EXPECT_EQ(whole.pieces == 1, c.oneCall) << whole.pieces;
        // Bytes are compared on success alone, because an entry that fails late may already have
        // handed some pieces to the sink.
        if (c.ok) {
            EXPECT_EQ(whole.out, text);
            EXPECT_EQ(pieces.out, text);
        }
    }
}

namespace {

TEST(PackFormat, StreamHashesMatchTheByteForms) {
    const Bytes abc = B("abc");
    const Bytes md5 = HashUtils::ComputeHash(HashMethod::MD5, abc);
    // Hashing uses up a stream, so each check gets its own.
    std::istringstream whole("abc"), sha("abc"), git("abc"), md5Text("abc"), md5Raw("abc");
    EXPECT_EQ(Hex(HashUtils::ComputeSHA1(sha)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Hex(HashUtils::ComputeSha1(abc)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The blob identifier counts the whole stream, wherever it stands.
    git.seekg(2);
    // The length stands ahead of the content in what is hashed, so it has to be known first.
    // Counting from position 2 would hash one letter as a blob of length 1.
    EXPECT_EQ(Hex(HashUtils::ComputeGitHash(git)), "f2ba8f84ab5c1bce84a7b441cb1959cfc7093b7f");
    EXPECT_EQ(MD5Tool::GetMD5(md5Text), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5Tool::GetMD5Bytes(md5Raw), md5);
    EXPECT_EQ(MD5Tool::BytesToHexString(md5), "900150983cd24fb0d6963f7d28e17f72");

    // An entry validates the rest of a stream against its own hash and hands the hash out.
    RPKFileInfo entry(HashMethod::MD5);
    entry.hash = md5;
    Bytes computed;
    EXPECT_TRUE(entry.Validate(whole, computed));
    EXPECT_EQ(computed, md5);
    std::istringstream other("abd");
    EXPECT_FALSE(entry.Validate(other, computed));
    // On a mismatch the caller still gets the hash of what was really read, and can report it.
    EXPECT_EQ(Hex(computed), Hex(HashUtils::ComputeHash(HashMethod::MD5, B("abd"))));
    // A stream that cannot be read gives no hash and no match.
    std::istringstream broken("abc");
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(HashUtils::Validate(HashMethod::SHA1, broken, md5, computed));
    // The variable held a hash from the check before, so this also shows that a failed read clears
    // it.
    EXPECT_TRUE(computed.empty());
    std::istringstream badMd5("abc");
    badMd5.setstate(std::ios::badbit);
    // The capture has to exist before the call below, or the message would be missed. An empty
    // string is the caller's only other sign of failure.
    engine::LogCapture log;
    EXPECT_EQ(MD5Tool::GetMD5(badMd5), "");
    EXPECT_TRUE(log.HasSubstring("GetMD5() fail, error:"));
}

TEST(PackFormat, EntryStreamsGzipTypeOneAndPassTheRestThrough) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "entry " + std::to_string(i % 13) + "\n";
    for (std::uint8_t type : {ResourcesPacker::COMPRESS_TYPE_UNCOMPRESS, ResourcesPacker::COMPRESS_TYPE_GZIP}) {
        Bytes packed;
        CompressStream out = ResourcesPacker::GetCompressStream(
            [&](ByteView bytes) {
                // The sink holds a reference to this buffer, so the buffer is declared before the
                // stream that writes into it.
                packed.insert(packed.end(), bytes.begin(), bytes.end());
                return true;
            },
            type);
        ASSERT_TRUE(out.Write(B(text)));
        // The end of a gzip member is written here, so the collected bytes are complete only after
        // it.
        ASSERT_TRUE(out.Flush());
        if (type == ResourcesPacker::COMPRESS_TYPE_GZIP) {
            EXPECT_LT(packed.size(), text.size());
            // The output begins with the gzip member itself: this stream does not write the
            // entry's type byte.
            EXPECT_EQ(engine::ToString(*engine::Gzip::DecompressOne(packed)), text);
        } else {
            EXPECT_EQ(engine::ToString(packed), text);
        }
        std::string back;
        DecompressStream in = ResourcesPacker::GetDecompressStream(
            [&](ByteView bytes) {
                back += engine::ToString(bytes);
                return true;
            },
            type);
        // Fed in small pieces, as a block arrives.
        for (std::size_t at = 0; at < packed.size(); at += 100)
            ASSERT_TRUE(in.Feed(ByteView(packed).subspan(at, std::min<std::size_t>(100, packed.size() - at))));
        // Feed answers for one piece alone, so whether the whole entry has arrived is asked
        // separately, after the last one.
        EXPECT_TRUE(in.Done());
        EXPECT_EQ(back, text) << int(type);
    }
}

}  // namespace
