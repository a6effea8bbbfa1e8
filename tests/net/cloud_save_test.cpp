// The account controller's cloud-save half against a scripted JSON channel: the base-record
// check and its decision, adopting the server's record, the upload and its refusals, the
// account switch and the uid request, each driven one queued state per frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "net/account/Login.h"
#include "net/account/ServerCtrl.h"
#include "net/account/ServerManager.h"
#include "platform/Device.h"
#include "platform/Platform.h"
#include "player/PlayeData.h"
#include "player/RecordDataTools.h"
#include "player/SaveGameController.h"
#include "tests/support/LogTest.h"

namespace {

using Json = nlohmann::ordered_json;
using State = ServerCtrl::ServerState;

// One call to the scripted channel, kept as the controller passed it.
struct Request {
    eServerCmdId cmd;
    Json body;
    bool waiting;
    std::optional<std::string> tip;
};

// One confirmation dialog. onRight is kept so that a test can press the right button later.
struct Confirm {
    std::string content, right, left, title;
    bool showClose;
    std::function<void()> onRight;
};

// A base-record reply for `openId` stored at `seconds`; a reply without the record part
// when `openId` is empty.
std::string BaseReply(const std::string& openId, int64_t seconds) {
    Json reply{{"code", 0}, {"outVO", Json::object()}};
    if (!openId.empty())
        reply["outVO"]["gameBaseInfo"] = Server::RecordBaseData::GetJsonData(openId, seconds);
    return reply.dump();
}

// storedData is the packed record text; tests also pass text that cannot be unpacked.
std::string FullReply(const std::string& openId, const std::string& storedData) {
    return Json{{"code", 0}, {"outVO", {{"openId", openId}, {"data", storedData}}}}.dump();
}

// Replaces the server channel, the dialogs and the decoder with scripted ones. A request is
// recorded and answered at once from `answers`, or kept in `held` while `hold` is set. What the
// controller queues in response takes effect only when a test calls Frame.
class CloudSaveTest : public engine::testing::LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The directory carries the test's name, so record files of different tests do not mix.
        root_ = engine::Paths::PersistentDataDir() / (std::string("cloud.") + info->name());
        Install();
    }
    void TearDown() override {
        engine::Prefs::DeleteAll();
        engine::Paths::ResetOverrides();
        LogTest::TearDown();
    }

    // A fresh runtime with the scripted channel, the record decoder and a reachable network.
    void Install() {
        // Tests with a case table call this again for each case, so it must clear both the stored
        // state and everything recorded. The hooks are set after the reset, on the new manager.
        engine::Runtime::Reset();
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        engine::Paths::SetPersistentDataDir(root_);
        engine::Prefs::DeleteAll();
        platform::Install();
        requests.clear();
        answers.clear();
        toasts.clear();
        confirms.clear();
        opened.clear();
        held.clear();
        hold = false;
        ServerManager& sm = ServerManager::Instance();
        sm.sender = [this](eServerCmdId cmd, const Json& body, ServerManager::ActionResult reply, bool waiting,
                           const std::optional<std::string>& tip) {
            requests.push_back({cmd, body, waiting, tip});
            auto it = answers.find(cmd);
            // A command without a scripted answer counts as a failed request with an empty reply.
            auto answer = it == answers.end() ? std::make_pair(false, std::string()) : it->second;
            // The reply is captured by value along with the answer valid now, so changing
            // `answers` later does not alter a held request.
            if (hold) held.push_back([reply, answer] { reply(answer.first, answer.second); });
            else if (reply) reply(answer.first, answer.second);
        };
        sm.ui.toast = [this](const std::string& t) { toasts.push_back(t); };
        // The text for code 55 has a {0} for the new version; other codes give "code N", which
        // makes them easy to match in the toasts.
        sm.ui.serverCodeText = [](int code) {
            return code == 55 ? std::string("发现新版本{0}，更新后才能上传存档，是否前往更新？")
                              : "code " + std::to_string(code);
        };
        sm.ui.twiceConfirm = [this](const std::string& content, std::function<void()> right, const std::string& r,
                                    const std::string& l, const std::string& title, bool close) {
            confirms.push_back({content, r, l, title, close, std::move(right)});
        };
        sm.ui.openUrl = [this](const std::string& url) { opened.push_back(url); };
        Server::RecordData::DecompressData() = [](const std::string& packed,
                                                  std::string& error) -> std::optional<std::string> {
            std::string text;
            if (RecordDataTools::DecompressData(packed, text)) return text;
            error = "not Base64 of GZip";
            return std::nullopt;
        };
    }

    static ServerCtrl& Ctrl() { return ServerCtrl::Instance(); }
    // Runs one update of 16 ms, which handles one queued state.
    static void Frame() { ServerCtrl::Instance().DoUpdate(16, 16); }
    // In these tests "1" means the local record is taken as the latest, "-1" that it is in
    // conflict or absent, and "-2" that its state is unknown because the server could not be
    // asked. A missing entry reads as "-1".
    static std::string Standing() { return engine::Prefs::GetString("dirtyRecord", "-1"); }
    std::filesystem::path RecordFile() const { return root_ / "File" / "Ivz9l2T37a2Yxd66.json"; }
    // An adopted record is read back from the preferences, under the record file's full path as
    // the key.
    static std::string StoredRecordKey() {
        return engine::Paths::PersistentDataDir().string() + "/File/Ivz9l2T37a2Yxd66.json";
    }
    void WriteRecordFile(const std::string& text) const {
        // The stream does not create directories, so the folder has to exist first.
        std::filesystem::create_directories(RecordFile().parent_path());
        std::ofstream(RecordFile()) << text;
    }
    int Requests(eServerCmdId cmd) const {
        int n = 0;
        for (const auto& r : requests) n += r.cmd == cmd;
        return n;
    }

    std::filesystem::path root_;
    std::vector<Request> requests;
    std::map<eServerCmdId, std::pair<bool, std::string>> answers;
    std::vector<std::string> toasts, opened;
    std::vector<Confirm> confirms;
    bool hold = false;
    std::vector<std::function<void()>> held;
};

