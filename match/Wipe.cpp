/*
 * Lets a finger rub a frost picture transparent and switches the overlay off once enough of it is
 * gone. Pointer events become brush stamps, directly on a press and along a curve on a drag; each
 * stamp clears alpha in MyTex and adds the newly cleared pixels to colorA. A routine compares that
 * count with the picture's size while erasing goes on. A stamp that clears something also takes a
 * touch hold on the match, which is given back on release, on disable or on completion.
 */
#include "match/Wipe.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "match/DragObject.h"
#include "match/MatchGameController.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(Wipe);

using engine::Vector2;

namespace {
// The hold the overlay puts on the table's touches while an erasing finger is down.
constexpr const char* kTouchHold = "frost overlay";

// Ends the drag through the object's own button-up handler; without a match or a held object it
// does nothing.
void DropHeldObject() {
    MatchGameController* game = MatchGameController::Instance();
    if (DragObject* held = game ? game->targetDragObject.get() : nullptr) held->MouseButtonUpFunc();
}
}  // namespace

void Wipe::VisitFields(engine::FieldVisitor& v) {
    v.Field("uiTex", uiTex);
    v.Field("brushSize", brushSize);
    v.Field("rate", rate);
    v.Field("radius", radius);
    v.Field("distance", distance);
}

void Wipe::Awake() {
    if (!uiTex) uiTex = GetComponent<engine::RawImage>();
    SetUp();
}

bool Wipe::SetUp() {
    // The copy is made once. Running on would read the already wiped picture back from the image
    // as if it were the source.
    if (MyTex) return true;
    engine::RawImage* image = uiTex.get();
    tex = image ? image->texture() : nullptr;
    if (!tex || !tex->IsReadable()) {
        engine::Log::Error("Wipe: the overlay has no readable picture");
        tex.reset();
        return false;
    }
    mWidth = tex->Width();
    mHeight = tex->Height();
    // The untouched pixels are kept so that WipeInit can restore the picture without reading the
    // source again.
    colors = tex->GetPixels();
    MyTex = std::make_shared<engine::Texture2D>(mWidth, mHeight, tex->Name() + " (wiped)");
    MyTex->SetPixels(colors);
    MyTex->Apply();
    image->SetTexture(MyTex);
    // Every pixel counts towards the total. Both counts are floats, which hold whole numbers
    // exactly up to 16,777,216, the size of a 4096 by 4096 picture.
    maxColorA = static_cast<float>(mWidth) * static_cast<float>(mHeight);
    colorA = LastcolorA = 0;
    isStartEraser = isEndEraser = false;
    return true;
}

void Wipe::Update() {
#ifdef PAIRTABLE_DEVTOOLS
    // Testers re-arm the overlay with the key 8, where the developer tools are built.
    if (engine::Input::GetKeyDown(engine::KeyCode::Alpha8)) WipeInit();
#endif
}

void Wipe::OnDisable() {
    // A hidden overlay holds no touches and runs no checks.
    StopRoutine(checks_);
    checks_ = {};
    isStartEraser = startDraw = twoPoints = false;
    LockTable(false);
}

void Wipe::WipeInit() {
    // Covers a call that comes before Awake as well. This method does not activate the object;
    // that is left to the caller.
    if (!SetUp()) return;
    MyTex->SetPixels(colors);
    MyTex->Apply();
    fate = 0;
    colorA = LastcolorA = 0;
    isStartEraser = isEndEraser = false;
    DropHeldObject();
}

void Wipe::OnPointerDown(engine::PointerEventData& eventData) {
    if (isEndEraser) return;
    eventCamera_ = eventData.pressEventCamera;
    startDraw = true;
    // The press point serves as the first bend point of the stroke that may follow.
    penultPos = eventData.position;
    CheckPoint(eventData.position);
}

void Wipe::OnDrag(engine::PointerEventData& eventData) {
    if (isEndEraser) return;
    const Vector2 pointer = eventData.position;
    if (twoPoints && Vector2::Distance(pointer, lastPos) > distance) {
        // One segment per 12 units of travel at the default radius: a 60 unit move gives 5
        // segments and 6 stamps. The cap of 10 bounds the work of one event, so a very fast move
        // leaves wider gaps between stamps.
        int segments = static_cast<int>(Vector2::Distance(pointer, lastPos) / radius);
        segments = std::clamp(segments, 1, 10);
        const std::vector<Vector2> points = Beizier(penultPos, lastPos, pointer, segments);
        for (const Vector2& p : points) CheckPoint(p);
        lastPos = pointer;
        // The last point before the end becomes the next bend point. A single segment yields just
        // two points, and the older bend point stays.
        if (points.size() >= 3) penultPos = points[points.size() - 2];
    } else {
        // The first drag event after a press only records where the curve will begin.
        twoPoints = true;
        lastPos = pointer;
    }
}

void Wipe::OnPointerUp(engine::PointerEventData&) {
    if (isEndEraser) return;
    startDraw = twoPoints = isStartEraser = false;
    LockTable(false);
}

