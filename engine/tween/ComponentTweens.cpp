/*
 * Builds the light colour tween on PropertyTween, whose weak handle ends the tween once the light
 * is gone.
 */
#include "engine/tween/ComponentTweens.h"

#include "engine/tween/Guard.h"

namespace engine::tween {

std::shared_ptr<Tweener<Color>> LightColor(Light* light, Color end, float duration) {
    return detail::PropertyTween<Color>(
        light, [](Light& l) { return l.color(); }, [](Light& l, Color c) { l.SetColor(c); }, end, duration);
}

}  // namespace engine::tween
