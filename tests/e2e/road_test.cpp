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
#include "screens/UIMatchMain.h"
#include "screens/UIMatchPlay.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "server/Store.h"

namespace e2e {
namespace {

class RoadTest : public BootTest {
protected:
    struct Run {
        std::vector<std::string> lines;
        bool back = false;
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
    Run Drive(app::MenuRoad::Claim claim) {
        Run run;
        Boot();
        EXPECT_TRUE(FramesUntil(InMain));
        run.serverBefore = ServerGold();
        app::MenuRoad road(GameType::Main, 3, claim, [&run](const std::string& l) { run.lines.push_back(l); });
        gameserver::ServerClock& clock = service_->Clock();
        const int64_t serverAtStart = clock.NowMs() - clock.OffsetMs();
        const double gameAtStart = engine::Time::realtimeSinceStartupAsDouble();
        bool over = false;
        for (int i = 0; i < 40000 && !over; ++i) {
            clock.SetFixedNow(serverAtStart +
                              static_cast<int64_t>((engine::Time::realtimeSinceStartupAsDouble() - gameAtStart) * 1000));
            over = road.Observe();
            if (!over) Frames(1);
        }
        road.Finish();
        run.back = road.backInMenu();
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
    const Run run = Drive(app::MenuRoad::Claim::Single);
    ASSERT_TRUE(run.back) << Lines(run.lines);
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

}  // namespace
}  // namespace e2e
