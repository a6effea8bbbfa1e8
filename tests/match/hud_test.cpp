// The in-match HUD over a loaded match scene: its template binds every widget, it stands in
// for the controller's HUD seam while open, mirrors the clock, switches layouts per mode and
// runs its fly-ups and the firecracker panel.
#include <cmath>

#include "MatchFixture.h"
#include "tests/support/TemplateHooks.h"
#include "engine/FileIO.h"
#include "engine/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "match/UIMatchGame.h"
#include "ui/UIManager.h"

namespace matchtest {
namespace {

using engine::Vector3;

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
    UIMatchGame* Open() {
        UIMatchGame* ui = UIManager::Instance()->OpenUI<UIMatchGame>();
        EXPECT_NE(ui, nullptr);
        return ui;
    }
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / 0.02f))); }
    static bool Shown(const engine::Component* c) { return c && c->sceneObject()->activeInHierarchy(); }
    static bool Shown(const engine::SceneObject* o) { return o && o->activeInHierarchy(); }
    static engine::SceneObject* Panel(const engine::Component* c) { return c->transform()->parent()->sceneObject(); }
    static int ActiveChildren(engine::Transform* t) {
        int n = 0;
        for (int i = 0; i < t->childCount(); ++i) n += t->GetChild(i)->sceneObject()->activeSelf() ? 1 : 0;
        return n;
    }

    engine::testing::TemplateHooks prefabs;
};

TEST_F(HudTest, TheTemplateBindsEveryWidgetTheHudNamesAndTheHudFindsTheController) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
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
    for (size_t i = 0; i < std::size(widgets); ++i) EXPECT_NE(widgets[i], nullptr) << "widget " << i;
    EXPECT_TRUE(ui->GetWidgetBinds()->Check());
    EXPECT_EQ(ui->game.get(), game);
    // The shapes the HUD relies on: each prop button's icon is its first child, each count
    // text sits in its badge, the firecracker counter's icon leads its panel.
    for (auto* btn : {ui->frozenPropBtn.get(), ui->jumpPropBtn.get(), ui->autoFlyInPropBtn.get(),
                      ui->glowPropBtn.get(), ui->henshinPropBtn.get()})
        EXPECT_NE(btn->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Image>(), nullptr);
    EXPECT_EQ(Panel(ui->frozenPropNum.get())->name(), "CountBadge");
    EXPECT_EQ(Panel(ui->RemoveBaoZhuNum.get())->transform()->GetChild(0)->name(), "CounterIcon");
    EXPECT_EQ(Panel(ui->BaoZhuTimeRemaining.get())->transform()->GetChild(1)->name(), "TimeBarFrame");
}

