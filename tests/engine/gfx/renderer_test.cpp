#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/assets/FontFace.h"
#include "engine/gfx/Play.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/gfx/GlFixture.h"

using namespace engine;

namespace {

class RendererTest : public engine::testing::GlTest {};

constexpr int kCx = RendererTest::kWidth / 2, kCy = RendererTest::kHeight / 2;

TEST_F(RendererTest, LitCubeShowsItsMaterialColourFacingTheLightAndIsDarkerAway) {
    MakeCamera();
    Light* light = MakeLight({0, 0, 0});  // shining along +z, onto the face the camera sees
    const Color orange{0.9f, 0.5f, 0.2f};
    SceneObject* cube = MakeCube(orange);
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), orange));
    EXPECT_TRUE(Near(Pixel(2, 2), Color::black()));  // the clear colour around it

    // Turned by 45 degrees, lit from the left: the left face is lit, the right one only by ambient light.
    cube->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    light->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Render();
    Color left = Pixel(kCx - 8, kCy), right = Pixel(kCx + 8, kCy);
    EXPECT_GT(left.r, right.r + 0.2f);
    EXPECT_LT(right.r, orange.r * 0.5f);
    EXPECT_GT(right.r, 0.05f);  // ambient light keeps the far side visible

    // Without an enabled light only the ambient share is left; a light switched on again lights.
    light->SetEnabled(false);
    Render();
    EXPECT_TRUE(Near(Pixel(kCx - 8, kCy), orange * 0.35f, 4.0f / 255));
    light->SetEnabled(true);
    Render();
    EXPECT_TRUE(Near(Pixel(kCx - 8, kCy), left));
}

TEST_F(RendererTest, MaterialTextureWithOffsetAndTransparentQueueBlends) {
    MakeCamera();
    MakeLight({0, 0, 0});
    // A texture whose left half is red, right half blue, shifted by half its width.
    auto tex = std::make_shared<Texture2D>(2, 1, "halves");
    tex->SetPixel(0, 0, Color::red());
    tex->SetPixel(1, 0, Color::blue());
    SceneObject* cube = MakeCube(Color::white());
    auto material = cube->GetComponent<MeshRenderer>()->material();
    material->SetMainTexture(tex);
    Render();
    Color plain = Pixel(kCx - 15, kCy);
    material->SetMainTextureOffset({0.5f, 0});
    Render();
    Color shifted = Pixel(kCx - 15, kCy);
    EXPECT_GT(std::abs(plain.r - shifted.r), 0.5f) << "the offset moves the texture";

    // A half-transparent white quad in front blends over the cube.
    SceneObject* glass = CreatePrimitive(PrimitiveType::Quad);
    glass->transform()->SetPosition({0, 0, -2});
    glass->transform()->SetLocalScale({3, 3, 1});
    auto glassMaterial = std::make_shared<Material>("Unlit/Transparent");
    glassMaterial->SetColor({1, 1, 1, 0.5f});
    glass->GetComponent<MeshRenderer>()->SetSharedMaterial(glassMaterial);
    Render();
    Color blended = Pixel(kCx - 15, kCy);
    EXPECT_TRUE(Near(blended, shifted * 0.5f + Color(0.5f, 0.5f, 0.5f), 4.0f / 255));
}

// A picture of one colour (the placeholders) is drawn as that colour without being
// sampled; it must look as the sampled picture does, frost mixed in included, and be
// sampled again once its pixels differ.
TEST_F(RendererTest, AOneColourTextureLooksAsSampledAndIsSampledOnceItsPixelsDiffer) {
    MakeCamera();
    SceneObject* cube = MakeCube(Color(0.5f, 1, 1));
    auto material = cube->GetComponent<MeshRenderer>()->material();
    material->SetShaderName("Unlit/Texture");
    auto tex = std::make_shared<Texture2D>(4, 1, "placeholder");
    material->SetMainTexture(tex);
    const Color a(1, 0.5f, 0), b(0, 0.4f, 1), frost(0.78f, 0.9f, 1.0f), tint(0.5f, 1, 1);
    auto frosted = [&](Color c, float f) { return c * (1 - f) + frost * f; };
    struct Step {
        const char* what;
        Color texels[4];
        float frost;
    };
    const Step steps[] = {
        {"one colour", {a, a, a, a}, 0},
        {"one colour, frosted", {a, a, a, a}, 0.5f},
        {"two colours", {a, a, b, b}, 0},
        {"two colours, frosted", {a, a, b, b}, 0.5f},
        {"one colour again", {b, b, b, b}, 0},
    };
    for (const Step& s : steps) {
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, 0, s.texels[x]);
        tex->Apply();
        material->SetFloat("_ElementalIntensity", s.frost);
        Render();
        // The front face's u runs to the left on the screen: the left pixel shows texel 3.
        EXPECT_TRUE(Near(Pixel(kCx - 13, kCy), frosted(s.texels[3] * tint, s.frost), 4.0f / 255)) << s.what;
        EXPECT_TRUE(Near(Pixel(kCx + 13, kCy), frosted(s.texels[0] * tint, s.frost), 4.0f / 255)) << s.what;
    }
}

