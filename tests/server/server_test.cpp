// The game server's commands over loopback HTTP: sessions, the player record, the
// key-value store, matches, the day change, skins, rankings, topics, codes and deliveries.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "ServerFixture.h"
#include "engine/codec/Digest.h"
#include "engine/codec/Signature.h"

namespace gameserver::testing {
namespace {

using ServerTest = ServerFixture;

TEST_F(ServerTest, NewLoginReplacesTheOldSessionAndUnknownSessionsAreRefused) {
    std::string first = Login("alice");
    std::string second = Login("alice");
    EXPECT_NE(first, second);
    EXPECT_EQ(Uid(second), Uid(second));

    for (std::string session : {first, std::string("2"), std::string(), std::string("nope")}) {
        Reply r = Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), session);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.cmd, kCommonResultCmd) << "session '" << session << "'";
        auto push = r.As<PBNS::S2CCommonMsgPush>();
        EXPECT_EQ(push.upcmdcode(), PBNS::PLAYER_INFO);
        EXPECT_EQ(push.resultinfo(), "请重新登录");
    }
}

// An account is what the token signs, its open id: the unsigned game and platform ids and
// the login type name no other account. An account made under an older server's key for
// these ids is kept.
TEST_F(ServerTest, OneSignedOpenIdIsOneAccount) {
    auto login = [&](const PBNS::C2SUserLogin& req) {
        return Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, req, "2").sessionid();
    };
    int64_t oldUid = 0;
    ASSERT_TRUE(service_->WithStore(
        [&](Store& store) { oldUid = store.FindOrCreateAccount("1:3:4:old-timer", 1, kNoonUtc8).value_or(0); }));
    PBNS::C2SUserLogin old = SignedLogin("old-timer");
    old.set_sdkgameid(3);
    old.set_sdkplatfromid(4);
    EXPECT_EQ(Uid(login(old)), oldUid);

    PBNS::C2SUserLogin sdk = SignedLogin("u-1");
    const int64_t a = Uid(login(sdk));
    for (int ids = 0; ids < 10; ++ids) {
        sdk.set_sdkgameid(100 + ids);
        sdk.set_sdkplatfromid(200 - ids);
        EXPECT_EQ(Uid(login(sdk)), a) << ids;
    }
    PBNS::C2SUserLogin mini;
    mini.set_logintype(2);
    mini.set_minigame_openid("u-1");
    mini.set_minigame_token(SignLoginToken(kTestSecret, "u-1", kNoonUtc8));
    EXPECT_EQ(Uid(login(mini)), a);
    EXPECT_EQ(Uid(login(old)), oldUid);
    EXPECT_GT(a, 0);
    EXPECT_LT(a, int64_t{1} << 31);

    PBNS::C2SUserLogin unknown;
    unknown.set_logintype(5);
    unknown.set_username("x");
    EXPECT_TRUE(login(unknown).empty());
}

// Only a token the publisher signed for that very player logs in; a refusal is a 501 with
// the player-facing text, and the user-name login is closed outside development servers.
TEST_F(ServerTest, LoginTokensAreVerified) {
    std::string victim = Login("victim");
    const std::string good = SignLoginToken(kTestSecret, "victim", kNoonUtc8);
    std::string tampered = good;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    struct Case {
        const char* what;
        int type;
        std::string openId, token;
    };
    const Case cases[] = {
        {"made up", 1, "victim", "v1.victim.1798340400000.0123456789abcdef"},
        {"another player's", 1, "victim", SignLoginToken(kTestSecret, "someone", kNoonUtc8)},
        {"tampered", 1, "victim", tampered},
        {"other secret", 1, "victim", SignLoginToken("not-the-secret", "victim", kNoonUtc8)},
        {"empty", 1, "victim", ""},
        {"no version", 1, "victim", good.substr(3)},
        {"bad open id", 1, "vic tim", SignLoginToken(kTestSecret, "vic tim", kNoonUtc8)},
        {"mini game, made up", 2, "victim", "v1.victim.1.00"},
        {"dated 1970", 1, "victim", SignLoginToken(kTestSecret, "victim", 1)},
        {"a day and a minute old", 1, "victim", SignLoginToken(kTestSecret, "victim", kNoonUtc8 - 24 * 3'600'000 - 60'000)},
        {"an hour ahead", 1, "victim", SignLoginToken(kTestSecret, "victim", kNoonUtc8 + 3'600'000)},
        {"dated 2200", 1, "victim", SignLoginToken(kTestSecret, "victim", 7'258'118'400'000)},
        {"issue time past 64 bits", 1, "victim", "v1.victim.99999999999999999999.00"},
        {"user name, not a dev server", 0, "", ""},
    };
    for (const auto& c : cases) {
        PBNS::C2SUserLogin req;
        req.set_logintype(c.type);
        req.set_username("victim");
        req.set_platformuserid(c.openId);
        req.set_sdkloginkey(c.token);
        req.set_minigame_openid(c.type == 2 ? c.openId : "");
        req.set_sdkgameid(7);
        req.set_sdkplatfromid(9);
        Reply r = Call(PBNS::USER_LOGIN, req, "2");
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.cmd, kCommonResultCmd) << c.what;
        if (r.cmd == kCommonResultCmd) {
            EXPECT_EQ(r.RefusalText(), "登录验证失败，请重新登录!") << c.what;
        }
    }
    // None of them took the victim's session away.
    EXPECT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), victim).cmd, PBNS::PLAYER_INFO);
    // Inside its lifetime a token logs in, a little clock skew ahead included; the GM's
    // date offset does not age it.
    for (int64_t issued : {kNoonUtc8 - 24 * 3'600'000 + 60'000, kNoonUtc8 + 60'000}) {
        const std::string openId = "inside" + std::to_string(issued);  // an account of its own
        PBNS::C2SUserLogin req = SignedLogin(openId);
        req.set_sdkloginkey(SignLoginToken(kTestSecret, openId, issued));
        EXPECT_EQ(Call(PBNS::USER_LOGIN, req, "2").cmd, PBNS::USER_LOGIN) << issued;
    }
    service_->Clock().SetOffsetMs(3 * 24 * 3'600'000);
    EXPECT_EQ(Call(PBNS::USER_LOGIN, SignedLogin("victim"), "2").cmd, PBNS::USER_LOGIN);
}

