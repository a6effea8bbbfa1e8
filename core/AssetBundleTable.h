#pragma once
// The bundle table: for every asset key the bundle that holds the asset and the name it is
// loaded under. Read from the asset "BundleTable.asset" of the bundle "bundletable".
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/IEncrypt.h"
#include "engine/codec/Json.h"

namespace KStore {

class AssetBundleManager;

class AssetBundleTable {
public:
    struct BundleTableInfo {
        BundleTableInfo() = default;
        BundleTableInfo(std::string assetid, std::string bundleName, std::string assetPath)
            : id(std::move(assetid)), abn(std::move(bundleName)), path(std::move(assetPath)) {}
        std::string id;    // asset key, or a scene name
        std::string abn;   // bundle name as the manifest spells it
        std::string path;  // asset name inside the bundle
    };

    static constexpr const char* NAME = "bundletable";
    static constexpr const char* ASSET_NAME = "BundleTable.asset";
    // A table larger than this is not trusted.
    static constexpr size_t kMaxRecords = 1 << 20;

    // Reads the table out of the bundle the manager resolves for "bundletable"; false
    // (logged "Load Scriptable Object failed") when the bundle or the asset is missing.
    bool Init(AssetBundleManager& manager);
    bool Initialized() const { return m_IsInit; }
    // Web delivery: the table bundle downloaded from the content server.
    void InitAsync(const std::string& filename);
    void InitByAssetBundleAsync(const std::string& filename);
    const BundleTableInfo* GetBundleTableInfo(const std::string& key) const;
    std::optional<std::string> GetAssetNameByID(const std::string& key) const;
    std::optional<std::string> GetAssetNameWithoutExtensionByID(const std::string& key) const;
    void CleanAssetBundleTable();

    // Enters the records of a "BundleTable.asset" value (its listBundleTable) in order;
    // `duplicateLog` heads the line logged for a repeated key. Malformed records are
    // logged and skipped.
    void AddRecords(const engine::Json& asset, const std::string& duplicateLog);
    void MarkInitialized() { m_IsInit = true; }
    size_t Count() const { return m_AllBundleDict.size(); }

private:
    std::unordered_map<std::string, BundleTableInfo> m_AllBundleDict;
    bool m_IsInit = false;
};

// The bundle variant of the byte transforms: a three-byte head before the bytes. Nothing
// reads such bundles; undoing it is not offered.
class ABEncrypt : public IEncrypt {
public:
    static constexpr std::uint8_t kHead[3] = {0x4B, 0x41, 0x42};
    std::vector<std::uint8_t>& Encrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) override;
    // Not offered: logs an error and leaves the bytes as they are.
    std::vector<std::uint8_t>& Decrypt(std::vector<std::uint8_t>& bytes, const std::string& filePath) override;
};

}  // namespace KStore
