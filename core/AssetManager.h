#pragma once
// The one door to assets: by asset id (through the catalogue) or by resources path plus
// suffix, out of the asset bundles (bundle manager) or the packaged resources (resource
// manager); templates instantiated with an optional pool, sprite collections, the bytes
// of text assets (setup.xml, the tables), scene bundles, and the caches a game state
// drops when it is left.
//
// Loads by path without a suffix default to the template suffix. Typed loads convert the
// asset (ConvertAsset): an asset of the type, or the template root / its component.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/AssetBundleManager.h"
#include "core/AssetInfo.h"
#include "core/PoolManager.h"
#include "core/ResourceManager.h"
#include "core/Singleton.h"
#include "core/Task.h"
#include "core/Utils.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/assets/AssetLayout.h"

namespace KStore {

// Installs the asset manager's byte loader for the tables and the asset-table reader of
// the catalogue. Harmless to call again.
class AssetManagerSetup {
public:
    static void Setup();
    // The reader: one catalogue entry per row of the "assets" table, in file order.
    static std::vector<AssetInfo> ReadAssetTable();
};

class AssetManager : public Singleton<AssetManager> {
public:
    static constexpr const char* kTemplateSuffix = engine::AssetLayout::kTemplateSuffix;

    AssetManager();
    ~AssetManager();

    bool EnableAssetBundle() const { return m_EnableAssetBundle; }
    AssetBundleManager* assetBundleManager() { return m_AssetBundleManager.get(); }
    ResourceManager& resourceManager() { return m_ResourceManager; }
    PoolManager& poolManager() { return m_PoolManager; }
    bool Initialized() const { return !m_EnableAssetBundle || (m_AssetBundleManager && m_AssetBundleManager->Initialized()); }
    // Loaded bundles by bundle file path or name, filled by the bundle loader.
    BundleCache cacheAssetBundleDict;

    // ---- by path, asynchronous: bundles only, nothing cached ----
    template <typename T = engine::Asset>
    Task<AssetResult<T>> LoadAssetAsync(const std::string& path, const std::string& suffix = kTemplateSuffix,
                                        IsObjectOldFunc func = {}) {
        TaskCompletionSource<AssetResult<T>> source;
        try {
            LoadByPathAsync(path, suffix, SourceType<T>(), std::move(func),
                            [source](std::shared_ptr<engine::Asset> a) { source.SetResult(ConvertAsset<T>(a)); });
        } catch (...) {
            source.SetException(std::current_exception());
        }
        return source.GetTask();
    }
    template <typename T>
    void LoadAssetAsync(const std::string& path, std::function<void(AssetResult<T>)> OnLoad,
                        const std::string& suffix = kTemplateSuffix, IsObjectOldFunc func = {}) {
        LoadByPathAsync(path, suffix, SourceType<T>(), std::move(func), [OnLoad](std::shared_ptr<engine::Asset> a) {
            if (OnLoad) OnLoad(ConvertAsset<T>(a));
        });
    }

    // The load by path for a type known at run time: the source is asked for that type (a
    // sprite of a picture, not its texture).
    void LoadByPathAsync(const std::string& path, const std::string& suffix, std::type_index type, IsObjectOldFunc func,
                         std::function<void(std::shared_ptr<engine::Asset>)> done);

    // ---- by id, asynchronous: id cache, then bundles, then packaged resources ----
    template <typename T = engine::Asset>
    void LoadAssetAsync(int assetId, ObjectCallback callBack, IsObjectOldFunc func = {}) {
        LoadByIdAsync(assetId, SourceType<T>(), std::move(callBack), std::move(func));
    }
    template <typename T = engine::Asset>
    Task<AssetResult<T>> LoadAssetAsync(int assetId, IsObjectOldFunc func = {}) {
        TaskCompletionSource<AssetResult<T>> source;
        LoadByIdAsync(assetId, SourceType<T>(),
                      [source](std::shared_ptr<engine::Asset> a, bool) { source.SetResult(ConvertAsset<T>(a)); },
                      std::move(func));
        return source.GetTask();
    }

