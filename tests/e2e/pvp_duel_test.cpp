// Duels on the booted client against the in-process server; the opponent is a second player
// the test drives through the protocol. The entry screen's tiles and popup, matchmaking with
// its pairing, the start decision and the hand-over into the match, the robot pairing with
// its exit report, and a friend room from creation to the start.
#include "tests/e2e/PvpDuelFixture.h"

#include "app/MatchBot.h"
#include "core/AudioCtr.h"
#include "match/MatchPopups.h"

namespace {

class PvpDuel : public e2e::PvpDuelFixture {};

TEST_F(PvpDuel, EntryScreenOffersOneButtonPerCaseAndChecksTheChoiceBeforeAStart) {
    UIManager::Instance()->OpenUIAsync<UIMatchPVPPlay>();
    ASSERT_TRUE(FramesUntil([] {
        UIMatchPVPPlay* s = UIMatchPVPPlay::Instance();
        return s && !s->loading->sceneObject()->activeInHierarchy();
    }));
    UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance();
    EXPECT_EQ(entry->pvpPropList.size(), 11u);
    // Places by class and id: 1005 and 1010 fixed in the middle, the rest in their lists.
    EXPECT_EQ(entry->TileOf(1005)->transform()->parent(), entry->middleDown->transform());
    EXPECT_EQ(entry->TileOf(1010)->transform()->parent(), entry->middleDown->transform());
    EXPECT_EQ(entry->TileOf(1011)->transform()->parent(), entry->LeftContent->transform());
    EXPECT_EQ(entry->TileOf(1007)->transform()->parent(), entry->rightContent->transform());
    EXPECT_EQ(entry->pvpPropServerDataList.size(), 9u) << "the gifts have no owned count";
    EXPECT_EQ(PlayeData::Instance().firstPlayPVP, "1-0") << "the guide keys were read";

    entry->PlayBtnClick();
    EXPECT_TRUE(Toasted("请分别选择1个干扰道具和助消道具"));
    // A prop the player owns none of: the video offer.
    entry->TileOf(1001)->OnPropBGBtnClick();
    ASSERT_TRUE(FramesUntil(PopupSet));
    UIMatchGetPVPProp* popup = UIMatchGetPVPProp::Instance();
    EXPECT_TRUE(popup->AdvBtn->sceneObject()->activeSelf());
    EXPECT_FALSE(popup->getBtn->sceneObject()->activeSelf() || popup->confireBtn->sceneObject()->activeSelf() ||
                 popup->ShareBtn->sceneObject()->activeSelf());
    popup->OnCloseBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchGetPVPProp::Instance() == nullptr; }));
    EXPECT_EQ(entry->TileOf(1001)->propCount, 0) << "closing grants nothing";

    // The guide prop: taken once; its tile chosen; the popup then only confirms.
    entry->TileOf(1003)->OnPropBGBtnClick();
    ASSERT_TRUE(FramesUntil(PopupSet));
    UIMatchGetPVPProp::Instance()->OnGetBtnClick();
    ASSERT_TRUE(FramesUntil([entry] { return entry->curSelectLeftProp.get() == entry->TileOf(1003); }));
    EXPECT_EQ(entry->playBtnText->text(), "匹配对战 (1/2)");
    EXPECT_EQ(entry->playReadyBtnText->text(), "准备完毕 (1/2)");
    entry->PlayBtnClick();
    EXPECT_TRUE(Toasted("请继续选择1个助消道具"));
    entry->TileOf(1003)->OnPropBGBtnClick();
    ASSERT_TRUE(FramesUntil(PopupSet));
    EXPECT_TRUE(UIMatchGetPVPProp::Instance()->confireBtn->sceneObject()->activeSelf()) << "no second free item";
    EXPECT_FALSE(UIMatchGetPVPProp::Instance()->getBtn->sceneObject()->activeSelf());
    UIMatchGetPVPProp::Instance()->OnConfireBtnClick();
    EXPECT_EQ(entry->curSelectLeftProp.get(), entry->TileOf(1003)) << "still chosen";

    // The search, as every start, needs both sides chosen (a search clears the opponent's
    // first prop name as it is sent).
    PVPSystem::Instance().player2SelectProp1Name = "unsent";
    entry->teamInput->SetTextWithoutNotify("12");
    entry->SearchBtnClick();
    EXPECT_EQ(PVPSystem::Instance().player2SelectProp1Name, "unsent") << "searched with one side chosen";
    entry->TileOf(1009)->OnPropBGBtnClick();
    ASSERT_TRUE(FramesUntil(PopupSet));
    UIMatchGetPVPProp::Instance()->OnGetBtnClick();
    ASSERT_TRUE(FramesUntil([entry] { return entry->curSelectRightProp.get() == entry->TileOf(1009); }));
    // A typed room number that is not a whole number searches nothing.
    entry->teamInput->SetTextWithoutNotify("12x");
    entry->SearchBtnClick();
    EXPECT_TRUE(Toasted("请输入房间号"));
    EXPECT_EQ(PVPSystem::Instance().player2SelectProp1Name, "unsent");
}

