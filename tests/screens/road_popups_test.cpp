// The bottom bar, the hell popup and entry rule, the more-modes cards, the challenge-skin
// draw, the items-received row and the rating prompt, over the package's templates.
#include <gtest/gtest.h>

#include "engine/ui/Layout.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/GameStates.h"
#include "core/StateManager.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "Common.pb.h"
#include "Game.pb.h"
#include "Player.pb.h"
#include "match/MatchGameController.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/SkinSystem.h"
#include "screens/BottomBar.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchHellModePlay.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"
#include "screens/UIMatchPlay.h"
#include "screens/UIMatchPopups.h"
#include "screens/UIMatchResults.h"
#include "screens/UIMatchSkinGift.h"
#include "tables/CSVTables.h"
#include "tests/support/ModeDays.h"
#include "tests/support/RuntimeTest.h"
#include "tests/support/TableOverride.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"

namespace {

using engine::SceneObject;

// Exercises the popups and the bottom bar by setting PlayeData, opening screens through UIManager,
// invoking their buttons and reading widgets, toasts and the game state. Toasts are read from
// MessageManager's queue, where the latest is at the back. Tests that need a server put a function
// in PlayerNet::postOverride and take it out through a local guard object. The bar is not one of
// the opened screens, so the Bar struct builds it by hand. The game type is static state, which
// the tests that set it put back to None.
class RoadPopupsTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
    }
    // Copies the texts in queue order, so a test can compare the whole list or just the last
    // entry.
    static std::vector<std::string> Tips() {
        std::vector<std::string> out;
        for (const auto& t : MessageManager::Instance()->TipsQueue()) out.push_back(t.content);
        return out;
    }
    // A null component counts as not shown. Only the object's own flag is read, so an inactive
    // parent does not make this false.
    static bool Shown(engine::Component* c) { return c && c->sceneObject()->activeSelf(); }
    static bool Shown(SceneObject* o) { return o && o->activeSelf(); }
};

// A bar of five tabs made as the start scene has it.
struct Bar {
    // Borrowed pointers: the objects live in the scene, and Bar has no destructor that removes
    // them.
    SceneObject* root = nullptr;
    BtnSelected* tabs = nullptr;
    BottomMenu* menu = nullptr;
    Bar() {
        root = SceneObject::Create("Bottonmenu");
        root->AddComponent<engine::Canvas>();
        SceneObject* bar = SceneObject::Create("BottomBar", root->transform());
        // Kept inactive while the tabs are wired, so that the tab component does not start with
        // empty buttons, images and texts. Tests that need the bar themselves activate it
        // afterwards.
        bar->SetActive(false);
        tabs = bar->AddComponent<BtnSelected>();
        for (auto& t : tabs->tabs) {
            SceneObject* b = SceneObject::Create("Btn", bar->transform());
            t.btn = engine::Ref<engine::Button>(b->AddComponent<engine::Button>());
            SceneObject* icon = SceneObject::Create("Icon", b->transform());
            // The icon needs a RectTransform because its resting place is an anchored position,
            // which a test below reads through a cast to that type.
            icon->AddComponent<engine::RectTransform>();
            t.image = engine::Ref<engine::Image>(icon->AddComponent<engine::Image>());
            SceneObject* text = SceneObject::Create("Label", b->transform());
            t.text = engine::Ref<engine::Text>(text->AddComponent<engine::Text>());
        }
        // The menu sits on the root, which is active, and gets its reference to the inactive bar
        // before the first frame runs.
        menu = root->AddComponent<BottomMenu>();
        menu->uiBottomMenu = engine::Ref<SceneObject>(bar);
    }
};

