// Duel paths around the pairing on the booted client against the in-process server: a cancel
// that comes after the server paired the player, room requests while the server still holds
// a duel, what the exit report carries by opponent, the entry screen's grey covers, the
// invite confirm that gives up a match of another mode, and the result screens' video share.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/MatchDriver.h"
#include "engine/audio/AudioBackend.h"
#include "match/UIMatchGame.h"
#include "sdk/GameRecorderManager.h"
#include "tests/e2e/PvpDuelFixture.h"

namespace {

class PvpDuelPaths : public e2e::PvpDuelFixture {
protected:
    // Runs `send` with the requests caught: each is kept and answered by an empty reply of
    // the type the caller expects (`reply`), nothing goes out.
    template <class Req>
    std::vector<Req> Caught(const std::function<void()>& send, const std::function<PlayerNet::Reply()>& reply) {
        std::vector<Req> seen;
        PlayerNet::postOverride = [&seen, reply](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> done) {
            if (const auto* r = dynamic_cast<const Req*>(&m)) seen.push_back(*r);
            done(reply());
        };
        send();
        PlayerNet::postOverride = nullptr;
        return seen;
    }
    // This client and `peer` paired on the server, the opponent read by the matchmaking poll.
    void PairedWith(const Peer& peer) {
        PBNS::C2SApply apply;
        apply.set_showdata("IceboundProp;JumpProp;5");
        ASSERT_EQ(Call<PBNS::S2CApply>(PBNS::PVP_APPLY, apply, peer.session).rs(), 0);
        bool applied = false;
        PVPSystem& s = PVPSystem::Instance();
        s.SendMessage_Apply("NightFallsProp;GlowProp;0", [&applied] { applied = true; });
        ASSERT_TRUE(FramesUntil([&applied] { return applied; }));
        s.SendMessage_UpdateAndActionInMate();
        ASSERT_TRUE(FramesUntil([&s] { return s.currentPvpStatus == PBNS::FIGHT; }));
    }
};

// The cancel crosses the server's pairing: the server answers that the duel has begun, the
// screen stays, and the next poll shows the opponent and leads into the duel.
TEST_F(PvpDuelPaths, ACancelAfterTheServerPairedThePlayerLetsTheDuelGoOn) {
    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    entry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil([] { return PVPSystem::Instance().currentPvpStatus == PBNS::APPLY; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    ASSERT_NE(marry, nullptr);
    marry->refreshPvpStatus = 1000;  // the next poll waits until the cancel has been answered
    Peer peer = Opponent("pvp-crossing");
    PBNS::C2SApply apply;
    apply.set_showdata("IceboundProp;JumpProp;5");
    ASSERT_EQ(Call<PBNS::S2CApply>(PBNS::PVP_APPLY, apply, peer.session).rs(), 0);
    ASSERT_TRUE(Poll(peer).pvpstatus() == PBNS::FIGHT) << "the server paired the two";
    ASSERT_FALSE(marry->isPaired);

    marry->CancelBtnClick();
    ASSERT_TRUE(FramesUntil([] { return Toasted("已经开战了无法取消，继续执行刷新"); }));
    EXPECT_FALSE(Toasted("取消成功"));
    EXPECT_EQ(UIMatchPVPMarry::Instance(), marry) << "the screen stays";

    marry->refreshPvpStatus = 0.05f;
    ASSERT_TRUE(FramesUntil([marry] { return marry->isPaired; }));
    EXPECT_EQ(marry->player2Name->text(), "玩家" + std::to_string(peer.uid));
    Poll(peer);
    marry->goIntoGameTime = 1000;
    ASSERT_TRUE(FramesUntil([marry] { return marry->roomStatus == 1; }));
    marry->goIntoGameTime = 0.05f;
    ASSERT_TRUE(FramesUntil(InPvpMatch));
    EXPECT_EQ(MatchServices::Instance().pvpRobotType, 0);
}

// A friend-room request while the server still holds an unfinished duel is refused with `rs`
// 1: the client reports the stale duel's exit and does not go on with the room.
TEST_F(PvpDuelPaths, ARoomRequestWhileTheServerHoldsADuelClosesTheStaleDuel) {
    Peer owner = Opponent("room-owner");
    PBNS::C2STeamCreateOrJoin create;
    create.set_showdata("FallProp;HenshinProp;2");
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner.session).rs(), 0);
    struct Case {
        const char* what;
        int64_t roomOwner;
    };
    int round = 0;
    for (const Case& c : {Case{"create", 0}, Case{"join by number", owner.uid}}) {
        SCOPED_TRACE(c.what);
        Poll(owner);  // the owner keeps its waiting room alive
        Peer peer = Opponent("stale-" + std::to_string(++round));
        PairedWith(peer);
        PVPSystem::Instance().SendMessage_TeamCreateOrJion("NightFallsProp;GlowProp;0", c.roomOwner,
                                                          [] { ADD_FAILURE() << "no room on a stale duel"; });
        ASSERT_TRUE(FramesUntil([this, round] { return CountLogged("上一场pvp还没正常结束") == round; }));
        ASSERT_TRUE(FramesUntil([this, round] { return CountLogged("取消成功") == round; }));
        const auto room = Poll(peer).pvproom();
        const bool peerWon = std::any_of(room.players().begin(), room.players().end(), [&peer](const PBNS::PvpPlayer& p) {
            return p.uid() == peer.uid && p.fightresult() == PBNS::WIN_BY_EXIT;
        });
        EXPECT_TRUE(peerWon) << "the exit ended the duel: the peer won by it";
    }
    PBNS::C2STeamSearch look;
    look.set_roomowneruid(owner.uid);
    EXPECT_EQ(Call<PBNS::S2CTeamSearch>(PBNS::PVP_TEAM_SEARCH, look, owner.session).pvproomowners_size(), 1)
        << "the owner's room stays open";
}

// The exit report carries the robot duel's result and both trophy changes, computed before
// the duel's state is reset; against a player it carries none of them.
TEST_F(PvpDuelPaths, TheExitReportIsFilledAgainstARobotAndEmptyAgainstAPlayer) {
    for (const bool robot : {true, false}) {
        SCOPED_TRACE(robot ? "robot" : "player");
        if (robot) {
            ASSERT_NE(EnterRobotDuel(), nullptr);
        } else {
            PairedWith(Opponent("pvp-human"));
        }
        PVPSystem& s = PVPSystem::Instance();
        ASSERT_EQ(s.robotType != 0, robot);
        const int onWin = s.SetScoreOnWin(), onLost = s.SetScoreOnLost();
        auto seen = Caught<PBNS::C2SFightExit>([] { MatchServices::Instance().sendFightExit(1, 12, 40); },
                                              [] { return std::make_shared<PBNS::S2CFightExit>(); });
        ASSERT_EQ(seen.size(), 1u);
        const PBNS::C2SFightExit& report = seen[0];
        EXPECT_EQ(s.robotType, 0) << "reset with the report";
        EXPECT_EQ(report.has_fightwithrobotpvpscorechangebyclient(), robot);
        EXPECT_EQ(report.fightwithrobotresult(), robot ? 1 : 0);
        EXPECT_EQ(report.fightwithrobotclearmodelcounttotal(), robot ? 12 : 0);
        EXPECT_EQ(report.fightwithrobotplaytimesec(), robot ? 40 : 0);
        EXPECT_EQ(report.fightwithrobotpvpscorechangebyclient().scoreonwin(), robot ? onWin : 0);
        EXPECT_EQ(report.fightwithrobotpvpscorechangebyclient().scoreonlost(), robot ? onLost : 0);
        if (robot) {
            EXPECT_NE(onWin, 0) << "changes computed from the live duel";
        }
        // The caught report never reached the server: leave the duel there for the next case.
        const int closed = CountLogged("取消成功");
        s.SendMessage_FightExit(0, 0, 0, nullptr);
        ASSERT_TRUE(FramesUntil([this, closed] { return CountLogged("取消成功") > closed; }));
    }
}

// The play and ready buttons stay under their grey covers until a tile of each side is chosen.
TEST_F(PvpDuelPaths, TheGreyCoversLiftOnlyOnceBothSidesHoldATile) {
    std::vector<bool> covered;
    ASSERT_NE(OpenEntryAndChoose([&covered](UIMatchPVPPlay* e, int) {
                  const bool all = e->GrayImage->sceneObject()->activeSelf() && e->teamGrayImage->activeSelf() &&
                                   e->readyGrayImage->sceneObject()->activeSelf();
                  const bool none = !e->GrayImage->sceneObject()->activeSelf() && !e->teamGrayImage->activeSelf() &&
                                    !e->readyGrayImage->sceneObject()->activeSelf();
                  EXPECT_TRUE(all || none) << "the three covers go together";
                  covered.push_back(all);
              }),
              nullptr);
    EXPECT_EQ(covered, (std::vector<bool>{true, true, false}));
}

// A recorder back end whose shares wait for the test's answer.
struct AnsweringRecorder : GameRecorderSDK {
    std::vector<std::function<void(bool)>>* pending;
    explicit AnsweringRecorder(std::vector<std::function<void(bool)>>* p) : pending(p) {}
    void Share(std::function<void(bool)> done) override { pending->push_back(std::move(done)); }
};

// The video share of a PVP result screen goes to the screen recorder, not to the share
// screen. The recorder in use never answers, so nothing follows; a recorder that answers has
// its success logged and its failure shown.
TEST_F(PvpDuelPaths, TheResultScreensVideoShareGoesToTheRecorder) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    game->VSRobotgameOver = true;
    MatchServices::Instance().pvpOpenResult(1);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPVictory::Instance() && !UIMatchPVPVictory::Instance()->IsClose(); }));
    engine::Button* share = UIMatchPVPVictory::Instance()->FenXiangBtn.get();
    ASSERT_NE(share, nullptr);
    share->onClick.Invoke();
    Frames(10);
    EXPECT_FALSE(Logged("ScreenLinks.recorderShare")) << "the share reaches the recorder";
    EXPECT_FALSE(Logged("分享成功"));
    EXPECT_FALSE(Toasted("分享失败"));
    EXPECT_EQ(UIMatchShare::Instance(), nullptr) << "the message share screen stays shut";

    std::vector<std::function<void(bool)>> pending;
    GameRecorderManager::Instance().CurSDK = std::make_unique<AnsweringRecorder>(&pending);
    share->onClick.Invoke();
    share->onClick.Invoke();
    ASSERT_EQ(pending.size(), 2u);
    pending[0](true);
    EXPECT_TRUE(Logged("分享成功"));
    EXPECT_FALSE(Toasted("分享失败"));
    pending[1](false);
    EXPECT_TRUE(Toasted("分享失败"));
}

