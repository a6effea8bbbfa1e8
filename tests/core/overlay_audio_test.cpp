// The loading overlay, music and sound effects, and vibration.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/AssetLoading.h"
#include "core/AudioCtr.h"
#include "core/MainLoading.h"
#include "core/NativeTool.h"
#include "core/VibrateManager.h"
#include "engine/SystemInfo.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "tests/support/RuntimeTest.h"
#include "tests/tables/TableFiles.h"

using engine::SceneObject;

namespace {

// ---- loading overlay -------------------------------------------------------------------

class OverlayTest : public engine::testing::RuntimeTest {
protected:
    // Builds the overlay by hand. The panel and button references are set after AddComponent but
    // before the first frame, because Start uses them.
    void SetUp() override {
        RuntimeTest::SetUp();
        SceneObject* go = SceneObject::Create("MainLoading");
        panel = SceneObject::Create("LoadingPanel", go->transform());
        panel->AddComponent<engine::Image>();
        panel->SetActive(false);
        SceneObject* exit = SceneObject::Create("ExitBtn", go->transform());
        exitBtn = exit->AddComponent<engine::Button>();
        exit->SetActive(false);
        overlay = go->AddComponent<MainLoading>();
        overlay->LoadingPanel = panel;
        overlay->ExitBtn = exitBtn;
        Frames(1);  // Start wires the buttons
    }
    SceneObject* panel = nullptr;
    engine::Button* exitBtn = nullptr;
    MainLoading* overlay = nullptr;
};

// Each ShowLoading key holds the panel separately: releasing "a" leaves it up for "b", and the
// last release hides it.
TEST_F(OverlayTest, KeysHoldThePanelUntilAllAreReleased) {
    EXPECT_EQ(MainLoading::Instance(), overlay);
    overlay->ShowLoading("a", "", false);
    overlay->ShowLoading("b", "", false);
    overlay->HideLoading("a");
    EXPECT_TRUE(overlay->IsPanelActive());
    overlay->HideLoading("b");
    EXPECT_FALSE(overlay->IsPanelActive());

    // A second overlay removes itself.
    SceneObject* second = SceneObject::Create("Second");
    second->AddComponent<MainLoading>();
    Frames(1);
    EXPECT_EQ(MainLoading::Instance(), overlay);
}

TEST_F(OverlayTest, ShortWaitsNeverDarkenAndTheDelayRunsOnRealTime) {
    overlay->ShowLoading("k", "", false);
    Frames(20);  // 0.4 s
    EXPECT_FALSE(overlay->IsDarkened());
    overlay->HideLoading("k");
    // 0.4 s and these 0.2 s together pass the darkening delay, so a timer that survived
    // HideLoading would show up here.
    Frames(10);
    EXPECT_FALSE(overlay->IsDarkened());

    engine::Time::SetTimeScale(0);
    overlay->ShowLoading("k", "", false);
    EXPECT_TRUE(overlay->IsPanelActive());  // input blocked at once, transparent
    EXPECT_FALSE(overlay->IsDarkened());
    // 0.52 s of real time with game time stopped. Together with the 0.4 s above this places the
    // delay between the two.
    Frames(26);
    EXPECT_TRUE(overlay->IsDarkened());
}

// Forbidding the panel hides it without dropping the request. The key is still recorded, so
// allowing it again shows the panel with no second ShowLoading.
TEST_F(OverlayTest, ForbiddenPanelKeepsItsKeysAndComesBackWhenAllowed) {
    overlay->SetCanShowLoading(false);
    overlay->ShowLoading("k", "", false);
    EXPECT_FALSE(overlay->IsPanelActive());
    overlay->SetCanShowLoading(true);
    EXPECT_TRUE(overlay->IsPanelActive());
}

// The wait asks the readiness hook again as frames pass. It is false for three frames and then
// true for five, yet the video is requested once, and the pending exit button is cancelled with
// it.
TEST_F(OverlayTest, RewardedVideoIsAskedForOnceWhenReady) {
    bool ready = false;
    int shown = 0;
    MainLoading::isRewardAdvLoaded = [&] { return ready; };
    MainLoading::showADVideoSuccess = [&](int) { ++shown; };
    overlay->ShowLoading("", "", true);
    overlay->BeginRewardWait(4);
    Frames(3);
    ready = true;
    overlay->ShowLoading("other", "", false);  // keeps the panel up after the wait ends
    Frames(5);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(overlay->isNeedDelayShowExitBtn);
}

TEST_F(OverlayTest, AWaitWithoutVideoOffersTheExitAfterTenSeconds) {
    int exits = 0;
    MainLoading::onRewardWaitExit = [&] { ++exits; };
    MainLoading::isRewardAdvLoaded = [] { return false; };
    overlay->ShowLoading("", "", false);
    overlay->BeginRewardWait(1);
    // 9.98 s, just short of the ten seconds; two more frames make 10.02 s.
    Frames(499);
    EXPECT_FALSE(exitBtn->sceneObject()->activeSelf());
    Frames(2);
    EXPECT_TRUE(exitBtn->sceneObject()->activeSelf());
    // Leaving through the button both releases the panel and reports the exit, once.
    exitBtn->onClick.Invoke();
    EXPECT_FALSE(overlay->IsPanelActive());
    EXPECT_EQ(exits, 1);
}

TEST_F(OverlayTest, LoadingTipsChangeWhenLoadingTakesLong) {
    SceneObject* go = SceneObject::Create("Tip");
    auto* text = go->AddComponent<engine::Text>();
    SceneObject* clear = SceneObject::Create("Clear");
    clear->SetActive(false);
    // LoadingInfo is given no label and writes to the Text on its own object. The button reference
    // is set before the first frame runs.
    auto* info = go->AddComponent<LoadingInfo>();
    info->clearBufferBtn = clear->AddComponent<engine::Button>();
    Frames(1);
    EXPECT_EQ(text->text(), "首次进入游戏需要较长时间加载，请耐心等待");
    // 8.02 s with the first frame included: the second tip shows, but the button stays hidden.
    Frames(400);  // 8 s
    EXPECT_EQ(text->text(), "加载时间过长，可能是网速比较慢");
    EXPECT_FALSE(clear->activeSelf());
    // 751 frames add 15.02 s, for 23.04 s in all. The last tip and the button appear together.
    Frames(751);  // 23 s
    EXPECT_EQ(text->text(), "若无法进入游戏，请尝试重启启动");
    EXPECT_TRUE(clear->activeSelf());
}

// ---- music and sound effects -----------------------------------------------------------

class AudioTest : public engine::testing::RuntimeTest {
protected:
    // Loads are recorded and queued instead of answered, so a test decides when each one
    // completes. A clip takes its path as its name, which lets tests tell which one a source
    // holds.
    void SetUp() override {
        RuntimeTest::SetUp();
        KStore::AssetLoading::Hooks hooks;
        hooks.loadAssetAsync = [this](const std::string& path, const std::string&, std::type_index,
                                      KStore::AssetLoading::AssetCallback cb) {
            requested.push_back(path);
            pending.push_back([cb, path] { cb(engine::AudioClip::Create(path, 4410, 1, 44100)); });
        };
        KStore::AssetLoading::SetHooks(hooks);
        SceneObject* go = SceneObject::Create("AudioCtr");
        // Kept inactive until the paths and sources are set, so the player finds them filled when
        // it is activated.
        go->SetActive(false);
        music = SceneObject::Create("Music", go->transform())->AddComponent<engine::AudioSource>();
        effects = SceneObject::Create("Effects", go->transform())->AddComponent<engine::AudioSource>();
        audio = go->AddComponent<AudioCtr>();
        audio->bgMusicPath = {"m0", "m1"};
        audio->soundEffectsPath = {"e0", "e1", "e2", "e3"};
        audio->bgMusicSource = music;
        audio->soundEffectSource = effects;
        go->SetActive(true);
        // Drops whatever the set-up itself recorded, so that Starts() counts from zero.
        engine::Audio::Recorder()->Clear();
    }
    // Answers the loads one at a time, as they are asked for.
    void DeliverAll() {
        // An answer makes the player ask for its next clip, which appends to this same queue. The
        // entry is therefore moved out and popped before it runs, and the loop ends when the chain
        // has nothing left to request.
        while (!pending.empty()) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }
    // Counts music and effects together; tests tell them apart by how the number changes between
    // steps.
    int Starts() const {
        int n = 0;
        for (const auto& r : engine::Audio::Recorder()->Records())
            if (r.kind == engine::AudioRecord::Kind::Start) ++n;
        return n;
    }
    std::deque<std::function<void()>> pending;
    std::vector<std::string> requested;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* effects = nullptr;
    AudioCtr* audio = nullptr;
};

// LoadState goes from 1 while loading to 2 when the chain is complete. Requests made meanwhile are
// treated differently: an effect would come too late and is dropped, while the music track is
// remembered and starts at the end.
TEST_F(AudioTest, TheFirstRequestIsSilentAndLoadsEveryClipInOneChain) {
    audio->playerTargetSoundEffect(3);
    EXPECT_EQ(audio->LoadState, 1);
    EXPECT_EQ(requested, (std::vector<std::string>{"m0"}));  // one at a time, music first
    audio->playerTargetSoundEffect(3);                        // dropped while loading
    audio->playerTargetBgMusic(1);                            // remembered
    DeliverAll();
    EXPECT_EQ(requested, (std::vector<std::string>{"m0", "m1", "e0", "e1", "e2", "e3"}));
    EXPECT_EQ(audio->LoadState, 2);
    EXPECT_EQ(audio->BgState, AudioCtr::MusicState::PLAYING);
    EXPECT_EQ(music->clip()->Name(), "m1");
    EXPECT_EQ(Starts(), 1);  // only the music: neither effect request was heard
    audio->playerTargetSoundEffect(3);
    EXPECT_EQ(Starts(), 2);
    audio->playerTargetBgMusic(1);  // the track already playing is not restarted
    EXPECT_EQ(Starts(), 2);
}

TEST_F(AudioTest, SwitchesPauseAndOutOfRangeTracks) {
    bool musicOn = false;
    // The switch is a callable that is read when music is to play, so changing the local variable
    // is enough.
    AudioCtr::musicIsOn = [&] { return musicOn; };
    audio->LoadAudioClips();
    DeliverAll();
    // Refused because music is off, but track 0 is kept, and PlayBgMusic can start it once the
    // switch is on.
    audio->playerTargetBgMusic(0);
    EXPECT_EQ(audio->BgState, AudioCtr::MusicState::STOP);
    musicOn = true;
    audio->PlayBgMusic();
    EXPECT_EQ(audio->BgState, AudioCtr::MusicState::PLAYING);
    audio->PauseBgMusic();
    // Choosing a track while paused replaces the clip without leaving the paused state;
    // ResumeBgMusic then plays the new one.
    audio->playerTargetBgMusic(1);  // swapped, still paused
    EXPECT_EQ(audio->BgState, AudioCtr::MusicState::PUASE);
    EXPECT_EQ(music->clip()->Name(), "m1");
    audio->ResumeBgMusic();
    EXPECT_TRUE(music->isPlaying());
    // A negative track stops the music and also takes the clip off the source.
    audio->playerTargetBgMusic(-1);
    EXPECT_EQ(audio->BgState, AudioCtr::MusicState::STOP);
    EXPECT_EQ(music->clip(), nullptr);
    audio->PlayBgMusic();  // -1 is remembered: stops again
    EXPECT_EQ(audio->BgState, AudioCtr::MusicState::STOP);
}

// The alarm-clock tick: one effect looped on the effect source while one-shots play over it,
// until it is stopped; before the clips are loaded the source gets no clip and stays silent.
TEST_F(AudioTest, ALoopedEffectPlaysUnderOneShotsUntilItIsStopped) {
    audio->playerTargetSoundEffectLoop(2);
    EXPECT_EQ(effects->clip(), nullptr) << "no clip before the chain filled its slot";
    EXPECT_EQ(Starts(), 0);
    audio->LoadAudioClips();
    DeliverAll();
    // The four clips have indices 0 to 3, so -1 and 4 are the nearest values outside. The request
    // made before loading is not replayed either, unlike a music track, so the source is still
    // silent.
    for (int outOfRange : {-1, 4}) audio->playerTargetSoundEffectLoop(outOfRange);
    EXPECT_FALSE(effects->isPlaying());
    audio->playerTargetSoundEffectLoop(2);
    EXPECT_TRUE(effects->loop());
    EXPECT_TRUE(effects->isPlaying());
    EXPECT_EQ(effects->clip()->Name(), "e2");
    // The one-shot plays on the same source without replacing its clip, so the loop is not
    // disturbed.
    audio->playerTargetSoundEffect(0);
    EXPECT_TRUE(effects->isPlaying()) << "a one-shot leaves the loop playing";
    EXPECT_EQ(effects->clip()->Name(), "e2");
    // Stopping also clears the loop flag.
    audio->StopSoundEffecctLoop();
    EXPECT_FALSE(effects->loop());
    EXPECT_FALSE(effects->isPlaying());
}

// ---- vibration -------------------------------------------------------------------------

class VibrationTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // Records the durations that reach the device hook. The other three hooks stay empty, as
        // these tests need vibration alone.
        KStore::NativeTool::SetHooks({[this](int ms) { vibrations.push_back(ms); }, nullptr, nullptr, nullptr});
        // Two modes with a duration per platform. The tests expect the android column: 50 for mode
        // 1 and 75 for mode 2.
        mem.PutTsv("VibrateMode", "id:int:key\tios:int\tandroid:int\n1\t1\t50\n2\t2\t75\n");
    }
    static void Frames(int n) { engine::Application::RunFrames(n); }
    std::vector<int> vibrations;
};