TEST_F(PvpDuel, APlayerPairingShowsTheOpponentAndHandsOverIntoThePvpMatch) {
    Peer peer = Opponent("pvp-peer");
    PBNS::C2SApply apply;
    apply.set_showdata("IceboundProp;JumpProp;5");
    ASSERT_EQ(Call<PBNS::S2CApply>(PBNS::PVP_APPLY, apply, peer.session).rs(), 0);

    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(UIMatchPVPPlay::CurrentShowData(), "NightFallsProp;GlowProp;0");
    entry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isPaired; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    PVPSystem& s = PVPSystem::Instance();
    EXPECT_EQ(marry->robotType, 0);
    EXPECT_EQ(marry->UpTips->text(), "匹配成功");
    EXPECT_EQ(s.player2SelectProp1Name, "IceboundProp");
    EXPECT_EQ(s.player2SelectProp2Name, "JumpProp");
    EXPECT_EQ(s.player2PVPModePlayCount, "5");
    EXPECT_EQ(s.player2PVPData.playerName, "玩家" + std::to_string(peer.uid));
    EXPECT_NE(s.levelExcelId, 0);
    EXPECT_EQ(s.myKey + s.player2Key, 1);
    EXPECT_EQ(marry->playerSelectPropId, (std::vector<int>{1005, 1003, 1009, 1010}));
    Poll(peer);

    // The fixed step runs far ahead of the replies: the decision waits for the room's status
    // as the phone's 1.5 s do.
    marry->goIntoGameTime = 1000;
    ASSERT_TRUE(FramesUntil([marry] { return marry->roomStatus == 1; }));
    marry->goIntoGameTime = 0.05f;
    ASSERT_TRUE(FramesUntil(InPvpMatch));
    const MatchServices& m = MatchServices::Instance();
    EXPECT_EQ(m.pvpLevelExcelId, s.levelExcelId);
    EXPECT_EQ(m.pvpRobotType, 0);
    EXPECT_FALSE(m.pvpIsGmRobot);
    EXPECT_EQ(PlayeData::Instance().PVPModePlayCount, 1) << "the play counted";
    EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchMain)) << "the menu closed";
    EXPECT_EQ(MatchGameController::Instance()->lman->levelNumber, 1);
    // The PVP header is set up for the duel with the chosen props in their slots.
    PVPUICtr* header = PVPUICtr::Instance();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isInit);
    EXPECT_EQ(header->pvpLChargingData.propID, 1003);
    EXPECT_EQ(header->pvpLRegularData.propID, 1005);
    EXPECT_EQ(header->pvpRRegularData.propID, 1010);
    EXPECT_EQ(header->pvpRChargingData.propID, 1009);
    EXPECT_EQ(MatchGameController::Instance()->robotType, 0) << "no robot against a player";

    // An apply while the server still holds this duel closes it.
    s.SendMessage_Apply("IceboundProp;JumpProp;1", [] { ADD_FAILURE() << "no matchmaking on a stale duel"; });
    ASSERT_TRUE(FramesUntil([this] { return Logged("上一场pvp还没正常结束(需要调用刷新协议)"); }));
    ASSERT_TRUE(FramesUntil([this] { return Logged("取消成功"); }));
}

TEST_F(PvpDuel, CancellingTheSearchBeforeAPairingClosesTheScreen) {
    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    entry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil([] { return PVPSystem::Instance().currentPvpStatus == PBNS::APPLY; }));
    ASSERT_NE(UIMatchPVPMarry::Instance(), nullptr);
    EXPECT_EQ(UIMatchPVPMarry::Instance()->UpTips->text().rfind("对手匹配中", 0), 0u) << "the searching dots";
    UIMatchPVPMarry::Instance()->CancelBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() == nullptr; }));
    EXPECT_NE(UIMatchPVPPlay::Instance(), nullptr) << "back on the entry screen";
}

