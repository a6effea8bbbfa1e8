#pragma once
// The UI's component tween engine. A tween is a component: it owns its timing (delay,
// duration, direction, play style, clock), eases its normalised time and hands the eased
// factor to its kind, which writes one property of its object. Tweens are placed in
// screen templates and played by animation groups; every tween advances itself in its own
// Update while enabled and disables itself when a one-shot run ends. There is no manager.
#include <functional>
#include <string>
#include <vector>

#include "core/IRecycle.h"
#include "core/TypeName.h"
#include "engine/AnimationCurve.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace TweenAni {

enum class EaseType {
    none = 0,
    easeInQuad = 1,
    easeOutQuad = 2,
    easeInOutQuad = 3,
    easeInCubic = 4,
    easeOutCubic = 5,
    easeInOutCubic = 6,
    easeInQuart = 7,
    easeOutQuart = 8,
    easeInOutQuart = 9,
    easeInQuint = 10,
    easeOutQuint = 11,
    easeInOutQuint = 12,
    easeInSine = 13,
    easeOutSine = 14,
    easeInOutSine = 15,
    easeInExpo = 16,
    easeOutExpo = 17,
    easeInOutExpo = 18,
    easeInCirc = 19,
    easeOutCirc = 20,
    easeInOutCirc = 21,
    linear = 22,
    spring = 23,
    easeInBounce = 24,
    easeOutBounce = 25,
    easeInOutBounce = 26,
    easeInBack = 27,
    easeOutBack = 28,
    easeInOutBack = 29,
    easeInElastic = 30,
    easeOutElastic = 31,
    easeInOutElastic = 32,
    punch = 33,
};

// Easing functions f(start, end, t): start + (end - start) x shape(t); t is not clamped
// except by linear and spring.
class Ease {
public:
    static float linear(float start, float end, float value);
    static float clerp(float start, float end, float value);
    static float spring(float start, float end, float value);
    static float easeInQuad(float start, float end, float value);
    static float easeOutQuad(float start, float end, float value);
    static float easeInOutQuad(float start, float end, float value);
    static float easeInCubic(float start, float end, float value);
    static float easeOutCubic(float start, float end, float value);
    static float easeInOutCubic(float start, float end, float value);
    static float easeInQuart(float start, float end, float value);
    static float easeOutQuart(float start, float end, float value);
    static float easeInOutQuart(float start, float end, float value);
    static float easeInQuint(float start, float end, float value);
    static float easeOutQuint(float start, float end, float value);
    static float easeInOutQuint(float start, float end, float value);
    static float easeInSine(float start, float end, float value);
    static float easeOutSine(float start, float end, float value);
    static float easeInOutSine(float start, float end, float value);
    static float easeInExpo(float start, float end, float value);
    static float easeOutExpo(float start, float end, float value);
    static float easeInOutExpo(float start, float end, float value);
    static float easeInCirc(float start, float end, float value);
    static float easeOutCirc(float start, float end, float value);
    static float easeInOutCirc(float start, float end, float value);
    static float easeInBounce(float start, float end, float value);
    static float easeOutBounce(float start, float end, float value);
    static float easeInOutBounce(float start, float end, float value);
    static float easeInBack(float start, float end, float value);
    static float easeOutBack(float start, float end, float value);
    static float easeInOutBack(float start, float end, float value);
    static float easeInElastic(float start, float end, float value);
    static float easeOutElastic(float start, float end, float value);
    static float easeInOutElastic(float start, float end, float value);
    // An offset (not a value between two ends): 0 at t = 0 and t = 1.
    static float punch(float amplitude, float value);

    // Types 1..32 other than linear call their function; linear, none, punch and unknown
    // values interpolate linearly.
    static float EasingFromType(float start, float end, float t, EaseType type);
};

class Tweener;

// Listeners of a tween's finish, each under a key that names it (the owner of the
// callback): adding under a key already present replaces that listener, so none is
// registered twice.
class FinishEvent {
public:
    using Callback = std::function<void(Tweener*)>;
    void AddListener(const void* key, Callback callback);
    void RemoveListener(const void* key);
    void RemoveAllListeners() { listeners_.clear(); }
    int Count() const { return static_cast<int>(listeners_.size()); }
    // Over a snapshot, so a listener may change the list.
    void Invoke(Tweener* tweener);

private:
    struct Listener {
        const void* key;
        Callback callback;
    };
    std::vector<Listener> listeners_;
};