TEST_F(VibrationTest, AtMostOneVibrationPerFiveFrames) {
    VibrateManager::VibrateTimes = 50;
    // The next check needs a frame count below five. With more frames already run, the gap would
    // be over and the call would vibrate.
    ASSERT_LT(engine::Time::frameCount(), 5);
    VibrateManager::Vibrate();
    EXPECT_TRUE(vibrations.empty()) << "the first five frames lie inside the gap";
    Frames(10);
    VibrateManager::Vibrate();
    // Same frame as the accepted call, so it is dropped. Four frames later is still too early, and
    // the fifth lets the next one through.
    VibrateManager::Vibrate();
    Frames(4);
    VibrateManager::Vibrate();
    EXPECT_EQ(vibrations, (std::vector<int>{50}));
    Frames(1);
    VibrateManager::Vibrate();
    EXPECT_EQ(vibrations, (std::vector<int>{50, 50}));
    // Lets the gap run out first, so that the silence below comes from the zero duration and then
    // from Enable, not from the limit.
    Frames(5);
    VibrateManager::VibrateTimes = 0;
    VibrateManager::Vibrate();
    VibrateManager::VibrateTimes = 30;
    VibrateManager::Enable = false;
    VibrateManager::Vibrate();
    EXPECT_EQ(vibrations.size(), 2u);

    // The test entry uses the engine's own vibrator, not the device tool.
    VibrateManager::Test();
    EXPECT_EQ(engine::Handheld::vibrateCount(), 1);
    EXPECT_EQ(vibrations.size(), 2u);
}

