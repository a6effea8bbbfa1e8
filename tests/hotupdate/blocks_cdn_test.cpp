// Block planning, resumed block requests, and the CDN switcher on a scripted ping.
#include <gtest/gtest.h>

#include <optional>
#include <unordered_set>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/AssetCollector.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/CDNSwitcher.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/KUUI.h"
#include "platform/Network.h"
#include "tests/hotupdate/HotUpdateTest.h"
#include "tests/hotupdate/LoopbackServer.h"

using namespace KStore::HotUpdate;
using namespace KStore::RPK;
using namespace hotupdate_test;

namespace {

// Builds an entry by hand. Both offsets are inclusive and count from the end of the pack's header,
// so 0 to 9 is ten bytes, and GetBlockRanges adds the header's length later.
RPKFileInfo Entry(const std::string& path, std::int64_t start, std::int64_t end) {
    RPKFileInfo f(HashMethod::MD5);
    f.file = path;
    f.start = start;
    f.end = end;
    return f;
}

// Resets the runtime before and after each test, because the tests replace process-wide hooks such
// as the clock and the scripted ping. A test on this fixture should not count on anything an
// earlier one set up.
class Fresh : public ::testing::Test {
protected:
    void SetUp() override { engine::Runtime::Reset(); }
    void TearDown() override { engine::Runtime::Reset(); }
};

// Packs `src` into `pack` and cuts the pack's entries into download blocks; none when the
// pack cannot be made or read.
std::vector<BlockRange> PackIntoBlocks(const fs::path& src, const fs::path& pack, HashMethod method) {
    if (!ResourcesPacker::Default().Pack(src, pack, true, method, nullptr, nullptr)) {
        ADD_FAILURE() << "cannot pack " << src;
        return {};
    }
    auto header = RPKHeader::ReadFile(pack);
    if (!header) {
        ADD_FAILURE() << "cannot read the header of " << pack;
        return {};
    }
    std::vector<RPKFileInfo> all;
    RPKDict dict(*header);
    // The dictionary's order does not matter here, since GetBlockRanges puts the entries in order
    // of their start itself.
    for (const auto& [path, info] : dict.Dict()) all.push_back(info);
    // Passing the header's length turns the entries' offsets into positions in the whole pack.
    // That is why the tests can cut a block's bytes straight out of the pack file with its start
    // and length.
    return BlockRangeListDownloader::GetBlockRanges(all, header->headerLength);
}

}  // namespace

TEST(Blocks, JoinSplitAtGapsAndAtTheSizeLimit) {
    // Given out of order on purpose. Sorted, a ends at 9 and b starts at 10, so they touch and
    // share a block, while the unused bytes 20 to 29 put c in a block of its own. With a header of
    // 100 bytes the ranges become 100-119 and 130-139.
    std::vector<RPKFileInfo> infos = {Entry("c", 30, 39), Entry("a", 0, 9), Entry("b", 10, 19)};
    auto blocks = BlockRangeListDownloader::GetBlockRanges(infos, 100);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].ToString(), "bytes=100-119");
    EXPECT_EQ(blocks[1].ToString(), "bytes=130-139");
    ASSERT_EQ(blocks[0].files.size(), 2u);
    EXPECT_EQ(blocks[0].files[1].file, "b");
    // Inside a block the offsets count from the block's first byte: b lies at 110 in the pack and
    // the block starts at 100, which gives 10. For the same reason c moves from 30 to 0 in the
    // second block.
    EXPECT_EQ(blocks[0].files[1].start, 10);
    EXPECT_EQ(blocks[0].files[1].end, 19);
    EXPECT_EQ(blocks[1].files[0].start, 0);
    EXPECT_EQ(blocks[1].files[0].end, 9);

    // Two entries of 1.5 MiB touch, yet they would make 3 MiB together, so the size limit keeps
    // them apart.
    const std::int64_t half = 1536 * 1024;
    std::vector<RPKFileInfo> two = {Entry("x", 0, half - 1), Entry("y", half, 2 * half - 1)};
    EXPECT_EQ(BlockRangeListDownloader::GetBlockRanges(two, 0).size(), 2u);
    // The limit stops entries from being joined but does not cut one: a single entry of 3 MiB
    // stays whole in one block.
    std::vector<RPKFileInfo> big = {Entry("z", 0, 3 * 1048576 - 1)};
    auto one = BlockRangeListDownloader::GetBlockRanges(big, 17);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Length(), 3 * 1048576);
}

