// File reads and writes below the package and data folders never follow a link out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/assets/Resources.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Zip.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A package folder, a data folder and, beside them, a folder that belongs to neither,
// with links from the package and the data folder into it.
class FileIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::Reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base_ = Paths::PersistentDataDir() / (std::string("fileio-") + info->name());
        fs::remove_all(base_);
        package_ = base_ / "package";
        data_ = base_ / "data";
        outside_ = base_ / "outside";
        for (const auto& d : {package_ / "real", data_, outside_}) fs::create_directories(d);
        Write(package_ / "real" / "in.txt", "inside");
        Write(outside_ / "secret.txt", "secret");
        Write(outside_ / "door.json", R"({"name": "Door"})");
        fs::create_symlink(outside_ / "secret.txt", package_ / "secret.txt");
        fs::create_symlink(outside_, package_ / "linked");
        fs::create_symlink("real/in.txt", package_ / "alias.txt");  // stays inside: followed
        fs::create_symlink(outside_, data_ / "linked");
        Paths::SetPackageDir(package_);
        Paths::SetPersistentDataDir(data_);
    }
    void TearDown() override {
        Runtime::Reset();
        Paths::ResetOverrides();
    }
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Nothing in the outside folder but what SetUp put there, unchanged.
    void ExpectOutsideUntouched() {
        size_t count = 0;
        for (const auto& e : fs::directory_iterator(outside_)) (void)e, ++count;
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(Read(outside_ / "secret.txt"), "secret");
    }

    fs::path base_, package_, data_, outside_;
};

TEST_F(FileIOTest, ReadsFollowOnlyLinksThatStayInside) {
    EXPECT_EQ(ReadFileText(package_ / "alias.txt"), "inside");
    EXPECT_EQ(ReadFileText(package_ / "real" / ".." / "real" / "in.txt"), "inside");
    for (const fs::path& p : {package_ / "secret.txt", package_ / "linked" / "secret.txt", data_ / "linked" / "secret.txt"}) {
        SCOPED_TRACE(p.string());
        LogCapture log;
        EXPECT_EQ(ReadFileText(p), std::nullopt);
        EXPECT_TRUE(log.Has(p.string() + ": refused: leads out of its folder through a link"));
    }
    // The loaders on top: packaged resources and templates.
    LogCapture log;
    EXPECT_FALSE(Resources::Load<TextAsset>("secret"));
    EXPECT_FALSE(Resources::Load<TextAsset>("linked/secret"));
    EXPECT_EQ(Resources::Load<TextAsset>("alias")->Text(), "inside");
    EXPECT_EQ(Template::Load(package_ / "linked" / "door.json"), nullptr);
    EXPECT_EQ(Template::Load(outside_ / "door.json"), nullptr);
    EXPECT_TRUE(log.HasSubstring("outside/door.json: refused: templates load only from the package or data folder"));
    EXPECT_EQ(ReadFileText(outside_ / "secret.txt"), "secret");  // outside both folders: read as it is
    EXPECT_EQ(Digest::Md5HexOfFile(package_ / "secret.txt"), std::nullopt);
    EXPECT_EQ(Digest::Md5HexOfFile(package_ / "alias.txt"), Digest::Md5Hex(AsBytes("inside")));
}

TEST_F(FileIOTest, WritesNeverLandOutside) {
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(data_ / "linked" / "save.txt", "x", why));
    EXPECT_EQ(why, "leads out of its folder through a link");
    // A temporary file that somebody made a link is not written through.
    fs::create_symlink(outside_ / "secret.txt", data_ / "prefs.json.tmp");
    EXPECT_FALSE(WriteFileAtomically(data_ / "prefs.json", "x", why));
    ASSERT_TRUE(WriteFileAtomically(data_ / "other.json", "ok", why)) << why;
    EXPECT_EQ(Read(data_ / "other.json"), "ok");

    EXPECT_FALSE(WriteFile(data_ / "linked" / "new.txt", "x", why));
    EXPECT_FALSE(AppendToFile(data_ / "linked" / "secret.txt", "x", why));
    ASSERT_TRUE(AppendToFile(data_ / "log.txt", "a", why) && AppendToFile(data_ / "log.txt", "b", why)) << why;
    EXPECT_EQ(Read(data_ / "log.txt"), "ab");
    EXPECT_FALSE(WriteFileBeneath(data_, "linked/new.txt", "x", why));
    EXPECT_FALSE(WriteFileBeneath(data_, "../outside/new.txt", "x", why));
    ASSERT_TRUE(WriteFileBeneath(data_, "a/b/new.txt", "made", why)) << why;
    EXPECT_EQ(Read(data_ / "a" / "b" / "new.txt"), "made");

    // Extraction into a folder that already holds a link out of it.
    ZipWriter w(base_ / "pack.zip");
    w.Add("fine.txt", ToBytes("f"));
    w.Add("linked/evil.txt", ToBytes("e"));
    ASSERT_TRUE(w.Commit());
    auto zip = ZipArchive::Open(base_ / "pack.zip");
    ASSERT_TRUE(zip);
    EXPECT_FALSE(zip->ExtractAll(data_, &why));
    EXPECT_NE(why.find("leads out of its folder through a link"), std::string::npos) << why;
    ExpectOutsideUntouched();
}

}  // namespace

namespace {

// Below the known folders only regular files of bounded size are read: a FIFO is refused
// at once (never waited on), so are a device and a file beyond the read's bound.
TEST_F(FileIOTest, OnlyRegularFilesOfBoundedSizeAreReadInsideTheFolders) {
    ASSERT_EQ(mkfifo((data_ / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((outside_ / "pipe").c_str(), 0644), 0);
    const bool device = mknod((data_ / "zero").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
    Write(data_ / "big.bin", std::string(4096, 'b'));
    Write(data_ / "ok.txt", "fine");
    struct Case {
        fs::path file;
        std::size_t bound;
        ReadFailure failure;
    };
    std::vector<Case> cases = {
        {data_ / "pipe", kMaxWholeFileBytes, ReadFailure::Refused},
        {data_ / "big.bin", 4095, ReadFailure::Refused},
        {data_ / "big.bin", 4096, ReadFailure::None},
        {data_ / "ok.txt", kMaxWholeFileBytes, ReadFailure::None},
        {data_ / "none.txt", kMaxWholeFileBytes, ReadFailure::Missing},
        {package_ / "secret.txt", kMaxWholeFileBytes, ReadFailure::Refused},  // a link out
    };
    if (device) cases.push_back({data_ / "zero", kMaxWholeFileBytes, ReadFailure::Refused});
    for (const auto& c : cases) {
        ReadFailure failure = ReadFailure::Error;
        auto bytes = ReadFileBytes(c.file, c.bound, &failure);
        EXPECT_EQ(failure, c.failure) << c.file;
        EXPECT_EQ(bytes.has_value(), c.failure == ReadFailure::None) << c.file;
        ReadFailure chunked = ReadFailure::Error;
        EXPECT_EQ(ReadFileInChunks(c.file, [](ByteView) { return true; }, c.bound, &chunked), c.failure == ReadFailure::None);
        EXPECT_EQ(chunked, c.failure) << c.file;
    }
    // Outside the folders (tools, tests) other kinds of file are a caller's choice; a FIFO
    // without a writer is still not waited on when opened, and reads as empty.
    ReadFailure failure = ReadFailure::Error;
    EXPECT_EQ(ReadFileText(outside_ / "pipe", kMaxWholeFileBytes, &failure), std::string());
}

}  // namespace
