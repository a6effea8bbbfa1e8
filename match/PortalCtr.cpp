/*
 * Takes table objects into the door's two slots, throws back those that don't belong, and runs the
 * exclusion zone beside it. An object entering the door is judged against the first slot: it is
 * drawn in, refused or left alone. A drawn object names its slot on the controller, flies there,
 * and is marked selected only on arrival; from then on it is pinned to its point while it stays in
 * the trigger. Leaving the trigger frees the slot. Both components share the same throw and read
 * the slots from the controller.
 */
#include "match/PortalCtr.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "match/DragObject.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/SelectObject.h"

ENGINE_REGISTER_COMPONENT(PortalCtr);
ENGINE_REGISTER_COMPONENT(ExcludeCtr);

using engine::Vector3;

void PortalCtr::VisitFields(engine::FieldVisitor& v) { v.Field("collider", collider); }

void PortalCtr::Start() { gm = MatchGameController::FindInScene(); }

engine::Routine PortalCtr::IsTriggerTrue(engine::Ref<engine::Collider> col) {
    if (col) col->SetIsTrigger(true);
    co_await engine::WaitForSeconds{1};
    // The object may be destroyed during the wait, so the reference is tested again.
    if (col) col->SetIsTrigger(false);
}

void ThrowBack(SelectObject* object, engine::Behaviour& owner) {
    if (auto* body = object->GetComponent<engine::RigidBody>()) {
        // The old velocity is cleared first, so the throw doesn't depend on how fast the object
        // came in.
        body->SetVelocity({});
        body->AddForce({0, 750, 1200});
    }
    owner.StartRoutine(PortalCtr::IsTriggerTrue(object->GetComponent<engine::Collider>()));
}

void PortalCtr::OnTriggerEnter(engine::Collider& other) {
    MatchGameController* g = gm.get();
    // Nothing is judged while the controller has a targetDragObject or the HUD reports shaking, so
    // objects tossed about by a shake aren't taken in.
    if (!g || g->targetDragObject || MatchGameController::Hud().IsShaking()) return;
    TriggerJudgment(other);
}

void PortalCtr::TriggerJudgment(engine::Collider& col) {
    MatchGameController* g = gm.get();
    SelectObject* x = col.GetComponent<SelectObject>();
    if (!g || !x) return;
    SelectObject* slot1 = g->selectedObj.get();
    // The first slot decides which objectId the door accepts; a different one is thrown back and
    // the waiting object bounces.
    if (slot1 && x->objectId != slot1->objectId) {
        Reject(x);
        return;
    }
    // With both slots empty the object goes to the first one, provided it has suctionForce and no
    // automatic fly-in is running. Otherwise it is left where it is, without a throw.
    if (!slot1 && !g->selectedObj2) {
        if (x->suctionForce && !g->autoFlyIning && g->selectObjpos1) {
            MoveToAdsorptionPoint(x, g->selectObjpos1->position(), 1);
            if (!g->pingbi) MatchGameController::VibrateIfOn(30);
        }
        return;
    }
    // From here the ids match, since a mismatch has returned above. haveobj2 keeps the second slot
    // reserved while an object is still flying to it, so a third one with the same id can't be
    // drawn in as well.
    if (slot1 && !g->selectedObj2 && x != slot1 && !g->haveobj2 && x->suctionForce && !g->autoFlyIning &&
        g->selectObjpos2) {
        MoveToAdsorptionPoint(x, g->selectObjpos2->position(), 2);
    }
}

void PortalCtr::MoveToAdsorptionPoint(SelectObject* x, Vector3 target, int slot) {
    MatchGameController* g = gm.get();
    if (!g || !x) return;
    engine::tween::LocalRotate(x->transform(), x->RestPose(), 0.4f);
    // The first slot is filled at the start of the flight, so an object entering during the next
    // 0.5 s is already judged against it. The second slot is filled on arrival, with haveobj2
    // standing in until then.
    if (slot == 1) g->selectedObj = x;
    if (slot == 2) {
        g->haveobj2 = x;
        if (MatchGameController::gameType == GameType::ShoesMode) {
            if (auto* drag = x->GetComponent<DragObject>()) {
                if (drag->layDown) drag->layDown->Pause();
                float d = drag->defaultSize;
                // The negative x scale mirrors the second object, so that two objects of one shape
                // form a left and a right.
                x->transform()->SetLocalScale({-d, d, d});
            }
        }
    }
    // Speed left over from physics would work against the tween.
    if (auto* body = x->GetComponent<engine::RigidBody>()) body->SetVelocity({});
    engine::Ref<SelectObject> xr(x);
    engine::Ref<MatchGameController> gr(g);
    // The callback runs 0.5 s later, when the object or the controller may be gone, so it holds
    // references and tests both. An object that lost its reservation on the way doesn't enter the
    // second slot.
    engine::tween::Move(x->transform(), target, 0.5f)->OnComplete([xr, gr, slot] {
        SelectObject* o = xr.get();
        MatchGameController* c = gr.get();
        if (!o || !c) return;
        if (slot == 2 && c->haveobj2.get() == o) {
            c->selectedObj2 = o;
            c->haveobj2.Reset();
        }
        // Only an object still named by its slot arrives there.
        if ((slot == 1 && c->selectedObj.get() == o) || (slot == 2 && c->selectedObj2.get() == o)) o->isSelected = true;
    });
}

