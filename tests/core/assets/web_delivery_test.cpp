// Web delivery over a loopback server: cache paths that stay inside the cache folder,
// versioned siblings, the download queue (limit, sharing, repeats, the failure dialog),
// bundles checked against the manifest, the frame-driven initialisation and HttpGet.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/AssetManager.h"
#include "core/AssetPathDefine.h"
#include "core/RoutineRunner.h"
#include "core/SafeWebRequest.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/codec/Digest.h"
#include "net/HttpService.h"
#include "tests/core/assets/AssetSystemFixture.h"
#include "tests/core/assets/FileServer.h"

using namespace KStore;
namespace fs = std::filesystem;

namespace {

// Runs downloads and web bundle loading against an HTTP server on this machine. The fixture serves
// a folder under the test root and points the CDN base at it; tests put files there, start
// requests and pump frames until callbacks have filled their local variables. The server answers
// on its own threads, so waits are bounded by the clock, and hit counts per path show what was
// really fetched. WebBundleTest adds bundles under a second folder and a gate that holds requests
// inside the server, which has to open before the server stops.
class WebDeliveryTest : public AssetSystemTest {
protected:
    void SetUp() override {
        AssetSystemTest::SetUp();
        web_ = root_ / "web";
        // The server must exist before the next line, which takes the base address from it.
        server_ = std::make_unique<FileServer>(web_);
        AssetPathDefine::SetDataCDNBase(server_->Url("/"));
    }
    // Undoes SetUp in reverse: the server stops before the base fixture takes down the root folder
    // it serves from.
    void TearDown() override {
        server_.reset();
        AssetSystemTest::TearDown();
    }
    std::string Cdn(const std::string& rel) { return AssetPathDefine::DataCDN() + "/" + rel; }
    // Files go below "Android" because the CDN address ends in that folder: "f0.txt" is requested
    // as "/Android/f0.txt", the path used for hit counts.
    void Serve(const std::string& rel, const std::string& text) { WriteText(web_ / "Android" / rel, text); }
    // Callbacks arrive while frames run, so waiting without Frames would not bring them. The
    // condition is evaluated many times and should have no side effects.
    bool Pump(const std::function<bool()>& done) {
        // Up to 15 s of real time: the machine may be busy.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Frames();
            // A short sleep leaves processor time to the server's threads.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a condition met by the very last frame still counts.
        return done();
    }
    // The marker keeps a missing file apart from an empty one.
    static std::string FileText(const fs::path& p) {
        auto t = engine::ReadFileText(p);
        return t ? *t : std::string("<none>");
    }
    SafeWebRequestManager& manager() { return *SafeWebRequestManager::Instance(); }