// With a server record present, the check looks for a local file, then at who owns it, and only
// then at the times. A conflict leaves the choice of record open.
TEST_F(CloudSaveTest, TheBaseRecordCheckChoosesBetweenTheLocalAndTheServerRecord) {
    struct Case {
        const char* name;
        std::pair<bool, std::string> reply;
        bool localFile;
        const char* owner;         // owner of the local record ("openId" before this login)
        // The server's time is 2000 in these cases. A local 2000 counts as up to date, 1999 is a
        // conflict, and 3000 does not help when the file is missing or belongs to someone else.
        const char* lastUpload;    // "lastUploadRecordTime", none when null
        const char* standing;      // standing after the queued state
        bool conflict;
        const char* log;
    } cases[] = {
        {"no server record", {true, BaseReply("", 0)}, true, "acc-1", nullptr, "1", false, "没有服务器存档"},
        {"no local file", {true, BaseReply("acc-1", 2000)}, false, "acc-1", "3000", "-1", true,
         "没有本地存档,或者有脏存档,选择存档"},
        {"local is newer", {true, BaseReply("acc-1", 2000)}, true, "acc-1", "2000", "1", false,
         "本地存档为最新,不需要更新存档"},
        {"server is newer", {true, BaseReply("acc-1", 2000)}, true, "acc-1", "1999", "-1", true, "存档冲突"},
        {"offline record", {true, BaseReply("acc-1", 2000)}, true, "-1", "3000", "-1", true,
         "本地存档为离线存档, 选择应用哪份存档"},
        {"other account", {true, BaseReply("acc-1", 2000)}, true, "acc-2", "3000", "-1", true,
         "本地存档为另一账号存档，提示是否替换现账号存档"},
    };
    for (const Case& c : cases) {
        Install();
        // A new log capture, so that messages of the previous case cannot satisfy this one.
        log.emplace();
        answers[eServerCmdId::baseRecord] = c.reply;
        if (c.localFile) WriteRecordFile("{}");
        if (c.lastUpload) engine::Prefs::SetString("lastUploadRecordTime", c.lastUpload);
        // Starts from "1", so a "-1" afterwards must have been set by the check.
        engine::Prefs::SetString("dirtyRecord", "1");
        // Must be written before SetLoginData, which takes this value over as the old open id and
        // then stores "acc-1" in its place.
        engine::Prefs::SetString("openId", c.owner);
        LoginCtrl::Instance().SetLoginData(LoginData("acc-1"));
        Ctrl().RunService();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].body["openID"], "acc-1") << c.name;
        EXPECT_FALSE(requests[0].waiting) << c.name;
        EXPECT_TRUE(Logged(c.log)) << c.name;
        // The answer has already arrived here, but the decision is only queued; the frame below
        // applies it.
        EXPECT_EQ(Ctrl().QueuedStates(), 1u) << c.name;
        Frame();
        EXPECT_EQ(Standing(), c.standing) << c.name;
        EXPECT_EQ(Ctrl().HaveConflictRecord(), c.conflict) << c.name;
        EXPECT_FALSE(Ctrl().serviceWaiting) << c.name;
        EXPECT_TRUE(Ctrl().Tasks().empty()) << c.name;
    }
    EXPECT_TRUE(Logged("服务器存档 openId = acc-1 更新时间为 "));
}

