#pragma once
// The frost overlay the opponent's frost prop lays over the screen: a full-screen raw image
// whose erasable copy of the frost picture the player rubs away with a finger. While an
// erasing finger is down the table takes no touches; at 90 % erased the overlay closes.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class RawImage;
class Texture2D;
class Camera;
}  // namespace engine

class Wipe : public engine::Behaviour,
             public engine::IPointerDownHandler,
             public engine::IDragHandler,
             public engine::IPointerUpHandler {
public:
    engine::Ref<engine::RawImage> uiTex;
    std::shared_ptr<engine::Texture2D> tex;
    std::shared_ptr<engine::Texture2D> MyTex;
    int mWidth = 0, mHeight = 0;
    std::vector<engine::Color> colors;
    int brushSize = 50;
    int rate = 90;
    float radius = 12;
    float distance = 1;
    float maxColorA = 0;
    float colorA = 0;
    float LastcolorA = 0;
    double fate = 0;
    bool isStartEraser = false;
    bool isEndEraser = false;
    // Declared beside the two flags; nothing raises them.
    std::function<void()> eraserStartEvent, eraserEndEvent;
    bool startDraw = false, twoPoints = false;
    engine::Vector2 lastPos, penultPos;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;

    // Re-arms the overlay: the picture whole again, the counts cleared, a held object dropped.
    void WipeInit();
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // One brush stamp at a screen point.
    void CheckPoint(engine::Vector2 screenPoint);
    // The stroke from `mid` (the previous point) to `end`, bending towards `start`.
    static std::vector<engine::Vector2> Beizier(engine::Vector2 start, engine::Vector2 mid, engine::Vector2 end,
                                                int segments);
    // The coverage check: closes the overlay once `rate` percent of it is erased.
    void getTransparentPercent();
    void StartFunc();
    void EndFunc();

private:
    // Makes the erasable copy once, from the raw image's picture; false without one.
    bool SetUp();
    engine::Routine CoverageChecks();
    void LockTable(bool locked);
    // The camera screen points are mapped through: the HUD's front camera, else the one
    // of the last pointer event (none for an overlay canvas).
    engine::Camera* MapCamera() const;
    engine::RoutineHandle checks_;
    engine::Ref<engine::Camera> eventCamera_;
};
