/*
 * Links the tweens and nested groups named by a group's takes, plays them in one direction and
 * reports when none is left running. A play call goes from the group to each take, which forwards
 * it to a UITweenChild or to another group. Finish events travel back the same way and end in
 * CheckFinish, which looks at the state of all takes again. Linking has to come before playing, so
 * play and stop initialise on first use. Whatever linking adds to shared tweens or nested takes is
 * recorded, so that it can be taken back before the next linking.
 */
#include "ui/UIAnimationGroup.h"

#include <algorithm>
#include <set>

#include "core/ObjectPool.h"

ENGINE_REGISTER_COMPONENT(UIAnimationGroup);

using AnimationOrTween::DisableCondition;
using AnimationOrTween::EnableCondition;
using TweenAni::Tweener;

// ---- UITweenChild --------------------------------------------------------------------

UITweenChild::~UITweenChild() { Detach(); }

// Removes the finish listeners by key from both lists. The lists are null until Init has found a
// matching tween, and a tween may have been destroyed since, so both are tested.
void UITweenChild::Detach() {
    for (auto* list : {forward_tweens.get(), reverse_tweens.get()}) {
        if (!list) continue;
        for (auto& t : *list)
            if (t) t->RemoveOnFinished(listener_key);
    }
}

void UITweenChild::Init(engine::SceneObject* _target_go, int _forward_group, int _reverse_group,
                        bool _is_include_child, const void* listenerKey, FinishCallback _on_finish_callback) {
    // A null target leaves any earlier links as they were. A new child then has no lists, and
    // playing it does nothing.
    if (!_target_go) return;
    // Must run before the key and the lists are replaced, because the old listeners can only be
    // found through them.
    Detach();
    forward_tweens.reset();
    reverse_tweens.reset();
    // This pointer refers into one of the two lists just freed, so it must not outlive them.
    playing_tweens = nullptr;
    is_include_child = _is_include_child;
    listener_key = listenerKey;

    using Pool = KStore::ObjectPool::ListPool<Tweener*>;
    std::vector<Tweener*>* found = Pool::Get();
    *found = _is_include_child ? _target_go->GetComponentsInChildren<Tweener>() : _target_go->GetComponents<Tweener>();
    tween_dict.clear();
    for (Tweener* t : *found) {
        // Tweens of any style but Once are left out, so the group neither plays them nor waits for
        // them. The dictionary test keeps a tween from being linked twice.
        if (t->style != Tweener::Style::Once || tween_dict.count(t)) continue;
        std::unique_ptr<TweenList>* list = nullptr;
        // The forward number is tested first. If both group numbers are equal, every match lands
        // in the forward list, the reverse list stays null, and a reverse play runs the forward
        // tweens backward.
        if (t->tweenGroup == _forward_group)
            list = &forward_tweens;
        else if (t->tweenGroup == _reverse_group)
            list = &reverse_tweens;
        else
            continue;
        if (!*list) *list = std::make_unique<TweenList>();
        (*list)->emplace_back(t);
        t->AddOnFinished(listener_key, _on_finish_callback);
        // Keeps the tween's own delay as the base to which each play adds its start delay.
        tween_dict[t] = t->delay;
    }
    Pool::Release(found);
}

// Judged by the enabled flag alone, so a paused child counts as not playing.
bool UITweenChild::isPlaying() {
    if (!playing_tweens) return false;
    for (auto& t : *playing_tweens)
        if (t && t->enabled()) return true;
    return false;
}

// Playing in reverse prefers tweens made for it and runs those forward from their own start. Only
// when there are none does it run the forward tweens backward. With groups 0 and 1, hiding plays
// the group 1 tweens forward if there are any, otherwise the group 0 tweens backward.
void UITweenChild::PlayAbsolute(bool _is_forward, float _start_delay, EnableCondition _if_disabled_on_play,
                                bool _reset_on_play) {
    bool hasReverse = reverse_tweens && !reverse_tweens->empty();
    if (_is_forward)
        PlayAbsolute(forward_tweens.get(), true, hasReverse, _start_delay, _if_disabled_on_play, _reset_on_play);
    else if (hasReverse)
        PlayAbsolute(reverse_tweens.get(), true, true, _start_delay, _if_disabled_on_play, _reset_on_play);
    else
        PlayAbsolute(forward_tweens.get(), false, false, _start_delay, _if_disabled_on_play, _reset_on_play);
}

