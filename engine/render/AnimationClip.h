#pragma once
// Keyframed animation clips (".anim" files, JSON), played by Animation and Animator.
//
//   {"wrapMode": "loop",                    // optional: once (default), loop, pingpong, clamp
//    "length": 1.0,                         // optional: else the time of the last key
//    "tracks": [
//      {"path": "Body",                     // the object itself ("") or a child by path
//       "property": "localEulerAngles",     // see ClipProperty
//       "interpolation": "smooth",          // constant, linear (default), smooth
//       "keys": [[0, [0, 0, 0]], [0.2, [0, 0, 12]], [0.4, [0, 0, 0]]]}],
//    "events": [{"time": 0.3, "name": "Shown"}]}
//
// Key values: numbers for "alpha", booleans for "active", sprite paths for "sprite",
// arrays of 2, 3 or 4 numbers (or "#RRGGBBAA" colours) for the rest. A clip is named
// after its file. Sampling writes the values over the targets' current ones with a
// weight (1 replaces them, less blends towards them); absent targets are skipped.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/assets/Asset.h"
#include "engine/codec/Json.h"

namespace engine {

class SceneObject;
class Sprite;
class Transform;

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

enum class ClipProperty {
    LocalPosition,     // "localPosition": x, y, z
    AnchoredPosition,  // "anchoredPosition": x, y (a UI element's)
    LocalRotation,     // "localEulerAngles": x, y, z degrees
    LocalScale,        // "localScale": x, y, z
    Color,             // "color": a graphic's (or sprite renderer's) colour
    Alpha,             // "alpha": a canvas group's alpha, else the alpha of that colour only
    Active,            // "active": the object's active flag
    Sprite,            // "sprite": an image's (or sprite renderer's) sprite
};

enum class KeyInterpolation { Constant, Linear, Smooth };

struct ClipKey {
    float time = 0;
    Vector4 value;       // numbers and flags (1 on, 0 off)
    std::string sprite;  // sprite tracks
};

struct ClipTrack {
    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<ClipKey> keys;  // sorted by time, at least one
};

struct ClipEvent {
    float time = 0;
    std::string name;
};

class AnimationClip : public Asset {
public:
    // Longest accepted file parts: more is a malformed clip.
    static constexpr size_t kMaxTracks = 256;
    static constexpr size_t kMaxKeys = 4096;
    static constexpr float kMaxLength = 3600;

    AnimationClip(std::string name, std::vector<ClipTrack> tracks, std::vector<ClipEvent> events = {},
                  WrapMode wrap = WrapMode::Once, std::optional<float> length = std::nullopt);
    // Null with the reason in `error` when `json` is not a clip.
    static std::shared_ptr<AnimationClip> FromJson(const std::string& name, const Json& json, std::string& error);

    float length() const { return length_; }
    WrapMode wrapMode() const { return wrap_; }
    const std::vector<ClipTrack>& tracks() const { return tracks_; }
    const std::vector<ClipEvent>& events() const { return events_; }
    bool empty() const { return tracks_.empty(); }

    // Writes the clip's values at `time` (held at the first and last key outside them)
    // to `root` and the children its tracks name, blended over their values by `weight`.
    void Sample(SceneObject& root, float time, float weight = 1) const;

    static const char* PropertyName(ClipProperty p);

private:
    std::vector<ClipTrack> tracks_;
    std::vector<ClipEvent> events_;
    WrapMode wrap_;
    float length_ = 0;
    mutable std::vector<std::shared_ptr<engine::Sprite>> sprites_;  // per sprite key, loaded on first use
};

// Where a clip playing for `time` seconds stands in its `length` under `wrap` (Loop and
// PingPong repeat; the others hold the end).
float WrappedClipTime(float time, float length, WrapMode wrap);

// A played span starting here includes the events at 0 (see ClipMoments).
inline constexpr float kClipBeforeStart = -1e-6f;

// What a clip playing from `from` to `to` seconds (its time without wrapping, `to`
// included; a span from below 0 includes 0) passes, in order: its events (none without
// a clip) and, as null, the end of each pass. Looping and ping-pong clips repeat their
// passes (backwards on a ping-pong's odd passes, whose turning ends belong to the
// forward passes); the others have one pass, ending at `length`.
std::vector<const ClipEvent*> ClipMoments(const AnimationClip* clip, float from, float to, float length, WrapMode wrap);

}  // namespace engine