// A token used again inside its lifetime (a retry, or a replay by someone who caught it)
// answers the session it opened and never ends the player's; a token older than the one
// of the player's newest login is refused.
TEST_F(ServerTest, AReplayedTokenLeavesThePlayersSessionAlone) {
    auto login = [&](int64_t issued) {
        PBNS::C2SUserLogin req = SignedLogin("player");
        req.set_sdkloginkey(SignLoginToken(kTestSecret, "player", issued));
        return Call(PBNS::USER_LOGIN, req, "2");
    };
    auto session = [](const Reply& r) {
        PBNS::S2CUserLogin reply;
        EXPECT_TRUE(reply.ParseFromString(r.body));
        return reply.sessionid();
    };
    Reply first = login(kNoonUtc8 - 600'000);
    ASSERT_EQ(first.cmd, PBNS::USER_LOGIN);
    const std::string older = session(first);
    Reply fresh = login(kNoonUtc8);
    ASSERT_EQ(fresh.cmd, PBNS::USER_LOGIN);
    const std::string current = session(fresh);
    EXPECT_NE(current, older);
    Reply replay = login(kNoonUtc8);
    ASSERT_EQ(replay.cmd, PBNS::USER_LOGIN);
    EXPECT_EQ(session(replay), current);
    EXPECT_EQ(login(kNoonUtc8 - 600'000).cmd, kCommonResultCmd);  // the older token
    EXPECT_EQ(Call(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), current).cmd, PBNS::PLAYER_INFO);
}

// The lifetime is the deployment's.
class ShortTokenServerTest : public ServerFixture {
    void Configure(ServiceOptions& options) override { options.tokenLifetimeMs = 3'600'000; }
};

TEST_F(ShortTokenServerTest, TokensLiveAsLongAsTheDeploymentSays) {
    PBNS::C2SUserLogin req = SignedLogin("brief");
    req.set_sdkloginkey(SignLoginToken(kTestSecret, "brief", kNoonUtc8 - 3'600'000 + 1000));
    EXPECT_EQ(Call(PBNS::USER_LOGIN, req, "2").cmd, PBNS::USER_LOGIN);
    req.set_sdkloginkey(SignLoginToken(kTestSecret, "brief", kNoonUtc8 - 3'600'000 - 1000));
    EXPECT_EQ(Call(PBNS::USER_LOGIN, req, "2").cmd, kCommonResultCmd);
}

// The publisher's token service signs a token only for the install whose key owns the open
// id: its key's own open id, or an account's older open id bound once to the first key that
// proves it; a request is not good twice.
TEST_F(ServerTest, TheTokenServiceSignsOnlyForTheKeyThatOwnsTheOpenId) {
    const engine::Bytes a = *engine::Signature::NewPrivateKey(), b = *engine::Signature::NewPrivateKey();
    const std::string idA = OpenIdOfKey(*engine::Signature::PublicKeyOf(a));
    Login("oldplayer");  // an account from before installs had keys
    enum Tamper { None, WrongSignature, KeyOfOther };
    struct Case {
        const char* what;
        const engine::Bytes* key;
        std::string openId;
        int64_t requestMs;
        Tamper tamper;
        int status;
    } cases[] = {
        {"a new install's own open id", &a, idA, kNoonUtc8, None, 200},
        {"another install's open id", &b, idA, kNoonUtc8 + 1, None, 403},
        {"the same request again", &a, idA, kNoonUtc8, None, 403},
        {"a later request", &a, idA, kNoonUtc8 + 5, None, 200},
        {"a signature of other text", &a, idA, kNoonUtc8 + 6, WrongSignature, 403},
        {"a key that did not sign it", &a, idA, kNoonUtc8 + 7, KeyOfOther, 403},
        {"a time far off the clock", &a, idA, kNoonUtc8 + 600'000, None, 403},
        {"an open id no key owns and no account has", &b, "stranger", kNoonUtc8, None, 403},
        {"an existing account's older open id", &b, "oldplayer", kNoonUtc8, None, 200},
        {"that open id from another install", &a, "oldplayer", kNoonUtc8 + 10, None, 403},
    };
    for (const Case& c : cases) {
        const std::string keyHex = engine::Digest::ToHex(*engine::Signature::PublicKeyOf(*c.key));
        std::string text = TokenRequestText(c.openId, keyHex, c.requestMs);
        if (c.tamper == WrongSignature) text += "x";
        auto signature = *engine::Signature::Sign(*c.key, engine::AsBytes(text));
        nlohmann::json body = {{"openId", c.openId},
                               {"publicKey", c.tamper == KeyOfOther ? engine::Digest::ToHex(*engine::Signature::PublicKeyOf(b)) : keyHex},
                               {"requestMs", c.requestMs},
                               {"signature", engine::Digest::ToHex(signature)}};
        auto res = client_->Post(kTokenServicePath, body.dump(), "application/json");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        if (res->status != 200) continue;
        PBNS::C2SUserLogin req = SignedLogin(c.openId);
        req.set_sdkloginkey(nlohmann::json::parse(res->body).at("token").get<std::string>());
        EXPECT_EQ(Call(PBNS::USER_LOGIN, req, "2").cmd, PBNS::USER_LOGIN) << c.what;
    }
    for (const char* bad : {R"({"openId":"a b"})", R"({"openId":"x","publicKey":"zz","requestMs":1,"signature":"00"})",
                            "[]", "not json", ""}) {
        auto res = client_->Post(kTokenServicePath, bad, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << bad;
    }
}

// The token service's answer to a request for `openId` signed by `key` at `requestMs`.
int TokenStatus(httplib::Client& client, const engine::Bytes& key, const std::string& openId, int64_t requestMs,
                std::string* token = nullptr) {
    const std::string keyHex = engine::Digest::ToHex(*engine::Signature::PublicKeyOf(key));
    auto signature = *engine::Signature::Sign(key, engine::AsBytes(TokenRequestText(openId, keyHex, requestMs)));
    nlohmann::json body = {
        {"openId", openId}, {"publicKey", keyHex}, {"requestMs", requestMs}, {"signature", engine::Digest::ToHex(signature)}};
    auto res = client.Post(kTokenServicePath, body.dump(), "application/json");
    if (!res) return -1;
    if (token && res->status == 200) *token = nlohmann::json::parse(res->body).at("token").get<std::string>();
    return res->status;
}

// An account an older server made under any of its keys for the open id ("1:<id>", "2:<id>",
// "3:<id>", "1:<game>:<platform>:<id>", however many other games and platforms there are) is
// bound by the first install that asks, and its token logs in to that very account, by the
// client's own login (type 1 with its game and platform) as by the form's; keys that only look
// alike (the "_" of "kt_" read as any character, another open id ending the same) bind nothing.
TEST_F(ServerTest, AnOlderServersAccountOfEveryFormIsBoundByItsInstallExactly) {
    struct Case {
        const char* storedKey;
        const char* openId;
        int loginType, gameId, platformId;
        int status;
    } cases[] = {
        {"1:kt_first", "kt_first", 1, 7, 9, 200},
        {"2:kt_mini", "kt_mini", 2, 0, 0, 200},
        {"3:kt_game", "kt_game", 3, 0, 0, 200},
        {"1:0:0:kt_zero", "kt_zero", 1, 0, 0, 200},
        {"1:-5:77:kt_ids", "kt_ids", 1, -5, 77, 200},
        {"1:31:4:kt_late", "kt_late", 1, 31, 4, 200},
        {"1:9999:9:kt_far", "kt_far", 1, 9999, 9, 200},
        {"2:ktXlike", "kt_like", 0, 0, 0, 403},
        {"1:0:0:ktYlike2", "kt_like2", 0, 0, 0, 403},
        {"1:0:0:xkt_tail", "kt_tail", 0, 0, 0, 403},
        {"1:0:0:kt_head-more", "kt_head", 0, 0, 0, 403},
        {"4:kt_four", "kt_four", 0, 0, 0, 403},
        {"1:0:kt_two", "kt_two", 0, 0, 0, 403},
    };
    std::map<std::string, int64_t> uids;
    ASSERT_TRUE(service_->WithStore([&](Store& store) {
        // Keys of other forms among them, which the search steps over.
        for (const char* other : {"1:12345", "1:3:x", "1:7:8:someone", "1:-", "1:-x:1:kt_ids", "0:kt_first"})
            store.FindOrCreateAccount(other, 1, kNoonUtc8);
        for (int game = 0; game < 1200; ++game) store.FindOrCreateAccount("1:" + std::to_string(game) + ":0:other", 1, kNoonUtc8);
        for (const Case& c : cases) uids[c.storedKey] = store.FindOrCreateAccount(c.storedKey, 1, kNoonUtc8).value_or(0);
    }));
    int64_t ms = kNoonUtc8;
    for (const Case& c : cases) {
        const engine::Bytes key = *engine::Signature::NewPrivateKey();
        std::string token;
        EXPECT_EQ(TokenStatus(*client_, key, c.openId, ++ms, &token), c.status) << c.storedKey;
        if (c.status != 200 || token.empty()) continue;
        // Bound once: another install is refused.
        EXPECT_EQ(TokenStatus(*client_, *engine::Signature::NewPrivateKey(), c.openId, ++ms), 403) << c.storedKey;
        PBNS::C2SUserLogin client = SignedLogin(c.openId);
        client.set_sdkloginkey(token);
        EXPECT_EQ(Uid(Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, client, "2").sessionid()), uids[c.storedKey])
            << c.storedKey << ": the client's login";
        PBNS::C2SUserLogin req;
        req.set_logintype(c.loginType);
        req.set_platformuserid(c.openId);
        req.set_sdkloginkey(token);
        req.set_sdkgameid(c.gameId);
        req.set_sdkplatfromid(c.platformId);
        if (c.loginType != 1) {
            req.set_minigame_openid(c.openId);
            req.set_minigame_token(token);
        }
        EXPECT_EQ(Uid(Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, req, "2").sessionid()), uids[c.storedKey])
            << c.storedKey;
    }
}

// A public key of small order (with it, R = the key and S = 0 sign any text) gets no token,
// neither for its own open id nor for one it was bound to before such keys were refused.
TEST_F(ServerTest, ASmallOrderKeyGetsNoToken) {
    const std::string keyHex = "0100000000000000000000000000000000000000000000000000000000000000";
    const engine::Bytes key = *engine::Digest::FromHex(keyHex);
    ASSERT_TRUE(service_->WithStore([&](Store& store) { store.SavePublisherKey("bound-early", {keyHex, 0}); }));
    for (const std::string& openId : {OpenIdOfKey(key), std::string("bound-early")}) {
        const int64_t ms = kNoonUtc8;
        engine::Bytes signature = key;
        signature.resize(engine::Signature::kSignatureBytes, 0);
        nlohmann::json body = {
            {"openId", openId}, {"publicKey", keyHex}, {"requestMs", ms}, {"signature", engine::Digest::ToHex(signature)}};
        auto res = client_->Post(kTokenServicePath, body.dump(), "application/json");
        ASSERT_TRUE(res) << openId;
        EXPECT_EQ(res->status, 403) << openId;
    }
}

// Malformed, oversized and badly signed token requests are answered while another request
// holds the store's write lock: only the binding of a key waits for it.
TEST_F(ServerTest, TokenRequestsAreCheckedWithoutTheStoresLock) {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, release = false;
    std::thread holder([&] {
        service_->WithStore([&](Store&) {
            std::unique_lock lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
            holding = false;
        });
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return holding; }));
    }
    const engine::Bytes key = *engine::Signature::NewPrivateKey();
    const std::string keyHex = engine::Digest::ToHex(*engine::Signature::PublicKeyOf(key));
    nlohmann::json badSignature = {{"openId", OpenIdOfKey(*engine::Signature::PublicKeyOf(key))},
                                   {"publicKey", keyHex},
                                   {"requestMs", kNoonUtc8},
                                   {"signature", std::string(128, '0')}};
    nlohmann::json huge = badSignature;
    huge["padding"] = std::string(250 * 1024, 'x');
    httplib::Client client("127.0.0.1", http_->Port());
    client.set_read_timeout(10, 0);
    std::vector<std::pair<int, bool>> answers;  // status, whether the lock was still held
    for (const std::string& body : {badSignature.dump(), std::string("{\"openId\":"), huge.dump()}) {
        auto res = client.Post(kTokenServicePath, body, "application/json");
        std::lock_guard lock(mutex);
        answers.emplace_back(res ? res->status : -1, holding);
    }
    {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    holder.join();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], std::make_pair(403, true));
    EXPECT_EQ(answers[1], std::make_pair(400, true));
    EXPECT_EQ(answers[2], std::make_pair(413, true));  // refused before it is parsed
    EXPECT_EQ(TokenStatus(client, key, OpenIdOfKey(*engine::Signature::PublicKeyOf(key)), kNoonUtc8), 200);
}

