#pragma once
// The value-tweening package. A tween animates a value from what its getter reads when
// the tween starts (after its delay) to an end value over a duration, writing through its
// setter every update; a sequence is a timeline of tweens, intervals and callbacks.
//
// Tweens made here play by themselves: every root tween (one not placed in a sequence)
// advances once per frame in Tweens::Update, on the scaled clock or, with
// SetUpdate(true), on the unscaled one. A completed tween is killed unless SetAutoKill(false).
// Handles stay valid after a kill; a killed tween does nothing and IsActive() is false.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/EaseShape.h"

namespace engine::tween {

enum class LoopType { Restart, Yoyo };

class Tween;
class Sequence;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

namespace detail {
// position / duration for a positive duration. The quotient by a power of two is the
// product by its inverse, itself a float with nothing to round, and both round the same
// real number, so a multiply gives the very bits of the divide at a fraction of its time.
// Other durations divide. `inverse` is FractionInverse(duration), worked out once per
// duration.
[[gnu::always_inline]] inline float Fraction(float position, float duration, std::uint16_t inverse) {
    if (inverse != 0) return position * std::bit_cast<float>(std::uint32_t{inverse} << 16);
    return position / duration;
}
// The inverse a Fraction by `duration` multiplies with, as the upper half of its bits (the
// inverse of a power of two has none in the lower half), or 0 where it divides.
constexpr std::uint16_t FractionInverse(float duration) {
    const auto bits = std::bit_cast<std::uint32_t>(duration);
    const std::uint32_t exponent = bits & 0x7F800000u;
    // Positive, no fraction bits, and between 2^-126 and 2^126, so the inverse is normal.
    if ((bits & 0x807FFFFFu) == 0 && exponent - 0x00800000u <= 0x7E000000u)
        return static_cast<std::uint16_t>((0x7F000000u - exponent) >> 16);
    return 0;
}
[[gnu::always_inline]] inline float Fraction(float position, float duration) {
    return Fraction(position, duration, FractionInverse(duration));
}

struct TweenHot;
// Writes a tween's state at `position` seconds into its current pass (already mirrored on
// the backward passes of a yoyo). `restarted`: a new restart pass begins.
using TweenApply = void (*)(TweenHot& hot, float position, bool restarted);
// The common update, whole: moves a started tween to `local` seconds since its own start,
// a point inside the pass of the last update (in its step window, or found in it).
using TweenStep = void (*)(TweenHot& hot, double local);

// What an update reads and writes, for every tween in one pool (engine/tween/Tween.cpp)
// rather than in the tween's own object, together with what its kind reads to write its
// value (`values`, where it fits): the frame's pass over all tweens runs through two
// adjacent cache lines each, in the order the tweens were made. The first line holds the
// timing, the second the kind's values and the way back to the tween.
struct alignas(64) TweenHot {
    static constexpr std::size_t kValueBytes = 56;
    // The state of a tween, in one word so that the common update tests it once.
    enum Flag : std::uint8_t {
        kPlaying = 1,
        kStarted = 2,
        kComplete = 4,
        kKilled = 8,
        kNested = 16,           // placed in a sequence
        kUpdateCallback = 32,   // the extras hold an update callback
        kIgnoreTimeScale = 64,
        kBackward = 128,        // the pass runs backward (yoyo)
    };
    TweenStep step = nullptr;
    double elapsed = 0;
    double lastLocal = -1;
    double passStart = 0;  // pass * the pass duration
    // Where `local` (seconds since the tween's own start) may go while the next update
    // stays inside the pass of the last one: [stepFrom, stepTo), empty until the tween
    // starts and whenever its timing changes. Rounded inward (to floats), so a step taken
    // inside it is one the full way would take as well.
    double stepFrom = 1, stepTo = 0;
    float delay = 0;
    float duration = 0;
    float span = 0;  // every pass and the delay; one pass and the delay for endless loops
    std::uint8_t flags = kPlaying;
    std::uint16_t inverse = 0;  // FractionInverse(duration)
    bool Is(Flag f) const { return (flags & f) != 0; }
    void Mark(Flag f, bool on) { flags = static_cast<std::uint8_t>(on ? flags | f : flags & ~f); }
    void SetDuration(float seconds) {
        duration = seconds;
        inverse = FractionInverse(seconds);
    }
    // A kind's own per-update values, made and destroyed by the kind.
    alignas(16) unsigned char values[kValueBytes];
    Tween* tween = nullptr;
};
static_assert(offsetof(TweenHot, values) == 64 && sizeof(TweenHot) == 128, "two cache lines a tween");
}  // namespace detail

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    TweenPtr SetEase(Ease ease);
    TweenPtr SetDelay(float seconds);
    // loops: number of passes (1 = once, -1 = endless); yoyo passes run back and forth.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: advance on the unscaled clock, so the tween moves while the time scale is 0.
    TweenPtr SetUpdate(bool ignoreTimeScale);
    TweenPtr SetId(std::string id);
    // The object the tween animates (property tweens set it); Tweens::Kill(target) ends them.
    // `alive` tells whether that object still exists: once it is gone the tween has no
    // target, so a new object made at the freed address is not taken for it.
    TweenPtr SetTarget(const void* target, std::function<bool()> alive = nullptr);
    TweenPtr SetAutoKill(bool autoKill);
    TweenPtr OnUpdate(std::function<void()> callback);
    TweenPtr OnComplete(std::function<void()> callback);
    TweenPtr OnKill(std::function<void()> callback);

