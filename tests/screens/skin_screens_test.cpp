// The skin collection, a skin's detail and its recipe against the in-process server: the
// cards in their four passes, nine a page, with their badges and the grant of a finished
// video skin; each of the detail's action kinds, the gold buy that spends before it owns,
// and the recipe's size and gallery save.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Skin.pb.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "platform/Device.h"
#include "player/PlayeData.h"
#include "net/NetworkManager.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchSkin.h"
#include "screens/UIMatchSkinGift.h"
#include "screens/UIMatchSkinInfo.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/SDKManager.h"
#include "tables/CSVHelper.h"
#include "tables/CSVTables.h"
#include "tests/player/PlayerServerFixture.h"
#include "tools/tablepack/TablePack.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"

namespace {

using State = SkinItem::SkinState;
using Tab = UIMatchSkin::SKinInterfaceType;

// Drives the skin collection, the skin detail and the recipe by pressing their real buttons, then
// checks the widgets, the phone's own data and what the server stored. Tests log in, shape the
// skin list through OverrideSkins or ResetSkinList, and only then open a screen, because cards are
// built from the list as it stands at that moment. Requests are answered over later frames, so a
// result is read only after PumpUntil or Settle. The skin list, player data and UI manager are
// singletons, so a test sets the state it depends on.
class SkinScreensTest : public playertest::PlayerServerTest {
protected:
    void SetUp() override {
        PlayerServerTest::SetUp();
        ScreenOpeners::Install();
    }

    // The skin table with some cells changed (by skin id, then column), and the skin list
    // built again from it.
    static void OverrideSkins(const std::map<std::string, std::map<std::string, std::string>>& rows) {
        // Starts from the source table each time, so a second call does not add to the first:
        // cells changed earlier return to their source values unless they are named again.
        tablepack::TsvTable tsv = tablepack::ReadTsv(std::string(PAIRTABLE_SOURCE_DIR) + "/content/tables/Skin.tsv");
        for (auto& row : tsv.rows) {
            auto it = rows.find(row.cells[tsv.keyColumn]);
            if (it == rows.end()) continue;
            // A column name that matches nothing changes nothing and raises no error, so a
            // misspelt column leaves the row as it was.
            for (const auto& [column, value] : it->second)
                for (size_t i = 0; i < tsv.columns.size(); ++i)
                    if (tsv.columns[i].name == column) row.cells[i] = value;
        }
        auto bytes = tablepack::Encode(tsv);
        // The previous loader is kept so that every table other than Skin still loads as before;
        // without it those lookups would answer nullopt.
        auto before = CSVHelper::loadBytes;
        const std::string file = CSVHelper::TableFile("Skin");
        // The bytes, the file name and the previous loader are captured by value, because the
        // loader goes on being used after this function has returned.
        CSVHelper::loadBytes = [bytes, before, file](const std::string& path) -> std::optional<CSVHelper::Bytes> {
            if (path == file) return bytes;
            return before ? before(path) : std::nullopt;
        };
        // The order matters: the loader is in place before the loaded table is dropped, and the
        // list is rebuilt last so that it reads the changed cells.
        CSVSkin::UnLoad(true);
        ResetSkinList();
    }
    // Clearing first also forgets unlocks and video counts held in memory, so changes made through
    // Data or GetSkin must come after this call.
    static void ResetSkinList() {
        SkinSystem::Instance().ClearData();
        SkinSystem::Instance().InitData();
    }
    // Returns the live entry rather than a copy, so a test can set advNum before the screen opens.
    // Look it up again after ResetSkinList, which rebuilds the list the reference points into. An
    // unknown id throws, which fails the test with the id in its message.
    static SkinData& Data(int id) {
        for (SkinData& s : SkinSystem::Instance().data->allSkinData)
            if (s.skinId == id) return s;
        throw std::runtime_error("no skin " + std::to_string(id));
    }
    // The shown tab's cards, page by page.
    static std::vector<std::vector<SkinItem*>> Pages(UIMatchSkin* ui) {
        // Hidden pages are skipped, while a shown page without cards still counts as an empty
        // entry. A tab without a list gives no pages at all, the same result as an empty tab.
        std::vector<std::vector<SkinItem*>> pages;
        engine::RectTransform* list = ui->ListOf(ui->skinInterfaceType);
        for (int i = 0; list && i < list->childCount(); ++i) {
            engine::Transform* page = list->GetChild(i);
            if (!page->sceneObject()->activeSelf()) continue;
            pages.emplace_back();
            for (int k = 0; k < page->childCount(); ++k)
                if (auto* card = page->GetChild(k)->sceneObject()->GetComponent<SkinItem>()) pages.back().push_back(card);
        }
        return pages;
    }
    // Flattens the pages in display order, so one comparison checks both the order of the passes
    // and where the pages break.
    static std::vector<int> Ids(const std::vector<std::vector<SkinItem*>>& pages) {
        std::vector<int> ids;
        for (const auto& page : pages)
            for (SkinItem* card : page) ids.push_back(card->Item_Id);
        return ids;
    }
    // Searches the shown tab only, so a skin on the other tab gives nullptr. The collection
    // rebuilds its cards after a video or a change of skin, so look the card up again instead of
    // keeping the pointer.
    static SkinItem* Card(UIMatchSkin* ui, int id) {
        for (const auto& page : Pages(ui))
            for (SkinItem* card : page)
                if (card->Item_Id == id) return card;
        return nullptr;
    }
    // Which badge a card shows.
    static std::string Badge(SkinItem* c) {
        // The names of all active badges are joined, so a card wrongly showing two gives "InUse
        // Acquired" and fails a comparison with either one. The final substr drops the trailing
        // space.
        auto on = [](const engine::Ref<engine::SceneObject>& o) { return o && o->activeSelf(); };
        std::string out;
        if (on(c->InUse)) out += "InUse ";
        if (on(c->Acquired)) out += "Acquired ";
        if (on(c->Adv)) out += "Adv ";
        if (on(c->InviteFriends)) out += "InviteFriends ";
        if (on(c->ChallengeRound)) out += "ChallengeRound ";
        return out.empty() ? out : out.substr(0, out.size() - 1);
    }
    // Relies on the badge's first child carrying the Text; neither the child nor the component is
    // checked for null.
    static std::string ChildText(const engine::Ref<engine::SceneObject>& badge) {
        return badge->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>()->text();
    }
    // Uses activeInHierarchy, so a widget that is itself active under a hidden parent counts as
    // not shown, which is what the player sees.
    static bool Shown(engine::Component* c) { return c && c->sceneObject()->activeInHierarchy(); }
    static bool Shown(engine::SceneObject* o) { return o && o->activeInHierarchy(); }
    static std::string LastTip() {
        // An empty queue gives an empty string, so a missing toast fails the comparison instead of
        // reading the back of an empty container.
        const auto& tips = MessageManager::Instance()->TipsQueue();
        return tips.empty() ? std::string() : tips.back().content;
    }
    static bool IsOpen(EUIType type) { return UIManager::Instance()->IsHasUI(type); }

