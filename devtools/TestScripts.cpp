/*
 * Small behaviours for trying out screens, tweens and outlines on scene objects, registered by
 * name so that they can be created from text. The press tests share PressedThisFrame, which reacts
 * once per press. HoverHighlightTest casts a ray from the pointer and switches the
 * HighlightableObject on its own object, which then animates the renderer's outline by itself.
 */
#include "devtools/TestScripts.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Graphic.h"
#include "farm/FarmScreens.h"
#include "farm/ImgObjManager.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(HighlightableObject);
ENGINE_REGISTER_COMPONENT(GoHomeTest);
ENGINE_REGISTER_COMPONENT_AS(Test::InputTest, "Test.InputTest");
ENGINE_REGISTER_COMPONENT(TweenAnimTest);
ENGINE_REGISTER_COMPONENT(HoverHighlightTest);

namespace {

// The primary pointer went down in this frame (a touch or the left button).
bool PressedThisFrame() {
    for (const engine::Touch& t : engine::Input::Touches())
        if (t.phase == engine::TouchPhase::Began) return true;
    return engine::Input::GetMouseButtonDown(0);
}

}  // namespace

void HighlightableObject::FlashingOn(engine::Color from, engine::Color to, float frequency) {
    flashing_ = true;
    from_ = from;
    to_ = to;
    frequency_ = frequency;
    time_ = 0;
    // Run at once so that the outline shows without waiting for the next frame.
    Update();
}

void HighlightableObject::FlashingOff() {
    flashing_ = false;
    if (auto* r = sceneObject()->GetComponent<engine::Renderer>()) r->SetOutline(false);
}

void HighlightableObject::Update() {
    if (!flashing_) return;
    auto* r = sceneObject()->GetComponent<engine::Renderer>();
    if (!r) return;
    // Unscaled time keeps the flashing at its own speed when the game's time scale changes.
    time_ += engine::Time::unscaledDeltaTime();
    // Maps the sine to 0..1. At frequency 1 the blend starts at 0.5, reaches to_ after 0.25 s and
    // from_ after 0.75 s.
    float t = 0.5f + 0.5f * std::sin(time_ * frequency_ * 2 * 3.14159265f);
    r->SetOutline(true, engine::Color::Lerp(from_, to_, t));
}

void GoHomeTest::Update() {
    if (!PressedThisFrame()) return;
    i += 1;
    if (i > 2) engine::SceneManager::LoadScene(0);
    if (ImgObjManager* pool = ImgObjManager::Instance())
        if (engine::Image* honey = pool->GetItem(Const::CollectionType::HONEY)) honey->sceneObject()->SetActive(false);
    if (UIManager* ui = UIManager::Instance()) ui->OpenUIAsync<UICollectionTip>();
}

void Test::InputTest::Update() {
    if (!PressedThisFrame()) return;
    if (UIManager* ui = UIManager::Instance()) ui->OpenUIAsync<UIRandomEvent>();
}

void TweenAnimTest::Start() {
    image = engine::Ref<engine::Image>(sceneObject()->GetComponent<engine::Image>());
    if (image) engine::tween::Fade(image.get(), 0, 1);
}

void HoverHighlightTest::Start() {
    highlight_ = engine::Ref<HighlightableObject>(sceneObject()->GetComponent<HighlightableObject>());
}

void HoverHighlightTest::Update() {
    engine::Camera* cam = engine::Camera::main();
    auto* mine = sceneObject()->GetComponent<engine::Collider>();
    if (!cam || !mine) return;
    engine::Vector3 pointer = engine::Input::MousePosition();
    // A touch replaces the mouse position; with several touches the last one counts.
    for (const engine::Touch& t : engine::Input::Touches()) pointer = engine::Vector3(t.position);
    engine::RaycastHit hit;
    // The ray's hit must be this very collider, so an object in front of it ends the hover.
    bool over = engine::Physics::Raycast(cam->ScreenPointToRay(pointer), hit) && hit.collider.get() == mine;
    // Acts only when the state changes; calling FlashingOn every frame would keep resetting its
    // time to 0.
    if (over == hovered_) return;
    hovered_ = over;
    if (!highlight_) return;
    if (over)
        highlight_->FlashingOn(engine::Color::yellow(), engine::Color::yellow(), 1);
    else
        highlight_->FlashingOff();
}
