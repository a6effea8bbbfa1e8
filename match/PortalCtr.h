#pragma once
// The door with its two slots, and the exclusion zone beside it.
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

class MatchGameController;
class SelectObject;

class PortalCtr : public engine::Behaviour {
public:
    engine::Ref<MatchGameController> gm;
    engine::Ref<engine::Collider> collider;
    static inline engine::tween::SequencePtr qBullet;

    void TriggerJudgment(engine::Collider& col);
    void MoveToAdsorptionPoint(SelectObject* object, engine::Vector3 target, int slot);
    void QBulletEffect(SelectObject* object);
    // The collider passes through others for 1 s (while it still exists).
    static engine::Routine IsTriggerTrue(engine::Ref<engine::Collider> col);

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Reject(SelectObject* object);
};

class ExcludeCtr : public engine::Behaviour {
public:
    engine::Ref<MatchGameController> gm;
    float time = 1;
    bool isOnpen = true;
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::Collider> guoCollider;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// Throws a table object back: velocity zero, then the push (0, 750, 1200) as a trigger for 1 s.
void ThrowBack(SelectObject* object, engine::Behaviour& owner);