TEST_F(PvpDuel, ALoneApplicantGetsTheServersRobotAndItsExitReportCarriesBothTrophyChanges) {
    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    entry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() != nullptr; }));
    ASSERT_TRUE(FramesUntil([] { return PVPSystem::Instance().currentPvpStatus == PBNS::APPLY; }));
    // The server's wait for a robot passes.
    service_->Clock().SetOffsetMs(service_->Clock().OffsetMs() + 10'000);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isPaired; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    PVPSystem& s = PVPSystem::Instance();
    EXPECT_TRUE(marry->robotType == 1 || marry->robotType == 2);
    // A new player enters at the server's starting pace (5 s a pair), and the robot is drawn
    // from its band, not from a pace of 0.
    EXPECT_EQ(marry->playerAbilitySpeed->text(), "5.0秒/对");
    EXPECT_GE(marry->robotAbilitySpeed, 4.5f);
    EXPECT_LE(marry->robotAbilitySpeed, 6.0f);
    EXPECT_EQ(s.player2PVPData.abilitySpeed, marry->robotAbilitySpeed);
    EXPECT_NE(PvpPropIdOfServerName(s.player2SelectProp1Name), 1011);
    const float robotSpeed = marry->robotAbilitySpeed;

    ASSERT_TRUE(FramesUntil(InPvpMatch));
    EXPECT_EQ(MatchGameController::Instance()->robotAbilitySpeed, robotSpeed);
    EXPECT_NE(MatchServices::Instance().pvpRobotType, 0);
    MatchGameController* game = MatchGameController::Instance();
    EXPECT_EQ(game->robotType, MatchServices::Instance().pvpRobotType) << "the robot is set up";
    auto level = CSVPvp_level::GetPvp_level(s.levelExcelId);
    ASSERT_TRUE(level);
    EXPECT_EQ(game->robotAllModelCount, level->model_num());

    // The match's exit report of a win, every pair cleared a minute after the pairing (the
    // server books no win faster than it believes): both changes computed before the reset.
    const int onWin = s.SetScoreOnWin();
    const int start = s.myPVPData.pvpStartScore;
    service_->Clock().SetOffsetMs(service_->Clock().OffsetMs() + 60'000);
    MatchServices::Instance().sendFightExit(1, level->model_num(), 40);
    EXPECT_EQ(s.robotType, 0) << "reset at once";
    ASSERT_TRUE(FramesUntil([this] { return Logged("取消成功"); }));
    bool info = false;
    PlayerSystem::Instance().SendMessage_PlayerInfo([&info] { info = true; }, false);
    ASSERT_TRUE(FramesUntil([&info] { return info; }));
    EXPECT_EQ(PlayeData::Instance().pvpScore, PVPSystem::ClampScore(int64_t{start} + onWin));
}

// A whole duel against the server's robot through the client's own composition: the robot
// plays it out inside the match, its win opens the failure screen, which stores the trophy
// score the server then books from the exit report; the screen's button leads back to the
// entry screen.
TEST_F(PvpDuel, ARobotDuelPlaysToItsResultAndTheServerBooksTheScoreTheScreenStored) {
    // A fast player, so the robot drawn from their pace plays the duel out in few frames.
    ASSERT_TRUE(service_->WithStore([this](gameserver::Store& st) {
        auto p = st.LoadPlayer(PlayeData::Instance().playerId, service_->Clock().Today());
        ASSERT_TRUE(p);
        p->pvpSpeed = 0.5;
        st.SavePlayer(*p);
    }));
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->robotType, 0);
    PlayeData::Instance().pvpScore = -1;
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPFailure::Instance() && !UIMatchPVPFailure::Instance()->IsClose(); }));
    EXPECT_TRUE(game->VSRobotgameOver);
    EXPECT_EQ(game->robotLevelScore, game->robotAllModelCount);
    UIMatchPVPFailure* failure = UIMatchPVPFailure::Instance();
    ASSERT_TRUE(failure->trophyChangeNum);
    const int stored = PlayeData::Instance().pvpScore;
    EXPECT_GE(stored, 0);
    ASSERT_TRUE(FramesUntil([this] { return Logged("取消成功"); })) << "the exit report was confirmed";
    bool info = false;
    PlayerSystem::Instance().SendMessage_PlayerInfo([&info] { info = true; }, false);
    ASSERT_TRUE(FramesUntil([&info] { return info; }));
    EXPECT_EQ(PlayeData::Instance().pvpScore, stored) << "the server booked what the screen stored";
    // The share button opens the share screen, which tells of the lost duel.
    failure->ShareBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchShare::Instance() && !UIMatchShare::Instance()->IsClose(); }));
    EXPECT_EQ(UIMatchShare::Instance()->Info->text(), LanguageManager::GetTextById(UIMatchShare::Instance()->loseID));
    UIMatchShare::Instance()->Close();
    failure->ReturnBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPPlay::Instance() && !UIMatchPVPPlay::Instance()->IsClose(); }));
}

