// The duel HUD's prop slots on the real HUD template over a match: a charge gauge shows its
// charging level as it fills, moves its fill to each new charge, pulses when full and spends
// its charge on a tap; a regular slot is used once and turns grey when its time has run out;
// the result screens switch the full gauges' effects off.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/UIMatchGame.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchPVPResults.h"
#include "tables/CSVTables.h"
#include "tests/match/MatchFixture.h"
#include "tests/support/TemplateHooks.h"
#include "ui/UIManager.h"

namespace {

using matchtest::MatchTest;

class PropSlots : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        prefabs.PutFile(101, "UIRoot");
        prefabs.PutFile(102, "UIMask");
        prefabs.PutFile(100050, "UI_MatchGame");
        prefabs.Install(false);
        ui = UIManager::Instance()->OpenUI<UIMatchGame>();
        ASSERT_NE(ui, nullptr);
        ui->PVPCtrRoot->SetActive(true);
        pvp = PVPUICtr::Instance();
        ASSERT_NE(pvp, nullptr);
        // The night on the left gauge, the booster block and the shield in the regular
        // slots, the glow on the right gauge.
        pvp->pvpInit(1003, 1005, 1010, 1009);
        Table(2);
    }
    // Which of the one-charge effect's three level effects show.
    static std::vector<bool> Levels(const PVPPropDataObj& slot) {
        std::vector<bool> shown;
        engine::Transform* t = slot.chargingOneVFx->transform();
        for (int i = 0; i < 3; ++i) shown.push_back(t->GetChild(i)->sceneObject()->activeSelf());
        return shown;
    }
    static float Scale(const PVPPropDataObj& slot) { return slot.propBtn->transform()->localScale().x; }

    engine::testing::TemplateHooks prefabs;
    UIMatchGame* ui = nullptr;
    PVPUICtr* pvp = nullptr;
};

TEST_F(PropSlots, EachSlotKnowsItsServerNameAndItemAndUnknownTypesHaveNone) {
    struct Case {
        const PVPPropDataObj* slot;
        const char* name;
        int item;
    };
    for (const Case& c : {Case{&pvp->pvpLChargingData, "NightFallsProp", 80004},
                          Case{&pvp->pvpLRegularData, "BoosterInvalidProp", 0},
                          Case{&pvp->pvpRRegularData, "ImmuneInterferenceProp", 0},
                          Case{&pvp->pvpRChargingData, "GlowProp", 80009}}) {
        EXPECT_EQ(c.slot->curServerName, c.name);
        EXPECT_EQ(c.slot->itemID, c.item) << c.name;
    }
    EXPECT_EQ(PVPPropDataObj::GetServerName(1011), "HoodwinkTheTruthProp");
    EXPECT_EQ(PVPPropDataObj::GetItemId(1011), 80011);
    for (int unknown : {1000, 1012, -1}) {
        EXPECT_EQ(PVPPropDataObj::GetServerName(unknown), "asd") << unknown;
        EXPECT_EQ(PVPPropDataObj::GetItemId(unknown), 0) << unknown;
    }
}