// A new player's tabs open what the main menu's own buttons open: no "暂未解锁", no lock.
TEST_F(RoadPopupsTest, ANewPlayersTabsOpenWhatTheMenusButtonsOpen) {
    Bar bar;
    // The lock picture only has to be a distinct sprite that the icons can be compared with. It is
    // set before the bar is activated, so a tab locked at that moment would already show it.
    bar.tabs->iLock = engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4), {0, 0, 4, 4}, {0.5f, 0.5f});
    bar.tabs->sceneObject()->SetActive(true);
    Frames(1);
    // This flag is what makes the player a new one for the bar.
    PlayeData::Instance().CompleteTheNoviceGuide = false;
    bar.tabs->TabOf(EWindows::PVP).btn->onClick.Invoke();
    EXPECT_TRUE(Tips().empty());
    EXPECT_EQ(bar.tabs->Selected(), EWindows::PVP);
    for (EWindows w : {EWindows::MoreGame, EWindows::PVP, EWindows::Rank})
        EXPECT_NE(bar.tabs->TabOf(w).image->sprite(), bar.tabs->iLock) << static_cast<int>(w);
    // The shop icon goes back to its own resting place when another tab is chosen.
    bar.tabs->TabOf(EWindows::Hold).btn->onClick.Invoke();
    EXPECT_EQ(bar.tabs->Selected(), EWindows::Hold);
    // A copy, taken before the next click, so the comparison does not depend on what that click
    // does to the tab.
    const engine::Vector2 rest = bar.tabs->TabOf(EWindows::Hold).oriPos;
    bar.tabs->TabOf(EWindows::Add).btn->onClick.Invoke();
    auto* r = dynamic_cast<engine::RectTransform*>(bar.tabs->TabOf(EWindows::Hold).image->sceneObject()->transform());
    EXPECT_EQ(r->anchoredPosition(), rest);
}

// The lit tab follows the tab screen in front, however it came: a tab screen opened without
// the bar (a screen's own button) lights its tab, and its close lights the one left in front.
TEST_F(RoadPopupsTest, TheLitTabFollowsTheTabScreenInFront) {
    Bar bar;
    bar.tabs->sceneObject()->SetActive(true);
    Frames(1);
    UIManager* ui = UIManager::Instance();
    bar.tabs->TabOf(EWindows::Hold).btn->onClick.Invoke();
    // Opening and closing a tab screen is given several frames before the screens and the lit tab
    // are read.
    Frames(5);
    ASSERT_TRUE(ui->IsHasUI(EUIType::UIMatchShop));
    EXPECT_EQ(bar.tabs->Selected(), EWindows::Hold);
    // Rank comes last on purpose: its screen is the one left underneath when the shop is opened
    // and closed again below.
    for (EWindows w : {EWindows::MoreGame, EWindows::PVP, EWindows::Rank}) {
        bar.tabs->TabOf(w).btn->onClick.Invoke();
        Frames(5);
        EXPECT_FALSE(ui->IsHasUI(EUIType::UIMatchShop)) << "tab " << static_cast<int>(w) << " left the shop open";
        EXPECT_EQ(bar.tabs->Selected(), w);
    }
    // Opens the shop by name without touching the bar, so the lit tab can only change by following
    // the screens.
    ScreenOpeners::Open("UIMatchShop");
    Frames(5);
    EXPECT_EQ(bar.tabs->Selected(), EWindows::Hold) << "the shop opened by a screen's button";
    ui->CloseUI(EUIType::UIMatchShop);
    Frames(5);
    EXPECT_EQ(bar.tabs->Selected(), EWindows::Rank) << "the segment rewards are in front again";
}

TEST_F(RoadPopupsTest, TheBarIsDrawnBelowTheListedPopupsAndHiddenInAMatch) {
    Bar bar;
    Frames(1);
    // The bar's place is given by the canvas on the root: 9100 normally, and 0 while the play
    // popup is open, which puts the popup above it. A frame has to pass after each opening or
    // closing before the order is read.
    auto* canvas = bar.root->GetComponent<engine::Canvas>();
    EXPECT_EQ(canvas->sortingOrder(), 9100);
    UIMatchPlay* play = UIManager::Instance()->OpenUI<UIMatchPlay>();
    ASSERT_NE(play, nullptr);
    Frames(1);
    EXPECT_EQ(canvas->sortingOrder(), 0);
    play->Close();
    Frames(1);
    EXPECT_EQ(canvas->sortingOrder(), 9100);
}

