// The update machine end to end on loopback servers: first-run unpacking, the resource
// update, skips, failures and their dialogs, CDN switching, stalls and resumed blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/AppManager.h"
#include "core/AssetBundleManager.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/KUTool.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/codec/Zip.h"
#include "tests/hotupdate/UpdateRig.h"

using namespace hotupdate_test;

namespace {

const std::map<std::string, std::string> kV1 = {
    {"a.txt", "same in both"}, {"dir/b.txt", "old b"}, {"ui/c.bundle", "old c"}};

// Version 2 as packed: the Android folder is installed without its name, iOS is never fetched.
std::map<std::string, std::string> V2() {
    std::string big(300000, 'x');
    for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    return {{"a.txt", "same in both"}, {"dir/b.txt", "new b"}, {"Android/ui/c.bundle", "new c"},
            {"new/d.txt", big},        {"iOS/x.bin", "never"}};
}

const char* kRetry = "重试";

void Replace(HttpReply& reply, const std::string& from, const std::string& to) {
    auto at = reply.body.find(from);
    ASSERT_NE(at, std::string::npos) << reply.body;
    reply.body.replace(at, from.size(), to);
}

}  // namespace

TEST(UpdateMachine, HotModeOffUnpacksOnceThenFinishesAtOnce) {
    UpdateRig rig;
    KStore::GameSetting::hotUpdateMode = false;
    rig.Package({{"t.txt", "table"}}, "Data.zip");
    rig.Begin();
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(ReadText(rig.installed / "t.txt"), "table");
    EXPECT_EQ(rig.RecordedRes(), 0);
    EXPECT_EQ(rig.res.Log().size(), 0u);

    // The next start finds the record current: nothing is unpacked again.
    fs::remove(rig.installed / "t.txt");
    rig.frames = 0;
    rig.Begin();
    ASSERT_TRUE(rig.Run());
    EXPECT_FALSE(fs::exists(rig.installed / "t.txt"));
    EXPECT_LE(rig.frames, 20);
    // The first state's own three steps, then one step for each later state, each of
    // which has nothing to do.
    EXPECT_EQ(rig.frames, 9);
}

TEST(UpdateMachine, FetchesOnlyTheDifferingFilesAndRecordsTheNewVersion) {
    UpdateRig rig;
    rig.Package(kV1);
    rig.Publish(2, V2());
    rig.Begin();
    ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    EXPECT_TRUE(rig.dialogs.empty());
    EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "new b");
    EXPECT_EQ(ReadText(rig.installed / "ui/c.bundle"), "new c");
    EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), V2().at("new/d.txt"));
    EXPECT_EQ(ReadText(rig.installed / "a.txt"), "same in both");
    EXPECT_FALSE(fs::exists(rig.installed / "iOS"));
    EXPECT_FALSE(fs::exists(rig.installed / "x.bin"));
    EXPECT_EQ(rig.RecordedRes(), 2);
    // The faster CDN served, the list was asked once, the header once.
    EXPECT_EQ(rig.res.Count("GET /resList.do"), 1);
    EXPECT_GE(rig.cdnA.Count("GET /2/res.rpk bytes=0-16383"), 1);
    EXPECT_EQ(rig.cdnB.Log().size(), 0u);
    EXPECT_LE(rig.cdnA.MaxConcurrent(), 3);
    EXPECT_FLOAT_EQ(rig.progress.back(), 1.0f);
    // The installed head file now names the new hashes; staging and journal are gone.
    auto head = RPKHeader::ReadFile(rig.installed / "localHeadFile.dat");
    ASSERT_TRUE(head);
    RPKDict dict(*head);
    EXPECT_TRUE(dict.Dict().Find("new/d.txt"));
    EXPECT_FALSE(fs::exists(rig.installed / "Staging/2"));
    EXPECT_FALSE(fs::exists(rig.installed / "updateJournal.json"));
    EXPECT_FALSE(fs::exists(rig.installed / "newHeadFile2.dat"));

    // The next start is current: no header, no blocks.
    auto before = rig.cdnA.Log().size();
    rig.Begin();
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(rig.cdnA.Log().size(), before);
}

TEST(UpdateMachine, TheBundleManagerReadsUpdatedBundlesWithoutARestart) {
    UpdateRig rig;
    rig.Package({{"AssetBundles/ui.abk", "old ui"}});
    rig.Publish(2, {{"AssetBundles/ui.abk", "old ui"}});
    rig.Begin();
    ASSERT_TRUE(rig.Run());
    KStore::BundleCache cache;
    KStore::AssetBundleManager bundles(cache);
    // Asked before the update: the missing bundle's absence is remembered.
    const std::string fresh = (rig.installed / "AssetBundles/fresh.abk").string();
    EXPECT_NE(bundles.GetAssetsBundleFullPath("fresh.abk"), fresh);
    EXPECT_FALSE(bundles.LoadBundleFileData("fresh.abk"));
    rig.Publish(3, {{"AssetBundles/ui.abk", "new ui"}, {"AssetBundles/fresh.abk", "fresh"}});
    rig.Begin();
    ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    ASSERT_EQ(rig.RecordedRes(), 3);
    // The same manager, with nothing reset, finds the new bundle and the changed one.
    EXPECT_EQ(bundles.GetAssetsBundleFullPath("fresh.abk"), fresh);
    auto data = bundles.LoadBundleFileData("fresh.abk");
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "fresh");
    data = bundles.LoadBundleFileData("ui.abk");
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "new ui");
}

