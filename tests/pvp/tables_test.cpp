// The leaderboard tables of the menu: how a province entry fills a table's slots (booth
// dishes first, free dishes around them, the player's dish beyond the twelve slots in the
// own-dish box), the table titles, and the culling pool that gives visuals only to the
// placeholders on screen as the list scrolls.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/AssetManager.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "player/PlayeData.h"
#include "pvp/TableObjects.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchMain.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

namespace {

class TablesTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
        PlayeData& p = PlayeData::Instance();
        p.provinceId = 11;
        p.TodayPassCountCommon = 1;
        p.playerSkinId = 20014;
    }
    static PBNS::RankInfo Entry(int rank, int province, int passes, const std::vector<int>& skins) {
        PBNS::RankInfo info;
        info.mutable_rankinfobase()->set_rankindex(rank);
        info.mutable_rankinfobase()->set_provinceorteamid(province);
        info.mutable_rankinfobase()->set_passcount(passes);
        int count = 100;
        for (int id : skins) {
            auto* s = info.add_skininfos();
            s->set_id(id);
            s->set_count(count--);
        }
        return info;
    }
    static std::vector<std::string> Names(const TableShell& shell) {
        std::vector<std::string> out;
        for (const auto& d : shell.SkinDisplayDatas) out.push_back(d ? d->SkinName : "<none>");
        return out;
    }
};

