// The in-match HUD over a loaded match scene: its template binds every widget, it stands in
// for the controller's HUD seam while open, mirrors the clock, switches layouts per mode and
// runs its fly-ups and the firecracker panel.
#include <algorithm>
#include <cmath>

#include "MatchFixture.h"
#include "engine/Log.h"
#include "tests/support/TemplateHooks.h"
#include "engine/FileIO.h"
#include "engine/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "core/AppManager.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/physics/Physics.h"
#include "match/MatchPopups.h"
#include "match/PhoneShake.h"
#include "match/PropGuides.h"
#include "match/UIMatchGame.h"
#include "match/Wipe.h"
#include "pvp/PVPUICtr.h"
#include "pvp/PvpLinks.h"
#include "tables/CSVTables.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

namespace matchtest {
namespace {

using engine::Vector3;

// Opens the real HUD screen over the fixture's match controller. SetUp registers the screen
// templates and installs them, and a test then calls Open, or OpenPvp for the duel part. Tests
// drive the HUD through the controller, through the seam in MatchServices or through its buttons,
// let frames pass, and read the widgets. UI templates must be registered before the screen that
// needs them is opened.
class HudTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        PutFile(101, "UIRoot");
        PutFile(102, "UIMask");
        PutFile(100050, "UI_MatchGame");
        prefabs.Install(false);
    }
    void PutFile(int id, const std::string& name) { prefabs.PutFile(id, name); }
    // The expectation here does not end the test, so callers still assert on the returned pointer
    // before using it.
    UIMatchGame* Open() {
        UIMatchGame* ui = UIManager::Instance()->OpenUI<UIMatchGame>();
        EXPECT_NE(ui, nullptr);
        return ui;
    }
    // Turns seconds into frames of 0.02 s, so 0.46 s is 23 frames. Rounding matters: the float
    // quotient can fall just under a whole number, and plain truncation would then lose a frame.
    // Most waits below stop a frame or two either side of the moment they test.
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / 0.02f))); }
    // True only when the object and all its parents are active, so a widget inside a hidden panel
    // counts as hidden. A null widget reads as hidden too.
    static bool Shown(const engine::Component* c) { return c && c->sceneObject()->activeInHierarchy(); }
    static bool Shown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }
    // Many HUD parts are hidden by their enclosing panel and not by themselves, so the tests look
    // at the parent. The widget must have one.
    static engine::SceneObject* Panel(const engine::Component* c) { return c->transform()->parent()->sceneObject(); }
    // Counts by each child's own flag. Pooled copies stay in the hierarchy while switched off, so
    // childCount alone would include labels that have already finished.
    static int ActiveChildren(engine::Transform* t) {
        int n = 0;
        for (int i = 0; i < t->childCount(); ++i) n += t->GetChild(i)->sceneObject()->activeSelf() ? 1 : 0;
        return n;
    }

    // The HUD with its PVP part shown and set up with the frost seal and the booster block
    // on the left, the jump and the shield on the right.
    PVPUICtr* OpenPvp(UIMatchGame*& ui) {
        // The HUD is handed back through the reference while the duel part is the return value.
        // Null means that either of them was missing, so one assertion on the result covers both.
        ui = Open();
        if (!ui) return nullptr;
        ui->PVPCtrRoot->SetActive(true);
        PVPUICtr* pvp = PVPUICtr::Instance();
        if (pvp) pvp->pvpInit(1001, 1005, 1007, 1010);
        return pvp;
    }

    // Kept as a member so that a test can add further templates after SetUp, such as a popup that
    // only it opens.
    engine::testing::TemplateHooks prefabs;
};

TEST_F(HudTest, TheTemplateBindsEveryWidgetTheHudNamesAndTheHudFindsTheController) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    // Taking each widget as the common base type lets buttons, texts, images and plain objects
    // share one array.
    const engine::Object* widgets[] = {
        ui->stopBtn.get(), ui->pvpStopBtn.get(), ui->level1.get(), ui->level2.get(), ui->frozenPropBtn.get(),
        ui->jumpPropBtn.get(), ui->autoFlyInPropBtn.get(), ui->glowPropBtn.get(), ui->henshinPropBtn.get(),
        ui->timeText.get(), ui->frozenPropNum.get(), ui->jumpPropNum.get(), ui->autoFlyPropNum.get(),
        ui->glowPropNum.get(), ui->HenshinPropNum.get(), ui->frozenAdd.get(), ui->jumpAdd.get(), ui->autoFlyAdd.get(),
        ui->glowAdd.get(), ui->HenshinAdd.get(), ui->lianJiText.get(), ui->jinDuTiao.get(), ui->goldNum.get(),
        ui->goldCoinsNum.get(), ui->finger.get(), ui->FX_bing.get(), ui->FX_xiaoshi.get(),
        ui->FX_xingxingtuowei.get(), ui->FX_xuanwo.get(), ui->VFXPos.get(), ui->AppearPos.get(),
        ui->DisappearPos.get(), ui->AppearPos2.get(), ui->DisappearPos2.get(), ui->GoldShowParent.get(),
        ui->stateImage.get(), ui->usePropTip.get(), ui->getPropTipQiPao.get(), ui->useJumpGlowPropTip.get(),
        ui->useFrozenPropTip.get(), ui->useAutoFlyPropTip.get(), ui->xiaoChuTip30s.get(), ui->fingerDianJi.get(),
        ui->fingerDianJiAni.get(), ui->FingerStartPos.get(), ui->autoFlyInTip.get(), ui->hellMode.get(),
        ui->textBubble.get(), ui->zhuanChang.get(), ui->BaoZhuPanel.get(), ui->BaoZhuShow.get(),
        ui->RemoveBaoZhuNum.get(), ui->BaoZhuTimeRemaining.get(), ui->BaoZhuImageBG.get(), ui->GetPropTip.get(),
        ui->yueliang.get(), ui->suipianparent.get(), ui->liekaipropIcon.get(), ui->pvpRightPropImage.get(),
        ui->player1IconProp.get(), ui->player2IconProp.get(), ui->lianJiTipsRoot.get(), ui->lianjiTipsObj.get(),
        ui->lianjiTipsObj2.get(), ui->lianjiTipsObj3.get(), ui->unlimitedScore.get(), ui->unlimitTarget.get(),
        ui->PVPCtrRoot.get(), ui->player1wifi.get(), ui->player2wifi.get(), ui->frostFlakes.get()};
    // This expectation does not stop at the first gap, so one run reports each unbound widget by
    // its index in the array; index 0 is stopBtn.
    for (size_t i = 0; i < std::size(widgets); ++i) EXPECT_NE(widgets[i], nullptr) << "widget " << i;
    EXPECT_TRUE(ui->GetWidgetBinds()->Check());
    EXPECT_EQ(ui->game.get(), game);
    // The shapes the HUD relies on: each prop button's icon is its first child, each count
    // text sits in its badge, the firecracker counter's icon leads its panel.
    for (auto* btn : {ui->frozenPropBtn.get(), ui->jumpPropBtn.get(), ui->autoFlyInPropBtn.get(),
                      ui->glowPropBtn.get(), ui->henshinPropBtn.get()})
        EXPECT_NE(btn->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Image>(), nullptr);
    // Code elsewhere in these tests reaches badges and icons by parent and child position, so the
    // names found there pin the template's layout.
    EXPECT_EQ(Panel(ui->frozenPropNum.get())->name(), "CountBadge");
    EXPECT_EQ(Panel(ui->RemoveBaoZhuNum.get())->transform()->GetChild(0)->name(), "CounterIcon");
    EXPECT_EQ(Panel(ui->BaoZhuTimeRemaining.get())->transform()->GetChild(1)->name(), "TimeBarFrame");
}

TEST_F(HudTest, WhileOpenTheHudIsTheControllersSeamAndMirrorsItsClock) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    // The test keeps its own reference to the seam, so it can still be asked whether it is open
    // after Close has put the fixture's HUD back.
    auto seam = MatchServices::Instance().hud;
    EXPECT_NE(seam, hud);
    game->SetUpMatch();
    // 125 s is two minutes and five seconds, which checks both the division by 60 and the padding
    // with zeros. The frame lets the HUD copy the new value.
    game->currentTime = 125;
    Frames(1);
    EXPECT_EQ(ui->timeText->text(), "02:05");
    EXPECT_EQ(MatchGameController::ClockText(0), "00:00");
    // The controller's stage mark and combo reach the widgets.
    EXPECT_TRUE(Shown(ui->level1.get()));
    EXPECT_FALSE(Shown(ui->level2.get()));
    seam->SetComboText("x3");
    seam->SetJinDuTiao(0.25f);
    EXPECT_EQ(ui->lianJiText->text(), "x3");
    EXPECT_FLOAT_EQ(ui->jinDuTiao->fillAmount(), 0.25f);
    // The pause button stops the clock and the combo window and opens the pause popup.
    ui->stopBtn->onClick.Invoke();
    EXPECT_TRUE(game->isStop);
    EXPECT_TRUE(game->isStopcaroming);
    EXPECT_EQ(screens.back(), "UIMatchPause");
    EXPECT_EQ(sounds.back(), 3);
    // Closed, the earlier seam is back.
    ui->Close();
    EXPECT_EQ(MatchServices::Instance().hud, hud);
    EXPECT_TRUE(seam->IsOpen() == false);
}