    void Pause();
    void Play();
    // Jumps to the end: end values written, completion callback, then killed (auto-kill).
    void Complete();
    // Stops the tween for good; with `complete` it first jumps to the end.
    void Kill(bool complete = false);

    bool IsActive() const { return !hot_->Is(Hot::kKilled); }
    bool IsPlaying() const { return !hot_->Is(Hot::kKilled) && hot_->Is(Hot::kPlaying) && !hot_->Is(Hot::kComplete); }
    bool IsComplete() const { return hot_->Is(Hot::kComplete); }
    bool IsInSequence() const { return parent_ != nullptr; }
    // One pass, or every pass and the delay (-1 for endless loops).
    float Duration(bool includeLoops = true) const;
    float Elapsed() const { return static_cast<float>(hot_->elapsed); }
    const std::string& Id() const;
    const void* Target() const;
    bool IgnoresTimeScale() const { return hot_->Is(Hot::kIgnoreTimeScale); }
    Ease GetEase() const { return ease_; }

protected:
    using Hot = detail::TweenHot;
    // Each kind of tween hands its own update to the constructor: a plain call on every
    // update, no lookup. `apply` writes any point of a pass; `step` is the common update
    // whole (Stepping makes one from what the kind writes inside a pass).
    using ApplyFn = detail::TweenApply;
    using StepFn = detail::TweenStep;
    struct Updates {
        ApplyFn apply;
        StepFn step;
    };
    // A kind that folds its ease into its update hands one pair per ease instead
    // (kEaseCount of them, by EaseIndex): the ease is then no call of its own either.
    Tween(Ease ease, float duration, Updates updates, const Updates* perEase = nullptr);
    // Captures start values, once, when the first pass begins.
    virtual void Startup() {}
    Hot& hot() const { return *hot_; }
    float PassDuration() const { return hot_->duration; }
    // Switches to another table of updates per ease (a kind's variant).
    void SetApplyTable(const Updates* perEase) {
        perEase_ = perEase;
        Use(perEase_[detail::EaseIndex(ease_)]);
    }
    void SetPassDuration(float seconds) {
        hot_->SetDuration(seconds);
        Retime();
    }
    // The eased fraction at `position` seconds into a pass of a positive `duration`.
    float Eased(float position, float duration) const {
        const float t = std::clamp(detail::Fraction(position, duration), 0.0f, 1.0f);
        return ease_ == Ease::Linear ? t : Curve(ease_)(t);  // sequences mostly run linear
    }
    // The same with the ease known at compile time.
    template <Ease E>
    static float Eased(float position, float duration) {
        return detail::Shape(E, std::clamp(detail::Fraction(position, duration), 0.0f, 1.0f));
    }
    // The same for a step: `position` lies in [0, duration] and the duration is positive,
    // so the fraction is in [0, 1] already.
    template <Ease E>
    [[gnu::always_inline]] static float EasedInPass(const Hot& h, float position) {
        return detail::Shape(E, detail::Fraction(position, h.duration, h.inverse));
    }
    // The step of a kind: the position in the pass, `Write` there, then what may follow.
    // `Write` gets a position in [0, duration] with a positive duration.
    template <void (*Write)(Hot&, float)>
    static void Stepping(Hot& h, double local);
    // Runs when the tween is killed, before its kill callback.
    virtual void OnKilled() {}

private:
    friend class Sequence;
    friend class Tweens;

