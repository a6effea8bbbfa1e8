/*
 * Reduces touches or the mouse to one pointer and turns its changes into events.
 * GameManager::Update calls DoUpdate once a frame; that refreshes the chosen source first, then
 * compares its point count with _isTouch to pick down, pressed or up. The point and finger id are
 * what the last step stored, while IsOnUI and BtnClick ask the engine at the moment of the call.
 */
#include "farm/GameInputManager.h"

#include "core/AssetManager.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "ui/UIScreenAdaptive.h"

namespace {
// Ended and cancelled touches are not counted, so lifting the last finger gives a count of zero,
// which DoUpdate takes as the release.
bool Live(engine::TouchPhase p) { return p != engine::TouchPhase::Ended && p != engine::TouchPhase::Canceled; }
}  // namespace

// ---- touch source ----------------------------------------------------------------------

std::vector<engine::Touch> TouchInput::DeviceTouches() {
    if (injected) {
        auto touches = std::move(*injected);
        // Moving the vector out leaves the optional engaged; without the reset the next step would
        // again skip the device.
        injected.reset();
        return touches;
    }
    return engine::Input::Touches();
}

void TouchInput::UpdateInput() {
    auto touches = DeviceTouches();
    pointCount = 0;
    for (const auto& t : touches) pointCount += Live(t.phase);
    first_ = touches.empty() ? engine::Touch{} : touches.front();
    // The point and finger id keep their last values here, so OnTouchUp reports where the finger
    // was last held.
    if (pointCount == 0) return;
    const engine::Touch& t = touches.front();
    isPressed_ = true;
    // A different finger restarts the track, otherwise the delta would be the jump from one finger
    // to the other.
    bool reset = fingerId != t.fingerId;
    if (reset || t.phase == engine::TouchPhase::Began) {
        currPoint = prevPoint = t.position;
        delta = {};
    } else {
        currPoint = t.position;
        // prevPoint advances only when the threshold is passed, so slow movement adds up. With a
        // threshold of 5, two steps of 3 along x give a delta of 0 and then 6.
        if ((currPoint - prevPoint).magnitude() > draggingThreshold) {
            delta = currPoint - prevPoint;
            prevPoint = currPoint;
        } else {
            delta = {};
        }
    }
    fingerId = t.fingerId;
}

bool TouchInput::GetDown() const { return pointCount > 0 && first_.phase == engine::TouchPhase::Began; }
bool TouchInput::GetUp() const { return pointCount > 0 && !Live(first_.phase); }

// ---- mouse source ----------------------------------------------------------------------

void MouseInput::UpdateInput() {
    bool held = engine::Input::GetMouseButton(mouseButton);
    pointCount = held ? 1 : 0;
    if (!held) {
        isPressed_ = false;
        return;
    }
    engine::Vector3 m = engine::Input::MousePosition();
    engine::Vector2 at{m.x, m.y};
    // A fresh press starts both points at the cursor, so the way travelled with the button up is
    // not read as a drag.
    if (!isPressed_ || engine::Input::GetMouseButtonDown(mouseButton)) {
        currPoint = prevPoint = at;
    } else {
        prevPoint = currPoint;
        currPoint = at;
    }
    isPressed_ = true;
}

bool MouseInput::GetDown() const { return engine::Input::GetMouseButtonDown(mouseButton); }
bool MouseInput::GetUp() const { return engine::Input::GetMouseButtonUp(mouseButton); }
bool MouseInput::GetPress() const { return engine::Input::GetMouseButton(mouseButton); }

// ---- the layer -------------------------------------------------------------------------

void GameInputManager::UseMouseInput() { _customInput.UseSource(std::make_unique<MouseInput>()); }

UICameraViewport* GameInputManager::uICameraViewport() const { return UICameraViewport::Instance(); }
KStore::AssetManager& GameInputManager::assetManager() const { return KStore::AssetManager::Instance(); }

void GameInputManager::InjectDeviceTouchesForTest(std::vector<engine::Touch> touches) {
    // Under the mouse source the cast gives null and the touches are dropped.
    if (auto* touch = dynamic_cast<TouchInput*>(&_customInput.Input())) touch->injected = std::move(touches);
}

void GameInputManager::DoUpdate() {
    // While disabled _isTouch is kept, so a finger lifted in that time gets its up event at the
    // first step after enabling.
    if (!enable_) return;
    _customInput.UpdateInput();
    if (_customInput.PointCount() <= 0) {
        if (_isTouch) {
            _isTouch = false;
            OnTouchUp.Invoke(_customInput.FingerId(), _customInput.GetPoint());
        }
        return;
    }
    if (!_customInput.IsPressed()) return;
    // A finger held for three steps and then lifted gives down, pressed, pressed, up.
    if (_isTouch) {
        OnTouchPressed.Invoke(_customInput.FingerId(), _customInput.GetPoint());
    } else {
        _isTouch = true;
        OnTouchDown.Invoke(_customInput.FingerId(), _customInput.GetPoint());
    }
}

bool GameInputManager::IsOnUI() const {
    // Looks at the engine's own touches, not the chosen source, so a mouse or injected touch does
    // not count. The test also guards GetTouch(0).
    if (engine::Input::TouchCount() == 0) return false;
    engine::EventSystem* es = engine::EventSystem::current();
    return es && es->IsPointerOverGameObject(engine::Input::GetTouch(0).fingerId);
}

engine::Transform* GameInputManager::GetRaycastHit(engine::Camera* camera) const {
    if (!camera) return nullptr;
    engine::Vector2 p = _customInput.GetPoint();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({p.x, p.y, 0}), hit, engine::Physics::Infinity,
                                  engine::Physics::AllLayers))
        return nullptr;
    return hit.transform.get();
}

std::vector<engine::Transform*> GameInputManager::GetCircleRangeTrans(engine::Vector3 center, float radius) const {
    std::vector<engine::Transform*> out;
    // One entry per collider, so an object with two colliders in range appears twice.
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, radius)) out.push_back(c->transform());
    return out;
}

engine::SceneObject* GameInputManager::BtnClick() const {
    engine::EventSystem* es = engine::EventSystem::current();
    return es ? es->currentSelectedGameObject() : nullptr;
}
