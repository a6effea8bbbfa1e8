#pragma once
// Materials: a shader name with its parameters (colours, floats, textures with offset and
// scale) and the render queue. ".mat" files hold JSON:
//   {"shader": "Standard", "color": [1, 0, 0, 1], "floats": {"_Glossiness": 0.5},
//    "textures": {"_MainTex": "Textures/wood"}, "renderQueue": 2000}
// (texture values are packaged-resource paths).
#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/assets/Asset.h"

namespace engine {

class Texture2D;

class Material : public Asset {
public:
    explicit Material(std::string shaderName = "Standard", std::string name = {});
    // A copy with the same shader and parameters, named "<name> (Instance)".
    static std::shared_ptr<Material> Instantiate(const Material& original);

    const std::string& shaderName() const { return shader_; }
    void SetShaderName(std::string shader) { shader_ = std::move(shader); }

    // The main colour is "_Color", the main texture "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }

    bool HasProperty(const std::string& name) const;
    // Unset colours read white, floats 0, textures none, offsets zero, scales one.
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, Color c) { colors_[name] = c; }
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetInt(const std::string& name, int v) { SetFloat(name, static_cast<float>(v)); }
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> t) { textures_[name].texture = std::move(t); }
    Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureOffset(const std::string& name, Vector2 o) { textures_[name].offset = o; }
    Vector2 GetTextureScale(const std::string& name) const;
    void SetTextureScale(const std::string& name, Vector2 s) { textures_[name].scale = s; }

    // The queue set on the material, or the shader's own: 3000 for "UI/..." and
    // transparent shaders, 2000 otherwise. Values are clamped to 0..5000; -1 restores
    // the shader's queue.
    int renderQueue() const;
    void SetRenderQueue(int queue);

    // Takes every parameter of `other` (its shader is kept).
    void CopyPropertiesFromMaterial(const Material& other);

    int hideFlags = 0;

private:
    struct TextureSlot {
        std::shared_ptr<Texture2D> texture;
        Vector2 offset;
        Vector2 scale{1, 1};
    };
    std::string shader_;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, TextureSlot> textures_;
    int renderQueue_ = -1;
};

}  // namespace engine