    static Hot* TakeHot();
    static void GiveHot(Hot* hot);

    // Moves to `local` seconds since the tween's own start (delay included). True when
    // this call reached the end.
    [[gnu::always_inline]] static inline bool Goto(Hot& h, double local, bool forceEnd = false);
    // The common update of a started tween: `local` lies well inside the pass of the last
    // update, so no divide and no boundary work. False (nothing done) otherwise.
    [[gnu::always_inline]] static inline bool Step(Hot& h, double local);
    // What may follow a step: a kill, an update callback, or a completion undone.
    [[gnu::noinline]] static void AfterStep(Hot& h);
    // The rest of Goto: starts, pass boundaries, the end. Kept apart so that the common
    // update stays small.
    [[gnu::noinline]] static bool GotoAnyPass(Hot& h, double local, bool forceEnd);
    // Whether `at` seconds past the delay lie well inside the pass of the last update.
    bool InPass(double at, double pass) const;
    // Sets where the next updates may step without leaving the pass just entered.
    static void SetStepWindow(Hot& h, double pass);
    // Advances a root tween by `dt` (a frame time, widened): the common step inline, the
    // rest in Advance.
    [[gnu::always_inline]] static inline void Tick(Hot& h, double dt);
    [[gnu::noinline]] static void Advance(Hot& h, double dt);
    void Finish();
    int PassCount() const { return loops_ < 0 ? -1 : std::max(loops_, 1); }
    // Every pass and the delay; one pass and the delay for endless loops.
    void Respan() {
        Hot& h = *hot_;
        const int passes = PassCount();
        h.span = passes < 0 ? h.delay + h.duration : h.delay + h.duration * static_cast<float>(passes);
    }
    // After a change of the delay or the pass duration: the span and the step window
    // anew. (The loops change neither window nor pass: a shorter count ends the tween at
    // the end of the pass it is in.)
    void Retime() {
        Respan();
        SetStepWindow(*hot_, pass_ >= 0 ? hot_->duration : 0.0);
    }

    // What most tweens never set, kept apart so that it does not stretch every tween.
    struct Extras {
        std::string id;
        const void* target = nullptr;
        std::function<bool()> targetAlive;
        std::function<void()> onUpdate, onComplete, onKill;
    };
    Extras& More();
    // Runs one of the callbacks, if set.
    void Notify(std::function<void()> Extras::*which);

    void Use(Updates updates) {
        apply_ = updates.apply;
        hot_->step = updates.step;
    }

    Hot* hot_;
    ApplyFn apply_ = nullptr;
    const Updates* perEase_;
    std::unique_ptr<Extras> extras_;
    Sequence* parent_ = nullptr;
    int pass_ = -1;  // the pass of the last update
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool autoKill_ = true;

protected:
    Ease ease_;
};

template <void (*Write)(detail::TweenHot&, float)>
void Tween::Stepping(Hot& h, double local) {
    // Inside the pass, the position lies in [0, duration), as the full way works it out:
    // max(0, local - delay - passStart). x - 0 is x, so a tween without delay, or in its
    // first pass, leaves out a subtraction.
    double t = local;
    if (std::bit_cast<std::uint32_t>(h.delay) != 0) t -= h.delay;
    if (std::bit_cast<std::uint64_t>(h.passStart) != 0) t -= h.passStart;
    const double pos = std::max(0.0, t);
    const double pass = h.duration;
    Write(h, static_cast<float>(h.Is(Hot::kBackward) ? pass - pos : pos));
    h.lastLocal = local;
    if (h.flags & (Hot::kKilled | Hot::kUpdateCallback | Hot::kComplete)) [[unlikely]]
        AfterStep(h);
}

