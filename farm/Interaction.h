/*
 * Gives farm objects one base class, ObjectInteractionBase, through which they react to touches. A
 * subclass lists the kinds it accepts and overrides the matching handlers; the base filters each
 * event and calls them. PlayerInteraction picks the object from ObjectInteractionManager and
 * reaches it through InteractionContext. Targets and list entries are Refs, while Context is a raw
 * pointer to what GameManager holds, so it must not be used after the manager has let go of it.
 */
#pragma once
// Touches on the farm's world objects (grid cells, puzzle pieces) as six kinds of
// interaction. The player interaction turns the input layer's touch events into them; a
// shared context names the current target; a registry finds the interaction object of a
// picked 2D collider; each object declares the kinds it accepts.
#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace engine {
class Camera;
}
namespace Game::Map {
class MapMaker;
class GridPoint;
}  // namespace Game::Map

namespace Game::Interaction {

// An object receives a kind only if its InteractionTypes contains it.
enum class InteractionType { CLICK_DOWN = 0, CLICK_UP = 1, LONG_CLICK = 2, DRAP = 3, DRAP_END = 4, OTHER_AREA_UP = 5, NONE = 6 };

using Point = engine::Vector2;
using InteractionCallback = std::function<void(Point, engine::Transform*)>;

// What the context can send to its target. The transform argument may be null: PlayerInteraction
// passes null for drags and for OnOtherAreaUp.
class IState {
public:
    virtual ~IState() = default;
    virtual void OnClickDown(Point point, engine::Transform* transform) = 0;
    virtual void OnClickUp(Point point, engine::Transform* transform) = 0;
    virtual void OnLongClick(Point point, engine::Transform* transform) = 0;
    virtual void OnDrap(Point point, engine::Transform* transform) = 0;
    virtual void OnDrapEnd(Point point, engine::Transform* transform) = 0;
    virtual void OnOtherAreaUp(Point point, engine::Transform* transform) = 0;
};

// The receiving side of raw touches, with points as the input layer reports them.
class IInteraction {
public:
    virtual ~IInteraction() = default;
    virtual void OnTouchDown(int fingerId, Point point) = 0;
    virtual void OnTouchUp(int fingerId, Point point) = 0;
    virtual void OnDrag(int fingerId, Point point) = 0;
    virtual void AddListenCallBack(std::function<void()> callback) = 0;
};

class ObjectInteractionBase;

// The one interaction context of the farm: the current target.
class InteractionContext {
public:
    void SetInteractionObj(ObjectInteractionBase* target);
    // Null when there is no target; PlayerInteraction tests this before it forwards a drag.
    IState* GetState() const;
    ObjectInteractionBase* Target() const { return state.get(); }
    void OnClickDown(Point p, engine::Transform* t);
    void OnClickUp(Point p, engine::Transform* t);
    void OnLongClick(Point p, engine::Transform* t);
    void OnDrap(Point p, engine::Transform* t);
    void OnDrapEnd(Point p, engine::Transform* t);
    void OnOtherAreaUp(Point p, engine::Transform* t);

private:
    // A weak handle: a destroyed target reads as none.
    engine::Ref<ObjectInteractionBase> state;
};

// Each On... method checks the declared kinds and then runs the matching callback, which by
// default calls the ...CallBackEvent method of the subclass. New behaviour normally belongs in
// those handlers.
class ObjectInteractionBase : public engine::Behaviour, public IState {
public:
    ObjectInteractionBase();

    // Filled by the constructor and open to replacement. An empty one makes its event log an error
    // if the object declares that kind.
    InteractionCallback onClickDownCallBack, onClickUpCallBack, onLongClickCallBack, onDragCallBack, onDragEndCallBack,
        onOherAreaUpCallBack;
    // Null until DoStart has run, and also afterwards if there is no GameManager.
    InteractionContext* Context = nullptr;

    void OnClickDown(Point point, engine::Transform* transform) override;
    void OnClickUp(Point point, engine::Transform* transform) override;
    void OnLongClick(Point point, engine::Transform* transform) override;
    void OnDrap(Point point, engine::Transform* transform) override;
    void OnDrapEnd(Point point, engine::Transform* transform) override;
    void OnOtherAreaUp(Point point, engine::Transform* transform) override;
    // Asked again for every event, so an object may change its answer while it lives.
    virtual std::vector<InteractionType> InteractionTypes() const = 0;
    // True ties the object's visibility to the "Main" scene: the registry switches it on or off
    // after each scene load.
    virtual bool IsDontDestory() const = 0;
    virtual void ClickDownCallBackEvent(Point point, engine::Transform* transform) = 0;
    virtual void ClickUpCallBackEvent(Point point, engine::Transform* transform) = 0;
    virtual void LongClickCallBackEvent(Point point, engine::Transform* transform) = 0;
    virtual void DragCallBackEvent(Point point, engine::Transform* transform) = 0;
    virtual void DragEndCallBackEvent(Point point, engine::Transform* transform) = 0;
    virtual void OtherAreaUpCallBaclEvent(Point point, engine::Transform* transform) = 0;
    virtual void DoStart();
    virtual void DoUpdate() {}
    // Runs before the drag callback and moves the object to the finger; an object that must stay
    // put overrides it with an empty body.
    virtual void OnDrapMove(Point point);