TEST_F(HudTest, WhileOpenTheHudIsTheControllersSeamAndMirrorsItsClock) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    auto seam = MatchServices::Instance().hud;
    EXPECT_NE(seam, hud);
    game->SetUpMatch();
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
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        ui->RefreshLevel(c.num);
        EXPECT_TRUE(Shown(ui->level1.get())) << c.num;
        EXPECT_EQ(Shown(ui->level2.get()), c.second) << c.num;
    }
    ui->Close();

    // PVP: no clock, gold, props or pause; the give-up button at y -175.
    MatchGameController::gameType = GameType::PVPMode;
    ui = Open();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(Shown(Panel(ui->timeText.get())));
    EXPECT_FALSE(Shown(Panel(ui->goldCoinsNum.get())));
    EXPECT_TRUE(Shown(ui->PVPCtrRoot.get()));
    for (auto* btn : {ui->frozenPropBtn.get(), ui->jumpPropBtn.get(), ui->autoFlyInPropBtn.get(),
                      ui->glowPropBtn.get(), ui->henshinPropBtn.get()})
        EXPECT_FALSE(Shown(btn));
    EXPECT_FALSE(Shown(ui->stopBtn.get()));
    EXPECT_TRUE(Shown(ui->pvpStopBtn.get()));
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(ui->pvpStopBtn->transform())->anchoredPosition().y, -175);
    ui->Close();

    // Unlimited time: score and target instead of clock, marks and gold; the clock text stays.
    MatchGameController::gameType = GameType::UnlimitedTime;
    ui = Open();
    ASSERT_NE(ui, nullptr);
    ui->timeText->SetText("--");
    game->SetUpMatch();
    Frames(2);
    EXPECT_EQ(ui->timeText->text(), "--");
    EXPECT_FALSE(Shown(ui->timeText.get()));
    EXPECT_FALSE(Shown(Panel(ui->level1.get())));
    EXPECT_TRUE(Shown(Panel(ui->unlimitedScore.get())));
    EXPECT_EQ(ui->unlimitTarget->text(), "目标\r\n5000");
    EXPECT_FLOAT_EQ(game->UnlimitTimeTargetScore, 5000);
    EXPECT_FALSE(Shown(ui->frozenPropBtn.get()));
    EXPECT_TRUE(Shown(ui->henshinPropBtn.get()));

    // Outside its mode the unlimited layout refuses with a log.
    MatchGameController::gameType = GameType::Main;
    ui->unlimitTarget->SetText("");
    ui->RefreshUpUIByUnlimitedTime();
    EXPECT_EQ(ui->unlimitTarget->text(), "");
}

TEST_F(HudTest, PropButtonsShowCountsOrThePlusBadge) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    game->jumpItemNum = 3;
    ui->RefreshAllPropNum();
    EXPECT_TRUE(Shown(Panel(ui->jumpPropNum.get())));
    EXPECT_EQ(ui->jumpPropNum->text(), "3");
    EXPECT_FALSE(Shown(ui->jumpAdd.get()));
    EXPECT_FALSE(Shown(Panel(ui->frozenPropNum.get())));
    EXPECT_TRUE(Shown(ui->frozenAdd.get()));
    EXPECT_TRUE(ui->frozenPropBtn->interactable());
}

TEST_F(HudTest, PropsReachTheScreenThroughTheSeamAndItsButtonsUseTheProps) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    MatchHud& hud = *MatchServices::Instance().hud;
    engine::Component* fingerImage = ui->GetWidgetBinds()->Widget<engine::Component>("FingerDianJi");
    ASSERT_NE(fingerImage, nullptr);
    engine::SceneObject* finger = fingerImage->sceneObject();
    hud.ShowWidget("fingerDianJi", true);
    EXPECT_TRUE(finger->activeSelf()) << "the field name finds the widget";
    hud.ShowWidget("fingerDianJi", false);
    EXPECT_FALSE(finger->activeSelf());
    Vector3 p(1, 2, 3);
    EXPECT_EQ(hud.WorldPointToUILocalPoint(p), ui->WorldPointToUILocalPoint(p));

    int clicked = 0;
    UIMatchGame::propClick = [&](MatchGameController&, int prop) { clicked = prop; };
    ui->glowPropBtn->onClick.Invoke();
    EXPECT_EQ(clicked, 4);
    UIMatchGame::propClick = nullptr;
}

TEST_F(HudTest, GoldLabelRisesFromTheDoorAndTheCounterAddsUp) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    ui->localGoldNum = 10;
    MatchServices::Instance().hud->GetGoldShow(3);
    EXPECT_EQ(ui->localGoldNum, 13);
    EXPECT_EQ(MatchServices::Instance().hud->localGoldNum, 13);
    EXPECT_EQ(ui->goldCoinsNum->text(), "13");
    engine::Transform* parent = ui->GoldShowParent.get();
    ASSERT_EQ(ActiveChildren(parent), 1);
    engine::Transform* label = parent->GetChild(parent->childCount() - 1);
    EXPECT_EQ(label->sceneObject()->GetComponent<engine::Text>()->text(), "+3");
    const Vector3 start = ui->WorldPointToUILocalPoint(game->doorPos->position()) + Vector3{50, 0, 0};
    EXPECT_NEAR(label->localPosition().x, start.x, 1e-3);
    EXPECT_NEAR(label->localPosition().y, start.y, 1e-3);
    Seconds(0.98f);
    EXPECT_NEAR(label->localPosition().y, start.y + 100, 3);
    Frames(3);
    EXPECT_EQ(ActiveChildren(parent), 0);

    // In PVP only the count grows.
    MatchGameController::gameType = GameType::PVPMode;
    ui->GetGoldShow(3);
    EXPECT_EQ(ui->localGoldNum, 16);
    EXPECT_EQ(ui->goldCoinsNum->text(), "13");
    EXPECT_EQ(ActiveChildren(parent), 0);
}