// Per-component blending of the tweened types (unclamped, so overshooting eases overshoot):
// a + (b - a) * t, given the difference b - a, which a tween works out once when it starts.
template <typename T, typename D>
T Blend(const T& a, const D& difference, float t) {
    return a + difference * t;
}
template <>
inline int Blend<int, int>(const int& a, const int& difference, float t) {
    return static_cast<int>(std::lround(a + difference * static_cast<double>(t)));
}

enum Axis : unsigned { AxisX = 1, AxisY = 2, AxisZ = 4, AxisW = 8, AxisAll = 15 };

template <typename T>
class Tweener : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    Tweener(Getter getter, Setter setter, T end, float duration)
        : Tween(kDefaultEase, duration, {}, kPerEase.data()), getter_(std::move(getter)), end_(end) {
        if constexpr (kInPool) ::new (static_cast<void*>(hot().values)) Values{std::move(setter), T{}, Difference{}};
        else own_ = Values{std::move(setter), T{}, Difference{}};
    }
    ~Tweener() override {
        if constexpr (kInPool) values().~Values();
    }

    // Vectors: only the given axes change, the others keep what the getter reads at each
    // update; with snapping every written component is rounded to a whole number.
    std::shared_ptr<Tweener> SetOptions(unsigned axes, bool snapping = false) {
        axes_ = axes;
        snapping_ = snapping;
        // Only tweens with options run the update that reads them.
        SetApplyTable(axes != AxisAll || snapping ? kPerEaseWithOptions.data() : kPerEase.data());
        return std::static_pointer_cast<Tweener>(shared_from_this());
    }
    const T& StartValue() const { return values().start; }
    const T& EndValue() const { return end_; }

protected:
    void Startup() override {
        Values& v = values();
        v.start = getter_();
        v.difference = end_ - v.start;
    }

private:
    // What an update reads: in the tween's update state where it fits (every common type).
    // (The end and the options stay with the tween: the update reads the difference, and
    // only the update with options reads those.)
    using Difference = decltype(std::declval<T>() - std::declval<T>());
    struct Values {
        Setter setter;
        T start{};
        Difference difference{};  // end - start
    };
    static constexpr bool kInPool =
        sizeof(Values) <= Hot::kValueBytes && alignof(Values) <= alignof(std::max_align_t);
    static Values& ValuesOf(Hot& h) {
        if constexpr (kInPool) return *std::launder(reinterpret_cast<Values*>(h.values));
        else return static_cast<Tweener&>(*h.tween).own_;
    }
    Values& values() const { return ValuesOf(hot()); }

    template <Ease E, bool Options>
    static void Apply(Hot& h, float position, bool) {
        WriteAt<Options>(h, ValuesOf(h), h.duration > 0 ? Eased<E>(position, h.duration) : 1.0f);
    }
    template <Ease E, bool Options>
    [[gnu::always_inline]] static void WriteInPass(Hot& h, float position) {
        WriteAt<Options>(h, ValuesOf(h), EasedInPass<E>(h, position));
    }
    template <bool Options, size_t... I>
    static constexpr std::array<Updates, sizeof...(I)> PerEase(std::index_sequence<I...>) {
        return {{Updates{&Tweener::Apply<static_cast<Ease>(I), Options>,
                         &Tweener::Stepping<&Tweener::WriteInPass<static_cast<Ease>(I), Options>>}...}};
    }
    static constexpr std::array<Updates, detail::kEaseCount> kPerEase =
        PerEase<false>(std::make_index_sequence<detail::kEaseCount>{});
    static constexpr std::array<Updates, detail::kEaseCount> kPerEaseWithOptions =
        PerEase<true>(std::make_index_sequence<detail::kEaseCount>{});

    // Writes the value at the eased fraction `t`.
    template <bool Options>
    [[gnu::always_inline]] static void WriteAt(Hot& h, Values& values, float t) {
        T v = Blend(values.start, values.difference, t);
        if constexpr (Options) static_cast<Tweener&>(*h.tween).KeepAxesAndSnap(v);
        values.setter(v);
    }
    void KeepAxesAndSnap([[maybe_unused]] T& v) {
        if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
            if (axes_ != AxisAll) {
                T now = getter_();
                float* out = &v.x;
                const float* keep = &now.x;
                for (unsigned i = 0; i < sizeof(T) / sizeof(float); ++i)
                    if (!(axes_ & (1u << i))) out[i] = keep[i];
            }
            if (snapping_) {
                float* out = &v.x;
                for (unsigned i = 0; i < sizeof(T) / sizeof(float); ++i) out[i] = std::round(out[i]);
            }
        } else if constexpr (std::is_same_v<T, float>) {
            if (snapping_) v = std::round(v);
        }
    }

    Getter getter_;
    T end_;
    unsigned axes_ = AxisAll;
    bool snapping_ = false;
    struct Empty {};
    [[no_unique_address]] std::conditional_t<kInPool, Empty, Values> own_;
};