TEST_F(Fresh, APartialCacheFileResumesWithTheRightRangeAndAFullOneIsFetchedAgain) {
    TempFolder tmp;
    // Both ends are inclusive, so this block is 5095 - 4096 + 1 = 1000 bytes long. The cases below
    // put a cache file shorter than, equal to and longer than that in place.
    BlockRange block{4096, 5095, {}};
    struct Case {
        std::size_t have;
        const char* range;
        // The number of bytes kept from the cache file. With 500 present the request starts at
        // 4096 + 500 = 4596; a file of 1000 bytes or more leaves nothing to ask for, so it is
        // dropped and the whole block is requested.
        std::int64_t resumed;
    } cases[] = {{500, "bytes=4596-5095", 500}, {1000, "bytes=4096-5095", 0}, {1200, "bytes=4096-5095", 0}};
    for (const auto& c : cases) {
        BlockRangeRequest r(block, tmp.path() / "out", tmp.path() / "cache");
        WriteText(r.filePath(), std::string(c.have, 'k'));
        // This request is not sent. It only gives CreateDownloadHandler something to set up, so
        // that its return value and its effect on the cache file can be checked.
        r.request = engine::WebRequest::Get("http://127.0.0.1:1/x");
        EXPECT_EQ(r.CreateDownloadHandler(true), c.resumed) << c.have;
        // A cache file that cannot be resumed must be gone before the download, or the new bytes
        // would be appended to the old ones.
        EXPECT_EQ(fs::exists(r.filePath()), c.resumed > 0) << c.have;
        // The request's Range travels as its header; read it back from a loopback echo.
        LoopbackServer echo;
        std::string seen;
        ASSERT_TRUE(echo.Start([&](const HttpRequest& q) {
            seen = q.headers.count("range") ? q.headers.at("range") : "";
            return HttpReply{416, {}, ""};
        }));
        auto req = engine::WebRequest::Get(echo.Base() + "/x");
        r.request = req;
        // Set up again on the request that is really sent. In the 500 case the partial file is
        // still there and gives the same range; in the other two the first call removed it, so
        // this one starts from no file.
        r.CreateDownloadHandler(true);
        req->SendAndWait();
        EXPECT_EQ(seen, c.range) << c.have;
        // The handler writes to `seen`, which is destroyed before `echo`, so the server is stopped
        // while the string still exists.
        echo.Stop();
        fs::remove(r.filePath());
    }
}

TEST_F(Fresh, ARangedRequestTakesOnlyAMatching206) {
    TempFolder tmp;
    WriteText(tmp.path() / "pack", std::string(2000, 'p'));
    LoopbackServer cdn;
    bool full = false;
    // `full` is captured by reference, so the loop can switch the server between honouring the
    // Range and sending the whole file without starting it again.
    ASSERT_TRUE(cdn.Start([&](const HttpRequest& q) { return LoopbackServer::ServeFile(tmp.path() / "pack", q, full); }));
    for (bool ignore : {false, true}) {
        full = ignore;
        fs::path out = tmp.path() / ("part" + std::to_string(ignore));
        // Ten bytes are already in place, which is why the range starts at 10. Bytes 10 to 99 add
        // 90 more, and the file must end at 100.
        WriteText(out, "0123456789");
        auto req = engine::WebRequest::Get(cdn.Base() + "/pack");
        req->SetRequestHeader("Range", "bytes=10-99");
        // The header only asks for a range, and a server may answer with the whole file instead.
        // RequireRange makes the request refuse such an answer; without it the full body would be
        // appended after the ten bytes.
        req->RequireRange(10, 99);
        req->DownloadAppendToFile(out);
        req->SendAndWait();
        if (ignore) {
            EXPECT_EQ(req->result(), engine::WebRequest::Result::DataProcessingError);
            EXPECT_EQ(ReadText(out), "0123456789");  // nothing of the 200's body was written
        } else {
            EXPECT_EQ(req->result(), engine::WebRequest::Result::Success) << req->error();
            EXPECT_EQ(ReadText(out).size(), 100u);
        }
    }
    // A start past the file is an HTTP error (416), and its body never reaches the file.
    full = false;
    fs::path out = tmp.path() / "past";
    WriteText(out, "kept");
    auto req = engine::WebRequest::Get(cdn.Base() + "/pack");
    // The pack has 2000 bytes, so its last position is 1999 and nothing of this range exists.
    req->SetRequestHeader("Range", "bytes=5000-5100");
    req->RequireRange(5000, 5100);
    req->DownloadAppendToFile(out);
    req->SendAndWait();
    EXPECT_TRUE(req->isHttpError());
    EXPECT_EQ(req->responseCode(), 416);
    EXPECT_EQ(ReadText(out), "kept");
    cdn.Stop();
}

