#pragma once
// Assets out of asset bundles: the manifest (which bundle needs which), the bundle table
// (asset key -> bundle and asset name), one record per loaded bundle and the loaders of the
// bundles loading right now. Bundles stay loaded until CleanupCache (or an explicit unload);
// resident bundles survive every unload but the full clean-up. Lines of this layer begin
// "==bundle log:".
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/AssetBundleTable.h"
#include "core/AssetInfo.h"
#include "core/Task.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/assets/AssetBundle.h"

namespace KStore {

class AssetBundleManager;
using BundleCache = std::map<std::string, std::shared_ptr<engine::AssetBundle>>;

enum class eAssetBundleState { State_Loaded = 0, State_UnLoad = 1 };

// The record of one loaded bundle.
class AssetBundleInfo {
public:
    static constexpr float TIME_OUT = 10.0f;

    AssetBundleInfo(std::string bundleName, std::shared_ptr<engine::AssetBundle> bundle);

    std::string BundleName;
    std::shared_ptr<engine::AssetBundle> Bundle;
    eAssetBundleState State = eAssetBundleState::State_Loaded;
    int RefCount = 1;
    bool DontDestroyOnLoad = false;
    float kickTime = 0;

    bool HasBundle() const { return Bundle && Bundle->IsLoaded(); }
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& name, std::type_index type = typeid(engine::Asset));
    engine::AssetList LoadAllAsset(std::type_index type = typeid(engine::Asset));
    // Frame-driven; a record without its bundle logs and never calls back.
    engine::Routine LoadAssetAsync(std::string assetName, std::function<void(std::shared_ptr<engine::Asset>)> OnFinish);
    // Completes with the asset when it is a T, else nothing (at once without the bundle);
    // a failure of the load faults the task.
    template <typename T>
    Task<std::shared_ptr<T>> LoadAssetAsync(const std::string& assetName) {
        TaskCompletionSource<std::shared_ptr<T>> source;
        if (!HasBundle()) {
            source.SetResult(nullptr);
            return source.GetTask();
        }
        try {
            auto request = Bundle->LoadAssetAsync<T>(assetName);
            request->OnCompleted([source](engine::AsyncOperation& op) {
                source.SetResult(std::dynamic_pointer_cast<T>(static_cast<engine::AssetRequest&>(op).GetAsset()));
            });
        } catch (...) {
            source.SetException(std::current_exception());
        }
        return source.GetTask();
    }

    // Releases the bundle (assets already taken stay usable) unless resident; false when
    // it was unloaded before.
    bool UnLoadBundle();
    void SetDontDestroyOnLoad() { DontDestroyOnLoad = true; }
    void Kick();
    bool CheckTimeout() const;
};

using BundleInfoPtr = std::shared_ptr<AssetBundleInfo>;
using BundleCallback = std::function<void(const BundleInfoPtr&)>;

// Loads one bundle with its dependencies, synchronously or over frames, and tells the
// requesters that joined it.
class AssetBundleLoader : public std::enable_shared_from_this<AssetBundleLoader> {
public:
    static constexpr int HTTP_LIMIT = 10;
    static int HttpNum();

    AssetBundleLoader(AssetBundleManager& manager, std::string bundleName = {});

    bool IsOverLoad = false;
    bool IsVaild = true;
    bool IsComplete = false;
    BundleInfoPtr Info;
    int m_DepLoadingCount = 0;
    const std::string& BundleName() const { return m_BundleName; }

    // Joins the load: called once with the result (at once when the load has finished).
    // An invalid loader refuses the join (false, logged). A join that waits can be taken
    // back with the handle it was given.
    bool AddCallback(BundleCallback callback, int* handle = nullptr);
    void RemoveCallback(int handle);

