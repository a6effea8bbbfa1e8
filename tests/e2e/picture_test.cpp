// What a player sees of a bot match on the booted client, drawn offscreen as the client's
// --screenshot draws it: the table's edges are drawn, every HUD widget lies inside the safe
// area, the lightning is its bolt (the table shows through around it) and the network wait
// over the match shows its spinner's picture. Each look compares two drawings of the same
// moment, with and without the thing looked at, so no colour is written into the test.
#include <cmath>
#include <string>
#include <vector>

#include "BootFixture.h"
#include "app/MatchDriver.h"
#include "core/MainLoading.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Play.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "match/MatchGameController.h"
#include "match/UIMatchGame.h"

namespace e2e {
namespace {

using engine::Color;

class PictureTest : public BootTest {
protected:
    // Boots and lets the bot play a main match until it has run for `seconds`.
    void PlayFor(double seconds) {
        Boot();
        ASSERT_TRUE(FramesUntil(InMain));
        driver.emplace(GameType::Main, 1, [](const std::string&) {});
        ASSERT_TRUE(FramesUntil([&] {
            driver->Observe();
            const auto t = driver->playingFor();
            return t && *t >= seconds;
        }));
        taker = engine::gfx::PictureTaker::Create();
        if (!taker) GTEST_SKIP() << "no offscreen OpenGL context here";
    }

