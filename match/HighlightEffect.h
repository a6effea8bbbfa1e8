#pragma once
// The outline highlight of 3D objects: a flashing outline between two colours at a
// frequency, switched on and off per object; an occluder cuts off outlines behind it. The
// renderer reads these settings; the component itself keeps them.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

class HighlightableObject : public engine::Behaviour {
public:
    bool flashing = false;
    bool occluder = false;
    engine::Color color1 = engine::Color::yellow();
    engine::Color color2 = engine::Color::yellow();
    float frequency = 1;
    int materialReads = 0;

    void ReinitMaterials() { ++materialReads; }
    void FlashingOn(engine::Color a, engine::Color b, float f) {
        color1 = a;
        color2 = b;
        frequency = f;
        flashing = true;
    }
    void FlashingOff() { flashing = false; }
    void OccluderOn() { occluder = true; }

    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("flashing", flashing);
        v.Field("occluder", occluder);
        v.Field("color1", color1);
        v.Field("color2", color2);
        v.Field("frequency", frequency);
    }
};
