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
    static bool MusicOn() { return !musicIsOn || musicIsOn(); }
    static bool SoundOn() { return !soundIsOn || soundIsOn(); }
    std::shared_ptr<engine::AudioClip> pausedClip_;
};
