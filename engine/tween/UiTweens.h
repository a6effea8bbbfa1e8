#pragma once
// Property tweens of UI widgets: anchored positions, graphic colour and alpha (images,
// raw images, texts), canvas-group alpha and image fill amount. Each tween's target is
// the widget, so Tweens::Kill(widget) ends them.
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::tween {

std::shared_ptr<Tweener<Vector2>> AnchorPos(RectTransform* rect, Vector2 end, float duration, bool snapping = false);
std::shared_ptr<Tweener<Vector2>> AnchorPosX(RectTransform* rect, float end, float duration, bool snapping = false);
std::shared_ptr<Tweener<Vector2>> AnchorPosY(RectTransform* rect, float end, float duration, bool snapping = false);
std::shared_ptr<Tweener<Color>> ColorTo(Graphic* graphic, Color end, float duration);
// Only the alpha moves: each write keeps the red, green and blue the colour has then.
std::shared_ptr<Tweener<float>> Fade(Graphic* graphic, float endAlpha, float duration);
std::shared_ptr<Tweener<float>> Fade(CanvasGroup* group, float endAlpha, float duration);
std::shared_ptr<Tweener<float>> FillAmount(Image* image, float end, float duration);

}  // namespace engine::tween
