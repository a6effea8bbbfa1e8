/*
 * Puts a pooled object's materials back to those of its template when the object is recycled. Init
 * finds the template through the pool manager and takes a counted reference to a map from renderer
 * path to template material, which the instances of that template share. Recycled compares the
 * instance's renderers with that map, and OnDestroy gives the reference back. Maps with no
 * references stay cached until UnloadUnusedTemplateData moves them to a spare list for reuse.
 */
#include "core/MaterialRestore.h"

#include "core/AssetManager.h"
#include "core/RuntimeState.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::MaterialRestore, "KStore.MaterialRestore");

namespace KStore {
namespace {

struct Records {
    // Node-based maps: the material maps handed to instances stay where they are.
    std::map<int, std::unique_ptr<MaterialRestore::TemplateData>> cache;
    std::vector<std::unique_ptr<MaterialRestore::TemplateData>> spare;
};
Records& records() { return RuntimeState<Records>(); }

// Renderers of the object and its active descendants (templates are outside every scene,
// so activity is read from the objects' own flags).
void CollectRenderers(engine::SceneObject* obj, std::vector<engine::Renderer*>& out) {
    // An inactive object ends the walk for its whole subtree, so renderers below it are not
    // recorded.
    if (!obj || !obj->activeSelf()) return;
    for (auto* r : obj->GetComponents<engine::Renderer>()) out.push_back(r);
    for (const auto& child : obj->children()) CollectRenderers(child.get(), out);
}

}  // namespace

// The root's own name is left out and nameless nodes are skipped: for root/Body/Arm the result is
// Body/Arm, and for the root itself it is empty.
std::string MaterialRestore::GetTransformHierarchyPath(const engine::Transform* root, const engine::Transform* target) {
    std::string path;
    for (const engine::Transform* t = target; t && t != root; t = t->parent()) {
        const std::string& name = t->sceneObject()->name();
        if (name.empty()) continue;
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

// Does nothing until the manager and a template exist. Recycled calls it again each time, so an
// early failure can be made up later; after success it takes no second reference.
void MaterialRestore::Init() {
    if (inited_) return;
    if (!AssetManager::HasInstance()) return;
    engine::SceneObject* tpl = AssetManager::Instance().poolManager().GetTemplate(sceneObject());
    if (!tpl) return;
    template_id = tpl->GetInstanceID();
    template_material_dict = NewTemplateMaterial(tpl, template_id);
    inited_ = true;
}

MaterialRestore::MaterialMap* MaterialRestore::NewTemplateMaterial(engine::SceneObject* templateObject, int id) {
    auto& cache = records().cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        std::unique_ptr<TemplateData> data;
        if (!records().spare.empty()) {
            data = std::move(records().spare.back());
            records().spare.pop_back();
        } else {
            data = std::make_unique<TemplateData>();
        }
        CreateTemplateMaterial(templateObject, data->template_material);
        it = cache.emplace(id, std::move(data)).first;
    }
    // Each call adds a reference that one ReleaseTemplateMaterial has to return; while it is held,
    // the returned pointer stays valid.
    ++it->second->ref_count;
    it->second->last_use_time = engine::Time::realtimeSinceStartup();
    return &it->second->template_material;
}

void MaterialRestore::CreateTemplateMaterial(engine::SceneObject* templateObject, MaterialMap& map) {
    map.clear();
    std::vector<engine::Renderer*> renderers;
    CollectRenderers(templateObject, renderers);
    for (auto* r : renderers)
        if (auto m = r->sharedMaterial()) map[GetTransformHierarchyPath(templateObject->transform(), r->transform())] = m;
}

void MaterialRestore::Recycled() {
    Init();
    if (!inited_ || !template_material_dict) return;
    if (!rendererCacheBuilt_) {
        // The lookup runs once per instance, so children added or renamed later are not picked up.
        rendererCacheBuilt_ = true;
        for (const auto& [path, material] : *template_material_dict) {
            engine::Transform* t = path.empty() ? transform() : transform()->Find(path);
            if (!t) continue;
            if (auto* r = t->sceneObject()->GetComponent<engine::Renderer>()) cache_renderer[path] = engine::Ref<engine::Renderer>(r);
        }
    }
    for (auto& [path, ref] : cache_renderer) {
        engine::Renderer* r = ref.get();
        if (!r) continue;
        auto tm = template_material_dict->find(path);
        if (tm == template_material_dict->end() || !tm->second) continue;
        auto current = r->sharedMaterial();
        // A renderer still on the template's shared material has nothing to restore. Otherwise the
        // instance keeps its own material object and takes over the template's shader, then its
        // properties.
        if (!current || current == tm->second) continue;
        if (current->shaderName() != tm->second->shaderName()) current->SetShaderName(tm->second->shaderName());
        current->CopyPropertiesFromMaterial(*tm->second);
    }
}

void MaterialRestore::OnDestroy() {
    // An instance that never found its template holds no reference to give back.
    if (inited_) ReleaseTemplateMaterial(template_id);
}

void MaterialRestore::ReleaseTemplateMaterial(int id) {
    auto it = records().cache.find(id);
    if (it == records().cache.end()) return;
    if (it->second->ref_count < 1) {
        engine::Log::Error("logic error");
        return;
    }
    --it->second->ref_count;
}

void MaterialRestore::UnloadUnusedTemplateData() {
    auto& cache = records().cache;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second->ref_count > 0) {
            ++it;
            continue;
        }
        auto data = std::move(it->second);
        data->ref_count = 0;
        data->last_use_time = 0;
        data->template_material.clear();
        records().spare.push_back(std::move(data));
        it = cache.erase(it);
    }
}

size_t MaterialRestore::CachedTemplateCount() { return records().cache.size(); }

}  // namespace KStore
