/*
 * Keeps the list of enabled canvases, places the root ones on screen, and answers which canvas or
 * camera governs a nested one. Enabling the first canvas subscribes ForceUpdateCanvases to the
 * render event, which then runs pending layout rebuilds and UpdateRootLayout on the roots. That
 * step takes its scale from an enabled CanvasScaler on the same object. Group state is not cached:
 * CanvasGroupsOf recomputes it by walking up the hierarchy.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"

#include <algorithm>
#include <cmath>

#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EnabledRegistry.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct CanvasState {
    std::vector<Canvas*> enabled;
    // Keeps later canvases from adding a second render callback. It is reset together with the
    // list, so the first canvas enabled after a runtime reset subscribes again.
    bool subscribed = false;
};

CanvasState& canvases() {
    static CanvasState* s = [] {
        Runtime::AddResetHook([] { *s = CanvasState(); });
        return new CanvasState();
    }();
    return *s;
}

// The search starts at the parent object, since starting at the canvas's own object would find the
// canvas itself.
Canvas* ParentCanvas(const Canvas* c) {
    SceneObject* p = c->sceneObject()->parent();
    return p ? p->GetComponentInParent<Canvas>(true) : nullptr;
}

}  // namespace

void Canvas::SetSortingLayerName(const std::string& name) { sortingLayer_ = SortingLayer::Known(name); }

int Canvas::sortingLayerID() const { return SortingLayer::NameToID(sortingLayer_); }

bool Canvas::isRootCanvas() const { return ParentCanvas(this) == nullptr; }

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = ParentCanvas(c)) c = p;
    return const_cast<Canvas*>(c);
}

// Climbs until a canvas overrides sorting or no parent is left. With root A, overriding B inside
// it and plain C inside B, C sorts as B and A is never consulted.
const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideSorting_) {
        Canvas* p = ParentCanvas(c);
        if (!p) break;
        c = p;
    }
    return c;
}

Camera* Canvas::eventCamera() const {
    // Mode and camera come from the root, so a nested canvas's own settings have no effect here.
    const Canvas* root = rootCanvas();
    switch (root->renderMode_) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera_.get();
        case RenderMode::WorldSpace: return root->worldCamera_ ? root->worldCamera_.get() : Camera::main();
    }
    return nullptr;
}

void Canvas::UpdateRootLayout() {
    if (!isRootCanvas() || renderMode_ == RenderMode::WorldSpace) return;
    RectTransform* rt = EnsureRectTransform(sceneObject());
    Camera* cam = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.get() : nullptr;
    Vector2 screen = cam ? cam->pixelRect().size()
                         : Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // Without an enabled scaler, the factor last set or computed stays in force.
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        scaleFactor_ = scaler->ScaleFor(screen, Screen::dpi());
        referencePixelsPerUnit_ = scaler->referencePixelsPerUnit;
    }
    // Both anchors at one point make the size delta the whole size, and the centred pivot makes
    // the position below the middle of the screen. In overlay mode, an 800x600 screen at factor 2
    // gives a 400x300 rect, scaled by 2 and placed at (400, 300).
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(screen / scaleFactor_);
    Vector3 position{screen.x * 0.5f, screen.y * 0.5f, 0};
    Quaternion rotation = Quaternion::identity();
    float k = scaleFactor_;
    if (cam) {
        // Facing the camera at the plane distance, filling its view.
        float viewHeight = cam->orthographic() ? cam->orthographicSize() * 2
                                               : 2 * planeDistance_ * std::tan(cam->fieldOfView() * kDeg2Rad * 0.5f);
        // World units per canvas unit. An orthographic size of 5 sees 10 units; over a 600 pixel
        // viewport at factor 2 the canvas is 300 high, so k is 10 / 300, about 0.033.
        k = viewHeight / (screen.y / scaleFactor_);
        rotation = cam->transform()->rotation();
        position = cam->ViewportToWorldPoint({0.5f, 0.5f, planeDistance_});
    }
    // The canvas may sit below plain objects: undo their scale.
    Vector3 lossy = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
    // A parent scale of 0 cannot be undone, so the value passes through undivided. Otherwise k = 2
    // under a parent scaled 0.5 gives a local scale of 4, for a net 2.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    rt->SetRotation(rotation);
    rt->SetLocalScale({div(k, lossy.x), div(k, lossy.y), div(k, lossy.z)});
    rt->SetPosition(position);
}

void Canvas::ForceUpdateCanvases() {
    LayoutRebuilder::RebuildPending();
    for (Canvas* c : allCanvases())
        if (c->isRootCanvas()) c->UpdateRootLayout();
}

// Returns a copy, so canvases enabled or disabled during a caller's loop do not invalidate its
// iteration.
std::vector<Canvas*> Canvas::allCanvases() { return canvases().enabled; }

void Canvas::Awake() {
    EnsureRectTransform(sceneObject());
    // This second registry holds the canvas from Awake to OnDestroy, disabled or not; the one in
    // OnEnable holds it only while enabled. Each Add needs its Remove in the matching callback.
    EnabledRegistry<Canvas, 1>::Add(sceneObject(), this);
}

void Canvas::OnDestroy() { EnabledRegistry<Canvas, 1>::Remove(sceneObject(), this); }

void Canvas::OnEnable() {
    EnabledRegistry<Canvas>::Add(sceneObject(), this);
    auto& s = canvases();
    s.enabled.push_back(this);
    Rendering::EnsureStage();
    if (!s.subscribed) {
        s.subscribed = true;
        Rendering::willRender().Add([] { ForceUpdateCanvases(); });
    }
    // Lay out at once, so the rect is usable before the next render event.
    UpdateRootLayout();
}

void Canvas::OnDisable() {
    EnabledRegistry<Canvas>::Remove(sceneObject(), this);
    std::erase(canvases().enabled, this);
}

void CanvasGroup::OnEnable() { EnabledRegistry<CanvasGroup>::Add(sceneObject(), this); }
void CanvasGroup::OnDisable() { EnabledRegistry<CanvasGroup>::Remove(sceneObject(), this); }


void Canvas::VisitFields(FieldVisitor& v) {
    v.Field("renderMode", renderMode_);
    v.Field("worldCamera", worldCamera_);
    v.Field("planeDistance", planeDistance_);
    v.Field("overrideSorting", overrideSorting_);
    v.Field("sortingOrder", sortingOrder_);
    v.Field("sortingLayerName", sortingLayer_);
    // The visitor is handed the field itself, bypassing SetSortingLayerName, so the fallback for
    // unknown names is applied again here.
    sortingLayer_ = SortingLayer::Known(sortingLayer_);
}

float CanvasScaler::ScaleFor(Vector2 screen, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return scaleFactor > 0 ? scaleFactor : 1;
        case ScaleMode::ScaleWithScreenSize: {
            // Empty sizes would lead to a division by zero or the logarithm of 0.
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
            // For a 1600x600 screen and an 800x600 reference, w = 2 and h = 1. Expand picks 1,
            // giving a 1600x600 canvas that is never smaller than the reference; Shrink picks 2,
            // giving 800x300, never larger.
            float w = screen.x / referenceResolution.x, h = screen.y / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::Expand: return std::min(w, h);
                case ScreenMatchMode::Shrink: return std::max(w, h);
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                    // Blending logarithms treats doubling and halving as equal and opposite: w =
                    // 2, h = 0.5 and m = 0.5 give 1, where a plain average would give 1.25.
                    return std::pow(2.0f, std::log2(w) * (1 - m) + std::log2(h) * m);
                }
            }
            return 1;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float current = dpi > 0 ? dpi : fallbackScreenDPI;
            // Units per inch, indexed by Unit, so the order must follow that enum. Points at 96
            // dpi give 96 / 72, about 1.33 pixels per unit.
            static constexpr float kPerInch[] = {2.54f, 25.4f, 1, 72, 6};
            return current / kPerInch[static_cast<int>(physicalUnit)];
        }
    }
    return 1;
}

void CanvasScaler::VisitFields(FieldVisitor& v) {
    v.Field("uiScaleMode", uiScaleMode);
    v.Field("scaleFactor", scaleFactor);
    v.Field("referenceResolution", referenceResolution);
    v.Field("screenMatchMode", screenMatchMode);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("physicalUnit", physicalUnit);
    v.Field("fallbackScreenDPI", fallbackScreenDPI);
    v.Field("referencePixelsPerUnit", referencePixelsPerUnit);
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
    v.Field("alpha", alpha_);
    v.Field("interactable", interactable_);
    v.Field("blocksRaycasts", blocksRaycasts_);
    v.Field("ignoreParentGroups", ignoreParentGroups_);
}

void GraphicRaycaster::VisitFields(FieldVisitor& v) { v.Field("ignoreReversedGraphics", ignoreReversedGraphics); }

GroupState CanvasGroupsOf(const SceneObject* object) {
    GroupState s;
    for (const SceneObject* o = object; o; o = o->parent()) {
        // Disabled groups are not in the registry and so have no effect.
        auto* g = EnabledRegistry<CanvasGroup>::Find(o);
        if (!g) continue;
        s.alpha *= g->alpha();
        s.interactable = s.interactable && g->interactable();
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
        // Tested after the group's own values are merged: it still counts, and only those above it
        // are skipped. Two nested groups at alpha 0.5 give 0.25, or 0.5 if the inner one ignores
        // its parents.
        if (g->ignoreParentGroups()) break;
    }
    return s;
}

ENGINE_REGISTER_COMPONENT(Canvas);
ENGINE_REGISTER_COMPONENT(CanvasScaler);
ENGINE_REGISTER_COMPONENT(CanvasGroup);
ENGINE_REGISTER_COMPONENT(GraphicRaycaster);

// Expects a root canvas, as it reads the mode directly. Camera mode without a camera counts as
// overlay, matching UpdateRootLayout, which then uses the screen size and pixel positions.
bool DrawsAsOverlay(const Canvas& root) {
    return root.renderMode() == RenderMode::ScreenSpaceOverlay ||
           (root.renderMode() == RenderMode::ScreenSpaceCamera && !root.worldCamera());
}

Camera* ScreenCamera() {
    Camera* best = nullptr;
    for (Canvas* c : Canvas::allCanvases()) {
        if (c->renderMode() != RenderMode::ScreenSpaceCamera || !c->isRootCanvas() || !c->sceneObject()->activeInHierarchy())
            continue;
        Camera* cam = c->worldCamera();
        if (!cam || !cam->isActiveAndEnabled()) continue;
        // The strict comparison keeps the earliest enabled canvas's camera when depths tie. The
        // result is null if no canvas qualifies.
        if (!best || cam->depth() > best->depth()) best = cam;
    }
    return best;
}

}  // namespace engine