// A block is unpacked from memory, or from its cache file when it is too long to hold (one
// file of 9 MiB); every hash method checks what was written, and a cache file cut short or
// with a changed byte fails the block and leaves no file of it behind.
TEST_F(Fresh, ABlockUnpacksFromMemoryOrItsFileAndADamagedOneInstallsNothing) {
    TempFolder tmp;
    // Noise hardly compresses, so the large entry stays too long in the pack to be held in memory,
    // where a run of one letter would shrink to almost nothing.
    std::string noise(9 << 20, '\0');
    std::uint32_t x = 3;
    // The start value is fixed, so each run packs the same bytes. Unsigned arithmetic wraps by
    // definition, and the shift keeps the top byte of each step.
    for (char& c : noise) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    WriteText(tmp.path() / "src/ui/a.txt", std::string(5000, 'a') + "end");
    WriteText(tmp.path() / "src/ui/b.zip", noise.substr(0, 3000));
    // An empty file is an entry without content, and it must still be created on unpacking.
    WriteText(tmp.path() / "src/c.txt", "");
    WriteText(tmp.path() / "src/z/big.zip", noise);
    struct Case {
        HashMethod method;
        const char* damage;  // "", "cut" or "flip"
    } cases[] = {{HashMethod::MD5, ""},     {HashMethod::SHA1, ""},      {HashMethod::GitHash, ""},
                 {HashMethod::MD5, "cut"},  {HashMethod::MD5, "flip"},   {HashMethod::GitHash, "flip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.damage) + " method " + std::to_string(static_cast<int>(c.method)));
        const fs::path pack = tmp.path() / "res.rpk", out = tmp.path() / "out", cache = tmp.path() / "cache";
        // Files left by the case before would otherwise satisfy the checks for existing files, or
        // break those for missing ones.
        fs::remove_all(out);
        const auto blocks = PackIntoBlocks(tmp.path() / "src", pack, c.method);
        ASSERT_EQ(blocks.size(), 2u);  // the small files, and the large one alone
        const std::string bytes = ReadText(pack);
        for (const auto& b : blocks) {
            BlockRangeRequest r(b, out, cache);
            std::string body = bytes.substr(static_cast<std::size_t>(b.start), static_cast<std::size_t>(b.Length()));
            // Both kinds of damage sit within the last 20 bytes of the block, so they hit its last
            // entry: a cut drops the final ten bytes, a flip inverts a single bit and leaves the
            // length as it was.
            if (std::string(c.damage) == "cut") body.resize(body.size() - 10);
            if (std::string(c.damage) == "flip") body[body.size() - 20] ^= 0x10;
            WriteText(r.filePath(), body);
            // Unzip does its work before it returns, so the state and the files can be checked
            // right after it, without running frames.
            r.Unzip(true);
            EXPECT_TRUE(r.IsDoneUnzip);
            // The cache file goes whether the block succeeded or not. A damaged one left behind
            // would be taken for a finished or partial download the next time.
            EXPECT_FALSE(fs::exists(r.filePath()));
            EXPECT_EQ(r.state == BlockRangeRequest::State::Success, !*c.damage) << b.ToString();
        }
        if (!*c.damage) {
            EXPECT_EQ(ReadText(out / "ui/a.txt"), std::string(5000, 'a') + "end");
            EXPECT_EQ(ReadText(out / "ui/b.zip"), noise.substr(0, 3000));
            EXPECT_TRUE(fs::exists(out / "c.txt"));
            EXPECT_EQ(ReadText(out / "z/big.zip"), noise);
        } else {
            // The last entry of each block is the damaged one.
            EXPECT_FALSE(fs::exists(out / "z/big.zip"));
            EXPECT_FALSE(fs::exists(out / "z/big.zip.tmp"));
        }
    }
}

// What a block's entries inflate to is counted against one budget as it is written, an entry
// held whole in one call or not: an entry past what is left uses it up as far as it got, so
// a smaller entry after it in the block fails as well.
TEST_F(Fresh, ABlocksEntriesInflateAgainstOneBudget) {
    TempFolder tmp;
    WriteText(tmp.path() / "src/a/big.txt", std::string(150000, 'b'));
    WriteText(tmp.path() / "src/b/small.txt", std::string(40000, 's'));
    const fs::path pack = tmp.path() / "res.rpk";
    const auto blocks = PackIntoBlocks(tmp.path() / "src", pack, HashMethod::MD5);
    // Both files have to land in one block, as the budget is shared by the entries of a block.
    ASSERT_EQ(blocks.size(), 1u);
    const std::string body = ReadText(pack).substr(static_cast<std::size_t>(blocks[0].start),
                                                    static_cast<std::size_t>(blocks[0].Length()));
    const struct {
        std::int64_t budget;
        bool big, small;
    } cases[] = {{1 << 20, true, true}, {170000, true, false}, {100000, false, false}};
    // The limit is a static shared by all blocks, so it is lowered just around the Unzip call and
    // put back before the checks.
    const std::int64_t cap = BlockRangeListDownloader::MaxUnpackedBlockBytes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        const fs::path out = tmp.path() / ("out" + std::to_string(c.budget)), cache = tmp.path() / "cache";
        BlockRangeRequest r(blocks[0], out, cache);
        WriteText(r.filePath(), body);
        BlockRangeListDownloader::MaxUnpackedBlockBytes = c.budget;
        r.Unzip(true);
        BlockRangeListDownloader::MaxUnpackedBlockBytes = cap;
        EXPECT_EQ(r.state == BlockRangeRequest::State::Success, c.big && c.small);
        EXPECT_EQ(fs::exists(out / "a/big.txt"), c.big);
        EXPECT_EQ(fs::exists(out / "b/small.txt"), c.small);
        // An entry is written under a temporary name first, and a failed one must not leave that
        // file either.
        EXPECT_FALSE(fs::exists(out / "a/big.txt.tmp"));
        EXPECT_FALSE(fs::exists(out / "b/small.txt.tmp"));
    }
}

