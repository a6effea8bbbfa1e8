#pragma once
// A scene-object template read from a ".tpl" entry of a bundle or of the package: the
// template's root object (outside every scene) held as an asset. Releasing the asset
// destroys the template tree; copies made from it live on.
#include <memory>

#include "engine/Object.h"
#include "engine/assets/Asset.h"

namespace engine {

class TemplateAsset : public Asset {
public:
    TemplateAsset(std::string name, SceneObject* root);
    ~TemplateAsset() override;

    // The template's root, or none once released.
    SceneObject* Root() const { return root_.get(); }

    // Makes sure the ".tpl" decoder is registered (it registers itself when this file is
    // linked in; callers that only use the base type call this once).
    static void Register();

protected:
    void OnRelease() override;

private:
    Ref<SceneObject> root_;
};

}  // namespace engine
