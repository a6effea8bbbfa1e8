// The popups over a match: pause with its switches and give-up, revive, the give-up
// confirmation and the get-prop offer, opened from their packaged templates.
#include <map>

#include "MatchFixture.h"
#include "tests/support/TemplateHooks.h"
#include "engine/FileIO.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Graphic.h"
#include "match/MatchPopups.h"
#include "match/PropGuides.h"
#include "match/PropType.h"
#include "match/UIMatchGame.h"
#include "platform/Publisher.h"
#include "sdk/KeltoPentaroChina.h"
#include "sdk/OVSDKManager.h"
#include "ui/LanguageManager.h"
#include "tables/CSVTables.h"
#include "ui/UIManager.h"

namespace matchtest {
namespace {

// Shared ground for the popup tests. It opens the popups from templates and swaps the match's
// outside services for recorders, so a test presses a button and then compares lists such as left,
// music, exits and taps. Nothing really plays a video, changes scene or sends a report.
class PopupsTest : public MatchTest {
protected:
    // The base set-up runs first, so the services assigned below are the ones in force when the
    // test body starts.
    void SetUp() override {
        MatchTest::SetUp();
        // A minimal UI root written inline. The refs point at ids inside the same JSON: 2 is the
        // Front child and 3 is the Canvas on it, so changing an id means changing its ref too.
        Put(101, R"({"name": "UIRoot", "components": [{"type": "UIRoot", "fields": {
              "ui_canvas_main_front": {"ref": 2}, "canvas_main_front": {"ref": 3}}}],
            "children": [{"name": "Front", "id": 2, "transform": {"type": "RectTransform"},
                          "components": [{"type": "Canvas", "id": 3}]}]})");
        // Each popup template is registered under a numeric id. A test that needs another one can
        // still add it after Install, as the share test does with 100050.
        PutFile(100033, "UI_MatchGetProp");
        PutFile(100034, "UI_MatchResurrection");
        PutFile(100035, "UI_MatchPause");
        PutFile(100053, "UI_MatchGift");
        PutFile(100054, "UI_MatchResurrectionTip");
        PutFile(100061, "UI_MatchGuide");
        prefabs.Install();
        auto& s = MatchServices::Instance();
        // The request is counted whether or not it pays. A paid reward runs inside the call, so
        // its effects are already visible when the button's Invoke returns.
        s.showRewardVideo = [this](std::function<void()> reward) {
            ++videos;
            if (videoPays) reward();
        };
        // Leaving is only noted down. The steps meant for the menu scene are parked in leaves, and
        // a test runs inMenu and opened itself to check what happens at each stage.
        s.leaveMatch = [this](const std::string& screen, MatchServices::LeaveSteps steps) {
            left.push_back(screen);
            leaves.push_back(std::move(steps));
        };
        s.playBackgroundMusic = [this](int track) { music.push_back(track); };
        // The pair count is kept beside the call count so a test can tell which figure the give-up
        // was judged by.
        s.pvpGaveUp = [this](int cleared) {
            ++gaveUp;
            gaveUpPairs = cleared;
        };
        // A map keeps the last value for each key, and a key that was never written stays absent.
        s.setSetting = [this](const std::string& k, bool on) { settings[k] = on; };
        s.saveGameNow = [this] { ++saves; };
        s.sendFightExit = [this](int r, int score, int seconds) { exits.push_back({r, score, seconds}); };
        s.tapRewardVideo = [this](int type, const std::string& explain) { taps.emplace_back(type, explain); };
    }
    // gameType is static and outlives the fixture, so a mode set by one test would leak into the
    // next without this reset.
    void TearDown() override {
        MatchGameController::gameType = GameType::None;
        MatchTest::TearDown();
    }
    void Put(int id, const std::string& json) { prefabs.Put(id, json); }
    void PutFile(int id, const std::string& name) { prefabs.PutFile(id, name); }
    template <typename T>
    T* Open() {
        return UIManager::Instance()->OpenUI<T>();
    }
    // The mark that shows a switch as on sits three first-children below the toggle. activeSelf
    // reads the object's own flag, whatever its parents are set to. A template with another
    // nesting would break this walk.
    static bool OnChildShown(engine::Toggle* t) {
        return t->transform()->GetChild(0)->GetChild(0)->GetChild(0)->sceneObject()->activeSelf();
    }

    engine::testing::TemplateHooks prefabs;
    int videos = 0, saves = 0;
    bool videoPays = true;
    std::vector<std::string> left;
    // Filled together with left, so entry i here belongs to screen i there.
    std::vector<MatchServices::LeaveSteps> leaves;
    std::vector<int> music;
    int gaveUp = 0;
    int gaveUpPairs = -1;  // the cleared pairs the last give-up carried
    std::map<std::string, bool> settings;
    // One entry for each exit report, in the order result, score, seconds.
    std::vector<std::vector<int>> exits;
    std::vector<std::pair<int, std::string>> taps;
};

