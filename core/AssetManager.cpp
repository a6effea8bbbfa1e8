/*
 * Serves assets from the bundle manager with the packaged resources as fallback, and builds scene
 * objects, sprite collections and raw bytes on top of those loads. Single assets requested by id
 * go through an id cache first, while loads by path bypass it; sprite collections have a cache of
 * their own, keyed by asset path. Whether bundles are used is settled once in the constructor: the
 * bundle manager pointer stays null when the application is not playing, and the load methods
 * branch on that pointer. Instantiation asks the pool by name before it clones a template. Leaving
 * a scene empties both caches and the pool, and the pool is initialised again by the scene-loaded
 * handler or by DoStartScene.
 */
#include "core/AssetManager.h"

#include <algorithm>

#include "core/ApplicationUtils.h"
#include "core/AssetPathDefine.h"
#include "core/StringUtil.h"
#include "core/Utils.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "tables/CSVHelper.h"
#include "tables/CSVTables.h"

namespace KStore {

// ---- setup ----

void AssetManagerSetup::Setup() {
    // The lambda captures nothing and looks the singleton up on each call, so installing it does
    // not construct the asset manager; the first table read does that if nothing else has.
    CSVHelper::loadBytes = [](const std::string& path) -> std::optional<CSVHelper::Bytes> {
        return AssetManager::Instance().LoadBytes(path);
    };
    AssetInfo::SetGetAssetTable(&AssetManagerSetup::ReadAssetTable);
}

// Works as a load, copy, unload sequence: the list is complete before UnLoad is called, so nothing
// here reads a row after its table has been released.
std::vector<AssetInfo> AssetManagerSetup::ReadAssetTable() {
    CSVAssets::Load();
    auto rows = CSVAssets::GetAllDic(true);
    std::vector<AssetInfo> list;
    list.reserve(rows->Size());
    for (const auto& [key, row] : *rows) list.emplace_back(row->id(), row->dir(), row->name(), row->suffix());
    CSVAssets::UnLoad(true);
    return list;
}

// ---- construction ----

AssetManager::AssetManager() {
    // Read once, so a later change of the playing state does not switch bundles on or off for this
    // instance.
    m_EnableAssetBundle = ApplicationUtils::IsPlaying();
    if (m_EnableAssetBundle) {
        // The dictionary is declared ahead of the manager in the class, so it is constructed
        // before the manager and destroyed after it. Keep that order when moving members.
        m_AssetBundleManager = std::make_unique<AssetBundleManager>(cacheAssetBundleDict);
        m_AssetBundleManager->Init();
    }
    m_ResourceManager.Init();
    // The handler captures this, so the handle is kept for the destructor to unsubscribe with.
    m_SceneLoaded = engine::SceneManager::sceneLoaded().Add([this](engine::Scene) { m_PoolManager.Init(); });
}

// Without the removal, a scene loaded after destruction would call into a dead object through the
// captured pointer.
AssetManager::~AssetManager() { engine::SceneManager::sceneLoaded().Remove(m_SceneLoaded); }

// ---- cache ----

std::shared_ptr<engine::Asset> AssetManager::GetAssetFromCache(int assetId) {
    auto it = m_CacheAssetDict.find(assetId);
    if (it == m_CacheAssetDict.end()) return nullptr;
    // Every cache hit is reported to its entry through Use() before the asset is handed out, so
    // lookups should go through this method rather than read the dictionary directly.
    it->second.Use();
    return it->second.asset();
}

// A null asset is ignored, so a failed load leaves no trace and the next request tries again. It
// also means a failure does not evict an entry that is already there. A non-null asset replaces
// the entry of the same id with a new CacheInfo.
void AssetManager::PutAssetToCache(int assetId, const std::shared_ptr<engine::Asset>& asset) {
    if (!asset) return;
    m_CacheAssetDict.insert_or_assign(assetId, CacheInfo(asset, assetId));
}

// ---- asynchronous loads ----

void AssetManager::LoadByPathAsync(const std::string& path, const std::string& suffix, std::type_index type,
                                   IsObjectOldFunc func,
                                   std::function<void(std::shared_ptr<engine::Asset>)> done) {
    std::string key = Utils::ToAssetPath(path, suffix);
    // In this branch done runs before the method returns, and func is not consulted. Callers must
    // be ready for a callback inside the call.
    if (!m_AssetBundleManager) {
        // Bundles off (not playing): the packaged copy stands in.
        done(m_ResourceManager.LoadAsset(path, type));
        return;
    }
    // The old flag is dropped here, because done takes only the asset. Unlike the callbacks of the
    // loads by id, done is called without a check for an empty function.
    m_AssetBundleManager->LoadAssetAsync(key, type,
                                         [done](std::shared_ptr<engine::Asset> a, bool) { done(std::move(a)); },
                                         std::move(func));
}

// Tries the id cache, then bundles, then packaged resources. An invalid id and a cache hit both
// call back before the method returns, and a hit is reported as not old without asking func. An id
// of 0 or below is logged and answered with null, so the callback still hears of it.
void AssetManager::LoadByIdAsync(int assetId, std::type_index type, ObjectCallback callBack, IsObjectOldFunc func) {
    if (assetId <= 0) {
        engine::Log::Error("资源ID无效 _asset_id=" + std::to_string(assetId));
        if (callBack) callBack(nullptr, false);
        return;
    }
    if (auto cached = GetAssetFromCache(assetId)) {
        if (callBack) callBack(cached, false);
        return;
    }
    if (!m_AssetBundleManager) {
        LoadFromResources(assetId, std::move(callBack), std::move(func));
        return;
    }
    // The callback and func are copied into the lambda instead of moved, because a bundle miss
    // needs both again for the packaged fallback. The callback therefore fires from one of the two
    // paths: here when the bundle delivered, or from LoadFromResources when it did not.
    m_AssetBundleManager->LoadAssetAsync(
        assetId, type,
        [this, assetId, callBack, func](std::shared_ptr<engine::Asset> asset, bool isOld) {
            if (asset) {
                // Caching comes before the callback, so a callback that requests the same id again
                // already finds the asset.
                PutAssetToCache(assetId, asset);
                if (callBack) callBack(asset, isOld);
                return;
            }
            LoadFromResources(assetId, callBack, func);
        },
        func);
}

void AssetManager::LoadFromResources(int assetId, ObjectCallback callBack, IsObjectOldFunc func) {
    m_ResourceManager.LoadAssetAsync(
        assetId,
        [this, assetId, callBack](std::shared_ptr<engine::Asset> asset, bool isOld) {
            // A null asset passes through PutAssetToCache without effect but is still reported, so
            // the caller learns that the last source failed too.
            PutAssetToCache(assetId, asset);
            if (callBack) callBack(asset, isOld);
        },
        std::move(func));
}

// ---- synchronous loads ----

std::shared_ptr<engine::Asset> AssetManager::LoadById(int assetId, std::type_index type, const Accept& accept) {
    // Each source in turn must deliver an asset that accept can convert to the wanted type;
    // otherwise the next one is asked. For example, if the id is cached as a texture and a sprite
    // is wanted, the cached asset is rejected, the bundle is asked for a sprite, and that sprite
    // then replaces the texture in the cache. When all sources fail the result is null and the
    // existing cache entry stays.
    engine::Log::Info(" # # <color=#ff0000>xxxxx</color> [AssetManager.LoadAsset] : " + std::to_string(assetId));
    if (assetId <= 0) {
        engine::Log::Error("资源ID无效 _asset_id=" + std::to_string(assetId));
        return nullptr;
    }
    std::shared_ptr<engine::Asset> result;
    if (auto cached = GetAssetFromCache(assetId); cached && accept(cached)) result = cached;
    if (!result && m_AssetBundleManager)
        if (auto a = m_AssetBundleManager->LoadAsset(assetId, type); a && accept(a)) result = a;
    if (!result)
        if (auto a = m_ResourceManager.LoadAsset(assetId, type); a && accept(a)) result = a;
    PutAssetToCache(assetId, result);
    return result;
}

// Does not use the id cache. A bundle's list counts only if accept finds at least one asset of the
// wanted type in it; otherwise the packaged resources are asked.
std::optional<engine::AssetList> AssetManager::LoadAllById(int assetId, std::type_index type, const AcceptAll& accept) {
    engine::Log::Info(" # # <color=#ff0000>xxxxx</color> [AssetManager.LoadAllAsset<T>] : " + std::to_string(assetId));
    if (assetId <= 0) {
        engine::Log::Error("资源ID无效 _asset_id=" + std::to_string(assetId));
        return std::nullopt;
    }
    if (m_AssetBundleManager)
        if (auto l = m_AssetBundleManager->LoadAllAsset(assetId, type); accept(l)) return l;
    auto l = m_ResourceManager.LoadAllAsset(assetId, type);
    if (!accept(l)) engine::Log::Error(engine::Format("资源加载失败！assetId={0}", assetId));
    // Separates two failures for the caller: an id without a catalogue entry gives no list at all,
    // while a known id with nothing suitable is logged and still returns its list, which the typed
    // wrapper filters down to an empty one. CacheSprite therefore tests for both.
    if (!AssetInfo::GetAssetInfo(assetId)) return std::nullopt;
    return l;
}

std::optional<engine::AssetList> AssetManager::LoadAllByPath(const std::string& path, const std::string& suffix,
                                                             std::type_index type, const AcceptAll& accept) {
    // The suffix matters only for the bundle key; the packaged resources are asked with the bare
    // path. The result here holds a list even when nothing was accepted.
    if (m_AssetBundleManager)
        if (auto l = m_AssetBundleManager->LoadAllAsset(Utils::ToAssetPath(path, suffix), type); accept(l)) return l;
    auto l = m_ResourceManager.LoadAllAsset(path, type);
    if (!accept(l)) engine::Log::Error(engine::Format("资源加载失败！path={0}", path));
    return l;
}

// ---- instantiation ----

engine::SceneObject* AssetManager::PlacePooled(engine::SceneObject* obj, engine::Vector3 position,
                                               engine::Quaternion rotation) {
    obj->transform()->SetPosition(position);
    obj->transform()->SetRotation(rotation);
    return obj;
}

engine::SceneObject* AssetManager::Instantiate(engine::SceneObject* templateObject, engine::Vector3 position,
                                               engine::Quaternion rotation, engine::Transform* parent,
                                               bool getFromPool) {
    // The template's name is the pool key. A pooled object is moved into place and returned at
    // once; only a newly cloned one goes on to be registered with its template. A null template
    // gives null.
    if (!templateObject) return nullptr;
    std::string name = templateObject->name();
    if (getFromPool) {
        if (engine::SceneObject* pooled = m_PoolManager.GetFromPool(name)) {
            PlacePooled(pooled, position, rotation);
            // With no parent given, a pooled object stays under whatever parent it had when it
            // left the pool.
            if (parent) pooled->transform()->SetParent(parent, true);
            return pooled;
        }
    }
    engine::SceneObject* instance = engine::Instantiate(templateObject, position, rotation, parent);
    if (!instance) return nullptr;
    // The clone gets exactly the template's name, the same string that the pool is asked for
    // above.
    instance->SetName(name);
    // Registration precedes the recycle call, so the pool already knows the instance's template
    // when that call runs.
    m_PoolManager.AddToTemplateMap(instance, templateObject);
    m_PoolManager.CallRecycleInterface(instance, true);
    return instance;
}

engine::SceneObject* AssetManager::Instantiate(engine::SceneObject* templateObject, bool getFromPool) {
    return Instantiate(templateObject, engine::Vector3(), engine::Quaternion::identity(), nullptr, getFromPool);
}

engine::SceneObject* AssetManager::Instantiate(engine::SceneObject* templateObject, engine::Transform* parent,
                                               bool getFromPool) {
    return Instantiate(templateObject, engine::Vector3(), engine::Quaternion::identity(), parent, getFromPool);
}

engine::SceneObject* AssetManager::LoadAssetAndInstantiate(int assetId, engine::Vector3 position,
                                                           engine::Quaternion rotation, bool getFromPool) {
    // Asks the pool under the catalogue's asset name before loading, so a pool hit costs no load.
    // This relies on the template's own name matching the catalogue name, since Instantiate uses
    // the former. With pooling on, an id missing from the catalogue returns null without a log
    // entry.
    if (getFromPool) {
        const AssetInfo* info = AssetInfo::GetAssetInfo(assetId);
        if (!info) return nullptr;
        if (engine::SceneObject* pooled = m_PoolManager.GetFromPool(info->assetName()))
            return PlacePooled(pooled, position, rotation);
    }
    engine::SceneObject* tpl = LoadAsset<engine::SceneObject>(assetId);
    if (!tpl) return nullptr;
    // Pooling is off for this call because the pool has either just been asked without success or
    // was declined by the caller.
    return Instantiate(tpl, position, rotation, nullptr, false);
}

engine::SceneObject* AssetManager::LoadAssetAndInstantiate(int assetId, bool getFromPool) {
    return LoadAssetAndInstantiate(assetId, engine::Vector3(), engine::Quaternion::identity(), getFromPool);
}

void AssetManager::LoadAssetAsyncAndInstantiate(int assetId, engine::Vector3 position, engine::Quaternion rotation,
                                                SceneObjectCallback callBack, IsObjectOldFunc func, bool getFromPool) {
    // Captures the callback by reference, which is fine only because report is used before this
    // method returns. The lambda handed to LoadByIdAsync outlives the call and so holds its own
    // copy.
    auto report = [&callBack](engine::SceneObject* o, bool isOld) {
        if (callBack) callBack(o, isOld);
    };
    if (getFromPool) {
        const AssetInfo* info = AssetInfo::GetAssetInfo(assetId);
        if (!info) return report(nullptr, false);
        if (engine::SceneObject* pooled = m_PoolManager.GetFromPool(info->assetName()))
            return report(PlacePooled(pooled, position, rotation), false);
    }
    LoadByIdAsync(
        assetId, typeid(engine::Asset),
        [this, position, rotation, callBack](std::shared_ptr<engine::Asset> asset, bool isOld) {
            engine::SceneObject* tpl = ConvertAsset<engine::SceneObject>(asset);
            engine::SceneObject* result = nullptr;
            // When the load is reported as old, the callback receives the template itself and no
            // instance is made. A callback must check the flag before it moves, recycles or
            // destroys what it was given.
            if (tpl) result = isOld ? tpl : Instantiate(tpl, position, rotation, nullptr, false);
            if (callBack) callBack(result, isOld);
        },
        std::move(func));
}

void AssetManager::LoadAssetAsyncAndInstantiate(int assetId, SceneObjectCallback callBack, IsObjectOldFunc func,
                                                bool getFromPool) {
    LoadAssetAsyncAndInstantiate(assetId, engine::Vector3(), engine::Quaternion::identity(), std::move(callBack),
                                 std::move(func), getFromPool);
}

Task<engine::SceneObject*> AssetManager::LoadAssetAsyncAndInstantiate(int assetId, engine::Vector3 position,
                                                                      engine::Quaternion rotation,
                                                                      IsObjectOldFunc func, bool getFromPool) {
    // The copy of source inside the lambda completes the same task that is returned. On a pool
    // hit, the task is already complete when the caller receives it.
    TaskCompletionSource<engine::SceneObject*> source;
    LoadAssetAsyncAndInstantiate(
        assetId, position, rotation, [source](engine::SceneObject* o, bool) { source.SetResult(o); }, std::move(func),
        getFromPool);
    return source.GetTask();
}

Task<engine::SceneObject*> AssetManager::LoadAssetAsyncAndInstantiate(int assetId, IsObjectOldFunc func,
                                                                      bool getFromPool) {
    return LoadAssetAsyncAndInstantiate(assetId, engine::Vector3(), engine::Quaternion::identity(), std::move(func),
                                        getFromPool);
}

void AssetManager::RecycleSceneObject(engine::SceneObject* sceneObject) {
    // The pool's refusals stay inside the asset layer: logged, the object left where the pool put it.
    try {
        // Only AssetException is caught, so any other exception still reaches the caller.
        m_PoolManager.ReturnToPool(sceneObject);
    } catch (const AssetException& e) {
        engine::Log::Error(e.what());
    }
}

// Bypasses the pool: the object is switched off and then destroyed. Use RecycleSceneObject for one
// that should be reused.
void AssetManager::DestroySceneObject(engine::SceneObject* sceneObject) {
    if (!sceneObject) return;
    sceneObject->SetActive(false);
    engine::Destroy(sceneObject);
}

void AssetManager::CacheObject(int assetId, int cacheNum) {
    if (cacheNum <= 0) {
        engine::Log::Error("");
        return;
    }
    engine::SceneObject* tpl = LoadAsset<engine::SceneObject>(assetId);
    if (!tpl) return;
    // Pooling must be off here. With cacheNum 3 and pooling on, the second pass would take back
    // the object the first pass had just returned, and the pool would end up with one object
    // instead of three. ReturnToPool is called without the guard of RecycleSceneObject, so a
    // refusal propagates to the caller.
    for (int i = 0; i < cacheNum; ++i) m_PoolManager.ReturnToPool(Instantiate(tpl, false));
}

void AssetManager::CacheObjectList(const std::vector<int>& assetIds, int cacheNum) {
    // An id whose template cannot be loaded is skipped and the rest still run, but an exception
    // from the pool ends the loop.
    for (int id : assetIds) CacheObject(id, cacheNum);
}

// ---- sprites ----

std::shared_ptr<SpriteCollection> AssetManager::MakeCollection(const std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
    // Two sprites of one name: logged, nothing cached.
    try {
        return std::make_shared<SpriteCollection>(sprites);
    } catch (const std::invalid_argument& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}

// Loads afresh even if a collection is already cached, and replaces it on success. A failure
// returns null and leaves the earlier entry alone.
std::shared_ptr<SpriteCollection> AssetManager::CacheSprite(int assetId) {
    auto sprites = LoadAllAsset<engine::Sprite>(assetId);
    if (!sprites || sprites->empty()) {
        engine::Log::Error(engine::Format("该资源没有Sprite！assetId={0}", assetId));
        return nullptr;
    }
    auto collection = MakeCollection(*sprites);
    if (collection) m_CacheSpriteDict[AssetInfo::GetAssetPath(assetId)] = collection;
    return collection;
}

std::shared_ptr<SpriteCollection> AssetManager::CacheSprite(const std::string& path, const std::string& suffix) {
    auto sprites = LoadAllAsset<engine::Sprite>(path, suffix);
    if (!sprites || sprites->empty()) {
        engine::Log::Error(engine::Format("该资源没有Sprite！resourcesPath={0}", path));
        return nullptr;
    }
    auto collection = MakeCollection(*sprites);
    // Uses the same key expression as the lookup in LoadSpriteCollection; the two must change
    // together or cached collections will not be found again.
    if (collection) m_CacheSpriteDict[Utils::ToAssetPath(path, suffix)] = collection;
    return collection;
}

std::shared_ptr<SpriteCollection> AssetManager::LoadSpriteCollection(int assetId) {
    std::string key = AssetInfo::GetAssetPath(assetId);
    // An empty key never counts as a hit, so an id without a path goes on to CacheSprite.
    if (auto it = m_CacheSpriteDict.find(key); !key.empty() && it != m_CacheSpriteDict.end()) return it->second;
    return CacheSprite(assetId);
}

std::shared_ptr<SpriteCollection> AssetManager::LoadSpriteCollection(const std::string& path, const std::string& suffix) {
    if (auto it = m_CacheSpriteDict.find(Utils::ToAssetPath(path, suffix)); it != m_CacheSpriteDict.end())
        return it->second;
    return CacheSprite(path, suffix);
}

std::shared_ptr<engine::Sprite> AssetManager::LoadSprite(int assetId, const std::string& spriteName) {
    const AssetInfo* info = AssetInfo::GetAssetInfo(assetId);
    // Checked first because the entry's asset name is needed below when no sprite name is given.
    if (!info) {
        engine::Log::Error("资源ID无效 _asset_id=" + std::to_string(assetId));
        return nullptr;
    }
    auto collection = LoadSpriteCollection(assetId);
    std::shared_ptr<engine::Sprite> sprite;
    // An empty sprite name means the sprite named like the asset itself. If the collection is
    // missing, the result stays null.
    if (collection) collection->TryGetSprite(spriteName.empty() ? info->assetName() : spriteName, sprite);
    return sprite;
}

std::shared_ptr<engine::Sprite> AssetManager::LoadSprite(const std::string& path, const std::string& spriteName,
                                                         const std::string& suffix) {
    auto collection = LoadSpriteCollection(path, suffix);
    if (!collection) return nullptr;
    // There is no catalogue name to fall back on for a path, so an empty sprite name asks the
    // collection for its single sprite instead.
    if (spriteName.empty()) return collection->GetSingleSprite();
    std::shared_ptr<engine::Sprite> sprite;
    collection->TryGetSprite(spriteName, sprite);
    return sprite;
}

std::optional<std::vector<std::shared_ptr<engine::Sprite>>> AssetManager::LoadAllSprite(int assetId) {
    auto c = LoadSpriteCollection(assetId);
    // No value means the collection could not be loaded, so callers must test the result before
    // they iterate.
    if (!c) return std::nullopt;
    return c->GetAllSprite();
}

std::optional<std::vector<std::shared_ptr<engine::Sprite>>> AssetManager::LoadAllSprite(const std::string& path,
                                                                                         const std::string& suffix) {
    auto c = LoadSpriteCollection(path, suffix);
    if (!c) return std::nullopt;
    return c->GetAllSprite();
}

// ---- bytes, scenes, state changes ----

std::optional<engine::Bytes> AssetManager::LoadBytes(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::string prefix = StringUtil::GetPrefix(path, ".");
    // Only the part before the extension is normalised, so "tables\items.txt" is requested as
    // "tables/items" with its suffix passed separately. An empty path or a missing asset yields no
    // value, not empty bytes.
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    std::string suffix = StringUtil::GetSuffix(path, ".");
    auto text = LoadAsset<engine::TextAsset>(prefix, suffix);
    if (!text) return std::nullopt;
    return text->GetBytes();
}

void AssetManager::LoadSceneBundle(const std::string& sceneName) {
    if (m_AssetBundleManager) m_AssetBundleManager->GetAssetBundleInfo(sceneName);
}

void AssetManager::LoadSceneBundleAsync(const std::string& sceneName, std::function<void(bool)> callBack) {
    // Without bundles there is nothing to wait for, so success is reported inside the call. This
    // matches the task version below.
    if (m_AssetBundleManager) m_AssetBundleManager->LoadSceneBundleAsync(sceneName, std::move(callBack));
    else if (callBack) callBack(true);
}

Task<bool> AssetManager::LoadSceneBundleAsync(const std::string& sceneName) {
    TaskCompletionSource<bool> source;
    if (!m_AssetBundleManager) {
        source.SetResult(true);
        return source.GetTask();
    }
    Task<std::shared_ptr<engine::Asset>> bundle = m_AssetBundleManager->LoadSceneBundleAsync(sceneName);
    // The continuation keeps its own copy of the bundle task to read the outcome from. The fault
    // is tested before the result, so an exception is passed on as it is, while a load that
    // finished with null becomes false.
    bundle.ContinueWith([source, bundle] {
        if (bundle.IsFaulted()) source.SetException(bundle.Exception());
        else source.SetResult(bundle.Result() != nullptr);
    });
    return source.GetTask();
}

// Drops this class's own references; assets that callers still hold by shared pointer stay alive.
// The dictionary of loaded bundles is not touched here. Instances waiting in the pool do not carry
// over to the next scene.
void AssetManager::DoExitScene() {
    m_CacheAssetDict.clear();
    m_CacheSpriteDict.clear();
    m_PoolManager.DoDestroy();
    m_ResourceManager.DoExitScene();
}

void AssetManager::UnloadUnusedAssets() { engine::Resources::UnloadUnusedAssets(); }

// Compares the first path segment without regard to ASCII case. If the folder were called "Data",
// "data/a.txt" would match, but "data" alone would not, since a slash is required, and neither
// would "/data/a.txt", whose first segment is empty.
bool AssetManager::IsDataPath(const std::string& filePath) {
    size_t slash = filePath.find('/');
    if (slash == std::string::npos) return false;
    return AsciiLower(filePath.substr(0, slash)) == AsciiLower(AssetPathDefine::dataFolderName);
}

// Cuts off as many characters as the folder name has, without checking what they are, so call it
// only for paths that IsDataPath accepts. With a folder called "Data", n is 4 and "Data/a.txt"
// becomes the external path plus "/a.txt", the slash being kept. The min keeps substr from
// throwing on a path shorter than the name.
std::string AssetManager::GetActualDataPath(const std::string& dataPath) {
    size_t n = std::string(AssetPathDefine::dataFolderName).size();
    return AssetPathDefine::externalDataPath() + dataPath.substr(std::min(n, dataPath.size()));
}

}  // namespace KStore
