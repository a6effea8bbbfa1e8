#include "ui/UIExt.h"

#include <optional>

#include "engine/Object.h"
#include "engine/render/ParticleSystem.h"

namespace {

void Walk(engine::SceneObject* go, int layer, std::optional<int> layerParticles, bool bFileSkillIndicator) {
    if (!go) return;
    if (bFileSkillIndicator && go->CompareTag("SCI")) return;
    bool particles = layerParticles && go->GetComponent<engine::ParticleSystem>() != nullptr;
    go->SetLayer(particles ? *layerParticles : layer);
    for (const auto& child : go->children()) Walk(child.get(), layer, layerParticles, bFileSkillIndicator);
}

}  // namespace

void UIExt::SetLayerRecursively(engine::SceneObject* go, int layer, bool bFileSkillIndicator) {
    Walk(go, layer, std::nullopt, bFileSkillIndicator);
}

void UIExt::SetLayerRecursively(engine::SceneObject* go, int layer, int layerParticles, bool bFileSkillIndicator) {
    Walk(go, layer, layerParticles, bFileSkillIndicator);
}