void PortalCtr::Reject(SelectObject* x) {
    MatchGameController* g = gm.get();
    ThrowBack(x, *this);
    // Either flag mutes the vibration; pingbi2 is also set at the end of a phone shake.
    if (g && !g->pingbi && !g->pingbi2) MatchGameController::VibrateIfOn(75);
    if (g && g->selectedObj) QBulletEffect(g->selectedObj.get());
}

// A squash and stretch of four steps of 0.1 s. With d = 2, y goes to 1.9, x to 2.1, y to 2.1, and
// then the whole scale returns to 2. The sizes come from defaultSize and not from the current
// scale, so repeated bounces don't add up.
void PortalCtr::QBulletEffect(SelectObject* object) {
    if (!object) return;
    float d = object->defaultSize;
    engine::Transform* t = object->transform();
    engine::Ref<engine::Transform> tr(t);
    qBullet = engine::tween::Tweens::NewSequence();
    qBullet->Append(engine::tween::ScaleY(t, 0.95f * d, 0.1f));
    auto sx = engine::tween::ScaleX(t, 1.05f * d, 0.1f);
    // These two tweens are started outside the sequence and run alongside its third step. The last
    // step then brings all axes back to d.
    sx->OnComplete([tr, d] {
        if (!tr) return;
        engine::tween::ScaleX(tr.get(), 0.95f * d, 0.1f);
        engine::tween::ScaleZ(tr.get(), 1.05f * d, 0.1f);
    });
    qBullet->Append(sx);
    qBullet->Append(engine::tween::ScaleY(t, 1.05f * d, 0.1f));
    qBullet->Append(engine::tween::Scale(t, d, 0.1f));
}

void PortalCtr::OnTriggerStay(engine::Collider& other) {
    MatchGameController* g = gm.get();
    SelectObject* x = other.GetComponent<SelectObject>();
    // isSelected is set on arrival, so an object still in flight isn't snapped to its point.
    if (!g || !x || !x->isSelected) return;
    engine::Transform* point = nullptr;
    if (g->selectedObj.get() == x) point = g->selectObjpos1.get();
    else if (g->selectedObj2.get() == x) point = g->selectObjpos2.get();
    if (!point) return;
    x->transform()->SetPosition(point->position());
    if (auto* body = x->GetComponent<engine::RigidBody>()) body->SetVelocity({});
    x->transform()->SetLocalEulerAngles(x->RestPose());
}

void PortalCtr::OnTriggerExit(engine::Collider& other) {
    MatchGameController* g = gm.get();
    if (!g) return;
    // An object on layer 19 becomes solid as soon as it leaves, without waiting for the end of its
    // second as a trigger.
    if (other.sceneObject()->layer() == 19) other.SetIsTrigger(false);
    SelectObject* x = other.GetComponent<SelectObject>();
    if (!x) return;
    // When the first object leaves, the second slot is emptied too, as its object was accepted
    // only for matching the first. This is held off while kaishibianxiao is set.
    if (g->selectedObj.get() == x && !g->kaishibianxiao) {
        g->selectedObj.Reset();
        if (SelectObject* second = g->selectedObj2.get()) {
            second->isSelected = false;
            g->selectedObj2.Reset();
        }
        x->isSelected = false;
    }
    // Reached with a match only while kaishibianxiao is set, because the block above has otherwise
    // emptied the slot. Here the second slot keeps its object.
    if (g->selectedObj.get() == x) {
        x->isSelected = false;
        g->selectedObj.Reset();
    }
    if (g->selectedObj2.get() == x) {
        x->isSelected = false;
        g->selectedObj2.Reset();
    }
}

// ---- ExcludeCtr ------------------------------------------------------------------------

void ExcludeCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("collider", collider);
    v.Field("guoCollider", guoCollider);
}

void ExcludeCtr::Start() { gm = MatchGameController::FindInScene(); }

void ExcludeCtr::Update() {
    time -= engine::Time::deltaTime();
    // The zone's collider is switched on and off in turns of about one second. An object resting
    // inside can therefore enter anew when it comes back on.
    if (time < 0) {
        time = 1;
        isOnpen = !isOnpen;
        if (collider) collider->SetEnabled(isOnpen);
    }
    MatchHud& hud = MatchGameController::Hud();
    // While the HUD is shaking this collider is solid and holds objects back; otherwise they pass
    // through it.
    if (guoCollider && hud.IsOpen()) guoCollider->SetIsTrigger(!hud.IsShaking());
}

void ExcludeCtr::OnTriggerEnter(engine::Collider& other) {
    MatchGameController* g = gm.get();
    SelectObject* x = other.GetComponent<SelectObject>();
    if (!x || other.sceneObject()->layer() != 19) return;
    // Objects that hold a slot of the door are not thrown out.
    if (g && (g->selectedObj.get() == x || g->selectedObj2.get() == x)) return;
    ThrowBack(x, *this);
}