TEST_F(Fresh, AJobWithoutBlocksSucceedsAtOnce) {
    auto d = std::make_shared<BlockRangeListDownloader>(std::vector<BlockRange>{}, "", "", "");
    int completed = 0;
    // The handler is added before Start, because an empty job raises Completed inside that call.
    // Added afterwards, it would miss the event.
    d->Completed.Add([&] { ++completed; });
    d->Start();
    EXPECT_EQ(d->state, BlockRangeListDownloader::State::Success);
    EXPECT_EQ(completed, 1);
}

TEST_F(Fresh, PingPicksTheFastestAndUnreachableOnesRankLast) {
    // Ping times by address. Both an answer of -1 and no answer at all count as unreachable; taken
    // as a plain number, -1 would beat 20 and win.
    platform::Network().pingTime = [](const std::string& host) -> std::optional<int> {
        if (host == "10.0.0.1") return 80;
        if (host == "10.0.0.2") return 20;
        if (host == "10.0.0.3") return -1;  // never answers
        return std::nullopt;
    };
    // Only one name resolves, and it leads to the 20 ms address. The other host name has no
    // address to ping.
    platform::Network().resolve = [](const std::string& host) -> std::optional<std::string> {
        if (host == "cdn.example") return "10.0.0.2";
        return std::nullopt;
    };
    CDNSwitcher s;
    s.SetupUrls({"http://10.0.0.3:80/", "", "http://nowhere.invalid/x", "http://10.0.0.1/", "https://cdn.example/"});
    // Before the ping the list keeps the order it was given, and the slash at the end of a URL is
    // dropped.
    EXPECT_EQ(s.List()->at(3)->url, "http://10.0.0.1");
    std::vector<std::string> changes;
    s.onChanged.Add([&](std::string url) { changes.push_back(url); });
    s.StartPing();
    // The result arrives while frames run. The loop stops at the first change and gives up after
    // 200 frames, so a ping that never finishes fails the test instead of hanging it.
    for (int i = 0; i < 200 && changes.empty(); ++i) engine::Application::RunFrames(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "https://cdn.example");
    // The list is now sorted by time: 20 ms first, 80 ms second, and the unreachable ones behind
    // them with INT_MAX.
    EXPECT_EQ(s.List()->at(1)->url, "http://10.0.0.1");
    for (std::size_t i = 2; i < s.List()->size(); ++i) EXPECT_EQ(s.List()->at(i)->pingTime, INT_MAX);
}