TEST_F(PopupsTest, PauseHoldsTheMatchAndItsSwitchesPersist) {
    auto* pause = Open<UIMatchPause>();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->SoundEffectToggle && pause->MusicToggle && pause->VibrationToggle);
    // The pause takes both flags: isStop and isStopcaroming. The get-prop offer further down sets
    // only the first, so the two are checked separately throughout.
    EXPECT_TRUE(game->isStop && game->isStopcaroming);
    EXPECT_TRUE(OnChildShown(pause->SoundEffectToggle.get()));
    pause->SoundEffectToggle->SetIsOn(false);
    pause->VibrationToggle->SetIsOn(false);
    EXPECT_FALSE(OnChildShown(pause->SoundEffectToggle.get()));
    // Comparing the whole map also shows that the untouched music switch wrote nothing.
    EXPECT_EQ(settings, (std::map<std::string, bool>{{"SoundIsOn", false}, {"VibrationIsOn", false}}));
    pause->CloseBtn->onClick.Invoke();
    // The popup is not expected to be gone at the moment of the press; two frames are allowed for
    // it to disappear, here and in the other tests.
    Frames(2);
    EXPECT_EQ(UIMatchPause::Instance(), nullptr);
    EXPECT_FALSE(game->isStop || game->isStopcaroming);
    EXPECT_EQ(saves, 1);
    // The settings recorder feeds nothing back to the popup, so the states seen on reopening must
    // have been kept by the game's own code.
    pause = Open<UIMatchPause>();
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->SoundEffectToggle->isOn());
    EXPECT_TRUE(pause->MusicToggle->isOn());
    EXPECT_FALSE(OnChildShown(pause->VibrationToggle.get()));
}

TEST_F(PopupsTest, GiveUpAsksFirstThenLeavesToTheModesMenu) {
    // Before the revive only the confirmation opens; the match stays paused.
    Open<UIMatchPause>()->GiveUpBtn->onClick.Invoke();
    ASSERT_NE(UIMatchResurrectionTip::Instance(), nullptr);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(game->isStop);
    // Trying again closes the confirmation and the pause below it in one press, and the match runs
    // on.
    UIMatchResurrectionTip::Instance()->TryAgainBtn->onClick.Invoke();
    Frames(2);
    EXPECT_EQ(UIMatchPause::Instance(), nullptr);
    EXPECT_FALSE(game->isStop);

    // reported says whether the press itself records a failed pass. Unlimited time and the duel
    // record none on this path.
    const struct {
        GameType mode;
        const char* screen;
        bool reported;
    } cases[] = {{GameType::Main, "UIMatchMain", true},
                 {GameType::HellMode, "UIMatchMoreMode", true},
                 {GameType::FruitsMode, "UIMatchMoreMode", true},
                 {GameType::UnlimitedTime, "UIMatchMoreMode", false},
                 {GameType::PVPMode, "UIMatchMoreMode", false}};
    for (const auto& c : cases) {
        MatchGameController::gameType = c.mode;
        // With the revive already used the button leaves at once; otherwise it would open the
        // confirmation as above.
        game->resurrectionUsed = true;
        passes.clear();
        left.clear();
        // One object is put on the table so that the empty list checked below proves the give-up
        // cleared it.
        Spawn(0, engine::Vector3(0, 1, 0));
        Open<UIMatchPause>()->GiveUpBtn->onClick.Invoke();
        Frames(2);
        EXPECT_EQ(left, std::vector<std::string>{c.screen});
        EXPECT_EQ(passes.size(), c.reported ? 1u : 0u);
        // This holds for the duel too: the press from the pause popup sends no exit report.
        EXPECT_TRUE(exits.empty());
        EXPECT_TRUE(game->activeObjectsList.empty());
        ASSERT_EQ(leaves.size(), 1u);
        // In the modes that keep the pause popup until the menu screen is open, this step closes
        // it, so the next round starts without it.
        if (leaves[0].opened) leaves[0].opened();
        leaves.clear();
        Frames(2);
    }
}

