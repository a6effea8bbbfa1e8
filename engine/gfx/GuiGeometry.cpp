/*
 * Walks the draw list once, turning quads and text into indexed quads in one shared vertex and
 * index list. A clip command ends the running batch and starts the next, so each batch is a
 * contiguous range of indices in command order. Commands measure y down from the top, so every
 * position is flipped against the framebuffer height. Text takes its rectangles from the atlas,
 * which may rasterise new glyphs meanwhile; the atlas's dirty rows are therefore complete only
 * once the build has returned.
 */
#include "engine/gfx/GuiGeometry.h"

#include <cmath>

#include "engine/assets/FontFace.h"
#include "engine/gfx/GlyphAtlas.h"

namespace engine::gfx {
namespace {

void AddQuad(GuiGeometry& g, float x0, float y0, float x1, float y1, Rect uv, Color c) {
    auto base = static_cast<std::uint32_t>(g.vertices.size());
    g.vertices.push_back({{x0, y0, 0}, {uv.xMin(), uv.yMin()}, c});
    g.vertices.push_back({{x1, y0, 0}, {uv.xMax(), uv.yMin()}, c});
    g.vertices.push_back({{x1, y1, 0}, {uv.xMax(), uv.yMax()}, c});
    g.vertices.push_back({{x0, y1, 0}, {uv.xMin(), uv.yMax()}, c});
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) g.indices.push_back(base + k);
}

// Turns UTF-8 into code points, taking the sequence length from the lead byte. The bytes E4 BD A0
// give 4, then 0x13D, then 0x4F60. A stray continuation byte, or a sequence cut off by the end of
// the string, yields its byte value as it is, so the loop always advances.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = c;
        if (n > 1 && i + n <= s.size()) {
            cp = c & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        } else {
            n = 1;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

}  // namespace

GuiGeometry BuildGuiGeometry(const GuiDrawList& list, GlyphAtlas& atlas, int width, int height) {
    GuiGeometry g;
    const auto H = static_cast<float>(height);
    Vector2 white = atlas.whiteUv();
    // The rectangle has no size, so all four corners sample the same white texel and the vertex
    // colour shows unchanged.
    Rect whiteUv{white.x, white.y, 0, 0};
    GuiBatch current;
    auto close = [&] {
        // A batch without indices is dropped, so clip commands in a row leave no empty draws.
        current.indexCount = static_cast<int>(g.indices.size()) - current.firstIndex;
        if (current.indexCount > 0) g.batches.push_back(current);
    };
    for (const GuiCommand& c : list.commands) {
        switch (c.kind) {
            case GuiCommand::Kind::Clip: {
                close();
                current = GuiBatch();
                current.firstIndex = static_cast<int>(g.indices.size());
                // A negative width means no clipping; a width of zero still clips, to an empty
                // box.
                if (c.rect.width >= 0) {
                    current.clipped = true;
                    current.x = static_cast<int>(std::floor(c.rect.x));
                    // The scissor box is anchored at its lower edge, hence yMax: with H 600, a
                    // rectangle from y 20 to 50 starts at 550.
                    current.y = static_cast<int>(std::floor(H - c.rect.yMax()));
                    current.width = static_cast<int>(std::ceil(c.rect.width));
                    current.height = static_cast<int>(std::ceil(c.rect.height));
                }
                break;
            }
            case GuiCommand::Kind::Quad:
                AddQuad(g, c.rect.xMin(), H - c.rect.yMax(), c.rect.xMax(), H - c.rect.yMin(), whiteUv, c.color);
                break;
            case GuiCommand::Kind::Text: {
                const auto& face = atlas.face();
                if (!face) break;
                const auto size = static_cast<float>(c.fontSize);
                float pen = c.rect.x;
                float baseline = H - (c.rect.y + std::round(face->Ascender(size)));
                char32_t prev = 0;
                for (char32_t ch : Decode(c.text)) {
                    if (prev) pen += face->Kerning(prev, ch, size);
                    const auto& glyph = atlas.Get(ch, c.fontSize, c.bold);
                    if (glyph.ink) {
                        // Only the drawn position is rounded; the pen keeps its fraction so errors
                        // do not add up. Advances of 7.4 from 0 draw at 0, 7 and 15.
                        float x0 = std::round(pen) + glyph.offset.x, y0 = baseline + glyph.offset.y;
                        AddQuad(g, x0, y0, x0 + glyph.size.x, y0 + glyph.size.y, glyph.uv, c.color);
                    }
                    pen += face->Advance(ch, size);
                    prev = ch;
                }
                break;
            }
        }
    }
    // The last batch has no clip command after it to close it.
    close();
    (void)width;
    return g;
}

}  // namespace engine::gfx
