// The client as a player runs it, through its own composition: which links are still
// unconnected after the menu, a match, a duel and a start with the hot update on, the end
// of a timed match that runs out of time, the pause popup, the update offer's browser and
// the music switch across a rewarded video.
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "BootFixture.h"
#include "PvpDuelFixture.h"
#include "app/Composition.h"
#include "app/MatchDriver.h"
#include "core/AppManager.h"
#include "core/AudioCtr.h"
#include "core/GameSetting.h"
#include "hotupdate/KUManager.h"
#include "core/Links.h"
#include "engine/DateTime.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "net/account/ServerManager.h"
#include "platform/Device.h"
#include "player/GameSystem.h"
#include "player/PlayeData.h"
#include "player/RecordDataTools.h"
#include "player/SaveGameController.h"
#include "screens/ScreenLinks.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchResults.h"
#include "pvp/UIMatchPVPPlay.h"
#include "pvp/UIMatchPVPResults.h"
#include "ui/NoticeScreens.h"
#include "sdk/DOVODAZIZuvurod.h"
#include "server/Store.h"
#include "server/res/ResourceSite.h"

namespace e2e {
namespace {

// The links the game leaves unconnected on purpose, each with why. Everything else the
// client reaches is connected by its composition; a link added without its connection
// shows up here as unexpected.
const std::map<std::string, std::string>& LeftUnconnected() {
    static const std::map<std::string, std::string> waiting = {};
    return waiting;
}

void ExpectOnlyTheLinksLeftUnconnected(const char* after) {
    std::vector<std::string> expected;
    for (const auto& [link, why] : LeftUnconnected()) expected.push_back(link);
    std::vector<std::string> left = app::UnconnectedLinks();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected) << "after " << after;
}

class ClientTest : public BootedTest {
protected:
    // Starts a match of `mode` as the bot's driver does and waits until it is set up.
    MatchGameController* EnterMatch(GameType mode, unsigned seed = 1) {
        // The server's clock follows the game clock (plus what a test skips), so the play
        // time a report carries is what the server saw pass.
        gameserver::ServerClock& clock = service_->Clock();
        serverAtStart_ = clock.NowMs() - clock.OffsetMs();
        gameAtStart_ = engine::Time::realtimeSinceStartupAsDouble();
        driver.emplace(mode, seed, [this](const std::string& line) { lines.push_back(line); });
        const bool in = FramesUntil([&] {
            FollowGame();
            driver->Observe();
            return driver->started() && InState(KStore::StateDefine::GAME_STATE);
        });
        EXPECT_TRUE(in) << (lines.empty() ? "" : lines.back());
        return in ? MatchGameController::Instance() : nullptr;
    }
    static bool MusicPlaying() {
        AudioCtr* audio = AudioCtr::Instance();
        return audio && audio->BgState == AudioCtr::MusicState::PLAYING;
    }

    void RewardedVideoWithMusic(bool on);
    void FollowGame() {
        const double elapsed = engine::Time::realtimeSinceStartupAsDouble() - gameAtStart_;
        service_->Clock().SetFixedNow(serverAtStart_ + skippedMs_ + static_cast<int64_t>(elapsed * 1000));
    }

    std::optional<app::MatchDriver> driver;
    std::vector<std::string> lines;
    int64_t serverAtStart_ = 0, skippedMs_ = 0;
    double gameAtStart_ = 0;
};

TEST_F(ClientTest, OnlyTheLinksOfFeaturesStillToComeAreLeftUnconnected) {
    MatchGameController* game = EnterMatch(GameType::Main);
    ASSERT_TRUE(game);
    Frames(60);
    // A new player's first match arms the strong-guide watch on the HUD's first update.
    ASSERT_TRUE(UIMatchMain::CheckIsNewPlayer());
    EXPECT_TRUE(game->isOpenCountTime);
    const std::optional<gameserver::BattleRow> battle = ServerBattle(GameSystem::Instance().battleId.value_or(""));
    ASSERT_TRUE(battle);
    EXPECT_TRUE(FramesUntil([&] {
        std::string value;
        service_->WithStore([&](gameserver::Store& store) { value = store.KvGet(battle->uid, "isSpecialNewPlayer"); });
        return value == "1";
    })) << "the new-player mark is saved on the server";
    ExpectOnlyTheLinksLeftUnconnected("the menu and a match");
}

using ClientDuelTest = PvpDuelFixture;

TEST_F(ClientDuelTest, ARobotDuelToItsResultLeavesOnlyTheLinksLeftUnconnected) {
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPFailure::Instance() && !UIMatchPVPFailure::Instance()->IsClose(); }))
        << "the robot wins a duel the player does not play";
    UIMatchPVPFailure::Instance()->ReturnBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPPlay::Instance() && !UIMatchPVPPlay::Instance()->IsClose(); }));
    ExpectOnlyTheLinksLeftUnconnected("a robot duel");
}

