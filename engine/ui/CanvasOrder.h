#pragma once
// The order of overlay canvases among the others. Overlay canvases (and camera-mode
// canvases without a camera) are ordered among the canvases of the screen camera by
// sorting layer, then sorting order, as those are among themselves, and stand above them
// only at an equal sorting; without a screen camera they stand over every camera. The
// renderer draws, and the event system hits, by this one rule.
namespace engine {

class Camera;
class Canvas;

// Whether the (root) canvas draws in screen pixels over the cameras' views: overlay mode,
// or camera mode without a camera.
bool DrawsAsOverlay(const Canvas& root);
// The camera whose canvases the overlay canvases are ordered among: the deepest enabled
// camera that an active root camera-mode canvas draws with; null when there is none.
Camera* ScreenCamera();

}  // namespace engine
