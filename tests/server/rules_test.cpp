// What the server books of the economy and of strangers' growth: skins by the way they are
// obtained, gold gains, worn skins, region passes, match starts, new accounts and the
// database's size, all through the protocol against the in-process server.
#include <cstdio>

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
    // `matches` main-level matches started side by side, reported together with `score` each
    // after `waitMs`.
    void PlayOpenMatches(const std::string& s, int matches, int64_t waitMs, int score) {
        PBNS::C2SGameStart start;
        start.set_type(kPlayMain);
        std::vector<std::string> battles;
        for (int i = 0; i < matches; ++i) battles.push_back(Expect<PBNS::S2CGameStart>(PBNS::GAME_START, start, s).battleid());
        service_->Clock().Advance(waitMs);
        for (const std::string& id : battles) {
            PBNS::C2SGamePass pass;
            pass.set_battleid(id);
            pass.set_score(score);
            pass.set_usetimems(waitMs);
            Expect<PBNS::S2CGamePass>(PBNS::GAME_PASS, pass, s);
        }
    }
    void SetGold(const std::string& s, int64_t gold) {
        EditPlayer(s, [&](PlayerRow& p) { p.gold = gold; });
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

// Every spend is charged unless it settles a purchase the skin report already paid: a spend
// kept for the skin report that may follow is no paid purchase of its own.
TEST_F(RulesTest, EverySpendOfTheSameAmountIsCharged) {
    std::string s = Login("spender");
    SetGold(s, 1000);
    std::string refused;
    for (int left : {700, 400, 100}) EXPECT_EQ(Edit(s, 7, "-300_2", 0, &refused).gold(), left) << refused;
    Edit(s, 7, "-300_2", 0, &refused);
    EXPECT_EQ(refused, "金币不足");
    EXPECT_EQ(Gold(s), 100);
}

// Diamond gains are held like gold's to the tables' largest single grant (the top segment's
// 50) and a day's share of 200 of them.
TEST_F(RulesTest, DiamondGainsAreBoundedByTheTables) {
    std::string s = Login("jeweller");
    std::string refused;
    Edit(s, 9, "10000000_1", 0, &refused);
    EXPECT_EQ(refused, "数值超出范围");
    Edit(s, 9, "51_1", 0, &refused);
    EXPECT_EQ(refused, "数值超出范围");
    int64_t gained = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(Edit(s, 9, "50_1", 0, &refused).diamond(), gained + 50) << refused;
        gained += 50;
    }
    Edit(s, 9, "50_1", 0, &refused);
    EXPECT_EQ(refused, "数值超出范围");
    EXPECT_EQ(Edit(s, 9, "-50_2", 0, &refused).diamond(), gained - 50) << "spends stay as they were";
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
        {ad, 2, false},   {segment, 5, false},  // its segment not reached (the duel tests reach it)
        {gold, 5, false}, {ad, 4, false},      {ad, 12, false},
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

// A challenge skin (way 3) is the prize of a won match the server booked, or a gift (a
// delivery's item reported the same way); a fresh account, or one that only lost, gets none.
TEST_F(RulesTest, AChallengeSkinNeedsAWonMatchOrAGift) {
    auto [challenge, price] = SkinOfKind(3);
    (void)price;
    enum class Before { Nothing, Lost, Won, Gift };
    const std::pair<Before, bool> cases[] = {
        {Before::Nothing, false}, {Before::Lost, false}, {Before::Won, true}, {Before::Gift, true}};
    int n = 0;
    for (auto [before, booked] : cases) {
        SCOPED_TRACE(n);
        std::string s = Login("challenger" + std::to_string(n++));
        if (before == Before::Lost || before == Before::Won) PlayMatch(s, kPlayMain, before == Before::Won, 3);
        if (before == Before::Gift) {
            const std::string id = "gift" + std::to_string(n);
            service_->AddDelivery(Uid(s), id,
                                  R"({"MiniGame":{"GoodsList":[{"Id":")" + std::to_string(challenge) + R"(","Num":1}]}})");
            PBNS::C2SReceiveGoods receive;
            receive.set_id(id);
            ASSERT_EQ(Expect<PBNS::S2CReceiveGoods>(PBNS::DELIVER_GOODS_RECEIVE, receive, s).rs(), 0);
        }
        EXPECT_EQ(SkinNew(s, challenge, 3).empty(), booked);
        EXPECT_EQ(Owns(s, challenge), booked);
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

TEST_F(RulesLimitTest, OneAccountsPassesCountForItsRegionUpToTheDailyCapOncePastItsYoungStage) {
    std::string s = Login("region");
    std::string refused;
    Edit(s, 4, "", 3, &refused);
    ASSERT_EQ(refused, "");
    service_->Clock().Advance(24 * 3'600'000);  // the region change takes effect the next day
    auto regionPasses = [&] {
        auto list = Expect<PBNS::S2CRankList>(PBNS::RANK_LIST, PBNS::C2SRankList(), s);
        for (const auto& r : list.rankinfobases())
            if (r.provinceorteamid() == 3) return r.passcount();
        ADD_FAILURE() << "region 3 not listed";
        return -1;
    };
    for (int i = 0; i < 4; ++i) {
        service_->Clock().Advance(60'000);
        PlayMatch(s, kPlayMain, true);
    }
    EXPECT_EQ(regionPasses(), 0) << "a young account counts for no region";
    Grow(s);
    for (int i = 0; i < 4; ++i) {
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

// Rates count at most N in any 60 s: the starts made at the end of one minute still count
// at the start of the next.
TEST_F(RulesLimitTest, MatchStartsAreBoundedInAnyMinute) {
    std::string s = Login("starter");
    PBNS::C2SGameStart start;
    start.set_type(kPlayMain);
    service_->Clock().Advance(59'000);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Call(PBNS::GAME_START, start, s).cmd, PBNS::GAME_START) << i;
    Reply r = Call(PBNS::GAME_START, start, s);
    ASSERT_EQ(r.cmd, kCommonResultCmd);
    EXPECT_EQ(r.RefusalText(), "操作过于频繁，请稍后再试");
    service_->Clock().Advance(2'000);  // past the minute's edge
    EXPECT_EQ(Call(PBNS::GAME_START, start, s).cmd, kCommonResultCmd);
    service_->Clock().Advance(58'000);
    EXPECT_EQ(Call(PBNS::GAME_START, start, s).cmd, PBNS::GAME_START);
}

TEST_F(RulesLimitTest, NewAccountsAreBoundedInAnyMinuteAndExistingOnesGoOn) {
    service_->Clock().Advance(59'000);
    std::string first = Login("n0");
    Login("n1");
    Login("n2");
    Reply r = Call(PBNS::USER_LOGIN, SignedLogin("n3"), "2");
    ASSERT_EQ(r.cmd, kCommonResultCmd);
    EXPECT_EQ(r.RefusalText(), "注册人数过多，请稍后再试");
    EXPECT_FALSE(Login("n0").empty()) << "an existing account logs in";
    service_->Clock().Advance(2'000);
    EXPECT_EQ(Call(PBNS::USER_LOGIN, SignedLogin("n3"), "2").cmd, kCommonResultCmd) << "past the minute's edge";
    service_->Clock().Advance(58'000);
    EXPECT_FALSE(Login("n3").empty());
}

// A young account's share of the store starts small (above what the game stores in a whole
// run) and grows with the play the server believes.
TEST_F(RulesTest, AYoungAccountsStoreQuotaGrowsWithItsPlay) {
    std::string s = Login("hoarder");
    auto save = [&](const std::string& key, size_t bytes) {
        PBNS::C2SPlayerDataSave req;
        req.set_datakey(key);
        req.set_datavalue(std::string(bytes, 'x'));
        Reply r = Call(PBNS::PLAYER_DATA_SAVE, req, s);
        return r.cmd == kCommonResultCmd ? r.RefusalText() : std::string();
    };
    EXPECT_EQ(save("a", 900), "");
    EXPECT_EQ(save("b", 900), "");
    EXPECT_EQ(save("c", 900), "存储空间已满");
    EXPECT_EQ(save("c", 1001), "存储空间已满") << "a young account's values sit in the file's pages";
    Grow(s);
    EXPECT_EQ(save("c", 900), "");
    EXPECT_EQ(save("d", 16000), "");
    EXPECT_EQ(save("e", 16000), "");
}

// Past the database's cap new accounts' and young accounts' values are refused; the reserve
// above it (a quarter of the cap more) keeps the saves of players of long standing.
TEST_F(RulesLimitTest, AFullDatabaseKeepsAReserveForThePlayersSaves) {
    maxDb_ = 1 << 20;
    RestartServer();
    std::string player = Login("player"), young = Login("young"), quick = Login("quick");
    Grow(player);
    // Half an hour of scored matches in one sitting: past the young stage, not of long standing.
    for (int i = 0; i < 31; ++i) PlayMatch(quick, kPlayMain, false, 3);
    PBNS::C2SPlayerDataSave save;
    save.set_datavalue(std::string(16 * 1024 - 8, 'x'));
    auto saveAs = [&](const std::string& s, const std::string& key) {
        save.set_datakey(key);
        Reply r = Call(PBNS::PLAYER_DATA_SAVE, save, s);
        return r.cmd == kCommonResultCmd ? r.RefusalText() : std::string();
    };
    std::string refused;
    int i = 0;
    for (; i < 400 && refused.empty(); ++i) {  // 40 keys written over and over
        ASSERT_EQ(saveAs(player, "k" + std::to_string(i % 40)), "") << i;
        save.set_datavalue("small");
        refused = saveAs(young, "y");
        save.set_datavalue(std::string(16 * 1024 - 8, 'x'));
    }
    EXPECT_EQ(refused, "服务器存储已满，请稍后再试") << "the young account stops at the cap";
    service_->Clock().Advance(60'000);
    Reply r = Call(PBNS::USER_LOGIN, SignedLogin("latecomer"), "2");
    ASSERT_EQ(r.cmd, kCommonResultCmd);
    EXPECT_EQ(r.RefusalText(), "服务器存储已满，请稍后再试");
    EXPECT_EQ(saveAs(player, "after the cap"), "") << "the player's saves go on in the reserve";
    std::string again = Login("player");
    PBNS::C2SPlayerDataGet get;
    get.set_datakey("k0");
    EXPECT_EQ(Expect<PBNS::S2CPlayerDataGet>(PBNS::PLAYER_DATA_GET, get, again).datavalue().size(), 16u * 1024 - 8);

    // The reserve opens to the quick one once its play has fallen on three server days.
    save.set_datavalue("small");
    EXPECT_EQ(saveAs(quick, "q"), "服务器存储已满，请稍后再试") << "grown in minutes";
    for (int day = 0; day < 2; ++day) {
        service_->Clock().Advance(24 * 3'600'000);
        PlayMatch(quick, kPlayMain, false, 3);
    }
    EXPECT_EQ(saveAs(quick, "q"), "") << "play on three server days";
}

// Believed play is time backed by play, each stretch credited once: matches left open side by
// side and reported with no score, or a duel lost with no pair cleared, grow no account.
TEST_F(RulesTest, BelievedPlayNeedsPlayAndCreditsEachStretchOnce) {
    struct Case {
        const char* what;
        int matches;     // started side by side, then reported together
        int64_t waitMs;  // before the reports
        int score;       // each report's
        int64_t credited;
    };
    const Case cases[] = {
        {"four unplayed matches over 100 s", 4, 100'000, 0, 0},
        {"four scored matches over 100 s", 4, 100'000, 10, 100'000},
        {"a minute's match with one point", 1, 60'000, 1, 20'000},
        {"a minute's match with three points", 1, 60'000, 3, 60'000},
    };
    auto played = [&](const std::string& s) {
        const int64_t uid = Uid(s);
        int64_t ms = -1;
        EXPECT_TRUE(service_->WithStore([&](Store& store) { ms = store.LoadPlayer(uid, 0)->playedMs; }));
        return ms;
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string s = Login("waiter" + std::to_string(n++));
        PlayOpenMatches(s, c.matches, c.waitMs, c.score);
        EXPECT_EQ(played(s), c.credited);
    }
    // A robot duel lost at 0 pairs after a minute credits nothing; one with pairs its minute.
    for (int cleared : {0, 10}) {
        std::string s = Login("dueller" + std::to_string(cleared));
        PBNS::C2SApply apply;
        apply.set_showdata("NightFallsProp;JumpProp;0");
        Expect<PBNS::S2CApply>(PBNS::PVP_APPLY, apply, s);
        service_->Clock().Advance(3000);
        Expect<PBNS::S2CUpdateAndAction>(PBNS::PVP_UPDATE_AND_ACTION, PBNS::C2SUpdateAndAction(), s);
        service_->Clock().Advance(60'000);
        PBNS::C2SFightExit exit;
        exit.set_fightwithrobotresult(2);
        exit.set_fightwithrobotclearmodelcounttotal(cleared);
        exit.set_fightwithrobotplaytimesec(60);
        Expect<PBNS::S2CFightExit>(PBNS::PVP_FIGHT_EXIT, exit, s);
        EXPECT_EQ(played(s), cleared ? 60'000 : 0) << cleared << " pairs";
    }
}

// The flood of fresh accounts that each fill their store, as the attack runs it: each opens
// four matches, waits 100 s and reports them unplayed before it fills its store. At the default
// 1,200 new accounts a minute, the default database cap takes about a day to fill (with the
// young share kept above what a walk over every screen stores), against minutes at a full share
// (the baseline, figured from the same rows). An account that reports a scored minute's match
// instead grows its share by a minute of play (the figure printed beside it).
TEST_F(RulesTest, FreshAccountsFillingTheirStoreTakeAboutADayToFillTheDefaultDatabase) {
    auto usedBytes = [&] {
        int64_t bytes = 0;
        EXPECT_TRUE(service_->WithStore([&](Store& store) {
            auto st = store.Db().Prepare("PRAGMA page_count");
            int64_t pages = st.Step() ? st.Int(0) : 0;
            auto fl = store.Db().Prepare("PRAGMA freelist_count");
            pages -= fl.Step() ? fl.Int(0) : 0;
            auto ps = store.Db().Prepare("PRAGMA page_size");
            bytes = pages * (ps.Step() ? ps.Int(0) : 0);
        }));
        return bytes;
    };
    Login("first");  // the file's tables and first pages
    const auto cap = static_cast<double>(ServiceOptions{}.maxDatabaseBytes);
    struct Attack {
        const char* what;
        int accounts, matches, score;
        int64_t waitMs;
    };
    const Attack attacks[] = {{"four matches left open 100 s, reported unplayed", 100, 4, 0, 100'000},
                              {"a minute's match reported with a believable score", 20, 1, 3, 60'000}};
    std::vector<double> hours;
    int n = 0;
    for (const Attack& a : attacks) {
        const int64_t before = usedBytes();
        int64_t stored = 0;
        for (int i = 0; i < a.accounts; ++i) {
            std::string s = Login("flood" + std::to_string(n++));
            PlayOpenMatches(s, a.matches, a.waitMs, a.score);
            PBNS::C2SPlayerDataSave req;
            for (int k = 0; k < 256; ++k) {  // values of 256 bytes until the share is used up
                req.set_datakey(std::to_string(k));
                req.set_datavalue(std::string(256, 'x'));
                if (Call(PBNS::PLAYER_DATA_SAVE, req, s).cmd != PBNS::PLAYER_DATA_SAVE) break;
                stored += 256;
            }
        }
        const double perAccount = static_cast<double>(usedBytes() - before) / a.accounts;
        const double minutes = cap / (1200.0 * perAccount);
        const double baseline = cap / (1200.0 * (perAccount + (1 << 20)));
        hours.push_back(minutes / 60);
        std::printf("[ figure ] fresh accounts, %s: %.0f bytes each on file (%lld stored), the default database full "
                    "after %.1f hours at 1,200 a minute (baseline at a full 1 MiB share: %.1f minutes)\n",
                    a.what, perAccount, static_cast<long long>(stored / a.accounts), minutes / 60, baseline);
    }
    EXPECT_GT(hours[0], 20);
    EXPECT_GT(hours[1], 1);
}

}  // namespace
}  // namespace gameserver::testing