// The client started with the hot update on, against the resource site beside the game
// server (nothing published: the installed resources are the newest).
class ClientUpdateTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        if (HasFatalFailure()) return;
        http_->Stop();
        http_ = std::make_unique<gameserver::HttpServer>(*service_);
        resserver::ResourceSite::Options options;
        options.published = root_ / "published";
        std::filesystem::create_directories(options.published);
        site_ = std::make_unique<resserver::ResourceSite>(options);
        site_->AddRoutes(*http_);
        ASSERT_TRUE(http_->Start(0));
        ASSERT_TRUE(site_->Start(http_->Port()));
        SettingManager::serverURLOverride = "http://127.0.0.1:" + std::to_string(http_->Port());
        SettingManager::hotUpdateOverride = true;
        KStore::HotUpdate::KUManager::isLog = true;  // its steps in the log
        Boot();
        ASSERT_TRUE(FramesUntil(InMain));
    }
    void TearDown() override {
        if (site_) site_->Stop();
        BootTest::TearDown();
        site_.reset();
    }
    std::unique_ptr<resserver::ResourceSite> site_;
};

TEST_F(ClientUpdateTest, TheUpdateMachineLeavesOnlyTheLinksLeftUnconnectedAndTheOfferOpensTheBrowser) {
    EXPECT_TRUE(KStore::GameSetting::hotUpdateMode);
    EXPECT_TRUE(Logged("请求资源列表返回")) << "the update machine asked the resource server";
    ExpectOnlyTheLinksLeftUnconnected("a start with the hot update");

    // The version check finds a newer client; its offer's "是" opens the address in the
    // system browser. The game server names no newer client, so this one reply is scripted.
    ServerManager& sm = ServerManager::Instance();
    ServerManager::Sender carry = sm.sender;
    sm.sender = [carry](eServerCmdId cmd, const ServerManager::Json& data, ServerManager::ActionResult done,
                        bool waiting, const std::optional<std::string>& tip) {
        if (cmd != eServerCmdId::requestChannelInfo) return carry(cmd, data, std::move(done), waiting, tip);
        done(true, R"({"code":0,"outVO":{"clientVersion":999999999,"updateUrl":"https://example.invalid/new-client"}})");
    };
    sm.CheckUpdateVersion();
    ASSERT_TRUE(FramesUntil([] { return UITwiceConfirm::Instance() && !UITwiceConfirm::Instance()->IsClose(); }));
    UITwiceConfirm::Instance()->ClickRightButton();
    ASSERT_TRUE(FramesUntil([] { return !platform::Device().openedAddresses.empty(); }, 5));
    EXPECT_EQ(platform::Device().openedAddresses, std::vector<std::string>{"https://example.invalid/new-client"});
}

TEST_F(ClientTest, AnUnconnectedLinkSaysSoOnceAndAnswersAsFailure) {
    MatchServices& s = MatchServices::Instance();
    // Every link is connected by now: the example is a link's own default, never connected.
    const ScreenLinks unconnected = ScreenLinks::Defaults();
    int answers = 0, found = 0;
    for (int i = 0; i < 2; ++i)
        unconnected.userInfo(nullptr, [&](const std::optional<SdkUserInfo>& info) {
            ++answers;
            found += info.has_value();
        });
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(found, 0) << "a link never connected answers its empty value";
    EXPECT_EQ(CountLogged("[links] ScreenLinks.userInfo not connected: called"), 1);
    EXPECT_FALSE(s.openUI("UIMatchNoSuchScreen"));
    EXPECT_TRUE(Logged("[links] MatchServices.openUI not connected: UIMatchNoSuchScreen"));
}

TEST_F(ClientTest, AHellMatchOutOfTimeOffersTheReviveWhoseRefusalReportsTheFailureAndReturnsToTheMenu) {
    MatchGameController* game = EnterMatch(GameType::HellMode);
    ASSERT_TRUE(game);
    const std::optional<std::string> battleId = GameSystem::Instance().battleId;
    ASSERT_TRUE(battleId);
    // Into the real stage, then the clock is nearly out.
    ASSERT_TRUE(FramesUntil([&] {
        FollowGame();
        EXPECT_FALSE(driver->Observe());
        MatchGameController* g = MatchGameController::Instance();
        return g && g->lman && g->lman->levelNumber == 1 && !g->inZhuanChang && !g->isStop;
    }));
    MatchGameController* g = MatchGameController::Instance();
    skippedMs_ = g->allTime * 1000LL;  // at least what the clock skips
    g->SetTime(3);
    bool reviveShown = false;
    ASSERT_TRUE(FramesUntil([&] {
        FollowGame();
        if (UIMatchResurrection* r = UIMatchResurrection::Instance(); r && !r->IsClose()) reviveShown = true;
        return driver->Observe();
    }));
    EXPECT_TRUE(reviveShown);
    EXPECT_EQ(driver->report().outcome, "failure");
    EXPECT_TRUE(driver->report().reviveRefused);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("(revive offered, refused)"), std::string::npos) << lines.back();

    // The failure reached the server and its screen is up; its way back leads to the menu,
    // with nothing over it.
    ASSERT_TRUE(FramesUntil([&] {
        auto battle = ServerBattle(*battleId);
        return battle && battle->finished;
    }));
    ASSERT_TRUE(FramesUntil([&] { return UIMatchFailure::Instance() && !UIMatchFailure::Instance()->IsClose(); }));
    UIMatchFailure::Instance()->MainInterfaceBtnClick();
    ASSERT_TRUE(FramesUntil([&] {
        return InState(KStore::StateDefine::GAMEOUT_STATE) && UIMatchMain::Instance() &&
               !UIMatchMain::Instance()->IsClose() && !UIMatchFailure::Instance();
    }));
    EXPECT_EQ(MatchGameController::Instance(), nullptr);
    ASSERT_TRUE(UIMatchMain::Instance() && !UIMatchMain::Instance()->IsClose());
    EXPECT_EQ(UIMatchResurrection::Instance(), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    const float before = engine::Time::time();
    Frames(10);
    EXPECT_GT(engine::Time::time(), before);
    const engine::Vector2 centre{engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f};
    MainLoading* loading = MainLoading::Instance();
    ASSERT_NE(loading, nullptr);
    // The menu's ranking request shows the overlay until its reply.
    EXPECT_TRUE(FramesUntil([&] { return !loading->IsPanelActive(); }, 10));
    for (const engine::RaycastResult& hit : engine::EventSystem::RaycastAll(centre)) {
        ASSERT_TRUE(hit.gameObject);
        EXPECT_FALSE(hit.gameObject->transform()->IsChildOf(loading->transform()))
            << "the loading overlay takes the menu's touches: " << hit.gameObject->name();
    }
}

TEST_F(ClientTest, ThePauseButtonOpensThePausePopupAndItsContinueResumesTheClock) {
    ASSERT_TRUE(EnterMatch(GameType::Main));
    ASSERT_TRUE(FramesUntil([&] {
        driver->Observe();
        MatchGameController* g = MatchGameController::Instance();
        return g && g->currentTime < g->allTime && !g->isStop;
    }));
    MatchGameController* game = MatchGameController::Instance();
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_TRUE(hud && hud->stopBtn);
    hud->stopBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPause::Instance() && !UIMatchPause::Instance()->IsClose(); }));
    const int paused = game->currentTime;
    Frames(250);  // 5 s of match time
    EXPECT_EQ(game->currentTime, paused);
    UIMatchPause::Instance()->CloseBtn->onClick.Invoke();
    Frames(250);
    EXPECT_FALSE(game->isStop);
    EXPECT_LT(game->currentTime, paused);
}

