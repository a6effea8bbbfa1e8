/*
 * Fits the match scene to the screen's shape and tilts the camera with the device. The first
 * components decide once, as they wake or start, from the screen size or the notch flag. The
 * gyroscope controller works every frame between its start and stop: it turns the camera by the
 * measured rotation and then eases it back towards the pose stored at the start.
 */
#include "match/ScreenAdaptation.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "ui/UIScreenAdaptive.h"

ENGINE_REGISTER_COMPONENT(MainCameraViewport);
ENGINE_REGISTER_COMPONENT(BlackSideControl);
ENGINE_REGISTER_COMPONENT(IsLongScreen);
ENGINE_REGISTER_COMPONENT(CameraAdaptive);
ENGINE_REGISTER_COMPONENT(KTCameraGyroController);

namespace {
// 0.5625 is 9/16. The casts matter, since whole-number division would give 0 for a portrait
// screen.
bool WiderThanNineBySixteen() {
    return static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height()) > 0.5625f;
}
}  // namespace

engine::Rect LetterboxViewport(int width, int height) {
    if (static_cast<float>(width) / static_cast<float>(height) <= 0.5625f) return {0, 0, 1, 1};
    // The column is as wide as 9/16 of the height. For 1536 x 2048 that is 1152 pixels, so w =
    // 0.75 and x = 0.125.
    float w = static_cast<float>(height) * 9 / (static_cast<float>(width) * 16);
    return {(1 - w) / 2, 0, w, 1};
}

void MainCameraViewport::Awake() {
    m_Camera = GetComponent<engine::Camera>();
    if (m_Camera) m_Camera->SetUseOcclusionCulling(false);
    ResetViewport();
}

// On a screen of 9:16 or narrower the camera's rectangle is left as it is, not reset to full.
void MainCameraViewport::ResetViewport() {
    if (m_Camera && WiderThanNineBySixteen())
        m_Camera->SetRect(LetterboxViewport(engine::Screen::width(), engine::Screen::height()));
}

void MainCameraViewport::RestoreViewport() {
    if (m_Camera) m_Camera->SetRect({0, 0, 1, 1});
}

// The bars follow the same test as the letterbox, so they are shown just when the column leaves
// room at the sides.
void BlackSideControl::Awake() { sceneObject()->SetActive(WiderThanNineBySixteen()); }

void IsLongScreen::VisitFields(engine::FieldVisitor& v) {
    v.Field("short1", short1);
    v.Field("short2", short2);
    v.Field("long1", long1);
    v.Field("long2", long2);
}

void IsLongScreen::Awake() {
    // Whole-number division is enough for this threshold: 2340 / 1080 gives 2 and counts as long,
    // 1920 / 1080 gives 1 and doesn't.
    const bool isLong = engine::Screen::height() / engine::Screen::width() >= 2;
    for (auto* o : {short1.get(), short2.get()})
        if (o) o->SetActive(!isLong);
    for (auto* o : {long1.get(), long2.get()})
        if (o) o->SetActive(isLong);
}

void CameraAdaptive::VisitFields(engine::FieldVisitor& v) {
    v.Field("mainCamera", mainCamera);
    v.Field("processCamera", processCamera);
}

void CameraAdaptive::Start() {
    // Without a notch the cameras keep the rectangles they have.
    if (!UIScreenAdaptive::isNotch) return;
    for (auto* c : {mainCamera.get(), processCamera.get()})
        if (c) c->SetRect({0, 0.05f, 1, 0.9f});
}

void KTCameraGyroController::VisitFields(engine::FieldVisitor& v) {
    v.Field("cameraVertRotateRateScale", cameraVertRotateRateScale);
    v.Field("cameraHoriRotateRateScale", cameraHoriRotateRateScale);
    v.Field("cameraRestoreRate", cameraRestoreRate);
    v.Field("ModelTransform", ModelTransform);
    v.Field("modelVertRotateRateScale", modelVertRotateRateScale);
    v.Field("modelHoriRotateRateScale", modelHoriRotateRateScale);
    v.Field("modelRestoreRate", modelRestoreRate);
}

// Each start takes the current pose as the rest pose, so call it while the camera and the model
// are at rest. After a start in mid-tilt they would settle in the tilted pose.
void KTCameraGyroController::StartGyro() {
    _isStartGyro = true;
    Init();
}

void KTCameraGyroController::Init() {
    if (ModelTransform) _modelInitPos = ModelTransform->localPosition();
    _cameraInitRotation = transform()->localRotation();
    engine::Input::SetGyroEnabled(true);
}

// The camera and the model stay where the last frame left them; nothing moves them back to rest.
void KTCameraGyroController::StopGyro() {
    _isStartGyro = false;
    engine::Input::SetGyroEnabled(false);
}

void KTCameraGyroController::Update() {
    if (_isStartGyro) CameraRotateControl();
}

void KTCameraGyroController::CameraRotateControl() {
    if (!engine::Input::GyroEnabled()) return;
    engine::Vector3 rate = engine::Input::GyroRotationRateUnbiased();
    const float dt = engine::Time::deltaTime();
    engine::Transform* t = transform();
    // The device's turn about x pitches the camera and its turn about y swings it sideways; roll
    // is ignored.
    t->Rotate({cameraVertRotateRateScale * -rate.x, cameraHoriRotateRateScale * -rate.y, 0});
    // The pull back comes after the turn and covers a share of the remaining angle: at rate 1 and
    // a frame of 0.02 s, 2 % of it. A still device thus lets the view drift back to rest.
    t->SetLocalRotation(engine::Quaternion::Slerp(t->localRotation(), _cameraInitRotation, cameraRestoreRate * dt));
    if (auto* model = ModelTransform.get()) {
        // The axes cross over here, because a turn about y shows as a shift along x. The model
        // slides where the camera rotates, then eases back in the same way.
        model->Translate({modelHoriRotateRateScale * -rate.y, modelVertRotateRateScale * -rate.x, 0});
        model->SetLocalPosition(engine::Vector3::Lerp(model->localPosition(), _modelInitPos, modelRestoreRate * dt));
    }
}
