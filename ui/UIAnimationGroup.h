#pragma once
// Animation groups play the component tweens of several parts of a screen together,
// forward (showing) or backward (hiding), each part (take) with its own start delay, and
// report once when everything has finished. A take plays its target's own tweens or the
// animation group on its target, so groups nest. Sequencing is by delays only.
#include <map>
#include <memory>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "ui/ComponentTweens.h"
#include "ui/TweenAni.h"

class UIAnimationGroup;

class IUITweenPlayable {
public:
    virtual ~IUITweenPlayable() = default;
    virtual bool isPlaying() = 0;
    virtual void PlayAbsolute(bool _is_forward, float _start_delay, AnimationOrTween::EnableCondition _if_disabled_on_play,
                              bool _reset_on_play) = 0;
    virtual void Pause() = 0;
    virtual void Stop(bool _reset_forward) = 0;
};

class IUITweenTakeContainer {
public:
    virtual ~IUITweenTakeContainer() = default;
    virtual void OnFinishTweener(TweenAni::Tweener* _tweener) = 0;
    virtual void OnFinishTweenGroup(UIAnimationGroup* _group) = 0;
};

// The tweens of one target object, split by their group numbers.
class UITweenChild : public IUITweenPlayable {
public:
    using FinishCallback = std::function<void(TweenAni::Tweener*)>;

    UITweenChild() = default;
    UITweenChild(const UITweenChild&) = delete;
    UITweenChild& operator=(const UITweenChild&) = delete;
    ~UITweenChild() override;
    // `listenerKey` names the finish listener this child adds to its tweens.
    void Init(engine::SceneObject* _target_go, int _forward_group, int _reverse_group, bool _is_include_child,
              const void* listenerKey, FinishCallback _on_finish_callback);

    bool isPlaying() override;
    void PlayAbsolute(bool _is_forward, float _start_delay, AnimationOrTween::EnableCondition _if_disabled_on_play,
                      bool _reset_on_play) override;
    void Pause() override;
    void Stop(bool _reset_forward) override;
    void DisableWhenFinished(bool _is_forward, AnimationOrTween::DisableCondition _disable_when_finished);
    void ResetAnimationGroupStatus(engine::SceneObject* _target_go, bool isForward);

private:
    using TweenList = std::vector<engine::Ref<TweenAni::Tweener>>;
    void PlayAbsolute(TweenList* _tweens, bool _is_forward, bool _has_reverse_tween, float _start_delay,
                      AnimationOrTween::EnableCondition _if_disabled_on_play, bool _reset_on_play);
    void Detach();

    std::unique_ptr<TweenList> forward_tweens;
    std::unique_ptr<TweenList> reverse_tweens;
    TweenList* playing_tweens = nullptr;
    std::map<TweenAni::Tweener*, float> tween_dict;
    bool is_include_child = false;
    const void* listener_key = nullptr;
};

// One entry of a group: a target and whether to play its tweens or its own group.
class UITweenTake {
public:
    UITweenTake() = default;
    UITweenTake(const UITweenTake&) = delete;
    UITweenTake& operator=(const UITweenTake&) = delete;
    ~UITweenTake();
    enum class EPlayTargetType { Tweens = 0, AnimGroup = 1 };

    float forward_delay = 0;
    float reverse_delay = 0;
    engine::Ref<engine::SceneObject> target_go;
    bool is_include_child = false;
    EPlayTargetType play_target_type = EPlayTargetType::AnimGroup;

    void Init(int _forward_group, int _reverse_group, IUITweenTakeContainer* _container);
    void PlayAbsolute(bool _forward, AnimationOrTween::EnableCondition _if_disabled_on_play, bool _reset_on_play);
    void Pause();
    void Stop(bool _reset_forward);
    bool isPlaying();
    void DisableWhenFinished(bool iForward, AnimationOrTween::DisableCondition iDisableWhenFinished);
    void ResetAnimationGroupStatus(bool isForward);
    // True when `_target_anim_group` (on `_target_go`) would contain itself through the list.
    static bool CheckContainAnimationGroupSelf(engine::SceneObject* _target_go, UIAnimationGroup* _target_anim_group,
                                               const std::vector<std::shared_ptr<UITweenTake>>& _take_list);

private:
    // Undoes what an earlier Init added (listeners, delays), so initialising again does not
    // add them twice.
    void Undo();

    std::unique_ptr<UITweenChild> child_;
    engine::Ref<UIAnimationGroup> nested_;
    engine::EventHandle nested_listener_ = 0;
    std::vector<std::pair<std::weak_ptr<UITweenTake>, std::pair<float, float>>> added_delays_;
    // What Init linked: the child of a Tweens take, or the nested group (none once it is gone).
    IUITweenPlayable* tween_playable() const;
};

class UIAnimationGroup : public engine::Behaviour, public IUITweenPlayable, public IUITweenTakeContainer {
public:
    enum class eTrigger { OnAwake = 0, OnTrigger = 1, OnEnable = 2 };
    enum class eDelay { None = 0, FixForward = 1, FixReverse = 2, Fix = 3, FreeForward = 4, FreeReverse = 5, Free = 6 };

    eTrigger trigger = eTrigger::OnTrigger;
    int forwardGroup = 0;
    int reverseGroup = 1;
    bool resetOnPlay = true;
    AnimationOrTween::EnableCondition ifDisabledOnPlay = AnimationOrTween::EnableCondition::DoNothing;
    AnimationOrTween::DisableCondition disableWhenFinished = AnimationOrTween::DisableCondition::DoNotDisable;
    engine::Event<UIAnimationGroup*> on_finish;
    std::vector<std::shared_ptr<UITweenTake>> tween_takes;

    void PlayForward() { PlayAbsolute(true); }
    void PlayReverse() { PlayAbsolute(false); }
    void PlayAbsolute(bool _forward);
    void ToggleAbsolute() { PlayAbsolute(!cur_forward); }
    void Pause() override;
    void Stop(bool _reset_forward) override;
    void ReInit();
    void RefreshActiveTweens();
    void ResetAnimationGroupStatus(bool isForward);
    void AddTweenTake(std::shared_ptr<UITweenTake> iTweenTake);

    float FixForwardDelay() const { return fix_forward_delay; }
    void SetFixForwardDelay(float v);
    float FixReverseDelay() const { return fix_reverse_delay; }
    void SetFixReverseDelay(float v);
    eDelay DelayType() const { return delay_type; }
    void SetDelayType(eDelay t);
    bool CurForward() const { return cur_forward; }

    bool isPlaying() override { return isPlaying_; }
    // Only the direction counts: a nested group plays with its own settings.
    void PlayAbsolute(bool _is_forward, float, AnimationOrTween::EnableCondition, bool) override {
        PlayAbsolute(_is_forward);
    }
    void OnFinishTweener(TweenAni::Tweener* _tweener) override;
    void OnFinishTweenGroup(UIAnimationGroup* _group) override;

    void Start() override;
    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Init();
    void CheckFinish();
    bool CheckPlaying();
    void DropInvalid(bool requireActive);

    float fix_forward_delay = 0;
    float fix_reverse_delay = 0;
    eDelay delay_type = eDelay::None;
    bool is_init = false;
    bool is_all_finish = false;
    bool cur_forward = true;
    bool isPlaying_ = false;
};
