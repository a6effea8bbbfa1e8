// The match's clips move what they name on the real scene and screens: the door over its
// slots on each fusion, the guide's hand and the prop buttons' finger as they tap.
#include <algorithm>

#include "MatchFixture.h"
#include "engine/ui/Graphic.h"
#include "match/UIMatchGame.h"
#include "match/MatchPopups.h"
#include "tests/support/TemplateHooks.h"
#include "ui/UIManager.h"

namespace matchtest {
namespace {

using engine::Vector3;

// The lowest and highest value `read` gives over `seconds` of frames.
template <typename Read>
std::pair<float, float> Range(float seconds, Read read) {
    float lo = read(), hi = lo;
    for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) {
        engine::Application::RunFrames(1);
        lo = std::min(lo, read());
        hi = std::max(hi, read());
    }
    return {lo, hi};
}

TEST_F(MatchTest, EachFusionPlaysADoorClipThatMovesThePostsOverTheSlotsAndBack) {
    engine::Transform* door = game->boorAnimator->transform();
    engine::Transform* left = door->Find("PostLeft");
    engine::Transform* floor = door->Find("Floor");
    ASSERT_TRUE(left && floor);
    const Vector3 rest = left->localPosition(), floorRest = floor->localPosition();

    struct Case {
        const char* state;
        float (*moved)(engine::Transform* left, engine::Transform* floor);
    };
    const Case cases[] = {
        // The posts close in over the slots.
        {"door 0", [](engine::Transform* l, engine::Transform*) { return -l->localPosition().x; }},
        // The posts rise while the floor sinks.
        {"door 1", [](engine::Transform* l, engine::Transform* f) { return f->localPosition().y - l->localPosition().y; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        SelectObject* a = Spawn(3, game->selectObjpos1->position() + Vector3{0, 2, 0});
        a->suctionForce = true;
        RunUntil([&] { return a->isSelected; });
        SelectObject* b = Spawn(3, game->selectObjpos2->position() + Vector3{0, 2, 0});
        b->suctionForce = true;
        RunUntil([&] { return game->kaishibianxiao; });
        ASSERT_EQ(game->boorAnimator->GetCurrentAnimatorStateInfo().name, c.state);
        const float atRest = c.moved(left, floor);
        auto [lo, hi] = Range(0.6f, [&] { return c.moved(left, floor); });
        EXPECT_LT(lo, atRest - 1);
        EXPECT_NEAR(hi, atRest, 1e-3f);
        // Back in the rest state, at rest.
        EXPECT_EQ(game->boorAnimator->GetCurrentAnimatorStateInfo().name, "idle");
        EXPECT_EQ(left->localPosition(), rest);
        EXPECT_EQ(floor->localPosition(), floorRest);
        RunUntil([&] { return !game->kaishibianxiao; });
    }
}

class ClipScreensTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        prefabs.PutFile(101, "UIRoot");
        prefabs.PutFile(102, "UIMask");
        prefabs.PutFile(100050, "UI_MatchGame");
        prefabs.PutFile(100061, "UI_MatchGuide");
        prefabs.Install(false);
    }
    engine::testing::TemplateHooks prefabs;
};

TEST_F(ClipScreensTest, TheGuideHandTapsOverItsTarget) {
    auto* guide = UIManager::Instance()->OpenUI<UIMatchGuide>();
    ASSERT_NE(guide, nullptr);
    guide->UseGuideHand(UIMatchGuide::TipsPosType::FromUI, Vector3(5, 5, 0), Vector3::zero(), true);
    engine::Transform* hand = guide->clickTipsBtn->transform()->GetChild(0);
    ASSERT_NE(hand, nullptr);
    const Vector3 target = guide->clickTipsBtn->transform()->position();
    // Two taps in 1.6 s: the hand presses down smaller and lifts back, over its target.
    auto [small, big] = Range(1.6f, [&] { return hand->localScale().x; });
    EXPECT_LT(small, 0.85f);
    EXPECT_NEAR(big, 1, 1e-3f);
    auto [low, high] = Range(0.8f, [&] { return hand->localPosition().y; });
    EXPECT_LT(low, high - 10);
    EXPECT_EQ(guide->clickTipsBtn->transform()->position(), target);
}

TEST_F(ClipScreensTest, ThePropFingerTapsWhereItsTweenLeftIt) {
    UIMatchGame* ui = UIManager::Instance()->OpenUI<UIMatchGame>();
    ASSERT_NE(ui, nullptr);
    game->GetTargetProp(2, nullptr);  // the jump prop, whose button the main layout shows
    Seconds(10.1f);  // the unused prop's finger comes
    ASSERT_TRUE(ui->fingerDianJi->sceneObject()->activeInHierarchy());
    Seconds(1.05f);  // and arrives at the button
    const Vector3 stop = ui->fingerDianJi->transform()->localPosition();
    auto [pressed, lifted] = Range(0.6f, [&] { return ui->fingerDianJi->transform()->localScale().x; });
    EXPECT_LT(pressed, 0.85f);
    EXPECT_NEAR(lifted, 1, 1e-3f);
    EXPECT_EQ(ui->fingerDianJi->transform()->localPosition(), stop);  // it taps where the tween left it
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

// The HUD's frost and the fly-in's vortex at the door open out, play on and close.
TEST_F(ClipScreensTest, TheFrostAndTheVortexOpenPlayOnAndClose) {
    UIMatchGame* ui = UIManager::Instance()->OpenUI<UIMatchGame>();
    ASSERT_NE(ui, nullptr);
    ui->FX_bing->SetActive(true);
    auto* frost = ui->FX_bing->GetComponent<engine::Image>();
    auto* frostClips = ui->FX_bing->GetComponent<engine::Animation>();
    ASSERT_TRUE(frost && frostClips);
    frostClips->Play("bing_start");
    Frames(5);  // 0.1 s: faint
    EXPECT_LT(frost->color().a, 0.6f);
    Seconds(0.2f);
    frostClips->Play("bing_loop");
    Seconds(0.5f);
    EXPECT_GT(frost->color().a, 0.8f);
    frostClips->Play("bing_end");
    Frames(12);  // most of its 0.35 s
    EXPECT_LT(frost->color().a, 0.4f);

    Table(6);
    engine::Transform* vortex = game->FX_xuanwo->transform();
    game->autoFlyInItemNum = 1;
    game->AutoFlyInPropClick();
    ASSERT_TRUE(game->FX_xuanwo->activeSelf());
    Frames(5);  // 0.1 s into "xuanwo_start": opening
    const float opening = vortex->localScale().x;
    EXPECT_GT(opening, 0.05f);
    EXPECT_LT(opening, 0.8f);
    Seconds(1);
    EXPECT_NEAR(vortex->localScale().x, 1, 1e-3f);
    EXPECT_TRUE(game->FX_xuanwo->GetComponent<engine::Animation>()->IsPlaying("xuanwo_loop"));
}

}  // namespace
}  // namespace matchtest