    // ---- synchronous ----
    template <typename T = engine::Asset>
    AssetResult<T> LoadAsset(int assetId) {
        return ConvertAsset<T>(LoadById(assetId, SourceType<T>(), [](const std::shared_ptr<engine::Asset>& a) {
            return static_cast<bool>(ConvertAsset<T>(a));
        }));
    }
    template <typename T = engine::Asset>
    AssetResult<T> LoadAsset(const std::string& path, const std::string& suffix = kTemplateSuffix) {
        auto type = SourceType<T>();
        if (m_AssetBundleManager)
            if (auto r = ConvertAsset<T>(m_AssetBundleManager->LoadAsset(Utils::ToAssetPath(path, suffix), type))) return r;
        return ConvertAsset<T>(m_ResourceManager.LoadAsset(path, type));
    }
    template <typename T = engine::Asset>
    std::optional<std::vector<AssetResult<T>>> LoadAllAsset(int assetId) {
        return Filter<T>(LoadAllById(assetId, SourceType<T>(), [](const engine::AssetList& l) { return !Filter<T>(l).empty(); }));
    }
    template <typename T = engine::Asset>
    std::optional<std::vector<AssetResult<T>>> LoadAllAsset(const std::string& path,
                                                            const std::string& suffix = kTemplateSuffix) {
        return Filter<T>(LoadAllByPath(path, suffix, SourceType<T>(),
                                       [](const engine::AssetList& l) { return !Filter<T>(l).empty(); }));
    }

    // ---- instantiation and the pool ----
    engine::SceneObject* Instantiate(engine::SceneObject* templateObject, engine::Vector3 position,
                                     engine::Quaternion rotation, engine::Transform* parent, bool getFromPool = true);
    engine::SceneObject* Instantiate(engine::SceneObject* templateObject, bool getFromPool = true);
    engine::SceneObject* Instantiate(engine::SceneObject* templateObject, engine::Transform* parent,
                                     bool getFromPool = true);
    engine::SceneObject* LoadAssetAndInstantiate(int assetId, engine::Vector3 position, engine::Quaternion rotation,
                                                 bool getFromPool = true);
    engine::SceneObject* LoadAssetAndInstantiate(int assetId, bool getFromPool = true);
    void LoadAssetAsyncAndInstantiate(int assetId, engine::Vector3 position, engine::Quaternion rotation,
                                      SceneObjectCallback callBack, IsObjectOldFunc func = {}, bool getFromPool = true);
    void LoadAssetAsyncAndInstantiate(int assetId, SceneObjectCallback callBack, IsObjectOldFunc func = {},
                                      bool getFromPool = true);
    Task<engine::SceneObject*> LoadAssetAsyncAndInstantiate(int assetId, engine::Vector3 position,
                                                            engine::Quaternion rotation, IsObjectOldFunc func = {},
                                                            bool getFromPool = true);
    Task<engine::SceneObject*> LoadAssetAsyncAndInstantiate(int assetId, IsObjectOldFunc func = {},
                                                            bool getFromPool = true);
    // Returns the object to the pool; a refused return (twice, or two templates under one
    // name) is logged.
    void RecycleSceneObject(engine::SceneObject* sceneObject);
    void DestroySceneObject(engine::SceneObject* sceneObject);
    void CacheObject(int assetId, int cacheNum = 1);
    void CacheObjectList(const std::vector<int>& assetIds, int cacheNum = 1);