    // The detail of a card, opened by its tap.
    UIMatchSkinInfo* Tap(SkinItem* card) {
        Frame();  // the card's button is wired when it starts
        card->skinBtn->onClick.Invoke();
        // Waiting for an instance alone would not do: a detail opened for an earlier skin may
        // still exist, so the wait also needs the skin id to match. On a timeout the test carries
        // on with whatever instance there is, so callers check for null.
        EXPECT_TRUE(PumpUntil([&] { return UIMatchSkinInfo::Instance() && UIMatchSkinInfo::Instance()->skinId == card->Item_Id; }));
        return UIMatchSkinInfo::Instance();
    }
    static void WatchVideo(UIMatchSkinInfo* info) {
        // Clearing the last press time keeps the debounce from swallowing presses that follow each
        // other at once, as when a test watches three videos in a row.
        SDKManager::Instance().adVideoClickTime = 0;
        // Cleared first so that the check below proves this press asked for a video, not an
        // earlier one. Calling the callback then stands for a video watched to its end.
        ADVCallBackEvent::videoCallBack = nullptr;
        info->SkinBtn->onClick.Invoke();
        ASSERT_TRUE(ADVCallBackEvent::videoCallBack);
        ADVCallBackEvent::videoCallBack();
    }
    // The skins the server holds for the player.
    std::vector<int> ServerSkins() {
        std::vector<int> ids;
        bool done = false;
        // The lambda writes to locals by reference, so the function must pump until the reply has
        // come. A reply of another type still sets done and leaves the list empty, which reads as
        // owning nothing.
        PlayerNet::Post(PBNS::C2SSkinList(), [&](PlayerNet::Reply reply) {
            if (const auto* list = PlayerNet::As<PBNS::S2CSkinList>(reply))
                for (const auto& s : list->skininfos()) ids.push_back(s.id());
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return ids;
    }
    // Gold on the server, then the phone's copy set from it.
    void SetGold(int serverGold) {
        bool done = false;
        // Fetching first replaces the phone's gold with the server's, so the difference below is
        // right even when a test has set the phone's copy by hand.
        PlayerSystem::Instance().SendMessage_PlayerInfo([&] { done = true; }, false);
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        // The edit carries a signed difference and a suffix for its direction. From 500 to 400 it
        // sends "-100_2"; from 400 to 501 it sends "101_1"; no change sends "0_1".
        const int add = serverGold - PlayeData::Instance().gold;
        done = false;
        PlayerSystem::Instance().SendMessage_PlayerEdit(7, std::to_string(add) + (add < 0 ? "_2" : "_1"), 0,
                                                        [&] { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        // The accepted edit must also have updated the phone's copy; otherwise the purchase tests
        // would begin with the two sides apart.
        ASSERT_EQ(PlayeData::Instance().gold, serverGold);
    }
};

// Follows one full collection from its build through its badges and server records to its paging.
// The lists, counts and owned skins are prepared before the screen opens, since building the cards
// is also what grants 20003 and stores the counts.
TEST_F(SkinScreensTest, CardsComeInFourPassesNineAPageWithTheirBadgesAndTheStoreKeys) {
    Login("collector");
    // Every skin in the special tab: fourteen cards on two pages.
    std::map<std::string, std::map<std::string, std::string>> all;
    // The toggle value "1" puts a skin on the special tab and "0" on the classic one, so this
    // empties the classic tab.
    for (int id = 20001; id <= 20014; ++id) all[std::to_string(id)] = {{"skinToggle", "1"}};
    OverrideSkins(all);
    // Comes after OverrideSkins, whose rebuild of the list would forget the unlock. Owning 20009
    // moves it into the third pass, ahead of the locked 20006.
    SkinSystem::Instance().GetSkin(20009);
    Data(20004).advNum = 2;
    Data(20003).advNum = 3;  // all three videos watched: granted when the card is built
    PlayeData::Instance().playerSkinId = 20002;
    PlayeData::Instance().gold = 12'500;

    UIMatchSkin* ui = UIManager::Instance()->OpenUI<UIMatchSkin>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GoldNum->text(), "12.5K");
    EXPECT_TRUE(Pages(ui).empty()) << "the classic tab holds nothing now";
    EXPECT_EQ(ui->CurrentPage->text(), "1/0");
    EXPECT_EQ(ui->ClassicText->text(), "<color=#ae6b2f>经典</color>");

    // Setting the toggle is what switches the tab: the list, the title colours and the selected
    // marks all have to follow from it.
    ui->SpecialToggle->SetIsOn(true);
    ASSERT_EQ(ui->skinInterfaceType, Tab::Special);
    EXPECT_EQ(ui->SpecialText->text(), "<color=#ae6b2f>特色</color>");
    EXPECT_EQ(ui->ClassicText->text(), "<color=#f5c28b>经典</color>");
    EXPECT_TRUE(Shown(ui->SpecialToggleSelected.get()));
    EXPECT_FALSE(Shown(ui->ClassicToggleSelected.get()));
    EXPECT_FALSE(Shown(ui->ClassicHorizontalLayout.get()));
    auto pages = Pages(ui);
    ASSERT_EQ(pages.size(), 2u);
    // The passes hold 2, 3, 2 and 7 cards. The first three fill seven places, so 20006 and 20007
    // complete page one and the other five go to page two.
    EXPECT_EQ(pages[0].size(), 9u);
    // The default and invite skins, the video skins, the owned ones, then every other locked one.
    EXPECT_EQ(Ids(pages), (std::vector<int>{20001, 20005, 20003, 20004, 20012, 20002, 20009, 20006, 20007,
                                            20008, 20010, 20011, 20013, 20014}));
    EXPECT_EQ(ui->CurrentPage->text(), "1/2");

    struct Case {
        int id;
        State state;
        const char* badge;
        const char* name;
        const char* badgeText;
    };
    const Case cases[] = {
        {20001, State::Normal, "Acquired", "家常小炒", nullptr},
        {20002, State::Using, "InUse", "清晨豆浆", nullptr},
        {20003, State::Normal, "Acquired", "红烧狮子头", nullptr},  // granted on the spot
        {20004, State::Nohave, "Adv", "神秘北京烤鸭", "(2/5)"},
        {20005, State::Nohave, "InviteFriends", "????", nullptr},
        {20006, State::Nohave, "ChallengeRound", "????", "挑战获得"},
        {20008, State::Nohave, "ChallengeRound", "????", "金币购买"},
        {20010, State::Nohave, "ChallengeRound", "????", "段位奖励获得"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SkinItem* card = Card(ui, c.id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->skinState, c.state);
        EXPECT_EQ(Badge(card), c.badge);
        EXPECT_EQ(card->skinName->text(), c.name);
        if (c.badgeText) {
            // Only the video and challenge badges carry a text checked here, so any badge other
            // than Adv is read from ChallengeRound.
            EXPECT_EQ(ChildText(std::string(c.badge) == "Adv" ? card->Adv : card->ChallengeRound), c.badgeText);
        }
    }
    EXPECT_EQ(pages[0].size() + pages[1].size(), 14u) << "a granted card keeps its one place";
    EXPECT_TRUE(Data(20003).unlock);

    // The counts and the grant are sent while the cards are built, so the requests have to finish
    // before the server's records are read.
    ASSERT_TRUE(Settle());
    // The locked video and invite skins keep their counts on the server; the grant is reported.
    EXPECT_EQ(Stored("20004"), "2");
    EXPECT_EQ(Stored("20005"), "0");
    EXPECT_EQ(Stored("20012"), "0");
    EXPECT_EQ(Stored("20003"), "3");
    const std::vector<int> server = ServerSkins();
    EXPECT_NE(std::find(server.begin(), server.end(), 20003), server.end());

    // Pages: right to the last page and no further, then back.
    ui->RightBtn->onClick.Invoke();
    EXPECT_EQ(ui->CurrentPage->text(), "2/2");
    // With two pages the scroll position has just its two ends: 1 on the last page and 0 on the
    // first.
    EXPECT_FLOAT_EQ(ui->horizontalNormalizedSpecial, 1.0f);
    EXPECT_NEAR(ui->ScrollViewOf(Tab::Special)->horizontalNormalizedPosition(), 1.0f, 1e-4f);
    ui->RightBtn->onClick.Invoke();
    EXPECT_EQ(ui->CurrentPage->text(), "2/2");
    // A rebuild keeps the tab's page and scroll position.
    ui->Refresh();
    EXPECT_EQ(ui->CurrentPage->text(), "2/2");
    EXPECT_NEAR(ui->ScrollViewOf(Tab::Special)->horizontalNormalizedPosition(), 1.0f, 1e-4f);
    ui->LeftBtn->onClick.Invoke();
    EXPECT_EQ(ui->CurrentPage->text(), "1/2");
    EXPECT_FLOAT_EQ(ui->horizontalNormalizedSpecial, 0.0f);
}

// Only 20001 and 20002 are on the classic tab of the plain table. With no skin chosen (id 0) the
// starter 20001 has to count as in use, or no card would carry the mark.
TEST_F(SkinScreensTest, AOnePageTabPagesNowhereAndTheStarterSkinIsInUseWhenNoneIsChosen) {
    Login("browser");
    ResetSkinList();
    PlayeData::Instance().playerSkinId = 0;
    UIMatchSkin* ui = UIManager::Instance()->OpenUI<UIMatchSkin>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Ids(Pages(ui)), (std::vector<int>{20001, 20002}));
    EXPECT_EQ(Card(ui, 20001)->skinState, State::Using);
    EXPECT_EQ(ui->CurrentPage->text(), "1/1");
    ui->RightBtn->onClick.Invoke();
    ui->LeftBtn->onClick.Invoke();
    EXPECT_EQ(ui->CurrentPage->text(), "1/1");
    // A single page leaves no distance to scroll, so the position must stay exactly 0; a NaN would
    // fail this comparison too.
    EXPECT_FLOAT_EQ(ui->horizontalNormalized, 0.0f);
}

// One detail popup is given each kind of skin in turn, so every SetData must also hide the label,
// tip and recipe button left over from the skin before.
TEST_F(SkinScreensTest, TheDetailGivesEachKindOfSkinItsButtonAndTexts) {
    Login("reader");
    ResetSkinList();
    PlayeData::Instance().playerSkinId = 20001;
    UIMatchSkinInfo* info = UIManager::Instance()->OpenUI<UIMatchSkinInfo>();
    ASSERT_NE(info, nullptr);
    struct Case {
        int id;
        State state;
        int btnType;
        const char* name;
        const char* tips;      // GetTips, when shown
        const char* label;     // the button's shown label: SkinBtnText, or the kind's own
        bool recipe;
    };
    // The description of a locked skin is masked by a fixed run of 31 question marks, whatever the
    // skin.
    const std::string unknown(31, '?');
    const Case cases[] = {
        {20002, State::Normal, 1, "清晨豆浆", nullptr, "SkinBtnText", true},
        {20004, State::Nohave, 2, "神秘北京烤鸭", nullptr, "Adv", false},
        {20005, State::Nohave, 3, "????", "邀请<color=#e1463a>未注册</color>好友注册游戏可以获得", "InviteFriends", false},
        {20006, State::Nohave, 4, "????", "参加<color=#e1463a>皮肤挑战</color>可以获得", "ChallengeRound", false},
        {20008, State::Nohave, 5, "????", "花费<color=#e1463a>金币</color>即可购买", "SkinPrice", false},
        {20010, State::Nohave, 6, "????", "<color=#e1463a>段位奖励</color>获得", "txt_goto", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        info->SetData(c.id, c.state, 1);
        EXPECT_EQ(info->BtnType, c.btnType);
        EXPECT_EQ(info->SkinName->text(), c.name);
        EXPECT_EQ(Shown(info->MenuBtn.get()), c.recipe);
        EXPECT_EQ(Shown(info->GetTips.get()), c.tips != nullptr);
        if (c.tips) {
            EXPECT_EQ(info->GetTips->text(), c.tips);
        }
        const std::map<std::string, bool> labels = {
            {"SkinBtnText", Shown(info->SkinBtnText.get())}, {"Adv", Shown(info->Adv.get())},
            {"InviteFriends", Shown(info->InviteFriends.get())}, {"ChallengeRound", Shown(info->ChallengeRound.get())},
            {"SkinPrice", Shown(info->SkinPrice.get())}, {"txt_goto", Shown(info->txt_goto.get())}};
        // Checks all six labels, not just the expected one, so a label left on from the previous
        // skin is caught.
        for (const auto& [label, shown] : labels) EXPECT_EQ(shown, label == c.label) << label;
        // Covers the locked kinds 3 to 6. Video skins, kind 2, are left out, as their name is not
        // masked either.
        if (c.state == State::Nohave && c.btnType != 2) {
            EXPECT_EQ(info->SkinInfo->text(), unknown);
        }
    }
    info->SetData(20008, State::Nohave, 0);
    EXPECT_EQ(info->SkinPrice->text(), "500");
    EXPECT_EQ(info->thisSkinPrice, 500);
    // The last argument is the number of videos watched so far: 2 here, against the 5 that 20004
    // needs, gives "2/5".
    info->SetData(20004, State::Nohave, 2);
    EXPECT_EQ(info->AdvText->text(), "观看<color=#e1463a>2/5</color>个广告就可以获得");
    // The chosen skin: the in-use mark and no button; the starter dish has no recipe.
    info->SetData(20001, State::Using, 0);
    EXPECT_TRUE(Shown(info->Using.get()));
    EXPECT_FALSE(Shown(info->SkinBtn.get()));
    EXPECT_FALSE(Shown(info->MenuBtn.get()));
}

TEST_F(SkinScreensTest, UsingAnOwnedSkinClosesTheDetailAndMarksItInUse) {
    Login("chooser");
    ResetSkinList();
    PlayeData::Instance().playerSkinId = 20001;
    UIMatchSkin* ui = UIManager::Instance()->OpenUI<UIMatchSkin>();
    UIMatchSkinInfo* info = Tap(Card(ui, 20002));
    ASSERT_NE(info, nullptr);
    info->SkinBtn->onClick.Invoke();
    // Checked without pumping a frame: the choice applies on the phone at once, before the server
    // has answered.
    EXPECT_EQ(PlayeData::Instance().playerSkinId, 20002);
    EXPECT_FALSE(IsOpen(EUIType::UIMatchSkinInfo));
    // The card is looked up on every try because the collection is rebuilt, and the null check
    // covers a moment when it has no such card.
    ASSERT_TRUE(PumpUntil([&] { return Card(ui, 20002) && Card(ui, 20002)->skinState == State::Using; }));
    EXPECT_EQ(Badge(Card(ui, 20002)), "InUse");
    EXPECT_EQ(Badge(Card(ui, 20001)), "Acquired");
    // The server's record has the new dish.
    bool done = false;
    // Fetching the player again overwrites the phone's copy, so the value checked next is the
    // server's and not the one set by the tap.
    PlayerSystem::Instance().SendMessage_PlayerInfo([&] { done = true; }, false);
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(PlayeData::Instance().playerSkinId, 20002);
}

TEST_F(SkinScreensTest, AVideoSkinIsGrantedByItsLastVideoAndAFailedShareChangesNothing) {
    Login("watcher");
    // Moves both skins to the classic tab, the one the collection opens on, so that Card can find
    // them.
    OverrideSkins({{"20003", {{"skinToggle", "0"}}}, {"20005", {{"skinToggle", "0"}}}});
    UIMatchSkin* ui = UIManager::Instance()->OpenUI<UIMatchSkin>();
    UIMatchSkinInfo* info = Tap(Card(ui, 20003));  // needs 3 videos
    ASSERT_NE(info, nullptr);
    WatchVideo(info);
    WatchVideo(info);
    // Two of three videos must leave the skin locked; the third press below is the one that grants
    // it, with no further action from the player.
    EXPECT_EQ(info->AdvText->text(), "观看<color=#e1463a>2/3</color>个广告就可以获得");
    EXPECT_EQ(info->skinState, State::Nohave);
    EXPECT_FALSE(Data(20003).unlock);
    EXPECT_EQ(ChildText(Card(ui, 20003)->Adv), "(2/3)") << "the collection is rebuilt after each video";
    WatchVideo(info);
    EXPECT_TRUE(Data(20003).unlock);
    EXPECT_EQ(info->skinState, State::Normal);
    EXPECT_EQ(info->BtnType, 1);
    EXPECT_EQ(info->SkinName->text(), "红烧狮子头");
    ASSERT_TRUE(PumpUntil([] { return UIMatchGetSkin::Instance() != nullptr; }));
    EXPECT_EQ(UIMatchGetSkin::Instance()->skinName->text(), "红烧狮子头");
    EXPECT_EQ(Badge(Card(ui, 20003)), "Acquired");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Stored("20003"), "3");
    const std::vector<int> server = ServerSkins();
    EXPECT_NE(std::find(server.begin(), server.end(), 20003), server.end());

    // The phone's share answers false: a toast, and the invite skin stays locked.
    UIManager::Instance()->CloseUI(EUIType::UIMatchGetSkin);
    info = Tap(Card(ui, 20005));
    ASSERT_NE(info, nullptr);
    info->SkinBtn->onClick.Invoke();
    EXPECT_EQ(LastTip(), "分享失败，请重新再试");
    EXPECT_FALSE(Data(20005).unlock);
    EXPECT_EQ(info->skinState, State::Nohave);
}

TEST_F(SkinScreensTest, GoldBuysASkinOnlyAboveItsPriceAndOnlyOnceTheServerTookTheGold) {
    Login("buyer");
    OverrideSkins({{"20008", {{"skinToggle", "0"}}}});  // 500 gold
    // Exactly the price of 500. The purchase needs strictly more gold than the price, so this is
    // the highest amount that is still turned down, and the detail stays open.
    SetGold(500);
    UIMatchSkin* ui = UIManager::Instance()->OpenUI<UIMatchSkin>();
    UIMatchSkinInfo* info = Tap(Card(ui, 20008));
    ASSERT_NE(info, nullptr);
    info->SkinBtn->onClick.Invoke();
    EXPECT_EQ(LastTip(), "金币不足") << "gold equal to the price is not enough";
    EXPECT_TRUE(IsOpen(EUIType::UIMatchSkinInfo));

    // The phone believes in more gold than the server holds: the server refuses the spend,
    // and no skin is reported or owned.
    SetGold(400);
    // With 900 the phone's own check passes, so the request goes out and it is the server, holding
    // 400, that has to refuse it.
    PlayeData::Instance().gold = 900;
    info->SkinBtn->onClick.Invoke();
    EXPECT_TRUE(info->buying);
    info->SkinBtn->onClick.Invoke();  // a second tap while the first buy is on its way sends nothing
    ASSERT_TRUE(PumpUntil([&] { return !info->buying; })) << "the refusal releases the button";
    ASSERT_TRUE(Settle());
    // The gold is not deducted ahead of the server's answer, so a refusal has nothing to restore.
    EXPECT_EQ(PlayeData::Instance().gold, 900) << "a refused edit leaves the gold as it was";
    EXPECT_FALSE(Data(20008).unlock);
    std::vector<int> server = ServerSkins();
    EXPECT_EQ(std::find(server.begin(), server.end(), 20008), server.end());
    EXPECT_FALSE(UIMatchGetSkin::Instance());

    // The smallest amount that buys: 501 - 500 leaves 1. SetGold fetches first, so the made-up 900
    // is gone before the difference is worked out.
    SetGold(501);
    info->SkinBtn->onClick.Invoke();
    info->SkinBtn->onClick.Invoke();
    ASSERT_TRUE(PumpUntil([] { return UIMatchGetSkin::Instance() != nullptr; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(PlayeData::Instance().gold, 1) << "paid once";
    EXPECT_TRUE(Data(20008).unlock);
    EXPECT_EQ(info->skinState, State::Normal);
    EXPECT_EQ(Badge(Card(ui, 20008)), "Acquired");
    server = ServerSkins();
    EXPECT_NE(std::find(server.begin(), server.end(), 20008), server.end());
    EXPECT_EQ(ui->GoldNum->text(), "1");
}

// The skin's report after the gold was taken, answered as `script` says in turn ("none": no
// reply, "refuse": the server's refusal, anything else or past its end: through to the
// server); every other request goes through.
class SkinReportTest : public SkinScreensTest {
protected:
    // May be called before the screen opens, since only skin reports use up the script. With
    // {"none", "none"} the first two reports get no reply and the third reaches the server.
    void Script(std::vector<std::string> script) {
        script_ = std::move(script);
        PlayerNet::postOverride = [this](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> done) {
            // The message type picks out the reports, so the gold edit and the list requests still
            // get the server's real answers.
            if (dynamic_cast<const PBNS::C2SSkinNew*>(&m)) {
                const std::string what = reports < static_cast<int>(script_.size()) ? script_[reports] : "";
                // Counted before answering, because done may lead straight to another report,
                // which must take the next entry of the script.
                ++reports;
                if (what == "none") return done(nullptr);
                if (what == "refuse") {
                    // A refusal arrives as a common message push instead of the reply type the
                    // request expects, so the caller has to tell the two apart from a null reply.
                    auto push = std::make_shared<PBNS::S2CCommonMsgPush>();
                    push->set_resultinfo("皮肤无效");
                    return done(push);
                }
            }
            NetworkManager::Instance().HttpPost(PlayerNet::ServerUrl(), &m, std::move(done), 10);
        };
    }
    void TearDown() override {
        // The override holds a pointer to this fixture, so it is removed before the base tears
        // down and before the fixture is destroyed.
        PlayerNet::postOverride = nullptr;
        SkinScreensTest::TearDown();
    }
    UIMatchSkinInfo* OpenGoldSkin() {
        // The toggle brings 20008 to the classic tab, where the tap can find it. The gold should
        // be set beforehand, as the tests here do.
        OverrideSkins({{"20008", {{"skinToggle", "0"}}}});  // 500 gold
        UIMatchSkin* ui = UIManager::Instance()->OpenUI<UIMatchSkin>();
        return ui ? Tap(Card(ui, 20008)) : nullptr;
    }
    bool ServerOwns(int id) {
        const std::vector<int> server = ServerSkins();
        return std::find(server.begin(), server.end(), id) != server.end();
    }
    // Counts every report sent, scripted or passed through, so a test can wait for an exact number
    // of attempts.
    int reports = 0;

private:
    std::vector<std::string> script_;
};

// No reply frees the button and the report goes again until answered; a tap meanwhile pays
// nothing twice.
TEST_F(SkinReportTest, AnUnansweredReportIsSentAgainUntilAnswered) {
    Login("unanswered");
    SetGold(700);
    Script({"none", "none"});
    UIMatchSkinInfo* info = OpenGoldSkin();
    ASSERT_NE(info, nullptr);
    info->SkinBtn->onClick.Invoke();
    // At this point the gold is spent but the skin is not yet confirmed, and the button is already
    // free: the state in which a second tap could pay again.
    ASSERT_TRUE(PumpUntil([&] { return reports == 1 && !info->buying; })) << "no reply frees the button";
    info->SkinBtn->onClick.Invoke();
    // Two unanswered reports and the one that got through make three; the reward popup appears
    // only after that last one.
    ASSERT_TRUE(PumpUntil([&] { return reports == 3 && UIMatchGetSkin::Instance() != nullptr; }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Data(20008).unlock);
    // 700 - 500 = 200: neither the second tap nor the repeated reports took any more gold.
    EXPECT_EQ(PlayeData::Instance().gold, 200) << "paid once";
    EXPECT_TRUE(ServerOwns(20008));
}

// A refused report gives the gold back and frees the button; the skin stays unowned.
TEST_F(SkinReportTest, ARefusedReportGivesTheGoldBack) {
    Login("refused");
    SetGold(700);
    Script({"refuse"});
    UIMatchSkinInfo* info = OpenGoldSkin();
    ASSERT_NE(info, nullptr);
    info->SkinBtn->onClick.Invoke();
    ASSERT_TRUE(PumpUntil([&] { return reports == 1 && !info->buying; }));
    ASSERT_TRUE(Settle());
    bool fetched = false;
    // The gold is fetched again so that the check proves the server returned it: 700, then 200
    // after the spend, then 700 once more.
    PlayerSystem::Instance().SendMessage_PlayerInfo([&] { fetched = true; }, false);
    ASSERT_TRUE(PumpUntil([&] { return fetched; }));
    EXPECT_EQ(PlayeData::Instance().gold, 700) << "the refused purchase's gold is back";
    EXPECT_FALSE(Data(20008).unlock);
    EXPECT_FALSE(ServerOwns(20008));
    EXPECT_EQ(info->skinState, State::Nohave);
}

TEST_F(SkinScreensTest, ChallengeAndSegmentSkinsLeaveTheCollection) {
    Login("leaver");
    OverrideSkins({{"20006", {{"skinToggle", "0"}}}, {"20010", {{"skinToggle", "0"}}}});
    // The collection is opened anew for each skin, because the button closes both the detail and
    // the collection under it.
    for (int id : {20006, 20010}) {
        SCOPED_TRACE(id);
        UIMatchSkin* ui = UIManager::Instance()->OpenUI<UIMatchSkin>();
        UIMatchSkinInfo* info = Tap(Card(ui, id));
        ASSERT_NE(info, nullptr);
        info->SkinBtn->onClick.Invoke();
        EXPECT_FALSE(IsOpen(EUIType::UIMatchSkinInfo));
        EXPECT_FALSE(IsOpen(EUIType::UIMatchSkin));
        // Lets a frame pass after the close before the next round opens the same screens again.
        Frame();
    }
}

TEST_F(SkinScreensTest, TheRecipeIsSizedToItsPictureAndSavedUnderATimeStampedName) {
    Login("cook");
    ResetSkinList();
    UIMatchSkinInfo* info = UIManager::Instance()->OpenUI<UIMatchSkinInfo>();
    ASSERT_NE(info, nullptr);
    // The recipe button is shown only for an owned skin other than the starter dish, so the detail
    // is set to 20002 in its owned state before the press.
    info->SetData(20002, State::Normal, 0);
    info->MenuBtn->onClick.Invoke();
    // The popup can exist before its content is ready, so the wait also needs the group to be
    // shown; the size is read only after that.
    ASSERT_TRUE(PumpUntil([] { return UIMatchCookBook::Instance() && Shown(UIMatchCookBook::Instance()->Group.get()); }));
    UIMatchCookBook* book = UIMatchCookBook::Instance();
    EXPECT_EQ(book->skinId, 20002);
    // A 400 x 600 picture in an image 600 wide.
    auto* rect = dynamic_cast<engine::RectTransform*>(book->CookBookImage->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_FLOAT_EQ(rect->rect().width, 600.0f);
    // The width is kept and the height follows the picture's proportions: 600 * 600 / 400 = 900.
    EXPECT_FLOAT_EQ(rect->rect().height, 900.0f);

    // Cleared so that the first entry is the picture saved by this press.
    platform::Device().gallerySaves.clear();
    book->PreservationBtn->onClick.Invoke();
    ASSERT_TRUE(PumpUntil([] { return !platform::Device().gallerySaves.empty(); }));
    // "ScreenShot" + yy-MM-dd-HH-mm-ss + ".png"
    const std::string name = platform::Device().gallerySaves[0];
    // Turning every digit into 0 checks the name's layout, including two digits for each part,
    // without depending on the time of the run.
    std::string shape = name;
    for (char& ch : shape)
        if (ch >= '0' && ch <= '9') ch = '0';
    EXPECT_EQ(shape, "ScreenShot00-00-00-00-00-00.png") << name;
    EXPECT_EQ(LastTip(), "保存成功");
}

}  // namespace
