#include "engine/tween/Tween.h"

#include <algorithm>
#include <mutex>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/codec/Utf8.h"

namespace engine::tween {
namespace {

struct State {
    std::vector<TweenPtr> roots;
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

// ---- Tween ----

TweenPtr Tween::SetEase(Ease ease) {
    ease_ = ease;
    if (perEase_) apply_ = perEase_[detail::EaseIndex(ease)];
    return shared_from_this();
}
TweenPtr Tween::SetDelay(float seconds) {
    delay_ = std::max(seconds, 0.0f);
    return shared_from_this();
}
TweenPtr Tween::SetLoops(int loops, LoopType type) {
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    loopType_ = type;
    backward_ = pass_ >= 0 && loopType_ == LoopType::Yoyo && pass_ % 2 == 1;
    return shared_from_this();
}
TweenPtr Tween::SetUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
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
    updateCallback_ = static_cast<bool>(callback);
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
    if (!parent_) playing_ = false;
}
void Tween::Play() {
    if (!parent_) playing_ = true;
}

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return PassDuration();
    if (PassCount() < 0) return -1;
    return delay_ + PassDuration() * static_cast<float>(PassCount());
}

namespace {
// Frame times summed in float fall a hair short of exact ends: within kSlack of a pass
// boundary counts as on it.
constexpr double kSlack = 1e-5;
// How near a boundary (relative to the pass) the quotient decides the pass: far beyond
// the rounding of the quotient, far below a frame.
constexpr double kGuard = 1e-9;
}  // namespace

bool Tween::InPass(double at, double pass) const {
    const double guard = pass * kGuard;
    return pass_ >= 0 && at >= passStart_ + guard && at < passStart_ + pass - guard;
}

inline bool Tween::Goto(double local, bool forceEnd) {
    if (killed_) return false;
    if (started_ && !forceEnd && duration_ > 0) {
        // Most updates stay in the pass of the last one (so short of the end): no divide,
        // no boundary work. Same values as the full way below.
        const double pass = duration_;
        const double t = std::max(0.0, local - delay_);
        if (InPass(t + kSlack, pass)) {
            const double pos = std::max(0.0, t - passStart_);
            apply_(*this, static_cast<float>(backward_ ? pass - pos : pos), false);
            lastLocal_ = local;
            if (killed_) return false;
            if (updateCallback_) Notify(&Extras::onUpdate);
            complete_ = false;
            return false;
        }
    }
    return GotoAnyPass(local, forceEnd);
}

bool Tween::GotoAnyPass(double local, bool forceEnd) {
    if (local < delay_ && !started_ && !forceEnd) {
        lastLocal_ = local;
        return false;
    }
    if (!started_) {
        started_ = true;
        Startup();
    }
    double t = std::max(0.0, local - delay_);
    double pass = PassDuration();
    int passes = PassCount();
    int index = 0;
    double pos = 0;
    bool end = forceEnd;
    if (pass <= 0) {
        index = passes < 0 ? 0 : passes - 1;
        end = true;
    } else {
        index = forceEnd ? std::max(pass_, 0)
                : InPass(t + kSlack, pass) ? pass_
                                           : static_cast<int>(std::floor((t + kSlack) / pass));
        if (passes >= 0 && index >= passes) index = passes - 1, end = true;
        pos = end ? pass : std::max(0.0, t - index * pass);
    }
    if (pass_ >= 0 && index > pass_ && pass > 0) {
        // The pass that just ran out ends first (its values and callbacks at its end).
        bool wasBackward = loopType_ == LoopType::Yoyo && pass_ % 2 == 1;
        apply_(*this, static_cast<float>(wasBackward ? 0 : pass), false);
        if (killed_) return false;
    }
    bool restarted = pass_ >= 0 && index != pass_ && loopType_ == LoopType::Restart;
    pass_ = index;
    passStart_ = index * pass;
    backward_ = loopType_ == LoopType::Yoyo && index % 2 == 1;
    const bool backward = backward_;
    apply_(*this, static_cast<float>(backward ? pass - pos : pos), restarted);
    lastLocal_ = local;
    if (killed_) return false;
    if (updateCallback_) Notify(&Extras::onUpdate);
    if (!end) {
        complete_ = false;  // moved back inside a sequence
        return false;
    }
    if (complete_ || killed_) return false;
    complete_ = true;
    Notify(&Extras::onComplete);
    return true;
}

inline void Tween::Advance(float dt) {
    if (killed_ || !playing_ || complete_) return;
    elapsed_ += dt;
    if (Goto(elapsed_)) Finish();
}

void Tween::Finish() {
    if (autoKill_ && !parent_) Kill();
}

void Tween::Complete() {
    if (killed_ || complete_ || parent_) return;
    // Callbacks on the way may drop the last other hold on this tween (or its sequence).
    const TweenPtr keep = shared_from_this();
    double full = Duration(true);
    if (full < 0) full = delay_ + PassDuration() * (std::max(pass_, 0) + 1);
    elapsed_ = full;
    if (Goto(full, true)) Finish();
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) Complete();
    if (killed_) return;
    killed_ = true;
    playing_ = false;
    if (!parent_) Tweens::Remove(this);
    OnKilled();
    Notify(&Extras::onKill);
}

