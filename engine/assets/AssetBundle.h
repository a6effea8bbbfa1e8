#pragma once
// Asset bundles: zip archives holding assets by entry name, opened from a file or from
// bytes, synchronously or asynchronously. A bundle whose archive is already open (same
// bytes) cannot be opened a second time until it is unloaded.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/assets/AsyncOperation.h"

namespace engine {

class ZipArchive;

class AssetBundle : public Asset {
public:
    // None when the file is missing, not a bundle, or already open.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file);
    static std::shared_ptr<AssetBundle> LoadFromMemory(Bytes bytes);
    // The request's asset is the bundle (none on failure).
    static std::shared_ptr<AssetRequest> LoadFromFileAsync(const std::filesystem::path& file);
    static std::shared_ptr<AssetRequest> LoadFromMemoryAsync(Bytes bytes);

    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllLoadedObjects);

    ~AssetBundle() override;

    bool IsLoaded() const;
    bool Contains(const std::string& assetName) const;
    std::vector<std::string> GetAllAssetNames() const;

    // The asset of type T under the name (none when absent, of another type, or unloaded).
    template <typename T>
    std::shared_ptr<T> LoadAsset(const std::string& assetName) {
        return IsLoaded() ? Cache().Load<T>(assetName) : nullptr;
    }
    // The entry's main asset.
    std::shared_ptr<Asset> LoadAsset(const std::string& assetName);
    // For a type known at run time (Asset itself: the entry's main asset).
    std::shared_ptr<Asset> LoadAsset(const std::string& assetName, std::type_index type);
    AssetList LoadAllAssets(std::type_index type);
    std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& assetName, std::type_index type) {
        return LoadAsync(assetName, type, false);
    }
    template <typename T>
    std::vector<std::shared_ptr<T>> LoadAllAssets() {
        return IsLoaded() ? Cache().LoadEach<T>(GetAllAssetNames()) : std::vector<std::shared_ptr<T>>{};
    }
    template <typename T>
    std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& assetName) {
        return LoadAsync(assetName, typeid(T), false);
    }
    template <typename T>
    std::shared_ptr<AssetRequest> LoadAllAssetsAsync() {
        return LoadAsync({}, typeid(T), true);
    }

    // Closes the archive. With `unloadAllLoadedObjects` every asset taken out of the
    // bundle is released as well; without, those assets stay usable.
    void Unload(bool unloadAllLoadedObjects);

private:
    class Store;
    AssetStore& Cache();
    AssetBundle(std::string name, std::string identity, std::unique_ptr<ZipArchive> archive);
    static std::shared_ptr<AssetBundle> Open(std::string name, Bytes bytes);
    std::shared_ptr<AssetRequest> LoadAsync(std::string assetName, std::type_index type, bool all);

    std::string identity_;
    std::unique_ptr<Store> store_;
};

// The manifest the bundle build writes into the manifest bundle: every bundle with its
// direct dependencies, content hash, CRC and variant.
class AssetBundleManifest : public Asset {
public:
    struct BundleInfo {
        std::vector<std::string> dependencies;  // direct
        std::string hash;                       // 128-bit content hash, 32 hex digits
        std::uint32_t crc = 0;
    };

    AssetBundleManifest(std::string name, std::map<std::string, BundleInfo> bundles);
    static std::shared_ptr<AssetBundleManifest> FromJson(std::string name, const Json& json);
    Json ToJson() const;

    std::vector<std::string> GetAllAssetBundles() const;
    // Names that carry a variant ("<name>.abk.<variant>").
    std::vector<std::string> GetAllAssetBundlesWithVariant() const;
    bool Contains(const std::string& bundle) const;
    std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
    // Every bundle the bundle needs, directly or through others; each dependency comes
    // after the bundles it needs itself, so loading in list order loads dependencies first.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
    // Empty for a bundle that is not listed.
    std::string GetAssetBundleHash(const std::string& bundle) const;
    std::uint32_t GetAssetBundleCrc(const std::string& bundle) const;

    static std::string VariantOf(const std::string& bundle);

private:
    std::map<std::string, BundleInfo> bundles_;
};

}  // namespace engine
