#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/codec/Utf8.h"

namespace engine::tween {
using Hot = detail::TweenHot;
namespace {

// A root tween and its update state, which the frame's pass runs through.
struct Root {
    TweenPtr tween;
    detail::TweenHot* hot;
};

struct State {
    std::vector<Root> roots;
    bool updating = false;  // removals wait until the update ends
    bool prune = false;     // one waits
    bool hooked = false;    // advanced by the frame loop
};

State& state() {
    static State s;
    static std::once_flag hook;
    std::call_once(hook, [] {
        Runtime::AddResetHook([] {
            state().roots.clear();
            state().hooked = false;  // the reset removed the frame hook as well
        });
    });
    return s;
}

void Call(const std::function<void()>& callback) {
    if (!callback) return;
    auto copy = callback;  // the callback may replace itself
    copy();
}

}  // namespace

// ---- the update state of every tween ----

namespace {
// Blocks of update states that never move, so a tween keeps the address of its own; a
// free one is handed out again before a new block is made.
struct HotPool {
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<detail::TweenHot[]>> blocks;
    std::vector<detail::TweenHot*> free;
};
HotPool& hotPool() {
    static HotPool* pool = new HotPool;  // outlives every tween, static ones included
    return *pool;
}
}  // namespace

Tween::Hot* Tween::TakeHot() {
    HotPool& pool = hotPool();
    if (pool.free.empty()) {
        pool.blocks.push_back(std::make_unique<Hot[]>(HotPool::kBlock));
        Hot* block = pool.blocks.back().get();
        for (size_t i = HotPool::kBlock; i-- > 0;) pool.free.push_back(block + i);  // handed out in address order
    }
    Hot* hot = pool.free.back();
    pool.free.pop_back();
    *hot = Hot{};
    return hot;
}

void Tween::GiveHot(Hot* hot) {
    hotPool().free.push_back(hot);
}

// ---- Tween ----

Tween::Tween(Ease ease, float duration, Updates updates, const Updates* perEase)
    : hot_(TakeHot()), perEase_(perEase), ease_(ease) {
    hot_->tween = this;
    Use(perEase ? perEase[detail::EaseIndex(ease)] : updates);
    hot_->SetDuration(std::max(duration, 0.0f));
    Retime();
}

Tween::~Tween() { GiveHot(hot_); }

TweenPtr Tween::SetEase(Ease ease) {
    ease_ = ease;
    if (perEase_) Use(perEase_[detail::EaseIndex(ease)]);
    return shared_from_this();
}
TweenPtr Tween::SetDelay(float seconds) {
    hot_->delay = std::max(seconds, 0.0f);
    Retime();
    return shared_from_this();
}
TweenPtr Tween::SetLoops(int loops, LoopType type) {
    Hot& h = *hot_;
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    Respan();
    loopType_ = type;
    h.Mark(Hot::kBackward, pass_ >= 0 && loopType_ == LoopType::Yoyo && pass_ % 2 == 1);
    return shared_from_this();
}
TweenPtr Tween::SetUpdate(bool ignoreTimeScale) {
    hot_->Mark(Hot::kIgnoreTimeScale, ignoreTimeScale);
    return shared_from_this();
}
Tween::Extras& Tween::More() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

void Tween::Notify(std::function<void()> Extras::*which) {
    if (extras_) Call((*extras_).*which);
}

const std::string& Tween::Id() const {
    static const std::string kNone;
    return extras_ ? extras_->id : kNone;
}

const void* Tween::Target() const {
    if (!extras_ || (extras_->targetAlive && !extras_->targetAlive())) return nullptr;
    return extras_->target;
}

TweenPtr Tween::SetId(std::string id) {
    More().id = std::move(id);
    return shared_from_this();
}
TweenPtr Tween::SetTarget(const void* target, std::function<bool()> alive) {
    More().target = target;
    More().targetAlive = std::move(alive);
    return shared_from_this();
}
TweenPtr Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return shared_from_this();
}
TweenPtr Tween::OnUpdate(std::function<void()> callback) {
    hot_->Mark(Hot::kUpdateCallback, static_cast<bool>(callback));
    More().onUpdate = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnComplete(std::function<void()> callback) {
    More().onComplete = std::move(callback);
    return shared_from_this();
}
TweenPtr Tween::OnKill(std::function<void()> callback) {
    More().onKill = std::move(callback);
    return shared_from_this();
}

void Tween::Pause() {
    if (!parent_) hot_->Mark(Hot::kPlaying, false);
}
void Tween::Play() {
    if (!parent_) hot_->Mark(Hot::kPlaying, true);
}

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return PassDuration();
    if (PassCount() < 0) return -1;
    return hot_->delay + PassDuration() * static_cast<float>(PassCount());
}

