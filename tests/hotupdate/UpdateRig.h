#pragma once
// A whole hot update on loopback: a package with its data archive and head file, a folder
// of published versions, a resource server (127.0.0.1) and two CDNs (127.0.0.2, .3), the
// game's front end with its dialogs captured, and the manager stepped on the fixed step.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/AppInfo.h"
#include "core/AppManager.h"
#include "core/AssetPathDefine.h"
#include "core/GameSetting.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Json.h"
#include "engine/codec/Zip.h"
#include "hotupdate/BlockRangeListDownloader.h"
#include "hotupdate/GameUpdateHandler.h"
#include "hotupdate/KUManager.h"
#include "hotupdate/KUStates.h"
#include "hotupdate/rpk/ResourcesPacker.h"
#include "platform/Network.h"
#include "tests/hotupdate/HotUpdateTest.h"
#include "tests/hotupdate/LoopbackServer.h"

namespace hotupdate_test {

using namespace KStore::HotUpdate;
using namespace KStore::RPK;

struct Dialog {
    std::string content;
    std::function<void()> left;
    std::string leftText;
    std::function<void()> right;
    std::string rightText;
};

// For its lifetime the job's clock is `clock` and frames run on the real time (they do not
// wait for the transfers in flight); then the fixed step and the wall clock come back.
class JobClock {
public:
    explicit JobClock(std::function<double()> clock) {
        KStore::HotUpdate::Stopwatch::clock = std::move(clock);
        engine::Application::UseRealTime();
    }
    ~JobClock() {
        KStore::HotUpdate::Stopwatch::clock = nullptr;
        engine::Application::UseFixedStep(0.02f);
    }
    JobClock(const JobClock&) = delete;
    JobClock& operator=(const JobClock&) = delete;
};

class UpdateRig {
public:
    TempFolder tmp;
    fs::path package, data, published, installed;
    LoopbackServer res{"127.0.0.1"}, cdnA{"127.0.0.2"}, cdnB{"127.0.0.3"};
    std::unique_ptr<GameUpdateHandler> handler;
    std::vector<Dialog> dialogs;
    std::vector<std::string> infos;
    std::vector<float> progress;
    std::int64_t newest = 1;
    std::string digest;            // of the newest pack's header
    bool sendDigest = true;        // the address reply names it
    std::string resAddress;        // overrides the resource-server list of the reply
    std::string cdnAddress;        // overrides the CDN list of the reply
    std::map<int, std::string> subDigests;  // of the published sub-packages' headers
    std::atomic<bool> corruptBlocks{false};
    std::atomic<int> ignoreRangeOnce{0};
    std::atomic<int> cutBlocks{0};    // block answers longer than cutAt still to cut there (-1: every one)
    std::atomic<long> cutAt{1000};
    int frames = 0;
    // Set before Begin: answers a request to the first CDN in its place (true when it did).
    std::function<bool(const HttpRequest&, HttpReply&)> cdnAServes;
    // Set before Begin: edits the address reply's record, or the resource list's reply.
    std::function<void(engine::OrderedJson& outVO)> editReply;
    std::function<void(HttpReply& list)> editResList;

    UpdateRig() {
        engine::Runtime::Reset();
        package = tmp.path() / "package";
        data = tmp.path() / "data";
        published = tmp.path() / "published";
        installed = data / "http_res";
        fs::create_directories(package / "StreamingAssets" / "Data");
        fs::create_directories(data);
        Configure();
        EXPECT_TRUE(res.Start([this](const HttpRequest& r) { return ResList(r); }));
        EXPECT_TRUE(cdnA.Start([this](const HttpRequest& r) {
            HttpReply out;
            if (cdnAServes && cdnAServes(r, out)) return out;
            return Cdn(r);
        }));
        EXPECT_TRUE(cdnB.Start([this](const HttpRequest& r) { return Cdn(r); }));
    }

