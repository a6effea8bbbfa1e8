// The GM panel over its packaged template, outside a match.
#include <gtest/gtest.h>

#include "devtools/DevEntry.h"
#include "devtools/UIMatchGM.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"
#include "player/CommonSystem.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/SkinSystem.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchMoreMode.h"
#include "tests/support/ModeDays.h"
#include "tests/support/RuntimeTest.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"

namespace {

// Each test gets the panel freshly opened in SetUp and reaches its widgets by name through the
// helpers. The panel pointer is borrowed from the screen manager, so once a test has clicked
// CloseBtn it must ask UIManager about the panel and leave the pointer alone.
class GMPanelTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
        panel = UIManager::Instance()->OpenUI<UIMatchGM>();
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use
        // panel without checking it again.
        ASSERT_NE(panel, nullptr);
        Frames(2);
    }
    // Calls the button's handlers directly, with no pointer input, so neither layout nor
    // visibility plays a part. On an unknown name the ASSERT leaves just this helper: the test is
    // marked failed but runs on.
    void Click(const std::string& name) {
        engine::Button* b = panel->ButtonOf(name);
        ASSERT_NE(b, nullptr) << name;
        b->onClick.Invoke();
    }
    // Looks the name up as an area first and as a button second. A name that is neither reads as
    // hidden, so a false result alone does not prove the widget exists. The object's own flag is
    // read, not its parents'.
    bool Shown(const std::string& area) const {
        if (auto* o = panel->AreaOf(area)) return o->activeSelf();
        auto* b = panel->ButtonOf(area);
        return b && b->sceneObject()->activeSelf();
    }
    // Copies the texts in queue order, so back() is the message queued last.
    static std::vector<std::string> Tips() {
        std::vector<std::string> out;
        for (const auto& t : MessageManager::Instance()->TipsQueue()) out.push_back(t.content);
        return out;
    }
    UIMatchGM* panel = nullptr;
};

TEST_F(GMPanelTest, StartedOutsideAMatchItKeepsNoControllerAndItsMatchButtonsDoNothing) {
    EXPECT_FALSE(panel->game);
    for (const char* hidden : {"FrozenBtn", "JumpBtn", "AutoFlyBtn", "GlowBtn"}) EXPECT_FALSE(Shown(hidden)) << hidden;
    for (const char* shown : {"HenshinBtn", "SubCurTimeBtn", "AddCurTimeBtn", "BrushBtn"}) EXPECT_TRUE(Shown(shown)) << shown;
    // Created after the panel has opened, so the error check below covers the clicks and not the
    // opening.
    engine::LogCapture log;
    for (const char* name : {"HenshinBtn", "TongGuanBtn", "CreateLongJuan", "CreateShandian", "SubCurTimeBtn",
                             "levelCoinBtn", "ShakeBtn", "ChangeBrush", "WipePropBtn"})
        Click(name);
    EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty());
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));
    // The brush button alone explains itself, and keeps the button list.
    Click("BrushBtn");
    // The tip tells the user to go into a match and set it there; the two checks after it show
    // that the brush panel did not replace the button list.
    EXPECT_EQ(Tips().back(), "请进入游戏中设置");
    EXPECT_TRUE(Shown("ScrollView"));
    EXPECT_FALSE(Shown("WipePanel"));

    // The label doubles as the state display: it gains a final character once NoAdv is on.
    EXPECT_EQ(panel->LabelOf("NOAdvBtn"), "免广告");
    Click("NOAdvBtn");
    EXPECT_TRUE(PlayeData::Instance().NoAdv);
    EXPECT_EQ(panel->LabelOf("NOAdvBtn"), "免广告中");
}

TEST_F(GMPanelTest, AddCoinRaisesTheCoinsAtOnceAndFreeSkinGrantsOnlyTheFirstLockedOne) {
    // Read first, so the check measures the gain of 1000 whatever amount the player data starts
    // with.
    int before = PlayeData::Instance().gold;
    Click("AddCoinBtn");
    EXPECT_EQ(PlayeData::Instance().gold, before + 1000);
    EXPECT_EQ(panel->info, "1000_1");

    auto& skins = SkinSystem::Instance().data->allSkinData;
    // A reference to the live list, so the flags can be read back after the click. With 20001
    // owned and the other two locked, one click has to pass over 20001, unlock 20002 and stop
    // before 20003.
    skins = {{20001, true, 0}, {20002, false, 0}, {20003, false, 0}};
    Click("GetSkinBtn");
    EXPECT_TRUE(skins[1].unlock);
    EXPECT_FALSE(skins[2].unlock);
    for (auto& s : skins) s.unlock = true;
    Click("GetSkinBtn");  // every skin owned: nothing happens
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));
}

