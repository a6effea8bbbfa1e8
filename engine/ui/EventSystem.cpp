/*
 * Finds what lies under a pointer and turns each frame's pointer state into handler calls. Update
 * feeds touches or the mouse to ProcessPointer, which calls RaycastAll, takes the front hit and
 * passes it on to Press, Release, EnterExit and Drag. RaycastAll walks the hierarchy of each root
 * canvas in drawing order, collects hits and sorts them frontmost first. The steps communicate
 * through one PointerEventData per pointer id, kept between frames, so hover, press and drag state
 * must be changed in the order used here. Handlers may destroy objects at any call, which is why
 * targets are held as Ref and read again afterwards.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <limits>

#include "engine/Input.h"
#include "engine/MousePresence.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/EnabledRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Enabled event systems in the order they were enabled, the last being the current one. The vector
// is created on first use and never deleted, so an OnDisable that runs late in shutdown still
// finds it; the reset hook only empties it.
std::vector<EventSystem*>& systems() {
    static std::vector<EventSystem*>* list = [] {
        Runtime::AddResetHook([] { list->clear(); });
        return new std::vector<EventSystem*>();
    }();
    return *list;
}

// A raycast result together with the sort keys that callers of RaycastAll do not get to see.
struct Hit {
    RaycastResult result;
    float cameraDepth;  // overlay canvases: the screen camera's, else after every camera
    int layerValue;
    bool overlay;  // over the screen camera's canvases at an equal sorting
};

// Projects world points to the screen for one canvas: through the camera, or (overlay)
// dropping z.
struct Projector {
    const Camera* camera = nullptr;
    Matrix4x4 viewProjection;
    Rect pixels;

    // Without a camera the matrix and pixel rect stay unset; ToScreen returns before reading them.
    explicit Projector(const Camera* cam) : camera(cam) {
        if (!cam) return;
        viewProjection = cam->projectionMatrix() * cam->worldToCameraMatrix();
        pixels = cam->pixelRect();
    }
    // False for a point behind the camera.
    bool ToScreen(Vector3 world, Vector2& out) const {
        if (!camera) {
            out = {world.x, world.y};
            return true;
        }
        Vector4 clip = viewProjection * Vector4(world, 1.0f);
        // Must come before the division: w is zero or negative at or behind the camera plane, and
        // dividing by it would give a mirrored or infinite point.
        if (clip.w <= 0) return false;
        // Maps the -1..1 range to pixels: with pixels.x 0, width 800 and clip.x / clip.w 0.5, x
        // becomes 1.5 * 0.5 * 800 = 600.
        out = {pixels.x + (clip.x / clip.w + 1) * 0.5f * pixels.width, pixels.y + (clip.y / clip.w + 1) * 0.5f * pixels.height};
        return true;
    }
};

// True when `p` lies inside (or on the edge of) the convex quad.
bool InQuad(const Vector2 (&q)[4], Vector2 p) {
    // The sign of each cross product tells the side of an edge the point is on; mixed signs mean
    // outside, so either winding works. For the square (0,0) (2,0) (2,2) (0,2), point (1,1) gives
    // 2 at each edge and is inside, while (3,1) gives 2 and then -2 and is outside. A zero sets
    // neither flag, which keeps edge points inside.
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        Vector2 a = q[i], b = q[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross > 0) pos = true;
        if (cross < 0) neg = true;
    }
    return !(pos && neg);
}

// The UI components of an object; a rect transform keeps them until a registry changes.
RectTransform::Parts PartsOf(const SceneObject* o, const RectTransform* rt) {
    // The epoch moves on with each addition or removal in any registry, so an equal epoch means
    // the stored pointers still match the registries.
    if (rt && rt->uiParts().epoch == detail::g_registryEpoch) return rt->uiParts();
    RectTransform::Parts p;
    p.epoch = detail::g_registryEpoch;
    p.canvas = EnabledRegistry<Canvas>::Find(o);
    // The Kind 1 registry also lists enabled canvases, so a canvas counts as disabled only when
    // the first lookup found none.
    p.disabledCanvas = !p.canvas && EnabledRegistry<Canvas, 1>::Find(o);
    p.group = EnabledRegistry<CanvasGroup>::Find(o);
    p.mask = EnabledRegistry<Mask>::Find(o);
    p.graphic = EnabledRegistry<Graphic>::Find(o);
    if (rt) rt->uiParts() = p;
    return p;
}

// The depth-first walk below one root canvas. The hit list and depth counter are references shared
// by the walks of one raycast, so drawing order keeps counting from canvas to canvas.
struct Walk {
    Vector2 point;
    Projector projector;
    Canvas* root;
    bool ignoreReversed;
    float overlayDepth;
    std::vector<Hit>& hits;
    int& depth;  // drawing order over all canvases walked

    // What an object inherits from its ancestors. Visit takes it by value, so a change made at one
    // object reaches its descendants but not its siblings.
    struct Context {
        const Canvas* sorting;
        bool raycaster;
        bool blocks;
        bool clipped;  // outside an enclosing mask
    };

    // Whether the point lies on the rect's screen quad, from its cached world box.
    bool Contains(const RectTransform::WorldBox& box) const {
        // A cheap rejection before the quad test. It holds only without a camera; otherwise the
        // box is in world units and cannot be compared with a pixel position.
        if (!projector.camera && (point.x < box.min.x || point.x > box.max.x || point.y < box.min.y || point.y > box.max.y))
            return false;  // overlay: the screen is the world's x/y
        Vector2 quad[4];
        // One corner behind the camera makes the whole rect a miss.
        for (int i = 0; i < 4; ++i)
            if (!projector.ToScreen(box.corners[i], quad[i])) return false;
        return InQuad(quad, point);
    }

    void Visit(SceneObject* o, Context ctx, const Matrix4x4& parentWorld) {
        if (!o->activeInHierarchy()) return;
        RectTransform* rt = RectTransform::Of(o->transform());
        if (rt) rt->SyncPosition();
        Transform* t = o->transform();
        const RectTransform::WorldBox* box = rt ? &rt->worldBox() : nullptr;
        // The parent's matrix matters only for objects without a rect transform; it is passed down
        // so that rects and plain transforms can be mixed in one hierarchy.
        const Matrix4x4 world =
            box ? box->matrix : parentWorld * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        const RectTransform::Parts parts = PartsOf(o, rt);
        // The root's own canvas and raycaster are already in the starting context. A nested canvas
        // takes over the sorting only if it overrides it, and without a raycaster of its own it
        // keeps the enclosing one's state.
        if (o != root->sceneObject()) {
            if (auto* cv = parts.canvas) {
                if (cv->overrideSorting()) ctx.sorting = cv;
                if (auto* gr = o->GetComponent<GraphicRaycaster>()) ctx.raycaster = gr->enabled();
            } else if (parts.disabledCanvas) {
                return;  // a disabled canvas draws nothing below it
            }
        }
        // A group that does not block turns off everything below it, until a deeper group that
        // ignores its parents sets the flag anew.
        if (auto* g = parts.group)
            ctx.blocks = g->ignoreParentGroups() ? g->blocksRaycasts() : ctx.blocks && g->blocksRaycasts();
        // Once clipped, a branch stays clipped, so further masks need no test. This runs before
        // the graphic is looked at, so a mask also clips the graphic on its own object. A mask
        // without a rect clips its whole branch.
        if (auto* m = parts.mask; m && m->MaskEnabled() && !ctx.clipped) {
            ctx.clipped = !box || !Contains(*box);
        }
        auto* graphic = parts.graphic;
        if (graphic && rt) {
            // The number is taken even if the graphic turns out not to be hit, so depth reflects
            // drawing order and not the order of hits.
            int d = depth++;
            bool clipped = ctx.clipped;
            // The exemption is for this graphic alone: ctx.clipped is left set for the children.
            if (clipped) {
                auto* m = dynamic_cast<MaskableGraphic*>(graphic);
                if (m && !m->maskable()) clipped = false;  // not clipped by masks
            }
            if (graphic->raycastTarget() && ctx.blocks && ctx.raycaster && !clipped) Test(o, rt, *box, ctx, d);
        }
        // Children are walked even when clipped, because a non-maskable graphic among them can
        // still be hit.
        for (auto& child : o->children()) Visit(child.get(), ctx, world);
    }

    void Test(SceneObject* o, RectTransform* rt, const RectTransform::WorldBox& box, const Context& ctx, int d) {
        const Camera* camera = projector.camera;
        Vector3 facing = camera ? camera->transform()->forward() : Vector3::forward();
        // Drops graphics seen from behind or edge-on. One turned 180 degrees about y under an
        // overlay canvas has forward (0,0,-1), giving a dot product of -1.
        if (ignoreReversed && Vector3::Dot(facing, box.matrix.MultiplyVector(Vector3::forward())) <= 0) return;
        if (!Contains(box)) return;
        Hit h;
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, point, camera, h.result.worldPosition);
        h.result.gameObject = o;
        // This is the canvas that supplies the sorting, which need not be the nearest canvas above
        // the object.
        h.result.canvas = const_cast<Canvas*>(ctx.sorting);
        h.result.depth = d;
        h.result.sortingLayer = ctx.sorting->sortingLayerID();
        h.result.sortingOrder = ctx.sorting->sortingOrder();
        h.result.screenPosition = point;
        // Measured along the camera's view direction, not as the straight line from the camera to
        // the point.
        h.result.distance = camera ? Vector3::Dot(h.result.worldPosition - camera->transform()->position(), facing) : 0;
        h.overlay = DrawsAsOverlay(*root);
        // A canvas that is not drawn as overlay and has no event camera gets infinity, ahead of
        // every finite camera depth.
        h.cameraDepth = h.overlay ? overlayDepth : camera ? camera->depth() : std::numeric_limits<float>::infinity();
        h.layerValue = SortingLayer::GetLayerValueFromID(h.result.sortingLayer);
        hits.push_back(std::move(h));
    }
};

}  // namespace

// ---- raycasts ----------------------------------------------------------------------

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
    std::vector<Hit> hits;
    int depth = 0;
    // Overlay canvases are ordered among the screen camera's canvases by their sorting,
    // as they are drawn.
    const Camera* screenCamera = ScreenCamera();
    const float overlayDepth = screenCamera ? screenCamera->depth() : std::numeric_limits<float>::infinity();
    for (Canvas* c : Canvas::allCanvases()) {
        // Nested canvases are reached through their root's walk; starting from them as well would
        // report their graphics twice.
        if (!c->isRootCanvas() || !c->sceneObject()->activeInHierarchy()) continue;
        c->UpdateRootLayout();
        auto* gr = c->GetComponent<GraphicRaycaster>();
        // A root without a raycaster is still walked, since a nested canvas may carry one. The
        // reversed-graphics setting is read from the root and holds for the whole walk.
        Walk w{screenPoint, Projector(c->eventCamera()), c, !gr || gr->ignoreReversedGraphics, overlayDepth, hits, depth};
        Transform* parent = c->transform()->parent();
        w.Visit(c->sceneObject(), {c, gr && gr->enabled(), true, false},
                parent ? parent->localToWorldMatrix() : Matrix4x4::identity());
    }
    // Keys are compared from coarse to fine. With equal camera depth and layer, a camera canvas of
    // order 5 comes before an overlay canvas of order 2; at 5 and 5 the overlay comes first.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.cameraDepth != b.cameraDepth) return a.cameraDepth > b.cameraDepth;
        if (a.layerValue != b.layerValue) return a.layerValue > b.layerValue;
        if (a.result.sortingOrder != b.result.sortingOrder) return a.result.sortingOrder > b.result.sortingOrder;
        if (a.overlay != b.overlay) return a.overlay;
        return a.result.depth > b.result.depth;  // drawn later, on top
    });
    std::vector<RaycastResult> out;
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(std::move(h.result));
    return out;
}

// ---- the system --------------------------------------------------------------------

EventSystem* EventSystem::current() { return systems().empty() ? nullptr : systems().back(); }

// Erasing first keeps an event system from being listed twice and moves it to the back, making it
// current.
void EventSystem::OnEnable() {
    std::erase(systems(), this);
    systems().push_back(this);
}

// When the current system goes, the one enabled before it becomes current again.
void EventSystem::OnDisable() { std::erase(systems(), this); }

// The selecting_ flag stops handlers from starting a nested change. During OnDeselect the old
// object still counts as selected; during OnSelect the new one does. Passing null only deselects.
void EventSystem::SetSelectedGameObject(SceneObject* go) {
    if (selecting_) return;
    if (go == selected_.get()) return;
    selecting_ = true;
    BaseEventData data;
    ExecuteEvents::Execute<IDeselectHandler>(selected_.get(), data, &IDeselectHandler::OnDeselect);
    selected_ = go;
    ExecuteEvents::Execute<ISelectHandler>(go, data, &ISelectHandler::OnSelect);
    selecting_ = false;
}

// Answers from the hover state left by the last processed frame, without a new raycast.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second->pointerEnter.get() != nullptr;
}

// The data belongs to the map, and Update erases a touch's entry once the touch ends, so the
// pointer should not be kept across frames.
const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

PointerEventData& EventSystem::Pointer(int id, bool& created) {
    auto& slot = pointers_[id];
    created = !slot;
    if (created) {
        slot = std::make_unique<PointerEventData>();
        slot->pointerId = id;
    }
    return *slot;
}

// Pressing a child of the selected object finds that same object up the hierarchy and keeps the
// selection; pressing empty space finds null and clears it. Nothing new is selected here.
void EventSystem::DeselectIfSelectionChanged(SceneObject* over) {
    SceneObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    if (selectable != selected_.get()) SetSelectedGameObject(nullptr);
}

// Moving from A to B under a shared panel sends an exit to A and an enter to B; the panel stays
// hovered and gets no call. Coming from nothing, the whole chain up to the topmost parent is
// entered, innermost first.
void EventSystem::EnterExit(PointerEventData& d, SceneObject* over) {
    SceneObject* old = d.pointerEnter.get();
    if (!over || !old) {
        // Leaving everything: every hovered object gets its exit.
        auto hovered = std::move(d.hovered);
        // The hover state is emptied before the exits are sent, so handlers already see the
        // pointer over nothing.
        d.hovered.clear();
        d.pointerEnter = nullptr;
        for (auto& h : hovered) ExecuteEvents::Execute<IPointerExitHandler>(h.get(), d, &IPointerExitHandler::OnPointerExit);
        if (!over) return;
        old = nullptr;
    }
    if (old == over) return;
    // The chains from each end up to the nearest object that stays hovered, taken before
    // any handler runs (handlers may destroy objects).
    SceneObject* common = nullptr;
    // The break leaves only the inner loop; the outer one ends because common is then set.
    for (SceneObject* a = old; a && !common; a = a->parent())
        for (SceneObject* b = over; b; b = b->parent())
            if (a == b) {
                common = a;
                break;
            }
    std::vector<Ref<SceneObject>> leaving, entering;
    for (SceneObject* t = old; t && t != common; t = t->parent()) leaving.emplace_back(t);
    for (SceneObject* t = over; t && t != common; t = t->parent()) entering.emplace_back(t);
    d.pointerEnter = over;
    for (auto& t : leaving) {
        // Also drops entries whose objects have been destroyed.
        std::erase_if(d.hovered, [&](const Ref<SceneObject>& r) { return !r || r == t; });
        ExecuteEvents::Execute<IPointerExitHandler>(t.get(), d, &IPointerExitHandler::OnPointerExit);
    }
    for (auto& t : entering) {
        if (!t) continue;
        d.hovered.push_back(t);
        ExecuteEvents::Execute<IPointerEnterHandler>(t.get(), d, &IPointerEnterHandler::OnPointerEnter);
    }
}

void EventSystem::Press(PointerEventData& d, const Ref<SceneObject>& over) {
    d.eligibleForClick = true;
    // With a zero delta, the Drag call later in the same frame returns at once, so a press cannot
    // also start a drag.
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.pressEventCamera = d.enterEventCamera;
    // Runs before the down handlers, so a selection made by one of them is not cleared again.
    DeselectIfSelectionChanged(over.get());
    // Makes sure the enter arrives before the down, as when a touch begins on an object it never
    // hovered.
    if (d.pointerEnter.get() != over.get()) EnterExit(d, over.get());
    Ref<SceneObject> pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over.get(), d, &IPointerDownHandler::OnPointerDown);
    // An object that handles only clicks still becomes the pressed object, or Release could never
    // click it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.get());
    float now = Time::unscaledTime();
    // Presses on one object at 1.0, 1.2 and 1.6 seconds give click counts 1, 2 and 1: the gap of
    // 0.2 is under the limit, 0.4 is not.
    if (pressed && pressed == d.lastPress && now - d.clickTime < 0.3f)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = pressed;
    d.lastPress = pressed;
    d.rawPointerPress = over;
    // The drag target is fixed at the press and stays the same wherever the pointer goes
    // afterwards.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over.get());
    if (d.pointerDrag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(d.pointerDrag.get(), d,
                                                                &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

// The up goes to the pressed object even if the pointer has left it. A click needs the click
// handler under the pointer to be that same object, and a drop is tried only when there was no
// click.
void EventSystem::Release(PointerEventData& d, const Ref<SceneObject>& over, bool touch) {
    ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.get());
    if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(d.pointerPress.get(), d, &IPointerClickHandler::OnPointerClick);
    else if (d.pointerDrag && d.dragging)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over.get(), d, &IDropHandler::OnDrop);
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    // The dragging flag is cleared only after this call, so OnEndDrag still sees it set, while
    // pointerPress is already null.
    if (d.pointerDrag && d.dragging) ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag.get(), d, &IEndDragHandler::OnEndDrag);
    d.dragging = false;
    d.pointerDrag = nullptr;
    // A lifted finger hovers over nothing, whereas the mouse remains over whatever is under it.
    if (touch)
        EnterExit(d, nullptr);
    else if (over.get() != d.pointerEnter.get())
        EnterExit(d, over.get());
}

void EventSystem::Drag(PointerEventData& d) {
    if (!d.pointerDrag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        float threshold = static_cast<float>(dragThreshold_);
        // Squared lengths avoid a square root: with a threshold of 10, a move of (6,8) gives 36 +
        // 64 = 100 and starts the drag. Press sets useDragThreshold before the potential-drag
        // call, so that handler can clear it to drag at the first movement.
        if (!d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag.get(), d, &IBeginDragHandler::OnBeginDrag);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // On later frames pointerPress is null and Execute does nothing, so the up is sent once. If
    // one object is both pressed and dragged, it stays eligible for a click.
    if (d.pointerPress.get() != d.pointerDrag.get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(), d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    if (d.pointerDrag) ExecuteEvents::Execute<IDragHandler>(d.pointerDrag.get(), d, &IDragHandler::OnDrag);
}

void EventSystem::ProcessPointer(int pointerId, Vector2 position, bool pressed, bool released) {
    bool created = false;
    PointerEventData& d = Pointer(pointerId, created);
    d.Reset();
    // Needs the previous position, so it comes before the assignment below. A new pointer has none
    // and starts with no movement.
    d.delta = created ? Vector2() : position - d.position;
    d.position = position;
    d.scrollDelta = {};
    auto hits = RaycastAll(position);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult() : hits.front();
    Ref<SceneObject> over = d.pointerCurrentRaycast.gameObject;
    d.enterEventCamera = over && d.pointerCurrentRaycast.canvas ? d.pointerCurrentRaycast.canvas->eventCamera() : nullptr;
    bool touch = pointerId >= 0;
    // When both flags are set in one frame the press goes first, so a quick tap still gets its
    // down, up and click.
    if (pressed) Press(d, over);
    if (released) {
        Release(d, over, touch);
        // Release has already updated the hover; going on would make a lifted touch enter the
        // object again.
        return;
    }
    EnterExit(d, over.get());
    Drag(d);
}

// Borrows the mouse pointer's data and leaves its position, hover and press state alone.
void EventSystem::Scroll(Vector2 position, Vector2 delta) {
    bool created = false;
    PointerEventData& d = Pointer(-1, created);
    d.Reset();
    auto hits = RaycastAll(position);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult() : hits.front();
    d.scrollDelta = delta;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(d.pointerCurrentRaycast.gameObject.get(), d, &IScrollHandler::OnScroll);
}

void EventSystem::Update() {
    // With several systems enabled, only the current one delivers input, so events are not sent
    // twice.
    if (current() != this) return;
    Canvas::ForceUpdateCanvases();
    auto touches = Input::Touches();
    if (!touches.empty()) {
        for (const Touch& t : touches) {
            bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(t.fingerId, t.position, t.phase == TouchPhase::Began, released);
            // Erased only after ProcessPointer has finished with the data; a later touch with the
            // same finger id starts fresh.
            if (released) pointers_.erase(t.fingerId);
        }
        // While there are touches the mouse is not processed.
        return;
    }
    if (!MousePresent()) return;  // no mouse to raycast for (a phone, a headless run)
    Vector3 mouse = Input::MousePosition();
    ProcessPointer(-1, {mouse.x, mouse.y}, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0));
}

// Only the settings are visited; selection and pointer data are run-time state.
void EventSystem::VisitFields(FieldVisitor& v) {
    v.Field("pixelDragThreshold", dragThreshold_);
    v.Field("sendNavigationEvents", sendNavigationEvents);
}

// ---- event trigger -----------------------------------------------------------------

Event<BaseEventData&>& EventTrigger::On(EventTriggerType type) {
    // With several entries for one type this returns the first, while Run invokes them all.
    for (auto& e : triggers)
        if (e.eventID == type) return *e.callback;
    triggers.push_back({type});
    // The event is held by a shared_ptr, so the returned reference survives later growth of the
    // vector as long as the entry remains.
    return *triggers.back().callback;
}

// Copying the shared pointers lets a callback add or remove entries without disturbing the loop;
// an entry removed meanwhile still runs for this event.
void EventTrigger::Run(EventTriggerType type, BaseEventData& e) {
    // Entries added by a callback wait for the next event.
    std::vector<std::shared_ptr<Event<BaseEventData&>>> matching;
    for (auto& entry : triggers)
        if (entry.eventID == type) matching.push_back(entry.callback);
    for (auto& m : matching) m->Invoke(e);
}

ENGINE_REGISTER_COMPONENT(EventSystem);
ENGINE_REGISTER_COMPONENT(EventTrigger);

}  // namespace engine
