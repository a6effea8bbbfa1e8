#include <set>

#include "core/AssetBundleManager.h"
#include "core/RoutineRunner.h"
#include "core/RuntimeState.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace KStore {

// ---- AssetBundleInfo ----

AssetBundleInfo::AssetBundleInfo(std::string bundleName, std::shared_ptr<engine::AssetBundle> bundle)
    : BundleName(std::move(bundleName)), Bundle(std::move(bundle)), kickTime(engine::Time::unscaledTime()) {}

std::shared_ptr<engine::Asset> AssetBundleInfo::LoadAsset(const std::string& name, std::type_index type) {
    if (!HasBundle()) return nullptr;
    return Bundle->LoadAsset(name, type);
}

engine::AssetList AssetBundleInfo::LoadAllAsset(std::type_index type) {
    if (!HasBundle()) return {};
    return Bundle->LoadAllAssets(type);
}

engine::Routine AssetBundleInfo::LoadAssetAsync(std::string assetName,
                                                std::function<void(std::shared_ptr<engine::Asset>)> OnFinish) {
    if (!HasBundle()) {
        engine::Log::Error("====Bundle===mull!!!!!!!!!!");
        co_return;
    }
    auto request = co_await Bundle->LoadAssetAsync(assetName, typeid(engine::Asset));
    if (OnFinish) OnFinish(request->GetAsset());
}

bool AssetBundleInfo::UnLoadBundle() {
    if (State != eAssetBundleState::State_Loaded) return false;
    if (Bundle && !DontDestroyOnLoad) {
        Bundle->Unload(false);
        Bundle.reset();
        State = eAssetBundleState::State_UnLoad;
    }
    return true;
}

void AssetBundleInfo::Kick() { kickTime = engine::Time::unscaledTime(); }
bool AssetBundleInfo::CheckTimeout() const { return engine::Time::unscaledTime() - kickTime > TIME_OUT; }

// ---- AssetBundleLoader ----

namespace {
// Bundle web requests in flight over every loader (a runtime reset starts again at 0).
int& httpNum() { return RuntimeState<int>(); }
}  // namespace

int AssetBundleLoader::HttpNum() { return httpNum(); }
int& AssetBundleLoader::httpNumRef() { return httpNum(); }

AssetBundleLoader::AssetBundleLoader(AssetBundleManager& manager, std::string bundleName)
    : m_Manager(manager), m_BundleName(std::move(bundleName)) {}

bool AssetBundleLoader::AddCallback(BundleCallback callback, int* handle) {
    if (!callback) return true;
    if (IsComplete) {
        callback(Info);
        return true;
    }
    if (IsOverLoad) {
        // Overtaken by a synchronous load: its record answers when it is there; otherwise
        // the requester waits for this loader's own end.
        if (auto record = m_Manager.GetAssetBundleByBundleName(m_BundleName); record && record->HasBundle()) {
            callback(record);
            return true;
        }
    }
    if (!IsVaild) {
        engine::Log::Error("AssetBundleLoader is invalid");
        return false;
    }
    loadCompleteCallback.emplace_back(++nextCallbackHandle_, std::move(callback));
    if (handle) *handle = nextCallbackHandle_;
    return true;
}

void AssetBundleLoader::RemoveCallback(int handle) {
    std::erase_if(loadCompleteCallback, [handle](const auto& entry) { return entry.first == handle; });
}

void AssetBundleLoader::Finish(const BundleInfoPtr& info) {
    IsComplete = true;
    auto callbacks = std::move(loadCompleteCallback);
    loadCompleteCallback.clear();
    for (auto& [handle, cb] : callbacks) cb(info);
}

BundleInfoPtr AssetBundleLoader::LoadBundle(const std::string& bundleName, bool isMainBundle) {
    if (isMainBundle) {
        for (const auto& dep : m_Manager.GetAllDependencies(bundleName)) {
            auto record = m_Manager.GetAssetBundleByBundleName(dep);
            if (!record || !record->HasBundle()) LoadBundle(dep, false);
        }
    }
    if (auto record = m_Manager.GetAssetBundleByBundleName(bundleName); record && record->HasBundle()) return record;
    const std::string path = m_Manager.GetAssetsBundleFullPath(bundleName);
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) {
        engine::Log::Error("====bundle log:load ab error path=" + path);
        return nullptr;
    }
    auto record = std::make_shared<AssetBundleInfo>(bundleName, std::move(bundle));
    m_Manager.AddBundleInfo(bundleName, record);
    return record;
}