    fs::path web_;
    std::unique_ptr<FileServer> server_;
};

TEST_F(WebDeliveryTest, CachePathsAndFileNamesStayInsideTheCacheFolder) {
    std::string data = data_.string();
    struct Case {
        std::string url, expected;
    } cases[] = {
        {Cdn("AssetBundles/ui.abk?v=3"), data + "/AssetBundles/ui.abk"},
        {Cdn("AssetBundles/Version.json"), data + "/AssetBundles/Version.json"},
        {"http://elsewhere.example/Android/AssetBundles/ui.abk", ""},
        {Cdn("AssetBundles/../../../etc/passwd"), ""},
        {Cdn("/etc/passwd"), ""},
        {Cdn("AssetBundles/"), ""},
        {Cdn("AssetBundles\\..\\x"), ""},
    };
    // An empty result means that the address gets no place in the cache. For the first case the
    // CDN address and "?v=3" are cut off, and the remaining AssetBundles/ui.abk is put under the
    // data folder. Another host, a step upwards, a backslash or an address without a file name
    // gives none.
    for (const auto& c : cases) EXPECT_EQ(SafeWebRequest::GetSavePath(c.url), c.expected) << c.url;
    // "%" too: an escape would name another file once the address is decoded ("%2e%2e").
    for (const char* bad : {"", "..", "a/b", "a\\b", "/abs", "C:x", "x..y", "a?b", "%2e%2e", "a%2fb"})
        EXPECT_FALSE(SafeWebRequest::IsPlainFileName(bad)) << bad;
    EXPECT_TRUE(SafeWebRequest::IsPlainFileName("AssetBundles_0f3a.abk"));
}

TEST_F(WebDeliveryTest, OldVersionsRemovedAreExactlyTheVersionedSiblings) {
    fs::path dir = data_ / "AssetBundles";
    for (const char* f : {"ui_aaa1.abk", "ui_bbb2.abk", "ui.abk", "ui_x_y.abk", "other_aaa1.abk", "ui_aaa1.txt", "plain.txt"})
        WriteText(dir / f, "x");
    // The named file need not exist; its name gives the pattern: "ui", one underscore, a version,
    // ".abk". So ui_aaa1.abk and ui_bbb2.abk go, while ui.abk has no version, ui_x_y.abk has one
    // underscore too many, and the rest differ in name or extension.
    SafeWebRequest::RemoveOldFile((dir / "ui_ccc3.abk").string());
    // A name without a version has no siblings to look for; here the file itself is removed, which
    // is why plain.txt is absent from the set below.
    SafeWebRequest::RemoveOldFile((dir / "plain.txt").string());
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    // Comparing the whole set catches a file removed by mistake as well as one left behind.
    EXPECT_EQ(left, (std::set<std::string>{"ui.abk", "ui_x_y.abk", "other_aaa1.abk", "ui_aaa1.txt"}));
}

TEST_F(WebDeliveryTest, TenRunAtOnceAndOneAddressSharesOneRequest) {
    for (int i = 0; i < 11; ++i) Serve("f" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    std::vector<std::string> got;
    for (int i = 0; i < 11; ++i)
        SafeWebRequestManager::Download(Cdn("f" + std::to_string(i) + ".txt"),
                                        [&](SafeWebRequest* r) { got.push_back(engine::ToString(r->data)); });
    // The twelfth call repeats an address already under way, so it joins that request and takes no
    // place of its own.
    SafeWebRequestManager::Download(Cdn("f0.txt"), [&](SafeWebRequest* r) { got.push_back("again " + engine::ToString(r->data)); });
    // Counted before any frame runs: 11 different addresses give 10 running and 1 waiting. All 12
    // callbacks are still due.
    EXPECT_EQ(manager().DownloadList.size(), 10u);
    EXPECT_EQ(manager().WaitingQueue.size(), 1u);
    ASSERT_TRUE(Pump([&] { return got.size() == 12; }));
    EXPECT_EQ(server_->Hits("/Android/f0.txt"), 1);
    EXPECT_TRUE(manager().Downloaders.empty());
    // Mirrored into the cache, and served from it next time.
    EXPECT_EQ(FileText(data_ / "f3.txt"), "file 3");
    // Built but not sent, only to see that the address now turns into that of the cached file.
    auto again = std::make_shared<SafeWebRequest>(Cdn("f3.txt"));
    EXPECT_EQ(again->ConvertURL(again->URL), "file://" + (data_ / "f3.txt").string());
    // The cached text is made to differ from the server's, so "cached 3" can only have come from
    // the disk; the hit count staying at 1 confirms it.
    WriteText(data_ / "f3.txt", "cached 3");
    std::string cached;
    SafeWebRequestManager::Download(Cdn("f3.txt"), [&](SafeWebRequest* r) { cached = engine::ToString(r->data); });
    ASSERT_TRUE(Pump([&] { return !cached.empty(); }));
    EXPECT_EQ(cached, "cached 3");
    EXPECT_EQ(server_->Hits("/Android/f3.txt"), 1);
}

TEST_F(WebDeliveryTest, TimeoutsRepeatAndFailuresAskOnceThenRetry) {
    int gateways = 0;
    bool broken = true;
    server_->SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        // Two 504 answers and then the text make three hits, with the caller seeing only the final
        // success.
        if (req.path == "/Android/slow.txt" && gateways < 2) {
            ++gateways;
            res.status = 504;
            return true;
        }
        // rfind with position 0 is a prefix test, so bad1.txt and bad2.txt both fail until broken
        // is cleared.
        if (req.path.rfind("/Android/bad", 0) == 0 && broken) {
            res.status = 500;
            return true;
        }
        res.set_content("fine", "text/plain");
        return true;
    });
    std::function<void(bool)> answer;
    int dialogs = 0;
    SafeWebRequestManager::SetDialog([&](const std::string& title, const std::string& text, const std::string& ok,
                                         const std::string& cancel, std::function<void(bool)> a) {
        ++dialogs;
        // Joins title, text and both button labels, so one comparison covers all four and their
        // order.
        EXPECT_EQ(title + text + ok + cancel, "提示资源加载失败，请检查网络!重试退出");
        // Keeps the answer for later, as a player would leave the dialog open. Both failures have
        // to gather while it is unanswered.
        answer = std::move(a);
    });
    engine::LogCapture log;
    std::vector<std::string> got;
    auto record = [&](SafeWebRequest* r) { got.push_back(engine::ToString(r->data)); };
    SafeWebRequestManager::Download(Cdn("slow.txt"), record);
    SafeWebRequestManager::Download(Cdn("bad1.txt"), record);
    SafeWebRequestManager::Download(Cdn("bad2.txt"), record);
    ASSERT_TRUE(Pump([&] { return got.size() == 1 && manager().ErrorList.size() == 2; }));
    EXPECT_EQ(got[0], "fine");
    EXPECT_EQ(server_->Hits("/Android/slow.txt"), 3);
    EXPECT_EQ(dialogs, 1);
    size_t failLines = 0;  // one line, for whichever failed first
    // Each comparison adds 0 or 1. Either address may fail first, so both forms of the line count,
    // but their sum must be 1.
    for (const auto& line : log.Lines(engine::LogLevel::Error))
        failLines += line == "下载失败: " + Cdn("bad1.txt") || line == "下载失败: " + Cdn("bad2.txt");
    EXPECT_EQ(failLines, 1u);
    // The server has to recover before the answer is given, or the retries would fail again.
    broken = false;
    // One answer retries every failed request: got grows from 1 to 3 without a new Download call.
    answer(true);
    ASSERT_TRUE(Pump([&] { return got.size() == 3; }));
    EXPECT_EQ(got, (std::vector<std::string>{"fine", "fine", "fine"}));
}

