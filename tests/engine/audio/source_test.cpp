/*
 * Checks the events an AudioSource produces, as kept by Audio's recorder. Calls on the source and
 * the passing of frames both add records, and the tests compare their kinds, clips, times and
 * settings. One frame is 0.02 s, so the number of frames run decides which clips have ended. The
 * order of calls matters throughout, since records are looked up by position.
 */
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;
using Kind = AudioRecord::Kind;

class AudioSourceTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        source_ = SceneObject::Create("Music")->AddComponent<AudioSource>();
        // The arguments are frames, channels and rate, so 44100 frames at 44100 Hz last one
        // second.
        song_ = AudioClip::Create("song", 44100, 2, 44100);   // 1 s
        click_ = AudioClip::Create("click", 4410, 1, 44100);  // 0.1 s
    }
    // Reduces the records to kind and clip name, so that a whole sequence compares in one step
    // without times and settings.
    std::vector<std::pair<Kind, std::string>> Log() const {
        std::vector<std::pair<Kind, std::string>> out;
        for (const auto& r : Audio::Recorder()->Records()) out.emplace_back(r.kind, r.clip);
        return out;
    }
    AudioSource* source_ = nullptr;
    std::shared_ptr<AudioClip> song_, click_;
};

TEST_F(AudioSourceTest, RecordsStartsStopsAndEndsWithTimes) {
    source_->SetClip(song_);
    source_->Play();
    EXPECT_TRUE(source_->isPlaying());
    source_->PlayOneShot(click_);
    // A second one-shot neither cuts off the first nor the song; each has a Start and an End of
    // its own.
    source_->PlayOneShot(click_);  // overlapping
    Frames(10);                    // 0.2 s: both clicks have ended
    EXPECT_TRUE(source_->isPlaying());
    Frames(45);                    // 1.1 s: the song has ended too
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(Log(), (std::vector<std::pair<Kind, std::string>>{{Kind::Start, "song"},
                                                                {Kind::Start, "click"},
                                                                {Kind::Start, "click"},
                                                                {Kind::End, "click"},
                                                                {Kind::End, "click"},
                                                                {Kind::End, "song"}}));
    const auto& end = Audio::Recorder()->Records().back();
    EXPECT_FLOAT_EQ(end.time, 1.0f) << "the end is stamped where the clip ran out";
    EXPECT_EQ(Audio::Recorder()->StartCount("click"), 2);
}

TEST_F(AudioSourceTest, LoopPauseMuteAndStop) {
    // Loop, mute and volume are set before Play because the Start record is checked for them
    // below.
    source_->SetClip(click_);
    source_->SetLoop(true);
    source_->SetMute(true);
    source_->SetVolume(0.5f);
    source_->Play();
    // 0.4 s is four lengths of the click, yet the loop adds no End record, as the total of six
    // shows.
    Frames(20);
    EXPECT_TRUE(source_->isPlaying()) << "a loop keeps sounding";
    source_->Pause();
    EXPECT_FALSE(source_->isPlaying());
    // With game time stopped, five frames still move the sound clock by 0.1 s, which puts the
    // Unpause record at 0.4 + 0.1 = 0.5 s.
    Time::SetTimeScale(0);
    Frames(5);
    source_->UnPause();
    EXPECT_TRUE(source_->isPlaying());
    // Playing a source that already sounds records a Stop and then a new Start, entries 3 and 4;
    // the Stop call adds entry 5.
    source_->Play();  // restarts the clip
    source_->Stop();
    EXPECT_FALSE(source_->isPlaying());
    const auto& r = Audio::Recorder()->Records();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_TRUE(r[0].mute);
    EXPECT_TRUE(r[0].loop);
    EXPECT_FLOAT_EQ(r[0].volume, 0.5f);
    EXPECT_EQ(r[1].kind, Kind::Pause);
    EXPECT_EQ(r[2].kind, Kind::Unpause);
    EXPECT_FLOAT_EQ(r[2].time, 0.5f) << "sounds run on the unscaled clock";
    EXPECT_EQ(r[3].kind, Kind::Stop);
    EXPECT_EQ(r[4].kind, Kind::Start);
    EXPECT_EQ(r[5].kind, Kind::Stop);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsAndNothingPlaysWithoutClip) {
    // Without a clip, Play does nothing and leaves no record.
    source_->Play();
    EXPECT_TRUE(Audio::Recorder()->Records().empty());
    source_->SetClip(song_);
    source_->Play();
    source_->sceneObject()->SetActive(false);
    EXPECT_EQ(Audio::Recorder()->Records().back().kind, Kind::Stop);
    source_->Play();
    // The two records are the Start and the Stop caused by deactivation; the Play in between adds
    // none.
    EXPECT_EQ(Audio::Recorder()->Records().size(), 2u) << "an inactive source does not play";
    source_->sceneObject()->SetActive(true);
    source_->Play();
    // Destruction takes place at once, so the Stop is already recorded on the next line. source_
    // must not be used afterwards.
    DestroyImmediate(source_->sceneObject());
    EXPECT_EQ(Audio::Recorder()->Records().back().kind, Kind::Stop);
}
