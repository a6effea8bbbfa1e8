#pragma once
// Sets the render layer of a scene object and all its descendants. With
// bFileSkillIndicator a subtree whose root is tagged "SCI" is left as it is.
#include <string_view>

namespace engine {
class SceneObject;
}

class UIExt {
public:
    // By layer name (the engine's layer table); an unknown name is logged and changes nothing.
    static void SetLayer(engine::SceneObject* go, std::string_view layerName, bool bFileSkillIndicator);
    static void SetLayer(engine::SceneObject* go, std::string_view layerName, std::string_view particleLayerName,
                         bool bFileSkillIndicator);
    static void SetLayer(engine::SceneObject* go, int layer, bool bFileSkillIndicator) {
        SetLayerRecursively(go, layer, bFileSkillIndicator);
    }
    static void SetLayer(engine::SceneObject* go, int layer, int layerParticles, bool bFileSkillIndicator) {
        SetLayerRecursively(go, layer, layerParticles, bFileSkillIndicator);
    }
    static void SetLayerRecursively(engine::SceneObject* go, int layer, bool bFileSkillIndicator);
    // An object carrying a particle system takes layerParticles instead of layer.
    static void SetLayerRecursively(engine::SceneObject* go, int layer, int layerParticles, bool bFileSkillIndicator);
};
