/*
 * Checks the storage and package-file queries of the phone interfaces, first with their fixed
 * answers off the phone and then against real files once the platform is installed. The fixture
 * builds a small package with one streaming asset and points the engine's package directory at it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "core/NativeInterface.h"
#include "engine/NativeBridge.h"
#include "engine/Paths.h"
#include "platform/Platform.h"
#include "tests/support/RuntimeTest.h"

using KStore::AndroidInterface;
using KStore::IOSInterface;
namespace fs = std::filesystem;

class NativeInterfaceTest : public engine::testing::RuntimeTest {
protected:
    // The base set-up comes first because the package is built under the persistent data
    // directory.
    void SetUp() override {
        RuntimeTest::SetUp();
        // A package of this test's own, with one streaming asset.
        package_ = engine::Paths::PersistentDataDir() / "native_package";
        fs::create_directories(package_ / "StreamingAssets" / "cfg");
        std::ofstream(package_ / "StreamingAssets" / "cfg" / "a.txt") << "hello";
        saved_ = engine::Paths::PackageDir();
        engine::Paths::SetPackageDir(package_);
    }
    void TearDown() override {
        // The old directory goes back before the base tears the runtime down.
        engine::Paths::SetPackageDir(saved_);
        RuntimeTest::TearDown();
    }
    fs::path package_, saved_;
};

TEST_F(NativeInterfaceTest, FixedAnswersOffThePhoneAndPackageFilesOnIt) {
    EXPECT_EQ(IOSInterface::GetFreeStorage(), 2147483647);
    EXPECT_FALSE(IOSInterface::GetPhoneXModel());
    // Skipped if the platform is already installed in this process, because the off-phone answers
    // no longer apply then.
    if (!AndroidInterface::OnPhone()) {
        EXPECT_EQ(AndroidInterface::GetFreeStorage(), std::numeric_limits<std::int64_t>::max());
        EXPECT_FALSE(AndroidInterface::FileExist("cfg", "a.txt"));
        EXPECT_FALSE(AndroidInterface::LoadFileFromStreamAssets("cfg/a.txt"));
        EXPECT_FALSE(AndroidInterface::GetFileList("cfg"));
    }
    platform::Install();
    ASSERT_TRUE(AndroidInterface::OnPhone());
    EXPECT_GT(AndroidInterface::GetFreeStorage(), 0);
    EXPECT_TRUE(AndroidInterface::FileExist("cfg", "a.txt"));
    // A name that climbs out of the package is reported as missing.
    EXPECT_FALSE(AndroidInterface::FileExist("cfg", "../../secret"));
    auto bytes = AndroidInterface::LoadFileFromStreamAssets("cfg/a.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(engine::ToString(*bytes), "hello");
    EXPECT_FALSE(AndroidInterface::LoadFileFromStreamAssets("/etc/passwd")) << "absolute names are refused";
    EXPECT_EQ(AndroidInterface::GetFileList("cfg"), (std::vector<std::string>{"a.txt"}));

    // Destination first, then source; the missing "copies" folder is created.
    AndroidInterface::CopyAssetFilesToSDCard("copies/a.txt", "cfg/a.txt");
    EXPECT_TRUE(fs::exists(engine::Paths::PersistentDataDir() / "copies" / "a.txt"));
    // A destination outside the data directory is refused, and not even its folder is made.
    AndroidInterface::CopyAssetFilesToSDCard("../outside/a.txt", "cfg/a.txt");
    EXPECT_FALSE(fs::exists(engine::Paths::PersistentDataDir().parent_path() / "outside"));
}
