/*
 * Turns elapsed time into an eased factor and hands it to the code that writes the property.
 * Update and FirstUpdate both enter Atom_Update, which waits out the delay, moves mFactor, applies
 * the play style and calls Sample; Sample eases the factor and passes it to OnUpdate. The signed
 * rate mAmountPerDelta holds speed and direction together, so reversing means flipping its sign. A
 * one-shot run that passes an end is clamped, disabled and then reported by Notify, while TryKill
 * jumps straight to factor 1. Both reporting paths share the static current, which stops a tween
 * from reporting again directly inside its own report.
 */
#include "ui/TweenAni.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Time.h"

namespace TweenAni {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
constexpr float kElasticPeriod = 0.3f;
// A quarter of the period puts the sine in easeOutElastic at -1 for t = 0, because (0 - 0.075) *
// 2pi / 0.3 = -pi/2. The curve therefore leaves from start without a jump.
constexpr float kElasticPhase = kElasticPeriod / 4;

float Change(float start, float end) { return end - start; }

}  // namespace

// ---- easing --------------------------------------------------------------------------

float Ease::linear(float start, float end, float value) {
    return start + (end - start) * std::clamp(value, 0.0f, 1.0f);
}

// Interpolates angles in degrees along the shorter way round. From 350 to 10 the difference is
// -340, so it adds 20 * value and ends at 370; from 10 to 350 it ends at -10. The result is not
// wrapped back into 0..360.
float Ease::clerp(float start, float end, float value) {
    float d = end - start;
    if (d < -180.0f) return start + (360.0f - start + end) * value;
    if (d > 180.0f) return start - (360.0f - end + start) * value;
    return start + d * value;
}

