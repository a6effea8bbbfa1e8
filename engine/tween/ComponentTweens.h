#pragma once
// Property tweens of render components. Each tween's target is the component.
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

std::shared_ptr<Tweener<Color>> LightColor(Light* light, Color end, float duration);

}  // namespace engine::tween