TEST_F(RendererTest, TransparentRenderersBlendBackToFrontAndSpritesShowTheirRect) {
    MakeCamera();
    auto quad = [](float z, Color c) {
        SceneObject* q = CreatePrimitive(PrimitiveType::Quad);
        q->transform()->SetPosition({0, 0, z});
        auto m = std::make_shared<Material>("Unlit/Transparent");
        m->SetColor(c);
        q->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    };
    quad(-2, {0, 0, 1, 0.5f});  // the near one first: drawing order must not decide
    quad(0, {1, 0, 0, 0.5f});
    auto tex = std::make_shared<Texture2D>(4, 4, "square");
    tex->SetPixels(std::vector<Color>(16, Color::green()));
    auto* sprite = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 4));  // one unit wide
    sprite->transform()->SetPosition({2, 0, 0});
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color(0.25f, 0, 0.5f)));
    EXPECT_TRUE(Near(Pixel(kCx + 41, kCy), Color::green()));
    EXPECT_TRUE(Near(Pixel(kCx + 60, kCy), Color::black()));
}

TEST_F(RendererTest, TrailRibbonFollowsThePositionsItPassed) {
    MakeCamera();
    auto* trail = SceneObject::Create("Trail")->AddComponent<TrailRenderer>();
    trail->SetStartWidth(0.5f);
    trail->SetEndWidth(0.5f);
    trail->transform()->SetPosition({-1, 0, 0});
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::black())) << "one point is no ribbon yet";
    trail->transform()->SetPosition({1, 0, 0});
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::white())) << "the ribbon from -1 to 1";
    EXPECT_TRUE(Near(Pixel(kCx, kCy + 15), Color::black())) << "half a unit wide";
    trail->Clear();
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::black())) << "cleared";
    trail->transform()->SetPosition({-1, 0, 0});
    trail->SetTime(0.05f);
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::white()));
    Frames(3);  // the points age past the trail's time
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::black())) << "expired";
}

TEST_F(RendererTest, LaterCanvasWinsOverTheEarlierAndBothOverThe3DView) {
    MakeCamera();
    MakeLight({0, 0, 0});
    MakeCube(Color::green(), {}, 3);
    Canvas* high = MakeCanvas(5);
    Canvas* low = MakeCanvas(2);
    Make<Image>(high, {0, 0}, {20, 20}, Color::blue());
    Make<Image>(low, {-10, 0}, {40, 20}, Color::red());
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::blue()));
    EXPECT_TRUE(Near(Pixel(kCx - 25, kCy), Color::red()));
    EXPECT_TRUE(Near(Pixel(kCx + 30, kCy), Color::green()));
}

// A screen canvas of a camera and an overlay canvas over the same spot: the higher sorting
// order is drawn on top whichever mode it has; at an equal order the overlay is.
TEST_F(RendererTest, OverlayAndCameraCanvasesDrawInTheirSortingOrder) {
    Camera* cam = MakeCamera();
    Canvas* screen = MakeCanvas(4100);
    screen->SetRenderMode(RenderMode::ScreenSpaceCamera);
    screen->SetWorldCamera(cam);
    screen->SetPlaneDistance(4);
    Make<Image>(screen, {0, 0}, {40, 40}, Color::red());
    Canvas* bar = MakeCanvas();
    Make<Image>(bar, {0, 0}, {20, 20}, Color::blue());
    const struct {
        int barOrder;
        Color centre;
    } cases[] = {{0, Color::red()}, {9100, Color::blue()}, {4100, Color::blue()}, {4099, Color::red()}};
    for (const auto& c : cases) {
        bar->SetSortingOrder(c.barOrder);
        Render();
        EXPECT_TRUE(Near(Pixel(kCx, kCy), c.centre)) << "overlay at " << c.barOrder;
        EXPECT_TRUE(Near(Pixel(kCx + 15, kCy), Color::red())) << "the screen canvas around it";
    }
}

// A UI graphic draws its material's look: the material's colour tints it and a grey
// material draws it in grey (a locked skin).
TEST_F(RendererTest, UiGraphicsDrawTheirMaterialsLook) {
    Canvas* canvas = MakeCanvas();
    auto tinted = std::make_shared<Material>("UI/Default", "Tint");
    tinted->SetColor(Color(0.5f, 1, 1, 1));
    auto grey = std::make_shared<Material>("UI/Gray", "UI_Gray");
    grey->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    Make<Image>(canvas, {-40, 0}, {30, 30}, Color(1, 0.5f, 0, 1));  // the default material
    auto* tint = Make<Image>(canvas, {0, 0}, {30, 30}, Color(1, 0.5f, 0, 1));
    auto* locked = Make<Image>(canvas, {40, 0}, {30, 30}, Color(1, 0.5f, 0, 1));
    tint->SetMaterial(tinted);
    locked->SetMaterial(grey);
    Render();
    EXPECT_TRUE(Near(Pixel(kCx - 40, kCy), Color(1, 0.5f, 0, 1)));
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color(0.5f, 0.5f, 0, 1)));
    const float l = (0.299f * 1 + 0.587f * 0.5f) * 0.5f;
    EXPECT_TRUE(Near(Pixel(kCx + 40, kCy), Color(l, l, l, 1), 4.0f / 255));
}