// A stranger's fresh keys are bound no faster than new accounts are made; keys already bound
// keep getting tokens.
class FewNewAccountsServerTest : public ServerFixture {
protected:
    void Configure(ServiceOptions& options) override { options.newAccountsPerMinute = 2; }
};

TEST_F(FewNewAccountsServerTest, NewInstallKeysAreBoundNoFasterThanNewAccounts) {
    auto ask = [&](const engine::Bytes& key, int64_t ms) {
        const std::string keyHex = engine::Digest::ToHex(*engine::Signature::PublicKeyOf(key));
        const std::string openId = OpenIdOfKey(*engine::Signature::PublicKeyOf(key));
        auto signature = *engine::Signature::Sign(key, engine::AsBytes(TokenRequestText(openId, keyHex, ms)));
        nlohmann::json body = {
            {"openId", openId}, {"publicKey", keyHex}, {"requestMs", ms}, {"signature", engine::Digest::ToHex(signature)}};
        auto res = client_->Post(kTokenServicePath, body.dump(), "application/json");
        return res ? res->status : -1;
    };
    std::vector<engine::Bytes> keys;
    for (int i = 0; i < 3; ++i) keys.push_back(*engine::Signature::NewPrivateKey());
    EXPECT_EQ(ask(keys[0], kNoonUtc8), 200);
    EXPECT_EQ(ask(keys[1], kNoonUtc8), 200);
    EXPECT_EQ(ask(keys[2], kNoonUtc8), 429);
    EXPECT_EQ(ask(keys[0], kNoonUtc8 + 1), 200);
}

// Fresh installs and fresh accounts from 8 threads at once, on the running clock, take no
// more than the minute's budget; a tester's date set back on the server frees none of it.
class BudgetServerTest : public ServerFixture {
protected:
    void Configure(ServiceOptions& options) override { options.newAccountsPerMinute = 16; }
};

TEST_F(BudgetServerTest, EightThreadsOfFreshInstallsTakeNoMoreThanTheMinutesBudget) {
    service_->Clock().Unfreeze();
    auto wallMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // A fresh install's key bound, then a fresh account's login: 200 and a session, or not.
    auto freshKey = [&](httplib::Client& client) {
        const engine::Bytes key = *engine::Signature::NewPrivateKey();
        return TokenStatus(client, key, OpenIdOfKey(*engine::Signature::PublicKeyOf(key)), wallMs()) == 200;
    };
    std::atomic<int> serial{0};
    auto freshAccount = [&](httplib::Client& client) {
        const std::string openId = "budget" + std::to_string(serial++);
        PBNS::C2SUserLogin login = SignedLogin(openId);
        login.set_sdkloginkey(SignLoginToken(kTestSecret, openId, wallMs()));
        auto res = client.Post("/food", {{"sessionId", "2"}}, Frame(PBNS::USER_LOGIN, login), "application/x-www-form-urlencoded");
        auto head = res && res->status == 200 ? ReadHead(res->body) : std::nullopt;
        PBNS::S2CUserLogin reply;
        return head && head->cmd == PBNS::USER_LOGIN && reply.ParseFromString(std::string(Body(res->body))) &&
               !reply.sessionid().empty();
    };
    constexpr int kThreads = 8, kEach = 12;
    std::atomic<int> keys{0}, accounts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", http_->Port());
            for (int i = 0; i < kEach; ++i) {
                keys += freshKey(client) ? 1 : 0;
                accounts += freshAccount(client) ? 1 : 0;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(keys.load(), 16);
    EXPECT_EQ(accounts.load(), 16);
    service_->Clock().SetOffsetMs(-2 * 3'600'000);
    EXPECT_FALSE(freshKey(*client_)) << "the date set back";
    EXPECT_FALSE(freshAccount(*client_)) << "the date set back";
}

// The newest login of an account is kept in the store: an older token stays refused after a
// restart, while the newest one still answers its session.
TEST_F(ServerTest, AnOlderTokenThanTheNewestLoginStaysRefusedAfterARestart) {
    PBNS::C2SUserLogin older = SignedLogin("kept"), newer = SignedLogin("kept");
    older.set_sdkloginkey(SignLoginToken(kTestSecret, "kept", kNoonUtc8 - 60'000));
    newer.set_sdkloginkey(SignLoginToken(kTestSecret, "kept", kNoonUtc8 - 1000));
    const std::string session = Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, newer, "2").sessionid();
    EXPECT_EQ(Call(PBNS::USER_LOGIN, older, "2").cmd, kCommonResultCmd);
    RestartServer();
    EXPECT_EQ(Call(PBNS::USER_LOGIN, older, "2").cmd, kCommonResultCmd);
    EXPECT_EQ(Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, newer, "2").sessionid(), session);
}

TEST_F(ServerTest, PlayerInfoAlwaysCarriesItsRecords) {
    std::string s = Login("bob");
    auto info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s);
    ASSERT_TRUE(info.has_playerinfo());
    EXPECT_TRUE(info.playerinfo().has_playerinfobase());
    EXPECT_TRUE(info.playerinfo().has_showinfo());
    EXPECT_EQ(info.playerinfo().showinfo().skinid(), 20001);
    EXPECT_EQ(info.playerinfo().passcountother().count(9), 1u);
    EXPECT_TRUE(info.playerinfo().canchangeprovince());
    auto login = Expect<PBNS::S2CPlayerLogin>(PBNS::PLAYER_LOGIN, PBNS::C2SPlayerLogin(), s);
    EXPECT_TRUE(login.has_playerinfobase());
}

