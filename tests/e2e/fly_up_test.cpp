// The "赞" fly-ups of a combo on the booted client's HUD: each one's label fades with its
// picture, so the shrunk labels of the fly-ups before it do not stay piled at the end of the
// path, and the end of the path lies on the screen.
#include <vector>

#include "BootFixture.h"
#include "app/MatchDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "match/MatchGameController.h"
#include "match/UIMatchGame.h"

namespace e2e {
namespace {

class FlyUpTest : public BootedTest {};

TEST_F(FlyUpTest, AFlyUpsLabelFadesWithItsPictureAndItsPathEndsOnTheScreen) {
    app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        const auto t = driver.playingFor();
        return t && *t >= 2;
    }));
    MatchGameController* game = MatchGameController::Instance();
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_TRUE(game && hud && hud->stateImage);
    engine::Transform* flyUps = hud->stateImage->transform()->parent();
    // The fly-ups shown (the template itself is inactive).
    auto labels = [&] {
        std::vector<engine::Text*> out;
        for (engine::Text* t : flyUps->sceneObject()->GetComponentsInChildren<engine::Text>())
            if (t->text() == "赞") out.push_back(t);
        return out;
    };
    const size_t before = labels().size();
    game->StartRoutine(hud->DianZan(3));
    Frames(5);
    ASSERT_GT(labels().size(), before);
    // Past the rise (0.3 s) and most of the fade (1.5 s) of the first ones.
    Frames(80);
    for (engine::Text* t : labels()) EXPECT_LT(t->color().a, 0.5f) << "a fly-up's label outlives its picture";
    // The ends of both paths, with the sideways spread of one unit, stay on the screen.
    for (const char* end : {"DisappearPos", "DisappearPos2"}) {
        engine::Transform* at = flyUps->Find(end);
        ASSERT_NE(at, nullptr) << end;
        for (float spread : {-1.0f, 1.0f}) {
            const engine::Vector3 p = at->position() + engine::Vector3{spread, 0, 0};
            engine::Camera* cam = hud->canvas() ? hud->canvas()->rootCanvas()->worldCamera() : nullptr;
            ASSERT_NE(cam, nullptr);
            const engine::Vector3 s = cam->WorldToScreenPoint(p);
            EXPECT_TRUE(s.x > 20 && s.x < engine::Screen::width() - 20) << end << " ends off the screen at x " << s.x;
        }
    }
}

}  // namespace
}  // namespace e2e