TEST_F(WebDeliveryTest, DownloadedBundlesAreUsedOnlyWhenTheyMatchTheManifest) {
    // The bundle as the server has it, and the manifest the client holds.
    fs::path served = web_ / "Android" / "AssetBundles" / "ui.abk";
    WriteZip(served, {{"UI/Panel.tpl", Tpl("Panel")}});
    std::string good = FileText(served);
    Bundle("ui.abk", {{"UI/Panel.tpl", Tpl("Panel")}});
    // Replaces the hash with that of the served file's bytes, since those are what the download is
    // checked against. It has to happen before Finish.
    manifest_["ui.abk"]["hash"] = engine::Digest::Md5Hex(engine::ToBytes(good));
    Bundle("tampered.abk", {{"UI/Other.tpl", Tpl("Other")}});
    // Gives the entry the hash of ui.abk, which the different file served under this name cannot
    // match.
    manifest_["tampered.abk"]["hash"] = engine::Digest::Md5Hex(engine::ToBytes(good));
    WriteZip(web_ / "Android" / "AssetBundles" / "tampered.abk", {{"UI/Evil.tpl", Tpl("Evil")}});
    Finish();
    AssetManager::Instance();  // holds the manifest

    std::map<std::string, bool> bundles;
    // The callback comes for a refused bundle too. A null request and one without a bundle both
    // count as not loaded, and the map's size tells when both have answered.
    for (const char* name : {"ui.abk", "tampered.abk"})
        SafeWebRequestManager::DownloadBundle(Cdn(std::string("AssetBundles/") + name),
                                              [&, name](SafeAssetBundleRequest* r) { bundles[name] = r && r->assetBundle; });
    ASSERT_TRUE(Pump([&] { return bundles.size() == 2; }));
    EXPECT_TRUE(bundles["ui.abk"]);
    EXPECT_FALSE(bundles["tampered.abk"]);
    EXPECT_TRUE(fs::exists(data_ / "AssetBundles" / "ui.abk"));
    // A refused download must leave nothing in the cache, where a later load could find it.
    EXPECT_FALSE(fs::exists(data_ / "AssetBundles" / "tampered.abk"));

    // A cached copy changed on disk is not used: it is fetched again.
    for (auto& b : engine::AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
    WriteZip(data_ / "AssetBundles" / "ui.abk", {{"UI/Panel.tpl", Tpl("Changed")}});
    bool again = false;
    SafeWebRequestManager::DownloadBundle(Cdn("AssetBundles/ui.abk"), [&](SafeAssetBundleRequest* r) { again = r && r->assetBundle; });
    ASSERT_TRUE(Pump([&] { return again; }));
    // The changed copy has been overwritten with the server's bytes, not merely passed over.
    EXPECT_EQ(FileText(data_ / "AssetBundles" / "ui.abk"), good);
}

TEST_F(WebDeliveryTest, WebInitialisationBringsManifestTableAndDataBundle) {
    // The server's manifest, table and the version file naming them by versioned names.
    fs::path dir = web_ / "Android" / "AssetBundles";
    WriteZip(dir / "table_1.abk", {{"BundleTable.asset", R"({"listBundleTable":[{"id":"Assets/Res/Data/x.txt","abn":"data.abk","path":"Data/x.txt"}]})"}});
    // The table's hash is taken from the file just written, so the zip must come before this line.
    engine::Json bundles{{"table.abk", {{"dependencies", engine::Json::array()}, {"hash", engine::Digest::Md5Hex(engine::ToBytes(FileText(dir / "table_1.abk")))}}},
                         {"data.abk", {{"dependencies", engine::Json::array()}, {"hash", ""}}}};
    WriteZip(dir / "AssetBundles", {{"AssetBundleManifest", engine::JsonText::Write(engine::Json{{"bundles", bundles}}, false)}});
    // Maps plain names to the names to fetch: "bundletable" leads to table_1.abk. The entry "x"
    // holds a path, not a plain file name, and must not keep the initialisation from finishing.
    Serve("AssetBundles/Version.json", R"({"AssetBundles":"AssetBundles","bundletable":"table_1.abk","x":"../../evil"})");
    // Only the data bundle lies in the local bundle folder; the manifest and the table come from
    // the server.
    WriteZip(BundleDir() / "data.abk", {{"Data/x.txt", "data"}});

    AssetBundleManager& bm = *AssetManager::Instance().assetBundleManager();
    // Clears the initialised state first, so that the wait below ends on what InitAsync does and
    // not on an earlier start.
    bm.MarkUninitialised();
    RoutineRunner::Run(bm.InitAsync());
    ASSERT_TRUE(Pump([&] { return bm.Initialized(); }));
    EXPECT_TRUE(bm.HasManifest());
    // This row exists only in the served table, so finding it shows which table is in use.
    EXPECT_EQ(bm.GetBundleByAsset("Assets/Res/Data/x.txt"), "data.abk");
    ASSERT_TRUE(bm.GetAssetBundleByBundleName("data.abk"));
    EXPECT_TRUE(bm.GetAssetBundleByBundleName("data.abk")->DontDestroyOnLoad);
    EXPECT_EQ(engine::ToString(*bm.LoadFileData("Assets/Res/Data/x.txt")), "data");
}

TEST_F(WebDeliveryTest, VersionedNamesAndHttpGetWithCookies) {
    // Spaces are dropped and the version goes between name and extension. In the next case
    // everything after the first extension is dropped as well.
    EXPECT_EQ(AssetBundleManager::VersionedName(" ui .abk", "0a0b"), "ui_0a0b.abk");
    EXPECT_EQ(AssetBundleManager::VersionedName("ui.abk.hd", "1"), "ui_1.abk");
    engine::AssetBundleManifest manifest("m", {{"ui.abk", {{}, "h", 0x1234}}});
    // The number 0x1234 is written as eight hex digits, padded with zeros: 00001234. A name that
    // already carries it, or one the manifest does not list, comes back unchanged.
    EXPECT_EQ(AssetBundleManager::ConvertBundleName("ui.abk", &manifest), "ui_00001234.abk");
    EXPECT_EQ(AssetBundleManager::ConvertBundleName("ui_00001234.abk", &manifest), "ui_00001234.abk");
    EXPECT_EQ(AssetBundleManager::ConvertBundleName("other.abk", &manifest), "other.abk");

    server_->SetHandler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/login") res.set_header("Set-Cookie", "sid=42; Path=/");
        // Echoes the path, the q value and the received cookie, so each answer shows exactly what
        // the client sent.
        res.set_content(req.path + "?" + req.get_param_value("q") + " cookie=" + req.get_header_value("Cookie"),
                        "text/plain");
        return true;
    });
    auto& http = HttpService::Instance();
    // Answered on the main thread in a later frame, never on the calling thread.
    auto get = [&](const std::string& url, const std::string& query) {
        // The outer optional tells whether the callback has run, the inner one whether there was
        // text. With a single one, a failed request would look like one still pending.
        std::optional<std::optional<std::string>> answer;
        http.HttpGet(url, query, [&](std::optional<std::string> text) { answer = std::move(text); });
        EXPECT_FALSE(answer.has_value());
        EXPECT_TRUE(Pump([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    };
    EXPECT_EQ(get(server_->Url("/login"), ""), "/login? cookie=");
    // The cookie set by /login comes back with the next request, as "sid=42" without its Path
    // attribute.
    EXPECT_EQ(get(server_->Url("/who"), "q=1"), "/who?1 cookie=sid=42");
    // A failed connection also ends in the callback, with no text.
    EXPECT_FALSE(get("http://127.0.0.1:1/none", ""));
}

// ---- bundles read from a packaged folder that is a web address ----

class WebBundleTest : public WebDeliveryTest {
protected:
    // Bundles served under "/bundles", listed in the manifest with the served file's hash.
    void ServeBundles(int count) {
        for (int i = 0; i < count; ++i) {
            std::string name = "b" + std::to_string(i) + ".abk";
            fs::path served = web_ / "bundles" / name;
            WriteZip(served, {{"B/" + std::to_string(i) + ".tpl", Tpl("B" + std::to_string(i))}});
            // Written straight into the manifest instead of through Bundle, with the hash of the
            // served bytes, so the test puts no local copy in place.
            manifest_[name] = engine::Json{{"dependencies", engine::Json::array()},
                                           {"hash", engine::Digest::Md5Hex(engine::ToBytes(FileText(served)))}, {"crc", 0}};
        }
        Finish();
        // Set after Finish, because bm() reaches the asset manager, which should find the finished
        // manifest.
        bm().SetPackagedFolder(server_->Url("/bundles"));
    }
    AssetBundleManager& bm() { return *AssetManager::Instance().assetBundleManager(); }
    // Runs the single-bundle routine directly, without an asset request. Success is then read from
    // the manager's records through Loaded.
    std::shared_ptr<AssetBundleLoader> Start(const std::string& name) {
        auto loader = std::make_shared<AssetBundleLoader>(bm(), name);
        RoutineRunner::Run(loader->LoadSingleBundleRoutine(name));
        return loader;
    }
    // A name without a record and a record without a bundle both count as not loaded.
    bool Loaded(const std::string& name) {
        auto record = bm().GetAssetBundleByBundleName(name);
        return record && record->HasBundle();
    }
    // Holds requests in the server until released (at most 20 s).
    void Hold(const httplib::Request&) {
        // The flag is tested before waiting, so requests that arrive after the release pass
        // straight through. The time limit keeps a failed test from blocking the server for good.
        std::unique_lock lock(holdMutex_);
        holdCv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
    }
    void Release() {
        {
            // Changed under the lock, so a request between testing the flag and falling asleep
            // cannot miss the wake-up.
            std::lock_guard lock(holdMutex_);
            released_ = true;
        }
        holdCv_.notify_all();
    }
    void TearDown() override {
        // Lets held requests go before the server is stopped, which could otherwise have to wait
        // for them. A second release after one in the test changes nothing.
        Release();
        WebDeliveryTest::TearDown();
    }
    std::mutex holdMutex_;
    std::condition_variable holdCv_;
    bool released_ = false;
};

TEST_F(WebBundleTest, TimeoutAnswersAreAskedAgainUpToThreeTimes) {
    ServeBundles(2);
    // Atomic because the handler runs on the server's threads.
    std::atomic<int> b0 = 0;
    server_->SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        // The old value is compared, but b0 has already grown when the status is chosen: request
        // one sees 1 and gets 408, request two sees 2 and gets 504, and request three fails the
        // test and falls through to the file.
        if (req.path == "/bundles/b0.abk" && b0++ < 2) {  // 408, then 504, then the file
            res.status = b0 == 1 ? 408 : 504;
            return true;
        }
        if (req.path == "/bundles/b1.abk") {  // always a gateway time-out
            res.status = 504;
            return true;
        }
        // False leaves the request to the server's normal file answer.
        return false;
    });
    engine::LogCapture log;
    Start("b0.abk");
    ASSERT_TRUE(Pump([&] { return Loaded("b0.abk"); }));
    EXPECT_EQ(server_->Hits("/bundles/b0.abk"), 3);
    std::string path1 = server_->Url("/bundles/b1.abk");
    auto loader = Start("b1.abk");
    ASSERT_TRUE(Pump([&] { return log.HasSubstring("load depend ab error path=" + path1); }));
    EXPECT_EQ(server_->Hits("/bundles/b1.abk"), 3);
    EXPECT_FALSE(Loaded("b1.abk"));
    size_t retries = 0;
    for (const auto& line : log.Lines(engine::LogLevel::Warning)) retries += line == "timeout and retry: " + path1;
    // Three requests make two retries: the last failure is reported as an error and not tried
    // again.
    EXPECT_EQ(retries, 2u);
    // Failed requests must give their places back too, or the limit would slowly fill up.
    EXPECT_EQ(AssetBundleLoader::HttpNum(), 0);
}

