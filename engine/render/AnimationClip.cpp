/*
 * Loads keyframe clips from JSON and plays them onto a tree of scene objects. DecodeClip parses
 * the text, FromJson checks it, and the constructor sorts keys and events by time, an order that
 * sampling and event lookup rely on. Sample does not wrap the time: WrappedClipTime maps running
 * time into the clip for it, while ClipMoments takes the unwrapped times to see which events and
 * pass ends were crossed. Sampling blends towards the object's current values, so several clips
 * applied in turn depend on their order.
 */
#include "engine/render/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct PropertyInfo {
    ClipProperty property;
    const char* name;
    int width;  // numbers per key value; 0: a flag or a sprite path
};

// Serves both directions, from JSON name to property and back. The width also decides which value
// forms ReadValue accepts and whether a track can only step.
constexpr PropertyInfo kProperties[] = {
    {ClipProperty::LocalPosition, "localPosition", 3}, {ClipProperty::AnchoredPosition, "anchoredPosition", 2},
    {ClipProperty::LocalRotation, "localEulerAngles", 3}, {ClipProperty::LocalScale, "localScale", 3},
    {ClipProperty::Color, "color", 4},           {ClipProperty::Alpha, "alpha", 1},
    {ClipProperty::Active, "active", 0},         {ClipProperty::Sprite, "sprite", 0},
};

const PropertyInfo& InfoOf(ClipProperty p) {
    for (const auto& i : kProperties)
        if (i.property == p) return i;
    return kProperties[0];
}

// Matches exact lower-case names; with anything else FromJson rejects the clip.
std::optional<WrapMode> WrapOf(const std::string& s) {
    if (s == "once") return WrapMode::Once;
    if (s == "loop") return WrapMode::Loop;
    if (s == "pingpong") return WrapMode::PingPong;
    if (s == "clamp") return WrapMode::ClampForever;
    return std::nullopt;
}

// Returns false for a wrong type, a wrong count or a number that is not finite; FromJson then
// refuses the whole clip. The key may be partly filled by then.
bool ReadValue(const Json& j, const PropertyInfo& info, ClipKey& key) {
    if (info.property == ClipProperty::Active) {
        if (!j.is_boolean()) return false;
        // Stored as a number so that flags pass through the same mixing as other values; Sample
        // reads it back with a threshold of 0.5.
        key.value.x = j.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    if (info.property == ClipProperty::Sprite) {
        if (!j.is_string()) return false;
        key.sprite = j.get<std::string>();
        return true;
    }
    if (info.width == 1) {
        if (!j.is_number()) return false;
        key.value.x = j.get<float>();
        return std::isfinite(key.value.x);
    }
    if (info.property == ClipProperty::Color && j.is_string()) {
        const std::string s = j.get<std::string>();
        // Six digits leave alpha at 1, eight set it too.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float c[4] = {1, 1, 1, 1};
        // i steps over digit pairs after the hash sign: "#FF8000" gives 1, 128/255 (about 0.502)
        // and 0.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            char* end = nullptr;
            std::string byte = s.substr(i + 1, 2);
            long v = std::strtol(byte.c_str(), &end, 16);
            // A leftover character means the pair was not fully hexadecimal.
            if (!end || *end) return false;
            c[i / 2] = static_cast<float>(v) / 255.0f;
        }
        key.value = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (!j.is_array() || j.size() < 2 || static_cast<int>(j.size()) > std::max(info.width, 2) ||
        (info.width == 4 && j.size() < 3))
        return false;
    // Defaults for components left out: a position [1, 2] gets z 0, a scale [2, 2] gets z 1 from
    // the next line, and a colour of three numbers gets alpha 1.
    float v[4] = {0, 0, 0, 1};
    if (info.property == ClipProperty::LocalScale) v[2] = 1;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
        if (!std::isfinite(v[i])) return false;
    }
    key.value = {v[0], v[1], v[2], v[3]};
    return true;
}