TEST_F(HudTest, StageMarksAndTheModeLayouts) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    struct Case {
        int num;
        bool second;
    };
    // The first mark shows for all three stage numbers; only stage 1 hides the second, so 0 shows
    // both, just as 2 does.
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        ui->RefreshLevel(c.num);
        EXPECT_TRUE(Shown(ui->level1.get())) << c.num;
        EXPECT_EQ(Shown(ui->level2.get()), c.second) << c.num;
    }
    ui->Close();

    // PVP: no clock, stage marks, gold, props or pause; the give-up button at y -175.
    MatchGameController::gameType = GameType::PVPMode;
    // The HUD was closed before the mode changed, and this second opening is what picks the duel
    // layout.
    ui = Open();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(Shown(Panel(ui->timeText.get())));
    // The refresh that normally shows stage marks is called on purpose here, since it must not
    // bring the hidden panel back during a duel.
    ui->RefreshLevel(1);
    EXPECT_FALSE(Shown(Panel(ui->level1.get()))) << "a duel has no stage counter";
    EXPECT_FALSE(Shown(Panel(ui->goldCoinsNum.get())));
    EXPECT_TRUE(Shown(ui->PVPCtrRoot.get()));
    for (auto* btn : {ui->frozenPropBtn.get(), ui->jumpPropBtn.get(), ui->autoFlyInPropBtn.get(),
                      ui->glowPropBtn.get(), ui->henshinPropBtn.get()})
        EXPECT_FALSE(Shown(btn));
    EXPECT_FALSE(Shown(ui->stopBtn.get()));
    EXPECT_TRUE(Shown(ui->pvpStopBtn.get()));
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(ui->pvpStopBtn->transform())->anchoredPosition().y, -175);
    ui->Close();

    // Unlimited time: score and target instead of clock panel, marks and gold; the clock text stays.
    AppManager::curGameType = MatchGameController::gameType = GameType::UnlimitedTime;
    // Both the app's and the controller's game type were set together, because the unlimited
    // layout depends on the mode being right and refuses otherwise.
    ui = Open();
    ASSERT_NE(ui, nullptr);
    // A marker text that no clock would write. If it is still there after two frames, the HUD has
    // not touched the clock text in this mode.
    ui->timeText->SetText("--");
    game->SetUpMatch();
    Frames(2);
    EXPECT_EQ(ui->timeText->text(), "--");
    EXPECT_FALSE(Shown(ui->timeText.get()));
    EXPECT_FALSE(Shown(Panel(ui->timeText.get()))) << "no clock, no clock panel";
    EXPECT_FALSE(Shown(Panel(ui->level1.get())));
    EXPECT_TRUE(Shown(Panel(ui->unlimitedScore.get())));
    EXPECT_EQ(ui->unlimitTarget->text(), "目标\r\n5000");
    EXPECT_FLOAT_EQ(game->UnlimitTimeTargetScore, 5000);
    EXPECT_FALSE(Shown(ui->frozenPropBtn.get()));
    EXPECT_TRUE(Shown(ui->henshinPropBtn.get()));

    // Outside its mode the unlimited layout refuses with a log.
    AppManager::curGameType = MatchGameController::gameType = GameType::Main;
    // The target is emptied first, so any text written by the refused call would show.
    ui->unlimitTarget->SetText("");
    ui->RefreshUpUIByUnlimitedTime();
    EXPECT_EQ(ui->unlimitTarget->text(), "");
}

TEST_F(HudTest, PropButtonsShowCountsThePlusBadgeOrTheLockedGrey) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    // Only the jump prop is given a stock. The frozen prop keeps none and shows the other state,
    // the plus badge, in the same refresh.
    game->jumpItemNum = 3;
    ui->RefreshAllPropNum();
    EXPECT_TRUE(Shown(Panel(ui->jumpPropNum.get())));
    EXPECT_EQ(ui->jumpPropNum->text(), "3");
    EXPECT_FALSE(Shown(ui->jumpAdd.get()));
    EXPECT_FALSE(Shown(Panel(ui->frozenPropNum.get())));
    EXPECT_TRUE(Shown(ui->frozenAdd.get()));
    EXPECT_TRUE(ui->frozenPropBtn->interactable());

    // Each button reads its own video count against the limit of 3 a match.
    struct Case {
        int count, videos;
        bool plus, badge, locked;
    };
    // The tint is applied to the icon, the button's first child, so this is the image whose colour
    // the cases read.
    auto* icon = ui->glowPropBtn->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Image>();
    // The video limit matters only when the stock is empty: 0 props with 3 videos used is locked,
    // 0 with 2 offers the plus, and 3 props with 3 videos used still shows the count and can be
    // pressed.
    for (Case c : {Case{0, 3, false, false, true}, Case{0, 2, true, false, false}, Case{3, 3, false, true, false},
                   Case{0, 0, true, false, false}}) {
        game->glowPropItemNum = c.count;
        game->isAdvGetGlowProp = c.videos;
        // Button 4 is the glow prop. Only that button is refreshed, through the seam, as the
        // controller would ask for it.
        MatchServices::Instance().hud->RefreshPropButton(4);
        EXPECT_EQ(Shown(ui->glowAdd.get()), c.plus) << c.count << "/" << c.videos;
        EXPECT_EQ(Shown(Panel(ui->glowPropNum.get())), c.badge) << c.count << "/" << c.videos;
        EXPECT_EQ(ui->glowPropBtn->interactable(), !c.locked) << c.count << "/" << c.videos;
        // Comparing the red channel is enough to tell the grey tint from the untouched colour,
        // which has 1 there.
        EXPECT_FLOAT_EQ(icon->color().r, c.locked ? ui->hui.r : 1.0f) << c.count << "/" << c.videos;
    }
    EXPECT_TRUE(ui->frozenPropBtn->interactable()) << "another prop's video count is not this one's";
    // The tinted icon is the button's art itself, not a frame under it.
    EXPECT_NE(icon->sprite(), nullptr);
    // The search includes the object it starts from, so a count of one means that the icon itself
    // is the only graphic.
    EXPECT_TRUE(icon->GetComponentsInChildren<engine::Graphic>().size() == 1u) << "art drawn over the tinted icon";
}

TEST_F(HudTest, AGainedPropsTipRisesSendsItsTrailAndTheButtonPops) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    engine::Transform* tip = ui->GetPropTip->transform();
    const Vector3 home = ui->GetPropTipPos;
    // Prop 5 is the henshin prop. The grant is not booked at once: the stock stays at 0 while the
    // tip rises and grows by one when the rise ends at half a second.
    game->GetTargetProp(5, nullptr);
    EXPECT_TRUE(Shown(ui->GetPropTip.get()));
    EXPECT_EQ(tip->GetChild(0)->sceneObject()->GetComponent<engine::Text>()->text(), "获得道具：原地变身");
    EXPECT_EQ(game->henshinItemNum, 0);
    Seconds(0.46f);
    // At 0.46 s the rise is almost over, so the tolerance of 20 units allows for the last stretch
    // of the 200.
    EXPECT_NEAR(tip->localPosition().y, home.y + 200, 20);
    EXPECT_EQ(game->henshinItemNum, 0);
    Seconds(0.06f);
    // Risen: counted, hidden, the button refreshed and a star trail on its way to it.
    EXPECT_EQ(game->henshinItemNum, 1);
    EXPECT_FALSE(Shown(ui->GetPropTip.get()));
    EXPECT_EQ(ui->HenshinPropNum->text(), "1");
    engine::Transform* vfx = ui->VFXPos.get();
    ASSERT_EQ(ActiveChildren(vfx), 1);
    // New effects are appended, so the last child is the trail that has just been sent off.
    engine::Transform* trail = vfx->GetChild(vfx->childCount() - 1);
    const Vector3 button = ui->henshinPropBtn->transform()->position();
    // The trail must still be away from the button at this point; otherwise the flight checked
    // next would prove nothing.
    EXPECT_GT((trail->position() - button).magnitude(), 1e-3f);
    // Sounds from the grant are dropped here, so the list after the flight holds just the
    // arrival's sound, number 14.
    sounds.clear();
    Seconds(0.72f);
    EXPECT_EQ(sounds, std::vector<int>{14});
    EXPECT_EQ(ActiveChildren(vfx), 0);
    // The pop peaks above 1.3 shortly after the arrival and is back at normal size 0.14 s later,
    // so the button is not left enlarged.
    Seconds(0.08f);
    EXPECT_GT(ui->henshinPropBtn->transform()->localScale().x, 1.3f);
    Seconds(0.14f);
    EXPECT_NEAR(ui->henshinPropBtn->transform()->localScale().x, 1, 1e-3);
}

TEST_F(HudTest, AnUnusedGainedPropGetsItsBubbleAndFingerOnceAfterTenSeconds) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    game->GetTargetProp(5, nullptr);
    // The wait is bracketed at 9.9 and 10.1 s after the grant, so a bubble that comes early fails
    // as well as one that never comes.
    Seconds(9.9f);
    EXPECT_FALSE(Shown(ui->getPropTipQiPao.get()));
    Seconds(0.2f);
    ASSERT_TRUE(Shown(ui->getPropTipQiPao.get()));
    const Vector3 over = ui->henshinPropBtn->transform()->position() + ui->getPropTipQiPaoUp;
    // Over the button, moved sideways at most as far as keeps it whole on the screen.
    const Vector3 at = ui->getPropTipQiPao->transform()->position();
    EXPECT_NEAR(at.y, over.y, 1e-3);
    // Corners 0 and 2 are opposite ones, so their x difference is the bubble's width. For a button
    // whose centre is on the screen, a shift of half that width is enough to bring the whole
    // bubble in.
    const auto corners = engine::RectTransform::Of(ui->getPropTipQiPao->transform())->GetWorldCorners();
    EXPECT_LE(std::abs(at.x - over.x), (corners[2].x - corners[0].x) / 2);
    // (The henshin button itself shows only in the unlimited-time layout.)
    EXPECT_TRUE(ui->fingerDianJi->sceneObject()->activeSelf());
    EXPECT_EQ(ui->fingerDianJi->transform()->parent(), ui->henshinPropBtn->transform());
    // This flag marks the stage's one reminder as spent, which is why the grant further down
    // brings no second bubble.
    EXPECT_TRUE(game->getPropTip);
    Seconds(9.8f);
    EXPECT_TRUE(Shown(ui->getPropTipQiPao.get()));
    // The bubble appeared about 10 s after the grant and stays for another 10: it still shows at
    // 19.9 s and is gone at 20.1 s.
    Seconds(0.2f);
    EXPECT_FALSE(Shown(ui->getPropTipQiPao.get()));
    EXPECT_FALSE(ui->fingerDianJi->sceneObject()->activeSelf());
    // Never again in this stage.
    game->GetTargetProp(2, nullptr);
    Seconds(10.2f);
    EXPECT_FALSE(Shown(ui->getPropTipQiPao.get()));
    // A new stage allows one more; a grant used within the 10 s shows none, and neither does PVP.
    game->StageInitialization();
    Table(6);
    game->GetTargetProp(2, nullptr);
    // The stock grows only when the tip has finished rising, at half a second, so the jump prop
    // cannot be used before this wait.
    Seconds(0.6f);
    game->JumpPropClick();
    // Using the prop clears the mark of an unused grant, and the reminder that would come at 10 s
    // then stays away.
    EXPECT_FALSE(game->getProp);
    Seconds(10);
    EXPECT_FALSE(Shown(ui->getPropTipQiPao.get()));
    MatchGameController::gameType = GameType::PVPMode;
    game->GetTargetProp(2, nullptr);
    Seconds(10.2f);
    EXPECT_FALSE(Shown(ui->getPropTipQiPao.get()));
    EXPECT_FALSE(game->getPropTip);
}

