// What the server books of the economy and of strangers' growth: skins by the way they are
// obtained, gold gains, worn skins, region passes, match starts, new accounts and the
// database's size, all through the protocol against the in-process server.
#include "ServerFixture.h"

namespace gameserver::testing {
namespace {

class RulesTest : public ServerFixture {
protected:
    PBNS::PlayerInfo Edit(const std::string& s, int type, const std::string& text, int value, std::string* refusal) {
        PBNS::C2SPlayerEdit req;
        req.set_edittype(type);
        req.set_valuestring(text);
        req.set_valueint(value);
        Reply r = Call(PBNS::PLAYER_EDIT, req, s);
        EXPECT_TRUE(r.ok);
        if (r.cmd == kCommonResultCmd) {
            if (refusal) *refusal = r.RefusalText();
            return {};
        }
        if (refusal) refusal->clear();
        return r.As<PBNS::S2CPlayerEdit>().playerinfo();
    }
    // "" when booked, else the refusal's text.
    std::string SkinNew(const std::string& s, int id, int way) {
        PBNS::C2SSkinNew req;
        req.mutable_skininfo()->set_id(id);
        req.mutable_skininfo()->set_getway(way);
        Reply r = Call(PBNS::SKIN_NEW, req, s);
        EXPECT_TRUE(r.ok);
        return r.cmd == kCommonResultCmd ? r.RefusalText() : std::string();
    }
    bool Owns(const std::string& s, int id) {
        auto list = Expect<PBNS::S2CSkinList>(PBNS::SKIN_MY_LIST, PBNS::C2SSkinList(), s);
        for (const auto& k : list.skininfos())
            if (k.id() == id) return true;
        return false;
    }
    int Gold(const std::string& s) {
        return Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().gold();
    }
    void SetGold(const std::string& s, int64_t gold) {
        int64_t uid = Uid(s);
        ASSERT_TRUE(service_->WithStore([&](Store& store) {
            auto p = store.LoadPlayer(uid, 0);
            ASSERT_TRUE(p);
            p->gold = gold;
            store.SavePlayer(*p);
        }));
    }
    // A skin of the table obtained that way, and its price.
    static std::pair<int, int> SkinOfKind(int kind) {
        for (const auto& [id, row] : PackageTables().skins)
            if (row.getSkin == kind && id != 20001) return {id, row.price};
        ADD_FAILURE() << "no skin of kind " << kind;
        return {0, 0};
    }
};

TEST_F(RulesTest, AGoldSkinIsPaidOnceInEitherOrderAndNeverWithoutTheGold) {
    auto [skin, price] = SkinOfKind(4);
    ASSERT_GT(price, 0);
    std::string broke = Login("broke");
    EXPECT_EQ(SkinNew(broke, skin, 4), "金币不足");
    EXPECT_FALSE(Owns(broke, skin));

    // The report first: it takes the gold; the spend that follows settles it.
    std::string a = Login("buyer");
    SetGold(a, price + 7);
    EXPECT_EQ(SkinNew(a, skin, 4), "");
    EXPECT_TRUE(Owns(a, skin));
    EXPECT_EQ(Gold(a), 7);
    EXPECT_EQ(SkinNew(a, skin, 4), "") << "a retried report";
    std::string refused;
    EXPECT_EQ(Edit(a, 7, std::to_string(-price) + "_2", 0, &refused).gold(), 7) << refused;
    // Settled: a second spend of the same amount is an ordinary spend.
    EXPECT_EQ(Edit(a, 7, std::to_string(-price) + "_2", 0, &refused).gold(), 0);
    EXPECT_EQ(refused, "金币不足");

    // The spend first (the older client): the report that follows charges nothing more.
    std::string b = Login("older");
    SetGold(b, price + 7);
    EXPECT_EQ(Edit(b, 7, std::to_string(-price) + "_2", 0, &refused).gold(), 7) << refused;
    EXPECT_EQ(SkinNew(b, skin, 4), "");
    EXPECT_TRUE(Owns(b, skin));
    EXPECT_EQ(Gold(b), 7);
}

TEST_F(RulesTest, ASkinIsBookedOnlyByTheWayItIsObtained) {
    auto [ad, adPrice] = SkinOfKind(1);
    auto [share, sharePrice] = SkinOfKind(2);
    auto [gold, goldPrice] = SkinOfKind(4);
    auto [segment, segmentPrice] = SkinOfKind(5);
    (void)adPrice, (void)sharePrice, (void)goldPrice, (void)segmentPrice;
    struct Case {
        int skin, way;
        bool booked;
    };
    const Case cases[] = {
        {20001, 0, true}, {ad, 0, false},      {ad, 1, true},      {gold, 1, false}, {share, 2, true},
        {ad, 2, false},   {segment, 5, true},  {gold, 5, false},   {ad, 4, false},   {ad, 12, false},
        {ad, 99, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "skin " << c.skin << " way " << c.way);
        std::string s = Login("way" + std::to_string(n++));
        SetGold(s, 100'000);
        EXPECT_EQ(SkinNew(s, c.skin, c.way).empty(), c.booked);
        EXPECT_EQ(Owns(s, c.skin), c.booked);
        EXPECT_EQ(Gold(s), 100'000);
    }
}

TEST_F(RulesTest, OnlyAnOwnedSkinCanBeWorn) {
    auto [ad, price] = SkinOfKind(1);
    (void)price;
    std::string s = Login("wearer");
    std::string refused;
    Edit(s, 3, "", ad, &refused);
    EXPECT_EQ(refused, "未拥有该皮肤");
    EXPECT_EQ(Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo().showinfo().skinid(),
              20001);
    Edit(s, 3, "", 20002, &refused);  // owned from the start
    EXPECT_EQ(refused, "");
    ASSERT_EQ(SkinNew(s, ad, 1), "");
    EXPECT_EQ(Edit(s, 3, "", ad, &refused).showinfo().skinid(), ad) << refused;
}

TEST_F(RulesTest, GoldGainsAreBoundedExceptWhatTheServerGrantedItself) {
    std::string s = Login("minter");
    std::string refused;
    Edit(s, 7, "10000000_1", 0, &refused);
    EXPECT_EQ(refused, "数值超出范围");
    EXPECT_EQ(Gold(s), 0);
    const int64_t single = PackageTables().maxTableGoldGrant;
    EXPECT_EQ(Edit(s, 7, std::to_string(single) + "_1", 0, &refused).gold(), single) << refused;

    // A gift code's gold is taken as it stands, once.
    PBNS::C2SPlayerCdkUse cdk;
    cdk.set_cdkcode("WELCOME2026");
    EXPECT_EQ(Expect<PBNS::S2CPlayerCdkUse>(PBNS::PLAYER_CDK_USE, cdk, s).cdkaward(), "10001=200");
    EXPECT_EQ(Edit(s, 7, "200_1", 0, &refused).gold(), single + 200) << refused;

    // The day's share runs out; the next day brings a new one.
    int64_t gained = single;
    while (gained + single <= 200 * single) {
        ASSERT_EQ(Edit(s, 7, std::to_string(single) + "_1", 0, &refused).gold(), gained + single + 200) << refused;
        gained += single;
    }
    Edit(s, 7, std::to_string(single) + "_1", 0, &refused);
    EXPECT_EQ(refused, "数值超出范围");
    service_->Clock().Advance(24 * 3'600'000);
    Edit(s, 7, std::to_string(single) + "_1", 0, &refused);
    EXPECT_EQ(refused, "");
}

class RulesLimitTest : public RulesTest {
protected:
    void Configure(ServiceOptions& options) override {
        options.regionPassesPerDay = 5;
        options.newAccountsPerMinute = 3;
        options.maxDatabaseBytes = maxDb_;
    }
    int64_t maxDb_ = int64_t{4} << 30;
};

TEST_F(RulesLimitTest, OneAccountsPassesCountForItsRegionUpToTheDailyCap) {
    std::string s = Login("region");
    std::string refused;
    Edit(s, 4, "", 3, &refused);
    ASSERT_EQ(refused, "");
    service_->Clock().Advance(24 * 3'600'000);  // the region change takes effect the next day
    for (int i = 0; i < 8; ++i) {
        service_->Clock().Advance(60'000);
        PlayMatch(s, kPlayMain, true);
    }
    auto list = Expect<PBNS::S2CRankList>(PBNS::RANK_LIST, PBNS::C2SRankList(), s);
    ASSERT_GT(list.rankinfobases_size(), 0);
    EXPECT_EQ(list.rankinfobases(0).provinceorteamid(), 3);
    EXPECT_EQ(list.rankinfobases(0).passcount(), 5);
    // The player's own counts keep every pass.
    auto info = Expect<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), s).playerinfo();
    EXPECT_EQ(info.playerinfobase().todaypasscountcommon(), 8);
}

TEST_F(RulesLimitTest, MatchStartsAreBoundedPerMinute) {
    std::string s = Login("starter");
    PBNS::C2SGameStart start;
    start.set_type(kPlayMain);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Call(PBNS::GAME_START, start, s).cmd, PBNS::GAME_START) << i;
    Reply r = Call(PBNS::GAME_START, start, s);
    ASSERT_EQ(r.cmd, kCommonResultCmd);
    EXPECT_EQ(r.RefusalText(), "操作过于频繁，请稍后再试");
    service_->Clock().Advance(60'000);
    EXPECT_EQ(Call(PBNS::GAME_START, start, s).cmd, PBNS::GAME_START);
}

TEST_F(RulesLimitTest, NewAccountsAreBoundedPerMinuteAndExistingOnesGoOn) {
    std::string first = Login("n0");
    Login("n1");
    Login("n2");
    Reply r = Call(PBNS::USER_LOGIN, SignedLogin("n3"), "2");
    ASSERT_EQ(r.cmd, kCommonResultCmd);
    EXPECT_EQ(r.RefusalText(), "注册人数过多，请稍后再试");
    EXPECT_FALSE(Login("n0").empty()) << "an existing account logs in";
    service_->Clock().Advance(60'000);
    EXPECT_FALSE(Login("n3").empty());
}

TEST_F(RulesLimitTest, AFullDatabaseTakesNoNewAccountOrValueButServesTheOldOnes) {
    maxDb_ = 512 << 10;
    RestartServer();
    std::string s = Login("filler");
    PBNS::C2SPlayerDataSave save;
    std::string refused;
    for (int i = 0; i < 400 && refused.empty(); ++i) {
        save.set_datakey("k" + std::to_string(i));
        save.set_datavalue(std::string(16 * 1024 - 8, 'x'));
        Reply r = Call(PBNS::PLAYER_DATA_SAVE, save, s);
        if (r.cmd == kCommonResultCmd) refused = r.RefusalText();
    }
    EXPECT_EQ(refused, "服务器存储已满，请稍后再试");
    service_->Clock().Advance(60'000);
    Reply r = Call(PBNS::USER_LOGIN, SignedLogin("latecomer"), "2");
    ASSERT_EQ(r.cmd, kCommonResultCmd);
    EXPECT_EQ(r.RefusalText(), "服务器存储已满，请稍后再试");
    std::string again = Login("filler");
    PBNS::C2SPlayerDataGet get;
    get.set_datakey("k0");
    EXPECT_EQ(Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, get, again).datavalue().size(), 16u * 1024 - 8);
}

}  // namespace
}  // namespace gameserver::testing
