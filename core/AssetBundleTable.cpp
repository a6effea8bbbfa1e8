/*
 * Turns the record list of a data asset into an in-memory map from asset key to bundle name and
 * path. Init opens the bundle, hands the asset's JSON to AddRecords and releases the bundle; the
 * lookups then read only the map. Until records have been added, or after a clean, every lookup
 * misses.
 */
#include "core/AssetBundleTable.h"

#include "core/AssetBundleManager.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"

namespace KStore {

bool AssetBundleTable::Init(AssetBundleManager& manager) {
    if (m_IsInit) return true;
    // Records entered earlier through AddRecords would otherwise win over the bundle's own as
    // duplicates.
    m_AllBundleDict.clear();
    auto bundle = engine::AssetBundle::LoadFromFile(manager.GetAssetsBundleFullPath(NAME));
    auto asset = bundle ? bundle->LoadAsset<engine::DataAsset>(ASSET_NAME) : nullptr;
    if (!asset) {
        engine::Log::Error("Load Scriptable Object failed");
        if (bundle) bundle->Unload(true);
        return false;
    }
    // Must run before the unload below, since the JSON belongs to the loaded asset.
    AddRecords(asset->Data(), "=====has the same key!!!==");
    bundle->Unload(true);  // the records are copies
    m_IsInit = true;
    return true;
}

void AssetBundleTable::AddRecords(const engine::Json& asset, const std::string& duplicateLog) {
    const engine::Json* list = asset.is_object() && asset.contains("listBundleTable") ? &asset["listBundleTable"] : nullptr;
    if (!list || !list->is_array()) {
        engine::Log::Error("BundleTable.asset has no listBundleTable list");
        return;
    }
    size_t bad = 0;
    for (const auto& r : *list) {
        // The limit counts the whole map, including records from earlier calls, and is tested
        // before each insertion, so the map stops at 1,048,576 entries.
        if (m_AllBundleDict.size() >= kMaxRecords) {
            engine::Log::Error("BundleTable.asset holds too many records; the rest are left out");
            break;
        }
        // Yields the field only when the record is an object and the field is a string, so a
        // numeric id makes the record malformed.
        auto text = [&](const char* key) -> const engine::Json* {
            auto it = r.is_object() ? r.find(key) : r.end();
            return r.is_object() && it != r.end() && it->is_string() ? &*it : nullptr;
        };
        const engine::Json *id = text("id"), *abn = text("abn"), *path = text("path");
        if (!id || !abn || !path) {
            ++bad;
            continue;
        }
        std::string key = id->get<std::string>();
        // The first record of a key wins; later ones are logged and dropped.
        if (m_AllBundleDict.count(key)) {
            engine::Log::Error(duplicateLog + key);
            continue;
        }
        m_AllBundleDict.emplace(key, BundleTableInfo(key, abn->get<std::string>(), path->get<std::string>()));
    }
    if (bad) engine::Log::Error("BundleTable.asset: " + std::to_string(bad) + " records without id, abn and path texts");
}

// The pointer refers into the map: it survives further insertions but not CleanAssetBundleTable or
// the clear in Init.
const AssetBundleTable::BundleTableInfo* AssetBundleTable::GetBundleTableInfo(const std::string& key) const {
    auto it = m_AllBundleDict.find(key);
    return it == m_AllBundleDict.end() ? nullptr : &it->second;
}

std::optional<std::string> AssetBundleTable::GetAssetNameByID(const std::string& key) const {
    const BundleTableInfo* info = GetBundleTableInfo(key);
    if (!info) return std::nullopt;
    return info->path;
}

std::optional<std::string> AssetBundleTable::GetAssetNameWithoutExtensionByID(const std::string& key) const {
    auto path = GetAssetNameByID(key);
    if (!path || path->empty()) return std::nullopt;
    // The folder part is cut before the dot is sought, so a dot in a folder name does no harm:
    // "ui.v2/icon" gives "icon", and "ui/icon.big.png" gives "icon.big".
    size_t slash = path->find_last_of("/\\");
    std::string file = slash == std::string::npos ? *path : path->substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

void AssetBundleTable::CleanAssetBundleTable() {
    // Resetting the flag lets the next Init read the bundle again instead of returning early.
    m_IsInit = false;
    m_AllBundleDict.clear();
}

std::vector<std::uint8_t>& ABEncrypt::Encrypt(std::vector<std::uint8_t>& bytes, const std::string&) {
    // Changes the caller's vector in place and returns that same vector; 5 bytes become 8, and a
    // second call would put another head in front.
    bytes.insert(bytes.begin(), std::begin(kHead), std::end(kHead));
    return bytes;
}

std::vector<std::uint8_t>& ABEncrypt::Decrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) {
    engine::Log::Error("ABEncrypt.Decrypt is not implemented: " + filePath);
    return bytes;
}

}  // namespace KStore