// A slot starts at the first interference prop's values; the set-up's look-up of a prop with
// no row in the table leaves the slot as it was, charge and uses included.
TEST_F(PropSlots, ASlotStartsAtItsDefaultsAndAPropWithoutARowLeavesItAsItWas) {
    const PVPPropDataObj fresh;
    EXPECT_EQ(fresh.itemID, 80002);
    EXPECT_EQ(fresh.classifyType, 1);
    EXPECT_EQ(fresh.effectiveTime, 10.0f);
    EXPECT_EQ(fresh.propUseCount, 1);
    EXPECT_EQ(fresh.curChargingNum, 0.0f);
    EXPECT_EQ(fresh.propID, 1001);
    EXPECT_EQ(fresh.curPVPPropType, PVPPropType::None);
    EXPECT_EQ(fresh.propName, "");
    EXPECT_EQ(fresh.progressTween, nullptr);

    PVPPropDataObj& night = pvp->pvpLChargingData;
    PVPPropDataObj& booster = pvp->pvpLRegularData;
    pvp->AddPVPLeftCharging(pvp->pvpPropCharginglimit / 2);
    pvp->OnPvpProp1Click();
    ASSERT_EQ(booster.propUseCount, 0);
    const float charge = night.curChargingNum;
    ASSERT_GT(charge, 0.0f);
    const float time = booster.effectiveTime;

    pvp->pvpInit(4242, 4243, 1010, 1009);
    EXPECT_EQ(night.curChargingNum, charge);
    EXPECT_EQ(night.curServerName, "NightFallsProp");
    EXPECT_EQ(night.itemID, 80004);
    EXPECT_EQ(booster.propUseCount, 0);
    EXPECT_EQ(booster.curServerName, "BoosterInvalidProp");
    EXPECT_EQ(booster.effectiveTime, time);
    EXPECT_TRUE(booster.progressTween && booster.progressTween->IsActive()) << "its bar runs on";

    // A found row fills the slot from the table.
    night.propID = 1004;
    night.PropInit();
    auto row = CSVProp::GetProp(1004);
    ASSERT_TRUE(row);
    EXPECT_EQ(night.curPVPPropType, PVPPropType::suprise);
    EXPECT_EQ(night.propName, row->propName());
    EXPECT_EQ(night.curServerName, "FallProp");
    EXPECT_EQ(night.itemID, 80005);
    EXPECT_EQ(night.curChargingNum, 0.0f);
    EXPECT_EQ(night.chargingProgress->fillAmount(), 0.0f);
}

// With no side chosen a pair's charge flies half to each gauge, one effect each and no
// decoration; with a side chosen the charge and its decoration fly to that side. An effect
// that has landed is taken again only a second after.
TEST_F(PropSlots, ChargeFlightsTakeTheirEffectsFromThePool) {
    pvp->SetPlayerChargingValue(0, 10);
    ASSERT_EQ(pvp->chargingVFXList.size(), 2u);
    EXPECT_FALSE(pvp->leftBeizerPpintList.empty());
    EXPECT_FALSE(pvp->RightBeizerPpintList.empty());
    Seconds(1.6f);
    EXPECT_FLOAT_EQ(pvp->pvpLChargingData.curChargingNum, 5);
    EXPECT_FLOAT_EQ(pvp->pvpRChargingData.curChargingNum, 5);
    pvp->SetPlayerChargingValue(2, 10);
    EXPECT_EQ(pvp->chargingVFXList.size(), 4u) << "the landed ones are still held";
    Seconds(2.6f);
    EXPECT_FLOAT_EQ(pvp->pvpRChargingData.curChargingNum, 15);
    EXPECT_FLOAT_EQ(pvp->pvpLChargingData.curChargingNum, 5) << "the decoration adds nothing";
    pvp->SetPlayerChargingValue(1, 10);
    EXPECT_EQ(pvp->chargingVFXList.size(), 4u) << "free entries are taken again";
}

