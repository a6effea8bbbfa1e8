#pragma once
// The door through which the UI framework, the loading overlay, the audio player and the
// effect pool reach assets: templates by asset id, assets by resources path, and the
// instantiation and destruction of scene objects. By default it is the asset manager
// (assets by path fall back to the packaged copy when no bundle has them); tests replace
// the hooks with templates of their own.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/assets/Asset.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace KStore {

class AssetLoading {
public:
    using TemplateCallback = std::function<void(engine::SceneObject*)>;
    using AssetCallback = std::function<void(std::shared_ptr<engine::Asset>)>;

    struct Hooks {
        // The template of an asset id, or none.
        std::function<engine::SceneObject*(int assetId)> loadTemplate;
        // Calls back once with the template or none; may call back inside the call.
        std::function<void(int assetId, TemplateCallback)> loadTemplateAsync;
        // Calls back once with the asset of the type at path + suffix, or none.
        std::function<void(const std::string& path, const std::string& suffix, std::type_index type, AssetCallback)>
            loadAssetAsync;
    };

    // Replaces the hooks (an empty hook keeps the default one); Runtime::Reset restores them.
    static void SetHooks(Hooks hooks);

    static engine::SceneObject* LoadTemplate(int assetId);
    static void LoadTemplateAsync(int assetId, TemplateCallback callback);
    template <typename T>
    static void LoadAssetAsync(const std::string& path, std::function<void(std::shared_ptr<T>)> callback,
                               const std::string& suffix) {
        LoadAsset(path, suffix, typeid(T), [callback = std::move(callback)](std::shared_ptr<engine::Asset> asset) {
            if (callback) callback(std::dynamic_pointer_cast<T>(asset));
        });
    }
    // Instantiates the template of an asset id (none when it cannot be loaded).
    static engine::SceneObject* LoadAssetAndInstantiate(int assetId, engine::Transform* parent = nullptr);
    // Keeps the bundle of an asset id loaded across scene loads (when assets come from bundles).
    static void KeepBundleAcrossScenes(int assetId);
    // Deactivates and destroys an object; a destroyed or missing one is ignored.
    static void DestroySceneObject(engine::SceneObject* go);


private:
    static void LoadAsset(const std::string& path, const std::string& suffix, std::type_index type,
                          AssetCallback callback);
};

}  // namespace KStore
