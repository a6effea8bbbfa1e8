// The duel's effects on the booted client, drawn as a player sees them in a duel against the
// server's robot: the opponent's frost overlay landing after its icon flight and partly
// rubbed away, the disguise's stars, the cracked assist icon's pieces, the floating texts,
// the blinking effect badges and a second incoming prop icon on its way.
// PAIRTABLE_PICTURE_OUT names a PNG to keep the picture in.
#include <cstdlib>
#include <string>
#include <vector>

#include "PvpDuelFixture.h"
#include "ScreenLook.h"
#include "engine/Time.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "match/Wipe.h"

namespace e2e {
namespace {

class PvpEffectsPicture : public PvpDuelFixture {
protected:
    void Seconds(float s) {
        const double until = engine::Time::timeAsDouble() + s;
        while (engine::Time::timeAsDouble() < until) Frames(1);
    }
    // The first object of the name below `root`, shown or not.
    static engine::SceneObject* Find(engine::Transform* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->sceneObject()->name() == name) return root->sceneObject();
        for (int i = 0; i < root->childCount(); ++i)
            if (engine::SceneObject* o = Find(root->GetChild(i), name)) return o;
        return nullptr;
    }
    static std::vector<engine::SceneObject*> ShownChildren(engine::Transform* t) {
        std::vector<engine::SceneObject*> out;
        for (int i = 0; t && i < t->childCount(); ++i)
            if (engine::SceneObject* o = t->GetChild(i)->sceneObject(); o->activeInHierarchy()) out.push_back(o);
        return out;
    }
    static engine::Rect Rect(engine::SceneObject* o) { return ScreenLookTest::OnScreen(*engine::RectTransform::Of(o->transform())); }
    // A robot duel with its PVP HUD up and a robot that plays on; none (a failure recorded)
    // when the duel does not start.
    MatchGameController* EnterLongRobotDuel() {
        MatchGameController* game = EnterRobotDuel();
        if (!game) {
            ADD_FAILURE() << "no robot duel";
            return nullptr;
        }
        if (!FramesUntil([] { return PVPUICtr::Instance() && PVPUICtr::Instance()->isInit; })) {
            ADD_FAILURE() << "the PVP HUD did not start";
            return nullptr;
        }
        game->robotAllModelCount = 1'000'000;  // the robot plays on
        return game;
    }
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        const engine::Rect cut = ScreenLookTest::Cut(a, b);
        return cut.width > 0 && cut.height > 0;
    }
};

TEST_F(PvpEffectsPicture, TheOpponentsEffectsShowTogetherOverTheTable) {
    auto taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    MatchGameController* game = EnterLongRobotDuel();
    ASSERT_NE(game, nullptr);
    PVPUICtr* ctr = PVPUICtr::Instance();
    engine::Transform* hud = ctr->transform()->root();
    Seconds(2);

    // The opponent's frost overlay, replayed from its fight data as a reply brings it, with
    // the floating texts of a prop of the player's that got through.
    PVPSystem& s = PVPSystem::Instance();
    s.player2SelectProp1Name = "HoodwinkTheTruthProp";
    s.player2UsePropData = "HoodwinkTheTruthProp";
    s.player2UseProp1Num = 0;
    s.AnalisiPlayer2UseProp();
    ctr->displayPiaoziInfo(1003, 1, nullptr, false);
    Seconds(1.0f);
    game->MetamorphosisPropEffectuate();
    Seconds(0.6f);
    engine::SceneObject* frost = Find(hud, "frostFlakes");
    ASSERT_TRUE(frost && frost->activeInHierarchy()) << "the overlay lands after the icon's flight";
    Wipe* wipe = frost->GetComponent<Wipe>();
    ASSERT_NE(wipe, nullptr);
    // A finger rubs a band across the middle of the table (screen points, origin bottom left).
    engine::PointerEventData e;
    e.position = {150, 700};
    wipe->OnPointerDown(e);
    for (float x = 150; x <= 600; x += 40) {
        e.position = {x, 700 + static_cast<float>(static_cast<int>(x) / 40 % 2) * 60};
        wipe->OnDrag(e);
    }
    wipe->OnPointerUp(e);

    // The opponent's booster block catches the player's assist prop, whose icon cracks, while
    // the player's immunity runs; a second prop of the opponent's is on its way.
    game->BoosterInvalidEffectuate();
    game->ImmuneInterferencePropEffectuate();
    game->GlowPropClick();
    Seconds(0.8f);
    ctr->CreatePlayer2GanRaoVfx(1003, [] {});
    Seconds(0.5f);

    taker->Capture();
    const auto with = taker->Picture();
    if (const char* out = std::getenv("PAIRTABLE_PICTURE_OUT")) taker->Write(out);
    frost->SetActive(false);
    taker->Capture();
    const auto without = taker->Picture();
    frost->SetActive(true);
    ASSERT_TRUE(with && without);

    // The frost covers the screen but for the rubbed band.
    EXPECT_GT(wipe->fate, 0);
    EXPECT_LT(wipe->fate, 90);
    EXPECT_FALSE(ScreenLookTest::Differs(with->GetPixel(350, 730), without->GetPixel(350, 730))) << "rubbed";
    EXPECT_TRUE(ScreenLookTest::Differs(with->GetPixel(360, 300), without->GetPixel(360, 300))) << "frosted";

    // The cracked icon's pieces are falling, the incoming icon is in flight.
    engine::SceneObject* pieces = Find(Find(hud, "suipianparent")->transform(), "sprites");
    ASSERT_NE(pieces, nullptr);
    EXPECT_FALSE(ShownChildren(pieces->transform()).empty());
    EXPECT_EQ(ShownChildren(Find(hud, "vfxRoot")->transform()).size(), 1u) << "one incoming icon";

    // Once slid in, the floating texts stay on the screen; the emote bubble and the effect
    // badges leave the clock and the exit button free.
    Seconds(1.0f);
    const std::vector<engine::SceneObject*> lines = ShownChildren(Find(hud, "piaoziRoot")->transform());
    ASSERT_GE(lines.size(), 1u);
    for (engine::SceneObject* line : lines) {
        const engine::Rect r = Rect(Find(line->transform(), "bgTrans"));
        EXPECT_GE(r.xMin(), 0) << "a floating text runs off the screen's left";
        EXPECT_LE(r.xMax(), 720 + 1) << "a floating text runs off the screen's right";
    }
    engine::SceneObject* bubble = Find(Find(hud, "player2InfoObj")->transform(), "expressionRoot");
    ASSERT_TRUE(bubble);
    // The caught prop's tip has ended and taken the opponent's emote with it; where the emote
    // stood leaves the clock free.
    EXPECT_FALSE(bubble->activeInHierarchy());
    EXPECT_FALSE(Overlap(Rect(bubble), Rect(Find(hud, "PvpRemaingTime"))));
    for (const char* badge : {"player1IconProp", "player2IconProp"})
        EXPECT_FALSE(Overlap(Rect(Find(hud, badge)), Rect(Find(hud, "pvpStopBtn")))) << badge;
}