TEST(UpdateMachine, SkipsWithoutNetworkReviewVersionOrResourceServer) {
    struct Case {
        const char* what;
        std::function<void(UpdateRig&)> arrange;
    } cases[] = {
        {"no network", [](UpdateRig&) { KUManager::SetNetWorkStateFunc([] { return 0; }); }},
        {"review version",
         [](UpdateRig&) {
             ::AppManager::clientVersion = 5;
             ::AppManager::isPingShen = true;
             ::AppManager::pingShenVersion = 1;
         }},
        {"empty resource-server list", [](UpdateRig& r) { r.resAddress = ""; r.sendDigest = true; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, V2());
        c.arrange(rig);
        if (std::string(c.what) == "empty resource-server list") rig.resAddress = ";";
        rig.Begin();
        ASSERT_TRUE(rig.Run());
        EXPECT_TRUE(rig.dialogs.empty());
        EXPECT_EQ(rig.res.Log().size(), 0u);
        EXPECT_EQ(rig.cdnA.Log().size() + rig.cdnB.Log().size(), 0u);
        EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "old b");
        KUManager::SetNetWorkStateFunc(nullptr);
        ::AppManager::isPingShen = false;
    }
}

TEST(UpdateMachine, FailuresEndInTheirDialogsAndRetryResumes) {
    {  // two failing resource servers: three tries each, then the dialog
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, V2());
        rig.res.SetFaults({.httpError = 500});
        rig.resAddress = rig.res.Base() + "/;" + rig.res.Base() + "/";
        rig.Begin();
        ASSERT_FALSE(rig.Run());
        ASSERT_EQ(rig.dialogs.size(), 1u);
        EXPECT_EQ(rig.dialogs[0].content, "检查资源更新失败!");
        EXPECT_EQ(rig.dialogs[0].leftText, kRetry);
        EXPECT_EQ(rig.dialogs[0].rightText, "退出游戏");
        EXPECT_EQ(rig.res.Count("GET /resList.do"), 6);
        // "重试" starts again from state 0 and, once the server answers, completes.
        rig.res.SetFaults({});
        rig.dialogs[0].left();
        ASSERT_TRUE(rig.Run());
        EXPECT_EQ(rig.RecordedRes(), 2);
    }
    {  // corrupted blocks: the hash check fails three re-downloads in a row
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, V2());
        rig.corruptBlocks = true;
        rig.Begin();
        ASSERT_FALSE(rig.Run());
        ASSERT_FALSE(rig.dialogs.empty());
        EXPECT_EQ(rig.dialogs.back().content, "资源校验失败!");
        EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "old b");
        EXPECT_EQ(rig.RecordedRes(), 0);
        rig.corruptBlocks = false;
        rig.dialogs.back().left();
        ASSERT_TRUE(rig.Run());
        EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "new b");
    }
    {  // a header without a trusted digest is never used over http
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, V2());
        rig.sendDigest = false;
        rig.Begin();
        engine::LogCapture log;
        ASSERT_FALSE(rig.Run());
        EXPECT_EQ(rig.dialogs.back().content, "资源下载失败!");
        EXPECT_FALSE(fs::exists(rig.installed / "newHeadFile2.dat"));
        // The loader's final word is an error line, whether or not the update log is on.
        auto errors = log.Lines(engine::LogLevel::Error);
        EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                               [](const std::string& l) { return l.rfind("下载头文件失败: result ", 0) == 0; }),
                  errors.end());
    }
}

TEST(UpdateMachine, HttpErrorSwitchesCdnAndIgnoredRangeRestartsTheBlock) {
    UpdateRig rig;
    rig.Package(kV1);
    rig.Publish(2, V2());
    rig.cdnA.SetFaults({.httpError = 503});
    rig.ignoreRangeOnce = 1;
    rig.Begin();
    ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    EXPECT_GE(rig.cdnA.Log().size(), 1u);
    EXPECT_GE(rig.cdnB.Log().size(), 2u);
    EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), V2().at("new/d.txt"));
}

