#pragma once
// The object pool of the asset manager: instantiated scene objects kept for reuse by object
// name under one hidden root per scene, and the template each instance was made from.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/HashStack.h"
#include "core/IRecycle.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace KStore {

class PoolManager {
public:
    using ObjectStack = HashStack<engine::SceneObject*>;

    void Init();
    void DoDestroy();
    engine::SceneObject* GetFromPool(const std::string& key);
    // Throws AssetException for a repeated return and for two templates under one name.
    void ReturnToPool(engine::SceneObject* sceneObject);
    bool CallRecycleInterface(engine::SceneObject* sceneObject, bool init);
    void AddToTemplateMap(engine::SceneObject* instance, engine::SceneObject* templateObject);
    engine::SceneObject* GetTemplate(engine::SceneObject* instance) const;
    void RemoveFromTemplateMap(engine::SceneObject* instance);

    engine::SceneObject* Root() const { return m_PoolGo.get(); }
    size_t PooledCount(const std::string& key) const;

private:
    // By the instance's id, which is never reused.
    std::map<int, engine::Ref<engine::SceneObject>> m_TemplateMap;
    engine::Ref<engine::SceneObject> m_PoolGo;
    std::map<std::string, std::unique_ptr<ObjectStack>> m_CacheGoDict;
    std::vector<std::unique_ptr<ObjectStack>> m_PoolGoStack;
    std::vector<IRecycle*> m_TempRecycleList;
};

}  // namespace KStore
