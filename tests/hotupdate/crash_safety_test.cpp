// An install ended at any file-system change leaves one whole version, and the next starts
// finish it without fetching what was verified already.
#include <gtest/gtest.h>

#include "tests/hotupdate/UpdateRig.h"

using namespace hotupdate_test;

namespace {

const std::map<std::string, std::string> kV1 = {{"a.txt", "same"}, {"dir/b.txt", "old b"}, {"ui/c.bundle", "old c"}};
const std::map<std::string, std::string> kV2 = {
    {"a.txt", "same"}, {"dir/b.txt", "new b"}, {"Android/ui/c.bundle", "new c"}, {"new/d.txt", "added d"}};

int BlockRequests(LoopbackServer& cdn) {
    int n = 0;
    for (const auto& line : cdn.Log()) n += line.find("bytes=") != std::string::npos && line.find("bytes=0-16383") == std::string::npos;
    return n;
}

// Every file the installed head file names has that content: one version as a whole set.
void ExpectWholeSet(const fs::path& installed, const char* when) {
    auto head = RPKHeader::ReadFile(installed / "localHeadFile.dat");
    ASSERT_TRUE(head) << when;
    RPKDict dict(*head);
    for (const auto& [path, info] : dict.Dict()) {
        auto bytes = engine::ReadFileBytes(installed / path);
        ASSERT_TRUE(bytes) << when << " " << path;
        EXPECT_EQ(HashUtils::ComputeHash(dict.hashMethod, *bytes), info.hash) << when << " " << path;
    }
}

}  // namespace

TEST(CrashSafety, AnInstallEndedAtAnyChangeLeavesOneWholeVersion) {
    int changes = 0;
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE("ended before change " + std::to_string(n));
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, kV2);
        int seen = 0;
        KUInstall::faultPoint = [&] { return ++seen < n; };
        rig.Begin();
        bool done = rig.Run();
        KUInstall::faultPoint = nullptr;
        if (seen < n) {  // past the last change: the install ran whole
            EXPECT_TRUE(done);
            changes = n - 1;
            break;
        }
        // The process ended here. An offline start rolls the journal forward first.
        std::string why;
        ASSERT_TRUE(KUInstall::RollForward(rig.installed.string(), why)) << why;
        ExpectWholeSet(rig.installed, "offline");
        const bool journalled = rig.RecordedRes() == 2;
        EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), journalled ? "new b" : "old b");
        // An online start completes, fetching nothing that was verified before.
        const int before = BlockRequests(rig.cdnA) + BlockRequests(rig.cdnB);
        rig.Begin();
        ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
        EXPECT_EQ(BlockRequests(rig.cdnA) + BlockRequests(rig.cdnB), before);
        EXPECT_EQ(rig.RecordedRes(), 2);
        ExpectWholeSet(rig.installed, "online");
        EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), "added d");
    }
    EXPECT_GE(changes, 8);
}

TEST(CrashSafety, AJournalCutShortWasNeverCommittedAndIsDropped) {
    TempFolder tmp;
    fs::path external = tmp.path() / "http_res";
    WriteText(external / "updateJournal.json", "{\"res_version\": 2, \"fil");
    std::string why;
    EXPECT_TRUE(KUInstall::RollForward(external.string(), why));
    EXPECT_FALSE(fs::exists(external / "updateJournal.json"));
}
