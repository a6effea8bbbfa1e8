/*
 * Keeps the process's asset entries by id, with a second index from lower-case scene name to id,
 * both filled from an installed reader callback. The first lookup runs the asset manager's setup
 * and then loads the entries; later lookups go straight to the maps. Pointers handed out refer
 * into the id map and end with a reload that replaces the entries or with Clear. The cache record
 * and the sprite collection below do not touch this state.
 */
#include "core/AssetInfo.h"

#include <limits>

#include "core/AssetManager.h"
#include "core/AssetPathDefine.h"
#include "core/RuntimeState.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/assets/AssetLayout.h"

namespace KStore {
namespace {

// Entries are found by id; scenes holds only ids, so a scene lookup takes a second step through
// byId. The ordered map makes All return entries by ascending id, while scenes come in no set
// order.
struct Catalogue {
    bool started = false;
    std::map<int, AssetInfo> byId;
    std::unordered_map<std::string, int> scenes;  // lower-case asset name -> id
    AssetInfo::GetAssetTableHandler reader;
};

Catalogue& cat() { return RuntimeState<Catalogue>(); }

// Folder names spell their levels with underscores: "ui_icons" becomes "ui/icons". Asset names are
// not passed through here and keep theirs.
std::string Underscores(std::string s) {
    for (char& c : s)
        if (c == '_') c = '/';
    return s;
}

}  // namespace

AssetInfo::AssetInfo(int id, std::string folder, std::string assetName, std::string suffix)
    : m_Id(id), m_FolderName(std::move(folder)), m_AssetName(std::move(assetName)), m_Suffix(std::move(suffix)) {
    // An entry without an asset name stands for a folder, so a suffix would have nothing to attach
    // to.
    if (m_AssetName.empty()) m_Suffix.clear();
    m_FolderPath = Underscores(m_FolderName);
    // Folder "ui_icons", name "bag_1" and suffix ".png" give the resources path "ui/icons/bag_1";
    // the asset path puts resFolder before it and the suffix after it.
    m_ResourcesPath = m_AssetName.empty() ? m_FolderPath : m_FolderPath + "/" + m_AssetName;
    m_AssetPath = std::string(AssetPathDefine::resFolder) + m_ResourcesPath + m_Suffix;
}

std::string AssetInfo::ToString() const { return engine::Format("id={0}, assetPath={1}", m_Id, m_AssetPath); }

void AssetInfo::SetGetAssetTable(GetAssetTableHandler handler) { cat().reader = std::move(handler); }

void AssetInfo::EnsureStarted() {
    if (cat().started) return;
    // Set before Setup runs, so that a lookup made during setup returns here at once instead of
    // recursing.
    cat().started = true;
    AssetManagerSetup::Setup();
    Load(false);
}

void AssetInfo::Load(bool force) {
    // An explicit Load counts as the start, so later lookups no longer run Setup themselves.
    cat().started = true;
    if (!force && !cat().byId.empty()) return;
    if (!cat().reader) {
        engine::Log::Error("getAssetTable == null, 请先配置获取资源表的方法！");
        return;
    }
    std::vector<AssetInfo> list = cat().reader();
    if (list.empty()) return;
    cat().byId.clear();
    cat().scenes.clear();
    for (auto& info : list) {
        // Id, scene test and name are all taken before the entry is moved into the map, which
        // leaves info unusable. For a repeated id or scene name the last one in the list wins.
        int id = info.id();
        bool scene = info.suffix() == engine::AssetLayout::kSceneSuffix;
        std::string name = AsciiLower(info.assetName());
        cat().byId.insert_or_assign(id, std::move(info));
        if (scene) cat().scenes[name] = id;
    }
}

bool AssetInfo::IsInitialized() { return !cat().byId.empty(); }

// Leaves the started flag and the reader alone, so lookups after this find nothing until Load is
// called; an unforced Load is enough then, as the map is empty.
void AssetInfo::Clear() {
    cat().byId.clear();
    cat().scenes.clear();
}

const AssetInfo* AssetInfo::GetAssetInfo(int assetId) {
    EnsureStarted();
    auto it = cat().byId.find(assetId);
    return it == cat().byId.end() ? nullptr : &it->second;
}

std::string AssetInfo::GetAssetPath(int assetId) {
    const AssetInfo* info = GetAssetInfo(assetId);
    return info ? info->assetPath() : std::string{};
}

const AssetInfo* AssetInfo::GetSceneInfo(const std::string& sceneName) {
    EnsureStarted();
    auto it = cat().scenes.find(AsciiLower(sceneName));
    return it == cat().scenes.end() ? nullptr : GetAssetInfo(it->second);
}

std::vector<const AssetInfo*> AssetInfo::GetBundledScenes() {
    EnsureStarted();
    std::vector<const AssetInfo*> out;
    for (const auto& [name, id] : cat().scenes) out.push_back(GetAssetInfo(id));
    return out;
}

std::vector<const AssetInfo*> AssetInfo::All() {
    EnsureStarted();
    std::vector<const AssetInfo*> out;
    for (const auto& [id, info] : cat().byId) out.push_back(&info);
    return out;
}

// ---- CacheInfo ----

CacheInfo::CacheInfo(std::shared_ptr<engine::Asset> asset, int assetId)
    : m_Asset(std::move(asset)), m_AssetId(assetId), m_UseTime(engine::Time::time()) {}

void CacheInfo::Use() { m_UseTime = engine::Time::time(); }

CacheInfo* CacheInfo::GetFreeCache(std::vector<CacheInfo>* list) {
    if (!list || list->empty()) return nullptr;
    CacheInfo* best = &list->front();
    // The strict comparison keeps the earlier entry on a tie: use times 5, 2, 2 pick index 1.
    for (auto& c : *list)
        if (c.m_UseTime < best->m_UseTime) best = &c;
    return best;
}

bool CacheInfo::RemoveFreeCache(std::vector<CacheInfo>* list) {
    CacheInfo* free = GetFreeCache(list);
    if (!free) return false;
    // The pointer lies inside the vector's storage, so its distance from data() is the index to
    // erase. Erasing shifts the later entries, so pointers to them no longer match.
    list->erase(list->begin() + (free - list->data()));
    return true;
}

// ---- SpriteCollection ----

SpriteCollection::SpriteCollection(std::vector<std::shared_ptr<engine::Sprite>> allSprite)
    : m_AllSprite(std::move(allSprite)) {
    m_CollectionDict.reserve(m_AllSprite.size());
    for (const auto& s : m_AllSprite) {
        // A null sprite is filed under the empty name, so two nulls count as duplicates and throw.
        std::string name = s ? s->Name() : std::string{};
        if (!m_CollectionDict.emplace(name, s).second)
            throw std::invalid_argument(engine::Format("图集中存在重复的spriteName:{0}", name));
    }
}

std::shared_ptr<engine::Sprite> SpriteCollection::GetSprite(const std::string& spriteName) const {
    return m_CollectionDict.at(spriteName);
}

// On a miss the output argument keeps its former value.
bool SpriteCollection::TryGetSprite(const std::string& spriteName, std::shared_ptr<engine::Sprite>& sprite) const {
    auto it = m_CollectionDict.find(spriteName);
    if (it == m_CollectionDict.end()) return false;
    sprite = it->second;
    return true;
}

// Picks the first sprite in the order given to the constructor, however many there are.
std::shared_ptr<engine::Sprite> SpriteCollection::GetSingleSprite() const {
    if (m_AllSprite.empty()) {
        engine::Log::Error("集合中没有Sprite！");
        return nullptr;
    }
    return m_AllSprite.front();
}

}  // namespace KStore