// A friend's invite confirmed during a match of another mode gives that match up with its
// mode's report (a loss), leaves it and readies up in the friend's room.
struct ModeCase {
    const char* name;
    GameType mode;
};

class PvpInviteDuringMatch : public PvpDuelPaths, public testing::WithParamInterface<ModeCase> {};

TEST_P(PvpInviteDuringMatch, TheConfirmGivesTheMatchUpWithItsModesReport) {
    const GameType mode = GetParam().mode;
    app::MatchDriver driver(mode, 3, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&driver] {
        driver.Observe();
        return driver.started() || driver.startFailed();
    }));
    ASSERT_TRUE(driver.started()) << "the match was not entered";
    MatchGameController* g = MatchGameController::Instance();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(MatchGameController::gameType, mode);
    g->unlimitedTimeTotalScore = 3.5f;

    struct Report {
        bool isWin;
        int useTimeMs, score;
    };
    std::vector<Report> reports;
    MatchServices& services = MatchServices::Instance();
    auto sendGamePass = services.sendGamePass;
    services.sendGamePass = [&reports, sendGamePass](bool isWin, int ms, int score) {
        reports.push_back({isWin, ms, score});
        sendGamePass(isWin, ms, score);
    };

    Peer owner = Opponent("invite-host");
    PBNS::C2STeamCreateOrJoin create;
    create.set_showdata("FallProp;HenshinProp;2");
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner.session).rs(), 0);
    PlayeData::Instance().CompleteTheNoviceGuide = true;
    PVPSystem::Instance().CheckTeamInvite(std::to_string(owner.uid));
    ASSERT_TRUE(FramesUntil([] { return UIMatchShare::Instance() && UIMatchShare::Instance()->cacheRoomID > 0; }));
    EXPECT_TRUE(g->stopHolds.Any()) << "the match waits under the confirm";
    const int useTimeMs = g->UseTimeMs();

    UIMatchShare::Instance()->PVPInviteConfireBtnClick();
    ASSERT_TRUE(FramesUntil([] {
        UIMatchPVPPlay* e = UIMatchPVPPlay::Instance();
        return e && e->roomID != 0;
    }));
    services.sendGamePass = sendGamePass;
    EXPECT_EQ(UIMatchPVPPlay::Instance()->roomID, owner.uid);
    EXPECT_EQ(KStore::StateManager::Instance().GetStateType(), KStore::StateDefine::GAMEOUT_STATE);
    ASSERT_EQ(reports.size(), 1u) << "one report of the given-up match";
    EXPECT_FALSE(reports[0].isWin);
    if (mode == GameType::UnlimitedTime) {
        EXPECT_EQ(reports[0].useTimeMs, 0);
        EXPECT_EQ(reports[0].score, 35) << "the endless run reports its score";
    } else {
        EXPECT_NEAR(reports[0].useTimeMs, useTimeMs, 100) << "the time played";
        EXPECT_EQ(reports[0].score, 0);
    }
    ASSERT_TRUE(FramesUntil([&] { return Poll(owner).teammemberready(); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, PvpInviteDuringMatch,
                         testing::Values(ModeCase{"Main", GameType::Main}, ModeCase{"TodayTopic", GameType::TodayTopic},
                                         ModeCase{"HellMode", GameType::HellMode},
                                         ModeCase{"UnlimitedTime", GameType::UnlimitedTime},
                                         ModeCase{"FruitsMode", GameType::FruitsMode},
                                         ModeCase{"ShoesMode", GameType::ShoesMode},
                                         ModeCase{"LipstickMode", GameType::LipstickMode},
                                         ModeCase{"WFoodMode", GameType::WFoodMode}),
                         [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

}  // namespace

// The opponent's interference replayed: with the match HUD open it plays its sound and flies
// its icon; with the HUD closed (the duel's result already up) only the counter moves:
// nothing reaches the table and no sound plays.
TEST_F(PvpDuelPaths, AnInterferenceReplayedWithTheHudClosedOnlyMovesItsCounter) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(FramesUntil([] { return UIMatchGame::Instance() && !UIMatchGame::Instance()->IsClose(); }));
    engine::NullAudioBackend* audio = engine::Audio::Recorder();
    ASSERT_NE(audio, nullptr);
    PVPSystem& s = PVPSystem::Instance();
    s.player2SelectProp1Name = "NightFallsProp";

    const size_t soundsBefore = audio->Started().size();
    s.player2UsePropData = "NightFallsProp;";
    s.AnalisiPlayer2UseProp();
    EXPECT_EQ(s.player2UseProp1Num, 1);
    EXPECT_GT(audio->Started().size(), soundsBefore) << "sound 26 with the HUD open";

    UIManager::Instance()->CloseUI(EUIType::UIMatchGame);
    ASSERT_TRUE(!UIMatchGame::Instance() || UIMatchGame::Instance()->IsClose());
    const int afterOpenReplay = game->player2UseNum_ganrao;
    const size_t soundsClosed = audio->Started().size();
    s.player2UsePropData = "NightFallsProp;NightFallsProp;";
    s.AnalisiPlayer2UseProp();
    EXPECT_EQ(s.player2UseProp1Num, 2) << "the counter moves";
    EXPECT_EQ(audio->Started().size(), soundsClosed) << "no sound";
    EXPECT_EQ(game->player2UseNum_ganrao, afterOpenReplay) << "nothing applied to the table";
    EXPECT_FALSE(game->NightFallsning);
}
