#pragma once
// Adapts the 9:16 match scene to the device: letterboxing of the main camera on wide
// screens, side bars, long-screen decorations, notch viewports and the gyroscope tilt.
#include "core/SingletonComponent.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {
class Camera;
}

class MainCameraViewport : public SingletonComponent<MainCameraViewport> {
public:
    engine::Ref<engine::Camera> m_Camera;
    void Awake() override;
    void ResetViewport();
    void RestoreViewport();
};

class BlackSideControl : public engine::Behaviour {
public:
    void Awake() override;
};

class IsLongScreen : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> short1, short2, long1, long2;
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// With a notch (UIScreenAdaptive::isNotch, from the device's answer at boot) both cameras
// leave 5 % of the screen free at the top and the bottom.
class CameraAdaptive : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> mainCamera, processCamera;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class KTCameraGyroController : public engine::Behaviour {
public:
    float cameraVertRotateRateScale = 1, cameraHoriRotateRateScale = 1, cameraRestoreRate = 1;
    engine::Ref<engine::Transform> ModelTransform;
    float modelVertRotateRateScale = 1, modelHoriRotateRateScale = 1, modelRestoreRate = 1;

    void StartGyro();
    void Init();
    void StopGyro();
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
    engine::Quaternion restRotation() const { return _cameraInitRotation; }

private:
    void CameraRotateControl();
    engine::Quaternion _cameraInitRotation = engine::Quaternion::identity();
    engine::Vector3 _modelInitPos;
    bool _isStartGyro = false;
};

// The letterbox column of a screen: x and width as fractions (full width when not wider than 9:16).
engine::Rect LetterboxViewport(int width, int height);
