/*
 * Keeps the state of one table object and switches its look. Awake records the object's own mesh,
 * material, collider and scale; ReductionModel and Thaw restore from those records, so Awake has
 * to run before a disguise or ice is applied. Ice changes the material through
 * SetMaterialWithoutGray, which respects the controller's list of grayed objects. SetPathPoint
 * hides the object behind a star and flies it along a curve, and XingXingDisappear shows it again
 * when the tween completes.
 */
#include "match/SelectObject.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TransformTweens.h"
#include "match/BezierTool.h"
#include "match/DragObject.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"

ENGINE_REGISTER_COMPONENT(SelectObject);

using engine::Vector3;

void SelectObject::VisitFields(engine::FieldVisitor& v) {
    v.Field("objectId", objectId);
    v.Field("x_fu90", x_fu90);
    v.Field("y_180", y_180);
    v.Field("x_fu90Y_180", x_fu90Y_180);
    v.Field("x_fu90Z_180", x_fu90Z_180);
    v.Field("z_180", z_180);
    v.Field("y_180Z_180", y_180Z_180);
    v.Field("x_180Y_180", x_180Y_180);
    v.Field("Y_90", Y_90);
    v.Field("Y_fu90", Y_fu90);
    v.Field("x_fu90Y_90", x_fu90Y_90);
    v.Field("z_90", z_90);
    v.Field("suctionForceTime", suctionForceTime);
    v.Field("liBaoType", liBaoType);
}

// The first flag set in table order wins; flags are not combined. With x_fu90 and z_180 both on,
// the loop stops at x_fu90 and gives (-90, 0, 0).
Vector3 SelectObject::RestPose() const {
    // The test order, which differs from the declaration order at z_180 / x_fu90Z_180.
    const std::pair<bool, Vector3> poses[] = {
        {x_fu90, {-90, 0, 0}},     {y_180, {0, 180, 0}},       {x_fu90Y_180, {-90, 180, 0}},
        {z_180, {0, 0, 180}},      {x_fu90Z_180, {-90, 0, 180}}, {y_180Z_180, {0, 180, 180}},
        {x_180Y_180, {180, 180, 0}}, {Y_90, {0, 90, 0}},          {Y_fu90, {0, -90, 0}},
        {x_fu90Y_90, {-90, 90, 0}}, {z_90, {0, 0, 90}},
    };
    for (const auto& [flag, euler] : poses)
        if (flag) return euler;
    return {0, 0, 0};
}

void SelectObject::Awake() {
    isSelected = false;
    // The x scale stands for all three axes, since ReductionModel writes it back as a uniform
    // scale.
    defaultSize = transform()->localScale().x;
    seftCollider = GetComponent<engine::Collider>();
    if (auto* filter = GetComponent<engine::MeshFilter>()) seftMesh = filter->sharedMesh();
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) seftMaterial = renderer->sharedMaterial();
}

void SelectObject::Update() {
    // An object that drops below y = -8 is put back at (0, 1, 1). Its velocity is cleared so that
    // it does not keep its falling speed, and its own collider is switched on again.
    if (transform()->position().y < -8) {
        transform()->SetPosition({0, 1, 1});
        if (auto* body = GetComponent<engine::RigidBody>()) body->SetVelocity({});
        if (auto* c = seftCollider.get()) c->SetEnabled(true);
    }
    if (suctionForce) {
        suctionForceTime -= engine::Time::deltaTime();
        // The frame that takes the timer below 0 ends the pull and refills the timer to 10 for the
        // next one.
        if (suctionForceTime < 0) {
            suctionForce = false;
            suctionForceTime = 10;
        }
    }
}

void SelectObject::Icebound() {
    iceboundLayer = 1;
    iceboundTime = 60;
    if (auto* body = GetComponent<engine::RigidBody>()) body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    auto* game = MatchGameController::Instance();
    if (!game || !seftMaterial) return;
    // The ice look is entry 1 of the list kept for this object's own material. With no such entry
    // the look stays as it is, while the body is frozen all the same.
    auto it = game->iceMaterials.find(seftMaterial.get());
    if (it != game->iceMaterials.end() && it->second.size() > 1) SetMaterialWithoutGray(it->second[1]);
}

void SelectObject::Thaw() {
    SetMaterialWithoutGray(seftMaterial);
    // None lifts every constraint of the body, including any set before the ice.
    if (auto* body = GetComponent<engine::RigidBody>()) body->SetConstraints(engine::RigidbodyConstraints::None);
    engine::Log::Info("完成解冻");
}

