/*
 * Breaks a sprite into falling pieces. Start must first cache the sprite's pixels; CreateSprites
 * then asks Regions to draw random crack lines from a centre pixel and to collect the areas
 * between them. Each area gets its own small texture, sprite, collider and 2D body under one
 * container, and the source object is destroyed. The container carries a timer component that
 * removes it together with its pieces.
 */
#include "match/Split.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"

ENGINE_REGISTER_COMPONENT(Split);
ENGINE_REGISTER_COMPONENT(YanChiDestroy);

namespace {
constexpr float kPi = 3.14159265358979f;
// Regions of this many pixels or fewer make no piece.
constexpr int kSmallestRegion = 20;
// The layer the screens are drawn on.
constexpr int kUiLayer = 13;

// The Ref is tested after the wait because the object may have been destroyed by other means in
// that second.
engine::Routine CallAfter(engine::Ref<YanChiDestroy> self, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (self) self->ObjYanChiDestroy();
}
}  // namespace

Pos::Pos(float row, float column)
    : i(engine::Mathf::RoundToInt(row)), j(engine::Mathf::RoundToInt(column)) {}

void YanChiDestroy::Start() { StartRoutine(CallAfter(engine::Ref<YanChiDestroy>(this), 1)); }

void YanChiDestroy::ObjYanChiDestroy() { engine::Destroy(sceneObject()); }

void Split::VisitFields(engine::FieldVisitor& v) {
    v.Field("radiateNum", radiateNum);
    v.Field("changeAngle", changeAngle);
}

// An unreadable or missing texture leaves cached_ false, and CreateSprites then makes no pieces.
// The pixels are stored row by row, so pixel (column, row) is color[column + row * w].
void Split::Start() {
    auto* renderer = GetComponent<engine::SpriteRenderer>();
    std::shared_ptr<engine::Sprite> sprite = renderer ? renderer->sprite() : nullptr;
    const std::shared_ptr<engine::Texture2D> tex = sprite ? sprite->GetTexture() : nullptr;
    if (!tex || !tex->IsReadable()) {
        engine::Log::Error("图片不可读！");
        return;
    }
    color = tex->GetPixels();
    w = tex->Width();
    h = tex->Height();
    cached_ = true;
}

void Split::SetIcon(std::shared_ptr<engine::Sprite> sprite) {
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) renderer->SetSprite(std::move(sprite));
}

// `flag` marks a pixel as used, either by a crack or by a region, so no pixel lands in two
// regions. A centre outside the picture or uncached pixels give an empty list.
std::vector<std::vector<int>> Split::Regions(int center_j, int center_i, int minPixels) const {
    std::vector<std::vector<int>> out;
    if (!cached_ || w <= 0 || h <= 0 || center_j < 0 || center_j >= w || center_i < 0 || center_i >= h) return out;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> flag(count, 0);
    flag[static_cast<size_t>(center_j + center_i * w)] = 1;
    // The crack lines: steps shorter than a pixel leave no gap a region could pass.
    for (int k = 0; k < radiateNum; ++k) {
        // The lines start evenly spread: with radiateNum 6 they leave at 0, 60, 120, 180, 240 and
        // 300 degrees.
        float angle = 2 * kPi / static_cast<float>(radiateNum) * static_cast<float>(k);
        float pi = static_cast<float>(center_i), pj = static_cast<float>(center_j);
        float si = std::cos(angle) * 0.98f, sj = std::sin(angle) * 0.98f;
        for (int n = 1;; ++n) {
            // Every 20th step bends the line by a random angle within changeAngle degrees. The
            // bend adds to the current angle, so the line wanders instead of swinging about its
            // first direction.
            if (n % 20 == 0) {
                angle += static_cast<float>(engine::Random::Range(-changeAngle, changeAngle)) * kPi / 180;
                si = std::cos(angle) * 0.98f;
                sj = std::sin(angle) * 0.98f;
            }
            pi += si;
            pj += sj;
            const Pos p(pi, pj);
            // The line ends at the picture's edge; this test must come before the write to `flag`.
            if (p.i < 0 || p.i >= h || p.j < 0 || p.j >= w) break;
            flag[static_cast<size_t>(p.j + p.i * w)] = 1;
        }
    }
    // The regions between them, each grown from its first pixel through side neighbours,
    // breadth first: the region's list is its own queue.
    for (size_t start = 0; start < count; ++start) {
        if (flag[start]) continue;
        std::vector<int> region{static_cast<int>(start)};
        flag[start] = 1;
        // The size is read again on each pass because `visit` appends to the list while it is
        // walked.
        for (size_t head = 0; head < region.size(); ++head) {
            const int at = region[head];
            // With w = 100, pixel 205 is row 2, column 5, and its side neighbours are 105, 204,
            // 305 and 206. Diagonal neighbours are left out, since a region could slip through a
            // crack whose pixels touch only at their corners.
            const int row = at / w, col = at % w;
            auto visit = [&](bool inside, int idx) {
                // `inside` is tested first, so an index beyond the picture is never looked up.
                if (!inside || flag[static_cast<size_t>(idx)]) return;
                flag[static_cast<size_t>(idx)] = 1;
                region.push_back(idx);
            };
            visit(row > 0, at - w);
            visit(col > 0, at - 1);
            visit(row + 1 < h, at + w);
            visit(col + 1 < w, at + 1);
        }
        // The limit itself is excluded: with minPixels 20, a region of 20 pixels is dropped and
        // one of 21 is kept.
        if (static_cast<int>(region.size()) > minPixels) out.push_back(std::move(region));
    }
    return out;
}