namespace {
// Frame times summed in float fall a hair short of exact ends: within kSlack of a pass
// boundary counts as on it.
constexpr double kSlack = 1e-5;
// How near a boundary (relative to the pass) the quotient decides the pass: far beyond
// the rounding of the quotient, far below a frame.
constexpr double kGuard = 1e-9;

// The nearest float at or above / at or below `x`.
float RoundUp(double x) {
    const float f = static_cast<float>(x);
    return f < x ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}
float RoundDown(double x) {
    const float f = static_cast<float>(x);
    return f > x ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
}  // namespace

bool Tween::InPass(double at, double pass) const {
    const double guard = pass * kGuard;
    return pass_ >= 0 && at >= hot_->passStart + guard && at < hot_->passStart + pass - guard;
}

void Tween::SetStepWindow(Hot& h, double pass) {
    h.stepFrom = 1;
    h.stepTo = 0;
    if (!(pass > 0) || h.Is(Hot::kKilled)) return;  // a killed tween keeps none
    // InPass on `at` = max(0, local - delay) + kSlack, moved to `local`, narrowed far
    // beyond the rounding of either way, and starting no earlier than the delay's end.
    const double guard = pass * kGuard;
    const double delay = h.delay;
    const double margin = 1e-9 * (1 + delay + h.passStart + pass);
    const double from = std::max(delay, delay + (h.passStart + guard - kSlack) + margin);
    const double to = delay + (h.passStart + pass - guard - kSlack) - margin;
    const float f = RoundUp(from), t = RoundDown(to);
    if (f < t) h.stepFrom = f, h.stepTo = t;
}

inline bool Tween::Step(Hot& h, double local) {
    if (!(local >= h.stepFrom && local < h.stepTo)) return false;
    h.step(h, local);
    return true;
}

void Tween::AfterStep(Hot& h) {
    if (h.Is(Hot::kKilled)) return;
    if (h.Is(Hot::kUpdateCallback)) h.tween->Notify(&Extras::onUpdate);
    h.Mark(Hot::kComplete, false);
}

inline bool Tween::Goto(Hot& h, double local, bool forceEnd) {
    if (h.Is(Hot::kKilled)) return false;
    if (!forceEnd && Step(h, local)) return false;  // the window is empty until the tween starts
    return GotoAnyPass(h, local, forceEnd);
}

bool Tween::GotoAnyPass(Hot& h, double local, bool forceEnd) {
    Tween& self = *h.tween;
    if (h.Is(Hot::kStarted) && !forceEnd && h.duration > 0) {
        // Still in the pass of the last update, only outside the step window (at its
        // rounded edges): an update as a step would make it.
        // (Before the delay's end the step's position is 0, as max(0, local - delay) gives.)
        const double t = std::max(0.0, local - h.delay);
        if (self.InPass(t + kSlack, h.duration)) {
            h.step(h, local);
            return false;
        }
    }
    if (local < h.delay && !h.Is(Hot::kStarted) && !forceEnd) {
        h.lastLocal = local;
        return false;
    }
    if (!h.Is(Hot::kStarted)) {
        h.Mark(Hot::kStarted, true);
        self.Startup();
    }
    double t = std::max(0.0, local - h.delay);
    double pass = h.duration;
    int passes = self.PassCount();
    int index = 0;
    double pos = 0;
    bool end = forceEnd;
    if (pass <= 0) {
        index = passes < 0 ? 0 : passes - 1;
        end = true;
    } else {
        index = forceEnd ? std::max(self.pass_, 0)
                : self.InPass(t + kSlack, pass) ? self.pass_
                                              : static_cast<int>(std::floor((t + kSlack) / pass));
        if (passes >= 0 && index >= passes) index = passes - 1, end = true;
        pos = end ? pass : std::max(0.0, t - index * pass);
    }
    if (self.pass_ >= 0 && index > self.pass_ && pass > 0) {
        // The pass that just ran out ends first (its values and callbacks at its end).
        bool wasBackward = self.loopType_ == LoopType::Yoyo && self.pass_ % 2 == 1;
        self.apply_(h, static_cast<float>(wasBackward ? 0 : pass), false);
        if (h.Is(Hot::kKilled)) return false;
    }
    bool restarted = self.pass_ >= 0 && index != self.pass_ && self.loopType_ == LoopType::Restart;
    // The window of the pass is set already when the pass stays (a change of timing sets
    // it anew): a tween reaching its end inside a sequence does not work it out again.
    const bool samePass = index == self.pass_ && h.passStart == index * pass;
    self.pass_ = index;
    if (!samePass) {
        h.passStart = index * pass;
        SetStepWindow(h, pass);
    }
    h.Mark(Hot::kBackward, self.loopType_ == LoopType::Yoyo && index % 2 == 1);
    const bool backward = h.Is(Hot::kBackward);
    self.apply_(h, static_cast<float>(backward ? pass - pos : pos), restarted);
    h.lastLocal = local;
    if (h.Is(Hot::kKilled)) return false;
    if (h.Is(Hot::kUpdateCallback)) self.Notify(&Extras::onUpdate);
    if (!end) {
        h.Mark(Hot::kComplete, false);  // moved back inside a sequence
        return false;
    }
    if (h.Is(Hot::kComplete) || h.Is(Hot::kKilled)) return false;
    h.Mark(Hot::kComplete, true);
    self.Notify(&Extras::onComplete);
    return true;
}

inline void Tween::Tick(Hot& h, double dt) {
    // Playing, started, not complete, killed or nested, no update callback: one test.
    constexpr unsigned kMask =
        Hot::kPlaying | Hot::kStarted | Hot::kComplete | Hot::kKilled | Hot::kNested | Hot::kUpdateCallback;
    if ((h.flags & kMask) == (Hot::kPlaying | Hot::kStarted)) {
        h.elapsed += dt;
        if (Step(h, h.elapsed)) return;
        if (GotoAnyPass(h, h.elapsed, false)) h.tween->Finish();
        return;
    }
    if (!h.Is(Hot::kNested)) Advance(h, dt);
}

void Tween::Advance(Hot& h, double dt) {
    if (h.Is(Hot::kKilled) || !h.Is(Hot::kPlaying) || h.Is(Hot::kComplete)) return;
    h.elapsed += dt;
    if (Goto(h, h.elapsed)) h.tween->Finish();
}

void Tween::Finish() {
    if (autoKill_ && !parent_) Kill();
}

void Tween::Complete() {
    Hot& h = *hot_;
    if (h.Is(Hot::kKilled) || h.Is(Hot::kComplete) || parent_) return;
    // Callbacks on the way may drop the last other hold on this tween (or its sequence).
    const TweenPtr keep = shared_from_this();
    double full = Duration(true);
    if (full < 0) full = h.delay + PassDuration() * (std::max(pass_, 0) + 1);
    h.elapsed = full;
    if (Goto(h, full, true)) Finish();
}

void Tween::Kill(bool complete) {
    if (hot_->Is(Hot::kKilled)) return;
    if (complete) Complete();
    if (hot_->Is(Hot::kKilled)) return;
    hot_->Mark(Hot::kKilled, true);
    hot_->Mark(Hot::kPlaying, false);
    SetStepWindow(*hot_, 0);  // no step moves it any more
    if (!parent_) Tweens::Remove(this);
    OnKilled();
    Notify(&Extras::onKill);
}

// ---- text ----

TextTweener::TextTweener(std::function<std::string()> getter, std::function<void(std::string)> setter, std::string end,
                         float duration, bool richText, ScrambleMode scramble, std::string scrambleChars)
    : Tween(kDefaultEase, duration, {&TextTweener::Apply, &Stepping<&TextTweener::WriteInPass>}),
      getter_(std::move(getter)), setter_(std::move(setter)), richText_(richText), scramble_(scramble),
      scrambleChars_(Utf8::Decode(scrambleChars)) {
    std::u32string text = Utf8::Decode(end);
    for (size_t i = 0; i < text.size(); ++i) {
        if (richText_ && text[i] == U'<') {
            size_t close = text.find(U'>', i);
            if (close != std::u32string::npos) {
                endTokens_.push_back(text.substr(i, close - i + 1));
                i = close;
                continue;
            }
        }
        endTokens_.push_back(std::u32string(1, text[i]));
        ++visibleCount_;
    }
    if (scramble_ == ScrambleMode::Custom && scrambleChars_.empty()) scramble_ = ScrambleMode::All;
}

void TextTweener::Startup() { start_ = Utf8::Decode(getter_ ? getter_() : std::string()); }

void TextTweener::Apply(Hot& h, float position, bool restarted) {
    static_cast<TextTweener&>(*h.tween).ApplyAt(position, h.duration, restarted);
}

void TextTweener::ApplyAt(float position, float duration, bool) {
    float t = duration > 0 ? Eased(position, duration) : 1.0f;
    int shown = std::clamp(static_cast<int>(std::lround(t * visibleCount_)), 0, visibleCount_);
    std::u32string out;
    int count = 0;
    // Tags past the cut are kept so every opened tag is closed again.
    for (const auto& token : endTokens_) {
        bool tag = token.size() > 1;
        if (tag) out += token;
        else if (count < shown) out += token, ++count;
        else ++count;
    }
    if (scramble_ == ScrambleMode::None) {
        if (static_cast<size_t>(shown) < start_.size()) out += start_.substr(static_cast<size_t>(shown));
    } else {
        static const std::u32string kUpper = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", kLower = U"abcdefghijklmnopqrstuvwxyz",
                                    kDigits = U"0123456789";
        const std::u32string all = kUpper + kLower + kDigits;
        const std::u32string& set = scramble_ == ScrambleMode::Uppercase ? kUpper
                                    : scramble_ == ScrambleMode::Lowercase ? kLower
                                    : scramble_ == ScrambleMode::Numerals  ? kDigits
                                    : scramble_ == ScrambleMode::Custom    ? scrambleChars_
                                                                           : all;
        for (int i = shown; i < visibleCount_; ++i) out += set[static_cast<size_t>(Random::Range(0, static_cast<int>(set.size())))];
    }
    if (setter_) setter_(Utf8::Encode(out));
}

// ---- path ----

PathTweener::PathTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                         std::vector<Vector3> waypoints, float duration)
    : Tween(kDefaultEase, duration, {&PathTweener::Apply, &Stepping<&PathTweener::WriteInPass>}),
      getter_(std::move(getter)), setter_(std::move(setter)), waypoints_(std::move(waypoints)) {}

