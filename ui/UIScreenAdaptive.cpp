/*
 * Fits UI panels, backgrounds, cameras and fixed positions to the shape of the device screen. The
 * notch state is static and shared: Init fills it from the device model or by asking the native
 * side, and native answers change it later through callbacks. UIScreenAdaptive panels compare that
 * state with what they last applied in Update and move their anchors when it differs.
 * UIScreenAdaptiveExcept reads the same state, but once, in Start. The background, camera and
 * position classes work from canvas, screen or parent sizes alone and ignore the notch.
 */
#include "ui/UIScreenAdaptive.h"

#include <cmath>

#include "core/NativeTool.h"
#include "core/ReflectionUtils.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT(UIScreenAdaptive);
ENGINE_REGISTER_COMPONENT(UIScreenAdaptiveExcept);
ENGINE_REGISTER_COMPONENT(UIBgAdaptive);
ENGINE_REGISTER_COMPONENT(UIBgHeightAdaptive);
ENGINE_REGISTER_COMPONENT(UIBgWidthAdaptive);
ENGINE_REGISTER_COMPONENT(UICameraViewport);
ENGINE_REGISTER_COMPONENT(UIFixPos);

namespace {

// The system-wide notch state, readable by name.
[[maybe_unused]] const bool kStaticFieldsListed = [] {
    using KStore::ReflectionUtils;
    ReflectionUtils::RegisterStaticField("UIScreenAdaptive", "isNotch", &UIScreenAdaptive::isNotch);
    ReflectionUtils::RegisterStaticField("UIScreenAdaptive", "notchRate", &UIScreenAdaptive::notchRate);
    ReflectionUtils::RegisterStaticField("UIScreenAdaptive", "minigameNotchRate", &UIScreenAdaptive::minigameNotchRate);
    ReflectionUtils::RegisterStaticField("UIScreenAdaptive", "newRateChange", &UIScreenAdaptive::newRateChange);
    ReflectionUtils::RegisterStaticField("UIScreenAdaptive", "oldRateChange", &UIScreenAdaptive::oldRateChange);
    return true;
}();

// The native answers are listened to once for the whole system (not once per panel).
bool& subscribed() {
    // The first call also registers the reset hook. Clearing the flag there makes the next Init
    // subscribe again after a runtime reset, and the notch values return to their defaults with
    // it.
    static bool* flag = [] {
        engine::Runtime::AddResetHook([] {
            *flag = false;
            UIScreenAdaptive::newRateChange = false;
            UIScreenAdaptive::oldRateChange = false;
            UIScreenAdaptive::isNotch = false;
            UIScreenAdaptive::notchRate = 0.05f;
            UIScreenAdaptive::minigameNotchRate = 0.05f;
            UIScreenAdaptive::isIOS = false;
            UIScreenAdaptive::deviceModel.clear();
            UIScreenAdaptive::longScreen.reset();
        });
        return new bool(false);
    }();
    return *flag;
}

// Rounds half to even, as the screen-ratio test does.
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// Compares the ratios in whole tenths, so small differences do not count. Against 9:16, a
// 1080x1920 screen gives 18 against 18 and is not longer, while 1080x2340 gives 22 against 18 and
// is.
bool UIScreenAdaptive::IsLongThan(float sizeW, float sizeH) {
    float ratio = static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
    return RoundEven(ratio * 10) > RoundEven(sizeH / sizeW * 10);
}

// Measured at the first use after start (a runtime reset starts anew); later size changes
// do not move it.
bool UIScreenAdaptive::isLongScreen() {
    if (!longScreen) longScreen = IsLongThan(9, 16);
    return *longScreen;
}

bool UIScreenAdaptive::IsIPhoneX() {
    for (const char* m : {"iPhone10,3", "iPhone10,6", "iPhone11,8", "iPhone11,2", "iPhone11,6", "iPhone12,1",
                          "iPhone12,3", "iPhone12,5"})
        if (deviceModel == m) return true;
    return false;
}

// Runs from the Awake of each panel, so the subscription is guarded while the native query is
// repeated. On iOS the model list decides isNotch at once.
void UIScreenAdaptive::Init() {
    if (isIOS) {
        if (IsIPhoneX()) {
            notchRate = 0.05f;
            isNotch = true;
        } else {
            isNotch = false;
        }
    } else {
        HasNotch();
    }
    if (!subscribed()) {
        KStore::NativeTool::getNotchScaleCallback().Add(&UIScreenAdaptive::onGetNotchScaleCallback);
        KStore::NativeTool::hasNotchCallback().Add(&UIScreenAdaptive::onHasNotchCallback);
        subscribed() = true;
    }
    KStore::NativeTool::KTHasNotch();
}

void UIScreenAdaptive::HasNotch() { KStore::NativeTool::CallToolUtils("hasNotch"); }

void UIScreenAdaptive::GetNotchRate() {
    if (!isIOS) KStore::NativeTool::KTGetNotchScale();
}

// Panels use the current notchRate until the scale answer arrives. On iOS no scale is requested,
// so the rate stays as it was.
void UIScreenAdaptive::SetHasNotch(bool hasNotch) {
    isNotch = hasNotch;
    GetNotchRate();
}

// Rates below 0.03 are raised to 0.03. A difference between newRateChange and oldRateChange is the
// signal for Update; setting the opposite of the old value, not toggling, means two scales
// arriving before an Update do not cancel out.
void UIScreenAdaptive::SetNotchScale(float scale) {
    notchRate = scale < 0.03f ? 0.03f : scale;
    newRateChange = !oldRateChange;
}

void UIScreenAdaptive::onGetNotchScaleCallback(float scale) {
    engine::Log::Info("onGetNotchScaleCallback :" + std::to_string(scale));
    SetNotchScale(scale);
}

UIRetract UIScreenAdaptive::GetUIRetract(bool minigame) {
    UIRetract r;
    if (isNotch) {
        // Long screens take minigameNotchRate even for ordinary panels. SetNotchScale changes only
        // notchRate, so a reported scale does not alter the inset there.
        float x = minigame || isLongScreen() ? minigameNotchRate : notchRate;
        r.bottom = x;
        r.top = 1 - x;
    }
    return r;
}

UIRetract UIScreenAdaptive::GetUIAgainstRetract() {
    float k = notchRate / (1 - 2 * notchRate);
    return UIRetract{-k, 1 + k, 0, 1};
}

// The inset in units of a layout 750 wide: a 1125x2436 screen is 1624 units high, so a rate of
// 0.05 gives 81.2.
float UIScreenAdaptive::GetAdaptivePixel() {
    if (!isNotch) return 0;
    return static_cast<float>(engine::Screen::height()) * 750 / static_cast<float>(engine::Screen::width()) * notchRate;
}

// Depends on the panel's own minigameAdaptive flag and not on isNotch, so it can be non-zero on a
// screen without a notch.
float UIScreenAdaptive::GetAdaptivePixelMini() const {
    if (!minigameAdaptive) return 0;
    return static_cast<float>(engine::Screen::height()) * 750 / static_cast<float>(engine::Screen::width()) *
           minigameNotchRate;
}

void UIScreenAdaptive::Awake() {
    Init();
    panel = engine::RectTransform::Of(transform());
    if (isNotch) SafeAreaUpdate();
    // Remembers the state just applied; if a native answer changes isNotch later, Update sees the
    // difference and lays the panel out again.
    curType = isNotch;
}

void UIScreenAdaptive::Update() {
    if (curType == isNotch && newRateChange == oldRateChange) return;
    SafeAreaUpdate();
    curType = isNotch;
    newRateChange = oldRateChange;
}

void UIScreenAdaptive::SafeAreaUpdate() {
    if (!panel) return;
    UIRetract r = GetUIRetract(minigameAdaptive);
    // The panel keeps the full height from the bottom edge; only the top is pulled in.
    anchorMin = {r.left, 0};
    anchorMax = {r.right, r.top};
    // Anchors are written only when they differ, but OnAdaptive runs on every pass that has a
    // panel, even if nothing moved.
    if (panel->anchorMin() != anchorMin || panel->anchorMax() != anchorMax) {
        panel->SetAnchorMin(anchorMin);
        panel->SetAnchorMax(anchorMax);
    }
    if (OnAdaptive) OnAdaptive();
}

void UIScreenAdaptive::VisitFields(engine::FieldVisitor& v) { v.Field("minigameAdaptive", minigameAdaptive); }

void UIScreenAdaptiveExcept::Start() {
    panel = engine::RectTransform::Of(transform());
    if (UIScreenAdaptive::isNotch) Except();
}

// Without a notch this restores a full stretch over the parent, so it can also undo an earlier
// extension.
void UIScreenAdaptiveExcept::Except() {
    if (UIScreenAdaptive::isNotch) {
        UIRetract r = UIScreenAdaptive::GetUIAgainstRetract();
        anchorMin = {r.left, r.bottom};
        anchorMax = {r.right, r.top};
    } else {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
    }
    if (panel && (panel->anchorMin() != anchorMin || panel->anchorMax() != anchorMax)) {
        panel->SetAnchorMin(anchorMin);
        panel->SetAnchorMax(anchorMax);
    }
}

void UIBgAdaptive::ScaleBg() {
    auto* rect = engine::RectTransform::Of(transform());
    if (!rect) return;
    // The canvas size replaces the width and height fields; without a CanvasScaler above, the
    // field values are used as they are.
    if (auto* scaler = GetComponentInParent<engine::CanvasScaler>(true))
        if (auto* canvasRect = engine::RectTransform::Of(scaler->transform())) {
            engine::Rect r = canvasRect->rect();
            width = r.width;
            height = r.height;
        }
    engine::Vector2 own = rect->sizeDelta();
    // A stretched background has no size of its own to scale from.
    if (width == 0 || height == 0 || own.x == 0 || own.y == 0) return;
    float s = 1;
    switch (mode()) {
        // Cover takes the larger factor so that no gap is left: a 750x1334 image on a 750x1624
        // canvas gets max(1, 1.217), and its width overflows to about 913.
        case Mode::Cover: s = std::max(width / own.x, height / own.y); break;
        case Mode::Height: s = height / own.y; break;
        case Mode::Width: s = width / own.x; break;
    }
    transform()->SetLocalScale({s, s, transform()->localScale().z});
}

void UIBgAdaptive::VisitFields(engine::FieldVisitor& v) {
    v.Field("width", width);
    v.Field("height", height);
}

void UICameraViewport::Awake() {
    // Only a root object is kept across scene loads; a child shares the fate of its parent.
    if (!transform()->parent()) engine::DontDestroyOnLoad(sceneObject());
    m_Camera = GetComponent<engine::Camera>();
    if (m_Camera) m_Camera->SetUseOcclusionCulling(false);
    ResetViewport();
}

void UICameraViewport::ResetViewport() {
    m_Camera = GetComponent<engine::Camera>();
    if (!m_Camera) return;
    lastWidth = engine::Screen::width();
    lastHeight = engine::Screen::height();
    float w = static_cast<float>(lastWidth), h = static_cast<float>(lastHeight);
    // 0.5625 is 9/16. A wider screen gets a centred 9:16 strip: at 1200x1600, part is 900/1200 =
    // 0.75 and the strip starts at 0.125. Narrower screens are filled completely.
    if (w / h > 0.5625f) {
        float part = h * 9 / 16 / w;
        m_Camera->SetRect(engine::Rect((1 - part) / 2, 0, part, 1));
    } else {
        m_Camera->SetRect(engine::Rect(0, 0, 1, 1));
    }
}

// Keeps a position proportional to the parent, each axis on its own: x 100 designed for a width of
// 750 becomes 200 in a parent 1500 wide. FatherWidth and Fatherheight are divisors and must not be
// zero. It runs once, so a later resize of the parent does not recompute it.
void UIFixPos::Start() {
    engine::Vector2 ratio{oriPosX / FatherWidth, oriPosY / Fatherheight};
    auto* self = engine::RectTransform::Of(transform());
    auto* father = transform()->parent() ? engine::RectTransform::Of(transform()->parent()) : nullptr;
    if (!self || !father) return;
    engine::Rect r = father->rect();
    self->SetAnchoredPosition({r.width * ratio.x, r.height * ratio.y});
}

void UIFixPos::VisitFields(engine::FieldVisitor& v) {
    v.Field("oriPosX", oriPosX);
    v.Field("oriPosY", oriPosY);
    v.Field("FatherWidth", FatherWidth);
    v.Field("Fatherheight", Fatherheight);
}
