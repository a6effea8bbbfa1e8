/*
 * Keeps one fixed table in which the position of a name is its layer number, and answers name,
 * number and mask queries from it. Reordering the entries therefore changes the numbers and masks
 * that callers get.
 */
#include "engine/LayerMask.h"

namespace engine {

const std::array<const char*, LayerMask::kLayerCount>& LayerMask::names() {
    static const std::array<const char*, kLayerCount> table = {
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
        "PostProcessing", "batching", "layer09", "UI_Depth_Bg", "UI_Depth_MainBack", "UI_Depth_MainFront",
        "UI_Depth_Transitions", "Effect", "note", "Scope_of_activities", "trashCan", "match", "guo",
        "", "Actor", "Particles", "Hide", "", "", "", "", "", "", "",
    };
    return table;
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold an empty string, so without this test an empty name would match slot 3.
    if (name.empty()) return -1;
    const auto& table = names();
    for (int i = 0; i < kLayerCount; ++i)
        if (name == table[i]) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    unsigned mask = 0;
    for (std::string_view n : layerNames) {
        int layer = NameToLayer(n);
        // Shifting an unsigned 1 lets layer 31 use the top bit; "Water" and "UI" give 16 | 32 =
        // 48.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

}  // namespace engine