TEST_F(ServerTest, PlayerEdits) {
    std::string s = Login("carol");
    auto edit = [&](int type, const std::string& text, int value) {
        PBNS::C2SPlayerEdit req;
        req.set_edittype(type);
        req.set_valuestring(text);
        req.set_valueint(value);
        return Call(PBNS::PLAYER_EDIT, req, s);
    };
    struct Case {
        int type;
        std::string text;
        int value;
        bool accepted;
        int goldAfter;
    };
    const Case cases[] = {
        {7, "150_1", 0, true, 150},     {7, "-100_2", 0, true, 50},  {7, "-51_2", 0, false, 50},
        {7, "100_2", 0, false, 50},     {7, "-5_1", 0, false, 50},   {7, "abc", 0, false, 50},
        {7, "10_3", 0, false, 50},      {7, "1x_1", 0, false, 50},   {7, "99999999999_1", 0, false, 50},
        {7, "_1", 0, false, 50},        {9, "30_1", 0, true, 50},    {1, "厨神", 0, true, 50},
        {1, "", 0, false, 50},          {3, "", 20002, true, 50},    {3, "", 123, false, 50},
        {8, "3", 0, true, 50},          {5, "", 0, false, 50},       {6, "", 0, false, 50},
        {4, "", 35, false, 50},         {4, "", 12, true, 50},       {4, "", 13, false, 50},
        // The extremes of a 64-bit amount are refused, not negated.
        {7, "-9223372036854775808_2", 0, false, 50}, {9, "-9223372036854775808_2", 0, false, 50},
        {7, "9223372036854775807_1", 0, false, 50},  {7, "-9223372036854775809_2", 0, false, 50},
        // Names with control characters (C0, DEL, C1) are refused.
        {1, "a\x01" "b", 0, false, 50}, {1, "tab\there", 0, false, 50}, {1, "a\x7f", 0, false, 50},
        {1, "a\xc2\x85" "b", 0, false, 50},
        // Icons: web addresses of http(s) only, without control characters.
        {2, "https://pics.example/a.png", 0, true, 50}, {8, "HTTP://pics.example/b.jpg", 0, true, 50},
        {2, "javascript:alert(1)", 0, false, 50},        {2, "file:///etc/passwd", 0, false, 50},
        {2, "https://x/\r\nSet-Cookie: a", 0, false, 50}, {8, "https://x/a\x7f", 0, false, 50},
        {2, "https://", 0, false, 50},                   {2, "7", 0, false, 50},
        {8, "3", 0, true, 50},
    };
    for (const auto& c : cases) {
        Reply r = edit(c.type, c.text, c.value);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.cmd == PBNS::PLAYER_EDIT, c.accepted) << c.type << " " << c.text << " " << c.value;
        if (r.cmd == PBNS::PLAYER_EDIT) {
            EXPECT_EQ(r.As<PBNS::S2CPlayerEdit>().playerinfo().gold(), c.goldAfter);
        }
    }
    auto info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo();
    EXPECT_EQ(info.gold(), 50);
    EXPECT_EQ(info.diamond(), 30);
    EXPECT_EQ(info.showinfo().showname(), "厨神");
    EXPECT_EQ(info.showinfo().skinid(), 20002);
    EXPECT_EQ(info.showinfo().showiconurl(), "3");
    // The region takes effect the next day and cannot be changed again before.
    EXPECT_EQ(info.playerinfobase().provinceid(), 0);
    EXPECT_FALSE(info.canchangeprovince());
    service_->Clock().Advance(12 * 3'600'000);
    info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo();
    EXPECT_EQ(info.playerinfobase().provinceid(), 12);
    EXPECT_TRUE(info.canchangeprovince());
}

// A read or a save of more keys than the store may hold is refused whole.
TEST_F(ServerTest, RequestsOfMoreKeysThanTheQuotaAreRefusedWhole) {
    std::string s = Login("greedy");
    Grow(s);  // past the young stage's smaller share
    for (int keys : {512, 513}) {
        PBNS::C2SPlayerDataGet get;
        for (int k = 0; k < keys; ++k) get.add_datakeys("k" + std::to_string(k));
        Reply r = Call(PBNS::PLAYER_DATA_GET, get, s);
        EXPECT_EQ(r.cmd, keys <= 512 ? PBNS::PLAYER_DATA_GET : kCommonResultCmd) << keys;
        PBNS::C2SPlayerDataSave save;
        save.set_datakey("single");
        save.set_datavalue("v");
        for (int k = 1; k < keys; ++k) {
            auto* e = save.add_keyvaluemap();
            e->set_key("s" + std::to_string(k + 1000 * (keys - 512)));
            e->set_value("v");
        }
        EXPECT_EQ(Call(PBNS::PLAYER_DATA_SAVE, save, s).cmd, keys <= 512 ? PBNS::PLAYER_DATA_SAVE : kCommonResultCmd)
            << keys;
    }
    // Nothing of the refused save was kept.
    PBNS::C2SPlayerDataGet get;
    get.add_datakeys("s1001");
    EXPECT_EQ(Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, get, s).keyvaluemap(0).value(), "");
}

// A segment reward row's items are claimed once each (the client grants only on the save's
// answer): the server keeps its own record of them, so flags written back to 0 or a changed
// text claim nothing again, while the reader's repairs and an item the table added later pass.
// What the store cannot judge it keeps as written: item counts, a shop take beyond the day's
// limit, a gold claim that comes as its own edit.
TEST_F(ServerTest, ARepeatedSegmentClaimIsRefusedWhileOtherWritesPass) {
    std::string s = Login("claimer");
    auto save = [&](const std::string& key, const std::string& value) {
        PBNS::C2SPlayerDataSave req;
        auto* e = req.add_keyvaluemap();
        e->set_key(key);
        e->set_value(value);
        return Call(PBNS::PLAYER_DATA_SAVE, req, s).cmd == PBNS::PLAYER_DATA_SAVE;
    };
    // key, value, accepted
    for (auto [key, value, accepted] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"segmentReward_300", "10001-1", true},                   // a part of a row claims nothing
             {"segmentReward_300", "10001-1~20010-0~10002-0", true},   // the reader's repair
             {"segmentReward_300", "10001-1~20010-1~10002-1", true},   // the repaired row's claim
             {"segmentReward_300", "10001-1~20010-1~10002-1", false},  // the same claim again
             {"segmentReward_300", "10001-1~20010-1", true},
             {"segmentReward_300", "10001-1~20010-1~10002-1~", false},  // a trailing "~"
             {"segmentReward_300", "10001-0~20010-0~10002-0", true},   // the flags written back to 0
             {"segmentReward_300", "10001-1~20010-1~10002-1", false},  // claim the same items again
             {"segmentReward_300", "20010-1~10002-1~10001-1", false},  // in another order
             {"segmentReward_100", "10001-1~10002-1", true},           // another row
             {"segmentReward_100", "10001-1~10002-1~80002-1", false},  // an item of no table row
             {"ShopDailyKey_10001", "99", true},
             {"IceboundProp", "99999", true}}) {
        EXPECT_EQ(save(key, value), accepted) << key << " " << value;
    }
    PBNS::C2SPlayerDataGet get;
    get.set_datakey("segmentReward_300");
    EXPECT_EQ(Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, get, s).datavalue(), "10001-0~20010-0~10002-0");
}

// An item a later table adds to a claimed row stays claimable: the record is per item.
class SegmentTableTest : public ServerFixture {
protected:
    void Configure(ServiceOptions& options) override {
        if (!extraItem_) return;
        for (auto& row : options.tables.segmentRewards)
            if (row.classScore == 300) row.items.emplace_back(80002, 1);
    }
    bool extraItem_ = false;
};

