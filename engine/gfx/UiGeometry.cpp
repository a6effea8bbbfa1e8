/*
 * Turns the active UI into triangle lists, one for a root canvas and one more for a nested canvas
 * that overrides sorting. Build runs one Builder over the root canvases; Root lays a canvas out
 * and starts the recursive Visit, which carries the world matrix, group alpha, stencil level and
 * target list down the hierarchy. For a graphic, Make fills a Shape in the rect's local space,
 * Look applies the material, and Append moves the vertices to world space and joins them to the
 * list's last draw where the state matches. The glyph atlas and the current root's pixels per unit
 * are shared by the walk, so Root must set the latter before text is built.
 */
#include "engine/gfx/UiGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"
#include "engine/assets/FontFace.h"
#include "engine/assets/Texture.h"
#include "engine/gfx/GlyphAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EnabledRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::gfx {

namespace {

// One graphic's triangles in its rect's local space, before placing.
struct Shape {
    // Stays null for texts and for images without a usable texture. Both then sample the glyph
    // atlas, so they can share a draw.
    std::shared_ptr<Texture2D> texture;
    struct V {
        Vector2 p;
        Vector2 uv;
        Color c;
    };
    std::vector<V> v;
    std::vector<std::uint32_t> idx;

    // Corners go in as lower left, upper left, upper right, lower right, and the two triangles
    // share the first and third. Indices start from the current vertex count, so a shape can hold
    // many quads.
    void Quad(Rect r, Rect uv, Color c) {
        auto base = static_cast<std::uint32_t>(v.size());
        v.push_back({{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, c});
        v.push_back({{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, c});
        v.push_back({{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, c});
        v.push_back({{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, c});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
};

Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// The point where a ray from `c` (inside the unit square) at `angle` leaves the square.
Vector2 ToEdge(Vector2 c, float angle) {
    // Takes the nearest of the sides the ray heads for: from (0.5, 0.5) at angle 0 the right side
    // gives t = 0.5 and the point (1, 0.5).
    Vector2 d{std::cos(angle), std::sin(angle)};
    float t = 1e9f;
    // The 1e-6 limit skips sides the ray runs along. The cosine of a quarter turn rounds to a tiny
    // non-zero value, which from a centre on x = 0 could give t = 0 and collapse the point onto
    // the centre.
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return c + d * t;
}

// A radial fill: the part of the unit square swept from `start` by `sweep` radians
// around `c`, as a fan (with the square's corners, so its edges stay straight).
std::vector<Vector2> RadialFan(Vector2 c, float start, float sweep) {
    // Fractions of the sweep, not angles: 0 and 1 are its two ends, and the corners passed on the
    // way are added between them.
    std::vector<float> angles{0, 1};
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (Vector2 k : corners) {
        Vector2 d = k - c;
        // A corner that is the centre itself, as in a quarter fill, has no direction.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x);
        // Where the corner falls along the sweep, as a fraction.
        for (int turn = -2; turn <= 2; ++turn) {
            // atan2 answers within half a turn either side of zero while the sweep may run past
            // that, so whole turns are tried too. Dividing by a negative sweep still gives a
            // positive fraction. For a quarter of a clockwise full circle from the bottom, start
            // and sweep are both -90 degrees; the lower left corner lies at -135, so f = 0.5.
            float f = (a + turn * 2 * kPi - start) / sweep;
            if (f > 0 && f < 1) angles.push_back(f);
        }
    }
    // Corners were found in table order; the fan needs them in sweep order or its triangles would
    // overlap.
    std::sort(angles.begin(), angles.end());
    std::vector<Vector2> fan{c};
    for (float f : angles) fan.push_back(ToEdge(c, start + sweep * f));
    return fan;
}

// Places the same unit-square points in both the rect and the uv rect, so the picture is cut by
// the fill and not squeezed into it.
void AddFan(Shape& s, const std::vector<Vector2>& fan, Rect r, Rect uv, Color col) {
    auto base = static_cast<std::uint32_t>(s.v.size());
    for (Vector2 n : fan)
        s.v.push_back({{r.x + n.x * r.width, r.y + n.y * r.height}, {uv.x + n.x * uv.width, uv.y + n.y * uv.height}, col});
    // All triangles share the centre at `base`; a fan of four points gives two triangles.
    for (std::uint32_t i = 1; i + 1 < fan.size(); ++i) s.idx.insert(s.idx.end(), {base, base + i, base + i + 1});
}

// Straight fills shorten the rect and its uvs together; radial fills become a fan, or a plain quad
// when full.
void FilledImage(Shape& s, const Image& img, Rect r, Rect uv, Color c) {
    float f = img.fillAmount();
    // Besides drawing nothing, this keeps the sweep below from being zero, which RadialFan divides
    // by.
    if (f <= 0) return;
    int origin = img.fillOrigin();
    switch (img.fillMethod()) {
        case Image::FillMethod::Horizontal:
        case Image::FillMethod::Vertical: {
            int axis = img.fillMethod() == Image::FillMethod::Horizontal ? 0 : 1;
            Vector2 mn{r.xMin(), r.yMin()}, mx{r.xMax(), r.yMax()};
            Vector2 umn{uv.xMin(), uv.yMin()}, umx{uv.xMax(), uv.yMax()};
            // References into the corner points, so one piece of code cuts either axis and leaves
            // the other whole.
            float& lo = AxisOf(mn, axis);
            float& hi = AxisOf(mx, axis);
            float& ulo = AxisOf(umn, axis);
            float& uhi = AxisOf(umx, axis);
            // Origin 0 keeps the low end, other values the high end: a rect from 0 to 200 filled
            // to 0.25 becomes 0 to 50 or 150 to 200.
            if (origin == 0) {
                hi = lo + (hi - lo) * f;
                uhi = ulo + (uhi - ulo) * f;
            } else {
                lo = hi - (hi - lo) * f;
                ulo = uhi - (uhi - ulo) * f;
            }
            s.Quad(Rect::MinMaxRect(mn.x, mn.y, mx.x, mx.y), Rect::MinMaxRect(umn.x, umn.y, umx.x, umx.y), c);
            return;
        }
        default: break;
    }
    if (f >= 1) {
        s.Quad(r, uv, c);
        return;
    }
    // Centre, and the clockwise start and sweep of a full fill, per origin.
    Vector2 centre{0.5f, 0.5f};
    float start = 0, full = 0;
    // Keeps the index inside the four-entry tables below.
    origin &= 3;
    const float half = kPi / 2;
    switch (img.fillMethod()) {
        // Origin 0 clockwise at half fill starts at 90 degrees and sweeps -45, which leaves the
        // triangle (0, 0), (0, 1), (1, 1).
        case Image::FillMethod::Radial90: {
            const Vector2 at[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            centre = at[origin];
            start = half - origin * half;
            full = -half;
            break;
        }
        case Image::FillMethod::Radial180: {
            const Vector2 at[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            centre = at[origin];
            start = kPi - origin * half;
            full = -kPi;
            break;
        }
        default: {  // Radial360: origins bottom, right, top, left
            const float from[4] = {-half, 0, half, kPi};
            start = from[origin];
            full = -2 * kPi;
            break;
        }
    }
    // With y pointing up, a negative sweep runs clockwise.
    float sweep = full * f;
    if (!img.fillClockwise()) sweep = -sweep;  // from the same edge, the other way round
    AddFan(s, RadialFan(centre, start, sweep), r, uv, c);
}

// A tiled image repeats its sprite at the sprite's own size from the rect's lower left
// corner; the tiles at the top and right edges are cut (with their uvs).
void TiledImage(Shape& s, const Image& img, Rect r, Rect uv, Color c) {
    // Make comes here only after it has found the sprite's texture, so the sprite is not null.
    auto sprite = img.sprite();
    Canvas* canvas = img.canvas();
    // Canvas units per sprite pixel: with 100 reference pixels and a sprite of 50 per unit, k = 2
    // and a 30 pixel tile is 60 units wide. 100 stands in when there is no canvas.
    float k = (canvas ? canvas->referencePixelsPerUnit() : 100) / sprite->PixelsPerUnit();
    float tw = sprite->GetRect().width * k, th = sprite->GetRect().height * k;
    // Too many tiles would flood the frame: past this a tile grows instead.
    constexpr float kMaxTiles = 4096;
    // A tile without size would leave the loops below stepping by zero.
    if (tw <= 0 || th <= 0 || r.width <= 0 || r.height <= 0) return;
    // Doubling both sides keeps the tile's proportions and quarters the count: 10 by 10 tiles in a
    // 1000 by 1000 rect are 10000, after one pass 2500.
    while ((r.width / tw) * (r.height / th) > kMaxTiles) {
        tw *= 2;
        th *= 2;
    }
    // The small tolerance stops rounding from adding a sliver of a tile at the far edge.
    for (float y = r.yMin(); y < r.yMax() - 1e-4f; y += th) {
        float h = std::min(th, r.yMax() - y);
        for (float x = r.xMin(); x < r.xMax() - 1e-4f; x += tw) {
            float w = std::min(tw, r.xMax() - x);
            // A cut tile shows the same share of its uvs: in a rect 100 wide with tiles of 40, the
            // last is 20 wide and uses half the uv width.
            s.Quad({x, y, w, h}, {uv.x, uv.y, uv.width * w / tw, uv.height * h / th}, c);
        }
    }
}

// A sliced image keeps its sprite's border corners at the sprite's own size and stretches
// the edges and the centre between them; a rect smaller than the two borders shrinks them
// in proportion.
void SlicedImage(Shape& s, const Image& img, Rect r, Rect uv, Color c) {
    auto sprite = img.sprite();
    // The border holds left, bottom, right and top in x, y, z and w, in sprite pixels.
    Vector4 b = sprite->border();
    Rect sr = sprite->GetRect();
    if (sr.width <= 0 || sr.height <= 0 || r.width <= 0 || r.height <= 0) return;
    Canvas* canvas = img.canvas();
    float k = (canvas ? canvas->referencePixelsPerUnit() : 100) / sprite->PixelsPerUnit();
    float left = b.x * k, bottom = b.y * k, right = b.z * k, top = b.w * k;
    // Borders of 30 and 10 in a rect 20 wide are halved to 15 and 5, so the inner lines meet
    // instead of crossing.
    if (left + right > r.width) {
        float f = r.width / (left + right);
        left *= f;
        right *= f;
    }
    if (bottom + top > r.height) {
        float f = r.height / (bottom + top);
        bottom *= f;
        top *= f;
    }
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    // The uv cuts use the border in sprite pixels, not the scaled or shrunk one, so a shrunk
    // corner still shows its whole picture. A border of 8 on a sprite 32 wide cuts at a quarter of
    // the uv width.
    const float us[4] = {uv.x, uv.x + uv.width * b.x / sr.width, uv.x + uv.width * (1 - b.z / sr.width), uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + uv.height * b.y / sr.height, uv.y + uv.height * (1 - b.w / sr.height),
                         uv.y + uv.height};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            // Columns and rows without a border, or a centre squeezed to nothing, give no quad.
            if (w <= 1e-4f || h <= 1e-4f) continue;
            s.Quad({xs[i], ys[j], w, h}, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c);
        }
}

class Builder {
public:
    explicit Builder(GlyphAtlas& atlas) : atlas_(atlas) {}

    // Visit refers to its list by index, because adding a list may move the others in memory.
    std::vector<CanvasDrawList> lists;

    // Layout runs first, as the walk reads the rects and positions it settles.
    void Root(Canvas* c) {
        c->UpdateRootLayout();
        Transform* parent = c->transform()->parent();
        pixelsPerUnit_ = c->renderMode() == RenderMode::WorldSpace ? 1.0f : c->scaleFactor();
        NewList(c, c);
        // Starts from the parent's matrix, since Visit applies the canvas's own local transform
        // itself.
        Visit(c->sceneObject(), c, lists.size() - 1, 1.0f, 0,
              parent ? parent->localToWorldMatrix() : Matrix4x4::identity());
    }

private:
    // Root and sorting canvas are the same for a root's first list; a nested canvas brings its own
    // layer and order but keeps the root.
    void NewList(const Canvas* root, const Canvas* sorting) {
        CanvasDrawList l;
        l.root = root;
        l.sorting = sorting;
        l.layer = sorting->sceneObject()->layer();
        l.layerValue = SortingLayer::GetLayerValueFromName(sorting->sortingLayerName());
        l.order = sorting->sortingOrder();
        lists.push_back(std::move(l));
    }

    // List, alpha and stencil level are passed by value, so what an object changes reaches its own
    // subtree and not its siblings.
    void Visit(SceneObject* o, const Canvas* root, size_t list, float alpha, int stencil, const Matrix4x4& parentWorld) {
        if (!o->activeInHierarchy()) return;
        RectTransform* rt = RectTransform::Of(o->transform());
        if (rt) rt->SyncPosition();
        Transform* t = o->transform();
        Matrix4x4 world = parentWorld * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        // The root already has its list from Root; handling it here again could start a second
        // one.
        if (o != root->sceneObject()) {
            if (auto* cv = EnabledRegistry<Canvas>::Find(o)) {
                if (cv->overrideSorting()) {
                    NewList(root, cv);
                    list = lists.size() - 1;
                    // The masks above raise the level among the draws of another list, so this one
                    // counts from zero again.
                    stencil = 0;
                }
            } else if (EnabledRegistry<Canvas, 1>::Find(o)) {
                return;  // a disabled canvas draws nothing below it
            }
        }
        // Set before the graphic is made, so a group also fades the graphic on its own object. A
        // group of 0.4 under 0.5 gives 0.2, or 0.4 when it ignores its parents.
        if (auto* g = EnabledRegistry<CanvasGroup>::Find(o)) alpha = g->ignoreParentGroups() ? g->alpha() : alpha * g->alpha();
        auto* graphic = EnabledRegistry<Graphic>::Find(o);
        auto* mask = EnabledRegistry<Mask>::Find(o);
        // A mask without a graphic or a rect has no shape to raise the level with, so its children
        // are drawn as if it were absent.
        bool masking = mask && mask->MaskEnabled() && graphic && rt;
        Shape shape;
        bool grey = false;
        if (graphic && rt) {
            Make(*graphic, *rt, alpha, shape);
            grey = Look(*graphic, shape);
        }
        auto* maskable = dynamic_cast<MaskableGraphic*>(graphic);
        // A graphic that opts out of masking is drawn without a stencil test, even below a mask.
        bool clipped = !maskable || maskable->maskable();
        if (masking) {
            // Raise the level where the mask's graphic covers (drawing it when shown).
            Append(list, shape, world, {shape.texture, 0, 0, UiDraw::Stencil::Equal, stencil, UiDraw::Op::Increment,
                                        mask->showMaskGraphic, grey});
            // Children test against the raised level. A mask inside another raises only where the
            // outer level already holds, so what lies below both shows where the two overlap.
            for (auto& child : o->children()) Visit(child.get(), root, list, alpha, stencil + 1, world);
            // The same shape must follow the children: it brings the covered pixels back to the
            // old level, without colour. Otherwise later siblings would meet the raised level.
            Append(list, shape, world,
                   {shape.texture, 0, 0, UiDraw::Stencil::Equal, stencil + 1, UiDraw::Op::Decrement, false});
            return;
        }
        if (graphic && rt) {
            UiDraw state{shape.texture, 0, 0, clipped && stencil > 0 ? UiDraw::Stencil::Equal : UiDraw::Stencil::Always,
                         clipped ? stencil : 0, UiDraw::Op::Keep, true, grey};
            // The outline is four shifted copies of the whole shape, appended before it so that
            // they lie underneath. Text copies keep their glyph uvs, so the outline follows the
            // letters.
            if (auto* outline = o->GetComponent<Outline>(); outline && outline->enabled()) {
                Vector2 d = outline->effectDistance;
                const Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
                for (Vector2 off : offsets) {
                    Shape copy = shape;
                    for (auto& v : copy.v) {
                        v.p = v.p + off;
                        Color e = outline->effectColor;
                        // With useGraphicAlpha the copy fades with the vertex it came from (0.5 on
                        // a vertex of 0.4 gives 0.2); without it only the group alpha counts.
                        v.c = {e.r, e.g, e.b, outline->useGraphicAlpha ? e.a * v.c.a : e.a * alpha};
                    }
                    Append(list, copy, world, state);
                }
            }
            Append(list, shape, world, state);
        }
        for (auto& child : o->children()) Visit(child.get(), root, list, alpha, stencil, world);
    }

    // Adds the shape to the list, continuing the last draw when its state is the same.
    void Append(size_t listIndex, const Shape& s, const Matrix4x4& world, UiDraw state) {
        auto& l = lists[listIndex];
        // An empty mask shape still gets its stencil step, with no indices: nothing is raised, so
        // children that test for the raised level stay hidden.
        if (s.idx.empty() && state.op == UiDraw::Op::Keep) return;
        // A shape wholly transparent changes no pixel (a full-screen touch blocker would
        // still cost every pixel its blend): only stencil steps are drawn without colour.
        if (state.op == UiDraw::Op::Keep && std::all_of(s.v.begin(), s.v.end(), [](const auto& v) { return v.c.a <= 0; }))
            return;
        auto base = static_cast<std::uint32_t>(l.vertices.size());
        // Positions become world space here, which lets graphics with different transforms share
        // one draw.
        for (const auto& v : s.v) l.vertices.push_back({world.MultiplyPoint3x4({v.p.x, v.p.y, 0}), v.uv, v.c});
        state.firstIndex = static_cast<int>(l.indices.size());
        for (auto i : s.idx) l.indices.push_back(base + i);
        state.indexCount = static_cast<int>(s.idx.size());
        if (!l.draws.empty()) {
            UiDraw& last = l.draws.back();
            // Only ordinary draws join; a stencil step stays a draw of its own. The index ranges
            // must also touch: a draw at 0 with 6 indices takes in one that starts at 6.
            if (last.texture == state.texture && last.test == state.test && last.ref == state.ref &&
                last.op == UiDraw::Op::Keep && state.op == UiDraw::Op::Keep && last.colorWrite == state.colorWrite &&
                last.grey == state.grey &&
                last.firstIndex + last.indexCount == state.firstIndex) {
                last.indexCount += state.indexCount;
                return;
            }
        }
        l.draws.push_back(state);
    }

    // A uv rect of no size: however the shape is cut or filled, its vertices sample the one white
    // point, so the vertex colour comes out unchanged.
    Rect WhiteUv() const {
        Vector2 w = atlas_.whiteUv();
        return {w.x, w.y, 0, 0};
    }

    // The graphic's material on its shape: its colour tints the vertices; true when the
    // material draws grey.
    static bool Look(const Graphic& g, Shape& s) {
        // Must run after Make, as it tints the vertices made there, and before the outline copies
        // them.
        auto m = g.material();
        if (!m) return false;
        if (m->HasProperty("_Color")) {
            Color tint = m->color();
            for (auto& v : s.v) v.c = {v.c.r * tint.r, v.c.g * tint.g, v.c.b * tint.b, v.c.a * tint.a};
        }
        const std::string& shader = m->shaderName();
        return shader == "UI/Gray" || shader == "UI/Grey";
    }

    void Make(const Graphic& g, const RectTransform& rt, float alpha, Shape& s) {
        // Three alphas multiply here: the colour's own, the group's and the renderer's. A graphic
        // of a kind not handled below leaves the shape empty.
        Color c = Faded(g.color(), alpha * g.canvasRendererAlpha());
        Rect r = rt.rect();
        if (auto* text = dynamic_cast<const Text*>(&g)) {
            MakeText(*text, r, c, s);
        } else if (auto* img = dynamic_cast<const Image*>(&g)) {
            auto sprite = img->sprite();
            Rect uv = WhiteUv();
            // A shared pointer can still hold an object that was destroyed, so both are checked;
            // otherwise the image is drawn in plain colour.
            if (sprite && !sprite->IsDestroyed() && sprite->GetTexture() && !sprite->GetTexture()->IsDestroyed()) {
                const auto& tex = sprite->GetTexture();
                s.texture = tex;
                Rect sr = sprite->GetRect();
                float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
                // Sprite pixels become fractions of the texture: a sprite at x = 128, 64 wide, in
                // a 256 wide texture starts at 0.5 and spans 0.25.
                uv = {sr.x / w, sr.y / h, sr.width / w, sr.height / h};
                if (img->preserveAspect() && sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
                    float aspect = sr.width / sr.height;
                    // Shrinks the side that is too long and centres the rest: a square sprite in a
                    // 200 by 100 rect becomes 100 by 100, moved in by 50.
                    if (r.width / r.height > aspect) {
                        float nw = r.height * aspect;
                        r = {r.x + (r.width - nw) * 0.5f, r.y, nw, r.height};
                    } else {
                        float nh = r.width / aspect;
                        r = {r.x, r.y + (r.height - nh) * 0.5f, r.width, nh};
                    }
                }
            }
            // Tiled and sliced need a sprite to measure, so without a texture they fall to the
            // plain quad; a fill works on plain colour too.
            if (img->type() == Image::Type::Filled)
                FilledImage(s, *img, r, uv, c);
            else if (img->type() == Image::Type::Tiled && s.texture)
                TiledImage(s, *img, r, uv, c);
            else if (img->type() == Image::Type::Sliced && s.texture)
                SlicedImage(s, *img, r, uv, c);
            else
                s.Quad(r, uv, c);
        } else if (auto* raw = dynamic_cast<const RawImage*>(&g)) {
            auto tex = raw->texture();
            if (tex && !tex->IsDestroyed()) {
                s.texture = tex;
                s.Quad(r, raw->uvRect(), c);
            } else {
                s.Quad(r, WhiteUv(), c);
            }
        }
    }

    void MakeText(const Text& text, Rect r, Color c, Shape& s) {
        auto font = text.font();
        // Glyph shapes come from the atlas's face; positions from the text's own font.
        auto lines = text.DrawnLines();
        struct LineBox {
            int size;
            float height;
            float width;
        };
        std::vector<LineBox> boxes;
        float total = 0;
        for (const auto& line : lines) {
            // Begins at the text's own size, so a line without runs still has a height; a larger
            // run makes its whole line taller.
            int size = text.cachedFontSize();
            for (const auto& run : line) size = std::max(size, run.size);
            float h = font->LineHeight(size) * text.lineSpacing();
            boxes.push_back({size, h, text.Width(line)});
            total += h;
        }
        // Truncation keeps the lines that fit in the rect.
        if (text.verticalOverflow() == VerticalWrapMode::Truncate) {
            // Stops at the first line that does not fit: three lines of 20 in a rect 50 high keep
            // two, with a total of 40. The loop below runs over the boxes, so dropped lines are
            // not drawn.
            float used = 0;
            size_t keep = 0;
            while (keep < boxes.size() && used + boxes[keep].height <= r.height + 0.01f) used += boxes[keep++].height;
            boxes.resize(keep);
            total = used;
        }
        int anchor = static_cast<int>(text.alignment());
        // Alignments count row by row from the upper left: 5 is column 2 (right) in row 1
        // (middle).
        int column = anchor % 3, row = anchor / 3;
        // The upper edge of the text block; y points up, so each line moves it down by its height.
        float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;
        float ppu = pixelsPerUnit_ > 0 ? pixelsPerUnit_ : 1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const LineBox& b = boxes[i];
            float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - b.width * 0.5f : r.xMax() - b.width;
            // Extra line spacing is split above and below the line. A font line of 20 in a height
            // of 30 moves down 5, then by the ascent to the baseline.
            float baseline = top - (b.height - font->LineHeight(b.size)) * 0.5f - font->Ascent(b.size);
            // Reset for each line but not for each run, so kerning also works across a change of
            // style.
            char32_t previous = 0;
            for (const auto& run : lines[i]) {
                // A coloured run keeps its own colour but still fades with the text.
                Color rc = run.colored ? Color(run.color.r, run.color.g, run.color.b, run.color.a * c.a) : c;
                // Glyphs are requested at their size on screen and their boxes divided back into
                // canvas units: size 20 at 1.5 pixels per unit asks for 30 pixels.
                int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * ppu)));
                for (char32_t ch : run.text) {
                    if (previous) x += font->Kerning(previous, ch, run.size);
                    previous = ch;
                    const auto& g = atlas_.Get(ch, pixels, run.bold, run.italic);
                    // A character without ink, such as a space, adds no quad but still advances
                    // the pen.
                    if (g.ink)
                        s.Quad({x + g.offset.x / ppu, baseline + g.offset.y / ppu, g.size.x / ppu, g.size.y / ppu}, g.uv, rc);
                    x += font->CharacterAdvance(ch, run.size);
                }
            }
            top -= b.height;
        }
    }

    GlyphAtlas& atlas_;
    // Screen pixels per canvas unit of the root being walked; it affects the glyphs' pixel size,
    // not how far the pen advances.
    float pixelsPerUnit_ = 1;
};

}  // namespace

std::vector<CanvasDrawList> UiGeometry::Build() {
    Builder b(atlas_);
    for (Canvas* c : Canvas::allCanvases()) {
        // Nested canvases are skipped here because Visit reaches them from their root.
        if (!c->isRootCanvas() || !c->sceneObject()->activeInHierarchy()) continue;
        b.Root(c);
    }
    // The sort must be stable: lists with equal layer and order keep the order of the walk, so the
    // later one stays on top.
    std::stable_sort(b.lists.begin(), b.lists.end(), [](const CanvasDrawList& a, const CanvasDrawList& c) {
        if (a.layerValue != c.layerValue) return a.layerValue < c.layerValue;
        return a.order < c.order;
    });
    std::erase_if(b.lists, [](const CanvasDrawList& l) { return l.draws.empty(); });
    // A member of a local is not moved by a plain return; without the move the lists would be
    // copied.
    return std::move(b.lists);
}

}  // namespace engine::gfx
