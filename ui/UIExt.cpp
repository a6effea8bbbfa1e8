#include "ui/UIExt.h"

#include "engine/Object.h"

void UIExt::SetLayerRecursively(engine::SceneObject* go, int layer, bool bFileSkillIndicator) {
    if (!go) return;
    if (bFileSkillIndicator && go->CompareTag("SCI")) return;
    go->SetLayer(layer);
    for (const auto& child : go->children()) SetLayerRecursively(child.get(), layer, bFileSkillIndicator);
}