TEST_F(SegmentTableTest, AnItemTheTableAddsLaterStaysClaimable) {
    auto save = [&](const std::string& value) {
        PBNS::C2SPlayerDataSave req;
        req.set_datakey("segmentReward_300");
        req.set_datavalue(value);
        return Call(PBNS::PLAYER_DATA_SAVE, req, Login("claimer")).cmd == PBNS::PLAYER_DATA_SAVE;
    };
    EXPECT_TRUE(save("10001-1~20010-1~10002-1"));
    extraItem_ = true;
    RestartServer();
    EXPECT_TRUE(save("10001-1~20010-1~10002-1~80002-0")) << "the reader's repair";
    EXPECT_TRUE(save("10001-1~20010-1~10002-1~80002-1")) << "the new item's claim";
    EXPECT_FALSE(save("10001-1~20010-1~10002-1~80002-1"));
}

TEST_F(ServerTest, StoreWritesKeepOtherKeysAndBatchReadsAnswerEveryKey) {
    std::string s = Login("dave");
    PBNS::C2SPlayerDataSave single;
    single.set_datakey("PhysicalStrength");
    single.set_datavalue("3");
    Expect<PBNS::S2CPlayerDataSave>(PBNS::PLAYER_DATA_SAVE, single, s);
    PBNS::C2SPlayerDataSave batch;
    for (auto [k, v] : {std::pair{"LastRefreshDay", "20814"}, std::pair{"firstPlayPVP", "1-0"}}) {
        auto* e = batch.add_keyvaluemap();
        e->set_key(k);
        e->set_value(v);
    }
    Expect<PBNS::S2CPlayerDataSave>(PBNS::PLAYER_DATA_SAVE, batch, s);

    PBNS::C2SPlayerDataGet get;
    for (const char* k : {"firstPlayPVP", "missing", "PhysicalStrength", "LastRefreshDay"}) get.add_datakeys(k);
    auto reply = Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, get, s);
    std::map<std::string, std::string> got;
    for (const auto& e : reply.keyvaluemap()) got[e.key()] = e.value();
    EXPECT_EQ(got, (std::map<std::string, std::string>{
                       {"firstPlayPVP", "1-0"}, {"missing", ""}, {"PhysicalStrength", "3"}, {"LastRefreshDay", "20814"}}));

    // A key asked for twice is answered once, at its first place.
    PBNS::C2SPlayerDataGet repeated;
    for (const char* k : {"missing", "firstPlayPVP", "missing", "firstPlayPVP"}) repeated.add_datakeys(k);
    std::vector<std::string> order;
    const auto repeatedReply = Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, repeated, s);
    for (const auto& e : repeatedReply.keyvaluemap()) order.push_back(e.key() + "=" + e.value());
    EXPECT_EQ(order, (std::vector<std::string>{"missing=", "firstPlayPVP=1-0"}));

    PBNS::C2SPlayerDataGet one;
    one.set_datakey("PhysicalStrength");
    auto single_reply = Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, one, s);
    EXPECT_EQ(single_reply.datakey(), "PhysicalStrength");
    EXPECT_EQ(single_reply.datavalue(), "3");

    // Another player's store is its own.
    std::string other = Login("erin");
    EXPECT_EQ(Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, one, other).datavalue(), "");
}

