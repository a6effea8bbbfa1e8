#pragma once
// What a frame draws beyond the gathered renderers: the highlight outlines of the outlined
// meshes and the live particles of the playing effects, per camera. The GPU backend draws
// from these lists and the headless backend can record them, so tests read what would be
// drawn.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Camera;
class ParticleSystem;
class Renderer;
struct CameraView;
struct RenderFrame;

// One particle as a quad facing the camera: centre (world), edge length, colour.
struct ParticleQuad {
    const ParticleSystem* system = nullptr;
    Vector3 position;
    float size = 0;
    Color color;
};

struct OutlineDraw {
    Renderer* renderer = nullptr;
    Color color;
    float width = 0;
};

struct ViewDrawList {
    Camera* camera = nullptr;
    std::vector<Renderer*> renderers;  // in drawing order
    std::vector<OutlineDraw> outlines;
    std::vector<ParticleQuad> particles;
};

struct DrawList {
    int frame = 0;
    std::vector<ViewDrawList> views;  // cameras by depth
    // The outline of `r` in some view, or none.
    const OutlineDraw* OutlineOf(const Renderer* r) const;
    // The particles of `ps` in the views, in view order.
    std::vector<ParticleQuad> ParticlesOf(const ParticleSystem* ps) const;
};

// The outlined mesh renderers of a view, in its drawing order.
std::vector<OutlineDraw> OutlinesOf(const CameraView& view);
// The live particles of the active effects on layers the camera draws.
std::vector<ParticleQuad> ParticlesSeenBy(const Camera& camera);
DrawList RecordDrawList(const RenderFrame& frame);

}  // namespace engine
