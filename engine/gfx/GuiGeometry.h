#pragma once
// The immediate-mode GUI's draw list as triangles over the glyph atlas, in framebuffer
// pixels (origin bottom left), split where the clip rectangle changes.
#include <cstdint>
#include <vector>

#include "engine/Gui.h"
#include "engine/gfx/UiGeometry.h"

namespace engine::gfx {

class GlyphAtlas;

struct GuiBatch {
    bool clipped = false;
    int x = 0, y = 0, width = 0, height = 0;  // the scissor box, framebuffer pixels
    int firstIndex = 0, indexCount = 0;
};

struct GuiGeometry {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<GuiBatch> batches;
};

GuiGeometry BuildGuiGeometry(const GuiDrawList& list, GlyphAtlas& atlas, int width, int height);

}  // namespace engine::gfx