TEST_F(Fresh, SlowSamplesSwitchOnTheSixthAndForcedSwitchesWrap) {
    CDNSwitcher s;
    s.SetupUrls({"http://a", "http://b", "http://c"});
    while (s.CurIndex() != 1) s.SetupUrls({"http://a", "http://b", "http://c"});
    std::vector<std::string> changes;
    s.onChanged.Add([&](std::string url) { changes.push_back(url); });
    // Five slow samples are tolerated, and the sixth moves on from index 1 to index 2.
    for (int i = 0; i < 5; ++i) s.CheckDownloadSpeed(1000000);
    EXPECT_TRUE(changes.empty());
    s.CheckDownloadSpeed(1000000);
    ASSERT_EQ(changes, std::vector<std::string>{"http://c"});
    // The URL just switched to has no measurement yet, while the one left behind keeps its
    // measured speed.
    EXPECT_EQ(s.List()->at(2)->speed, 0);
    EXPECT_GT(s.List()->at(1)->speed, 0);
    // Index 2 is the last of three, so the next switch wraps round to index 0.
    s.ForceSwitch();
    EXPECT_EQ(changes.back(), "http://a");

    CDNSwitcher fast;
    fast.SetupUrls({"http://a", "http://b"});
    int fastChanges = 0;
    fast.onChanged.Add([&](std::string) { ++fastChanges; });
    // Samples at this speed do not count as slow, so even 20 of them cause no switch.
    for (int i = 0; i < 20; ++i) fast.CheckDownloadSpeed(4000000);
    EXPECT_EQ(fastChanges, 0);

    // With a single URL there is nowhere to go: neither slow samples nor a forced switch may
    // report a change.
    CDNSwitcher single;
    single.SetupUrls({"http://only/"});
    int singleChanges = 0;
    single.onChanged.Add([&](std::string) { ++singleChanges; });
    for (int i = 0; i < 20; ++i) single.CheckDownloadSpeed(0);
    single.ForceSwitch();
    EXPECT_EQ(singleChanges, 0);
}

