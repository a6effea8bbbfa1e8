#pragma once
// Scene components developers attach to objects of test scenes to try screens, tweens and
// highlighting by touch; no code creates them.
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class Image;
class Collider;
}  // namespace engine

// Flashes the outline of the renderer on its object between two colours at a frequency
// (the object highlighting the hover test uses), drawn with the renderer's outline.
class HighlightableObject : public engine::Behaviour {
public:
    void FlashingOn(engine::Color from, engine::Color to, float frequency);
    void FlashingOff();
    bool flashing() const { return flashing_; }
    void Update() override;
    void OnDisable() override { FlashingOff(); }

private:
    bool flashing_ = false;
    engine::Color from_, to_;
    float frequency_ = 1, time_ = 0;
};

// Farm: counts presses; from the third on also goes back to the first scene; every press
// takes a honey image from the collection pool (hidden) and opens the collection tip.
class GoHomeTest : public engine::Behaviour {
public:
    int i = 0;
    void Update() override;
};

namespace Test {
// Farm: opens the random-event popup on a press.
class InputTest : public engine::Behaviour {
public:
    void Update() override;
};
}  // namespace Test

// Fades the image on its object to transparent over a second.
class TweenAnimTest : public engine::Behaviour {
public:
    engine::Ref<engine::Image> image;
    void Start() override;
};

// Flashes its object's outline yellow while the pointer is over its collider.
class HoverHighlightTest : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    bool hovered() const { return hovered_; }

private:
    engine::Ref<HighlightableObject> highlight_;
    bool hovered_ = false;
};