// A give-up leaves through the menu scene: what runs there before the menu screen opens
// (the menu's music, the duel's exit report and trophy loss) and what waits until it is open
// (closing the popups, and the menu's music for the hell and object modes from the pause).
TEST_F(PopupsTest, AGiveUpPlaysTheMenusMusicAndClosesItsPopupsFromTheMenuScene) {
    auto pauseOpen = [] { return UIMatchPause::Instance() != nullptr; };
    auto tipOpen = [] { return UIMatchResurrectionTip::Instance() != nullptr; };
    // One way of giving up and what each stage should show. pauseOpenAtPress is whether the pause
    // popup is still up right after the press. The two lists hold the tracks requested by the
    // inMenu step and by the opened step, and an empty list means no request.
    struct Case {
        GameType mode;
        bool confirmation;  // from the confirmation, else from the pause popup after a revive
        const char* screen;
        bool pauseOpenAtPress;
        std::vector<int> musicInMenu, musicOpened;
    };
    // The same mode can differ by where the press came from. Hell mode from the pause popup asks
    // for track 0 only once the screen is open, while from the confirmation it asks before that. A
    // main level asks for none in either case.
    const Case cases[] = {
        {GameType::Main, false, "UIMatchMain", true, {}, {}},
        {GameType::HellMode, false, "UIMatchMoreMode", true, {}, {0}},
        {GameType::LipstickMode, false, "UIMatchMoreMode", true, {}, {0}},
        {GameType::UnlimitedTime, false, "UIMatchMoreMode", false, {0}, {}},
        {GameType::PVPMode, false, "UIMatchMoreMode", false, {0}, {}},
        {GameType::Main, true, "UIMatchMain", true, {}, {}},
        {GameType::HellMode, true, "UIMatchMoreMode", true, {0}, {}},
        {GameType::WFoodMode, true, "UIMatchMoreMode", true, {0}, {}},
        {GameType::UnlimitedTime, true, "UIMatchMoreMode", true, {0}, {}},
        {GameType::PVPMode, true, "UIMatchPVPPlay", true, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.confirmation ? " from the confirmation" : " from the pause popup") +
                     " mode " + std::to_string(static_cast<int>(c.mode)));
        MatchGameController::gameType = c.mode;
        // This flag decides the route: used means the pause button leaves directly, unused belongs
        // to the cases that go through the confirmation.
        game->resurrectionUsed = !c.confirmation;
        left.clear();
        leaves.clear();
        music.clear();
        exits.clear();
        ASSERT_NE(Open<UIMatchPause>(), nullptr);
        // The confirmation is opened on top of the pause popup, so both are up at the press and
        // both have to be gone at the end.
        if (c.confirmation) {
            ASSERT_NE(Open<UIMatchResurrectionTip>(), nullptr);
            UIMatchResurrectionTip::Instance()->GiveUpBtn->onClick.Invoke();
        } else {
            UIMatchPause::Instance()->GiveUpBtn->onClick.Invoke();
        }
        ASSERT_EQ(left, std::vector<std::string>{c.screen});
        EXPECT_EQ(pauseOpen(), c.pauseOpenAtPress);
        EXPECT_EQ(tipOpen(), c.confirmation) << "open until the menu screen is";
        EXPECT_TRUE(music.empty());
        EXPECT_TRUE(exits.empty()) << "nothing is reported from the match scene";

        // A mode may leave a step empty, and calling an empty std::function throws, hence the
        // guard on both steps.
        if (leaves[0].inMenu) leaves[0].inMenu();
        EXPECT_EQ(music, c.musicInMenu);
        // The exit report belongs to one case in the table, the duel left through the
        // confirmation. The duel left from the pause popup sends none.
        const bool duelExit = c.confirmation && c.mode == GameType::PVPMode;
        EXPECT_EQ(exits.size(), duelExit ? 1u : 0u);
        // The first step must not touch the pause popup, so its state is the same as right after
        // the press.
        EXPECT_EQ(pauseOpen(), c.pauseOpenAtPress);

        // Emptied between the steps so each list is compared alone and a track cannot be credited
        // to the wrong stage.
        music.clear();
        if (leaves[0].opened) leaves[0].opened();
        EXPECT_EQ(music, c.musicOpened);
        EXPECT_FALSE(pauseOpen());
        EXPECT_FALSE(tipOpen());
        Frames(2);
    }
}

