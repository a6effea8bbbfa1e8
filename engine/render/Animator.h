#pragma once
// Animation state machines and legacy named clips. Each keeps which state or clip plays,
// for how long and how far it is, and samples the keyframed clip of that name (the
// template's "clips", AnimationClip.h) onto its object every frame: a transition or a
// cross-fade blends the two clips over its duration. A paused or disabled component
// samples nothing, so the objects stay where they stand. A clip's events and the end of
// each pass are raised as they are passed, once per pass.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/render/AnimationClip.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    int shortNameHash = 0;
    float length = 0;          // seconds of one cycle
    float normalizedTime = 0;  // cycles played (grows past 1 for a state that does not loop)
    bool loop = false;
    bool IsName(const std::string& n) const { return n == name; }
};

enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 2 };

// States (name, length, loop, and the state that follows when a non-looping one ends) and
// trigger transitions (from a state, or from any state when `from` is empty).
// Templates give them as parallel lists: "stateNames", "stateLengths", "stateLoops",
// "stateNext", "transitionFrom", "transitionTriggers", "transitionTo", "transitionDurations",
// and "defaultState" (else the first state); "clips" lists the keyframed clips by path.
class Animator : public Behaviour {
public:
    // A clip event's name, as the playing clip passes it.
    Event<const std::string&> onClipEvent;
    // A state's name, each time it plays to its length (a looping state: each cycle).
    Event<const std::string&> onStateEnd;

    static int StringToHash(const std::string& name);

    void AddState(const std::string& name, float length, bool loop = false, const std::string& next = {});
    // The controller's animation clips: the states' clips are named after their states;
    // further clips (played inside a state, or by code) are listed in the template as
    // "clipNames" and "clipLengths".
    struct Clip {
        std::string name;
        float length = 0;
    };
    void AddClip(const std::string& name, float length);
    std::vector<Clip> animationClips() const;
    // Keyframes for the state or clip of the clip's name (replacing one of that name).
    void AddKeyframes(std::shared_ptr<AnimationClip> clip);
    // The keyframed clip of that name, or null.
    const AnimationClip* Keyframes(const std::string& name) const;
    // `duration` in seconds.
    void AddTransition(const std::string& from, const std::string& trigger, const std::string& to, float duration = 0);
    bool HasState(const std::string& name) const { return Find(name) >= 0; }

    // Unknown states are logged and ignored. normalizedTime < 0 keeps the time when the
    // state already plays, else starts it from 0.
    void Play(const std::string& state, int layer = -1, float normalizedTime = -1);
    // Blends into the state over `normalizedDuration` of the target's length; the
    // current state stays current until the blend ends.
    void CrossFade(const std::string& state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0);
    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = -1);

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int = 0) const { return next_.has_value(); }

    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode m) { updateMode_ = m; }

    // Advances by `seconds` (Update does this with the frame time).
    void Step(float seconds);

    void OnEnable() override;
    void Update() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    struct State {
        std::string name;
        float length;
        bool loop;
        std::string next;
    };
    struct Transition {
        std::string from, trigger, to;
        float duration;
    };
    struct Playing {
        int state;
        float time;     // seconds
        float counted;  // the time up to which its events and ends were raised
    };
    int Find(const std::string& name) const;
    // The state's index, or -1 (logged for `what`) when there is none.
    int Require(const char* what, const std::string& name) const;
    AnimatorStateInfo Info(const Playing& p) const;
    void Begin(int state, float seconds, float fade);
    void SyncFromLists();
    // Samples the playing state, `weight` over what lies below it, and raises the events
    // and ends it passed since it last counted.
    void Apply(Playing& p, float weight);

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<std::string> triggers_;
    std::optional<Playing> current_;
    std::optional<Playing> next_;
    float fadeLeft_ = 0;
    float fadeLength_ = 0;
    bool posed_ = false;  // the playing state's pose is written (a paused one needs no more)
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    float speed_ = 1;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;

    // Template lists.
    std::vector<std::string> stateNames_, stateNext_, transitionFrom_, transitionTriggers_, transitionTo_;
    std::vector<float> stateLengths_, transitionDurations_;
    std::vector<std::string> clipNames_;
    std::vector<float> clipLengths_;
    std::vector<bool> stateLoops_;
    std::string defaultState_;
};

struct AnimationState {
    std::string name;
    float length = 0;
    float time = 0;
    float speed = 1;
    WrapMode wrapMode = WrapMode::Default;
    bool enabled = false;  // playing
    float counted = kClipBeforeStart;  // the time up to which its events were raised
    float normalizedTime() const { return length > 0 ? time / length : 0; }
};

// Legacy named clips with lengths. Templates list "clipNames" and "clipLengths", the
// default "defaultClipName", "playAutomatically" and the keyframed "clips" by path. A
// clip's wrap mode is its state's, else the component's, else the keyframed clip's.
// Played once, a clip ends on its last key; ClampForever holds it there and plays on.
class Animation : public Behaviour {
public:
    Event<const std::string&> onClipEvent;
    // A clip's name, each time it plays to its length (a looping clip: each cycle).
    Event<const std::string&> onClipEnd;

    void AddClip(const std::string& name, float length, WrapMode wrap = WrapMode::Default);
    // A keyframed clip; a new clip name gets the clip's own length.
    void AddClip(std::shared_ptr<AnimationClip> clip);
    const AnimationClip* Keyframes(const std::string& name) const;
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    // The clip's state, or null when there is no such clip.
    AnimationState* operator[](const std::string& name);
    AnimationState* GetState(const std::string& name) { return (*this)[name]; }

    // Plays the default clip, or the named one from its start (others stop). False when
    // there is no such clip.
    bool Play();
    bool Play(const std::string& name);
    bool CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;

    const std::string& clip() const { return clip_; }
    void SetClip(const std::string& name) { clip_ = name; }
    bool playAutomatically() const { return playAutomatically_; }
    void SetPlayAutomatically(bool on) { playAutomatically_ = on; }
    WrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode m) { wrapMode_ = m; }

    void Step(float seconds);

    void OnEnable() override;
    void Update() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    void SyncFromLists();
    WrapMode WrapOf(const AnimationState& s) const;
    // Makes `target` the one clip playing, from its start unless it is midway.
    void Start(AnimationState& target);
    // Writes the clip's pose at the state's time, `weight` over what lies below it.
    void Pose(const AnimationState& s, float weight);
    struct Fade {
        std::string from;  // the clip fading out
        float time = 0;    // its time
        float left = 0, length = 0;
    };
    std::optional<Fade> fade_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
    std::vector<AnimationState> states_;
    std::string clip_;
    bool playAutomatically_ = true;
    WrapMode wrapMode_ = WrapMode::Default;
    std::vector<std::string> clipNames_;
    std::vector<float> clipLengths_;
};

}  // namespace engine