TEST_F(CloudSaveTest, AFailedCheckGoesOfflineAndTheBackgroundTaskRetriesUntilAFetchSucceeds) {
    LoginCtrl::Instance().SetLoginData(LoginData("acc-1"));
    // Without a network no request is sent and the standing becomes unknown straight away. No
    // retry task is queued, unlike after a request that failed.
    platform::Device().networkState = 0;
    Ctrl().RunService();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(Logged("进入离线模式,设置存档为未知"));
    EXPECT_EQ(Standing(), "-2");
    EXPECT_TRUE(Ctrl().Tasks().empty());  // offline is no failed fetch

    platform::Device().networkState = 1;
    hold = true;
    Ctrl().RunService();
    Ctrl().RunService();  // in flight: ignored
    EXPECT_EQ(requests.size(), 1u);
    // No answer was scripted when the request went out, so releasing it delivers a failure.
    held[0]();  // the fetch fails
    EXPECT_TRUE(Logged("服务器获取存档失败，进入离线模式"));
    EXPECT_EQ(Standing(), "-2");
    ASSERT_EQ(Ctrl().Tasks().size(), 1u);
    EXPECT_EQ(Ctrl().Tasks()[0]->TaskName(), "自动获取存档任务");
    EXPECT_EQ(Ctrl().QueuedStates(), 0u);

    hold = false;
    // The transport succeeds but the body is not JSON. It must count as a failed fetch and not as
    // "no server record", which would wrongly declare the local record the latest.
    answers[eServerCmdId::baseRecord] = {true, "<html>"};  // no reply at all: failed too
    Frame();                           // the task starts
    // One millisecond past the 300000 ms interval, which runs from the frame that started the
    // task.
    Ctrl().DoUpdate(300001, 16);       // past its interval: a quiet check, failing again
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].waiting);
    EXPECT_EQ(Ctrl().Tasks().size(), 1u);  // still one task
    EXPECT_TRUE(Ctrl().backgroundRecordTask);
    EXPECT_TRUE(Logged("存档回复无法解析，按获取失败处理"));
    EXPECT_FALSE(Logged("没有服务器存档"));
    EXPECT_EQ(Standing(), "-2");

    answers[eServerCmdId::baseRecord] = {true, BaseReply("", 0)};
    Ctrl().DoUpdate(300001, 16);
    EXPECT_EQ(requests.size(), 3u);
    // A successful fetch ends the retry task at once, while the standing changes only with the
    // next frame.
    EXPECT_TRUE(Ctrl().Tasks().empty());
    EXPECT_FALSE(Ctrl().backgroundRecordTask);
    Frame();
    EXPECT_EQ(Standing(), "1");
}