TEST_F(HudTest, PraiseFlightsStartSpreadOverHalfASecondAndFadeOutAfterOnePointEight) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    engine::Transform* from = ui->AppearPos.get();
    MatchServices::Instance().hud->DianZan(4);  // runs on the controller
    EXPECT_EQ(from->childCount(), 1);
    Frames(1);
    EXPECT_EQ(from->childCount(), 1);
    Seconds(0.48f);  // 0.5 s after the call
    EXPECT_EQ(from->childCount(), 4);
    EXPECT_EQ(ui->movingTrack.size(), 10u);
    EXPECT_EQ(ui->pathPoint.size(), 4u);
    EXPECT_NEAR(ui->pathPoint[1].y, from->position().y - 4, 1e-3);
    // Each icon goes 1.8 s after its start, before its 2 s path is done.
    Seconds(1.26f);  // 1.76 s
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
    Seconds(0.2f);
    EXPECT_NEAR(banner->localScale().x, 1.2f, 0.02f);
    Seconds(1.62f);
    EXPECT_NEAR(banner->localScale().x, 0.7f, 0.02f);
    seam->ShowStageBanner(false);
    EXPECT_FALSE(Shown(ui->zhuanChang.get()));

    // The firecracker counter pops, and the end slides the banner down and hides the panel.
    ui->BaoZhuPanel->SetActive(true);
    seam->SetRemoveBaoZhuNum(7);
    EXPECT_EQ(ui->RemoveBaoZhuNum->text(), "x7");
    Seconds(0.2f);
    EXPECT_NEAR(ui->RemoveBaoZhuNum->transform()->localScale().x, 2, 0.05f);
    seam->BaoZhuTimeRemaining(0.5f);
    EXPECT_FLOAT_EQ(ui->BaoZhuTimeRemaining->fillAmount(), 0.5f);
    seam->BaoZhuImageBGXiaoShi();
    EXPECT_FALSE(Shown(ui->BaoZhuTimeRemaining.get()));
    EXPECT_TRUE(Shown(ui->BaoZhuPanel.get()));
    Seconds(2.04f);
    EXPECT_FALSE(Shown(ui->BaoZhuPanel.get()));
    EXPECT_NEAR(ui->BaoZhuImageBG->transform()->localPosition().y, -200, 1e-3);
}

TEST_F(HudTest, TimeInTheBackgroundIsCappedAtThirtySecondsAndIgnoredWhilePaused) {
    UIMatchGame* ui = Open();
    ASSERT_NE(ui, nullptr);
    ui->OnApplicationFocusChanged(false, 1000);
    ui->OnApplicationFocusChanged(true, 1100);
    EXPECT_EQ(ui->houTaiTime, 30);
    ui->OnApplicationFocusChanged(false, 2000);
    ui->OnApplicationFocusChanged(true, 2012);
    EXPECT_EQ(ui->houTaiTime, 12);
    game->isStop = true;
    ui->OnApplicationFocusChanged(false, 3000);
    ui->OnApplicationFocusChanged(true, 3100);
    EXPECT_EQ(ui->startHouTai, 2000);
    EXPECT_EQ(ui->houTaiTime, 12);
}

}  // namespace
}  // namespace matchtest
