#pragma once
// Packaged resources (the files compiled into the package, addressed by resources path
// without suffix): synchronous loads by id or path, and asynchronous loads by id of which
// at most two run at once behind a first-in first-out queue.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "core/AssetInfo.h"
#include "core/Singleton.h"
#include "engine/Routine.h"

namespace KStore {

class ResourceManager : public Singleton<ResourceManager>, public IAssetLoader {
public:
    static constexpr int MAX_ASYNC_LOADING_COUNT = 2;
    // Game time after which an unfinished request is reported as it stands.
    static constexpr float kLoadTimeoutSeconds = 10.0f;

    struct AssetLoaderTask {
        AssetInfo info;
        ObjectCallback callBack;
        IsObjectOldFunc func;
    };

    ResourceManager() = default;
    void Init() {}
    // Drops the queue and the running count. Every dropped request is answered with
    // nothing (false), so nobody waits for it.
    void DoExitScene();

    std::shared_ptr<engine::Asset> LoadAsset(int assetId, std::type_index type) override;
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& resourcesPath, std::type_index type = typeid(engine::Asset));
    engine::AssetList LoadAllAsset(int assetId, std::type_index type) override;
    engine::AssetList LoadAllAsset(const std::string& resourcesPath, std::type_index type);
    std::optional<engine::Bytes> LoadFileData(const std::string& resourcesPath) override;
    void LoadAssetAsync(int assetId, ObjectCallback callBack, IsObjectOldFunc func);

    int CurLoadingCount() const { return m_CurLoadingCount; }
    size_t QueuedCount() const { return m_LoaderTaskQueue.size(); }

private:
    void StartLoadAsync(const std::string& path, ObjectCallback callBack, IsObjectOldFunc func);
    void OnLoadFinishAndCheckNext();
    engine::Routine LoadAssetRoutine(std::string path, ObjectCallback callBack, IsObjectOldFunc func);

    std::deque<AssetLoaderTask> m_LoaderTaskQueue;
    int m_CurLoadingCount = 0;
};

}  // namespace KStore
