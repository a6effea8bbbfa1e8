#pragma once
// Placed on a template: records the template's renderer materials once per template and,
// whenever an instance goes back to the pool, puts every material changed at run time back
// to the template's state (shader and properties).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/PoolManager.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/render/Renderer.h"

namespace KStore {

class MaterialRestore : public engine::Behaviour, public IRecycle {
public:
    struct TemplateData {
        int ref_count = 0;
        float last_use_time = 0;
        std::map<std::string, std::shared_ptr<engine::Material>> template_material;
    };

    void Awake() override { Init(); }
    void OnDestroy() override;
    // Finds the template this object was made from (through the asset manager's pool) and
    // references its recorded materials; without a template it stays uninitialised.
    void Init();
    // Handed out: an instance made before its template was recorded initialises here.
    void RecycleInit() override { Init(); }
    void Recycled() override;

    bool inited() const { return inited_; }
    static std::string GetTransformHierarchyPath(const engine::Transform* root, const engine::Transform* target);
    // Forgets the records no live instance uses.
    static void UnloadUnusedTemplateData();
    static size_t CachedTemplateCount();

private:
    using MaterialMap = std::map<std::string, std::shared_ptr<engine::Material>>;
    static MaterialMap* NewTemplateMaterial(engine::SceneObject* templateObject, int id);
    static void CreateTemplateMaterial(engine::SceneObject* templateObject, MaterialMap& map);
    static void ReleaseTemplateMaterial(int id);

    bool inited_ = false;
    int template_id = 0;
    MaterialMap* template_material_dict = nullptr;
    std::map<std::string, engine::Ref<engine::Renderer>> cache_renderer;
    bool rendererCacheBuilt_ = false;
};

}  // namespace KStore