TEST(UpdateMachine, CarrierQuestionComesOnceAboveTheNoticeSize) {
    {  // above the notice size: asked once
        UpdateRig rig;
        rig.Package(kV1);
        auto files = V2();
        std::string large(7 << 20, '\0');
        std::uint32_t x = 1;
        for (char& c : large) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        files["big.bin"] = large;
        rig.Publish(2, files);
        KUManager::SetNetWorkStateFunc([] { return 1; });
        rig.Begin();
        ASSERT_FALSE(rig.Run());
        ASSERT_EQ(rig.dialogs.size(), 1u);
        EXPECT_EQ(rig.dialogs[0].content.rfind("发现游戏更新(", 0), 0u) << rig.dialogs[0].content;
        EXPECT_EQ(rig.dialogs[0].leftText, "下载");
        rig.dialogs[0].left();
        ASSERT_TRUE(rig.Run());
        EXPECT_EQ(rig.dialogs.size(), 1u);
        EXPECT_EQ(ReadText(rig.installed / "big.bin"), large);
    }
    // Below the notice size a carrier network downloads without asking.
    UpdateRig small;
    small.Package(kV1);
    small.Publish(2, V2());
    KUManager::SetNetWorkStateFunc([] { return 1; });
    small.Begin();
    ASSERT_TRUE(small.Run());
    EXPECT_TRUE(small.dialogs.empty());
    EXPECT_EQ(ReadText(small.installed / "dir/b.txt"), "new b");
    KUManager::SetNetWorkStateFunc(nullptr);
}

// A transfer that gets no byte for ten seconds of the job's running time fails and is tried
// again; when the stall goes on the update stops (the retries run out, or the job's own
// no-progress check sees the same byte count ten seconds on); "重试" asks only for what the
// block's cache file lacks.
TEST(UpdateMachine, StallInterruptsAndRetryResumesThePartialBlock) {
    UpdateRig rig;
    rig.Package(kV1);
    rig.Publish(2, V2());
    rig.Begin();
    // Let the header through, then stall every block after some bytes.
    ASSERT_TRUE(rig.RunUntilHeader());
    rig.cdnA.SetFaults({.stallAfter = 1000});
    rig.cdnB.SetFaults({.stallAfter = 1000});
    // Frames that do not wait for the stalled transfers (as a player's real-time frames),
    // and twenty seconds of the job's running time in each real second: the stall is over
    // in a second or two, where the transfers' own wall-clock limit takes ten a try.
    {
        const auto begun = std::chrono::steady_clock::now();
        JobClock fast([begun] {
            return 20 * std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        });
        ASSERT_FALSE(rig.Run(10));
    }
    EXPECT_EQ(rig.dialogs.back().content, "资源下载失败!");
    // Two small blocks once each, the stalled one at least twice, on whichever CDN was current.
    EXPECT_GE(UpdateRig::BlockRequests(rig.cdnA) + UpdateRig::BlockRequests(rig.cdnB), 4);
    // The retry, with the servers answering.
    rig.cdnA.SetFaults({});
    rig.cdnB.SetFaults({});
    rig.dialogs.back().left();
    ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), V2().at("new/d.txt"));
    // The retried block asked only for what its cache file lacked.
    bool resumed = false;
    for (const auto& line : rig.cdnA.Log()) resumed |= line.find("bytes=") != std::string::npos &&
                                                       line.find("bytes=0-") == std::string::npos &&
                                                       line.find("-", line.find("bytes=") + 6) != std::string::npos;
    EXPECT_TRUE(resumed);
}

TEST(UpdateMachine, UnitStringAndProgressTexts) {
    struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {{1024, "1024B"},   {1025, "1K"},       {1536, "1K"}, {2047, "1K"},     {1048576, "1024K"},
                 {1048577, "1024K"}, {1049600, "1M"}, {2097152, "2M"}, {-5, "0B"}};
    for (const auto& c : cases) EXPECT_EQ(Utils::GetUnitString(c.bytes), c.text) << c.bytes;

    BlockRangeListDownloader d({}, "", "", "");
    d.info.haveDownSize = 1536;
    d.info.size = 3145728;
    EXPECT_EQ(d.GetDownSize(), "1.5KB/3.0M");
    d.info.haveDownSize = 1024;
    EXPECT_EQ(d.GetDownSize().substr(0, 6), "1024B/");
    d.info.needDownTime = 125.5f;
    EXPECT_EQ(d.NeedDownTime(), "2分5秒");
    d.info.needDownTime = 59.9f;
    EXPECT_EQ(d.NeedDownTime(), "59秒");
}

