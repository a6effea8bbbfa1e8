/*
 * Handles pointer input on the table objects, from pick to throw, and the paired automatic flight.
 * MatchInputCtr casts one ray per press and keeps the hit; each DragObject then compares that hit
 * with itself, and the one that matches lifts, follows the pointer and is thrown on release. The
 * static haveCatch and the controller's targetDragObject mark the held object, so every way out of
 * a drag must clear them. The flight gathers two objects with equal ids in the controller and
 * moves them through chained tweens into its two selection places.
 */
#include "match/DragObject.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/EventSystem.h"
#include "match/HighlightEffect.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/SelectObject.h"

ENGINE_REGISTER_COMPONENT(MatchInputCtr);
ENGINE_REGISTER_COMPONENT(DragObject);
ENGINE_REGISTER_COMPONENT(weilaiItem);
ENGINE_REGISTER_COMPONENT(DynamicDragThreshold);
ENGINE_REGISTER_COMPONENT(HighlightableObject);

using engine::Vector3;

Vector3 PrimaryPointerPosition() {
    if (engine::Input::TouchCount() > 0) {
        auto p = engine::Input::GetTouch(0).position;
        return {p.x, p.y, 0};
    }
    auto m = engine::Input::MousePosition();
    return {m.x, m.y, 0};
}

// ---- MatchInputCtr -----------------------------------------------------------------

void MatchInputCtr::VisitFields(engine::FieldVisitor& v) {
    int mask = static_cast<int>(layerMask);
    // The mask passes through an int and is written back, so a value the visitor stores reaches
    // layerMask; the casts keep all 32 bits.
    v.Field("layerMask", mask);
    layerMask = static_cast<uint32_t>(mask);
}

void MatchInputCtr::Start() { gm = MatchGameController::FindInScene(); }

void MatchInputCtr::Update() {
    // DragObject::Pick reads the hit in the same frame as the press, so this has to run before the
    // objects' own Update.
    if (!engine::Input::GetMouseButtonDown(0)) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    ray = camera->ScreenPointToRay(PrimaryPointerPosition());
    // Cleared first, so that a ray that meets nothing does not leave the collider of an earlier
    // press.
    hit = {};
    engine::Physics::Raycast(ray, hit, 1000, layerMask);
}

// ---- DragObject ----------------------------------------------------------------------

void DragObject::Start() {
    Wall_Left = engine::SceneObject::Find("Wall_Left");
    Wall_Right = engine::SceneObject::Find("Wall_Right");
    Wall_Up = engine::SceneObject::Find("Wall_Up");
    Wall_Down = engine::SceneObject::Find("Wall_Down");
    game = MatchGameController::FindInScene();
    // The limits lie inside the walls: a left wall at x = -10 gives xMin = -6.5. A wall that is
    // not found leaves its limit at 1000 or -1000.
    if (Wall_Left) xMin = Wall_Left->transform()->position().x + 3.5f;
    if (Wall_Right) xMax = Wall_Right->transform()->position().x - 3.5f;
    if (Wall_Up) zMax = Wall_Up->transform()->position().z - 6;
    if (Wall_Down) zMin = Wall_Down->transform()->position().z + 7;
    rigidbody = GetComponent<engine::RigidBody>();
    collider = GetComponent<engine::Collider>();
    selectObject = GetComponent<SelectObject>();
    // The scale at start is the size that lifting enlarges from and laying down returns to.
    defaultSize = transform()->localScale().x;
}

void DragObject::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        MatchGameController* g = game.get();
        if (!g || g->isStop || g->isGameFailure || !g->isCanTouch) return;
        Pick();
    }
    // Release comes before the drag step, so the throw uses the motion of the previous step and
    // its force is not followed by another velocity reset.
    if (engine::Input::GetMouseButtonUp(0)) MouseButtonUpFunc();
    if (isselect) DragStep();
}

