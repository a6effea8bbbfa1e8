/*
 * Places effect objects by asset id and counts down their lifetimes, taking each either from a
 * capped pool or as a one-off instance. InstantiateVFX picks the source through GetVFX, sets up
 * the object and records its lifetime under its instance id. DoUpdate then lowers those times: an
 * expired object of a type with a limit is hidden for reuse, while others are destroyed and
 * forgotten.
 */
#include "ui/VFXManager.h"

#include "core/AssetLoading.h"
#include "engine/Object.h"
#include "engine/Transform.h"

int VFXManager::MaxNum(int assetID) const {
    auto it = maxNumPerType.find(assetID);
    return it == maxNumPerType.end() ? defaultMaxNum : it->second;
}

engine::SceneObject* VFXManager::GetVFX(int assetId, int limitNum) {
    // A limit of zero or less bypasses the pool, so every such call creates a new instance.
    if (limitNum <= 0) return KStore::AssetLoading::LoadAssetAndInstantiate(assetId);
    auto it = maxNumPerType.find(assetId);
    // The limit only ever rises: after calls with 3, 5 and 2 it stays 5.
    if (it == maxNumPerType.end() || it->second < limitNum) maxNumPerType[assetId] = limitNum;
    return GetFromPool(assetId);
}

engine::SceneObject* VFXManager::GetFromPool(int assetId) {
    auto& list = m_vfxPools[assetId];
    int& index = m_indexDic[assetId];
    // Runs only while the pool is full. Each pass returns a live instance or drops a dead entry,
    // so the loop ends at the latest once there is room for a new one.
    while (static_cast<int>(list.size()) >= MaxNum(assetId) && !list.empty()) {
        if (index < 0 || index >= static_cast<int>(list.size())) index = 0;
        if (engine::SceneObject* go = list[static_cast<size_t>(index)].go.get()) {
            index = (index + 1) % MaxNum(assetId);
            return go;
        }
        list.erase(list.begin() + index);
    }
    engine::SceneObject* go = KStore::AssetLoading::LoadAssetAndInstantiate(assetId);
    if (!go) return nullptr;
    list.push_back({go, go->GetInstanceID()});
    index = static_cast<int>(list.size()) - 1;
    return go;
}

engine::SceneObject* VFXManager::InstantiateVFX(engine::Vector3 position, engine::Quaternion rotation,
                                                engine::Transform* parent, int assetId, float scale, int limitNum,
                                                float lifeTime, bool ignoreIfExist) {
    if (assetId <= 0) return nullptr;
    engine::SceneObject* go = GetVFX(assetId, limitNum);
    if (!go) return nullptr;
    const int key = go->GetInstanceID();
    auto remaining = m_go2DestroyTime.find(key);
    // A single-instance effect still running keeps its position, parent and scale. With 200 left,
    // a request for 500 extends it to 500; with 800 left it stays at 800.
    if (MaxNum(assetId) == 1 && maxNumPerType.count(assetId) && remaining != m_go2DestroyTime.end() &&
        remaining->second > 0) {
        if (remaining->second < lifeTime && !ignoreIfExist) remaining->second = lifeTime;
        go->SetActive(true);
        return go;
    }
    go->SetActive(false);
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    go->SetActive(true);
    go->transform()->SetParent(parent, true);
    go->transform()->SetLocalScale({scale, scale, scale});
    if (lifeTime > 0) {
        // A pooled object keeps its time record after expiring, so reuse resets the time without
        // listing it twice, which would count it down twice per update.
        if (!m_go2DestroyTime.count(key)) m_autoDestroyVfxs.push_back({go, key});
        m_go2DestroyTime[key] = lifeTime;
        m_go2ID[key] = assetId;
    }
    return go;
}

void VFXManager::ForceDestroyVFX(engine::SceneObject* go) {
    if (!go) return;
    // Only objects given a lifetime are in this map; they are hidden and their countdown goes on.
    if (m_go2ID.count(go->GetInstanceID())) {
        go->SetActive(false);
        return;
    }
    KStore::AssetLoading::DestroySceneObject(go);
}

void VFXManager::DoUpdate(float delta) {
    // Goes backwards so that erasing an entry doesn't shift those still to be visited.
    for (int i = static_cast<int>(m_autoDestroyVfxs.size()) - 1; i >= 0; --i) {
        Entry entry = m_autoDestroyVfxs[static_cast<size_t>(i)];
        auto time = m_go2DestroyTime.find(entry.id);
        if (time == m_go2DestroyTime.end() || time->second <= 0) continue;
        time->second -= delta;
        if (time->second > 0) continue;
        auto id = m_go2ID.find(entry.id);
        bool limited = id != m_go2ID.end() && maxNumPerType.count(id->second);
        // The records stay with a time of zero or below, which the check above skips until
        // InstantiateVFX sets a new lifetime.
        if (limited) {
            if (engine::SceneObject* go = entry.go.get()) {
                go->transform()->SetParent(nullptr, true);
                go->SetActive(false);
            }
            continue;
        }
        m_go2DestroyTime.erase(time);
        m_go2ID.erase(entry.id);
        KStore::AssetLoading::DestroySceneObject(entry.go.get());
        m_autoDestroyVfxs.erase(m_autoDestroyVfxs.begin() + i);
    }
}

void VFXManager::DoDestory() {
    for (auto& [id, list] : m_vfxPools)
        for (auto& e : list) KStore::AssetLoading::DestroySceneObject(e.go.get());
    m_vfxPools.clear();
    m_indexDic.clear();
    m_autoDestroyVfxs.clear();
    maxNumPerType.clear();
}