// Clients on their own connections at once: every write lands and every read sees its own
// latest value, with no lost gold update.
TEST_F(ServerTest, ConcurrentClientsKeepTheirOwnRecords) {
    constexpr int kClients = 8, kRounds = 25;
    std::vector<std::string> sessions;
    for (int c = 0; c < kClients; ++c) sessions.push_back(Login("conc" + std::to_string(c)));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", http_->Port());
            httplib::Headers headers{{"sessionId", sessions[c]}};
            auto call = [&](int cmd, const google::protobuf::MessageLite& req) -> std::string {
                auto res = client.Post("/food", headers, Frame(cmd, req), "application/x-www-form-urlencoded");
                auto head = res && res->status == 200 ? ReadHead(res->body) : std::nullopt;
                if (!head || head->cmd != cmd) return {};
                return std::string(Body(res->body));
            };
            for (int i = 0; i < kRounds; ++i) {
                PBNS::C2SPlayerDataSave save;
                save.set_datakey("round");
                save.set_datavalue(std::to_string(c * 1000 + i));
                call(PBNS::PLAYER_DATA_SAVE, save);
                PBNS::C2SPlayerDataGet get;
                get.set_datakey("round");
                PBNS::S2CPlayerDataGet got;
                if (!got.ParseFromString(call(PBNS::PLAYER_DATA_GET, get)) ||
                    got.datavalue() != std::to_string(c * 1000 + i))
                    ++wrong;
                PBNS::C2SPlayerEdit edit;
                edit.set_edittype(7);
                edit.set_valuestring("1_1");
                call(PBNS::PLAYER_EDIT, edit);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    for (const std::string& s : sessions)
        EXPECT_EQ(Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().gold(), kRounds);
}

TEST_F(ServerTest, GamePassNeedsTheOwnUnfinishedBattle) {
    std::string a = Login("fay"), b = Login("gus");
    PBNS::C2SGameStart start;
    start.set_type(1);
    std::string battle = Expect<PBNS::S2CGameStart>(PBNS::GAME_START, start, a).battleid();
    EXPECT_FALSE(battle.empty());

    PBNS::C2SGamePass pass;
    pass.set_battleid(battle);
    pass.set_iswin(true);
    pass.set_usetimems(30000);
    service_->Clock().Advance(30000);
    EXPECT_EQ(Call(PBNS::GAME_PASS, pass, b).cmd, kCommonResultCmd);  // foreign
    auto base = Expect<PBNS::S2CGamePass>(PBNS::GAME_PASS, pass, a).playerinfobase();
    EXPECT_EQ(base.todayplaycountcommon(), 1);
    EXPECT_EQ(base.todaypasscountcommon(), 1);
    EXPECT_EQ(Call(PBNS::GAME_PASS, pass, a).cmd, kCommonResultCmd);  // finished
    pass.set_battleid("no-such-battle");
    EXPECT_EQ(Call(PBNS::GAME_PASS, pass, a).cmd, kCommonResultCmd);
    start.set_type(8);  // never a play type
    EXPECT_EQ(Call(PBNS::GAME_START, start, a).cmd, kCommonResultCmd);
}

// Matches started and never reported leave a few rows per player, not one each: a start
// beyond the bound ends the oldest open battle as abandoned.
TEST_F(ServerTest, UnreportedBattlesStayBounded) {
    std::string s = Login("starter");
    PBNS::C2SGameStart start;
    start.set_type(1);
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(Expect<PBNS::S2CGameStart>(PBNS::GAME_START, start, s).battleid());
    int rows = 0;
    ASSERT_TRUE(service_->WithStore([&](Store& store) {
        for (const auto& id : ids) rows += store.Battle(id) ? 1 : 0;
    }));
    EXPECT_LE(rows, 12);
    service_->Clock().Advance(30000);
    PBNS::C2SGamePass pass;
    pass.set_usetimems(30000);
    pass.set_battleid(ids.front());
    EXPECT_EQ(Call(PBNS::GAME_PASS, pass, s).cmd, kCommonResultCmd);  // abandoned
    pass.set_battleid(ids.back());
    EXPECT_EQ(Call(PBNS::GAME_PASS, pass, s).cmd, PBNS::GAME_PASS);
    // Another player's starts end none of this one's.
    std::string other = Login("other-starter");
    for (int i = 0; i < 10; ++i) Expect<PBNS::S2CGameStart>(PBNS::GAME_START, start, other);
    pass.set_battleid(ids[ids.size() - 2]);
    EXPECT_EQ(Call(PBNS::GAME_PASS, pass, s).cmd, PBNS::GAME_PASS);
}

// A match report cannot claim more score than the time since its start (plus a grace) allows at
// the best combo. Its use time may exceed that time: a fixed-step client plays faster than the clock.
TEST_F(ServerTest, MatchReportsAreHeldToWhatTheServerSaw) {
    std::string s = Login("honest");
    struct Case {
        int64_t playedMs;
        int useTimeMs;
        int score;
        bool accepted;
    };
    const Case cases[] = {
        {10'000, 10'000, 300, true},   {10'000, 15'000, 0, true},   {10'000, 15'001, 0, true},
        {10'000, 10'000, 483, true},   {10'000, 10'000, 484, false}, {0, 0, 5000, false},
        {600'000, 600'000, 5000, true}, {0, 60'000, 0, true},
    };
    for (const auto& c : cases) {
        PBNS::C2SGameStart start;
        start.set_type(kPlayUnlimitedTime);
        PBNS::C2SGamePass pass;
        pass.set_battleid(Expect<PBNS::S2CGameStart>(PBNS::GAME_START, start, s).battleid());
        service_->Clock().Advance(c.playedMs);
        pass.set_usetimems(c.useTimeMs);
        pass.set_score(c.score);
        Reply r = Call(PBNS::GAME_PASS, pass, s);
        EXPECT_EQ(r.cmd == PBNS::GAME_PASS, c.accepted) << c.playedMs << " " << c.useTimeMs << " " << c.score;
    }
    EXPECT_EQ(Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().unlimitedtimemaxscore(),
              5000);
}

// The store holds a bounded number of keys and bytes per player (each key counted with its
// row's cost); a save beyond either is refused whole, and replacing a value counts only the
// difference.
TEST_F(ServerTest, StoreQuotaPerPlayer) {
    auto save = [&](const std::string& s, const std::string& prefix, int from, int to, size_t bytes) {
        PBNS::C2SPlayerDataSave req;
        for (int i = from; i < to; ++i) {
            auto* e = req.add_keyvaluemap();
            e->set_key(prefix + std::to_string(i));
            e->set_value(std::string(bytes, 'v'));
        }
        return Call(PBNS::PLAYER_DATA_SAVE, req, s);
    };
    auto get = [&](const std::string& s, const std::string& key) {
        PBNS::C2SPlayerDataGet req;
        req.set_datakey(key);
        return Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, req, s).datavalue();
    };
    std::string keys = Login("many-keys");
    Grow(keys);  // past the young stage's smaller share
    for (int from = 0; from < 512; from += 128) ASSERT_EQ(save(keys, "k", from, from + 128, 1).cmd, PBNS::PLAYER_DATA_SAVE);
    Reply full = save(keys, "k", 511, 513, 2);
    EXPECT_EQ(full.cmd, kCommonResultCmd);
    EXPECT_EQ(full.RefusalText(), "存储空间已满");
    EXPECT_EQ(get(keys, "k512"), "");
    EXPECT_EQ(get(keys, "k511"), "v");  // the refused save kept nothing
    EXPECT_EQ(save(keys, "k", 0, 1, 3).cmd, PBNS::PLAYER_DATA_SAVE);

    std::string bytes = Login("big-values");
    Grow(bytes);
    for (int from = 0; from < 63; from += 9) ASSERT_EQ(save(bytes, "b", from, from + 9, 16 * 1024).cmd, PBNS::PLAYER_DATA_SAVE);
    EXPECT_EQ(save(bytes, "b", 63, 64, 16 * 1024).cmd, kCommonResultCmd);
    EXPECT_EQ(save(bytes, "b", 0, 1, 1).cmd, PBNS::PLAYER_DATA_SAVE);
    EXPECT_EQ(save(bytes, "b", 63, 64, 16 * 1024).cmd, PBNS::PLAYER_DATA_SAVE);
    // Another player's store is untouched by this one's quota.
    EXPECT_EQ(save(Login("fresh"), "b", 0, 2, 800).cmd, PBNS::PLAYER_DATA_SAVE);
}

TEST_F(ServerTest, PassesAreBookedPerPlayTypeAndTodayResetsAtMidnightUtc8) {
    std::string s = Login("hal");
    auto play = [&](int type, bool win, int score = 0) { PlayMatch(s, type, win, score); };
    play(1, true);
    play(1, false);
    play(2, true);
    play(3, true, 987);
    play(3, false, 500);
    play(9, true);
    play(5, true);
    auto info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo();
    EXPECT_EQ(info.playerinfobase().todayplaycountcommon(), 2);
    EXPECT_EQ(info.playerinfobase().todaypasscountcommon(), 1);
    EXPECT_EQ(info.playerinfobase().todaypasscounttopic(), 1);
    EXPECT_EQ(info.playerinfobase().todayplaycountunlimitedtime(), 2);
    EXPECT_EQ(info.unlimitedtimemaxscore(), 987);
    EXPECT_EQ(info.passcountother().at(9), 1);
    EXPECT_EQ(info.passcounthell(), 1);

    // One millisecond before midnight UTC+8 it is still today; at midnight today starts over.
    service_->Clock().SetFixedNow(kMidnightUtc8 + ServerClock::kDayMs - 1);
    info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo();
    EXPECT_EQ(info.playerinfobase().todayplaycountcommon(), 2);
    service_->Clock().Advance(1);
    info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo();
    EXPECT_EQ(info.playerinfobase().todayplaycountcommon(), 0);
    EXPECT_EQ(info.playerinfobase().todaypasscountcommon(), 0);
    EXPECT_EQ(info.playerinfobase().todaypasscounttopic(), 0);
    EXPECT_EQ(info.passcountcommon(), 1);  // totals stay
    EXPECT_EQ(info.passcounttopic(), 1);
}

TEST_F(ServerTest, ServerTimeFollowsTheClock) {
    std::string s = Login("ida");
    auto time = Expect<PBNS::S2CGetServerTime>(PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME, PBNS::C2SGetServerTime(), s);
    EXPECT_EQ(time.timevalue(), kNoonUtc8);
    EXPECT_EQ(time.timestr(), "2026-12-27 12:00:00");
    PBNS::C2SGm gm;
    gm.set_gmcode("setDate");
    gm.set_gmparameter("2026-12-28 0:0:0");
    EXPECT_EQ(Call(PBNS::COMMON_GM, gm, s).cmd, kCommonResultCmd);  // not a development server
}

class DevServerTest : public ServerFixture {
    void Configure(ServiceOptions& options) override {
        options.dev = true;
        options.gmTesters = {"jay"};
    }
};

TEST_F(DevServerTest, UserNameLoginOpensOnlyOnADevelopmentServer) {
    PBNS::C2SUserLogin req;
    req.set_username("dev-user");
    std::string first = Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, req, "2").sessionid();
    ASSERT_FALSE(first.empty());
    int64_t uid = Uid(first);
    EXPECT_EQ(Uid(Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, req, "2").sessionid()), uid);
    PBNS::C2SUserLogin empty;  // no user name
    EXPECT_TRUE(Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, empty, "2").sessionid().empty());
}

TEST_F(DevServerTest, GmMovesServerTimeAndAbilitySpeed) {
    std::string s = Login("jay");
    PBNS::C2SGm gm;
    gm.set_gmcode("setDate");
    gm.set_gmparameter("2026-12-28 0:0:0");
    Expect<PBNS::S2CGm>(PBNS::COMMON_GM, gm, s);
    auto time = Expect<PBNS::S2CGetServerTime>(PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME, PBNS::C2SGetServerTime(), s);
    EXPECT_EQ(time.timevalue(), kMidnightUtc8 + ServerClock::kDayMs);
    gm.set_gmparameter("tomorrow");
    EXPECT_EQ(Call(PBNS::COMMON_GM, gm, s).cmd, kCommonResultCmd);

    gm.set_gmcode("changeAbilitySpeed");
    gm.set_gmparameter("4.5");
    Expect<PBNS::S2CGm>(PBNS::COMMON_GM, gm, s);
    EXPECT_FLOAT_EQ(Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().pvpabilityspeed(),
                    4.5f);
    gm.set_gmparameter("-1");
    EXPECT_EQ(Call(PBNS::COMMON_GM, gm, s).cmd, kCommonResultCmd);
}