TEST_F(HudTest, ANewGrantRestartsTheTenSecondWait) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    // The first grant would bring its bubble at 10 s. The second comes at 6 s and moves the
    // reminder to 16 s, so nothing shows at 12 s and the bubble is there at 16.2 s.
    game->GetTargetProp(1, nullptr);
    Seconds(6);
    game->GetTargetProp(4, nullptr);
    Seconds(6);
    EXPECT_FALSE(Shown(ui->getPropTipQiPao.get())) << "the first wait was stopped";
    Seconds(4.2f);
    EXPECT_TRUE(Shown(ui->getPropTipQiPao.get()));
    // The finger sits on the glow button, the prop of the second grant, which shows that the later
    // wait is the one that ran out.
    EXPECT_EQ(ui->fingerDianJi->transform()->parent(), ui->glowPropBtn->transform());
}

TEST_F(HudTest, HintBubblesStandBesideTheirButtonsForTheirTimeButNotInPvp) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto seam = MatchServices::Instance().hud;
    struct Case {
        const char* marker;
        int button;
        engine::Image* bubble;
        float dx;
    };
    // The sign of dx tells the side: bubbles of the frozen and auto-fly buttons stand half a unit
    // to the right, those of the jump and glow buttons half a unit to the left, and all of them
    // one unit up.
    for (Case c : {Case{"useFrozenPropTip", 1, ui->useFrozenPropTip.get(), 0.5f},
                   Case{"useAutoFlyPropTip", 3, ui->useAutoFlyPropTip.get(), 0.5f},
                   Case{"useJumpGlowPropTip", 2, ui->useJumpGlowPropTip.get(), -0.5f},
                   Case{"xiaoChuTip30s", 4, ui->xiaoChuTip30s.get(), -0.5f}}) {
        seam->ShowPropTip(c.marker, c.button, "");
        engine::Transform* btn = ui->PropButton(c.button)->transform();
        EXPECT_TRUE(c.bubble->sceneObject()->activeSelf()) << c.marker;
        EXPECT_NEAR((c.bubble->transform()->position() - (btn->position() + Vector3{c.dx, 1, 0})).magnitude(), 0, 1e-3)
            << c.marker;
        // One finger serves all the hints, so each request moves it under the button concerned.
        EXPECT_EQ(ui->fingerDianJi->transform()->parent(), btn) << c.marker;
        // The hint's ten seconds are bracketed by 9.96 and 10.04 s, two frames on either side. The
        // next case starts only after the last bubble has gone.
        Seconds(9.96f);
        EXPECT_TRUE(c.bubble->sceneObject()->activeSelf()) << c.marker;
        Seconds(0.08f);
        EXPECT_FALSE(c.bubble->sceneObject()->activeSelf()) << c.marker;
    }
    // The first prop guide: its bubble and the finger on the glow button for 5 s.
    seam->UsePropNoviceGuide();
    // The guide uses a bubble of its own, not one of the four above, but shares the finger with
    // them.
    EXPECT_TRUE(ui->usePropTip->sceneObject()->activeSelf());
    EXPECT_EQ(ui->fingerDianJi->transform()->parent(), ui->glowPropBtn->transform());
    Seconds(5.04f);
    EXPECT_FALSE(ui->usePropTip->sceneObject()->activeSelf());
    EXPECT_FALSE(ui->fingerDianJi->sceneObject()->activeSelf());
    // The mode is switched with the HUD still open, so the request itself has to check the mode
    // and not rely on the layout chosen at opening.
    MatchGameController::gameType = GameType::PVPMode;
    seam->ShowPropTip("useFrozenPropTip", 1, "");
    EXPECT_FALSE(ui->useFrozenPropTip->sceneObject()->activeSelf());
    EXPECT_FALSE(ui->fingerDianJi->sceneObject()->activeSelf());
}

TEST_F(HudTest, TipTextShowsForOneAndAHalfSecondsPlusItsTime) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto seam = MatchServices::Instance().hud;
    for (float extra : {0.0f, 2.0f}) {
        // Starts as true so that the test also fails when the callback never runs; only a call
        // made while the tip is hidden sets it to false.
        bool shownWhenCalled = true;
        engine::Image* tip = ui->GetPropTip.get();
        // The routine runs up to its first wait inside StartRoutine, so the callback and the tip
        // can be checked without letting a frame pass.
        game->StartRoutine(seam->TipTextShow("道具失效", extra, [&] { shownWhenCalled = Shown(tip); }));
        EXPECT_FALSE(shownWhenCalled) << "the callback runs before the tip shows";
        EXPECT_TRUE(Shown(tip));
        EXPECT_EQ(tip->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>()->text(), "道具失效");
        // The extra time is added to the base of 1.5 s: with 2 s extra the tip still shows at 3.46
        // s and is gone at 3.54 s.
        Seconds(1.46f + extra);
        EXPECT_TRUE(Shown(tip)) << extra;
        Seconds(0.08f);
        EXPECT_FALSE(Shown(tip)) << extra;
    }
}

TEST_F(HudTest, InADuelTheTipsEndAlsoHidesTheOpponentsEmote) {
    MatchGameController::gameType = GameType::PVPMode;
    PvpLinksInstall::Install();
    UIMatchGame* ui = nullptr;
    PVPUICtr* pvp = OpenPvp(ui);
    ASSERT_NE(pvp, nullptr);
    engine::SceneObject* emote = pvp->player2InfoObj.expressionRoot.get();
    ASSERT_NE(emote, nullptr);
    // The emote is switched on by hand, so the end of the tip is the thing that must switch it
    // off.
    emote->SetActive(true);
    game->StartRoutine(MatchServices::Instance().hud->TipTextShow("道具失效", 0, nullptr));
    Seconds(1.46f);
    EXPECT_TRUE(emote->activeSelf());
    Seconds(0.08f);
    EXPECT_FALSE(emote->activeSelf());
}

TEST_F(HudTest, EffectsOnTheSceneIndependentRunnerOutliveTheMatchSceneAndTheHud) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    Table(6);
    // Several routines of different length are started at once, so that the change of scene cuts
    // into each of them while it is waiting.
    game->frozenItemNum = game->autoFlyInItemNum = 1;
    game->FrozenPropClick();     // the frost's two clips, 0.3 s apart
    game->AutoFlyInPropClick();
    // This finger would end after 2 s. The next HUD asks for one of 10 s, so an ending that leaked
    // across would hide the new finger within the 3 s watched below.
    ui->ShowFingerPoint(ui->glowPropBtn->transform(), 2);
    game->StartRoutine(game->FlashShow(2));
    game->Delete(game->activeObjectsList.back().get());  // gone after 0.5 s
    Seconds(0.1f);
    // Mid-way the HUD closes and the match scene is replaced; the next match opens its own.
    UIManager::Instance()->CloseUI(EUIType::UIMatchGame);
    engine::SceneManager::LoadScene("Game");
    Frames(1);
    // The old controller went with its scene, so the fixture's pointer is fetched again before
    // anything uses it.
    game = MatchGameController::Instance();
    ASSERT_NE(game, nullptr);
    ui = Open();
    ASSERT_NE(ui, nullptr);
    Frames(1);
    ui->ShowFingerPoint(ui->jumpPropBtn->transform(), 10);
    // Capturing starts once the new match is up, so an error in the log can only come from what
    // runs from here on.
    engine::LogCapture log;
    Seconds(3);  // past every wait of the routines that were running
    EXPECT_TRUE(Shown(ui->fingerDianJi.get())) << "the old finger's end reached the new HUD's finger";
    // The new controller must not take over the freeze or the auto-fly that the old one had begun.
    EXPECT_FALSE(game->freezing || game->autoFlyIning);
    // The first error is read only when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
}

TEST_F(HudTest, ASecondFingerRequestMovesTheFingerAndCutsTheFirstShort) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    ui->ShowFingerPoint(ui->jumpPropBtn->transform(), 10);
    engine::Transform* f = ui->fingerDianJi->transform();
    EXPECT_EQ(f->parent(), ui->jumpPropBtn->transform());
    EXPECT_TRUE(ui->usePropNoviceGuideing);
    // One second brings the finger from its start to fingerEndPos, and the wait stops just after
    // that.
    Seconds(1.04f);
    EXPECT_NEAR((f->localPosition() - ui->fingerEndPos).magnitude(), 0, 1e-3);
    // The second request comes at 1.04 s, so its ten seconds run to 11.04 s. The first would have
    // ended at 10 s, and the look at 10.24 s falls between the two.
    ui->ShowFingerPoint(ui->glowPropBtn->transform(), 10);
    EXPECT_EQ(f->parent(), ui->glowPropBtn->transform());
    Seconds(9.2f);  // past the first request's end
    EXPECT_TRUE(Shown(ui->fingerDianJi.get()));
    Seconds(1);
    EXPECT_FALSE(Shown(ui->fingerDianJi.get()));
    // From now on a button refresh also takes the finger and the guide bubble away.
    ui->ShowFingerPoint(ui->glowPropBtn->transform(), 10);
    ui->usePropTip->sceneObject()->SetActive(true);
    // The refresh after a change of stock also ends a guide that is showing, so the finger does
    // not go on pointing at a button already dealt with.
    ui->RefreshAllPropNum();
    EXPECT_FALSE(Shown(ui->fingerDianJi.get()));
    EXPECT_FALSE(Shown(ui->usePropTip.get()));
}

