/*
 * Stores shader parameters by name in one map per kind and decodes ".mat" JSON into materials.
 * Lookups never insert: a missing name yields a default, so reading leaves HasProperty unchanged.
 * DecodeMaterial fills a material through the same setters that code uses, and is registered for
 * the file extension at start-up.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"

namespace engine {

Material::Material(std::string shaderName, std::string name) : Asset(std::move(name)), shader_(std::move(shaderName)) {}

std::shared_ptr<Material> Material::Instantiate(const Material& original) {
    auto m = std::make_shared<Material>(original.shader_, original.Name() + " (Instance)");
    m->CopyPropertiesFromMaterial(original);
    // CopyPropertiesFromMaterial leaves the queue alone, so it is copied here. The raw field is
    // taken, so an unset -1 stays unset and still follows the shader name.
    m->renderQueue_ = original.renderQueue_;
    return m;
}

bool Material::HasProperty(const std::string& name) const {
    // A texture slot counts even if only its offset or scale was set, so GetTexture may still
    // return null for a name reported here.
    return colors_.count(name) || floats_.count(name) || textures_.count(name);
}

Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::white() : it->second;
}

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2() : it->second.offset;
}

Vector2 Material::GetTextureScale(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2::one() : it->second.scale;
}

int Material::renderQueue() const {
    // Zero is a queue that was set; only a negative value falls through to the shader name.
    // "Sprites/Default" then gives 3000 and "Standard" 2000.
    if (renderQueue_ >= 0) return renderQueue_;
    bool transparent = shader_.starts_with("UI/") || shader_.find("Transparent") != std::string::npos ||
                       shader_.starts_with("Particles/") || shader_.starts_with("Sprites/");
    return transparent ? 3000 : 2000;
}

// Any negative value is stored as -1, and 9000 becomes 5000.
void Material::SetRenderQueue(int queue) { renderQueue_ = queue < 0 ? -1 : std::min(queue, 5000); }

void Material::CopyPropertiesFromMaterial(const Material& other) {
    if (&other == this) return;
    colors_ = other.colors_;
    floats_ = other.floats_;
    textures_ = other.textures_;
}

namespace {

AssetList DecodeMaterial(const AssetSource& src) {
    auto json = JsonText::Parse(JsonText::StripBom(ToString(src.bytes)));
    // Text that does not parse, or whose top level is not an object, yields no assets.
    if (!json || !json->is_object()) return {};
    const Json& j = *json;
    auto m = std::make_shared<Material>(j.value("shader", std::string("Standard")), src.name);
    // Accepts three or more numbers and leaves `out` untouched otherwise. [1, 0, 0] gets alpha 1;
    // one non-numeric element rejects the whole colour.
    auto colorOf = [](const Json& v, Color& out) {
        if (!v.is_array() || v.size() < 3) return false;
        for (const auto& e : v)
            if (!e.is_number()) return false;
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f};
        return true;
    };
    Color c;
    // "color" is applied before "colors", so a "_Color" entry in the latter wins.
    if (j.contains("color") && colorOf(j["color"], c)) m->SetColor(c);
    if (j.contains("colors") && j["colors"].is_object())
        for (const auto& [k, v] : j["colors"].items())
            if (colorOf(v, c)) m->SetColor(k, c);
    if (j.contains("floats") && j["floats"].is_object())
        for (const auto& [k, v] : j["floats"].items())
            if (v.is_number()) m->SetFloat(k, v.get<float>());
    if (j.contains("textures") && j["textures"].is_object())
        for (const auto& [k, v] : j["textures"].items())
            if (v.is_string()) m->SetTexture(k, Resources::Load<Texture2D>(v.get<std::string>()));
    // Only a JSON integer is taken: 2000.0 is ignored and the shader's queue stays in force.
    if (j.contains("renderQueue") && j["renderQueue"].is_number_integer()) m->SetRenderQueue(j["renderQueue"].get<int>());
    return {m};
}

// The comma expression runs the registration while the constant is initialised; the constant
// itself only holds true.
const bool kMaterialRegistered = (AssetTypes::Register<Material>({".mat"}, &DecodeMaterial, true), true);

}  // namespace

}  // namespace engine