engine::Routine AssetBundleLoader::LoadBundleAsync(std::string bundleName) {
    auto self = shared_from_this();  // the routine keeps its loader
    if (auto record = m_Manager.GetAssetBundleByBundleName(bundleName); record && record->HasBundle()) {
        Info = record;
        Finish(Info);
        co_return;
    }
    co_await LoadDepBundleAsync(bundleName);
    if (IsOverLoad) {
        Info = m_Manager.GetAssetBundleByBundleName(bundleName);
        Finish(Info);
        co_return;
    }
    // Awaited operations are made first: temporaries inside a co_await expression are kept out.
    const std::string path = m_Manager.GetAssetsBundleFullPath(bundleName);
    auto open = engine::AssetBundle::LoadFromFileAsync(path);
    auto request = co_await open;
    auto bundle = request->Get<engine::AssetBundle>();
    if (!bundle) {
        engine::Log::Error("====bundle log:load ab error path=" + path);
        Finish(nullptr);
        co_return;
    }
    if (!IsVaild) {
        bundle->Unload(false);
        Finish(nullptr);
        co_return;
    }
    Info = std::make_shared<AssetBundleInfo>(bundleName, std::move(bundle));
    m_Manager.AddBundleInfo(bundleName, Info);
    Finish(Info);
}

engine::Routine AssetBundleLoader::LoadDepBundleAsync(std::string mainBundleName) {
    auto self = shared_from_this();
    std::vector<std::string> awaited;  // dependencies another loader is opening right now
    const std::vector<std::string> deps = m_Manager.GetAllDependencies(mainBundleName);
    bool overtaken = false;
    for (const auto& dep : deps) {
        if (IsOverLoad) {
            overtaken = true;
            break;
        }
        auto record = m_Manager.GetAssetBundleByBundleName(dep);
        if (record && record->HasBundle()) continue;
        if (m_Manager.IsInLoadingDic(dep)) {
            awaited.push_back(dep);
            continue;
        }
        auto mainLoader = m_Manager.GetLoaderFromLoadingDic(mainBundleName);
        m_Manager.AddToLoadingDic(dep, mainLoader ? mainLoader : self);
        ++m_DepLoadingCount;
        LoadDepBundleAsync(mainBundleName, dep, m_DepLoadingCount);
    }
    if (overtaken) co_return;
    // The bundle opens only once every dependency is there, its own or another loader's.
    engine::WaitUntil ready([this, awaited] {
        if (m_DepLoadingCount > 0) return false;
        for (const auto& dep : awaited) {
            auto record = m_Manager.GetAssetBundleByBundleName(dep);
            if ((!record || !record->HasBundle()) && m_Manager.IsInLoadingDic(dep)) return false;
        }
        return true;
    });
    co_await ready;
}

void AssetBundleLoader::LoadDepBundleAsync(const std::string&, const std::string& dep, int) {
    std::string path = m_Manager.GetAssetsBundleFullPath(dep);
    auto& cache = m_Manager.Cache();
    if (auto it = cache.find(dep); it != cache.end() && it->second && it->second->IsLoaded()) {
        FinishDependency(dep, path, it->second);
        return;
    }
    auto self = shared_from_this();
    RoutineRunner::Run(LoadFromFile(path, [self, dep, path](std::shared_ptr<engine::AssetBundle> bundle) {
        self->m_Manager.Cache()[dep] = bundle;
        self->FinishDependency(dep, path, std::move(bundle));
    }));
}

void AssetBundleLoader::FinishDependency(const std::string& dep, const std::string& path,
                                         std::shared_ptr<engine::AssetBundle> bundle) {
    auto existing = m_Manager.GetAssetBundleByBundleName(dep);
    m_Manager.RemoveFromLoadingDic(dep);
    if (bundle) {
        m_Manager.AddBundleInfo(dep, std::make_shared<AssetBundleInfo>(dep, std::move(bundle)));
    } else if (!existing) {
        engine::Log::Error("====bundle log:load depend ab error path=" + path + "," +
                           std::to_string(engine::Time::frameCount()));
    }
    --m_DepLoadingCount;
}

engine::Routine AssetBundleLoader::LoadDepBundleRoutine(std::string, std::string depPath, int) {
    auto self = shared_from_this();
    std::string path = m_Manager.GetAssetsBundleFullPath(depPath);
    auto request = co_await engine::AssetBundle::LoadFromFileAsync(path);
    FinishDependency(depPath, path, request->Get<engine::AssetBundle>());
}

engine::Routine AssetBundleLoader::LoadFromFile(std::string path,
                                                std::function<void(std::shared_ptr<engine::AssetBundle>)> onComplete) {
    auto request = co_await engine::AssetBundle::LoadFromFileAsync(path);
    if (onComplete) onComplete(request->Get<engine::AssetBundle>());
}

}  // namespace KStore