TEST_F(HudTest, TheFirstMatchGuidesFingerRunsOnTheHudUntilTouchedAndTwoPairs) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    Table(3);
    Frames(1);
    MatchHud& seam = *MatchServices::Instance().hud;
    game->StartRoutine(NoviceGuide());
    engine::Transform* f = ui->finger->transform();
    Vector3 start;
    // The expected start comes from the same function the guide uses, so the test does not depend
    // on where Table put the objects.
    ASSERT_TRUE(NoviceGuideStart(*game, start));
    EXPECT_TRUE(Shown(ui->finger.get()));
    // The start is a point in the world, while the finger is placed in the HUD's local space, so
    // it is converted before the comparison.
    EXPECT_NEAR((f->localPosition() - ui->WorldPointToUILocalPoint(start)).magnitude(), 0, 1e-2);
    const int first = seam.guidePasses;
    // The drag to the door takes two seconds and the pass half a second more. The count therefore
    // stays unchanged here and goes up at 2.54 s.
    Seconds(2.04f);
    const Vector3 door = ui->WorldPointToUILocalPoint(game->doorPos->position());
    EXPECT_NEAR((f->localPosition() - door).magnitude(), 0, 1e-2);
    EXPECT_EQ(seam.guidePasses, first);
    Seconds(0.5f);
    EXPECT_EQ(seam.guidePasses, first + 1) << "the next pass starts as one ends";
    // A touch seen by the screen counts; with two pairs cleared the guide ends after its pass.
    game->levelScore = 2;
    ui->dianji = true;
    const int passes = seam.guidePasses;
    // Five seconds is room for two more passes of 2.5 s, so an unchanged count shows that the
    // guide has ended and is not just between passes.
    Seconds(5);
    EXPECT_EQ(seam.guidePasses, passes);
}

TEST_F(HudTest, TheShakeReaderJoinsTheCameraWhenTheShakePropIsOnOutsideHellAndPvp) {
    // An assertion that fails leaves the test at once. The destructor still runs then, so the two
    // static settings do not reach later tests.
    struct Restore {
        ~Restore() {
            AppManager::isOpenSkahe = false;
            AppManager::curGameType = GameType::None;
        }
    } restore;
    auto* cam = engine::Camera::main()->sceneObject();
    for (GameType mode : {GameType::HellMode, GameType::PVPMode}) {
        // Set again in each round, because closing the HUD switches the shake prop off.
        AppManager::isOpenSkahe = true;
        AppManager::curGameType = mode;
        UIMatchGame* ui = Open();
        ASSERT_NE(ui, nullptr);
        EXPECT_EQ(cam->GetComponent<GSensorCtr>(), nullptr) << static_cast<int>(mode);
        ui->Close();
        EXPECT_FALSE(AppManager::isOpenSkahe);
    }
    AppManager::curGameType = GameType::Main;
    // Nothing has switched the prop on since the last Close, so this opening shows that the mode
    // alone is not enough for the reader to be added.
    UIMatchGame* ui = Open();
    EXPECT_EQ(cam->GetComponent<GSensorCtr>(), nullptr) << "the prop is off";
    ui->Close();
    AppManager::isOpenSkahe = true;
    ui = Open();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(cam->GetComponent<GSensorCtr>(), nullptr);
    // Readings reach this HUD's shake, and the door sees it shaking.
    MatchHud& seam = *MatchServices::Instance().hud;
    // The first reading only gives the next one something to be compared with. A jump of 5 in x
    // then counts as a shake, and the later change of 0.1 in z ends it.
    engine::Input::QueueAcceleration(Vector3(0, 0, -1));
    Frames(1);
    engine::Input::QueueAcceleration(Vector3(5, 0, -1));
    Frames(1);
    EXPECT_TRUE(ui->shake.isShaking);
    EXPECT_TRUE(seam.IsShaking());
    engine::Input::QueueAcceleration(Vector3(5, 0, -1.1f));
    Frames(1);
    // The shake is over for the HUD and for the seam the door asks, and the controller's pingbi2
    // is set by then.
    EXPECT_FALSE(seam.IsShaking());
    EXPECT_TRUE(game->pingbi2);
    ui->Close();
    EXPECT_FALSE(AppManager::isOpenSkahe);
}

TEST_F(HudTest, AClickOfAPropButtonFromOutsideGoesThroughItsClickEvent) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    std::vector<int> clicked;
    // The hook is static and captures a local vector, so it is taken out again before the test
    // ends.
    UIMatchGame::propClick = [&](MatchGameController&, int prop) { clicked.push_back(prop); };
    MatchHud& seam = *MatchServices::Instance().hud;
    // Clicked in the order 3, 1, so the recorded list shows that each number reaches its own
    // button and that the clicks arrive in order.
    seam.ClickPropButton(3);
    seam.ClickPropButton(1);
    UIMatchGame::propClick = nullptr;
    EXPECT_EQ(clicked, (std::vector<int>{3, 1}));
    EXPECT_EQ(seam.PropButtonSize(1), engine::RectTransform::Of(ui->frozenPropBtn->transform())->rect().size());
}

TEST_F(HudTest, PropsReachTheScreenThroughTheSeamAndItsButtonsUseTheProps) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    MatchHud& hud = *MatchServices::Instance().hud;
    // The binding is stored under a name with a capital letter, while the request below uses the
    // field's spelling with a small one. Both have to end at the same object.
    engine::Component* fingerImage = ui->GetWidgetBinds()->Widget<engine::Component>("FingerDianJi");
    ASSERT_NE(fingerImage, nullptr);
    engine::SceneObject* finger = fingerImage->sceneObject();
    hud.ShowWidget("fingerDianJi", true);
    EXPECT_TRUE(finger->activeSelf()) << "the field name finds the widget";
    hud.ShowWidget("fingerDianJi", false);
    EXPECT_FALSE(finger->activeSelf());
    Vector3 p(1, 2, 3);
    // The seam must give the same conversion as the HUD itself, since effects started by the
    // controller are placed with it.
    EXPECT_EQ(hud.WorldPointToUILocalPoint(p), ui->WorldPointToUILocalPoint(p));

    int clicked = 0;
    UIMatchGame::propClick = [&](MatchGameController&, int prop) { clicked = prop; };
    // The real click event is fired here, so this covers the way from the button's listener to the
    // hook with the number of the prop, 4 for glow.
    ui->glowPropBtn->onClick.Invoke();
    EXPECT_EQ(clicked, 4);
    UIMatchGame::propClick = nullptr;
}

TEST_F(HudTest, GoldLabelRisesFromTheDoorAndTheCounterAddsUp) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    // Starting from 10 shows that the gain is added to the counter and does not replace it: 10 + 3
    // = 13, in the HUD, in the seam and in the text.
    ui->localGoldNum = 10;
    MatchServices::Instance().hud->GetGoldShow(3);
    EXPECT_EQ(ui->localGoldNum, 13);
    EXPECT_EQ(MatchServices::Instance().hud->localGoldNum, 13);
    EXPECT_EQ(ui->goldCoinsNum->text(), "13");
    engine::Transform* parent = ui->GoldShowParent.get();
    ASSERT_EQ(ActiveChildren(parent), 1);
    engine::Transform* label = parent->GetChild(parent->childCount() - 1);
    EXPECT_EQ(label->sceneObject()->GetComponent<engine::Text>()->text(), "+3");
    // The label starts at the door's place on the screen, 50 units to the right.
    const Vector3 start = ui->WorldPointToUILocalPoint(game->doorPos->position()) + Vector3{50, 0, 0};
    EXPECT_NEAR(label->localPosition().x, start.x, 1e-3);
    EXPECT_NEAR(label->localPosition().y, start.y, 1e-3);
    // The label climbs 100 units in one second. Just before the end it may be up to 3 units short,
    // and three frames later it is no longer active.
    Seconds(0.98f);
    EXPECT_NEAR(label->localPosition().y, start.y + 100, 3);
    Frames(3);
    EXPECT_EQ(ActiveChildren(parent), 0);

    // In PVP only the count grows.
    MatchGameController::gameType = GameType::PVPMode;
    // The duel layout hides the gold panel, so the amount is still booked, 13 + 3 = 16, but
    // neither the text nor a label follows.
    ui->GetGoldShow(3);
    EXPECT_EQ(ui->localGoldNum, 16);
    EXPECT_EQ(ui->goldCoinsNum->text(), "13");
    EXPECT_EQ(ActiveChildren(parent), 0);
}