void DragObject::Pick() {
    MatchGameController* g = game.get();
    MatchInputCtr* input = MatchInputCtr::Instance();
    SelectObject* so = selectObject.get();
    // haveCatch is shared by all objects, which allows one held object at a time.
    if (!g || !input || !so || haveCatch) return;
    engine::Collider* hitCollider = input->hit.collider.get();
    // Every object gets here on a press; the shared hit lets only the one under the pointer go on.
    if (!hitCollider || hitCollider->sceneObject() != sceneObject()) return;
    if (so->isSelected && g->kaishibianxiao) return;
    if (g->haveobj2.get() == so) return;
    // The object in the first place can be taken back only while no second one has joined it.
    if (g->selectedObj.get() == so && (g->haveobj2 || g->selectedObj2)) return;
    // A press on a frozen object only works on its ice: it is not lifted, even if this was the
    // last layer.
    if (so->iceboundLayer > 0) {
        so->IceboundLayerCutDown();
        if (auto* vfx = g->bingdong_VFX.get()) {
            auto* ice = engine::Instantiate(vfx, transform()->position(), transform()->rotation(), transform());
            ice->SetActive(true);
            // The effect is a child of the object, so dividing by the object's size cancels the
            // parent's scale: a size of 2 gives 1.1, which shows as 2.2. A size of zero skips the
            // division.
            float s = so->defaultSize != 0 ? 2.2f / so->defaultSize : 2.2f;
            ice->transform()->SetLocalScale({s, s, s});
            g->SelfDestruction(ice);
        }
        engine::Log::Info("冰封层数减一");
        return;
    }
    if (so->isChange) so->ReductionModel();
    if (g->autoFlyIning && !flyIn) autoFlyInPropInForce();

    isselect = true;
    // The hand takes over: a pull into the door or a shrink-back still running ends here.
    engine::tween::Tweens::Kill(transform());
    bianDa = engine::tween::Scale(transform(), defaultSize * 1.2f, 0.5f);
    // The callback can fire after the object is gone, so it holds a Ref and tests it instead of
    // using this.
    engine::Ref<DragObject> self(this);
    // Until this rise ends, DragStep leaves the height to the tween; is3f then tells it to hold y
    // at 4.
    naQi = engine::tween::MoveY(transform(), 4, 0.3f);
    naQi->OnComplete([self] {
        if (auto* d = self.get()) d->is3f = true;
    });
    curTf = input->hit.transform;
    if (engine::Camera* camera = engine::Camera::main()) {
        Vector3 at = curTf ? curTf->position() : transform()->position();
        // The z of a screen point is its depth from the camera, so subtracting 4 makes the drag
        // project onto a plane 4 units nearer.
        oriObjectScreenPos = camera->WorldToScreenPoint(at) + Vector3{0, 0, -4};
    }
    oriMousePos = PrimaryPointerPosition();
    lastPos = transform()->position();
    // Lifting the object out of the first place empties that place, so the next one put there does
    // not pair with it.
    if (g->selectedObj.get() == so) {
        g->selectedObj.Reset();
        so->isSelected = false;
    }
    haveCatch = true;
    g->targetDragObject = this;
    so->suctionForce = true;
    // All active objects with the same id are marked too, not just the held one.
    for (const auto& o : g->activeObjectsList) {
        if (!o) continue;
        if (auto* other = o->GetComponent<SelectObject>(); other && other->objectId == so->objectId)
            other->suctionForce = true;
    }
}

Vector3 DragObject::ReleaseForce(Vector3 last, Vector3 now) {
    Vector3 d = now - last;
    // A step of (0.1, 0.1, 0.2) gives the force (300, 250, 600). A rise of 0.3 would give 750 and
    // a fall of 0.1 would give -250; both are outside -50 to 600 and become 600.
    float up = d.y * 2500;
    if (last.x == 0 || last.z == 0 || up > 600 || up < -50) up = 600;
    return {d.x * 3000, up, d.z * 3000};
}

