/*
 * Turns sprite descriptions into PNG bytes in two stages. ReadLayers checks a JSON list and makes
 * SpriteLayer values of it, stopping at the first fault; Paint then draws them in list order on a
 * Canvas of colours with straight alpha. The shape painters scale fractions to pixels and give
 * Canvas::Fill a bounding box and an inside test, while PaintText blends glyph bitmaps pixel by
 * pixel. The painters index `points` unchecked, so they rely on the counts ReadLayers enforces. A
 * bad layer or a missing font gives an empty optional with the reason in `error`.
 */
#include "tools/contentpack/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/assets/FontFace.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Utf8.h"

namespace contentpack {
using engine::Color;
using engine::Json;
using engine::Vector2;

namespace {

constexpr size_t kMostLayers = 64;
constexpr size_t kMostPoints = 64;
constexpr size_t kLongestText = 32;

// The type is tested first, so a string or null gives false before its value is asked for. Both
// ends count: 0 and 1 pass, 1.01 does not.
bool Fraction(const Json& v) { return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1; }

// [[x, y], ...] of `least` to kMostPoints points in 0..1.
std::optional<std::vector<Vector2>> Points(const Json& v, size_t least) {
    if (!v.is_array() || v.size() < least || v.size() > kMostPoints) return std::nullopt;
    std::vector<Vector2> out;
    for (const Json& p : v) {
        // One bad point refuses the whole list, so a caller never gets a shape with corners
        // missing.
        if (!p.is_array() || p.size() != 2 || !Fraction(p[0]) || !Fraction(p[1])) return std::nullopt;
        out.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    return out;
}

// [a, b, c, d], each in 0..1.
std::optional<std::vector<Vector2>> Four(const Json& v) {
    // The numbers are paired in order: [0.1, 0.2, 0.9, 0.8] gives (0.1, 0.2) and (0.9, 0.8). An
    // ellipse thus has its centre in points[0] and its radii in points[1].
    if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), Fraction)) return std::nullopt;
    return std::vector<Vector2>{{v[0].get<float>(), v[1].get<float>()}, {v[2].get<float>(), v[3].get<float>()}};
}

// Projects p onto the line through a and b, then clamps to the segment's ends; the clamping is
// what makes stroke ends round. With a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1,
// and the distance from (10, 0) is 5.
float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = dx * dx + dy * dy;
    // Two equal points have no direction to divide by; t stays 0 and the result is the distance to
    // a.
    float t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
    return std::sqrt(qx * qx + qy * qy);
}

// Source-over blending with alpha kept apart from the colour, hence the division by the resulting
// alpha. Half coverage of an opaque top over an opaque ground mixes the two evenly at alpha 1;
// over a ground of alpha 0 it gives the top's own colour at alpha 0.5.
Color Over(Color top, float coverage, Color under) {
    const float a = top.a * coverage;
    const float out = a + under.a * (1 - a);
    // Nothing visible on either side: returning here avoids dividing by zero.
    if (out <= 0) return Color(top.r, top.g, top.b, 0);
    auto mix = [&](float t, float u) { return (t * a + u * under.a * (1 - a)) / out; };
    return Color(mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), out);
}

class Canvas {
public:
    // Pixels lie row by row from the bottom, as index y * w + x. The cast comes before the
    // multiplication so that the product is worked out in size_t.
    Canvas(int w, int h, Color ground) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h, ground) {}

    // Fills what `inside` takes (pixel coordinates, origin bottom left) within the box,
    // 4x4 samples a pixel.
    void Fill(Color color, float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside) {
        // The box is widened by a pixel and clipped to the canvas: x from 2.3 to 5.6 visits
        // columns 1 to 6. It only limits the work, so `inside` must itself refuse points beyond
        // the shape.
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1), iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        const int ix1 = std::min(w_, static_cast<int>(std::ceil(x1)) + 1), iy1 = std::min(h_, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                int hits = 0;
                // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel both ways. Eight hits
                // of the sixteen give a coverage of 0.5.
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                if (hits) Blend(x, y, color, static_cast<float>(hits) / 16.0f);
            }
    }
    void Blend(int x, int y, Color color, float coverage) {
        // Fill has clipped already, but PaintText can place glyph pixels beyond the edges, and
        // those are dropped here.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Color& p = pixels_[static_cast<size_t>(y) * w_ + x];
        p = Over(color, coverage, p);
    }
    const std::vector<Color>& pixels() const { return pixels_; }
    int w() const { return w_; }
    int h() const { return h_; }

private:
    int w_, h_;
    std::vector<Color> pixels_;
};