TEST_F(RendererTest, CameraCanvasStandsAtItsPlaneDistanceAmongTheObjects) {
    Camera* cam = MakeCamera();
    MakeLight({0, 0, 0});
    MakeCube(Color::green(), {0, 0, 5}, 4);       // behind the canvas' plane
    MakeCube(Color::blue(), {1.2f, 0, -3}, 0.5f);  // in front of it, right of the centre
    Canvas* canvas = MakeCanvas();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(4);
    Make<Image>(canvas, {0, 0}, {160, 20}, Color::red());
    Render();
    EXPECT_TRUE(Near(Pixel(kCx - 30, kCy), Color::red())) << "over the far cube";
    EXPECT_TRUE(Near(Pixel(kCx - 15, kCy + 20), Color::green()));
    Vector3 near = cam->WorldToScreenPoint({1.2f, 0, -3});
    EXPECT_TRUE(Near(Pixel(static_cast<int>(near.x), static_cast<int>(near.y)), Color::blue())) << "the near cube hides it";
}

TEST_F(RendererTest, MaskClipsItsChildren) {
    Canvas* canvas = MakeCanvas();
    struct Case {
        bool showMaskGraphic;
        Color insideWhereOnlyTheMaskIs;
    };
    for (Case c : {Case{false, Color::black()}, Case{true, Color::white()}}) {
        SceneObject* root = SceneObject::Create("Root", canvas->transform());
        EnsureRectTransform(root);
        auto* maskImage = Make<Image>(root->GetComponent<RectTransform>(), {0, 0}, {40, 40}, Color::white());
        maskImage->sceneObject()->AddComponent<Mask>()->showMaskGraphic = c.showMaskGraphic;
        Make<Image>(maskImage, {0, 0}, {120, 10}, Color::red());
        auto* unclipped = Make<Image>(maskImage, {0, 30}, {120, 6}, Color::blue());
        unclipped->SetMaskable(false);
        Render();
        EXPECT_TRUE(Near(Pixel(kCx + 10, kCy), Color::red())) << "inside the mask";
        EXPECT_TRUE(Near(Pixel(kCx + 40, kCy), Color::black())) << "outside the mask";
        EXPECT_TRUE(Near(Pixel(kCx, kCy + 15), c.insideWhereOnlyTheMaskIs));
        EXPECT_TRUE(Near(Pixel(kCx + 50, kCy + 30), Color::blue())) << "a graphic that is not maskable";
        DestroyImmediate(root);
    }
}

TEST_F(RendererTest, CanvasGroupAlphaScalesTheImage) {
    Canvas* canvas = MakeCanvas();
    auto* group = canvas->sceneObject()->AddComponent<CanvasGroup>();
    Make<Image>(canvas, {0, 0}, {40, 40}, Color::white());
    for (float alpha : {1.0f, 0.5f, 0.0f}) {
        group->SetAlpha(alpha);
        Render();
        EXPECT_TRUE(Near(Pixel(kCx, kCy), Color(alpha, alpha, alpha))) << alpha;
    }
    EXPECT_EQ(gl->stats().triangles, 0) << "a wholly faded image costs no pixel";
}

TEST_F(RendererTest, OutlineSurroundsItsGraphic) {
    Canvas* canvas = MakeCanvas();
    auto* image = Make<Image>(canvas, {0, 0}, {20, 20}, Color::white());
    auto* outline = image->sceneObject()->AddComponent<Outline>();
    outline->effectColor = Color::green();
    outline->effectDistance = {3, -3};
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::white()));
    EXPECT_TRUE(Near(Pixel(kCx + 11, kCy), Color::green()));
    EXPECT_TRUE(Near(Pixel(kCx - 12, kCy + 12), Color::green()));
    EXPECT_TRUE(Near(Pixel(kCx + 15, kCy), Color::black()));
}

TEST_F(RendererTest, AnOutlinedMeshIsRingedInItsOutlineColour) {
    MakeCamera();
    MakeLight({50, 30, 0});
    SceneObject* cube = MakeCube(Color::blue(), {}, 1);
    auto* renderer = cube->GetComponent<MeshRenderer>();
    // Just outside the cube's right face (about 10 pixels from the centre at this size).
    auto ring = [&] {
        for (int x = kCx + 1; x < kWidth; ++x)
            if (Near(Pixel(x, kCy), Color::black()) || Near(Pixel(x, kCy), Color::red())) return x;
        return kWidth;
    };
    Render();
    int edge = ring();
    ASSERT_LT(edge, kWidth);
    EXPECT_TRUE(Near(Pixel(edge + 1, kCy), Color::black()));
    renderer->SetOutline(true, Color::red(), 0.15f);
    Render();
    Save("outline");
    EXPECT_TRUE(Near(Pixel(edge + 1, kCy), Color::red()));
    EXPECT_FALSE(Near(Pixel(kCx, kCy), Color::red()));  // the object itself keeps its colour
    EXPECT_TRUE(Near(Pixel(kWidth - 2, kCy), Color::black()));
}