TEST_F(HudTest, ComboTipsTakeTheModesTemplateRiseFromTheDoorAndAreReused) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    engine::Transform* root = ui->lianJiTipsRoot.get();
    const Vector3 door = ui->WorldPointToUILocalPoint(game->doorPos->position());
    struct Case {
        GameType mode;
        engine::SceneObject* look;
        const char* value;
        float x;
    };
    // The main mode sends no value and its tip follows the door's x. The two scored modes have a
    // fixed x that differs with the value: -32 for \"1.5\" and -18 for \"3\".
    for (const Case& c : {Case{GameType::Main, ui->lianjiTipsObj.get(), "", door.x - 32},
                          Case{GameType::UnlimitedTime, ui->lianjiTipsObj2.get(), "1.5", -32},
                          Case{GameType::PVPMode, ui->lianjiTipsObj3.get(), "3", -18}}) {
        // Tips left by the previous mode are copies of another template. The pool is emptied so
        // that the first tip of this mode has to be made anew.
        for (auto& t : ui->lianjiTipsList)
            if (t) engine::DestroyImmediate(t.get());
        ui->lianjiTipsList.clear();
        MatchGameController::gameType = c.mode;
        MatchServices::Instance().hud->ShowComboTip(c.value);
        ASSERT_EQ(ui->lianjiTipsList.size(), 1u) << static_cast<int>(c.mode);
        engine::SceneObject* tip = ui->lianjiTipsList[0].get();
        EXPECT_EQ(tip->transform()->parent(), root);
        EXPECT_TRUE(tip->activeSelf());
        // The copy is of the mode's template (same name, without a clone suffix).
        EXPECT_EQ(tip->name(), c.look->name()) << static_cast<int>(c.mode);
        auto* text = tip->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>();
        // In the main mode the request carries an empty value, so there is no text to compare.
        if (*c.value) {
            EXPECT_EQ(text->text(), c.value);
        }
        if (*c.value) {  // the scored modes set the anchored x by the value's kind
            auto* rect = dynamic_cast<engine::RectTransform*>(tip->transform());
            ASSERT_NE(rect, nullptr);
            EXPECT_NEAR(rect->anchoredPosition().x, c.x, 1e-3) << static_cast<int>(c.mode);
        } else {
            EXPECT_NEAR(tip->transform()->localPosition().x, c.x, 1e-3);
        }
        const float y0 = tip->transform()->localPosition().y;
        EXPECT_NEAR(y0, door.y, 1e-3);
        // The tip rises 100 units in one second, like the gold label, and is then switched off but
        // not destroyed.
        Seconds(0.98f);
        EXPECT_NEAR(tip->transform()->localPosition().y, y0 + 100, 3);
        Frames(3);
        EXPECT_FALSE(tip->activeSelf());  // back in the pool
        // The next tip reuses it.
        MatchServices::Instance().hud->ShowComboTip(c.value);
        EXPECT_EQ(ui->lianjiTipsList.size(), 1u);
        EXPECT_TRUE(tip->activeSelf());
        // The only tip in the pool is busy rising, so this request has to add a second one and
        // must not restart the first.
        MatchServices::Instance().hud->ShowComboTip(c.value);  // while it rises: a second one
        EXPECT_EQ(ui->lianjiTipsList.size(), 2u);
    }
}

TEST_F(HudTest, ThePvpGiveUpButtonOpensTheConfirmationWithThePvpTexts) {
    // Registered in addition to the templates of SetUp, as the confirmation is a screen of its own
    // that only this test opens.
    PutFile(100054, "UI_MatchResurrectionTip");
    MatchGameController::gameType = GameType::PVPMode;
    PvpLinksInstall::Install();  // the duel's links, as the client connects them
    UIMatchGame* ui = nullptr;
    PVPUICtr* pvp = OpenPvp(ui);
    ASSERT_NE(pvp, nullptr);
    Frames(3);  // the slots' icons have loaded
    // The icons must be loaded and must differ. With two empty or two equal sprites, the check of
    // left and right below would pass without proving anything.
    ASSERT_TRUE(pvp->pvpLChargingData.PropIcon->sprite() && pvp->pvpRChargingData.PropIcon->sprite());
    ASSERT_NE(pvp->pvpLChargingData.PropIcon->sprite(), pvp->pvpRChargingData.PropIcon->sprite());
    ui->pvpStopBtn->onClick.Invoke();
    // The popup may take some frames to appear, so it is polled for at most 20 of them and the
    // assertion below reports a failure.
    for (int i = 0; i < 20 && !UIMatchResurrectionTip::Instance(); ++i) Frames(1);
    UIMatchResurrectionTip* tip = UIMatchResurrectionTip::Instance();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Description->text(), LanguageManager::GetTextById(40100));
    EXPECT_TRUE(tip->PVPImageRoot->activeSelf());
    EXPECT_EQ(tip->giveUpText->text(), "放弃比赛");
    EXPECT_EQ(tip->tyText->text(), "继续游戏");
    // The player's two charged props, left and right.
    EXPECT_EQ(tip->pvpPropIcon1->sprite(), pvp->pvpLChargingData.PropIcon->sprite());
    EXPECT_EQ(tip->pvpPropIcon2->sprite(), pvp->pvpRChargingData.PropIcon->sprite());
    EXPECT_TRUE(tip->callBack);  // the day's defeat count follows a give-up
}

TEST_F(HudTest, PraiseFlightsStartSpreadOverHalfASecondAndFadeOutAfterOnePointEight) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    engine::Transform* from = ui->AppearPos.get();
    MatchServices::Instance().hud->DianZan(4);  // runs on the controller
    // The first icon is there at the call and the others follow spread over half a second: after
    // one frame there is still one, after 0.5 s all four.
    EXPECT_EQ(from->childCount(), 1);
    Frames(1);
    EXPECT_EQ(from->childCount(), 1);
    Seconds(0.48f);  // 0.5 s after the call
    EXPECT_EQ(from->childCount(), 4);
    // Four control points of the path are worked out into ten points of the track.
    EXPECT_EQ(ui->movingTrack.size(), 10u);
    EXPECT_EQ(ui->pathPoint.size(), 4u);
    EXPECT_NEAR(ui->pathPoint[1].y, from->position().y - 4, 1e-3);
    // Each icon goes 1.8 s after its start, before its 2 s path is done.
    Seconds(1.26f);  // 1.76 s
    // At 1.76 s even the first icon still has a moment left. At 1.86 s it alone is gone, and the
    // last, started by 0.5 s, has ended before 2.4 s.
    EXPECT_EQ(from->childCount(), 4);
    Seconds(0.1f);  // 1.86 s
    EXPECT_EQ(from->childCount(), 3);
    Seconds(0.54f);  // 2.4 s
    EXPECT_EQ(from->childCount(), 0);
    // None for a count of 0.
    game->StartRoutine(ui->DianZan(0));
    Frames(2);
    EXPECT_EQ(from->childCount(), 0);
}

TEST_F(HudTest, BubbleBannerAndFirecrackerPanel) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto seam = MatchServices::Instance().hud;
    seam->ShowTextBubble("香甜可口", {230, 72});
    EXPECT_TRUE(Shown(ui->textBubble.get()));
    EXPECT_EQ(ui->textBubble->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>()->text(), "香甜可口");

    // The stage-change banner pops to 1.2, holds at 1 and shrinks to 0.7 by 1.8 s.
    seam->ShowStageBanner(true);
    engine::Transform* banner = ui->zhuanChang->transform();
    EXPECT_TRUE(Shown(ui->zhuanChang.get()));
    // The two looks fall at the peak of the pop, 0.2 s in, and just after the shrinking, 1.82 s
    // in. The banner stays visible until it is told to go.
    Seconds(0.2f);
    EXPECT_NEAR(banner->localScale().x, 1.2f, 0.02f);
    Seconds(1.62f);
    EXPECT_NEAR(banner->localScale().x, 0.7f, 0.02f);
    seam->ShowStageBanner(false);
    EXPECT_FALSE(Shown(ui->zhuanChang.get()));

    // The firecracker counter pops, and the end slides the banner down and hides the panel.
    ui->BaoZhuPanel->SetActive(true);
    // The number is written with its x in front and the text swells to twice its size, reached
    // after 0.2 s.
    seam->SetRemoveBaoZhuNum(7);
    EXPECT_EQ(ui->RemoveBaoZhuNum->text(), "x7");
    Seconds(0.2f);
    EXPECT_NEAR(ui->RemoveBaoZhuNum->transform()->localScale().x, 2, 0.05f);
    seam->BaoZhuTimeRemaining(0.5f);
    EXPECT_FLOAT_EQ(ui->BaoZhuTimeRemaining->fillAmount(), 0.5f);
    // Emptied so that the count of fireworks at the bottom covers only the end of the mode.
    sounds.clear();
    seam->BaoZhuImageBGXiaoShi();
    // The time bar goes at once, while the panel has to stay for the two seconds its banner needs
    // to slide to y = -200.
    EXPECT_FALSE(Shown(ui->BaoZhuTimeRemaining.get()));
    EXPECT_TRUE(Shown(ui->BaoZhuPanel.get()));
    Seconds(2.04f);
    EXPECT_FALSE(Shown(ui->BaoZhuPanel.get()));
    EXPECT_NEAR(ui->BaoZhuImageBG->transform()->localPosition().y, -200, 1e-3);
    // Other sounds may be mixed in, so only number 22 is counted.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 22), 3) << "the end's three fireworks";
}

TEST_F(HudTest, EachCombosTextPopsToTwiceItsSizeAndBack) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto seam = MatchServices::Instance().hud;
    engine::Transform* text = ui->lianJiText->transform();
    seam->SetComboText("x3");
    EXPECT_EQ(ui->lianJiText->text(), "x3");
    // The pop takes 0.2 s in all: double size after the first tenth, normal again after the
    // second.
    Seconds(0.1f);
    EXPECT_NEAR(text->localScale().x, 2, 0.05f);
    Seconds(0.1f);
    EXPECT_NEAR(text->localScale().x, 1, 0.05f);
    seam->SetComboText("");  // a broken combo clears the text without a pop
    // A pop started by the empty text would be well on its way after 0.06 s and would show as a
    // scale above 1.
    Seconds(0.06f);
    EXPECT_FLOAT_EQ(text->localScale().x, 1);
}

TEST_F(HudTest, NightFallsFadesTheMoonInAndOutAndShowsThePanelsTimeBar) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto seam = MatchServices::Instance().hud;
    engine::Image* moon = ui->yueliang.get();
    engine::Transform* panel = ui->BaoZhuPanel->transform();
    // The panel's children are reached by position below, so at least three have to exist.
    ASSERT_TRUE(moon && panel->childCount() >= 3);
    seam->NightFalls(true);
    EXPECT_TRUE(Shown(moon));
    EXPECT_TRUE(Shown(ui->BaoZhuPanel.get()));
    // The night borrows the firecracker's panel. Its first child, which holds the counter, is
    // hidden, and the next two are moved to the same place so that the time bar sits inside its
    // frame.
    EXPECT_FALSE(panel->GetChild(0)->sceneObject()->activeSelf());
    for (int i : {1, 2}) {
        EXPECT_FLOAT_EQ(panel->GetChild(i)->localPosition().x, -342) << i;
        EXPECT_FLOAT_EQ(panel->GetChild(i)->localPosition().y, 0) << i;
    }
    // What shows at night is the time bar, never the firecracker's counter, banner or show.
    EXPECT_FALSE(Shown(ui->RemoveBaoZhuNum.get()));
    EXPECT_TRUE(Shown(ui->BaoZhuTimeRemaining.get()));
    EXPECT_FALSE(Shown(ui->BaoZhuShow.get()));
    EXPECT_FALSE(Shown(ui->BaoZhuImageBG.get()));
    Seconds(1);  // half way through the fade
    // The bounds are wide on purpose: they show that the moon is neither hidden nor full halfway
    // through, without fixing the exact course of the fade.
    EXPECT_GT(moon->color().a, 0.1f);
    EXPECT_LT(moon->color().a, 0.95f);
    Seconds(1.02f);
    EXPECT_NEAR(moon->color().a, 1, 1e-3f);
    seam->NightFalls(false);
    // The panel disappears with the call, while the moon needs another two seconds to fade out.
    EXPECT_FALSE(Shown(ui->BaoZhuPanel.get()));
    Seconds(2.02f);
    EXPECT_NEAR(moon->color().a, 0, 1e-3f);
}

