#pragma once
// Renderers: what draws a scene object. Each has a shared material (possibly used by many
// renderers) and, once `material()` is asked for, a material instance of its own; and a
// sorting layer with an order inside it, which decide the drawing order of transparent
// things (and of renderers placed among UI canvases).
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Sprite;

// The project's sorting layers, drawn in this order: "Default", "VFX", "StopPanel", "High".
class SortingLayer {
public:
    static const std::vector<std::string>& layers();
    // The layer's id (its place in the list); -1 for an unknown name.
    static int NameToID(const std::string& name);
    // Empty for an unknown id.
    static std::string IDToName(int id);
    // Drawing rank of the layer (later layers draw on top); 0 for an unknown name.
    static int GetLayerValueFromName(const std::string& name);
    static int GetLayerValueFromID(int id);
    // The name when it names a layer, else "Default".
    static std::string Known(const std::string& name);
};

class Renderer : public Behaviour {
public:
    // The material every user of it shares; set from code or by the template's
    // "material" path (a packaged material). Setting it drops the own instance.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own instance, copied from the shared material on first use (a new
    // default material when there is none); from then on it is also the shared material.
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    bool hasMaterialInstance() const { return instanced_; }
    // Every material slot of the renderer, the first being sharedMaterial (empty when it
    // has none). Setting the list drops the own instance.
    std::vector<std::shared_ptr<Material>> sharedMaterials() const;
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // An unknown layer name falls back to "Default".
    const std::string& sortingLayerName() const { return sortingLayer_; }
    void SetSortingLayerName(const std::string& name);
    int sortingLayerID() const { return SortingLayer::NameToID(sortingLayer_); }
    void SetSortingLayerID(int id);
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // A highlight outline drawn around what it draws (meshes), in one colour, `width` as
    // a share of the object's size.
    bool outlined() const { return outlined_; }
    Color outlineColor() const { return outlineColor_; }
    float outlineWidth() const { return outlineWidth_; }
    void SetOutline(bool on, Color color = Color::yellow(), float width = 0.08f) {
        outlined_ = on;
        outlineColor_ = color;
        outlineWidth_ = width < 0 ? 0 : width;
    }

    // World bounds of what it draws.
    virtual Bounds bounds() const;
    // Set by the render stage: seen by some camera in the last rendered frame.
    bool isVisible() const { return visible_; }
    void SetVisibleForFrame(bool visible) { visible_ = visible; }

    void VisitFields(FieldVisitor& visitor) override;

protected:
    // World bounds of a box given in local space.
    Bounds WorldBounds(const Bounds& local) const;

private:
    std::shared_ptr<Material> shared_;
    std::vector<std::shared_ptr<Material>> extraMaterials_;  // the slots after the first
    bool instanced_ = false;
    std::string sortingLayer_ = "Default";
    int sortingOrder_ = 0;
    bool visible_ = false;
    bool outlined_ = false;
    Color outlineColor_ = Color::yellow();
    float outlineWidth_ = 0.08f;
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh() const;
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own copy of the mesh (made on first use).
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) { SetSharedMesh(std::move(mesh)); }

    // Templates name a primitive: "primitive": "Cube".
    void VisitFields(FieldVisitor& visitor) override;

private:
    mutable std::shared_ptr<Mesh> mesh_;
    std::string primitive_;
    mutable std::string loadedPrimitive_;
    bool own_ = false;
};

class MeshRenderer : public Renderer {
public:
    Bounds bounds() const override;
};

class SpriteRenderer : public Renderer {
public:
    // Set from code or by the template's "sprite" path.
    std::shared_ptr<Sprite> sprite() const;
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool f) { flipY_ = f; }

    Bounds bounds() const override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    bool flipX_ = false;
    bool flipY_ = false;
};

// A trail behind a moving object: a ribbon through the positions it passed in the last
// `time` seconds while emitting, `startWidth` wide at the object and `endWidth` at its end.
class TrailRenderer : public Renderer {
public:
    float startWidth() const { return startWidth_; }
    void SetStartWidth(float w) { startWidth_ = w < 0 ? 0 : w; }
    float endWidth() const { return endWidth_; }
    void SetEndWidth(float w) { endWidth_ = w < 0 ? 0 : w; }
    bool emitting() const { return emitting_; }
    void SetEmitting(bool on) { emitting_ = on; }
    float time() const { return time_; }  // seconds a trail point lives
    void SetTime(float seconds) { time_ = seconds < 0 ? 0 : seconds; }
    // Drops the points drawn so far.
    void Clear() { ++clears_; }
    int clearCount() const { return clears_; }

    void VisitFields(FieldVisitor& visitor) override;

private:
    bool emitting_ = true;
    float time_ = 5;
    int clears_ = 0;
    float startWidth_ = 1;
    float endWidth_ = 1;
};

// Draws the particles of the ParticleSystem on the same object.
class ParticleSystemRenderer : public Renderer {};

// Sorts the renderers below it as one unit, at its own sorting layer and order.
class SortingGroup : public Behaviour {
public:
    // An unknown layer name falls back to "Default".
    const std::string& sortingLayerName() const { return sortingLayer_; }
    void SetSortingLayerName(const std::string& name);
    int sortingLayerID() const { return SortingLayer::NameToID(sortingLayer_); }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    void VisitFields(FieldVisitor& visitor) override;

private:
    std::string sortingLayer_ = "Default";
    int sortingOrder_ = 0;
};

// A new scene object with the primitive's mesh, a mesh renderer and a default material.
SceneObject* CreatePrimitive(PrimitiveType type, const std::string& name = {});

}  // namespace engine
