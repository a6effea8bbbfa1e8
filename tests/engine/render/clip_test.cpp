// Keyframed clips: what a clip writes at a time, how the components play, wrap, blend
// and raise their events.
#include <gtest/gtest.h>

#include "engine/Transform.h"
#include "engine/render/AnimationClip.h"
#include "engine/render/Animator.h"
#include "engine/render/Renderer.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

class ClipTest : public engine::testing::RuntimeTest {};

// Parses and builds a clip for a test. Both failures are recorded with EXPECT, which does not
// leave the function, so after bad text the caller gets null back and the failure carries the
// parser's reason.
std::shared_ptr<AnimationClip> Clip(const std::string& name, const std::string& text) {
    std::string error;
    auto json = JsonText::Parse(text, &error);
    EXPECT_TRUE(json) << error;
    auto clip = json ? AnimationClip::FromJson(name, *json, error) : nullptr;
    EXPECT_TRUE(clip) << name << ": " << error;
    return clip;
}

// A clip moving x of the object from 0 to 10 over `length` seconds.
std::string Ramp(float length, const char* extra = "") {
    // The extra text goes straight after the opening brace, so it has to end with its own comma,
    // as in "length": 1, before "tracks". Interpolation is linear when a track names none, so x is
    // 10 * time / length: a ramp of 1 s stands at 3 after 0.3 s.
    return std::string("{") + extra + R"("tracks": [{"property": "localPosition", "keys": [[0, [0, 0, 0]], [)" +
           std::to_string(length) + R"(, [10, 0, 0]]]}]})";
}

