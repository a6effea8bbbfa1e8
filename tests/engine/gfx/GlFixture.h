#pragma once
// Drawing tests: each test draws offscreen (EGL, Mesa's software rasteriser) at a small
// screen size and reads the pixels back. Where no OpenGL context can be made at all the
// tests are skipped with the reason; scripts/setup installs a driver, so CI runs them.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/Offscreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/Pictures.h"
#include "tests/support/RuntimeTest.h"

namespace engine::testing {

class GlTest : public RuntimeTest {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Screen::SetResolution(kWidth, kHeight);
        std::string why;
        auto backend = gfx::OffscreenBackend::Create(&why);
        if (!backend) GTEST_SKIP() << "no OpenGL context can be created here: " << why;
        gl = backend.get();
        Rendering::SetBackend(std::move(backend));
    }

    // Draws one frame and reads it back.
    void Render() {
        Frames(1);
        picture = gl->ReadPixels();
        ASSERT_NE(picture, nullptr);
    }
    Color Pixel(int x, int y) const { return picture->GetPixel(x, y); }
    // The last picture as <temp>/pairtable-gfx/<name>.png, for a person to look at.
    void Save(const std::string& name) const { SavePicture(*picture, name); }

    static ::testing::AssertionResult Near(Color a, Color b, float tolerance = 3.0f / 255) {
        float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        if (d <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") is not ("
                                             << b.r << ", " << b.g << ", " << b.b << ")";
    }

    // A perspective camera at z = -5 looking along +z, clearing to black.
    static Camera* MakeCamera(Rect viewport = {0, 0, 1, 1}, Color background = Color::black()) {
        auto* cam = SceneObject::Create("Camera")->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 0, -5});
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(background);
        cam->SetRect(viewport);
        return cam;
    }

    static Light* MakeLight(Vector3 euler) {
        auto* light = SceneObject::Create("Light")->AddComponent<Light>();
        light->transform()->SetRotation(Quaternion::Euler(euler));
        return light;
    }

    static SceneObject* MakeCube(Color color, Vector3 position = {}, float size = 2) {
        SceneObject* cube = CreatePrimitive(PrimitiveType::Cube);
        cube->transform()->SetPosition(position);
        cube->transform()->SetLocalScale({size, size, size});
        cube->GetComponent<MeshRenderer>()->sharedMaterial()->SetColor(color);
        return cube;
    }

    static Canvas* MakeCanvas(int order = 0) {
        auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        canvas->SetSortingOrder(order);
        canvas->UpdateRootLayout();
        return canvas;
    }

    // A centred rect under `parent`, at a canvas point measured from the screen centre.
    template <typename T>
    static T* Make(Component* parent, Vector2 position, Vector2 size, Color color = Color::white()) {
        auto* go = SceneObject::Create("Widget", parent->transform());
        auto* rt = EnsureRectTransform(go);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        T* g = go->AddComponent<T>();
        if constexpr (std::is_base_of_v<Graphic, T>) g->SetColor(color);
        return g;
    }

    gfx::OffscreenBackend* gl = nullptr;
    std::shared_ptr<Texture2D> picture;
};

}  // namespace engine::testing