// ---- text ----

TextTweener::TextTweener(std::function<std::string()> getter, std::function<void(std::string)> setter, std::string end,
                         float duration, bool richText, ScrambleMode scramble, std::string scrambleChars)
    : Tween(kDefaultEase, &TextTweener::Apply), getter_(std::move(getter)), setter_(std::move(setter)), richText_(richText),
      scramble_(scramble), scrambleChars_(Utf8::Decode(scrambleChars)) {
    duration_ = std::max(duration, 0.0f);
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

void TextTweener::Apply(Tween& self, float position, bool restarted) {
    static_cast<TextTweener&>(self).ApplyAt(position, restarted);
}

void TextTweener::ApplyAt(float position, bool) {
    float t = duration_ > 0 ? Eased(position) : 1.0f;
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
    : Tween(kDefaultEase, &PathTweener::Apply), getter_(std::move(getter)), setter_(std::move(setter)),
      waypoints_(std::move(waypoints)) {
    duration_ = std::max(duration, 0.0f);
}

void PathTweener::Startup() {
    points_.clear();
    points_.push_back(getter_ ? getter_() : Vector3{});
    points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
    lengths_.assign(1, 0.0f);
    for (size_t i = 1; i < points_.size(); ++i)
        lengths_.push_back(lengths_.back() + Vector3::Distance(points_[i - 1], points_[i]));
}

void PathTweener::Apply(Tween& self, float position, bool restarted) {
    static_cast<PathTweener&>(self).ApplyAt(position, restarted);
}

void PathTweener::ApplyAt(float position, bool) {
    if (!setter_ || points_.empty()) return;
    float t = duration_ > 0 ? Eased(position) : 1.0f;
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
                      : tween->killed_         ? "the tween was killed"
                      : tween->parent_         ? "the tween is in a sequence already"
                      : tween->started_        ? "the tween has started already"
                      : started_ || killed_    ? "the sequence has started already"
                                               : nullptr;
    if (!why) return true;
    Log::Error(std::string("Sequence: cannot add a tween: ") + why);
    return false;
}

void Sequence::Place(float at, const TweenPtr& tween) {
    if (!Accept(tween)) return;
    Tweens::Remove(tween.get());
    tween->parent_ = this;
    at = std::max(at, 0.0f);
    auto pos = std::upper_bound(items_.begin(), items_.end(), at, [](float a, const Item& i) { return a < i.start; });
    items_.insert(pos, Item{at, 0, tween});
    float full = tween->Duration(true);
    if (full < 0) full = tween->delay_ + tween->PassDuration();
    duration_ = std::max(duration_, at + full);
    lastStart_ = at;
}

SequencePtr Sequence::Append(const TweenPtr& tween) {
    Place(duration_, tween);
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
    if (!started_) duration_ += std::max(seconds, 0.0f);
    return std::static_pointer_cast<Sequence>(shared_from_this());
}
SequencePtr Sequence::AppendCallback(std::function<void()> callback) { return InsertCallback(duration_, std::move(callback)); }
SequencePtr Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (!started_ && callback) {
        at = std::max(at, 0.0f);
        auto pos = std::upper_bound(items_.begin(), items_.end(), at, [](float a, const Item& i) { return a < i.start; });
        items_.insert(pos, Item{at, static_cast<unsigned>(callbacks_.size()), nullptr});
        callbacks_.push_back(std::move(callback));
        duration_ = std::max(duration_, at);
    }
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

void Sequence::OnKilled() {
    for (auto& item : items_)
        if (item.tween) {
            item.tween->parent_ = nullptr;  // lets the nested tween run its own kill
            item.tween->Kill();
        }
}

void Sequence::Apply(Tween& self, float position, bool restarted) {
    static_cast<Sequence&>(self).ApplyAt(position, restarted);
}

void Sequence::ApplyAt(float position, bool restarted) {
    float pos = duration_ > 0 ? Eased(position) * duration_ : position;
    if (restarted) {
        // A new pass: every nested tween back to its start, the callbacks armed again.
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if (it->tween && it->tween->started_) it->tween->Goto(0);
        previous_ = -1;
    }
    auto drive = [&](const Item& item) {
        if (!item.tween) return;
        Tween& t = *item.tween;
        double local = static_cast<double>(pos) - item.start;
        if (local < 0 && !t.started_) return;
        double full = t.Duration(true);
        if (full < 0) full = t.delay_ + t.PassDuration();
        local = std::clamp(local, 0.0, full);
        if (local != t.lastLocal_) t.Goto(local);
    };
    // Items never change once the sequence runs; a callback that kills the sequence
    // leaves them in place. The sequence itself outlives this pass: a root is held by the
    // manager until its update ends (or by Complete), a nested one by its parent's items.
    const auto& items = items_;
    if (pos >= previous_) {
        for (const auto& item : items) {
            if (killed_) return;
            if (!item.tween) {
                if (item.start > previous_ && item.start <= pos) Call(callbacks_[item.callback]);
            } else {
                drive(item);
            }
        }
    } else {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (killed_) return;
            if (!it->tween) {
                if (it->start >= pos && it->start < previous_) Call(callbacks_[it->callback]);
            } else {
                drive(*it);
            }
        }
    }
    previous_ = pos;
}

// ---- manager ----

void Tweens::Launch(const TweenPtr& tween) {
    State& s = state();
    if (!s.hooked) {
        s.hooked = true;
        Application::AddFrameHook(FrameStage::Tweens,
                                  [](float scaled) { Tweens::Update(scaled, Time::unscaledDeltaTime()); });
    }
    s.roots.push_back(tween);
}

void Tweens::Remove(Tween* tween) {
    if (state().updating) {
        state().prune = true;  // Update drops killed and nested tweens when it ends
        return;
    }
    auto& roots = state().roots;
    roots.erase(std::remove_if(roots.begin(), roots.end(), [&](const TweenPtr& t) { return t.get() == tween; }),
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
    size_t count = s.roots.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = s.roots[i].get();  // erasing waits, so the object outlives this pass
        if (!t->parent_) t->Advance(t->ignoreTimeScale_ ? unscaledDeltaTime : scaledDeltaTime);
    }
    s.updating = false;
    if (!s.prune) return;
    s.prune = false;
    s.roots.erase(std::remove_if(s.roots.begin(), s.roots.end(),
                                 [](const TweenPtr& t) { return t->killed_ || t->parent_; }),
                  s.roots.end());
}

namespace {
template <typename Pred, typename Action>
int ForEach(Pred pred, Action action) {
    auto roots = state().roots;
    int n = 0;
    for (auto& t : roots)
        if (t->IsActive() && pred(*t)) {
            action(*t);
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
    for (auto& t : state().roots)
        if (target && t->Target() == target && t->IsPlaying()) return true;
    return false;
}
int Tweens::ActiveCount() {
    auto& roots = state().roots;
    return static_cast<int>(
        std::count_if(roots.begin(), roots.end(), [](const TweenPtr& t) { return t->IsActive() && !t->parent_; }));
}
int Tweens::PlayingCount() {
    int n = 0;
    for (auto& t : state().roots) n += t->IsPlaying();
    return n;
}

}  // namespace engine::tween
