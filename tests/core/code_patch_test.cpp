#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/AppInfo.h"
#include "core/CodePatchManager.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/codec/Digest.h"

using namespace KStore;
namespace fs = std::filesystem;

namespace {

class CodePatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Reset();
        runtime = std::make_shared<VerifiedPatchRuntime>();
        runtime->SetVerifier([this](const std::string& rel, const engine::Bytes& bytes) {
            return rel == "patch/GameScripts.patch.bytes" && engine::Digest::Md5Hex(bytes) == verifiedMd5;
        });
        CodePatchManager::SetRuntime(runtime);
        CodePatchManager::OnPatchLoaded().Add([this] { ++events; });
        fs::remove_all(fs::path(CodePatchManager::PatchPath()).parent_path());
    }
    void TearDown() override { engine::Runtime::Reset(); }

    void WritePatch(const std::string& content, bool verified = true) {
        fs::create_directories(fs::path(CodePatchManager::PatchPath()).parent_path());
        std::ofstream(CodePatchManager::PatchPath(), std::ios::binary) << content;
        if (verified) verifiedMd5 = engine::Digest::Md5Hex(engine::AsBytes(content));
    }
    void WriteSide(const std::string& json) {
        fs::create_directories(fs::path(CodePatchManager::PatchPath()).parent_path());
        std::ofstream(SidePath()) << json;
    }
    static std::string SidePath() {
        std::string p = CodePatchManager::PatchPath();
        return p.replace(p.size() - 6, 6, ".json");
    }

    std::shared_ptr<VerifiedPatchRuntime> runtime;
    std::string verifiedMd5;
    int events = 0;
};

}  // namespace

TEST_F(CodePatchTest, PatchWithoutSideFileIsLoadedAndAnnounced) {
    EXPECT_TRUE(SidePath().ends_with("/http_res/patch/GameScripts.patch.json"));
    WritePatch("patch v1");
    auto first = CodePatchManager::Load();
    ASSERT_TRUE(first);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(runtime->Held(CodePatchManager::kModuleName), first);

    WritePatch("patch v2");  // after a resource update the new patch replaces the old
    auto second = CodePatchManager::Load();
    ASSERT_TRUE(second);
    EXPECT_EQ(runtime->Held(CodePatchManager::kModuleName), second);
    EXPECT_EQ(second->md5, engine::Digest::Md5Hex(engine::AsBytes("patch v2")));
    EXPECT_EQ(events, 2);
}

TEST_F(CodePatchTest, SideFileAndMissingPatch) {
    WriteSide(R"({"enable": false})");
    EXPECT_EQ(CodePatchManager::Load(), nullptr);  // no patch file: nothing, no event
    EXPECT_EQ(events, 0);

    WritePatch("patch");
    EXPECT_EQ(CodePatchManager::Load(), nullptr);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(runtime->Held(CodePatchManager::kModuleName), nullptr);

    WriteSide(R"({"enable": true})");
    EXPECT_TRUE(CodePatchManager::Load());

    engine::LogCapture log;
    WriteSide("{broken");
    EXPECT_EQ(CodePatchManager::Load(), nullptr);
    EXPECT_EQ(runtime->Held(CodePatchManager::kModuleName), nullptr);  // the old one was unloaded first
    EXPECT_TRUE(log.HasSubstring("code patch side file unreadable"));
}

TEST_F(CodePatchTest, UnverifiedPatchIsRefused) {
    engine::LogCapture log;
    WritePatch("tampered", false);
    verifiedMd5 = engine::Digest::Md5Hex(engine::AsBytes("original"));
    EXPECT_EQ(CodePatchManager::Load(), nullptr);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(log.HasSubstring("code patch refused, not in the verified resource list: patch/GameScripts.patch.bytes"));

    // The default runtime has no verified list at all and refuses every patch.
    CodePatchManager::SetRuntime(nullptr);
    WritePatch("patch");
    EXPECT_EQ(CodePatchManager::Load(), nullptr);
}

TEST_F(CodePatchTest, CleanupKeepsFilesOfThePackageVersion) {
    AppInfo::Setup(105, 0);
    fs::path dir = engine::Paths::PersistentDataDir() / "oldpatches";
    fs::create_directories(dir);
    for (const char* f : {"105.patch.bytes", "105", "104.patch.bytes", "other.json"}) std::ofstream(dir / f) << "x";
    CodePatchManager::CleanupPatchFiles(dir.string());
    CodePatchManager::CleanupPatchFiles((dir / "missing").string());
    EXPECT_TRUE(fs::exists(dir / "105.patch.bytes"));
    EXPECT_TRUE(fs::exists(dir / "105"));
    EXPECT_FALSE(fs::exists(dir / "104.patch.bytes"));
    EXPECT_FALSE(fs::exists(dir / "other.json"));
}
