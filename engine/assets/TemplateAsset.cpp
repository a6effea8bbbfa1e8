/*
 * Registers the decoder that turns template text into a TemplateAsset, which owns the template's
 * object tree and destroys it on release.
 */
#include "engine/assets/TemplateAsset.h"

#include <mutex>

#include "engine/Template.h"
#include "engine/assets/AssetLayout.h"
#include "engine/assets/AssetStore.h"

namespace engine {

TemplateAsset::TemplateAsset(std::string name, SceneObject* root) : Asset(std::move(name)), root_(root) {}

// In a destructor the virtual call runs this class's own OnRelease.
TemplateAsset::~TemplateAsset() { OnRelease(); }

void TemplateAsset::OnRelease() {
    if (SceneObject* r = root_.get()) DestroyImmediate(r);
    // Lets the destructor call OnRelease again after an earlier release without destroying
    // anything twice.
    root_.Reset();
}

void TemplateAsset::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        AssetTypes::Register<TemplateAsset>(
            {AssetLayout::kTemplateSuffix},
            [](const AssetSource& src) -> AssetList {
                SceneObject* root = Template::LoadFromText(ToString(src.bytes), src.entry);
                if (!root) return {};
                return {std::make_shared<TemplateAsset>(src.name, root)};
            },
            true);
    });
}

namespace {
// Registers during static initialisation; call_once makes later explicit calls do nothing.
const bool kRegistered = (TemplateAsset::Register(), true);
}  // namespace

}  // namespace engine