void SelectObject::IceboundLayerCutDown() {
    MatchServices::Instance().playSoundEffect(20);
    --iceboundLayer;
    if (iceboundLayer <= 0) {
        iceboundLayer = 0;
        Thaw();
    }
}

void SelectObject::TryClearIce() {
    // An object without ice is left alone, so its material and constraints are not reset.
    if (iceboundLayer <= 0) return;
    iceboundLayer = 0;
    Thaw();
}

// grayBackMaterials runs parallel to grayObjs. For an object that is gray now, the material is
// stored at the same index and the renderer keeps its gray; otherwise the renderer takes it at
// once.
void SelectObject::SetMaterialWithoutGray(const std::shared_ptr<engine::Material>& material) {
    if (auto* game = MatchGameController::Instance()) {
        for (size_t i = 0; i < game->grayObjs.size(); ++i) {
            if (game->grayObjs[i].get() == sceneObject()) {
                if (game->grayBackMaterials.size() <= i) game->grayBackMaterials.resize(i + 1);
                game->grayBackMaterials[i] = material;
                return;
            }
        }
    }
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(material);
}

void SelectObject::ChangeModel(SelectObject* other) {
    if (!other) return;
    changeSelectObject = other;
    isChange = true;
    if (auto* c = seftCollider.get()) c->SetEnabled(false);
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(other->seftMaterial);
    if (auto* filter = GetComponent<engine::MeshFilter>()) filter->SetSharedMesh(other->seftMesh);
    // A second disguise without a ReductionModel between them would otherwise leave two added
    // colliders on the object.
    if (auto* old = addCollider.get()) engine::DestroyImmediate(old);
    auto* added = sceneObject()->AddComponent<engine::MeshCollider>();
    added->SetConvex(true);
    if (other->seftMesh) added->SetSharedMesh(other->seftMesh);
    addCollider = added;
    if (auto* drag = GetComponent<DragObject>())
        drag->StopTweenAndSetSize(other->defaultSize, other->defaultSize, other->defaultSize);
    engine::Log::Info("隐藏模型");
}

// Undoes ChangeModel from the fields Awake filled, which ChangeModel leaves untouched.
void SelectObject::ReductionModel() {
    if (auto* filter = GetComponent<engine::MeshFilter>()) filter->SetSharedMesh(seftMesh);
    if (auto* c = seftCollider.get()) c->SetEnabled(true);
    if (auto* added = addCollider.get()) engine::DestroyImmediate(added);
    addCollider.Reset();
    transform()->SetLocalScale({defaultSize, defaultSize, defaultSize});
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(seftMaterial);
    isChange = false;
    engine::Log::Info("还原模型");
}

void SelectObject::SetRenderAndCollider(bool on) {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(on);
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(on);
}

void SelectObject::AnUnexpectedGladness(engine::SceneObject* star) {
    xingxing = star;
    if (star) {
        star->SetActive(true);
        star->transform()->SetParent(transform(), false);
        star->transform()->SetLocalPosition({});
    }
    // This switches off the object's own renderer and collider. The star is a separate child
    // object, so it stays visible.
    SetRenderAndCollider(false);
}

void SelectObject::SetPathPoint(engine::SceneObject* star) {
    if (star) {
        // The star becomes a child and inherits the object's scale, so that is divided out: with
        // defaultSize 2 the local scale is 0.25, and 0.25 * 2 gives 0.5. A size of 0 skips the
        // division.
        float s = defaultSize != 0 ? 0.5f / defaultSize : 0.5f;
        star->transform()->SetLocalScale({s, s, s});
    }
    AnUnexpectedGladness(star);
    Vector3 t{engine::Random::Range(-4.0f, 4.0f), engine::Random::Range(0.5f, 2.0f), engine::Random::Range(-4.0f, 6.0f)};
    Vector3 p = transform()->position();
    pathPoint.clear();
    pathPoint.push_back(p);
    pathPoint.push_back(t + Vector3{(p.x + t.x) / 2, 3, (p.z + t.z) / 2});
    pathPoint.push_back(t);
    movingTrack = BezierTool::Instance().GetBeizerList(pathPoint, 10);
    // The tween may outlast the object, so the callback holds a Ref and checks it.
    engine::Ref<SelectObject> self(this);
    engine::tween::Path(transform(), movingTrack, 2)->SetEase(engine::tween::Ease::Linear)->OnComplete([self] {
        if (auto* s = self.get()) s->XingXingDisappear();
    });
}

void SelectObject::XingXingDisappear() {
    if (auto* star = xingxing.get()) engine::Destroy(star);
    xingxing.Reset();
    SetRenderAndCollider(true);
}
