/*
 * Holds pixel textures, the sprites cut from them and the fonts that measure text. A texture keeps
 * RGBA bytes with the bottom row first, so decoding and PNG encoding both flip the rows, and the
 * pixel getters and setters ask Readable before touching them. Sprite::Create checks a rect
 * against its texture before it makes the sprite. A Font forwards its queries to a FontFace when
 * it has one and otherwise works with fixed fractions of the font size.
 */
#include "engine/assets/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/assets/FontFace.h"
#include "engine/codec/Utf8.h"

namespace engine {
namespace {

// Clamps, then rounds: 1.7 gives 255, and 0.5 gives 127.5, rounded to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Decoded pictures larger than this are refused (a hostile header cannot make us
// allocate gigabytes).
constexpr int kMaxSide = 8192;

}  // namespace

// The buffer is sized from the clamped members, not the arguments, so width_ and height_ must be
// declared before rgba_. Negative sizes become 0, and the largest buffer is 8192 * 8192 * 4 bytes,
// or 256 MiB. New pixels are transparent black.
Texture2D::Texture2D(int width, int height, std::string name)
    : Asset(std::move(name)), width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)),
      rgba_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

std::shared_ptr<Texture2D> Texture2D::DecodePng(std::string name, ByteView bytes, int maxSide) {
    // A caller can lower the limit but not raise it. The row copy below needs this, because the
    // constructor would clamp a larger picture to fewer pixels than are copied.
    maxSide = std::min(maxSide, kMaxSide);
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    int w = 0, h = 0, n = 0;
    // Reads the size from the header alone, so an oversized picture is refused before its pixels
    // are decoded.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n) || w <= 0 || h <= 0 ||
        w > maxSide || h > maxSide)
        return nullptr;
    // The 4 asks for RGBA output, whatever channel count the file has.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) return nullptr;
    auto tex = std::make_shared<Texture2D>(w, h, std::move(name));
    // The file stores the top row first; textures keep the bottom row first.
    size_t row = static_cast<size_t>(w) * 4;
    // With h = 3, texture row 0 comes from file row 2 and texture row 2 from file row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row, tex->rgba_.data() + static_cast<size_t>(y) * row);
    stbi_image_free(data);
    return tex;
}

bool Texture2D::Readable(const char* what) const {
    if (readable_ && !IsDestroyed()) return true;
    Log::Error(std::string("Texture ") + Name() + " is not readable (" + what + ")");
    return false;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (!Readable("GetPixel")) return Color::clear();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        Log::Error("Texture " + Name() + ": pixel " + std::to_string(x) + "," + std::to_string(y) + " outside");
        return Color::clear();
    }
    const uint8_t* p = rgba_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (!Readable("GetPixelBilinear") || width_ <= 0 || height_ <= 0) return Color::clear();
    auto axis = [](float t, int size, int& i0, int& i1, float& f) {
        // Pixel centres lie at half steps. With size 4, t = 0.5 gives p = 1.5, an even mix of
        // pixels 1 and 2; t = 1 gives 3.5, cut to 3, where i1 stays 3 and f is 0. Limiting p
        // before the cast keeps both indices inside the texture.
        float p = t * static_cast<float>(size) - 0.5f;
        if (!(p > 0)) p = 0;  // also NaN
        if (p > static_cast<float>(size - 1)) p = static_cast<float>(size - 1);
        i0 = static_cast<int>(p);
        i1 = i0 + 1 < size ? i0 + 1 : i0;
        f = p - static_cast<float>(i0);
    };
    int x0, x1, y0, y1;
    float fx, fy;
    axis(u, width_, x0, x1, fx);
    axis(v, height_, y0, y1, fy);
    auto at = [&](int x, int y) {
        const uint8_t* p = rgba_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
        return Color::FromBytes(p[0], p[1], p[2], p[3]);
    };
    auto lerp = [](Color a, Color b, float t) {
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    };
    return lerp(lerp(at(x0, y0), at(x1, y0), fx), lerp(at(x0, y1), at(x1, y1), fx), fy);
}

void Texture2D::SetPixel(int x, int y, Color c) {
    // Positions outside are ignored without a log entry, unlike in GetPixel.
    if (!Readable("SetPixel") || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = rgba_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    if (!Readable("GetPixels")) return out;
    out.reserve(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i + 3 < rgba_.size(); i += 4)
        out.push_back(Color::FromBytes(rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]));
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
    // Each colour fills four bytes; any other count is refused before a byte changes.
    if (!Readable("SetPixels") || pixels.size() * 4 != rgba_.size()) return false;
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgba_[i * 4] = ToByte(pixels[i].r);
        rgba_[i * 4 + 1] = ToByte(pixels[i].g);
        rgba_[i * 4 + 2] = ToByte(pixels[i].b);
        rgba_[i * 4 + 3] = ToByte(pixels[i].a);
    }
    return true;
}

