/*
 * Drives four small developer scripts through frames and checks what they change: an outline that
 * flashes under the pointer, an image that fades out, and two popups opened by a press. The first
 * three tests build their objects in code, queue pointer or touch input where it is needed, and
 * run frames before looking at the result. The last one loads the packaged scene and checks the
 * scripts there together, where a single press reaches both popup scripts.
 */
#include <gtest/gtest.h>

#include "devtools/TestScripts.h"
#include "farm/ImgObjManager.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "farm/FarmScreens.h"
#include "screens/ScreenOpeners.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UIManager.h"

using namespace engine;

namespace {

class TestScriptsTest : public engine::testing::RuntimeTest {
protected:
    // A whole tap, down and up, at the centre of a 720 x 1280 view. The frames afterwards let the
    // scripts see it, so callers can check counters straight away.
    void Press() {
        Input::QueueTouch(0, TouchPhase::Began, {360, 640});
        Input::QueueTouch(0, TouchPhase::Ended, {360, 640});
        Frames(2);
    }
};

TEST_F(TestScriptsTest, HoverFlashesTheOutlineWhileThePointerIsOverTheCollider) {
    Screen::SetResolution(720, 1280);
    auto* cam = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    cam->sceneObject()->SetTag("MainCamera");
    // Set back along z from the cube, which stands at the origin and so appears in the middle of
    // the view, at pixel (360, 640).
    cam->transform()->SetPosition({0, 0, -10});
    SceneObject* cube = CreatePrimitive(PrimitiveType::Cube, "Cube");
    cube->AddComponent<BoxCollider>();
    auto* highlight = cube->AddComponent<HighlightableObject>();
    auto* hover = cube->AddComponent<HoverHighlightTest>();
    // The pointer is parked in a corner before the first frame, so the test starts from a known
    // state with nothing hovered.
    Input::QueueMousePosition({10, 10});
    Frames(2);
    EXPECT_FALSE(hover->hovered());
    EXPECT_FALSE(cube->GetComponent<MeshRenderer>()->outlined());
    Input::QueueMousePosition({360, 640});
    Frames(2);
    EXPECT_TRUE(hover->hovered());
    EXPECT_TRUE(highlight->flashing());
    EXPECT_TRUE(cube->GetComponent<MeshRenderer>()->outlined());
    EXPECT_EQ(cube->GetComponent<MeshRenderer>()->outlineColor(), Color::yellow());
    Input::QueueMousePosition({10, 10});
    Frames(2);
    EXPECT_FALSE(highlight->flashing());
    EXPECT_FALSE(cube->GetComponent<MeshRenderer>()->outlined());
}

TEST_F(TestScriptsTest, TheTweenTestFadesItsImageOutOverASecond) {
    auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("Image", canvas->transform());
    auto* image = o->AddComponent<Image>();
    o->AddComponent<TweenAnimTest>();
    Frames(26);  // half a second on the 0.02 s step
    // 26 steps of 0.02 s make 0.52 s, where an even fade would leave an alpha near 0.48. The wide
    // band leaves room for easing and for a start one frame late.
    EXPECT_GT(image->color().a, 0.2f);
    EXPECT_LT(image->color().a, 0.8f);
    Frames(30);
    // 56 frames are 1.12 s, past the end of the fade, so the alpha must have landed on exactly
    // zero and not merely come close.
    EXPECT_EQ(image->color().a, 0.0f);
}

TEST_F(TestScriptsTest, TheFarmTestsOpenTheirPopupsOnAPress) {
    ScreenOpeners::Install();
    // The leading :: is needed: inside a TEST_F body a bare Test names the gtest base class, not
    // this namespace.
    SceneObject::Create("Input")->AddComponent<::Test::InputTest>();
    Press();
    Frames(2);
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIRandomEvent));
    auto* home = SceneObject::Create("Home")->AddComponent<GoHomeTest>();
    Press();
    Press();
    // The first press came before this object existed, so the counter holds the two later ones.
    EXPECT_EQ(home->i, 2);
    Frames(2);
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIColletionTip));
}

// The developers' test scene as packaged: each script on its object, working there.
TEST_F(TestScriptsTest, TheDevTestSceneCarriesTheFourScriptsAndTheyWorkThere) {
    ScreenOpeners::Install();
    Screen::SetResolution(720, 1280);
    auto load = SceneManager::LoadScene("DevTests");
    ASSERT_FALSE(load->failed());
    Frames(2);
    SceneObject* cube = SceneObject::Find("HoverCube");
    ASSERT_NE(cube, nullptr);
    auto* hover = cube->GetComponent<HoverHighlightTest>();
    ASSERT_NE(hover, nullptr);
    ASSERT_NE(SceneObject::Find("GoHome"), nullptr);
    ASSERT_NE(SceneObject::Find("GoHome")->GetComponent<GoHomeTest>(), nullptr);
    ASSERT_NE(SceneObject::Find("InputTest"), nullptr);
    ASSERT_NE(SceneObject::Find("InputTest")->GetComponent<::Test::InputTest>(), nullptr);
    SceneObject* fading = SceneObject::Find("FadingImage");
    ASSERT_NE(fading, nullptr);
    ASSERT_NE(fading->GetComponent<TweenAnimTest>(), nullptr);

    Input::QueueMousePosition({360, 640});  // the cube is in the middle of the view
    Frames(2);
    EXPECT_TRUE(hover->hovered());
    EXPECT_TRUE(cube->GetComponent<MeshRenderer>()->outlined());
    // 60 steps of 0.02 s are 1.2 s, enough for the one-second fade to finish whatever the earlier
    // frames contributed.
    Frames(60);
    EXPECT_EQ(fading->GetComponent<Image>()->color().a, 0.0f) << "faded out within a second";
    // One tap serves both scripts: InputTest opens the random event and GoHomeTest the collection
    // tip, and its counter stands at 1.
    Press();
    Frames(2);
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIRandomEvent));
    EXPECT_TRUE(UIManager::Instance()->IsHasUI(EUIType::UIColletionTip));
    EXPECT_EQ(SceneObject::Find("GoHome")->GetComponent<GoHomeTest>()->i, 1);
    // The press also took one honey from the scene's collection image pool (the tip it
    // opened has banked the count since).
    ImgObjManager* pool = ImgObjManager::Instance();
    ASSERT_NE(pool, nullptr);
    // Fatal on a wrong size, because the next line reads element 0.
    ASSERT_EQ(pool->GetCollectionsNum().size(), 1u);
    EXPECT_EQ(pool->GetCollectionsNum()[0].first, Const::CollectionType::HONEY);
}

}  // namespace
