#pragma once
// Pictures drawn from a description in sprites.json, for sprites no picture file exists for:
// a ground colour, then layers painted over it in order, each a filled shape, a stroke or a
// line of text in one colour. Places and sizes are fractions of the picture (origin bottom
// left); widths and corner radii are fractions of its shorter side, text heights of its
// height. Edges are smoothed by 4x4 samples a pixel; text is the system font's.
//
//   {"polygon": [[x, y], ...]}          3 to 64 corners
//   {"ellipse": [cx, cy, rx, ry]}       a circle when rx of the width equals ry of the height
//   {"rect": [x0, y0, x1, y1], "round": r}
//   {"stroke": [[x, y], ...], "width": w}   2 to 64 points, round ends and joins
//   {"text": "VS", "at": [cx, cy], "height": h, "bold": true}   centred on `at`
//
// Every layer has a "color" ("#RRGGBB" or "#RRGGBBAA").
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/codec/Bytes.h"
#include "engine/codec/Json.h"

namespace contentpack {

struct SpriteLayer {
    enum class Kind { Polygon, Ellipse, Rect, Stroke, Text };
    Kind kind = Kind::Polygon;
    engine::Color color;
    std::vector<engine::Vector2> points;  // polygon corners, stroke points, or the two rect corners / ellipse centre and radii
    float size = 0;                       // stroke width, rect corner radius or text height
    std::u32string text;
    bool bold = false;
};

// Reads a "layers" array; on a fault, none with the reason in `error`.
std::optional<std::vector<SpriteLayer>> ReadLayers(const engine::Json& layers, std::string& error);

std::optional<engine::Color> ParseColor(const std::string& text);

// The picture as PNG bytes: `ground` (clear when none) with the layers over it. Text layers
// need the system font; without it, none with the reason in `error`.
std::optional<engine::Bytes> Paint(const std::string& path, int w, int h, std::optional<engine::Color> ground,
                                   const std::vector<SpriteLayer>& layers, std::string& error);

}  // namespace contentpack