void UITweenChild::PlayAbsolute(TweenList* _tweens, bool _is_forward, bool _has_reverse_tween, float _start_delay,
                                EnableCondition _if_disabled_on_play, bool _reset_on_play) {
    // Set even when the list is null, so that isPlaying, Pause and DisableWhenFinished no longer
    // act on the list of an earlier play.
    playing_tweens = _tweens;
    if (!_tweens) return;
    for (auto& ref : *_tweens) {
        Tweener* t = ref.get();
        if (!t) continue;
        auto it = tween_dict.find(t);
        // Computed from the stored base rather than from the current delay, so repeated plays do
        // not add up: base 0.2 with start delay 0.3 gives 0.5 each time.
        if (it != tween_dict.end()) t->delay = it->second + _start_delay;
        if (_if_disabled_on_play == EnableCondition::EnableThenPlay) t->sceneObject()->SetActive(true);
        // Where a separate reverse list exists, the tweens restart even if the caller asked for no
        // reset, since the other list may have moved the same widget in between. Otherwise,
        // without a reset, a tween goes on from where it stands.
        if (_reset_on_play || _has_reverse_tween) t->ResetToBeginning(_is_forward);
        t->PlayAbsolute(_is_forward);
    }
}

void UITweenChild::Pause() {
    if (!playing_tweens) return;
    for (auto& t : *playing_tweens)
        if (t) t->SetEnabled(false);
}

// Halts whichever list is playing but rewinds only the forward tweens. The argument picks the end
// they are put at: true gives the position from which a forward play starts, false the one from
// which a backward play starts.
void UITweenChild::Stop(bool _reset_forward) {
    if (playing_tweens)
        for (auto& t : *playing_tweens)
            if (t && t->enabled()) t->SetEnabled(false);
    if (forward_tweens)
        for (auto& t : *forward_tweens)
            if (t) t->ResetToBeginning(_reset_forward);
}

// The direction is that of the group, not of the tweens. Reverse tweens run forward while hiding,
// yet this still receives false, so DisableAfterReverse applies to them.
void UITweenChild::DisableWhenFinished(bool _is_forward, DisableCondition c) {
    if (!playing_tweens) return;
    bool off = (c == DisableCondition::DisableAfterReverse && !_is_forward) ||
               (c == DisableCondition::DisableAfterForward && _is_forward);
    if (!off) return;
    for (auto& t : *playing_tweens)
        if (t) t->sceneObject()->SetActive(false);
}

// Resets every tween under the target, whatever its group number or style and whatever
// is_include_child says. It does not use the linked lists, so it needs no earlier Init.
void UITweenChild::ResetAnimationGroupStatus(engine::SceneObject* _target_go, bool isForward) {
    if (!_target_go) return;
    using Pool = KStore::ObjectPool::ListPool<Tweener*>;
    std::vector<Tweener*>* found = Pool::Get();
    *found = _target_go->GetComponentsInChildren<Tweener>();
    for (Tweener* t : *found) t->ResetToBeginning(isForward);
    Pool::Release(found);
}

// ---- UITweenTake ---------------------------------------------------------------------

UITweenTake::~UITweenTake() { Undo(); }

// Destroying the child removes its listeners. For a nested group the listener is removed and the
// recorded amounts are subtracted, not the current delays, which may have changed since Init. The
// weak pointers allow for takes that the nested group has dropped in the meantime.
void UITweenTake::Undo() {
    child_.reset();
    if (UIAnimationGroup* nested = nested_.get()) {
        nested->on_finish.Remove(nested_listener_);
        for (auto& [weak, delays] : added_delays_) {
            if (auto take = weak.lock()) {
                take->forward_delay -= delays.first;
                take->reverse_delay -= delays.second;
            }
        }
    }
    nested_.Reset();
    nested_listener_ = 0;
    added_delays_.clear();
}

IUITweenPlayable* UITweenTake::tween_playable() const {
    if (child_) return child_.get();
    return nested_.get();
}

