/*
 * Opens a scalable font through FreeType and answers metric and bitmap queries from it. Open
 * copies the font-wide metrics, in design units, into fields that stay unchanged afterwards, so
 * the line metrics need no lock. Queries that touch the FT_Face take mutex_ first, because a face
 * must not be used by two threads at once and loading a glyph overwrites its slot. System looks
 * for a font file that covers Chinese and passes it to Open once per process.
 */
#include "engine/assets/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <filesystem>

#include "engine/Log.h"

namespace engine {

struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}

FontFace::~FontFace() {
    // The face goes first: FT_Done_FreeType also frees the faces of its library, so the reverse
    // order would release it twice. Either pointer may still be null when Open stopped early.
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

std::shared_ptr<FontFace> FontFace::Open(const std::string& path, int faceIndex) {
    // The private constructor is out of reach for make_shared. Each early return below drops f,
    // whose destructor frees what was opened so far.
    std::shared_ptr<FontFace> f(new FontFace());
    if (FT_Init_FreeType(&f->impl_->library) != 0) {
        Log::Error("FontFace: FreeType could not start");
        return nullptr;
    }
    if (FT_New_Face(f->impl_->library, path.c_str(), faceIndex, &f->impl_->face) != 0 || !FT_IS_SCALABLE(f->impl_->face) ||
        f->impl_->face->units_per_EM == 0) {
        Log::Error("FontFace: " + path + " is not a scalable font");
        return nullptr;
    }
    FT_Face face = f->impl_->face;
    // GlyphIndex passes Unicode code points, so the Unicode map has to be the selected one.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        Log::Error("FontFace: " + path + " has no Unicode character map");
        return nullptr;
    }
    f->path_ = path;
    f->family_ = face->family_name ? face->family_name : "";
    f->unitsPerEm_ = face->units_per_EM;
    f->height_ = face->height;
    f->ascender_ = face->ascender;
    f->descender_ = face->descender;
    f->kerning_ = FT_HAS_KERNING(face);
    return f;
}

namespace {

// A font file that covers Chinese, as fontconfig ranks them; empty when none.
std::string FindCjkFontFile() {
    std::string found;
    // A configuration of our own, freed again: the library's global one would stay for the process.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"))) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            FcCharSet* chars = nullptr;
            // Only a font that really has the characters: fontconfig answers something always.
            bool covers = FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
                          FcCharSetHasChar(chars, 0x786E) && FcCharSetHasChar(chars, 0x5B9A);
            // The file string belongs to match, so it is copied into found before the pattern is
            // destroyed.
            if (covers && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                found = reinterpret_cast<char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

constexpr const char* kDebianCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

}  // namespace

std::shared_ptr<FontFace> FontFace::System() {
    // The result is kept even when it is null, so a failed search is not repeated.
    static std::shared_ptr<FontFace> face = [] {
        std::string file = FindCjkFontFile();
        std::error_code ec;
        if (file.empty() && std::filesystem::exists(kDebianCjkFont, ec)) file = kDebianCjkFont;
        std::shared_ptr<FontFace> f = file.empty() ? nullptr : Open(file);
        if (!f)
            Log::Warning(
                "FontFace: no font with Chinese characters found (install the Debian package fonts-wqy-microhei); "
                "texts are measured with fixed advances and drawn without glyphs");
        return f;
    }();
    return face;
}

// Call with mutex_ held; locking here would deadlock, since the mutex is not recursive. The result
// 0 means the font lacks the character.
unsigned FontFace::GlyphIndex(char32_t c) const { return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c)); }

bool FontFace::HasGlyph(char32_t c) const {
    std::lock_guard lock(mutex_);
    return GlyphIndex(c) != 0;
}

float FontFace::Advance(char32_t c, float size) const {
    std::lock_guard lock(mutex_);
    auto it = advances_.find(c);
    // Cached in design units, so one entry serves every size: 500 units in an em of 1000 give 10
    // pixels at size 20. A failed query is cached as 0, and a character the font lacks gets the
    // advance of glyph 0.
    if (it == advances_.end()) {
        FT_Fixed units = 0;
        if (FT_Get_Advance(impl_->face, GlyphIndex(c), FT_LOAD_NO_SCALE, &units) != 0) units = 0;
        it = advances_.emplace(c, static_cast<int>(units)).first;
    }
    return static_cast<float>(it->second) * Scale(size);
}

float FontFace::Kerning(char32_t left, char32_t right, float size) const {
    if (!kerning_) return 0;
    std::lock_guard lock(mutex_);
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(impl_->face, GlyphIndex(left), GlyphIndex(right), FT_KERNING_UNSCALED, &k) != 0) return 0;
    return static_cast<float>(k.x) * Scale(size);
}

float FontFace::LineHeight(float size) const { return static_cast<float>(height_) * Scale(size); }
float FontFace::Ascender(float size) const { return static_cast<float>(ascender_) * Scale(size); }
float FontFace::Descender(float size) const { return static_cast<float>(descender_) * Scale(size); }

FontFace::Bitmap FontFace::Rasterise(char32_t c, int pixelSize, bool bold, bool italic) const {
    Bitmap out;
    if (pixelSize < 1 || pixelSize > 512) return out;
    std::lock_guard lock(mutex_);
    FT_Face face = impl_->face;
    // Changes the size of the shared face. Advance and Kerning ask for unscaled values, so they
    // are not affected.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return out;
    if (FT_Load_Glyph(face, GlyphIndex(c), FT_LOAD_TARGET_LIGHT) != 0) return out;
    FT_GlyphSlot slot = face->glyph;
    // The outline has to be changed before rendering, which turns the slot into a bitmap. Glyphs
    // stored as bitmaps skip this step.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is a 24th of the size: at 48 pixels, 48 * 64 / 24 = 128, which is 2 pixels.
        if (bold) FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(pixelSize) * 64 / 24);  // 26.6 pixels
        if (italic) {
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // x += 0.22 y
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return out;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.alpha.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // Source rows lie pitch bytes apart, which can be more than the width; the copy packs them
    // tightly. It is made under the lock because the next glyph load reuses the slot.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.alpha[static_cast<size_t>(y) * out.width + x] = bm.buffer[y * bm.pitch + x];
    return out;
}

}  // namespace engine
