/*
 * Builds tweens over UI widget properties by handing a getter, a setter, an end value and a
 * duration to detail::PropertyTween. The anchored-position variants share one helper that adds the
 * axis and snapping options, while the rest go there directly. The lambdas capture nothing and
 * reach the widget through the reference they are passed.
 */
#include "engine/tween/UiTweens.h"

#include "engine/tween/Guard.h"

namespace engine::tween {
namespace {

std::shared_ptr<Tweener<Vector2>> Anchored(RectTransform* rect, Vector2 end, float duration, unsigned axes,
                                           bool snapping) {
    auto t = detail::PropertyTween<Vector2>(
        rect, [](RectTransform& r) { return r.anchoredPosition(); },
        [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); }, end, duration);
    // Options are set only when they differ from a plain two-axis, unsnapped move.
    if (axes != AxisAll || snapping) t->SetOptions(axes, snapping);
    return t;
}

}  // namespace

std::shared_ptr<Tweener<Vector2>> AnchorPos(RectTransform* rect, Vector2 end, float duration, bool snapping) {
    return Anchored(rect, end, duration, AxisAll, snapping);
}
std::shared_ptr<Tweener<Vector2>> AnchorPosX(RectTransform* rect, float end, float duration, bool snapping) {
    // The 0 fills the unused y slot; AxisX is what keeps the tween from heading for y = 0.
    return Anchored(rect, {end, 0}, duration, AxisX, snapping);
}
std::shared_ptr<Tweener<Vector2>> AnchorPosY(RectTransform* rect, float end, float duration, bool snapping) {
    return Anchored(rect, {0, end}, duration, AxisY, snapping);
}

std::shared_ptr<Tweener<Color>> ColorTo(Graphic* graphic, Color end, float duration) {
    return detail::PropertyTween<Color>(
        graphic, [](Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.SetColor(c); }, end, duration);
}

std::shared_ptr<Tweener<float>> Fade(Graphic* graphic, float endAlpha, float duration) {
    return detail::PropertyTween<float>(
        graphic, [](Graphic& g) { return g.color().a; },
        [](Graphic& g, float a) {
            // Read the colour at write time: a copy captured at creation would undo red, green or
            // blue changes made while the fade runs. ColorTo writes alpha too, so with both
            // running the later write wins.
            Color c = g.color();
            c.a = a;
            g.SetColor(c);
        },
        endAlpha, duration);
}

// SetAlpha clamps to 0..1, so a tweened value of 1.2 is stored as 1.
std::shared_ptr<Tweener<float>> Fade(CanvasGroup* group, float endAlpha, float duration) {
    return detail::PropertyTween<float>(
        group, [](CanvasGroup& g) { return g.alpha(); }, [](CanvasGroup& g, float a) { g.SetAlpha(a); }, endAlpha,
        duration);
}

std::shared_ptr<Tweener<float>> FillAmount(Image* image, float end, float duration) {
    return detail::PropertyTween<float>(
        image, [](Image& i) { return i.fillAmount(); }, [](Image& i, float f) { i.SetFillAmount(f); }, end, duration);
}

}  // namespace engine::tween