TEST_F(PopupsTest, PvpGiveUpReportsWhatWasPlayedAtThePressFromTheMenuScene) {
    MatchGameController::gameType = GameType::PVPMode;
    // 180 seconds in all with 100 left means 80 seconds played, which is the last figure expected
    // in the report.
    game->levelScore = 7;
    game->allTime = 180;
    game->currentTime = 100;
    auto* tip = Open<UIMatchResurrectionTip>();
    ASSERT_NE(tip, nullptr);
    int after = 0;
    // The fourth argument becomes the give-up button's label, and the callback at the end runs
    // once at the press, before any menu step.
    tip->SetMiddleTips("?", true, "放弃比赛", "继续游戏", [&] { ++after; });
    EXPECT_TRUE(tip->PVPImageRoot->activeSelf());
    EXPECT_EQ(tip->giveUpText->text(), "放弃比赛");
    tip->GiveUpBtn->onClick.Invoke();
    EXPECT_EQ(left, std::vector<std::string>{"UIMatchPVPPlay"});
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(exits.empty());
    // The table is cleared and the match scene goes; the report keeps the press's figures.
    game->levelScore = 0;
    // Together with the zeroed score this would turn the report into 0 points and 0 seconds if the
    // step read the game again when it runs.
    game->currentTime = 180;
    leaves[0].inMenu();
    EXPECT_EQ(exits, (std::vector<std::vector<int>>{{2, 7, 80}}));
    EXPECT_EQ(gaveUp, 1);
    EXPECT_EQ(gaveUpPairs, 7);  // the trophy loss is judged by the pairs cleared at the press
    // Against a robot of the debug panel nothing is sent.
    MatchServices::Instance().pvpIsGmRobot = true;
    Frames(2);
    // Emptied so that index 0 below means the new give-up and not the one already run.
    leaves.clear();
    Open<UIMatchResurrectionTip>()->GiveUpBtn->onClick.Invoke();
    ASSERT_EQ(leaves.size(), 1u);
    leaves[0].inMenu();
    // Still the single report from the first half: the robot duel added neither an exit nor a
    // trophy loss.
    EXPECT_EQ(exits.size(), 1u);
    EXPECT_EQ(gaveUp, 1);
}

// An unlimited-time give-up reports the score to the tenth the player saw (31.5 is 315).
TEST_F(PopupsTest, AnUnlimitedTimeGiveUpReportsItsScoreToTheTenth) {
    MatchGameController::gameType = GameType::UnlimitedTime;
    game->unlimitedTimeTotalScore = 31.5f;
    auto* tip = Open<UIMatchResurrectionTip>();
    ASSERT_NE(tip, nullptr);
    tip->GiveUpBtn->onClick.Invoke();
    // The pass is recorded by the press itself; none of the parked leave steps has been run here.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_FALSE(passes[0].isWin);
    EXPECT_EQ(passes[0].score, 315);
}