    std::shared_ptr<engine::Texture2D> Draw() {
        taker->Capture();
        return taker->Picture();
    }
    static bool Differs(Color a, Color b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 8.0f / 255;
    }
    // The screen point of a UI point (through its root canvas's camera, if it draws with one).
    static engine::Vector2 ScreenOf(engine::Graphic& g, engine::Vector3 world) {
        engine::Canvas* canvas = g.canvas() ? g.canvas()->rootCanvas() : nullptr;
        engine::Camera* cam = canvas && canvas->renderMode() != engine::RenderMode::ScreenSpaceOverlay
                                  ? canvas->worldCamera()
                                  : nullptr;
        if (!cam) return {world.x, world.y};
        const engine::Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    std::optional<app::MatchDriver> driver;
    std::unique_ptr<engine::gfx::PictureTaker> taker;
};

TEST_F(PictureTest, TheTableShowsItsEdgesAndEveryHudWidgetLiesInsideTheSafeArea) {
    PlayFor(6);
    if (!taker) return;
    MatchGameController* game = MatchGameController::Instance();
    ASSERT_NE(game, nullptr);
    engine::SceneObject* walls = engine::SceneObject::Find("Walls");
    ASSERT_NE(walls, nullptr);
    std::vector<engine::SceneObject*> edges;
    for (int i = 0; i < walls->transform()->childCount(); ++i)
        if (auto* edge = walls->transform()->GetChild(i)->Find("Edge")) edges.push_back(edge->sceneObject());
    ASSERT_EQ(edges.size(), 4u);
    const auto with = Draw();
    for (auto* e : edges) e->SetActive(false);
    const auto without = Draw();
    for (auto* e : edges) e->SetActive(true);
    ASSERT_TRUE(with && without);
    // Left, right and far edge at mid-height and mid-width, a few pixels in from the border.
    const int w = with->Width(), h = with->Height();
    struct Spot {
        const char* name;
        int x, y;
    } spots[] = {{"left", 6, h / 2}, {"right", w - 7, h / 2}, {"far", w / 2, h - 10}};
    for (const Spot& s : spots)
        EXPECT_TRUE(Differs(with->GetPixel(s.x, s.y), without->GetPixel(s.x, s.y))) << "no table edge drawn " << s.name;

    // Every widget the HUD shows lies inside the safe area (a backdrop as wide as the
    // screen may run past it).
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_TRUE(hud && !hud->IsClose());
    const engine::Rect safe = engine::Screen::safeArea();
    int looked = 0;
    for (engine::Graphic* g : hud->Root()->GetComponentsInChildren<engine::Graphic>()) {
        auto* rect = engine::RectTransform::Of(g->transform());
        if (!rect || !g->enabled() || g->color().a <= 0) continue;
        const auto corners = rect->GetWorldCorners();
        const engine::Vector2 lo = ScreenOf(*g, corners[0]), hi = ScreenOf(*g, corners[2]);
        if (hi.x - lo.x >= safe.width - 1) continue;
        ++looked;
        EXPECT_TRUE(lo.x >= safe.x - 1 && lo.y >= safe.y - 1 && hi.x <= safe.x + safe.width + 1 &&
                    hi.y <= safe.y + safe.height + 1)
            << g->sceneObject()->name() << " lies at (" << lo.x << ", " << lo.y << ") - (" << hi.x << ", " << hi.y
            << ")";
    }
    EXPECT_GT(looked, 10);
}

TEST_F(PictureTest, TheLightningIsABoltAndTheNetworkWaitShowsItsSpinner) {
    PlayFor(4);
    if (!taker) return;
    MatchGameController* game = MatchGameController::Instance();
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_TRUE(game && game->VF_Flash && hud);
    // The lightning as a strike places it, in the middle of the HUD.
    engine::SceneObject* bolt = engine::Instantiate(game->VF_Flash.get(), hud->Root()->transform());
    ASSERT_NE(bolt, nullptr);
    bolt->transform()->SetLocalPosition({0, 0, 0});
    bolt->SetActive(true);
    auto* image = bolt->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    const auto corners = engine::RectTransform::Of(bolt->transform())->GetWorldCorners();
    const engine::Vector2 lo = ScreenOf(*image, corners[0]), hi = ScreenOf(*image, corners[2]);
    auto at = [&](float u, float v) {
        return std::pair<int, int>{static_cast<int>(lo.x + (hi.x - lo.x) * u), static_cast<int>(lo.y + (hi.y - lo.y) * v)};
    };
    const auto with = Draw();
    bolt->SetActive(false);
    const auto without = Draw();
    ASSERT_TRUE(with && without);
    const auto [cx, cy] = at(0.5f, 0.5f);
    EXPECT_TRUE(Differs(with->GetPixel(cx, cy), without->GetPixel(cx, cy))) << "the bolt's middle is not drawn";
    for (auto [u, v] : {std::pair{0.06f, 0.06f}, {0.94f, 0.06f}, {0.06f, 0.94f}}) {
        const auto [x, y] = at(u, v);
        EXPECT_FALSE(Differs(with->GetPixel(x, y), without->GetPixel(x, y)))
            << "the lightning covers the table at its corner (" << u << ", " << v << ")";
    }

    // The network wait over the match: its spinner draws its picture, not a flat square.
    MainLoading* loading = MainLoading::Instance();
    ASSERT_TRUE(loading && loading->LoadingImg);
    loading->ShowLoading("picture", "", false);
    engine::Image* spinner = loading->LoadingImg.get();
    // The spinner comes after the overlay's short delay.
    for (int i = 0; i < 120 && !spinner->sceneObject()->activeInHierarchy(); ++i) Frames(1);
    ASSERT_TRUE(spinner->sceneObject()->activeInHierarchy());
    ASSERT_TRUE(spinner->sprite() && spinner->sprite()->GetTexture());
    const auto shown = Draw();
    spinner->SetEnabled(false);
    const auto behind = Draw();
    spinner->SetEnabled(true);
    loading->HideLoading("picture");
    ASSERT_TRUE(shown && behind);
    const auto box = engine::RectTransform::Of(spinner->transform())->GetWorldCorners();
    const engine::Vector2 a = ScreenOf(*spinner, box[0]), b = ScreenOf(*spinner, box[2]);
    const int mx = static_cast<int>((a.x + b.x) / 2), my = static_cast<int>((a.y + b.y) / 2);
    // The picture's middle texel, tinted and laid over what is behind the spinner.
    const engine::Texture2D& texture = *spinner->sprite()->GetTexture();
    const Color texel = texture.GetPixel(texture.Width() / 2, texture.Height() / 2);
    const Color tint = spinner->color(), under = behind->GetPixel(mx, my);
    const float alpha = texel.a * tint.a;
    auto over = [alpha](float src, float dst) { return src * alpha + dst * (1 - alpha); };
    const Color expected(over(texel.r * tint.r, under.r), over(texel.g * tint.g, under.g), over(texel.b * tint.b, under.b), 1);
    const Color drawn = shown->GetPixel(mx, my);
    EXPECT_FALSE(Differs(drawn, expected)) << "the spinner's middle is not its picture's: (" << drawn.r << ", " << drawn.g << ", " << drawn.b
        << ") against (" << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

}  // namespace
}  // namespace e2e