TEST_F(RendererTest, AnOutlineStaysBehindWhatStandsInFrontOfItsObject) {
    MakeCamera();
    MakeLight({50, 30, 0});
    SceneObject* cube = MakeCube(Color::blue(), {}, 1);
    cube->GetComponent<MeshRenderer>()->SetOutline(true, Color::red(), 0.15f);
    // A green bar nearer the camera over the cube's right edge, drawn before the cube.
    SceneObject* bar = MakeCube(Color::green(), {0.6f, 0, -1.5f}, 1);
    bar->transform()->SetLocalScale({0.5f, 3, 0.2f});
    bar->GetComponent<MeshRenderer>()->sharedMaterial()->SetRenderQueue(1990);
    Render();
    Save("outline_occluded");
    auto red = [&](int x, int y) { return Near(Pixel(x, y), Color::red()); };
    auto green = [&](int x, int y) { Color c = Pixel(x, y); return c.g > 0.2f && c.r < 0.05f && c.b < 0.05f; };
    auto first = [&](int from, int step, auto is) {
        for (int x = from; x >= 0 && x < kWidth; x += step)
            if (is(x, kCy)) return x;
        return -1;
    };
    // Left of the cube the ring shows; on the right the bar stands in front of it.
    int left = first(kCx, -1, red);
    ASSERT_GT(left, 0);
    EXPECT_LT(kCx - left, 20);
    EXPECT_EQ(first(kCx, 1, red), -1);
    int barAt = first(kCx, 1, green);
    ASSERT_GT(barAt, 0);
    // Above and below the cube, where only the bar stands, no red either.
    for (int y = 0; y < kHeight; ++y) EXPECT_FALSE(red(barAt + 2, y)) << y;
}

TEST_F(RendererTest, AParticleMidLifeShowsItsSizeAndColourOfThatMoment) {
    MakeCamera();
    auto* go = SceneObject::Create("Fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->emissionRate = 0;
    ps->bursts = {{0, 1}};
    ps->startSpeed = 0;
    ps->startLifetime = 1;
    ps->startSize = 2;
    ps->endSize = 0;
    ps->startColor = Color::green();
    ps->endColor = Color::blue();
    go->SetActive(true);
    Frames(25);  // half its life: 1 unit wide, half green and half blue
    ASSERT_EQ(ps->particleCount(), 1);
    Render();
    Save("particle_mid_life");
    Color c = Pixel(kCx, kCy);
    EXPECT_NEAR(c.g, 0.5f, 0.06f);
    EXPECT_NEAR(c.b, 0.5f, 0.06f);
    EXPECT_NEAR(c.r, 0.0f, 0.02f);
    // 1 unit at 5 units' distance is about 21 pixels: ink near the centre only.
    EXPECT_TRUE(Near(Pixel(kCx + 6, kCy), c, 0.06f));
    EXPECT_TRUE(Near(Pixel(kCx + 20, kCy), Color::black()));
    Frames(30);  // past its life: gone
    Render();
    EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::black()));
}

TEST_F(RendererTest, ImageFillAmountAndSpriteAndRawImage) {
    Canvas* canvas = MakeCanvas();
    auto* bar = Make<Image>(canvas, {0, 30}, {100, 10}, Color::white());
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.25f);
    auto* dial = Make<Image>(canvas, {0, -20}, {40, 40}, Color::green());
    dial->SetType(Image::Type::Filled);
    dial->SetFillAmount(0.5f);  // radial from the bottom, clockwise: the left half
    auto tex = std::make_shared<Texture2D>(4, 4, "checker");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, x < 2 ? Color::red() : Color::blue());
    auto* raw = Make<RawImage>(canvas, {-60, 0}, {20, 20});
    raw->SetTexture(tex);
    raw->SetUvRect({0.5f, 0, 0.5f, 1});  // the blue half only
    auto* sprite = Make<Image>(canvas, {60, 0}, {20, 20});
    sprite->SetSprite(Sprite::Create(tex, {0, 0, 2, 4}, {0.5f, 0.5f}));  // the red half
    Render();
    EXPECT_TRUE(Near(Pixel(kCx - 40, kCy + 30), Color::white()));
    EXPECT_TRUE(Near(Pixel(kCx + 10, kCy + 30), Color::black()));
    EXPECT_TRUE(Near(Pixel(kCx - 10, kCy - 20), Color::green()));
    EXPECT_TRUE(Near(Pixel(kCx + 10, kCy - 20), Color::black()));
    EXPECT_TRUE(Near(Pixel(kCx - 60, kCy), Color::blue()));
    EXPECT_TRUE(Near(Pixel(kCx + 60, kCy), Color::red()));

    // Tiled: the 4 x 4 picture (100 pixels per unit: 4 canvas units) repeats across the rect.
    sprite->SetSprite(Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}));
    sprite->SetType(Image::Type::Tiled);
    Render();
    for (int x = kCx + 50; x < kCx + 70; x += 4) {
        EXPECT_TRUE(Near(Pixel(x, kCy), Color::red())) << x;  // the left half of each tile
        EXPECT_TRUE(Near(Pixel(x + 3, kCy), Color::blue())) << x;
    }

    // Pixels written to a texture show once they are applied.
    tex->SetPixel(3, 2, Color::green());
    tex->SetPixel(2, 2, Color::green());
    tex->SetPixel(3, 1, Color::green());
    tex->SetPixel(2, 1, Color::green());
    Render();
    EXPECT_TRUE(Near(Pixel(kCx - 60, kCy), Color::blue()));
    tex->Apply();
    Render();
    EXPECT_TRUE(Near(Pixel(kCx - 60, kCy), Color::green()));
}