// The two charging props are taken from the player's stock when the duel is set up, and a
// victory gives back exactly those, once.
TEST_F(PvpDuel, AVictoryGivesBackExactlyTheChargingPropsTheSetUpTook) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    game->robotAllModelCount = 1'000'000;  // the robot does not win first
    const int64_t uid = PlayeData::Instance().playerId;
    auto stock = [this, uid] {
        std::string night, glow;
        service_->WithStore([&](gameserver::Store& st) {
            night = st.KvGet(uid, "NightFallsProp");
            glow = st.KvGet(uid, "GlowProp");
        });
        return night + "," + glow;
    };
    ASSERT_TRUE(FramesUntil([&] { return stock() == "0,0"; })) << "the set-up took both gifts: " << stock();
    // Both gauges full when the duel ends: the result screen switches their full effect off.
    PVPUICtr* header = PVPUICtr::Instance();
    ASSERT_NE(header, nullptr);
    header->isNeedForceUseProp = false;  // no first-duel guide over the gauges here
    header->AddPVPLeftCharging(header->pvpPropCharginglimit);
    header->AddPVPRightCharging(header->pvpPropCharginglimit);
    for (PVPPropDataObj* gauge : {&header->pvpLChargingData, &header->pvpRChargingData})
        ASSERT_TRUE(gauge->chargingFullVfx && gauge->chargingFullVfx->activeSelf());
    game->PvpDuelResult(1);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPVictory::Instance() && !UIMatchPVPVictory::Instance()->IsClose(); }));
    for (PVPPropDataObj* gauge : {&header->pvpLChargingData, &header->pvpRChargingData})
        EXPECT_FALSE(gauge->chargingFullVfx->activeSelf());
    ASSERT_TRUE(FramesUntil([&] { return stock() == "1,1"; })) << "the victory gave them back: " << stock();
    Frames(120);
    EXPECT_EQ(stock(), "1,1") << "once";
}

// A new duel started while the game scene is still up (a rematch in place): the play is
// counted again, the header and the controller are set up afresh for a new robot, and the
// result and PVP menu screens close; the scene and its controller stay.
TEST_F(PvpDuel, ARematchInPlaceSetsTheDuelUpAgainOverTheGameScene) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    game->VSRobotgameOver = true;
    game->robotLevelScore = 7;
    MatchServices::Instance().pvpOpenResult(0);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPFailure::Instance() && !UIMatchPVPFailure::Instance()->IsClose(); }));
    const int plays = PlayeData::Instance().PVPModePlayCount;
    UIManager::Instance()->OpenUIAsync<UIMatchPVPMarry>([](UIMatchPVPMarry* m) {
        PVPSystem& s = PVPSystem::Instance();
        s.robotType = 1;
        s.GetRobotSelectProp();
        m->SetPlayerSelectProp(1005, 1003, 1009, 1010);
        m->refreshPvpStatus = -1;
        m->robotType = 1;
        m->robotAbilitySpeed = 4.0f;
        m->player2SelectProp1Name = s.player2SelectProp1Name;
        m->player2SelectProp2Name = s.player2SelectProp2Name;
        m->PlayGame();
    });
    ASSERT_TRUE(FramesUntil([this] { return Logged("重新挑战PVP"); }));
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPFailure::Instance() == nullptr && UIMatchPVPMarry::Instance() == nullptr; }));
    EXPECT_EQ(MatchGameController::Instance(), game) << "the same scene and controller";
    EXPECT_EQ(PlayeData::Instance().PVPModePlayCount, plays + 1);
    EXPECT_EQ(game->lman->levelNumber, 1);
    EXPECT_FALSE(game->VSRobotgameOver) << "the robot set up again";
    EXPECT_EQ(game->robotLevelScore, 0);
    EXPECT_FLOAT_EQ(game->robotAbilitySpeed, 4.0f);
    EXPECT_TRUE(PVPUICtr::Instance() && PVPUICtr::Instance()->isInit);
}

// The victory screen's share button: the share screen tells of the won duel (the failure's
// is in the robot duel above).
TEST_F(PvpDuel, TheShareScreenOverAVictoryTellsOfTheWin) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    game->VSRobotgameOver = true;  // the robot waits
    MatchServices::Instance().pvpOpenResult(1);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPVictory::Instance() && !UIMatchPVPVictory::Instance()->IsClose(); }));
    UIMatchPVPVictory::Instance()->ShareBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchShare::Instance() && !UIMatchShare::Instance()->IsClose(); }));
    UIMatchShare* share = UIMatchShare::Instance();
    EXPECT_EQ(share->Info->text(), LanguageManager::GetTextById(share->winID));
    EXPECT_NE(share->Info->text(), LanguageManager::GetTextById(share->loseID));
}