TEST_F(RoadPopupsTest, TheHellPopupFacesFollowTheEntryRule) {
    PlayeData& p = PlayeData::Instance();
    auto config = CSVGame_config::GetGame_config(1);
    ASSERT_TRUE(config);
    // The limit comes from the table, so the cases stay right when the configured number of videos
    // changes.
    const int limit = config->advGetPhysicalStrengthNum();
    // One row for each step of the rule: stamina is used first, then a video while the limit is
    // not reached, then gold. A clear in hell mode goes before all of them, so the last row is
    // free although it otherwise equals the gold one.
    struct Case {
        int stamina, videos, cleared;
        const char* face;
    } cases[] = {{1, 0, 0, "Play"}, {0, 0, 0, "Adv"}, {0, limit, 0, "Gold"}, {0, limit, 2, "free"}};
    for (const Case& c : cases) {
        p.physicalStrength = c.stamina;
        p.AdvGetPhysicalStrengthNum = c.videos;
        p.AllPassCountHellMode = c.cleared;
        UIMatchHellModePlay* hell = UIManager::Instance()->OpenUI<UIMatchHellModePlay>();
        ASSERT_NE(hell, nullptr);
        // The free button is asked first, then the three paid faces, and "none" makes a popup
        // without any face fail with a readable name.
        const std::string face = Shown(hell->FreePlayBtn.get()) ? "free"
                                 : Shown(hell->Play.get())      ? "Play"
                                 : Shown(hell->Adv.get())       ? "Adv"
                                 : Shown(hell->Gold.get())      ? "Gold"
                                                                : "none";
        EXPECT_EQ(face, c.face) << c.stamina << " " << c.videos << " " << c.cleared;
        EXPECT_EQ(Shown(hell->PlayBtn.get()), c.cleared == 0);
        // Closed so that the next case is read by a new opening.
        hell->Close();
    }
}

TEST_F(RoadPopupsTest, TheHellEntryWithoutStaminaVideoOrGoldToasts) {
    PlayeData& p = PlayeData::Instance();
    auto config = CSVGame_config::GetGame_config(1);
    ASSERT_TRUE(config);
    // Closes every way in: no stamina, videos used up, no clear to make it free, and gold one
    // short of the price.
    p.physicalStrength = 0;
    p.AdvGetPhysicalStrengthNum = config->advGetPhysicalStrengthNum();
    p.AllPassCountHellMode = 0;
    p.gold = config->hell_mode_consume() - 1;
    bool inFlight = false;
    // The guard is passed by reference, so its state can be read after the call. It must end up
    // false, or the next press would be blocked.
    HellEntry::Play(inFlight, nullptr, [] { return true; });
    EXPECT_EQ(Tips(), std::vector<std::string>{"金币不足"});
    EXPECT_FALSE(inFlight);
    EXPECT_EQ(p.gold, config->hell_mode_consume() - 1);
}

// A hell start paid with gold whose gold edit is refused or gets no reply: from the hell
// popup and from the failure screen's retry, the guard is released, the toast says why and
// no match starts.
TEST_F(RoadPopupsTest, ARefusedHellGoldEditReleasesTheStartAndSaysWhy) {
    PlayeData& p = PlayeData::Instance();
    auto config = CSVGame_config::GetGame_config(1);
    ASSERT_TRUE(config);
    std::string editAnswer;
    int edits = 0;
    // Answers in place of the server, by message type. The game start succeeds, so that only the
    // gold edit can stop the match, and whatever is not handled gets a null reply.
    PlayerNet::postOverride = [&](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> done) {
        if (dynamic_cast<const PBNS::C2SGameStart*>(&m)) {
            auto ok = std::make_shared<PBNS::S2CGameStart>();
            ok->set_battleid("b-1");
            return done(ok);
        }
        if (dynamic_cast<const PBNS::C2SPlayerEdit*>(&m)) {
            ++edits;
            // An empty answer stands for a request without a reply. Otherwise the refusal comes as
            // a common message push whose result text the toast must repeat.
            if (editAnswer.empty()) return done(nullptr);
            auto push = std::make_shared<PBNS::S2CCommonMsgPush>();
            push->set_resultinfo(editAnswer);
            return done(push);
        }
        done(nullptr);
    };
    // The override captures this test's locals by reference, so it must be gone before they are. A
    // destructor does this even when a failed ASSERT returns early, and as the last declared
    // object it is destroyed first.
    struct Restore {
        ~Restore() { PlayerNet::postOverride = nullptr; }
    } restore;
    // The failure screen's retry has to be the hell mode's.
    MatchGameController::gameType = GameType::HellMode;
    for (const std::string answer : {"金币不足", ""}) {
        for (const bool fromFailure : {false, true}) {
            SCOPED_TRACE(answer + (fromFailure ? " retry" : " popup"));
            editAnswer = answer;
            // Stamina, videos and the free entry are ruled out and the gold is 5 above the price,
            // so each start has to go through the gold edit.
            p.physicalStrength = 0;
            p.AdvGetPhysicalStrengthNum = config->advGetPhysicalStrengthNum();
            p.AllPassCountHellMode = 0;
            p.gold = config->hell_mode_consume() + 5;
            const int editsBefore = edits;
            // A refusal is shown in the server's words, a missing reply with the general network
            // text.
            const std::string why = answer.empty() ? PlayerNet::kNetworkFailText : answer;
            // A marker at the back of the queue: the reason can only be last if this pass added
            // it, and not if it was left by the pass before.
            MessageManager::Instance()->AddTips("-");
            bool held = false;
            if (fromFailure) {
                UIMatchFailure* f = UIManager::Instance()->OpenUI<UIMatchFailure>();
                ASSERT_NE(f, nullptr);
                f->HellModeChallengeAgainBtnClick();
                // Read before the screen is closed, because the guard belongs to it.
                held = f->RetryInFlight();
                f->Close();
            } else {
                bool inFlight = false;
                HellEntry::Play(inFlight, nullptr, [] { return true; });
                held = inFlight;
            }
            // Exactly one edit for each start, so a failed one is not silently sent again.
            EXPECT_EQ(edits, editsBefore + 1);
            EXPECT_FALSE(held) << "the guard is released";
            ASSERT_FALSE(Tips().empty());
            EXPECT_EQ(Tips().back(), why) << "says why";
            // The start was answered with a battle id, yet the refused payment must keep the game
            // out of the match state.
            EXPECT_NE(KStore::StateManager::Instance().GetStateType(), KStore::StateDefine::GAME_STATE);
            Frames(1);
        }
    }
    MatchGameController::gameType = GameType::None;
}