class Tweener : public engine::Behaviour, public KStore::IRecycle {
public:
    enum class Style { Once = 0, Loop = 1, PingPong = 2 };
    enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };
    enum class DoWhenRecycleInit { ResetAndPlay = 0, ResetOnly = 1, Nothing = 2 };

    // The tween whose finish is being reported while its finish event runs.
    static Tweener* current;

    EaseType method = EaseType::linear;
    Style style = Style::Once;
    engine::AnimationCurve animationCurve = engine::AnimationCurve::Linear01();
    bool ignoreTimeScale = true;
    float delay = 0;
    float duration = 1;
    int tweenGroup = 0;
    DoWhenRecycleInit do_when_recycle_init = DoWhenRecycleInit::ResetAndPlay;
    // Empty after a kill whose notification completed (see TryKill).
    std::unique_ptr<FinishEvent> onFinished = std::make_unique<FinishEvent>();
    std::function<void()> onUpdate;

    float AmountPerDelta();
    float TweenFactor() const { return mFactor; }
    // Stores the value clamped to [0, 1]; samples nothing.
    void SetTweenFactor(float value);
    Direction direction() { return AmountPerDelta() < 0 ? Direction::Reverse : Direction::Forward; }
    bool IsComplete() const { return mFactor >= 1; }

    void Play(bool forward);
    void PlayAbsolute(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void ResetToBeginning(bool forward);
    void ResetToBeginning();
    void Toggle();
    void TryKill();
    void Sample(float iFactor, bool iIsFinished);

    // Run-time finish listeners, each under its key (see FinishEvent).
    void AddOnFinished(const void* key, FinishEvent::Callback finishedCallBack);
    void RemoveOnFinished(const void* key);
    void RemoveAllOnFinished();

    // Finds (or adds) a tween of kind T on `go` and starts it from its beginning.
    template <typename T>
    static T* Begin(engine::SceneObject* go, float duration);

    void RecycleInit() override;
    void Recycled() override {}

    // Value operations; Tween<T> fills them in.
    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}
    virtual void SetCurrentValueToStart() {}
    virtual void SetCurrentValueToEnd() {}

    void Start() override { StartStep(); }
    void Update() override;
    void OnDisable() override { mStarted = false; }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // Writes the property for the eased factor; iIsFinished only on the last sample of a
    // finished or killed run.
    virtual void OnUpdate(float iFactor, bool iIsFinished) = 0;
    // The start step; kinds that must gather their targets first replace it.
    virtual void StartStep() { FirstUpdate(); }
    virtual void OnBeforePlay() {}
    virtual void OnBeforeResetToBegin() {}

    void FirstUpdate();
    void Atom_Update(float curent_time, float delta_time);

private:
    void Notify();
    float ClockTime() const;
    float ClockDelta() const;
    void Restart();

    bool mStarted = false;
    float mStartTime = 0;
    float mDuration = 0;
    float mAmountPerDelta = 1000;
    float mFactor = 0;
};

// A kind with a `from`, a `to` and a current `value` of type T.
template <typename T>
class Tween : public Tweener {
public:
    T from{};
    T to{};

    virtual T value() const { return mValue; }
    virtual void SetValue(const T& v) { mValue = v; }

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    void SetCurrentValueToStart() override { SetValue(from); }
    void SetCurrentValueToEnd() override { SetValue(to); }

    void VisitFields(engine::FieldVisitor& v) override {
        Tweener::VisitFields(v);
        if constexpr (requires(engine::FieldVisitor& fv, T& t) { fv.Visit(std::string_view{}, t); }) {
            v.Field("from", from);
            v.Field("to", to);
        }
    }

protected:
    T mValue{};
};

std::string DescribeObject(const engine::SceneObject* go);

template <typename T>
T* Tweener::Begin(engine::SceneObject* go, float duration) {
    if (!go) return nullptr;
    T* comp = go->GetComponent<T>();
    if (comp && comp->tweenGroup != 0) {
        comp = nullptr;
        for (T* c : go->GetComponents<T>()) {
            if (c->tweenGroup == 0) {
                comp = c;
                break;
            }
        }
    }
    if (!comp) {
        comp = go->AddComponent<T>();
        if (!comp) {
            engine::Log::Error("Unable to add " + KStore::ShortTypeName<T>() + " to " + DescribeObject(go));
            return nullptr;
        }
    }
    comp->Restart();
    comp->duration = duration;
    if (duration <= 0) {
        comp->Sample(1, true);
        comp->SetEnabled(false);
    }
    return comp;
}

}  // namespace TweenAni
