/*
 * Turns sharp changes of the accelerometer reading into pushes on the table objects. Every frame
 * the component reads the sensor and passes a changed reading to the open HUD. The shake state
 * compares it, axis by axis, with the reading before: a jump over the threshold pushes the
 * objects, and the first calm reading after it ends the shake and sets a flag and a timer on the
 * controller.
 */
#include "match/PhoneShake.h"

#include <algorithm>

#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"

ENGINE_REGISTER_COMPONENT(GSensorCtr);

void GSensorCtr::CheckGSensorPos() {
    const engine::Vector3 a = engine::Input::Acceleration();
    curX = a.x;
    curY = a.y;
    curZ = a.z;
    GSensorDir = a;
    if (debugPos) engine::Log::Warning(engine::Format("{0},{1},{2}", curX, curY, curZ));
    // A squared length: a reading within 0.00001 of the last one kept is dropped.
    if ((GSensorDir - lastGsensorDir).sqrMagnitude() < 1e-10f) return;
    lastGsensorDir = GSensorDir;
    MatchHud& hud = MatchGameController::Hud();
    if (hud.IsOpen()) hud.Shake(curX, curY, curZ);
}

void PhoneShake::Shake(double x, double y, double z) {
    const double dx = x - last_x, dy = y - last_y, dz = z - last_z;
    const double s = sensibility;
    MatchGameController* g = MatchGameController::Instance();
    if (dx > s || dx < -s || dy > s || dy < -s || dz > s || dz < -s) {
        if (g && !g->isStop && !g->isGameFailure) {
            isShaking = true;
            if (isStressedAlone) {
                // The swing is clamped before scaling: dx = 4 becomes 3, times 2.3 gives 6.9. The
                // y push comes from dz and the z push from dy.
                const float fx = static_cast<float>(std::clamp(dx, -3.0, 3.0)) * forceMultiple;
                const float fy = static_cast<float>(std::clamp(dz, -2.0, 2.0)) * forceMultiple;
                const float fz = On_z ? 0.0f : static_cast<float>(std::clamp(dy, -1.0, 2.0)) * forceMultiple;
                ShouLi(fx, fy, fz);
            }
        }
        congxShake = true;
    } else {
        // Runs once per shake, on the first calm reading, as congxShake is cleared here.
        if (congxShake) {
            congxShake = false;
            if (g) {
                g->pingbi2 = true;
                g->pingbiTime2 = 5;
            }
        }
        isShaking = false;
    }
    last_x = x;
    last_y = y;
    last_z = z;
}

void PhoneShake::ShouLi(float x, float y, float z) {
    MatchGameController* g = MatchGameController::Instance();
    if (!g) return;
    for (auto& o : g->activeObjectsList) {
        const float k = static_cast<float>(engine::Random::Range(900, 1000));
        if (auto* body = o ? o->GetComponent<engine::RigidBody>() : nullptr)
            body->AddForce(engine::Vector3(k * x, k * y, k * z), engine::ForceMode::Force);
    }
}