TEST_F(PropSlots, AGaugeShowsItsLevelAsItFillsPulsesWhenFullAndATapSpendsIt) {
    PVPPropDataObj& gauge = pvp->pvpLChargingData;
    ASSERT_TRUE(gauge.chargingOneVFx && gauge.chargingFullVfx && gauge.chargingProgress);
    ASSERT_EQ(gauge.chargingOneVFx->transform()->childCount(), 3);
    EXPECT_FALSE(gauge.chargingOneVFx->activeSelf()) << "an empty gauge shows no level";
    const float limit = pvp->pvpPropCharginglimit;
    struct Case {
        float charge;
        int level;
    };
    // The levels change at fixed charges, whatever the table's full gauge.
    const Case cases[] = {
        {limit * 0.1f, 0}, {26.6f, 0}, {26.66f, 1}, {30, 1}, {53.3f, 1}, {53.33f, 2}, {limit - 0.01f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charge);
        gauge.curChargingNum = 0;
        pvp->AddPVPLeftCharging(c.charge);
        EXPECT_TRUE(gauge.chargingOneVFx->activeSelf());
        EXPECT_EQ(Levels(gauge), (std::vector<bool>{true, c.level >= 1, c.level >= 2}));
        EXPECT_FALSE(gauge.chargingFullVfx->activeSelf());
        EXPECT_FALSE(gauge.pulsing);
    }
    // The charge that reaches the limit: cut to it, the full effect and the pulse.
    pvp->OnPvpLeftChargingBtnClick();  // not full yet: only selects the gauge
    EXPECT_EQ(pvp->chargingWays, 1);
    pvp->AddPVPLeftCharging(5);
    EXPECT_EQ(gauge.curChargingNum, limit);
    EXPECT_TRUE(gauge.chargingFullVfx->activeSelf());
    float widest = 1;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        widest = std::max(widest, Scale(gauge));
    }
    EXPECT_GT(widest, 1.03f) << "the full gauge pulses";
    Seconds(pvp->tweenerMoveTime);
    EXPECT_FLOAT_EQ(gauge.chargingProgress->fillAmount(), 1);
    // A second fill while full changes nothing and starts no second pulse.
    pvp->AddPVPLeftCharging(limit);
    EXPECT_EQ(gauge.curChargingNum, limit);

    // At the end of the match a tap uses nothing.
    auto table = game->activeObjectsList;
    game->activeObjectsList.clear();
    const int uses = game->useNum_ganrao;
    pvp->OnPvpLeftChargingBtnClick();
    EXPECT_EQ(gauge.curChargingNum, limit);
    EXPECT_EQ(game->useNum_ganrao, uses);
    game->activeObjectsList = table;

    // The tap: the prop goes through the match's prop flow, the gauge is empty, its effects
    // hidden and the pulse stopped at rest size; the selection stays.
    sounds.clear();
    pvp->OnPvpLeftChargingBtnClick();
    EXPECT_EQ(game->useNum_ganrao, uses + 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 29), 1) << "the interference prop's sound";
    EXPECT_EQ(gauge.curChargingNum, 0);
    EXPECT_FLOAT_EQ(gauge.chargingProgress->fillAmount(), 0);
    EXPECT_FALSE(gauge.chargingFullVfx->activeSelf());
    EXPECT_FALSE(gauge.chargingOneVFx->activeSelf());
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(gauge), 1);
    EXPECT_EQ(pvp->chargingWays, 1);
    EXPECT_TRUE(gauge.isPressedUp);
    // Charging again starts from level 0; a later tap below the limit only toggles.
    pvp->AddPVPLeftCharging(1);
    EXPECT_EQ(Levels(gauge), (std::vector<bool>{true, false, false}));
    pvp->OnPvpLeftChargingBtnClick();
    EXPECT_EQ(game->useNum_ganrao, uses + 1);
    EXPECT_EQ(pvp->chargingWays, 0);
    // The other gauge was never touched.
    EXPECT_FALSE(pvp->pvpRChargingData.chargingOneVFx->activeSelf());
    EXPECT_FALSE(pvp->pvpRChargingData.chargingFullVfx->activeSelf());
}

// A chosen gauge's button stands 25 higher; choosing the other lowers it again, and the next
// duel's set-up in the same HUD starts with neither chosen and both at rest.
TEST_F(PropSlots, AChosenGaugeStandsRaisedUntilTheOtherIsChosenOrARematchBegins) {
    auto heights = [this] {
        return std::pair{pvp->pvpLChargingData.propBtnRectTrans->anchoredPosition().y,
                         pvp->pvpRChargingData.propBtnRectTrans->anchoredPosition().y};
    };
    ASSERT_TRUE(pvp->pvpLChargingData.propBtnRectTrans && pvp->pvpRChargingData.propBtnRectTrans);
    EXPECT_EQ(heights(), std::pair(0.0f, 0.0f));
    pvp->pvpLChargingData.propBtn->onClick.Invoke();
    EXPECT_EQ(heights(), std::pair(25.0f, 0.0f));
    pvp->pvpRChargingData.propBtn->onClick.Invoke();
    EXPECT_EQ(heights(), std::pair(0.0f, 25.0f));
    EXPECT_EQ(pvp->chargingWays, 2);

    pvp->pvpInit(1003, 1005, 1010, 1009);
    EXPECT_EQ(heights(), std::pair(0.0f, 0.0f)) << "no button left raised from the last duel";
    EXPECT_EQ(pvp->chargingWays, 0);
    EXPECT_FALSE(pvp->isOpenLeftCharging || pvp->isOpenRightCharging);
    pvp->pvpLChargingData.propBtn->onClick.Invoke();
    EXPECT_EQ(heights(), std::pair(25.0f, 0.0f)) << "one click still chooses, the handler wired once";
}

