/*
 * Checks the account channel from both ends: the manager that sends requests and keeps server
 * time, and the record classes that parse reply text. Requests are answered through the engine's
 * dispatcher, so a test has to run the pending work before it looks for a callback. Other tests
 * hand reply texts straight to the manager's handlers and observe the toasts, callbacks, log lines
 * and stored offsets. The manager is a shared instance, reset around each fixture test, while the
 * record tests build their objects directly from JSON.
 */
#include "net/account/ServerManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace {

class JsonChannel : public ::testing::Test {
protected:
    // The comma operator runs the reset first, so the reference is bound to the instance as it
    // stands afterwards.
    JsonChannel() : sm((engine::Runtime::Reset(), ServerManager::Instance())) {}
    void TearDown() override { engine::Runtime::Reset(); }
    ServerManager& sm;
};

TEST_F(JsonChannel, SetupDerivesTheAddresses) {
    engine::LogCapture log;
    // Setup keeps the given address as the prefix and appends /food for the request address.
    sm.Setup("http://127.0.0.1:8080");
    EXPECT_TRUE(sm.Initialized());
    EXPECT_EQ(sm.serverURL, "http://127.0.0.1:8080/food");
    EXPECT_EQ(sm.prefixUrl, "http://127.0.0.1:8080");
    EXPECT_TRUE(log.Has("<color=red>[当前服务器URL]</color>    http://127.0.0.1:8080/food"));
    EXPECT_EQ(sm.whiteid.size(), 9u);
    EXPECT_EQ(sm.whiteid.front(), eServerCmdId::requestRanking);
}

TEST_F(JsonChannel, SendAnswersFailureAtTheNextFrameOnly) {
    std::vector<std::pair<bool, std::string>> answers;
    sm.GetGameRecord("open-1", true, [&](bool ok, const std::string& text) { answers.emplace_back(ok, text); });
    EXPECT_TRUE(answers.empty());  // never before Send returns
    engine::Dispatcher::RunPending(1.0);  // the next frame
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(false, std::string()));
    // A second run must not repeat the answer: each request is answered once.
    engine::Dispatcher::RunPending(2.0);
    EXPECT_EQ(answers.size(), 1u);

    // The version check takes its failure path: the text of server code -1.
    std::vector<std::string> toasts;
    sm.ui.toast = [&](const std::string& t) { toasts.push_back(t); };
    sm.ui.serverCodeText = [](int code) { return "code " + std::to_string(code); };
    // The failed request reaches the toast through the serverCodeText hook, so both hooks are set
    // before the check starts.
    sm.CheckUpdateVersion();
    engine::Dispatcher::RunPending(3.0);
    EXPECT_EQ(toasts, std::vector<std::string>{"code -1"});
}

TEST_F(JsonChannel, ServerTimeStampAdvancesOnlyOnceKnown) {
    // With no server time set yet, the 16 is dropped instead of being counted from zero. After
    // 1000 is set, three steps of 16 give 1048.
    sm.LocalUpdateServerTime(16);
    EXPECT_EQ(sm.CurServerTimeStamp(), 0);
    EXPECT_FALSE(sm.ServerTimestampInitialized());
    sm.SetCurServerTimeStamp(1000);
    for (int i = 0; i < 3; ++i) sm.LocalUpdateServerTime(16);
    EXPECT_EQ(sm.CurServerTimeStamp(), 1048);

    struct Case {
        const char* zone;
        int64_t offset;
    };
    // Offsets are milliseconds: 8 hours are 28,800,000, and 5 hours 30 minutes west are -330 *
    // 60,000 = -19,800,000. The text "8" is not accepted and leaves the previous offset in place,
    // so the order of the cases matters.
    for (const Case& c : {Case{"+08:00", 28800000}, Case{"-05:30", -19800000}, Case{"8", -19800000}}) {
        sm.OnServerTimeZone(true, std::string(R"({"code":0,"outVO":{"timeZone":")") + c.zone + "\"}}");
        EXPECT_EQ(sm.ServerTimeZoneOffset, c.offset) << c.zone;
    }
    // Local time is the server stamp plus the offset, and may be negative.
    EXPECT_EQ(sm.CurServerTimeStampLocal(), 1048 - 19800000);
    engine::LogCapture log;
    sm.OnServerTimeZone(true, "not json");
    EXPECT_TRUE(log.HasSubstring("[catch] "));
    // A reply nesting its time zone 100,000 deep is refused before anything walks it.
    log.Clear();
    sm.OnServerTimeZone(true, R"({"outVO":{"timeZone":)" + std::string(100000, '[') + std::string(100000, ']') + "}}");
    EXPECT_TRUE(log.HasSubstring("[catch] arrays and objects nested deeper than 256 levels"));
    EXPECT_EQ(sm.ServerTimeZoneOffset, -19800000);
}

