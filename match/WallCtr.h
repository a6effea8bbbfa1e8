#pragma once
// The four table walls, placed once at the start of the match scene just outside what the
// camera shows, and the catch zone that brings escaped objects back.
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {
class Camera;
class Collider;
}  // namespace engine

class WallCtr : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> m_camera;
    engine::Ref<engine::Transform> plane;
    engine::Vector3 left, right, up, down;
    std::vector<engine::Ref<engine::SceneObject>> Cubes;

    // Before the table objects take their drag limits from the walls.
    int ExecutionOrder() const override { return -200; }
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class CheckWallCtr : public engine::Behaviour {
public:
    void OnTriggerStay(engine::Collider& other) override;
};
