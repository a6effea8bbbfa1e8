#pragma once
// A scalable font file opened with FreeType: metrics in pixels for a font size (advances,
// kerning, line height, ascent) and glyph coverage bitmaps for the text renderer.
// Metrics come from the font's design units scaled linearly, so they do not depend on
// the pixel grid: a text measures the same wherever it is drawn.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // None (logged) when the file cannot be opened as a font.
    static std::shared_ptr<FontFace> Open(const std::string& path, int faceIndex = 0);
    // The CJK-capable system font (found through fontconfig, else the Debian path of
    // WenQuanYi Micro Hei), opened once per process; none (logged once) when there is none.
    static std::shared_ptr<FontFace> System();

    const std::string& path() const { return path_; }
    const std::string& familyName() const { return family_; }
    bool HasGlyph(char32_t c) const;
    // Pixels at the font size (the em height in pixels).
    float Advance(char32_t c, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    bool hasKerning() const { return kerning_; }
    float LineHeight(float size) const;
    float Ascender(float size) const;
    float Descender(float size) const;  // below the baseline: negative

    // A glyph's coverage at a whole pixel size: `left`/`top` place the bitmap's upper
    // left corner relative to the pen on the baseline (y up). Bold thickens the outline,
    // italic slants it (the face's advances stay as they are).
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        std::vector<std::uint8_t> alpha;  // rows top first
    };
    Bitmap Rasterise(char32_t c, int pixelSize, bool bold = false, bool italic = false) const;

private:
    struct Impl;
    FontFace();
    float Scale(float size) const { return size / static_cast<float>(unitsPerEm_); }
    unsigned GlyphIndex(char32_t c) const;

    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string family_;
    int unitsPerEm_ = 1000;
    int height_ = 1150;
    int ascender_ = 880;
    int descender_ = -120;
    bool kerning_ = false;
    mutable std::mutex mutex_;
    mutable std::unordered_map<char32_t, int> advances_;  // design units
};

}  // namespace engine