TEST_F(ClipTest, SamplesEachPropertyWithItsInterpolationOnTheObjectOrAChild) {
    // One row is a track, the time to sample it at and a check on what it wrote. The check gets
    // the arm and its renderer, whichever of them the track touches.
    struct Case {
        const char* track;  // one track, keys at 0 and 1 (on "Arm" unless path is given)
        float time;
        std::function<void(SceneObject& arm, SpriteRenderer& look)> check;
    };
    // The rows' checks capture this helper by reference, so it is declared before the table and
    // lives as long as it.
    auto near = [](float a, float b) { EXPECT_NEAR(a, b, 1e-3f); };
    // Position rows run x from 0 to 4 and differ in interpolation. Linear at 0.25 gives 4 * 0.25 =
    // 1. Smooth weighs the time by 3t² - 2t³, which is 0.1875 - 0.03125 = 0.15625. Constant holds
    // the earlier key until the next one is reached, so 0.99 still reads 0.
    const Case cases[] = {
        {R"("property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [4, 2, 0]]])", 0.25f,
         [&](SceneObject& a, SpriteRenderer&) { near(a.transform()->localPosition().x, 1); }},
        {R"("property": "localPosition", "interpolation": "smooth", "keys": [[0, [0, 0, 0]], [1, [4, 2, 0]]])", 0.25f,
         [&](SceneObject& a, SpriteRenderer&) { near(a.transform()->localPosition().x, 4 * 0.15625f); }},
        {R"("property": "localPosition", "interpolation": "constant", "keys": [[0, [0, 0, 0]], [1, [4, 2, 0]]])", 0.99f,
         [&](SceneObject& a, SpriteRenderer&) { near(a.transform()->localPosition().x, 0); }},
        // Outside the keys the ends hold.
        {R"("property": "localScale", "keys": [[0.5, [2, 2]], [1, [3, 3]]])", 0.1f,
         [&](SceneObject& a, SpriteRenderer&) {
             // The first key is at 0.5, so time 0.1 lies before it and takes its value, 2, instead
             // of extrapolating below it.
             near(a.transform()->localScale().x, 2);
             // The keys give two numbers for a scale of three; z must stay at 1 and not fall to 0.
             near(a.transform()->localScale().z, 1);
         }},
        {R"("property": "localEulerAngles", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]])", 0.5f,
         [&](SceneObject& a, SpriteRenderer&) { near(a.transform()->localEulerAngles().z, 45); }},
        {R"("property": "color", "keys": [[0, "#FF0000FF"], [1, [0, 0, 1, 0]]])", 0.5f,
         [&](SceneObject&, SpriteRenderer& s) {
             // Colour keys may be hex text or a list, mixed in one track. Halfway from (1, 0, 0,
             // 1) to (0, 0, 1, 0) is (0.5, 0, 0.5, 0.5), alpha included.
             near(s.color().r, 0.5f);
             near(s.color().b, 0.5f);
             near(s.color().a, 0.5f);
         }},
        // Alpha leaves the colour's other channels alone.
        {R"("property": "alpha", "keys": [[0, 1], [1, 0]])", 0.75f,
         [&](SceneObject&, SpriteRenderer& s) {
             // Alpha runs from 1 to 0, so at 0.75 it is 0.25. Green still has the 0.5 set on the
             // renderer before sampling, which shows that the track did not write a whole colour.
             near(s.color().a, 0.25f);
             near(s.color().g, 0.5f);
         }},
        {R"("property": "active", "keys": [[0, true], [0.5, false]])", 0.6f,
         [&](SceneObject& a, SpriteRenderer&) { EXPECT_FALSE(a.activeSelf()); }},
        {R"("path": "", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 8, 0]]])", 1,
         [&](SceneObject& a, SpriteRenderer&) {
             // This row brings its own path, and its track lands on the object handed to Sample,
             // the arm's parent. The arm's local position stays 0 because it is relative to that
             // parent.
             near(a.transform()->parent()->localPosition().y, 8);
             near(a.transform()->localPosition().y, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        auto* root = SceneObject::Create("Root");
        auto* arm = SceneObject::Create("Arm");
        // Tracks find their target by a path below the sampled object, so the arm must hang under
        // the root before Sample runs.
        arm->transform()->SetParent(root->transform(), false);
        auto* look = arm->AddComponent<SpriteRenderer>();
        // Green is 0.5, neither 0 nor 1, so that the alpha row can tell an untouched channel from
        // one reset to a default.
        look->SetColor(Color(1, 0.5f, 0, 1));
        std::string track = c.track;
        // Rows without a path of their own get the arm's. The search includes the quotes, so it
        // matches the key and not some text that happens to contain the word.
        if (track.find("\"path\"") == std::string::npos) track = R"("path": "Arm", )" + track;
        auto clip = Clip("c", R"({"tracks": [{)" + track + "}]}");
        ASSERT_TRUE(clip);
        // Sample writes the pose for the given time at once; no playing component and no frame is
        // needed.
        clip->Sample(*root, c.time);
        c.check(*arm, *look);
    }
}

TEST_F(ClipTest, RefusesMalformedClipsWithTheReason) {
    // Each text is valid JSON with one mistake in its meaning, so the refusal comes from FromJson
    // and not from the parser. Reasons name the spot by index, and a value must suit its property:
    // 1 is fine for alpha but no value for active, which takes true or false.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"tracks": [{"property": "size", "keys": [[0, 1]]}]})", "tracks[0].property: unknown property \"size\""},
        {R"({"tracks": [{"property": "alpha", "keys": []}]})", "tracks[0].keys: expected a list of [time, value]"},
        {R"({"tracks": [{"property": "alpha", "keys": [[-1, 1]]}]})", "tracks[0].keys[0]: expected [time in seconds, value]"},
        {R"({"tracks": [{"property": "localScale", "keys": [[0, "big"]]}]})", "tracks[0].keys[0]: not a value of localScale"},
        {R"({"tracks": [{"property": "active", "keys": [[0, 1]]}]})", "tracks[0].keys[0]: not a value of active"},
        {R"({"wrapMode": "bounce"})", "wrapMode: expected once, loop, pingpong or clamp"},
        {R"({"events": [{"time": 1}]})", "events[0]: expected {\"time\": seconds, \"name\": text}"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(AnimationClip::FromJson("c", *JsonText::Parse(text), error)) << text;
        // The whole message is compared, so rewording an error or changing how it names the place
        // means changing the table too.
        EXPECT_EQ(error, reason);
    }
    // The length is the last key's unless the clip gives its own.
    EXPECT_FLOAT_EQ(Clip("a", Ramp(0.4f))->length(), 0.4f);
    // The last key is at 0.4 but the clip says 1, and its own length wins; a clip can therefore
    // hold its last pose before it ends or wraps.
    EXPECT_FLOAT_EQ(Clip("b", Ramp(0.4f, R"("length": 1,)"))->length(), 1);
}

TEST_F(ClipTest, AnimationWrapModesEndHoldLoopAndPingPong) {
    // After `played` seconds the object must stand at `x`, and the component must or must not
    // still count as playing.
    struct Case {
        const char* wrap;
        float played;
        float x;
        bool playing;
    };
    // The ramp is 1 s long, so x is ten times the wrapped time. At 1.3 s loop is at 0.3 and gives
    // 3, while pingpong is on its way back at 2 - 1.3 = 0.7 and gives 7; at 2.2 s it runs forward
    // again at 0.2. Once and clamp both hold 10, but clamp goes on playing.
    const Case cases[] = {
        {"once", 0.5f, 5, true},      {"once", 1.3f, 10, false},  // ends on its last key
        {"loop", 1.3f, 3, true},      {"pingpong", 1.3f, 7, true}, {"pingpong", 2.2f, 2, true},
        {"clamp", 1.3f, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wrap) + " " + std::to_string(c.played));
        auto* go = SceneObject::Create("Root");
        auto* anim = go->AddComponent<Animation>();
        // With automatic play off, the Play call below is the single start, so the steps count
        // from time 0.
        anim->SetPlayAutomatically(false);
        // The wrap mode is put in as Ramp's extra text, comma included. The temporary string lives
        // to the end of the full expression, so its c_str() is still valid while Ramp reads it.
        anim->AddClip(Clip("move", Ramp(1, (std::string(R"("wrapMode": ")") + c.wrap + "\",").c_str())));
        ASSERT_TRUE(anim->Play("move"));
        // Adding 0.5 before the cast rounds to the nearest count. A quotient such as 1.3 / 0.1
        // that lands just under 13 would otherwise be cut to 12 steps.
        for (int i = 0; i < static_cast<int>(c.played / 0.1f + 0.5f); ++i) anim->Step(0.1f);
        EXPECT_NEAR(go->transform()->localPosition().x, c.x, 1e-3f);
        EXPECT_EQ(anim->IsPlaying("move"), c.playing);
    }
}