// A CDN that closes the connection in the middle of a block's body: the block is fetched
// again at once; when every try is cut the update stops, and "重试" resumes from the bytes
// the last try left in the cache file.
TEST(UpdateMachine, ABodyCutMidwayIsFetchedAgainAndItsKeptPartResumes) {
    const std::string big = V2().at("new/d.txt");
    {
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, V2());
        rig.cutBlocks = 1;
        rig.Begin();
        ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
        EXPECT_TRUE(rig.dialogs.empty());
        EXPECT_EQ(rig.cutBlocks, 0);
        EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), big);
        EXPECT_EQ(rig.RecordedRes(), 2);
    }
    UpdateRig rig;
    rig.Package(kV1);
    rig.Publish(2, V2());
    rig.cutBlocks = -1;
    rig.Begin();
    ASSERT_FALSE(rig.Run());
    EXPECT_EQ(rig.dialogs.back().content, "资源下载失败!");
    EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "old b");
    EXPECT_EQ(rig.RecordedRes(), 0);
    // The cut block: at least four tries of the whole range (another block's success starts
    // the count of failures in a row again), each failure moving to the other CDN, then the
    // part of the last one kept.
    std::string cut;
    for (LoopbackServer* cdn : {&rig.cdnA, &rig.cdnB})
        for (const auto& line : cdn->Log())
            if (line.find(" bytes=") != std::string::npos && line.find(" bytes=0-") == std::string::npos &&
                rig.cdnA.Count(line) + rig.cdnB.Count(line) > 1)
                cut = line;
    ASSERT_FALSE(cut.empty());
    const std::string range = cut.substr(cut.find("bytes=") + 6);
    const long long start = std::stoll(range), end = std::stoll(range.substr(range.find('-') + 1));
    EXPECT_GE(rig.cdnA.Count(cut) + rig.cdnB.Count(cut), 4);
    EXPECT_GE(rig.cdnA.Count(cut), 1);
    EXPECT_GE(rig.cdnB.Count(cut), 1);
    rig.cutBlocks = 0;
    rig.dialogs.back().left();
    ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), big);
    EXPECT_EQ(rig.RecordedRes(), 2);
    const std::string rest = "GET /2/res.rpk bytes=" + std::to_string(start + rig.cutAt) + "-" + std::to_string(end);
    EXPECT_EQ(rig.cdnA.Count(rest) + rig.cdnB.Count(rest), 1);
}

// A CDN that keeps answering, but below the slow-speed line: after six slow samples of the
// running download the machine moves to the other CDN, whose blocks finish the update.
TEST(UpdateMachine, ASlowCdnIsLeftForTheOther) {
    UpdateRig rig;
    // Ten seconds of the job's running time pass in each real second.
    const auto begun = std::chrono::steady_clock::now();
    Stopwatch::clock = [begun] {
        return 10 * std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    };
    // Every other file changes, so each changed one is a block of its own.
    std::map<std::string, std::string> v1, v2;
    std::uint32_t x = 7;
    for (int i = 0; i < 80; ++i) {
        std::string text(2000, '\0');
        for (char& c : text) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
        const std::string name = "k" + std::to_string(100 + i) + ".zip";  // stored raw
        v1[name] = text;
        v2[name] = i % 2 == 0 ? "changed " + text : text;
    }
    rig.Package(v1);
    rig.Publish(2, v2);
    rig.Begin();
    ASSERT_TRUE(rig.RunUntilHeader());
    // About 20 KB a second a connection. A fixed-step frame waits for the transfers in
    // flight, so each frame takes a tenth of a second and is one slow speed sample.
    rig.cdnA.SetFaults({.throttle = 20000});
    ASSERT_TRUE(rig.Run(60)) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    Stopwatch::clock = nullptr;
    EXPECT_TRUE(rig.dialogs.empty());
    for (const auto& [name, text] : v2) EXPECT_EQ(ReadText(rig.installed / name), text) << name;
    const int a = UpdateRig::BlockRequests(rig.cdnA), b = UpdateRig::BlockRequests(rig.cdnB);
    EXPECT_GE(a, 18);  // six samples of three blocks each
    EXPECT_GE(b, 10);
    EXPECT_EQ(a + b, 40);  // each block asked once
    EXPECT_EQ(rig.cdnA.MaxConcurrent(), 3);  // never more than three at once, with forty to fetch
    // A download that spans frames shows its progress text (a quick one may end before the
    // first frame that watches it).
    bool sawText = false;
    for (const auto& t : rig.infos) sawText |= t.rfind("正在更新文件(", 0) == 0;
    EXPECT_TRUE(sawText);
}

// A CDN that fails a block in any way while the other is good: the failure counts against
// the CDN the bytes came from, the retry goes to the other one, and the update completes.
// A stall is driven on the job's clock as above.
TEST(UpdateMachine, ACdnThatFailsInAnyWayIsLeftForTheGoodOne) {
    struct Case {
        const char* what;
        Faults faults;
        bool onTheJobClock;
    } cases[] = {
        {"corrupts", {.corrupt = true}, false},
        {"ignores the range", {.ignoreRange = true}, false},
        {"resets", {.resetAfter = 1000}, false},
        {"stalls", {.stallAfter = 1000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, V2());
        rig.Begin();
        // The header comes from the first CDN (the faster ping); its blocks then fail.
        ASSERT_TRUE(rig.RunUntilHeader());
        rig.cdnA.SetFaults(c.faults);
        bool done = false;
        if (c.onTheJobClock) {
            const auto begun = std::chrono::steady_clock::now();
            JobClock fast([begun] {
                return 20 * std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
            });
            done = rig.Run(20);
        } else {
            done = rig.Run(20);
        }
        EXPECT_TRUE(done) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
        if (!done) continue;
        EXPECT_TRUE(rig.dialogs.empty());
        EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "new b");
        EXPECT_EQ(ReadText(rig.installed / "ui/c.bundle"), "new c");
        EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), V2().at("new/d.txt"));
        EXPECT_EQ(rig.RecordedRes(), 2);
        EXPECT_GE(UpdateRig::BlockRequests(rig.cdnA), 1);
        EXPECT_GE(UpdateRig::BlockRequests(rig.cdnB), 1);
    }
}