void PaintPolygon(Canvas& c, const SpriteLayer& l) {
    std::vector<Vector2> px;
    for (Vector2 p : l.points) px.push_back({p.x * c.w(), p.y * c.h()});
    // The bounds start inside out, so the first point replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vector2 p : px) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    c.Fill(l.color, x0, y0, x1, y1, [&px](float x, float y) {
        bool in = false;
        // Even-odd rule: each edge crossed to the right of the sample flips `in`, so where a
        // polygon overlaps itself twice there is a hole. j starts at the last corner, which closes
        // the outline without repeating the first.
        for (size_t i = 0, j = px.size() - 1; i < px.size(); j = i++) {
            const Vector2 a = px[i], b = px[j];
            // The two ends must lie on different sides of y, so a horizontal edge is skipped and
            // b.y - a.y is never zero in the division.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

void PaintEllipse(Canvas& c, const SpriteLayer& l) {
    const float cx = l.points[0].x * c.w(), cy = l.points[0].y * c.h();
    // The floor of 0.01 pixel keeps the divisions below defined when a radius is 0. On a 200 by
    // 100 picture, radii 0.1 and 0.2 are both 20 pixels, a circle.
    const float rx = std::max(l.points[1].x * c.w(), 0.01f), ry = std::max(l.points[1].y * c.h(), 0.01f);
    c.Fill(l.color, cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1;
    });
}

void PaintRect(Canvas& c, const SpriteLayer& l) {
    // The corners may come in either order; min and max sort them.
    const float x0 = std::min(l.points[0].x, l.points[1].x) * c.w(), x1 = std::max(l.points[0].x, l.points[1].x) * c.w();
    const float y0 = std::min(l.points[0].y, l.points[1].y) * c.h(), y1 = std::max(l.points[0].y, l.points[1].y) * c.h();
    // The radius is capped at half of each side, so opposite corners never overlap; a large
    // "round" gives a pill shape.
    const float r = std::min({l.size * std::min(c.w(), c.h()), (x1 - x0) / 2, (y1 - y0) / 2});
    c.Fill(l.color, x0, y0, x1, y1, [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // dx and dy are how far the sample lies outside the rectangle inset by r, and 0 within it,
        // so only the corners are cut. For a 10 by 10 rectangle with r 4, the sample (1, 1) gives
        // 3 and 3, and 18 > 16 leaves it out.
        const float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)}), dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
        return dx * dx + dy * dy <= r * r;
    });
}

void PaintStroke(Canvas& c, const SpriteLayer& l) {
    std::vector<Vector2> px;
    for (Vector2 p : l.points) px.push_back({p.x * c.w(), p.y * c.h()});
    // At least half a pixel to each side, so a thin stroke, even of width 0, is drawn one pixel
    // wide.
    const float half = std::max(l.size * std::min(c.w(), c.h()) / 2, 0.5f);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vector2 p : px) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    c.Fill(l.color, x0 - half, y0 - half, x1 + half, y1 + half, [&px, half](float x, float y) {
        // The segments are tested as one shape and a sample counts once, so a translucent stroke
        // does not darken at joins or where it crosses itself.
        for (size_t i = 0; i + 1 < px.size(); ++i)
            if (DistanceToSegment({x, y}, px[i], px[i + 1]) <= half) return true;
        return false;
    });
}

bool PaintText(Canvas& c, const SpriteLayer& l, std::string& error) {
    const auto face = engine::FontFace::System();
    if (!face) {
        error = "no system font to draw text with";
        return false;
    }
    // Rasterise takes a whole pixel size, so the height is rounded first and the same value used
    // for measuring; otherwise spacing and glyphs would differ.
    const int size = std::max(1, static_cast<int>(std::lround(l.size * c.h())));
    const float fsize = static_cast<float>(size);
    float width = 0;
    // A first pass measures the line with the same advances and kerning the drawing loop adds, so
    // that the pen can start half the width left of the centre.
    for (size_t i = 0; i < l.text.size(); ++i)
        width += face->Advance(l.text[i], fsize) + (i > 0 ? face->Kerning(l.text[i - 1], l.text[i], fsize) : 0.0f);
    // The line's box between the ascender and the descender, centred on `at`.
    const float ascent = face->Ascender(fsize), descent = face->Descender(fsize);
    float pen = l.points[0].x * c.w() - width / 2;
    // With an ascender of 15, a descender of -5 and a centre at 50, the baseline is 45 and the box
    // runs from 40 to 60.
    const float baseline = l.points[0].y * c.h() - (ascent + descent) / 2;
    for (size_t i = 0; i < l.text.size(); ++i) {
        if (i > 0) pen += face->Kerning(l.text[i - 1], l.text[i], fsize);
        const engine::FontFace::Bitmap g = face->Rasterise(l.text[i], size, l.bold);
        const int left = static_cast<int>(std::lround(pen)) + g.left;
        const int top = static_cast<int>(std::lround(baseline)) + g.top;  // y up: the bitmap's top row
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                const std::uint8_t a = g.alpha[static_cast<size_t>(row) * g.width + col];
                // Bitmap rows run downwards and canvas rows upwards: with top 12, row 0 lands on y
                // 11. The glyph's own alpha is the coverage, in place of the 4x4 samples.
                if (a) c.Blend(left + col, top - 1 - row, l.color, a / 255.0f);
            }
        pen += face->Advance(l.text[i], fsize);
    }
    return true;
}

}  // namespace