    BundleInfoPtr LoadBundle(const std::string& bundleName, bool isMainBundle);
    engine::Routine LoadBundleAsync(std::string bundleName);
    engine::Routine LoadDepBundleAsync(std::string mainBundleName);
    // Starts the load of one dependency of a main bundle (only depPath is used).
    void LoadDepBundleAsync(const std::string& mainBundle, const std::string& depPath, int loadNum);
    engine::Routine LoadFromFile(std::string path, std::function<void(std::shared_ptr<engine::AssetBundle>)> onComplete);
    // One dependency as a routine of its own: opens its file (not through the bundle cache)
    // and registers it as a dependency load does. Only depPath is used.
    engine::Routine LoadDepBundleRoutine(std::string mainBundle, std::string depPath, int loadNum);
    // One bundle at its resolved path (a web address where the packaged folder is one),
    // with repeats on 408 and 504; the routine's end is the signal.
    engine::Routine LoadSingleBundleRoutine(std::string bundleName);
    // A web fetch of a bundle under the content server (at most kRequestSeconds). It never
    // waits on the calling thread: `done` gets the bundle, or none, when the fetch ends.
    void ResuestBundle(const std::string& file, std::function<void(std::shared_ptr<engine::AssetBundle>)> done);
    static constexpr int kRequestSeconds = 30;

private:
    static int& httpNumRef();
    void FinishDependency(const std::string& dep, const std::string& path, std::shared_ptr<engine::AssetBundle> bundle);
    void Finish(const BundleInfoPtr& info);

    AssetBundleManager& m_Manager;
    std::string m_BundleName;
    std::vector<std::pair<int, BundleCallback>> loadCompleteCallback;
    int nextCallbackHandle_ = 0;
};

class AssetBundleManager : public IAssetLoader {
public:
    using AssetCallback = std::function<void(std::shared_ptr<engine::Asset>)>;
    static constexpr const char* BUNDLE_EXTENSION = ".abk";
    static constexpr const char* MANIFEST_BUNDLE = "AssetBundles";
    static constexpr const char* RESIDENT_LIST = "ResidentBundles.json";
    // A resident list larger than this is not read.
    static constexpr size_t kMaxResidentListBytes = 1 << 20;

    explicit AssetBundleManager(BundleCache& cache);

    void Init();
    bool Initialized() const { return m_Initialized; }
    // Forgets the initialisation (before a web initialisation replaces the local one).
    void MarkUninitialised() { m_Initialized = false; }
    bool HasManifest() const { return m_RootManifest != nullptr; }
    const std::shared_ptr<engine::AssetBundleManifest>& RootManifest() const { return m_RootManifest; }
    AssetBundleTable& BundleTable() { return m_BundleTable; }
    BundleCache& Cache() { return m_Cache; }

    std::string GetAssetsBundleFullPath(const std::string& bundleName);
    std::string DownloadFolder() const;
    std::string PackagedFolder() const;
    // Where packaged bundles are read from: a web address where the package's folder is one.
    void SetPackagedFolder(std::string folder) { m_StreamassetAssetBundleFolder = std::move(folder); }
    // A bundle folder file's bytes (downloaded folder first); none when absent or when the
    // packaged folder is a web address (BundleFilePath and StreamingAssets::LoadBytesAsync).
    std::optional<engine::Bytes> LoadBundleFileData(const std::string& bundleName);
    std::string BundleFilePath(const std::string& bundleName);
    const std::map<std::string, BundleInfoPtr>& GetAllAssetBundles() const { return m_AllAssetBundleDict; }

    BundleInfoPtr GetAssetBundleByBundleName(const std::string& bundleName);
    std::string GetBundleByAsset(const std::string& assetPath) const;
    std::optional<std::set<std::string>> GetBundleDependencies(const std::string& bundleName) const;
    std::vector<std::string> GetAllDependencies(const std::string& bundleName) const;
    void AddBundleInfo(const std::string& name, BundleInfoPtr record);
    void RemoveBundleInfo(const std::string& name);
    bool IsInLoadingDic(const std::string& name) const;
    void AddToLoadingDic(const std::string& name, std::shared_ptr<AssetBundleLoader> loader);
    void RemoveFromLoadingDic(const std::string& name);
    std::shared_ptr<AssetBundleLoader> GetLoaderFromLoadingDic(const std::string& name) const;