float Ease::spring(float start, float end, float value) {
    // The clamp also protects the pow below: a negative base with the exponent 2.2 would give NaN
    // for a value above 1.
    float t = std::clamp(value, 0.0f, 1.0f);
    // A decaying sine is added to t and the sum is scaled by a factor that falls from 2.2 to 1.
    // The shape is 0 at t = 0, about 1.05 at t = 0.5 and 1 at t = 1, so it overshoots on the way.
    float shape = (std::sin(kPi * t * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) * (1.0f + 1.2f * (1.0f - t));
    return start + (end - start) * shape;
}

float Ease::easeInQuad(float start, float end, float t) { return Change(start, end) * t * t + start; }
float Ease::easeOutQuad(float start, float end, float t) { return -Change(start, end) * t * (t - 2) + start; }
float Ease::easeInOutQuad(float start, float end, float t) {
    float c = Change(start, end);
    // Doubling t gives each half its own 0..1 range, and the second half is a shifted mirror of
    // the first. With t = 0.75, t becomes 1.5 and then 0.5, and the shape is 0.875.
    t *= 2;
    if (t < 1) return c / 2 * t * t + start;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + start;
}

float Ease::easeInCubic(float start, float end, float t) { return Change(start, end) * t * t * t + start; }
float Ease::easeOutCubic(float start, float end, float t) {
    t -= 1;
    return Change(start, end) * (t * t * t + 1) + start;
}
float Ease::easeInOutCubic(float start, float end, float t) {
    float c = Change(start, end);
    t *= 2;
    if (t < 1) return c / 2 * t * t * t + start;
    // Subtracting 2 makes t run from -1 to 0 in the second half, so the cube reaches 0 exactly at
    // the end. With t = 0.75 it is -0.5, and the shape is (-0.125 + 2) / 2 = 0.9375.
    t -= 2;
    return c / 2 * (t * t * t + 2) + start;
}

float Ease::easeInQuart(float start, float end, float t) { return Change(start, end) * t * t * t * t + start; }
float Ease::easeOutQuart(float start, float end, float t) {
    t -= 1;
    return -Change(start, end) * (t * t * t * t - 1) + start;
}
float Ease::easeInOutQuart(float start, float end, float t) {
    float c = Change(start, end);
    t *= 2;
    if (t < 1) return c / 2 * t * t * t * t + start;
    t -= 2;
    // An even power stays positive for negative t, so this half needs the opposite sign and -2,
    // unlike the cubic and quintic versions.
    return -c / 2 * (t * t * t * t - 2) + start;
}

float Ease::easeInQuint(float start, float end, float t) { return Change(start, end) * t * t * t * t * t + start; }
float Ease::easeOutQuint(float start, float end, float t) {
    t -= 1;
    return Change(start, end) * (t * t * t * t * t + 1) + start;
}
float Ease::easeInOutQuint(float start, float end, float t) {
    float c = Change(start, end);
    t *= 2;
    if (t < 1) return c / 2 * t * t * t * t * t + start;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + start;
}

float Ease::easeInSine(float start, float end, float t) {
    float c = Change(start, end);
    return -c * std::cos(t * (kPi / 2)) + c + start;
}
float Ease::easeOutSine(float start, float end, float t) { return Change(start, end) * std::sin(t * (kPi / 2)) + start; }
float Ease::easeInOutSine(float start, float end, float t) {
    return -Change(start, end) / 2 * (std::cos(kPi * t) - 1) + start;
}

float Ease::easeInExpo(float start, float end, float t) {
    // The exponential only approaches its flat end: at t = 0 the shape is 2^-10, about 0.001.
    // easeOutExpo mirrors this with about 0.999 at t = 1.
    return start + Change(start, end) * std::exp2(10 * (t - 1));
}
float Ease::easeOutExpo(float start, float end, float t) {
    return start + Change(start, end) * (1 - std::exp2(-10 * t));
}
float Ease::easeInOutExpo(float start, float end, float t) {
    float c = Change(start, end);
    float u = 2 * t - 1;
    if (2 * t < 1) return start + 0.5f * c * std::exp2(10 * u);
    return start + 0.5f * c * (2 - std::exp2(-10 * u));
}

float Ease::easeInCirc(float start, float end, float t) {
    // Needs t within -1..1, as the root of a negative number is NaN. Sample clamps the factor
    // before it gets here.
    return -Change(start, end) * (std::sqrt(1 - t * t) - 1) + start;
}
float Ease::easeOutCirc(float start, float end, float t) {
    t -= 1;
    return Change(start, end) * std::sqrt(1 - t * t) + start;
}
float Ease::easeInOutCirc(float start, float end, float t) {
    float c = Change(start, end);
    t *= 2;
    if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + start;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + start;
}

float Ease::easeOutBounce(float start, float end, float t) {
    float c = Change(start, end);
    // Four parabolas of the same steepness form the bounces. Since 7.5625 is 2.75 squared, the
    // first one reaches exactly 1 at t = 1 / 2.75, and the later ones dip to 0.75, 0.9375 and
    // 0.984375 before touching 1 again.
    if (t < 1 / 2.75f) return c * (7.5625f * t * t) + start;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + start;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + start;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + start;
}
float Ease::easeInBounce(float start, float end, float t) {
    float c = Change(start, end);
    // Plays the out-bounce backwards: it runs over 0..c with time reversed, and the result is
    // taken from c. The in-out version joins both forms at half size.
    return c - easeOutBounce(0, c, 1 - t) + start;
}
float Ease::easeInOutBounce(float start, float end, float t) {
    float c = Change(start, end);
    if (t < 0.5f) return start + 0.5f * (c - easeOutBounce(0, c, 1 - 2 * t));
    return start + 0.5f * c + 0.5f * easeOutBounce(0, c, 2 * t - 1);
}

float Ease::easeInBack(float start, float end, float t) {
    // The shape is negative while t is below about 0.63, which is the pull back before the move;
    // at t = 0.5 it is about -0.088. Receivers of the factor must accept values outside 0..1.
    return Change(start, end) * t * t * ((kBack + 1) * t - kBack) + start;
}
float Ease::easeOutBack(float start, float end, float t) {
    t -= 1;
    return Change(start, end) * (t * t * ((kBack + 1) * t + kBack) + 1) + start;
}
float Ease::easeInOutBack(float start, float end, float t) {
    float c = Change(start, end);
    float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + start;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + start;
}

float Ease::easeInElastic(float start, float end, float t) {
    // The ends are returned as they are because the damped sine does not quite vanish there; the
    // formula alone would miss the end by about 2^-11 of the distance.
    if (t == 0) return start;
    if (t == 1) return end;
    float c = Change(start, end);
    return start - c * std::exp2(10 * (t - 1)) * std::sin(((t - 1) - kElasticPhase) * (2 * kPi) / kElasticPeriod);
}
float Ease::easeOutElastic(float start, float end, float t) {
    if (t == 0) return start;
    if (t == 1) return end;
    float c = Change(start, end);
    return start + c + c * std::exp2(-10 * t) * std::sin((t - kElasticPhase) * (2 * kPi) / kElasticPeriod);
}
float Ease::easeInOutElastic(float start, float end, float t) {
    if (t == 0) return start;
    if (2 * t == 2) return end;
    float c = Change(start, end);
    float u = 2 * t - 1;
    float angle = (u - kElasticPhase) * (2 * kPi) / kElasticPeriod;
    if (2 * t < 1) return start - 0.5f * c * std::exp2(10 * u) * std::sin(angle);
    return start + c + 0.5f * c * std::exp2(-10 * u) * std::sin(angle);
}

float Ease::punch(float amplitude, float value) {
    if (value == 0 || value == 1) return 0;
    // The swing dies out while it oscillates with a period of 0.3. At value 0.075 the sine is 1
    // and the result is about 0.59 of the amplitude.
    return amplitude * std::exp2(-10 * value) * std::sin(value * (2 * kPi) / kElasticPeriod);
}

float Ease::EasingFromType(float start, float end, float t, EaseType type) {
    using F = float (*)(float, float, float);
    // Indexed by the numeric value of EaseType, so the order here has to match the enumeration.
    // Slot 0 is null and the range check below never reaches it.
    static constexpr F kTable[] = {
        nullptr,        &easeInQuad,     &easeOutQuad,     &easeInOutQuad,   &easeInCubic,    &easeOutCubic,
        &easeInOutCubic, &easeInQuart,   &easeOutQuart,    &easeInOutQuart,  &easeInQuint,    &easeOutQuint,
        &easeInOutQuint, &easeInSine,    &easeOutSine,     &easeInOutSine,   &easeInExpo,     &easeOutExpo,
        &easeInOutExpo, &easeInCirc,     &easeOutCirc,     &easeInOutCirc,   &linear,         &spring,
        &easeInBounce,  &easeOutBounce,  &easeInOutBounce, &easeInBack,      &easeOutBack,    &easeInOutBack,
        &easeInElastic, &easeOutElastic, &easeInOutElastic,
    };
    int i = static_cast<int>(type);
    if (i >= 1 && i < static_cast<int>(std::size(kTable))) return kTable[i](start, end, t);
    return linear(start, end, t);
}

// ---- finish event --------------------------------------------------------------------

void FinishEvent::AddListener(const void* key, Callback callback) {
    // Removing first means that adding again moves the listener to the end of the call order, and
    // that an empty callback simply unregisters the key.
    RemoveListener(key);
    if (callback) listeners_.push_back({key, std::move(callback)});
}

void FinishEvent::RemoveListener(const void* key) {
    std::erase_if(listeners_, [key](const Listener& l) { return l.key == key; });
}

void FinishEvent::Invoke(Tweener* tweener) {
    // A listener removed during the run is still called from this copy, and one added during the
    // run waits for the next finish.
    std::vector<Listener> snapshot = listeners_;
    for (auto& l : snapshot) l.callback(tweener);
}

// ---- tweener -------------------------------------------------------------------------

Tweener* Tweener::current = nullptr;

std::string DescribeObject(const engine::SceneObject* go) {
    return go ? go->name() + " (SceneObject)" : std::string("null");
}

float Tweener::AmountPerDelta() {
    // The rate is recomputed only when duration has changed since the last call, so duration may
    // be set directly at any time. The sign survives: a rate of -1 becomes -2 when duration goes
    // from 1 to 0.5. Without a positive duration the rate is 1000 per second.
    if (mDuration == duration) return mAmountPerDelta;
    mDuration = duration;
    float sign = mAmountPerDelta < 0 ? -1.0f : 1.0f;
    mAmountPerDelta = (duration > 0 ? 1.0f / duration : 1000.0f) * sign;
    return mAmountPerDelta;
}

void Tweener::SetTweenFactor(float value) { mFactor = std::clamp(value, 0.0f, 1.0f); }

// Must choose the same clock as ClockDelta, because the delay is measured with this one and the
// progress with the other.
float Tweener::ClockTime() const { return ignoreTimeScale ? engine::Time::unscaledTime() : engine::Time::time(); }
float Tweener::ClockDelta() const {
    return ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
}

void Tweener::Update() { Atom_Update(ClockTime(), ClockDelta()); }

void Tweener::FirstUpdate() { Atom_Update(ClockTime(), 0); }

void Tweener::Atom_Update(float curent_time, float delta_time) {
    // The delay counts from the first step after a start, not from the call that requested it.
    // OnDisable clears mStarted, so a tween that is enabled again waits for its delay again.
    if (!mStarted) {
        mStartTime = curent_time + delay;
        mStarted = true;
    }
    if (mStartTime > curent_time) return;
    mFactor += AmountPerDelta() * delta_time;
    if (style == Style::Loop) {
        if (mFactor > 1) mFactor -= std::floor(mFactor);
    } else if (style == Style::PingPong) {
        if (mFactor > 1) {
            // Reflects the overshoot and turns round: 1.25 becomes 0.75 and the rate changes sign,
            // so no time is lost at the turn.
            mFactor = 1 - (mFactor - std::floor(mFactor));
            mAmountPerDelta = -mAmountPerDelta;
        } else if (mFactor < 0) {
            mFactor = -mFactor;
            mFactor -= std::floor(mFactor);
            mAmountPerDelta = -mAmountPerDelta;
        }
    }
    // The bounds are inclusive, so a one-shot run landing exactly on 1 ends only on the next step
    // beyond it. With duration 0 the run finishes on its first step after the delay, even when the
    // delta is 0.
    if (style != Style::Once || (duration != 0 && mFactor >= 0 && mFactor <= 1)) {
        Sample(mFactor, false);
        return;
    }
    mFactor = std::clamp(mFactor, 0.0f, 1.0f);
    Sample(mFactor, true);
    // Disabling comes before the report so that a listener can play the tween again; in the other
    // order that new run would be switched off.
    SetEnabled(false);
    Notify();
}

void Tweener::Notify() {
    if (current == this) return;
    Tweener* previous = current;
    current = this;
    // The destructor puts the previous tween back even if a listener throws, and the exception
    // then travels on to the caller. Reports can nest when one tween's listener finishes another.
    struct Restore {
        Tweener* previous;
        ~Restore() { Tweener::current = previous; }
    } restore{previous};
    if (onFinished) onFinished->Invoke(this);
}

void Tweener::Sample(float iFactor, bool iIsFinished) {
    float f = std::clamp(iFactor, 0.0f, 1.0f);
    // With method none the tween's own curve shapes the factor. Easing runs over 0..1 here, and
    // the kind applies the result to its own values.
    float eased = method != EaseType::none ? Ease::EasingFromType(0, 1, f, method) : animationCurve.Evaluate(f);
    OnUpdate(eased, iIsFinished);
    // Runs after OnUpdate, so the callback sees the property already written.
    if (onUpdate) onUpdate();
}

void Tweener::Play(bool forward) {
    OnBeforePlay();
    // AmountPerDelta is read first so that a changed duration is taken in before the sign is set.
    // The factor is kept, so playing continues from where the tween stands.
    float rate = std::fabs(AmountPerDelta());
    mAmountPerDelta = forward ? rate : -rate;
    SetEnabled(true);
    // A step with delta 0 applies the current factor at once instead of a frame later, unless a
    // delay is pending.
    FirstUpdate();
}

void Tweener::PlayAbsolute(bool forward) { Play(forward); }

void Tweener::ResetToBeginning(bool forward) {
    OnBeforeResetToBegin();
    mStarted = false;
    mFactor = forward ? 0.0f : 1.0f;
    Sample(mFactor, false);
}

// Uses the current direction, so a reversed tween goes back to factor 1 and a forward one to 0.
void Tweener::ResetToBeginning() { ResetToBeginning(AmountPerDelta() >= 0); }

void Tweener::Toggle() {
    float rate = AmountPerDelta();
    // Away from 0 each call flips the direction; at 0 it is forced forward, since there is nothing
    // left to reverse.
    mAmountPerDelta = mFactor > 0 ? -rate : std::fabs(rate);
    SetEnabled(true);
}

void Tweener::TryKill() {
    // A tween already at 1 is left alone and reports nothing. Any other one goes to 1, even if it
    // was playing in reverse.
    if (mFactor >= 1) return;
    mFactor = 1;
    Sample(1, true);
    SetEnabled(false);
    if (current == this) return;
    Tweener* previous = current;
    current = this;
    bool completed = true;
    // Unlike Notify, a kill logs an exception from a listener and goes on. The finish event is
    // then kept, because completed stays false.
    try {
        if (onFinished) onFinished->Invoke(this);
    } catch (const std::exception& e) {
        completed = false;
        engine::Log::Error(e.what());
    } catch (...) {
        completed = false;
        engine::Log::Error("unknown exception in a finish listener");
    }
    current = previous;
    // A killed tween reports no further finishes.
    if (completed) onFinished.reset();
}

void Tweener::AddOnFinished(const void* key, FinishEvent::Callback finishedCallBack) {
    // After a completed kill there is no event object, so the call does nothing.
    if (onFinished) onFinished->AddListener(key, std::move(finishedCallBack));
}

void Tweener::RemoveOnFinished(const void* key) {
    if (onFinished) onFinished->RemoveListener(key);
}

void Tweener::RemoveAllOnFinished() {
    if (onFinished) onFinished->RemoveAllListeners();
}

void Tweener::Restart() {
    mStarted = false;
    mFactor = 0;
    style = Style::Once;
    // Forces forward play. Begin sets the new duration after this call, and the next
    // AmountPerDelta picks it up with the sign set here.
    mAmountPerDelta = std::fabs(AmountPerDelta());
    animationCurve = engine::AnimationCurve::Linear01();
    SetEnabled(true);
}

void Tweener::RecycleInit() {
    switch (do_when_recycle_init) {
        case DoWhenRecycleInit::ResetAndPlay:
            ResetToBeginning();
            Play(true);
            break;
        case DoWhenRecycleInit::ResetOnly:
            ResetToBeginning();
            break;
        case DoWhenRecycleInit::Nothing:
            break;
    }
}

void Tweener::VisitFields(engine::FieldVisitor& v) {
    v.Field("method", method);
    v.Field("style", style);
    std::vector<engine::Vector4> keys = animationCurve.KeysAsVectors();
    v.Field("animationCurve", keys);
    // The keys travel through a temporary vector, so they are written back in case the visitor
    // changed them.
    animationCurve.SetKeysFromVectors(keys);
    v.Field("ignoreTimeScale", ignoreTimeScale);
    v.Field("delay", delay);
    v.Field("duration", duration);
    v.Field("tweenGroup", tweenGroup);
    v.Field("do_when_recycle_init", do_when_recycle_init);
}

}  // namespace TweenAni
