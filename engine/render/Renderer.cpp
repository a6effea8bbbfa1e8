/*
 * Holds what renderers are drawn with: sorting layers, materials, meshes, sprites and world
 * bounds. The bounds feed the culling of the render stage, while material queue, layer and order
 * feed its sorting. Materials and meshes are shared until material() or mesh() is called, which
 * swaps in a private copy and remembers it in a flag; the setters for shared ones clear that flag.
 */
#include "engine/render/Renderer.h"

#include <array>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"

namespace engine {

// ---- sorting layers ----------------------------------------------------------------

const std::vector<std::string>& SortingLayer::layers() {
    // A layer's index is both its ID and its sorting value, so the order of these names is the
    // drawing order.
    static const std::vector<std::string> names{"Default", "VFX", "StopPanel", "High"};
    return names;
}

int SortingLayer::NameToID(const std::string& name) {
    const auto& l = layers();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SortingLayer::IDToName(int id) {
    const auto& l = layers();
    return id >= 0 && id < static_cast<int>(l.size()) ? l[static_cast<size_t>(id)] : std::string();
}

std::string SortingLayer::Known(const std::string& name) { return NameToID(name) >= 0 ? name : "Default"; }

// NameToID gives -1 for an unknown name; lifting it to 0 sorts it with "Default".
int SortingLayer::GetLayerValueFromName(const std::string& name) { return std::max(0, NameToID(name)); }
int SortingLayer::GetLayerValueFromID(int id) { return IDToName(id).empty() ? 0 : id; }

// ---- renderers ---------------------------------------------------------------------

std::shared_ptr<Material> Renderer::sharedMaterial() const { return shared_; }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    shared_ = std::move(material);
    // The new material is not this renderer's own copy, so the next material() call has to make
    // one.
    instanced_ = false;
}

std::vector<std::shared_ptr<Material>> Renderer::sharedMaterials() const {
    std::vector<std::shared_ptr<Material>> out;
    // While there are extra materials, the first slot is kept even when null, so the extras keep
    // their indices.
    if (!shared_ && extraMaterials_.empty()) return out;
    out.push_back(shared_);
    out.insert(out.end(), extraMaterials_.begin(), extraMaterials_.end());
    return out;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    if (materials.empty()) {
        shared_.reset();
        extraMaterials_.clear();
    } else {
        shared_ = std::move(materials.front());
        extraMaterials_.assign(std::make_move_iterator(materials.begin() + 1), std::make_move_iterator(materials.end()));
    }
    instanced_ = false;
}

std::shared_ptr<Material> Renderer::material() {
    // Copies on first use, so that changes made through the result stay with this renderer; later
    // calls return the same copy until a setter replaces it.
    if (!instanced_) {
        shared_ = shared_ ? Material::Instantiate(*shared_) : std::make_shared<Material>("Standard", "Default-Material (Instance)");
        instanced_ = true;
    }
    return shared_;
}

void Renderer::SetSortingLayerName(const std::string& name) { sortingLayer_ = SortingLayer::Known(name); }

void Renderer::SetSortingLayerID(int id) {
    std::string name = SortingLayer::IDToName(id);
    sortingLayer_ = name.empty() ? "Default" : name;
}

Bounds Renderer::bounds() const { return Bounds(transform()->position(), Vector3()); }

Bounds Renderer::WorldBounds(const Bounds& local) const {
    Matrix4x4 m = transform()->localToWorldMatrix();
    Vector3 mn = local.min(), mx = local.max();
    Bounds out(m.MultiplyPoint3x4(mn), Vector3());
    // Rotation can make any corner the outermost, so all eight are transformed. The bits of `i`
    // pick max or min per axis: 5 is max x, min y, max z. Corner 0 has already seeded the box.
    for (int i = 1; i < 8; ++i)
        out.Encapsulate(m.MultiplyPoint3x4({i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z}));
    return out;
}

void Renderer::VisitFields(FieldVisitor& v) {
    v.Field("material", shared_);
    v.Field("sortingLayerName", sortingLayer_);
    // The visitor may have stored a name that is not a layer, so it is checked again here.
    sortingLayer_ = SortingLayer::Known(sortingLayer_);
    v.Field("sortingOrder", sortingOrder_);
}

std::shared_ptr<Mesh> MeshFilter::sharedMesh() const {
    // The name is resolved on the first call after it changes. Recording it before the lookup
    // means an unknown name is logged once, not on every call.
    if (primitive_ != loadedPrimitive_) {
        loadedPrimitive_ = primitive_;
        PrimitiveType type;
        mesh_ = Mesh::PrimitiveFromName(primitive_, type) ? Mesh::Primitive(type) : nullptr;
        if (!mesh_ && !primitive_.empty()) Log::Error("MeshFilter: unknown primitive \"" + primitive_ + "\"");
    }
    return mesh_;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // Both names are emptied so that they match; otherwise sharedMesh could look the primitive up
    // again and replace this mesh.
    primitive_.clear();
    loadedPrimitive_.clear();
    own_ = false;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!own_) {
        auto shared = sharedMesh();
        SetSharedMesh(shared ? shared->Copy() : std::make_shared<Mesh>());
        // Must follow SetSharedMesh, which clears the flag.
        own_ = true;
    }
    return mesh_;
}