void DragObject::MouseButtonUpFunc() {
    if (!isselect) return;
    if (auto* body = rigidbody.get()) body->AddForce(ReleaseForce(lastPos, transform()->position()));
    isselect = false;
    is3f = false;
    // Pausing stops the lift where it is, and a rise cut short never reaches its callback, so is3f
    // stays false.
    if (naQi) naQi->Pause();
    if (bianDa) bianDa->Pause();
    SelectObject* so = selectObject.get();
    if (so && !so->isChange) {
        layDown = engine::tween::Scale(transform(), defaultSize, 0.5f);
        if (auto* c = collider.get()) {
            // The collider is off only until the next frame, when the routine turns it on again if
            // it still exists.
            c->SetEnabled(false);
            StartRoutine(EnableColliderNextFrame());
        }
    }
    haveCatch = false;
    if (auto* g = game.get()) g->targetDragObject.Reset();
}

engine::Routine DragObject::EnableColliderNextFrame() {
    co_await engine::NextFrame{};
    if (auto* c = collider.get()) c->SetEnabled(true);
}

void DragObject::DragStep() {
    engine::Camera* camera = engine::Camera::main();
    // Stored before the move, so that ReleaseForce sees the distance of a single step.
    lastPos = transform()->position();
    if (!camera) return;
    // Only the pointer's travel since the pick counts, so the object does not jump to the pointer:
    // picked at x = 300 with the pointer at 310, it goes to 340 when the pointer reaches 350.
    Vector3 screen = oriObjectScreenPos + (PrimaryPointerPosition() - oriMousePos);
    screen.z = oriObjectScreenPos.z;
    Vector3 m = camera->ScreenToWorldPoint(screen);
    Vector3 p = transform()->position();
    // x and z are held between the walls: with xMin = -6.5, a target of -9 becomes -6.5.
    transform()->SetPosition({std::fmin(std::fmax(m.x, xMin), xMax), is3f ? 4.0f : p.y,
                              std::fmin(std::fmax(m.z, zMin), zMax)});
    // Replaces the velocity on every step, so speed from gravity or collisions does not build up
    // while the object is held.
    if (auto* body = rigidbody.get()) body->SetVelocity({0, -12, 0});
}

// Running scale tweens must be killed before the size is set, or their next update would overwrite
// it.
void DragObject::StopTweenAndSetSize(float x, float y, float z) {
    if (layDown && layDown->IsPlaying()) {
        engine::Log::Error("变小动画进行中");
        layDown->Kill();
    }
    if (bianDa && bianDa->IsPlaying()) {
        engine::Log::Error("变大动画进行中");
        bianDa->Kill();
    }
    transform()->SetLocalScale({x, y, z});
}

// Ends a drag without a throw when the held object is disabled or destroyed. Otherwise the shared
// haveCatch would stay true and block every later pick. The isselect test keeps other objects from
// clearing a catch that is not theirs.
void DragObject::ReleaseCatch() {
    if (!isselect) return;
    isselect = false;
    haveCatch = false;
    if (auto* g = game.get(); g && g->targetDragObject.get() == this) g->targetDragObject.Reset();
}

void DragObject::OnDisable() { ReleaseCatch(); }
void DragObject::OnDestroy() { ReleaseCatch(); }

void DragObject::OnTriggerEnter(engine::Collider& other) {
    MatchGameController* g = game.get();
    SelectObject* so = selectObject.get();
    if (!g || !so) return;
    engine::SceneObject* otherObject = other.sceneObject();
    // Only layer 19, the bit of MatchInputCtr's default mask, and the ground count as contact.
    bool counts = otherObject->layer() == 19 || (g->ground && otherObject == g->ground.get());
    if (!counts) return;
    // Two objects that both still carry isAdd pass through each other and stay triggers.
    if (auto* otherRecord = otherObject->GetComponent<SelectObject>(); otherRecord && otherRecord->isAdd && so->isAdd)
        return;
    if (auto* c = collider.get()) c->SetIsTrigger(false);
    other.SetIsTrigger(false);
    // isAdd is cleared at the first counted contact, so the ripple and the star appear once per
    // object.
    if (!so->isAdd) return;
    so->isAdd = false;
    if (auto* ripple = g->FX_shuibo_lan.get()) {
        auto* fx = engine::Instantiate(ripple, transform()->position(), ripple->transform()->rotation(),
                                       g->generatorArea.get());
        fx->SetActive(true);
        g->SelfDestruction(fx);
    }
    if (auto* starTemplate = g->xingxinglan_VFX.get()) {
        auto* star = engine::Instantiate(starTemplate, transform()->position(), transform()->rotation(), transform());
        so->SetPathPoint(star);
    }
}

