// Sub-packages on loopback: off by default, the forced download before the game, the silent
// one while playing, the header's digest, and the on-demand download of single files.
#include <gtest/gtest.h>

#include "core/GameSetting.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUSubPackage.h"
#include "hotupdate/KUTool.h"
#include "tests/hotupdate/UpdateRig.h"

using namespace hotupdate_test;
using KStore::GameSetting;

namespace {

const std::map<std::string, std::string> kPackaged = {{"a.txt", "same"}, {"dir/b.txt", "b"}};

// Sub-package 1: one file the package lacks, one the installed data has, one the streaming
// assets hold, and one below a platform folder.
const std::map<std::string, std::string> kSub = {{"AssetBundles/late.abk", "late bundle"},
                                                 {"a.txt", "sub-package copy"},
                                                 {"AssetBundles/packaged.abk", "sub-package copy"},
                                                 {"Android/Video/intro.mp4", "video"}};

int SubRequests(LoopbackServer& cdn) { return cdn.Count("GET /while_playing_update/"); }

// A package whose main version is current (version 2 published with the same files) and
// a published sub-package 1.
void Prepare(UpdateRig& rig) {
    rig.Package(kPackaged);
    rig.Publish(2, kPackaged);
    WriteText(rig.package / "StreamingAssets/AssetBundles/packaged.abk", "packaged");
    rig.PublishSubPackage(1, kSub);
}

void SwitchOn(bool silent) {
    GameSetting::dwpBuildPackage = true;
    GameSetting::dwpVersion = 1;
    GameSetting::dwpSilentDown = silent;
    StaticVariable::IsForceDownSubPackage = !silent;
}

void ExpectInstalled(UpdateRig& rig) {
    EXPECT_EQ(ReadText(rig.installed / "AssetBundles/late.abk"), "late bundle");
    EXPECT_EQ(ReadText(rig.installed / "Video/intro.mp4"), "video");
    EXPECT_EQ(ReadText(rig.installed / "a.txt"), "same");  // present: never written over
    EXPECT_FALSE(fs::exists(rig.installed / "AssetBundles/packaged.abk"));
    EXPECT_EQ(ReadText(rig.data / "subPackageRecord.txt"), R"({"res_version":"1"})");
    EXPECT_FALSE(fs::exists(rig.installed / "subPackageHeadFile1.dat"));
    EXPECT_FALSE(fs::exists(rig.installed / "DownloadCache"));
    const std::string record = ReadText(rig.installed / "ExtractRecord.dat");
    EXPECT_NE(record.find("AssetBundles/late.abk:" + HashUtils::BytesToHexString(MD5Tool::GetMD5Bytes(engine::AsBytes(
                                                          std::string("late bundle"))))),
              std::string::npos);
    EXPECT_NE(record.find("Video/intro.mp4:"), std::string::npos);
}

}  // namespace

TEST(SubPackage, OffByDefaultTouchesNothing) {
    UpdateRig rig;
    Prepare(rig);
    rig.Begin();
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(SubRequests(rig.cdnA) + SubRequests(rig.cdnB), 0);
    EXPECT_FALSE(fs::exists(rig.data / "subPackageRecord.txt"));
    EXPECT_FALSE(fs::exists(rig.installed / "AssetBundles/late.abk"));
    EXPECT_FALSE(KUAllSubPackageManager::Instance().m_curStatusMechine);
}

TEST(SubPackage, ForcedDownloadAddsOnlyMissingFilesBeforeTheGameAndMergesNextRun) {
    UpdateRig rig;
    Prepare(rig);
    SwitchOn(false);
    rig.Begin();
    ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    ExpectInstalled(rig);

    // The next start: nothing is fetched for the sub-package, and the resource update merges
    // its verified files into the installed head file.
    const int before = SubRequests(rig.cdnA) + SubRequests(rig.cdnB);
    rig.Begin();
    EXPECT_FALSE(KUAllSubPackageManager::Instance().m_curStatusMechine);  // complete: no machine
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(SubRequests(rig.cdnA) + SubRequests(rig.cdnB), before);
    EXPECT_FALSE(fs::exists(rig.installed / "ExtractRecord.dat"));
    auto head = RPKHeader::ReadFile(rig.installed / "localHeadFile.dat");
    ASSERT_TRUE(head);
    RPKDict dict(*head);
    EXPECT_TRUE(dict.Dict().Find("AssetBundles/late.abk"));
    EXPECT_TRUE(dict.Dict().Find("dir/b.txt"));
}