Bytes Texture2D::EncodeToPng() const {
    Bytes out;
    if (width_ == 0 || height_ == 0) return out;
    // Captures nothing, so it converts to the plain function pointer the writer takes; the output
    // buffer arrives through ctx.
    auto sink = [](void* ctx, void* data, int size) {
        auto* o = static_cast<Bytes*>(ctx);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    // Bottom row first in memory: start at the top row and walk backwards.
    int stride = width_ * 4;
    const uint8_t* top = rgba_.data() + static_cast<size_t>(height_ - 1) * stride;
    stbi_write_png_to_func(sink, &out, width_, height_, 4, top, -stride);
    return out;
}

// Swapping with an empty buffer frees the memory, where clear() would keep the capacity.
void Texture2D::OnRelease() { Bytes().swap(rgba_); }

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, std::string name)
    : Asset(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

void Sprite::SetBorder(Vector4 b) {
    // Values that are not finite become 0. Each side is limited on its own, x and z by the width,
    // y and w by the height. The max keeps the upper bound at 0 or more, as std::clamp needs
    // bounds in order.
    auto clamp = [](float v, float most) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, std::max(most, 0.0f)); };
    border_ = {clamp(b.x, rect_.width), clamp(b.y, rect_.height), clamp(b.z, rect_.width), clamp(b.w, rect_.height)};
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, std::string name) {
    if (!texture || pixelsPerUnit <= 0) return nullptr;
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.xMax() > texture->Width() ||
        rect.yMax() > texture->Height()) {
        Log::Error("Sprite " + name + ": rect outside its texture");
        return nullptr;
    }
    // The pivot comes in as a fraction of the rect and is stored in pixels: 0.5 of a rect 64 wide
    // is 32.
    Vector2 pixels{pivot.x * rect.width, pivot.y * rect.height};
    return std::make_shared<Sprite>(std::move(texture), rect, pixels, pixelsPerUnit, std::move(name));
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    // With duplicate names the first sprite wins.
    for (const auto& s : sprites_)
        if (s->Name() == name) return s;
    return nullptr;
}

Font::Font(std::string name, std::shared_ptr<FontFace> face) : Asset(std::move(name)), face_(std::move(face)) {}

std::shared_ptr<Font> Font::Default() {
    static auto font = [] {
        auto face = FontFace::System();
        return face ? std::make_shared<Font>("Default", face) : std::make_shared<Font>("Default");
    }();
    return font;
}

// Both ends of each range count: 0x4E00 lies in the second range and is wide, while the letter A,
// 0x41, lies in none and is narrow.
bool Font::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

float Font::CharacterAdvance(char32_t c, int fontSize) const {
    // Line breaks are caught before the face is asked, which could answer with the advance of its
    // missing glyph.
    if (c == U'\n' || c == U'\r') return 0;
    if (face_) return face_->Advance(c, static_cast<float>(fontSize));
    return (IsWide(c) ? wide_ : narrow_) * static_cast<float>(fontSize);
}

float Font::Kerning(char32_t left, char32_t right, int fontSize) const {
    return face_ ? face_->Kerning(left, right, static_cast<float>(fontSize)) : 0.0f;
}

float Font::LineHeight(int fontSize) const {
    return face_ ? face_->LineHeight(static_cast<float>(fontSize)) : lineSpacing_ * static_cast<float>(fontSize);
}

float Font::Ascent(int fontSize) const {
    // Fixed-fraction fonts put the baseline four fifths of the size down.
    return face_ ? face_->Ascender(static_cast<float>(fontSize)) : 0.8f * static_cast<float>(fontSize);
}

float Font::MeasureWidth(std::string_view text, int fontSize) const {
    float w = 0;
    char32_t previous = 0;
    for (char32_t c : Utf8::Decode(text)) {
        // The first character has no predecessor and gets no kerning. The text AV measures advance
        // of A, plus kerning of A and V, plus advance of V.
        if (previous) w += Kerning(previous, c, fontSize);
        w += CharacterAdvance(c, fontSize);
        previous = c;
    }
    return w;
}

}  // namespace engine
