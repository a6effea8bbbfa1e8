#pragma once
// Glyphs of the system font rasterised on demand into one RGBA atlas (white, the glyph's
// coverage in alpha), packed in shelves. The atlas keeps a block of opaque white texels
// too, so untextured UI quads share the texture (and the draw) with text.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace engine {
class FontFace;
}

namespace engine::gfx {

class GlyphAtlas {
public:
    static constexpr int kSize = 2048;
    explicit GlyphAtlas(std::shared_ptr<FontFace> face);

    struct Glyph {
        Rect uv;            // normalised, v up
        Vector2 offset;     // lower left corner from the pen, in pixels (y up)
        Vector2 size;       // pixels
        bool ink = false;   // false for blanks and glyphs that did not fit
    };
    // The glyph at a whole pixel size and style, rasterised on first use.
    const Glyph& Get(char32_t c, int pixelSize, bool bold = false, bool italic = false);
    // The centre of the white block.
    Vector2 whiteUv() const { return {1.5f / kSize, 1.5f / kSize}; }
    const std::shared_ptr<FontFace>& face() const { return face_; }

    // RGBA rows, bottom row first (as textures keep them).
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Rows changed since the last call (empty range: none).
    void TakeDirtyRows(int& first, int& end);

private:
    std::shared_ptr<FontFace> face_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    int shelfX_ = 4, shelfY_ = 4, shelfHeight_ = 0;
    int dirtyFirst_ = 0, dirtyEnd_ = kSize;
    bool fullLogged_ = false;
};

}  // namespace engine::gfx
