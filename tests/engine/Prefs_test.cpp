#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"

using engine::Prefs;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = engine::Paths::PersistentDataDir() /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::Paths::SetPersistentDataDir(dir_);
        engine::Runtime::Reset();
    }
    void TearDown() override {
        engine::Runtime::Reset();
        engine::Paths::ResetOverrides();
    }

    // A restart of the process: everything in memory is gone.
    static void Restart() { engine::Runtime::Reset(); }

    fs::path Store() const { return dir_ / Prefs::kFileName; }
    fs::path Temp() const { return dir_ / (std::string(Prefs::kFileName) + ".tmp"); }
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
};

}  // namespace

TEST_F(PrefsTest, SavedValuesSurviveARestartAndUnsavedOnesDoNot) {
    Prefs::SetInt("QualityLevel", 3);
    Prefs::SetFloat("volume", 0.1f);
    Prefs::SetFloat("broken", NAN);
    Prefs::SetString("openId", "-1");
    Prefs::SetString("Language", "简体中文");
    Prefs::SetString("empty", "");
    EXPECT_TRUE(Prefs::Save());
    Prefs::SetInt("unsaved", 1);
    Restart();

    EXPECT_EQ(Prefs::GetInt("QualityLevel"), 3);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.1f);
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("broken")));
    EXPECT_EQ(Prefs::GetString("openId", "x"), "-1");
    EXPECT_EQ(Prefs::GetString("Language"), "简体中文");
    EXPECT_TRUE(Prefs::HasKey("empty"));
    EXPECT_FALSE(Prefs::HasKey("unsaved"));
    // Another type, or no key, gives the default.
    EXPECT_EQ(Prefs::GetInt("openId", 7), 7);
    EXPECT_EQ(Prefs::GetString("QualityLevel", "d"), "d");
    EXPECT_EQ(Prefs::GetFloat("missing", 2.5f), 2.5f);
    Prefs::SetString("QualityLevel", "high");  // a set changes the type
    EXPECT_EQ(Prefs::GetString("QualityLevel"), "high");

    Prefs::DeleteKey("openId");
    EXPECT_FALSE(Prefs::HasKey("openId"));
    EXPECT_TRUE(Prefs::Save());
    Restart();
    EXPECT_FALSE(Prefs::HasKey("openId"));
    EXPECT_EQ(Prefs::GetString("QualityLevel"), "high");
    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::Save());
    Restart();
    EXPECT_FALSE(Prefs::HasKey("Language"));
}

TEST_F(PrefsTest, AnInterruptedSaveLeavesThePreviousStoreReadable) {
    Prefs::SetString("simpleRecord", "old");
    ASSERT_TRUE(Prefs::Save());
    // A save that died half-way left its temporary file behind.
    Write(Temp(), "{\"string\": {\"simpleRecord\": \"ne");
    Restart();
    engine::LogCapture capture;
    EXPECT_EQ(Prefs::GetString("simpleRecord"), "old");
    EXPECT_TRUE(capture.Lines(engine::LogLevel::Error).empty());

    // The store is replaced by a rename, never rewritten in place: a second name for the
    // old file still shows the old content after the next save.
    fs::create_hard_link(Store(), dir_ / "old-link");
    Prefs::SetString("simpleRecord", "new");
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Read(dir_ / "old-link").find("new"), std::string::npos);
    EXPECT_NE(Read(Store()).find("new"), std::string::npos);
    EXPECT_FALSE(fs::exists(Temp()));
    Restart();
    EXPECT_EQ(Prefs::GetString("simpleRecord"), "new");
}

TEST_F(PrefsTest, ADamagedStoreIsMovedAsideAndStartsEmpty) {
    const std::string damaged[] = {
        "",
        "{\"int\": {\"a\": 1",
        "[1, 2]",
        "{\"int\": {\"a\": \"one\"}}",
        "{\"int\": {\"a\": 1.5}}",
        "{\"int\": {\"a\": 99999999999}}",
        "{\"float\": {\"a\": 1e300}}",
        "{\"int\": {\"a\": 1}, \"string\": {\"a\": \"x\"}}",
        "{\"colour\": {}}",
        std::string("\x00\xff\x13garbage", 10),
    };
    for (const std::string& text : damaged) {
        Restart();
        fs::remove(dir_ / (std::string(Prefs::kFileName) + ".damaged"));
        Write(Store(), text);
        engine::LogCapture capture;
        EXPECT_FALSE(Prefs::HasKey("a")) << text;
        EXPECT_EQ(capture.Lines(engine::LogLevel::Error).size(), 1u) << text;
        EXPECT_TRUE(capture.HasSubstring("is damaged")) << text;
        EXPECT_FALSE(fs::exists(Store())) << text;
        EXPECT_EQ(Read(dir_ / (std::string(Prefs::kFileName) + ".damaged")), text);
    }
    Prefs::SetInt("a", 1);
    EXPECT_TRUE(Prefs::Save());
    Restart();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
}

// A store that is a FIFO (which would block its first read for ever), a device or a huge file
// is never waited on or read whole: it is moved aside as damaged and the store starts empty.
TEST_F(PrefsTest, AStoreThatIsNoRegularFileOfBoundedSizeIsDamaged) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        // A device node needs the right to make one; else the case is left out.
        {"device", [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; }},
        {"300 MB file",
         [](const fs::path& p) {
             std::ofstream(p) << "{\"int\": {\"a\": 1}}";
             std::error_code ec;
             fs::resize_file(p, 300u << 20, ec);  // sparse: no disk is used
             return !ec;
         }},
    };
    const fs::path aside = dir_ / (std::string(Prefs::kFileName) + ".damaged");
    for (const auto& c : cases) {
        Restart();
        fs::remove(aside);
        fs::remove(Store());
        if (!c.make(Store())) {
            std::printf("left out: a %s as the store (not permitted here)\n", c.what);
            continue;
        }
        engine::LogCapture capture;
        EXPECT_FALSE(Prefs::HasKey("a")) << c.what;
        EXPECT_TRUE(capture.HasSubstring("refused")) << c.what;
        EXPECT_TRUE(capture.HasSubstring("is damaged")) << c.what;
        EXPECT_FALSE(fs::exists(fs::symlink_status(Store()))) << c.what;
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << c.what;
        // The store works again.
        Prefs::SetInt("a", 2);
        EXPECT_TRUE(Prefs::Save()) << c.what;
        Restart();
        EXPECT_EQ(Prefs::GetInt("a"), 2) << c.what;
    }
    fs::remove(aside);
}

TEST_F(PrefsTest, AFailedSaveKeepsValuesAndTheOldStore) {
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    fs::create_directory(Temp());  // the temporary file cannot be made
    Prefs::SetInt("a", 2);
    engine::LogCapture capture;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(capture.HasSubstring("Prefs: cannot write"));
    EXPECT_EQ(Prefs::GetInt("a"), 2);
    fs::remove(Temp());
    EXPECT_TRUE(Prefs::Save());  // still pending, written now
    Restart();
    EXPECT_EQ(Prefs::GetInt("a"), 2);
}
