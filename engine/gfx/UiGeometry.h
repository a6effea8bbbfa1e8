#pragma once
// The UI of a frame as triangles: every enabled root canvas is walked in hierarchy order
// and its graphics (images with their sprites and fill, raw images, texts, outlines)
// become vertices in world space, grouped into draws. A draw ends where the texture or
// the stencil state changes, so one canvas of plain images and texts is one draw. Masks
// become stencil steps: the mask's graphic raises the stencil level (drawn or not, as it
// shows its graphic), what lies below it draws where the level matches, and the same
// graphic lowers the level again after its children. Canvases that override sorting
// start lists of their own. A graphic draws its material's look: the material's colour
// tints it, and a grey shader ("UI/Gray") draws it in grey.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Canvas.h"

namespace engine {
class Texture2D;
}

namespace engine::gfx {

class GlyphAtlas;

struct UiVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

struct UiDraw {
    enum class Stencil { Always, Equal };
    enum class Op { Keep, Increment, Decrement };
    std::shared_ptr<Texture2D> texture;  // none: the glyph atlas
    int firstIndex = 0;
    int indexCount = 0;
    Stencil test = Stencil::Always;
    int ref = 0;
    Op op = Op::Keep;
    bool colorWrite = true;
    bool grey = false;  // drawn in its luminance (a grey material)
};

struct CanvasDrawList {
    const Canvas* root = nullptr;     // the root canvas (its mode and camera)
    const Canvas* sorting = nullptr;  // the canvas whose sorting the list draws with
    int layer = 0;                    // object layer of the sorting canvas
    int layerValue = 0;
    int order = 0;
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDraw> draws;
};

class UiGeometry {
public:
    explicit UiGeometry(GlyphAtlas& atlas) : atlas_(atlas) {}
    // Every list of the frame, by sorting layer, then sorting order (later ones on top).
    std::vector<CanvasDrawList> Build();

private:
    GlyphAtlas& atlas_;
};

}  // namespace engine::gfx
