#pragma once
// The outline of a sprite's opaque pixels, for a polygon collider shaped like the picture.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Sprite;

// The boundary of the largest opaque region (alpha above `alphaCutoff`, neighbours by
// their sides) of the sprite's rect, traced along the pixel edges and simplified to within
// `tolerance` pixels; counter-clockwise, in the sprite's local units (its pivot at 0, its
// pixels per unit). Holes are left out. Empty for an unreadable texture or one without an
// opaque pixel.
std::vector<Vector2> TraceOpaqueOutline(const Sprite& sprite, float tolerance = 1.0f, float alphaCutoff = 0.0f);

}  // namespace engine
