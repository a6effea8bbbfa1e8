#pragma once
// The outline highlight of 3D objects: a flashing outline between two colours at a
// frequency, switched on and off per object; an occluder cuts off outlines behind it. Each
// frame it hands the outline of the moment to the object's mesh renderers, which draw it.
#include <cmath>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"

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

    // The colour swings from color1 to color2 and back `frequency` times a second.
    engine::Color CurrentColor() const {
        float phase = std::fmod(engine::Time::time() * frequency, 1.0f);
        float t = phase < 0.5f ? phase * 2 : 2 - phase * 2;
        return engine::Color::Lerp(color1, color2, t);
    }
    // Off and already handed out as off: nothing to walk this frame.
    void LateUpdate() override {
        if (flashing || shownOn_) Apply(flashing);
    }
    void OnDisable() override { Apply(false); }

    void Apply(bool on) {
        engine::Color c = CurrentColor();
        for (auto* r : sceneObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) r->SetOutline(on, c);
        shownOn_ = on;
    }

    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("flashing", flashing);
        v.Field("occluder", occluder);
        v.Field("color1", color1);
        v.Field("color2", color2);
        v.Field("frequency", frequency);
    }

private:
    bool shownOn_ = true;  // what the renderers last got (unknown at first: handed out once)
};