TEST_F(PopupsTest, ReviveAddsWholeSecondsAfterAVideoAndDeclineFails) {
    // The expected seconds come from the config table, so a balance change does not break the
    // test. The casts drop any fraction: a value of 30.5 would add 30.
    auto config = CSVGame_config::GetGame_config(1);
    const struct {
        GameType mode;
        int added;
    } cases[] = {{GameType::Main, static_cast<int>(config->increase_time())},
                 {GameType::HellMode, static_cast<int>(config->hell_mode_increase_time())},
                 {GameType::ShoesMode, static_cast<int>(config->increase_time())},
                 {GameType::UnlimitedTime, 0}};
    // Hell mode has its own amount and shoes mode shares the main one. Unlimited time adds no
    // seconds, yet the video still counts as seen and the match resumes.
    for (const auto& c : cases) {
        MatchGameController::gameType = c.mode;
        // Both clocks start from zero so that their values afterwards are exactly what the revive
        // added.
        game->currentTime = 0;
        game->additionalTime = 0;
        game->AdvSeen = false;
        auto* revive = Open<UIMatchResurrection>();
        ASSERT_NE(revive, nullptr);
        EXPECT_TRUE(game->isStop);
        revive->AdvBtn->onClick.Invoke();
        Frames(2);
        EXPECT_TRUE(game->AdvSeen);
        EXPECT_EQ(game->currentTime, c.added);
        EXPECT_EQ(game->additionalTime, c.added);
        EXPECT_FALSE(game->isStop);
        EXPECT_EQ(UIMatchResurrection::Instance(), nullptr);
    }
    // A declined revive in a main level fails once the ranking request has answered.
    MatchGameController::gameType = GameType::Main;
    // The ranking callback is kept instead of answered, which lets the test look at the state
    // between the decline and the reply.
    std::function<void(bool)> rankReply;
    MatchServices::Instance().requestRankList = [&](std::function<void(bool)> cb) { rankReply = cb; };
    screens.clear();
    // The failure screen reads the play count from the player's record: it is synced there
    // before the screen opens.
    int syncedPlays = -1, playsWhenOpened = -1;
    // Syncing copies the play count of that moment, and opening a screen copies the synced value.
    // Opening before syncing would leave playsWhenOpened at -1, and syncing before counting would
    // leave it below 1.
    MatchServices::Instance().syncRecord = [&] { syncedPlays = MatchServices::Instance().record.TodayPlayCountCommon; };
    MatchServices::Instance().openUI = [&](const std::string& screen) {
        screens.push_back(screen);
        playsWhenOpened = syncedPlays;
        return true;
    };
    Open<UIMatchResurrection>()->CancelBtn->onClick.Invoke();
    // The failure is decided at the press; only the screen waits for the ranking reply.
    EXPECT_TRUE(game->isGameFailure);
    EXPECT_TRUE(screens.empty());
    ASSERT_TRUE(rankReply);
    // An unsuccessful reply must still lead to the failure screen, or the player would be stuck
    // after declining.
    rankReply(false);
    EXPECT_EQ(screens, std::vector<std::string>{"UIMatchFailure"});
    EXPECT_EQ(MatchServices::Instance().record.TodayPlayCountCommon, 1);
    EXPECT_EQ(playsWhenOpened, 1) << "the failure screen opened before the new play count reached the player's record";
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_FALSE(passes[0].isWin);
}

TEST_F(PopupsTest, GetPropOfferGrantsOneAfterTheVideo) {
    // Connects the service to the real popup. RefreshInterface has to follow the opening, since
    // that call tells the popup which prop it offers.
    MatchServices::Instance().openGetProp = [](int propType) {
        if (auto* p = UIManager::Instance()->OpenUI<UIMatchGetProp>()) p->RefreshInterface(propType);
    };
    Spawn(0, engine::Vector3(0, 1, 0));
    Spawn(0, engine::Vector3(1, 1, 0));
    // No glow prop is in stock, so the click brings up the offer instead of using one.
    game->GlowPropClick();
    auto* offer = UIMatchGetProp::Instance();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->thisPropType, static_cast<int>(PropType::GlowProp));
    EXPECT_TRUE(game->isStop);
    EXPECT_FALSE(game->isStopcaroming);  // only the clock outside unlimited time
    // A video that does not pay grants nothing and leaves the offer open, so the same popup can be
    // pressed again right after.
    videoPays = false;
    offer->AdvBtn->onClick.Invoke();
    EXPECT_EQ(game->isAdvGetGlowProp, 0);
    EXPECT_NE(UIMatchGetProp::Instance(), nullptr);
    videoPays = true;
    offer->AdvBtn->onClick.Invoke();
    Frames(2);
    // The count of props won by video and the stock both rise by one, and the hold on the match
    // ends with the popup.
    EXPECT_EQ(game->isAdvGetGlowProp, 1);
    EXPECT_EQ(game->glowPropItemNum, 1);
    EXPECT_EQ(UIMatchGetProp::Instance(), nullptr);
    EXPECT_FALSE(game->isStop);
}

