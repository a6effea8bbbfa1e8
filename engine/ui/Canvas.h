#pragma once
// Canvases: the roots UI graphics are drawn and hit-tested under.
//
// A root canvas (one with no canvas above it) in a screen-space mode sizes its rect to
// the screen (or to its camera's viewport) divided by its scale factor: in overlay mode
// the world is the screen in pixels; in camera mode the canvas stands `planeDistance`
// in front of its camera, facing it and filling its view. A nested canvas draws with its
// parent's sorting unless it overrides sorting. Canvases are drawn, and hit-tested, by
// sorting layer, then sorting order (higher on top).
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/render/Camera.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    Camera* worldCamera() const { return worldCamera_.get(); }
    void SetWorldCamera(Camera* c) { worldCamera_ = c; }
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }

    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on) { overrideSorting_ = on; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& sortingLayerName() const { return sortingLayer_; }
    // An unknown name falls back to "Default".
    void SetSortingLayerName(const std::string& name);
    int sortingLayerID() const;

    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas whose sorting this one draws with (itself when root or overriding).
    const Canvas* sortingCanvas() const;
    // The camera that sees this canvas: null for overlay (and camera mode without one);
    // world space falls back to the main camera.
    Camera* eventCamera() const;

    // Sizes and places a root screen-space canvas (the event system and the render stage
    // call it; code that reads positions right after a screen change may too).
    void UpdateRootLayout();
    // Runs the pending layout rebuilds and lays out every root canvas.
    static void ForceUpdateCanvases();
    // Enabled canvases on active objects.
    static std::vector<Canvas*> allCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;
    std::string sortingLayer_ = "Default";
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
};

// Scales a root canvas to the screen.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    Unit physicalUnit = Unit::Points;
    float fallbackScreenDPI = 96;
    float referencePixelsPerUnit = 100;

    // The scale factor for a screen (or camera viewport) of this size.
    float ScaleFor(Vector2 screenSize, float dpi) const;

    void VisitFields(FieldVisitor& visitor) override;
};

// Fades and gates a subtree: alpha multiplies the graphics' alpha; interactable off makes
// its selectables ignore input; blocks-raycasts off lets pointer input pass through its
// graphics. Groups combine down the hierarchy unless one ignores its parents.
class CanvasGroup : public Behaviour {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// Makes the graphics of its canvas (and of nested canvases without a raycaster of their
// own) reachable by the event system.
class GraphicRaycaster : public Behaviour {
public:
    bool ignoreReversedGraphics = true;
    void VisitFields(FieldVisitor& visitor) override;
};

// The combined state of the canvas groups above an object (itself included).
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState CanvasGroupsOf(const SceneObject* object);

}  // namespace engine