void DragObject::SetFlashing(bool on) {
    auto* h = sceneObject()->GetOrAddComponent<HighlightableObject>();
    if (on) {
        // The materials are collected again before flashing starts, so the outline works on the
        // object's present ones.
        h->ReinitMaterials();
        h->FlashingOn(engine::Color::yellow(), engine::Color::yellow(), 1);
    } else {
        h->FlashingOff();
    }
}

// ---- auto fly-in -----------------------------------------------------------------------

void DragObject::autoFlyInPropInForce() {
    MatchGameController* g = game.get();
    SelectObject* so = selectObject.get();
    if (!g || !so) return;
    MatchServices::Instance().playSoundEffect(14);
    // Picks are matched by id. With ids 3, 5 and 5 in turn, the first is remembered, the second
    // replaces it and stops its flashing, and the third completes the pair and starts the flight.
    if (DragObject* first = g->autoFlyInObj1.get()) {
        // Picking the remembered object again must not pair it with itself.
        if (first == this) return;
        SelectObject* firstRecord = first->selectObject.get();
        if (firstRecord && firstRecord->objectId == so->objectId) {
            g->autoFlyInObj2 = this;
            SetFlashing(true);
            AutoFlyIn();
            return;
        }
        first->SetFlashing(false);
    }
    g->autoFlyInObj1 = this;
    SetFlashing(true);
}

namespace {
// Gives an object whose flight was cut short its physics back, so it returns to the table.
void Restore(DragObject* d) {
    if (!d) return;
    d->flyIn = false;
    d->SetFlashing(false);
    // CloseComponent destroys the body during a flight; a flight cut short before that still has
    // one, and no second is added.
    if (!d->GetComponent<engine::RigidBody>()) d->rigidbody = d->sceneObject()->AddComponent<engine::RigidBody>();
    if (auto* c = d->collider.get()) c->SetEnabled(true);
}

void ReleaseSlot(engine::Ref<SelectObject>& slot, const SelectObject* keep) {
    // An occupant other than keep loses its selected flag before the slot is emptied; a null keep
    // empties the slot whoever is in it.
    if (SelectObject* s = slot.get(); s && s != keep) s->isSelected = false;
    if (slot.get() != keep) slot.Reset();
}
}  // namespace