TEST_F(CloudSaveTest, TheServersRecordIsAdoptedAndABrokenOneKeepsTheLocalRecord) {
    LoginCtrl::Instance().SetLoginData(LoginData("acc-1"));
    // The full record can be fetched only once a base record is known, so this call sends nothing.
    Ctrl().ForceRecordUpdate();  // no base record yet
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(Logged("没有服务器基础存档，无法获取完整存档"));

    answers[eServerCmdId::baseRecord] = {true, BaseReply("acc-1", 2000)};
    Ctrl().RunService();
    Frame();
    ASSERT_TRUE(Ctrl().baseRecordData);
    // There is no local file yet, so the server's record counts as a conflict to be resolved.
    EXPECT_TRUE(Ctrl().HaveConflictRecord());

    int resets = 0;
    KStore::EventManager::Instance().AddEventListener(
        EventDefine::OnResetLoading, KStore::EventManager::EventDelegate([&resets](const KStore::ObjectArray*) { ++resets; }));
    const std::string serverRecord = R"({"uid":4711,"recordUpdateTime":2000})";
    answers[eServerCmdId::getGameRecord] = {true, FullReply("acc-1", RecordDataTools::CompressData(serverRecord))};
    // Gives the player an old uid, so that the zero checked below shows that adopting a record
    // clears the old account's data.
    PlayeData::Instance().SaveUid(9, "pc");
    Ctrl().ForceRecordUpdate();
    ASSERT_EQ(Requests(eServerCmdId::getGameRecord), 1);
    EXPECT_EQ(requests.back().body["openID"], "acc-1");
    EXPECT_TRUE(requests.back().waiting);
    // The full reply is queued as well; the record is replaced and loading restarted in the next
    // frame.
    EXPECT_EQ(Ctrl().QueuedStates(), 1u);
    Frame();
    EXPECT_TRUE(Logged("获取服务器完整存档成功。。。"));
    EXPECT_TRUE(Logged("选择服务器存档,返回loading界面"));
    EXPECT_FALSE(Ctrl().HaveConflictRecord());
    EXPECT_EQ(Standing(), "1");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(PlayeData::Instance().Uid, 0);  // old account data cleared
    std::string stored;
    // The record is stored packed, so it is unpacked before being compared.
    ASSERT_TRUE(RecordDataTools::DecompressData(engine::Prefs::GetString(StoredRecordKey()), stored));
    EXPECT_EQ(stored, serverRecord);
    EXPECT_TRUE(engine::Prefs::HasKey("lastUploadRecordTime"));

    // A record part that does not decode: the server's record is broken, the local one stays.
    struct Case {
        std::pair<bool, std::string> reply;
        bool broken;
    } cases[] = {{{true, FullReply("acc-1", "%%not-base64%%")}, true},
                 {{true, FullReply("acc-1", RecordDataTools::CompressData("not json"))}, true},
                 {{false, ""}, false}};
    // The first two replies arrive but cannot be used: one does not unpack, the other unpacks to
    // text that is not JSON. They queue a state that declares the local record the latest. The
    // third fetch fails outright and sets the unknown standing with nothing queued.
    for (const Case& c : cases) {
        // Put back to "-1" so that the standing checked below comes from this case and not from
        // the one before.
        engine::Prefs::SetString("dirtyRecord", "-1");
        answers[eServerCmdId::getGameRecord] = c.reply;
        Ctrl().OnRecordUpdate({*Ctrl().baseRecordData});
        EXPECT_EQ(Ctrl().QueuedStates(), c.broken ? 1u : 0u) << c.reply.second;
        Frame();
        EXPECT_EQ(Standing(), c.broken ? "1" : "-2") << c.reply.second;
        // Still the single return to loading from the adoption above; a record that was not
        // adopted must not cause another.
        EXPECT_EQ(resets, 1);
    }
    EXPECT_TRUE(Logged("服务器存档已损坏,将本地存档设置为最新存档"));
    EXPECT_TRUE(Logged("获取服务器完整存档失败。。。"));
    ASSERT_TRUE(RecordDataTools::DecompressData(engine::Prefs::GetString(StoredRecordKey()), stored));
    // The record adopted earlier has survived all three cases.
    EXPECT_EQ(stored, serverRecord);
}