TEST_F(PopupsTest, AShareOfferTakesTheVideosPlaceAndOneShareUsesItUp) {
    PutFile(100050, "UI_MatchGame");
    // The real HUD screen is needed because the flag that allows a share in place of the video
    // lives on it.
    auto* hudScreen = Open<UIMatchGame>();
    ASSERT_NE(hudScreen, nullptr);
    auto& s = MatchServices::Instance();
    // An empty list counts as a failed share, so the first share below fails without any answer
    // being queued.
    std::vector<bool> answers;  // the share results to give, in order
    std::vector<float> shareTimes;
    // The result is handed over inside the call, so the retry dialog already exists when the
    // button's Invoke returns.
    s.shareMessage = [&](std::function<void(bool)> done, float successTime) {
        shareTimes.push_back(successTime);
        const bool ok = !answers.empty() && answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        done(ok);
    };
    struct Dialog {
        std::string title, text, left, right;
        std::function<void()> onLeft, onRight;
    };
    std::vector<Dialog> dialogs;
    int hidden = 0;
    s.showDialog = [&](const std::string& title, const std::string& text, const std::string& l,
                       const std::string& r, std::function<void()> onLeft, std::function<void()> onRight) {
        dialogs.push_back({title, text, l, r, std::move(onLeft), std::move(onRight)});
    };
    s.hideDialog = [&] { ++hidden; };
    std::vector<std::pair<int, std::string>> fields;
    s.setRewardVideo = [&](int type, const std::string& explain) { fields.emplace_back(type, explain); };
    // Starts at 2 so that the 0 expected later shows a successful share clearing the whole count,
    // not taking one off.
    s.record.wx_canShareInGameCount2 = 2;

    // Henshin is never offered by share; the jump is while the HUD holds its offer.
    hudScreen->isShareFromMatchGetProp2 = true;
    auto* offer = Open<UIMatchGetProp>();
    ASSERT_NE(offer, nullptr);
    // The HUD's flag is already set at this point, so it is the prop type alone that keeps the
    // video button here.
    offer->RefreshInterface(static_cast<int>(PropType::HenshinProp));
    EXPECT_FALSE(offer->ShareBtn->sceneObject()->activeSelf());
    EXPECT_TRUE(offer->AdvBtn->sceneObject()->activeSelf());
    offer->RefreshInterface(static_cast<int>(PropType::JumpProp));
    EXPECT_TRUE(offer->ShareBtn->sceneObject()->activeSelf());
    EXPECT_FALSE(offer->AdvBtn->sceneObject()->activeSelf());
    EXPECT_EQ(offer->Tips->text(), LanguageManager::GetTextById(40097));

    // A failed share asks again; "去分享" shares once more with a second less to last.
    offer->ShareBtn->onClick.Invoke();
    // The reward fields are filled for a share as well, although the tap recorder below must stay
    // empty.
    EXPECT_EQ(fields, (std::vector<std::pair<int, std::string>>{{2, "跃然而起道具"}}));
    EXPECT_TRUE(taps.empty()) << "no video tap for a share";
    EXPECT_TRUE(s.record.usePropNoviceGuide);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "提示");
    EXPECT_EQ(dialogs[0].text, LanguageManager::GetTextById(40117));
    EXPECT_EQ(dialogs[0].left, "取消");
    EXPECT_EQ(dialogs[0].right, "去分享");
    // The required time was 3 for the first share, and the failure took one off.
    EXPECT_FLOAT_EQ(offer->shareTime, 2);
    sounds.clear();
    // Cancelling plays one sound, hides the dialog and grants nothing.
    dialogs[0].onLeft();
    EXPECT_EQ(sounds, std::vector<int>{3});
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(game->jumpItemNum, 0);
    answers = {true};
    // The callback is copied out before it runs: another failure would append to dialogs, and a
    // growing vector could move the function while it is executing.
    auto again = dialogs[0].onRight;
    again();
    EXPECT_EQ(hidden, 2);
    // The first share asked for 3 and the retry for 2, which shows the lowered time really reaches
    // the share call.
    EXPECT_EQ(shareTimes, (std::vector<float>{3, 2}));
    // Used up: the HUD's offer, the player's count and its server key; one video grant counted.
    EXPECT_FALSE(hudScreen->isShareFromMatchGetProp2);
    EXPECT_EQ(s.record.wx_canShareInGameCount2, 0);
    // saved holds key=value texts, so this checks both the key and the value sent.
    EXPECT_NE(std::find(saved.begin(), saved.end(), "wx_canShareInGameCount2=0"), saved.end());
    EXPECT_EQ(game->isAdvGetJumpProp, 1);
    Frames(2);
    EXPECT_EQ(UIMatchGetProp::Instance(), nullptr);
    // The grant is counted at once, but the stock is only checked after 0.6 seconds, which leaves
    // time for the prop to be added.
    Seconds(0.6f);
    EXPECT_EQ(game->jumpItemNum, 1);
    EXPECT_FALSE(game->isStop);
}