void DragObject::AutoFlyIn() {
    MatchGameController* g = game.get();
    if (!g) return;
    // The pair is copied and the controller's slots are emptied at once, so later picks can gather
    // a new pair while this one flies.
    engine::Ref<DragObject> o1 = g->autoFlyInObj1, o2 = g->autoFlyInObj2;
    g->autoFlyInObj1.Reset();
    g->autoFlyInObj2.Reset();
    // If either object is gone, the other gets its physics back instead of flying alone.
    if (!o1 || !o2) {
        Restore(o1.get());
        Restore(o2.get());
        return;
    }
    o1->flyIn = o2->flyIn = true;
    for (DragObject* d : {o1.get(), o2.get()})
        if (auto* trail = d->GetComponent<engine::TrailRenderer>()) trail->SetEnabled(true);
    MatchServices::Instance().playSoundEffect(4);
    // A single object waiting in the first place is thrown back to the table, which frees the
    // place for the pair.
    if (SelectObject* lone = g->selectedObj.get(); lone && !g->haveobj2) {
        g->selectedObj.Reset();
        lone->isSelected = false;
        if (auto* body = lone->GetComponent<engine::RigidBody>()) body->AddForce({0, 750, 2000});
    }
    engine::Ref<MatchGameController> gref(g);
    engine::Ref<DragObject> runner(this);
    engine::tween::MoveY(o1->transform(), o1->transform()->position().y + 4, 0.3f);
    // Both rises take 0.3 seconds, so the second one's callback starts the next stage for both.
    // The lambda copies the Refs, and each stage tests them again because objects may vanish in
    // between.
    engine::tween::MoveY(o2->transform(), o2->transform()->position().y + 4, 0.3f)->OnComplete([=] {
        MatchGameController* c = gref.get();
        if (!c || !o1 || !o2) {
            Restore(o1.get());
            Restore(o2.get());
            return;
        }
        DragObject* closer = runner ? runner.get() : o2.get();
        // The bodies have to go before the flight, or physics would pull against the move and
        // rotate tweens.
        closer->CloseComponent(o1.get(), o2.get());
        SelectObject* r1 = o1->selectObject.get();
        SelectObject* r2 = o2->selectObject.get();
        if (r1) engine::tween::LocalRotate(o1->transform(), r1->RestPose(), 0.5f);
        if (r2) engine::tween::LocalRotate(o2->transform(), r2->RestPose(), 0.5f);
        o1->SetFlashing(false);
        o2->SetFlashing(false);
        if (!c->selectObjpos1 || !c->selectObjpos2) return;
        engine::tween::Move(o1->transform(), c->selectObjpos1->position(), 1);
        engine::tween::Move(o2->transform(), c->selectObjpos2->position(), 1)->OnComplete([=] {
            MatchGameController* c2 = gref.get();
            if (!c2 || !o1 || !o2) {
                Restore(o1.get());
                Restore(o2.get());
                return;
            }
            SelectObject* a = o1->selectObject.get();
            SelectObject* b = o2->selectObject.get();
            // Objects the door took in meanwhile give their places up.
            ReleaseSlot(c2->selectedObj, a);
            ReleaseSlot(c2->selectedObj2, b);
            ReleaseSlot(c2->haveobj2, nullptr);
            c2->selectedObj = a;
            c2->selectedObj2 = b;
            // The flags are set last because ReleaseSlot may just have cleared them: if b was in
            // the first slot, making room for a deselects b.
            if (a) a->isSelected = true;
            if (b) b->isSelected = true;
        });
    });
}

void DragObject::CloseComponent(DragObject* object1, DragObject* object2) {
    for (DragObject* d : {object1, object2}) {
        if (!d) continue;
        // Destroyed at once and the Ref reset, so a later release finds no body and adds no force.
        if (auto* body = d->GetComponent<engine::RigidBody>()) engine::DestroyImmediate(body);
        d->rigidbody.Reset();
    }
    if (MatchGameController::gameType == GameType::ShoesMode && object2) {
        // The settling tween scales all axes to the positive size and would undo the negative x
        // scale that mirrors the second object.
        if (layDown) layDown->Pause();
        object2->transform()->SetLocalScale({-defaultSize, defaultSize, defaultSize});
    }
    for (DragObject* d : {object1, object2})
        if (d && d->collider) d->collider->SetEnabled(false);
}

// ---- pass-through pieces and the drag threshold ------------------------------------------

void weilaiItem::OnCollisionEnter(engine::Collision& collision) {
    engine::SceneObject* o = collision.sceneObject.get();
    if (!o) return;
    auto* drag = o->GetComponent<DragObject>();
    // Only a held object becomes a trigger; OnTriggerEnter makes it solid again at its next
    // counted contact.
    if (drag && drag->IsSelect())
        if (auto* c = drag->Collider()) c->SetIsTrigger(true);
}

void DynamicDragThreshold::Start() {
    // The threshold grows with density and is rounded up: 320 dpi gives 16 pixels, 330 dpi gives
    // 17.
    if (auto* events = engine::EventSystem::current())
        events->SetPixelDragThreshold(static_cast<int>(std::ceil(engine::Screen::dpi() / 20)));
}
