/*
 * Drives tweens in two ways: through the engine's frame loop, where one frame advances 0.02 s, and
 * by direct calls to Step or Sample with chosen numbers. A recording subclass stores what the
 * engine hands to OnUpdate, so the timing tests can check factor, finished flag and moment
 * separately from any widget. Later tests put concrete kinds on real widgets and read the widget
 * back after a sample or SetValue. The ease table needs no scene and runs as a plain test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "tests/engine/ui/UiFixture.h"
#include "core/PoolManager.h"
#include "ui/ComponentTweens.h"
#include "ui/TweenAni.h"

using namespace engine;
using TweenAni::Ease;
using TweenAni::EaseType;
using TweenAni::Tweener;

namespace {

// A kind that records every sample it is handed.
class RecordingTween : public Tweener {
public:
    // One entry per OnUpdate call. The time is the unscaled clock read inside the call, so tests
    // can measure when a sample happened and not only what it held.
    struct Record {
        float factor;
        bool finished;
        float at;
    };
    std::vector<Record> samples;
    // Opens the update step to tests, which pass the clock and delta themselves and so reach exact
    // factors without running frames.
    void Step(float now, float delta) { Atom_Update(now, delta); }

protected:
    void OnUpdate(float f, bool finished) override { samples.push_back({f, finished, Time::unscaledTime()}); }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(RecordingTween);

using TweenEngineTest = engine::testing::UiTest;

// With a delay of 0.5 s and a duration of 1 s the last sample is due 1.5 s after the start.
TEST_F(TweenEngineTest, OnceWaitsItsDelayThenRunsToExactlyOneAndNotifiesOnce) {
    auto* t = SceneObject::Create("T")->AddComponent<RecordingTween>();
    t->delay = 0.5f;
    t->duration = 1;
    int finishes = 0;
    // The subscription is keyed by the fixture. Tweener::current must name the reporting tween
    // while the callback runs and be null again afterwards, which the last check of this test
    // covers.
    t->AddOnFinished(this, [&](Tweener* which) {
        ++finishes;
        EXPECT_EQ(which, t);
        EXPECT_EQ(Tweener::current, t);
    });
    Frames(1);  // the start step fixes the start time
    float started = Time::unscaledTime();
    Frames(24);  // 0.48 s
    EXPECT_TRUE(t->samples.empty()) << "nothing is written while the delay runs";
    // 100 frames are 2 s, well beyond the 1.02 s still to run, so the checks below see a tween
    // that has stopped by itself.
    Frames(100);
    ASSERT_FALSE(t->samples.empty());
    // The small slack absorbs rounding in the summed frame times; a first sample earlier than that
    // would mean the delay was cut short.
    EXPECT_GE(t->samples.front().at - started, 0.5f - 1e-4f);
    // Compared exactly: the last frame usually steps past the end, and the sample must still be 1
    // and not slightly more.
    EXPECT_EQ(t->samples.back().factor, 1.0f);
    EXPECT_TRUE(t->samples.back().finished);
    // Covers every sample but the last, so the finished flag appears once, at the end.
    for (size_t i = 0; i + 1 < t->samples.size(); ++i) EXPECT_FALSE(t->samples[i].finished);
    // The end can only fall on a frame, hence a tolerance of one 0.02 s frame plus rounding.
    EXPECT_NEAR(t->samples.back().at - started, 1.5f, 0.021f);
    EXPECT_FALSE(t->enabled());
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(Tweener::current, nullptr);
}

TEST_F(TweenEngineTest, PingPongFoldsBackAndLoopReverseStaysAtTheStart) {
    auto* t = SceneObject::Create("T")->AddComponent<RecordingTween>();
    // Step moves the tween even while it is disabled, so the factor changes only by the deltas
    // given here.
    t->SetEnabled(false);
    t->style = Tweener::Style::PingPong;
    t->Step(0, 0);
    // A delta of 1.2 carries the factor from 0 to 1.2; the 0.2 beyond the end is folded back,
    // giving 1 - 0.2 = 0.8 and turning the direction round.
    t->Step(1.2f, 1.2f);
    EXPECT_NEAR(t->TweenFactor(), 0.8f, 1e-5f);
    EXPECT_EQ(t->direction(), Tweener::Direction::Reverse);
    t->Step(2.0f, 0.8f);
    EXPECT_NEAR(t->TweenFactor(), 0.0f, 1e-5f);
    // From about 0 a further 0.1 in reverse passes below the start, which folds again and makes
    // the direction forward. A ping-pong tween reports no finished sample at the turn.
    t->Step(2.1f, 0.1f);
    EXPECT_EQ(t->direction(), Tweener::Direction::Forward);
    EXPECT_TRUE(t->samples.back().finished == false);

    auto* loop = SceneObject::Create("L")->AddComponent<RecordingTween>();
    loop->style = Tweener::Style::Loop;
    loop->SetEnabled(false);
    // Playing backwards from factor 0 means the next step goes straight below zero.
    loop->Play(false);
    loop->Step(Time::unscaledTime() + 0.3f, 0.3f);
    EXPECT_LT(loop->TweenFactor(), 0) << "a reverse loop is not wrapped";
    // The stored factor stays negative while the sample handed out is clamped to 0, so the two
    // must be checked separately.
    EXPECT_EQ(loop->samples.back().factor, 0);
    EXPECT_FALSE(loop->samples.back().finished);
}

// Begin looks for a tween of the wanted type in group 0 on the object and adds one if there is
// none. A duration of 0 applies the end state at once and leaves the tween disabled.
TEST_F(TweenEngineTest, BeginWithNoDurationSamplesTheEndWithoutNotifying) {
    auto* go = SceneObject::Create("T");
    int finishes = 0;
    auto* first = go->AddComponent<RecordingTween>();
    // Moves the first tween out of the default group, so a search that took the first component of
    // the type would return the wrong one.
    first->tweenGroup = 1;
    auto* second = go->AddComponent<RecordingTween>();
    second->AddOnFinished(this, [&](Tweener*) { ++finishes; });
    RecordingTween* t = Tweener::Begin<RecordingTween>(go, 0);
    EXPECT_EQ(t, second) << "the tween of group 0 is reused";
    ASSERT_EQ(t->samples.size(), 1u);
    EXPECT_EQ(t->samples[0].factor, 1.0f);
    EXPECT_TRUE(t->samples[0].finished);
    EXPECT_FALSE(t->enabled());
    // The subscriber stays silent although the one sample was flagged as finished: the flag and
    // the notification are separate.
    EXPECT_EQ(finishes, 0);

    // Now both tweens are in group 1, so Begin finds no match and the object ends up with a third.
    second->tweenGroup = 1;
    EXPECT_NE(Tweener::Begin<RecordingTween>(go, 1), nullptr);
    EXPECT_EQ(go->GetComponents<RecordingTween>().size(), 3u) << "no tween of group 0: a new one is added";
}

TEST_F(TweenEngineTest, KillReportsOnceAndThenNeverAgain) {
    auto* t = SceneObject::Create("T")->AddComponent<RecordingTween>();
    // Out-of-range factors are clamped: 1.7 is stored as 1.
    t->SetTweenFactor(1.7f);
    EXPECT_EQ(t->TweenFactor(), 1.0f);
    EXPECT_TRUE(t->samples.empty()) << "setting the factor samples nothing";
    // Back to the middle, so the kill below interrupts an unfinished tween and its report cannot
    // come from a normal end.
    t->SetTweenFactor(0.3f);
    int calls = 0;
    t->AddOnFinished(this, [&](Tweener* which) {
        ++calls;
        EXPECT_EQ(Tweener::current, which);
    });
    t->AddOnFinished(this, [&](Tweener*) { ++calls; });  // same key: replaces, never twice
    t->TryKill();
    EXPECT_EQ(calls, 1);
    // The kill also empties the subscriber list.
    EXPECT_FALSE(t->onFinished);
    // Neither a new subscription nor a reset and replay brings reporting back. The 20 frames are
    // 0.4 s, four times the new duration, so the replay has time to end.
    t->AddOnFinished(this, [&](Tweener*) { ++calls; });
    t->ResetToBeginning(true);
    t->duration = 0.1f;
    t->Play(true);
    Frames(20);
    EXPECT_EQ(calls, 1) << "a killed tween reports no further finishes";
}

// The timings rule out a delay that merely pauses: 0.1 s before the break plus 0.1 s after it
// would already use up the 0.2 s, yet nothing may be sampled by then.
TEST_F(TweenEngineTest, DisablingRestartsTheDelay) {
    auto* t = SceneObject::Create("T")->AddComponent<RecordingTween>();
    t->delay = 0.2f;
    Frames(5);  // 0.1 s into the delay
    t->SetEnabled(false);
    // 0.4 s pass while disabled, longer than the whole delay, so a delay that kept counting would
    // also be caught.
    Frames(20);
    t->SetEnabled(true);
    float back = Time::unscaledTime();
    Frames(5);
    EXPECT_TRUE(t->samples.empty()) << "the whole delay runs again after re-enabling";
    // 15 frames, or 0.3 s, have now run since re-enabling, which is past the 0.2 s delay.
    Frames(10);
    ASSERT_FALSE(t->samples.empty());
    EXPECT_GE(t->samples.front().at - back, 0.2f - 1e-4f);
}

TEST(TweenEase, TableOfValues) {
    struct Case {
        EaseType type;
        float t;
        float expected;
    };
    // Each row eases from 0 to 1 at time t. The exponential kinds do not meet their ends exactly:
    // easeInExpo starts at 2^-10, about 0.00098, and easeOutExpo stops the same amount short of 1.
    // Linear clamps its time, so 1.5 gives 1, while punch and none return the time unchanged when
    // chosen by type.
    const Case cases[] = {
        {EaseType::easeInExpo, 0, std::exp2(-10.0f)},
        {EaseType::easeOutExpo, 1, 1 - std::exp2(-10.0f)},
        {EaseType::easeInQuad, 0.5f, 0.25f},
        {EaseType::easeOutCubic, 0.5f, 0.875f},
        {EaseType::easeInOutQuart, 0.25f, 0.03125f},
        {EaseType::easeOutBounce, 1, 1},
        {EaseType::easeInBounce, 0, 0},
        {EaseType::easeInBack, 1, 1},
        {EaseType::easeOutElastic, 0, 0},
        {EaseType::easeInOutElastic, 0.25f,
         -0.5f * std::exp2(-5.0f) * std::sin((-0.5f - 0.075f) * 2 * 3.14159265f / 0.3f)},
        {EaseType::linear, 1.5f, 1},
        {EaseType::punch, 0.4f, 0.4f},
        {EaseType::none, 0.3f, 0.3f},
        {EaseType::spring, 1, 1},
    };
    // The numeric type is added to the message because one loop serves all rows and a failure
    // would not otherwise say which ease broke.
    for (const Case& c : cases)
        EXPECT_NEAR(Ease::EasingFromType(0, 1, c.t, c.type), c.expected, 1e-5f) << static_cast<int>(c.type);
    // Worked through with the usual back constant 1.70158: 0.25 * (2.70158 * 0.5 - 1.70158) =
    // -0.0876975.
    EXPECT_NEAR(Ease::easeInBack(0, 1, 0.5f), -0.0876975f, 1e-5f) << "back overshoots below the start";
    EXPECT_FLOAT_EQ(Ease::punch(2, 0), 0);
    // The angle takes the short way round. From 350 to 10 is +20 degrees, so halfway is 360, and
    // the result is not wrapped to 0; from 10 to 350 is -20 degrees, so halfway is 0.
    EXPECT_FLOAT_EQ(Ease::clerp(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Ease::clerp(10, 350, 0.5f), 0);
}

TEST_F(TweenEngineTest, CurveShapesTheTimeWhenNoEaseIsSet) {
    auto* t = SceneObject::Create("T")->AddComponent<RecordingTween>();
    t->method = EaseType::none;
    t->animationCurve = AnimationCurve({Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)});
    t->Sample(0.5f, false);
    EXPECT_NEAR(t->samples.back().factor, 0.5f, 1e-5f);
    // At 0.5 a straight line would give the same 0.5, so this second point is what proves the
    // curve is used: 3 * 0.25^2 - 2 * 0.25^3 = 0.15625.
    t->Sample(0.25f, false);
    EXPECT_NEAR(t->samples.back().factor, 0.15625f, 1e-5f) << "Hermite with flat tangents";
}

TEST_F(TweenEngineTest, TextKindFormatsNumbersAndTimes) {
    auto* go = MakeRect("Label", MakeCanvas("C"))->sceneObject();
    auto* text = go->AddComponent<Text>();
    auto* t = go->AddComponent<TweenUIText>();
    t->digits = 1;
    t->format = "+{0}";
    // 12.25 is exact in binary, so this is a true half and shows the rounding rule without float
    // noise.
    t->SetValue(12.25f);
    EXPECT_EQ(text->text(), "+12.2") << "the half goes to the even digit";
    // An empty format writes the bare number, and digits is an upper limit: 3.0 with two digits
    // shows no trailing zeros.
    t->format.clear();
    t->digits = 2;
    t->SetValue(3.0f);
    EXPECT_EQ(text->text(), "3");
    t->isTime = true;
    // Seconds are cut, not rounded, and hours appear only when there are some. 90000 s are 25
    // hours and show as 01:00:00, so whole days are dropped.
    const std::pair<float, const char*> times[] = {{3725.9f, "01:02:05"}, {59.9f, "00:59"}, {90000, "01:00:00"}};
    for (auto [v, shown] : times) EXPECT_EQ(t->TextOf(v), shown) << v;
}

TEST_F(TweenEngineTest, PositionKindKeepsIgnoredAxesAndReadsValueSources) {
    Canvas* canvas = MakeCanvas("C");
    RectTransform* rect = MakeRect("Moving", canvas, {0, 33});
    auto* t = rect->sceneObject()->AddComponent<TweenUIPosition>();
    // Y is left to the widget: x moves halfway to 50 while y keeps the 33 it was created with,
    // although from and to both hold a y.
    t->ignore = AnimationOrTween::Y;
    t->from = {0, 0, 0};
    t->to = {100, 100, 0};
    EXPECT_FALSE(t->is3D());
    t->Sample(0.5f, false);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(50, 33));

    RectTransform* sized = MakeRect("Sized", canvas);
    auto* element = sized->sceneObject()->AddComponent<LayoutElement>();
    element->SetPreferredWidth(240);
    auto* source = rect->sceneObject()->AddComponent<TweenValueSourceLayoutElement>();
    source->source = sized;
    source->value_type = TweenValueSourceLayoutElement::ValueType::PreferredWidth;
    source->value_op = TweenValueSourceLayoutElement::ValueOp::Negation;
    source->default_value = 7;
    // From here on the source decides the x of the end value, replacing the 100 set above. It is
    // read when the tween is played or reset, which is why each check follows one of those calls.
    t->value_source_to_x = source;
    t->Play(true);
    EXPECT_EQ(t->to.x, -240);
    // This rect has no LayoutElement, so the source falls back to default_value and skips the
    // negation.
    source->source = MakeRect("Plain", canvas);
    t->ResetToBeginning(true);
    EXPECT_EQ(t->to.x, 7) << "no layout element: the default, not negated";

    auto* plain = SceneObject::Create("Plain3D");
    auto* p = plain->AddComponent<TweenPosition>();
    p->from = {0, 0, 0};
    p->to = {2, 4, 6};
    p->Sample(0.5f, false);
    EXPECT_EQ(plain->transform()->localPosition(), Vector3(1, 2, 3));
}

TEST_F(TweenEngineTest, SliderCarriesAndPaddingRoundsToEven) {
    Canvas* canvas = MakeCanvas("C");
    auto* slider = MakeWidget<Slider>("S", canvas);
    auto* t = slider->sceneObject()->AddComponent<TweenUISlider>();
    // With carry on, only the fractional part reaches the slider: 2.25 shows 0.25, and a whole 1.0
    // shows an empty bar.
    const std::pair<float, float> carried[] = {{0.5f, 0.5f}, {1.0f, 0.0f}, {2.25f, 0.25f}};
    for (auto [v, shown] : carried) {
        t->SetValue(v);
        EXPECT_FLOAT_EQ(slider->value(), shown) << v;
    }
    t->NeedCarry = false;
    t->SetValue(1.0f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "without carry a value of 1 stays full";

    auto* group = MakeRect("G", canvas)->sceneObject()->AddComponent<HorizontalLayoutGroup>();
    auto* pad = group->sceneObject()->AddComponent<TweenUILayoutGroupPadding>();
    pad->from = {0, 0, 0, 0};
    pad->to = {5, 0, 0, 0};
    // Top would be written as 0 by this sample if it were not ignored; the 9 set below must
    // survive.
    pad->ignore = AnimationOrTween::LRTB::Top;
    group->padding.top = 9;
    pad->Sample(0.5f, false);
    EXPECT_EQ(group->padding.left, 2) << "2.5 rounds to even";
    EXPECT_EQ(group->padding.top, 9);
}

TEST_F(TweenEngineTest, AlphaKindPrefersTheCanvasGroup) {
    Canvas* canvas = MakeCanvas("C");
    auto* image = MakeWidget<Image>("I", canvas);
    image->SetColor(Color::red());
    auto* group = image->sceneObject()->AddComponent<CanvasGroup>();
    auto* t = image->sceneObject()->AddComponent<TweenUIAlpha>();
    // Both a CanvasGroup and an Image are on the object, and only the group's alpha may change.
    t->SetValue(0.25f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
    EXPECT_EQ(image->color(), Color::red()) << "the graphics keep their colour";
}

TEST_F(TweenEngineTest, PooledObjectsRestartTheirTweens) {
    KStore::PoolManager pool;
    pool.Init();
    auto* go = SceneObject::Create("Spark");
    auto* replay = go->AddComponent<RecordingTween>();
    auto* keep = go->AddComponent<RecordingTween>();
    keep->do_when_recycle_init = Tweener::DoWhenRecycleInit::Nothing;
    // Both tweens are put in the state of one that has run out, at factor 1 and disabled, so that
    // any restart is visible.
    for (auto* t : {replay, keep}) {
        t->duration = 0.1f;
        t->SetTweenFactor(1);
        t->SetEnabled(false);
    }
    pool.ReturnToPool(go);
    // Objects are pooled under their name. The same object must come back, or the checks below
    // would look at tweens that were not handed out.
    ASSERT_EQ(pool.GetFromPool("Spark"), go);
    EXPECT_TRUE(replay->enabled()) << "handed out: reset and played";
    // No frame has run since the hand-out, so the factor is still exactly the reset value.
    EXPECT_EQ(replay->TweenFactor(), 0);
    EXPECT_FALSE(keep->enabled());
    EXPECT_EQ(keep->TweenFactor(), 1);
    pool.DoDestroy();
}
