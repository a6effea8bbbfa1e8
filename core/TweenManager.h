/*
 * Declares a stepping base, two components that differ in what they do with the progress it feeds
 * them, and the facade that creates them. BaseTweener owns the routine and its timing; the
 * subclasses override ChangeValue for a step and Resume for the end. The facade starts transform
 * tweens itself, whereas its Create functions return a value tweener that waits for Open, or null
 * when there is nothing to animate.
 */
#pragma once
// The framework's own small tweens: a tween is a component on the object it animates; it
// steps in a routine of its own, calls its completion and removes itself.
//   TransformTweener  moves, turns or scales a transform towards a target;
//   ValueTweener      produces a number over time for a listener.
// TweenManager is the facade that makes them.
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}

namespace KStore {

// Once ends after one pass, Loop and PingPong run until stopped, and the limited modes count their
// passes with number_limit.
enum class EN_TweenerPlayMode { Once = 0, Loop = 1, PingPong = 2, LimitNumberLoop = 3, LimitNumberPingPong = 4 };
enum class EN_TransformTweenerType { None = 0, LocalPosition = 1, Position = 2, LocalRotation = 3, Rotation = 4, Scale = 5 };

class TweenDefine {};

// Needs a subclass to be useful: ChangeValue is empty here, and this Resume does not remove the
// component.
class BaseTweener : public engine::Behaviour {
public:
    EN_TweenerPlayMode mode_play = EN_TweenerPlayMode::Once;
    // True while progress runs from 0 to 1, false on a pass from 1 to 0.
    bool is_plus = true;
    float dur_time = 0;
    float startDelay_time = 0;
    float overStay_time = 0;
    std::function<void()> action_callback;
    // OnDisable acts only while this is true. Code that removes an unfinished tweener clears it
    // first to keep OnDisable from calling Resume.
    bool is_playing = false;
    bool is_ignore_timeScale = false;
    // Counts down during a limited run, so it does not keep the limit that was passed in.
    int number_limit = 0;
    engine::Vector3 target_value;
    // Tested before each use, since the transform may be destroyed while the tween runs.
    engine::Ref<engine::Transform> tr_target;
    EN_TransformTweenerType type_change = EN_TransformTweenerType::None;

    virtual void Init() {}
    virtual void ChangeValue(float /*progress*/) {}
    // Jumps to the end value; with type None or a lost target nothing changes.
    virtual void Resume() { SetValueByType(type_change, target_value); }
    virtual void SetValueByType(EN_TransformTweenerType type, engine::Vector3 v);
    virtual engine::Vector3 GetValueByType(EN_TransformTweenerType type);

    void PlayTween(EN_TweenerPlayMode mode, float duration, float startDelay, float overStay, int limitNumber,
                   std::function<void()> callback, bool ignoreTimeScale);

    void OnEnable() override { Init(); }
    void OnDisable() override;

protected:
    // Stops the stepping routine (a removed tween must not step again before it is gone).
    void StopTween();

private:
    engine::Routine IETween();
    // Emptied by StopTween, and by IETween itself shortly before it finishes.
    engine::RoutineHandle routine_;
};

class TransformTweener : public BaseTweener {
public:
    // The value read in SetProperty, which Destroy can put back.
    engine::Vector3 vct_start;
    // The whole offset at progress 1; a step adds the share of it that matches the progress.
    engine::Vector3 vct_change;

    void SetProperty(EN_TransformTweenerType type, engine::Transform* tr, engine::Vector3 target, engine::Vector3 change);
    void ChangeTransform(EN_TransformTweenerType type, EN_TweenerPlayMode playMode, engine::Transform* tr,
                         engine::Vector3 target, float duration, float startDelay, float overStay, int limitNumber,
                         std::function<void()> callBack, bool ignoreTimeScale, engine::Vector3 change);
    void ChangeValue(float p) override;
    void Resume() override;
    // Acts only if type equals type_change, and ends the tween without its callback.
    void Destroy(bool isResumeStartInfo, EN_TransformTweenerType type);
};

class ValueTweener : public BaseTweener {
public:
    using EventValueChange = engine::Event<float>;