// Files of which the changed ones each make a block of their own: incompressible (stored
// raw), with an unchanged file between every two changed ones.
struct SpreadFiles {
    std::map<std::string, std::string> v1, v2;
};
SpreadFiles Spread(int blocks) {
    SpreadFiles f;
    std::uint32_t x = 11;
    for (int i = 0; i < 2 * blocks + 1; ++i) {
        std::string text(3000, '\0');
        for (char& c : text) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
        const std::string name = "s" + std::to_string(i) + ".zip";
        f.v1[name] = text;
        f.v2[name] = i % 2 == 1 ? "changed " + text : text;
    }
    return f;
}

// A CDN that fails its blocks late in the job's first no-progress interval (the way a
// transfer's own time limit ends a stalled one): the retries go to the good CDN, which gets
// a whole interval from the move, so a slow first answer there does not end the update.
// The job's clock moves only when the test moves it; frames do not wait for transfers.
TEST(UpdateMachine, AFailureLateInTheIntervalLeavesTheGoodCdnAWholeInterval) {
    struct Case {
        const char* what;
        Faults faults;
    } cases[] = {
        {"stalls", {.stallAfter = 1000}},
        {"resets", {.resetAfter = 1000}},
        {"corrupts", {.corrupt = true}},
        {"ignores the range", {.ignoreRange = true}},
    };
    for (int blocks : {1, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", blocks " + std::to_string(blocks));
            UpdateRig rig;
            const SpreadFiles files = Spread(blocks);
            rig.Package(files.v1);
            rig.Publish(2, files.v2);
            double jobNow = 0;
            JobClock manual([&jobNow] { return jobNow; });
            rig.Begin();
            ASSERT_TRUE(rig.RunUntilHeader());
            // A (the faster ping, current) waits with its answers; B holds the retries.
            const bool stall = c.faults.stallAfter >= 0;
            Faults first = c.faults;
            first.hold = !stall;
            rig.cdnA.SetFaults(first);
            rig.cdnB.SetFaults({.hold = true});
            const int n = blocks;
            ASSERT_TRUE(rig.RunUntil([&] { return (stall ? rig.cdnA.Stalled() : rig.cdnA.Held()) == n; }));
            // Just before the interval ends, A fails every block.
            jobNow = 9.9;
            if (stall) rig.cdnA.EndStalls();
            else rig.cdnA.SetFaults(c.faults);
            ASSERT_TRUE(rig.RunUntil([&] { return rig.cdnB.Held() == n; }));
            // The interval ends before B's first byte.
            jobNow = 10.5;
            const int at = rig.frames;
            rig.RunUntil([&] { return rig.frames >= at + 5; });
            EXPECT_TRUE(rig.dialogs.empty()) << rig.dialogs.back().content;
            if (!rig.dialogs.empty()) continue;
            rig.cdnB.SetFaults({});
            const bool done = rig.Run(20);
            EXPECT_TRUE(done) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
            if (!done) continue;
            EXPECT_TRUE(rig.dialogs.empty());
            for (const auto& [name, text] : files.v2) EXPECT_EQ(ReadText(rig.installed / name), text) << name;
            EXPECT_EQ(rig.RecordedRes(), 2);
            EXPECT_EQ(UpdateRig::BlockRequests(rig.cdnB), n);
        }
    }
}

// With one CDN nothing moves and a stall ends the update as before (at the no-progress
// check or when the retries run out); with every CDN stalling each move gives the next one
// its interval, and the update still ends interrupted.
TEST(UpdateMachine, WithOneCdnOrEveryCdnStallingTheUpdateStillStops) {
    for (int blocks : {1, 3}) {
        for (bool oneCdn : {true, false}) {
            SCOPED_TRACE(std::string(oneCdn ? "one CDN" : "every CDN stalls") + ", blocks " + std::to_string(blocks));
            UpdateRig rig;
            const SpreadFiles files = Spread(blocks);
            rig.Package(files.v1);
            rig.Publish(2, files.v2);
            if (oneCdn) rig.cdnAddress = rig.cdnA.Base() + "/";
            double jobNow = 0;
            JobClock manual([&jobNow] { return jobNow; });
            rig.Begin();
            ASSERT_TRUE(rig.RunUntilHeader());
            engine::LogCapture log;
            rig.cdnA.SetFaults({.stallAfter = 1000});
            rig.cdnB.SetFaults({.stallAfter = 1000});
            ASSERT_TRUE(rig.RunUntil([&] { return rig.cdnA.Stalled() == blocks; }));
            // A quarter second of the job's time a frame, for at most two minutes of it.
            const std::size_t shown = rig.dialogs.size();
            bool over = false;
            while (!over && jobNow < 120) {
                jobNow += 0.25;
                engine::Application::RunFrames(1);
                over = KUManager::Instance().UpdateStateMachine() || rig.dialogs.size() > shown;
            }
            ASSERT_GT(rig.dialogs.size(), shown);
            EXPECT_EQ(rig.dialogs.back().content, "资源下载失败!");
            EXPECT_TRUE(log.HasSubstring("OnComplete:Interrupted"));
            EXPECT_EQ(log.HasSubstring("Web request " + rig.cdnB.Base()), !oneCdn);
            EXPECT_NE(rig.RecordedRes(), 2);
        }
    }
}