// A texture written and applied again and again (an overlay repainted as it is rubbed
// away) shows its newest pixels everywhere after each apply: every texel, not only the
// first row or the changed ones, and a new texture of another size in its place too.
TEST_F(RendererTest, ATextureAppliedAgainShowsItsNewestPixelsEverywhere) {
    Canvas* canvas = MakeCanvas();
    auto* raw = Make<RawImage>(canvas, {0, 0}, {60, 40});  // 20 x 20 pixels a texel of a 3 x 2 texture
    auto tex = std::make_shared<Texture2D>(3, 2, "overlay");
    raw->SetTexture(tex);
    const Color r = Color::red(), g = Color::green(), b = Color::blue(), w = Color::white();
    struct Step {
        const char* what;
        std::vector<Color> pixels;  // bottom row first
    };
    const Step steps[] = {
        {"first picture", {r, r, r, g, g, g}},
        {"whole picture replaced", {b, g, r, w, b, g}},
        {"one corner texel changed", {b, g, r, w, b, r}},
        {"back to the first", {r, r, r, g, g, g}},
    };
    auto expect = [&](const std::vector<Color>& pixels, int columns, int rows, const char* what) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const int px = kCx - 30 + 60 * x / columns + 30 / columns, py = kCy - 20 + 40 * y / rows + 20 / rows;
                // Half a screen pixel off the texel's centre: its neighbours blend in a little.
                EXPECT_TRUE(Near(Pixel(px, py), pixels[static_cast<std::size_t>(x + y * columns)], 0.05f))
                    << what << ", texel " << x << "," << y;
            }
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(tex->SetPixels(s.pixels));
        tex->Apply();
        Render();
        expect(s.pixels, 3, 2, s.what);
    }
    auto wide = std::make_shared<Texture2D>(4, 1, "wider");
    const std::vector<Color> row = {g, b, w, r};
    ASSERT_TRUE(wide->SetPixels(row));
    wide->Apply();
    raw->SetTexture(wide);
    tex.reset();
    Render();
    expect(row, 4, 1, "another size");
}

TEST_F(RendererTest, ASlicedButtonKeepsItsCornersAtAnySize) {
    // 12 x 12 picture: a red 2-pixel frame around a blue centre, border 2 on every side.
    auto tex = std::make_shared<Texture2D>(12, 12, "frame");
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            tex->SetPixel(x, y, x < 2 || x >= 10 || y < 2 || y >= 10 ? Color::red() : Color::blue());
    auto sprite = Sprite::Create(tex, {0, 0, 12, 12}, {0.5f, 0.5f}, 50);  // 2 canvas units a pixel
    sprite->SetBorder({2, 2, 2, 2});
    Canvas* canvas = MakeCanvas();
    auto* button = Make<Image>(canvas, {0, 0}, {40, 20});
    button->SetSprite(sprite);
    button->SetType(Image::Type::Sliced);
    for (float width : {40.0f, 120.0f}) {
        static_cast<RectTransform*>(button->transform())->SetSizeDelta({width, 20});
        Render();
        Save("sliced_" + std::to_string(static_cast<int>(width)));
        int half = static_cast<int>(width / 2);
        // The frame stays 4 canvas units wide at each side (stretched it would be a sixth
        // of the width); the centre stretches.
        EXPECT_TRUE(Near(Pixel(kCx - half + 1, kCy), Color::red())) << width;
        EXPECT_TRUE(Near(Pixel(kCx - half + 16, kCy), Color::blue())) << width;
        EXPECT_TRUE(Near(Pixel(kCx + half - 2, kCy), Color::red())) << width;
        EXPECT_TRUE(Near(Pixel(kCx + half - 17, kCy), Color::blue())) << width;
        EXPECT_TRUE(Near(Pixel(kCx, kCy + 8), Color::red())) << width;  // an edge
        EXPECT_TRUE(Near(Pixel(kCx, kCy), Color::blue())) << width;
        EXPECT_TRUE(Near(Pixel(kCx - half - 2, kCy), Color::black())) << width;
    }
}

