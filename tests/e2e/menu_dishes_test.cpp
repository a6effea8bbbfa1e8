// The dishes of the main menu: a tap on one shows its skin's name above it, a tap elsewhere
// hides the label again. Driven by touches on the booted client.
#include "BootFixture.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "pvp/RankSystem.h"
#include "ui/UIManager.h"
#include "screens/UIMatchMain.h"

namespace e2e {
namespace {

class MenuDishesTest : public BootTest {
protected:
    void Tap(engine::Vector2 at) {
        engine::Input::QueueTouch(0, engine::TouchPhase::Began, at);
        Frames(1);
        engine::Input::QueueTouch(0, engine::TouchPhase::Ended, at);
        Frames(2);
    }
    // Where an object of a screen's canvas stands on the screen, through the canvas's camera.
    static engine::Vector2 ScreenPointOf(engine::SceneObject* o) {
        auto* canvas = o->GetComponentInParent<engine::Canvas>(true);
        const engine::Camera* cam = canvas && canvas->rootCanvas() ? canvas->rootCanvas()->worldCamera() : nullptr;
        return engine::RectTransformUtility::WorldToScreenPoint(cam, o->transform()->position());
    }
};

TEST_F(MenuDishesTest, ATappedDishShowsItsSkinNameAboveItUntilTheNextTouch) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    UIMatchMain* menu = UIMatchMain::Instance();
    ASSERT_NE(menu, nullptr);
    engine::SceneObject* dish = engine::SceneObject::Find("Dish_20003");
    ASSERT_NE(dish, nullptr);
    ASSERT_TRUE(menu->skinInfo && menu->skinInfoText);
    EXPECT_FALSE(menu->skinInfo->sceneObject()->activeSelf());

    // Once the start-up cover has left, the dish is the first thing under its point.
    ASSERT_TRUE(FramesUntil([&] {
        auto hits = engine::EventSystem::RaycastAll(ScreenPointOf(dish));
        return !hits.empty() && hits.front().gameObject.get() == dish;
    }));
    Tap(ScreenPointOf(dish));
    EXPECT_TRUE(Logged("皮肤名字为：红烧狮子头"));
    EXPECT_TRUE(menu->skinInfo->sceneObject()->activeSelf());
    EXPECT_EQ(menu->skinInfoText->text(), "红烧狮子头");
    const engine::Vector2 label = ScreenPointOf(menu->skinInfo->sceneObject());
    const engine::Vector2 under = ScreenPointOf(dish);
    EXPECT_NEAR(label.x, under.x, 1.0f);
    EXPECT_GT(label.y, under.y + 40);  // above the dish, by the dish's offset

    // A touch anywhere else hides it.
    Tap({20, 20});
    EXPECT_FALSE(menu->skinInfo->sceneObject()->activeSelf());
}

// The leaderboard's table fills are listed while the menu is open; closing it stops them and
// forgets them with their records, so none writes into a scene the menu has left.
TEST_F(MenuDishesTest, ClosingTheMenuStopsAndForgetsTheTableFills) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return !RankSystem::tableCoroutine.empty(); }));
    EXPECT_EQ(RankSystem::corStates.size(), RankSystem::tableCoroutine.size());
    UIManager::Instance()->CloseUI(EUIType::UIMatchMain);
    Frames(1);
    EXPECT_FALSE(UIManager::Instance()->IsHasUI(EUIType::UIMatchMain));
    EXPECT_TRUE(RankSystem::tableCoroutine.empty());
    EXPECT_TRUE(RankSystem::corStates.empty());
    EXPECT_FALSE(Logged("[links] ScreenLinks.stopRankFills"));
}

}  // namespace
}  // namespace e2e
