#pragma once
// Operations over the value-tweening package in the forms the game's screens use: widget
// property tweens (TweenExtension), transform tweens that outlive their object harmlessly
// (TweenCheckNull), and two squash-and-stretch scale sequences (TweenEffectManager). Each
// returns the package's handle so callers chain their own ease and callbacks; none sets
// an ease, delay, loop or callback itself.
#include <memory>
#include <string>

#include "core/SingletonComponent.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class TweenExtension {
public:
    // Moves only the anchored x to `endValue`.
    static std::shared_ptr<engine::tween::Tweener<engine::Vector2>> DoAnchorPosX(engine::RectTransform* target,
                                                                                 float endValue, float duration,
                                                                                 bool snapping);
    // Only the alpha moves; each write keeps the red, green and blue the colour has then.
    static std::shared_ptr<engine::tween::Tweener<float>> DoAlpha(engine::Image* target, float endValue, float duration);
    static std::shared_ptr<engine::tween::Tweener<float>> DoAlpha(engine::RawImage* target, float endValue,
                                                                  float duration);
    static std::shared_ptr<engine::tween::Tweener<float>> DoTextColor(engine::Text* target, float endValue,
                                                                      float duration);
    // Writes the growing text into the widget.
    static std::shared_ptr<engine::tween::TextTweener> DOText(engine::Text* target, std::string endValue, float duration,
                                                              bool richTextEnabled = true,
                                                              engine::tween::ScrambleMode scrambleMode =
                                                                  engine::tween::ScrambleMode::None,
                                                              std::string scrambleChars = {});
    static std::shared_ptr<engine::tween::Tweener<float>> DOFade(engine::CanvasGroup* target, float endValue,
                                                                 float duration);
};

class TweenCheckNull {
public:
    // Reads (1, 1, 1) and writes nothing once the transform is gone.
    static std::shared_ptr<engine::tween::Tweener<engine::Vector3>> DoScaleCheckNull(engine::Transform* transf,
                                                                                     engine::Vector3 targetScale,
                                                                                     float duration);
    // Reads (0, 0, 0) and writes nothing once the transform is gone.
    static std::shared_ptr<engine::tween::Tweener<engine::Vector3>> DoMoveCheckNull(engine::Transform* transf,
                                                                                    engine::Vector3 targetPos,
                                                                                    float duration);
};

class TweenEffectManager : public SingletonComponent<TweenEffectManager> {
public:
    engine::Ref<engine::SceneObject> TestObj;

    // Seven local-scale steps around `startScale`, 1.05 s in all, ending at `startScale`.
    static engine::tween::SequencePtr QTanFunc(engine::SceneObject* _target, engine::Vector3 startScale);
    // The same with smaller amplitudes.
    static engine::tween::SequencePtr QTanFunc2(engine::SceneObject* _target, engine::Vector3 startScale);

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("TestObj", TestObj); }
};
