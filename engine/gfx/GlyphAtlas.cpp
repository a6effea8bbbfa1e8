/*
 * Looks glyphs up by a packed key and, on a first request, copies the rasterised bitmap to the
 * next free place on a shelf, recording its texture rectangle and its offset from the pen. Each
 * copy widens a range of dirty rows, which TakeDirtyRows hands over and empties. Stored glyphs are
 * neither moved nor evicted, so a rectangle once given out stays good.
 */
#include "engine/gfx/GlyphAtlas.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/assets/FontFace.h"

namespace engine::gfx {

GlyphAtlas::GlyphAtlas(std::shared_ptr<FontFace> face)
    : face_(std::move(face)), pixels_(static_cast<size_t>(kSize) * kSize * 4, 0) {
    // The white block: 3 x 3 texels in the corner, sampled at its centre.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) std::fill_n(pixels_.begin() + (static_cast<size_t>(y) * kSize + x) * 4, 4, 255);
}

// The range starts as the whole atlas, so the first call hands over the white block too. Resetting
// to kSize and 0 lets the min and max in Get start afresh.
void GlyphAtlas::TakeDirtyRows(int& first, int& end) {
    first = dirtyFirst_;
    end = dirtyEnd_;
    dirtyFirst_ = kSize;
    dirtyEnd_ = 0;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(char32_t c, int pixelSize, bool bold, bool italic) {
    std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 34) | (static_cast<std::uint64_t>(bold) << 33) |
                        (static_cast<std::uint64_t>(italic) << 32) | c;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (face_) {
        auto bm = face_->Rasterise(c, pixelSize, bold, italic);
        if (bm.width > 0 && bm.height > 0) {
            // One texel is left free after each glyph and above each shelf, so neighbours do not
            // touch.
            if (shelfX_ + bm.width + 1 > kSize) {
                shelfX_ = 1;
                shelfY_ += shelfHeight_ + 1;
                shelfHeight_ = 0;
            }
            if (shelfY_ + bm.height + 1 > kSize || bm.width + 2 > kSize) {
                if (!fullLogged_) Log::Error("GlyphAtlas: the atlas is full; further glyphs are not drawn");
                fullLogged_ = true;
            } else {
                // The bitmap's top row goes to the highest atlas row (rows bottom first).
                for (int y = 0; y < bm.height; ++y) {
                    // With shelfY_ 4 and a height of 10, bitmap row 0 lands in atlas row 13 and
                    // row 9 in row 4.
                    int row = shelfY_ + bm.height - 1 - y;
                    for (int x = 0; x < bm.width; ++x) {
                        auto* p = &pixels_[(static_cast<size_t>(row) * kSize + shelfX_ + x) * 4];
                        p[0] = p[1] = p[2] = 255;
                        p[3] = bm.alpha[static_cast<size_t>(y) * bm.width + x];
                    }
                }
                float k = 1.0f / kSize;
                g.uv = {shelfX_ * k, shelfY_ * k, bm.width * k, bm.height * k};
                // A bitmap whose top is 12 above the baseline and whose height is 15 gets -3: it
                // reaches 3 pixels below.
                g.offset = {static_cast<float>(bm.left), static_cast<float>(bm.top - bm.height)};
                g.size = {static_cast<float>(bm.width), static_cast<float>(bm.height)};
                g.ink = true;
                dirtyFirst_ = std::min(dirtyFirst_, shelfY_);
                dirtyEnd_ = std::max(dirtyEnd_, shelfY_ + bm.height);
                shelfX_ += bm.width + 1;
                shelfHeight_ = std::max(shelfHeight_, bm.height);
            }
        }
    }
    // Blanks and glyphs that found no room are stored too, with ink false, so they are not
    // rasterised again.
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace engine::gfx
