#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"

namespace engine {

// ---- Animator ----------------------------------------------------------------------

int Animator::StringToHash(const std::string& name) {
    // FNV-1a, folded to int.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

int Animator::Find(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::Require(const char* what, const std::string& state) const {
    int i = Find(state);
    if (i < 0) Log::Warning(std::string("Animator.") + what + ": '" + name() + "' has no state \"" + state + "\"");
    return i;
}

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

void Animator::Begin(int state, float seconds, float fade) {
    if (fade > 0 && current_) {
        next_ = Playing{state, seconds};
        fadeLeft_ = fade;
    } else {
        current_ = Playing{state, seconds};
        next_.reset();
        fadeLeft_ = 0;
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
    Begin(i, normalizedTime * len, 0);
}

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
    info.normalizedTime = s.length > 0 ? p.time / s.length : 1.0f;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    return current_ ? Info(*current_) : AnimatorStateInfo();
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int) const { return next_ ? Info(*next_) : AnimatorStateInfo(); }

void Animator::Step(float seconds) {
    if (!current_ && !states_.empty()) Begin(0, 0, 0);
    if (!current_) return;
    float dt = seconds * speed_;
    // A trigger starts a transition out of the current state (triggers that match none
    // stay set until one does or they are reset).
    if (!next_) {
        const std::string& here = states_[static_cast<size_t>(current_->state)].name;
        for (const auto& t : transitions_) {
            if ((t.from.empty() || t.from == here) && IsTriggerSet(t.trigger)) {
                int to = Find(t.to);
                if (to < 0) continue;
                ResetTrigger(t.trigger);
                Begin(to, 0, t.duration > 0 ? t.duration : 0);
                break;
            }
        }
    }
    current_->time += dt;
    if (next_) {
        next_->time += dt;
        fadeLeft_ -= dt;
        if (fadeLeft_ <= 0) {
            current_ = next_;
            next_.reset();
            fadeLeft_ = 0;
        }
    }
    const State& s = states_[static_cast<size_t>(current_->state)];
    if (!next_ && !s.loop && !s.next.empty() && current_->time >= s.length) {
        int to = Find(s.next);
        if (to >= 0) Begin(to, current_->time - s.length, 0);
    }
}

void Animator::OnEnable() {
    if (!current_ && !states_.empty()) {
        int d = defaultState_.empty() ? 0 : std::max(0, Find(defaultState_));
        Begin(d, 0, 0);
    }
}

void Animator::Update() {
    Step(updateMode_ == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::SyncFromLists() {
    states_.clear();
    for (size_t i = 0; i < stateNames_.size(); ++i)
        states_.push_back({stateNames_[i], i < stateLengths_.size() ? std::max(stateLengths_[i], 0.0f) : 0.0f,
                           i < stateLoops_.size() && stateLoops_[i], i < stateNext_.size() ? stateNext_[i] : std::string()});
    transitions_.clear();
    for (size_t i = 0; i < transitionTriggers_.size() && i < transitionTo_.size(); ++i)
        transitions_.push_back({i < transitionFrom_.size() ? transitionFrom_[i] : std::string(), transitionTriggers_[i],
                                transitionTo_[i], i < transitionDurations_.size() ? transitionDurations_[i] : 0.0f});
    current_.reset();
    next_.reset();
}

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
    v.Field("speed", speed_);
    v.Field("updateMode", updateMode_);
    auto keep = current_;
    SyncFromLists();
    if (keep && keep->state < static_cast<int>(states_.size())) current_ = keep;
}

// ---- Animation ---------------------------------------------------------------------

void Animation::AddClip(const std::string& name, float length, WrapMode wrap) {
    if (auto* s = (*this)[name]) {
        s->length = std::max(length, 0.0f);
        s->wrapMode = wrap;
        return;
    }
    AnimationState s;
    s.name = name;
    s.length = std::max(length, 0.0f);
    s.wrapMode = wrap;
    states_.push_back(s);
    if (clip_.empty()) clip_ = name;
}

AnimationState* Animation::operator[](const std::string& name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::Play() { return Play(clip_); }

bool Animation::Play(const std::string& name) {
    AnimationState* target = (*this)[name];
    if (!target) return false;
    for (auto& s : states_)
        if (&s != target) {
            s.enabled = false;
            s.time = 0;
        }
    target->enabled = true;
    if (target->time >= target->length && target->speed >= 0) target->time = 0;
    return true;
}

bool Animation::CrossFade(const std::string& name, float) { return Play(name); }

void Animation::Stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.time = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (auto* s = (*this)[name]) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Rewind() {
    for (auto& s : states_) s.time = 0;
}

void Animation::Rewind(const std::string& name) {
    if (auto* s = (*this)[name]) s->time = 0;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : states_)
        if (s.name == name) return s.enabled;
    return false;
}

void Animation::Step(float seconds) {
    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.time += seconds * s.speed;
        WrapMode mode = s.wrapMode == WrapMode::Default ? wrapMode_ : s.wrapMode;
        if (s.length <= 0 || s.time < s.length) continue;
        switch (mode) {
            case WrapMode::Loop:
            case WrapMode::PingPong: s.time = std::fmod(s.time, s.length); break;
            case WrapMode::ClampForever: s.time = s.length; break;
            default:  // a clip played once ends and returns to its start
                s.enabled = false;
                s.time = 0;
                break;
        }
    }
}

void Animation::OnEnable() {
    if (playAutomatically_ && !clip_.empty()) Play(clip_);
}

void Animation::Update() { Step(Time::deltaTime()); }

void Animation::SyncFromLists() {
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
    v.Field("defaultClipName", clip_);
    v.Field("playAutomatically", playAutomatically_);
    v.Field("wrapMode", wrapMode_);
    SyncFromLists();
}

ENGINE_REGISTER_COMPONENT(Animator);
ENGINE_REGISTER_COMPONENT(Animation);

}  // namespace engine
