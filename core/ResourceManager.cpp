/*
 * Loads packaged assets by path, turning ids into paths through AssetInfo first. Synchronous calls
 * go straight to engine::Resources. Asynchronous ones pass through StartLoadAsync, which takes one
 * of the running slots and starts a routine; when that ends, the callback runs, the slot is freed
 * and the queue's front moves up. The running count and the queue are shared by all of these
 * steps.
 */
#include "core/ResourceManager.h"

#include "core/RoutineRunner.h"
#include "engine/Time.h"
#include "engine/assets/Resources.h"

namespace KStore {

std::shared_ptr<engine::Asset> ResourceManager::LoadAsset(int assetId, std::type_index type) {
    const AssetInfo* info = AssetInfo::GetAssetInfo(assetId);
    return info ? LoadAsset(info->resourcesPath(), type) : nullptr;
}

std::shared_ptr<engine::Asset> ResourceManager::LoadAsset(const std::string& resourcesPath, std::type_index type) {
    if (resourcesPath.empty()) return nullptr;
    // The base type means no filter. For a specific type the first match at the path is taken, or
    // null if there is none.
    if (type == typeid(engine::Asset)) return engine::Resources::Load(resourcesPath);
    auto all = engine::Resources::LoadOfType(resourcesPath, type);
    return all.empty() ? nullptr : all.front();
}

engine::AssetList ResourceManager::LoadAllAsset(int assetId, std::type_index type) {
    const AssetInfo* info = AssetInfo::GetAssetInfo(assetId);
    return info ? LoadAllAsset(info->resourcesPath(), type) : engine::AssetList{};
}

engine::AssetList ResourceManager::LoadAllAsset(const std::string& resourcesPath, std::type_index type) {
    if (resourcesPath.empty()) return {};
    return engine::Resources::LoadOfType(resourcesPath, type);
}

std::optional<engine::Bytes> ResourceManager::LoadFileData(const std::string& resourcesPath) {
    if (resourcesPath.empty()) return std::nullopt;
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(LoadAsset(resourcesPath, typeid(engine::TextAsset)));
    if (!text) return std::nullopt;
    return text->GetBytes();
}

// An unknown id is answered at once, inside this call, with null and false.
void ResourceManager::LoadAssetAsync(int assetId, ObjectCallback callBack, IsObjectOldFunc func) {
    const AssetInfo* info = AssetInfo::GetAssetInfo(assetId);
    if (!info) {
        if (callBack) callBack(nullptr, false);
        return;
    }
    // With two loads running, a third request is queued with its own copy of the asset info and
    // starts when one of them finishes.
    if (m_CurLoadingCount < MAX_ASYNC_LOADING_COUNT) StartLoadAsync(info->resourcesPath(), std::move(callBack), std::move(func));
    else m_LoaderTaskQueue.push_back({*info, std::move(callBack), std::move(func)});
}

void ResourceManager::StartLoadAsync(const std::string& path, ObjectCallback callBack, IsObjectOldFunc func) {
    ++m_CurLoadingCount;
    // The callback runs before the slot is freed. If two loads are running and the callback asks
    // for another, that one joins the back of the queue, and then the front entry starts.
    auto inner = [this, callBack](std::shared_ptr<engine::Asset> asset, bool isOld) {
        if (callBack) callBack(std::move(asset), isOld);
        OnLoadFinishAndCheckNext();
    };
    if (!RoutineRunner::Run(LoadAssetRoutine(path, inner, std::move(func)))) {
        // Not playing: nothing would ever run the load; answer now.
        inner(nullptr, false);
    }
}

void ResourceManager::OnLoadFinishAndCheckNext() {
    // DoExitScene zeroes the count while routines may still be running, so a late finish must not
    // take it below zero.
    if (m_CurLoadingCount > 0) --m_CurLoadingCount;
    if (m_CurLoadingCount > MAX_ASYNC_LOADING_COUNT - 1) return;
    if (m_LoaderTaskQueue.empty()) return;
    AssetLoaderTask task = std::move(m_LoaderTaskQueue.front());
    m_LoaderTaskQueue.pop_front();
    StartLoadAsync(task.info.resourcesPath(), std::move(task.callBack), std::move(task.func));
}

// The path is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first wait.
engine::Routine ResourceManager::LoadAssetRoutine(std::string path, ObjectCallback callBack, IsObjectOldFunc func) {
    auto request = engine::Resources::LoadAsync(path);
    float start = engine::Time::time();
    while (!request->IsDone() && engine::Time::time() - start < kLoadTimeoutSeconds)
        co_await engine::WaitForEndOfFrame{};
    // A request still unfinished after the time limit is answered with null. func is asked only
    // now, so the flag reflects the moment of the answer.
    auto asset = request->IsDone() ? request->GetAsset() : nullptr;
    if (callBack) callBack(std::move(asset), AskIsOld(func));
}

void ResourceManager::DoExitScene() {
    // Queue and count are reset before the callbacks run, so a load requested from one of them
    // starts afresh and does not disturb this loop. The clear is needed because a moved-from deque
    // has no guaranteed content.
    auto dropped = std::move(m_LoaderTaskQueue);
    m_LoaderTaskQueue.clear();
    m_CurLoadingCount = 0;
    for (auto& task : dropped)
        if (task.callBack) task.callBack(nullptr, false);
}

}  // namespace KStore