// The poor-network notice over a running duel: the waiting tip pauses the match and counts
// up, a good reply closes it and the match goes on; the game-over form's confirm opens the
// failure screen once and leaves the match paused under it.
TEST_F(PvpDuel, ThePoorNetworkNoticeWaitsCountsAndLeadsToOneFailureScreen) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    game->VSRobotgameOver = true;  // the robot waits: this test is about the notice
    PvpResults::PoorNetworkWait();
    ASSERT_TRUE(FramesUntil(PvpResults::PoorNetworkOpen));
    UIMatchPoorNetwork* notice = UIMatchPoorNetwork::Instance();
    EXPECT_TRUE(game->isStop);
    EXPECT_EQ(notice->Tips->text(), "网络信号差，连接请求中\n2秒......");
    Frames(110);
    EXPECT_EQ(notice->poorNetworkTime, 4) << "one step a second of game time";
    PvpResults::PoorNetworkWait();  // a second missing reply changes nothing
    PvpResults::PoorNetworkClose();
    ASSERT_TRUE(FramesUntil([] { return !PvpResults::PoorNetworkOpen(); }));
    EXPECT_FALSE(game->isStop) << "a good reply lets the match go on";
    // Lost by time-out: the game-over form, then one failure screen for a double confirm.
    MatchServices::Instance().pvpOpenResult(3);
    ASSERT_TRUE(FramesUntil(PvpResults::PoorNetworkOpen));
    notice = UIMatchPoorNetwork::Instance();
    EXPECT_TRUE(notice->ComfromBtn->sceneObject()->activeSelf());
    EXPECT_EQ(notice->Title->text(), "游戏结束");
    // A confirm after the failure screen has been opened from the notice does nothing more.
    notice->isOpenJieSuan = true;
    notice->ComfromBtnClick();
    EXPECT_TRUE(PvpResults::PoorNetworkOpen());
    notice->isOpenJieSuan = false;
    notice->ComfromBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPFailure::Instance() && !UIMatchPVPFailure::Instance()->IsClose(); }));
    Frames(30);
    EXPECT_FALSE(PvpResults::PoorNetworkOpen());
    EXPECT_TRUE(game->isStop) << "paused under the failure screen";
    EXPECT_TRUE(game->stopRefresh);
    EXPECT_EQ(CountLogged("机器人胜利，弹出失败界面"), 0);
}

// A fight reply that finds the notice open closes it, unless the player's own result is a
// loss by time-out: whatever the room's status, the notice then stays for its game-over form.
TEST_F(PvpDuel, OnlyAReplyWithoutALossByTimeOutClosesThePoorNetworkNotice) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    game->VSRobotgameOver = true;
    PVPSystem& s = PVPSystem::Instance();
    s.isOver = true;  // only the notice is handled
    struct Case {
        PBNS::FightResult result;
        int roomStatus;
        bool stays;
    };
    for (const Case& c : {Case{PBNS::LOSE_BY_TIME_OUT, 1, true}, Case{PBNS::LOSE_BY_TIME_OUT, 2, true},
                          Case{PBNS::LOSE, 1, false}, Case{PBNS::WIN, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.result) + " in a room of status " + std::to_string(c.roomStatus));
        PvpResults::PoorNetworkWait();
        ASSERT_TRUE(FramesUntil(PvpResults::PoorNetworkOpen));
        PBNS::S2CUpdateAndAction reply;
        reply.mutable_pvproom()->set_roomstatus(c.roomStatus);
        for (int i = 0; i < 2; ++i)
            reply.mutable_pvproom()->add_players()->set_fightresult(i == s.myKey ? c.result : PBNS::WIN);
        s.OnFightReply(reply, nullptr);
        if (c.stays) {
            Frames(10);
            EXPECT_TRUE(PvpResults::PoorNetworkOpen());
        } else {
            EXPECT_TRUE(FramesUntil([] { return !PvpResults::PoorNetworkOpen(); }));
        }
    }
}

// A duel given up from its confirmation sends the exit report and takes the trophy loss from
// the menu scene, where the entry screen opens to the menu's music; the confirmation stays
// until then.
TEST_F(PvpDuel, AGiveUpReportsTheExitAndTakesTheTrophyLossFromTheMenuScene) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    game->VSRobotgameOver = true;
    ASSERT_EQ(AudioCtr::Instance()->MusicIndex, 1);
    PlayeData::Instance().pvpScore = 4321;
    auto* tip = UIManager::Instance()->OpenUI<UIMatchResurrectionTip>();
    ASSERT_TRUE(tip && tip->GiveUpBtn);
    tip->GiveUpBtn->onClick.Invoke();
    EXPECT_EQ(PlayeData::Instance().pvpScore, 4321) << "nothing is taken in the match scene";
    EXPECT_NE(UIMatchResurrectionTip::Instance(), nullptr);
    ASSERT_TRUE(FramesUntil([] {
        return KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAMEOUT_STATE &&
               UIMatchPVPPlay::Instance();
    }));
    EXPECT_NE(PlayeData::Instance().pvpScore, 4321);
    EXPECT_EQ(AudioCtr::Instance()->MusicIndex, 0);
    EXPECT_EQ(UIMatchResurrectionTip::Instance(), nullptr);
}

