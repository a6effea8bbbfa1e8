// The match scene's gift objects as the gift effects use them: the alarm clock flies in,
// rings and goes back to its rest; the tornado flies from its entry point to its stay
// point and out to its exit point; a flash's lightning shows over the struck object and
// the struck object fades through the fading material.
#include <algorithm>
#include <cmath>
#include <string>

#include "../match/MatchFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "match/UIMatchGame.h"
#include "tests/support/TemplateHooks.h"
#include "ui/UIManager.h"
#include "tables/CSVTables.h"

namespace matchtest {
namespace {

using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_LT((a - b).magnitude(), 0.01f) << what << ": " << a.x << "," << a.y << "," << a.z;
}

class GiftObjectsTest : public MatchTest {
protected:
    // The in-match HUD over the table, where a flash's lightning shows.
    UIMatchGame* OpenHud() {
        prefabs.PutFile(101, "UIRoot");
        prefabs.PutFile(102, "UIMask");
        prefabs.PutFile(100050, "UI_MatchGame");
        prefabs.Install(false);
        return UIManager::Instance()->OpenUI<UIMatchGame>();
    }
    engine::testing::TemplateHooks prefabs;
};

// The lightnings showing on the HUD.
int Lightnings() {
    UIMatchGame* ui = UIMatchGame::Instance();
    engine::Transform* root = ui && ui->Root() ? ui->Root()->transform() : nullptr;
    int n = 0;
    for (int i = 0; root && i < root->childCount(); ++i) {
        engine::SceneObject* o = root->GetChild(i)->sceneObject();
        n += o->activeSelf() && o->name().rfind("VF_Flash", 0) == 0;
    }
    return n;
}

TEST_F(GiftObjectsTest, TheSceneHoldsTheGiftObjectsAtRest) {
    ASSERT_TRUE(game->naoZhong && game->FX_longJuan && game->longJuanShow && game->longJuanTingliu &&
                game->longJuanEnd && game->VF_Flash);
    EXPECT_FALSE(game->naoZhong->activeSelf());
    EXPECT_FALSE(game->FX_longJuan->activeSelf());
    ExpectNear(game->naoZhong->transform()->localPosition(), Vector3(0, 12, 6), "clock at rest");
    ASSERT_NE(game->naoZhong->GetComponent<engine::Animator>(), nullptr);
    EXPECT_FALSE(game->naoZhong->GetComponent<engine::Animator>()->enabled());
    ASSERT_NE(game->FX_longJuan->transform()->GetChild(0), nullptr);
    EXPECT_NE(game->FX_longJuan->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Animation>(), nullptr);
    // Both fading materials blend (a struck object fades over what lies under it).
    for (const auto& mat : {game->touMingMat1, game->touMingMat2}) {
        ASSERT_TRUE(mat);
        EXPECT_EQ(mat->renderQueue(), 3000) << mat->Name();
    }
}

TEST_F(GiftObjectsTest, TheAlarmClockFliesInRingsAndGoesBackToRest) {
    engine::SceneObject* clock = game->naoZhong.get();
    ASSERT_NE(clock, nullptr);
    auto* animator = clock->GetComponent<engine::Animator>();
    game->currentTime = 40;
    game->NaoZhongPropClick();
    EXPECT_TRUE(clock->activeSelf());
    Seconds(0.62f);
    EXPECT_NEAR(clock->transform()->localPosition().z, 1.34f, 0.01f);
    EXPECT_TRUE(animator->enabled());
    Seconds(0.3f);
    EXPECT_NEAR(clock->transform()->localScale().x, 1.0f, 0.01f);
    Seconds(3.1f);
    EXPECT_FALSE(clock->activeSelf());
    EXPECT_FALSE(animator->enabled());
    ExpectNear(clock->transform()->localPosition(), Vector3(0, 12, 6), "clock back at rest");
    EXPECT_GT(std::fabs(engine::Quaternion::Dot(clock->transform()->GetChild(0)->localRotation(),
                                               engine::Quaternion::Euler({-90, 0, 7.059f}))),
              0.9999f);  // the body turned back for the next ring
    EXPECT_EQ(game->currentTime, 40 + CSVGame_config::GetGame_config(1)->common_gift_time());
}

TEST_F(GiftObjectsTest, TheTornadoFliesFromItsEntryToItsStayAndOut) {
    Table(3);
    engine::SceneObject* tornado = game->FX_longJuan.get();
    ASSERT_NE(tornado, nullptr);
    const Vector3 stay = game->longJuanTingliu->transform()->position();
    game->LongJuanPropClick();
    EXPECT_TRUE(tornado->activeSelf());
    ExpectNear(tornado->transform()->position(), game->longJuanShow->transform()->position(), "entry");
    Seconds(1.0f);
    EXPECT_GT((tornado->transform()->position() - game->longJuanShow->transform()->position()).magnitude(), 1.0f);
    Seconds(1.02f);
    ExpectNear(tornado->transform()->position(), stay, "stay");
    // Three pairs at 0.75 s each, then 2 s out.
    Seconds(0.75f * 3 + 2.1f);
    EXPECT_FALSE(tornado->activeSelf());
    ExpectNear(tornado->transform()->position(), game->longJuanEnd->transform()->position(), "exit");
    EXPECT_EQ(game->levelScore, 3);
}

TEST_F(GiftObjectsTest, AFlashShowsItsLightningAndFadesTheStruckObjects) {
    ASSERT_NE(OpenHud(), nullptr);
    Table(1);
    engine::Ref<engine::SceneObject> struck = game->activeObjectsList[0];
    game->StartRoutine(game->FlashShow(1));
    Frames(1);
    EXPECT_GE(Lightnings(), 1);
    Seconds(0.5f);  // both strikes (0 to 0.375 s apart) have begun
    auto* r = struck->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->sharedMaterial());
    EXPECT_NE(r->sharedMaterial()->Name().find("fade"), std::string::npos) << r->sharedMaterial()->Name();
    EXPECT_LT(r->sharedMaterial()->color().a, 1.0f);
    Seconds(1.0f);
    EXPECT_EQ(Lightnings(), 0);  // each lightning goes after 1 s
    Seconds(1.0f);
    EXPECT_FALSE(struck);
    EXPECT_EQ(game->levelScore, 1);
}

}  // namespace
}  // namespace matchtest
