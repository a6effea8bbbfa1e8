#pragma once
// The asset catalogue (asset id -> folder, name and suffix, resources path and asset key),
// the callback types of asynchronous loads, the interface of the two asset sources and the
// small records the asset layer caches.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/OrderedMap.h"
#include "engine/assets/Asset.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/Texture.h"

namespace KStore {

// Completion of an asynchronous asset load: the asset (or none) and the requester's
// staleness answer.
using ObjectCallback = std::function<void(std::shared_ptr<engine::Asset> asset, bool isOld)>;
using SceneObjectCallback = std::function<void(engine::SceneObject* sceneObject, bool isOld)>;
using IsObjectOldFunc = std::function<bool()>;

inline bool AskIsOld(const IsObjectOldFunc& func) { return func ? func() : false; }

// What a load of T hands back: assets as shared handles, scene objects and components
// (taken from a template's root) as plain pointers.
template <typename T>
using AssetResult = std::conditional_t<std::is_base_of_v<engine::Asset, T>, std::shared_ptr<T>, T*>;

// The result conversion of typed loads: the asset itself when it is a T; for a scene
// object or a component type, the root (or the root's T) of a template; else none.
template <typename T>
AssetResult<T> ConvertAsset(const std::shared_ptr<engine::Asset>& asset) {
    if (!engine::Alive(asset)) return {};
    if constexpr (std::is_base_of_v<engine::Asset, T>) {
        return std::dynamic_pointer_cast<T>(asset);
    } else {
        auto tpl = std::dynamic_pointer_cast<engine::TemplateAsset>(asset);
        engine::SceneObject* root = tpl ? tpl->Root() : nullptr;
        if (!root) return nullptr;
        if constexpr (std::is_same_v<T, engine::SceneObject>) return root;
        else return root->template GetComponent<T>();
    }
}

// The asset type a load of T asks its source for.
template <typename T>
std::type_index SourceType() {
    if constexpr (std::is_base_of_v<engine::Asset, T>) return typeid(T);
    else return typeid(engine::TemplateAsset);
}

// The asset layer's exception.
class AssetException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two asset sources (asset bundles and packaged resources).
class IAssetLoader {
public:
    virtual ~IAssetLoader() = default;
    virtual std::shared_ptr<engine::Asset> LoadAsset(int assetId, std::type_index type) = 0;
    virtual engine::AssetList LoadAllAsset(int assetId, std::type_index type) = 0;
    virtual std::optional<engine::Bytes> LoadFileData(const std::string& filePath) = 0;
};

class AssetInfo {
public:
    AssetInfo(int id, std::string folder, std::string assetName, std::string suffix);

    int id() const { return m_Id; }
    const std::string& assetName() const { return m_AssetName; }
    const std::string& suffix() const { return m_Suffix; }
    const std::string& resourcesPath() const { return m_ResourcesPath; }
    const std::string& assetPath() const { return m_AssetPath; }
    std::string ToString() const;

    // The asset-table reader installed at start-up.
    using GetAssetTableHandler = std::function<std::vector<AssetInfo>()>;
    static void SetGetAssetTable(GetAssetTableHandler handler);

    // Fills the catalogue from the reader (once, unless forced). An empty answer keeps
    // the catalogue as it is.
    static void Load(bool force = false);
    static bool IsInitialized();
    static void Clear();
    static const AssetInfo* GetAssetInfo(int assetId);
    // The entry's asset key, or the empty text.
    static std::string GetAssetPath(int assetId);
    // Scene entries by asset name, ignoring case.
    static const AssetInfo* GetSceneInfo(const std::string& sceneName);
    static std::vector<const AssetInfo*> GetBundledScenes();
    static std::vector<const AssetInfo*> All();

private:
    static void EnsureStarted();
    int m_Id;
    std::string m_FolderName, m_AssetName, m_Suffix, m_FolderPath, m_ResourcesPath, m_AssetPath;
};

// One cached asset with the game time of its last use.
class CacheInfo {
public:
    explicit CacheInfo(std::shared_ptr<engine::Asset> asset, int assetId = -1);
    void Use();
    const std::shared_ptr<engine::Asset>& asset() const { return m_Asset; }
    int assetId() const { return m_AssetId; }
    float useTime() const { return m_UseTime; }

    // The entry used least recently (the earliest of equal ones), or none.
    static CacheInfo* GetFreeCache(std::vector<CacheInfo>* list);
    static bool RemoveFreeCache(std::vector<CacheInfo>* list);

private:
    std::shared_ptr<engine::Asset> m_Asset;
    int m_AssetId;
    float m_UseTime;
};

// The sprites of one texture or atlas by name. Two sprites of one name throw
// std::invalid_argument.
class SpriteCollection {
public:
    explicit SpriteCollection(std::vector<std::shared_ptr<engine::Sprite>> allSprite);
    // Throws std::out_of_range for a missing name.
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& spriteName) const;
    bool TryGetSprite(const std::string& spriteName, std::shared_ptr<engine::Sprite>& sprite) const;
    const std::vector<std::shared_ptr<engine::Sprite>>& GetAllSprite() const { return m_AllSprite; }
    std::shared_ptr<engine::Sprite> GetSingleSprite() const;

private:
    std::vector<std::shared_ptr<engine::Sprite>> m_AllSprite;
    std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> m_CollectionDict;
};

}  // namespace KStore