TEST(SubPackage, SilentDownloadRunsWhilePlaying) {
    UpdateRig rig;
    Prepare(rig);
    SwitchOn(true);
    rig.Begin();
    ASSERT_TRUE(rig.Run());  // the game goes on at once
    auto& sp = KUAllSubPackageManager::Instance();
    EXPECT_TRUE(sp.m_SilentDownloading);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sp.m_SilentDownloading && std::chrono::steady_clock::now() < until) engine::Application::RunFrames(1);
    ASSERT_FALSE(sp.m_SilentDownloading);
    ExpectInstalled(rig);
}

TEST(SubPackage, AHeaderWithoutItsDigestIsRefusedAndNothingIsWritten) {
    UpdateRig rig;
    Prepare(rig);
    rig.subDigests[1] = std::string(64, '0');
    SwitchOn(false);
    rig.Begin();
    // The forced download waits in its error step, resumable; it never finishes.
    auto* state = KUAllSubPackageManager::Instance().resUpdateState.get();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state->step() != KUSPResUpdateState::State::DownError && std::chrono::steady_clock::now() < until) {
        engine::Application::RunFrames(1);
        ASSERT_FALSE(KUManager::Instance().UpdateStateMachine());
    }
    EXPECT_EQ(state->step(), KUSPResUpdateState::State::DownError);
    EXPECT_FALSE(fs::exists(rig.installed / "AssetBundles/late.abk"));
    EXPECT_FALSE(fs::exists(rig.installed / "subPackageHeadFile1.dat"));
    EXPECT_FALSE(fs::exists(rig.installed / "ExtractRecord.dat"));
}

TEST(SubPackage, SupplementFetchesSingleFilesOnDemand) {
    UpdateRig rig;
    Prepare(rig);
    GameSetting::dwpBuildPackage = true;
    GameSetting::dwpVersion = 1;
    GameSetting::dwpSupplementUpdate = true;
    rig.Begin();
    ASSERT_TRUE(rig.Run());
    auto& sp = KUAllSubPackageManager::Instance();
    auto& sup = sp.Supplyment;
    ASSERT_TRUE(sup.IsNeedCheckRes());

    // More than 20 files fail without a request.
    std::vector<std::string> many(21, "AssetBundles/late.abk");
    int calls = 0;
    sup.Load(many, [&](BlockRangeListDownloader* d) { calls += d == nullptr; }, true);
    EXPECT_EQ(sup.state, SupplymentDownloader::State::Fail);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SubRequests(rig.cdnA) + SubRequests(rig.cdnB), 0);

    // A missing bundle is found lacking and fetched while the caller waits.
    std::string mapping;
    EXPECT_TRUE(sup.IsLackSubPackageRes(SubPackageFileInfo::FileType::bundle, "x/late.abk", mapping));
    EXPECT_EQ(mapping, "AssetBundles/late.abk");
    EXPECT_FALSE(sup.IsLackSubPackageRes(SubPackageFileInfo::FileType::bundle, "packaged.abk", mapping));
    bool ok = false;
    sup.CheckRes(SubPackageFileInfo::FileType::bundle, "late.abk",
                 [&](BlockRangeListDownloader* d) { ok = d && d->state == BlockRangeListDownloader::State::Success; },
                 true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadText(rig.installed / "AssetBundles/late.abk"), "late bundle");
    EXPECT_GE(SubRequests(rig.cdnA) + SubRequests(rig.cdnB), 2);  // the header, then the block
    EXPECT_EQ(KULoadingHandler::Count(), 0u);

    // Successful calls start the count afresh: the sixth call does not fail.
    for (int i = 0; i < 7; ++i) {
        sup.Load({"AssetBundles/late.abk"}, nullptr, true);
        EXPECT_EQ(sup.state, SupplymentDownloader::State::Success) << "call " << i;
    }
}

TEST(SubPackage, RemappingKeepsOnlyTheFileName) {
    struct Case {
        SubPackageFileInfo::FileType type;
        const char* name;
        const char* streaming;
        const char* mapping;
    };
    using T = SubPackageFileInfo::FileType;
    for (const Case& c : {Case{T::map, "levels/deep/m1.bytes", "/m1.bytes", "Data/map/m1.bytes"},
                          Case{T::bundle, "a/b.abk", "AssetBundles/b.abk", "AssetBundles/b.abk"},
                          Case{T::video, "v.mp4", "Video/v.mp4", "Video/v.mp4"},
                          Case{T::bank, "s.bnk", "/s.bnk", "/s.bnk"}}) {
        std::string streaming, mapping;
        SupplymentDownloader::RemappingPath(c.type, c.name, streaming, mapping);
        EXPECT_EQ(streaming, c.streaming) << c.name;
        EXPECT_EQ(mapping, c.mapping) << c.name;
    }
}
