/*
 * Records which variants are packed for each bundle base name and picks the one to load.
 * Construction gives each distinct suffix an index in one shared list and sets the matching bit in
 * the base name's state. Lookups strip a name to its base, fetch that state and test its bits
 * against the same list. Variants keep their leading dot throughout, so base and variant join
 * directly into a bundle name.
 */
#include "core/VariantMapper.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetLayout.h"

namespace KStore {
namespace {

constexpr std::string_view kBundleExtension = engine::AssetLayout::kBundleExtension;

}  // namespace

VariantMapper::VariantMapper(const engine::AssetBundleManifest& manifest)
    : VariantMapper(manifest.GetAllAssetBundlesWithVariant()) {}

VariantMapper::VariantMapper(const std::vector<std::string>& bundlesWithVariant) {
    for (const auto& name : bundlesWithVariant) {
        // The last dot starts the variant: "ui.abk.hd" splits into "ui.abk" and ".hd".
        std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        std::string base = name.substr(0, dot);
        int index = GetVariantIndex(name.substr(dot));
        // A base seen for the first time starts from a zero state; further variants add their
        // bits, so indexes 0 and 2 give state 5.
        int& state = m_PackedVariantStateDict[base];
        state = static_cast<int>(static_cast<unsigned>(state) | Bit(index));
    }
}

// Adds an unknown variant to the end of the list, so asking can change the mapper. Entries must
// never be reordered or removed, because the stored states refer to their positions.
int VariantMapper::GetVariantIndex(const std::string& variant) {
    auto it = std::find(m_PackedVariantList.begin(), m_PackedVariantList.end(), variant);
    if (it != m_PackedVariantList.end()) return static_cast<int>(it - m_PackedVariantList.begin());
    m_PackedVariantList.push_back(variant);
    return static_cast<int>(m_PackedVariantList.size() - 1);
}

// A null list, an empty one or a single empty string leaves the earlier activation in force rather
// than clearing it.
void VariantMapper::ActivateVariants(const std::vector<std::string>* variants) {
    if (!variants || variants->empty() || (variants->size() == 1 && variants->front().empty())) return;
    std::vector<std::string> active;
    for (const auto& v : *variants) active.push_back("." + v);
    m_ActivedVariants = std::move(active);
}

std::string VariantMapper::GetBundleNameWithoutVariant(const std::string& bundleName) {
    std::size_t at = bundleName.find(kBundleExtension);
    if (at == std::string::npos) return bundleName;
    std::size_t end = at + kBundleExtension.size();
    return end < bundleName.size() ? bundleName.substr(0, end) : bundleName;
}

int VariantMapper::StateOf(const std::string& name) const {
    auto it = m_PackedVariantStateDict.find(name);
    return it == m_PackedVariantStateDict.end() ? 0 : it->second;
}

// A zero state returns before GetVariantIndex is called, so that check registers nothing.
bool VariantMapper::CheckVariantPacked(int state, const std::string& variant) {
    return state != 0 && (static_cast<unsigned>(state) & Bit(GetVariantIndex(variant))) != 0;
}

// Looks the name up as given; pass the base name, without a variant.
bool VariantMapper::CheckVariantPacked(const std::string& bundleName, const std::string& variant) {
    return CheckVariantPacked(StateOf(bundleName), variant);
}

// The lowest set bit wins, which is the variant registered first: state 6 picks index 1.
std::string VariantMapper::GetFuzzyVariant(int state) const {
    if (state == 0) return "";
    for (std::size_t i = 0; i < m_PackedVariantList.size(); ++i)
        if (static_cast<unsigned>(state) & Bit(static_cast<int>(i))) return m_PackedVariantList[i];
    return "";
}

std::string VariantMapper::GetFuzzyVariant(const std::string& bundleName) const {
    return GetFuzzyVariant(StateOf(bundleName));
}

std::vector<std::string> VariantMapper::GetAllPackedAssetBundleNamesWithVariant(const std::string& bundleName) const {
    std::string base = GetBundleNameWithoutVariant(bundleName);
    unsigned state = static_cast<unsigned>(StateOf(base));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_PackedVariantList.size(); ++i)
        if (state & Bit(static_cast<int>(i))) names.push_back(base + m_PackedVariantList[i]);
    return names;
}

bool VariantMapper::HasVariant(const std::string& bundleName) const {
    return m_PackedVariantStateDict.count(GetBundleNameWithoutVariant(bundleName)) > 0;
}

// Active variants are tried in their given order, so earlier ones take priority. A bundle with no
// packed variant yields its base name, even if the request carried a suffix.
std::string VariantMapper::RemapVariantName(const std::string& bundleName) {
    std::string base = GetBundleNameWithoutVariant(bundleName);
    int state = StateOf(base);
    if (state == 0) return base;
    if (m_ActivedVariants) {
        for (const auto& variant : *m_ActivedVariants)
            if (CheckVariantPacked(state, variant)) return base + variant;
    }
    std::string fuzzy = GetFuzzyVariant(state);
    if (fuzzy.empty()) return base;
    std::string name = base + fuzzy;
    std::string active;
    if (m_ActivedVariants) {
        for (const auto& v : *m_ActivedVariants) {
            if (!active.empty()) active += ",";
            active += v;
        }
    }
    engine::Log::Warning("已激活的变体匹配失败，模糊匹配成功，请正确设置激活列表以消除此警告。remapVariantName=" + name +
                         ", activedVariant=[" + active + "]");
    return name;
}

}  // namespace KStore