TEST_F(RendererTest, ABestFitTextShrinksUntilItFits) {
    auto face = FontFace::System();
    if (!face) GTEST_SKIP() << "needs a CJK system font (Debian: fonts-wqy-microhei)";
    Canvas* canvas = MakeCanvas();
    auto* text = Make<Text>(canvas, {0, 0}, {60, 30}, Color::white());
    text->SetText("确定确定确定");
    text->SetFontSize(40);
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetAlignment(TextAnchor::MiddleCenter);
    auto ink = [&](bool inside) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (Pixel(x, y).r < 0.5f) continue;
                bool in = x >= kCx - 30 && x < kCx + 30 && y >= kCy - 15 && y < kCy + 15;
                n += in == inside ? 1 : 0;
            }
        return n;
    };
    Render();
    EXPECT_EQ(ink(true), 0);  // at its own size the line does not fit the rect: nothing shows
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(4);
    text->SetResizeTextMaxSize(40);
    int fitted = text->cachedFontSize();
    EXPECT_LT(fitted, 40);
    EXPECT_LE(text->preferredWidth(), 60.0f);
    Render();
    Save("best_fit_text");
    EXPECT_GT(ink(true), 40);
    EXPECT_EQ(ink(false), 0);
    // The largest that fits: one size up does not.
    text->SetResizeTextForBestFit(false);
    text->SetFontSize(fitted + 1);
    EXPECT_TRUE(text->preferredWidth() > 60.0f || text->preferredHeight() > 30.0f);
}

TEST_F(RendererTest, CamerasDrawSideBySideInTheirViewportsWithTheirCullingMasks) {
    Camera* left = MakeCamera({0, 0, 0.5f, 1}, Color::red());
    Camera* right = MakeCamera({0.5f, 0, 0.5f, 1}, Color::blue());
    MakeLight({0, 0, 0});
    SceneObject* cube = MakeCube(Color::white(), {}, 1);
    cube->SetLayer(8);
    left->SetCullingMask(1 << 8);
    right->SetCullingMask(~(1 << 8));
    Render();
    EXPECT_TRUE(Near(Pixel(5, kCy), Color::red()));
    EXPECT_TRUE(Near(Pixel(kWidth - 5, kCy), Color::blue()));
    EXPECT_TRUE(Near(Pixel(kWidth / 4, kCy), Color::white())) << "the cube in the left view";
    EXPECT_TRUE(Near(Pixel(kWidth * 3 / 4, kCy), Color::blue())) << "culled from the right view";
}

TEST_F(RendererTest, OneCanvasOfManyWidgetsIsOneDraw) {
    Canvas* canvas = MakeCanvas();
    for (int i = 0; i < 150; ++i) {
        Make<Image>(canvas, {static_cast<float>(i % 15 * 10 - 70), static_cast<float>(i / 15 * 10 - 50)}, {8, 8});
        auto* label = Make<Text>(canvas, {static_cast<float>(i % 15 * 10 - 70), 0}, {40, 20});
        label->SetText("a" + std::to_string(i));
        label->SetFontSize(10);
    }
    Render();
    EXPECT_EQ(gl->stats().uiLists, 1);
    EXPECT_EQ(gl->stats().uiDraws, 1);
}

// Opaque meshes sharing a mesh and a material are one instanced draw each, and the picture
// is the one drawn renderer by renderer: each copy in its own place, turn and size, lit.
TEST_F(RendererTest, MeshesSharingAMeshAndAMaterialAreOneDrawAndLookAsDrawnOneByOne) {
    MakeCamera();
    MakeLight({30, 20, 0});
    auto shared = std::make_shared<Material>("Standard", "Shared");
    shared->SetColor({0.9f, 0.6f, 0.2f});
    for (int i = 0; i < 6; ++i) {
        SceneObject* cube = MakeCube(Color::white(), {static_cast<float>(i % 3) * 1.6f - 1.6f, i < 3 ? 0.9f : -0.9f, 0},
                                     0.5f + 0.15f * static_cast<float>(i));
        cube->transform()->SetRotation(Quaternion::Euler(10.0f * i, 25.0f * i, 0));
        cube->GetComponent<MeshRenderer>()->SetSharedMaterial(shared);
    }
    SceneObject* sphere = CreatePrimitive(PrimitiveType::Sphere);  // another mesh: a batch of its own
    sphere->transform()->SetPosition({0, 0, -1});
    sphere->GetComponent<MeshRenderer>()->SetSharedMaterial(shared);
    MakeCube(Color::green(), {1.6f, 0, 1}, 1);  // its own material, another colour only: the cubes' batch

    Render();
    EXPECT_EQ(gl->stats().meshDraws, 2);
    EXPECT_EQ(gl->stats().instancedDraws, 2);
    EXPECT_EQ(gl->stats().instances, 8);
    auto batched = picture;

    gl->renderer().SetInstancing(false);
    Render();
    EXPECT_EQ(gl->stats().meshDraws, 8);
    EXPECT_EQ(gl->stats().instancedDraws, 0);
    int differing = 0, lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            differing += !Near(batched->GetPixel(x, y), Pixel(x, y), 4.0f / 255);
            lit += Pixel(x, y).r > 0.1f || Pixel(x, y).g > 0.1f;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, kWidth * kHeight / 8) << "the meshes were drawn at all";
}