TEST_F(GMPanelTest, TheClockEditorShowsTheServerClockStepsByAnHourAndSendsTheTypedText) {
    // 2021-03-05 08:07:09 on the server's UTC+8 wall clock.
    CommonSystem::Instance().curServerTime = 1614931629000;
    Click("OpenServerTimeCtrBtn");
    EXPECT_FALSE(Shown("ScrollView"));
    EXPECT_TRUE(Shown("ModifyServerTimePanel"));
    engine::InputField* field = panel->FieldOf("InputFieldServerTime");
    ASSERT_NE(field, nullptr);
    // Read as plain UTC, 1614931629 s falls 29229 s after midnight, which is 8 h 7 min 9 s. The
    // value therefore already counts in wall-clock time, and the field shows it with no further
    // eight hours added.
    EXPECT_EQ(field->text(), "2021-03-05 08:07:09");
    Click("AddServerTime");
    EXPECT_EQ(field->text(), "2021-03-05 09:07:09");
    // One step back undoes the step forward (9 to 8) and the second goes below the start (8 to 7),
    // so both directions are covered. The panel's own hour has to follow the text.
    Click("ReduceServerTime");
    Click("ReduceServerTime");
    EXPECT_EQ(field->text(), "2021-03-05 07:07:09");
    EXPECT_EQ(panel->hour, 7);
    // Typed without leading zeros on purpose: the log and the request below must carry this exact
    // text, not a reformatted date.
    field->SetText("2030-1-2 3:4:5");
    // The request is taken where it leaves for the server: no network thread to wait for.
    std::vector<std::pair<std::string, std::string>> sent;
    // Keeps the GM commands as code and parameter pairs and passes over other message types. The
    // reply callback is never called, so nothing after the sending is exercised.
    PlayerNet::postOverride = [&](const PlayerNet::Message& request, std::function<void(PlayerNet::Reply)>) {
        if (const auto* gm = dynamic_cast<const PBNS::C2SGm*>(&request)) sent.emplace_back(gm->gmcode(), gm->gmparameter());
    };
    engine::LogCapture log;
    Click("ModifyServerTime");
    EXPECT_TRUE(log.Has("修改服务器时间为：2030-1-2 3:4:5"));
    // Comparing the whole list also proves that exactly one GM command went out for the click.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"setDate", "2030-1-2 3:4:5"}}));
}

TEST_F(GMPanelTest, AFieldThatDoesNotParseChangesNothingAndMissingPiecesSayWhatIsMissing) {
    // A value other than zero, so that a failed parse which stored 0 would show up.
    panel->myAbilitySpeed = 3;
    panel->FieldOf("SetPlayerAbilitySpeed")->SetText("fast");
    Click("SetAibityBtn");
    EXPECT_EQ(panel->myAbilitySpeed, 3);
    PlayeData::Instance().pvpScore = 12;
    // Reading just the leading digits would store 1. The score staying at 12 shows that the text
    // is refused as a whole.
    panel->FieldOf("InputFieldSegment")->SetText("1.5");
    Click("setSegmentEnter2Btn");
    EXPECT_EQ(PlayeData::Instance().pvpScore, 12);
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));

    // The robot buttons with the PVP entry screen closed do nothing, keep no typed speed and
    // leave the panel open.
    engine::LogCapture log;
    panel->FieldOf("playerAbilitySpeed")->SetText("2.5");
    Click("Robot1Play");
    EXPECT_EQ(panel->myAbilitySpeed, 3);
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));
    Click("AddAllPVPPropBtn");
    EXPECT_EQ(panel->newItemDic.size(), 8u);
    EXPECT_TRUE(log.Has("添加所有道具"));
    // Eight props are added but the line is logged once, so it belongs to the click and not to
    // each prop.
    EXPECT_EQ(log.Count("添加所有道具"), 1u);

    Click("CloseBtn");
    Frames(1);
    EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));
}

// The panel's unlock switch opens every mode card in a build with the developer tools: a
// mode card on a day it is closed, and the hell card before any level was won.
TEST_F(GMPanelTest, ThePermanentUnlockingSwitchOpensTheClosedModeCards) {
    PlayeData& p = PlayeData::Instance();
    const int closedDay = engine::testing::FruitsClosedDay();
    // A negative day means that no closed day was found; the test stops here, since the locked
    // half would have nothing to show.
    ASSERT_GE(closedDay, 0);
    p.dayOfTheWeek = closedDay;
    p.PassCountCommon = 0;
    p.AllPassCountHellMode = 0;
    // The locked round has to come first: it proves that both cards really are closed under this
    // data, so their opening in the second round can be put down to the switch.
    for (bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked);
        if (unlocked) Click("PermanentUnlockingBtn");
        UIMatchMoreMode* more = UIManager::Instance()->OpenUI<UIMatchMoreMode>();
        ASSERT_NE(more, nullptr);
        for (GameType mode : {GameType::FruitsMode, GameType::HellMode}) {
            MatchModeObj* card = more->CardOf(mode);
            ASSERT_TRUE(card && card->playBtn && card->UnlockBtn) << static_cast<int>(mode);
            // The two buttons exclude each other: play shows when the card is open, unlock when it
            // is closed.
            EXPECT_EQ(card->playBtn->sceneObject()->activeSelf(), unlocked) << static_cast<int>(mode);
            EXPECT_EQ(card->UnlockBtn->sceneObject()->activeSelf(), !unlocked) << static_cast<int>(mode);
        }
        // Closed and given two frames, so that the next round opens the screen again after the
        // switch was clicked instead of finding the old one.
        more->Close();
        Frames(2);
    }
}

// A plain TEST without the fixture, because the fixture would already have opened the panel. It
// therefore resets the runtime itself, before and after.
TEST(GMEntryTest, F10OpensThePanelThroughTheScreenManager) {
    engine::Runtime::Reset();
    ScreenOpeners::Install();
    engine::SceneObject::Create("Host")->AddComponent<devtools::GMHotkey>();
    engine::Application::RunFrames(2);
    // Checked before the key is queued, so the panel found later must come from the key press.
    EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));
    engine::Input::QueueKey(engine::KeyCode::F10, true);
    engine::Input::QueueKey(engine::KeyCode::F10, false);
    engine::Application::RunFrames(4);
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIMatchGM));
    engine::Runtime::Reset();
}

}  // namespace