// The pack declares no uncompressed sizes: what an entry inflates to is counted as it is
// written, against the cap and the free space, so an entry of a few KiB that inflates to
// 64 MiB (the ratio of a 1 MB entry inflating to 1 GiB) is never installed.
TEST(UpdateMachine, AnEntryInflatingPastTheCapOrTheFreeSpaceIsNotInstalled) {
    const std::string bomb(64 << 20, '\0');
    struct Case {
        const char* what;
        std::int64_t cap;
        std::int64_t freeMiB;
    } cases[] = {
        {"past the cap", 8 << 20, 100000},
        {"past the free space", BlockRangeListDownloader::MaxUnpackedBlockBytes, 8},
    };
    const std::int64_t cap = BlockRangeListDownloader::MaxUnpackedBlockBytes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, {{"a.txt", "same in both"}, {"bomb.bin", bomb}});
        platform::Network().freeSpaceMiB = [free = c.freeMiB] { return free; };
        BlockRangeListDownloader::MaxUnpackedBlockBytes = c.cap;
        rig.Begin();
        const bool done = rig.Run();
        BlockRangeListDownloader::MaxUnpackedBlockBytes = cap;
        EXPECT_FALSE(done);
        ASSERT_FALSE(rig.dialogs.empty());
        EXPECT_EQ(rig.dialogs.back().content, "资源写入失败!");
        EXPECT_FALSE(fs::exists(rig.installed / "bomb.bin"));
        EXPECT_FALSE(fs::exists(rig.installed / "bomb.bin.tmp"));
        EXPECT_EQ(rig.RecordedRes(), 0);
    }
}

// A header's digest is checked before its table is read: a CDN serving a forged header of
// 7 MB claiming 3,000,000 files is refused from its first 16 KiB (the rest is never asked
// for), and the other CDN's header is used.
TEST(UpdateMachine, AForgedHugeHeaderIsRefusedBeforeItIsParsed) {
    UpdateRig rig;
    rig.Package(kV1);
    rig.Publish(2, V2());
    std::string forged = "KRPK";
    auto be32 = [&forged](std::uint32_t v) {
        for (int i = 3; i >= 0; --i) forged.push_back(static_cast<char>(v >> (8 * i)));
    };
    be32(2);
    forged.push_back(0);  // MD5
    be32(7000000);
    be32(3000000);
    forged.resize(7000000, 'x');
    const fs::path file = rig.tmp.path() / "forged.rpk";
    WriteText(file, forged);
    rig.cdnAServes = [file](const HttpRequest& r, HttpReply& out) {
        if (r.path != "/2/res.rpk") return false;
        out = LoopbackServer::ServeFile(file, r, false);
        return true;
    };
    rig.Begin();
    ASSERT_TRUE(rig.Run()) << (rig.dialogs.empty() ? "" : rig.dialogs.back().content);
    EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), V2().at("new/d.txt"));
    EXPECT_GE(rig.cdnA.Count("GET /2/res.rpk bytes=0-16383"), 1);
    EXPECT_EQ(rig.cdnA.Count("GET /2/res.rpk bytes=16384-"), 0);
}

// A failed resource-address request ends in its retry dialog and sends the analytics event
// with the front end's fixed arguments.
TEST(UpdateMachine, AFailedAddressRequestSendsTheJoinSystemEvent) {
    UpdateRig rig;
    rig.Package(kV1);
    rig.Publish(2, V2());
    rig.Begin();
    std::vector<std::string> sent;
    rig.handler->links.requestResServerInfo = [](std::function<void(bool, const std::string&)> done) {
        done(false, "");
    };
    rig.handler->links.gtJoinSystem = [&sent](int id, const std::string& name, int accessory,
                                              const std::string& accessoryName, const std::string& r1,
                                              const std::string& r2, const std::string& r3, int scene) {
        sent.push_back(engine::Format("{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}", id, name, accessory, accessoryName, r1, r2, r3,
                                      scene));
    };
    ASSERT_FALSE(rig.Run());
    EXPECT_EQ(rig.dialogs.back().content, "请求资源服地址失败!");
    EXPECT_EQ(sent, std::vector<std::string>{"9999|弹窗|1|资源服失败弹窗|“请求资源服地址失败！”弹窗次数|||40"});
}

