#pragma once
// Sets the render layer of a scene object and all its descendants. With
// bFileSkillIndicator a subtree whose root is tagged "SCI" is left as it is.
namespace engine {
class SceneObject;
}

class UIExt {
public:
    static void SetLayer(engine::SceneObject* go, int layer, bool bFileSkillIndicator) {
        SetLayerRecursively(go, layer, bFileSkillIndicator);
    }
    static void SetLayerRecursively(engine::SceneObject* go, int layer, bool bFileSkillIndicator);
};
