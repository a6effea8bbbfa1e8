/*
 * Turns the player's touches into calls on the farm object under the finger. A touch goes from
 * PlayerInteraction to the shared InteractionContext, which forwards it to its current target. The
 * target drops the kinds it does not declare and runs a callback that ends in the subclass's own
 * handler. ObjectInteractionManager maps a hit collider's transform to its interaction object, so
 * an object has to be registered there before a press can reach it. During a drag, a grid cell can
 * hand the context on to the next cell.
 */
#include "farm/Interaction.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "farm/FarmData.h"
#include "farm/FarmScreens.h"
#include "farm/GameInputManager.h"
#include "farm/GameManager.h"
#include "farm/ImgObjManager.h"
#include "farm/MapMaker.h"
#include "farm/StoryScenes.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT_AS(Game::Interaction::ObjectInteractionManager, "Game.Interaction.ObjectInteractionManager");
ENGINE_REGISTER_COMPONENT_AS(Game::Interaction::GridInteraction, "Game.Interaction.GridInteraction");
ENGINE_REGISTER_COMPONENT_AS(Game::Interaction::BakedCornInteraction, "Game.Interaction.BakedCornInteraction");

namespace Game::Interaction {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
// End point that both the click and the drag handler of a cell give to PlayCollectPlantAnim, so a
// harvest finishes at the same place either way.
const engine::Vector3 kMoneyBadge{80, 150, 0};

// The UI point of a world position: to the screen through the farm camera, then into the
// front UI canvas.
engine::Vector2 UIPosOfWorld(engine::Vector3 world) {
    auto& cc = Conmmon::CoordinateCommon::Instance();
    return cc.UIPos(cc.WorldToScreenPos(world));
}
}  // namespace

// ---- context ---------------------------------------------------------------------------

void InteractionContext::SetInteractionObj(ObjectInteractionBase* target) { state = target; }
IState* InteractionContext::GetState() const { return state.get(); }
// With no target, or a destroyed one, the event is dropped here and in the forwarders below. The
// target is read once per call, so a handler that switches the target affects the next event and
// not the one in progress.
void InteractionContext::OnClickDown(Point p, engine::Transform* t) {
    if (auto* s = state.get()) s->OnClickDown(p, t);
}
void InteractionContext::OnClickUp(Point p, engine::Transform* t) {
    if (auto* s = state.get()) s->OnClickUp(p, t);
}
void InteractionContext::OnLongClick(Point p, engine::Transform* t) {
    if (auto* s = state.get()) s->OnLongClick(p, t);
}
void InteractionContext::OnDrap(Point p, engine::Transform* t) {
    if (auto* s = state.get()) s->OnDrap(p, t);
}
void InteractionContext::OnDrapEnd(Point p, engine::Transform* t) {
    if (auto* s = state.get()) s->OnDrapEnd(p, t);
}
void InteractionContext::OnOtherAreaUp(Point p, engine::Transform* t) {
    if (auto* s = state.get()) s->OnOtherAreaUp(p, t);
}

// ---- base object -----------------------------------------------------------------------

ObjectInteractionBase::ObjectInteractionBase() {
    // Each default callback calls its virtual method when the event arrives, not now, so the
    // subclass's override runs although the callbacks are built in the base constructor. They
    // capture this and are valid only as long as this object.
    onClickDownCallBack = [this](Point p, engine::Transform* t) { ClickDownCallBackEvent(p, t); };
    onClickUpCallBack = [this](Point p, engine::Transform* t) { ClickUpCallBackEvent(p, t); };
    onLongClickCallBack = [this](Point p, engine::Transform* t) { LongClickCallBackEvent(p, t); };
    onDragCallBack = [this](Point p, engine::Transform* t) { DragCallBackEvent(p, t); };
    onDragEndCallBack = [this](Point p, engine::Transform* t) { DragEndCallBackEvent(p, t); };
    onOherAreaUpCallBack = [this](Point p, engine::Transform* t) { OtherAreaUpCallBaclEvent(p, t); };
}