TEST_F(Fresh, AssetCollectorKeepsFirstReportsAndUploadsItsList) {
    auto& c = KStore::HotUpdate::AssetCollector::Instance();
    using T = KStore::HotUpdate::SubPackageFileInfo::FileType;
    // A bank's name loses its folder and gains its extension, so this and the next line are one
    // file, and the first report stays. The same name as a bundle is a second file, and the two
    // spellings of main.abk are the third.
    c.AddAsset(T::bank, "Sound/Ui/click");
    c.AddAsset(T::bank, "click.bnk");
    c.AddAsset(T::bundle, "click.bnk");
    c.NextStage();
    c.AddAsset(T::bundle, "ui/main.abk");
    c.AddAsset(T::bundle, "main.abk");
    ASSERT_EQ(c.List().size(), 3u);
    EXPECT_EQ(c.List()[0].fileName, "click.bnk");
    EXPECT_EQ(c.List()[0].FilePath(), "/click.bnk");
    EXPECT_EQ(c.List()[2].stage, 1);
    EXPECT_EQ(c.List()[2].FilePath(), "AssetBundles/main.abk");

    TempFolder tmp;
    LoopbackServer upload;
    std::string body, type;
    ASSERT_TRUE(upload.Start([&](const HttpRequest& q) {
        body = q.body;
        type = q.headers.count("content-type") ? q.headers.at("content-type") : "";
        return HttpReply{};
    }));
    int done = 0;
    c.SaveAndExport(tmp.path().string(), upload.Base() + "/collect", [&](const engine::WebRequest& r) {
        EXPECT_EQ(r.result(), engine::WebRequest::Result::Success);
        ++done;
    });
    // Started before any frame has run, so two exports of the same list are under way together.
    // Both must call back, and they share one file name.
    c.SaveAndExport(tmp.path().string(), upload.Base() + "/collect", [&](const engine::WebRequest&) { ++done; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done < 2 && std::chrono::steady_clock::now() < until) engine::Application::RunFrames(1);
    ASSERT_EQ(done, 2);
    int files = 0;
    // rfind with position 0 only matches at the start of the name, which makes it a prefix test;
    // its result adds 0 or 1 to the count.
    for (auto& e : fs::directory_iterator(tmp.path())) files += e.path().filename().string().rfind("AssetCollect_", 0) == 0;
    EXPECT_EQ(files, 1);  // the same list, the same name
    EXPECT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_NE(body.find("name=\"file\"; filename=\"AssetCollect_"), std::string::npos);
    EXPECT_NE(body.find("\"FilePath\": \"AssetBundles/main.abk\""), std::string::npos);
    upload.Stop();
    // A refused address still ends the upload for the caller, as a failure.
    std::optional<engine::WebRequest::Result> refused;
    c.SaveAndExport(tmp.path().string(), "file:///etc/passwd", [&](const engine::WebRequest& r) { refused = r.result(); });
    // No frame runs between the call and this check, so the callback has to come before
    // SaveAndExport returns. A caller waiting for it is not left hanging.
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(*refused, engine::WebRequest::Result::Success);
}

TEST(SubPackageFileInfoTest, OneFileIsItsNameAndType) {
    using Info = KStore::HotUpdate::SubPackageFileInfo;
    const Info a{"main.abk", 0, Info::FileType::bundle};
    // The stage records when a file was first reported and is no part of its identity.
    const Info laterStage{"main.abk", 3, Info::FileType::bundle};
    const Info otherType{"main.abk", 0, Info::FileType::video};
    const Info otherName{"menu.abk", 0, Info::FileType::bundle};
    EXPECT_EQ(a, laterStage);
    // Equal values must have equal hashes, or an unordered_set could keep both of them.
    EXPECT_EQ(std::hash<Info>{}(a), std::hash<Info>{}(laterStage));
    EXPECT_FALSE(a == otherType);
    EXPECT_FALSE(a == otherName);
    const std::unordered_set<Info> files{a, laterStage, otherType, otherName};
    // Four values go in, but the one with the later stage equals the first, which leaves three.
    EXPECT_EQ(files.size(), 3u);
}

TEST_F(Fresh, SampleScreenShowsProgressAndEachNoticeRunsOnlyItsOwnAction) {
    using KStore::HotUpdate::KUUI;
    engine::SceneObject* go = engine::SceneObject::Create("KUUI");
    engine::SceneObject* tipPanel = engine::SceneObject::Create("tip");
    KUUI* ui = go->AddComponent<KUUI>();
    ui->ProgressText = engine::Ref<engine::Text>(go->AddComponent<engine::Text>());
    ui->slider = engine::Ref<engine::Slider>(go->AddComponent<engine::Slider>());
    ui->tipButton = engine::Ref<engine::Button>(tipPanel->AddComponent<engine::Button>());
    ui->tip = engine::Ref<engine::SceneObject>(tipPanel);
    // The percentage is cut off, not rounded: 99.9 shows as 99%, so 100% appears only when the
    // work is complete.
    ui->SetProgress(0.999f);
    EXPECT_EQ(ui->ProgressText->text(), "99%");
    ui->SetProgress(1);
    EXPECT_EQ(ui->ProgressText->text(), "100%");
    int first = 0, second = 0;
    // Both notices use the same button. Showing the second must replace the first one's action, or
    // a single click would run both.
    ui->Tip([&] { ++first; }, "one", "重试", true);
    ui->Tip([&] { ++second; }, "two", "重试", true);
    ui->tipButton->onClick.Invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(tipPanel->activeSelf());
    // The states report to the sample once it is set up.
    EXPECT_TRUE(KStore::HotUpdate::KUResUpdateState::outState);
}

// The sample scene binds every widget of the sample screen, and its host runs the update of
// the package as it is (hot update off) to its end on the screen.
TEST(SampleScene, BindsTheSampleScreenAndItsHostRunsTheUpdate) {
    using KStore::HotUpdate::KUUI;
    // This test does not use the fixture, so it resets the runtime itself at both ends.
    engine::Runtime::Reset();
    TempFolder tmp;
    // The folders are set before the scene loads, because its host starts the update from them.
    // The persistent one is temporary, so the run writes no files into real user data.
    engine::Paths::SetPackageDir(PAIRTABLE_PACKAGE_DIR);
    engine::Paths::SetPersistentDataDir(tmp.path());
    auto load = engine::SceneManager::LoadScene("KUSample");
    ASSERT_FALSE(load->failed());
    engine::Application::RunFrames(1);
    engine::SceneObject* root = engine::SceneObject::Find("KUSample");
    ASSERT_TRUE(root);
    KUUI* ui = root->GetComponent<KUUI>();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(ui->slider && ui->ProgressText && ui->state && ui->stateInfo && ui->ask && ui->ok && ui->cancle &&
                ui->OkText && ui->CancleText && ui->AskText && ui->tip && ui->tipButton && ui->TipText && ui->TipButtonText);
    // The update's state machine goes away when the update ends. The limit of 100 frames turns one
    // that gets stuck into a failure at the check below.
    for (int i = 0; i < 100 && KStore::HotUpdate::KUManager::Instance().m_curStatusMechine; ++i)
        engine::Application::RunFrames(1);
    EXPECT_FALSE(KStore::HotUpdate::KUManager::Instance().m_curStatusMechine) << "the update did not end";
    EXPECT_TRUE(fs::exists(tmp.path() / "record.txt"));
    EXPECT_EQ(ui->ProgressText->text(), "100%");
    EXPECT_FALSE(ui->tip->activeSelf());
    engine::Runtime::Reset();
    engine::Paths::ResetOverrides();
}

namespace {

// The synchronous mode's time-out bounds the whole job: a request that fails after the
// job ran past it is not tried again, and the job ends interrupted at once.
TEST_F(Fresh, ASynchronousJobPastItsTimeOutIsInterruptedAtOnce) {
    TempFolder tmp;
    double now = 0;
    KStore::HotUpdate::Stopwatch::clock = [&now] { return now; };  // cleared by the runtime reset
    LoopbackServer slow;
    int seen = 0;
    ASSERT_TRUE(slow.Start([&](const HttpRequest&) {
        ++seen;
        // Time passes only here: the clock goes from 0 to 10 during the first answer, beyond the
        // time-out of 3, and the test itself does not have to wait.
        now += 10;  // the answer took ten seconds of the job's time
        return HttpReply{500, {}, "busy"};
    }));
    auto d = std::make_shared<BlockRangeListDownloader>(std::vector<BlockRange>{BlockRange{0, 99, {}}},
                                                        slow.Base() + "/pack.rpk", tmp.path() / "out",
                                                        tmp.path() / "cache");
    // In this mode Start returns only when the job has ended, so the results are checked without
    // running frames.
    d->SyncWait = true;
    d->SetTimeout(3);
    int completed = 0;
    d->Completed.Add([&] { ++completed; });
    engine::LogCapture log;
    d->Start();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(d->state, BlockRangeListDownloader::State::Interrupted);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.Has("超时中断:Elapsed=10,Timeout=3"));
    slow.Stop();
}

}  // namespace