// How the not yet revealed part of a text tween shows.
enum class ScrambleMode { None, All, Uppercase, Lowercase, Numerals, Custom };

// Reveals a text character by character over the duration (the growing end text replaces
// the start text from the left). With rich text, tags such as <color=#f00>..</color> are
// copied whole and do not count as characters.
class TextTweener : public Tween {
public:
    TextTweener(std::function<std::string()> getter, std::function<void(std::string)> setter, std::string end,
                float duration, bool richText, ScrambleMode scramble, std::string scrambleChars);

protected:
    void Startup() override;

private:
    static void Apply(Hot& h, float position, bool restarted);
    static void WriteInPass(Hot& h, float position) { Apply(h, position, false); }
    void ApplyAt(float position, float duration, bool restarted);
    std::function<std::string()> getter_;
    std::function<void(std::string)> setter_;
    std::u32string start_;
    std::vector<std::u32string> endTokens_;  // tags (rich text) and single characters
    int visibleCount_ = 0;
    bool richText_;
    ScrambleMode scramble_;
    std::u32string scrambleChars_;
};

// Moves a point through waypoints along straight pieces at constant speed: the path
// starts at the point the getter reads when the tween starts and ends at the last waypoint.
class PathTweener : public Tween {
public:
    PathTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter, std::vector<Vector3> waypoints,
                float duration);
    const std::vector<Vector3>& Points() const { return points_; }

protected:
    void Startup() override;

private:
    static void Apply(Hot& h, float position, bool restarted);
    static void WriteInPass(Hot& h, float position) { Apply(h, position, false); }
    void ApplyAt(float position, float duration, bool restarted);
    std::function<Vector3()> getter_;
    std::function<void(Vector3)> setter_;
    std::vector<Vector3> waypoints_;
    std::vector<Vector3> points_;  // start point, then the waypoints
    std::vector<float> lengths_;   // running length at each point
};

class Sequence : public Tween {
public:
    // Places the tween after everything already in the sequence.
    SequencePtr Append(const TweenPtr& tween);
    // Places the tween at `at` seconds from the sequence's start.
    SequencePtr Insert(float at, const TweenPtr& tween);
    // Places the tween at the start of the item appended or inserted last.
    SequencePtr Join(const TweenPtr& tween);
    SequencePtr AppendInterval(float seconds);
    SequencePtr AppendCallback(std::function<void()> callback);
    SequencePtr InsertCallback(float at, std::function<void()> callback);

    Sequence();
    ~Sequence() override;

protected:
    void OnKilled() override;

private:
    // Kept small, since every update runs through all of them: a callback lives apart, and
    // so does the hold on each tween (children_).
    struct Item {
        float start;
        unsigned callback;  // without a tween: the index of the callback to run at `start`
        Hot* tween;         // the tween's update state; none for a callback
    };
    // What an update reads, in the sequence's update state: the items of a short sequence
    // sit in it as well, so its update reads no other block than its tweens' states.
    class Timeline {
    public:
        Timeline() = default;
        ~Timeline() {
            if (count_ > kInline) delete[] heap_;
        }
        Timeline(const Timeline&) = delete;
        Timeline& operator=(const Timeline&) = delete;
        Item* begin() { return count_ <= kInline ? inline_ : heap_; }
        Item* end() { return begin() + count_; }
        const Item* begin() const { return count_ <= kInline ? inline_ : heap_; }
        const Item* end() const { return begin() + count_; }
        // Places the item after every one that starts at or before it.
        void Insert(Item item) {
            Item* items = begin();
            Item* at = std::upper_bound(items, items + count_, item.start,
                                        [](float a, const Item& i) { return a < i.start; });
            const size_t index = static_cast<size_t>(at - items);
            if (count_ == Capacity(count_)) {
                Item* grown = new Item[Capacity(count_ + 1)];
                std::copy(items, items + count_, grown);
                if (count_ > kInline) delete[] heap_;
                heap_ = grown;  // in place of the inline items, copied already
                items = grown;
            }
            std::copy_backward(items + index, items + count_, items + count_ + 1);
            items[index] = item;
            ++count_;
        }