    // The start-up values a launch of this package begins with.
    void Configure() {
        engine::Paths::SetPackageDir(package);
        engine::Paths::SetPersistentDataDir(data);
        KStore::AppInfo::Setup(100, 1);
        KStore::StreamingAssets::SetUsesIndex(false);  // the package folder is listed
        KStore::GameSetting::hotUpdateMode = true;
        platform::Network().pingTime = [](const std::string& host) -> std::optional<int> {
            return host == "127.0.0.2" ? 5 : 50;
        };
        platform::Network().freeSpaceMiB = [] { return std::int64_t{100000}; };
    }

    // As a new process would start: every transfer and worker of the last one stopped and
    // all its state gone; the servers and the files stay.
    void Restart() {
        handler.reset();
        engine::Runtime::Reset();
        Configure();
    }

    ~UpdateRig() {
        res.Stop();
        cdnA.Stop();
        cdnB.Stop();
        engine::Runtime::Reset();
        engine::Paths::ResetOverrides();
    }

    // The packaged data: these files installed, with their head file, in the data archive.
    void Package(const std::map<std::string, std::string>& files, const char* archive = "KUData.zip") {
        fs::path src = tmp.path() / "pkgsrc";
        fs::remove_all(src);
        for (const auto& [path, text] : files) WriteText(src / path, text);
        std::string error;
        fs::path head = tmp.path() / "localHeadFile.dat";
        ASSERT_TRUE(ResourcesPacker::Default().Pack(src, head, false, HashMethod::MD5, nullptr, &error)) << error;
        engine::ZipWriter zip(package / "StreamingAssets" / "Data" / archive);
        for (const auto& [path, text] : files) zip.Add(path, engine::ToBytes(text));
        zip.Add("localHeadFile.dat", *engine::ReadFileBytes(head));
        ASSERT_TRUE(zip.Commit(&error)) << error;
    }

    // Publishes version v: the pack of these files (paths as packed, platform folders too).
    void Publish(std::int64_t v, const std::map<std::string, std::string>& files) {
        fs::path src = tmp.path() / ("v" + std::to_string(v));
        fs::remove_all(src);
        for (const auto& [path, text] : files) WriteText(src / path, text);
        fs::path pack = published / std::to_string(v) / "res.rpk";
        std::string error;
        ASSERT_TRUE(ResourcesPacker::Default().Pack(src, pack, true, HashMethod::MD5, nullptr, &error)) << error;
        auto bytes = *engine::ReadFileBytes(pack);
        auto h = RPKHeader::ReadFile(pack);
        digest = engine::Digest::Sha256Hex(engine::ByteView(bytes.data(), static_cast<std::size_t>(h->headerLength)));
        newest = v;
    }

    // Publishes sub-package v below the CDN folder "while_playing_update"; the address reply
    // names its header digest.
    void PublishSubPackage(int v, const std::map<std::string, std::string>& files) {
        fs::path src = tmp.path() / ("sub" + std::to_string(v));
        fs::remove_all(src);
        for (const auto& [path, text] : files) WriteText(src / path, text);
        const std::string name = std::to_string(v);
        fs::path pack = published / "while_playing_update" / name / (name + ".rpk");
        std::string error;
        ASSERT_TRUE(ResourcesPacker::Default().Pack(src, pack, true, HashMethod::MD5, nullptr, &error)) << error;
        auto bytes = *engine::ReadFileBytes(pack);
        auto h = RPKHeader::ReadFile(pack);
        subDigests[v] = engine::Digest::Sha256Hex(engine::ByteView(bytes.data(), static_cast<std::size_t>(h->headerLength)));
    }

    HttpReply ResList(const HttpRequest& r) {
        HttpReply out;
        if (r.path != "/resList.do") {
            out.status = 404;
            return out;
        }
        engine::OrderedJson j;
        j["version"] = newest;
        j["forceUpdateResPackageUrl"] = nullptr;
        j["relative_path"] = std::to_string(newest) + "/res.rpk";
        j["updateType"] = 0;
        j["headerDigest"] = digest;
        out.body = j.dump();
        if (editResList) editResList(out);
        return out;
    }

