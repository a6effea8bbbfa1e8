#pragma once
// The project's table of object-layer names (layers 0..31) and layer masks built from it.
// Unnamed layers have an empty name; an unknown or empty name is layer -1.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    // The layer the UI screens are drawn on.
    static constexpr int kUILayer = 13;

    // The layer of that name, -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The layer's name; empty for an unnamed layer or a number outside 0..31.
    static std::string LayerToName(int layer);
    // The mask with a bit for each named layer (unknown names add nothing).
    static int GetMask(std::initializer_list<std::string_view> names);
    static const std::array<const char*, kLayerCount>& names();
};

}  // namespace engine