TEST_F(ClipTest, PausedOrDisabledComponentsLeaveTheObjectWhereItStands) {
    auto* go = SceneObject::Create("Root");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(Clip("move", Ramp(1, R"("wrapMode": "loop",)")));
    auto* animator = SceneObject::Create("Other")->AddComponent<Animator>();
    animator->AddState("move", 1, true);
    // The keyframes go to the state with the clip's name, so both must say "move". The clip sets
    // no wrap mode here; looping comes from the state.
    animator->AddKeyframes(Clip("move", Ramp(1)));
    ASSERT_TRUE(anim->Play("move"));
    Frames(10);  // 0.2 s
    // After 0.2 s the ramp is at 2. The tolerance of 0.25 allows for one frame more or less, as a
    // frame of 0.02 s moves x by 0.2.
    EXPECT_NEAR(go->transform()->localPosition().x, 2, 0.25f);
    EXPECT_NEAR(animator->transform()->localPosition().x, 2, 0.25f);

    // The two components are halted in different ways, one by disabling it and the other by speed
    // 0, and both must stop writing the transform.
    anim->SetEnabled(false);
    // -5 lies outside the ramp's 0 to 10, so a single write by the clip during the halt would
    // show.
    go->transform()->SetLocalPosition({-5, 0, 0});
    animator->SetSpeed(0);
    animator->transform()->SetLocalPosition({-5, 0, 0});
    Frames(10);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, -5);
    EXPECT_FLOAT_EQ(animator->transform()->localPosition().x, -5);
    anim->SetEnabled(true);
    animator->SetSpeed(1);
    // One frame is enough for both clips to write again and pull x back onto the ramp, above 0.
    Frames(1);
    EXPECT_GT(go->transform()->localPosition().x, 0);
    EXPECT_GT(animator->transform()->localPosition().x, 0);
}

TEST_F(ClipTest, TransitionsAndCrossFadesBlendTheTwoClipsOverTheirDuration) {
    // Each clip has a single key and so holds one pose, at 10 or at 0. The blended x is then ten
    // times the weight of "up", whatever time the clips have reached.
    const std::string at10 = R"({"tracks": [{"property": "localPosition", "keys": [[0, [10, 0, 0]]]}]})";
    const std::string at0 = R"({"tracks": [{"property": "localPosition", "keys": [[0, [0, 0, 0]]]}]})";

    auto* a = SceneObject::Create("A")->AddComponent<Animator>();
    a->AddState("rest", 1, true);
    a->AddState("up", 1, true);
    a->AddKeyframes(Clip("rest", at0));
    a->AddKeyframes(Clip("up", at10));
    // The blend takes 0.4 s. With steps of 0.1 s the weight is 0.25, 0.5, 0.75 and 1, so x reads
    // 2.5, 5, 7.5 and 10.
    a->AddTransition("", "go", "up", 0.4f);
    a->SetTrigger("go");
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        // The first step both takes the trigger and moves the blend on, which is why x is already
        // 2.5 after it and not 0.
        a->Step(0.1f);
        xs.push_back(a->transform()->localPosition().x);
    }
    EXPECT_NEAR(xs[0], 2.5f, 1e-3f);
    EXPECT_NEAR(xs[1], 5, 1e-3f);
    EXPECT_NEAR(xs[3], 10, 1e-3f);
    EXPECT_FALSE(a->IsInTransition());

    auto* b = SceneObject::Create("B")->AddComponent<Animation>();
    // Inserting at index 1 puts the wrap mode just inside the opening brace. Looping keeps both
    // clips playing, so neither ends by itself during the fade.
    b->AddClip(Clip("rest", std::string(at0).insert(1, R"("wrapMode": "loop",)")));
    b->AddClip(Clip("up", std::string(at10).insert(1, R"("wrapMode": "loop",)")));
    b->Play("rest");
    b->Step(0.1f);
    ASSERT_TRUE(b->CrossFade("up", 0.5f));
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 0);  // nothing jumps
    // 0.25 s of a 0.5 s fade is half of it, hence x at 5. The next step brings the total to 0.55
    // s, past the end, and the old clip must then have stopped.
    b->Step(0.25f);
    EXPECT_NEAR(b->transform()->localPosition().x, 5, 1e-3f);
    b->Step(0.3f);
    EXPECT_NEAR(b->transform()->localPosition().x, 10, 1e-3f);
    EXPECT_TRUE(b->IsPlaying("up"));
    EXPECT_FALSE(b->IsPlaying("rest"));
}

