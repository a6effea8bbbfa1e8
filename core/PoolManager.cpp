/*
 * Parks returned scene objects under one inactive root, stacked by object name, and hands the
 * latest one out again. ReturnToPool and GetFromPool notify the IRecycle components in the
 * object's tree through CallRecycleInterface. Init must have run before anything can be kept:
 * without a root, a returned object is destroyed. The template map is filled separately and serves
 * to catch two templates that share a name.
 */
#include "core/PoolManager.h"

#include "core/AssetInfo.h"
#include "engine/Transform.h"

namespace KStore {

void PoolManager::Init() {
    if (m_PoolGo) return;
    engine::SceneObject* root = engine::SceneObject::Create("PoolManager");
    root->SetActive(false);
    root->transform()->SetHierarchyCapacity(4096);  // parked objects do not grow it piecemeal
    m_PoolGo = engine::Ref<engine::SceneObject>(root);
    m_TempRecycleList.reserve(64);
}

// The stacks of plain pointers go before the objects they point at. Resetting the root handle lets
// a later Init build a new root.
void PoolManager::DoDestroy() {
    m_TemplateMap.clear();
    m_CacheGoDict.clear();
    if (engine::SceneObject* root = m_PoolGo.get()) engine::DestroyImmediate(root);
    m_PoolGo.Reset();
}

// Gives null when nothing is parked under the name or the popped object is no longer a child of
// the root. RecycleInit runs after the object has left the root.
engine::SceneObject* PoolManager::GetFromPool(const std::string& key) {
    auto it = m_CacheGoDict.find(key);
    if (it == m_CacheGoDict.end() || it->second->Count() == 0) return nullptr;
    engine::SceneObject* obj = it->second->Pop();
    // The stack holds plain pointers: whether the object still lives is asked of its root's handle.
    bool alive = m_PoolGo && obj;
    if (alive) {
        alive = false;
        for (const auto& child : m_PoolGo->children())
            if (child.get() == obj) alive = true;
    }
    // An emptied stack gives up its key and waits in m_PoolGoStack, where ReturnToPool takes it
    // for the next new name instead of allocating.
    if (it->second->Count() == 0) {
        m_PoolGoStack.push_back(std::move(it->second));
        m_CacheGoDict.erase(it);
    }
    if (!alive) return nullptr;
    obj->transform()->SetParent(nullptr, true);
    CallRecycleInterface(obj, true);
    return obj;
}

void PoolManager::ReturnToPool(engine::SceneObject* sceneObject) {
    if (!sceneObject) return;
    if (!m_PoolGo) {
        engine::Destroy(sceneObject);
        return;
    }
    // A direct child of the root is already parked, so a plain repeated return ends here without a
    // second Recycled call.
    if (sceneObject->parent() == m_PoolGo.get()) return;
    CallRecycleInterface(sceneObject, false);
    sceneObject->transform()->SetParent(m_PoolGo->transform(), true);
    const std::string& key = sceneObject->name();
    auto it = m_CacheGoDict.find(key);
    if (it != m_CacheGoDict.end()) {
        ObjectStack& stack = *it->second;
        // Reached when a parked object was moved out from under the root by something other than
        // GetFromPool, so the parent test above let it through.
        if (stack.Contains(sceneObject)) throw AssetException("the object was returned to the pool twice: " + key);
        // Comparing with the top entry is enough while templates are recorded, as earlier pushes
        // were compared the same way. Two objects without a record both give null and count as
        // equal.
        if (stack.Count() > 0 && !m_TemplateMap.empty() && GetTemplate(stack.Peek()) != GetTemplate(sceneObject))
            throw AssetException("two different templates share the object name " + key);
    } else {
        std::unique_ptr<ObjectStack> stack;
        if (!m_PoolGoStack.empty()) {
            stack = std::move(m_PoolGoStack.back());
            m_PoolGoStack.pop_back();
        } else {
            stack = std::make_unique<ObjectStack>();
        }
        it = m_CacheGoDict.emplace(key, std::move(stack)).first;
    }
    it->second->Push(sceneObject);
}

// Returns whether any component was notified. The callbacks run over a local copy because a nested
// call clears and refills the shared m_TempRecycleList, which would break a loop over it.
bool PoolManager::CallRecycleInterface(engine::SceneObject* sceneObject, bool init) {
    if (!sceneObject) return false;
    m_TempRecycleList.clear();
    sceneObject->ForEachComponentInTree(true, [this](engine::Component* c) {
        if (auto* r = dynamic_cast<IRecycle*>(c)) m_TempRecycleList.push_back(r);
        return false;
    });
    if (m_TempRecycleList.empty()) return false;
    auto list = m_TempRecycleList;  // a callback may pool other objects
    m_TempRecycleList.clear();
    for (IRecycle* r : list) init ? r->RecycleInit() : r->Recycled();
    return true;
}

void PoolManager::AddToTemplateMap(engine::SceneObject* instance, engine::SceneObject* templateObject) {
    if (instance) m_TemplateMap[instance->GetInstanceID()] = engine::Ref<engine::SceneObject>(templateObject);
}

// Null for an instance that was never recorded or has been removed from the map.
engine::SceneObject* PoolManager::GetTemplate(engine::SceneObject* instance) const {
    if (!instance) return nullptr;
    auto it = m_TemplateMap.find(instance->GetInstanceID());
    return it == m_TemplateMap.end() ? nullptr : it->second.get();
}

void PoolManager::RemoveFromTemplateMap(engine::SceneObject* instance) {
    if (instance) m_TemplateMap.erase(instance->GetInstanceID());
}

size_t PoolManager::PooledCount(const std::string& key) const {
    auto it = m_CacheGoDict.find(key);
    return it == m_CacheGoDict.end() ? 0 : static_cast<size_t>(it->second->Count());
}

}  // namespace KStore
