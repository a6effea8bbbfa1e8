/*
 * Advances playback for two components and writes the resulting pose onto their scene object,
 * raising clip events and ends as time passes them. Both follow the same route each frame: Update
 * passes the frame time to Step, which moves the playing time, samples the keyframed clip of the
 * matching name, and turns the span since `counted` into events through ClipMoments. One component
 * holds indexed states with trigger transitions and at most one incoming blend; the other holds
 * named states of which Start leaves one enabled. VisitFields copies the live data into parallel
 * lists, lets the visitor at them, and rebuilds the states from them.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"

namespace engine {

// ---- Animator ----------------------------------------------------------------------

namespace {

using ClipList = std::vector<std::shared_ptr<AnimationClip>>;

// Skips null entries and returns the first match. The pointer is borrowed: it stays good only
// while the list, or another owner, holds the clip.
const AnimationClip* FindClip(const ClipList& clips, const std::string& name) {
    for (const auto& c : clips)
        if (c && c->Name() == name) return c.get();
    return nullptr;
}

// Adds `clip`, in place of one of its name.
void PutClip(ClipList& clips, std::shared_ptr<AnimationClip> clip) {
    // Null entries are dropped along the way. `clip` itself must not be null, which both callers
    // check first.
    std::erase_if(clips, [&](const auto& c) { return !c || c->Name() == clip->Name(); });
    clips.push_back(std::move(clip));
}

}  // namespace

int Animator::StringToHash(const std::string& name) {
    // FNV-1a, folded to int.
    std::uint32_t h = 2166136261u;
    // Bytes are taken as unsigned, so characters outside ASCII hash alike whether the platform's
    // char is signed or not. The product wraps modulo 2^32.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

int Animator::Find(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Lets the public play calls turn an unknown name into a warning and an early return, while
// internal lookups use the silent Find.
int Animator::Require(const char* what, const std::string& state) const {
    int i = Find(state);
    if (i < 0) Log::Warning(std::string("Animator.") + what + ": '" + name() + "' has no state \"" + state + "\"");
    return i;
}

// A state of the same name is overwritten in its slot, so the indices held by `current_` and
// `next_` stay right. A negative length becomes 0.
void Animator::AddState(const std::string& name, float length, bool loop, const std::string& next) {
    State s{name, std::max(length, 0.0f), loop, next};
    int at = Find(name);
    if (at >= 0)
        states_[static_cast<size_t>(at)] = s;
    else
        states_.push_back(s);
    if (!current_ && isActiveAndEnabled()) Begin(0, 0, 0);
}

void Animator::AddTransition(const std::string& from, const std::string& trigger, const std::string& to, float duration) {
    transitions_.push_back({from, trigger, to, std::max(duration, 0.0f)});
}

// Starts a state by index, which must be valid. With a fade and something playing it becomes
// `next_`, replacing a blend target already there; otherwise it cuts straight over and ends the
// blend. Clearing `posed_` makes Step write a pose even when no time passes.
void Animator::Begin(int state, float seconds, float fade) {
    posed_ = false;
    // A start partway in skips the events before it: from 0.5 s, counting begins at 0.5. A start
    // at 0 counts from just below it, so events at time 0 are still raised.
    const float counted = seconds > 0 ? seconds : kClipBeforeStart;
    if (fade > 0 && current_) {
        next_ = Playing{state, seconds, counted};
        fadeLeft_ = fadeLength_ = fade;
    } else {
        current_ = Playing{state, seconds, counted};
        next_.reset();
        fadeLeft_ = fadeLength_ = 0;
    }
}

void Animator::AddKeyframes(std::shared_ptr<AnimationClip> clip) {
    if (clip) PutClip(clips_, std::move(clip));
}

const AnimationClip* Animator::Keyframes(const std::string& name) const { return FindClip(clips_, name); }

// Writes the pose first, then raises what was passed. `counted` moves on before the listeners run,
// so they never see the same span twice, and `p` is not touched after that because a listener may
// have replaced it.
void Animator::Apply(Playing& p, float weight) {
    const State& s = states_[static_cast<size_t>(p.state)];
    const std::string name = s.name;  // a listener may change the states
    const float length = s.length;
    const bool loop = s.loop;
    const AnimationClip* clip = Keyframes(name);
    // A state that does not loop holds its last key while its time keeps growing past the length.
    const WrapMode wrap = loop ? WrapMode::Loop : WrapMode::ClampForever;
    if (clip) clip->Sample(*sceneObject(), WrappedClipTime(p.time, length, wrap), weight);
    const float from = p.counted, to = p.time;
    // Time that stands still or runs backwards raises nothing.
    if (to <= from) return;
    p.counted = to;
    // For a looping state of length 1 going from 0.9 to 1.1, this gives the events of the last
    // tenth, the end of the pass as null, then the events of the next pass's first tenth.
    for (const ClipEvent* e : ClipMoments(clip, from, to, length, wrap)) {
        if (e) onClipEvent.Invoke(e->name);
        else onStateEnd.Invoke(name);
    }
}

void Animator::Play(const std::string& state, int, float normalizedTime) {
    int i = Require("Play", state);
    if (i < 0) return;
    float len = states_[static_cast<size_t>(i)].length;
    if (normalizedTime < 0) {
        if (current_ && current_->state == i) return;
        normalizedTime = 0;
    }
    // Converts cycles to seconds: 0.5 in a state of 2 s starts at 1 s.
    Begin(i, normalizedTime * len, 0);
}

// The fade is measured in the target's length, so 0.25 into a state of 2 s blends for 0.5 s. A
// target of length 0 gives no fade and cuts over at once.
void Animator::CrossFade(const std::string& state, float normalizedDuration, int, float normalizedTimeOffset) {
    int i = Require("CrossFade", state);
    if (i < 0) return;
    float len = states_[static_cast<size_t>(i)].length;
    Begin(i, normalizedTimeOffset * len, std::max(normalizedDuration, 0.0f) * len);
}

void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int) {
    int i = Require("CrossFade", state);
    if (i < 0) return;
    Begin(i, 0, std::max(seconds, 0.0f));
}

void Animator::SetTrigger(const std::string& name) {
    // A trigger is held once however often it is set, so setting it twice before it is used starts
    // one transition.
    if (!IsTriggerSet(name)) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) { std::erase(triggers_, name); }

bool Animator::IsTriggerSet(const std::string& name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    const State& s = states_[static_cast<size_t>(p.state)];
    AnimatorStateInfo info;
    info.name = s.name;
    info.shortNameHash = StringToHash(s.name);
    info.length = s.length;
    info.loop = s.loop;
    // A state without length counts as finished, which also avoids dividing by zero.
    info.normalizedTime = s.length > 0 ? p.time / s.length : 1.0f;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    return current_ ? Info(*current_) : AnimatorStateInfo();
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int) const { return next_ ? Info(*next_) : AnimatorStateInfo(); }

// Runs in a fixed order: start a state if none plays, take a transition, advance the times, pose
// and raise events, finish the blend, then follow `next`. Listeners run in the middle, so
// `current_` and `next_` are checked again after them.
void Animator::Step(float seconds) {
    if (!current_ && !states_.empty()) Begin(0, 0, 0);
    if (!current_) return;
    float dt = seconds * speed_;
    // A trigger starts a transition out of the current state (triggers that match none
    // stay set until one does or they are reset).
    if (!next_) {
        const std::string& here = states_[static_cast<size_t>(current_->state)].name;
        // Transitions are tried in the order they were added and the first match wins. This is
        // skipped during a blend, so triggers set then wait until it ends.
        for (const auto& t : transitions_) {
            if ((t.from.empty() || t.from == here) && IsTriggerSet(t.trigger)) {
                int to = Find(t.to);
                // A transition to an unknown state is passed over and leaves its trigger set for a
                // later match.
                if (to < 0) continue;
                ResetTrigger(t.trigger);
                Begin(to, 0, t.duration > 0 ? t.duration : 0);
                break;
            }
        }
    }
    current_->time += dt;
    if (next_) next_->time += dt;
    // A paused state is posed once and then left alone, so other code may move the object
    // meanwhile.
    if (dt != 0 || !posed_) {
        posed_ = true;
        // The current state is written at full weight first, as the base that the incoming one is
        // blended over.
        Apply(*current_, 1);
        if (next_ && current_) {
            // `fadeLeft_` has not yet been reduced for this step, so `dt` is taken off here. With
            // a fade of 0.5 s just begun and a step of 0.1 s, the weight is 1 - 0.4 / 0.5 = 0.2.
            float w = fadeLength_ > 0 ? std::clamp(1 - (fadeLeft_ - dt) / fadeLength_, 0.0f, 1.0f) : 1;
            Apply(*next_, w);
        }
    }
    if (!current_) return;
    if (next_) {
        fadeLeft_ -= dt;
        if (fadeLeft_ <= 0) {
            // The incoming state keeps its time and its `counted`, so it plays on without a jump
            // and without raising its events again.
            current_ = next_;
            next_.reset();
            fadeLeft_ = fadeLength_ = 0;
        }
    }
    const State& s = states_[static_cast<size_t>(current_->state)];
    // Waits for a running blend to finish first. At most one follow-on state is entered per step.
    if (!next_ && !s.loop && !s.next.empty() && current_->time >= s.length) {
        int to = Find(s.next);
        if (to >= 0) {
            // Carries the overshoot over to keep the timing exact: a state of 1 s standing at 1.05
            // starts the next one at 0.05.
            Begin(to, current_->time - s.length, 0);
            // Begin would count from 0.05 and lose events before it, so counting is set back to
            // the start.
            current_->counted = kClipBeforeStart;  // the part already played belongs to this pass
        }
    }
}

// A state already under way is kept, so enabling again resumes it.
void Animator::OnEnable() {
    if (!current_ && !states_.empty()) {
        // Find gives -1 for an unknown default, which the max turns into the first state.
        int d = defaultState_.empty() ? 0 : std::max(0, Find(defaultState_));
        Begin(d, 0, 0);
    }
}

void Animator::Update() {
    Step(updateMode_ == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// The name list decides how many states there are; shorter lists are filled in with length 0, no
// loop and no follower.
void Animator::SyncFromLists() {
    states_.clear();
    for (size_t i = 0; i < stateNames_.size(); ++i)
        states_.push_back({stateNames_[i], i < stateLengths_.size() ? std::max(stateLengths_[i], 0.0f) : 0.0f,
                           i < stateLoops_.size() && stateLoops_[i], i < stateNext_.size() ? stateNext_[i] : std::string()});
    transitions_.clear();
    // A transition needs both a trigger and a target. A missing source becomes empty, which
    // matches every state.
    for (size_t i = 0; i < transitionTriggers_.size() && i < transitionTo_.size(); ++i)
        transitions_.push_back({i < transitionFrom_.size() ? transitionFrom_[i] : std::string(), transitionTriggers_[i],
                                transitionTo_[i], i < transitionDurations_.size() ? transitionDurations_[i] : 0.0f});
    // Playback refers to states by index, and the rebuilt list may have changed those, so it is
    // dropped here.
    current_.reset();
    next_.reset();
}

// Only lists the clip for animationClips; it adds no state that could be played.
void Animator::AddClip(const std::string& name, float length) {
    clipNames_.push_back(name);
    clipLengths_.push_back(length);
}

std::vector<Animator::Clip> Animator::animationClips() const {
    std::vector<Clip> out;
    for (const auto& s : states_) out.push_back({s.name, s.length});
    for (size_t i = 0; i < clipNames_.size(); ++i)
        out.push_back({clipNames_[i], i < clipLengths_.size() ? clipLengths_[i] : 0.0f});
    return out;
}

// Works for reading and writing alike: the lists are refilled from the live states first, so
// fields the visitor leaves alone come back unchanged.
void Animator::VisitFields(FieldVisitor& v) {
    stateNames_.clear();
    stateLengths_.clear();
    stateLoops_.clear();
    stateNext_.clear();
    for (const auto& s : states_) {
        stateNames_.push_back(s.name);
        stateLengths_.push_back(s.length);
        stateLoops_.push_back(s.loop);
        stateNext_.push_back(s.next);
    }
    transitionFrom_.clear();
    transitionTriggers_.clear();
    transitionTo_.clear();
    transitionDurations_.clear();
    for (const auto& t : transitions_) {
        transitionFrom_.push_back(t.from);
        transitionTriggers_.push_back(t.trigger);
        transitionTo_.push_back(t.to);
        transitionDurations_.push_back(t.duration);
    }
    v.Field("stateNames", stateNames_);
    v.Field("stateLengths", stateLengths_);
    v.Field("stateLoops", stateLoops_);
    v.Field("stateNext", stateNext_);
    v.Field("transitionFrom", transitionFrom_);
    v.Field("transitionTriggers", transitionTriggers_);
    v.Field("transitionTo", transitionTo_);
    v.Field("transitionDurations", transitionDurations_);
    v.Field("defaultState", defaultState_);
    v.Field("clipNames", clipNames_);
    v.Field("clipLengths", clipLengths_);
    v.Field("clips", clips_);
    v.Field("speed", speed_);
    v.Field("updateMode", updateMode_);
    // The sync clears playback, so the current state is put back if its index still exists. A
    // blend in progress is not restored.
    auto keep = current_;
    SyncFromLists();
    if (keep && keep->state < static_cast<int>(states_.size())) current_ = keep;
}

// ---- Animation ---------------------------------------------------------------------

void Animation::AddClip(const std::string& name, float length, WrapMode wrap) {
    // A known clip is changed in place, keeping its time, speed and enabled flag.
    if (auto* s = (*this)[name]) {
        s->length = std::max(length, 0.0f);
        s->wrapMode = wrap;
        return;
    }
    AnimationState s;
    s.name = name;
    s.length = std::max(length, 0.0f);
    s.wrapMode = wrap;
    // May move the stored states, so pointers from operator[] must not be kept across this call.
    states_.push_back(s);
    if (clip_.empty()) clip_ = name;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (!clip) return;
    // An existing state keeps the length and wrap mode it was given. This must come before the
    // clip is moved away below.
    if (!(*this)[clip->Name()]) AddClip(clip->Name(), clip->length());
    PutClip(clips_, std::move(clip));
}

const AnimationClip* Animation::Keyframes(const std::string& name) const { return FindClip(clips_, name); }

AnimationState* Animation::operator[](const std::string& name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

WrapMode Animation::WrapOf(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (wrapMode_ != WrapMode::Default) return wrapMode_;
    const AnimationClip* clip = Keyframes(s.name);
    return clip ? clip->wrapMode() : WrapMode::Once;
}

// A state without keyframes writes nothing, yet its time still runs and its end is still raised.
void Animation::Pose(const AnimationState& s, float weight) {
    if (const AnimationClip* clip = Keyframes(s.name))
        clip->Sample(*sceneObject(), WrappedClipTime(s.time, s.length, WrapOf(s)), weight);
}

bool Animation::Play() { return Play(clip_); }

void Animation::Start(AnimationState& target) {
    fade_.reset();
    for (auto& s : states_)
        if (&s != &target) {
            s.enabled = false;
            s.time = 0;
        }
    target.enabled = true;
    // A clip standing at its end starts over, as one held by ClampForever does. With negative
    // speed it stays there, so that it can play backwards from the end.
    if (target.time >= target.length && target.speed >= 0) target.time = 0;
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = (*this)[name];
    if (!target) return false;
    Start(*target);
    // Poses at once rather than at the next Step. Events at time 0 are left to that Step.
    Pose(*target, 1);
    return true;
}

// Blends from the last enabled state other than the target. With none, or without a fade length,
// it acts like Play.
bool Animation::CrossFade(const std::string& name, float fadeLength) {
    AnimationState* target = (*this)[name];
    if (!target) return false;
    const AnimationState* from = nullptr;
    for (const auto& s : states_)
        if (s.enabled && &s != target) from = &s;
    std::optional<Fade> fade;
    // Name and time are saved before Start, which sets the other states back to 0 and clears
    // `fade_`.
    if (from && fadeLength > 0) fade = Fade{from->name, from->time, fadeLength, fadeLength};
    Start(*target);
    fade_ = fade;
    if (!fade_) Pose(*target, 1);
    return true;
}

// The object keeps the pose last written.
void Animation::Stop() {
    fade_.reset();
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (fade_ && fade_->from == name) fade_.reset();
    if (auto* s = (*this)[name]) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Rewind() {
    // Leaves playing clips enabled. Step notices that `counted` is now ahead of the time and
    // begins a new pass.
    for (auto& s : states_) s.time = 0;
}

void Animation::Rewind(const std::string& name) {
    if (auto* s = (*this)[name]) s->time = 0;
}

// A clip that is fading out does not count, since CrossFade has already disabled its state.
bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : states_)
        if (s.name == name) return s.enabled;
    return false;
}

void Animation::Step(float seconds) {
    // The clip fading out plays on under the one fading in.
    std::optional<float> weight;
    if (fade_) {
        fade_->left -= seconds;
        fade_->time += seconds;
        if (fade_->left <= 0) {
            fade_.reset();
        } else if (auto* from = (*this)[fade_->from]) {
            // Works on a copy, because the real state was already stopped and set back to 0.
            AnimationState out = *from;
            out.time = fade_->time;
            Pose(out, 1);
            // With 0.1 s left of a 0.4 s fade, the incoming clip weighs 0.75 over the outgoing
            // one. Outside a fade the weight stays unset and counts as 1.
            weight = 1 - fade_->left / fade_->length;
        }
    }
    // Names are copied, so the list stays good even if a listener changes the clips or states.
    std::vector<std::pair<std::string, bool>> raised;  // event names, and ends of clips (true)
    for (auto& s : states_) {
        if (!s.enabled) continue;
        // A time set back (a rewind, a new play) starts a new pass.
        const float from = s.counted > s.time ? (s.time > 0 ? s.time : kClipBeforeStart) : s.counted;
        const float dt = seconds * s.speed;
        s.time += dt;
        const WrapMode mode = WrapOf(s);
        // Ends and events are collected before the time is wrapped below, since ClipMoments
        // expects unwrapped time.
        if (dt > 0)
            for (const ClipEvent* e : ClipMoments(Keyframes(s.name), from, s.time, s.length, mode))
                raised.emplace_back(e ? e->name : s.name, !e);
        s.counted = std::max(from, s.time);
        // A clip without length has no end to reach: it stays enabled until stopped.
        if (s.length <= 0 || s.time < s.length) {
            Pose(s, weight.value_or(1));
            continue;
        }
        switch (mode) {
            // For length 1, a time of 2.3 becomes 0.3; the ends passed on the way are already
            // collected.
            case WrapMode::Loop: s.time = std::fmod(s.time, s.length); break;
            // One full period is there and back. For length 1, a time of 1.3 stays as it is, on
            // the way back, and 2.3 becomes 0.3.
            case WrapMode::PingPong: s.time = std::fmod(s.time, 2 * s.length); break;
            // Stays enabled at the end. Later steps count from the length onwards, so the end is
            // not raised again.
            case WrapMode::ClampForever: s.time = s.length; break;
            default:  // a clip played once ends on its last key and rewinds
                s.time = s.length;
                // Must come before the time is reset, or the object would be left on the first
                // key.
                Pose(s, weight.value_or(1));
                s.enabled = false;
                s.time = 0;
                s.counted = kClipBeforeStart;
                continue;
        }
        // Moves the mark along with the wrapped time, so the next span starts from where the clip
        // now stands.
        s.counted = s.time;
        Pose(s, weight.value_or(1));
    }
    // Raised after the poses, so a listener may play, stop or destroy.
    for (const auto& [name, end] : raised) (end ? onClipEnd : onClipEvent).Invoke(name);
}

// Start keeps a clip that is midway, so enabling again continues it instead of restarting it.
void Animation::OnEnable() {
    if (playAutomatically_ && !clip_.empty()) Play(clip_);
}

void Animation::Update() { Step(Time::deltaTime()); }

void Animation::SyncFromLists() {
    // The old states are kept aside only for the wrap mode and speed, which the lists do not
    // carry. Time and the enabled flag start afresh.
    std::vector<AnimationState> old = std::move(states_);
    states_.clear();
    for (size_t i = 0; i < clipNames_.size(); ++i) {
        AnimationState s;
        s.name = clipNames_[i];
        s.length = i < clipLengths_.size() ? std::max(clipLengths_[i], 0.0f) : 0.0f;
        for (const auto& o : old)
            if (o.name == s.name) {
                s.wrapMode = o.wrapMode;
                s.speed = o.speed;
            }
        states_.push_back(s);
    }
    // Keyframed clips the lists do not name play for their own length.
    for (const auto& c : clips_)
        if (c && !(*this)[c->Name()]) AddClip(c->Name(), c->length());
    // As with clips added by code, the first is the default unless one is named.
    if (clip_.empty() && !states_.empty()) clip_ = states_.front().name;
}

void Animation::VisitFields(FieldVisitor& v) {
    clipNames_.clear();
    clipLengths_.clear();
    for (const auto& s : states_) {
        clipNames_.push_back(s.name);
        clipLengths_.push_back(s.length);
    }
    v.Field("clipNames", clipNames_);
    v.Field("clipLengths", clipLengths_);
    v.Field("clips", clips_);
    v.Field("defaultClipName", clip_);
    v.Field("playAutomatically", playAutomatically_);
    v.Field("wrapMode", wrapMode_);
    // Rebuilds the states after the visitor is done, so changed lists and newly loaded clips take
    // effect together.
    SyncFromLists();
}

ENGINE_REGISTER_COMPONENT(Animator);
ENGINE_REGISTER_COMPONENT(Animation);

}  // namespace engine