// A rewarded video in a match with the music switch `on`: off stays off during and after
// the video (and a save then says off); on stops during the video and comes back after.
void ClientTest::RewardedVideoWithMusic(bool on) {
    ASSERT_TRUE(EnterMatch(GameType::Main));
    // The video button's debounce reads the wall clock, which the bot's driver no longer moves.
    engine::DateTime::SetFixedNow(std::nullopt);
    DOVODAZIZuvurod& channel = DOVODAZIZuvurod::Instance();
    PlayeData::Instance().SetMusicIsOn(on);
    ASSERT_TRUE(FramesUntil([&] { return MusicPlaying() == on; }));
    bool rewarded = false;
    MatchServices::Instance().showRewardVideo([&rewarded] { rewarded = true; });
    ASSERT_TRUE(FramesUntil([&] { return channel.isLastMusic; })) << "the video did not start";
    EXPECT_FALSE(MusicPlaying());
    SaveGameController::Instance().SaveGame(true);
    EXPECT_EQ(LocalSave().value("MusicIsOn", !on), on) << "a save during the video keeps the switch";
    ASSERT_TRUE(FramesUntil([&] { return rewarded && !channel.isLastMusic; }));
    Frames(5);
    EXPECT_EQ(PlayeData::Instance().MusicIsOn, on);
    EXPECT_EQ(MusicPlaying(), on);
    SaveGameController::Instance().SaveGame(true);
    EXPECT_EQ(LocalSave().value("MusicIsOn", !on), on);
}

TEST_F(ClientTest, ARewardedVideoLeavesMusicThatIsOffOff) { RewardedVideoWithMusic(false); }

TEST_F(ClientTest, ARewardedVideoStopsMusicThatIsOnUntilItEnds) { RewardedVideoWithMusic(true); }

}  // namespace
}  // namespace e2e
