#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "core/CustomEncrypt.h"
#include "core/EncryptTool.h"
#include "core/FileUtil.h"
#include "engine/Log.h"
#include "engine/Paths.h"

using namespace KStore;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Sequence(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

std::string ReadRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(FileUtilTest, TextFilesAndLines) {
    engine::LogCapture log;
    fs::path dir = engine::Paths::PersistentDataDir() / "fileutil";
    EXPECT_EQ(FileUtil::ReadAllText((dir / "missing.txt").string()), std::nullopt);
    EXPECT_TRUE(log.Entries().empty());

    std::string path = (dir / "deep/er/record.txt").string();
    EXPECT_TRUE(FileUtil::WriteAllText(path, "{\"a\":1}"));
    EXPECT_EQ(ReadRaw(path), "\xEF\xBB\xBF{\"a\":1}");
    EXPECT_EQ(FileUtil::ReadAllText(path), "{\"a\":1}");
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    std::string logPath = (dir / "logs/update.log").string();
    EXPECT_TRUE(FileUtil::WriteTxtLine(logPath, "one"));
    EXPECT_TRUE(FileUtil::WriteTxtLine(logPath, "two"));
    EXPECT_EQ(ReadRaw(logPath), "one\ntwo\n");

    // A folder where the file should be: logged failures, not thrown.
    fs::create_directories(dir / "blocked");
    EXPECT_FALSE(FileUtil::WriteAllText((dir / "blocked").string(), "x"));
    EXPECT_FALSE(FileUtil::WriteTxtLine((dir / "blocked").string(), "x"));
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 2u);
    EXPECT_TRUE(log.HasSubstring("WriteAllText Exception "));
    EXPECT_TRUE(log.HasSubstring("WriteTxtLine Exception "));
}

TEST(FileUtilTest, CopyDirSkipsExclusionsAndCanEncrypt) {
    fs::path src = engine::Paths::PersistentDataDir() / "src";
    fs::path dst = engine::Paths::PersistentDataDir() / "dst";
    for (const char* f : {"a.txt", "a.txt.meta", "skip.log", "keep/b.txt", "excluded/c.txt", "keep/excluded/d.txt",
                          "x.svn/e.txt"}) {
        fs::create_directories((src / f).parent_path());
        std::ofstream(src / f) << "0123456789";
    }
    ASSERT_TRUE(FileUtil::CopyDirFile(src.string(), dst.string(), "title", true, {"excluded"}, {".log"}));
    EXPECT_TRUE(fs::exists(dst / "a.txt"));
    EXPECT_TRUE(fs::exists(dst / "keep/b.txt"));
    EXPECT_TRUE(fs::exists(dst / "keep/excluded/d.txt"));  // exclusions hold only one level down
    EXPECT_FALSE(fs::exists(dst / "a.txt.meta"));
    EXPECT_FALSE(fs::exists(dst / "skip.log"));
    EXPECT_FALSE(fs::exists(dst / "excluded"));
    EXPECT_FALSE(fs::exists(dst / "x.svn"));
    std::string copied = ReadRaw(dst / "a.txt");
    std::vector<std::uint8_t> back(copied.begin(), copied.end());
    EncryptTool::Decrypt(back, "");
    EXPECT_EQ(std::string(back.begin(), back.end()), "0123456789");

    engine::LogCapture log;
    EXPECT_FALSE(FileUtil::CopyDirFile((src / "nope").string(), dst.string(), "", false, {}, {}));
    EXPECT_EQ(log.Lines(engine::LogLevel::Error).size(), 1u);
}

TEST(CustomEncryptTest, BlockRuleAndSelfInverse) {
    CustomEncrypt cipher;
    const std::uint8_t k = 'p';
    auto ten = Sequence(10);
    auto enc = ten;
    cipher.Encrypt(enc, "");
    for (std::size_t j = 0; j < 10; ++j) EXPECT_EQ(enc[j], ten[9 - j] ^ k);

    auto block = [&](const std::vector<std::uint8_t>& in, const std::vector<std::uint8_t>& out, std::size_t start,
                     std::size_t len) {
        for (std::size_t j = 0; j < len; ++j)
            if (out[start + j] != (in[start + len - 1 - j] ^ k)) return false;
        return true;
    };
    auto in512 = Sequence(512), out512 = in512;
    cipher.Encrypt(out512, "");
    EXPECT_TRUE(block(in512, out512, 0, 256));
    EXPECT_TRUE(std::equal(in512.begin() + 256, in512.end(), out512.begin() + 256));  // last full block untouched

    auto in300 = Sequence(300), out300 = in300;
    cipher.Encrypt(out300, "");
    EXPECT_TRUE(block(in300, out300, 0, 256));
    EXPECT_TRUE(block(in300, out300, 256, 44));

    for (std::size_t n : {0, 1, 255, 256, 257, 511, 512, 513, 1000}) {
        auto data = Sequence(n), copy = data;
        cipher.Encrypt(data, "");
        cipher.Decrypt(data, "");
        EXPECT_EQ(data, copy) << n;
    }
}

TEST(EncryptToolTest, KeySettingLogAndDump) {
    EXPECT_STREQ(PackerSettings::kDefaultCipherKey, "pzq7081vnmktcxhb");
    std::vector<std::uint8_t> one{0x01};
    CustomEncrypt other("Akey");
    other.Encrypt(one, "");
    EXPECT_EQ(one[0], 0x01 ^ 'A');

    engine::LogCapture log;
    EncryptTool::Log(nullptr);
    EncryptTool::Log("packed 3 files");
    EXPECT_EQ(EncryptTool::log(), "packed 3 files\n");
    EXPECT_TRUE(log.Has("packed 3 files"));

    EXPECT_EQ(EncryptTool::GetStrByByteList({5, 2}, false, false), "长度：2\n5|2|");
    EXPECT_EQ(EncryptTool::GetStrByByteList({5, 0}, false, true), "长度：2\n101|0|");
    std::vector<std::uint8_t> big(60);
    std::iota(big.begin(), big.end(), 0);
    std::string dump = EncryptTool::GetStrByByteList(big, false, false);
    EXPECT_NE(dump.find("|24|35|"), std::string::npos);
    EXPECT_EQ(dump.find("|25|"), std::string::npos);
}