TEST_F(RoadPopupsTest, TheMoreModesCardsInListOrderAndTheirWeekdayLocks) {
    PlayeData& p = PlayeData::Instance();
    const int closedDay = engine::testing::FruitsClosedDay();
    // A negative day would mean that no closed day was found, and the lock could not be tested.
    ASSERT_GE(closedDay, 0);
    // Set before the screen opens, so the cards are built for this day.
    p.dayOfTheWeek = closedDay;
    UIMatchMoreMode* more = UIManager::Instance()->OpenUI<UIMatchMoreMode>();
    ASSERT_NE(more, nullptr);
    std::vector<MatchModeObj*> list;
    // Takes the cards in the order of the content's children, which is the order of the list, and
    // passes over children that are not cards.
    for (int i = 0; i < more->Content->childCount(); ++i)
        if (auto* card = more->Content->GetChild(i)->sceneObject()->GetComponent<MatchModeObj>()) list.push_back(card);
    const std::vector<MatchModeObj*> expected = {more->CardOf(GameType::HellMode), more->CardOf(GameType::UnlimitedTime),
                                                 more->CardOf(GameType::WFoodMode), more->CardOf(GameType::ShoesMode),
                                                 more->CardOf(GameType::FruitsMode)};
    EXPECT_EQ(list, expected);
    MatchModeObj* fruits = more->CardOf(GameType::FruitsMode);
    ASSERT_NE(fruits, nullptr);
    EXPECT_FALSE(Shown(fruits->playBtn.get()));
    EXPECT_TRUE(Shown(fruits->UnlockBtn.get()));
    fruits->UnlockBtn->onClick.Invoke();
    EXPECT_EQ(Tips(), std::vector<std::string>{"玩法暂未开启"});
    // Cleared today: "已通关" and the countdown; play toasts "等待重置".
    p.dayOfTheWeek = CSVGame_config::GetGame_config(1)->fruitsModeOpenInWeek.front();
    // One pass is enough to count as cleared. The day set above is the first one in the table on
    // which the mode is open, so the weekday lock no longer applies.
    p.fruitsModePassCount = 1;
    more->RefreshMoreMode(true);
    EXPECT_TRUE(Shown(fruits->playBtn.get()));
    EXPECT_TRUE(Shown(fruits->grayImage.get()));
    // The play button stays shown under the grey cover, and pressing it only explains why the mode
    // cannot be played.
    fruits->playBtn->onClick.Invoke();
    EXPECT_EQ(Tips().back(), "等待重置");
}