TEST_F(WebBundleTest, AtMostTenBundleRequestsAreInFlight) {
    // Frames go on while the server holds the requests, as in real time (a fixed-step frame
    // would wait for the requests in flight).
    engine::Application::UseRealTime();
    ServeBundles(11);
    server_->SetHandler([&](const httplib::Request& req, httplib::Response&) {
        // Each request is held first and then served from the folder, so the bundles load normally
        // after the release.
        Hold(req);
        return false;
    });
    for (int i = 0; i < 11; ++i) Start("b" + std::to_string(i) + ".abk");
    ASSERT_TRUE(Pump([&] { return AssetBundleLoader::HttpNum() == AssetBundleLoader::HTTP_LIMIT; }));
    // A few more frames give an eleventh request the chance to start wrongly before the count is
    // checked.
    Frames(3);
    EXPECT_EQ(AssetBundleLoader::HttpNum(), 10);
    EXPECT_EQ(server_->Hits("/bundles/b10.abk"), 0);  // the eleventh waits for a free place
    Release();
    ASSERT_TRUE(Pump([&] {
        for (int i = 0; i < 11; ++i)
            if (!Loaded("b" + std::to_string(i) + ".abk")) return false;
        return true;
    }));
    EXPECT_EQ(server_->Hits("/bundles/b10.abk"), 1);
    EXPECT_EQ(AssetBundleLoader::HttpNum(), 0);
}