std::vector<Vector2> Wipe::Beizier(Vector2 start, Vector2 mid, Vector2 end, int segments) {
    std::vector<Vector2> out{mid};
    for (int k = 1; k < segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments);
        // Quadratic curve with start as its control point: at t = 0.5 the weights are 0.25 mid,
        // 0.5 start and 0.25 end. It therefore leaves from mid and is pulled towards start without
        // passing through it.
        out.push_back(mid * ((1 - t) * (1 - t)) + start * (2 * t * (1 - t)) + end * (t * t));
    }
    out.push_back(end);
    return out;
}

engine::Camera* Wipe::MapCamera() const {
    // The overlay's own canvas decides: none for an overlay canvas, else its camera (the
    // HUD's front camera in the game).
    engine::Canvas* canvas = GetComponentInParent<engine::Canvas>(true);
    if (engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr) {
        if (root->renderMode() == engine::RenderMode::ScreenSpaceOverlay) return nullptr;
        if (engine::Camera* own = root->worldCamera()) return own;
    }
    if (UIManager* ui = UIManager::Instance())
        if (engine::Camera* front = ui->UICamera_MainFront()) return front;
    return eventCamera_.get();
}

void Wipe::CheckPoint(Vector2 screenPoint) {
    if (!MyTex) return;
    auto* rect = engine::RectTransform::Of(transform());
    Vector2 local;
    if (!rect || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, MapCamera(), local))
        return;
    const float x = local.x, y = local.y;
    const int halfW = mWidth / 2, halfH = mHeight / 2;
    // Local coordinates are taken as pixels from the picture's centre, so the rectangle needs a
    // centred pivot and the picture's own size. A point outside the picture stamps nothing, even
    // if the brush would overlap the edge.
    if (-halfW < x && x < halfW && -halfH < y && y < halfH) {
        const int cx = static_cast<int>(x), cy = static_cast<int>(y);
        const float r2 = static_cast<float>(brushSize) * static_cast<float>(brushSize);
        // Row by row over the brush's square, clipped to the picture (the far edge of an
        // even size lies outside it); the alpha is read straight from the pixels and only
        // the pixels still frosted are written.
        const engine::Bytes& rgba = MyTex->RawData();
        const int rowFrom = std::max(cy - brushSize, -halfH), rowTo = std::min(cy + brushSize, mHeight - halfH);
        const int colFrom = std::max(cx - brushSize, -halfW), colTo = std::min(cx + brushSize, mWidth - halfW);
        for (int j = rowFrom; j < rowTo; ++j) {
            const float dy = static_cast<float>(j) - y;
            const int py = j + halfH;
            const size_t row = static_cast<size_t>(py) * static_cast<size_t>(mWidth);
            for (int i = colFrom; i < colTo; ++i) {
                const float dx = static_cast<float>(i) - x;
                if (dx * dx + dy * dy > r2) continue;
                const int px = i + halfW;
                const uint8_t* p = rgba.data() + (row + static_cast<size_t>(px)) * 4;
                // Skipping cleared pixels makes each one count once, however often the finger
                // passes over it.
                if (p[3] == 0) continue;
                colorA += 1;
                MyTex->SetPixel(px, py, engine::Color::FromBytes(p[0], p[1], p[2], 0));
            }
        }
        // The first stamp of each press checks coverage at once. That check may close the overlay,
        // hence the test for an active component before the routine starts.
        if (!isStartEraser) {
            isStartEraser = true;
            getTransparentPercent();
            if (!engine::Routines::IsRunning(checks_) && isActiveAndEnabled()) checks_ = StartRoutine(CoverageChecks());
        }
        MyTex->Apply();
    }
    // Only a stamp that cleared new pixels locks the table; rubbing over bare glass does not. The
    // end flag keeps a stamp that has just closed the overlay from taking the hold again.
    if (colorA != LastcolorA && !isEndEraser) {
        LockTable(true);
        DropHeldObject();
    }
    LastcolorA = colorA;
}

engine::Routine Wipe::CoverageChecks() {
    while (!isEndEraser) {
        co_await engine::WaitForSeconds{0.2f};
        getTransparentPercent();
    }
}

void Wipe::getTransparentPercent() {
    if (isEndEraser || maxColorA <= 0) return;
    // Percentage rounded to two decimals: 449,980 of 500,000 pixels is 89.996, which becomes 90
    // and meets a rate of 90.
    fate = engine::Mathf::Round(static_cast<double>(colorA) / maxColorA * 100 * 100) / 100;
    if (fate < rate) return;
    // Set before the object goes inactive, so pointer events and the routine stop acting; it stays
    // set until WipeInit clears it.
    isEndEraser = true;
    LockTable(false);
    sceneObject()->SetActive(false);
}

void Wipe::StartFunc() { engine::Log::Error("触发开始事件"); }

void Wipe::EndFunc() {
    engine::Log::Error("触发结束事件");
    LockTable(false);
}

// Repeated calls with the same value change nothing, so the several release paths need not know
// whether a hold was taken.
void Wipe::LockTable(bool locked) {
    MatchGameController* game = MatchGameController::Instance();
    if (!game) return;
    // One hold at most; a match set-up that cleared the holds is seen here.
    const bool held = game->touchHolds.Count(kTouchHold) > 0;
    if (locked && !held) game->HoldTouch(kTouchHold);
    if (!locked && held) game->ReleaseTouch(kTouchHold);
}