TEST_F(PopupsTest, VideoTapsReachTheAnalyticsEventLogWithTheirTypeAndExplanation) {
    auto* adapter = engine::SceneObject::Create("KeltoPentaro")->AddComponent<KeltoPentaroChina>();
    ASSERT_EQ(KeltoPentaroChina::GetInstance(), adapter);
    MatchServices fresh;
    // The fixture's recorder would swallow the tap, so the default function of a fresh
    // MatchServices is put back in its place.
    MatchServices::Instance().tapRewardVideo = fresh.tapRewardVideo;
    // The publisher history may already hold events, so the test compares against the size before
    // the press.
    const size_t before = platform::PublisherHistory().events.size();
    MatchGameController::Hud().OpenGift(2);
    UIMatchGift::Instance()->advBtn->onClick.Invoke();
    const auto& events = platform::PublisherHistory().events;
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().first, "Tap_reward_video");
    // The type is written as a bare number and the explanation as a string with its Chinese
    // characters escaped. The raw string literal keeps those backslashes as they are in the sent
    // text.
    EXPECT_EQ(events.back().second,
              R"({"Reward_video_type":9,"Reward_video_explain":"\u52A0\u65F6\u9053\u5177\uFF08\u95F9\u949F\uFF09"})");
    EXPECT_EQ(OVSDKManager::Instance().Reward_video_type, 9);
    // Nothing is sent in a hell-mode match; the fields still follow the last request.
    MatchGameController::gameType = GameType::HellMode;
    MatchServices::Instance().tapRewardVideo(10, "消除道具（龙卷风）");
    EXPECT_EQ(events.size(), before + 1);
    EXPECT_EQ(OVSDKManager::Instance().Reward_video_explain, std::optional<std::string>("消除道具（龙卷风）"));
    // An entry with neither value is written as null. Quotes, line breaks and tabs are escaped in
    // names and values alike, while a plain character such as the tilde passes unchanged.
    EXPECT_EQ(OVSDKManager::EventJson({{"a", std::nullopt, std::nullopt}, {"b\"\n", std::nullopt, "\t~"}}),
              R"({"a":null,"b\"\n":"\t~"})");
}

TEST_F(PopupsTest, GiftPopupGrantsAfterItsVideoOrResumesOnClose) {
    // Runs twice, first through the close button and then through the cancel button; both must
    // resume the match without asking for a video.
    for (bool cancel : {false, true}) {
        MatchGameController::Hud().OpenGift(2);
        auto* gift = UIMatchGift::Instance();
        ASSERT_NE(gift, nullptr);
        EXPECT_TRUE(game->isStop && game->isStopcaroming);
        (cancel ? gift->cancelBtn : gift->closeBtn)->onClick.Invoke();
        Frames(2);
        EXPECT_FALSE(game->isStop || game->isStopcaroming);
        EXPECT_EQ(videos, 0);
    }
    MatchGameController::Hud().OpenGift(2);
    UIMatchGift::Instance()->advBtn->onClick.Invoke();
    EXPECT_EQ(taps.back(), (std::pair<int, std::string>{9, "加时道具（闹钟）"}));
    // The match passes from the gift's hold to the alarm's. Holds are counted by name, so closing
    // the popup can drop its own without letting the match run in between.
    EXPECT_EQ(game->stopHolds.Count("alarm"), 1);
    EXPECT_EQ(game->stopHolds.Count("gift"), 0);
    // At 50 frames a second this is 5 seconds, enough for the alarm's hold to have ended.
    Frames(250);
    EXPECT_FALSE(game->isStop);
    // The big flash strikes 0.2 s after the reward; the match stays held in between.
    for (int i = 0; i < 6; ++i) Spawn(static_cast<size_t>(i / 2), engine::Vector3(i * 0.5f - 1.5f, 1, 0));
    // The table now holds six objects in three pairs, as i / 2 gives the indices 0, 0, 1, 1, 2, 2.
    MatchGameController::Hud().OpenGift(4);
    UIMatchGift::Instance()->advBtn->onClick.Invoke();
    Frames(2);
    EXPECT_EQ(UIMatchGift::Instance(), nullptr);
    EXPECT_TRUE(game->isStop);
    EXPECT_EQ(game->activeObjectsList.size(), 6u);
    // The two frames before and these nine make 11, or 0.22 seconds, just past the strike. After
    // the first two, at 0.04 seconds, all six objects had to be there still.
    Frames(9);
    EXPECT_LT(game->activeObjectsList.size(), 6u);
    // The strike itself does not free the match; the flash keeps its own hold beyond it.
    EXPECT_EQ(game->stopHolds.Count("flash"), 1);
}

