#pragma once
// The shake prop: a reader of the accelerometer on the main camera, and the HUD's turning
// of a sharp change of acceleration into pushes on the table objects.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

// What the in-match HUD keeps of the shake, with its tuning (the debug panel may change it).
struct PhoneShake {
    double last_x = 0, last_y = 0, last_z = 0;
    float sensibility = 1.6f;
    float forceMultiple = 2.3f;
    bool isStressedAlone = true;
    bool On_z = false;
    bool isShaking = false;
    bool congxShake = false;

    // One reading in g.
    void Shake(double x, double y, double z);
    // A push on every table object with a rigid body, each scaled by its own draw of 900..999.
    static void ShouLi(float x, float y, float z);
};

class GSensorCtr : public engine::Behaviour {
public:
    static inline float curX = 0, curY = 0, curZ = 0;
    static inline engine::Vector3 GSensorDir{};
    static inline bool debugPos = false;
    engine::Vector3 lastGsensorDir{};

    void CheckGSensorPos();
    void Update() override { CheckGSensorPos(); }
    void VisitFields(engine::FieldVisitor&) override {}
};