// One unpacking job of the first-run state, from an archive file or its bytes.
TEST(UpdateMachine, AnUnpackingJobTakesAPathOrBytesAndKeepsItsError) {
    TempFolder tmp;
    const fs::path zip = tmp.path() / "Data.zip";
    engine::ZipWriter writer(zip);
    writer.Add("t/a.txt", engine::ToBytes("from the archive"));
    std::string error;
    ASSERT_TRUE(writer.Commit(&error)) << error;

    KUUnOneZip byPath(zip.string(), (tmp.path() / "byPath").string(), 0);
    EXPECT_EQ(byPath.GetFileName(), "Data.zip");
    int finished = 0;
    byPath.BeginUnOneZip([&finished](KUUnOneZip&) { ++finished; });
    EXPECT_EQ(byPath.state, KUUnOneZip::State::Success);
    EXPECT_EQ(ReadText(tmp.path() / "byPath/t/a.txt"), "from the archive");

    KUUnOneZip byBytes(*engine::ReadFileBytes(zip), (tmp.path() / "byBytes").string());
    byBytes.BeginUnOneZipByBytes([&finished](KUUnOneZip&) { ++finished; });
    EXPECT_EQ(byBytes.state, KUUnOneZip::State::Success);
    EXPECT_EQ(ReadText(tmp.path() / "byBytes/t/a.txt"), "from the archive");

    KUUnOneZip empty(engine::Bytes{}, (tmp.path() / "empty").string());
    empty.BeginUnOneZipByBytes(nullptr);
    EXPECT_EQ(empty.state, KUUnOneZip::State::Error);
    EXPECT_EQ(empty.GetError(), "bytes为空");
    KUUnOneZip missing((tmp.path() / "none.zip").string(), (tmp.path() / "m").string(), 0);
    missing.BeginUnOneZip([&finished](KUUnOneZip&) { ++finished; });
    EXPECT_EQ(missing.state, KUUnOneZip::State::Error);
    EXPECT_EQ(missing.GetError(), "(Not find the file:" + (tmp.path() / "none.zip").string() + ")");
    EXPECT_EQ(finished, 3);
}

namespace {

// The archive tools: one entry in memory and back, a folder by the packer's selection
// rules, the stream reader, and the folder beside the archive when none is named.
TEST(UpdateMachine, ZipToolsWriteWhatTheReaderUnpacks) {
    TempFolder tmp;
    const engine::Bytes one = ZipUtil::Zip(engine::ToBytes("single entry"), "名字.txt");
    auto archive = engine::ZipArchive::OpenBytes(one);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->EntryNames(), std::vector<std::string>{"名字.txt"});
    EXPECT_EQ(engine::ToString(ZipUtil::UnZip(one)), "single entry");
    EXPECT_TRUE(ZipUtil::UnZip(engine::ToBytes("not an archive")).empty());

    const fs::path src = tmp.path() / "Res";
    for (const char* f : {"a.txt", "a.txt.meta", ".DS_Store", "sub/b.lua", "sub/skip/c.lua", "sub/skip/d.txt",
                          "x.svn/e.txt", "sub/keep.lua.txt"})
        WriteText(src / f, f);
    struct Case {
        bool containRoot, rootLower;
        std::vector<std::string> exclude;
        std::vector<std::string> names;
    } cases[] = {
        {false, false, {}, {"a.txt", "sub/b.lua", "sub/keep.lua.txt", "sub/skip/c.lua", "sub/skip/d.txt"}},
        // The last element filters by extension; the others are path parts such a file must not hold.
        {false, false, {"skip", ".lua"}, {"a.txt", "sub/b.lua", "sub/keep.lua.txt", "sub/skip/d.txt"}},
        {true, false, {}, {"Res/a.txt", "Res/sub/b.lua", "Res/sub/keep.lua.txt", "Res/sub/skip/c.lua",
                           "Res/sub/skip/d.txt"}},
        {true, true, {}, {"res/a.txt", "res/sub/b.lua", "res/sub/keep.lua.txt", "res/sub/skip/c.lua",
                          "res/sub/skip/d.txt"}},
    };
    for (const Case& c : cases) {
        const fs::path out = tmp.path() / "out.zip";
        ASSERT_TRUE(ZipUtil::ZipDir(src.string(), out.string(), c.containRoot, false, c.rootLower, c.exclude));
        auto written = engine::ZipArchive::Open(out);
        ASSERT_TRUE(written);
        auto names = written->EntryNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.containRoot << c.rootLower << c.exclude.size();
    }
    // A source path ending in a separator writes nothing.
    EXPECT_FALSE(ZipUtil::ZipDir(src.string() + "/", (tmp.path() / "none.zip").string(), false, false, false, {}));
    EXPECT_FALSE(fs::exists(tmp.path() / "none.zip"));