// What the tester's date command on a development server gives beyond the clock: each date
// moved a day forward is another server day of play, so an account grown in one sitting is of
// long standing after two steps, and every day-bound share (the day's gold gains, region
// passes) opens again; the per-minute budgets do not move with it.
TEST_F(DevServerTest, TheTestersDateMakesServerDaysOfPlay) {
    std::string s = Login("jay");
    for (int i = 0; i < 31; ++i) PlayMatch(s, 1, false, 3);
    auto playDays = [&] {
        const int64_t uid = Uid(s);
        int days = -1;
        EXPECT_TRUE(service_->WithStore([&](Store& store) { days = store.LoadPlayer(uid, 0)->playDays; }));
        return days;
    };
    EXPECT_EQ(playDays(), 1);
    PBNS::C2SGm gm;
    gm.set_gmcode("setDate");
    for (const char* date : {"2026-12-28 12:0:0", "2026-12-29 12:0:0"}) {
        gm.set_gmparameter(date);
        Expect<PBNS::S2CGm>(PBNS::COMMON_GM, gm, s);
        PlayMatch(s, 1, false, 3);
    }
    EXPECT_EQ(playDays(), 3);
    std::printf("[ figure ] the tester's date: three server days of play after 33 minutes and two date steps "
                "(baseline: two days of the clock)\n");
}

TEST_F(DevServerTest, GmIsForTesterAccountsOnly) {
    PBNS::C2SGm gm;
    gm.set_gmcode("setDate");
    gm.set_gmparameter("2026-12-28 0:0:0");
    // A signed account that is not on the tester list is refused and the clock stays.
    std::string other = Login("not-a-tester");
    EXPECT_EQ(Call(PBNS::COMMON_GM, gm, other).cmd, kCommonResultCmd);
    auto time = Expect<PBNS::S2CGetServerTime>(PBNS::COMMON_HEARTBEAT_AND_SERVER_TIME, PBNS::C2SGetServerTime(), other);
    EXPECT_EQ(time.timevalue(), kNoonUtc8);
    gm.set_gmcode("changeAbilitySpeed");
    gm.set_gmparameter("4.5");
    EXPECT_EQ(Call(PBNS::COMMON_GM, gm, other).cmd, kCommonResultCmd);
    // The user-name login's accounts are testers.
    PBNS::C2SUserLogin dev;
    dev.set_username("dev-user");
    std::string named = Expect<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, dev, "2").sessionid();
    Expect<PBNS::S2CGm>(PBNS::COMMON_GM, gm, named);
}

TEST_F(ServerTest, SkinsAreBookedOnceAndListed) {
    std::string s = Login("kim");
    for (int id : {20001, 20003, 20001}) {
        PBNS::C2SSkinNew req;
        req.mutable_skininfo()->set_id(id);
        req.mutable_skininfo()->set_getway(id == 20003 ? 1 : 0);  // 20003 is a rewarded-video skin
        Expect<PBNS::S2CSkinNew>(PBNS::SKIN_NEW, req, s);
    }
    PBNS::C2SSkinNew bad;
    bad.mutable_skininfo()->set_id(999);
    EXPECT_EQ(Call(PBNS::SKIN_NEW, bad, s).cmd, kCommonResultCmd);
    auto list = Expect<PBNS::S2CSkinList>(PBNS::SKIN_MY_LIST, PBNS::C2SSkinList(), s);
    ASSERT_EQ(list.skininfos_size(), 2);
    EXPECT_EQ(list.skininfos(0).id(), 20001);
    EXPECT_EQ(list.skininfos(1).id(), 20003);
}

TEST_F(ServerTest, RankingsCountTodaysPassesByRegion) {
    // Two players in region 5 (one with skin 20002), one in region 9; regions apply next day.
    auto player = [&](const std::string& name, int region, int skin, int wins) {
        std::string s = Login(name);
        PBNS::C2SPlayerEdit edit;
        edit.set_edittype(4);
        edit.set_valueint(region);
        Expect<PBNS::S2CPlayerEdit>(PBNS::PLAYER_EDIT, edit, s);
        edit.set_edittype(3);
        edit.set_valueint(skin);
        Expect<PBNS::S2CPlayerEdit>(PBNS::PLAYER_EDIT, edit, s);
        return std::pair{s, wins};
    };
    std::vector<std::pair<std::string, int>> players = {player("p1", 5, 20001, 2), player("p2", 5, 20002, 1),
                                                        player("p3", 9, 20001, 4)};
    service_->Clock().Advance(ServerClock::kDayMs);
    for (auto& [s, wins] : players) {
        Grow(s);  // a young account's passes count for no region
        for (int i = 0; i < wins; ++i) PlayMatch(s, 1, true);
    }
    std::string s = players[0].first;
    auto list = Expect<PBNS::S2CRankList>(PBNS::RANK_LIST, PBNS::C2SRankList(), s);
    ASSERT_EQ(list.rankinfobases_size(), 35);
    EXPECT_EQ(list.rankinfobases(0).provinceorteamid(), 9);
    EXPECT_EQ(list.rankinfobases(0).passcount(), 4);
    EXPECT_EQ(list.rankinfobases(1).provinceorteamid(), 5);
    EXPECT_EQ(list.rankinfobases(1).passcount(), 3);
    EXPECT_EQ(list.rankinfobases(34).rankindex(), 35);

    PBNS::C2SRankInfo info;
    info.set_rankindexstart(-3);
    info.set_rankindexend(2);
    auto places = Expect<PBNS::S2CRankInfo>(PBNS::RANK_INFO, info, s);
    ASSERT_EQ(places.rankinfos_size(), 2);
    ASSERT_EQ(places.rankinfos(1).skininfos_size(), 2);
    EXPECT_EQ(places.rankinfos(1).skininfos(0).id(), 20001);
    EXPECT_EQ(places.rankinfos(1).skininfos(0).count(), 2);
    info.set_rankindexstart(34);
    info.set_rankindexend(99);
    places = Expect<PBNS::S2CRankInfo>(PBNS::RANK_INFO, info, s);
    ASSERT_EQ(places.rankinfos_size(), 2);
    EXPECT_EQ(places.rankinfos(1).rankinfobase().rankindex(), 35);
}

TEST_F(ServerTest, UnlimitedTimeRankingAlwaysCarriesTheOwnEntry) {
    auto run = [&](const std::string& s, int score) { PlayMatch(s, 3, false, score); };
    std::string a = Login("ua"), b = Login("ub"), c = Login("uc");
    run(a, 500);
    run(b, 900);
    PBNS::C2SGeneraldutyRankInfo req;
    req.set_ranktype(PBNS::UNLIMITED_TIME);
    req.set_rankindexstart(1);
    req.set_rankindexend(200);
    auto reply = Expect<PBNS::S2CGeneraldutyRankInfo>(PBNS::RANK_INFO_GENERALDUTY, req, a);
    ASSERT_EQ(reply.rankinfos_size(), 2);
    EXPECT_EQ(reply.rankinfos(0).score(), 900);
    EXPECT_EQ(reply.myrankinfo().rankindex(), 2);
    EXPECT_EQ(reply.myrankinfo().score(), 500);
    reply = Expect<PBNS::S2CGeneraldutyRankInfo>(PBNS::RANK_INFO_GENERALDUTY, req, c);
    ASSERT_TRUE(reply.has_myrankinfo());
    EXPECT_EQ(reply.myrankinfo().rankindex(), 0);
    EXPECT_EQ(reply.myrankinfo().playerinfo().uid(), Uid(c));
}