// Each card's colours: the title's, and the outline of its info line, and of its explanation
// line on the fruits, shoes and western-food cards.
TEST_F(RoadPopupsTest, TheModeCardsTakeTheirTitleAndOutlineColours) {
    UIMatchMoreMode* more = UIManager::Instance()->OpenUI<UIMatchMoreMode>();
    ASSERT_NE(more, nullptr);
    auto rgb = [](int r, int g, int b) {
        return engine::Color::FromBytes(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255);
    };
    auto outline = [](const engine::Ref<engine::Text>& t) {
        return t ? t->sceneObject()->GetComponent<engine::Outline>() : nullptr;
    };
    // The expected colours of a card. explain tells whether the outline of the explanation line
    // has the same colour as that of the info line.
    struct Look {
        GameType mode;
        engine::Color info, title;
        bool explain;
    };
    for (const Look& l : {Look{GameType::FruitsMode, rgb(118, 54, 191), rgb(127, 65, 180), true},
                          Look{GameType::ShoesMode, rgb(151, 44, 130), rgb(202, 71, 163), true},
                          Look{GameType::WFoodMode, rgb(178, 86, 25), rgb(214, 99, 43), true},
                          Look{GameType::HellMode, rgb(178, 86, 25), rgb(214, 99, 43), false}}) {
        SCOPED_TRACE(static_cast<int>(l.mode));
        MatchModeObj* card = more->CardOf(l.mode);
        // All the parts are asserted first, since the checks below dereference them.
        ASSERT_TRUE(card && card->title && outline(card->info) && outline(card->explain));
        EXPECT_EQ(card->title->color(), l.title);
        EXPECT_EQ(outline(card->info)->effectColor, l.info);
        // For the hell card this requires a different colour: it shares title and info colours
        // with the western-food card, but its explanation line must not take them.
        EXPECT_EQ(outline(card->explain)->effectColor == l.info, l.explain);
    }
}

// The unlimited-time card by the count the server holds: above 0 playable ("1"), 0 the ad
// state, below 0 spent (grey, "0", the countdown to the server's midnight), whose end shows
// the ad group without asking the server again.
TEST_F(RoadPopupsTest, TheUnlimitedTimeCardInItsThreeStates) {
    // The values held by the simulated server, by key. A key that is not in the map is answered
    // with an empty string.
    std::map<std::string, std::string> store = {{"isSpecialNewPlayer", "0"}};
    int reads = 0;
    PlayerNet::postOverride = [&](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> done) {
        auto* get = dynamic_cast<const PBNS::C2SPlayerDataGet*>(&m);
        if (!get) return done(nullptr);
        // Only data reads are counted, so the check at the end is not disturbed by other messages.
        ++reads;
        auto reply = std::make_shared<PBNS::S2CPlayerDataGet>();
        reply->set_datakey(get->datakey());
        reply->set_datavalue(store[get->datakey()]);
        done(reply);
    };
    struct Restore {
        ~Restore() { PlayerNet::postOverride = nullptr; }
    } restore;
    UIMatchMoreMode* more = UIManager::Instance()->OpenUI<UIMatchMoreMode>();
    ASSERT_NE(more, nullptr);
    MatchModeObj* card = more->CardOf(GameType::UnlimitedTime);
    ASSERT_TRUE(card && card->PlayChild(0) && card->PlayChild(1) && card->grayImage && card->advImage && card->TimeRemaining);
    auto countText = [card] {
        // The number is the third child of the first play group. "?" marks a missing text, which
        // no expected value equals.
        engine::Transform* t = card->PlayChild(0)->transform();
        auto* text = t->childCount() > 2 ? t->GetChild(2)->sceneObject()->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : std::string("?");
    };
    // A count sent by the server and what the card must show for it. shownCount is compared only
    // where countShown is true.
    struct State {
        const char* count;
        bool countShown, adShown, grey;
        const char* shownCount;
    };
    for (const State& c : {State{"1", true, false, false, "1"}, State{"0", false, true, false, ""},
                           State{"-1", true, false, true, "0"}}) {
        SCOPED_TRACE(c.count);
        store["UnlimitedTimePlayCount"] = c.count;
        // The count in the store has just changed, and the open card must take it over.
        more->RefreshUnlimitedTimeBtn(true);
        EXPECT_EQ(Shown(card->PlayChild(0)), c.countShown);
        EXPECT_EQ(Shown(card->PlayChild(1)), c.adShown);
        EXPECT_EQ(Shown(card->grayImage.get()), c.grey);
        EXPECT_EQ(card->isUpdateRemaining, c.grey) << "the countdown runs only when spent";
        if (c.countShown) {
            EXPECT_EQ(countText(), c.shownCount);
        }
        if (c.adShown) {
            EXPECT_TRUE(Shown(card->advImage.get()));
        }
        EXPECT_FALSE(Shown(card->UnlockBtn.get()));
    }
    // The last state was "-1", so the countdown is running; the frames let it work out its end and
    // its text.
    Frames(2);
    ASSERT_TRUE(card->isRemainingTimeInit);
    EXPECT_GT(card->remainingTime, 0);
    EXPECT_LE(card->remainingTime, 86400);
    // Adding eight hours moves UTC to UTC+8: midnight there is 16:00 UTC, and 57600 + 28800 =
    // 86400 leaves a remainder of 0.
    EXPECT_EQ((card->nextZeroTime.ToUnixMilliseconds() / 1000 + 8 * 3600) % 86400, 0) << "the server's midnight";
    EXPECT_NE(card->TimeRemaining->text().find("后重置"), std::string::npos);
    const int readsBefore = reads;
    // Shortened to a hundredth of a second, so the countdown runs out within the next frames and
    // the card must turn to the ad state by itself.
    card->remainingTime = 0.01f;
    Frames(2);
    EXPECT_FALSE(Shown(card->grayImage.get()));
    EXPECT_FALSE(Shown(card->PlayChild(0)));
    EXPECT_TRUE(Shown(card->PlayChild(1)));
    EXPECT_EQ(reads, readsBefore) << "the end of the countdown asks the server nothing";
}