// Between keys a and b at fraction f.
Vector4 Mix(const ClipKey& a, const ClipKey& b, float f, KeyInterpolation how) {
    // A constant track holds the earlier key until the next one is reached.
    if (how == KeyInterpolation::Constant) return f >= 1 ? b.value : a.value;
    // Eases in and out, with no slope at either key: f = 0.25 becomes 0.0625 * 2.5, about 0.156.
    if (how == KeyInterpolation::Smooth) f = f * f * (3 - 2 * f);
    return a.value + (b.value - a.value) * f;
}

// The key pair around `time` and the fraction between them.
struct Around {
    size_t a, b;
    float f;
};

// Needs sorted, non-empty keys. Outside their range it returns the end key twice, so values are
// held and never extrapolated. Keys at 0, 2 and 4 with time 3 give the second and third key and f
// = 0.5.
Around Locate(const std::vector<ClipKey>& keys, float time) {
    if (time <= keys.front().time) return {0, 0, 0};
    if (time >= keys.back().time) return {keys.size() - 1, keys.size() - 1, 0};
    // Finds the first key later than time. Of several keys at the same moment the last one
    // therefore starts the next span, which makes a hard cut possible.
    size_t b = static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; }) -
        keys.begin());
    size_t a = b - 1;
    float span = keys[b].time - keys[a].time;
    return {a, b, span > 0 ? (time - keys[a].time) / span : 1};
}

Graphic* GraphicOf(const SceneObject& o) { return o.GetComponent<Graphic>(); }


}  // namespace

const char* AnimationClip::PropertyName(ClipProperty p) { return InfoOf(p).name; }