// The fill moves over `tweenerMoveTime` on the package's default ease (out-quad) and ends on
// the charge exactly; a new charge restarts the move from where the fill stands, a tap on the
// full gauge empties it at once for good, and closing the HUD ends a move midway.
TEST_F(PropSlots, AGaugesFillMovesToItsNewChargeOverTheMoveTime) {
    PVPPropDataObj& gauge = pvp->pvpLChargingData;
    engine::Image* fill = gauge.chargingProgress.get();
    ASSERT_TRUE(fill && pvp->pvpRChargingData.chargingProgress);
    ASSERT_FLOAT_EQ(pvp->tweenerMoveTime, 1);
    const float limit = pvp->pvpPropCharginglimit;
    auto outQuad = [](float t) { return t * (2 - t); };
    struct Point {
        float after;  // seconds since the charge landed
        float fill;
    };
    pvp->AddPVPLeftCharging(limit / 4);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0) << "the fill moves, it does not jump";
    float at = 0;
    for (const Point& p : {Point{0.2f, 0.25f * outQuad(0.2f)}, Point{0.5f, 0.25f * outQuad(0.5f)}}) {
        Seconds(p.after - at);
        at = p.after;
        EXPECT_NEAR(fill->fillAmount(), p.fill, 1e-3f) << p.after;
    }
    // Half way a second charge lands: the move starts again from here to the new charge,
    // and the first move's end (half a second later) does not put the fill back.
    const float from = fill->fillAmount();
    pvp->AddPVPLeftCharging(limit / 4);
    for (const Point& p : {Point{0.5f, from + (0.5f - from) * outQuad(0.5f)}, Point{1.0f, 0.5f}}) {
        Seconds(p.after - (p.after > 0.5f ? 0.5f : 0));
        EXPECT_NEAR(fill->fillAmount(), p.fill, 1e-3f) << p.after;
    }
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
    EXPECT_FALSE(pvp->leftChargingBtnTweener && pvp->leftChargingBtnTweener->IsActive());
    EXPECT_FLOAT_EQ(pvp->pvpRChargingData.chargingProgress->fillAmount(), 0) << "the other gauge stays";

    // The gauge fills up and is tapped while its fill still moves: empty at once, and it
    // stays empty.
    pvp->AddPVPLeftCharging(limit);
    Seconds(0.3f);
    EXPECT_GT(fill->fillAmount(), 0.5f);
    pvp->OnPvpLeftChargingBtnClick();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    Seconds(1);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);

    // The HUD closes while both fills move: both moves end with it.
    pvp->AddPVPLeftCharging(limit / 2);
    pvp->AddPVPRightCharging(limit / 2);
    Seconds(0.3f);
    const auto left = pvp->leftChargingBtnTweener, right = pvp->rightChargingBtnTweener;
    ASSERT_TRUE(left && left->IsActive() && right && right->IsActive());
    ui->Close();
    Frames(2);
    EXPECT_EQ(UIMatchGame::Instance(), nullptr);
    EXPECT_FALSE(left->IsActive());
    EXPECT_FALSE(right->IsActive());
    Seconds(1);  // ASan watches nothing reaches the gone HUD
}