TEST_F(HudTest, TimeInTheBackgroundIsCappedAtThirtySecondsAndIgnoredWhilePaused) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    // The second argument is a time in seconds. Away from 1000 to 1100 makes 100 s, which is cut
    // to 30; away from 2000 to 2012 is below the cap and counts as 12.
    ui->OnApplicationFocusChanged(false, 1000);
    ui->OnApplicationFocusChanged(true, 1100);
    EXPECT_EQ(ui->houTaiTime, 30);
    ui->OnApplicationFocusChanged(false, 2000);
    ui->OnApplicationFocusChanged(true, 2012);
    EXPECT_EQ(ui->houTaiTime, 12);
    // With the match already stopped, neither leaving nor returning is recorded, so the start of
    // 2000 and the 12 s of the previous trip both remain.
    game->isStop = true;
    ui->OnApplicationFocusChanged(false, 3000);
    ui->OnApplicationFocusChanged(true, 3100);
    EXPECT_EQ(ui->startHouTai, 2000);
    EXPECT_EQ(ui->houTaiTime, 12);
}

TEST_F(HudTest, TheDuelsEffectsPlayOnTheHudFrostCracksAndBlinkingIcons) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    Frames(1);
    // The frost overlay: shown whole, as an erasable copy of its readable picture.
    game->HoodwinkTheTruthPropEffectuate();
    ASSERT_TRUE(Shown(ui->frostFlakes.get()));
    auto* wipe = ui->frostFlakes->GetComponent<Wipe>();
    ASSERT_NE(wipe, nullptr);
    ASSERT_TRUE(wipe->MyTex);
    // The picture on screen must be the very texture that the wiping changes; otherwise rubbing
    // would leave no trace.
    EXPECT_EQ(ui->frostFlakes->GetComponent<engine::RawImage>()->texture(), wipe->MyTex);
    EXPECT_EQ(wipe->mWidth, 720);
    EXPECT_EQ(wipe->mHeight, 1280);
    EXPECT_EQ(wipe->colorA, 0);

    // A caught prop: its image hides while the copy slides, then breaks into falling pieces.
    ui->pvpRightPropImage->sceneObject()->SetActive(true);
    MatchGameController::Hud().ZhuXiaoShiXiao();
    // The image is hidden during the slide because a copy moves in its place, and it is shown
    // again when the copy breaks a second later.
    EXPECT_FALSE(Shown(ui->pvpRightPropImage.get()));
    Seconds(1.04f);
    EXPECT_TRUE(Shown(ui->pvpRightPropImage.get()));
    engine::Transform* pieces = ui->suipianparent->Find("sprites");
    ASSERT_NE(pieces, nullptr);
    EXPECT_GE(pieces->childCount(), 4);
    Seconds(1.04f);
    // The pieces hang under one parent, which is removed as a whole about a second after the
    // break, so nothing is left on the HUD.
    EXPECT_EQ(ui->suipianparent->Find("sprites"), nullptr);

    // The effect icons blink once a second while the effects are in force.
    game->ImmuneInterferenceing = true;
    ui->player1IconProp->sceneObject()->SetActive(true);
    std::vector<bool> shown;
    // Half a second of offset puts each look midway between two changes of a one-second blink, so
    // a frame of drift cannot turn the result over.
    Seconds(0.5f);
    for (int s = 0; s < 3; ++s) {
        Seconds(1);
        shown.push_back(Shown(ui->player1IconProp.get()));
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
    game->ImmuneInterferenceing = false;
}

TEST_F(HudTest, PropsPassingBetweenThePlayersShowAsStackedLinesEmotesAndIncomingIcons) {
    UIMatchGame* ui = nullptr;
    PVPUICtr* pvp = OpenPvp(ui);
    ASSERT_NE(pvp, nullptr);
    engine::Transform* bubble = ui->PVPCtrRoot->transform()->Find("PVPUpUIRoot/player2InfoObj/expressionRoot");
    ASSERT_NE(bubble, nullptr);
    auto row = [](int id) { return CSVProp::GetProp(id); };
    // The line counts below rest on these two rows of the prop table: 1001 has a second broadcast
    // and 1002 has none, which makes three lines for the two props.
    ASSERT_TRUE(row(1001) && row(1001)->broadcastId2() > 0) << "the frost seal has two lines";
    ASSERT_TRUE(row(1002) && row(1002)->broadcastId2() == 0);

    // A resisted prop: the tip, a failure emote, and the use's callback never runs.
    int called = 0;
    // The second argument tells whether the prop landed, here 0 for resisted. The callback counts
    // its runs, so one that ran in spite of the failure would show.
    pvp->displayPiaoziInfo(1002, 0, [&called] { ++called; }, false);
    EXPECT_NE(MatchGameController::Hud().tipTexts.back().find("道具被对方防御"), std::string::npos);
    EXPECT_TRUE(bubble->sceneObject()->activeSelf());
    // Either of two failure emotes may be chosen, so both are accepted.
    EXPECT_TRUE(pvp->lastExpression == 1001 || pvp->lastExpression == 1002);
    EXPECT_EQ(called, 0);

    // Landed props: one line each (two for the frost seal), 1 to 2.6 s after the use, with
    // the success emote; lines stack 43 units apart and slide in from x = 400.
    pvp->displayPiaoziInfo(1002, 1, [&called] { ++called; }, false);
    pvp->displayPiaoziInfo(1001, 1, [&called] { ++called; }, false);
    // Both props were used at the same moment, and the first line may come no sooner than a second
    // later.
    Seconds(0.9f);
    EXPECT_TRUE(pvp->piaoziObjList.empty()) << "not before a second";
    Seconds(2.8f);
    // The callback runs once for each use and not for each line: three lines came from two uses.
    EXPECT_EQ(called, 2);
    EXPECT_EQ(pvp->lastExpression, 1003);
    ASSERT_EQ(pvp->piaoziObjList.size(), 3u);
    std::vector<float> ys;
    for (auto& line : pvp->piaoziObjList) {
        EXPECT_TRUE(line->sceneObject()->activeSelf());
        EXPECT_NEAR(line->transform()->localPosition().x, 1, 1e-3) << "slid in";
        ys.push_back(line->transform()->localPosition().y);
    }
    // The order of the list need not be the order on the screen, so the heights are sorted before
    // the spacing is measured.
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys[2] - ys[1], 43, 1e-3);
    EXPECT_NEAR(ys[1] - ys[0], 43, 1e-3);
    const std::string hidden = LanguageManager::GetTextById(row(1002)->broadcastId1());
    EXPECT_EQ(std::count_if(pvp->piaoziTexts.begin(), pvp->piaoziTexts.end(),
                            [&](const std::string& t) { return t.find(hidden) != std::string::npos; }),
              1);
    // They rise and fade 4 s after sliding in, and are free again 1.5 s later.
    Seconds(6.5f);
    for (auto& line : pvp->piaoziObjList) EXPECT_FALSE(line->sceneObject()->activeSelf());
    // Back at 0, the stack begins at its first place again for the next line.
    EXPECT_EQ(pvp->curpiaoziCreatePos, 0);
    EXPECT_FALSE(bubble->sceneObject()->activeSelf());

    // An intercepted assist prop: the tip and the success emote at once.
    pvp->displayPiaoziInfo(1007, 1, nullptr, true);
    EXPECT_NE(MatchGameController::Hud().tipTexts.back().find("成功拦截了对方"), std::string::npos);
    EXPECT_EQ(pvp->lastExpression, 1003);

    // Incoming props: separate icons in flight; the effect lands when the icon has grown and
    // faded, about 1.5 s after the call; a later one reuses a free icon.
    int landed = 0;
    pvp->CreatePlayer2GanRaoVfx(1001, [&landed] { ++landed; });
    pvp->CreatePlayer2GanRaoVfx(1003, [&landed] { ++landed; });
    // Two props arriving together need an icon each, as neither is free yet.
    EXPECT_EQ(pvp->curVfxCreate.curVfxList.size(), 2u);
    Seconds(1.4f);
    EXPECT_EQ(landed, 0);
    // The effect must wait for its icon: nothing has landed at 1.4 s, and both have by 1.6 s.
    Seconds(0.2f);
    EXPECT_EQ(landed, 2);
    pvp->CreatePlayer2GanRaoVfx(1004, [&landed] { ++landed; });
    // The first two icons have finished by now, so the third prop takes one of them and the list
    // stays at two.
    EXPECT_EQ(pvp->curVfxCreate.curVfxList.size(), 2u);
    Seconds(1.6f);
    EXPECT_EQ(landed, 3);
}