engine::SceneObject* Split::CreateSprites(int center_j, int center_i) {
    engine::SceneObject* self = sceneObject();
    const bool inside = center_j >= 0 && center_j < w && center_i >= 0 && center_i < h;
    if (!cached_ || !inside) {
        engine::Log::Warning("Split: no cut (" + std::string(cached_ ? "centre outside the picture" : "no pixels") + ")");
        engine::Destroy(self);
        return nullptr;
    }
    const std::vector<std::vector<int>> regions = Regions(center_j, center_i, kSmallestRegion);

    engine::Transform* source = transform();
    engine::Transform* parent = piecesParent ? piecesParent.get() : source->parent();
    engine::SceneObject* container = engine::SceneObject::Create("sprites", parent);
    container->SetLayer(kUiLayer);
    container->AddComponent<YanChiDestroy>();

    auto material = std::make_shared<engine::PhysicsMaterial2D>();
    material->name = "m";
    material->bounciness = 0.3f;
    material->friction = 0.6f;
    const engine::Vector3 origin = source->position();
    const engine::Vector3 scale = source->lossyScale();
    // Each piece keeps the source's size on screen: its local scale undoes the container's
    // own (the HUD's crack layer sits inside a canvas scaled to the screen).
    const engine::Vector3 layer = container->transform()->lossyScale();
    // A source scale of 2 under a container scaled 0.5 needs a local scale of 4. A container scale
    // of 0 leaves the value undivided.
    auto undo = [](float s, float by) { return by != 0 ? s / by : s; };
    const engine::Vector3 pieceScale(undo(scale.x, layer.x), undo(scale.y, layer.y), undo(scale.z, layer.z));
    const float a = source->eulerAngles().z * kPi / 180;
    for (const std::vector<int>& region : regions) {
        // The bounds start reversed, so the first pixel sets all four of them.
        int minRow = h, maxRow = -1, minCol = w, maxCol = -1;
        for (int idx : region) {
            const int row = idx / w, col = idx % w;
            minRow = std::min(minRow, row), maxRow = std::max(maxRow, row);
            minCol = std::min(minCol, col), maxCol = std::max(maxCol, col);
        }
        const int pw = maxCol - minCol + 1, ph = maxRow - minRow + 1;
        auto tex = std::make_shared<engine::Texture2D>(pw, ph, "piece");
        // The texture covers the region's bounding box. Pixels of that box belonging to a crack or
        // another region stay transparent.
        std::vector<engine::Color> pixels(static_cast<size_t>(pw) * static_cast<size_t>(ph), engine::Color(0, 0, 0, 0));
        for (int idx : region) {
            const int row = idx / w, col = idx % w;
            pixels[static_cast<size_t>((col - minCol) + (row - minRow) * pw)] = color[static_cast<size_t>(idx)];
        }
        tex->SetPixels(pixels);
        tex->Apply();
        // The piece's offset from the picture's centre, in units of 100 pixels.
        const float x = static_cast<float>((minCol + maxCol - w) / 2) / 100;
        const float y = static_cast<float>((minRow + maxRow - h) / 2) / 100;

        engine::SceneObject* piece = engine::SceneObject::Create("sprite", container->transform());
        piece->SetLayer(kUiLayer);
        // The offset is scaled and then turned by the source's z angle, so the pieces of a rotated
        // picture still fit together at first.
        piece->transform()->SetPosition(origin + engine::Vector3(x * scale.x * std::cos(a) - y * scale.y * std::sin(a),
                                                                 x * scale.x * std::sin(a) + y * scale.y * std::cos(a), 0));
        piece->transform()->SetRotation(engine::Quaternion::Euler(0, 0, a * 180 / kPi));
        piece->transform()->SetLocalScale(pieceScale);
        auto* renderer = piece->AddComponent<engine::SpriteRenderer>();
        renderer->SetSprite(engine::Sprite::Create(tex, engine::Rect{0, 0, static_cast<float>(pw), static_cast<float>(ph)},
                                                   engine::Vector2{0.5f, 0.5f}, 100, "piece"));
        auto* collider = piece->AddComponent<engine::PolygonCollider2D>();
        // The sprite has to be on the renderer before this call, as the outline is taken from it.
        collider->ShapeFromSprite();
        collider->SetSharedMaterial(material);
        piece->AddComponent<engine::RigidBody2D>();
        piece->AddComponent<Split>()->radiateNum = radiateNum;
    }
    engine::Destroy(self);
    return container;
}