AnimationClip::AnimationClip(std::string name, std::vector<ClipTrack> tracks, std::vector<ClipEvent> events,
                             WrapMode wrap, std::optional<float> length)
    : Asset(std::move(name)), tracks_(std::move(tracks)), events_(std::move(events)), wrap_(wrap) {
    for (auto& t : tracks_) {
        // Stable, so keys with equal times keep their written order and the later one wins at a
        // cut.
        std::stable_sort(t.keys.begin(), t.keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
        if (!t.keys.empty()) length_ = std::max(length_, t.keys.back().time);
    }
    std::stable_sort(events_.begin(), events_.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    // A given length replaces the one taken from the keys, even if it is shorter. Events do not
    // lengthen a clip.
    if (length) length_ = *length;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const std::string& name, const Json& json, std::string& error) {
    // The comma expression stores the message and then returns null. The other checks do the same,
    // so the first problem ends the load.
    if (!json.is_object()) return error = "expected an object", nullptr;
    WrapMode wrap = WrapMode::Once;
    if (json.contains("wrapMode")) {
        const Json& w = json["wrapMode"];
        auto mode = w.is_string() ? WrapOf(w.get<std::string>()) : std::nullopt;
        if (!mode) return error = "wrapMode: expected once, loop, pingpong or clamp", nullptr;
        wrap = *mode;
    }
    std::optional<float> length;
    if (json.contains("length")) {
        const Json& l = json["length"];
        if (!l.is_number() || !(l.get<float>() >= 0 && l.get<float>() <= kMaxLength))
            return error = "length: expected seconds from 0 to " + std::to_string(static_cast<int>(kMaxLength)), nullptr;
        length = l.get<float>();
    }
    // A missing list counts as an empty one, so a clip may consist of events alone.
    const Json& trackList = json.value("tracks", Json::array());
    if (!trackList.is_array() || trackList.size() > kMaxTracks)
        return error = "tracks: expected a list of at most " + std::to_string(kMaxTracks), nullptr;
    std::vector<ClipTrack> tracks;
    size_t keyCount = 0;
    for (size_t i = 0; i < trackList.size(); ++i) {
        const Json& t = trackList[i];
        const std::string where = "tracks[" + std::to_string(i) + "]";
        if (!t.is_object()) return error = where + ": expected an object", nullptr;
        ClipTrack track;
        const Json& path = t.value("path", Json(""));
        if (!path.is_string()) return error = where + ".path: expected a string", nullptr;
        track.path = path.get<std::string>();
        const Json& prop = t.value("property", Json());
        const PropertyInfo* info = nullptr;
        // A property that is not a string matches nothing and is reported like an unknown name.
        for (const auto& p : kProperties)
            if (prop.is_string() && prop.get<std::string>() == p.name) info = &p;
        if (!info) return error = where + ".property: unknown property " + prop.dump(), nullptr;
        track.property = info->property;
        const Json& how = t.value("interpolation", Json("linear"));
        if (how == "constant") track.interpolation = KeyInterpolation::Constant;
        else if (how == "linear") track.interpolation = KeyInterpolation::Linear;
        else if (how == "smooth") track.interpolation = KeyInterpolation::Smooth;
        else return error = where + ".interpolation: expected constant, linear or smooth", nullptr;
        // Flags and sprites only step.
        if (info->width == 0) track.interpolation = KeyInterpolation::Constant;
        const Json& keys = t.value("keys", Json());
        // Locate reads the first and last key, so an empty list must not get through.
        if (!keys.is_array() || keys.empty()) return error = where + ".keys: expected a list of [time, value]", nullptr;
        // The limit counts the keys of all tracks together and is tested before this track's keys
        // are read.
        keyCount += keys.size();
        if (keyCount > kMaxKeys) return error = "more than " + std::to_string(kMaxKeys) + " keys", nullptr;
        for (size_t k = 0; k < keys.size(); ++k) {
            const Json& key = keys[k];
            const std::string at = where + ".keys[" + std::to_string(k) + "]";
            ClipKey ck;
            if (!key.is_array() || key.size() != 2 || !key[0].is_number() ||
                !(key[0].get<float>() >= 0 && key[0].get<float>() <= kMaxLength))
                return error = at + ": expected [time in seconds, value]", nullptr;
            ck.time = key[0].get<float>();
            if (!ReadValue(key[1], *info, ck))
                return error = at + ": not a value of " + info->name, nullptr;
            track.keys.push_back(std::move(ck));
        }
        tracks.push_back(std::move(track));
    }
    std::vector<ClipEvent> events;
    const Json& eventList = json.value("events", Json::array());
    if (!eventList.is_array() || eventList.size() > kMaxKeys) return error = "events: expected a list", nullptr;
    for (size_t i = 0; i < eventList.size(); ++i) {
        const Json& e = eventList[i];
        // The checks through value come first, so a missing field fails there and the direct
        // lookups after them always find their key.
        if (!e.is_object() || !e.value("time", Json()).is_number() || !e.value("name", Json()).is_string() ||
            !(e["time"].get<float>() >= 0 && e["time"].get<float>() <= kMaxLength))
            return error = "events[" + std::to_string(i) + "]: expected {\"time\": seconds, \"name\": text}", nullptr;
        events.push_back({e["time"].get<float>(), e["name"].get<std::string>()});
    }
    return std::make_shared<AnimationClip>(name, std::move(tracks), std::move(events), wrap, length);
}

// Moves each value from its current state towards the sampled one by weight: at weight 0.25, a
// position of 0 and a key value of 10 give 2.5. Weight 1 replaces the value, and higher weights
// count as 1.
void AnimationClip::Sample(SceneObject& root, float time, float weight) const {
    if (weight <= 0) return;
    weight = std::min(weight, 1.0f);
    size_t spriteIndex = 0;
    for (const auto& track : tracks_) {
        const size_t firstSprite = spriteIndex;
        // The sprite cache is one flat list over the keys of all sprite tracks. With tracks of 3
        // and 2 sprite keys, the second starts at slot 3. The count must advance before a missing
        // target skips the track, or later tracks would use the wrong slots.
        if (track.property == ClipProperty::Sprite) spriteIndex += track.keys.size();
        // An empty path means the root itself; a path that finds nothing skips only this track.
        Transform* t = track.path.empty() ? root.transform() : root.transform()->Find(track.path);
        if (!t) continue;
        SceneObject& target = *t->sceneObject();
        const Around at = Locate(track.keys, time);
        const Vector4 v = Mix(track.keys[at.a], track.keys[at.b], at.f, track.interpolation);
        // Steps (flags, sprites) take the sampled key once the blend is half way.
        const bool step = weight >= 0.5f;
        switch (track.property) {
            case ClipProperty::LocalPosition:
                t->SetLocalPosition(Vector3::LerpUnclamped(t->localPosition(), {v.x, v.y, v.z}, weight));
                break;
            case ClipProperty::AnchoredPosition:
                // Only a RectTransform has an anchored position; other targets are left alone.
                if (auto* rt = dynamic_cast<RectTransform*>(t))
                    rt->SetAnchoredPosition(Vector2::LerpUnclamped(rt->anchoredPosition(), {v.x, v.y}, weight));
                break;
            case ClipProperty::LocalRotation: {
                // The angles were mixed per axis as plain numbers, so turning between keys follows
                // those numbers rather than the shortest arc. Only the blend by weight uses Slerp.
                Quaternion q = Quaternion::Euler(v.x, v.y, v.z);
                t->SetLocalRotation(weight >= 1 ? q : Quaternion::Slerp(t->localRotation(), q, weight));
                break;
            }
            case ClipProperty::LocalScale:
                t->SetLocalScale(Vector3::LerpUnclamped(t->localScale(), {v.x, v.y, v.z}, weight));
                break;
            case ClipProperty::Color:
            case ClipProperty::Alpha: {
                // For an alpha track the colour channels stay as they are.
                auto blend = [&](Color c) {
                    if (track.property == ClipProperty::Alpha) {
                        c.a += (v.x - c.a) * weight;
                        return c;
                    }
                    return Color::Lerp(c, Color(v.x, v.y, v.z, v.w), weight);
                };
                // Just one component changes: for alpha a CanvasGroup comes first, then a Graphic,
                // then a SpriteRenderer. Colour tracks do not look for a group.
                auto* group = track.property == ClipProperty::Alpha ? target.GetComponent<CanvasGroup>() : nullptr;
                if (group) group->SetAlpha(group->alpha() + (v.x - group->alpha()) * weight);
                else if (Graphic* g = GraphicOf(target)) g->SetColor(blend(g->color()));
                else if (auto* sr = target.GetComponent<SpriteRenderer>()) sr->SetColor(blend(sr->color()));
                break;
            }
            case ClipProperty::Active:
                // Calls SetActive only on a real change, so repeated sampling does not switch the
                // object again.
                if (step && target.activeSelf() != (v.x >= 0.5f)) target.SetActive(v.x >= 0.5f);
                break;
            case ClipProperty::Sprite: {
                if (!step) break;
                // Must come before the reference to the slot is taken, as resizing may move the
                // elements.
                if (sprites_.size() < spriteIndex) sprites_.resize(spriteIndex);
                auto& slot = sprites_[firstSprite + at.a];
                // Loads on first use and keeps the result for later samples. A load that gives
                // null is tried again next time, and a key without a path clears the sprite.
                if (!slot && !track.keys[at.a].sprite.empty()) slot = Resources::Load<engine::Sprite>(track.keys[at.a].sprite);
                if (auto* image = target.GetComponent<Image>()) {
                    if (image->sprite() != slot) image->SetSprite(slot);
                } else if (auto* sr = target.GetComponent<SpriteRenderer>()) {
                    if (sr->sprite() != slot) sr->SetSprite(slot);
                }
                break;
            }
        }
    }
}

// Maps running time into 0 to length. With length 2, time 3 becomes 1 in both Loop and PingPong,
// while the other modes stop at 2. In a loop, a time of exactly length is already 0 again.
float WrappedClipTime(float time, float length, WrapMode wrap) {
    if (length <= 0) return 0;
    if (wrap == WrapMode::Loop) return std::fmod(std::max(time, 0.0f), length);
    if (wrap == WrapMode::PingPong) {
        float t = std::fmod(std::max(time, 0.0f), 2 * length);
        // The second half of the double period runs backwards: length 2 and time 3.5 give 0.5.
        return t <= length ? t : 2 * length - t;
    }
    return std::clamp(time, 0.0f, length);
}

// Lists in order what happened after from and up to and including to, with nullptr for the end of
// a pass. Calls that continue where the last one stopped report a moment once. An event at time 0
// of the first pass needs a from below 0. The pointers lead into the clip's events, so they must
// not outlive it.
std::vector<const ClipEvent*> ClipMoments(const AnimationClip* clip, float from, float to, float length, WrapMode wrap) {
    std::vector<const ClipEvent*> out;
    if (to <= from) return out;
    const bool repeats = (wrap == WrapMode::Loop || wrap == WrapMode::PingPong) && length > 0;
    if (!repeats) {
        if (clip)
            for (const auto& e : clip->events())
                if (e.time > from && e.time <= to && (length <= 0 || e.time <= length)) out.push_back(&e);
        // The end is reported only by the call that crosses it, not while the clip rests there.
        if (from < std::max(length, 0.0f) && to >= std::max(length, 0.0f)) out.push_back(nullptr);
        return out;
    }
    // Pass k starts at k * length; its events lie at k * length plus their time in it.
    static const std::vector<ClipEvent> kNone;
    const std::vector<ClipEvent>& events = clip ? clip->events() : kNone;
    const int first = static_cast<int>(std::floor(std::max(from, 0.0f) / length));
    // A pass that begins exactly at to is included, so that its events at time 0 are found.
    const int last = static_cast<int>(std::floor(to / length));
    // A very long interval reports at most 1000 passes; later ones are skipped.
    for (int k = first; k <= last && k - first < 1000; ++k) {
        const bool backwards = wrap == WrapMode::PingPong && k % 2 == 1;
        std::vector<const ClipEvent*> pass;
        for (const auto& e : events) {
            // Events at the turning points belong to the forward passes. With length 2, an event
            // at 2 would otherwise fire at the end of pass 0 and again at the start of pass 1.
            if (e.time > length || (backwards && (e.time <= 0 || e.time >= length))) continue;
            // With length 2, an event at 0.5 falls at 2.5 in pass 1 of a loop, but at 3.5 when
            // that pass runs backwards.
            const float at = k * length + (backwards ? length - e.time : e.time);
            if (at > from && at <= to) pass.push_back(&e);
        }
        // Events are sorted by clip time, so a backward pass collects them latest first.
        if (backwards) std::reverse(pass.begin(), pass.end());
        out.insert(out.end(), pass.begin(), pass.end());
        const float end = (k + 1) * length;
        // Follows the pass's own events, so an event exactly at the clip's end comes before the
        // end marker.
        if (end > from && end <= to) out.push_back(nullptr);
    }
    return out;
}

namespace {

// Text that does not parse and a clip that FromJson rejects both give an empty list.
AssetList DecodeClip(const AssetSource& src) {
    auto json = JsonText::Parse(JsonText::StripBom(ToString(src.bytes)));
    std::string error;
    if (json)
        if (auto clip = AnimationClip::FromJson(src.name, *json, error)) return {clip};
    return {};
}

// The variable exists so that registration runs during static initialisation; the comma expression
// turns the call into a value.
const bool kClipRegistered = (AssetTypes::Register<AnimationClip>({".anim"}, &DecodeClip, true), true);

}  // namespace

}  // namespace engine