// A packaged file at a web address is never waited for on the main thread: the
// synchronous read refuses it at once, the asynchronous one answers in a later frame, and a
// stalled one fails after at most five seconds.
TEST_F(WebBundleTest, APackagedFileAtAWebAddressIsReadWithoutBlocking) {
    server_->SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/stall.txt") return false;
        Hold(req);
        res.set_content("late", "text/plain");
        return true;
    });
    Serve("ready.txt", "here");
    engine::LogCapture log;
    auto started = std::chrono::steady_clock::now();
    // The file is there and the server is answering, so the refusal comes from the kind of address
    // alone. The bound of one second shows that nothing was waited for.
    EXPECT_FALSE(StreamingAssets::LoadBytes(Cdn("ready.txt")));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
    EXPECT_TRUE(log.HasSubstring("网络地址不能同步读取"));
    // Returns the bytes, or nothing for a failed read. The check straight after the call proves
    // that the callback did not run inside it.
    auto read = [&](const std::string& url) {
        std::optional<std::optional<engine::Bytes>> answer;
        StreamingAssets::LoadBytesAsync(url, [&](std::optional<engine::Bytes> bytes) { answer = std::move(bytes); });
        EXPECT_FALSE(answer.has_value());
        EXPECT_TRUE(Pump([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    };
    auto ready = read(Cdn("ready.txt"));
    ASSERT_TRUE(ready);
    EXPECT_EQ(engine::ToString(*ready), "here");
    started = std::chrono::steady_clock::now();
    EXPECT_FALSE(read(server_->Url("/stall.txt")));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The lower bound, with half a second of slack, shows that the read really ran into its time
    // limit and did not fail early. The upper one lies below the 20 seconds of Hold, so the end
    // cannot come from the server letting go.
    EXPECT_GE(waited, StreamingAssets::kFetchTimeoutSeconds - 0.5);
    EXPECT_LT(waited, 15.0);
    EXPECT_TRUE(log.HasSubstring("读取文件超时"));
}

}  // namespace
