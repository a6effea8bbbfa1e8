#pragma once
// Textures and sprites: pictures decoded from PNG, readable and writable pixel by pixel,
// cut into sprites (rect, pivot, pixels per unit) and packed in atlases.
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Asset.h"

namespace engine {

class FontFace;

class Texture2D : public Asset {
public:
    // A new texture of the size, every pixel clear; readable.
    Texture2D(int width, int height, std::string name = {});
    // None for bytes that are not a picture, or one wider or higher than `maxSide` (judged
    // by its header, before any pixel is decoded).
    static std::shared_ptr<Texture2D> DecodePng(std::string name, ByteView bytes, int maxSide = 8192);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsReadable() const { return readable_; }
    void SetReadable(bool readable) { readable_ = readable; }

    // Pixels are numbered from the bottom row up: index = column + row * width. Reads of a
    // texture that is not readable, and coordinates outside it, log an error and answer clear.
    Color GetPixel(int x, int y) const;
    // The colour at normalised coordinates (0..1 across the texture, pixel centres at
    // (i + 0.5) / size), blended from the four nearest pixels; edges are clamped.
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, Color c);
    std::vector<Color> GetPixels() const;
    // False (and nothing changes) when the count is not width * height.
    bool SetPixels(const std::vector<Color>& pixels);
    // Hands the pixels written so far to the renderer.
    void Apply() { ++applied_; }
    int ApplyCount() const { return applied_; }

    // RGBA, 8 bits a channel, bottom row first.
    const Bytes& RawData() const { return rgba_; }
    Bytes EncodeToPng() const;

protected:
    void OnRelease() override;

private:
    bool Readable(const char* what) const;
    int width_;
    int height_;
    bool readable_ = true;
    int applied_ = 0;
    Bytes rgba_;
};

class Sprite : public Asset {
public:
    // pivot is normalised (0..1 across the rect); the sprite's own pivot is in pixels.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100, std::string name = {});

    const std::shared_ptr<Texture2D>& GetTexture() const { return texture_; }
    Rect GetRect() const { return rect_; }
    Vector2 Pivot() const { return pivot_; }  // pixels from the rect's lower left corner
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    // World size in units.
    Vector2 Size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    // The corners a sliced image keeps unstretched, in pixels: left, bottom, right, top
    // (each clamped into the rect).
    Vector4 border() const { return border_; }
    void SetBorder(Vector4 border);

    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, std::string name);

protected:
    void OnRelease() override { texture_.reset(); }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    Vector4 border_;
};

// Sprites packed into one texture, found by name (".spriteatlas": JSON naming the
// texture entry beside it and each sprite's rect, pivot and pixels per unit).
class SpriteAtlas : public Asset {
public:
    SpriteAtlas(std::string name, std::vector<std::shared_ptr<Sprite>> sprites)
        : Asset(std::move(name)), sprites_(std::move(sprites)) {}
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
    const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites_; }
    int SpriteCount() const { return static_cast<int>(sprites_.size()); }

protected:
    void OnRelease() override { sprites_.clear(); }

private:
    std::vector<std::shared_ptr<Sprite>> sprites_;
};

// Text metrics for layout. A font either reads them from a font file (advances, kerning
// and line height of the face, scaled to the font size) or uses fixed fractions of the
// font size: advance widths of narrow (Latin) and wide (CJK, full-width) characters and
// the line spacing. ".font" files hold the fractions:
// {"narrowAdvance": 0.55, "wideAdvance": 1.0, "lineSpacing": 1.15}.
// The default font is the system's CJK font; without one it falls back to the fractions
// (logged once).
class Font : public Asset {
public:
    Font(std::string name, float narrowAdvance = 0.55f, float wideAdvance = 1.0f, float lineSpacing = 1.15f)
        : Asset(std::move(name)), narrow_(narrowAdvance), wide_(wideAdvance), lineSpacing_(lineSpacing) {}
    Font(std::string name, std::shared_ptr<FontFace> face);
    static std::shared_ptr<Font> Default();

    // The face the metrics come from, or none for a font of fixed fractions.
    const std::shared_ptr<FontFace>& face() const { return face_; }

    float CharacterAdvance(char32_t c, int fontSize) const;
    // The adjustment between two neighbouring characters (0 where the font has none).
    float Kerning(char32_t left, char32_t right, int fontSize) const;
    float LineHeight(int fontSize) const;
    // Height of the tallest glyphs above the baseline.
    float Ascent(int fontSize) const;
    // Width of one line of UTF-8 text.
    float MeasureWidth(std::string_view text, int fontSize) const;
    static bool IsWide(char32_t c);

private:
    float narrow_ = 0.55f;
    float wide_ = 1.0f;
    float lineSpacing_ = 1.15f;
    std::shared_ptr<FontFace> face_;
};

}  // namespace engine