TEST_F(ServerTest, TopicCampsAreJoinedOncePerDay) {
    std::string a = Login("ta"), b = Login("tb");
    auto main = Expect<PBNS::S2CTopicMain>(PBNS::TOPIC_MAIN, PBNS::C2STopicMain(), a);
    EXPECT_EQ(main.todayexcelid(), 1);
    EXPECT_EQ(main.myteam(), PBNS::TEAM_NULL);
    auto join = [&](const std::string& s, PBNS::TopicTeam team) {
        PBNS::C2STopicJoin req;
        req.set_myteam(team);
        return Expect<PBNS::S2CTopicJoin>(PBNS::TOPIC_JOIN, req, s).myteam();
    };
    EXPECT_EQ(join(a, PBNS::TEAM_B), PBNS::TEAM_B);
    EXPECT_EQ(join(a, PBNS::TEAM_A), PBNS::TEAM_B);  // the first choice of the day holds
    EXPECT_EQ(join(b, PBNS::TEAM_A), PBNS::TEAM_A);
    PBNS::C2STopicJoin none;
    EXPECT_EQ(Call(PBNS::TOPIC_JOIN, none, a).cmd, kCommonResultCmd);

    PlayMatch(a, 2, true);

    PBNS::C2STopicCampMain camps;
    camps.set_showplayerindexstart(1);
    camps.set_rankplayerindexend(40);
    auto reply = Expect<PBNS::S2CTopicCampMain>(PBNS::TOPIC_CAMP_MAIN, camps, b);
    ASSERT_EQ(reply.campinfo_size(), 2);
    EXPECT_EQ(reply.campinfo(0).team(), PBNS::TEAM_A);
    EXPECT_EQ(reply.campinfo(0).passcount(), 0);
    EXPECT_EQ(reply.campinfo(1).team(), PBNS::TEAM_B);
    EXPECT_EQ(reply.campinfo(1).playcount(), 1);
    EXPECT_EQ(reply.campinfo(1).passcount(), 1);
    ASSERT_EQ(reply.campinfo(1).skininfos_size(), 1);
    EXPECT_EQ(reply.campinfo(1).skininfos(0).count(), 1);

    service_->Clock().Advance(ServerClock::kDayMs);
    EXPECT_EQ(Expect<PBNS::S2CTopicMain>(PBNS::TOPIC_MAIN, PBNS::C2STopicMain(), a).myteam(), PBNS::TEAM_NULL);
    reply = Expect<PBNS::S2CTopicCampMain>(PBNS::TOPIC_CAMP_MAIN, PBNS::C2STopicCampMain(), b);
    EXPECT_EQ(reply.campinfo_size(), 2);  // two camps even on a day nobody joined
}

TEST_F(ServerTest, TopicOfTheDayComesFromTheTimeWindows) {
    ServerTables t;
    t.topics = {{1, "2026/12/26 00:00:00~2026/12/27 00:00:00"},
                {2, "2026/12/27 00:00:00~2026/12/28 00:00:00"},
                {3, "2026/12/27 12:00:00~2026/12/27 18:00:00"}};
    EXPECT_EQ(t.TopicIdAt(kMidnightUtc8 + 1000), 2);
    EXPECT_EQ(t.TopicIdAt(kNoonUtc8), 2);  // window 3 starts at this very moment: ends are exclusive
    EXPECT_EQ(t.TopicIdAt(kNoonUtc8 + 1000), 3);
    EXPECT_EQ(t.TopicIdAt(kMidnightUtc8 - 1000), 1);
    EXPECT_EQ(t.TopicIdAt(kMidnightUtc8 + 3 * ServerClock::kDayMs), 1);  // no window: the first row
}

TEST_F(ServerTest, PackageTablesAreReadLikeTheClientReadsThem) {
    const ServerTables& t = PackageTables();
    const PvpLevelRow* robotLevel = t.PvpLevel(10001);
    ASSERT_NE(robotLevel, nullptr);
    EXPECT_GT(robotLevel->model_num, 0);
    EXPECT_EQ(robotLevel->leve_weight, 0);
    EXPECT_EQ(t.regionCount, 35);
    EXPECT_TRUE(t.IsSkin(20001));
    EXPECT_TRUE(t.IsItem(10001));
    EXPECT_EQ(t.pvpGameTimeSec, 180);  // pvpMode_gameTime of the tuning row
    for (int i = 0; i < 50; ++i) EXPECT_NE(t.PickPvpLevel(i / 50.0).level_id, 10001);  // weight 0: never picked
    EXPECT_EQ(t.TopicIdAt(kNoonUtc8), 1);
    EXPECT_EQ(t.TopicIdAt(kNoonUtc8 + 20 * ServerClock::kDayMs), 2);
}

TEST_F(ServerTest, GiftCodesWorkOncePerPlayer) {
    std::string a = Login("ca"), b = Login("cb");
    PBNS::C2SPlayerCdkUse req;
    req.set_cdkcode("PAIRTABLE");
    EXPECT_EQ(Expect<PBNS::S2CPlayerCdkUse>(PBNS::PLAYER_CDK_USE, req, a).cdkaward(), "10001=100");
    EXPECT_EQ(Call(PBNS::PLAYER_CDK_USE, req, a).RefusalText(), "兑换码已使用");
    EXPECT_EQ(Expect<PBNS::S2CPlayerCdkUse>(PBNS::PLAYER_CDK_USE, req, b).cdkaward(), "10001=100");
    req.set_cdkcode("pairtable' OR '1'='1");
    EXPECT_EQ(Call(PBNS::PLAYER_CDK_USE, req, a).RefusalText(), "兑换码无效");
}

TEST_F(ServerTest, DeliveriesTakeOneReceiptPerGift) {
    std::string s = Login("dg");
    int64_t uid = Uid(s);
    service_->AddDelivery(uid, "d1", R"({"MiniGame":{"GoodsList":[{"Id":"10001","Num":5},{"Id":10001,"Num":"7"}]}})");
    auto list = Expect<PBNS::S2CNewDevliverGoodsList>(PBNS::DELIVER_GOODS_NEW_LIST, PBNS::C2SNewDevliverGoodsList(), s);
    ASSERT_EQ(list.goods_size(), 1);
    EXPECT_EQ(list.goods(0).id(), "d1");
    PBNS::C2SReceiveGoods receive;
    receive.set_id("d1");
    EXPECT_EQ(Expect<PBNS::S2CReceiveGoods>(PBNS::DELIVER_GOODS_RECEIVE, receive, s).rs(), 0);
    EXPECT_EQ(Expect<PBNS::S2CReceiveGoods>(PBNS::DELIVER_GOODS_RECEIVE, receive, s).rs(), 0);
    EXPECT_NE(Expect<PBNS::S2CReceiveGoods>(PBNS::DELIVER_GOODS_RECEIVE, receive, s).rs(), 0);
    EXPECT_EQ(Expect<PBNS::S2CNewDevliverGoodsList>(PBNS::DELIVER_GOODS_NEW_LIST, PBNS::C2SNewDevliverGoodsList(), s)
                  .goods_size(),
              0);
    std::string other = Login("dh");
    service_->AddDelivery(uid, "d2", R"({"MiniGame":{"GoodsList":[{"Id":"10001","Num":5}]}})");
    receive.set_id("d2");
    EXPECT_NE(Expect<PBNS::S2CReceiveGoods>(PBNS::DELIVER_GOODS_RECEIVE, receive, other).rs(), 0);
}

TEST_F(ServerTest, DataSurviveARestart) {
    std::string s = Login("rex");
    int64_t uid = Uid(s);
    PBNS::C2SPlayerDataSave save;
    save.set_datakey("PVPModePlayCount");
    save.set_datavalue("12");
    Expect<PBNS::S2CPlayerDataSave>(PBNS::PLAYER_DATA_SAVE, save, s);
    PBNS::C2SPlayerEdit edit;
    edit.set_edittype(7);
    edit.set_valuestring("250_1");
    Expect<PBNS::S2CPlayerEdit>(PBNS::PLAYER_EDIT, edit, s);

    RestartServer();
    // The session survives too, and a fresh login finds the same player.
    PBNS::C2SPlayerDataGet get;
    get.set_datakey("PVPModePlayCount");
    EXPECT_EQ(Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, get, s).datavalue(), "12");
    std::string again = Login("rex");
    EXPECT_EQ(Uid(again), uid);
    EXPECT_EQ(Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), again).playerinfo().gold(), 250);
}

TEST_F(ServerTest, MigrationsRecordTheSchemaVersion) {
    StopServer();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), Database::LatestSchemaVersion());
    sqlite3_finalize(stmt);
    // A file written by a newer server is refused rather than damaged.
    sqlite3_exec(db, "PRAGMA user_version=999", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ServiceOptions options;
    options.dbFile = dbFile_;
    std::string error;
    EXPECT_FALSE(GameService::Create(options, &error));
    EXPECT_NE(error.find("newer"), std::string::npos);
    // So is a file that is no database at all.
    std::filesystem::path junk = dbFile_.string() + ".junk";
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(std::string(4096, 'z').c_str(), f);
    std::fclose(f);
    options.dbFile = junk;
    EXPECT_FALSE(GameService::Create(options, &error));
}

}  // namespace
}  // namespace gameserver::testing