// Opaque meshes drawn front to back in batches, and transparent ones that follow one
// another with one mesh and material drawn as one batch, give the picture of one draw
// per renderer in the gathered order: interpenetrating opaque cubes created far to near,
// and lit glass cubes, each turned its own way, whose blending shows any change of order.
// A round primitive standing large on the screen is drawn with its finer tessellation, one
// standing small (near and small, or large and far) with the light one; a cube has one.
TEST_F(RendererTest, ARoundPrimitiveLargeOnTheScreenIsDrawnFiner) {
    MakeCamera();
    MakeLight({0, 0, 0});
    const auto trianglesOf = [](const std::shared_ptr<Mesh>& m) { return static_cast<long long>(m->triangles.size() / 3); };
    struct Case {
        PrimitiveType type;
        float z, scale;
        bool detailed;
    } cases[] = {
        {PrimitiveType::Sphere, 0, 0.5f, false}, {PrimitiveType::Sphere, 0, 8, true},
        {PrimitiveType::Sphere, 30, 8, false},   {PrimitiveType::Capsule, 0, 4, true},
        {PrimitiveType::Cube, 0, 4, false},
    };
    for (const Case& c : cases) {
        SceneObject* o = CreatePrimitive(c.type);
        o->transform()->SetPosition({0, 0, c.z});
        o->transform()->SetLocalScale({c.scale, c.scale, c.scale});
        Render();
        const auto mesh = c.detailed ? Mesh::DetailedPrimitive(c.type) : Mesh::Primitive(c.type);
        EXPECT_EQ(gl->stats().triangles, trianglesOf(mesh)) << Mesh::Primitive(c.type)->Name() << " scale " << c.scale;
        EXPECT_GT(Pixel(kCx, kCy).r, 0.2f) << "drawn";
        DestroyImmediate(o);
    }
    EXPECT_GT(trianglesOf(Mesh::DetailedPrimitive(PrimitiveType::Sphere)), trianglesOf(Mesh::Primitive(PrimitiveType::Sphere)));
}

TEST_F(RendererTest, SortedAndBatchedDrawsGiveThePictureOfTheGatheredOrder) {
    MakeCamera();
    MakeLight({30, -40, 0});
    std::shared_ptr<Material> solid[2] = {std::make_shared<Material>("Standard", "A"),
                                          std::make_shared<Material>("Standard", "B")};
    solid[0]->SetColor({0.9f, 0.3f, 0.2f});
    solid[1]->SetColor({0.2f, 0.7f, 0.9f});
    for (int i = 0; i < 8; ++i) {  // far first
        SceneObject* cube = MakeCube(Color::white(), {static_cast<float>(i % 4) * 0.7f - 1.0f, (i % 3) * 0.5f - 0.5f,
                                                      3.0f - 0.6f * static_cast<float>(i)},
                                     1.2f);
        cube->transform()->SetRotation(Quaternion::Euler(15.0f * i, 35.0f * i, 0));
        cube->GetComponent<MeshRenderer>()->SetSharedMaterial(solid[i % 2]);
    }
    auto glass = std::make_shared<Material>("Legacy Shaders/Transparent/Diffuse", "Glass");
    glass->SetColor({1, 1, 0.6f, 0.45f});
    for (int i = 0; i < 3; ++i) {
        SceneObject* cube = MakeCube(Color::white(), {0.3f * static_cast<float>(i) - 0.3f, 0.2f, -1.0f - 0.5f * i}, 1.4f);
        cube->transform()->SetRotation(Quaternion::Euler(25.0f * i, 50.0f * i + 10, 5.0f * i));
        cube->GetComponent<MeshRenderer>()->SetSharedMaterial(glass);
    }

    Render();
    const FrameStats batched = gl->stats();
    EXPECT_EQ(batched.meshDraws, 2) << "one opaque batch (the materials differ in colour only) and one of the glass cubes";
    EXPECT_EQ(batched.instances, 11);
    auto before = picture;
    gl->renderer().SetInstancing(false);
    Render();
    EXPECT_EQ(gl->stats().meshDraws, 11);
    EXPECT_EQ(gl->stats().triangles, batched.triangles);
    EXPECT_EQ(batched.triangles, 11 * 12);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differing += !Near(before->GetPixel(x, y), Pixel(x, y), 2.0f / 255);
    EXPECT_EQ(differing, 0);
    Save("sorted-and-batched");
}