// Starts with Undo, so it may be called repeatedly. The callbacks keep the container as a raw
// pointer, so the container must outlive the link.
void UITweenTake::Init(int _forward_group, int _reverse_group, IUITweenTakeContainer* _container) {
    Undo();
    if (play_target_type == EPlayTargetType::Tweens) {
        child_ = std::make_unique<UITweenChild>();
        child_->Init(target_go.get(), _forward_group, _reverse_group, is_include_child, _container,
                     [_container](Tweener* t) { _container->OnFinishTweener(t); });
        return;
    }
    engine::SceneObject* go = target_go.get();
    UIAnimationGroup* group = go ? go->GetComponent<UIAnimationGroup>() : nullptr;
    // A group that reaches itself through its takes is refused, because playing it would recurse
    // without end. The take then has nothing to play, and its calls do nothing.
    if (!group || CheckContainAnimationGroupSelf(go, group, group->tween_takes)) return;
    nested_ = group;
    nested_listener_ = group->on_finish.Add([_container](UIAnimationGroup* g) { _container->OnFinishTweenGroup(g); });
    for (auto& take : group->tween_takes) {
        if (!take) continue;
        // A nested group ignores the start delay passed to its PlayAbsolute, so the delay is added
        // to its takes here. With a take delay of 0.5, inner delays of 0 and 0.1 become 0.5 and
        // 0.6. A delay changed later reaches the inner takes only at the next Init.
        take->forward_delay += forward_delay;
        take->reverse_delay += reverse_delay;
        added_delays_.push_back({take, {forward_delay, reverse_delay}});
    }
}

void UITweenTake::PlayAbsolute(bool _forward, EnableCondition _if_disabled_on_play, bool _reset_on_play) {
    if (IUITweenPlayable* p = tween_playable())
        p->PlayAbsolute(_forward, _forward ? forward_delay : reverse_delay, _if_disabled_on_play,
                                     _reset_on_play);
}

void UITweenTake::Pause() {
    if (IUITweenPlayable* p = tween_playable()) p->Pause();
}

void UITweenTake::Stop(bool _reset_forward) {
    if (IUITweenPlayable* p = tween_playable()) p->Stop(_reset_forward);
}

bool UITweenTake::isPlaying() {
    IUITweenPlayable* p = tween_playable();
    return p && p->isPlaying();
}

// Applies to direct tweens only. A nested group disables its objects by its own setting when it
// finishes.
void UITweenTake::DisableWhenFinished(bool iForward, DisableCondition iDisableWhenFinished) {
    if (child_) child_->DisableWhenFinished(iForward, iDisableWhenFinished);
}

void UITweenTake::ResetAnimationGroupStatus(bool isForward) {
    if (child_) child_->ResetAnimationGroupStatus(target_go.get(), isForward);
}

// For a group A whose take targets B, whose take targets A, the walk starts with A's list, moves
// on to B's list, finds A's object there and returns true. It returns false when a list holds no
// further nested group.
bool UITweenTake::CheckContainAnimationGroupSelf(engine::SceneObject* _target_go, UIAnimationGroup* _target_anim_group,
                                                 const std::vector<std::shared_ptr<UITweenTake>>& _take_list) {
    // Follows the first nested group of each list; the visited set ends a walk that runs
    // into a cycle which does not pass through the group under test.
    std::set<const UIAnimationGroup*> visited;
    const std::vector<std::shared_ptr<UITweenTake>>* list = &_take_list;
    while (list) {
        const std::vector<std::shared_ptr<UITweenTake>>* next = nullptr;
        for (auto& take : *list) {
            if (!take || take->play_target_type != EPlayTargetType::AnimGroup) continue;
            engine::SceneObject* target = take->target_go.get();
            if (target && target == _target_go) return true;
            UIAnimationGroup* group = target ? target->GetComponent<UIAnimationGroup>() : nullptr;
            if (!group) continue;
            if (group == _target_anim_group) return true;
            // Meeting a group a second time means the walk is in a loop that has not met the
            // tested group, so going on would find nothing new.
            if (!visited.insert(group).second) return false;
            next = &group->tween_takes;
            break;
        }
        list = next;
    }
    return false;
}

// ---- UIAnimationGroup ----------------------------------------------------------------

void UIAnimationGroup::Init() {
    // Play, Stop and Start all come through here, so whichever runs first does the linking. Later
    // changes to the group numbers or the list need ReInit.
    if (is_init) return;
    is_init = true;
    ReInit();
}

// Erases entries for good rather than skipping them. It walks from the back so that an erase does
// not shift the entries still to be checked.
void UIAnimationGroup::DropInvalid(bool requireActive) {
    for (int i = static_cast<int>(tween_takes.size()) - 1; i >= 0; --i) {
        auto& take = tween_takes[i];
        if (!take || !take->target_go || (requireActive && !take->target_go->activeInHierarchy()))
            tween_takes.erase(tween_takes.begin() + i);
    }
}

