#pragma once
// Resolves asset-bundle variants: which variants the manifest packs for each base name, the
// ordered list of variants the game wants, and the best packed variant of a bundle.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AssetBundleManifest;
}

namespace KStore {

class VariantMapper {
public:
    explicit VariantMapper(const engine::AssetBundleManifest& manifest);
    // The names of the bundles that carry a variant ("<base>.abk.<variant>").
    explicit VariantMapper(const std::vector<std::string>& bundlesWithVariant);

    int GetVariantIndex(const std::string& variant);
    void ActivateVariants(const std::vector<std::string>* variants);
    std::string RemapVariantName(const std::string& bundleName);
    static std::string GetBundleNameWithoutVariant(const std::string& bundleName);
    bool CheckVariantPacked(int state, const std::string& variant);
    bool CheckVariantPacked(const std::string& bundleName, const std::string& variant);
    std::string GetFuzzyVariant(int state) const;
    std::string GetFuzzyVariant(const std::string& bundleName) const;
    std::vector<std::string> GetAllPackedAssetBundleNamesWithVariant(const std::string& bundleName) const;
    bool HasVariant(const std::string& bundleName) const;

private:
    int StateOf(const std::string& name) const;
    static unsigned Bit(int index) { return 1u << (index % 32); }

    std::vector<std::string> m_PackedVariantList;
    std::map<std::string, int> m_PackedVariantStateDict;
    std::optional<std::vector<std::string>> m_ActivedVariants;
};

}  // namespace KStore