TEST_F(VibrationTest, PatternsPlayModesAndPausesAndSkipUnknownModes) {
    Frames(10);
    // A pattern alternates mode and pause in milliseconds. The first step runs inside the call,
    // and the trailing pause has nothing after it.
    VibrateManager::VibratePattern({2, 100});
    EXPECT_EQ(vibrations, (std::vector<int>{75}));
    vibrations.clear();
    // Six frames clear the five-frame gap left by the first pattern.
    Frames(6);
    VibrateManager::VibratePattern({1, 200, 9, 200, 2});  // mode 9 has no row: that step is skipped
    Frames(1);
    EXPECT_EQ(vibrations, (std::vector<int>{50}));
    // The two pauses of 200 ms make 400 ms, or 20 frames of 0.02 s, so 31 frames in all are enough
    // to reach mode 2.
    Frames(30);
    EXPECT_EQ(vibrations, (std::vector<int>{50, 75}));
}

}  // namespace

namespace {

// The start scene carries the overlay and the player with their generated clips.
class StartSceneTest : public engine::testing::RuntimeTest {};

TEST_F(StartSceneTest, OverlayAndAudioPlayerComeWithTheStartScene) {
    engine::SceneManager::LoadScene("Start");
    Frames(1);
    MainLoading* overlay = MainLoading::Instance();
    ASSERT_NE(overlay, nullptr);
    // These references must come from the scene file, since nothing in the test sets them.
    EXPECT_TRUE(overlay->LoadingPanel && overlay->DialogBox && overlay->ExitBtn && overlay->LoadingTip);
    // This shorter form takes no key; its first argument is the text shown in the tip.
    overlay->ShowLoading("正在初始化 10%", false);
    EXPECT_TRUE(overlay->IsPanelActive());
    EXPECT_EQ(overlay->LoadingTip->text(), "正在初始化 10%");

    AudioCtr* audio = AudioCtr::Instance();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->bgMusicPath.size(), 2u);
    ASSERT_GE(audio->soundEffectsPath.size(), 31u);
    // Cleared before the first request, so the count at the end would be 2 if that request had
    // been heard.
    engine::Audio::Recorder()->Clear();
    audio->playerTargetSoundEffect(3);  // the first request: silent, starts the chain
    audio->playerTargetBgMusic(0);
    // Real loads take an unknown number of frames, so the loop ends on LoadState 2 and gives up
    // after 100.
    for (int i = 0; i < 100 && audio->LoadState != 2; ++i) Frames(1);
    EXPECT_EQ(audio->LoadState, 2);
    for (const auto& clip : audio->soundEffectsClip) EXPECT_NE(clip, nullptr);
    EXPECT_EQ(audio->BgState, AudioCtr::MusicState::PLAYING);
    audio->playerTargetSoundEffect(3);
    int oneShots = 0;
    // The one-shot flag separates the effect from the music, whose start is recorded in the same
    // list.
    for (const auto& r : engine::Audio::Recorder()->Records())
        if (r.kind == engine::AudioRecord::Kind::Start && r.oneShot) ++oneShots;
    EXPECT_EQ(oneShots, 1);
}

}  // namespace