void UIAnimationGroup::ReInit() {
    DropInvalid(false);
    for (int i = static_cast<int>(tween_takes.size()) - 1; i >= 0; --i)
        tween_takes[i]->Init(forwardGroup, reverseGroup, this);
}

// Takes whose target is inactive in the hierarchy leave the list permanently. Showing the target
// again does not bring its take back; it has to be added anew.
void UIAnimationGroup::RefreshActiveTweens() {
    DropInvalid(true);
    for (int i = static_cast<int>(tween_takes.size()) - 1; i >= 0; --i)
        tween_takes[i]->Init(forwardGroup, reverseGroup, this);
}

void UIAnimationGroup::ResetAnimationGroupStatus(bool isForward) {
    DropInvalid(false);
    for (int i = static_cast<int>(tween_takes.size()) - 1; i >= 0; --i)
        tween_takes[i]->ResetAnimationGroupStatus(isForward);
}

void UIAnimationGroup::AddTweenTake(std::shared_ptr<UITweenTake> iTweenTake) {
    if (!iTweenTake || std::find(tween_takes.begin(), tween_takes.end(), iTweenTake) != tween_takes.end()) return;
    // A take for a target already listed replaces the old one in its place. The position matters
    // because the fixed delays are dealt out by list order.
    auto same = std::find_if(tween_takes.begin(), tween_takes.end(), [&](const std::shared_ptr<UITweenTake>& t) {
        return t && t->target_go == iTweenTake->target_go;
    });
    if (same != tween_takes.end())
        *same = iTweenTake;
    else
        tween_takes.push_back(iTweenTake);
    iTweenTake->Init(forwardGroup, reverseGroup, this);
}

void UIAnimationGroup::PlayAbsolute(bool _forward) {
    Init();
    isPlaying_ = true;
    // Set before any take plays, because a finish during the loop reads it in CheckFinish to
    // decide what to disable.
    cur_forward = _forward;
    // A take may change the list while it plays (a finish inside the call); walk a copy.
    auto takes = tween_takes;
    for (auto& take : takes)
        if (take) take->PlayAbsolute(_forward, ifDisabledOnPlay, resetOnPlay);
    is_all_finish = false;
}

void UIAnimationGroup::Pause() {
    for (auto& take : tween_takes)
        if (take) take->Pause();
}

void UIAnimationGroup::Stop(bool _reset_forward) {
    Init();
    for (auto& take : tween_takes)
        if (take) take->Stop(_reset_forward);
    // ToggleAbsolute reads this direction, so after Stop(true) the next toggle plays in reverse.
    cur_forward = _reset_forward;
}

// Also refreshes the cached flag that isPlaying returns. An enclosing group sees only that flag,
// never this group's tweens.
bool UIAnimationGroup::CheckPlaying() {
    bool playing = false;
    for (auto& take : tween_takes)
        if (take && take->isPlaying()) playing = true;
    isPlaying_ = playing;
    return playing;
}

// Runs at each finish of a tween or nested group and gives up while anything still plays. When the
// last two end together both calls find nothing playing, and the flag lets only the first one
// through.
void UIAnimationGroup::CheckFinish() {
    if (CheckPlaying() || is_all_finish) return;
    is_all_finish = true;
    for (auto& take : tween_takes)
        if (take) take->DisableWhenFinished(cur_forward, disableWhenFinished);
    // Comes last, when the flags are settled and the objects disabled. An enclosing group
    // listening here already finds isPlaying false, and a listener that starts a new play does not
    // have its state overwritten afterwards.
    on_finish.Invoke(this);
}

void UIAnimationGroup::OnFinishTweener(Tweener*) { CheckFinish(); }
void UIAnimationGroup::OnFinishTweenGroup(UIAnimationGroup*) { CheckFinish(); }

void UIAnimationGroup::Start() {
    Init();
    if (trigger == eTrigger::OnAwake) PlayForward();
}

void UIAnimationGroup::OnEnable() {
    if (trigger == eTrigger::OnEnable) PlayForward();
}