    // ---- sprites ----
    std::shared_ptr<engine::Sprite> LoadSprite(int assetId, const std::string& spriteName = {});
    std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path, const std::string& spriteName = {},
                                               const std::string& suffix = ".png");
    std::shared_ptr<SpriteCollection> LoadSpriteCollection(int assetId);
    std::shared_ptr<SpriteCollection> LoadSpriteCollection(const std::string& path, const std::string& suffix = ".png");
    std::shared_ptr<SpriteCollection> CacheSprite(int assetId);
    std::shared_ptr<SpriteCollection> CacheSprite(const std::string& path, const std::string& suffix = ".png");
    std::optional<std::vector<std::shared_ptr<engine::Sprite>>> LoadAllSprite(int assetId);
    std::optional<std::vector<std::shared_ptr<engine::Sprite>>> LoadAllSprite(const std::string& path,
                                                                              const std::string& suffix = ".png");
    Task<std::shared_ptr<engine::Sprite>> LoadSpriteAsync(const std::string& path) {
        return LoadAssetAsync<engine::Sprite>(path, ".png");
    }

    // The bytes of the text asset at "folder/name.ext": bundles under "Assets/Res/" + path,
    // then the packaged resource of the path without its extension.
    std::optional<engine::Bytes> LoadBytes(const std::string& path);

    void LoadSceneBundle(const std::string& sceneName);
    void LoadSceneBundleAsync(const std::string& sceneName, std::function<void(bool)> callBack);
    // True without bundles, else whether the scene's bundle came back; a throw while the
    // load starts faults the task.
    Task<bool> LoadSceneBundleAsync(const std::string& sceneName);

    // Leaving a game state: id cache, sprite cache, pool and the packaged-resources queue.
    void DoExitScene();
    void DoStartScene() { m_PoolManager.Init(); }
    void UnloadUnusedAssets();
    void ActivateVariants(const std::vector<std::string>&) {}

    static bool IsDataPath(const std::string& filePath);
    static std::string GetActualDataPath(const std::string& dataPath);

    size_t CachedAssetCount() const { return m_CacheAssetDict.size(); }
    size_t CachedSpriteCount() const { return m_CacheSpriteDict.size(); }

private:
    using Accept = std::function<bool(const std::shared_ptr<engine::Asset>&)>;
    using AcceptAll = std::function<bool(const engine::AssetList&)>;

    template <typename T>
    static std::optional<std::vector<AssetResult<T>>> Filter(const std::optional<engine::AssetList>& list) {
        if (!list) return std::nullopt;
        std::vector<AssetResult<T>> out;
        for (const auto& a : *list)
            if (auto t = ConvertAsset<T>(a)) out.push_back(t);
        return out;
    }
    template <typename T>
    static std::vector<AssetResult<T>> Filter(const engine::AssetList& list) {
        return *Filter<T>(std::optional<engine::AssetList>(list));
    }

    void LoadByIdAsync(int assetId, std::type_index type, ObjectCallback callBack, IsObjectOldFunc func);
    void LoadFromResources(int assetId, ObjectCallback callBack, IsObjectOldFunc func);
    std::shared_ptr<engine::Asset> LoadById(int assetId, std::type_index type, const Accept& accept);
    std::optional<engine::AssetList> LoadAllById(int assetId, std::type_index type, const AcceptAll& accept);
    std::optional<engine::AssetList> LoadAllByPath(const std::string& path, const std::string& suffix,
                                                   std::type_index type, const AcceptAll& accept);
    std::shared_ptr<engine::Asset> GetAssetFromCache(int assetId);
    void PutAssetToCache(int assetId, const std::shared_ptr<engine::Asset>& asset);
    static std::shared_ptr<SpriteCollection> MakeCollection(const std::vector<std::shared_ptr<engine::Sprite>>& sprites);
    engine::SceneObject* PlacePooled(engine::SceneObject* obj, engine::Vector3 position, engine::Quaternion rotation);

    bool m_EnableAssetBundle = false;
    std::unordered_map<int, CacheInfo> m_CacheAssetDict;
    std::unordered_map<std::string, std::shared_ptr<SpriteCollection>> m_CacheSpriteDict;
    std::unique_ptr<AssetBundleManager> m_AssetBundleManager;
    ResourceManager m_ResourceManager;
    PoolManager m_PoolManager;
    engine::EventHandle m_SceneLoaded = 0;
};

}  // namespace KStore