TEST_F(HudTest, TheFrostOverlayIsDrawnOverTheTableWithTheRubbedStrokeClear) {
    Table(6);
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    std::string why;
    engine::gfx::OffscreenBackend* gl = DrawOffscreen(why);
    if (!gl) GTEST_SKIP() << "no OpenGL context can be created here: " << why;
    Frames(2);
    // The same scene is taken without the frost first, so both pictures can be compared at the
    // same points.
    auto before = Shot(gl, "hud_frost_none");
    game->HoodwinkTheTruthPropEffectuate();
    auto* wipe = ui->frostFlakes->GetComponent<Wipe>();
    ASSERT_NE(wipe, nullptr);
    // A stroke across the middle of the screen, as a finger would rub it.
    engine::PointerEventData e;
    e.position = {60, 320};
    // The press comes before the drags, as with a real finger. Steps of 20 from x = 60 to 300 then
    // draw one line at y = 320.
    wipe->OnPointerDown(e);
    for (float x = 60; x <= 300; x += 20) {
        e.position = {x, 320};
        wipe->OnDrag(e);
    }
    auto frosted = Shot(gl, "hud_frost_rubbed");
    ASSERT_TRUE(before && frosted);
    // The sum of the three channels serves as brightness; a clear gain of 0.3 is asked for under
    // the frost and at most 0.05 of difference on the stroke.
    auto whiter = [](engine::Color c) { return c.r + c.g + c.b; };
    // Above the stroke the frost lightens the picture; on the stroke it is as before.
    EXPECT_GT(whiter(frosted->GetPixel(180, 450)), whiter(before->GetPixel(180, 450)) + 0.3f);
    // This point lies in the middle of the stroke, while the one compared above is 130 pixels away
    // from it and still frosted.
    const engine::Color rubbed = frosted->GetPixel(180, 320), plain = before->GetPixel(180, 320);
    EXPECT_NEAR(whiter(rubbed), whiter(plain), 0.05f);
}

TEST_F(HudTest, TheFirstDuelsGuideLightsTheFullGaugeAndHoldsTheTableUntilItIsTapped) {
    PutFile(100061, "UI_MatchGuide");
    // Installed again because the guide's template was added after SetUp had already installed the
    // first set.
    prefabs.Install(false);
    UIMatchGame* ui = nullptr;
    PVPUICtr* pvp = OpenPvp(ui);
    ASSERT_NE(pvp, nullptr);
    pvp->isNeedForceUseProp = true;
    Table(2);
    // Filling the gauge to its limit in one step is what starts the guide, and the table stops
    // taking touches at once, before the guide's screen is up.
    pvp->AddPVPLeftCharging(pvp->pvpPropCharginglimit);
    EXPECT_FALSE(game->isCanTouch);
    ASSERT_TRUE(RunUntil([] { return UIMatchGuide::Instance() != nullptr; }, 20) < 20) << "the guide opens";
    UIMatchGuide* guide = UIMatchGuide::Instance();
    Seconds(0.7f);  // the light hole has closed in on the gauge
    EXPECT_TRUE(guide->clickTipsBtn && guide->clickTipsBtn->activeSelf()) << "the guide hand points at it";
    // The opened guide must keep the hold; touch returns only with the tap on the light hole.
    EXPECT_FALSE(game->isCanTouch);
    guide->OnNgLightClick();
    EXPECT_TRUE(game->isCanTouch);
    // The charge is back at 0, so the tap went through to the prop's button and did more than
    // close the guide.
    EXPECT_EQ(pvp->pvpLChargingData.curChargingNum, 0) << "the tap used the gauge's prop";
    Frames(2);
    EXPECT_EQ(UIMatchGuide::Instance(), nullptr);
    // Once a HUD: the next full gauge needs no guide.
    pvp->AddPVPRightCharging(pvp->pvpPropCharginglimit);
    // The flag that forces the guide was never reset by the test, so it is the HUD that remembers
    // having shown it.
    EXPECT_TRUE(game->isCanTouch);
}

TEST_F(HudTest, AUsedPropsIconFliesFromItsSlotToAPortrait) {
    UIMatchGame* ui = nullptr;
    PVPUICtr* pvp = OpenPvp(ui);
    ASSERT_NE(pvp, nullptr);
    Table(2);
    engine::Transform* root = ui->PVPCtrRoot->transform();
    engine::Transform* theirs = root->Find("PVPUpUIRoot/player2InfoObj/playerIcon");
    engine::Transform* mine = root->Find("PVPUpUIRoot/player1InfoObj/playerIcon");
    ASSERT_TRUE(theirs && mine);
    // Each slot shows its prop's icon.
    Frames(3);
    for (auto* slot : {&pvp->pvpLChargingData, &pvp->pvpLRegularData, &pvp->pvpRRegularData, &pvp->pvpRChargingData}) {
        ASSERT_TRUE(slot->PropIcon);
        ASSERT_NE(slot->PropIcon->sprite(), nullptr) << slot->propID;
        // The sprite's name only has to contain the resource name from the prop table, so a path
        // or suffix around it does no harm.
        EXPECT_NE(slot->PropIcon->sprite()->Name().find(CSVProp::GetProp(slot->propID)->resName()), std::string::npos);
    }
    // A full gauge's interference prop: to the opponent's portrait, shrinking, the card bumps.
    pvp->AddPVPLeftCharging(pvp->pvpPropCharginglimit);
    pvp->OnPvpLeftChargingBtnClick();
    ASSERT_EQ(pvp->propFlyVFXList.size(), 1u);
    // The entry is kept in a list for reuse. The test holds on to this object to show later that
    // the second flight uses the same one.
    engine::SceneObject* icon = pvp->propFlyVFXList[0].Obj.get();
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_EQ(icon->GetComponent<engine::Image>()->sprite(), pvp->pvpLChargingData.PropIcon->sprite());
    // The flight takes one second. The icon then lies on the portrait, already shrunk to under two
    // thirds, and goes shortly after.
    Seconds(1.02f);
    EXPECT_LT(Vector3::Distance(icon->transform()->position(), theirs->position()), 1e-3f);
    EXPECT_LT(icon->transform()->localScale().x, 0.66f);
    Seconds(0.34f);
    EXPECT_FALSE(icon->activeSelf());
    // The card is the portrait's parent, and it is checked while it swells; 0.3 s later it must be
    // back at its own size.
    EXPECT_GT(theirs->parent()->localScale().x, 1.01f) << "the card bumps";
    Seconds(0.3f);
    EXPECT_NEAR(theirs->parent()->localScale().x, 1, 1e-3f);
    EXPECT_TRUE(pvp->propFlyVFXList[0].isDisplay) << "still held for a second";
    // The right regular slot's assist prop flies to the player's own portrait, on the icon
    // freed by then.
    Seconds(1);
    // The entry is reserved for a while after the icon has vanished. Only when it is free can the
    // next prop take it, and the list stays at one.
    EXPECT_FALSE(pvp->propFlyVFXList[0].isDisplay);
    pvp->OnPvpProp2Click();
    ASSERT_EQ(pvp->propFlyVFXList.size(), 1u);
    Seconds(1.02f);
    EXPECT_FALSE(icon->activeSelf()) << "home at once";
    // The first flight left the icon shrunk, so a scale of 1 shows that it was reset for this one.
    EXPECT_NEAR(icon->transform()->localScale().x, 1, 1e-3f);
}

// The quip bubble pops up over the table and is gone again a few seconds of game time
// later; while the game clock stands (the pause, the result screens) it waits with it, and
// a new quip starts it over.
TEST_F(HudTest, TheQuipBubbleGoesAfterItsTimeOnTheGameClock) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto seam = MatchServices::Instance().hud;
    seam->ShowTextBubble("层层起酥", {230, 72});
    Seconds(1.0f);
    EXPECT_TRUE(Shown(ui->textBubble.get())) << "the bubble is read first";
    seam->ShowTextBubble("外酥里嫩", {230, 72});
    // Three seconds have passed since the first quip but only two since the second. The bubble
    // lasts between two and three seconds, so without a fresh start it would be gone here.
    Seconds(2.0f);
    EXPECT_TRUE(Shown(ui->textBubble.get())) << "a new quip starts the bubble's time over";
    engine::Time::SetTimeScale(0);
    // 300 frames are far more than the bubble's life, so time counted in frames would have ended
    // it.
    Frames(300);
    EXPECT_TRUE(Shown(ui->textBubble.get())) << "the bubble's time runs on the game clock";
    // Back to normal speed; the last second brings the new quip's game time to three, past the
    // bubble's life.
    engine::Time::SetTimeScale(1);
    Seconds(1.0f);
    EXPECT_FALSE(Shown(ui->textBubble.get())) << "the bubble stays up after its time";
}

// In a duel the combo count and its bar sit under the cards, clear of both cards, the duel
// clock, the opponent's combo, the exit button and the quip bubble; in the other modes they
// stay under the top bar.
TEST_F(HudTest, InADuelTheComboLiesClearOfThePlayersCards) {
    engine::Screen::SetResolution(720, 1280);  // the HUD laid out on a phone's screen
    UIMatchGame* ui = nullptr;
    ASSERT_NE(OpenPvp(ui), nullptr);
    Frames(2);
    auto rect = [](engine::SceneObject* o) {
        // The box starts inside out, with huge values for the low corner and the reverse for the
        // high one, so the first real corner replaces both.
        engine::Vector3 lo{1e9f, 1e9f, 0}, hi{-1e9f, -1e9f, 0};
        for (const engine::Vector3& c : engine::RectTransform::Of(o->transform())->GetWorldCorners())
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), 0}, hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), 0};
        return std::pair{lo, hi};
    };
    const auto [rootLo, rootHi] = rect(ui->Root());
    // The comparison is made in world units, so one pixel is taken from the root's width: if the
    // root is 7.2 units wide, a pixel is 0.01.
    const float px = (rootHi.x - rootLo.x) / 720;  // a pixel of the screen, in the canvas's world units
    auto apart = [&](engine::SceneObject* a, engine::SceneObject* b) {
        auto [alo, ahi] = rect(a);
        auto [blo, bhi] = rect(b);
        // Two boxes are apart as soon as one axis separates them. The added pixel lets edges
        // touch, or overlap by rounding, without failing.
        return ahi.x <= blo.x + px || bhi.x <= alo.x + px || ahi.y <= blo.y + px || bhi.y <= alo.y + px;
    };
    // The bar is measured by its parent, so its frame counts and not only the filled part.
    engine::SceneObject* combo[] = {ui->lianJiText->sceneObject(), ui->jinDuTiao->transform()->parent()->sceneObject()};
    engine::Transform* cards = ui->PVPCtrRoot->transform()->Find("PVPUpUIRoot");
    ASSERT_NE(cards, nullptr);
    for (engine::SceneObject* part : combo)
        for (const char* other : {"player1InfoObj", "player2InfoObj", "PvpRemaingTime", "pvpUpLianjiObj"}) {
            engine::Transform* o = cards->Find(other);
            ASSERT_NE(o, nullptr) << other;
            EXPECT_TRUE(apart(part, o->sceneObject())) << part->name() << " is drawn over " << other;
        }
    // The duel's exit button where the duel's layout puts it.
    engine::Transform* exit = ui->Root()->transform()->Find("TopBar/pvpStopBtn");
    ASSERT_NE(exit, nullptr);
    auto* exitRect = engine::RectTransform::Of(exit);
    // This test shows the duel's part without switching the game type, so the button is moved by
    // hand to the height that the duel layout gives it.
    exitRect->SetAnchoredPosition({exitRect->anchoredPosition().x, -175});
    for (engine::SceneObject* part : combo)
        EXPECT_TRUE(apart(part, exit->sceneObject())) << part->name() << " is drawn over the exit button";
    EXPECT_TRUE(apart(combo[0], ui->textBubble.get())) << "the combo is drawn over the quip bubble";
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