    // Synchronous loads.
    BundleInfoPtr GetAssetBundleInfo(const std::string& assetKey);
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& assetKey, std::type_index type = typeid(engine::Asset));
    std::shared_ptr<engine::Asset> LoadAsset(int assetId, std::type_index type) override;
    engine::AssetList LoadAllAsset(const std::string& assetKey, std::type_index type = typeid(engine::Asset));
    engine::AssetList LoadAllAsset(int assetId, std::type_index type) override;
    std::optional<engine::Bytes> LoadFileData(const std::string& assetKey) override;
    void LoadSceneBundle(const std::string& sceneName);

    // Asynchronous loads: the callback runs once, at the earliest inside the call.
    void LoadAssetAsync(const std::string& assetKey, std::type_index type, bool isSceneBundle, AssetCallback callback);
    void LoadAssetAsync(int assetId, std::type_index type, bool isSceneBundle, AssetCallback callback);
    void LoadAssetAsync(const std::string& assetKey, std::type_index type, ObjectCallback callBack, IsObjectOldFunc func);
    void LoadAssetAsync(int assetId, std::type_index type, ObjectCallback callBack, IsObjectOldFunc func);
    void LoadSceneBundleAsync(const std::string& sceneName, std::function<void(bool)> callback);
    // The scene's bundle object, or nothing; a throw while the load starts faults the task.
    KStore::Task<std::shared_ptr<engine::Asset>> LoadSceneBundleAsync(const std::string& sceneName);

    void SetAssetBundleDontDestroyOnLoad(const std::string& assetKey);
    void SetAssetBundleDontDestroyOnLoadByBundleName(const std::string& bundleName);
    void SetDontUnload(const std::vector<std::string>& bundleNames);

    bool UnLoadBundle(const std::string& bundleName);
    bool UnLoadAssetBundle(const std::string& assetKey);
    void UnLoadAllAssetBundle(bool isResetRootManifest);
    void UnloadResidentBundle();
    void DoExitScene() { UnLoadAllAssetBundle(false); }
    // Drops everything and reads manifest, table and resident bundles anew (after the
    // downloaded files changed).
    void CleanupCache();
    engine::Routine DoTimeoutUpdate();

    // Web delivery: version file, manifest, table and the "data" bundle from the content
    // server, over frames. Gives up (logged) after kInitAsyncSeconds of real time.
    static constexpr float kInitAsyncSeconds = 120.0f;
    engine::Routine InitAsync();
    void LoadVersionAsync();
    void LoadRootAssetBundleAsync(const std::string& filename, std::function<void()> then = {});
    engine::Routine LoadDataBundleAsync();
    // Whether bytes downloaded as `fileName` (possibly versioned "<name>_<hash>.<ext>") are
    // the bundle the manifest lists: its hash is the MD5 of the file.
    bool IsTrustedBundleFile(const std::string& fileName, const engine::Bytes& bytes) const;
    // "<part before the first dot>_<version>.<part up to the next dot>".
    static std::string VersionedName(const std::string& bundleName, const std::string& version);
    static std::string ConvertBundleName(const std::string& bundleName, const engine::AssetBundleManifest* manifest);
    void KickAll();
    std::string RemapVariantName(const std::string& bundleName) const { return bundleName; }
    void ActivateVariants(const std::vector<std::string>&) {}

private:
    void InitAssetBundleFolder();
    void LoadRootAssetBundle();
    void PreLoadResidentBundle();
    void PreLoadResidentList(const engine::Bytes& bytes);
    // Expires with the manager: an answer arriving later is dropped.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    std::shared_ptr<engine::Asset> ResolveAsset(const BundleInfoPtr& record, const std::string& key,
                                                const std::string& assetName, std::type_index type,
                                                bool isSceneBundle);

    BundleCache& m_Cache;
    std::map<std::string, BundleInfoPtr> m_AllAssetBundleDict;
    std::map<std::string, std::shared_ptr<AssetBundleLoader>> m_LoadingDic;
    std::shared_ptr<engine::AssetBundleManifest> m_RootManifest;
    std::string m_StreamassetAssetBundleFolder;
    std::string m_DownLoadAssetBundleFolder;
    AssetBundleTable m_BundleTable;
    bool m_Initialized = false;
    std::vector<BundleInfoPtr> checkingBundles;
};

}  // namespace KStore