    bool CheckInteractionType(InteractionType type) const;
    void ChangeContextInteractionObj(ObjectInteractionBase* target);

private:
    void Dispatch(InteractionType type, const InteractionCallback& cb, const char* missing, Point p, engine::Transform* t);
};

class ObjectInteractionManager : public engine::Behaviour {
public:
    // Entries can go dead when their object is destroyed, so every loop tests them before use.
    std::vector<engine::Ref<ObjectInteractionBase>> interaction_object_list;

    void DoStart();
    void DoUpdate();
    void AddInteractionObject(ObjectInteractionBase* obj);
    void RemoveInteractionObject(ObjectInteractionBase* obj);
    ObjectInteractionBase* GetInteractionObject(const engine::Transform* transform) const;
    ObjectInteractionBase* GetInteractionObject(const ObjectInteractionBase* obj) const;
    // Forgets the objects without destroying them; until they are added again, touches do not find
    // them.
    void ClearObjInteractionList() { interaction_object_list.clear(); }
    void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
    void OnDestroy() override;

private:
    // Needed by OnDestroy to end the scene-loaded subscription.
    engine::EventHandle sceneLoaded_{};
};

// Tracks one touch at a time: the finger ID is ignored, so all fingers share the same press and
// drag state.
class PlayerInteraction : public IInteraction {
public:
    explicit PlayerInteraction(engine::Camera* camera);
    ~PlayerInteraction() override;

    engine::Ref<engine::Camera> mainCamera;
    // True from a press that hit a collider until Reset; OnDrag needs it to begin a drag.
    bool _isPress = false;
    // Decides at the lift whether the object gets a drag end or a click up.
    bool _isDrap = false;
    Point _clickPos;
    engine::Ref<ObjectInteractionManager> objInteractionManager;
    // Object found by the last press. It does not follow a drag that moves on to another cell; the
    // context's target does.
    engine::Ref<ObjectInteractionBase> objectInteraction;
    InteractionContext* Context = nullptr;

    void AddTouchListen();
    void RemoveTouchListen();
    void OnTouchDown(int fingerId, Point point) override;
    void OnTouchUp(int fingerId, Point point) override;
    void OnDrag(int fingerId, Point point) override;
    void AddListenCallBack(std::function<void()>) override {}
    void TouchUpEvent(Point point);
    void CheckOnDrap(Point point);
    void Reset();
    static bool IsPointerOverUIObject(Point point);

private:
    ObjectInteractionBase* ObjectUnder(Point point, engine::Transform** hitTransform) const;
    // Valid while listening_ is true; RemoveTouchListen uses them to detach exactly what was
    // added.
    engine::EventHandle down_{}, up_{}, pressed_{};
    bool listening_ = false;
};

// Interaction side of a map cell. It sits on the same scene object as its GridPoint, whose state
// decides what a click or a drag does.
class GridInteraction : public ObjectInteractionBase {
public:
    engine::Ref<Game::Map::MapMaker> mapMaker;
    engine::Ref<Game::Map::GridPoint> gridPoint;

    std::vector<InteractionType> InteractionTypes() const override;
    bool IsDontDestory() const override { return true; }
    void DoStart() override;
    void ClickDownCallBackEvent(Point point, engine::Transform* transform) override;
    void ClickUpCallBackEvent(Point point, engine::Transform* transform) override;
    void LongClickCallBackEvent(Point, engine::Transform*) override {}
    void DragCallBackEvent(Point point, engine::Transform* transform) override;
    void DragEndCallBackEvent(Point point, engine::Transform* transform) override;
    void OtherAreaUpCallBaclEvent(Point point, engine::Transform* transform) override;
    // Empty so that a cell stays in its place in the grid while a drag passes over it.
    void OnDrapMove(Point) override {}

private:
    int GridID() const;
};

// A piece that follows the finger and is solved when dragged over a collider tagged "Decode".
class BakedCornInteraction : public ObjectInteractionBase {
public:
    // World position the piece returns to when it is let go.
    engine::Vector3 startPos;

    std::vector<InteractionType> InteractionTypes() const override;
    // Scene loads do not change this object's visibility through the registry.
    bool IsDontDestory() const override { return false; }
    void DoStart() override;
    void ClickDownCallBackEvent(Point, engine::Transform*) override {}
    void ClickUpCallBackEvent(Point, engine::Transform*) override {}
    void LongClickCallBackEvent(Point, engine::Transform*) override {}
    void DragCallBackEvent(Point point, engine::Transform* transform) override;
    void DragEndCallBackEvent(Point point, engine::Transform* transform) override;
    void OtherAreaUpCallBaclEvent(Point, engine::Transform*) override {}
};

}  // namespace Game::Interaction