// A card's rule lines fill the panel, reusing the lines of an earlier opening; the panel's
// layout is off until the end of the frame and then on again.
TEST_F(RoadPopupsTest, TheRuleLinesFillThePanelAndItsLayoutIsRedone) {
    UIMatchMoreMode* more = UIManager::Instance()->OpenUI<UIMatchMoreMode>();
    ASSERT_TRUE(more && more->explainContent);
    // The component that places the lines. Switching it off and on again makes it arrange them
    // anew, and the test follows that through its enabled flag.
    auto* layout = more->explainContent->sceneObject()->GetComponent<engine::VerticalLayoutGroup>();
    ASSERT_NE(layout, nullptr);
    more->OpenTips({"a", "b", "c"});
    EXPECT_TRUE(Shown(more->tipsMaskBG.get()));
    EXPECT_FALSE(layout->enabled());
    // The layout comes back only after a frame, so the checks before and after this line must not
    // be moved together.
    Frames(1);
    EXPECT_TRUE(layout->enabled());
    more->OpenTips({"d"});
    // The list keeps its three lines: the first is given the new text and the unused ones are
    // hidden, not removed.
    ASSERT_EQ(more->explainObjList.size(), 3u);
    EXPECT_EQ(more->explainObjList[0]->text(), "d");
    EXPECT_FALSE(Shown(more->explainObjList[1].get()));
    Frames(1);
    EXPECT_TRUE(layout->enabled());
}

// Challenge skins of weight 0 are never drawn; every drawable one is drawn once.
TEST_F(RoadPopupsTest, TheChallengeSkinDrawTakesEachDrawableSkinOnce) {
    // The skin list is filled only when it is empty, so data that is already there is not loaded a
    // second time.
    if (SkinSystem::Instance().data->allSkinData.empty()) SkinSystem::Instance().InitData();
    std::set<int> drawable;
    // The expected set is worked out from the table: a skin needs a row and a weight above 0.
    for (SkinData* s : SkinSystem::Instance().HaveAllTiaozhanSkin())
        if (auto row = CSVSkin::GetSkin(s->skinId); row && row->challengeSkinWeight() > 0) drawable.insert(s->skinId);
    // With nothing drawable the comparisons below would hold for an empty draw and prove nothing.
    ASSERT_FALSE(drawable.empty());
    // Fixed seeds make each draw repeatable, and three of them check that the result does not hang
    // on one order.
    for (int seed : {1, 2, 3}) {
        engine::Random::InitState(seed);
        UIMatchSelectSkin* select = UIManager::Instance()->OpenUI<UIMatchSelectSkin>();
        ASSERT_NE(select, nullptr);
        const std::set<int> drawn(select->toggleSkinIds.begin(), select->toggleSkinIds.end());
        EXPECT_EQ(drawn, drawable);
        // The set comparison alone would hide a skin drawn twice; equal sizes rule that out.
        EXPECT_EQ(select->toggleSkinIds.size(), drawable.size());
        // The first skin drawn is the one selected at the start.
        EXPECT_EQ(select->SkinId, select->toggleSkinIds.front());
        select->Close();
    }
}

