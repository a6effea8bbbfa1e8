/*
 * Builds ready-made tweens and sequences on the engine's tween library. The simple helpers forward
 * to it, while those made from a getter and a setter capture an engine::Ref and test it on every
 * call, so a step after the target has gone does nothing. Squash turns a table of scale steps into
 * one sequence, and the TweenEffectManager component plays the two tables on its test object at
 * start and on mouse clicks.
 */
#include "ui/TweenHelpers.h"

#include "engine/Input.h"
#include "engine/tween/UiTweens.h"

ENGINE_REGISTER_COMPONENT(TweenEffectManager);

using engine::Vector3;
namespace tw = engine::tween;

std::shared_ptr<tw::Tweener<engine::Vector2>> TweenExtension::DoAnchorPosX(engine::RectTransform* target,
                                                                           float endValue, float duration,
                                                                           bool snapping) {
    return tw::AnchorPosX(target, endValue, duration, snapping);
}

std::shared_ptr<tw::Tweener<float>> TweenExtension::DoAlpha(engine::Image* target, float endValue, float duration) {
    return tw::Fade(target, endValue, duration);
}

std::shared_ptr<tw::Tweener<float>> TweenExtension::DoAlpha(engine::RawImage* target, float endValue, float duration) {
    return tw::Fade(target, endValue, duration);
}

// Despite the name it takes a single float and calls the same Fade as the alpha helpers, so it
// does not blend to another colour.
std::shared_ptr<tw::Tweener<float>> TweenExtension::DoTextColor(engine::Text* target, float endValue, float duration) {
    return tw::Fade(target, endValue, duration);
}

std::shared_ptr<tw::TextTweener> TweenExtension::DOText(engine::Text* target, std::string endValue, float duration,
                                                        bool richTextEnabled, tw::ScrambleMode scrambleMode,
                                                        std::string scrambleChars) {
    engine::Ref<engine::Text> ref(target);
    // The getter and setter hold the checked reference, not the raw pointer, because they run long
    // after this call returns. A missing text reads as empty.
    auto t = tw::Tweens::ToText([ref] { return ref ? ref->text() : std::string(); },
                                [ref](std::string s) {
                                    if (ref) ref->SetText(std::move(s));
                                },
                                std::move(endValue), duration, richTextEnabled, scrambleMode, std::move(scrambleChars));
    // Gives the tween its target together with a test of whether that target still exists.
    t->SetTarget(target, [ref] { return ref.get() != nullptr; });
    return t;
}

std::shared_ptr<tw::Tweener<float>> TweenExtension::DOFade(engine::CanvasGroup* target, float endValue,
                                                           float duration) {
    return tw::Fade(target, endValue, duration);
}

std::shared_ptr<tw::Tweener<Vector3>> TweenCheckNull::DoScaleCheckNull(engine::Transform* transf, Vector3 targetScale,
                                                                       float duration) {
    engine::Ref<engine::Transform> ref(transf);
    // With no transform the getter answers (1, 1, 1) and the setter skips its write, so a null
    // transf still yields a tween object.
    return tw::Tweens::To<Vector3>([ref] { return ref ? ref->localScale() : Vector3::one(); },
                                   [ref](Vector3 v) {
                                       if (ref) ref->SetLocalScale(v);
                                   },
                                   targetScale, duration);
}

std::shared_ptr<tw::Tweener<Vector3>> TweenCheckNull::DoMoveCheckNull(engine::Transform* transf, Vector3 targetPos,
                                                                      float duration) {
    engine::Ref<engine::Transform> ref(transf);
    // Works on position(), not on a local position, and falls back to the zero vector when the
    // transform is gone.
    return tw::Tweens::To<Vector3>([ref] { return ref ? ref->position() : Vector3::zero(); },
                                   [ref](Vector3 v) {
                                       if (ref) ref->SetPosition(v);
                                   },
                                   targetPos, duration);
}

namespace {

// x and y are multiples of the starting scale, not absolute scales.
struct ScaleStep {
    float x, y, seconds;
};

// Appends one tween per step, each with its own duration. The array parameter fixes the length at
// seven, but a table with fewer initialisers would still compile and be filled up with steps to
// scale 0 in 0 seconds.
tw::SequencePtr Squash(engine::SceneObject* target, Vector3 s, const ScaleStep (&steps)[7]) {
    auto seq = tw::Tweens::NewSequence();
    // A null target gives an empty sequence, not a null pointer, so callers can use the result
    // without a check.
    if (!target) return seq;
    engine::Ref<engine::Transform> ref(target->transform());
    for (const ScaleStep& step : steps)
        seq->Append(tw::Tweens::To<Vector3>([ref] { return ref ? ref->localScale() : Vector3::one(); },
                                            [ref](Vector3 v) {
                                                // Each write tests the reference anew, since the
                                                // target may disappear between two steps.
                                                if (ref) ref->SetLocalScale(v);
                                            },
                                            Vector3(step.x * s.x, step.y * s.y, s.z), step.seconds));
    return seq;
}

// Width and height move in opposite directions, and the swings shrink towards the end. The steps
// last 1.05 seconds in all, and the final row of ones returns to the starting scale. With a start
// of (2, 2, 1) the first step goes to (2.2, 1.6, 1).
constexpr ScaleStep kQTan[7] = {{1.1f, 0.8f, 0.05f},  {0.8f, 1.1f, 0.1f}, {1.07f, 0.85f, 0.1f},
                                {0.85f, 1.07f, 0.15f}, {1.05f, 0.9f, 0.2f}, {0.95f, 1.035f, 0.2f},
                                {1, 1, 0.25f}};
// Same timing as kQTan with swings of at most 0.1 instead of 0.2. The last row must stay at 1, 1
// or the object would keep a changed scale.
constexpr ScaleStep kQTan2[7] = {{1.05f, 0.95f, 0.05f}, {0.95f, 1.05f, 0.1f}, {1.02f, 0.9f, 0.1f},
                                 {0.9f, 1.02f, 0.15f},  {1.01f, 0.95f, 0.2f}, {0.98f, 1.015f, 0.2f},
                                 {1, 1, 0.25f}};

}  // namespace

tw::SequencePtr TweenEffectManager::QTanFunc(engine::SceneObject* _target, Vector3 startScale) {
    return Squash(_target, startScale, kQTan);
}

// startScale is the size the object ends at, so it should be the resting scale and not one read in
// the middle of a squash.
tw::SequencePtr TweenEffectManager::QTanFunc2(engine::SceneObject* _target, Vector3 startScale) {
    return Squash(_target, startScale, kQTan2);
}

void TweenEffectManager::Start() {
    // The base is (1, 1, 1) whatever scale the test object has, so the effect leaves it at that
    // scale.
    if (TestObj) QTanFunc(TestObj.get(), Vector3::one());
}

void TweenEffectManager::Update() {
    if (!TestObj) return;
    // Button 0 plays the stronger squash and button 1 the gentler one, once per press because only
    // the frame of the press counts.
    if (engine::Input::GetMouseButtonDown(0)) QTanFunc(TestObj.get(), Vector3::one());
    if (engine::Input::GetMouseButtonDown(1)) QTanFunc2(TestObj.get(), Vector3::one());
}
