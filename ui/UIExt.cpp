/*
 * Resolves layer names to numbers and applies them to a whole object tree. The public overloads
 * all end in Walk, which goes depth first from parent to children.
 */
#include "ui/UIExt.h"

#include <optional>
#include <string>

#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/render/ParticleSystem.h"

namespace {

void Walk(engine::SceneObject* go, int layer, std::optional<int> layerParticles, bool bFileSkillIndicator) {
    if (!go) return;
    // Returning here skips the children as well as the tagged object itself.
    if (bFileSkillIndicator && go->CompareTag("SCI")) return;
    // Decided per object: a plain child below a particle system still gets the ordinary layer.
    // Without layerParticles the component lookup is skipped.
    bool particles = layerParticles && go->GetComponent<engine::ParticleSystem>() != nullptr;
    go->SetLayer(particles ? *layerParticles : layer);
    for (const auto& child : go->children()) Walk(child.get(), layer, layerParticles, bFileSkillIndicator);
}

int LayerOf(std::string_view name) {
    int layer = engine::LayerMask::NameToLayer(name);
    if (layer < 0) engine::Log::Error("UIExt.SetLayer: no layer named \"" + std::string(name) + "\"");
    return layer;
}

}  // namespace

void UIExt::SetLayer(engine::SceneObject* go, std::string_view layerName, bool bFileSkillIndicator) {
    int layer = LayerOf(layerName);
    if (layer >= 0) SetLayerRecursively(go, layer, bFileSkillIndicator);
}

void UIExt::SetLayer(engine::SceneObject* go, std::string_view layerName, std::string_view particleLayerName,
                     bool bFileSkillIndicator) {
    // Both names are resolved before anything is changed, so one unknown name leaves the tree
    // untouched and two unknown names are both logged.
    int layer = LayerOf(layerName);
    int particles = LayerOf(particleLayerName);
    if (layer >= 0 && particles >= 0) SetLayerRecursively(go, layer, particles, bFileSkillIndicator);
}

void UIExt::SetLayerRecursively(engine::SceneObject* go, int layer, bool bFileSkillIndicator) {
    Walk(go, layer, std::nullopt, bFileSkillIndicator);
}

void UIExt::SetLayerRecursively(engine::SceneObject* go, int layer, int layerParticles, bool bFileSkillIndicator) {
    Walk(go, layer, layerParticles, bFileSkillIndicator);
}