TEST_F(PopupsTest, ForcedGuideClosesInOnItsTargetAndClosesItselfAfterTwentySeconds) {
    auto* guide = Open<UIMatchGuide>();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(guide->ngLightBtn && guide->clickTipsBtn);
    int arrived = 0, pressed = 0;
    // With false the light is only for show: the press callback is not kept and the image takes no
    // touches, but the arrival callback still runs once the light has closed in.
    guide->UseLightMash(engine::Vector3(10, 20, 0), engine::Vector2(200, 80), false, [&] { ++pressed; },
                        [&] { ++arrived; }, engine::Vector3::zero());
    EXPECT_FALSE(guide->btnCallBack);
    auto* image = guide->ngLightBtn->sceneObject()->GetComponent<engine::Image>();
    EXPECT_FALSE(image->raycastTarget());
    Frames(34);
    EXPECT_EQ(arrived, 1);
    // The light is sized by scale, at 100 units to 1: a target of 200 by 80 gives 2 by 0.8.
    const engine::Vector3 scale = guide->ngLightBtn->transform()->localScale();
    EXPECT_NEAR(scale.x, 2, 1e-3);
    EXPECT_NEAR(scale.y, 0.8, 1e-3);
    // Now with true, so the press callback is kept. The arrival callback may be null.
    guide->UseLightMash(engine::Vector3::zero(), engine::Vector2(100, 100), true, [&] { ++pressed; }, nullptr,
                        engine::Vector3::zero());
    guide->UseGuideHand(UIMatchGuide::TipsPosType::FromUI, engine::Vector3(5, 5, 0), engine::Vector3(1, 0, 0), true);
    EXPECT_TRUE(guide->clickTipsBtn->activeSelf());
    guide->ngLightBtn->onClick.Invoke();
    Frames(2);
    // One press gives one call, from the second request; the callback given with false was dropped
    // and must not run as well.
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(UIMatchGuide::Instance(), nullptr);

    // With the automatic close it saves the guide's key and releases the guide's holds only.
    game->HoldMatch("guide");
    game->HoldTouch("guide");
    game->HoldMatch("pause");
    guide = Open<UIMatchGuide>();
    guide->isAutoDelayClose = true;
    // 50 frames a second makes this 19 seconds, with the guide still open. The 60 frames after it
    // bring the total to 1010, or 20.2 seconds, just past the automatic close.
    Frames(50 * 19);
    EXPECT_NE(UIMatchGuide::Instance(), nullptr);
    Frames(60);
    EXPECT_EQ(UIMatchGuide::Instance(), nullptr);
    EXPECT_NE(std::find(saved.begin(), saved.end(), "strongGuidance=1"), saved.end());
    EXPECT_TRUE(game->isCanTouch);
    EXPECT_TRUE(game->isStop);  // the pause still holds
    game->ReleaseMatch("pause");
    EXPECT_FALSE(game->isStop);
}

TEST_F(PopupsTest, ForcedPropGuideHoldsTheMatchUntilItsButtonIsPressed) {
    // Neither 0 nor 5 names a guide, and such a number must be ignored without granting a prop.
    for (int none : {0, 5}) {
        UsePropGuide(none);
        EXPECT_TRUE(game->grantedProps.empty());
    }
    Spawn(0, engine::Vector3(0, 1, 0));
    Spawn(0, engine::Vector3(1, 1, 0));
    game->freezingDuration = 3;
    UsePropGuide(1);
    // The guide hands out the prop it teaches, so the player has one to spend. The press below
    // uses it and brings the stock back to 0.
    EXPECT_EQ(game->frozenItemNum, 1);
    auto* guide = UIMatchGuide::Instance();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isAutoDelayClose);
    EXPECT_TRUE(game->isStop && game->isStopcaroming);
    // The tip button is expected after 40 frames, or 0.8 seconds, not straight on opening.
    Frames(40);
    EXPECT_TRUE(guide->clickTipsBtn->activeSelf());
    guide->ngLightBtn->onClick.Invoke();
    Frames(2);
    EXPECT_EQ(UIMatchGuide::Instance(), nullptr);
    // The press does three things: it uses the prop, closes the guide and lets the match go.
    // Freezing is therefore on while isStop is already off.
    EXPECT_TRUE(game->freezing);
    EXPECT_EQ(game->frozenItemNum, 0);
    EXPECT_FALSE(game->isStop);
    EXPECT_NE(std::find(saved.begin(), saved.end(), "strongGuidance=1"), saved.end());
}

}  // namespace
}  // namespace matchtest
