// Another program writing to the server's file: the server waits for its lock a bounded
// time, answers a request that could not commit with a refusal, never acknowledges a write
// that did not reach the file, and carries on by itself once the other writer is gone.
#include <sqlite3.h>

#include "ServerFixture.h"

namespace gameserver::testing {
namespace {

class OutsideWriterTest : public ServerFixture {
protected:
    void Configure(ServiceOptions& options) override { options.busyTimeoutMs = 50; }

    Reply Save(const std::string& session, const std::string& value) {
        PBNS::C2SPlayerDataSave req;
        req.set_datakey("k");
        req.set_datavalue(value);
        return Call(PBNS::PLAYER_DATA_SAVE, req, session);
    }
    std::string Get(const std::string& session) {
        PBNS::C2SPlayerDataGet req;
        req.set_datakey("k");
        return Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, req, session).datavalue();
    }
    // The value of "k" as the file holds it, read by a connection of its own.
    std::string OnDisk(int64_t uid) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(dbFile_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE uid = ?1 AND key = 'k'", -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, uid);
        std::string value = sqlite3_step(stmt) == SQLITE_ROW
                                ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                : "";
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }
};

TEST_F(OutsideWriterTest, LockedFileIsRefusedNotLostAndTheServerRecovers) {
    std::string s = Login("writer");
    int64_t uid = Uid(s);
    ASSERT_EQ(Save(s, "before").cmd, PBNS::PLAYER_DATA_SAVE);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile_.c_str(), &other), SQLITE_OK);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO cdk_codes VALUES ('X', '1')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // Every write waits, gives up and says so; reads go on.
        Reply r = Save(s, "during");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.cmd, kCommonResultCmd);
        EXPECT_EQ(r.RefusalText(), "服务器繁忙，请稍后再试");
        Reply created = Call(PBNS::USER_LOGIN, SignedLogin("newcomer" + std::to_string(round)), "2");
        EXPECT_EQ(created.cmd, kCommonResultCmd);
        EXPECT_EQ(Get(s), "before");
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

        // The other writer is gone: the next write lands and is on the file.
        ASSERT_EQ(Save(s, "after" + std::to_string(round)).cmd, PBNS::PLAYER_DATA_SAVE);
        EXPECT_EQ(OnDisk(uid), "after" + std::to_string(round));
        EXPECT_FALSE(Login("newcomer" + std::to_string(round)).empty());
        Save(s, "before");
    }
    sqlite3_close(other);
}

// A second server on the same file writes beside the first.
TEST_F(OutsideWriterTest, TwoServersShareOneFile) {
    std::string s = Login("shared");
    int64_t uid = Uid(s);
    ServiceOptions options;
    options.dbFile = dbFile_;
    options.dev = true;
    std::string error;
    auto second = GameService::Create(options, &error);
    ASSERT_TRUE(second) << error;
    PBNS::C2SPlayerDataSave req;
    req.set_datakey("k");
    req.set_datavalue("from-second");
    auto head = ReadHead(second->Handle(Frame(PBNS::PLAYER_DATA_SAVE, req), s));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->cmd, PBNS::PLAYER_DATA_SAVE);
    EXPECT_EQ(Get(s), "from-second");
    ASSERT_EQ(Save(s, "from-first").cmd, PBNS::PLAYER_DATA_SAVE);
    EXPECT_EQ(OnDisk(uid), "from-first");
}

}  // namespace
}  // namespace gameserver::testing