TEST_F(JsonChannel, VersionReplies) {
    std::vector<std::string> toasts, urls;
    sm.ui.toast = [&](const std::string& t) { toasts.push_back(t); };
    sm.ui.serverCodeText = [](int code) { return "code " + std::to_string(code); };
    sm.context.clientVersion = [] { return 10203; };
    auto cb = [&](const std::string& u) { urls.push_back(u); };
    // Each reply ends in one toast or one address. Code 51 gives the up-to-date toast, and code 7
    // the text looked up for that code. Under code 0 the versions decide: 10203 equals the
    // client's own and only toasts, 10204 is newer and passes its address to the callback.
    sm.OnUpdateVersion(true, R"({"code":51})", cb);
    sm.OnUpdateVersion(true, R"({"code":7})", cb);
    sm.OnUpdateVersion(true, R"({"code":0,"outVO":{"clientVersion":10203,"updateUrl":"https://u"}})", cb);
    sm.OnUpdateVersion(true, R"({"code":0,"outVO":{"clientVersion":10204,"updateUrl":"https://u"}})", cb);
    EXPECT_EQ(toasts, (std::vector<std::string>{"当前已是最新版本", "code 7", "当前已是最新版本"}));
    EXPECT_EQ(urls, std::vector<std::string>{"https://u"});
}

TEST(ServerRecords, ParseTheirEnvelopes) {
    Server::ServerData none(R"({"code":0})");
    EXPECT_EQ(none.code, -1);  // no "outVO"
    EXPECT_FALSE(Server::ServerData("garbage").HaveData());

    // gameBaseInfo is JSON held inside a JSON string, so it is parsed a second time. With no
    // update time in it, the getter answers 0.
    Server::RecordBaseData base(R"({"code":0,"outVO":{"gameBaseInfo":"{\"openId\":\"o1\"}"}})");
    EXPECT_TRUE(base.HaveData());
    EXPECT_EQ(base.GetOpenId(), "o1");
    EXPECT_EQ(base.GetUpdateTime(), 0);
    // An outVO without gameBaseInfo counts as a failed reply: the code 0 in the text is replaced
    // by -1.
    Server::RecordBaseData missing(R"({"code":0,"outVO":{}})");
    EXPECT_FALSE(missing.HaveData());
    EXPECT_EQ(missing.code, -1);
    EXPECT_EQ(Server::RecordBaseData::GetJsonData("o2", 1700000000),
              R"({"openId":"o2","recordUpdateTime":"1700000000"})");

    // A numeric errMsg is accepted, and 102 reads as version 1.0.2.
    Server::SaveRecordData newer(R"({"code":55,"errMsg":102,"outVO":{}})");
    EXPECT_EQ(newer.GetNewestVersion(), "1.0.2");
    Server::SaveRecordData other(R"({"code":3,"errMsg":"nope"})");
    EXPECT_EQ(other.GetErrMsg(), "nope");

    // The uid arrives as text and is still read as a number.
    Server::ModifyPlayerData modified(R"({"code":0,"outVO":{"uid":"42","passCode":"pc"}})");
    EXPECT_EQ(modified.GetUid(), 42);
    EXPECT_EQ(modified.GetPassCode(), "pc");
}

TEST(ServerRecords, FullRecordDecodesThroughTheSaveFormat) {
    // The decoder is one slot shared by all records, so it is set before any record is built and
    // emptied at the end of the test.
    Server::RecordData::DecompressData() = [](const std::string& packed, std::string& error)
        -> std::optional<std::string> {
        if (packed == "bad") {
            error = "not base64";
            return std::nullopt;
        }
        return packed;  // stands for Base64 + GZip
    };
    Server::RecordData record(
        R"({"code":0,"outVO":{"openId":"o","data":"{\"uid\":7,\"shipData\":[{\"Unlocked\":true},{\"Unlocked\":false}],\"weekPrivilegeData\":{\"endTime\":99}}"}})");
    EXPECT_TRUE(record.HaveData());
    EXPECT_TRUE(record.DecodeSuccess());
    EXPECT_EQ(record.GetUid(), 7);
    // Of the two ships only the one with Unlocked true is counted. The absent month card below
    // reads as 0.
    EXPECT_EQ(record.GetShipCount(), 1);
    EXPECT_EQ(record.GetWeekCardTime(), 99);
    EXPECT_EQ(record.GetMonthCardTime(), 0);

    engine::LogCapture log;
    // The decoder's error text ends up at the end of the log line, and the record reports neither
    // data nor success.
    Server::RecordData broken(R"({"code":0,"outVO":{"data":"bad"}})");
    EXPECT_FALSE(broken.HaveData());
    EXPECT_FALSE(broken.DecodeSuccess());
    EXPECT_TRUE(log.Has("存档从base64转string错误 not base64"));
    Server::RecordData::DecompressData() = nullptr;
}

}  // namespace
