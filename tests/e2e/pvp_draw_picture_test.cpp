// A duel against the server's robot whose clock runs out with as many pairs left on both
// sides, on the booted client: the failure screen opens in its draw layout (the draw title,
// no trophy, no dialogue bubbles), drawn offscreen as the player sees it.
// PAIRTABLE_PICTURE_OUT names a PNG to keep the picture in.
#include <cstdlib>

#include "ScreenLook.h"
#include "engine/gfx/Play.h"
#include "engine/ui/Graphic.h"
#include "pvp/UIMatchPVPResults.h"
#include "tests/e2e/PvpDuelFixture.h"

namespace e2e {
namespace {

class PvpDrawPicture : public PvpDuelFixture {};

TEST_F(PvpDrawPicture, ARobotDuelEndingLevelOpensTheFailureScreenInItsDrawLayout) {
    auto taker = engine::gfx::PictureTaker::Create();  // none where no offscreen context can be made
    MatchGameController* game = EnterRobotDuel();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(FramesUntil([] { return PVPUICtr::Instance() && PVPUICtr::Instance()->isInit; }));
    Frames(30);
    // Three pairs left on each side when the clock runs out; the robot clears nothing more.
    game->levelScore = game->pairGenNumber - 3;
    game->robotAllModelCount = game->robotLevelScore + 3;
    game->robotNextSpeed = 1e6f;
    game->currentTime = 0;
    UIMatchPVPFailure* failure = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        failure = UIMatchPVPFailure::Instance();
        return failure && !failure->IsClose();
    }));
    EXPECT_TRUE(Logged("平局"));
    EXPECT_EQ(UIMatchPVPVictory::Instance(), nullptr);
    Frames(60);  // the screen has come in and its pictures have loaded
    EXPECT_TRUE(failure->isScoreDraw);
    ASSERT_TRUE(failure->TitleImage && failure->TitleImage->transform()->childCount() > 0);
    const auto* title = failure->TitleImage->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "平局");
    EXPECT_FALSE(failure->jiangbei && failure->jiangbei->activeInHierarchy()) << "a draw shows no trophy";

    if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    taker->Capture();
    ASSERT_TRUE(taker->Picture());
    if (const char* out = std::getenv("PAIRTABLE_PICTURE_OUT")) taker->Write(out);
}

}  // namespace
}  // namespace e2e