// The outcomes are an accepted upload, a refusal by code, a failed request, which is shown as code
// -1, and code 55, which opens a dialog in place of a toast.
TEST_F(CloudSaveTest, AnUploadSendsTheRecordFileAndAnswersTheServersRefusals) {
    const std::string fileText = "H4sI-stored-record";
    WriteRecordFile(fileText);
    engine::Prefs::SetString("dirtyRecord", "1");
    ServerManager::Instance().context.openId = [] { return std::string("acc-1"); };
    ServerManager::Instance().context.clientVersion = [] { return 101; };
    std::vector<std::pair<bool, std::string>> results;
    auto result = [&results](bool ok, const std::string& reply) { results.emplace_back(ok, reply); };

    struct Case {
        std::pair<bool, std::string> reply;
        std::vector<std::string> toasts;
        size_t confirms;
    } cases[] = {
        {{true, R"({"code":0,"outVO":{}})"}, {}, 0},
        {{true, R"({"code":3,"outVO":{},"errMsg":"busy"})"}, {"code 3"}, 0},
        {{false, ""}, {"code -1"}, 0},
        {{true, R"({"code":55,"outVO":{},"errMsg":102})"}, {}, 1},
    };
    for (const Case& c : cases) {
        toasts.clear();
        answers[eServerCmdId::saveGameRecord] = c.reply;
        Ctrl().SaveRecord("acc-1", true, result);
        EXPECT_EQ(toasts, c.toasts) << c.reply.second;
        // The dialogs are not cleared between cases, so this is a running total; only the last
        // case adds one.
        EXPECT_EQ(confirms.size(), c.confirms) << c.reply.second;
        ASSERT_FALSE(results.empty());
        // The caller gets the raw reply in each case, including refusals.
        EXPECT_EQ(results.back(), c.reply);
    }
    EXPECT_EQ(results.size(), 4u);
    ASSERT_EQ(Requests(eServerCmdId::saveGameRecord), 4);
    const Json& body = requests[0].body;
    EXPECT_EQ(body["data"], fileText);
    EXPECT_EQ(body["openID"], "acc-1");
    // The base info is a JSON text inside the JSON body, so it has to be parsed a second time.
    Json base = Json::parse(body["gameBaseInfo"].get<std::string>());
    EXPECT_EQ(base["openId"], "acc-1");
    // The time sent along with the record is the same text that is kept in the preferences.
    EXPECT_EQ(base["recordUpdateTime"], engine::Prefs::GetString("lastUploadRecordTime"));
    EXPECT_TRUE(Logged("上传存档时间= "));

    // Code 55: the newer version is offered; its button runs the version check and opens
    // the address the check returns.
    ASSERT_EQ(confirms.size(), 1u);
    const Confirm& offer = confirms[0];
    // The refusal carries the version as the number 102, shown with a dot between its digits as
    // 1.0.2.
    EXPECT_EQ(offer.content, "发现新版本1.0.2，更新后才能上传存档，是否前往更新？");
    EXPECT_EQ(offer.right, "更新");
    EXPECT_EQ(offer.left, "取消");
    EXPECT_EQ(offer.title, "上传存档");
    EXPECT_FALSE(offer.showClose);
    // The answer is scripted before the button is pressed, because the channel replies during the
    // call.
    answers[eServerCmdId::requestChannelInfo] = {
        true, R"({"code":0,"outVO":{"clientVersion":102,"updateUrl":"https://example.invalid/get"}})"};
    offer.onRight();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/get"});
}

// A switch takes three frames: the SDK's success queues the game switch, the game switch fetches
// the records, and the last one lands the new account. It lands even if a fetch fails, and then
// the new account starts without a local record.
TEST_F(CloudSaveTest, AnAccountSwitchEndsInTheNewAccountsRecordOrAnEmptyOne) {
    const std::string serverRecord = R"({"uid":12})";
    struct Case {
        const char* name;
        std::pair<bool, std::string> base;
        // Only a usable base record leads to the second request, for the full record.
        std::optional<std::pair<bool, std::string>> full;  // none: no full fetch expected
        bool adopted;
        const char* log;
    } cases[] = {
        {"base fails", {false, ""}, std::nullopt, false, "无法从服务器获取基础新存档"},
        {"no base record", {true, BaseReply("", 0)}, std::nullopt, false, "新账号服务器没有基础存档，删除本地存档"},
        {"full fails", {true, BaseReply("acc-2", 5)}, std::pair<bool, std::string>{false, ""}, false,
         "无法从服务器获取完整新存档"},
        {"full broken", {true, BaseReply("acc-2", 5)}, std::pair<bool, std::string>{true, FullReply("acc-2", "??")},
         false, "新账号没有完整存档（存档已损坏），删除本地存档"},
        {"full record", {true, BaseReply("acc-2", 5)},
         std::pair<bool, std::string>{true, FullReply("acc-2", RecordDataTools::CompressData(serverRecord))}, true,
         nullptr},
    };
    for (const Case& c : cases) {
        Install();
        log.emplace();
        answers[eServerCmdId::baseRecord] = c.base;
        if (c.full) answers[eServerCmdId::getGameRecord] = *c.full;
        LoginCtrl::Instance().SetLoginData(LoginData("acc-1"));
        engine::Prefs::SetString("dirtyRecord", "-1");
        LoginData next("acc-2");

        Ctrl().AddServerState(State::SwitchSDKSuccess, {std::string("acc-1"), next});
        Frame();  // the SDK switched: the game switch is queued
        EXPECT_TRUE(Logged("切换到账号acc-2真成功")) << c.name;
        EXPECT_TRUE(requests.empty()) << c.name;
        Frame();  // the game switch: base record (and full record) fetched
        // While the switch is under way the standing is unknown, so neither account's record
        // passes for the latest.
        EXPECT_EQ(Standing(), "-2") << c.name;
        ASSERT_GE(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].body["openID"], "acc-2") << c.name;
        EXPECT_TRUE(requests[0].waiting) << c.name;
        EXPECT_EQ(requests[0].tip, std::optional<std::string>("切换账号中，请稍等")) << c.name;
        EXPECT_EQ(Requests(eServerCmdId::getGameRecord), c.full ? 1 : 0) << c.name;
        // The switch flag stays off until the landing frame, although the records have been
        // fetched.
        EXPECT_FALSE(LoginCtrl::Instance().SwitchAccount()) << c.name;
        if (c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.name;
        }
        Frame();  // the switch lands
        EXPECT_TRUE(LoginCtrl::Instance().SwitchAccount()) << c.name;
        EXPECT_EQ(LoginCtrl::Instance().LoginOpenId(), "acc-2") << c.name;
        EXPECT_EQ(engine::Prefs::GetString("openId"), "acc-2") << c.name;
        std::string stored;
        // When the old record was dropped there is nothing to unpack, so the call returns false
        // and `stored` is not compared.
        bool haveRecord = RecordDataTools::DecompressData(engine::Prefs::GetString(StoredRecordKey()), stored);
        EXPECT_EQ(haveRecord && stored == serverRecord, c.adopted) << c.name;
        EXPECT_EQ(Standing(), c.adopted ? "1" : "-1") << c.name;

        // The next login finishes the switch and checks the new account's record.
        int before = static_cast<int>(requests.size());
        // Logging in clears the switch flag; the base-record request follows in the next frame.
        Ctrl().RunLogin(nullptr);
        EXPECT_FALSE(LoginCtrl::Instance().SwitchAccount()) << c.name;
        Frame();
        EXPECT_EQ(static_cast<int>(requests.size()), before + 1) << c.name;
        EXPECT_EQ(requests.back().cmd, eServerCmdId::baseRecord) << c.name;
    }

    // Back to the same account: refused with a toast, nothing queued.
    Install();
    // The id being left and the id of the new login are the same, which is what gets refused.
    Ctrl().AddServerState(State::SwitchSDKSuccess, {std::string("acc-1"), LoginData("acc-1")});
    Frame();
    EXPECT_EQ(toasts, std::vector<std::string>{"切换账号失败,不能切换到原来的账号"});
    EXPECT_EQ(Ctrl().QueuedStates(), 0u);
}

