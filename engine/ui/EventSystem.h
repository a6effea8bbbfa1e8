#pragma once
// The event system: turns pointer input into calls of handler interfaces on UI objects.
//
// Each frame it raycasts every pointer's screen point over the canvases (see RaycastAll)
// and delivers, for the object hit:
//   enter / exit     as the pointer moves onto and off objects (each object of the chain
//                    between the hit and the common ancestor gets its own call);
//   down             on press, to the first object up the hierarchy that handles it;
//   potential drag   on press, to the drag handler up the hierarchy;
//   begin drag, drag once the pointer has moved the drag threshold from the press point
//                    (the press handler gets its up and loses the click when it is not
//                    the drag handler);
//   up, click        on release (click when released over the pressed handler);
//   drop, end drag   on release after a drag (drop to the handler under the pointer);
//   scroll           for scroll input, up the hierarchy.
// Touches are pointers by finger id; the mouse is pointer -1 (left button).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/render/Camera.h"

namespace engine {

class Canvas;

struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Canvas> canvas;
    float distance = 0;
    int depth = 0;  // drawing order (higher draws later)
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;
    bool isValid() const { return gameObject.get() != nullptr; }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

private:
    bool used_ = false;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;

    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> lastPress;
    Ref<SceneObject> rawPointerPress;
    Ref<SceneObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;

    // The camera of the canvas hit at the press / under the pointer (null for overlay).
    Ref<Camera> pressEventCamera;
    Ref<Camera> enterEventCamera;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
};

// Handler interfaces. A component implementing one receives that event.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};

namespace ExecuteEvents {

// The components of `go` implementing H (behaviours only when active and enabled).
template <typename H>
std::vector<Ref<Component>> HandlersOf(SceneObject* go) {
    std::vector<Ref<Component>> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (auto& c : go->components()) {
        if (!dynamic_cast<H*>(c.get())) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        out.emplace_back(c.get());
    }
    return out;
}

template <typename H>
bool CanHandle(SceneObject* go) {
    return !HandlersOf<H>(go).empty();
}

// Calls `fn` on each handler of `go`; true when there was one. A handler may destroy
// objects: handlers gone by their turn are skipped.
template <typename H, typename D>
bool Execute(SceneObject* go, D& data, void (H::*fn)(D&)) {
    auto handlers = HandlersOf<H>(go);
    for (auto& ref : handlers)
        if (auto* h = dynamic_cast<H*>(ref.get())) (h->*fn)(data);
    return !handlers.empty();
}

// The first object from `go` up its parents that handles H.
template <typename H>
SceneObject* GetEventHandler(SceneObject* go) {
    for (SceneObject* o = go; o; o = o->parent())
        if (CanHandle<H>(o)) return o;
    return nullptr;
}

// Executes on the first object up the hierarchy that handles H; that object (null when
// there was none or the handler destroyed it).
template <typename H, typename D>
SceneObject* ExecuteHierarchy(SceneObject* go, D& data, void (H::*fn)(D&)) {
    SceneObject* target = GetEventHandler<H>(go);
    if (!target) return nullptr;
    Ref<SceneObject> keep(target);
    Execute<H>(target, data, fn);
    return keep.get();  // null when the handler destroyed it
}

}  // namespace ExecuteEvents

class EventSystem : public Behaviour {
public:
    // The most recently enabled event system, or null.
    static EventSystem* current();

    int pixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(int pixels) { dragThreshold_ = pixels < 0 ? 0 : pixels; }
    bool sendNavigationEvents = true;

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the current object (OnDeselect), then selects the new one (OnSelect).
    // Ignored while a selection change is being delivered.
    void SetSelectedGameObject(SceneObject* go);
    bool alreadySelecting() const { return selecting_; }

    // True while the pointer is over a UI object that a raycast reaches.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // Everything under the screen point that takes pointer input, frontmost first: over
    // the enabled canvases (with a graphic raycaster on them or above them) by camera
    // depth, then by sorting layer and order, then by drawing order;
    // skipping graphics that are not raycast targets, lie under a canvas group that does
    // not block raycasts, or fall outside an enclosing mask.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);

    // One frame of one pointer (Update feeds the touches and the mouse through it).
    void ProcessPointer(int pointerId, Vector2 position, bool pressed, bool released);
    // Scroll input at a screen point, delivered up the hierarchy of what is hit.
    void Scroll(Vector2 position, Vector2 delta);
    // The pointer's data, or null when the pointer is unknown.
    const PointerEventData* GetPointerData(int pointerId) const;

    int ExecutionOrder() const override { return -1000; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    PointerEventData& Pointer(int id, bool& created);
    // `over` is read afresh after each delivery: a handler may destroy what it names.
    void Press(PointerEventData& d, const Ref<SceneObject>& over);
    void Release(PointerEventData& d, const Ref<SceneObject>& over, bool touch);
    void EnterExit(PointerEventData& d, SceneObject* over);
    void Drag(PointerEventData& d);
    void DeselectIfSelectionChanged(SceneObject* over);

    int dragThreshold_ = 10;
    Ref<SceneObject> selected_;
    bool selecting_ = false;
    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
};

enum class EventTriggerType {
    PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
    Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
    BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16
};

// Receives every pointer event and runs the entries configured for it. Derived listeners
// override the handlers and call the base first.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler {
public:
    struct Entry {
        EventTriggerType eventID;
        std::shared_ptr<Event<BaseEventData&>> callback = std::make_shared<Event<BaseEventData&>>();
    };
    std::vector<Entry> triggers;
    // The callback of the entry for the event type, made when missing.
    Event<BaseEventData&>& On(EventTriggerType type);

    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Run(EventTriggerType::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
    void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }

private:
    void Run(EventTriggerType type, BaseEventData& e);
};

}  // namespace engine
