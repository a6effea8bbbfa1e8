/*
 * Steps values over time in a coroutine and applies them to a transform or passes them to a
 * listener. PlayTween stores the settings of a run and starts IETween, which turns elapsed time
 * into a progress from 0 to 1 for the virtual ChangeValue. At the end IETween calls the completion
 * callback and then the virtual Resume, which removes the component. SetProperty must come before
 * the run starts, since ChangeValue reads what it stored. The facade functions at the end add the
 * components to scene objects.
 */
#include "core/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/codec/Utf8.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_COMPONENT_AS(KStore::TransformTweener, "KStore.TransformTweener");
ENGINE_REGISTER_COMPONENT_AS(KStore::ValueTweener, "KStore.ValueTweener");

namespace KStore {

using engine::Vector3;

// ---- BaseTweener ----------------------------------------------------------------------

void BaseTweener::SetValueByType(EN_TransformTweenerType type, Vector3 v) {
    engine::Transform* tr = tr_target.get();
    if (!tr) return;
    switch (type) {
        case EN_TransformTweenerType::LocalPosition: tr->SetLocalPosition(v); break;
        case EN_TransformTweenerType::Position: tr->SetPosition(v); break;
        case EN_TransformTweenerType::LocalRotation: tr->SetLocalEulerAngles(v); break;
        case EN_TransformTweenerType::Rotation: tr->SetEulerAngles(v); break;
        case EN_TransformTweenerType::Scale: tr->SetLocalScale(v); break;
        case EN_TransformTweenerType::None: break;
    }
}

Vector3 BaseTweener::GetValueByType(EN_TransformTweenerType type) {
    engine::Transform* tr = tr_target.get();
    // The zero vector stands for a missing target as well as for None, so a caller cannot tell
    // either from a real zero.
    if (!tr) return Vector3();
    switch (type) {
        case EN_TransformTweenerType::LocalPosition: return tr->localPosition();
        case EN_TransformTweenerType::Position: return tr->position();
        case EN_TransformTweenerType::LocalRotation: return tr->localEulerAngles();
        case EN_TransformTweenerType::Rotation: return tr->eulerAngles();
        case EN_TransformTweenerType::Scale: return tr->localScale();
        case EN_TransformTweenerType::None: break;
    }
    return Vector3();
}

void BaseTweener::PlayTween(EN_TweenerPlayMode mode, float duration, float startDelay, float overStay, int limitNumber,
                            std::function<void()> callback, bool ignoreTimeScale) {
    // A run still in progress is stopped first, or two routines would step the same component. Its
    // callback is replaced below without being called.
    StopTween();
    mode_play = mode;
    dur_time = duration;
    startDelay_time = startDelay;
    overStay_time = overStay;
    number_limit = limitNumber;
    action_callback = std::move(callback);
    is_ignore_timeScale = ignoreTimeScale;
    is_plus = true;
    routine_ = StartRoutine(IETween());
}

void BaseTweener::StopTween() {
    if (routine_) StopRoutine(routine_);
    routine_ = {};
}

// A tween cut short by disabling ends through Resume without its completion callback: a
// TransformTweener jumps to its target, a ValueTweener goes without sending a last value.
void BaseTweener::OnDisable() {
    if (!is_playing) return;
    is_playing = false;
    Resume();
}

engine::Routine BaseTweener::IETween() {
    is_playing = true;
    double mark = engine::Time::realtimeSinceStartupAsDouble();
    // In real-time mode the step is measured from mark, which then moves on, so no interval counts
    // twice. The subtraction is done in double because a float would lose short steps after a long
    // uptime. mark lives in the coroutine frame, so the reference stays valid across co_await.
    auto advance = [this, &mark]() -> float {
        if (!is_ignore_timeScale) return engine::Time::deltaTime();
        double now = engine::Time::realtimeSinceStartupAsDouble();
        float step = static_cast<float>(now - mark);
        mark = now;
        return step;
    };

    float wait = advance();
    while (wait < startDelay_time) {
        co_await engine::NextFrame{};
        wait += advance();
    }

    float run = 0;
    for (;;) {
        run += advance();
        // A duration of zero or less counts as finished, which also avoids the division. With
        // dur_time 2 and run 0.5, p is 0.25, and a backward pass hands on 0.75. The clamp makes a
        // pass finish on exactly 1 or 0.
        float p = dur_time > 0 ? std::clamp(run / dur_time, 0.0f, 1.0f) : 1.0f;
        ChangeValue(is_plus ? p : 1 - p);
        // Loop and PingPong leave end false, so they run until stopped and do not reach the
        // callback.
        if (p >= 1) {
            bool end = false;
            switch (mode_play) {
                case EN_TweenerPlayMode::Once: end = true; break;
                case EN_TweenerPlayMode::Loop: run = 0; break;
                case EN_TweenerPlayMode::PingPong:
                    is_plus = !is_plus;
                    run = 0;
                    break;
                case EN_TweenerPlayMode::LimitNumberLoop:
                case EN_TweenerPlayMode::LimitNumberPingPong:
                    // The limit counts the passes after the first: starting from 2, the test sees
                    // 2, 1 and 0, so three passes are played.
                    if (number_limit-- > 0) {
                        is_plus = !is_plus;
                        run = 0;
                    } else {
                        end = true;
                    }
                    break;
            }
            if (end) break;
        }
        co_await engine::NextFrame{};
    }

    wait = advance();
    while (wait < overStay_time) {
        co_await engine::NextFrame{};
        wait += advance();
    }
    // Moved to a local so that the component no longer holds the callback while it runs. routine_
    // is emptied because Resume calls StopTween, which would otherwise stop the very routine
    // executing these lines.
    auto callback = std::move(action_callback);
    action_callback = nullptr;
    routine_ = {};
    // Running before Resume, the callback sees the last stepped value, not yet the snap to the
    // target.
    if (callback) callback();
    Resume();
    is_playing = false;
}

// ---- TransformTweener -----------------------------------------------------------------

void TransformTweener::SetProperty(EN_TransformTweenerType type, engine::Transform* tr, Vector3 target, Vector3 change) {
    target_value = target;
    type_change = type;
    // tr_target must be set before GetValueByType, which reads through it. The start is taken now
    // and not after the start delay, so a move made during the delay is overwritten by the first
    // step.
    tr_target = tr;
    vct_start = GetValueByType(type);
    // A zero change means that it is derived: from (1,0,0) to (3,0,0) it is (2,0,0). Angles are
    // treated as plain numbers, so 350 to 10 gives -340 and turns back through 180, while an
    // explicit change of 20 goes forwards through 360.
    vct_change = change == Vector3() ? target - vct_start : change;
}

void TransformTweener::ChangeTransform(EN_TransformTweenerType type, EN_TweenerPlayMode playMode, engine::Transform* tr,
                                       Vector3 target, float duration, float startDelay, float overStay,
                                       int limitNumber, std::function<void()> callBack, bool ignoreTimeScale,
                                       Vector3 change) {
    SetProperty(type, tr, target, change);
    PlayTween(playMode, duration, startDelay, overStay, limitNumber, std::move(callBack), ignoreTimeScale);
}

void TransformTweener::ChangeValue(float p) {
    // Computed from the stored start and not from the current value, so rounding does not build up
    // over the frames.
    if (type_change != EN_TransformTweenerType::None) SetValueByType(type_change, vct_start + vct_change * p);
}

void TransformTweener::Resume() {
    // Stepping stops before the snap, so no later step can overwrite target_value. The snap goes
    // there even if an explicit change or a backward pass ended elsewhere.
    StopTween();
    BaseTweener::Resume();
    engine::Destroy(this);
}

void TransformTweener::Destroy(bool isResumeStartInfo, EN_TransformTweenerType type) {
    // Tweeners of another type are left running, which lets ResetTransTweener call this on all
    // those of an object.
    if (type != type_change) return;
    if (isResumeStartInfo) SetValueByType(type_change, vct_start);
    is_playing = false;  // removed, not finished: no snap to the target
    StopTween();
    engine::Destroy(this);
}

// ---- ValueTweener ---------------------------------------------------------------------

ValueTweener* ValueTweener::SetTweenerPlayMode(EN_TweenerPlayMode mode) {
    play_mode = mode;
    return this;
}
ValueTweener* ValueTweener::SetLimitNumber(int n) {
    limit_number = n;
    return this;
}
ValueTweener* ValueTweener::SetOverCallBack(std::function<void()> action) {
    over_call_back = std::move(action);
    return this;
}
ValueTweener* ValueTweener::SetStartDelayTime(float seconds) {
    value_startDelay_time = seconds;
    return this;
}
ValueTweener* ValueTweener::SetOverDelayTime(float seconds) {
    value_overStay_time = seconds;
    return this;
}
ValueTweener* ValueTweener::SetIgnoreTimeScale(bool ignore) {
    ignore_time_scale = ignore;
    return this;
}

void ValueTweener::SetProperty(float start, float speed, float addSpeed, float duration,
                               std::function<void(float)> listener) {
    value_start = start;
    value_speed = speed;
    value_addSpeed = addSpeed;
    value_time = duration;
    // The listener is stored like the values: it replaces the one before.
    OnValueChange.Clear();
    if (listener) OnValueChange.Add(std::move(listener));
}

void ValueTweener::SetValue(engine::Transform*, float start, float speed, float addSpeed, float duration,
                            std::function<void(float)> listener) {
    SetProperty(start, speed, addSpeed, duration, std::move(listener));
}

void ValueTweener::Open() {
    if (value_time <= 0) {
        engine::Log::Error("");
        return;
    }
    // over_call_back is copied, so a second Open still has it. Settings changed after this call
    // take effect at the next Open.
    PlayTween(play_mode, value_time, value_startDelay_time, value_overStay_time, limit_number, over_call_back,
              ignore_time_scale);
}

void ValueTweener::ChangeValue(float p) {
    if (OnValueChange.Count() == 0) return;
    // Progress is turned back into seconds: with value_time 4 and p 0.25 the motion is evaluated
    // at 1 second. A backward pass therefore retraces the same values.
    OnValueChange.Invoke(GetTargetPos(value_start, value_speed, value_addSpeed, value_time * p));
}

void ValueTweener::Resume() {
    // With the flag cleared, OnDisable returns early when the component goes away and does not
    // enter Resume again.
    is_playing = false;
    StopTween();
    engine::Destroy(this);
}

float ValueTweener::GetTargetPos(float start, float speed, float acceleration, float time) {
    if (time <= 0) return start;
    // Constant acceleration: time multiplied by the mean of first and last speed. With start 0,
    // speed 1, acceleration 2 and time 3 the last speed is 7, and the result is 3 * (1 + 7) / 2 =
    // 12.
    return start + time * (speed + (speed + time * acceleration)) / 2;
}

int ValueTweener::ClampAngle0360(float angle) {
    // The cast cuts the fraction and % keeps the sign of the angle: 725.9 gives 5, while -30.5
    // gives -30 and then 330.
    int a = static_cast<int>(angle) % 360;
    return a < 0 ? a + 360 : a;
}

// ---- TweenManager ---------------------------------------------------------------------

void TweenManager::ChangeTransform(EN_TransformTweenerType type, EN_TweenerPlayMode playMode, engine::Transform* tr,
                                   Vector3 target, float duration, std::function<void()> callBack, int limitNumber,
                                   float startDelay, float overStay, bool ignoreTimeScale, bool isClearSameTypeTweener,
                                   bool isResumeStartInfo, Vector3 change) {
    if (duration <= 0 || !tr) return;
    // Old tweeners go before the new one is added, or it would be cleared with them. They also go
    // before SetProperty reads the start, so a restored start value is where the new tween begins.
    ResetTransTweener(isClearSameTypeTweener, isResumeStartInfo, type, tr);
    auto* tweener = tr->sceneObject()->AddComponent<TransformTweener>();
    tweener->SetProperty(type, tr, target, change);
    tweener->PlayTween(playMode, duration, startDelay, overStay, limitNumber, std::move(callBack), ignoreTimeScale);
}

void TweenManager::ChangeTransform(EN_TransformTweenerType type, engine::Transform* tr, Vector3 target, float duration,
                                   float startDelay, float overStay, std::function<void()> callBack) {
    ChangeTransform(type, EN_TweenerPlayMode::Once, tr, target, duration, std::move(callBack), 1, startDelay, overStay,
                    false, true, true, Vector3());
}

void TweenManager::ResetTransTweener(bool isClear, bool isResumeStartInfo, EN_TransformTweenerType type,
                                     engine::Transform* tr) {
    if (!isClear || !tr) return;
    for (TransformTweener* t : tr->GetComponents<TransformTweener>()) t->Destroy(isResumeStartInfo, type);
}

void TweenManager::ChangeRectTransformPos(engine::Transform* rect, Vector3 start, Vector3 end, float time,
                                          float startDelay, std::function<void()> callBack) {
    // This removes every value tweener on the object, scale and text ones included, without
    // calling their callbacks.
    KillValueTweener(rect);
    engine::Ref<engine::RectTransform> target(engine::RectTransform::Of(rect));
    ValueTweener* t = CreateValueTweener(rect, 0, 1, time, [target, start, end](float x) {
        if (target) {
            Vector3 p = start + (end - start) * x;
            target->SetAnchoredPosition({p.x, p.y});
        }
    });
    // A null rect or a time of zero or less gives no tweener, and callBack is then not called.
    if (!t) return;
    t->SetTweenerPlayMode(EN_TweenerPlayMode::Once)->SetStartDelayTime(startDelay)->SetOverCallBack(std::move(callBack));
    t->Open();
}

ValueTweener* TweenManager::ChangeScale(engine::Transform* tr, Vector3 scaleStart, Vector3 scaleOver, float duration,
                                        float, float) {
    if (duration <= 0) return nullptr;
    engine::Ref<engine::Transform> target(tr);
    // Speed 1 / duration takes x from 0 to 1: a duration of 4 gives 0.25 per second, so x is 0.5
    // after two seconds. The tweener is returned idle, and the caller starts it with Open.
    return CreateValueTweener(tr, 0, 1 / duration, 0, duration, [target, scaleStart, scaleOver](float x) {
        if (target) target->SetLocalScale(scaleStart + (scaleOver - scaleStart) * x);
    });
}

ValueTweener* TweenManager::ClipScale(engine::Transform* tr, float duration, float, float) {
    engine::Ref<engine::Transform> target(tr);
    return CreateValueTweener(tr, 0, 1, duration, [target](float x) {
        if (!target) return;
        // y falls to 0 in the first half and climbs back in the second: x 0.25 gives 0.5, x 0.5
        // gives 0 and x 0.75 gives 0.5.
        float y = x <= 0.5f ? 1 - std::clamp(2 * x, 0.0f, 1.0f) : std::clamp((x - 0.5f) * 2, 0.0f, 1.0f);
        target->SetLocalScale({1, y, 1});
    });
}

ValueTweener* TweenManager::TextOneByOne(const std::string& text, engine::Text* widget, engine::Transform* tr,
                                         float oneTime, float, float) {
    engine::Ref<engine::Text> label(widget);
    if (label) label->SetText("");
    auto units = std::make_shared<std::vector<std::string>>(ShowLogInfo(text));
    // The number of the next unit to show, counted from 1. It is shared so that copies of the
    // listener advance one counter.
    auto shown = std::make_shared<int>(1);
    // Empty text has no units and so a duration of 0, which yields null; the label has been
    // cleared by then.
    float duration = static_cast<float>(units->size()) * oneTime;
    return CreateValueTweener(tr, 0, 1, duration, [label, units, shown](float x) {
        int n = static_cast<int>(std::ceil(static_cast<float>(units->size()) * x));
        // With 4 units, x 0.3 gives ceil(1.2) = 2. The loop adds the units that a slow frame
        // passed over, and the second test holds if rounding lifts x slightly above 1.
        while (*shown <= n && *shown <= static_cast<int>(units->size())) {
            if (label) label->SetText(label->text() + (*units)[static_cast<size_t>(*shown - 1)]);
            ++*shown;
        }
    });
}

std::vector<std::string> TweenManager::ShowLogInfo(const std::string& log) {
    std::vector<std::string> segments;
    size_t from = 0;
    for (size_t i = 0; i <= log.size(); ++i) {
        // The brackets are dropped, so a tag's content becomes a segment of its own. The extra
        // turn at log.size() closes the last segment.
        if (i == log.size() || log[i] == '<' || log[i] == '>') {
            segments.push_back(log.substr(from, i - from));
            from = i + 1;
        }
    }
    std::vector<std::vector<std::string>> units(segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
        for (char32_t c : engine::Utf8::Decode(segments[i])) units[i].push_back(engine::Utf8::Encode(c));
    // A closing tag needs its opening tag and its text before it; one without them
    // (within the first two segments) stays plain text.
    for (size_t i = 2; i < segments.size(); ++i) {
        if (segments[i] != "/color") continue;
        std::vector<std::string> coloured;
        // Each character gets its own pair of tags, so the text is well formed after any unit.
        // Plain a followed by a coloured bc becomes three units: a, a tagged b and a tagged c.
        for (const std::string& ch : units[i - 1]) coloured.push_back("<" + segments[i - 2] + ">" + ch + "</color>");
        units[i - 1] = std::move(coloured);
        // The tags are now part of the units; left in place, their names would show up as text.
        units[i - 2].clear();
        units[i].clear();
    }
    std::vector<std::string> out;
    for (auto& list : units) out.insert(out.end(), list.begin(), list.end());
    return out;
}

ValueTweener* TweenManager::CreateValueTweener(engine::Transform* tr, float start, float speed, float addSpeed,
                                               float duration, std::function<void(float)> listener) {
    if (!tr || duration <= 0) return nullptr;
    auto* t = tr->sceneObject()->AddComponent<ValueTweener>();
    t->SetValue(tr, start, speed, addSpeed, duration, std::move(listener));
    return t;
}

ValueTweener* TweenManager::CreateValueTweener(engine::Transform* tr, float start, float over, float duration,
                                               std::function<void(float)> listener) {
    // Equal ends give null and the listener is not called. From 10 to 30 in 4 seconds the speed is
    // 5 per second.
    if (start == over || !tr || duration <= 0) return nullptr;
    return CreateValueTweener(tr, start, (over - start) / duration, 0, duration, std::move(listener));
}

ValueTweener* TweenManager::CreateValueTweener(engine::Transform* tr, float duration,
                                               std::function<void(float)> listener) {
    if (!tr || duration <= 0) return nullptr;
    return CreateValueTweener(tr, 0, 1 / duration, 0, duration, std::move(listener));
}

void TweenManager::KillValueTweener(engine::Transform* tr) {
    if (!tr) return;
    for (ValueTweener* t : tr->GetComponents<ValueTweener>()) t->Resume();
}

}  // namespace KStore
