// The single-player road on the booted client against the in-process server: the match is
// started from the main menu and the level-start popup by their buttons, the bot plays it,
// the result screen's claim pays the gold and its return button brings the menu back; the
// server's gold rises by the one payout. A gold edit that would take the balance below 0 is
// refused by the server.
#include "BootFixture.h"
#include "app/MenuRoad.h"
#include "engine/Time.h"
#include "net/HttpService.h"
#include "platform/Publisher.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "core/MainLoading.h"
#include "match/UIMatchGame.h"
#include "screens/BottomBar.h"
#include "screens/UIMatchHellModePlay.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchPlay.h"
#include "screens/UIMatchResults.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "server/Store.h"
#include "tables/CSVTables.h"

namespace e2e {
namespace {

class RoadTest : public BootTest {
protected:
    struct Run {
        std::vector<std::string> lines;
        bool back = false, retried = false;
        int before = 0, after = 0;
        int64_t serverBefore = -1, serverAfter = -1;
    };
    // The player's gold on the server, found by the client's session.
    int64_t ServerGold() {
        int64_t gold = -1;
        const std::string session = HttpService::Instance().sessionId();
        service_->WithStore([&](gameserver::Store& store) {
            if (auto uid = store.SessionUid(session))
                if (auto p = store.LoadPlayer(*uid, service_->Clock().Today())) gold = p->gold;
        });
        return gold;
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }
    Run Drive(app::MenuRoad::Claim claim, GameType mode = GameType::Main, bool loseThenRetry = false,
              const std::function<void()>& atMenu = nullptr, const std::function<void()>& eachFrame = nullptr) {
        Run run;
        Boot();
        EXPECT_TRUE(FramesUntil(InMain));
        if (atMenu) atMenu();
        run.serverBefore = ServerGold();
        app::MenuRoad road(mode, 3, claim, [&run](const std::string& l) { run.lines.push_back(l); }, loseThenRetry);
        gameserver::ServerClock& clock = service_->Clock();
        const int64_t serverAtStart = clock.NowMs() - clock.OffsetMs();
        const double gameAtStart = engine::Time::realtimeSinceStartupAsDouble();
        bool over = false;
        for (int i = 0; i < 60000 && !over; ++i) {
            clock.SetFixedNow(serverAtStart +
                              static_cast<int64_t>((engine::Time::realtimeSinceStartupAsDouble() - gameAtStart) * 1000));
            over = road.Observe();
            if (eachFrame) eachFrame();
            if (!over) Frames(1);
        }
        road.Finish();
        run.back = road.backInMenu();
        run.retried = road.retried();
        run.before = road.goldBefore();
        run.after = road.goldAfter();
        // The gold edit reaches the server after the menu is back.
        const int64_t expected = run.serverBefore + (run.after - run.before);
        FramesUntil([&] { return ServerGold() == expected; }, 600);
        run.serverAfter = ServerGold();
        return run;
    }
};

TEST_F(RoadTest, AMainMatchFromTheMenuPaysItsGoldOnceAndComesBack) {
    // A new player's first match: the finger goes from an object to the door, pass after
    // pass, until the player has touched the table and cleared two pairs.
    std::vector<engine::Vector3> fingerStarts;
    bool fingerShown = false;
    const Run run = Drive(app::MenuRoad::Claim::Single, GameType::Main, false, nullptr, [&] {
        UIMatchGame* hud = UIMatchGame::Instance();
        if (!hud || hud->IsClose() || !hud->finger || !hud->finger->sceneObject()->activeSelf()) return;
        fingerShown = true;
        const engine::Vector3 at = hud->finger->transform()->localPosition();
        if (fingerStarts.empty() || fingerStarts.back() != at) fingerStarts.push_back(at);
    });
    ASSERT_TRUE(run.back) << Lines(run.lines);
    EXPECT_TRUE(fingerShown);
    EXPECT_GT(fingerStarts.size(), 2u) << "the finger moves on its way to the door";
    EXPECT_TRUE(Logged("完成新手指引"));
    EXPECT_GT(run.after, run.before);
    EXPECT_EQ(run.serverAfter - run.serverBefore, run.after - run.before);
    EXPECT_NE(UIMatchMain::Instance(), nullptr);
}

TEST_F(RoadTest, TheVideoClaimPaysItsMultipleOnce) {
    const Run run = Drive(app::MenuRoad::Claim::Video);
    ASSERT_TRUE(run.back) << Lines(run.lines);
    EXPECT_EQ(run.serverAfter - run.serverBefore, run.after - run.before);
    bool claimed = false;
    for (const std::string& l : run.lines) claimed = claimed || l.find("claim video") != std::string::npos;
    EXPECT_TRUE(claimed);
}

// A hell match lost and retried in place. The first start takes the stamina; the retry
// finds none and the day's videos used up, so it pays gold: its start goes out first and
// the price is spent once, after the battle id has come. Hell pays no gold of its own.
TEST_F(RoadTest, AHellMatchLostAndRetriedSpendsItsPriceOnceAfterItsStart) {
    int price = 0;
    const Run run = Drive(app::MenuRoad::Claim::Single, GameType::HellMode, true, [&] {
        bool topped = false;
        PlayerSystem::Instance().SendMessage_PlayerEdit(7, "500_1", 0, [&] { topped = true; });
        ASSERT_TRUE(FramesUntil([&] { return topped; }));
        PlayeData& p = PlayeData::Instance();
        p.physicalStrength = 1;
        p.AllPassCountHellMode = 0;
        price = HellEntry::Price();
    }, [] {
        // The clock is wound on: each hell match (the first and its retry) has 3 s left.
        if (MatchGameController* game = MatchGameController::Instance();
            game && MatchGameController::gameType == GameType::HellMode && game->currentTime > 10)
            game->currentTime = 3;
        // The day's videos are used up by the time the retry is offered.
        if (UIMatchFailure* failure = UIMatchFailure::Instance(); failure && !failure->IsClose())
            PlayeData::Instance().AdvGetPhysicalStrengthNum = HellEntry::VideoLimit();
    });
    ASSERT_TRUE(run.back) << Lines(run.lines);
    ASSERT_TRUE(run.retried) << Lines(run.lines);
    ASSERT_GT(price, 0);
    EXPECT_EQ(CountLogged("协议对:挑战开始:"), 2);
    EXPECT_EQ(run.serverAfter - run.serverBefore, -price) << Lines(run.lines);
    EXPECT_EQ(run.after - run.before, -price);
    EXPECT_EQ(PlayeData::Instance().physicalStrength, 0);
    // The lines the run printed: the stamina went at the first start, the gold at the retry.
    const std::string all = Lines(run.lines);
    EXPECT_NE(all.find("road: match HellMode (stamina 0, gold " + std::to_string(run.before) + ")"), std::string::npos)
        << all;
    EXPECT_NE(all.find("road: retried in place (stamina 0, gold " + std::to_string(run.before - price) + ")"),
              std::string::npos)
        << all;
}

// A mode of the more-modes screen on a day it is open: its card, the level start, the bot's
// match, the claim, and back by the more-modes screen to the menu.
TEST_F(RoadTest, AFruitsMatchFromItsCardComesBackByTheMoreModesScreen) {
    const Run run = Drive(app::MenuRoad::Claim::Single, GameType::FruitsMode, false, [] {
        auto config = CSVGame_config::GetGame_config(1);
        ASSERT_TRUE(config && !config->fruitsModeOpenInWeek.empty());
        PlayeData::Instance().dayOfTheWeek = config->fruitsModeOpenInWeek.front();
    });
    ASSERT_TRUE(run.back) << Lines(run.lines);
    EXPECT_EQ(run.serverAfter - run.serverBefore, run.after - run.before);
    const std::string all = Lines(run.lines);
    EXPECT_NE(all.find("road: more modes, FruitsMode"), std::string::npos) << all;
    EXPECT_NE(all.find("road: more modes, back"), std::string::npos) << all;
}

// The shoes card on a day it is open starts its match from the card and comes back.
TEST_F(RoadTest, AShoesMatchStartsFromItsCardOnADayItIsOpen) {
    auto config = CSVGame_config::GetGame_config(1);
    ASSERT_TRUE(config && !config->shoesModeOpenInWeek.empty());
    const Run run = Drive(app::MenuRoad::Claim::Single, GameType::ShoesMode, false,
                          [&] { PlayeData::Instance().dayOfTheWeek = config->shoesModeOpenInWeek.front(); });
    ASSERT_TRUE(run.back) << Lines(run.lines);
}

// A card that can only toast (closed on this weekday, or already cleared today on this
// account) ends the run at once with the reason, before any press.
class RoadCardTest : public RoadTest {
protected:
    void ExpectEndsAtOnce(int day, int passes, const std::string& why) {
        const Run run = Drive(app::MenuRoad::Claim::Single, GameType::ShoesMode, false, [&] {
            PlayeData::Instance().dayOfTheWeek = day;
            PlayeData::Instance().shoesModePassCount = passes;
        });
        EXPECT_FALSE(run.back);
        const std::string all = Lines(run.lines);
        EXPECT_NE(all.find("road ShoesMode: error: " + why), std::string::npos) << all;
        EXPECT_EQ(all.find("road: more modes, ShoesMode"), std::string::npos) << "no press: " << all;
        EXPECT_EQ(CountLogged("等待重置") + CountLogged("玩法暂未开启"), 0);
    }
    static const std::vector<int32_t>& ShoesDays() { return CSVGame_config::GetGame_config(1)->shoesModeOpenInWeek; }
};

TEST_F(RoadCardTest, ClosedOnThisWeekday) {
    int closed = 0;
    while (std::find(ShoesDays().begin(), ShoesDays().end(), closed) != ShoesDays().end()) ++closed;
    ASSERT_LT(closed, 7);
    ExpectEndsAtOnce(closed, 0, "the card of ShoesMode is closed on weekday " + std::to_string(closed));
}

TEST_F(RoadCardTest, AlreadyClearedToday) {
    ExpectEndsAtOnce(ShoesDays().front(), 1, "ShoesMode was cleared today on this account");
}

// A play button pressed twice before the start reply starts one match.
TEST_F(RoadTest, ADoublePressOnTheLevelStartStartsOneMatch) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return UIMatchMain::Instance() && UIMatchMain::Instance()->PlayBtn; }));
    UIMatchMain::Instance()->PlayBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPlay::Instance() && UIMatchPlay::Instance()->PlayBtn; }));
    UIMatchPlay* play = UIMatchPlay::Instance();
    engine::Button* button = play->BG && play->BG->activeSelf() ? play->PlayBtn.get() : play->BaoZhuPlayBtn.get();
    button->onClick.Invoke();
    button->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return MatchGameController::Instance() && !UIMatchPlay::Instance(); }));
    Frames(30);
    EXPECT_EQ(CountLogged("协议对:挑战开始:"), 1);
}

