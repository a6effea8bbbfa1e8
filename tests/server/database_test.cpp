// Another program writing to the server's file: the server waits for its lock a bounded
// time, answers a request that could not commit with a refusal, never acknowledges a write
// that did not reach the file, and carries on by itself once the other writer is gone.
#include <sqlite3.h>

#include <fstream>
#include <iterator>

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

// A database file the server wrote under the older schema (tests/server/data/schema5.sql):
// its gold spends kept for a skin report move to their own record, so they still pay that
// report but are never taken for a paid purchase that settles the next spend; the best
// trophy score is seeded from the stored score and the segment track's highest; an account
// kept under an older key form is found by its open id, a user name's key by none.
class OlderSchemaTest : public ServerFixture {
protected:
    void Configure(ServiceOptions& options) override {
        if (std::filesystem::exists(options.dbFile)) return;
        std::ifstream in(std::string(PAIRTABLE_SERVER_TEST_DATA) + "/schema5.sql");
        ASSERT_TRUE(in);
        const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(options.dbFile.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // "" when answered, else the refusal's text.
    std::string Call(int cmd, const google::protobuf::MessageLite& request, const std::string& session) {
        Reply r = ServerFixture::Call(cmd, request, session);
        EXPECT_TRUE(r.ok);
        return r.cmd == kCommonResultCmd ? r.RefusalText() : std::string();
    }
    int Gold(const std::string& session) {
        return Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), session).playerinfo().gold();
    }
    static PBNS::C2SSkinNew Skin(int id, int way) {
        PBNS::C2SSkinNew req;
        req.mutable_skininfo()->set_id(id);
        req.mutable_skininfo()->set_getway(way);
        return req;
    }
};

TEST_F(OlderSchemaTest, KeptSpendsMoveToTheirOwnRecordAndTheBestScoreIsSeeded) {
    const std::string spender = "old-spender-session", buyer = "old-buyer-session";
    ASSERT_EQ(PackageTables().Skin(20008)->price, 500);
    PBNS::C2SPlayerEdit spend;
    spend.set_edittype(7);
    spend.set_valuestring("-500_2");
    EXPECT_EQ(Call(PBNS::PLAYER_EDIT, spend, spender), "");
    EXPECT_EQ(Gold(spender), 500) << "the kept spend settles no second spend";
    EXPECT_EQ(Call(PBNS::SKIN_NEW, Skin(20008, 4), spender), "");
    EXPECT_EQ(Gold(spender), 500) << "the new spend pays the report";

    EXPECT_EQ(Call(PBNS::SKIN_NEW, Skin(20008, 4), buyer), "");
    EXPECT_EQ(Gold(buyer), 1000) << "the kept spend still pays the report that follows";

    // The segment skins: the buyer's track reached 1000, the spender's score is 40.
    EXPECT_EQ(Call(PBNS::SKIN_NEW, Skin(20011, 5), buyer), "");
    EXPECT_EQ(Call(PBNS::SKIN_NEW, Skin(20010, 5), spender), "皮肤无效");

    EXPECT_EQ(Uid(Login("old-mini")), 10000003) << "the client's login reaches the older form";
    EXPECT_NE(Uid(Login("name")), 10000004);
}

}  // namespace
}  // namespace gameserver::testing