// Staggers the takes in list order: three takes with v = 0.1 get 0, 0.1 and 0.2. Entries without a
// target use up no step. Delays set by hand on the takes are overwritten.
void UIAnimationGroup::SetFixForwardDelay(float v) {
    fix_forward_delay = v;
    float running = 0;
    for (auto& take : tween_takes) {
        if (!take || !take->target_go) continue;
        take->forward_delay = running;
        running += v;
    }
}

// Counts from the end of the list, so three takes with v = 0.1 get 0.2, 0.1 and 0, and the last
// one leaves first.
void UIAnimationGroup::SetFixReverseDelay(float v) {
    fix_reverse_delay = v;
    float running = 0;
    for (auto it = tween_takes.rbegin(); it != tween_takes.rend(); ++it) {
        auto& take = *it;
        if (!take || !take->target_go) continue;
        take->reverse_delay = running;
        running += v;
    }
}

// The Free kinds leave the hand-set delays of their direction alone. Where a direction is set to
// 0, the stored step becomes 0 too, so going from Fix to None and back to Fix gives no stagger
// until a step is set again.
void UIAnimationGroup::SetDelayType(eDelay t) {
    switch (t) {
        case eDelay::None:
            SetFixForwardDelay(0);
            SetFixReverseDelay(0);
            break;
        case eDelay::FixForward:
            SetFixForwardDelay(fix_forward_delay);
            SetFixReverseDelay(0);
            break;
        case eDelay::FixReverse:
            SetFixForwardDelay(0);
            SetFixReverseDelay(fix_reverse_delay);
            break;
        case eDelay::Fix:
            SetFixForwardDelay(fix_forward_delay);
            SetFixReverseDelay(fix_reverse_delay);
            break;
        case eDelay::FreeForward: SetFixReverseDelay(0); break;
        case eDelay::FreeReverse: SetFixForwardDelay(0); break;
        case eDelay::Free: break;
    }
    delay_type = t;
}

// The visitor may read or write the values, so the takes are copied into lists, visited and copied
// back. The delay steps are written directly, without their setters, so the delays of the takes
// come from their own list.
void UIAnimationGroup::VisitFields(engine::FieldVisitor& v) {
    v.Field("trigger", trigger);
    v.Field("forwardGroup", forwardGroup);
    v.Field("reverseGroup", reverseGroup);
    v.Field("resetOnPlay", resetOnPlay);
    v.Field("ifDisabledOnPlay", ifDisabledOnPlay);
    v.Field("disableWhenFinished", disableWhenFinished);
    v.Field("fix_forward_delay", fix_forward_delay);
    v.Field("fix_reverse_delay", fix_reverse_delay);
    v.Field("delay_type", delay_type);
    // The takes as parallel lists, one entry per take (the engine's fields hold no records).
    std::vector<engine::Ref<engine::SceneObject>> targets;
    std::vector<float> forward, reverse;
    std::vector<bool> children;
    std::vector<int> types;
    for (auto& take : tween_takes) {
        targets.push_back(take ? take->target_go : engine::Ref<engine::SceneObject>());
        forward.push_back(take ? take->forward_delay : 0);
        reverse.push_back(take ? take->reverse_delay : 0);
        children.push_back(take && take->is_include_child);
        types.push_back(take ? static_cast<int>(take->play_target_type) : 1);
    }
    v.Field("take_target_go", targets);
    v.Field("take_forward_delay", forward);
    v.Field("take_reverse_delay", reverse);
    v.Field("take_is_include_child", children);
    v.Field("take_play_target_type", types);
    // The target list decides the number of takes after the visit. Shorter companion lists are
    // filled up with defaults instead of being read past their end.
    size_t n = targets.size();
    if (tween_takes.size() != n) tween_takes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Takes that exist are updated in place, so other holders of the pointer keep the same
        // object. Only the empty slots left by the resize get a new one.
        if (!tween_takes[i]) tween_takes[i] = std::make_shared<UITweenTake>();
        auto& take = *tween_takes[i];
        take.target_go = targets[i];
        take.forward_delay = i < forward.size() ? forward[i] : 0;
        take.reverse_delay = i < reverse.size() ? reverse[i] : 0;
        take.is_include_child = i < children.size() && children[i];
        // Only a stored 0 means Tweens. Any other number, or a missing entry, gives AnimGroup,
        // which is also the default of a new take.
        take.play_target_type = i < types.size() && types[i] == 0 ? UITweenTake::EPlayTargetType::Tweens
                                                                   : UITweenTake::EPlayTargetType::AnimGroup;
    }
}
