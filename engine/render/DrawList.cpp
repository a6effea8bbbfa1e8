/*
 * Turns the views of a gathered frame into per-camera draw lists, adding mesh outlines and
 * particle quads to the renderers already chosen. RecordDrawList drives the two collectors; the
 * DrawList methods search the result.
 */
#include "engine/render/DrawList.h"

#include "engine/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace engine {

// The pointer leads into `views`, so it lasts only while the list is alive and unchanged.
const OutlineDraw* DrawList::OutlineOf(const Renderer* r) const {
    for (const auto& view : views)
        for (const auto& o : view.outlines)
            if (o.renderer == r) return &o;
    return nullptr;
}

std::vector<ParticleQuad> DrawList::ParticlesOf(const ParticleSystem* ps) const {
    std::vector<ParticleQuad> out;
    for (const auto& view : views)
        for (const auto& p : view.particles)
            if (p.system == ps) out.push_back(p);
    return out;
}

std::vector<OutlineDraw> OutlinesOf(const CameraView& view) {
    std::vector<OutlineDraw> out;
    for (Renderer* r : view.renderers)
        if (r->outlined() && dynamic_cast<MeshRenderer*>(r)) out.push_back({r, r->outlineColor(), r->outlineWidth()});
    return out;
}

std::vector<ParticleQuad> ParticlesSeenBy(const Camera& camera) {
    std::vector<ParticleQuad> out;
    for (ParticleSystem* ps : Rendering::particleSystems()) {
        // Layer 5 tests bit 32; a mask of -1 passes every layer.
        if (!(camera.cullingMask() & (1 << ps->sceneObject()->layer()))) continue;
        for (const auto& p : ps->particles()) out.push_back({ps, p.position, ps->SizeOf(p), ps->ColorOf(p)});
    }
    return out;
}

DrawList RecordDrawList(const RenderFrame& frame) {
    DrawList list;
    list.frame = frame.frame;
    for (const CameraView& view : frame.views) {
        // ParticlesSeenBy needs a camera, so a view without one is left out and the list may hold
        // fewer views than the frame.
        if (!view.camera) continue;
        list.views.push_back({view.camera, view.renderers, OutlinesOf(view), ParticlesSeenBy(*view.camera)});
    }
    return list;
}

}  // namespace engine