    private:
        static constexpr unsigned kInline = 3;
        // Room for `count` items: inline up to kInline, then whole powers of two.
        static unsigned Capacity(unsigned count) { return count <= kInline ? kInline : std::bit_ceil(count); }
        unsigned count_ = 0;

    public:
        float previous = -1;

    private:
        // The items sit inline up to kInline of them, then in a block of their own.
        union {
            Item inline_[kInline];
            Item* heap_;
        };
    };
    static_assert(sizeof(Timeline) <= Hot::kValueBytes);
    static Timeline& TimelineOf(Hot& h) { return *std::launder(reinterpret_cast<Timeline*>(h.values)); }
    Timeline& timeline() const { return TimelineOf(hot()); }

    template <Ease E>
    static void Apply(Hot& h, float position, bool restarted) {
        const float pos = h.duration > 0 ? Eased<E>(position, h.duration) * h.duration : position;
        if (!restarted && pos >= TimelineOf(h).previous) Forward(h, pos);
        else Run(h, pos, restarted);
    }
    template <Ease E>
    [[gnu::always_inline]] static void WriteInPass(Hot& h, float position) {
        const float pos = EasedInPass<E>(h, position) * h.duration;
        if (pos >= TimelineOf(h).previous) Forward(h, pos);
        else Run(h, pos, false);
    }
    template <size_t... I>
    static constexpr std::array<Updates, sizeof...(I)> PerEase(std::index_sequence<I...>) {
        return {{Updates{&Sequence::Apply<static_cast<Ease>(I)>,
                         &Sequence::Stepping<&Sequence::WriteInPass<static_cast<Ease>(I)>>}...}};
    }
    static const std::array<Updates, detail::kEaseCount> kPerEase;
    // Moves every item to `pos` seconds into the sequence's pass.
    static void Run(Hot& h, float pos, bool restarted);
    // The same when the pass goes on forward (the common update), inline in each update.
    [[gnu::always_inline]] static inline void Forward(Hot& h, float pos);
    bool Accept(const TweenPtr& tween);
    void Place(float at, const TweenPtr& tween);
    std::vector<TweenPtr> children_;
    std::vector<std::function<void()>> callbacks_;
    float lastStart_ = 0;
};

// The manager of every root tween.
class Tweens {
public:
    template <typename T>
    static std::shared_ptr<Tweener<T>> To(std::function<T()> getter, std::function<void(T)> setter, T end,
                                          float duration) {
        auto t = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), end, duration);
        Launch(t);
        return t;
    }
    static std::shared_ptr<TextTweener> ToText(std::function<std::string()> getter,
                                               std::function<void(std::string)> setter, std::string end,
                                               float duration, bool richText = true,
                                               ScrambleMode scramble = ScrambleMode::None, std::string scrambleChars = {});
    static std::shared_ptr<PathTweener> Path(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                             std::vector<Vector3> waypoints, float duration);
    static SequencePtr NewSequence();

    // Advances every playing root tween by the frame time of its clock. The frame loop
    // calls it after the routines.
    static void Update(float scaledDeltaTime, float unscaledDeltaTime);

    // Each returns how many root tweens it reached.
    static int Kill(const void* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const void* target);
    static int Pause(const void* target);
    static int Play(const void* target);
    static bool IsTweening(const void* target);
    static int ActiveCount();
    static int PlayingCount();

private:
    friend class Tween;
    friend class Sequence;
    static void Launch(const TweenPtr& tween);
    static void Remove(Tween* tween);
};

}  // namespace engine::tween
