/*
 * Tests the tween engine alone, feeding Tweens::Update with chosen frame times instead of running
 * a frame loop. A tween reads its start through a getter when it begins, then writes through its
 * setter at each step, and the tests point both at local variables. Sequences place tweens and
 * callbacks on a time line and drive them in place of the global list. Since tweens live in global
 * state, the fixture resets the runtime after each test. The later tests cover changes made while
 * an update is under way: kills, pauses and new timing from inside setters or between frames.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/tween/Tween.h"

using namespace engine;
using namespace engine::tween;

class TweenTest : public ::testing::Test {
protected:
    // Drops the tweens a test leaves running, such as endless ones, whose setters refer to
    // variables of the finished test.
    void TearDown() override { Runtime::Reset(); }
    // Frames of `dt` seconds on both clocks.
    static void Run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) Tweens::Update(dt, dt);
    }
    // Both lambdas hold v by reference, so v has to outlive every update of the tween. Reading
    // through the getter lets the start value be taken late.
    std::shared_ptr<Tweener<float>> FloatTo(float& v, float end, float duration) {
        return Tweens::To<float>([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
    }
};

TEST(Ease, EndsAndKnownPoints) {
    // Walks the enum by number, which relies on the curves lying without gaps between Linear and
    // InOutBounce.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 0), 0) << e;
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 1), 1) << e;
    }
    // Values worked out from the formulas: OutQuad at 0.5 is 1 - 0.5^2 = 0.75, InOutCubic at 0.25
    // is 4 * 0.25^3 = 0.0625, and InBounce at 0.5 is 1 minus OutBounce, 1 - 0.765625.
    const std::tuple<Ease, float, float> points[] = {
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},    {Ease::InQuint, 0.5f, 0.03125f},  {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f}, {Ease::Linear, 0.3f, 0.3f},
    };
    for (auto [ease, t, v] : points) EXPECT_NEAR(Evaluate(ease, t), v, 1e-5f) << static_cast<int>(ease);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f) << "back overshoots";
}

// The fraction of a pass is the very quotient of the divide, whether the duration takes
// the multiply (a power of two with a normal inverse) or not; the edges of that range included.
TEST(Ease, FractionOfAPassIsTheQuotientBitForBit) {
    using L = std::numeric_limits<float>;
    // 2^126 has the smallest normal inverse, 2^-126, while the inverse of 2^127 is already
    // subnormal; these pairs straddle the limit for multiplying. The others are not powers of two,
    // or have an extreme or no finite inverse.
    const float durations[] = {1.0f, 0.5f, 2.0f, 0x1p-126f, 0x1p126f, 0x1p-127f, 0x1p127f, 0.6f, 3.0f,
                               1.5f, 0.99999994f, L::max(), L::denorm_min(), L::infinity()};
    const float positions[] = {0.0f, -0.0f, L::denorm_min(), 1e-39f, L::min(), 0.1f, 1.0f / 3, 0.99999994f,
                               1.0f, 1.0000001f, 123456.7f, -2.5f, L::max(), L::infinity()};
    for (float d : durations)
        for (float p : positions)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(detail::Fraction(p, d)), std::bit_cast<std::uint32_t>(p / d))
                << p << " / " << d;
}

TEST_F(TweenTest, StartsFromTheValueAfterItsDelayAndCompletesOnce) {
    float v = 0;
    int updates = 0, completes = 0, kills = 0;
    auto t = FloatTo(v, 10, 1);
    t->SetEase(Ease::Linear)->SetDelay(0.5f)->OnUpdate([&] { ++updates; })->OnComplete([&] { ++completes; })->OnKill([&] {
        ++kills;
    });
    // The start is read when the delay is over, so the tween runs from 2 to 10.
    v = 2;  // changed after creation: the tween starts from here
    Run(1, 0.25f);
    // The total is now 0.45 s, just short of the 0.5 s delay.
    Run(1, 0.2f);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(updates, 0) << "still in the delay";
    Run(1, 0.3f);
    Run(1, 0.25f);
    // At 1.0 s the tween has run for 0.5 s after its delay: 2 + 8 * 0.5 = 6. The frame that
    // crossed the end of the delay carried its surplus of 0.25 s over into the pass.
    EXPECT_FLOAT_EQ(v, 6);
    EXPECT_TRUE(t->IsPlaying());
    Run(3, 0.25f);
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1) << "auto-killed after completing";
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Restart begins each pass at the start value, while Yoyo runs every second pass backwards, so an
// even number of yoyo passes ends at the start.
TEST_F(TweenTest, LoopsRestartAndYoyo) {
    float a = 0, b = 0, c = 0;
    FloatTo(a, 1, 1)->SetEase(Ease::Linear)->SetLoops(2, LoopType::Restart);
    FloatTo(b, 1, 1)->SetEase(Ease::Linear)->SetLoops(6, LoopType::Yoyo);
    auto endless = FloatTo(c, 1, 1)->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Yoyo);
    Run(5, 0.25f);  // 1.25 s
    EXPECT_FLOAT_EQ(a, 0.25f);
    // 0.25 s into the backward pass: 1 - 0.25.
    EXPECT_FLOAT_EQ(b, 0.75f);
    Run(3, 0.25f);  // 2 s
    EXPECT_FLOAT_EQ(a, 1);
    Run(16, 0.25f);  // 6 s: six yoyo passes end where they began
    EXPECT_FLOAT_EQ(b, 0);
    // -1 stands for a length without end.
    EXPECT_EQ(endless->Duration(), -1);
    Run(40, 0.25f);
    EXPECT_TRUE(endless->IsPlaying());
    // The two finite tweens were removed on finishing; just the endless one is left.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, ScaledAndUnscaledClocks) {
    float scaled = 0, real = 0;
    FloatTo(scaled, 1, 1)->SetEase(Ease::Linear);
    FloatTo(real, 1, 1)->SetEase(Ease::Linear)->SetUpdate(true);
    for (int i = 0; i < 5; ++i) Tweens::Update(0, 0.1f);  // time scale 0
    EXPECT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

// The time line is a until 0.5 s, a gap until 0.75 s, the callback, then b until 1.25 s. The
// logged values show that a tween writes its end value before its completion callback runs.
TEST_F(TweenTest, SequenceWithIntervalAndCallbackRunsInOrderOnTheUnscaledClock) {
    float x = 0;
    std::vector<std::string> log;
    auto a = FloatTo(x, 5, 0.5f)->SetEase(Ease::Linear)->OnComplete([&] { log.push_back("a " + std::to_string(x)); });
    auto b = FloatTo(x, 8, 0.5f)->SetEase(Ease::Linear)->OnComplete([&] { log.push_back("b " + std::to_string(x)); });
    auto seq = Tweens::NewSequence();
    seq->Append(a)->AppendInterval(0.25f)->AppendCallback([&] { log.push_back("callback " + std::to_string(x)); })->Append(b);
    seq->SetUpdate(true)->OnComplete([&] { log.push_back("sequence"); });
    EXPECT_FLOAT_EQ(seq->Duration(), 1.25f);
    // Both tweens were created on their own, and appending took them over; otherwise they would be
    // advanced twice per frame.
    EXPECT_EQ(Tweens::ActiveCount(), 1) << "nested tweens are driven by their sequence only";

    for (int i = 0; i < 7; ++i) Tweens::Update(0, 0.1f);  // 0.7 s: inside the interval
    EXPECT_EQ(log, (std::vector<std::string>{"a 5.000000"}));
    for (int i = 0; i < 2; ++i) Tweens::Update(0, 0.1f);  // 0.9 s: b has started from 5
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "callback 5.000000");
    // b began at 0.75 s from the 5 that a left behind, so at 0.9 s it is 0.15 s into its 0.5 s way
    // to 8, about 5.9.
    EXPECT_NEAR(x, 5 + 3 * (0.15f / 0.5f), 1e-4f);
    for (int i = 0; i < 5; ++i) Tweens::Update(0, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a 5.000000", "callback 5.000000", "b 8.000000", "sequence"}));
    EXPECT_FALSE(seq->IsActive());
}

// Join starts its tween together with the one placed last, here the one inserted at 0.2 s. Both
// end at 0.9 s, which becomes the length of the sequence.
TEST_F(TweenTest, SequenceInsertAndJoinPlaceTweensInTime) {
    float m1 = 0, s1 = 0, m2 = 0, s2 = 0;
    auto seq = Tweens::NewSequence();
    seq->Append(FloatTo(m1, 1, 0.7f)->SetEase(Ease::Linear))
        ->Insert(0, FloatTo(s1, 1, 0.7f)->SetEase(Ease::Linear))
        ->Insert(0.2f, FloatTo(m2, 1, 0.7f)->SetEase(Ease::Linear))
        ->Join(FloatTo(s2, 1, 0.7f)->SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(seq->Duration(), 0.9f);
    Run(3, 0.1f);
    EXPECT_NEAR(m1, 0.3f / 0.7f, 1e-5f);
    EXPECT_NEAR(s1, 0.3f / 0.7f, 1e-5f);
    // At 0.3 s the pair placed at 0.2 s has run for 0.1 s.
    EXPECT_NEAR(m2, 0.1f / 0.7f, 1e-5f);
    EXPECT_NEAR(s2, 0.1f / 0.7f, 1e-5f);
    Run(7, 0.1f);
    EXPECT_FLOAT_EQ(m2, 1);
    EXPECT_FALSE(seq->IsActive());

    float z = 0;
    auto running = FloatTo(z, 1, 1);
    // One frame is enough to make the tween a running one, which a sequence no longer accepts.
    Run(1, 0.1f);
    auto late = Tweens::NewSequence();
    late->Append(running);
    EXPECT_FLOAT_EQ(late->Duration(), 0) << "a tween that already runs is refused";
}

TEST_F(TweenTest, ManyItemsPlacedOutOfOrderRunInTimeOrder) {
    // Enough items, placed from the back, for the timeline to outgrow its first rooms twice.
    std::vector<int> calls;
    float v = 0;
    auto seq = Tweens::NewSequence();
    // Places callbacks at 0.85 s down to 0.05 s, the reverse of the order they must fire in. The
    // times lie between frames, so rounding cannot move one into a neighbouring frame.
    for (int i = 8; i >= 0; --i) seq->InsertCallback(0.05f + 0.1f * static_cast<float>(i), [&calls, i] { calls.push_back(i); });
    seq->Insert(0.3f, FloatTo(v, 1, 0.2f)->SetEase(Ease::Linear));
    Run(4, 0.1f);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
    // At 0.4 s the tween placed at 0.3 s is halfway through its 0.2 s.
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    Run(6, 0.1f);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_FALSE(seq->IsActive());
}

// A target is a key compared by address, so any object will do, even a local int.
TEST_F(TweenTest, KillByTargetStopsAllTweensOfAnObject) {
    int obj = 0, other = 0;
    float a = 0, b = 0, c = 0;
    int killed = 0;
    FloatTo(a, 1, 1)->SetTarget(&obj)->OnKill([&] { ++killed; });
    auto seq = Tweens::NewSequence();
    // Append returns the sequence, so this target belongs to the sequence and not to the tween
    // inside it.
    seq->Append(FloatTo(b, 1, 1))->SetTarget(&obj);
    FloatTo(c, 1, 1)->SetTarget(&other);
    Run(2, 0.1f);
    EXPECT_TRUE(Tweens::IsTweening(&obj));
    float a0 = a, b0 = b;
    // Two were found: the plain tween and the sequence, which counts once and takes its nested
    // tween along.
    EXPECT_EQ(Tweens::Kill(&obj), 2);
    EXPECT_EQ(killed, 1);
    Run(3, 0.1f);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
    EXPECT_GT(c, 0.2f);
    EXPECT_FALSE(Tweens::IsTweening(&obj));
    EXPECT_EQ(Tweens::Kill(&obj), 0);

    bool completed = false;
    FloatTo(a, 7, 1)->SetTarget(&obj)->OnComplete([&] { completed = true; });
    // Passing true finishes the tween before removing it: the end value and the completion
    // callback come at once, without another update.
    EXPECT_EQ(Tweens::Kill(&obj, true), 1);
    EXPECT_FLOAT_EQ(a, 7) << "killed with completing: end value written";
    EXPECT_TRUE(completed);
}

// With auto-kill off, a finished tween stays active until it is killed by hand; after that, Play
// cannot bring it back.
TEST_F(TweenTest, PausePlayCompleteAndIdentity) {
    float v = 0;
    auto t = FloatTo(v, 4, 1);
    t->SetEase(Ease::Linear)->SetId("fade")->SetAutoKill(false);
    Run(2, 0.25f);
    t->Pause();
    EXPECT_FALSE(t->IsPlaying());
    // Time spent paused is not made up for later: v stays at 2, and the next quarter second brings
    // it to 3.
    Run(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 2);
    t->Play();
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 3);
    t->Complete();
    EXPECT_FLOAT_EQ(v, 4);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_TRUE(t->IsActive()) << "auto-kill off";
    EXPECT_EQ(Tweens::KillById("fade"), 1);
    EXPECT_FALSE(t->IsActive());
    t->Play();
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 4);
}

TEST_F(TweenTest, TypedTweensAndOptions) {
    int coins = 10;
    Tweens::To<int>([&] { return coins; }, [&](int x) { coins = x; }, 20, 1)->SetEase(Ease::Linear);
    Vector2 pos{5, 7};
    auto move = Tweens::To<Vector2>([&] { return pos; }, [&](Vector2 p) { pos = p; }, Vector2{120, 0}, 1);
    // Restricts the tween to x and rounds what it writes to whole numbers.
    move->SetOptions(AxisX, true);
    move->SetEase(Ease::Linear);
    Color col = Color::red();
    Tweens::To<Color>([&] { return col; }, [&](Color c) { col = c; }, Color(1, 0, 0, 0), 1)->SetEase(Ease::Linear);
    Run(1, 0.33f);
    // 10 + 10 * 0.33 = 13.3, stored as the whole number 13.
    EXPECT_EQ(coins, 13);
    // 5 + 115 * 0.33 = 42.95, which rounds to 43.
    EXPECT_EQ(pos.x, std::round(5 + 115 * 0.33f));
    pos.y = 9;  // other code moves y meanwhile
    Run(1, 0.33f);
    EXPECT_EQ(pos.y, 9) << "only x is tweened";
    EXPECT_FLOAT_EQ(col.r, 1);
    EXPECT_NEAR(col.a, 0.34f, 1e-5f);
}

TEST_F(TweenTest, PathTweenPassesThroughItsPoints) {
    Vector3 p{0, 0, 0};
    // 4 units in 2 s make half a unit per step of 0.25 s, so seen[i] lies (i + 1) / 2 units along
    // the path. seen[5], for example, is 3 units in: halfway through the last piece.
    std::vector<Vector3> points = {{1, 0, 0}, {1, 1, 0}, {3, 1, 0}};  // length 1 + 1 + 2 = 4 from the start
    Tweens::Path([&] { return p; }, [&](Vector3 v) { p = v; }, points, 2)->SetEase(Ease::Linear);
    std::vector<Vector3> seen;
    for (int i = 0; i < 8; ++i) {
        Tweens::Update(0.25f, 0.25f);
        seen.push_back(p);
    }
    EXPECT_EQ(seen[0], Vector3(0.5f, 0, 0));
    EXPECT_EQ(seen[1], points[0]);
    EXPECT_EQ(seen[2], Vector3(1, 0.5f, 0));
    EXPECT_EQ(seen[3], points[1]);
    EXPECT_EQ(seen[5], Vector3(2, 1, 0));
    EXPECT_EQ(seen[7], points[2]);
}

// Progress counts visible characters: a, b and the two Chinese ones make four. Tags do not count
// and are written whole even while nothing between them shows, and a character of several bytes is
// not split.
TEST_F(TweenTest, TextRevealsKeepingTagsWhole) {
    std::string text;
    Tweens::ToText([&] { return text; }, [&](std::string s) { text = std::move(s); }, "ab<color=#f00>金币</color>", 1)
        ->SetEase(Ease::Linear);
    Run(1, 0.5f);
    EXPECT_EQ(text, "ab<color=#f00></color>");
    Run(1, 0.25f);
    EXPECT_EQ(text, "ab<color=#f00>金</color>");
    Run(1, 0.25f);
    EXPECT_EQ(text, "ab<color=#f00>金币</color>");

    std::string code = "";
    // Scrambling fills the places not yet revealed with random letters, so the text has its full
    // length from the start; at half time two digits stand and two are still random.
    Tweens::ToText([&] { return code; }, [&](std::string s) { code = std::move(s); }, "1234", 1, false,
                   ScrambleMode::Uppercase)
        ->SetEase(Ease::Linear);
    Run(1, 0.5f);
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(code.substr(0, 2), "12");
    // The casts matter because isupper is undefined for negative char values.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(code[2])) && std::isupper(static_cast<unsigned char>(code[3])));
}

TEST_F(TweenTest, SequenceLoopsReplayTheirTweensAndCallbacks) {
    float v = 0;
    int calls = 0;
    auto seq = Tweens::NewSequence();
    seq->Append(FloatTo(v, 1, 0.5f)->SetEase(Ease::Linear))->AppendCallback([&] { ++calls; });
    seq->SetLoops(2, LoopType::Restart);
    Run(4, 0.1f);
    // 0.4 s into a pass of 0.5 s.
    EXPECT_NEAR(v, 0.8f, 1e-5f);
    EXPECT_EQ(calls, 0);
    Run(2, 0.1f);
    EXPECT_EQ(calls, 1) << "the first pass ends with its callback";
    // 0.6 s in total is 0.1 s into the second pass. The tween restarts from its recorded 0;
    // starting from the 1 it had reached would leave it standing there.
    EXPECT_NEAR(v, 0.2f, 1e-5f) << "the second pass starts the tween from its start again";
    Run(4, 0.1f);
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_FALSE(seq->IsActive());

    float w = 0;
    auto yoyo = Tweens::NewSequence();
    yoyo->Append(FloatTo(w, 1, 0.5f)->SetEase(Ease::Linear));
    yoyo->SetLoops(2, LoopType::Yoyo);
    Run(8, 0.1f);
    // At 0.8 s the way back has lasted 0.3 s of 0.5 s: 1 - 0.6 = 0.4.
    EXPECT_NEAR(w, 0.4f, 1e-5f) << "the backward pass plays the timeline in reverse";
    Run(2, 0.1f);
    EXPECT_NEAR(w, 0, 1e-5f);
}

TEST_F(TweenTest, EndlessTweenKeepsFrameTimeAfterHoursOfPlay) {
    // Frame times summed onto hours of play: a float clock would lose most of each frame.
    float v = 0;
    FloatTo(v, 1, 1)->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Restart);
    // One large step of whole passes ends exactly on a pass boundary, so just the 30 small frames
    // decide the value.
    Run(1, 36000);
    Run(30, 1.0f / 60);
    // Near 36000 neighbouring floats are 1/256 apart, so a float sum would turn each 1/60 into
    // 4/256. Thirty frames would then give about 0.469, far outside the tolerance around 0.5.
    EXPECT_NEAR(v, 0.5f, 1e-3f);
}

TEST_F(TweenTest, NestedTweenRunsItsDelayAndEveryLoopInsideASequence) {
    float v = 0;
    auto inner = FloatTo(v, 1, 0.5f);
    inner->SetEase(Ease::Linear)->SetDelay(0.2f)->SetLoops(2, LoopType::Yoyo);
    auto seq = Tweens::NewSequence();
    seq->Append(inner)->AppendInterval(0.3f);
    // The delay of 0.2, two passes of 0.5 and the interval of 0.3.
    EXPECT_FLOAT_EQ(seq->Duration(), 1.5f);
    Run(2, 0.1f);
    EXPECT_NEAR(v, 0, 1e-6f) << "at most just started";
    Run(7, 0.1f);
    // At 0.9 s the passes have run for 0.7 s, so the way back is 0.2 s old: 1 - 0.4 = 0.6.
    EXPECT_NEAR(v, 0.6f, 1e-4f) << "on its way back";
    Run(3, 0.1f);
    EXPECT_NEAR(v, 0, 1e-5f) << "both passes ran";
    EXPECT_TRUE(seq->IsActive()) << "the interval is still running";
}

// What a setter may do to its own tween in the middle of an update.
TEST_F(TweenTest, SetterActingOnItsOwnTween) {
    // The actions capture nothing, so they fit plain function pointers; the tween and the counter
    // come in as arguments.
    struct Case {
        const char* name;
        void (*act)(Tween& self, int& updates);
        int writes, updates;
        bool active;
    };
    // The action happens in the second of five writes. Kill and pause let no later write through,
    // and just the kill makes the tween inactive. The added callback runs in updates 2 to 5, which
    // makes four.
    const Case cases[] = {
        {"kill", [](Tween& t, int&) { t.Kill(); }, 2, 0, false},
        {"add an update callback", [](Tween& t, int& n) { t.OnUpdate([&n] { ++n; }); }, 5, 4, true},
        {"pause", [](Tween& t, int&) { t.Pause(); }, 2, 0, true},
    };
    for (const Case& c : cases) {
        int writes = 0, updates = 0;
        // Declared before it is assigned because the setter refers to it; the setter first runs in
        // an update, when t is set.
        std::shared_ptr<Tweener<float>> t;
        t = Tweens::To<float>([] { return 0.0f; },
                              [&](float) {
                                  if (++writes == 2) c.act(*t, updates);
                              },
                              1, 10);
        Run(5, 0.1f);
        EXPECT_EQ(writes, c.writes) << c.name;
        EXPECT_EQ(updates, c.updates) << c.name << ": the callback runs from the update that added it";
        EXPECT_EQ(t->IsActive(), c.active) << c.name;
        // The tween's lambdas refer to variables of this iteration, so it is dropped before they
        // go out of scope.
        Runtime::Reset();
    }
}

// A tween killed inside a running sequence stays where it is, even when its timing
// changes afterwards; the sequence goes on with the others.
TEST_F(TweenTest, KilledTweenInASequenceStaysStill) {
    struct Case {
        const char* name;
        void (*after)(Tween& killed);
    };
    // Setting a delay makes the sequence look at the timing of its items again, which must not
    // revive the killed one.
    const Case cases[] = {
        {"killed", [](Tween&) {}},
        {"killed, then given a delay", [](Tween& t) { t.SetDelay(0); }},
    };
    for (const Case& c : cases) {
        float a = 0, b = 0;
        auto doomed = FloatTo(a, 1, 1);
        auto seq = Tweens::NewSequence();
        seq->Append(doomed->SetEase(Ease::Linear))->Join(FloatTo(b, 1, 1)->SetEase(Ease::Linear));
        Run(3, 0.1f);
        doomed->Kill();
        c.after(*doomed);
        const float held = a;
        Run(3, 0.1f);
        EXPECT_EQ(a, held) << c.name;
        // The joined tween keeps its own pace: six frames of 0.1 s.
        EXPECT_NEAR(b, 0.6f, 1e-5f) << c.name;
        Runtime::Reset();
    }
}

// A setter that kills its own sequence: nothing after it in the sequence moves or runs.
TEST_F(TweenTest, SetterKillingItsSequenceStopsTheItemsAfterIt) {
    float b = 0;
    int writes = 0, calls = 0;
    SequencePtr seq = Tweens::NewSequence();
    auto first = Tweens::To<float>([] { return 0.0f; },
                                   [&](float) {
                                       // The second write comes at 0.2 s, in the middle of the
                                       // sequence's pass over its items. The joined tween comes
                                       // after this one and the callback at 0.15 s falls into the
                                       // same frame; neither may still be reached.
                                       if (++writes == 2) seq->Kill();
                                   },
                                   1, 1);
    seq->Append(first)->Join(FloatTo(b, 1, 1)->SetEase(Ease::Linear))->InsertCallback(0.15f, [&] { ++calls; });
    Run(4, 0.1f);
    EXPECT_EQ(writes, 2);
    EXPECT_NEAR(b, 0.1f, 1e-5f) << "moved on the first frame only";
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(seq->IsActive());
    // Killing the sequence ends the tweens in it as well, even the one whose setter is running.
    EXPECT_FALSE(first->IsActive());
}

TEST_F(TweenTest, FewerLoopsSetMidPassEndTheTweenWhenThatPassEnds) {
    float v = 0;
    int completes = 0;
    auto t = FloatTo(v, 1, 1);
    t->SetEase(Ease::Linear)->SetLoops(3)->OnComplete([&] { ++completes; });
    Run(6, 0.25f);  // half way through the second pass
    // One pass is already over, so the new count is below what has been played. The tween does not
    // stop at once but finishes the pass it is in.
    t->SetLoops(1);
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.75f);
    // The end of the pass moves from 2.0 s to 2.1 s. At 1.85 s the tween has thus played 1.75 s,
    // and v still reads 0.75.
    t->SetDelay(0.1f);  // the pass moves later; the tween stays in it
    Run(1, 0.1f);
    EXPECT_NEAR(v, 0.75f, 1e-5f);
    EXPECT_TRUE(t->IsPlaying());
    // Reaches 2.15 s, just past the moved end, so the tween completes once and goes.
    Run(3, 0.1f);
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->IsActive());
}
