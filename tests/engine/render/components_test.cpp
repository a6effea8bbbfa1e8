/*
 * Runs renderers, cameras, particle systems and the two animation components through whole frames
 * and checks the state they leave behind. What a camera draws is seen through a backend: one test
 * installs its own to keep the frames, another switches on recording in the headless one. Particle
 * and animation tests advance time by counting frames of 0.02 s, so their expected numbers are
 * frame counts times that step. Several build their object inactive, because activation is what
 * starts automatic play and the settings have to be in place by then.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

class RenderComponentsTest : public engine::testing::RuntimeTest {};

TEST_F(RenderComponentsTest, OwnMaterialInstanceLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<Material>("Standard", "Food");
    shared->SetColor(Color::red());
    shared->SetFloat("_Glossiness", 0.25f);
    auto* a = CreatePrimitive(PrimitiveType::Cube)->GetComponent<MeshRenderer>();
    auto* b = CreatePrimitive(PrimitiveType::Cube)->GetComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // The first call to material() makes a copy for this renderer and puts it in the place of the
    // shared one, so sharedMaterial() returns the copy from then on. The other renderer still
    // points at the original, and the blue set below must not reach it.
    auto own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->Name(), "Food (Instance)");
    EXPECT_EQ(a->material(), own);  // made once
    EXPECT_EQ(a->sharedMaterial(), own);
    own->SetColor(Color::blue());
    EXPECT_EQ(shared->color(), Color::red());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::red());
    // The copy takes over float properties as well as the colour.
    EXPECT_FLOAT_EQ(own->GetFloat("_Glossiness"), 0.25f);

    Material other("UI/Default");
    // Copying properties brings the colour across but leaves the target's shader as it was.
    other.CopyPropertiesFromMaterial(*own);
    EXPECT_EQ(other.shaderName(), "UI/Default");
    EXPECT_EQ(other.color(), Color::blue());
    EXPECT_EQ(other.renderQueue(), 3000);
    // The queue reads 3000 until one is set explicitly; after that the set value is returned.
    other.SetRenderQueue(3001);
    EXPECT_EQ(other.renderQueue(), 3001);
    // "_MainTex" is the texture slot that mainTextureOffset() reads, so setting the offset by name
    // shows up there.
    other.SetTextureOffset("_MainTex", {0.5f, 0});
    EXPECT_EQ(other.mainTextureOffset(), Vector2(0.5f, 0));
}

TEST_F(RenderComponentsTest, SortingLayersByNameWithUnknownNamesFallingBackToDefault) {
    auto* r = CreatePrimitive(PrimitiveType::Quad)->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->sortingLayerName(), "Default");
    r->SetSortingLayerName("StopPanel");
    EXPECT_EQ(r->sortingLayerID(), 2);
    // An unknown name does not leave the layer as it was: the renderer goes from "StopPanel" back
    // to "Default".
    r->SetSortingLayerName("NoSuchLayer");
    EXPECT_EQ(r->sortingLayerName(), "Default");
    // The layer's value gives the drawing order, so "VFX" is drawn before, and so beneath, "High".
    EXPECT_LT(SortingLayer::GetLayerValueFromName("VFX"), SortingLayer::GetLayerValueFromName("High"));
}

// Keeps a copy of each frame it is given in a vector owned by the test. Rendering owns the
// backend, and replacing the backend destroys it, so the frames have to live outside it. The
// vector must outlive the backend, which is why the test removes the backend before it returns.
struct RecordingBackend : RenderBackend {
    std::vector<RenderFrame>* frames;
    explicit RecordingBackend(std::vector<RenderFrame>* f) : frames(f) {}
    void Draw(const RenderFrame& frame) override { frames->push_back(frame); }
};

TEST_F(RenderComponentsTest, RenderStageHandsEachCameraWhatItSeesInDrawingOrder) {
    std::vector<RenderFrame> frames;
    Rendering::SetBackend(std::make_unique<RecordingBackend>(&frames));
    auto* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
    // The camera stands at z = -10 and looks along +z, so the cubes left at the origin are in view
    // and one at z = -20 is not.
    cam->transform()->SetPosition({0, 0, -10});

    auto* front = CreatePrimitive(PrimitiveType::Cube, "front")->GetComponent<MeshRenderer>();
    auto* vfx = CreatePrimitive(PrimitiveType::Cube, "vfx")->GetComponent<MeshRenderer>();
    vfx->SetSortingLayerName("VFX");
    auto* behind = CreatePrimitive(PrimitiveType::Cube, "behind")->GetComponent<MeshRenderer>();
    behind->transform()->SetPosition({0, 0, -20});  // behind the camera
    auto* hidden = CreatePrimitive(PrimitiveType::Cube, "masked")->GetComponent<MeshRenderer>();
    hidden->sceneObject()->SetLayer(5);
    // The mask has every bit set but bit 5, the layer the "masked" cube was just put on.
    cam->SetCullingMask(~(1 << 5));
    auto* off = CreatePrimitive(PrimitiveType::Cube, "off")->GetComponent<MeshRenderer>();
    off->SetEnabled(false);
    // The orders are chosen to contradict the layers: -3 would put vfx ahead of front with its 7.
    // The expected list has front first, since the sorting layer is compared before the order
    // within it.
    vfx->SetSortingOrder(-3);
    front->SetSortingOrder(7);

    Frames(1);
    // ASSERT, because the lines below index into the frame and its view.
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].views.size(), 1u);
    EXPECT_EQ(frames[0].views[0].renderers, (std::vector<Renderer*>{front, vfx}));
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(hidden->isVisible());

    // Visibility belongs to the last frame, so a frame in which nothing is gathered clears it even
    // though the cube has not moved.
    Rendering::SetBackend(nullptr);  // headless again: it draws nothing, so nothing is gathered
    Frames(1);
    EXPECT_FALSE(front->isVisible());
    Rendering::SetBackend(std::make_unique<RecordingBackend>(&frames));
    cam->SetEnabled(false);
    Frames(1);
    // The headless frame in between did not reach the vector, so this is the second one recorded.
    // A frame without an enabled camera is still drawn, with no views in it.
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].views.empty());
    // The count includes the headless frame: one recorded, one headless and one without a camera.
    EXPECT_EQ(Rendering::framesRendered(), 3);
    EXPECT_FALSE(front->isVisible());  // no camera sees it any more

    // A renderer enabled later joins the drawing list; a disabled one leaves it.
    cam->SetEnabled(true);
    front->SetEnabled(false);
    // The new cube takes front's place ahead of vfx, as it stays on the default layer; being
    // created last does not put it last.
    auto* late = CreatePrimitive(PrimitiveType::Cube, "late")->GetComponent<MeshRenderer>();
    Frames(1);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].views.at(0).renderers, (std::vector<Renderer*>{late, vfx}));
    EXPECT_FALSE(front->isVisible());
    Rendering::SetBackend(nullptr);
}

TEST_F(RenderComponentsTest, TheHeadlessBackendRecordsTheOutlinesAndParticlesEachCameraDraws) {
    Application::UseFixedStep(0.02f);
    auto* headless = HeadlessBackend::Current();
    ASSERT_NE(headless, nullptr);
    // Recording is switched on before the frames run, as the draw list read further down is the
    // one from the last frame.
    headless->SetRecording(true);
    auto* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -5});
    auto* cube = CreatePrimitive(PrimitiveType::Cube)->GetComponent<MeshRenderer>();
    cube->SetOutline(true, Color::red(), 0.1f);
    auto* fx = SceneObject::Create("Fx");
    // Inactive while it is set up, so that activation starts the effect with the burst, lifetime
    // and colours below.
    fx->SetActive(false);
    auto* ps = fx->AddComponent<ParticleSystem>();
    // With a rate of 0 the burst of two at time 0 is the sole source, so exactly two quads are
    // expected.
    ps->emissionRate = 0;
    ps->bursts = {{0, 2}};
    ps->startSpeed = 0;
    ps->startSize = 2;
    ps->endSize = 0;
    ps->startLifetime = 1;
    ps->startColor = Color::green();
    ps->endColor = Color::blue();
    fx->SetActive(true);
    // 25 frames of 0.02 s are 0.5 s of a 1 s lifetime. Size is then halfway from 2 to 0, which is
    // 1, and green halfway from 1 to 0. The tolerance of 0.05 leaves room for about a frame of
    // ageing.
    Frames(25);  // half their life
    const DrawList& drawn = headless->lastDrawList();
    ASSERT_EQ(drawn.views.size(), 1u);
    const OutlineDraw* outline = drawn.OutlineOf(cube);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->color, Color::red());
    EXPECT_FLOAT_EQ(outline->width, 0.1f);
    auto quads = drawn.ParticlesOf(ps);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].size, 1.0f, 0.05f);
    EXPECT_NEAR(quads[0].color.g, 0.5f, 0.05f);
    // Not drawn: an outline switched off, an effect on a layer the camera leaves out, and
    // once it is inactive.
    cube->SetOutline(false, Color::red());
    fx->SetLayer(5);
    // The mask leaves out layer 5, which the effect was just moved to. The particles go on living
    // meanwhile, so both are drawn again as soon as the mask lets them through.
    cam->SetCullingMask(~(1 << 5));
    Frames(1);
    EXPECT_EQ(headless->lastDrawList().OutlineOf(cube), nullptr);
    EXPECT_TRUE(headless->lastDrawList().ParticlesOf(ps).empty());
    cam->SetCullingMask(~0);
    Frames(1);
    EXPECT_EQ(headless->lastDrawList().ParticlesOf(ps).size(), 2u);
    fx->SetActive(false);
    Frames(1);
    EXPECT_TRUE(headless->lastDrawList().ParticlesOf(ps).empty());
}

TEST_F(RenderComponentsTest, AnEmitterSendsItsRateAndBurstsAndParticlesAgeOut) {
    Application::UseFixedStep(0.02f);
    auto* go = SceneObject::Create("Fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->SetDuration(1);
    ps->SetLoop(false);
    ps->emissionRate = 50;  // one a frame
    ps->bursts = {{0, 10}, {0.5f, 5}};
    // The odd hundredth keeps the lifetime off a frame boundary. A particle is still there at 25
    // frames, 0.50 s, and gone at 26 frames, 0.52 s, with no rounding to decide it.
    ps->startLifetime = 0.51f;  // 25 frames and a little
    ps->startSpeed = 2;
    ps->spreadAngle = 0;
    ps->startSize = 1;
    ps->endSize = 0;
    ps->startColor = Color::red();
    ps->endColor = Color::blue();
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 11);  // the burst at 0 and the frame's one
    Frames(9);                            // 0.2 s
    // Ten frames give ten particles from the rate, plus the ten of the first burst.
    EXPECT_EQ(ps->particleCount(), 20);
    const auto& first = ps->particles().front();
    // With no spread and a speed of 2, the height is simply twice the age.
    EXPECT_NEAR(first.position.y, 2 * first.age, 1e-3);  // straight up at its speed
    EXPECT_NEAR(ps->SizeOf(first), 1 - first.age / 0.51f, 1e-3);
    Color mid = ps->ColorOf(first);
    // Red fades out by the share that blue comes in, so the two add up to 1 at any age.
    EXPECT_NEAR(mid.r + mid.b, 1, 1e-3);
    Frames(20);  // 0.6 s: the first burst has aged out, the one at 0.5 s is there
    // At frame 30 the particles from frames 5 to 30 are no older than 0.50 s, which makes 26, and
    // the second burst adds its five.
    EXPECT_EQ(ps->particleCount(), 26 + 5);
    Frames(25);  // 1.1 s: the effect has ended; what it emitted lives out
    EXPECT_FALSE(ps->isPlaying());
    int left = ps->particleCount();
    EXPECT_GT(left, 0);
    // 30 frames are 0.6 s, longer than the 0.51 s lifetime, so even a particle emitted just before
    // the end has gone.
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 0);
    // The cap also holds for particles emitted by hand, and Emit works although the system has
    // stopped.
    ps->maxParticles = 3;
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderComponentsTest, ParticleSystemPlaysForItsDurationUnlessLooping) {
    auto* go = SceneObject::Create("Fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->SetLoop(false);
    ps->SetDuration(0.1f);
    auto* child = SceneObject::Create("Child", go->transform())->AddComponent<ParticleSystem>();
    // Switched off so that activating the parent starts the parent's system alone; the child must
    // wait for an explicit Play.
    child->SetPlayOnAwake(false);
    go->SetActive(true);  // plays on activation
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    Frames(6);  // 0.12 s
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());

    ps->SetLoop(true);
    // Play without an argument reaches the child even though its play on awake is off.
    ps->Play();  // with children
    EXPECT_TRUE(child->isPlaying());
    // 0.2 s is twice the duration, so without looping the system would have stopped by now.
    Frames(10);
    EXPECT_TRUE(ps->isPlaying());
    // With false the pause is meant for this system alone. Its clock must stand still over the
    // next frames.
    ps->Pause(false);
    float t = ps->time();
    Frames(2);
    EXPECT_FLOAT_EQ(ps->time(), t);
    ps->Stop();
    EXPECT_FALSE(child->isPlaying());
}

TEST_F(RenderComponentsTest, AnimatorTriggersCrossFadesAndFollowOnStates) {
    auto* anim = SceneObject::Create("Panel")->AddComponent<Animator>();
    // The first state added becomes the current one, with no call to Play.
    anim->AddState("Idle", 1.0f, true);
    anim->AddState("Open", 0.2f, false, "Idle");
    anim->AddState("Close", 0.5f);
    anim->AddTransition("", "close", "Close", 0.1f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));

    anim->Play("Open");
    // Open lasts 0.2 s, so 0.1 s is a normalized time of 0.5. Six more frames make 0.22 s, past
    // the end, and the follow-on state takes over without a trigger.
    Frames(5);  // 0.1 s
    auto info = anim->GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(info.IsName("Open"));
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-3f);
    Frames(6);  // past its end: it hands over to Idle
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));

    anim->SetTrigger("close");
    // One frame into a 0.1 s transition the old state still counts as current and the target as
    // next. The trigger is used up when the transition begins, so it cannot start a second one.
    Frames(1);
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo().IsName("Close"));
    EXPECT_FALSE(anim->IsTriggerSet("close"));
    // Six frames in all are 0.12 s, more than the transition needs, and the target is now the
    // current state.
    Frames(5);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Close"));

    // The UI clock keeps running at time scale 0.
    anim->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    Time::SetTimeScale(0);
    anim->Play("Open", -1, 0);
    // Scaled time stands still here, so the progress to 0.1 s of 0.2 s can come only from the
    // unscaled clock.
    Frames(5);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-3f);

    // The capture has to exist before the call whose message it should hold. Playing an unknown
    // state logs it and keeps the current one.
    LogCapture log;
    anim->Play("Missing");
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Open"));
    EXPECT_TRUE(log.Has("Animator.Play: 'Panel' has no state \"Missing\""));
}

TEST_F(RenderComponentsTest, LegacyAnimationPlaysNamedClipsOnceOrLooping) {
    auto* go = SceneObject::Create("Root");
    go->SetActive(false);
    auto* anim = go->AddComponent<Animation>();
    // These clips have a name and a length but no keyframes, so just their timing is tested. The
    // first one added becomes the default clip.
    anim->AddClip("normalRetryAni", 0.3f);
    anim->AddClip("textAni", 0.2f, WrapMode::Loop);
    go->SetActive(true);  // plays the default clip automatically
    EXPECT_TRUE(anim->IsPlaying("normalRetryAni"));
    EXPECT_FLOAT_EQ((*anim)["normalRetryAni"]->length, 0.3f);
    // 16 frames are 0.32 s, past the clip's 0.3 s. A clip that has played once through stops and
    // its time goes back to 0.
    Frames(16);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ((*anim)["normalRetryAni"]->time, 0);

    EXPECT_TRUE(anim->Play("textAni"));
    // 25 frames are 0.5 s; two loops of 0.2 s leave 0.1 s in the third.
    Frames(25);
    EXPECT_TRUE(anim->IsPlaying("textAni"));
    EXPECT_NEAR((*anim)["textAni"]->time, 0.1f, 1e-3f);
    anim->Rewind("textAni");
    EXPECT_FLOAT_EQ((*anim)["textAni"]->time, 0);
    EXPECT_FALSE(anim->Play("nothing"));
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
}

}  // namespace
