#include "core/AssetLoading.h"

#include "core/AssetManager.h"
#include "core/RuntimeState.h"
#include "core/Utils.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/assets/Resources.h"

namespace KStore {
namespace {

AssetLoading::Hooks& hooks() {
    return RuntimeState<AssetLoading::Hooks>();
}

// The packaged copy of a resources path that may carry its file extension.
std::shared_ptr<engine::Asset> PackagedCopy(const std::string& path, std::type_index type) {
    std::string stem = path;
    size_t slash = stem.find_last_of('/');
    size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
    engine::AssetList found = engine::Resources::LoadOfType(stem, type);
    return found.empty() ? nullptr : found.front();
}

}  // namespace

void AssetLoading::SetHooks(Hooks h) { hooks() = std::move(h); }

engine::SceneObject* AssetLoading::LoadTemplate(int assetId) {
    if (assetId <= 0) return nullptr;
    const auto& h = hooks();
    return h.loadTemplate ? h.loadTemplate(assetId) : AssetManager::Instance().LoadAsset<engine::SceneObject>(assetId);
}

void AssetLoading::LoadTemplateAsync(int assetId, TemplateCallback callback) {
    const auto& h = hooks();
    if (h.loadTemplateAsync) {
        h.loadTemplateAsync(assetId, std::move(callback));
        return;
    }
    if (h.loadTemplate) {  // templates of the caller's own: answered at once
        engine::SceneObject* tpl = h.loadTemplate(assetId);
        if (callback) callback(tpl);
        return;
    }
    AssetManager::Instance().LoadAssetAsync<engine::SceneObject>(
        assetId, [callback = std::move(callback)](std::shared_ptr<engine::Asset> asset, bool) {
            if (callback) callback(ConvertAsset<engine::SceneObject>(asset));
        });
}

void AssetLoading::LoadAsset(const std::string& path, const std::string& suffix, std::type_index type,
                             AssetCallback callback) {
    const auto& h = hooks();
    if (h.loadAssetAsync) {
        h.loadAssetAsync(path, suffix, type, std::move(callback));
        return;
    }
    AssetManager& manager = AssetManager::Instance();
    AssetBundleManager* bundles = manager.EnableAssetBundle() ? manager.assetBundleManager() : nullptr;
    if (bundles && bundles->Initialized() && !bundles->BundleTable().GetBundleTableInfo(Utils::ToAssetPath(path, suffix))) {
        // No bundle holds it (the generated sound clips): the packaged copy, without asking the bundles.
        if (callback) callback(PackagedCopy(path, type));
        return;
    }
    // The source is asked for the type wanted: asked for any asset, a picture file answers
    // with its texture, and a sprite load of it would come back empty.
    manager.LoadByPathAsync(path, suffix, type, {},
                            [path, type, callback = std::move(callback)](std::shared_ptr<engine::Asset> asset) {
                                if (!asset) asset = PackagedCopy(path, type);
                                if (callback) callback(std::move(asset));
                            });
}

engine::SceneObject* AssetLoading::LoadAssetAndInstantiate(int assetId, engine::Transform* parent) {
    engine::SceneObject* tpl = LoadTemplate(assetId);
    if (!tpl) {
        engine::Log::Error("LoadAssetAndInstantiate: no asset " + std::to_string(assetId));
        return nullptr;
    }
    return AssetManager::Instance().Instantiate(tpl, parent, false);
}

void AssetLoading::KeepBundleAcrossScenes(int assetId) {
    if (hooks().loadTemplate) return;  // the caller's own templates have no bundle
    AssetManager& m = AssetManager::Instance();
    if (m.EnableAssetBundle() && m.assetBundleManager())
        m.assetBundleManager()->SetAssetBundleDontDestroyOnLoad(AssetInfo::GetAssetPath(assetId));
}

void AssetLoading::DestroySceneObject(engine::SceneObject* go) { AssetManager::Instance().DestroySceneObject(go); }

}  // namespace KStore