TEST_F(ClipTest, EventsAndEndsAreRaisedAtTheirTimeOncePerPass) {
    // Without tracks there is no last key to take the length from, so the clip states its own. The
    // events sit at the start, inside and exactly on the end, the places where one is easily lost
    // or raised twice.
    const std::string clip = R"({"wrapMode": "loop", "tracks": [], "events": [{"time": 0, "name": "start"},
        {"time": 0.25, "name": "hit"}, {"time": 1, "name": "last"}], "length": 1})";
    struct Case {
        const char* wrap;
        float step;  // seconds a frame
        float played;
        std::vector<std::string> raised;
    };
    using V = std::vector<std::string>;
    // In 2.3 s a loop makes two full passes and gets past 0.25 in the third, and one large step
    // must raise the same list as many small ones. Pingpong turns at 1 s without raising "last"
    // again, meets "hit" on the way back, ends that pass at 2 s, and raises "start" as it sets off
    // forward.
    const Case cases[] = {
        {"loop", 0.05f, 0.2f, V{"start"}},
        {"loop", 0.05f, 2.3f, V{"start", "hit", "last", "end", "start", "hit", "last", "end", "start", "hit"}},
        {"loop", 2.3f, 2.3f, V{"start", "hit", "last", "end", "start", "hit", "last", "end", "start", "hit"}},  // one step
        {"once", 0.05f, 3, V{"start", "hit", "last", "end"}},
        {"pingpong", 0.05f, 2.3f, V{"start", "hit", "last", "end", "hit", "end", "start", "hit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wrap) + " " + std::to_string(c.step) + " " + std::to_string(c.played));
        auto* anim = SceneObject::Create("Root")->AddComponent<Animation>();
        std::string text = clip;
        // The first "loop" in the text is the value of wrapMode, so replacing those four
        // characters switches the mode and leaves the rest alone.
        text.replace(text.find("loop"), 4, c.wrap);
        anim->AddClip(Clip("beat", text));
        std::vector<std::string> raised;
        // Events and ends go into one list, so the comparison also covers their order relative to
        // each other.
        anim->onClipEvent.Add([&](const std::string& e) { raised.push_back(e); });
        anim->onClipEnd.Add([&](const std::string& n) {
            EXPECT_EQ(n, "beat");
            raised.push_back("end");
        });
        anim->Play("beat");
        // The margin of 1e-4 stops a rounded sum just short of the target from adding one more
        // step. With a step of 2.3 the loop body runs once.
        for (float t = 0; t < c.played - 1e-4f; t += c.step) anim->Step(c.step);
        EXPECT_EQ(raised, c.raised);
    }

    // A state machine: the events of a state and the end of a state that does not loop,
    // once, before its follow-on state begins.
    auto* animator = SceneObject::Create("Door")->AddComponent<Animator>();
    animator->AddState("idle", 1, true);
    // "open" lasts 0.5 s, does not loop and hands over to "idle".
    animator->AddState("open", 0.5f, false, "idle");
    animator->AddKeyframes(Clip("open", R"({"tracks": [], "events": [{"time": 0.2, "name": "wide"}], "length": 0.5})"));
    std::vector<std::string> raised;
    animator->onClipEvent.Add([&](const std::string& e) { raised.push_back(e); });
    animator->onStateEnd.Add([&](const std::string& s) { raised.push_back(s + " end"); });
    animator->Play("open");
    for (int i = 0; i < 20; ++i) animator->Step(0.1f);
    EXPECT_EQ(raised, (V{"wide", "open end", "idle end"}));
}

}  // namespace
