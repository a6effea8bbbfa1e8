#pragma once
// Touch handling of the table objects: the shared pick ray, lifting, dragging inside the
// walls, the throw on release, the pass-through pieces and the UI drag threshold.
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

class MatchGameController;
class SelectObject;

// The primary pointer: the first touch when there is one, else the mouse.
engine::Vector3 PrimaryPointerPosition();

class MatchInputCtr : public engine::Behaviour {
public:
    static MatchInputCtr* Instance() { return ms_instance.get(); }
    engine::Ref<MatchGameController> gm;
    uint32_t layerMask = 1u << 19;
    engine::Ray ray;
    engine::RaycastHit hit;

    int ExecutionOrder() const override { return -100; }
    void Awake() override { ms_instance = this; }
    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    static inline engine::Ref<MatchInputCtr> ms_instance;
};

class DragObject : public engine::Behaviour {
public:
    static inline bool haveCatch = false;

    engine::Ref<MatchGameController> game;
    engine::Ref<engine::RigidBody> rigidbody;
    engine::Vector3 lastPos;
    float xMin = -1000, xMax = 1000, zMin = -1000, zMax = 1000;
    engine::Ref<engine::SceneObject> Wall_Left, Wall_Right, Wall_Up, Wall_Down;
    engine::Ref<engine::Collider> collider;
    engine::Ref<SelectObject> selectObject;
    bool isselect = false;
    engine::Ref<engine::Transform> curTf;
    engine::Vector3 oriMousePos, oriObjectScreenPos;
    float defaultSize = 1;
    bool is3f = false;
    bool flyIn = false;
    engine::tween::TweenPtr naQi, bianDa, layDown;
    // Declared with the drag and read by nothing: the pick's offset and screen depth, the
    // pick ray's mask, ray and hit, a velocity and a click flag.
    engine::Vector3 mOffset;
    float mZCoord = 0;
    uint32_t layerMask = 0;
    engine::Ray ray;
    engine::RaycastHit hit;
    engine::Vector3 currentVelocity;
    bool isClick = false;

    engine::Collider* Collider() const { return collider.get(); }
    bool IsSelect() const { return isselect; }

    void MouseButtonUpFunc();
    // The throw of a release: the last frame's motion, with the vertical part fixed at 600
    // for a flick up or a drop, or when the drag never left its start line.
    static engine::Vector3 ReleaseForce(engine::Vector3 lastPos, engine::Vector3 position);
    void StopTweenAndSetSize(float x, float y, float z);
    void autoFlyInPropInForce();
    void AutoFlyIn();
    void CloseComponent(DragObject* object1, DragObject* object2);
    // Turns the object's outline flashing on or off.
    void SetFlashing(bool on);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Pick();
    void DragStep();
    engine::Routine EnableColliderNextFrame();
    void ReleaseCatch();
};

// A scene piece that a held object passes through and a free one bounces off.
class weilaiItem : public engine::Behaviour {
public:
    void OnCollisionEnter(engine::Collision& collision) override;
};

// Sets the UI drag threshold from the screen density.
class DynamicDragThreshold : public engine::Behaviour {
public:
    void Start() override;
};