// ClearOldData sets the uid to 0 and allows one new request; until it is called again, further
// calls to InitUid send nothing.
TEST_F(CloudSaveTest, TheUidIsAskedForOncePerResetAndOnlyAnAcceptedReplyStoresIt) {
    std::vector<std::pair<bool, std::string>> results;
    auto result = [&results](bool ok, const std::string& reply) { results.emplace_back(ok, reply); };
    PlayeData::Instance().SaveUid(77, "pc-secret-1");
    // A uid is already there, so the callback hears success within the call, with an empty reply
    // and no request.
    Ctrl().InitUid(result);
    EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{{true, ""}}));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(Logged("已有uid 77"));
    // The uid may appear in the log, but the pass code must not.
    EXPECT_FALSE(Logged("pc-secret-1"));

    Ctrl().ClearOldData();
    EXPECT_EQ(PlayeData::Instance().Uid, 0);
    PlayeData::Instance().PlayerName = "Mia";
    const std::string refused = R"({"code":3,"outVO":{}})";
    answers[eServerCmdId::modifyPlayerInfo] = {true, refused};
    Ctrl().InitUid(result);
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the player's name along with the icon, background and level that hold
    // when nothing else was set.
    EXPECT_EQ(requests[0].body, (Json{{"avatorIcon", 1}, {"name", "Mia"}, {"avtorBg", 101}, {"level", 0}}));
    EXPECT_EQ(results.size(), 1u);  // the reply waits in the queue
    Frame();
    EXPECT_EQ(results.back(), std::make_pair(false, refused));
    EXPECT_EQ(PlayeData::Instance().Uid, 0);
    // The refused request has used up this reset's attempt: no request goes out and the callback
    // is not called, even though the uid is still 0.
    Ctrl().InitUid(result);  // no reset since: nothing
    Frame();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(results.size(), 2u);

    Ctrl().ClearOldData();
    const std::string accepted = R"({"code":0,"outVO":{"uid":4711,"passCode":"pc-secret-2"}})";
    answers[eServerCmdId::modifyPlayerInfo] = {true, accepted};
    bool initialised = false;
    // RunInitUid is the variant whose callback takes no arguments; it too reports only after the
    // frame that handles the reply.
    Ctrl().RunInitUid([&initialised] { initialised = true; });
    Frame();
    EXPECT_TRUE(initialised);
    EXPECT_EQ(PlayeData::Instance().Uid, 4711);
    EXPECT_EQ(PlayeData::Instance().PassCode, "pc-secret-2");
    EXPECT_TRUE(Logged("从服务器请求uid"));
    EXPECT_TRUE(Logged("从服务器获取uid 4711"));
    EXPECT_TRUE(Logged("uid初始化成功 4711"));
    EXPECT_FALSE(Logged("pc-secret-2"));
}

}  // namespace
