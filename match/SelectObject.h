#pragma once
// The record of every table object: its model id (two objects pair when their ids are equal),
// gift kind, rest pose in the door, door-slot and door-pull state, ice, disguise and the hop
// of an extra object.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

class SelectObject : public engine::Behaviour {
public:
    int objectId = 0;
    bool isSelected = false;
    bool x_fu90 = false, y_180 = false, x_fu90Y_180 = false, x_fu90Z_180 = false, z_180 = false, y_180Z_180 = false,
         x_180Y_180 = false, Y_90 = false, Y_fu90 = false, x_fu90Y_90 = false, z_90 = false;
    float defaultSize = 1;
    bool suctionForce = false;
    float suctionForceTime = 10;
    int liBaoType = 0;
    int iceboundLayer = 0;
    float iceboundTime = 0;
    bool isChange = false;
    engine::Ref<SelectObject> changeSelectObject;
    engine::Ref<engine::Collider> seftCollider;
    std::shared_ptr<engine::Mesh> seftMesh;
    engine::Ref<engine::MeshCollider> addCollider;
    std::shared_ptr<engine::Material> seftMaterial;
    std::vector<engine::Vector3> pathPoint;
    std::vector<engine::Vector3> movingTrack = std::vector<engine::Vector3>(10);
    bool isAdd = false;
    engine::Ref<engine::SceneObject> xingxing;

    // The local rotation of the rest pose, as Euler degrees.
    engine::Vector3 RestPose() const;

    void Icebound();
    void IceboundLayerCutDown();
    void TryClearIce();
    void SetMaterialWithoutGray(const std::shared_ptr<engine::Material>& material);
    void ChangeModel(SelectObject* other);
    void ReductionModel();
    void SetPathPoint(engine::SceneObject* star);
    void AnUnexpectedGladness(engine::SceneObject* star);
    void XingXingDisappear();

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Thaw();
    void SetRenderAndCollider(bool on);
};