// Adds two short readers for the effects, the animation clips on an object and its x scale.
// Everything else, opening included, comes from HudTest, so these tests run against the same real
// screen and the same controller.
class HudEffectsTest : public HudTest {
protected:
    static engine::Animation* Clips(engine::SceneObject* o) { return o ? o->GetComponent<engine::Animation>() : nullptr; }
    static float Scale(engine::SceneObject* o) { return o->transform()->localScale().x; }
};

TEST_F(HudEffectsTest, EveryEffectTheMatchAsksOfTheHudPlaysOnTheOpenHudAndTheTable) {
    // Capturing begins before the HUD opens, so the check at the end sees each request that fell
    // through to the base seam during the whole run.
    engine::LogCapture log;
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    Table(6);
    Frames(1);

    // The frost over the whole HUD: its start clip, its loop 0.3 s later, its end.
    game->frozenItemNum = 1;
    game->FrozenPropClick();
    engine::Animation* frost = Clips(ui->FX_bing.get());
    ASSERT_NE(frost, nullptr);
    EXPECT_TRUE(Shown(ui->FX_bing.get()));
    EXPECT_TRUE(frost->IsPlaying("bing_start"));
    auto* frame = engine::RectTransform::Of(ui->FX_bing->transform());
    // The overlay must be at least as large as the 720 by 1280 layout, or the frost would leave a
    // bare edge.
    EXPECT_GE(frame->rect().width, 720);
    EXPECT_GE(frame->rect().height, 1280);
    Seconds(0.34f);
    EXPECT_TRUE(frost->IsPlaying("bing_loop"));

    // The door's vortex: the controller's own object at the door, not the HUD's.
    game->autoFlyInItemNum = 1;
    game->AutoFlyInPropClick();
    engine::SceneObject* vortex = game->FX_xuanwo.get();
    ASSERT_NE(vortex, nullptr);
    // Checked through all its parents, as the vortex belongs to the scene and would be invisible
    // if the door were switched off.
    EXPECT_TRUE(vortex->activeInHierarchy());
    EXPECT_EQ(vortex->transform()->parent()->sceneObject()->name(), "Door");
    EXPECT_TRUE(Clips(vortex)->IsPlaying("xuanwo_start"));
    // The vortex has a longer opening than the frost: its loop is checked after 0.64 s, the
    // frost's after 0.34 s.
    Seconds(0.64f);
    EXPECT_TRUE(Clips(vortex)->IsPlaying("xuanwo_loop"));

    // The alarm clock pulses the time panel to 1.2 while it counts the clock up, then back.
    engine::SceneObject* timePanel = ui->timeText->transform()->parent()->sceneObject();
    game->NaoZhongPropClick();
    // The pulse starts with the counting, 0.9 s after the click. The other 0.2 s covers the growth
    // to 1.2.
    Seconds(0.9f + 0.2f);
    EXPECT_NEAR(Scale(timePanel), 1.2f, 1e-3);
    // By now 4.3 s have passed, more than the alarm's whole run of about 3.9 s, so the panel has
    // to be at its own size again.
    Seconds(3.2f);
    EXPECT_NEAR(Scale(timePanel), 1.0f, 1e-3);

    // The firecracker's opening show grows to 1.5 over 1.5 s, then goes.
    engine::SceneObject* show = ui->BaoZhuShow.get();
    game->TriggerBaoZhu();
    // About halfway through the growth the scale must lie strictly between 1 and 1.5, which rules
    // out a jump to either end.
    Seconds(0.76f);
    EXPECT_GT(Scale(show), 1.05f);
    EXPECT_LT(Scale(show), 1.45f);
    Seconds(0.8f);
    EXPECT_NEAR(Scale(show), 1.5f, 1e-3);
    EXPECT_TRUE(Shown(show));
    // 1.76 s after the trigger the show is gone and the match runs on, as the hold for the opening
    // ends with it.
    Seconds(0.2f);
    EXPECT_FALSE(Shown(show));
    EXPECT_FALSE(game->isStop);

    // A flash's lightning lands on the HUD's root.
    const int rootChildren = ui->Root()->transform()->childCount();
    game->StartRoutine(game->FlashShow(1));
    Frames(1);
    EXPECT_GT(ui->Root()->transform()->childCount(), rootChildren);

    EXPECT_FALSE(log.HasSubstring("[links] MatchHud.")) << "a request the open HUD left unanswered";
}

TEST_F(HudEffectsTest, TheTornadosPairsSendTheirPraiseIconFromThePairUpAndLeft) {
    engine::LogCapture log;
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    Table(2);
    Frames(1);
    game->LongJuanPropClick();
    // Up to 300 frames, or six seconds, are allowed; the tornado's first sweep comes at about 2.75
    // s.
    ASSERT_TRUE(RunUntil([&] { return ui->AppearPos2->childCount() > 0; }, 300)) << "no praise icon";
    // Both markers are moved with the pair, so only their difference is fixed: 250 to the left and
    // 300 up, wherever the pair lay.
    const Vector3 from = ui->AppearPos2->localPosition(), to = ui->DisappearPos2->localPosition();
    EXPECT_NEAR(to.x - from.x, -250, 1e-2);
    EXPECT_NEAR(to.y - from.y, 300, 1e-2);
    EXPECT_FALSE(log.HasSubstring("[links] MatchHud."));
}

TEST_F(HudEffectsTest, TheComboLightsOfTheSceneFollowTheCombo) {
    ASSERT_GE(game->comboLights.size(), 5u);
    auto lit = [&] {
        int n = 0;
        for (auto& light : game->comboLights) n += light && light->activeSelf() ? 1 : 0;
        return n;
    };
    // The last combo is larger than the number of lights and must light all of them and no more:
    // with 5 lights, a combo of 9 lights 5. The 0 in the middle shows that lit ones go out again.
    for (int combo : {3, 0, static_cast<int>(game->comboLights.size()) + 4}) {
        game->LianJiShow(combo);
        EXPECT_EQ(lit(), std::min<int>(combo, static_cast<int>(game->comboLights.size()))) << combo;
        // The count alone would accept any set of lights. This loop asks for the first ones,
        // without a gap.
        for (size_t i = 0; i < game->comboLights.size(); ++i)
            EXPECT_EQ(game->comboLights[i]->activeSelf(), static_cast<int>(i) < combo) << combo << " light " << i;
    }
}

TEST_F(HudEffectsTest, AShakeOfThePhoneInTheWindowThrowsTheTableAboutAndSettles) {
    AppManager::isOpenSkahe = true;
    AppManager::curGameType = GameType::Main;
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    // Four objects of four different kinds are dropped in a row, 0.7 apart, at x = -1, -0.3, 0.4
    // and 1.1.
    for (int i = 0; i < 4; ++i) Spawn(static_cast<size_t>(i), Vector3(-1.0f + 0.7f * static_cast<float>(i), 0.5f, 0));
    // The objects come to rest first, so speed measured later comes from the shake and not from
    // their fall.
    Frames(60);  // settled on the table
    ASSERT_NE(engine::Camera::main()->sceneObject()->GetComponent<GSensorCtr>(), nullptr);
    engine::Input::QueueShake();
    bool shaking = false;
    float fastest = 0;
    // The shake begins and ends within these 12 frames, about a quarter of a second. Looking only
    // at the end would miss it, so the flag and the highest speed are gathered frame by frame.
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        shaking = shaking || ui->shake.isShaking;
        for (auto& o : game->activeObjectsList)
            if (auto* body = o ? o->GetComponent<engine::RigidBody>() : nullptr)
                fastest = std::max(fastest, body->velocity().magnitude());
    }
    EXPECT_TRUE(shaking);
    EXPECT_GT(fastest, 1.0f) << "the table was not thrown about";
    EXPECT_FALSE(ui->shake.isShaking) << "the shake settles, and the door judges again";
    EXPECT_TRUE(game->pingbi2);
}

// Uses the plain base class with no match around it. Each request is made twice, and each name
// must appear in the log exactly once: the first call reports it and the repeat stays silent, so
// an effect asked for over and over cannot flood the log.
TEST(MatchHudBase, ARequestTheBaseHudCannotAnswerIsSaidOnceByName) {
    engine::LogCapture log;
    MatchHud base;
    for (int i = 0; i < 2; ++i) {
        base.PlayWidgetClip("FX_bing", "bing_start");
        base.ScaleTimeText(1.2f, 0.15f);
        base.DianZan2At({});
    }
    for (const char* name : {"PlayWidgetClip", "ScaleTimeText", "DianZan2At"})
        EXPECT_EQ(log.Count(std::string("[links] MatchHud.") + name + " not connected: called"), 1u) << name;
}

}  // namespace
}  // namespace matchtest