namespace {

// With `overrideFile` false a file already in place stays and raises no per-file event;
// with it (the default) the block's copy replaces it.
TEST_F(Fresh, AnExistingFileIsKeptOnlyWhenFilesAreNotOverridden) {
    TempFolder tmp;
    WriteText(tmp.path() / "src/a.txt", "from the pack");
    WriteText(tmp.path() / "src/b.txt", "also new");
    const fs::path pack = tmp.path() / "res.rpk", out = tmp.path() / "out", cache = tmp.path() / "cache";
    const auto blocks = PackIntoBlocks(tmp.path() / "src", pack, HashMethod::MD5);
    ASSERT_EQ(blocks.size(), 1u);
    const std::string bytes = ReadText(pack);
    for (bool overrideFile : {false, true}) {
        fs::remove_all(out);
        // Only a.txt exists beforehand. b.txt is new in both rounds, which shows that keeping one
        // file does not stop the rest of the block.
        WriteText(out / "a.txt", "already here");
        BlockRangeRequest r(blocks[0], out, cache);
        WriteText(r.filePath(), bytes.substr(static_cast<std::size_t>(blocks[0].start),
                                             static_cast<std::size_t>(blocks[0].Length())));
        std::vector<std::string> events;
        r.CompletedUnzipFile = [&](const RPKFileInfo& f) { events.push_back(f.file); };
        r.Unzip(overrideFile);
        // The events are looked at only after DispatchEvents, the step that hands them to the
        // callback.
        r.DispatchEvents();
        // A file that was kept counts as done, so the block succeeds either way.
        EXPECT_EQ(r.state, BlockRangeRequest::State::Success);
        EXPECT_EQ(ReadText(out / "a.txt"), overrideFile ? "from the pack" : "already here");
        EXPECT_EQ(ReadText(out / "b.txt"), "also new");
        // The parentheses are needed: the macro would otherwise split its arguments at the comma
        // inside the braces.
        EXPECT_EQ(events, overrideFile ? (std::vector<std::string>{"a.txt", "b.txt"}) : std::vector<std::string>{"b.txt"});
    }
}

// Less free space than twice a block's whole MiB ends the job as an input/output failure
// before any request goes out.
TEST_F(Fresh, TooLittleFreeSpaceEndsTheJobBeforeARequest) {
    TempFolder tmp;
    // Three MiB is one short of the four this job needs. The block runs from 0 to 1048576
    // inclusive, which is 1048577 bytes, so it counts as two MiB and is doubled.
    platform::Network().freeSpaceMiB = [] { return std::int64_t{3}; };
    LoopbackServer cdn;
    int seen = 0;
    ASSERT_TRUE(cdn.Start([&](const HttpRequest&) {
        ++seen;
        return HttpReply{500, {}, ""};
    }));
    // Two whole MiB (rounded up from a little over one) need four free.
    auto d = std::make_shared<BlockRangeListDownloader>(std::vector<BlockRange>{BlockRange{0, 1048576, {}}},
                                                        cdn.Base() + "/pack.rpk", tmp.path() / "out",
                                                        tmp.path() / "cache");
    int completed = 0;
    d->Completed.Add([&] { ++completed; });
    d->Start();
    EXPECT_EQ(d->state, BlockRangeListDownloader::State::IOError);
    EXPECT_EQ(completed, 1);
    // The server counts the requests it gets, so zero shows that the space was checked before
    // anything was sent.
    EXPECT_EQ(seen, 0);
    cdn.Stop();
    // Clears the hook, so that later tests do not run with three MiB free.
    platform::Network().freeSpaceMiB = nullptr;
}

}  // namespace