// Booths 1-4: 20002, 20003, 20005, 20007; free dishes: 20004, 20006, 20008 ... 20014.
TEST_F(TablesTest, BoothDishesKeepTheirSlotsAndFreeDishesFillAroundThem) {
    TableShell* shell = engine::SceneObject::Create("shell")->AddComponent<TableShell>();
    // Free dishes before the booth ones in the reply, the starter skin, skin 0 and a skin
    // without a row, which take no slot.
    TablePanelCtr::FillTable(*shell, Entry(2, 11, 42, {20004, 20001, 20007, 0, 20006, 99999, 20002, 20008, 20003, 20005}));
    EXPECT_EQ(Names(*shell), (std::vector<std::string>{"清晨豆浆", "红烧狮子头", "兰州拉面", "广式早茶", "北京烤鸭", "四川火锅",
                                                       "西湖醋鱼", "", "", "", "", ""}));
    EXPECT_EQ(std::make_tuple(shell->RankNum, shell->PlayerNum, shell->Camp), std::make_tuple(2, std::string("42"), std::string("江苏")));
    EXPECT_EQ(shell->MyAddSkinIndex, -1) << "the player's dish is not on the table";

    // The player's dish as the tenth free dish: no slot, the own-dish box at position 14.
    TablePanelCtr::FillTable(*shell, Entry(2, 11, 42, {20002, 20003, 20005, 20007, 20004, 20006, 20008, 20009, 20010,
                                                       20011, 20012, 20013, 20004, 20014}));
    EXPECT_EQ(shell->MyAddSkinIndex, -1);
    EXPECT_EQ(std::make_tuple(shell->MyAddSkin, shell->MyRank, shell->MySkinName),
              std::make_tuple(std::string("UI/Texture/Match/Skin/ms_skin_20014"), 14, std::string("小鸡炖蘑菇")));
    EXPECT_EQ(Names(*shell)[11], "东坡肉");

    // The same dish within the slots, then a fill with fewer dishes: nothing of the earlier
    // fills stays, the own-dish box included.
    TablePanelCtr::FillTable(*shell, Entry(2, 11, 42, {20002, 20014}));
    EXPECT_EQ(shell->MyAddSkinIndex, 1);
    TablePanelCtr::FillTable(*shell, Entry(2, 11, 42, {20006}));
    EXPECT_EQ(Names(*shell), (std::vector<std::string>{"四川火锅", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(shell->MyAddSkinIndex, -1);
    EXPECT_EQ(shell->MyAddSkin, "");

    // Another province's table never holds the player's dish; no pass today neither.
    TablePanelCtr::FillTable(*shell, Entry(3, 12, 1, {20014}));
    EXPECT_EQ(shell->MyAddSkinIndex, -1);
    PlayeData::Instance().TodayPassCountCommon = 0;
    TablePanelCtr::FillTable(*shell, Entry(3, 11, 1, {20014}));
    EXPECT_EQ(shell->MyAddSkinIndex, -1);
}

TEST_F(TablesTest, ATableShowsAMedalForTheFirstThreeAndTheNumberBelow) {
    engine::SceneObject* tpl = KStore::AssetManager::Instance().LoadAsset<engine::SceneObject>(TableObjectManager::kTemplatePath);
    ASSERT_NE(tpl, nullptr);
    TableCtr* table = engine::Instantiate(tpl)->GetComponent<TableCtr>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->skinDisplayCtrs.size(), 12u);
    auto shown = [](engine::Component* c) { return c->sceneObject()->activeSelf(); };
    table->SetTableTitle(2, "88", "北京");
    EXPECT_EQ(std::make_tuple(shown(table->rankImg1.get()), shown(table->rankImg2.get()), shown(table->rankImg3.get()),
                              shown(table->rankImgN.get())),
              std::make_tuple(false, true, false, false));
    table->SetTableTitle(4, "7", "上海");
    EXPECT_EQ(std::make_tuple(shown(table->rankImg2.get()), shown(table->rankImgN.get()), table->rankNum->text()),
              std::make_tuple(false, true, std::string("4")));
    EXPECT_EQ(table->playerNum->text(), "7菜");
    table->SetMyAddSkin("UI/Texture/Match/Skin/ms_skin_20004", 123456, 14, "北京烤鸭");
    engine::Transform* box = table->myAddSkin->transform();
    EXPECT_EQ(box->GetChild(1)->GetChild(0)->sceneObject()->GetComponent<engine::Text>()->text(), "99999菜");
    EXPECT_EQ(box->GetChild(1)->GetChild(1)->sceneObject()->GetComponent<engine::Text>()->text(), "14");
    EXPECT_EQ(SkinDisplayCtr::DishCount(-3), "0菜");
    EXPECT_EQ(table->skinDisplayCtrs[4]->ranking->text(), "5") << "a slot's rank text is its object's name";
}

TEST_F(TablesTest, OnlyPlaceholdersOnScreenHoldAPooledVisualAsTheListScrolls) {
    UIMatchMain* menu = UIManager::Instance()->OpenUI<UIMatchMain>();
    ASSERT_NE(menu, nullptr);
    TablePanelCtr* panel = TablePanelCtr::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->tables.size(), 35u);
    PBNS::S2CRankInfo reply;
    *reply.add_rankinfos() = Entry(1, 11, 9, {20002, 20003, 20005, 20007, 20004, 20014, 20006});
    *reply.add_rankinfos() = Entry(36, 3, 1, {20004});  // names no table
    *reply.add_rankinfos() = Entry(35, 3, 1, {20004});
    TablePanelCtr::FillTables(reply);
    EXPECT_EQ(PlayeData::Instance().provinceRank, 1);
    Frames(20);

    auto check = [&](const char* when) {
        int held = 0;
        for (int k = 0; k < 35; ++k) {
            TableShell* shell = panel->GetTable(k);
            EXPECT_EQ(static_cast<bool>(shell->TableImpl), shell->rect.Overlaps(shell->screen)) << when << ", rank " << k + 1;
            held += static_cast<bool>(shell->TableImpl);
        }
        EXPECT_GT(held, 0) << when;
        EXPECT_LT(held, 35) << when;
        return held;
    };
    const int atTop = check("at the top");
    TableCtr* first = panel->GetTable(0)->TableImpl.get();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(first->skinDisplayCtrs[i]->sceneObject()->activeSelf()) << i;
    for (int i = 7; i < 12; ++i) EXPECT_FALSE(first->skinDisplayCtrs[i]->sceneObject()->activeSelf()) << i;
    EXPECT_EQ(first->skinDisplayCtrs[5]->skinNum->text(), "95菜");
    EXPECT_EQ(first->camp->text(), "江苏");
    EXPECT_TRUE(panel->MyAdd->activeSelf()) << "the marker points at the player's dish in slot 5";
    EXPECT_FALSE(first->myAddSkin->activeSelf());

    menu->SetScrollPosition(0);
    Frames(20);
    const int atBottom = check("at the bottom");
    EXPECT_FALSE(panel->GetTable(0)->TableImpl) << "scrolled out: its visual went back to the pool";
    TableCtr* last = panel->GetTable(34)->TableImpl.get();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->rankNum->text(), "35");
    EXPECT_TRUE(last->skinDisplayCtrs[0]->sceneObject()->activeSelf());
    EXPECT_EQ(last->skinDisplayCtrs[0]->skinName->text(), "北京烤鸭");

    // Back at the top, the first table gets a pooled visual refreshed from its placeholder.
    menu->SetScrollPosition(1);
    Frames(20);
    check("back at the top");
    TableCtr* again = panel->GetTable(0)->TableImpl.get();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->skinDisplayCtrs[5]->skinNum->text(), "95菜");
    const size_t made = engine::FindObjectsOfType<TableCtr>(true).size();
    // A jump across the whole list can ask for new visuals before the old ones are back.
    EXPECT_LE(made, static_cast<size_t>(atTop + atBottom)) << "visuals are reused, never one per table";
}

}  // namespace