bool ObjectInteractionBase::CheckInteractionType(InteractionType type) const {
    // InteractionTypes returns a new vector on each call; the local copy makes begin and end
    // belong to the same one.
    auto types = InteractionTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Has no effect until DoStart has found the context.
void ObjectInteractionBase::ChangeContextInteractionObj(ObjectInteractionBase* target) {
    if (Context) Context->SetInteractionObj(target);
}

void ObjectInteractionBase::Dispatch(InteractionType type, const InteractionCallback& cb, const char* missing, Point p,
                                     engine::Transform* t) {
    // The kind is checked before the callback: an undeclared kind is ignored silently, while a
    // declared kind with an empty callback is logged as an error.
    if (!CheckInteractionType(type)) return;
    if (!cb) {
        engine::Log::Error(missing);
        return;
    }
    cb(p, t);
}

void ObjectInteractionBase::OnClickDown(Point p, engine::Transform* t) {
    Dispatch(InteractionType::CLICK_DOWN, onClickDownCallBack, "onClickDownCallBack is null", p, t);
}
void ObjectInteractionBase::OnClickUp(Point p, engine::Transform* t) {
    Dispatch(InteractionType::CLICK_UP, onClickUpCallBack, "onClickUpCallBack is null", p, t);
}
void ObjectInteractionBase::OnLongClick(Point p, engine::Transform* t) {
    Dispatch(InteractionType::LONG_CLICK, onLongClickCallBack, "onLongClickCallBack is null", p, t);
}
void ObjectInteractionBase::OnDrap(Point p, engine::Transform* t) {
    // The object moves before its callback runs, so the handler sees the new position. The kind is
    // checked here as well as in Dispatch, because otherwise an object that does not accept drags
    // would still follow the finger.
    if (CheckInteractionType(InteractionType::DRAP)) OnDrapMove(p);
    Dispatch(InteractionType::DRAP, onDragCallBack, "onDragCallBack is null", p, t);
}
void ObjectInteractionBase::OnDrapEnd(Point p, engine::Transform* t) {
    Dispatch(InteractionType::DRAP_END, onDragEndCallBack, "onDrapEndCallBack is null", p, t);
}
void ObjectInteractionBase::OnOtherAreaUp(Point p, engine::Transform* t) {
    Dispatch(InteractionType::OTHER_AREA_UP, onOherAreaUpCallBack, "OnOtherAreaUpCallBack is null", p, t);
}

// An override has to call this version too, or Context stays null and the object cannot pass a
// drag on to another target.
void ObjectInteractionBase::DoStart() {
    Manager::GameManager* gm = Manager::GameManager::Instance();
    Context = gm ? gm->Context.get() : nullptr;
}

void ObjectInteractionBase::OnDrapMove(Point point) {
    engine::Vector3 world = Conmmon::CoordinateCommon::Instance().ScreenToWorld({point.x, point.y, 0});
    engine::Vector3 p = transform()->position();
    // Only x and y follow the finger; the object keeps its own z.
    transform()->SetPosition({world.x, world.y, p.z});
}

// ---- registry --------------------------------------------------------------------------

void ObjectInteractionManager::DoStart() {
    sceneLoaded_ = engine::SceneManager::sceneLoadedWithMode().Add(
        [this](engine::Scene s, engine::LoadSceneMode m) { OnSceneLoaded(s, m); });
    // Objects already placed below this one are registered here. Others, such as the cells made by
    // MapMaker, are added through AddInteractionObject and started by their creator.
    for (ObjectInteractionBase* obj : GetComponentsInChildren<ObjectInteractionBase>()) AddInteractionObject(obj);
    // Iterates over a copy, because a DoStart that adds or removes objects would invalidate
    // iterators into the real list.
    auto list = interaction_object_list;
    for (auto& obj : list)
        if (obj) obj->DoStart();
}

// The subscribed lambda captures this, so it has to be removed before the manager goes away.
void ObjectInteractionManager::OnDestroy() { engine::SceneManager::sceneLoadedWithMode().Remove(sceneLoaded_); }

void ObjectInteractionManager::DoUpdate() {
    // A copy again, so an object may unregister itself during its update. One added meanwhile gets
    // its first update on the next call.
    auto list = interaction_object_list;
    for (auto& obj : list)
        if (obj) obj->DoUpdate();
}

// Appends without looking for an earlier entry, so callers add an object once; a second entry
// would be updated twice, and RemoveInteractionObject erases one entry per call.
void ObjectInteractionManager::AddInteractionObject(ObjectInteractionBase* obj) { interaction_object_list.emplace_back(obj); }

void ObjectInteractionManager::RemoveInteractionObject(ObjectInteractionBase* obj) {
    if (interaction_object_list.empty()) {
        engine::Log::Info("interaction_object_list is null or count less than zero");
        return;
    }
    auto it = std::find_if(interaction_object_list.begin(), interaction_object_list.end(),
                           [obj](const auto& r) { return r.get() == obj; });
    if (it != interaction_object_list.end()) interaction_object_list.erase(it);
}

// Matches the very same transform, not a parent or child, so the collider has to sit on the scene
// object that carries the interaction component.
ObjectInteractionBase* ObjectInteractionManager::GetInteractionObject(const engine::Transform* t) const {
    if (!t) return nullptr;
    for (const auto& obj : interaction_object_list)
        if (obj && obj->transform() == t) return obj.get();
    return nullptr;
}

// Returns the target itself if it is registered and still alive, otherwise null.
ObjectInteractionBase* ObjectInteractionManager::GetInteractionObject(const ObjectInteractionBase* target) const {
    for (const auto& obj : interaction_object_list)
        if (obj && obj.get() == target) return obj.get();
    return nullptr;
}

void ObjectInteractionManager::OnSceneLoaded(engine::Scene, engine::LoadSceneMode) {
    // Looks at the active scene rather than the one just loaded. Objects that answer true to
    // IsDontDestory are shown while that scene is "Main" and hidden in any other; the rest are
    // left alone.
    bool main = engine::SceneManager::GetActiveScene().name() == "Main";
    for (const auto& obj : interaction_object_list)
        if (obj && obj->IsDontDestory()) obj->sceneObject()->SetActive(main);
}

// ---- the player's touches --------------------------------------------------------------

PlayerInteraction::PlayerInteraction(engine::Camera* camera) : mainCamera(camera), _clickPos{kInf, kInf} {
    // The registry and the context are read once, here, so GameManager should have both ready
    // before this object is built. Infinity as the click position stands for no press, since no
    // finite touch point equals it.
    Manager::GameManager* gm = Manager::GameManager::Instance();
    if (gm) {
        objInteractionManager = gm->objInteractionManager.get();
        Context = gm->Context.get();
    }
}

// The input events hold lambdas that capture this, so they must be detached before the object is
// gone.
PlayerInteraction::~PlayerInteraction() { RemoveTouchListen(); }

void PlayerInteraction::AddTouchListen() {
    // A second subscription would overwrite the handles of the first, which could then no longer
    // be removed.
    if (listening_) return;
    auto& input = GameInputManager::Instance();
    down_ = input.OnTouchDown.Add([this](int f, Point p) { OnTouchDown(f, p); });
    up_ = input.OnTouchUp.Add([this](int f, Point p) { OnTouchUp(f, p); });
    pressed_ = input.OnTouchPressed.Add([this](int f, Point p) { OnDrag(f, p); });
    listening_ = true;
}

void PlayerInteraction::RemoveTouchListen() {
    // Checks HasInstance first so that teardown does not ask for an input manager that no longer
    // exists.
    if (!listening_ || !GameInputManager::HasInstance()) return;
    auto& input = GameInputManager::Instance();
    input.OnTouchDown.Remove(down_);
    input.OnTouchUp.Remove(up_);
    input.OnTouchPressed.Remove(pressed_);
    listening_ = false;
}

bool PlayerInteraction::IsPointerOverUIObject(Point point) { return !engine::EventSystem::RaycastAll(point).empty(); }

ObjectInteractionBase* PlayerInteraction::ObjectUnder(Point point, engine::Transform** hitTransform) const {
    engine::Collider2D* hit = Conmmon::CoordinateCommon::Instance().CheckSprite(point);
    // The hit transform is reported even when no interaction object belongs to it.
    if (hitTransform) *hitTransform = hit ? hit->transform() : nullptr;
    if (!hit || !objInteractionManager) return nullptr;
    return objInteractionManager->GetInteractionObject(hit->transform());
}

void PlayerInteraction::OnTouchDown(int, Point point) {
    // Plays before the checks below, so touches on the UI or on empty ground click too.
    if (Manager::GameManager* gm = Manager::GameManager::Instance(); gm && gm->audioSourceManager)
        gm->audioSourceManager->PlayEffectMusic(engine::Resources::Load<engine::AudioClip>("AudioClip/Click"));
    // A touch on the UI does not start a press in the world behind it.
    if (IsPointerOverUIObject(point)) return;
    engine::Collider2D* hit = Conmmon::CoordinateCommon::Instance().CheckSprite(point);
    if (!hit) return;
    _clickPos = point;
    // The press counts as soon as a collider is hit, even if no interaction object is registered
    // for it; a later move then ends in the warning in OnDrag.
    _isPress = true;
    ObjectInteractionBase* obj = objInteractionManager ? objInteractionManager->GetInteractionObject(hit->transform()) : nullptr;
    objectInteraction = obj;
    if (!obj) {
        engine::Log::Warning("ObjectInteraction在ObjInteractionManager中获取失败...");
        return;
    }
    if (Context) {
        Context->SetInteractionObj(obj);
        Context->OnClickDown(point, hit->transform());
    }
}

void PlayerInteraction::OnDrag(int, Point point) {
    // There is no dead zone: after a press at (100, 200), a held touch at (100, 200) does nothing,
    // while (101, 200) starts the drag. The flag then holds until Reset, even if the finger
    // returns to its starting point.
    if (_isPress && (point.x != _clickPos.x || point.y != _clickPos.y)) _isDrap = true;
    if (!_isDrap) return;
    if (Context && Context->GetState()) Context->OnDrap(point, nullptr);
    else engine::Log::Warning("InteractionObj is null");
}

void PlayerInteraction::OnTouchUp(int, Point point) {
    // The object under the finger gets its event first and becomes the target. OnOtherAreaUp then
    // goes to that object or, if none was found or the UI is in the way, to the last target. This
    // is how a cell's highlight goes out wherever the finger lifts. Reset must come last, because
    // it clears the target.
    if (!IsPointerOverUIObject(point)) TouchUpEvent(point);
    if (Context && Context->GetState()) Context->OnOtherAreaUp(point, nullptr);
    Reset();
}

void PlayerInteraction::TouchUpEvent(Point point) {
    engine::Transform* hit = nullptr;
    ObjectInteractionBase* obj = ObjectUnder(point, &hit);
    if (!obj || !Context) return;
    Context->SetInteractionObj(obj);
    // A lift ends either a drag or a click, not both. The receiver is the object now under the
    // finger, which may differ from the one that was pressed.
    if (_isDrap) Context->OnDrapEnd(point, hit);
    else Context->OnClickUp(point, hit);
}

// Sends a single drag step to the object under the point without needing a press, and clears the
// target straight afterwards so that later events do not reach it.
void PlayerInteraction::CheckOnDrap(Point point) {
    ObjectInteractionBase* obj = ObjectUnder(point, nullptr);
    if (!obj || !Context) return;
    Context->SetInteractionObj(obj);
    engine::Camera* cam = mainCamera.get();
    float depth = cam ? cam->transform()->position().z : 0;
    engine::Vector3 world = cam ? cam->ScreenToWorldPoint({point.x, point.y, depth}) : engine::Vector3{point.x, point.y, 0};
    Context->OnDrap({world.x, world.y}, nullptr);
    Context->SetInteractionObj(nullptr);
}

// Puts the touch state back to that of a new object, so the next press starts without a target or
// a drag.
void PlayerInteraction::Reset() {
    if (Context) Context->SetInteractionObj(nullptr);
    objectInteraction = nullptr;
    _clickPos = {kInf, kInf};
    _isPress = false;
    _isDrap = false;
}

// ---- grid cell -------------------------------------------------------------------------

std::vector<InteractionType> GridInteraction::InteractionTypes() const {
    // LONG_CLICK is left out, so Dispatch drops it for cells.
    return {InteractionType::CLICK_DOWN, InteractionType::CLICK_UP, InteractionType::DRAP, InteractionType::DRAP_END,
            InteractionType::OTHER_AREA_UP};
}

// Without a cell the ID is -1; the highlight manager only logs an ID it does not know.
int GridInteraction::GridID() const { return gridPoint ? gridPoint->gridID : -1; }

void GridInteraction::DoStart() {
    ObjectInteractionBase::DoStart();
    Manager::GameController* gc = Manager::GameController::Instance();
    // GameController must already hold the map maker when this runs, or the cell gets neither
    // highlights nor a grid point.
    mapMaker = gc ? gc->mapMaker.get() : nullptr;
    if (!mapMaker) {
        engine::Log::Info("MapMaker is null");
        return;
    }
    // Finds the cell on this same scene object. MapMaker therefore has to enter the cell in its
    // table before it starts this component.
    gridPoint = mapMaker->CheckGrid(transform());
    if (!gridPoint) engine::Log::Info("gridPoint is null");
}

namespace {
Game::Map::GridHightLightManager* Highlights(const engine::Ref<Game::Map::MapMaker>& mm) {
    return mm ? mm->gridHightLightManager.get() : nullptr;
}
}  // namespace

void GridInteraction::ClickDownCallBackEvent(Point, engine::Transform*) {
    if (auto* hl = Highlights(mapMaker)) hl->PlayHightLight(GridID());
}

void GridInteraction::ClickUpCallBackEvent(Point, engine::Transform* t) {
    if (Game::Map::GridPoint* cell = gridPoint.get()) {
        // Three cases in order: a cell that cannot be built on becomes buildable, a planted one is
        // harvested, and an empty buildable one opens the backpack. For a plant that is not ready,
        // PlayCollectPlantAnim returns without doing anything.
        if (!cell->gridState.canBuild) {
            cell->gridState.canBuild = true;
            cell->UpdateGrid();
        } else if (cell->gridState.hasPlant) {
            engine::Transform* from = t ? t : transform();
            cell->PlayCollectPlantAnim(UIPosOfWorld(from->position()), kMoneyBadge);
        } else {
            UIManager::Instance()->OpenUIAsync<UIBackPack>();
        }
    }
    // Runs in all three cases, to undo the highlight from the press.
    if (auto* hl = Highlights(mapMaker)) hl->StopHightLight(GridID());
}

void GridInteraction::DragCallBackEvent(Point point, engine::Transform*) {
    if (PlayerInteraction::IsPointerOverUIObject(point)) return;
    engine::Collider2D* under = Conmmon::CoordinateCommon::Instance().CheckSprite(point);
    Game::Map::GridPoint* cell = gridPoint.get();
    // Harvests while the finger sweeps across the field. Repeated drag events are harmless, since
    // the first harvest clears hasPlant.
    if (cell && cell->gridState.canBuild && cell->gridState.hasPlant && under)
        cell->PlayCollectPlantAnim(UIPosOfWorld(under->transform()->position()), kMoneyBadge);
    if (auto* hl = Highlights(mapMaker)) hl->PlayHightLight(GridID());
    if (!under || under->transform() == transform()) return;
    // Only another map cell may take over the drag; other colliders leave this cell as the target.
    if (!mapMaker || !mapMaker->CheckGrid(under->transform())) return;
    Manager::GameManager* gm = Manager::GameManager::Instance();
    ObjectInteractionBase* next =
        gm && gm->objInteractionManager ? gm->objInteractionManager->GetInteractionObject(under->transform()) : nullptr;
    if (!next) return;
    // Dragging from cell 3 to cell 4 still delivers this event to cell 3, which goes dark and
    // names cell 4 as the target. Cell 4 lights up with the next drag event.
    if (auto* hl = Highlights(mapMaker)) hl->StopHightLight(GridID());
    ChangeContextInteractionObj(next);
}

void GridInteraction::DragEndCallBackEvent(Point, engine::Transform*) {
    Game::Map::GridPoint* cell = gridPoint.get();
    // A drag that ends on an empty, buildable cell opens the backpack, as a click would.
    if (!cell || !cell->gridState.canBuild || cell->gridState.hasPlant) return;
    ImgObjManager* pool = ImgObjManager::Instance();
    // While the image pool has active items the backpack stays closed; a missing pool counts as
    // having none.
    if (pool && pool->GetActiveItemCount() != 0) return;
    UIManager::Instance()->OpenUIAsync<UIBackPack>();
}

void GridInteraction::OtherAreaUpCallBaclEvent(Point, engine::Transform*) {
    if (auto* hl = Highlights(mapMaker)) hl->StopHightLight(GridID());
}

// ---- puzzle piece ----------------------------------------------------------------------

std::vector<InteractionType> BakedCornInteraction::InteractionTypes() const {
    return {InteractionType::DRAP, InteractionType::DRAP_END};
}

void BakedCornInteraction::DoStart() {
    ObjectInteractionBase::DoStart();
    // Read once at the start, so the piece must already be at its resting place.
    startPos = transform()->position();
}

void BakedCornInteraction::DragCallBackEvent(Point point, engine::Transform*) {
    // A solved piece stays the drag's target until the finger lifts; it is solved once.
    if (!sceneObject()->activeSelf()) return;
    // Checks all colliders at the point, because the dragged piece itself lies under the finger
    // and could hide the one tagged "Decode".
    for (engine::Collider2D* c : Conmmon::CoordinateCommon::Instance().CheckSprites(point)) {
        if (!c->CompareTag("Decode")) continue;
        puzzlesManager* puzzles = puzzlesManager::Instance();
        // The piece leaves the puzzle list, the scene and the registry before completion is
        // checked, so the check runs with this piece already gone.
        puzzles->RemovePuzzles(PuzzuleType::BakedCorn, this);
        sceneObject()->SetActive(false);
        if (Manager::GameManager* gm = Manager::GameManager::Instance(); gm && gm->objInteractionManager)
            gm->objInteractionManager->RemoveInteractionObject(this);
        puzzles->CheckOnComplete(PuzzuleType::BakedCorn, true);
        return;
    }
}

// A piece let go without being solved jumps back. A solved one is no longer in the registry, so
// the lift does not find it.
void BakedCornInteraction::DragEndCallBackEvent(Point, engine::Transform*) { transform()->SetPosition(startPos); }

}  // namespace Game::Interaction