void PathTweener::Startup() {
    points_.clear();
    points_.push_back(getter_ ? getter_() : Vector3{});
    points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
    lengths_.assign(1, 0.0f);
    for (size_t i = 1; i < points_.size(); ++i)
        lengths_.push_back(lengths_.back() + Vector3::Distance(points_[i - 1], points_[i]));
}

void PathTweener::Apply(Hot& h, float position, bool restarted) {
    static_cast<PathTweener&>(*h.tween).ApplyAt(position, h.duration, restarted);
}

void PathTweener::ApplyAt(float position, float duration, bool) {
    if (!setter_ || points_.empty()) return;
    float t = duration > 0 ? Eased(position, duration) : 1.0f;
    float total = lengths_.back();
    if (total <= 0) return setter_(points_.back());
    float d = std::clamp(t, 0.0f, 1.0f) * total;
    size_t i = static_cast<size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), d) - lengths_.begin());
    if (i >= points_.size()) return setter_(points_.back());
    float piece = lengths_[i] - lengths_[i - 1];
    float f = piece > 0 ? (d - lengths_[i - 1]) / piece : 1.0f;
    setter_(Vector3::LerpUnclamped(points_[i - 1], points_[i], f));
}

// ---- sequence ----

bool Sequence::Accept(const TweenPtr& tween) {
    const char* why = !tween                   ? "no tween"
                      : tween.get() == this    ? "a sequence cannot hold itself"
                      : tween->hot_->Is(Hot::kKilled)    ? "the tween was killed"
                      : tween->parent_         ? "the tween is in a sequence already"
                      : tween->hot_->Is(Hot::kStarted)   ? "the tween has started already"
                      : hot_->Is(Hot::kStarted) || hot_->Is(Hot::kKilled) ? "the sequence has started already"
                                               : nullptr;
    if (!why) return true;
    Log::Error(std::string("Sequence: cannot add a tween: ") + why);
    return false;
}