    // The stream reader unpacks what the tools wrote; an empty folder name means beside the archive.
    std::ifstream stream(tmp.path() / "out.zip", std::ios::binary);
    EXPECT_FALSE(ZipUtil::UnZipFile(stream, (tmp.path() / "fromStream").string(), true));
    EXPECT_EQ(ReadText(tmp.path() / "fromStream/res/sub/b.lua"), "sub/b.lua");
    EXPECT_FALSE(ZipUtil::UnZipFile((tmp.path() / "out.zip").string(), ""));
    EXPECT_EQ(ReadText(tmp.path() / "out/res/a.txt"), "a.txt");
    EXPECT_EQ(ZipUtil::allSize.load(), 0);
    EXPECT_EQ(ZipUtil::curSize.load(), 0);
}

}  // namespace

namespace {

TEST(UpdateMachine, APausedDownloadWaitsUntilItIsResumed) {
    UpdateRig rig;
    rig.Package(kV1);
    rig.Publish(2, V2());
    rig.Begin();
    KUResUpdateState* res = nullptr;
    ASSERT_TRUE(rig.RunUntil([&] {
        res = dynamic_cast<KUResUpdateState*>(KUManager::Instance().CurrentState());
        return res && res->downloader();
    }));
    res->DownloadPause();
    EXPECT_EQ(res->step(), KUResUpdateState::State::None);
    EXPECT_EQ(res->downloader()->state, BlockRangeListDownloader::State::Pause);
    for (int i = 0; i < 30; ++i) {
        engine::Application::RunFrames(1);
        ASSERT_FALSE(KUManager::Instance().UpdateStateMachine());
    }
    EXPECT_EQ(res->downloader()->state, BlockRangeListDownloader::State::Pause);
    res->DownloadResume();
    EXPECT_EQ(res->step(), KUResUpdateState::State::DownContinue);
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "new b");
    EXPECT_EQ(ReadText(rig.installed / "new/d.txt"), V2().at("new/d.txt"));
}

}  // namespace

namespace {

// A new client, forced or offered, an early forced update from the address reply, and a
// resource list that cannot be read: each ends in its own dialog.
TEST(UpdateMachine, NewClientsAndAnUnreadableListEndInTheirDialogs) {
    const char* kNewClient = "发现新版本，请前往下载更新客户端。";
    struct Case {
        const char* what;
        std::function<void(UpdateRig&)> setUp;
        const char* content;
        const char* left;
        const char* right;
        bool listRequested;
    } cases[] = {
        {"forced", [](UpdateRig& r) { r.editResList = [](HttpReply& l) { Replace(l, "\"updateType\":0", "\"updateType\":1"); }; },
         kNewClient, "下载", "退出游戏", true},
        {"offered", [](UpdateRig& r) { r.editResList = [](HttpReply& l) { Replace(l, "\"updateType\":0", "\"updateType\":2"); }; },
         kNewClient, "下载", "暂不更新", true},
        {"early forced", [](UpdateRig& r) {
             AppManager::clientVersion = 1;
             r.editReply = [](engine::OrderedJson& vo) {
                 vo["forceUpdateVersions"] = 5;
                 vo["channelUpdateUrl"] = "https://store.example/pairtable";
             };
         }, kNewClient, "下载", "退出游戏", false},
        {"unreadable list", [](UpdateRig& r) { r.editResList = [](HttpReply& l) { l.body = "<html>busy</html>"; }; },
         "资源服返回失败!", kRetry, "退出游戏", true},
    };
    for (const Case& c : cases) {
        UpdateRig rig;
        rig.Package(kV1);
        rig.Publish(2, V2());
        c.setUp(rig);
        rig.Begin();
        ASSERT_FALSE(rig.Run()) << c.what;
        ASSERT_EQ(rig.dialogs.size(), 1u) << c.what;
        EXPECT_EQ(rig.dialogs[0].content, c.content) << c.what;
        EXPECT_EQ(rig.dialogs[0].leftText, c.left) << c.what;
        EXPECT_EQ(rig.dialogs[0].rightText, c.right) << c.what;
        EXPECT_EQ(rig.res.Count("GET /resList.do") > 0, c.listRequested) << c.what;
        // Nothing is installed while the dialog waits.
        for (int i = 0; i < 20; ++i) {
            engine::Application::RunFrames(1);
            ASSERT_FALSE(KUManager::Instance().UpdateStateMachine()) << c.what;
        }
        EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "old b") << c.what;
        if (std::string(c.right) == "暂不更新") {
            // Going on without the new client updates the resources.
            rig.dialogs[0].right();
            ASSERT_TRUE(rig.Run()) << c.what;
            EXPECT_EQ(ReadText(rig.installed / "dir/b.txt"), "new b");
        }
        AppManager::clientVersion = 0;
    }
}

}  // namespace
