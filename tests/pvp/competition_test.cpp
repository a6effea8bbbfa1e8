// The rankings and the topic contest: the services' reply rules (the top 50 with its ties,
// the dish lists without 0 and 20001, short camp replies), and both against the in-process
// server: a region edit that takes effect the next day orders the province list, a topic
// join returns a camp, a topic win counts for the skin it was played with, and no reply
// leaves every topic request's state as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Player.pb.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "pvp/PVPSystem.h"
#include "pvp/RankSystem.h"
#include "pvp/TopicSystem.h"
#include "tests/player/PlayerServerFixture.h"
#include "engine/DateTime.h"
#include "player/CommonSystem.h"
#include "tests/support/RuntimeTest.h"
#include "tables/CSVTables.h"
#include "tests/support/TableOverride.h"

namespace {

using Replies = engine::testing::RuntimeTest;

PBNS::S2CGeneraldutyRankInfo Ranking(const std::vector<int>& scores) {
    PBNS::S2CGeneraldutyRankInfo r;
    for (size_t i = 0; i < scores.size(); ++i) {
        auto* e = r.add_rankinfos();
        e->set_rankindex(static_cast<int>(i) + 1);
        e->set_score(scores[i]);
        e->mutable_playerinfo()->set_showname("p" + std::to_string(i + 1));
    }
    return r;
}

TEST_F(Replies, TheUnlimitedTimeListKeepsTheTop50AndTheTiesWithThe50th) {
    auto scores = [](int n, int tiesTo, int lowerFrom) {
        std::vector<int> s;
        for (int i = 1; i <= n; ++i) s.push_back(i < 50 ? 10000 - i : (i <= tiesTo ? 5000 : (i >= lowerFrom ? 100 : 5000)));
        return s;
    };
    // entries, last tying place, first lower place, kept
    for (auto [n, ties, lower, kept] : std::vector<std::tuple<int, int, int, size_t>>{
             {60, 55, 56, 55}, {60, 50, 51, 50}, {30, 30, 31, 30}, {52, 52, 53, 52}}) {
        UnlimitedTimeRankSystem& s = UnlimitedTimeRankSystem::Instance();
        s.TakeReply(Ranking(scores(n, ties, lower)));
        EXPECT_EQ(s.unlimitedTimeRankDatas.size(), kept) << n << " entries, ties to " << ties;
    }
}

TEST_F(Replies, AnUnlimitedTimeReplyWithoutPlayersReadsAsEmptyRecords) {
    UnlimitedTimeRankSystem& s = UnlimitedTimeRankSystem::Instance();
    PBNS::S2CGeneraldutyRankInfo r;
    auto* bare = r.add_rankinfos();
    bare->set_rankindex(1);
    bare->set_score(123);
    auto* named = r.add_rankinfos();
    named->set_rankindex(2);
    named->set_score(100);
    named->mutable_playerinfo()->set_uid((int64_t{1} << 33) + 7);
    named->mutable_playerinfo()->set_showname(std::string(300, 'x'));
    s.MyUnlimitedTimeRankData.rankIndex = 9;
    s.TakeReply(r);
    ASSERT_EQ(s.unlimitedTimeRankDatas.size(), 2u);
    EXPECT_EQ(s.unlimitedTimeRankDatas[0].score, 123);
    EXPECT_EQ(s.unlimitedTimeRankDatas[0].playerName, "");
    EXPECT_EQ(s.unlimitedTimeRankDatas[1].uid, 7) << "the low 32 bits of the uid";
    EXPECT_LE(s.unlimitedTimeRankDatas[1].playerName.size(), PvpText::kMaxName) << "another player's name is capped";
    EXPECT_EQ(s.MyUnlimitedTimeRankData.rankIndex, 0) << "no own entry reads as rank 0";
    EXPECT_EQ(s.MyUnlimitedTimeRankData.score, 0);
}

// The topic table's windows, written in the device's zone (UTC+8 here): a second strictly
// inside picks the row, the window's own start and end seconds do not, the last of two
// overlapping rows wins, and without a server time nothing is picked.
TEST_F(Replies, TodaysTopicByTheTableIsTheRowWhoseWindowHoldsTheServerTime) {
    engine::DateTime::SetLocalZone(engine::TimeSpan::FromHours(8));
    constexpr int64_t kDec1 = 1'796'054'400, kJan1 = 1'798'732'800;  // 2026/12/1 and 2027/1/1 00:00 UTC+8
    for (auto [seconds, row] : std::vector<std::pair<int64_t, int>>{
             {kDec1, 0}, {kDec1 + 1, 1}, {kJan1 - 1, 1}, {kJan1, 0}, {kJan1 + 1, 2}, {0, 0}}) {
        EXPECT_EQ(TodayTopicSystem::TopicAt(seconds), row) << seconds;
    }
    PlayeData& p = PlayeData::Instance();
    p.TodayTopicExcelId = 7;
    CommonSystem::todayTopicServerTime = 0;
    TodayTopicSystem::Instance().GetTodayTopicID();
    EXPECT_EQ(p.TodayTopicExcelId, 7) << "no server time yet: the id is kept";
    CommonSystem::todayTopicServerTime = (kDec1 + 5) * 1000 + 999;
    TodayTopicSystem::Instance().GetTodayTopicID();
    EXPECT_EQ(p.TodayTopicExcelId, 1);
    engine::testing::OverrideTableCells<CSVTopic>("3", {{"times", "2026/12/1 00:00:00~2027/1/1 00:00:00"}});
    EXPECT_EQ(TodayTopicSystem::TopicAt(kDec1 + 1), 3) << "the last matching row wins";
    CommonSystem::todayTopicServerTime = 0;
}

PBNS::TopicCampInfo* AddCamp(PBNS::S2CTopicCampMain& r, int plays, int passes, std::vector<std::pair<int, int>> dishes) {
    auto* c = r.add_campinfo();
    c->set_playcount(plays);
    c->set_passcount(passes);
    for (auto [id, count] : dishes) {
        auto* s = c->add_skininfos();
        s->set_id(id);
        s->set_count(count);
    }
    return c;
}

std::vector<std::pair<int, int>> Dishes(const std::vector<PBNS::SkinInfo>& list) {
    std::vector<std::pair<int, int>> out;
    for (const auto& s : list) out.emplace_back(s.id(), s.count());
    return out;
}

TEST_F(Replies, CampStatisticsDropSkin0And20001AndReadMissingCampsAsEmpty) {
    TopicSystem& t = TopicSystem::Instance();
    PlayeData& p = PlayeData::Instance();
    PBNS::S2CTopicCampMain full;
    AddCamp(full, 9, 4, {{20003, 2}, {20001, 5}, {0, 1}, {20003, 1}});
    AddCamp(full, 7, 6, {{20002, 6}});
    t.TakeCampMain(full);
    EXPECT_EQ(Dishes(t.teamASkinInfo), (std::vector<std::pair<int, int>>{{20003, 2}, {20003, 1}}))
        << "reply order, duplicates kept";
    EXPECT_EQ(Dishes(t.teamBSkinInfo), (std::vector<std::pair<int, int>>{{20002, 6}}));
    EXPECT_EQ(std::tie(p.team1PlayCount, p.team1PassCount, p.team2PlayCount, p.team2PassCount),
              std::make_tuple(9, 4, 7, 6));

    // The light refresh changes the pass counts only.
    PBNS::S2CTopicCampMain light;
    AddCamp(light, 99, 5, {{20009, 1}});
    AddCamp(light, 99, 8, {});
    TopicSystem::TakeTeamPass(light);
    EXPECT_EQ(std::tie(p.team1PlayCount, p.team1PassCount, p.team2PlayCount, p.team2PassCount),
              std::make_tuple(9, 5, 7, 8));
    EXPECT_EQ(t.teamASkinInfo.size(), 2u);

    // One camp or none: the missing camps are zero and empty, never read past the list.
    PBNS::S2CTopicCampMain one;
    AddCamp(one, 3, 2, {{20004, 2}});
    t.TakeCampMain(one);
    EXPECT_EQ(std::tie(p.team2PlayCount, p.team2PassCount), std::make_tuple(0, 0));
    EXPECT_TRUE(t.teamBSkinInfo.empty());
    t.TakeCampMain(PBNS::S2CTopicCampMain());
    EXPECT_TRUE(t.teamASkinInfo.empty());
    EXPECT_EQ(p.team1PassCount, 0);
    TopicSystem::TakeTeamPass(PBNS::S2CTopicCampMain());
    EXPECT_EQ(p.team1PassCount + p.team2PassCount, 0);
}

// ---- against the server --------------------------------------------------------------

class CompetitionServerTest : public playertest::PlayerServerTest {
protected:
    void Edit(int type, int value) {
        bool done = false;
        PlayerSystem::Instance().SendMessage_PlayerEdit(type, "", value, [&done] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
    void Win(int playType) {
        std::optional<std::string> battle;
        bool started = false;
        GameSystem::Instance().SendMessage_GameStart(playType, [&](const std::optional<std::string>& id) {
            battle = id;
            started = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return started; }));
        ASSERT_TRUE(battle);
        bool answered = false, ok = false;
        GameSystem::Instance().SendMessage_GamePass(true, 0, 0, [&](bool r) {
            answered = true;
            ok = r;
        });
        ASSERT_TRUE(PumpUntil([&] { return answered; }));
        ASSERT_TRUE(ok);
    }
    void CampMain() {
        bool done = false;
        TopicSystem::Instance().SendMessage_TopicCampMain(1, 40, [&done] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
    // Every player so far with an hour of play behind it: past the server's young stage,
    // whose passes count for no region.
    void Seasoned() {
        ASSERT_TRUE(service_->WithStore(
            [](gameserver::Store& store) { store.Db().Prepare("UPDATE players SET played_ms = 3600000").Run(); }));
    }
};

TEST_F(CompetitionServerTest, ARegionEditCountsFromTheNextDayAndOrdersTheProvinceList) {
    Login("north");
    Seasoned();
    Edit(4, 5);
    Win(1);  // the day of the edit: still counted for the old region
    Login("south");
    Seasoned();
    Edit(4, 9);
    service_->Clock().SetFixedNow(playertest::kNoonUtc8 + 86'400'000);
    Win(1);
    Win(1);
    Login("north");
    Win(1);
    PlayeData::Instance().provinceId = 9;
    PlayeData::Instance().provinceRank = 0;
    bool answered = false, ok = false;
    RankSystem::Instance().SendMessage_RankList([&](bool r) {
        answered = true;
        ok = r;
    });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    ASSERT_TRUE(ok);
    const auto& list = RankSystem::Instance().rankInfoBases;
    ASSERT_GE(list.size(), 2u);
    // The day after the edits: the south's two passes before the north's one.
    EXPECT_EQ(std::make_tuple(list[0].rankindex(), list[0].provinceorteamid(), list[0].passcount()),
              std::make_tuple(1, 9, 2));
    EXPECT_EQ(std::make_tuple(list[1].rankindex(), list[1].provinceorteamid(), list[1].passcount()),
              std::make_tuple(2, 5, 1));
    for (size_t i = 2; i < list.size(); ++i) EXPECT_EQ(list[i].passcount(), 0) << "region " << list[i].provinceorteamid();
    EXPECT_EQ(PlayeData::Instance().provinceRank, 1);

    // A window reply while the main menu is closed is dropped without a call.
    bool called = false;
    RankSystem::Instance().SendMessage_RankInfo(1, 3, [&called] { called = true; });
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(called);
}

TEST_F(CompetitionServerTest, ATopicJoinGivesACampAndAWinCountsForTheSkinItWasPlayedWith) {
    Login("topic-one");
    bool answered = false, ok = false;
    TopicSystem::Instance().SendMessage_TopicMain([&](bool r) {
        answered = true;
        ok = r;
    });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    ASSERT_TRUE(ok);
    PlayeData& p = PlayeData::Instance();
    EXPECT_NE(p.TodayTopicExcelId, 0);
    EXPECT_EQ(p.todayCamp, 0);

    bool joined = false;
    TopicSystem::Instance().SendMessage_TopicJion(2, [&joined] { joined = true; });
    ASSERT_TRUE(PumpUntil([&] { return joined; }));
    EXPECT_EQ(p.todayCamp, 2);
    // A second join the same day keeps the first camp: the server's answer decides.
    joined = false;
    TopicSystem::Instance().SendMessage_TopicJion(1, [&joined] { joined = true; });
    ASSERT_TRUE(PumpUntil([&] { return joined; }));
    EXPECT_EQ(p.todayCamp, 2);

    for (int skin : {20003, 20004}) {  // rewarded-video skins, owned before they are worn
        bool owned = false;
        SkinSystem::Instance().SendMessage_SkinNew(skin, 1, [&owned] { owned = true; });
        ASSERT_TRUE(PumpUntil([&] { return owned; }));
    }
    Edit(3, 20003);
    Win(2);
    Edit(3, 20004);  // a later skin change does not move the dish already cooked
    Win(2);
    CampMain();
    EXPECT_EQ(p.team2PassCount, 2);
    EXPECT_EQ(p.team2PlayCount, 2);
    EXPECT_EQ(p.team1PassCount, 0);
    std::vector<std::pair<int, int>> dishes = Dishes(TopicSystem::Instance().teamBSkinInfo);
    std::sort(dishes.begin(), dishes.end());
    EXPECT_EQ(dishes, (std::vector<std::pair<int, int>>{{20003, 1}, {20004, 1}}));

    // The light refresh after a further win moves the pass count only.
    Win(2);
    bool refreshed = false;
    TopicSystem::Instance().SendMessage_TeamPass([&refreshed](bool r) { refreshed = r; });
    ASSERT_TRUE(PumpUntil([&] { return refreshed; }));
    EXPECT_EQ(p.team2PassCount, 3);
    EXPECT_EQ(p.team2PlayCount, 2);

    // With the server out of reach every topic request keeps what it had: the two that answer
    // a flag answer false, the join and the statistics call only their failure action.
    const std::string live = PlayerNet::serverOverride;
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    const int topic = p.TodayTopicExcelId;
    const auto kept = Dishes(TopicSystem::Instance().teamBSkinInfo);
    std::optional<bool> main, pass;
    int succeeded = 0, failed = 0;
    TopicSystem::Instance().SendMessage_TopicMain([&main](bool r) { main = r; });
    TopicSystem::Instance().SendMessage_TopicJion(1, [&] { ++succeeded; }, [&] { ++failed; });
    TopicSystem::Instance().SendMessage_TopicCampMain(1, 40, [&] { ++succeeded; }, [&] { ++failed; });
    TopicSystem::Instance().SendMessage_TeamPass([&pass](bool r) { pass = r; });
    ASSERT_TRUE(PumpUntil([&] { return main && pass && failed == 2; }));
    PlayerNet::serverOverride = live;
    EXPECT_FALSE(*main);
    EXPECT_FALSE(*pass);
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(std::make_tuple(p.TodayTopicExcelId, p.todayCamp, p.team2PassCount, p.team2PlayCount),
              std::make_tuple(topic, 2, 3, 2));
    EXPECT_EQ(Dishes(TopicSystem::Instance().teamBSkinInfo), kept);
}

}  // namespace
