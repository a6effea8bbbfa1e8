// An update ended at any file-system change leaves one whole version, and the next starts
// finish it without fetching what was verified already.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "hotupdate/BlockRangeListDownloader.h"
#include "tests/hotupdate/UpdateRig.h"

using namespace hotupdate_test;

namespace {

const std::map<std::string, std::string> kV1 = {{"a.txt", "same"}, {"dir/b.txt", "old b"}, {"ui/c.bundle", "old c"}};
const std::map<std::string, std::string> kV2 = {
    {"a.txt", "same"}, {"dir/b.txt", "new b"}, {"Android/ui/c.bundle", "new c"}, {"new/d.txt", "added d"}};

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

// Steps an update until it ends whole (true) or a fault point has ended the process: from
// then on every change is refused, as nothing runs after a crash.
bool RunUntilEnded(UpdateRig& rig, const std::atomic<int>& seen, int n) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        engine::Application::RunFrames(1);
        if (seen >= n) return false;
        if (KUManager::Instance().UpdateStateMachine()) return seen < n;
        if (!rig.dialogs.empty()) return false;
    }
    ADD_FAILURE() << "the update neither ended nor asked";
    return false;
}

// The byte ranges in the pack of the files an ended run had verified into staging.
std::map<std::string, std::pair<std::int64_t, std::int64_t>> VerifiedBefore(UpdateRig& rig) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> out;
    auto head = RPKHeader::ReadFile(rig.published / "2/res.rpk");
    if (!head) return out;
    RPKDict dict(*head);
    std::istringstream lines(ReadText(rig.installed / "Staging/2/ExtractRecord.dat"));
    for (std::string line; std::getline(lines, line);) {
        const std::string path = line.substr(0, line.rfind(':'));
        for (const auto& [packed, info] : dict.Dict())
            if (BlockRangeRequest::ProcessPlatformFolder(packed) == path)
                out[path] = {info.start + head->headerLength, info.end + head->headerLength};
    }
    return out;
}

// Whether a CDN log line's Range ("bytes=a-b") covers any byte of the range.
bool Overlaps(const std::string& line, std::pair<std::int64_t, std::int64_t> range) {
    auto at = line.find("bytes=");
    if (at == std::string::npos || line.compare(at, 8, "bytes=0-") == 0) return false;  // a header request
    long long a = 0, b = 0;
    if (std::sscanf(line.c_str() + at, "bytes=%lld-%lld", &a, &b) != 2) return false;
    return a <= range.second && b >= range.first;
}

}  // namespace

TEST(CrashSafety, AnUpdateEndedAtAnyChangeLeavesOneWholeVersion) {
    // Every file-system change of the update counts: the header's cache, the block cache,
    // staging, the record of verified files, the merge and the install.
    int changes = 0, endedWithVerifiedFiles = 0;
    for (int n = 1; n < 400; ++n) {
        SCOPED_TRACE("ended before change " + std::to_string(n));
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, kV2);
        auto seen = std::make_shared<std::atomic<int>>(0);
        KUInstall::faultPoint = [seen, n] { return ++*seen < n; };  // refused from the n-th on
        rig.Begin();
        const bool done = RunUntilEnded(rig, *seen, n);
        if (*seen < n) {  // past the last change: the update ran whole
            EXPECT_TRUE(done);
            changes = n - 1;
            KUInstall::faultPoint = nullptr;
            break;
        }
        // The process ended here. What it had verified, as its records name it.
        const auto verified = VerifiedBefore(rig);
        endedWithVerifiedFiles += !verified.empty();
        rig.Restart();
        // An offline start rolls the journal forward first.
        std::string why;
        ASSERT_TRUE(KUInstall::RollForward(rig.installed.string(), why)) << why;
        ExpectWholeSet(rig.installed, "offline");
        const bool journalled = rig.RecordedRes() == 2;
        EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), journalled ? "new b" : "old b");
        // An online start completes, fetching nothing that was verified before.
        const std::size_t logA = rig.cdnA.Log().size(), logB = rig.cdnB.Log().size();
        rig.Begin();
        ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
        for (auto* cdn : {&rig.cdnA, &rig.cdnB}) {
            auto log = cdn->Log();
            for (std::size_t i = cdn == &rig.cdnA ? logA : logB; i < log.size(); ++i)
                for (const auto& [path, range] : verified)
                    EXPECT_FALSE(Overlaps(log[i], range)) << path << " fetched again: " << log[i];
        }
        EXPECT_EQ(rig.RecordedRes(), 2);
        ExpectWholeSet(rig.installed, "online");
        EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), "added d");
    }
    // The header's cache, the block cache and staging, each file's temporary write, flush and
    // rename, its record line, the merge and the install all came before the end.
    EXPECT_GE(changes, 25);
    EXPECT_GT(endedWithVerifiedFiles, 3);  // some ends came between verified files
    std::printf("the update made %d file-system changes; it was ended before each\n", changes);
}

TEST(CrashSafety, AJournalCutShortWasNeverCommittedAndIsDropped) {
    TempFolder tmp;
    fs::path external = tmp.path() / "http_res";
    WriteText(external / "updateJournal.json", "{\"res_version\": 2, \"fil");
    std::string why;
    EXPECT_TRUE(KUInstall::RollForward(external.string(), why));
    EXPECT_FALSE(fs::exists(external / "updateJournal.json"));
}
