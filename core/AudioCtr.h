#pragma once
// The one player of background music and sound effects. The start scene sets two lists of
// clip paths and two sources; sounds are numbered by their place in the lists (music 0 the
// menu, 1 the match; effect 3 every button click). All clips load in one chain on the
// first request, and that first request plays nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SingletonComponent.h"
#include "engine/Ref.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class AudioCtr : public SingletonComponent<AudioCtr> {
public:
    enum class MusicState { STOP = 0, PLAYING = 1, PUASE = 2 };

    std::vector<std::string> bgMusicPath;
    std::vector<std::string> soundEffectsPath;
    std::vector<std::shared_ptr<engine::AudioClip>> bgMusicClip;
    std::vector<std::shared_ptr<engine::AudioClip>> soundEffectsClip;
    engine::Ref<engine::AudioSource> bgMusicSource;
    engine::Ref<engine::AudioSource> soundEffectSource;
    int MusicIndex = -1;
    MusicState BgState = MusicState::STOP;
    int LoadState = 0;

    // The player's two switches (the player record sets them; both on until then).
    static inline std::function<bool()> musicIsOn;
    static inline std::function<bool()> soundIsOn;

    void playerTargetBgMusic(int num);
    void playerTargetSoundEffect(int num);
    void playerTargetSoundEffectLoop(int num);
    void StopSoundEffecctLoop();
    void PauseBgMusic();
    void ResumeBgMusic();
    void PlayBgMusic();
    void StopBgMusic();
    void LoadAudioClips();

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void LoadMusic(int index);
    void LoadSound(int index);
    // Loads entry `index` of the paths into its slot, then goes on with `next`.
    using ClipSlots = std::vector<std::shared_ptr<engine::AudioClip>> AudioCtr::*;
    void LoadInto(const std::vector<std::string>& paths, ClipSlots slots, int index, void (AudioCtr::*next)(int));
    static bool MusicOn() { return !musicIsOn || musicIsOn(); }
    static bool SoundOn() { return !soundIsOn || soundIsOn(); }
    std::shared_ptr<engine::AudioClip> pausedClip_;
};

// An older holder of three switches, read only by the settings toggles below; its switches
// reach neither the audio player nor the vibration.
class AudioManager : public SingletonComponent<AudioManager> {
public:
    bool MusicIsOn() const { return musicIsOn_; }
    bool SoundIsOn() const { return soundIsOn_; }
    bool ShockIsOn() const { return shockIsOn_; }
    void SetMusicIsOn(bool on);
    void SetSoundIsOn(bool on);
    void SetShockIsOn(bool on);
    engine::Ref<engine::AudioSource> MusicAudio;
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    void Start() override { musicIsOn_ = soundIsOn_ = shockIsOn_ = true; }

private:
    bool musicIsOn_ = true, soundIsOn_ = true, shockIsOn_ = true;
};

namespace engine {
class Toggle;
}

// The settings toggles of music and sound, kept in step with AudioManager.
class soundCtr : public engine::Behaviour {
public:
    engine::Ref<engine::Toggle> yinYue;
    engine::Ref<engine::Toggle> yinXiao;
    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class videoCtr : public SingletonComponent<videoCtr> {};