std::optional<Color> ParseColor(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the seven-character form is opaque.
    uint8_t c[4] = {0, 0, 0, 255};
    // i steps over the digit pairs after the '#': 0, 2, 4, and also 6 when alpha is given.
    // "#FF8000" gives 255, 128, 0, 255.
    for (size_t i = 0; i + 1 < text.size() - 1; i += 2) {
        int v = 0;
        for (int k = 1; k <= 2; ++k) {
            char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + k])));
            int d = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        c[i / 2] = static_cast<uint8_t>(v);
    }
    return Color::FromBytes(c[0], c[1], c[2], c[3]);
}

std::optional<std::vector<SpriteLayer>> ReadLayers(const Json& layers, std::string& error) {
    if (!layers.is_array() || layers.size() > kMostLayers) {
        error = "\"layers\" is not a list of at most " + std::to_string(kMostLayers) + " layers";
        return std::nullopt;
    }
    std::vector<SpriteLayer> out;
    for (size_t i = 0; i < layers.size(); ++i) {
        const Json& j = layers[i];
        const std::string which = "layer " + std::to_string(i + 1);
        if (!j.is_object()) {
            error = which + " is not an object";
            return std::nullopt;
        }
        SpriteLayer l;
        // A missing colour reads as null, which is not a string and so takes the error path below.
        const Json& color = j.value("color", Json());
        const auto parsed = color.is_string() ? ParseColor(color.get<std::string>()) : std::nullopt;
        if (!parsed) {
            error = which + " has no colour \"#RRGGBB[AA]\"";
            return std::nullopt;
        }
        l.color = *parsed;
        std::optional<std::vector<Vector2>> points;
        // Reads a 0..1 number into l.size. An absent optional value leaves it at 0, which for a
        // rectangle means square corners.
        auto size = [&](const char* key, bool required) {
            const Json& v = j.value(key, Json());
            if (v.is_null() && !required) return true;
            if (!Fraction(v)) return false;
            l.size = v.get<float>();
            return true;
        };
        bool good = false;
        // The first key found decides the kind, in this order; a layer with both "polygon" and
        // "text" is a polygon.
        if (j.contains("polygon")) {
            l.kind = SpriteLayer::Kind::Polygon;
            points = Points(j["polygon"], 3);
            good = points.has_value();
        } else if (j.contains("ellipse")) {
            l.kind = SpriteLayer::Kind::Ellipse;
            points = Four(j["ellipse"]);
            good = points.has_value();
        } else if (j.contains("rect")) {
            l.kind = SpriteLayer::Kind::Rect;
            points = Four(j["rect"]);
            good = points.has_value() && size("round", false);
        } else if (j.contains("stroke")) {
            l.kind = SpriteLayer::Kind::Stroke;
            points = Points(j["stroke"], 2);
            good = points.has_value() && size("width", true);
        } else if (j.contains("text")) {
            l.kind = SpriteLayer::Kind::Text;
            const Json& text = j["text"];
            if (text.is_string()) l.text = engine::Utf8::Decode(text.get<std::string>());
            const Json& at = j.value("at", Json());
            if (at.is_array() && at.size() == 2 && Fraction(at[0]) && Fraction(at[1]))
                points = std::vector<Vector2>{{at[0].get<float>(), at[1].get<float>()}};
            l.bold = j.value("bold", false);
            // The length is counted after decoding, in code points rather than UTF-8 bytes. A
            // height of 0 is refused here, while a stroke may have width 0.
            good = text.is_string() && !l.text.empty() && l.text.size() <= kLongestText && points && size("height", true) &&
                   l.size > 0;
        } else {
            error = which + " names no polygon, ellipse, rect, stroke or text";
            return std::nullopt;
        }
        if (!good) {
            error = which + " has places or sizes outside 0..1 (or too few or too many points, or an empty or over-long text)";
            return std::nullopt;
        }
        l.points = std::move(*points);
        out.push_back(std::move(l));
    }
    return out;
}

std::optional<engine::Bytes> Paint(const std::string& path, int w, int h, std::optional<Color> ground,
                                   const std::vector<SpriteLayer>& layers, std::string& error) {
    // Without a ground, the canvas starts in the first layer's colour at alpha 0. Pixels no layer
    // touches keep that colour, so scaling the picture with filtering does not draw some other
    // colour into the first shape's edges.
    const Color under = ground.value_or(layers.empty() ? Color::clear()
                                                       : Color(layers.front().color.r, layers.front().color.g,
                                                               layers.front().color.b, 0));
    Canvas canvas(w, h, under);
    for (const SpriteLayer& l : layers) {
        switch (l.kind) {
            case SpriteLayer::Kind::Polygon: PaintPolygon(canvas, l); break;
            case SpriteLayer::Kind::Ellipse: PaintEllipse(canvas, l); break;
            case SpriteLayer::Kind::Rect: PaintRect(canvas, l); break;
            case SpriteLayer::Kind::Stroke: PaintStroke(canvas, l); break;
            case SpriteLayer::Kind::Text:
                if (!PaintText(canvas, l, error)) return std::nullopt;
                break;
        }
    }
    engine::Texture2D tex(w, h, path);
    tex.SetPixels(canvas.pixels());
    return tex.EncodeToPng();
}

}  // namespace contentpack
