/*
 * Fits four walls to the camera's view by casting a ray through the middle of each screen edge
 * onto the table plane, and returns objects that touch a catch trigger to one fixed spot. Cubes is
 * read by index in the order left, right, up, down, matching the screen points, so the list must
 * keep that order. Placement happens once, in Start.
 */
#include "match/WallCtr.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "match/MatchGameController.h"
#include "match/SelectObject.h"

ENGINE_REGISTER_COMPONENT(WallCtr);
ENGINE_REGISTER_COMPONENT(CheckWallCtr);

using engine::Vector3;

void WallCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("m_camera", m_camera);
    v.Field("plane", plane);
    v.Field("Cubes", Cubes);
}

void WallCtr::Start() {
    const bool pvp = MatchGameController::gameType == GameType::PVPMode && MatchGameController::Instance();
    if (pvp && Cubes.size() > 2 && Cubes[2]) {
        if (auto* second = Cubes[2]->transform()->GetChild(1)) second->sceneObject()->SetActive(true);
    }
    const int w = engine::Screen::width(), h = engine::Screen::height();
    left = {0, static_cast<float>(h / 2), 12};
    right = {static_cast<float>(w), static_cast<float>(h / 2), 12};
    up = {static_cast<float>(w / 2), static_cast<float>(h), 12};
    down = {static_cast<float>(w / 2), 0, 12};
    engine::Camera* camera = m_camera.get();
    if (!camera || !plane) return;
    const Vector3 origin = plane->position();
    const Vector3 normal = plane->up();
    const Vector3 points[4] = {left, right, up, down};
    for (size_t i = 0; i < 4 && i < Cubes.size(); ++i) {
        engine::SceneObject* wall = Cubes[i].get();
        if (!wall) continue;
        engine::Ray ray = camera->ScreenPointToRay(points[i]);
        float denom = Vector3::Dot(normal, ray.direction);
        // A ray nearly parallel to the plane has no usable crossing, so the wall keeps its scene
        // position, as it does when the crossing lies behind the camera.
        if (std::fabs(denom) < 1e-6f) continue;
        float t = Vector3::Dot(origin - ray.origin, normal) / denom;
        if (t <= 0) continue;
        Vector3 hit = ray.origin + ray.direction * t;
        Vector3 p = wall->transform()->position();
        switch (i) {
            // PVP limits how far out the side walls may stand: a hit at x = -9 gives -10.9,
            // clamped to -8.5. The wall's height is kept.
            case 0: p.x = pvp ? std::clamp(hit.x - 1.9f, -8.5f, 0.0f) : hit.x - 1.9f; p.z = hit.z; break;
            case 1: p.x = pvp ? std::clamp(hit.x + 1.9f, 0.0f, 8.5f) : hit.x + 1.9f; p.z = hit.z; break;
            case 2: p.x = hit.x; p.z = pvp ? hit.z - 0.5f : hit.z + 0.5f; break;
            default: p.x = hit.x; p.z = hit.z - 1; break;
        }
        wall->transform()->SetPosition(p);
    }
}

void CheckWallCtr::OnTriggerStay(engine::Collider& other) {
    SelectObject* x = other.GetComponent<SelectObject>();
    if (!x) return;
    x->transform()->SetPosition({0, 1, 1});
    // Without this the object would keep its escape speed after the move.
    if (auto* body = x->GetComponent<engine::RigidBody>()) body->SetVelocity({});
    other.SetEnabled(true);
}