    HttpReply Cdn(const HttpRequest& r) {
        HttpRequest q = r;
        auto range = q.headers.count("range") ? q.headers["range"] : "";
        const bool block = !range.empty() && range.rfind("bytes=0-", 0) != 0;
        if (block && ignoreRangeOnce > 0) {
            --ignoreRangeOnce;
            q.headers.erase("range");
        }
        HttpReply out = LoopbackServer::ServeFile(published / q.path.substr(1), q, false);
        if (block && corruptBlocks && !out.body.empty()) out.body[out.body.size() / 2] ^= 0x5A;
        if (block && cutBlocks != 0 && static_cast<long>(out.body.size()) > cutAt) {
            if (cutBlocks > 0) --cutBlocks;
            out.cutAfter = cutAt;
        }
        return out;
    }

    std::string ReplyJson() const {
        engine::OrderedJson vo;
        vo["resourceClientGameAddress"] = resAddress.empty() ? res.Base() + "/" : resAddress;
        vo["resourceCdnAddress"] = cdnAddress.empty() ? cdnA.Base() + "/;" + cdnB.Base() + "/" : cdnAddress;
        vo["reviewVersionsSwitch"] = "";
        vo["channelUpdateUrl"] = "";
        vo["forceUpdateVersions"] = 0;
        vo["announceTexts"] = "";
        if (sendDigest) vo["resourceHeaderDigest"] = digest;
        engine::OrderedJson sub = engine::OrderedJson::object();
        for (const auto& [v, d] : subDigests) sub[std::to_string(v)] = d;
        vo["subPackageHeaderDigests"] = sub;
        if (editReply) editReply(vo);
        engine::OrderedJson j;
        j["code"] = 0;
        j["outVO"] = vo;
        return j.dump();
    }

    // The front end, as the client binds it, with the screen replaced by records.
    void Begin() {
        handler = std::make_unique<GameUpdateHandler>();
        handler->onPopupDialog.Add([this](std::string c, GameUpdateHandler::Action l, std::string lt,
                                          GameUpdateHandler::Action r, std::string rt, std::string) {
            dialogs.push_back({c, l, lt, r, rt});
        });
        handler->onStateInfoChanged.Add([this](std::string t) { infos.push_back(t); });
        handler->onProgressChanged.Add([this](float v) { progress.push_back(v); });
        handler->links.requestResServerInfo = [this](std::function<void(bool, const std::string&)> done) {
            done(true, ReplyJson());
        };
        handler->links.reloadData = [] {};
        handler->links.quit = [] {};
        handler->Setup();
        KUManager::Instance().Init();
    }

    // Steps until the pack's header has been fetched and kept (the blocks come next).
    bool RunUntilHeader() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (fs::exists(installed / ("newHeadFile" + std::to_string(newest) + ".dat"))) return true;
            engine::Application::RunFrames(1);
            KUManager::Instance().UpdateStateMachine();
        }
        ADD_FAILURE() << "the header never came";
        return false;
    }

    // Block requests a CDN saw (ranged, not the header's first bytes).
    static int BlockRequests(LoopbackServer& cdn) {
        int n = 0;
        for (const auto& line : cdn.Log()) n += line.find(" bytes=") != std::string::npos && line.find(" bytes=0-") == std::string::npos;
        return n;
    }

    // Steps until `done` holds (true), the update is over or a dialog waits (false), or
    // `seconds` of real time have passed (false).
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::size_t shown = dialogs.size();
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            engine::Application::RunFrames(1);
            ++frames;
            if (KUManager::Instance().UpdateStateMachine() || dialogs.size() > shown) return done();
        }
        ADD_FAILURE() << "the awaited state never came within " << seconds << " s";
        return false;
    }

    // Steps until the update is over or a dialog waits; false after `seconds` of real time.
    bool Run(double seconds = 30) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::size_t shown = dialogs.size();
        while (std::chrono::steady_clock::now() < until) {
            engine::Application::RunFrames(1);
            ++frames;
            if (KUManager::Instance().UpdateStateMachine()) return true;
            if (dialogs.size() > shown) return false;
        }
        ADD_FAILURE() << "the update neither ended nor asked within " << seconds << " s";
        return false;
    }

    std::int64_t RecordedRes() {
        KStore::AppInfo::Init();
        return KStore::AppInfo::resVersion();
    }
};

}  // namespace hotupdate_test