// The paid gold is the client's own figure; the server refuses only an edit that would take
// the balance below 0 ("金币不足"). Replies come in the order sent, so once a later +1 edit
// has answered, the refused one has too.
TEST_F(RoadTest, TheServerRefusesAGoldEditBelowZero) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    const int64_t before = ServerGold();
    ASSERT_GE(before, 0);
    bool refusedAnswered = false, laterAnswered = false;
    PlayerSystem::Instance().SendMessage_PlayerEdit(7, std::to_string(-(before + 1)) + "_2", 0,
                                                    [&] { refusedAnswered = true; });
    PlayerSystem::Instance().SendMessage_PlayerEdit(7, "1_1", 0, [&] { laterAnswered = true; });
    ASSERT_TRUE(FramesUntil([&] { return laterAnswered; }));
    EXPECT_FALSE(refusedAnswered);
    EXPECT_EQ(ServerGold(), before + 1);
}

// The bar's five labels take the font the loading overlay has been given, and its tabs
// carry their pictures.
TEST_F(RoadTest, TheBottomBarLabelsTakeTheLoadingFontAndItsTabsTheirPictures) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    MainLoading* loading = MainLoading::Instance();
    ASSERT_TRUE(loading && loading->Bottonmenu);
    BtnSelected* bar = loading->Bottonmenu->GetComponentInChildren<BtnSelected>(true);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(loading->LoadingTip);
    const auto font = loading->LoadingTip->font();
    ASSERT_NE(font, nullptr);
    // Each tab has its two pictures and shows one; the lock has its own.
    EXPECT_NE(bar->iLock, nullptr);
    for (const BtnSelected::Tab& t : bar->tabs) {
        ASSERT_TRUE(t.text && t.image);
        EXPECT_EQ(t.text->font(), font) << t.text->text();
        EXPECT_NE(t.oriSprite, nullptr) << t.text->text();
        EXPECT_NE(t.changeSprite, nullptr) << t.text->text();
        EXPECT_NE(t.oriSprite, t.changeSprite) << t.text->text();
        EXPECT_NE(t.image->sprite(), nullptr) << t.text->text();
    }
}

}  // namespace
}  // namespace e2e