// A friend's invite during a robot duel: the gate, then the share screen's confirm, which
// gives the duel up (a loss report, the trophy score lowered) and readies up in the room.
TEST_F(PvpDuel, AnInviteDuringADuelGoesThroughTheShareScreenAndLeavesForTheFriendsRoom) {
    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    entry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil([] { return PVPSystem::Instance().currentPvpStatus == PBNS::APPLY; }));
    service_->Clock().SetOffsetMs(service_->Clock().OffsetMs() + 10'000);
    ASSERT_TRUE(FramesUntil(InPvpMatch));

    Peer owner = Opponent("pvp-host");
    PBNS::C2STeamCreateOrJoin create;
    create.set_showdata("FallProp;HenshinProp;2");
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner.session).rs(), 0);
    PVPSystem& s = PVPSystem::Instance();
    s.CheckTeamInvite("12ab");
    EXPECT_TRUE(Toasted("解析错误:code:12ab"));
    s.CheckTeamInvite(std::to_string(owner.uid));
    EXPECT_TRUE(Toasted("竞技模式未解锁")) << "a new player may not accept invites";
    PlayeData::Instance().CompleteTheNoviceGuide = true;
    PlayeData::Instance().pvpScore = 0;
    const int start = s.myPVPData.pvpStartScore;
    const int onLost = s.SetScoreOnLost();
    s.CheckTeamInvite(std::to_string(owner.uid));
    ASSERT_TRUE(FramesUntil([] { return UIMatchShare::Instance() != nullptr; }));
    UIMatchShare* share = UIMatchShare::Instance();
    ASSERT_TRUE(FramesUntil([share] { return share->cacheRoomID > 0; }));
    EXPECT_EQ(share->Title->text(), "好友邀请");
    EXPECT_TRUE(share->confireBtn->sceneObject()->activeSelf());
    EXPECT_FALSE(share->shareBtn->sceneObject()->activeSelf());
    EXPECT_EQ(share->cacheRoomID, owner.uid);
    EXPECT_EQ(share->curPlatform, UIMatchShare::platform::messenger);

    share->PVPInviteConfireBtnClick();
    EXPECT_EQ(PlayeData::Instance().pvpScore, PVPSystem::ClampScore(int64_t{start} + onLost));
    ASSERT_TRUE(FramesUntil([] {
        UIMatchPVPPlay* e = UIMatchPVPPlay::Instance();
        return e && e->roomID != 0;
    }));
    UIMatchPVPPlay* invited = UIMatchPVPPlay::Instance();
    EXPECT_EQ(invited->roomID, owner.uid);
    EXPECT_EQ(invited->roomIDText->text(), "房间号:" + std::to_string(owner.uid));
    EXPECT_TRUE(invited->playReadyBtn->sceneObject()->activeSelf());
    EXPECT_FALSE(invited->Playbtn->sceneObject()->activeSelf());
    EXPECT_FALSE(invited->CloseBtn->sceneObject()->activeSelf());
    EXPECT_EQ(KStore::StateManager::Instance().GetStateType(), KStore::StateDefine::GAMEOUT_STATE);
    // The ready-join reached the owner's room before any join.
    ASSERT_TRUE(FramesUntil([&] { return Poll(owner).teammemberready(); }));
}

TEST_F(PvpDuel, AStartDecisionThatCannotBeTakenLeavesByTheCancelButton) {
    // Paired in a room whose status is none of 0, 1 and 2 at the mark.
    UIMatchPVPMarry* marry = PairedInRoom(3);
    ASSERT_NE(marry, nullptr);
    marry->CancelBtnClick();
    EXPECT_FALSE(Logged("取消成功")) << "refused while paired, before the mark";
    ASSERT_TRUE(FramesUntil([marry] { return marry->decisionSpent; }, 400));
    EXPECT_FALSE(marry->Starting);
    marry->CancelBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() == nullptr; }));
    EXPECT_TRUE(Logged("取消成功")) << "the exit report, then the close";
}

TEST_F(PvpDuel, TheExplanationsRotateEveryFiveSecondsAndTheDotsEveryHalfSecond) {
    UIManager::Instance()->OpenUIAsync<UIMatchPVPMarry>([](UIMatchPVPMarry* m) {
        m->refreshPvpStatus = -1;  // no search: the timers alone
        m->SetPlayerSelectProp(1005, 1003, 1009, 1010);
    });
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() != nullptr; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    auto name = [](int id) { return CSVProp::GetProp(id)->propName(); };
    Frames(1);
    EXPECT_EQ(marry->tipsPropName->text(), name(1003)) << "the interference prop first";
    EXPECT_EQ(marry->UpTips->text(), "对手匹配中");
    Frames(30);
    EXPECT_EQ(marry->UpTips->text(), "对手匹配中.");
    Frames(245);
    EXPECT_EQ(marry->tipsPropName->text(), name(1009));
    for (int i = 0; i < 3; ++i) Frames(250);
    EXPECT_EQ(marry->showPropNum, 5);
    EXPECT_EQ(marry->tipsPropName->text(), name(1003)) << "number 5 wraps to the interference prop";
    marry->showPropNum = 0;
    marry->LeftBtnClick();
    EXPECT_EQ(marry->showPropNum, 3);
    EXPECT_EQ(marry->tipsPropName->text(), name(1010));
    marry->RightBtnClick();
    EXPECT_EQ(marry->tipsPropName->text(), name(1005));
}

