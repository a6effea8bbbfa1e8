#include "core/AudioCtr.h"

#include "core/AssetLoading.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Selectable.h"

ENGINE_REGISTER_COMPONENT(AudioCtr);
ENGINE_REGISTER_COMPONENT(AudioManager);
ENGINE_REGISTER_COMPONENT(soundCtr);
ENGINE_REGISTER_COMPONENT(videoCtr);

void AudioCtr::Awake() {
    static const bool once = (engine::Runtime::AddResetHook([] {
                                  musicIsOn = nullptr;
                                  soundIsOn = nullptr;
                              }),
                              true);
    (void)once;
    bgMusicClip.assign(bgMusicPath.size(), nullptr);
    soundEffectsClip.assign(soundEffectsPath.size(), nullptr);
    engine::DontDestroyOnLoad(sceneObject());
}

void AudioCtr::LoadAudioClips() {
    LoadState = 1;
    LoadMusic(0);
}

void AudioCtr::LoadMusic(int index) {
    if (index >= static_cast<int>(bgMusicPath.size())) {
        LoadSound(0);
        return;
    }
    LoadInto(bgMusicPath, &AudioCtr::bgMusicClip, index, &AudioCtr::LoadMusic);
}

void AudioCtr::LoadSound(int index) {
    if (index >= static_cast<int>(soundEffectsPath.size())) {
        LoadState = 2;
        if (MusicIndex != -1) playerTargetBgMusic(MusicIndex);
        return;
    }
    LoadInto(soundEffectsPath, &AudioCtr::soundEffectsClip, index, &AudioCtr::LoadSound);
}

void AudioCtr::LoadInto(const std::vector<std::string>& paths, ClipSlots slots, int index, void (AudioCtr::*next)(int)) {
    engine::Ref<AudioCtr> self(this);
    KStore::AssetLoading::LoadAssetAsync<engine::AudioClip>(
        paths[static_cast<size_t>(index)],
        [self, slots, index, next](std::shared_ptr<engine::AudioClip> clip) {
            if (!self) return;
            auto& list = (*self).*slots;
            if (index < static_cast<int>(list.size())) list[static_cast<size_t>(index)] = clip;
            ((*self).*next)(index + 1);
        },
        "");
}

void AudioCtr::playerTargetBgMusic(int num) {
    MusicIndex = num;
    if (num < 0 || num >= static_cast<int>(bgMusicPath.size())) {
        if (bgMusicSource) {
            bgMusicSource->Stop();
            bgMusicSource->SetClip(nullptr);
        }
        BgState = MusicState::STOP;
        return;
    }
    if (!MusicOn()) return;
    if (LoadState == 0) {
        LoadAudioClips();
        return;
    }
    if (LoadState == 1 || !bgMusicSource) return;
    const auto& clip = bgMusicClip[static_cast<size_t>(num)];
    if (bgMusicSource->clip() != clip) {
        bgMusicSource->SetClip(clip);
        if (BgState == MusicState::PUASE) return;
        bgMusicSource->Play();
        BgState = MusicState::PLAYING;
    } else if (BgState == MusicState::STOP) {
        bgMusicSource->Play();
        BgState = MusicState::PLAYING;
    }
}

void AudioCtr::playerTargetSoundEffect(int num) {
    if (num < 0 || num >= static_cast<int>(soundEffectsPath.size()) || !SoundOn()) return;
    if (LoadState == 0) {
        LoadAudioClips();
        return;
    }
    if (LoadState != 2 || !soundEffectSource) return;
    if (const auto& clip = soundEffectsClip[static_cast<size_t>(num)]) soundEffectSource->PlayOneShot(clip);
}

void AudioCtr::playerTargetSoundEffectLoop(int num) {
    if (num < 0 || num >= static_cast<int>(soundEffectsPath.size()) || !SoundOn() || !soundEffectSource) return;
    soundEffectSource->SetLoop(true);
    soundEffectSource->SetClip(num < static_cast<int>(soundEffectsClip.size()) ? soundEffectsClip[static_cast<size_t>(num)]
                                                                                : nullptr);
    soundEffectSource->Play();
}

void AudioCtr::StopSoundEffecctLoop() {
    if (!soundEffectSource) return;
    soundEffectSource->SetLoop(false);
    soundEffectSource->Stop();
}

void AudioCtr::PauseBgMusic() {
    if (BgState != MusicState::PLAYING) return;
    if (bgMusicSource) {
        bgMusicSource->Pause();
        pausedClip_ = bgMusicSource->clip();
    }
    BgState = MusicState::PUASE;
}

void AudioCtr::ResumeBgMusic() {
    if (BgState != MusicState::PUASE) return;
    if (bgMusicSource) {
        // A track swapped in while paused starts from its beginning.
        if (bgMusicSource->clip() == pausedClip_) {
            bgMusicSource->UnPause();
        } else {
            bgMusicSource->Stop();
            bgMusicSource->Play();
        }
    }
    BgState = MusicState::PLAYING;
}

void AudioCtr::PlayBgMusic() {
    if (BgState == MusicState::STOP) playerTargetBgMusic(MusicIndex);
}

void AudioCtr::StopBgMusic() {
    if (BgState == MusicState::STOP) return;
    if (bgMusicSource) bgMusicSource->Stop();
    BgState = MusicState::STOP;
}

void AudioCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("bgMusicPath", bgMusicPath);
    v.Field("soundEffectsPath", soundEffectsPath);
    v.Field("bgMusicSource", bgMusicSource);
    v.Field("soundEffectSource", soundEffectSource);
}

// ---- the older switches ----------------------------------------------------------------

namespace {
std::string TrueFalse(bool on) { return on ? "True" : "False"; }
}  // namespace

void AudioManager::SetMusicIsOn(bool on) {
    musicIsOn_ = on;
    engine::Log::Error("当前是否开启音乐：" + TrueFalse(on));
}

void AudioManager::SetSoundIsOn(bool on) {
    soundIsOn_ = on;
    engine::Log::Error("当前是否开启音效：" + TrueFalse(on));
}

void AudioManager::SetShockIsOn(bool on) {
    shockIsOn_ = on;
    engine::Log::Error("当前是否开启震动：" + TrueFalse(on));
}

void soundCtr::Start() {
    AudioManager* m = AudioManager::Instance();
    if (yinYue) yinYue->SetIsOn(m->MusicIsOn());
    if (yinXiao) yinXiao->SetIsOn(m->SoundIsOn());
}

void soundCtr::Update() {
    AudioManager* m = AudioManager::Instance();
    if (yinYue && yinYue->isOn() != m->MusicIsOn()) {
        m->SetMusicIsOn(yinYue->isOn());
        engine::Log::Error(yinYue->isOn() ? "打开音乐" : "关闭音乐");
    }
    if (yinXiao && yinXiao->isOn() != m->SoundIsOn()) {
        m->SetSoundIsOn(yinXiao->isOn());
        engine::Log::Error(yinXiao->isOn() ? "打开音效" : "关闭音效");
    }
}

void soundCtr::VisitFields(engine::FieldVisitor& v) {
    v.Field("yinYue", yinYue);
    v.Field("yinXiao", yinXiao);
}