TEST_F(PropSlots, ARegularSlotIsUsedOnceAndTurnsGreyOnlyWhenItsTimeHasRunOut) {
    PVPPropDataObj& shield = pvp->pvpRRegularData;
    ASSERT_TRUE(shield.useProgress && shield.usePropCount_Text && shield.PropIcon);
    ASSERT_FALSE(shield.images.empty());
    engine::SceneObject* holder = shield.useProgress->transform()->parent()->sceneObject();
    const auto own = shield.images;
    auto greyed = [&] {
        int grey = 0;
        for (auto& [image, colour] : shield.images) grey += image->color() == PVPUICtr::huise ? 1 : 0;
        return grey;
    };
    const float time = shield.effectiveTime;
    ASSERT_GT(time, 1.0f);
    EXPECT_EQ(shield.propUseCount, 1);
    EXPECT_FALSE(holder->activeSelf());

    pvp->OnPvpProp2Click();
    EXPECT_TRUE(game->ImmuneInterferenceing) << "used through the match's prop flow";
    EXPECT_EQ(shield.propUseCount, 0);
    EXPECT_EQ(shield.usePropCount_Text->text(), "0");
    EXPECT_TRUE(holder->activeSelf());
    Seconds(time / 2);
    EXPECT_NEAR(shield.useProgress->fillAmount(), 0.5f, 0.05f);
    // A second tap while it runs, and the tap on the other regular slot, change nothing here.
    pvp->OnPvpProp2Click();
    pvp->OnPvpProp1Click();
    EXPECT_EQ(shield.propUseCount, 0);
    EXPECT_NEAR(shield.useProgress->fillAmount(), 0.5f, 0.05f) << "the bar is not restarted";
    Seconds(time / 2 - 0.1f);
    EXPECT_EQ(greyed(), 0) << "not grey before its time ends";
    Seconds(0.2f);
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_EQ(greyed(), static_cast<int>(shield.images.size())) << "every image, the hidden bar's included";
    EXPECT_EQ(pvp->pvpLRegularData.greyed, false);
    Seconds(pvp->pvpLRegularData.effectiveTime);
    EXPECT_TRUE(pvp->pvpLRegularData.greyed);
    // Used up, a tap does nothing.
    game->ImmuneInterferenceing = false;
    pvp->OnPvpProp2Click();
    EXPECT_FALSE(game->ImmuneInterferenceing);
    EXPECT_EQ(shield.propUseCount, 0);

    // The next duel's set-up gives one use again in the slot's own colours.
    pvp->pvpInit(1003, 1005, 1010, 1009);
    EXPECT_EQ(shield.propUseCount, 1);
    EXPECT_EQ(shield.usePropCount_Text->text(), "1");
    EXPECT_EQ(greyed(), 0);
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(shield.images[i].first->color(), own[i].second);
}

// The duel is over: each result screen, won or lost, switches off the full effect of both
// full gauges on the HUD it opens over.
TEST_F(PropSlots, EitherResultScreenSwitchesOffBothGaugesFullEffects) {
    prefabs.PutFile(100066, "UI_MatchPVPVictory");
    prefabs.PutFile(100067, "UI_MatchPVPFailure");
    struct Case {
        const char* screen;
        UIBase* (*open)();
    };
    const Case cases[] = {
        {"victory", [] { return static_cast<UIBase*>(UIManager::Instance()->OpenUI<UIMatchPVPVictory>()); }},
        {"failure", [] { return static_cast<UIBase*>(UIManager::Instance()->OpenUI<UIMatchPVPFailure>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        pvp->pvpInit(1003, 1005, 1010, 1009);
        pvp->isNeedForceUseProp = false;
        pvp->AddPVPLeftCharging(pvp->pvpPropCharginglimit);
        pvp->AddPVPRightCharging(pvp->pvpPropCharginglimit);
        for (PVPPropDataObj* gauge : {&pvp->pvpLChargingData, &pvp->pvpRChargingData})
            ASSERT_TRUE(gauge->chargingFullVfx->activeSelf());
        UIBase* screen = c.open();
        ASSERT_NE(screen, nullptr);
        for (PVPPropDataObj* gauge : {&pvp->pvpLChargingData, &pvp->pvpRChargingData})
            EXPECT_FALSE(gauge->chargingFullVfx->activeSelf());
        screen->Close();
        Frames(2);
    }
}

}  // namespace