TEST_F(PvpDuel, AFailedExitReportIsSentAgainAndTheSearchStartsOver) {
    UIMatchPVPMarry* marry = PairedInRoom(0);  // the room never started
    ASSERT_NE(marry, nullptr);
    const std::string server = PlayerNet::serverOverride;
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    // A refused connection answers on the transport's time, not the fixed step's.
    ASSERT_TRUE(FramesUntil([marry] { return marry->exitPending && !marry->exitInFlight; }, 1'000'000));
    EXPECT_TRUE(marry->isPaired) << "no new search without the server's word";
    PlayerNet::serverOverride = server;
    ASSERT_TRUE(FramesUntil([marry] { return !marry->isPaired; }, 1'000'000));
    EXPECT_TRUE(Logged("取消成功"));
    EXPECT_EQ(marry->player2Name->text(), "等待加入");
    EXPECT_EQ(marry->player2Province->text(), "未知");
    EXPECT_FLOAT_EQ(marry->goIntoGameTime, 1.5f);
}

// A room status of 2 at the decision mark ends as status 0 does: the exit report, a new
// search, the opponent's card back to waiting.
TEST_F(PvpDuel, AStatusTwoAtTheMarkReportsTheExitAndSearchesAgain) {
    UIMatchPVPMarry* marry = PairedInRoom(2);
    ASSERT_NE(marry, nullptr);
    ASSERT_TRUE(FramesUntil([marry] { return !marry->isPaired; }));
    EXPECT_TRUE(Logged("取消成功"));
    EXPECT_FALSE(marry->Starting);
    EXPECT_EQ(marry->player2Name->text(), "等待加入");
    EXPECT_FLOAT_EQ(marry->goIntoGameTime, 1.5f);
}

TEST_F(PvpDuel, WithTheNetworkDownEveryMatchmakingPollTellsOfIt) {
    UIManager::Instance()->OpenUIAsync<UIMatchPVPMarry>();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() != nullptr; }));
    PlayerNet::serverOverride = "http://127.0.0.1:1";
    ASSERT_TRUE(FramesUntil([this] { return CountLogged("匹配轮询无回复，已提示") >= 3; }, 1'000'000))
        << "a toast for each failed poll while the screen is open";
    EXPECT_TRUE(Toasted(PlayerNet::kNetworkFailText));
    PlayerNet::serverOverride.clear();
}

TEST_F(PvpDuel, AFriendRoomFromCreationToTheStart) {
    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    entry->TeamPlayBtnClick();
    EXPECT_TRUE(entry->appTeamWin->activeSelf());
    entry->CreateRoomBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isTeam; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    EXPECT_TRUE(marry->isRoomOwner);
    EXPECT_FALSE(entry->appTeamWin->activeSelf());
    const int64_t room = PlayeData::Instance().playerId;
    EXPECT_EQ(marry->roomNumberTxt->text(), "房间号:" + std::to_string(room));
    EXPECT_TRUE(marry->shareBtn->sceneObject()->activeSelf());
    EXPECT_FALSE(marry->cancelBtn->sceneObject()->activeSelf());

    Peer peer = Opponent("pvp-friend");
    PBNS::C2STeamSearch search;
    search.set_roomowneruid(room);
    ASSERT_EQ(Call<PBNS::S2CTeamSearch>(PBNS::PVP_TEAM_SEARCH, search, peer.session).pvproomowners_size(), 1);
    PBNS::C2STeamReadyJoin ready;
    ready.set_roomowneruid(room);
    ASSERT_EQ(Call<PBNS::S2CTeamReadyJoin>(PBNS::PVP_TEAM_READY_JOIN, ready, peer.session).rs(), 0);
    auto label = [marry] { return marry->playBtn->sceneObject()->GetComponentInChildren<engine::Text>()->text(); };
    ASSERT_TRUE(FramesUntil([marry] { return marry->player2InPreparation; }));
    EXPECT_EQ(label(), "好友准备中");
    EXPECT_FALSE(marry->playBtn->IsInteractable());

    PBNS::C2STeamCreateOrJoin join;
    join.set_roomowneruid(room);
    join.set_showdata("MetamorphosisProp;AutoFlyInProp;3");
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, join, peer.session).rs(), 0);
    Poll(peer);
    ASSERT_TRUE(FramesUntil([marry] { return marry->player2IsReady; }));
    EXPECT_TRUE(marry->playBtn->IsInteractable());
    EXPECT_EQ(marry->player2Name->text(), "玩家" + std::to_string(peer.uid)) << "the guest on the right card";
    EXPECT_EQ(PVPSystem::Instance().player2SelectProp2Name, "AutoFlyInProp");
    Frames(2);
    EXPECT_EQ(label(), "开始对战");
    EXPECT_FALSE(marry->shareBtn->sceneObject()->activeSelf());

    marry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil(InPvpMatch));
    EXPECT_TRUE(PVPSystem::Instance().isTeam);
    EXPECT_EQ(Poll(peer).pvproom().roomstatus(), 1) << "the guest's poll sees the start too";
}