// Needs the system font: its metrics and glyphs.
TEST_F(RendererTest, TextDrawsInkInsideItsRectAndMeasuresTheFontsAdvances) {
    auto face = FontFace::System();
    if (!face) GTEST_SKIP() << "needs a CJK system font (Debian: fonts-wqy-microhei)";
    Canvas* canvas = MakeCanvas();
    auto* text = Make<Text>(canvas, {0, 0}, {100, 40}, Color::white());
    text->SetText("确定");
    text->SetFontSize(24);
    text->SetAlignment(TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(text->preferredWidth(), face->Advance(U'确', 24) + face->Advance(U'定', 24));
    EXPECT_GT(text->preferredWidth(), 30.0f);
    Render();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (Pixel(x, y).r < 0.5f) continue;
            bool in = x >= kCx - 50 && x < kCx + 50 && y >= kCy - 20 && y < kCy + 20;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);

    // A colour tag colours its characters only.
    text->SetText("<color=#FF0000>确</color>定");
    Render();
    int red = 0, white = 0;
    for (int y = kCy - 20; y < kCy + 20; ++y)
        for (int x = kCx - 50; x < kCx + 50; ++x) {
            Color c = Pixel(x, y);
            if (c.r > 0.8f && c.g < 0.2f) ++red;
            if (c.r > 0.8f && c.g > 0.8f) ++white;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 20);

    // Bold (the style or a tag) thickens the strokes; the advances stay.
    auto ink = [&] {
        float sum = 0;
        for (int y = kCy - 20; y < kCy + 20; ++y)
            for (int x = kCx - 50; x < kCx + 50; ++x) sum += Pixel(x, y).g;
        return sum;
    };
    text->SetText("确定");
    Render();
    float regular = ink();
    float width = text->preferredWidth();
    text->SetFontStyle(FontStyle::Bold);
    Render();
    EXPECT_GT(ink(), regular * 1.1f);
    EXPECT_FLOAT_EQ(text->preferredWidth(), width);
    text->SetFontStyle(FontStyle::Normal);
    text->SetText("<b>确定</b>");
    Render();
    EXPECT_GT(ink(), regular * 1.1f);
}

}  // namespace

namespace {

TEST(TextFontTest, WithoutAChineseFontDrawingStopsNamingThePackageToInstall) {
    engine::LogCapture log;
    EXPECT_FALSE(engine::gfx::HasTextFont(nullptr));
    EXPECT_TRUE(log.HasSubstring("install the Debian package fonts-wqy-microhei"));
    EXPECT_FALSE(log.Lines(engine::LogLevel::Error).empty());
    if (auto face = engine::FontFace::System()) {
        EXPECT_TRUE(engine::gfx::HasTextFont(face));
    }
}

}  // namespace

namespace {

// Needs the system font. Typed text (CJK through the keyboard text) is drawn on the box,
// with the caret, and a line longer than the box never draws past it.
TEST_F(RendererTest, AnInputFieldDrawsItsTypedTextAndCaretInsideItsBox) {
    if (!FontFace::System()) GTEST_SKIP() << "needs a CJK system font (Debian: fonts-wqy-microhei)";
    Canvas* canvas = MakeCanvas();
    auto* box = Make<Image>(canvas, {0, 0}, {120, 30}, Color::white());
    auto* field = box->sceneObject()->AddComponent<InputField>();
    auto* label = Make<Text>(box, {0, 0}, {110, 26}, Color::blue());
    label->SetFontSize(20);
    label->SetAlignment(TextAnchor::MiddleLeft);
    field->SetTextComponent(label);
    field->ActivateInputField();
    auto blue = [&](int x, int y) {
        Color c = Pixel(x, y);
        return c.b > 0.5f && c.r < 0.6f;
    };
    auto count = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += blue(x, y);
        return n;
    };
    const int left = kCx - 60, right = kCx + 60, bottom = kCy - 15, top = kCy + 15;

    Render();
    EXPECT_GT(count(left, left + 8, bottom, top), 10) << "the caret of an empty field, at its left";
    field->ProcessKeyboardText("礼包AB");
    EXPECT_EQ(label->text(), "礼包AB");
    Render();
    Save("input-field-typed");
    EXPECT_GT(count(left, kCx, bottom, top), 60) << "the typed text's ink";
    EXPECT_EQ(count(0, kWidth, 0, kHeight) - count(left, right, bottom, top), 0);
    int caretX = left + 5 + static_cast<int>(label->preferredWidth());
    EXPECT_GT(count(caretX - 3, caretX + 4, bottom, top), 10) << "the caret after the text";

    field->ProcessKeyboardText("一二三四五六七八九十");
    Render();
    Save("input-field-long");
    EXPECT_GT(count(left, right, bottom, top), 100);
    EXPECT_EQ(count(0, kWidth, 0, kHeight) - count(left, right, bottom, top), 0) << "ink outside the box";
}

}  // namespace