// A locked challenge skin that can never be drawn (weight 0) offers no choice: the won
// level's return button reads as the mode's own and leads straight back.
TEST_F(RoadPopupsTest, AWonLevelWithOnlyUndrawableChallengeSkinsLeadsStraightBack) {
    SkinSystem& skins = SkinSystem::Instance();
    if (skins.data->allSkinData.empty()) skins.InitData();
    const std::vector<SkinData*> locked = skins.HaveAllTiaozhanSkin();
    ASSERT_FALSE(locked.empty());
    // Unlocks all but the first, which leaves a single candidate for the choice.
    for (size_t i = 1; i < locked.size(); ++i) locked[i]->unlock = true;
    // Takes away the last candidate's chance of being drawn. This has to come before the victory
    // screen opens, as that is when the button's label is read.
    engine::testing::OverrideTableCells<CSVSkin>(std::to_string(locked[0]->skinId), {{"challengeSkinWeight", "0"}});
    ASSERT_EQ(CSVSkin::GetSkin(locked[0]->skinId)->challengeSkinWeight(), 0);  // read before the screens load
    MatchGameController::gameType = GameType::Main;
    UIMatchVictory* v = UIManager::Instance()->OpenUI<UIMatchVictory>();
    ASSERT_TRUE(v && v->panel.normalReturnBtn);
    engine::Transform* back = v->panel.normalReturnBtn->sceneObject()->transform();
    ASSERT_GT(back->childCount(), 0);
    auto* label = back->GetChild(0)->sceneObject()->GetComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->text(), "继续");
    // Calls the handler directly, so the result does not depend on the button having been offered
    // yet.
    v->OnNormalReturnBtnClick();
    Frames(3);
    EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchSelectSkin)) << "an empty choice was opened";
    MatchGameController::gameType = GameType::None;
}

TEST_F(RoadPopupsTest, TheItemsRowWidthFollowsTheItemCount) {
    UIMatchGetItem* items = UIManager::Instance()->OpenUI<UIMatchGetItem>();
    ASSERT_NE(items, nullptr);
    // 235 for each item up to two: one gives 235, two give 470, and three stay at 470. No items
    // give 0.
    for (auto [n, width] : {std::pair{1, 235}, {2, 470}, {3, 470}, {0, 0}}) {
        items->CheckLength(n);
        EXPECT_EQ(items->normalScrollWid, width) << n;
    }
}

TEST_F(RoadPopupsTest, TheRatingPromptAsksForAReviewOnlyWithFiveStars) {
    ASSERT_NE(UIManager::Instance()->OpenUI<UIMatchAppraise>(), nullptr);
    auto rate = UIMatchAppraise::SharedInstance();  // kept past its close
    EXPECT_EQ(PlayeData::Instance().isOpenApprise, 1);  // shown counts even when closed at once
    ASSERT_EQ(rate->starBtns.size(), 5u);
    // The third button lights stars 0 to 2 and leaves the other two dark.
    rate->starBtns[2]->onClick.Invoke();
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(Shown(rate->starObjs[k].get()), k < 3) << k;
    // Four stars is the highest rating that must not lead to a review; it gives one toast and
    // leaves the count at 0.
    rate->starBtns[3]->onClick.Invoke();
    rate->GoBtn->onClick.Invoke();
    EXPECT_EQ(rate->reviews, 0);
    EXPECT_EQ(Tips().size(), 1u);
    ASSERT_NE(UIManager::Instance()->OpenUI<UIMatchAppraise>(), nullptr);
    auto again = UIMatchAppraise::SharedInstance();
    // No star is pressed on this second prompt, and it still asks for a review, so the prompt
    // opens with all five chosen.
    again->GoBtn->onClick.Invoke();
    EXPECT_EQ(again->reviews, 1);
}

}  // namespace
