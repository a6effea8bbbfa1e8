#pragma once
// The shared touch layer of the side games: the device's touches become three events
// (down, pressed every later frame while held, up), each with a finger id and a screen
// point, plus a few query helpers. Whoever drives the frame steps it once per frame.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {
class Camera;
class SceneObject;
class Transform;
}  // namespace engine
class UICameraViewport;
namespace KStore {
class AssetManager;
}

class InputInterface {
public:
    virtual ~InputInterface() = default;
    virtual int PointCount() const = 0;
    virtual bool IsPressed() const = 0;
    virtual int FingerId() const = 0;
    virtual engine::Vector2 GetPointDelta() const = 0;
    virtual engine::Vector2 GetPoint() const = 0;
    virtual bool GetDown() const = 0;
    virtual bool GetUp() const = 0;
    virtual bool GetPress() const = 0;
    virtual void UpdateInput() = 0;
};

// The device's first touch.
class TouchInput : public InputInterface {
public:
    float draggingThreshold = 0;
    int fingerId = 0;
    engine::Vector2 prevPoint;
    engine::Vector2 currPoint;
    engine::Vector2 delta;
    int pointCount = 0;

    int PointCount() const override { return pointCount; }
    bool IsPressed() const override { return isPressed_; }
    int FingerId() const override { return fingerId; }
    engine::Vector2 GetPointDelta() const override { return delta; }
    engine::Vector2 GetPoint() const override { return currPoint; }
    bool GetDown() const override;
    bool GetUp() const override;
    bool GetPress() const override { return pointCount > 0; }
    void UpdateInput() override;
    // Read in place of the device once, by the next UpdateInput.
    std::optional<std::vector<engine::Touch>> injected;

private:
    std::vector<engine::Touch> DeviceTouches();
    bool isPressed_ = false;
    engine::Touch first_;
};

// The window's primary mouse button as one finger (id 0).
class MouseInput : public InputInterface {
public:
    engine::Vector2 prevPoint;
    engine::Vector2 currPoint;
    int pointCount = 0;
    int mouseButton = 0;

    int PointCount() const override { return pointCount; }
    bool IsPressed() const override { return isPressed_; }
    int FingerId() const override { return 0; }
    engine::Vector2 GetPointDelta() const override { return currPoint - prevPoint; }
    engine::Vector2 GetPoint() const override { return currPoint; }
    bool GetDown() const override;
    bool GetUp() const override;
    bool GetPress() const override;
    void UpdateInput() override;

private:
    bool isPressed_ = false;
};

// Forwards to its source: the touch source unless a mouse one was chosen.
class CustomInput : public InputInterface {
public:
    CustomInput() : input(std::make_unique<TouchInput>()) {}
    InputInterface& Input() const { return *input; }
    void UseSource(std::unique_ptr<InputInterface> source) { input = std::move(source); }

    int PointCount() const override { return input->PointCount(); }
    bool IsPressed() const override { return input->IsPressed(); }
    int FingerId() const override { return input->FingerId(); }
    engine::Vector2 GetPointDelta() const override { return input->GetPointDelta(); }
    engine::Vector2 GetPoint() const override { return input->GetPoint(); }
    bool GetDown() const override { return input->GetDown(); }
    bool GetUp() const override { return input->GetUp(); }
    bool GetPress() const override { return input->GetPress(); }
    void UpdateInput() override { input->UpdateInput(); }

private:
    std::unique_ptr<InputInterface> input;
};

class GameInputManager : public KStore::Singleton<GameInputManager> {
public:
    using TouchEvent = engine::Event<int, engine::Vector2>;

    TouchEvent OnTouchDown;
    TouchEvent OnTouchPressed;
    TouchEvent OnTouchUp;
    bool isOnUI = false;

    bool Enable() const { return enable_; }
    void SetEnable(bool on) { enable_ = on; }
    CustomInput& Input() { return _customInput; }
    // The window's mouse instead of the touches (the side games' desktop runs).
    void UseMouseInput();
    UICameraViewport* uICameraViewport() const;
    KStore::AssetManager& assetManager() const;

    void DoUpdate();

    bool GetDown() const { return enable_ && _customInput.GetDown(); }
    bool GetUp() const { return enable_ && _customInput.GetUp(); }
    int GetPointCount() const { return enable_ ? _customInput.PointCount() : 0; }
    bool GetInpuPress() const { return enable_ && _customInput.GetPress(); }
    engine::Vector2 GetInputPressDir() const { return enable_ ? _customInput.GetPointDelta() : engine::Vector2{}; }
    engine::Vector2 GetPoint() const { return enable_ ? _customInput.GetPoint() : engine::Vector2{}; }
    bool IsOnUI() const;
    bool isTouchOnUI() const { return IsOnUI() || isOnUI; }
    engine::Transform* GetRaycastHit(engine::Camera* camera) const;
    std::vector<engine::Transform*> GetCircleRangeTrans(engine::Vector3 center, float radius) const;
    engine::SceneObject* BtnClick() const;

    // The touches the device reports at the next step in place of the engine's input
    // (one step only): a touch that began and ended between two frames reads as ended
    // alone, which the engine's input queue never shows.
    void InjectDeviceTouchesForTest(std::vector<engine::Touch> touches);

private:
    friend class KStore::Singleton<GameInputManager>;
    GameInputManager() = default;

    bool enable_ = true;
    bool _isTouch = false;
    CustomInput _customInput;
};