// A pair's charge flying from the door to the chosen gauge: two effects on their curves (the
// charge and its decoration), drawn mid-flight; the gauge fills when the charge lands and
// the effects are free again a second after.
TEST_F(PvpEffectsPicture, TheChargeFliesFromTheDoorToItsGauge) {
    auto taker = engine::gfx::PictureTaker::Create();
    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    MatchGameController* game = EnterLongRobotDuel();
    ASSERT_NE(game, nullptr);
    PVPUICtr* ctr = PVPUICtr::Instance();
    Seconds(1);
    ctr->SetPlayerChargingValue(1, 20);  // the left gauge chosen
    Seconds(0.7f);
    ASSERT_EQ(ctr->chargingVFXList.size(), 2u) << "the charge and its decoration";
    // Places in the front canvas's units, where the door's point is kept.
    engine::Transform* canvas = UIManager::Instance()->Root()->canvas_main_front->transform();
    auto local = [canvas](engine::Transform* t) { return canvas->InverseTransformPoint(t->position()); };
    const engine::Vector3 button = local(ctr->pvpLChargingData.propBtn->transform());
    const engine::Vector3 door = ctr->TargetStartPos;
    EXPECT_FALSE(door == engine::Vector3{}) << "the door's point is known";
    for (const PvpChargingVfxObj& e : ctr->chargingVFXList) {
        ASSERT_TRUE(e.Obj && e.Obj->activeInHierarchy());
        EXPECT_FALSE(e.isDisplay) << "in flight";
        const engine::Vector3 at = local(e.Obj->transform());
        EXPECT_GT(engine::Vector3::Distance(at, door), 20) << "left the door";
        EXPECT_GT(engine::Vector3::Distance(at, button), 20) << "not yet at the gauge";
    }
    EXPECT_FALSE(ctr->leftBeizerPpintList.empty());
    EXPECT_EQ(ctr->pvpLChargingData.curChargingNum, 0) << "still in flight";
    taker->Capture();
    ASSERT_TRUE(taker->Picture());
    if (const char* out = std::getenv("PAIRTABLE_PICTURE_OUT")) taker->Write(out);

    Seconds(0.9f);
    EXPECT_FLOAT_EQ(ctr->pvpLChargingData.curChargingNum, 20) << "landed";
    for (const PvpChargingVfxObj& e : ctr->chargingVFXList) {
        EXPECT_FALSE(e.Obj->activeSelf()) << "hidden on arrival";
        EXPECT_FALSE(e.isDisplay) << "held for a second more";
    }
    Seconds(1.1f);
    for (const PvpChargingVfxObj& e : ctr->chargingVFXList) EXPECT_TRUE(e.isDisplay) << "free again";
}

}  // namespace
}  // namespace e2e