// A friend's room from the guest's side: searches that find no room or a full one toast
// and open nothing; a search by number shows the owner on the left, the join readies the
// guest ("准备完毕", greyed) with its own card on the right; when the owner dissolves the
// room it breaks, and the guest's screen reports the exit and closes back to the normal
// play buttons. An owner's own dissolve closes its screen.
TEST_F(PvpDuel, AGuestSearchesJoinsAndLeavesWhenTheOwnerDissolvesTheRoom) {
    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    Peer owner = Opponent("room-owner"), guest = Opponent("room-guest");
    auto search = [entry](int64_t number) {
        entry->teamInput->SetTextWithoutNotify(std::to_string(number));
        entry->SearchBtnClick();
    };
    search(owner.uid);
    ASSERT_TRUE(FramesUntil([] { return Toasted("无该房间号，可能房间已解散"); }));
    PBNS::C2STeamCreateOrJoin create;
    create.set_showdata("FallProp;HenshinProp;2");
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner.session).rs(), 0);
    PBNS::C2STeamCreateOrJoin join;
    join.set_roomowneruid(owner.uid);
    join.set_showdata("JumpProp;IceboundProp;1");
    PBNS::C2STeamReadyJoin ready;
    ready.set_roomowneruid(owner.uid);
    ASSERT_EQ(Call<PBNS::S2CTeamReadyJoin>(PBNS::PVP_TEAM_READY_JOIN, ready, guest.session).rs(), 0);
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, join, guest.session).rs(), 0);
    search(owner.uid);
    ASSERT_TRUE(FramesUntil([] { return Toasted("房间已满人"); }));
    EXPECT_EQ(UIMatchPVPMarry::Instance(), nullptr) << "nothing opens for a full room";
    // The other guest leaves, which breaks the room; its owner reports the exit and opens
    // a new one.
    ASSERT_EQ(Call<PBNS::S2CTeamCancel>(PBNS::PVP_TEAM_CANCEL, PBNS::C2STeamCancel(), guest.session).rs(), 0);
    EXPECT_EQ(Poll(owner).pvproom().roomstatus(), 4);
    Call<PBNS::S2CFightExit>(PBNS::PVP_FIGHT_EXIT, PBNS::C2SFightExit(), owner.session);
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, create, owner.session).rs(), 0);
    Poll(owner);  // the owner keeps its waiting room alive
    search(owner.uid);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isTeam; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    EXPECT_FALSE(marry->isRoomOwner);
    EXPECT_EQ(marry->playerName->text(), "玩家" + std::to_string(owner.uid)) << "the owner on the left card";
    EXPECT_EQ(marry->roomNumberTxt->text(), "房间号:" + std::to_string(owner.uid));
    EXPECT_TRUE(marry->joinRoomBtn->sceneObject()->activeSelf());
    EXPECT_FALSE(marry->cancelBtn->sceneObject()->activeSelf());
    marry->JoinRoomBtnClick();
    ASSERT_TRUE(FramesUntil([this] { return Logged("加入房间成功"); }));
    EXPECT_FALSE(marry->joinRoomBtn->IsInteractable());
    EXPECT_EQ(marry->joinRoomBtn->sceneObject()->GetComponentInChildren<engine::Text>()->text(), "准备完毕");
    EXPECT_EQ(marry->player2Name->text(), PlayeData::Instance().nickName) << "the guest's own card on the right";
    EXPECT_TRUE(Poll(owner).teammemberready());
    // The joined guest can leave while it waits.
    // Once the join's loading overlay has gone.
    EXPECT_TRUE(FramesUntil([&] { return app::UncoveredPointOf(marry->dismantleTheRoomBtn.get()).has_value(); }, 5))
        << "no way to leave the room";
    EXPECT_EQ(marry->dismantleTheRoomBtn->sceneObject()->GetComponentInChildren<engine::Text>()->text(), "退出房间");

    // The owner dissolves: the room breaks under the guest.
    ASSERT_EQ(Call<PBNS::S2CTeamCancel>(PBNS::PVP_TEAM_CANCEL, PBNS::C2STeamCancel(), owner.session).rs(), 0);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() == nullptr; }));
    EXPECT_TRUE(entry->Playbtn->sceneObject()->activeSelf()) << "the normal play buttons";
    EXPECT_FALSE(Toasted("对手异常掉线，即将关闭房间")) << "that toast is the owner's";
    ASSERT_TRUE(FramesUntil([this] { return Logged("取消成功"); })) << "the exit report was confirmed";

    // Our own room, dissolved by its button.
    entry->TeamPlayBtnClick();
    entry->CreateRoomBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isRoomOwner; }));
    UIMatchPVPMarry::Instance()->DismantleTheRoomBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() == nullptr; }));
    EXPECT_TRUE(Logged("解散房间，回到道具界面"));
    PBNS::C2STeamSearch look;
    look.set_roomowneruid(PlayeData::Instance().playerId);
    EXPECT_EQ(Call<PBNS::S2CTeamSearch>(PBNS::PVP_TEAM_SEARCH, look, guest.session).pvproomowners_size(), 0);
}

}  // namespace