    float value_start = 0;
    // Units per second at the start of the motion; value_addSpeed is its growth per second.
    float value_speed = 0;
    float value_addSpeed = 0;
    float value_time = 0;
    // The settings from here to ignore_time_scale wait for Open to hand them to PlayTween, while
    // the four values above are read again at each step.
    float value_startDelay_time = 0;
    float value_overStay_time = 0;
    EN_TweenerPlayMode play_mode = EN_TweenerPlayMode::Once;
    int limit_number = 0;
    std::function<void()> over_call_back;
    bool ignore_time_scale = false;
    // SetProperty clears this first, so listeners added directly are lost at the next call.
    EventValueChange OnValueChange;

    // The setters return this for chaining and do not start anything; Open comes last.
    ValueTweener* SetTweenerPlayMode(EN_TweenerPlayMode mode);
    ValueTweener* SetLimitNumber(int n);
    ValueTweener* SetOverCallBack(std::function<void()> action);
    ValueTweener* SetStartDelayTime(float seconds);
    ValueTweener* SetOverDelayTime(float seconds);
    ValueTweener* SetIgnoreTimeScale(bool ignore);
    void SetProperty(float start, float speed, float addSpeed, float duration, std::function<void(float)> listener);
    void SetValue(engine::Transform* tr, float start, float speed, float addSpeed, float duration,
                  std::function<void(float)> listener);
    void Open();
    void ChangeValue(float p) override;
    void Resume() override;
    void Kill() { Resume(); }

    static float GetTargetPos(float start, float speed, float acceleration, float time);
    static int ClampAngle0360(float angle);
};

class TweenManager : public Singleton<TweenManager> {
public:
    void ChangeTransform(EN_TransformTweenerType type, EN_TweenerPlayMode playMode, engine::Transform* tr,
                         engine::Vector3 target, float duration, std::function<void()> callBack, int limitNumber,
                         float startDelay, float overStay, bool ignoreTimeScale, bool isClearSameTypeTweener,
                         bool isResumeStartInfo, engine::Vector3 change);
    void ChangeTransform(EN_TransformTweenerType type, engine::Transform* tr, engine::Vector3 target, float duration,
                         float startDelay, float overStay, std::function<void()> callBack);
    // With isClear false nothing is removed, and a new tween runs beside the old ones on the same
    // property.
    void ResetTransTweener(bool isClear, bool isResumeStartInfo, EN_TransformTweenerType type, engine::Transform* tr);
    void ChangeRectTransformPos(engine::Transform* rect, engine::Vector3 start, engine::Vector3 end, float time,
                                float startDelay, std::function<void()> callBack);
    ValueTweener* ChangeScale(engine::Transform* tr, engine::Vector3 scaleStart, engine::Vector3 scaleOver, float duration,
                              float startDelay = 0, float overStay = 0);
    ValueTweener* ClipScale(engine::Transform* tr, float duration, float startDelay = 0, float overStay = 0);
    // oneTime is the seconds per visible character: four characters at 0.5 take 2 seconds.
    ValueTweener* TextOneByOne(const std::string& text, engine::Text* widget, engine::Transform* tr, float oneTime,
                               float startDelay = 0, float overStay = 0);
    // Rich text with colour tags as display units, one visible character each.
    static std::vector<std::string> ShowLogInfo(const std::string& log);
    // Told apart from the next overload by one more float: here the third argument is a speed,
    // there it is the end value.
    ValueTweener* CreateValueTweener(engine::Transform* tr, float start, float speed, float addSpeed, float duration,
                                     std::function<void(float)> listener);
    ValueTweener* CreateValueTweener(engine::Transform* tr, float start, float over, float duration,
                                     std::function<void(float)> listener);
    ValueTweener* CreateValueTweener(engine::Transform* tr, float duration, std::function<void(float)> listener);
    void KillValueTweener(engine::Transform* tr);
    // An engine::Transform pointer matches the overload above exactly, which wins over a template,
    // so the call inside does not come back here.
    template <typename T>
    void KillValueTweener(T* component) {
        if (component) KillValueTweener(component->transform());
    }
};

}  // namespace KStore