void Sequence::Place(float at, const TweenPtr& tween) {
    if (!Accept(tween)) return;
    Tweens::Remove(tween.get());
    tween->parent_ = this;
    tween->hot_->Mark(Hot::kNested, true);
    at = std::max(at, 0.0f);
    timeline().Insert(Item{at, 0, tween->hot_});
    children_.push_back(tween);
    float full = tween->Duration(true);
    if (full < 0) full = tween->hot_->delay + tween->PassDuration();
    SetPassDuration(std::max(PassDuration(), at + full));
    lastStart_ = at;
}

SequencePtr Sequence::Append(const TweenPtr& tween) {
    Place(PassDuration(), tween);
    return std::static_pointer_cast<Sequence>(shared_from_this());
}
SequencePtr Sequence::Insert(float at, const TweenPtr& tween) {
    Place(at, tween);
    return std::static_pointer_cast<Sequence>(shared_from_this());
}
SequencePtr Sequence::Join(const TweenPtr& tween) {
    Place(lastStart_, tween);
    return std::static_pointer_cast<Sequence>(shared_from_this());
}
SequencePtr Sequence::AppendInterval(float seconds) {
    if (!hot_->Is(Hot::kStarted)) SetPassDuration(PassDuration() + std::max(seconds, 0.0f));
    return std::static_pointer_cast<Sequence>(shared_from_this());
}
SequencePtr Sequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(PassDuration(), std::move(callback));
}
SequencePtr Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (!hot_->Is(Hot::kStarted) && callback) {
        at = std::max(at, 0.0f);
        timeline().Insert(Item{at, static_cast<unsigned>(callbacks_.size()), nullptr});
        callbacks_.push_back(std::move(callback));
        SetPassDuration(std::max(PassDuration(), at));
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

inline void Sequence::Forward(Hot& h, float pos) {
    // As the forward way of Run. A sequence killed on the way has killed its tweens as
    // well (OnKilled), so only a killed tween and a callback ask whether it has.
    Timeline& line = TimelineOf(h);
    const double at = pos;
    for (const Item& item : line) {
        if (Hot* t = item.tween) {
            double local = at;
            if (std::bit_cast<std::uint32_t>(item.start) != 0) local -= item.start;  // x - 0 is x
            if (local < 0) {
                if (!t->Is(Hot::kStarted)) continue;
                local = 0;
            } else if (const double span = t->span; span < local) [[unlikely]] {
                local = span;
            }
            if (local == t->lastLocal) continue;
            if (Step(*t, local)) continue;  // a killed tween has no window
            if (t->Is(Hot::kKilled)) {
                if (h.Is(Hot::kKilled)) return;
                continue;
            }
            GotoAnyPass(*t, local, false);
        } else {
            if (h.Is(Hot::kKilled)) return;
            if (item.start > line.previous && item.start <= pos)
                Call(static_cast<Sequence&>(*h.tween).callbacks_[item.callback]);
        }
    }
    if (!h.Is(Hot::kKilled)) line.previous = pos;
}

const std::array<Tween::Updates, detail::kEaseCount> Sequence::kPerEase =
    Sequence::PerEase(std::make_index_sequence<detail::kEaseCount>{});

Sequence::Sequence() : Tween(Ease::Linear, 0, {}, kPerEase.data()) {
    ::new (static_cast<void*>(hot().values)) Timeline();
}

Sequence::~Sequence() { timeline().~Timeline(); }

void Sequence::OnKilled() {
    for (auto& item : timeline())
        if (item.tween) {
            Tween& t = *item.tween->tween;
            t.parent_ = nullptr;  // lets the nested tween run its own kill
            t.hot_->Mark(Hot::kNested, false);
            t.Kill();
        }
}

void Sequence::Run(Hot& h, float pos, bool restarted) {
    Timeline& line = TimelineOf(h);
    if (restarted) {
        // A new pass: every nested tween back to its start, the callbacks armed again.
        for (Item* it = line.end(); it-- != line.begin();)
            if (it->tween && it->tween->Is(Hot::kStarted)) Goto(*it->tween, 0);
        line.previous = -1;
    }
    auto drive = [&](const Item& item) {
        if (!item.tween) return;
        Hot& t = *item.tween;
        double local = static_cast<double>(pos) - item.start;
        if (local < 0 && !t.Is(Hot::kStarted)) return;
        local = std::clamp(local, 0.0, static_cast<double>(t.span));
        if (local != t.lastLocal) Goto(t, local);
    };
    // Items never change once the sequence runs; a callback that kills the sequence
    // leaves them in place. The sequence itself outlives this pass: a root is held by the
    // manager until its update ends (or by Complete), a nested one by its parent.
    auto call = [&h](const Item& item) { Call(static_cast<Sequence&>(*h.tween).callbacks_[item.callback]); };
    if (pos >= line.previous) {
        for (const Item& item : line) {
            if (h.Is(Hot::kKilled)) return;
            if (!item.tween) {
                if (item.start > line.previous && item.start <= pos) call(item);
            } else {
                drive(item);
            }
        }
    } else {
        for (const Item* it = line.end(); it-- != line.begin();) {
            if (h.Is(Hot::kKilled)) return;
            if (!it->tween) {
                if (it->start >= pos && it->start < line.previous) call(*it);
            } else {
                drive(*it);
            }
        }
    }
    line.previous = pos;
}

// ---- manager ----

void Tweens::Launch(const TweenPtr& tween) {
    State& s = state();
    if (!s.hooked) {
        s.hooked = true;
        Application::AddFrameHook(FrameStage::Tweens,
                                  [](float scaled) { Tweens::Update(scaled, Time::unscaledDeltaTime()); });
    }
    s.roots.push_back({tween, tween->hot_});
}

void Tweens::Remove(Tween* tween) {
    if (state().updating) {
        state().prune = true;  // Update drops killed and nested tweens when it ends
        return;
    }
    auto& roots = state().roots;
    roots.erase(std::remove_if(roots.begin(), roots.end(), [&](const Root& r) { return r.tween.get() == tween; }),
                roots.end());
}

std::shared_ptr<TextTweener> Tweens::ToText(std::function<std::string()> getter, std::function<void(std::string)> setter,
                                            std::string end, float duration, bool richText, ScrambleMode scramble,
                                            std::string scrambleChars) {
    auto t = std::make_shared<TextTweener>(std::move(getter), std::move(setter), std::move(end), duration, richText,
                                           scramble, std::move(scrambleChars));
    Launch(t);
    return t;
}

std::shared_ptr<PathTweener> Tweens::Path(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                          std::vector<Vector3> waypoints, float duration) {
    auto t = std::make_shared<PathTweener>(std::move(getter), std::move(setter), std::move(waypoints), duration);
    Launch(t);
    return t;
}

SequencePtr Tweens::NewSequence() {
    auto s = std::make_shared<Sequence>();
    Launch(s);
    return s;
}

void Tweens::Update(float scaledDeltaTime, float unscaledDeltaTime) {
    // Tweens made by callbacks during this update start moving next frame.
    State& s = state();
    if (s.updating) return;
    s.updating = true;
    const size_t count = s.roots.size();
    constexpr size_t kAhead = 16;  // states fetched ahead of the one updated
    const double scaled = scaledDeltaTime, unscaled = unscaledDeltaTime;
    // Erasing waits, so every tween outlives this pass (the list itself may grow).
    auto tick = [&](size_t i) {
        Tween::Hot& h = *s.roots[i].hot;
        Tween::Tick(h, h.Is(Hot::kIgnoreTimeScale) ? unscaled : scaled);
    };
    size_t i = 0;
    for (; i + kAhead < count; ++i) {
        const char* next = reinterpret_cast<const char*>(s.roots[i + kAhead].hot);
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
        tick(i);
    }
    for (; i < count; ++i) tick(i);
    s.updating = false;
    if (!s.prune) return;
    s.prune = false;
    s.roots.erase(std::remove_if(s.roots.begin(), s.roots.end(),
                                 [](const Root& r) { return r.tween->hot_->Is(Hot::kKilled) || r.tween->parent_; }),
                  s.roots.end());
}

namespace {
template <typename Pred, typename Action>
int ForEach(Pred pred, Action action) {
    auto roots = state().roots;
    int n = 0;
    for (auto& r : roots)
        if (Tween& t = *r.tween; t.IsActive() && pred(t)) {
            action(t);
            ++n;
        }
    return n;
}
}  // namespace

int Tweens::Kill(const void* target, bool complete) {
    return ForEach([&](Tween& t) { return target && t.Target() == target; }, [&](Tween& t) { t.Kill(complete); });
}
int Tweens::KillById(const std::string& id, bool complete) {
    return ForEach([&](Tween& t) { return t.Id() == id; }, [&](Tween& t) { t.Kill(complete); });
}
int Tweens::KillAll(bool complete) {
    return ForEach([](Tween&) { return true; }, [&](Tween& t) { t.Kill(complete); });
}
int Tweens::Complete(const void* target) {
    return ForEach([&](Tween& t) { return target && t.Target() == target; }, [](Tween& t) { t.Complete(); });
}
int Tweens::Pause(const void* target) {
    return ForEach([&](Tween& t) { return target && t.Target() == target; }, [](Tween& t) { t.Pause(); });
}
int Tweens::Play(const void* target) {
    return ForEach([&](Tween& t) { return target && t.Target() == target; }, [](Tween& t) { t.Play(); });
}
bool Tweens::IsTweening(const void* target) {
    for (auto& r : state().roots)
        if (target && r.tween->Target() == target && r.tween->IsPlaying()) return true;
    return false;
}
int Tweens::ActiveCount() {
    auto& roots = state().roots;
    return static_cast<int>(
        std::count_if(roots.begin(), roots.end(), [](const Root& r) { return r.tween->IsActive() && !r.tween->parent_; }));
}
int Tweens::PlayingCount() {
    int n = 0;
    for (auto& r : state().roots) n += r.tween->IsPlaying();
    return n;
}

}  // namespace engine::tween
