#include "core/AssetBundleManager.h"

#include <exception>

#include "core/AssetPathDefine.h"
#include "core/RoutineRunner.h"
#include "core/StringUtil.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/assets/AssetLayout.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Json.h"

namespace KStore {
namespace {

constexpr const char* kLog = "==bundle log:";

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

AssetBundleManager::AssetBundleManager(BundleCache& cache) : m_Cache(cache) {}

void AssetBundleManager::Init() {
    if (m_Initialized) return;
    m_BundleTable = AssetBundleTable();
    m_BundleTable.Init(*this);
    m_LoadingDic.clear();
    m_AllAssetBundleDict.clear();
    InitAssetBundleFolder();
    LoadRootAssetBundle();
    PreLoadResidentBundle();
    m_Initialized = true;
}

void AssetBundleManager::InitAssetBundleFolder() {
    if (m_DownLoadAssetBundleFolder.empty()) m_DownLoadAssetBundleFolder = AssetPathDefine::externalBundlePath();
    if (m_StreamassetAssetBundleFolder.empty())
        m_StreamassetAssetBundleFolder =
            AssetPathDefine::Combine(StreamingAssets::streamingAssetsPath(), AssetPathDefine::assetBundleFolder);
}

std::string AssetBundleManager::DownloadFolder() const { return m_DownLoadAssetBundleFolder; }
std::string AssetBundleManager::PackagedFolder() const { return m_StreamassetAssetBundleFolder; }

std::string AssetBundleManager::GetAssetsBundleFullPath(const std::string& bundleName) {
    InitAssetBundleFolder();
    std::string downloaded = m_DownLoadAssetBundleFolder + "/" + bundleName;
    if (FilePath::Exists(downloaded)) return downloaded;
    return m_StreamassetAssetBundleFolder + "/" + bundleName;
}

void AssetBundleManager::LoadRootAssetBundle() {
    if (m_RootManifest) return;
    auto root = engine::AssetBundle::LoadFromFile(GetAssetsBundleFullPath(MANIFEST_BUNDLE));
    if (!root) {
        engine::Log::Error(std::string(kLog) + " rootBundle == null");
        return;
    }
    m_RootManifest = root->LoadAsset<engine::AssetBundleManifest>(engine::AssetLayout::kManifestAsset);
    if (!m_RootManifest) engine::Log::Error(std::string(kLog) + "mRootManifest == null");
    root->Unload(false);
}

std::string AssetBundleManager::BundleFilePath(const std::string& bundleName) {
    InitAssetBundleFolder();
    std::string path = AssetPathDefine::Combine(m_DownLoadAssetBundleFolder, bundleName);
    if (!FilePath::Exists(path))
        path = AssetPathDefine::Combine(StreamingAssets::streamingAssetsPath(),
                                        std::string(AssetPathDefine::assetBundleFolder) + "/" + bundleName);
    return path;
}

std::optional<engine::Bytes> AssetBundleManager::LoadBundleFileData(const std::string& bundleName) {
    const std::string path = BundleFilePath(bundleName);
    if (StreamingAssets::ShouldPathUseWebRequest(path) || !FilePath::Exists(path)) return std::nullopt;
    return StreamingAssets::LoadBytes(path);
}

void AssetBundleManager::PreLoadResidentBundle() {
    const std::string path = BundleFilePath(RESIDENT_LIST);
    if (StreamingAssets::ShouldPathUseWebRequest(path)) {
        // Never waited for on the main thread: the resident bundles load once the list came.
        StreamingAssets::LoadBytesAsync(path, [this, alive = std::weak_ptr<bool>(m_Alive)](std::optional<engine::Bytes> bytes) {
            if (!alive.expired() && bytes) PreLoadResidentList(*bytes);
        });
        return;
    }
    if (auto bytes = LoadBundleFileData(RESIDENT_LIST)) PreLoadResidentList(*bytes);
}

void AssetBundleManager::PreLoadResidentList(const engine::Bytes& bytes) {
    if (bytes.size() > kMaxResidentListBytes) {
        engine::Log::Error(std::string(kLog) + "ResidentBundles.json is too large");
        return;
    }
    std::string error;
    auto json = engine::JsonText::Parse(StringUtil::GetStringWithoutBOM(bytes), &error);
    if (!json || !json->is_array()) {
        engine::Log::Error(std::string(kLog) + "ResidentBundles.json is not a JSON array of names " + error);
        return;
    }
    for (const auto& e : *json) {
        if (!e.is_string()) continue;
        std::string name = e.get<std::string>() + BUNDLE_EXTENSION;
        auto loader = std::make_shared<AssetBundleLoader>(*this, name);
        loader->LoadBundle(name, true);
        SetAssetBundleDontDestroyOnLoadByBundleName(name);
    }
}

// ---- lookups ----

BundleInfoPtr AssetBundleManager::GetAssetBundleByBundleName(const std::string& bundleName) {
    auto it = m_AllAssetBundleDict.find(bundleName);
    if (it == m_AllAssetBundleDict.end()) return nullptr;
    it->second->Kick();
    return it->second;
}

std::string AssetBundleManager::GetBundleByAsset(const std::string& assetPath) const {
    if (assetPath.empty()) return {};
    const auto* info = m_BundleTable.GetBundleTableInfo(assetPath);
    return info ? info->abn : std::string{};
}

std::vector<std::string> AssetBundleManager::GetAllDependencies(const std::string& bundleName) const {
    return m_RootManifest ? m_RootManifest->GetAllDependencies(bundleName) : std::vector<std::string>{};
}

std::optional<std::set<std::string>> AssetBundleManager::GetBundleDependencies(const std::string& bundleName) const {
    if (bundleName.empty()) return std::nullopt;
    std::set<std::string> out{bundleName};
    for (const auto& d : GetAllDependencies(bundleName)) out.insert(d);
    return out;
}

void AssetBundleManager::AddBundleInfo(const std::string& name, BundleInfoPtr record) {
    m_AllAssetBundleDict[name] = std::move(record);
}
void AssetBundleManager::RemoveBundleInfo(const std::string& name) { m_AllAssetBundleDict.erase(name); }
bool AssetBundleManager::IsInLoadingDic(const std::string& name) const { return m_LoadingDic.count(name) > 0; }
void AssetBundleManager::AddToLoadingDic(const std::string& name, std::shared_ptr<AssetBundleLoader> loader) {
    m_LoadingDic.emplace(name, std::move(loader));
}
void AssetBundleManager::RemoveFromLoadingDic(const std::string& name) { m_LoadingDic.erase(name); }
std::shared_ptr<AssetBundleLoader> AssetBundleManager::GetLoaderFromLoadingDic(const std::string& name) const {
    auto it = m_LoadingDic.find(name);
    return it == m_LoadingDic.end() ? nullptr : it->second;
}

// ---- synchronous loads ----

BundleInfoPtr AssetBundleManager::GetAssetBundleInfo(const std::string& assetKey) {
    const auto* info = m_BundleTable.GetBundleTableInfo(assetKey);
    if (!info) {
        engine::Log::Error(std::string(kLog) + "==BundleTableInfo为空!!! assetID = " + assetKey);
        return nullptr;
    }
    std::string name = info->abn;
    if (auto loading = GetLoaderFromLoadingDic(name)) loading->IsOverLoad = true;
    auto loader = std::make_shared<AssetBundleLoader>(*this, name);
    return loader->LoadBundle(name, true);
}

std::shared_ptr<engine::Asset> AssetBundleManager::LoadAsset(const std::string& assetKey, std::type_index type) {
    if (!m_RootManifest) return nullptr;
    auto record = GetAssetBundleInfo(assetKey);
    if (!record) return nullptr;
    const auto* info = m_BundleTable.GetBundleTableInfo(assetKey);
    if (!info || info->path.empty()) {
        engine::Log::Error(std::string(kLog) + "==assetname为空!!! assetID = " + assetKey);
        return nullptr;
    }
    auto asset = record->LoadAsset(info->path, type);
    if (!asset) engine::Log::Error("=============ob===null  assetID=" + assetKey);
    return asset;
}

std::shared_ptr<engine::Asset> AssetBundleManager::LoadAsset(int assetId, std::type_index type) {
    return LoadAsset(AssetInfo::GetAssetPath(assetId), type);
}

engine::AssetList AssetBundleManager::LoadAllAsset(const std::string& assetKey, std::type_index type) {
    if (!m_RootManifest) return {};
    auto record = GetAssetBundleInfo(assetKey);
    return record ? record->LoadAllAsset(type) : engine::AssetList{};
}

engine::AssetList AssetBundleManager::LoadAllAsset(int assetId, std::type_index type) {
    return LoadAllAsset(AssetInfo::GetAssetPath(assetId), type);
}

std::optional<engine::Bytes> AssetBundleManager::LoadFileData(const std::string& assetKey) {
    if (assetKey.empty()) return std::nullopt;
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(LoadAsset(assetKey, typeid(engine::TextAsset)));
    if (!text) return std::nullopt;
    return text->GetBytes();
}

void AssetBundleManager::LoadSceneBundle(const std::string& sceneName) { GetAssetBundleInfo(sceneName); }

// ---- asynchronous loads ----

std::shared_ptr<engine::Asset> AssetBundleManager::ResolveAsset(const BundleInfoPtr& record, const std::string& key,
                                                                const std::string& assetName, std::type_index type,
                                                                bool isSceneBundle) {
    if (!record || !record->HasBundle()) return nullptr;
    const std::string atlas = ".spriteatlas";
    if (!EndsWith(key, atlas) && EndsWith(assetName, atlas)) {
        auto a = record->Bundle->LoadAsset<engine::SpriteAtlas>(assetName);
        auto sprite = a ? a->GetSprite(FileStem(key)) : nullptr;
        if (!sprite || (type != typeid(engine::Asset) && type != typeid(engine::Sprite))) return nullptr;
        return sprite;
    }
    if (isSceneBundle) return record->Bundle;
    return record->LoadAsset(assetName, type);
}

void AssetBundleManager::LoadAssetAsync(const std::string& assetKey, std::type_index type, bool isSceneBundle,
                                        AssetCallback callback) {
    auto answer = [&callback](std::shared_ptr<engine::Asset> a) {
        if (callback) callback(std::move(a));
    };
    if (!m_RootManifest) return answer(nullptr);
    const auto* info = m_BundleTable.GetBundleTableInfo(assetKey);
    if (!info) {
        engine::Log::Error(std::string(kLog) + "==BundleTableInfo为空!!! assetID = " + assetKey);
        return answer(nullptr);
    }
    if (info->path.empty()) {
        engine::Log::Error(std::string(kLog) + "==assetname为空!!! assetID=" + assetKey);
        return answer(nullptr);
    }
    std::string bundleName = RemapVariantName(info->abn);
    std::string assetName = info->path;
    // Every completion resolves against the requested bundle's own record: a join of a
    // loader that loads this bundle as another bundle's dependency finds it registered.
    auto resolve = [this, bundleName, assetKey, assetName, type, isSceneBundle,
                    callback](const BundleInfoPtr& result) {
        if (!callback) return;
        BundleInfoPtr record = (result && result->BundleName == bundleName) ? result : nullptr;
        if (!record || !record->HasBundle()) {
            auto own = m_AllAssetBundleDict.find(bundleName);
            if (own != m_AllAssetBundleDict.end()) record = own->second;
        }
        callback(ResolveAsset(record, assetKey, assetName, type, isSceneBundle));
    };
    if (auto loader = GetLoaderFromLoadingDic(bundleName)) {
        loader->IsVaild = true;
        loader->AddCallback(resolve);
        return;
    }
    auto loader = std::make_shared<AssetBundleLoader>(*this, bundleName);
    std::weak_ptr<AssetBundleLoader> weak = loader;
    loader->AddCallback([this, resolve, bundleName, weak](const BundleInfoPtr& result) {
        resolve(result);
        auto current = GetLoaderFromLoadingDic(bundleName);
        if (current && current == weak.lock()) RemoveFromLoadingDic(bundleName);
    });
    AddToLoadingDic(bundleName, loader);
    if (!RoutineRunner::Run(loader->LoadBundleAsync(bundleName))) {
        // Not playing: no routine runs, so the request is answered with nothing now.
        RemoveFromLoadingDic(bundleName);
        loader->IsComplete = true;
        if (callback) callback(nullptr);
    }
}

void AssetBundleManager::LoadAssetAsync(int assetId, std::type_index type, bool isSceneBundle, AssetCallback callback) {
    LoadAssetAsync(AssetInfo::GetAssetPath(assetId), type, isSceneBundle, std::move(callback));
}

void AssetBundleManager::LoadAssetAsync(const std::string& assetKey, std::type_index type, ObjectCallback callBack,
                                        IsObjectOldFunc func) {
    LoadAssetAsync(assetKey, type, false, [callBack, func](std::shared_ptr<engine::Asset> asset) {
        if (callBack) callBack(std::move(asset), AskIsOld(func));
    });
}

void AssetBundleManager::LoadAssetAsync(int assetId, std::type_index type, ObjectCallback callBack,
                                        IsObjectOldFunc func) {
    LoadAssetAsync(AssetInfo::GetAssetPath(assetId), type, std::move(callBack), std::move(func));
}

void AssetBundleManager::LoadSceneBundleAsync(const std::string& sceneName, std::function<void(bool)> callback) {
    LoadAssetAsync(sceneName, typeid(engine::Asset), true, [callback](std::shared_ptr<engine::Asset> a) {
        if (callback) callback(a != nullptr);
    });
}

KStore::Task<std::shared_ptr<engine::Asset>> AssetBundleManager::LoadSceneBundleAsync(const std::string& sceneName) {
    KStore::TaskCompletionSource<std::shared_ptr<engine::Asset>> source;
    try {
        LoadAssetAsync(sceneName, typeid(engine::Asset), true,
                       [source](std::shared_ptr<engine::Asset> a) { source.SetResult(std::move(a)); });
    } catch (...) {
        source.SetException(std::current_exception());
    }
    return source.GetTask();
}

// ---- resident marking and unloading ----

void AssetBundleManager::SetAssetBundleDontDestroyOnLoadByBundleName(const std::string& bundleName) {
    if (!m_RootManifest) return;
    for (const auto& dep : GetAllDependencies(bundleName)) {
        auto it = m_AllAssetBundleDict.find(dep);
        if (it != m_AllAssetBundleDict.end()) it->second->SetDontDestroyOnLoad();
        else engine::Log::Error(std::string(kLog) + "==AssetBundleInfo!!! path = " + dep);
    }
    auto it = m_AllAssetBundleDict.find(bundleName);
    if (it != m_AllAssetBundleDict.end()) it->second->SetDontDestroyOnLoad();
    else engine::Log::Error(std::string(kLog) + "==AssetBundleInfo!!! bundleName = " + bundleName);
}

void AssetBundleManager::SetAssetBundleDontDestroyOnLoad(const std::string& assetKey) {
    const auto* info = m_BundleTable.GetBundleTableInfo(assetKey);
    if (!info) {
        engine::Log::Error(std::string(kLog) + "==BundleTableInfo为空!!! assetID = " + assetKey);
        return;
    }
    SetAssetBundleDontDestroyOnLoadByBundleName(info->abn);
}

void AssetBundleManager::SetDontUnload(const std::vector<std::string>& bundleNames) {
    for (const auto& n : bundleNames)
        if (auto it = m_AllAssetBundleDict.find(n); it != m_AllAssetBundleDict.end()) it->second->SetDontDestroyOnLoad();
}

bool AssetBundleManager::UnLoadBundle(const std::string& bundleName) {
    auto record = GetAssetBundleByBundleName(bundleName);
    if (!record || record->DontDestroyOnLoad) return false;
    m_AllAssetBundleDict.erase(bundleName);
    return record->UnLoadBundle();
}

bool AssetBundleManager::UnLoadAssetBundle(const std::string& assetKey) {
    const auto* info = m_BundleTable.GetBundleTableInfo(assetKey);
    return info ? UnLoadBundle(info->abn) : false;
}

void AssetBundleManager::UnloadResidentBundle() {
    for (auto& [name, record] : m_AllAssetBundleDict) record->UnLoadBundle();
    m_AllAssetBundleDict.clear();
}

void AssetBundleManager::UnLoadAllAssetBundle(bool isResetRootManifest) {
    if (isResetRootManifest) {
        m_RootManifest.reset();
        UnloadResidentBundle();
    } else {
        if (m_AllAssetBundleDict.empty()) return;
        std::vector<std::string> names;
        for (const auto& [name, record] : m_AllAssetBundleDict)
            if (!record->DontDestroyOnLoad) names.push_back(name);
        for (const auto& n : names) {
            auto record = m_AllAssetBundleDict[n];
            m_AllAssetBundleDict.erase(n);
            record->UnLoadBundle();
        }
    }
    for (auto& [name, loader] : m_LoadingDic) loader->IsVaild = false;
}

void AssetBundleManager::CleanupCache() {
    try {
        UnLoadAllAssetBundle(true);
        m_BundleTable.CleanAssetBundleTable();
        // Files may have been written into the downloaded folder: ask the disk again.
        FilePath::Clear();
        m_Initialized = false;
        Init();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("===bundle log:CleanCacheBeforeResUpdate() ERROR ") + e.what());
    }
}

engine::Routine AssetBundleManager::DoTimeoutUpdate() {
    for (;;) {
        checkingBundles.clear();
        for (const auto& [name, record] : m_AllAssetBundleDict) checkingBundles.push_back(record);
        if (checkingBundles.empty()) co_await engine::NextFrame{};
        for (size_t i = 0; i < checkingBundles.size(); ++i) {
            auto record = checkingBundles[i];
            if (record->CheckTimeout()) UnLoadBundle(record->BundleName);
            co_await engine::NextFrame{};
        }
    }
}

void AssetBundleManager::KickAll() {
    for (auto& [name, record] : m_AllAssetBundleDict) record->Kick();
}

}  // namespace KStore
