#include "core/AssetLoading.h"

#include "core/RuntimeState.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Template.h"
#include "engine/assets/Resources.h"
#include "tables/CSVTables.h"

namespace KStore {
namespace {

AssetLoading::Hooks& hooks() {
    return RuntimeState<AssetLoading::Hooks>();
}

}  // namespace

engine::SceneObject* AssetLoading::DefaultLoadTemplate(int assetId) {
    auto row = CSVAssets::GetAssets(assetId);
    if (!row) return nullptr;
    std::string path = row->dir().empty() ? row->name() : row->dir() + "/" + row->name();
    return engine::Template::Resolve(path);
}

void AssetLoading::SetHooks(Hooks h) { hooks() = std::move(h); }

engine::SceneObject* AssetLoading::LoadTemplate(int assetId) {
    if (assetId <= 0) return nullptr;
    const auto& h = hooks();
    return h.loadTemplate ? h.loadTemplate(assetId) : DefaultLoadTemplate(assetId);
}

void AssetLoading::LoadTemplateAsync(int assetId, TemplateCallback callback) {
    const auto& h = hooks();
    if (h.loadTemplateAsync) {
        h.loadTemplateAsync(assetId, std::move(callback));
        return;
    }
    engine::SceneObject* tpl = LoadTemplate(assetId);
    if (callback) callback(tpl);
}

void AssetLoading::LoadAsset(const std::string& path, const std::string& suffix, std::type_index type,
                             AssetCallback callback) {
    const auto& h = hooks();
    if (h.loadAssetAsync) {
        h.loadAssetAsync(path, suffix, type, std::move(callback));
        return;
    }
    // Packaged resources are addressed without their suffix.
    auto request = engine::AssetRequest::Start([path, type]() -> engine::AssetList {
        return engine::Resources::LoadOfType(path, type);
    });
    request->OnCompleted([request, callback = std::move(callback)](engine::AsyncOperation&) {
        if (callback) callback(request->GetAsset());
    });
}

engine::SceneObject* AssetLoading::LoadAssetAndInstantiate(int assetId, engine::Transform* parent) {
    engine::SceneObject* tpl = LoadTemplate(assetId);
    if (!tpl) {
        engine::Log::Error("LoadAssetAndInstantiate: no asset " + std::to_string(assetId));
        return nullptr;
    }
    return engine::Instantiate(tpl, parent);
}

void AssetLoading::DestroySceneObject(engine::SceneObject* go) {
    if (!go) return;
    go->SetActive(false);
    engine::Destroy(go);
}

}  // namespace KStore