void MeshFilter::VisitFields(FieldVisitor& v) { v.Field("primitive", primitive_); }

Bounds MeshRenderer::bounds() const {
    auto* filter = GetComponent<MeshFilter>();
    auto mesh = filter ? filter->sharedMesh() : nullptr;
    return mesh ? WorldBounds(mesh->bounds()) : Renderer::bounds();
}

std::shared_ptr<Sprite> SpriteRenderer::sprite() const { return sprite_; }
void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

Bounds SpriteRenderer::bounds() const {
    auto s = sprite();
    if (!s) return Renderer::bounds();
    Vector2 size = s->Size();
    Vector2 pivot = s->Pivot() / s->PixelsPerUnit();
    Bounds local;
    // Puts the pivot at the local origin: size 2 x 1 with a scaled pivot of (0.5, 0.5) spans -0.5
    // to 1.5 in x and -0.5 to 0.5 in y.
    local.SetMinMax({-pivot.x, -pivot.y, 0}, {size.x - pivot.x, size.y - pivot.y, 0});
    return WorldBounds(local);
}

void SpriteRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v.Field("sprite", sprite_);
    v.Field("color", color_);
    v.Field("flipX", flipX_);
    v.Field("flipY", flipY_);
}

void TrailRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v.Field("emitting", emitting_);
    v.Field("time", time_);
    v.Field("startWidth", startWidth_);
    v.Field("endWidth", endWidth_);
}

void SortingGroup::SetSortingLayerName(const std::string& name) { sortingLayer_ = SortingLayer::Known(name); }

void SortingGroup::VisitFields(FieldVisitor& v) {
    v.Field("sortingLayerName", sortingLayer_);
    sortingLayer_ = SortingLayer::Known(sortingLayer_);
    v.Field("sortingOrder", sortingOrder_);
}

SceneObject* CreatePrimitive(PrimitiveType type, const std::string& name) {
    // The mesh is the one shared by the type, while each object gets a new material. To change the
    // mesh of one object, go through MeshFilter::mesh(), which copies it first.
    auto mesh = Mesh::Primitive(type);
    SceneObject* go = SceneObject::Create(name.empty() ? mesh->Name() : name);
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Standard", "Default-Material"));
    return go;
}

ENGINE_REGISTER_COMPONENT(MeshFilter);
ENGINE_REGISTER_COMPONENT(MeshRenderer);
ENGINE_REGISTER_COMPONENT(SpriteRenderer);
ENGINE_REGISTER_COMPONENT(TrailRenderer);
ENGINE_REGISTER_COMPONENT(ParticleSystemRenderer);
ENGINE_REGISTER_COMPONENT(SortingGroup);

}  // namespace engine
